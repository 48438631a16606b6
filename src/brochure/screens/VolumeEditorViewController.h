#pragma once
// The small screen on which the user sets the volume of one format of the drink-menu price
// table: "Vacío" (no volume) or a whole number of centilitres within the format's range. The
// price table opens it, hands it the row and the callback (VolumeEditing) and stores what it
// saves; a refused save keeps the screen open.
#include <cstdint>
#include <optional>
#include <vector>

#include "brochure/VolumeEditing.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"

class VolumeEditorViewController : public ui::ViewController,
                                   public VolumeEditing,
                                   public ui::PickerViewDataSource,
                                   public ui::PickerViewDelegate {
public:
    ui::Outlet<ui::Label> formatLabel;
    ui::Outlet<ui::PickerView> volumePickerView;
    ui::Outlet<ui::Label> quantityRangeLabel;
    // The offered volumes, ascending; absent until the view has loaded.
    std::optional<std::vector<std::int64_t>> possibleVolumes;

    // ---- Actions ----
    void saveChangeAction();
    // Leaves without saving: the presentation's own way out.
    void closeAction();

    // ---- Operations ----
    void setupVolumes();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfComponents(ui::PickerView& picker) override;
    int numberOfRows(ui::PickerView& picker, int component) override;
    std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView& picker, int row, int component,
        std::shared_ptr<ui::View> reusingView) override;

private:
    void paintSelectionLines(ui::PickerView& picker);
    // The volume picker row `row` stands for; none for "Vacío" and for a row the list lacks.
    std::optional<std::int64_t> volumeAtRow(int row) const;
};
