/*
 * Builds the row's labels, price fields and buttons in the content view and wires each button to
 * an action method. A tap goes through that method to the delegate, which does the work, so the
 * tags must hold the current row before a tap arrives.
 */
#include "brochure/prices/PriceSetterTableViewCell.h"

namespace {

std::shared_ptr<ui::Button> addButton(ui::View& parent, const std::string& identifier, const std::string& title)
{
    auto button = parent.add<ui::Button>(identifier);
    button->setTitle(title);
    return button;
}

}

PriceSetterTableViewCell::PriceSetterTableViewCell()
{
    ui::View& content = contentView();
    productBrandNameLabel = content.add<ui::Label>("productBrandNameLabel");
    productTypeLabel = content.add<ui::Label>("productTypeLabel");
    formatCustomVolumeLabel = content.add<ui::Label>("formatCustomVolumeLabel");
    // Looping over the outlets' addresses lets one body create both fields and store each in its
    // own outlet.
    for (auto* field : {&retailPrimaryPriceTextField, &retailSecondaryPriceTextField}) {
        auto created = content.add<RoundedUITextField>(
            field == &retailPrimaryPriceTextField ? "retailPrimaryPriceTextField" : "retailSecondaryPriceTextField");
        created->setKeyboardType(ui::KeyboardType::decimalPad);
        *field = created;
    }

    auto volume = addButton(content, "editVolumeButton", "Volumen");
    volume->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { editVolumeAction(); });
    editVolumeButton = volume;
    auto isNew = addButton(content, "newProductButton", "Nuevo");
    // The cast relies on this handler being attached to a ui::Button.
    isNew->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { newProductAction(static_cast<ui::Button&>(sender)); });
    newProductButton = isNew;
    auto guidance = addButton(content, "priceRecommendation", "Precio recomendado");
    guidance->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { priceRecommendationAction(); });
    priceRecommendation = guidance;
    auto remove = addButton(content, "deleteProductButton", "Borrar");
    remove->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { deleteAction(); });
    deleteProductButton = remove;
}

void PriceSetterTableViewCell::editVolumeAction()
{
    // Locking keeps the table alive during the call; if it is gone, the tap does nothing. The tag
    // is read at tap time, so a reused cell reports its present row.
    if (auto table = delegate.lock())
        table->editVolume(tag());
}

void PriceSetterTableViewCell::deleteAction()
{
    if (auto table = delegate.lock())
        table->deleteRow(tag());
}

void PriceSetterTableViewCell::priceRecommendationAction()
{
    if (auto table = delegate.lock())
        table->startPriceAssistant(tag());
}

void PriceSetterTableViewCell::newProductAction(ui::Button& sender)
{
    // The row travels in the button's own tag here, not in the cell's.
    if (auto table = delegate.lock())
        table->toggleNewProduct(sender);
}
