/*
 * Turns one cart entry into a stack of lines beside its picture. The constructor sets up three
 * generators and the two lasting views; setShoppingCartItem stores the entry and fillCartCell
 * builds its lines with those generators, reading names and size codes from the shared application
 * information at that moment. Filling appends to the stack and prepareForReuse empties it, so a
 * cell has to pass through reuse between two entries.
 */
#include "textile/TextileCartItemTableViewCell.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "platform/services/ImageCache.h"

namespace {

// The catalogue name of the entry with that identifier, or nothing.
template <class Entry>
std::string nameOf(const std::vector<Entry>& entries, std::int64_t identifier)
{
    // The first entry with the identifier wins if the list holds it twice.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.identifier == identifier; });
    return found == entries.end() ? std::string() : found->name;
}

}

TextileCartItemTableViewCell::TextileCartItemTableViewCell()
{
    labelGenerator = [](const std::string& text, bool bold) {
        auto label = std::make_shared<ui::Label>();
        label->setIdentifier(bold ? "articleLabel" : "sizeUnitsLabel");
        label->setNumberOfLines(2);
        label->setTextColor(ui::Color::white());
        label->setFont(ui::Font{bold ? "Montserrat-Bold" : "Montserrat-Regular", 16, bold});
        label->setText(text);
        return label;
    };
    circleGenerator = [] {
        auto circle = std::make_shared<ui::ImageView>();
        circle->setImage(ui::Image::named("circulo"));
        circle->setContentMode(ui::ContentMode::scaleAspectFit);
        return circle;
    };
    stackViewGenerator = [](const std::vector<std::shared_ptr<ui::View>>& views) {
        auto line = std::make_shared<ui::StackView>();
        line->setAxis(ui::LayoutAxis::horizontal);
        line->setSpacing(8);
        for (const auto& view : views)
            line->addArrangedSubview(view);
        return line;
    };
    textileItemImageView = contentView().add<ui::ImageView>("textileItemImageView");
    auto description = contentView().add<ui::StackView>("descriptionStackView");
    description->setAxis(ui::LayoutAxis::vertical);
    descriptionStackView = description;
}

void TextileCartItemTableViewCell::setShoppingCartItem(std::optional<TextileIntermediateData::CartItem> item)
{
    shoppingCartItem_ = std::move(item);
    fillCartCell();
}

void TextileCartItemTableViewCell::fillCartCell()
{
    // An empty item leaves the picture and lines as they are.
    if (!shoppingCartItem_)
        return;
    const Textile::Item& article = shoppingCartItem_->item;
    services::ImageCache::shared().setImage(*textileItemImageView,
        services::ImageResource{article.image.cacheKey, article.image.downloadURL.absoluteString()});
    std::string title;
    // Without a catalogue the title stays empty, yet its bold line is still added. An identifier
    // the catalogue lacks gives an empty name between separators that stay: "Polo", no gender and
    // "Rojo" read "Polo -  - Rojo".
    if (const auto& information = AppSingleton::shared().applicationInformation; information && information->textile) {
        const Textile& textile = *information->textile;
        title = nameOf(textile.types, article.typeIdentifier) + " - " + nameOf(textile.genders, article.genderIdentifier) + " - "
            + nameOf(textile.colors, article.colorIdentifier);
    }
    descriptionStackView->addArrangedSubview(labelGenerator(title, true));
    for (const auto& size : shoppingCartItem_->units)
        addSizeRow(size);
}

void TextileCartItemTableViewCell::addSizeRow(const TextileIntermediateData::SizeQuantity& size)
{
    // The code stays empty when the catalogue or the size is absent, so the units still show: 3 of
    // "XL" read "3 uds. XL", and 3 of an unknown size read "3 uds. ".
    std::string code;
    if (const auto& information = AppSingleton::shared().applicationInformation; information && information->textile) {
        const auto& sizes = information->textile->sizes;
        const auto found = std::find_if(sizes.begin(), sizes.end(), [&](const Textile::Size& entry) { return entry.identifier == size.sizeIdentifier; });
        if (found != sizes.end())
            code = found->code;
    }
    descriptionStackView->addArrangedSubview(
        stackViewGenerator({circleGenerator(), labelGenerator(std::to_string(size.quantity) + " uds. " + code, false)}));
}

void TextileCartItemTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    // The loop runs over a copy of the list, because removing a line changes the stack's own. The
    // stored item stays until the next one is set.
    const auto lines = descriptionStackView->arrangedSubviews();
    for (const auto& line : lines)
        line->removeFromSuperview();
}
