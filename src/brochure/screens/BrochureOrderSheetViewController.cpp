/*
 * Lets the user choose the order sheet that goes with the open kind of menu by turning a carousel,
 * where item 0 means none and item n the nth catalogue sheet by position. While it turns, the
 * units and logos are emptied; when it stops, orderSheetChanged records the choice in the shared
 * draft and showSheetDetails fills them again. On appearing, the path runs the other way, from the
 * draft's choice to the carousel. The logos come from availableBrands_, which is replaced only
 * through setAvailableBrands so that label and collection follow it.
 */
#include "brochure/screens/BrochureOrderSheetViewController.h"

#include <algorithm>
#include <cmath>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/screens/BrandLogoCell.h"
#include "brochure/screens/EmptyView.h"
#include "brochure/screens/SectionControls.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "ui/CatalogueImage.h"
#include "ui/NamedImageView.h"

namespace {

// The catalogue's order sheets by ascending position, read afresh on every use.
std::vector<Brochures::OrderSheet> sortedOrderSheets()
{
    const auto& catalogue = AppSingleton::shared().applicationInformation;
    // Without a catalogue the list is empty and the carousel offers just the item for no sheet.
    if (!catalogue || !catalogue->brochures)
        return {};
    std::vector<Brochures::OrderSheet> sheets = catalogue->brochures->orderSheets;
    // A stable sort keeps sheets of equal position in catalogue order. Callers each sort afresh
    // and pass places between them, so the same catalogue must give the same order every time.
    std::stable_sort(sheets.begin(), sheets.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    return sheets;
}

// The catalogue products whose logos the sheet carries, by ascending position, each once.
std::vector<Product> brandsOfSheet(const Brochures::OrderSheet& sheet)
{
    std::vector<Product> brands;
    const auto& catalogue = AppSingleton::shared().applicationInformation;
    if (!catalogue)
        return brands;
    for (const auto& product : catalogue->products) {
        // Walks the catalogue, not the sheet's list, so an id the catalogue lacks yields no logo.
        // With products 7, 9, 7 and a sheet that carries 7, the first 7 is taken and the second is
        // dropped as already listed.
        const bool carried = std::find(sheet.brands.begin(), sheet.brands.end(), product.id) != sheet.brands.end();
        const bool listed = std::any_of(brands.begin(), brands.end(), [&](const Product& p) { return p.id == product.id; });
        if (carried && !listed)
            brands.push_back(product);
    }
    std::stable_sort(brands.begin(), brands.end(), [](const Product& a, const Product& b) { return a.position < b.position; });
    return brands;
}

}

BrochureOrderSheetViewController::~BrochureOrderSheetViewController()
{
    // The orientation observer captures a plain pointer to this screen, so none may remain once it
    // is destroyed.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void BrochureOrderSheetViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const double width = root.bounds().size.width;

    auto sheets = root.add<ui::Carousel>("carousel");
    // A starting frame only: adjustHeightsToOrientation places this and the other views at each
    // layout, including those given no frame here.
    sheets->setFrame({0, 0, width, 480});
    sheets->setDataSource(this);
    sheets->setDelegate(this);
    carousel = sheets;

    auto frame = root.add<RoundedUIView>("selectedOrderSheetFrame");
    // Centred on the front item: 0.315 plus half of 0.37 is 0.5. In a width of 1000 it runs from
    // 315 to 685.
    frame->setFrame({width * 0.315, 0, width * 0.37, 480});
    // The frame lies over the carousel, so touches have to pass through it for the user to turn
    // the items.
    frame->setUserInteractionEnabled(false);
    selectedOrderSheetFrame = frame;

    auto units = root.add<ui::Label>("numberOrderBrochuresToSend");
    units->setTextAlignment(ui::TextAlignment::center);
    // Hidden until a sheet is settled on, since the text depends on the kind's parameters.
    units->setHidden(true);
    numberOrderBrochuresToSend = units;

    auto logos = root.add<ui::CollectionView>("brandLogosCollection");
    logos->registerCell<BrandLogoCell>(std::string(BrandLogoCell::cellReuseIdentifier));
    logos->setDataSource(this);
    logos->setDelegate(this);
    brandLogosCollection = logos;

    auto noBrand = root.add<ui::Label>("noBrandAvailableLabel");
    noBrand->setText("Este comandero no lleva logotipos de marcas.");
    noBrand->setTextAlignment(ui::TextAlignment::center);
    noBrand->setHidden(true);
    noBrandAvailableLabel = noBrand;

    // The kit does not lay out by these constraints; adjustHeightsToOrientation uses their
    // constants as the two heights from which it computes the frames. They start at the portrait
    // figures.
    auto brandsHeight = std::make_shared<ui::LayoutConstraint>("heightBrandsConstraint", 260);
    auto carouselHeight = std::make_shared<ui::LayoutConstraint>("heightCarouselConstraint", 480);
    root.addConstraint(brandsHeight);
    root.addConstraint(carouselHeight);
    heightBrandsConstraint = brandsHeight;
    heightCarouselConstraint = carouselHeight;
}

void BrochureOrderSheetViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    carousel->setType(ui::CarouselType::rotary);
    carousel->setPerspective(-0.001);
    carousel->reloadData();
}

void BrochureOrderSheetViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    foundation::NotificationCenter::defaultCenter().addObserver(this, ui::deviceOrientationDidChangeNotification,
        [this](const foundation::Notification& notification) { deviceOrientationDidChange(notification); });
    // Run at every appearance, so the carousel again shows the choice held in the draft.
    selectedOrderSheetIndex();
}

void BrochureOrderSheetViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void BrochureOrderSheetViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    adjustHeightsToOrientation();
}

void BrochureOrderSheetViewController::deviceOrientationDidChange(const foundation::Notification&)
{
    adjustHeightsToOrientation();
    // Reloaded after the heights are set, because viewForItem sizes a new item from the
    // orientation and, in portrait, from the carousel's frame.
    carousel->reloadData();
}

void BrochureOrderSheetViewController::setAvailableBrands(std::optional<std::vector<AvailableBrand>> brands)
{
    availableBrands_ = std::move(brands);
    // The label is hidden only for a list with at least one brand; no list and an empty list both
    // show it, and both give the collection zero cells.
    noBrandAvailableLabel->setHidden(availableBrands_ && !availableBrands_->empty());
    brandLogosCollection->reloadData();
}

// ---- Operations ----

void BrochureOrderSheetViewController::selectedOrderSheetIndex()
{
    // Item 0, no sheet, stays the target if there is no kind, no stored choice, or a stored id the
    // catalogue does not list.
    int target = 0;
    const std::optional<BrochureType> kind = editedKind();
    // The sheet the kind sends: its own while the catalogue lists it, none before the user chooses.
    if (const auto stored = kind ? BrochureIntermediateData::shared()->validChoicesOf(*kind).orderSheet : std::nullopt) {
        const auto sheets = sortedOrderSheets();
        const auto found = std::find_if(sheets.begin(), sheets.end(), [&](const auto& sheet) { return sheet.id == *stored; });
        if (found != sheets.end())
            target = static_cast<int>(found - sheets.begin()) + 1;
    }
    // The details are filled in after this move, not before, because a change of the current item
    // empties them in carouselCurrentItemIndexDidChange.
    carousel->scrollToItem(target, false);
    // The sheet the user chose before comes back with its units and logos, not with the empty
    // list that says it carries none. The draft already holds it.
    if (target > 0)
        showSheetDetails(static_cast<std::size_t>(target - 1));
}

void BrochureOrderSheetViewController::orderSheetChanged(ui::Carousel& sender)
{
    const int index = sender.currentItemIndex();
    const std::optional<BrochureType> kind = editedKind();
    // The choice is kept per kind, so without one there is nowhere to record it.
    if (!kind)
        return;
    // The open kind's own order sheet.
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const auto sheets = sortedOrderSheets();
    // Item 0, and no item at all, mean no order sheet.
    if (index < 1 || index > static_cast<int>(sheets.size())) {
        draft->chooseOrderSheet(*kind, std::nullopt);
        return;
    }
    // Carousel items are one ahead of the sorted list: item 3 is sheets[2].
    // selectedOrderSheetIndex adds the same 1 when it goes from sheet to item.
    draft->chooseOrderSheet(*kind, sheets[static_cast<std::size_t>(index - 1)].id);
    showSheetDetails(static_cast<std::size_t>(index - 1));
}

// Takes the zero-based place in the sorted list, not the carousel index. The list is read again
// here, so a place beyond its end is ignored.
void BrochureOrderSheetViewController::showSheetDetails(std::size_t place)
{
    const auto sheets = sortedOrderSheets();
    if (place >= sheets.size())
        return;
    const auto& sheet = sheets[place];
    updateUnitsToSendLabel();
    const std::optional<BrochureType> kind = editedKind();
    if (!kind)
        return;
    // The open kind's own brands: a beer brand the beer menu chose is not in a wine menu.
    const auto included = BrochureIntermediateData::shared()->selectionOfType(*kind).selectedBrands;
    std::vector<AvailableBrand> brands;
    // The list is a temporary that lives as long as the loop, so its products can be moved out.
    // The braces evaluate left to right, which means the id is looked up before the product is
    // moved.
    for (auto& product : brandsOfSheet(sheet))
        brands.push_back({included.count(product.id) != 0, std::move(product)});
    setAvailableBrands(std::move(brands));
}

void BrochureOrderSheetViewController::updateUnitsToSendLabel()
{
    const Brochures::Type* type = editedType();
    // Without the kind's parameters there is no number to show, and the label is left as it was.
    if (!type || !type->parameters)
        return;
    numberOrderBrochuresToSend->setText("Se enviarán " + std::to_string(type->parameters->numberOfOrderSheetsToSend) + " unidades");
    numberOrderBrochuresToSend->setHidden(false);
}

void BrochureOrderSheetViewController::adjustHeightsToOrientation()
{
    const bool landscape = isLandscapeInterface();
    // In landscape the carousel ends at 380, the units start at 390 and the logos run from 430 to
    // 600. In portrait the figures are 480, 490, and 530 to 790.
    heightBrandsConstraint->setConstant(landscape ? 170 : 260);
    heightCarouselConstraint->setConstant(landscape ? 380 : 480);
    // The kit lays nothing out: the screen places its views by the two heights.
    const double width = view().bounds().size.width;
    const double carouselHeight = heightCarouselConstraint->constant();
    carousel->setFrame({0, 0, width, carouselHeight});
    selectedOrderSheetFrame->setFrame({width * 0.315, 0, width * 0.37, carouselHeight});
    numberOrderBrochuresToSend->setFrame({0, carouselHeight + 10, width, 30});
    brandLogosCollection->setFrame({20, carouselHeight + 50, width - 40, heightBrandsConstraint->constant()});
    // Shares the logos' frame because it stands in their place when there are none.
    noBrandAvailableLabel->setFrame(brandLogosCollection->frame());
}

// ---- Carousel ----

int BrochureOrderSheetViewController::numberOfItems(ui::Carousel&)
{
    // One more than the sheets, for item 0: three sheets make four items.
    return static_cast<int>(sortedOrderSheets().size()) + 1;
}

std::shared_ptr<ui::View> BrochureOrderSheetViewController::viewForItem(ui::Carousel& sender, int index,
    std::shared_ptr<ui::View> reusingView)
{
    const ui::Size carouselSize = sender.frame().size;
    // Item 0 is built anew each time and ignores the view offered for reuse.
    if (index == 0) {
        auto empty = std::make_shared<EmptyView>(ui::Rect{0, 0, carouselSize.width, carouselSize.height});
        empty->setContentMode(ui::ContentMode::scaleAspectFit);
        return empty;
    }
    // The view offered may be null or the empty item's, which is of another type; the cast then
    // gives null and a new one is made.
    auto named = std::dynamic_pointer_cast<NamedImageView>(reusingView);
    if (!named) {
        named = ui::Nib::instantiate<NamedImageView>(NamedImageView::nibName);
        if (!named)
            return std::make_shared<ui::View>();
        // In landscape the width is half the frame's share: a view 1024 wide gives about 189 by
        // 380. In portrait, 768 wide with a carousel 480 high, it is about 284 by 480.
        const ui::Size size = isLandscapeInterface() ? ui::Size{view().bounds().size.width * 0.37 * 0.5, 380}
                                            : ui::Size{carouselSize.width * 0.37, carouselSize.height};
        named->setFrame({named->frame().origin, size});
        named->setContentMode(ui::ContentMode::scaleAspectFit);
    }
    const auto sheets = sortedOrderSheets();
    // Guards against a catalogue that has become shorter since the items were counted; the view is
    // returned without being filled.
    if (index > static_cast<int>(sheets.size()))
        return named;
    const auto& sheet = sheets[static_cast<std::size_t>(index - 1)];
    setCatalogueImage(*named->cardImage, sheet.image);
    named->cardLabel->setText(sheet.name + " (" + sheet.reference + ")");
    return named;
}

double BrochureOrderSheetViewController::carouselValueForOption(ui::Carousel&, ui::CarouselOption option, double defaultValue)
{
    return sectionCarouselOptionValue(option, defaultValue, 0.7);
}

// Clears what belongs to the sheet being left, so its units and logos do not stand beside another.
// The draft is not touched until the scrolling ends.
void BrochureOrderSheetViewController::carouselCurrentItemIndexDidChange(ui::Carousel&)
{
    numberOrderBrochuresToSend->setHidden(true);
    setAvailableBrands(std::vector<AvailableBrand>{});
}

void BrochureOrderSheetViewController::carouselDidEndScrollingAnimation(ui::Carousel& sender)
{
    orderSheetChanged(sender);
}

// ---- Logo collection ----

int BrochureOrderSheetViewController::numberOfItems(ui::CollectionView&, int)
{
    return availableBrands_ ? static_cast<int>(availableBrands_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> BrochureOrderSheetViewController::cellForItem(ui::CollectionView& collection,
    ui::IndexPath indexPath)
{
    auto cell = collection.dequeue<BrandLogoCell>(std::string(BrandLogoCell::cellReuseIdentifier), indexPath);
    // The cell is returned unfilled when the list no longer reaches this row, as it may after
    // being replaced.
    if (!cell || !availableBrands_ || indexPath.row >= static_cast<int>(availableBrands_->size()))
        return cell;
    const auto& entry = (*availableBrands_)[static_cast<std::size_t>(indexPath.row)];
    // Both are needed: a brand marked as having a logo but without an image is drawn like one that
    // has none.
    if (entry.brand.withLogo && entry.brand.image)
        cell->setLogo(*entry.brand.image);
    else
        setCatalogueImage(*cell->imageCell, std::nullopt);   // a reused cell keeps no other brand's logo
    // The border tells whether the brand is among those selected for the open kind, as worked out
    // in showSheetDetails.
    cell->borderView->setBorderColor(entry.isSelected ? BrandLogoCell::includedColour() : BrandLogoCell::missingColour());
    return cell;
}

std::optional<ui::Size> BrochureOrderSheetViewController::sizeForItem(ui::CollectionView& collection, ui::IndexPath)
{
    const ui::Size size = collection.frame().size;
    // Five cells across and two rows down. For a collection of 984 by 170 a cell is 196 by 85;
    // rounding down keeps five of them, 980, within the width.
    return ui::Size{std::floor(size.width / 5), std::floor(size.height * 0.5)};
}

// The logos only inform: a tap selects nothing.
bool BrochureOrderSheetViewController::shouldSelectItem(ui::CollectionView&, ui::IndexPath)
{
    return false;
}
