#pragma once
// A button that remembers the row it sits in, so one action serves every row.
#include <optional>

#include "platform/ui/Controls.h"

class UIButtonIndexPath : public ui::Button {
public:
    std::optional<ui::IndexPath> indexPath;
};
