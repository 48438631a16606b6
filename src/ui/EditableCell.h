#pragma once
// A table cell that can ask its owner to remove its row.
#include <functional>

#include "platform/ui/TableView.h"

class EditableCell : public ui::TableViewCell {
public:
    // Handed over by the data source; the cell calls it with its own index path.
    std::function<void(ui::IndexPath)> remove;
};
