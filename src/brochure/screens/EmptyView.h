#pragma once
// The first item of the order-sheet carousel: no order sheet, "SIN COMANDERO" in white.
#include "platform/ui/Controls.h"

class EmptyView : public ui::View {
public:
    EmptyView() { addSubview(mainLabel()); }
    explicit EmptyView(const ui::Rect& frame)
    {
        setFrame(frame);
        addSubview(mainLabel());
    }

    // Made on first use, as large as the view is then.
    const std::shared_ptr<ui::Label>& mainLabel()
    {
        if (!mainLabel_) {
            mainLabel_ = std::make_shared<ui::Label>();
            mainLabel_->setIdentifier("mainLabel");
            mainLabel_->setFrame({0, 0, frame().size.width, frame().size.height});
            mainLabel_->setFont({"Montserrat-Regular", 24});
            mainLabel_->setText("SIN COMANDERO");
            mainLabel_->setTextAlignment(ui::TextAlignment::center);
            mainLabel_->setTextColor(ui::Color::white());
        }
        return mainLabel_;
    }

private:
    std::shared_ptr<ui::Label> mainLabel_;
};
