/*
 * Shows the catalogue's styles as a strip of pages and writes the choice into the shared
 * editingOrder. Everything hangs on one index into sortedStyles: it is the collection's item
 * number, the picture button's tag, the counter's position and, on leaving, the key to the chosen
 * style's id. viewWillAppear scrolls to the sheet's present style, scrolling and the two buttons
 * move the centred item, and viewWillDisappear stores it. Since the catalogue is read afresh each
 * time, indexes are checked against the current list before they pick a style or picture.
 */
#include "sellingsheet/StyleSelectorOrderSheet.h"

#include <algorithm>
#include <string>

#include "app/AppSingleton.h"
#include "platform/services/ImageCache.h"
#include "sellingsheet/SellingSheetModel.h"
#include "ui/ThemeView.h"

ImageCell::ImageCell()
{
    auto button = contentView().add<ui::Button>("imageView");
    imageView = button;
}

// The tag is the item's index, which doPreviewCell reads back from the tapped button. Without one,
// a reused cell keeps the tag it had.
void ImageCell::configure(const HashedResource& image, std::optional<int> tag)
{
    services::ImageCache::shared().setImage(*imageView, services::ImageResource{image.cacheKey, image.downloadURL.absoluteString()});
    imageView->setContentMode(ui::ContentMode::scaleToFill);
    if (tag)
        imageView->setTag(*tag);
}

StyleSelectorOrderSheet::StyleSelectorOrderSheet()
{
    declareSegue(ui::SegueDeclaration::present(previewStyleSegue, [] { return std::make_shared<ThemeView>(); },
        ui::ModalPresentationStyle::fullScreen));
}

void StyleSelectorOrderSheet::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();

    auto close = root.add<ui::Button>("dismissButtonOrderList");
    close->setTitle("Cerrar");
    close->setFrame({20, 20, 100, 40});
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismissButtonOrderList(); });

    auto collection = root.add<ui::CollectionView>("collectionImage");
    // The 200 taken off the height is 80 above and 120 below: on a view 800 high the strip runs
    // from 80 to 680 and the buttons start at 700.
    collection->setFrame({0, 80, bounds.size.width, bounds.size.height - 200});
    // One style per screen width: the centred item is the chosen style.
    layout_.flowLayout.itemSize = collection->frame().size;
    // With no gaps, neighbouring pages lie exactly one strip width apart.
    layout_.flowLayout.minimumLineSpacing = 0;
    layout_.flowLayout.minimumInteritemSpacing = 0;
    layout_.flowLayout.scrollDirection = ui::ScrollDirection::horizontal;
    layout_.install(*collection);
    // The collection itself is given only the data source; the page goes to layout_ as forward
    // delegate, for the scroll callbacks that refresh the counter.
    layout_.forwardDelegate = this;
    collection->registerCell(ImageCell::reuseIdentifier, [this] {
        auto cell = std::make_shared<ImageCell>();
        // Added when a cell is made, not in cellForItem, so reuse does not stack up handlers that
        // would each open the preview.
        cell->imageView->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { doPreviewCell(sender); });
        return cell;
    });
    collection->setDataSource(this);
    collectionImage = collection;

    auto left = root.add<ui::Button>("leftButton");
    left->setTitle("Anterior");
    left->setFrame({20, bounds.size.height - 100, 120, 40});
    left->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { leftButtonAction(); });
    leftButton = left;
    auto count = root.add<ui::Label>("imagenCount");
    count->setFrame({bounds.size.width / 2 - 50, bounds.size.height - 100, 100, 40});
    count->setTextAlignment(ui::TextAlignment::center);
    imagenCount = count;
    auto right = root.add<ui::Button>("rightButton");
    right->setTitle("Siguiente");
    right->setFrame({bounds.size.width - 140, bounds.size.height - 100, 120, 40});
    right->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { rightButtonAction(); });
    rightButton = right;
}

void StyleSelectorOrderSheet::viewDidLoad()
{
    ViewController::viewDidLoad();
    collectionImage->setDecelerationRate(ui::ScrollView::fastDecelerationRate);
}

// Gives an empty list while there is no catalogue or it has no selling sheet. Positions 2, 1, 2
// come out as second, first, third; the stable order lets an index found in one call name the same
// style in the next, as long as the catalogue is unchanged.
std::vector<SellingSheet::Style> StyleSelectorOrderSheet::sortedStyles() const
{
    const auto& catalogue = AppSingleton::shared().applicationInformation;
    if (!catalogue || !catalogue->sellingSheet)
        return {};
    // A copy, so sorting leaves the shared catalogue's own order alone.
    std::vector<SellingSheet::Style> styles = catalogue->sellingSheet->styles;
    std::stable_sort(styles.begin(), styles.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    return styles;
}

std::vector<HashedResource> StyleSelectorOrderSheet::styleImages() const
{
    std::vector<HashedResource> images;
    for (const SellingSheet::Style& style : sortedStyles())
        images.push_back(style.image);
    return images;
}

void StyleSelectorOrderSheet::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Sets the controls even when there is no edited sheet or its style is not found below.
    updatePageControls();
    const auto& sheet = StyleSingleton::shared().editingOrder;
    if (!sheet)
        return;
    const std::vector<SellingSheet::Style> styles = sortedStyles();
    for (std::size_t index = 0; index < styles.size(); ++index) {
        // A style id missing from the catalogue matches nothing and the strip stays where it is;
        // viewWillDisappear then replaces that id with the centred style's.
        if (styles[index].id == sheet->styleIdentifier) {
            scrollToStyle(static_cast<int>(index));
            updatePageControls();
            break;
        }
    }
}

void StyleSelectorOrderSheet::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    const std::optional<int> index = layout_.centredItemIndex();
    const std::vector<SellingSheet::Style> styles = sortedStyles();
    // Without styles there is nothing to choose: the sheet keeps the style it had.
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= styles.size())
        return;
    // Empty after the close button, which clears the sheet before dismissing, so an abandoned edit
    // is not written to.
    if (auto& sheet = StyleSingleton::shared().editingOrder)
        sheet->styleIdentifier = styles[static_cast<std::size_t>(*index)].id;
}

// With five styles, index 0 hides the left button and shows "1/5", index 4 hides the right one and
// shows "5/5". When no item is centred, the controls stay as they were.
void StyleSelectorOrderSheet::updatePageControls()
{
    const std::optional<int> index = layout_.centredItemIndex();
    if (!index)
        return;
    const int count = static_cast<int>(styleImages().size());
    leftButton->setHidden(*index == 0 || count == 0);
    rightButton->setHidden(count == 0 || *index == count - 1);
    // Without styles no position is shown as the first.
    imagenCount->setText(std::to_string(count == 0 ? 0 : *index + 1) + "/" + std::to_string(count));
}

// Does not check the index. The scroll is animated, so a refresh made straight after it may still
// read the old item; scrollViewDidEndScrollingAnimation refreshes again at the end.
void StyleSelectorOrderSheet::scrollToStyle(int index)
{
    collectionImage->scrollToItem(ui::IndexPath::forItem(index, 0), ui::ScrollPosition::left, true);
}

void StyleSelectorOrderSheet::rightButtonAction()
{
    const std::optional<int> index = layout_.centredItemIndex();
    if (!index)
        return;
    scrollToStyle(*index + 1);
    updatePageControls();
}

void StyleSelectorOrderSheet::leftButtonAction()
{
    const std::optional<int> index = layout_.centredItemIndex();
    if (!index)
        return;
    scrollToStyle(*index - 1);
    updatePageControls();
}

void StyleSelectorOrderSheet::doPreviewCell(const ui::Control& sender)
{
    const std::vector<HashedResource> images = styleImages();
    if (sender.tag() < 0 || static_cast<std::size_t>(sender.tag()) >= images.size())
        return;
    // Must be set before the segue is performed, because prepareForSegue passes it on to the
    // ThemeView.
    imageToPreview = images[static_cast<std::size_t>(sender.tag())];
    performSegue(previewStyleSegue, this);
}

void StyleSelectorOrderSheet::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != previewStyleSegue)
        return;
    if (auto* theme = segue.destinationAs<ThemeView>())
        theme->imageToShow = imageToPreview;
}

void StyleSelectorOrderSheet::dismissButtonOrderList()
{
    StyleSingleton::shared().editingOrder.reset();
    dismiss(true);
}

int StyleSelectorOrderSheet::numberOfItems(ui::CollectionView&, int)
{
    return static_cast<int>(styleImages().size());
}

std::shared_ptr<ui::CollectionViewCell> StyleSelectorOrderSheet::cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath)
{
    auto cell = collection.dequeue<ImageCell>(ImageCell::reuseIdentifier, indexPath);
    const std::vector<HashedResource> images = styleImages();
    // The list may have shrunk since numberOfItems counted it; the cell is then returned without
    // being configured.
    if (static_cast<std::size_t>(indexPath.item()) < images.size())
        cell->configure(images[static_cast<std::size_t>(indexPath.item())], indexPath.item());
    return cell;
}
