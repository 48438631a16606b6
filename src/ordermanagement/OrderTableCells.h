#pragma once
// The rows of the all-orders screen's two tables. They hold their outlets and nothing else: the
// screen fills them and wires their buttons, whose tags carry the row's index.
#include "platform/ui/TableView.h"

// A row of the drafts table ("DraftNormalCellIdentifier").
class SavedOrdersCell : public ui::TableViewCell {
public:
    SavedOrdersCell();

    ui::Outlet<ui::ImageView> stateIcon;
    ui::Outlet<ui::Label> dateLabel;
    ui::Outlet<ui::Label> fileNameLabel;
    ui::Outlet<ui::Label> typeLabel;
    ui::Outlet<ui::Label> pointOfSaleLabel;
    ui::Outlet<ui::Label> statusLabel;
    ui::Outlet<ui::Button> sendButton;
    ui::Outlet<ui::Button> editButton;
    ui::Outlet<ui::Button> deleteButton;
    // Shown on a draft of the device whose cloud draft another version took the place of.
    ui::Outlet<ui::Label> cloudNoteLabel;
};

// A row of the sent-orders table ("SentOrderCellIdentifier"); its order number is the preview button.
class SentOrdersCell : public ui::TableViewCell {
public:
    SentOrdersCell();

    ui::Outlet<ui::ImageView> imageIncidence;
    ui::Outlet<ui::Button> orderNumber;
    ui::Outlet<ui::Label> orderDateLabel;
    ui::Outlet<ui::Label> orderTypeLabel;
    ui::Outlet<ui::Label> orderPVDLabel;
    ui::Outlet<ui::Label> orderStatusLabel;
    ui::Outlet<ui::Button> copyOrderButton;
    ui::Outlet<ui::Button> claimOrderButton;
    ui::Outlet<ui::Button> demandQrOrderButton;
};
