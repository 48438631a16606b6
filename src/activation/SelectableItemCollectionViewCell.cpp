/*
 * Builds the cell's views once, then refills them for each item shown. The owner sets the item,
 * the getters and the delegate before calling configure, which reads them at that moment, so a
 * later change needs another call. prepareForReuse drops them all, and a recycled cell has to be
 * filled and configured again.
 */
#include "activation/SelectableItemCollectionViewCell.h"

#include "activation/ActivationImages.h"

SelectableItemCollectionViewCell::SelectableItemCollectionViewCell()
{
    ui::View& content = contentView();
    itemImageView = content.add<ui::ImageView>("itemImageView");
    itemLabel = content.add<ui::Label>("itemLabel");
    auto button = content.add<ui::Button>("selectCellButton");
    // The handler reads the delegate, item and identifier getter at the tap, so it can be attached
    // here before they are set.
    button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { selectCellAction(); });
    selectCellButton = button;
    auto on = content.add<ui::ImageView>("checkOnImage");
    on->setImage(ui::Image::named("check_on"));
    checkOnImage = on;
    auto off = content.add<ui::ImageView>("checkOffImage");
    off->setImage(ui::Image::named("check_off"));
    checkOffImage = off;
    // Comes after both check images are assigned, so that the cell starts with only the off mark
    // visible.
    setSelected(false);
}

void SelectableItemCollectionViewCell::configure()
{
    std::optional<HashedResource> image;
    if (item && itemImageGetter)
        image = itemImageGetter(*item);
    loadActivationImage(*itemImageView, image);
    itemLabel->setText(item && itemTextGetter ? itemTextGetter(*item) : std::string());
    if (textColorGetter)
        itemLabel->setTextColor(textColorGetter());
    // Selecting is done by tapping the element; the button only serves a delegate.
    selectCellButton->setHidden(!delegate);
}

void SelectableItemCollectionViewCell::selectCellAction()
{
    if (delegate && item && identifierGetter)
        delegate(identifierGetter(*item));
}

void SelectableItemCollectionViewCell::setSelected(bool selected, bool animated)
{
    ui::CollectionViewCell::setSelected(selected, animated);
    if (checkOnImage)
        checkOnImage->setAlpha(selected ? 1 : 0);
    if (checkOffImage)
        checkOffImage->setAlpha(selected ? 0 : 1);
}

void SelectableItemCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    item.reset();
    identifierGetter = nullptr;
    itemImageGetter = nullptr;
    itemTextGetter = nullptr;
    textColorGetter = nullptr;
    delegate = nullptr;
    // configure leaves the colour alone when there is no textColorGetter, so the previous item's
    // colour would otherwise carry over.
    itemLabel->setTextColor(std::nullopt);
}
