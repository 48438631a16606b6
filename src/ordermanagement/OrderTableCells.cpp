/*
 * Builds the subviews of the two order cells in their constructors, at fixed frames inside a 500
 * by 80 cell. Both cells use the same two helpers, one that adds and positions a view and one that
 * adds a titled button on the lower line. Whatever depends on the order is left unset, so a new
 * cell carries only its fixed button titles and, for a sent order, the incidence icon.
 */
#include "ordermanagement/OrderTableCells.h"

namespace {

template <class T>
std::shared_ptr<T> place(ui::View& cell, const char* identifier, ui::Rect frame)
{
    auto view = cell.add<T>(identifier);
    view->setFrame(frame);
    return view;
}

// Only x varies: at 240, 330 and 420 the 80-wide buttons leave gaps of 10, and the last ends at
// 500, the cell's right edge.
std::shared_ptr<ui::Button> button(ui::View& cell, const char* identifier, const char* title, double x)
{
    auto view = place<ui::Button>(cell, identifier, {x, 45, 80, 30});
    view->setTitle(std::string(title));
    return view;
}

}

SavedOrdersCell::SavedOrdersCell()
{
    setFrame({0, 0, 500, 80});
    ui::View& content = contentView();
    stateIcon = place<ui::ImageView>(content, "stateIcon", {10, 10, 24, 24});
    dateLabel = place<ui::Label>(content, "dateLabel", {40, 5, 80, 20});
    fileNameLabel = place<ui::Label>(content, "fileNameLabel", {130, 5, 200, 20});
    typeLabel = place<ui::Label>(content, "typeLabel", {40, 25, 150, 20});
    pointOfSaleLabel = place<ui::Label>(content, "pointOfSaleLabel", {200, 25, 150, 20});
    statusLabel = place<ui::Label>(content, "statusLabel", {360, 5, 130, 20});
    sendButton = button(content, "sendButton", "Enviar", 240);
    editButton = button(content, "editButton", "Editar", 330);
    deleteButton = button(content, "deleteButton", "Borrar", 420);
    // Ends at x = 230, short of the first button at 240, since the two overlap in height.
    cloudNoteLabel = place<ui::Label>(content, "cloudNoteLabel", {40, 55, 190, 20});
    cloudNoteLabel->setHidden(true);
}

SentOrdersCell::SentOrdersCell()
{
    setFrame({0, 0, 500, 80});
    ui::View& content = contentView();
    imageIncidence = place<ui::ImageView>(content, "imageIncidence", {10, 10, 24, 24});
    imageIncidence->setImage(ui::Image::named("icon_order_incidence"));
    orderNumber = place<ui::Button>(content, "orderNumber", {40, 5, 90, 20});
    orderDateLabel = place<ui::Label>(content, "orderDateLabel", {140, 5, 80, 20});
    orderTypeLabel = place<ui::Label>(content, "orderTypeLabel", {40, 25, 150, 20});
    orderPVDLabel = place<ui::Label>(content, "orderPVDLabel", {200, 25, 150, 20});
    orderStatusLabel = place<ui::Label>(content, "orderStatusLabel", {360, 5, 130, 20});
    copyOrderButton = button(content, "copyOrderButton", "Copiar", 240);
    claimOrderButton = button(content, "claimOrderButton", "Reclamar", 330);
    demandQrOrderButton = button(content, "demandQrOrderButton", "Reimprimir QR", 420);
}
