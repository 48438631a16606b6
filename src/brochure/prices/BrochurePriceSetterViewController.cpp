// The price section's layout, its rows, price entry, the without-price option, the recommended-price
// document and the transitions it starts.
#include "brochure/prices/BrochurePriceSetterViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/prices/BrochurePriceAssistantViewController.h"
#include "brochure/prices/BrochureProfitAccountViewController.h"
#include "brochure/prices/PriceLayout.h"
#include "brochure/prices/TableOrderings.h"
#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "network/NetworkManager.h"
#include "ui/PDFCacheManager.h"
#include "ui/Presenters.h"
#include "ui/ReverseLocationManager.h"
#include "ui/WebPreviewViewController.h"

namespace {

// Values for tablePriceTopConstraint: 60 while the without-price option is hidden, 75 while it is
// shown.
constexpr double topSpacingWithoutPriceOption = 60.0;
constexpr double topSpacingWithPriceOption = 75.0;

// The heading of the second price column.
std::optional<std::string> secondPriceHeading(PriceType type)
{
    // Returns no heading for main, which is the first column's price; viewWillAppear then hides
    // the second column's button.
    switch (type) {
    case PriceType::terrace:
        return "Terraza Rec";
    case PriceType::table:
        return "Mesa Rec";
    case PriceType::night:
        return "Noche Rec";
    case PriceType::main:
        break;
    }
    return std::nullopt;
}

// Writes the amounts of the price fields. textFieldDidBeginEditing reads them back with the same
// currencyFormatter, so the two must stay matched or editing would start from the formatted text.
std::string currencyText(double amount)
{
    return AppFormatter::shared().currencyFormatter.string(amount);
}

// The single row of an empty table: numberOfRows answers 1 when there are no products, and
// cellForRow finds no row for it.
class PlaceholderCell : public ui::TableViewCell {
public:
    PlaceholderCell() { textLabel().setText("No hay productos seleccionados para esta carta."); }
};

}

BrochurePriceSetterViewController::BrochurePriceSetterViewController()
{
    // The identifiers declared here are the ones prepareForSegue compares, so a new transition
    // that carries data needs an entry in both places.
    declareSegue(ui::SegueDeclaration::present(previewSegueIdentifier,
        [] { return std::make_shared<WebPreviewViewController>(); }, ui::ModalPresentationStyle::fullScreen));
    declareSegue(ui::SegueDeclaration::present(changeVolumeIdentifier,
        ui::scene(VolumeEditing::storyboardName, VolumeEditing::storyboardIdentifier)));
    declareSegue(ui::SegueDeclaration::present(showPriceAssistantSegueIdentifier,
        ui::scene(BrochurePriceAssistantViewController::storyboardName, BrochurePriceAssistantViewController::storyboardIdentifier)));
    declareSegue(ui::SegueDeclaration::present(showProfitAccountSegueIdentifier,
        ui::scene(BrochureProfitAccountViewController::storyboardName, BrochureProfitAccountViewController::storyboardIdentifier),
        ui::ModalPresentationStyle::fullScreen));
}

// Runs the default constructor first, so the segues are declared here too. Only the address of the
// manager is kept, so it has to outlive this screen.
BrochurePriceSetterViewController::BrochurePriceSetterViewController(NetworkManager& networkManager)
    : BrochurePriceSetterViewController()
{
    networkManager_ = &networkManager;
}

BrochurePriceSetterViewController::~BrochurePriceSetterViewController() = default;

// Falls back to the shared manager on first use and remembers it, so a manager given to the
// constructor takes precedence.
NetworkManager& BrochurePriceSetterViewController::network()
{
    if (!networkManager_)
        networkManager_ = &NetworkManager::shared();
    return *networkManager_;
}

// For callbacks that may come after the screen has gone: they hold this pointer and lock it when
// they run. The object must already be owned by a shared_ptr, so this cannot be used from the
// constructor.
std::weak_ptr<BrochurePriceSetterViewController> BrochurePriceSetterViewController::weakSelf()
{
    return std::static_pointer_cast<BrochurePriceSetterViewController>(shared_from_this());
}

// Builds the section from top to bottom and fills the outlets the other methods use. Texts,
// visibility and spacing that depend on the edited kind are left to viewDidLoad and
// viewWillAppear. Methods that can be called earlier check isViewLoaded, because the outlets are
// empty until this has run.
void BrochurePriceSetterViewController::loadView()
{
    using namespace price_layout;
    ViewController::loadView();
    ui::View& root = view();
    auto content = addContentStack(root, "priceSectionStackView");
    // Takes a pointer to a member function, so a button without arguments needs no lambda of its
    // own. The inner lambda copies this and action, since it is called long after loadView has
    // returned.
    const auto button = [this](ui::StackView& stack, const std::string& identifier, const std::string& title,
                            void (BrochurePriceSetterViewController::*action)()) {
        return addButton(stack, identifier, title, [this, action] { (this->*action)(); });
    };
    using Self = BrochurePriceSetterViewController;

    auto withoutPrice = addGroup(*content, "withoutPriceStackView", ui::LayoutAxis::horizontal);
    withoutPriceLabel = addArranged<ui::Label>(*withoutPrice, "withoutPriceLabel");
    auto hint = addArranged<ui::Label>(*withoutPrice, "withoutPriceInfoLabel");
    hint->setNumberOfLines(0);
    withoutPriceInfoLabel = hint;
    auto toggle = addArranged<ui::Switch>(*withoutPrice, "withoutPriceSwitch");
    toggle->addTarget(ui::ControlEvent::valueChanged, [this](ui::Control&) { withoutPriceFunction(); });
    withoutPriceSwitch = toggle;
    withoutPriceStackView = withoutPrice;

    auto recommended = addGroup(*content, "groupPriceRecomended", ui::LayoutAxis::horizontal);
    button(*recommended, "priceRecomendedButton", "Ver precios recomendados", &Self::showPriceRecomendedBtn);
    groupPriceRecomended = recommended;

    auto headings = addGroup(*content, "priceHeadingsStackView", ui::LayoutAxis::horizontal);
    orderByBrandButton = addSortButton(*headings, "orderByBrandButton", "Marca", [this] { orderTableRowsByProduct(); });
    orderByFormatButton = addSortButton(*headings, "orderByFormatButton", "Formato", [this] { orderTableRowsByFormatAction(); });
    orderByPrimaryPVPButton = addSortButton(*headings, "orderByPrimaryPVPButton", "PVP", [this] { orderTableRowsByPVP(); });
    // Its title is the heading of the second price column.
    orderBySecondaryPVPButton = button(*headings, "orderBySecondaryPVPButton", "", &Self::orderTableRowsBySecondaryPVP);
    // This button is made by the plain helper, so it is given its initial sort image here.
    orderBySecondaryPVPButton->setImage(ui::Image::named(sortBothImage));

    auto table = addArranged<ui::TableView>(*content, "priceTable");
    // Both cell classes have to be registered, as cellForRow dequeues one or the other.
    table->registerCell<PriceSetterTableViewCell>(PriceSetterTableViewCell::reuseIdentifier);
    table->registerCell<PlaceholderCell>(placeholderCellIdentifier);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setScrollDelegate(this);
    // Rows are not selectable; they act through their own buttons and price fields.
    table->setAllowsSelection(false);
    priceTable = table;
    // Kept in an outlet because viewWillAppear changes its constant when the without-price option
    // comes or goes.
    auto topSpacing = std::make_shared<ui::LayoutConstraint>("tablePriceTopConstraint", topSpacingWithPriceOption);
    root.addConstraint(topSpacing);
    tablePriceTopConstraint = topSpacing;

    auto strip = addGroup(*content, "highlightStackView", ui::LayoutAxis::vertical);
    auto information = addArranged<ui::Label>(*strip, "informationCarouselLabel");
    information->setText("Seleccione el producto que desee destacar");
    informationCarouselLabel = information;
    auto lockedPanel = addArranged<ui::View>(*strip, "roundedRelView");
    auto lockedText = lockedPanel->add<ui::Label>("firstLabelInformation");
    lockedText->setText("Con las marcas elegidas no queda sitio para un producto destacado.");
    lockedText->setNumberOfLines(0);
    firstLabelInformation = lockedText;
    // Panel and text start hidden; updateHighlightAvailability shows both when the selected brands
    // leave no place for a featured product.
    lockedPanel->setHidden(true);
    lockedText->setHidden(true);
    roundedRelView = lockedPanel;
    auto selector = addGroup(*strip, "highlightSelectorStackView", ui::LayoutAxis::horizontal);
    firstLineView = addArranged<ui::View>(*selector, "firstLineView");
    firstArrowView = addArranged<ui::View>(*selector, "firstArrowView");
    auto carousel = addArranged<ui::Carousel>(*selector, "productsHighlightableCarousel");
    // The side views get 200 points: a root 1000 wide gives a carousel of 800. viewForItem derives
    // the size of its items from this frame.
    carousel->setFrame({0, 0, root.bounds().size.width - 200, 90});
    productsHighlightableCarousel = carousel;
    selectorFrameView = carousel->add<ui::View>("selectorFrameView");
    secondArrowView = addArranged<ui::View>(*selector, "secondArrowView");
    secondLineView = addArranged<ui::View>(*selector, "secondLineView");
    brandAndProductHighlightedLabel = addArranged<ui::Label>(*strip, "brandAndProductHighlightedLabel");
    auto none = addArranged<ui::Label>(*strip, "withoutHighlightedProductsLabel");
    none->setText("Ninguno de los productos seleccionados se puede destacar.");
    none->setHidden(true);
    withoutHighlightedProductsLabel = none;

    auto profit = addGroup(*content, "profitStackView", ui::LayoutAxis::horizontal);
    button(*profit, "profitAccountButton", "Cuenta de márgenes", &Self::showProfitAccountAction);
    profitStackView = profit;
    // These two are kept as members so that layoutHighlightSelector can switch them off when the
    // strip is not used.
    tableAndBottomCarouselElementsSpacingConstraint = std::make_shared<ui::LayoutConstraint>(
        "tableAndBottomCarouselElementsSpacingConstraint", 20.0);
    trailingProfitAccountButtonConstraint = std::make_shared<ui::LayoutConstraint>("trailingProfitAccountButtonConstraint", 20.0);
    root.addConstraint(tableAndBottomCarouselElementsSpacingConstraint);
    root.addConstraint(trailingProfitAccountButtonConstraint);
}

// Settles what does not change while the screen lives: the edited type, whether a secondary price
// is allowed and which recommended-price document applies. orderType has to be set before the
// first viewWillAppear, as buildPriceRows skips every brand without it.
void BrochurePriceSetterViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    const auto& information = AppSingleton::shared().applicationInformation;
    if (information)
        validations = information->validations;
    if (const Brochures::Type* type = editedType()) {
        orderType = *type;
        isSecondaryPriceAllowed = type->isSecondBrochuresPriceAllowed;
    }
    groupPriceRecomended->setHidden(true);
    // The type names its document by a key, and only with a key and the validations can one be
    // looked up.
    const auto document = orderType && orderType->parameters ? orderType->parameters->dtColumnFilePriceRecomended : std::nullopt;
    if (document && validations) {
        // Two keys are known. Any other leaves archivePrice empty, and the group with the button
        // stays hidden.
        if (*document == "archive_price")
            archivePrice = validations->archivePrice;
        else if (*document == "archive_price_secondary")
            archivePrice = validations->archivePriceSecondary;
        groupPriceRecomended->setHidden(!archivePrice);
    }
}

// Refreshes everything that may have changed while another screen was in front. The order matters:
// the second price type first, then the rows that read it, then the strip that picks from the
// rows, and finally the table and the without-price option.
void BrochurePriceSetterViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const auto kind = editedKind();
    // What the open kind shows: its second price, and «sin precios» where it offers it.
    const std::optional<BrochureIntermediateData::KindShown> shown = kind ? std::optional(draft->shownAs(*kind)) : std::nullopt;
    // Set before rebuildPriceRows, because buildPriceRows uses it to decide where the secondary
    // price comes from.
    secondPriceType = shown ? shown->secondPriceType : std::nullopt;
    orderBySecondaryPVPButton->setHidden(!secondPriceType);
    rebuildPriceRows();
    loadHighlightableProducts(true);
    const auto heading = secondPriceType ? secondPriceHeading(*secondPriceType) : std::nullopt;
    orderBySecondaryPVPButton->setTitle(heading);
    if (!heading)
        orderBySecondaryPVPButton->setHidden(true);
    priceTable->reloadData();
    actualOrder = draft;
    // Without a kind there is nothing to say about prices being hidden, so the switch and its
    // texts stay as they are.
    if (!shown)
        return;
    withoutPricesOffered_ = shown->shows.withoutPricesSwitch;
    // A kind that requires prices shows no «sin precios».
    if (!withoutPricesOffered_) {
        // The switch is also turned off, not just hidden: applyPriceVisibility reads its state,
        // and a switch left on would keep the price fields hidden with no way to bring them back.
        withoutPriceSwitch->setOn(false);
        withoutPriceStackView->setHidden(true);
        tablePriceTopConstraint->setConstant(topSpacingWithoutPriceOption);
    } else {
        withoutPriceLabel->setText(withoutPricesTitle(*kind));
        withoutPriceInfoLabel->setText(withoutPricesHint(*kind));
        withoutPriceSwitch->setOn(shown->shows.withoutPrices);
        withoutPriceStackView->setHidden(false);
        tablePriceTopConstraint->setConstant(topSpacingWithPriceOption);
    }
    // Comes after the switch has been set, as its state decides which headings and fields are
    // visible.
    updateWithoutPriceVisibility();
}

void BrochurePriceSetterViewController::viewWillLayoutSubviews()
{
    FormKeyboardViewController::viewWillLayoutSubviews();
    updateWithoutPriceVisibility();
}

// Scrolling brings other cells into view, and updateWithoutPriceVisibility reaches only the
// visible ones. Where the option is not offered the switch is off and there is nothing to hide.
void BrochurePriceSetterViewController::scrollViewDidScroll(ui::ScrollView&)
{
    if (withoutPricesOffered_)
        updateWithoutPriceVisibility();
}

// ---- Rows ----

int BrochurePriceSetterViewController::priceColumnCount() const
{
    // Gives the step of the field tags. fillCell writes the tags with it and storeTypedPrice
    // divides by it, so both must get the same answer, or a price would land on the wrong row.
    const auto kind = editedKind();
    return kind && BrochureIntermediateData::shared()->selectedSecondPriceType(*kind) ? 2 : 1;
}

// Gives a pointer into productsPerBrandsSelected, or null for a missing list or an index out of
// range. The pointer holds only until the list is rebuilt, sorted or trimmed, so callers that
// store a pending price first copy what they need.
const PriceRow* BrochurePriceSetterViewController::rowAt(int index) const
{
    if (!productsPerBrandsSelected || index < 0 || static_cast<std::size_t>(index) >= productsPerBrandsSelected->size())
        return nullptr;
    return &(*productsPerBrandsSelected)[static_cast<std::size_t>(index)];
}

// Finds a row by what it is, not by where it was, so it still works after a sort or a removal.
// Format and brand must both match.
std::optional<std::size_t> BrochurePriceSetterViewController::indexOfRow(std::int64_t productIdentifier, std::int64_t brandIdentifier) const
{
    if (!productsPerBrandsSelected)
        return std::nullopt;
    const auto& rows = *productsPerBrandsSelected;
    auto found = std::find_if(rows.begin(), rows.end(), [&](const PriceRow& row) {
        return row.productIdentifier == productIdentifier && row.brandIdentifier == brandIdentifier;
    });
    if (found == rows.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - rows.begin());
}

// Makes the rows from the draft: one for each selected format of each selected brand that belongs
// to the edited type. They come in the draft's order, so any ordering chosen by the user is lost
// unless keepShownOrder restores it.
std::vector<PriceRow> BrochurePriceSetterViewController::buildPriceRows() const
{
    std::vector<PriceRow> rows;
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    for (const Product& brand : draft->selectedProducts()) {
        if (!orderType || brand.applicationFather != orderType->applicationFather)
            continue;
        for (const Product::ProductFormat& format : brand.productList) {
            // The answer is compared with true, so a format the draft has no answer for is skipped
            // like one that is not selected.
            if (draft->isFormatSelected(format.id, brand.id) != true)
                continue;
            PriceRow row;
            row.productIdentifier = format.id;
            row.productImage = format.image;
            row.isHighlightable = format.isHighlightable;
            row.highlightablePosition = format.positionHighlightable;
            row.brandIdentifier = brand.id;
            row.productName = format.icon;
            row.brandName = brand.name;
            row.position = brand.position;
            row.isVolumeEditable = format.isVolumeEditable;
            row.volume = draft->volume(format.id, brand.id);
            row.minimumVolume = format.minimumVolume;
            row.maximumVolume = format.maximumVolume;
            // A missing main price becomes 0 here, while a missing secondary price stays empty
            // until the cell is filled.
            row.mainPrice = draft->price(PriceType::main, format.id, brand.id).value_or(0);
            // With a second price type the draft's price of that type is used; without one, the
            // format's own price.
            row.secondaryPrice = secondPriceType ? draft->price(*secondPriceType, format.id, brand.id) : format.price;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// Replaces the whole list, so pointers from rowAt are invalid afterwards.
void BrochurePriceSetterViewController::rebuildPriceRows()
{
    productsPerBrandsSelected = buildPriceRows();
    saveAutosaveDraft();
}

// The rebuilt rows in the order the table shows; rows that were not shown go last.
void BrochurePriceSetterViewController::keepShownOrder(const std::vector<PriceRow>& shown)
{
    if (!productsPerBrandsSelected)
        return;
    // The place of a row that was not shown is shown.size(), past all the others, and the stable
    // sort keeps such rows in their built order. With B, A shown and A, B, C rebuilt, the places
    // are 1, 0 and 2, which gives B, A, C.
    const auto placeInShown = [&](const PriceRow& row) {
        auto found = std::find_if(shown.begin(), shown.end(), [&](const PriceRow& each) {
            return each.productIdentifier == row.productIdentifier && each.brandIdentifier == row.brandIdentifier;
        });
        return found - shown.begin();
    };
    std::stable_sort(productsPerBrandsSelected->begin(), productsPerBrandsSelected->end(),
        [&](const PriceRow& a, const PriceRow& b) { return placeInShown(a) < placeInShown(b); });
}

// ---- Table ----

int BrochurePriceSetterViewController::numberOfRows(ui::TableView&, int)
{
    // An empty table still has one row, for the placeholder.
    if (!productsPerBrandsSelected || productsPerBrandsSelected->empty())
        return 1;
    return static_cast<int>(productsPerBrandsSelected->size());
}

// rowAt finds nothing in an empty list, so index 0 gets the placeholder there. The same cell
// stands in if no price cell can be dequeued.
std::shared_ptr<ui::TableViewCell> BrochurePriceSetterViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    const PriceRow* row = rowAt(indexPath.row);
    if (!row)
        return table.dequeueReusableCell(placeholderCellIdentifier, indexPath);
    auto cell = table.dequeue<PriceSetterTableViewCell>(PriceSetterTableViewCell::reuseIdentifier, indexPath);
    if (!cell)
        return table.dequeueReusableCell(placeholderCellIdentifier, indexPath);
    fillCell(*cell, *row, indexPath.row);
    return cell;
}

// Sets every part that depends on the row, in both directions, because a reused cell still carries
// the state of the row it showed before.
void BrochurePriceSetterViewController::fillCell(PriceSetterTableViewCell& cell, const PriceRow& row, int index)
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const int columns = priceColumnCount();
    // A negative brand identifier makes the recommendation control fully transparent.
    cell.priceRecommendation->setAlpha(row.brandIdentifier >= 0 ? 1.0 : 0.0);
    cell.setTag(index);
    cell.newProductButton->setTag(index);
    cell.delegate = std::static_pointer_cast<BrochurePriceSetterViewController>(shared_from_this());
    cell.productBrandNameLabel->setText(row.brandName);
    cell.productTypeLabel->setText(row.productName);
    cell.editVolumeButton->setHidden(!row.isVolumeEditable);
    cell.editVolumeButton->setSelected(row.volume.has_value());
    // The text is set only for an editable row with a volume; the line after it hides the label
    // whenever there is no volume.
    if (row.isVolumeEditable && row.volume)
        cell.formatCustomVolumeLabel->setText(std::to_string(*row.volume) + " cl");
    cell.formatCustomVolumeLabel->setHidden(!row.volume);

    ui::TextField& retail = *cell.retailPrimaryPriceTextField;
    retail.setDelegate(this);
    retail.setText(currencyText(row.mainPrice));
    // The tag tells storeTypedPrice the row and the column. With two columns, row 3 gets tagOffset
    // + 6 for the main price and tagOffset + 7 for the second; reading 7 back gives 7 / 2 = 3 and
    // 7 % 2 = 1.
    retail.setTag(tagOffset + index * columns);
    ui::TextField& second = *cell.retailSecondaryPriceTextField;
    second.setDelegate(this);
    if (!secondPriceType) {
        second.setHidden(true);
        // A reused cell must not keep the tag of a field it showed before.
        second.setTag(0);
    } else {
        second.setText(currencyText(row.secondaryPrice.value_or(0)));
        second.setTag(tagOffset + index * columns + 1);
    }
    // Without an answer from the draft the row counts as not new.
    cell.newProductButton->setSelected(draft->isNew(row.productIdentifier, row.brandIdentifier) == true);
    applyPriceVisibility(cell);
}

// ---- Price entry ----

void BrochurePriceSetterViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidBeginEditing(field);
    AppFormatter& formatter = AppFormatter::shared();
    // Replaces the currency text with the plain number for typing. A text that cannot be read as a
    // currency amount is left alone.
    if (const auto shown = formatter.currencyFormatter.number(field.text()))
        field.setText(formatter.numberFormatter.string(*shown));
}

text::KeyAnswer BrochurePriceSetterViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range,
    const std::string& replacement)
{
    return shouldChangeAmountText(field.text(), range, replacement);
}

bool BrochurePriceSetterViewController::textFieldShouldReturn(ui::TextField& field)
{
    focusNextField(*this, field);
    return true;
}

// Reached when the user leaves a field, and also through storePendingPrice, which ends the edit on
// purpose.
void BrochurePriceSetterViewController::textFieldDidEndEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidEndEditing(field);
    storeTypedPrice(field);
}

// Finds the row and price type from the field's tag, writes the amount to the draft and puts the
// draft's view of it back in the field. The rows are then rebuilt in the order shown, so the table
// needs no reload and the tags stay right.
void BrochurePriceSetterViewController::storeTypedPrice(ui::TextField& field)
{
    const int columns = priceColumnCount();
    const int position = field.tag() - tagOffset;
    // A tag below tagOffset gives a negative position and no row, so such a field stores nothing.
    const PriceRow* shownRow = position >= 0 ? rowAt(position / columns) : nullptr;
    // Remainder 0 is the main price, which with one column is every field; any other is the second
    // price, if the kind has one.
    const std::optional<PriceType> type = position % columns == 0 ? std::optional<PriceType>(PriceType::main) : secondPriceType;
    if (!shownRow || !type)
        return;
    const PriceRow row = *shownRow;
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const std::string typedText = field.text();
    const auto typed = AppFormatter::typedAmount(typedText, maximumPrice);
    const double* value = std::get_if<double>(&typed);
    // An amount can be readable and still be refused by the draft. The field then goes back to the
    // old price, and no alert follows, as there is no AmountRefusal to explain.
    if (value && draft->setPrice(*type, row.productIdentifier, row.brandIdentifier, *value)) {
        field.setText(currencyText(*value));
    } else {
        // The draft keeps its price, and the field shows it: an emptied field is no price of 0.
        field.setText(currencyText(draft->price(*type, row.productIdentifier, row.brandIdentifier).value_or(0)));
        const AmountRefusal* refusal = std::get_if<AmountRefusal>(&typed);
        // Leaving a field empty is not reported; its old price simply returns.
        if (refusal && *refusal != AmountRefusal::empty)
            showAmountRefusal(*this, *refusal, typedText, currencyText(maximumPrice));
    }
    // The order has to be saved before the rebuild, which puts the rows back in the draft's order.
    const std::vector<PriceRow> shown = productsPerBrandsSelected.value_or(std::vector<PriceRow>{});
    rebuildPriceRows();
    keepShownOrder(shown);
}

// ---- Without prices ----

void BrochurePriceSetterViewController::withoutPriceFunction()
{
    // The pending price is stored while its field is still visible, before the switch hides it.
    storePendingPrice();
    saveWithoutPrice();
    updateWithoutPriceVisibility();
}

// Applies the switch to what is on screen now: the headings and the visible cells. Cells filled
// later get the same treatment from fillCell.
void BrochurePriceSetterViewController::updateWithoutPriceVisibility()
{
    if (!isViewLoaded())
        return;
    const bool hidden = withoutPriceSwitch->isOn();
    orderByPrimaryPVPButton->setHidden(hidden);
    orderBySecondaryPVPButton->setHidden(!secondPriceType || hidden);
    if (!productsPerBrandsSelected || productsPerBrandsSelected->empty())
        return;
    for (ui::TableViewCell* cell : priceTable->visibleCells()) {
        // The cast lets just the price cells through; other cells have no price fields.
        if (auto* priceCell = dynamic_cast<PriceSetterTableViewCell*>(cell))
            applyPriceVisibility(*priceCell);
    }
}

// The second field needs both a second price type and the switch off. The switch itself is tested
// first, so a missing one counts as off.
void BrochurePriceSetterViewController::applyPriceVisibility(PriceSetterTableViewCell& cell) const
{
    const bool hidden = withoutPriceSwitch && withoutPriceSwitch->isOn();
    cell.retailPrimaryPriceTextField->setHidden(hidden);
    cell.retailSecondaryPriceTextField->setHidden(!secondPriceType || hidden);
}

void BrochurePriceSetterViewController::saveWithoutPrice()
{
    // Only a kind that shows the switch has the user's choice in it.
    const auto kind = editedKind();
    if (kind && isViewLoaded() && !withoutPriceStackView->isHidden())
        BrochureIntermediateData::shared()->chooseWithoutPrices(*kind, withoutPriceSwitch->isOn());
}

// Puts into the draft what the screen still holds by itself: a price being typed and the switch.
void BrochurePriceSetterViewController::saveToDraft()
{
    storePendingPrice();
    saveWithoutPrice();
}

// Ending the edit leads to textFieldDidEndEditing and from there to storeTypedPrice, which
// rebuilds the rows. After this call no pointer obtained earlier from rowAt may be used.
void BrochurePriceSetterViewController::storePendingPrice()
{
    if (isViewLoaded())
        view().endEditing(true);
}

// ---- Recommended-price document and transitions ----

void BrochurePriceSetterViewController::showPriceRecomendedBtn()
{
    if (!archivePrice)
        return;
    storePendingPrice();
    // Set before the segue, as prepareForSegue passes previewURL on to the preview.
    previewURL = openCachedPreview(archivePrice->downloadURL.absoluteString());
    performSegue(previewSegueIdentifier, std::any(this));
}

std::optional<foundation::URL> BrochurePriceSetterViewController::openCachedPreview(const std::string& address)
{
    return PDFCacheManager::currentOrCreate().file(address);
}

void BrochurePriceSetterViewController::showProfitAccountAction()
{
    storePendingPrice();
    triggerSegue(showProfitAccountSegueIdentifier, std::any(this));
}

// Hands each destination what the starting method left in a member: the recommendations, the row
// to edit or the document's URL. Those members must therefore be set before the segue is
// performed. The profit account has no branch and receives nothing here.
void BrochurePriceSetterViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    const std::string& identifier = segue.identifier();
    if (identifier == showPriceAssistantSegueIdentifier) {
        if (auto* assistant = segue.destinationAs<BrochurePriceAssistantViewController>())
            assistant->data = priceRecommendations;
    } else if (identifier == changeVolumeIdentifier) {
        // The editor is reached through the VolumeEditing interface, so this class does not depend
        // on the concrete screen.
        if (auto* editor = dynamic_cast<VolumeEditing*>(segue.destination())) {
            editor->product = productToEdit;
            std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
            editor->changeVolumeHandler = [weak](std::optional<std::int64_t> volume, const PriceRow& row) {
                auto self = weak.lock();
                // The editor learns whether the volume was taken; if this screen has gone, the
                // answer is false.
                return self && self->changeVolume(volume, row);
            };
        }
    } else if (identifier == previewSegueIdentifier) {
        if (auto* preview = segue.destinationAs<WebPreviewViewController>())
            preview->previewUrl = previewURL;
    }
}
