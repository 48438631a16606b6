#pragma once
// One cart entry on the textile review: the article's picture, a bold line with its type, model
// and colour, and one line per size with its units.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TableView.h"
#include "textile/data/TextileIntermediateData.h"

class TextileCartItemTableViewCell : public ui::TableViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "CellItemIdentifier";

    TextileCartItemTableViewCell();

    std::function<std::shared_ptr<ui::Label>(const std::string& text, bool bold)> labelGenerator;
    std::function<std::shared_ptr<ui::ImageView>()> circleGenerator;
    std::function<std::shared_ptr<ui::StackView>(const std::vector<std::shared_ptr<ui::View>>& views)> stackViewGenerator;

    const std::optional<TextileIntermediateData::CartItem>& shoppingCartItem() const { return shoppingCartItem_; }
    // Fills the cell.
    void setShoppingCartItem(std::optional<TextileIntermediateData::CartItem> item);

    ui::Outlet<ui::ImageView> textileItemImageView;
    ui::Outlet<ui::StackView> descriptionStackView;

    void prepareForReuse() override;

private:
    void fillCartCell();
    void addSizeRow(const TextileIntermediateData::SizeQuantity& size);

    std::optional<TextileIntermediateData::CartItem> shoppingCartItem_;
};
