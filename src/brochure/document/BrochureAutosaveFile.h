#pragma once
// The drink-menu editor's autosave: the menu being edited, one brochure order document in the
// Documents file "temporalBrochure".
#include <optional>
#include <string_view>

#include "platform/json/Date.h"

inline constexpr std::string_view temporalBrochureFileName = "temporalBrochure";

// The unanswered send an autosave without an order key recorded, if there is one; the menu
// restored from it is the order of earlierUnansweredSendKey of that time.
std::optional<json::Date> earlierUnansweredSendOfAutosave();
