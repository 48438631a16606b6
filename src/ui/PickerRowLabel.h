#pragma once
// The row view of the editors' pickers: a label in white "Montserrat-Regular", centred.
#include <memory>
#include <string>

#include "platform/ui/Controls.h"

// The label the picker offers back for reuse as it comes, or a new one of that look at the size
// (shrinking its text to fit the width when asked); either way it shows the title.
std::shared_ptr<ui::Label> pickerRowLabel(std::shared_ptr<ui::View> reusingView, const std::string& title, double fontSize,
    bool shrinksToFit = false);
