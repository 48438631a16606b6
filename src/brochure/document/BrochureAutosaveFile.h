#pragma once
// The drink-menu editor's autosave: the menu being edited, one brochure order document in the
// Documents file "temporalBrochure".
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/json/Date.h"

inline constexpr std::string_view temporalBrochureFileName = "temporalBrochure";

// The unanswered send an autosave without an order key recorded, if there is one; the menu
// restored from it is the order of earlierUnansweredSendKey of that time.
std::optional<json::Date> earlierUnansweredSendOfAutosave();

// The cloud draft the autosave's menu names ("id"), if it names one: the editor restored from it
// holds that cloud draft.
std::optional<std::int64_t> cloudDraftOfAutosave();
