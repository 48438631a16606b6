#pragma once
// The border colour every view offers to its interface file: the clear colour when none is set.
#include <optional>

#include "platform/ui/View.h"

inline ui::Color borderColor(const ui::View& view)
{
    return view.borderColor().value_or(ui::Color::clear());
}
