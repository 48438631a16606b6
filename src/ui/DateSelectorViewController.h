#pragma once
// A modal date picker: the opening screen sets `identifier` and `dateToEdit` while preparing the
// segue, and reads `identifier` and `newDate` back in its unwind action "unwindToDataView".
#include <cstdint>
#include <optional>

#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"

class DateSelectorViewController : public ui::ViewController {
public:
    static constexpr const char* unwindSegueIdentifier = "unwindSegue";
    static constexpr const char* unwindActionName = "unwindToDataView";

    DateSelectorViewController();

    ui::Outlet<ui::DatePicker> mainDatePicker;
    // The chosen date, or absent when the user cleared it.
    std::optional<ui::Date> newDate;
    std::optional<ui::Date> dateToEdit;
    std::optional<std::int64_t> identifier;

    void selectDateAction();
    void dismissDateAction();

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::orientationMask::portrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return ui::InterfaceOrientation::portrait;
    }

    void loadView() override;
    void viewWillAppear(bool animated) override;
};
