/*
 * Shows the brands of the edited menu kind, one table section per brand, and lets the user choose
 * formats, filter the list and add a brand by hand. setupProductList fills the views that loadView
 * made: first the rules of the kind, then the brands, then the filter bar and the form's pickers.
 * The table shows brandsList, which applyFilter derives from unfilteredBrandsList; the counters
 * read the unfiltered list, so filtering never changes the count. brandRowHeightsProportions runs
 * parallel to brandsList and is reset whenever that list is replaced. Selections go straight to
 * the shared draft, held in actualOrder.
 */
#include "brochure/products/BrochureProductListViewController.h"

#include <algorithm>
#include <array>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/products/BrandSelectorCell.h"
#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Alert.h"
#include "ui/PickerRowLabel.h"

namespace {

constexpr double categoryHeaderHeight = 30;
constexpr double estimatedBrandRowHeight = 600;
// Handed to the draft when the limits are read, and used again by the counter while no limits are
// stored.
constexpr std::int64_t defaultMinimumBrands = 0;
constexpr std::int64_t defaultMaximumBrands = 1000;

std::string plainNumber(std::int64_t value)
{
    return AppFormatter::shared().integerFormatter.string(value);
}

// The entries of the family, by position; equal positions keep catalogue order.
template <class Entry>
std::vector<Entry> ofFamily(const std::vector<Entry>& entries, ApplicationFather father, bool sorted)
{
    std::vector<Entry> kept;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept),
        [&](const Entry& entry) { return entry.applicationFather == father; });
    // Decided at compile time: an entry type without a position still compiles, and for it the
    // sorted argument has no effect.
    if constexpr (requires(Entry entry) { entry.position; }) {
        if (sorted)
            std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
    }
    return kept;
}

template <class Entry>
int rowCount(const std::optional<std::vector<Entry>>& list)
{
    return list ? static_cast<int>(list->size()) : 0;
}

// The entry at the row, or nothing for a row the list does not have.
template <class Entry>
const Entry* entryAt(const std::optional<std::vector<Entry>>& list, int row)
{
    // The row is checked as an int, before the cast, because a negative one would become a huge
    // index. Callers count on this: pickers with a leading empty choice pass row - 1, and row 0
    // then gives -1 and a null pointer. The result points into the list and is valid until the
    // list changes.
    if (!list || row < 0 || row >= static_cast<int>(list->size()))
        return nullptr;
    return &(*list)[static_cast<std::size_t>(row)];
}

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const std::string& identifier, const std::string& text = {})
{
    auto label = parent.add<ui::Label>(identifier);
    label->setText(text);
    return label;
}

// A stack view that the filter bar lays out, for the screen's outlets.
std::shared_ptr<ui::StackView> stackIn(ui::View& bar, const std::string& identifier)
{
    auto* stack = bar.find<ui::StackView>(identifier);
    // find gives a plain pointer; shared_from_this turns it into one that shares ownership with
    // the filter bar. A stack that is not there gives null.
    return stack ? std::static_pointer_cast<ui::StackView>(stack->shared_from_this()) : nullptr;
}

std::shared_ptr<ui::PickerView> addPicker(ui::View& parent, const std::string& identifier, const std::string& caption)
{
    addLabel(parent, identifier + "Caption", caption);
    return parent.add<ui::PickerView>(identifier);
}

}

std::weak_ptr<BrochureProductListViewController> BrochureProductListViewController::weakSelf()
{
    // Needs a screen already owned by a shared_ptr, which holds in loadView and later but not in a
    // constructor.
    return std::static_pointer_cast<BrochureProductListViewController>(shared_from_this());
}

void BrochureProductListViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const auto connect = [this](ui::Button& button, void (BrochureProductListViewController::*action)()) {
        // The button's handler must not own the screen, which owns the button through its views;
        // with a strong pointer neither would be released.
        std::weak_ptr<BrochureProductListViewController> weak = weakSelf();
        button.addTarget(ui::ControlEvent::touchUpInside, [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        });
    };

    informationLabel = addLabel(root, "informationLabel", "Elige las marcas y los formatos que llevará la carta.");
    informationLabel->setNumberOfLines(0);
    setOfBrandsChoicesLabel = addLabel(root, "setOfBrandsChoicesLabel");
    auto minimumRow = root.add<ui::View>("minimumBrandsRow");
    addLabel(*minimumRow, "minimumBrandsCaption", "Mínimo de marcas");
    minimumProductsSelectedLabel = addLabel(*minimumRow, "minimumProductsSelectedLabel");
    auto maximumRow = root.add<ui::View>("maximumBrandsRow");
    addLabel(*maximumRow, "maximumBrandsCaption", "Máximo de marcas");
    maximumBrandsSelectedLabel = addLabel(*maximumRow, "maximumBrandsSelectedLabel");
    // The whole rows are kept, captions included, so that applyChalkboardRule can hide caption and
    // number together.
    elementsToHideOnChalkboard = {minimumRow, maximumRow};
    auto currentRow = root.add<ui::View>("currentBrandsRow");
    addLabel(*currentRow, "currentBrandsCaption", "Marcas elegidas");
    currentProductsSelectedLabel = addLabel(*currentRow, "currentProductsSelectedLabel");
    progressBar = root.add<ui::ProgressView>("progressBar");

    auto filter = PriorityBrandSelectorView::makeFromNib();
    root.addSubview(filter);
    priorityBrandsFilter = filter;
    // These three stacks belong to the filter bar; the screen keeps them to show or hide them in
    // setupProductList.
    priorityBrandsStack1 = stackIn(*filter, "priorityBrandsStack1");
    priorityBrandsStack2 = stackIn(*filter, "priorityBrandsStack2");
    propertyStack = stackIn(*filter, "propertyStack");
    std::weak_ptr<BrochureProductListViewController> weak = weakSelf();
    filter->searchBrandTextField->addTarget(ui::ControlEvent::editingChanged, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->searchTextFieldEditingChanged();
    });
    filter->searchBrandTextField->setDelegate(this);

    auto addStack = root.add<ui::StackView>("newBrandStack");
    auto addButton = std::make_shared<ui::Button>();
    addButton->setIdentifier("addNewBrandButton");
    addButton->setTitle("Añadir marca");
    connect(*addButton, &BrochureProductListViewController::addNewBrandBtn);
    addStack->addArrangedSubview(addButton);
    newBrandStack = addStack;

    auto table = root.add<ui::TableView>("brandsTableView");
    // Both identifiers have to be registered before the table asks for content: cellForRow
    // dequeues the first and viewForHeader the second.
    table->registerCell(BrandSelectorCell::reuseIdentifier, [] { return BrandSelectorCell::makeFromPrototype(); });
    table->registerCell<ui::TableViewCell>(categoryHeaderIdentifier);
    table->setDataSource(this);
    table->setDelegate(this);
    brandsTableView = table;

    auto veil = root.add<ui::View>("veloView");
    veil->setFrame(root.bounds());
    auto indicator = veil->add<ui::ActivityIndicatorView>("veloActivityIndicator");
    indicator->stopAnimating();   // a stopped indicator is hidden; this screen never starts it
    veloActivityIndicator = indicator;
    veloView = veil;

    auto form = root.add<ui::View>("formAddNewBrandView");
    form->setHidden(true);
    addLabel(*form, "newBrandTitleLabel", "Nueva marca");
    addLabel(*form, "brandNameCaption", "Nombre *");
    auto name = form->add<RoundedUITextField>("brandNameTextField");
    // Tags 1 and 2 give the order of the fields. textFieldShouldReturn looks for the tag plus one,
    // so Return in the name moves on to the description; other numbers would break that step.
    name->setTag(1);
    name->setReturnKeyType(ui::ReturnKeyType::next);
    name->setDelegate(this);
    brandNameTextField = name;
    addLabel(*form, "brandDescriptionCaption", "Descripción");
    auto description = form->add<ui::TextView>("brandDescriptionTextView");
    description->setTag(2);
    description->setDelegate(this);
    brandDescriptionTextView = description;
    // Captions with an asterisk mark what addNewBrand insists on. The last two pickers are
    // optional and get an extra first row for no choice.
    brandSegmentPicker = addPicker(*form, "brandSegmentPicker", "Segmento *");
    brandTypologyPicker = addPicker(*form, "brandTypologyPicker", "Tipología *");
    brandTastePicker = addPicker(*form, "brandTastePicker", "Sabor *");
    brandSubTipologyPicker = addPicker(*form, "brandSubTipologyPicker", "Subtipología");
    brandAgePicker = addPicker(*form, "brandAgePicker", "Edad");
    // The screen serves all five pickers and tells them apart by comparing addresses with these
    // outlets, so the outlets must be assigned before this loop.
    for (auto* picker : newBrandPickers()) {
        picker->setDataSource(this);
        picker->setDelegate(this);
    }
    auto create = form->add<ui::Button>("createNewBrandButton");
    create->setTitle("Crear");
    connect(*create, &BrochureProductListViewController::createNewBrandBtn);
    auto close = form->add<ui::Button>("closeFormNewBrandButton");
    close->setTitle("Cerrar");
    connect(*close, &BrochureProductListViewController::closeFormNewBrandBtn);
    formAddNewBrandView = form;
}

std::array<ui::PickerView*, 5> BrochureProductListViewController::newBrandPickers() const
{
    // Plain pointers for use on the spot; the views themselves own the pickers.
    return {brandSegmentPicker.get(), brandTypologyPicker.get(), brandTastePicker.get(), brandSubTipologyPicker.get(),
        brandAgePicker.get()};
}

void BrochureProductListViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    setupProductList();
}

// The order of the steps matters: the limits and the catalogue type come first, because the help
// text, the add button and the brand list depend on them, and the pickers are reloaded once their
// lists are filled.
void BrochureProductListViewController::setupProductList()
{
    brandDescriptionTextView->setBorderWidth(0.5);
    for (auto* picker : newBrandPickers())
        picker->setBorderWidth(0.5);
    veloView->setHidden(true);

    actualOrder = BrochureIntermediateData::shared();
    const auto& app = AppSingleton::shared();
    if (app.applicationInformation)
        brochure = app.applicationInformation->brochures;

    const std::optional<BrochureType> kind = editedKind();
    priorityBrandsFilter->kind = kind;
    std::optional<Brochures::Type::Parameters> parameters;
    if (kind) {
        // When the catalogue has no type for the kind, informationBrochureType and parameters are
        // not set here, and the help sentences are left out. The limits below are read from the
        // draft all the same.
        if (const Brochures::Type* type = brochure ? editedType() : nullptr) {
            informationBrochureType = *type;
            parameters = type->parameters;
        }
        if (isChalkboard())
            applyChalkboardRule();
        else
            setOfBrandsChoicesLabel->setHidden(true);
        minimumNumberOfProducts = actualOrder->minimumBrandSelection(*kind, defaultMinimumBrands);
        minimumProductsSelectedLabel->setText(plainNumber(*minimumNumberOfProducts));
        maximumNumberOfBrands = actualOrder->maximumBrandSelection(*kind, defaultMaximumBrands);
        maximumBrandsSelectedLabel->setText(plainNumber(*maximumNumberOfBrands));
        // Appends to the text set in loadView, so running this method twice on the same views
        // would repeat the sentences. It also needs the maximum read just above.
        if (parameters)
            informationLabel->setText(informationLabel->text() + featuredProductHelpText(*parameters, *maximumNumberOfBrands));
    }
    // Adding a brand by hand is offered just when the catalogue type is known and allows it.
    newBrandStack->setHidden(!(parameters && parameters->showProductSecondary));

    // The family decides which products and classifications are listed. Without a catalogue type
    // there is none, and the brand list and the lists further down are empty.
    const auto father = informationBrochureType ? std::optional(informationBrochureType->applicationFather) : std::nullopt;
    unfilteredBrandsList = father && app.applicationInformation
        ? brochureBrands(app.applicationInformation->products, *father)
        : BrandList {};
    // Copies pointers, so both lists share the same brands until applyFilter narrows this one.
    brandsList = unfilteredBrandsList;
    resetRowHeights();

    // Set to an empty set first, because the lambda below and the insert use it without checking
    // whether it holds a value.
    userPriorityBrands = std::set<std::int64_t> {};
    if (actualOrder->customerInformation && actualOrder->customerInformation->priorityBrandIdentifiers) {
        const auto& identifiers = *actualOrder->customerInformation->priorityBrandIdentifiers;
        userPriorityBrands->insert(identifiers.begin(), identifiers.end());
    }
    // The priority choice is shown just when it would leave at least one brand in the list.
    const bool listsPriorityBrand = std::any_of(brandsList->begin(), brandsList->end(),
        [&](const auto& brand) { return userPriorityBrands->contains(brand->id); });
    priorityBrandsStack1->setHidden(!listsPriorityBrand);
    priorityBrandsStack2->setHidden(!listsPriorityBrand);

    // Until this is set, typing in the search field does nothing, since
    // searchTextFieldEditingChanged reaches applyFilter through the delegate.
    priorityBrandsFilter->delegate = std::static_pointer_cast<BrochureProductListViewController>(shared_from_this());
    priorityBrandsFilter->propertyPicker->setDataSource(priorityBrandsFilter.get());
    priorityBrandsFilter->propertyPicker->setDelegate(priorityBrandsFilter.get());

    // A screen that shows no drink menu offers no classification.
    const auto family = [&](const auto& entries, bool sorted) {
        return father ? ofFamily(entries, *father, sorted) : std::decay_t<decltype(entries)> {};
    };
    // An empty catalogue to read from when there is no real one. It must be a named local, because
    // lists refers to it for the rest of the method.
    const Brochures none;
    const Brochures& lists = brochure ? *brochure : none;
    brandPropertyList = family(lists.brandProperties, false);
    // With fewer than two properties there is nothing to choose between.
    propertyStack->setHidden(brandPropertyList->size() < 2);
    brandTasteList = family(lists.brandTastes, true);
    brandTypologyList = family(lists.brandTypologies, true);
    brandSubTypologyList = family(lists.brandSubTypologies, true);
    brandAgeList = family(lists.brandAges, true);
    brandSegmentList = family(lists.brandSegments, true);
    productTypeList = family(lists.productTypes, false);
    // The pickers take their row counts from the lists filled above, so the reload has to come
    // after them.
    for (auto* picker : newBrandPickers())
        picker->reloadAllComponents();

    brandsTableView->setRowHeight(ui::TableView::automaticDimension);
    brandsTableView->setEstimatedRowHeight(estimatedBrandRowHeight);
}

// Replaces the minimum and maximum rows with the numbers of brands of the chosen format. Both
// limits are still read afterwards, and the maximum goes on feeding the progress bar.
void BrochureProductListViewController::applyChalkboardRule()
{
    for (const auto& hidden : elementsToHideOnChalkboard)
        hidden->setHidden(true);
    const auto chosen = actualOrder->selectedFormatIdentifier;
    const Brochures::BlackBoardFormat* format = nullptr;
    if (chosen && brochure) {
        // The chosen format may not be in the catalogue; format then stays null and the user gets
        // the same alert as when none was chosen.
        auto found = std::find_if(brochure->blackboardFormats.begin(), brochure->blackboardFormats.end(),
            [&](const Brochures::BlackBoardFormat& entry) { return entry.id == *chosen; });
        if (found != brochure->blackboardFormats.end())
            format = &*found;
    }
    if (format) {
        // The numbers are a list of exact counts, not a range; refreshSelectionCounters uses them
        // for the text and the colour.
        numberOfFormatsToSelect = format->numberOfSelectableBrands;
        return;
    }
    showAlertLater("Atención", "Debes elegir un formato para la pizarra en configuración.");
}

void BrochureProductListViewController::showAlertLater(const std::string& title, const std::string& message)
{
    // The screen may not be in its window yet while it loads; the alert waits for the next turn.
    dispatch::main().async([weak = weakSelf(), title, message] {
        if (auto self = weak.lock())
            ui::AlertPresenter::show(*self, title, message, "Aceptar", std::nullopt, {});
    });
}

void BrochureProductListViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    // Fetched again before the counters are refreshed, because they read the draft through this
    // member.
    actualOrder = BrochureIntermediateData::shared();
    refreshSelectionCounters();
    // The table measures its rows again after the reload, so proportions from the last appearance
    // are dropped first.
    resetRowHeights();
    brandsTableView->reloadData();
}

void BrochureProductListViewController::viewDidAppear(bool animated)
{
    FormKeyboardViewController::viewDidAppear(animated);
    brandsTableView->reloadData();
}

bool BrochureProductListViewController::isChalkboard() const
{
    // A chalkboard whose form shows no formats counts its brands as any other kind.
    const std::optional<BrochureType> kind = editedKind();
    return kind && kindShows(*kind, editedType(), MenuSwitches {}).chalkboardFormat;
}

// Counts brands, not formats: a brand with three chosen formats adds 1, the same as a brand with
// one.
void BrochureProductListViewController::refreshSelectionCounters()
{
    std::int64_t count = 0;
    if (unfilteredBrandsList && actualOrder) {
        for (const auto& brand : *unfilteredBrandsList) {
            // A format the draft does not list for the brand is never selected: only those are asked.
            if (!actualOrder->selectedBrands.contains(brand->id))
                continue;
            for (const auto& format : brand->productList) {
                // The comparison with true is deliberate for an optional: no answer counts as not
                // selected.
                if (actualOrder->isFormatSelected(format.id, brand->id) == true)
                    brandsSelectedList.push_back(format.id);
            }
            if (!brandsSelectedList.empty())
                ++count;
            // The member is just a work list for one brand. Without this clearing, the first
            // chosen brand would make each later brand that reaches this point count as chosen
            // too.
            brandsSelectedList.clear();
        }
    }
    currentNumberOfSelections = count;
    currentProductsSelectedLabel->setText(plainNumber(count));
    const std::int64_t maximum = maximumNumberOfBrands.value_or(defaultMaximumBrands);
    progressBar->setProgress(selectionProgress(count, maximum));

    // Without a menu kind the number and the bar are still shown, but there is no rule to colour
    // them by.
    if (!editedKind())
        return;
    // A chalkboard is judged by exact numbers and leaves here; the other kinds go on to the range
    // below. With numbers 3 and 5, a count of 4 is red on a chalkboard but allowed in a range from
    // 3 to 5.
    if (isChalkboard()) {
        setOfBrandsChoicesLabel->setText(chalkboardChoicesText(numberOfFormatsToSelect));
        progressBar->setProgressTintColor(chalkboardSelectionColor(count, numberOfFormatsToSelect));
        return;
    }
    progressBar->setProgressTintColor(
        rangeSelectionColor(count, minimumNumberOfProducts.value_or(defaultMinimumBrands), maximum));
}

void BrochureProductListViewController::resetRowHeights()
{
    // One pair per brand on display, 1.0 until rowHeightProportions measures that row.
    brandRowHeightsProportions.assign(brandsList ? brandsList->size() : 0, {1.0, 1.0});
}

void BrochureProductListViewController::searchTextFieldEditingChanged()
{
    // The filter bar and its delegate are both held weakly, so either may be gone; the keystroke
    // is then ignored.
    if (auto filter = priorityBrandsFilter.lock()) {
        if (auto owner = filter->delegate.lock())
            owner->applyFilter();
    }
}

void BrochureProductListViewController::addNewBrandBtn()
{
    // The texts of an earlier entry are cleared before the form shows. The pickers keep the rows
    // they had.
    brandNameTextField->setText("");
    brandDescriptionTextView->setText("");
    veloView->setHidden(false);
    formAddNewBrandView->setHidden(false);
}

void BrochureProductListViewController::closeFormNewBrandBtn()
{
    veloView->setHidden(true);
    formAddNewBrandView->setHidden(true);
}

void BrochureProductListViewController::createNewBrandBtn()
{
    addNewBrand();
}

void BrochureProductListViewController::saveToDraft()
{
    // Every selection reached the draft when it was made.
}

// Starts from the unfiltered list each time, so loosening a filter brings brands back. Priority,
// search and property apply together, and a brand has to pass all three.
void BrochureProductListViewController::applyFilter()
{
    if (!unfilteredBrandsList)
        return;
    BrandFilterChoice choice;
    choice.priorityOnly = priorityBrandsFilter->appliedFilter == PriorityBrandSelectorView::Filter::priority;
    choice.search = priorityBrandsFilter->searchText();
    const int row = priorityBrandsFilter->propertyPicker->selectedRow(0);
    // Row 0 of the picker stands for any property and the list begins at row 1: row 0 asks for
    // entry -1 and gets nothing, row 2 gets the second property.
    if (const auto* property = entryAt(brandPropertyList, row - 1); property && row >= 1)
        choice.propertyId = property->id;
    brandsList = filterBrands(*unfilteredBrandsList, choice, userPriorityBrands.value_or(std::set<std::int64_t> {}));
    // Must follow the new list and come before the reload, so that sections and proportions match
    // when the table asks for its rows.
    resetRowHeights();
    brandsTableView->reloadData();
}

// Tells the caller whether the draft made the change. The counters are refreshed just in that
// case, as the count cannot have moved otherwise.
bool BrochureProductListViewController::setFormatSelected(bool selected, std::int64_t formatId, std::int64_t brandId)
{
    if (!actualOrder)
        return false;
    const bool changed = actualOrder->setFormatSelected(selected, formatId, brandId);
    if (changed)
        refreshSelectionCounters();
    return changed;
}

std::optional<bool> BrochureProductListViewController::isFormatSelected(std::int64_t formatId, std::int64_t brandId)
{
    if (!actualOrder)
        return std::nullopt;
    return actualOrder->isFormatSelected(formatId, brandId);
}

bool BrochureProductListViewController::textFieldShouldReturn(ui::TextField& field)
{
    ui::View* next = field.superview() ? field.superview()->viewWithTag(field.tag() + 1) : nullptr;
    // Focus moves on just to a text input; a view of another kind that happens to have the next
    // tag is passed over and the keyboard closes.
    if (next && (dynamic_cast<ui::TextField*>(next) || dynamic_cast<ui::TextView*>(next)))
        next->becomeFirstResponder();
    else
        field.resignFirstResponder();
    return false;
}

// --- The brand table ---------------------------------------------------------------------------

int BrochureProductListViewController::numberOfSections(ui::TableView&)
{
    // Each brand is a section of its own with a single row, so that its category can stand above
    // it as the header. A section number is therefore an index into brandsList.
    return brandsList ? static_cast<int>(brandsList->size()) : 0;
}

int BrochureProductListViewController::numberOfRows(ui::TableView&, int)
{
    return 1;
}

std::shared_ptr<ui::TableViewCell> BrochureProductListViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    auto cell = table.dequeue<BrandSelectorCell>(BrandSelectorCell::reuseIdentifier, indexPath);
    // A section outside the list gets the cell as it is, or a plain one when none could be
    // dequeued, so the index below is always valid.
    if (!cell || indexPath.section < 0 || indexPath.section >= numberOfSections(table))
        return cell ? cell : std::make_shared<ui::TableViewCell>();
    const auto section = static_cast<std::size_t>(indexPath.section);
    const auto& brand = (*brandsList)[section];
    cell->selectAndHighlightDelegate = std::static_pointer_cast<BrochureProductListViewController>(shared_from_this());
    cell->showPriorityBadge = userPriorityBrands && userPriorityBrands->contains(brand->id);
    // Filled in by rowHeightProportions when the table asks for the row's height; a section not
    // measured yet gets 1.0 for both tile rows.
    cell->rowHeightsMultiplier = section < brandRowHeightsProportions.size() ? brandRowHeightsProportions[section]
                                                                             : std::pair {1.0, 1.0};
    cell->brand = brand;
    // Comes last, once the delegate, the badge, the multipliers and the brand of this section have
    // replaced what a reused cell still held.
    cell->configure();
    return cell;
}

std::shared_ptr<ui::View> BrochureProductListViewController::viewForHeader(ui::TableView& table, int section)
{
    auto header = table.dequeueReusableCell(categoryHeaderIdentifier);
    // The header is an ordinary cell dequeued by identifier; a new one stands in when the table
    // has none to give.
    if (!header)
        header = std::make_shared<ui::TableViewCell>();
    ui::Label& label = header->textLabel();
    // A reused header starts from the default colours: only a taste gives it others.
    label.setTextColor(std::nullopt);
    label.setBackgroundColor(std::nullopt);
    if (section < 0 || section >= numberOfSections(table))
        return header;
    const auto& brand = (*brandsList)[static_cast<std::size_t>(section)];
    if (!brand->category) {
        label.setText("-");
        return header;
    }
    const auto& category = *brand->category;
    label.setText(category.categoryLabelAll.value_or(""));
    // A category without a taste, or with one that is not in the family's list, keeps its label in
    // the default colours.
    if (!category.tasteId || !brandTasteList)
        return header;
    auto taste = std::find_if(brandTasteList->begin(), brandTasteList->end(),
        [&](const Brochures::BrandTaste& entry) { return entry.id == *category.tasteId; });
    if (taste == brandTasteList->end())
        return header;
    // The two colours are independent: a taste may set one and leave the other at its default.
    if (taste->textColor)
        label.setTextColor(colorFromHexString(*taste->textColor));
    if (taste->backGroundColor)
        label.setBackgroundColor(colorFromHexString(*taste->backGroundColor));
    return header;
}

double BrochureProductListViewController::heightForHeader(ui::TableView&, int)
{
    return categoryHeaderHeight;
}

double BrochureProductListViewController::heightForRow(ui::TableView&, ui::IndexPath indexPath)
{
    return rowHeightProportions(indexPath);
}

// Returns the height and, as a side effect, stores the proportions that cellForRow passes to the
// cell, so that the tiles and the row are sized from the same measurement. A section outside the
// list has height 0.
double BrochureProductListViewController::rowHeightProportions(ui::IndexPath indexPath)
{
    if (!brandsList || indexPath.section < 0 || indexPath.section >= static_cast<int>(brandsList->size()))
        return 0;
    const auto section = static_cast<std::size_t>(indexPath.section);
    // Grows the list without touching the proportions already measured; added entries start at
    // 1.0.
    if (brandRowHeightsProportions.size() < brandsList->size())
        brandRowHeightsProportions.resize(brandsList->size(), {1.0, 1.0});
    const BrandRowHeight row = brandRowHeight(*(*brandsList)[section]);
    brandRowHeightsProportions[section] = row.proportions;
    return row.height;
}

// --- The new-brand form's pickers --------------------------------------------------------------

int BrochureProductListViewController::numberOfRows(ui::PickerView& picker, int)
{
    if (&picker == brandTastePicker.get())
        return rowCount(brandTasteList);
    if (&picker == brandTypologyPicker.get())
        return rowCount(brandTypologyList);
    // One row more than the list has, for the empty choice at row 0. pickerTitleForRow and
    // addNewBrand subtract that row again, so the three must change together.
    if (&picker == brandSubTipologyPicker.get())
        return rowCount(brandSubTypologyList) + 1;
    if (&picker == brandAgePicker.get())
        return rowCount(brandAgeList) + 1;
    if (&picker == brandSegmentPicker.get())
        return rowCount(brandSegmentList);
    return 0;
}

std::optional<std::string> BrochureProductListViewController::pickerTitleForRow(ui::PickerView& picker, int row, int)
{
    // Generic because the lists hold different entry types; each has a name. A row outside the
    // list has no title.
    const auto nameAt = [](const auto& list, int index) -> std::optional<std::string> {
        const auto* entry = entryAt(list, index);
        return entry ? std::optional(entry->name) : std::nullopt;
    };
    if (&picker == brandTastePicker.get())
        return nameAt(brandTasteList, row);
    if (&picker == brandTypologyPicker.get())
        return nameAt(brandTypologyList, row);
    // Row 0 is the empty choice, so row 1 shows entry 0 of the list.
    if (&picker == brandSubTipologyPicker.get())
        return row == 0 ? std::optional(unselectedString) : nameAt(brandSubTypologyList, row - 1);
    if (&picker == brandAgePicker.get())
        return row == 0 ? std::optional(unselectedString) : nameAt(brandAgeList, row - 1);
    if (&picker == brandSegmentPicker.get())
        return nameAt(brandSegmentList, row);
    return "Nothing to show";
}

std::shared_ptr<ui::View> BrochureProductListViewController::pickerViewForRow(ui::PickerView& picker, int row,
    int component, std::shared_ptr<ui::View> reusingView)
{
    // A row without a title becomes an empty label, and the view handed in for reuse is passed on
    // to the helper.
    return pickerRowLabel(std::move(reusingView), pickerTitleForRow(picker, row, component).value_or(""), 17, true);
}

// --- The new brand -----------------------------------------------------------------------------

void BrochureProductListViewController::addNewBrand()
{
    const int typologyRow = brandTypologyPicker->selectedRow(0);
    const int tasteRow = brandTastePicker->selectedRow(0);
    const int segmentRow = brandSegmentPicker->selectedRow(0);
    const int subTypologyRow = brandSubTipologyPicker->selectedRow(0);
    const int ageRow = brandAgePicker->selectedRow(0);
    // The three required choices. Each is null when its list is empty or absent or the picker has
    // no valid row, and the check below relies on that. They point into the screen's own lists,
    // which stay unchanged during this call.
    const auto* typology = entryAt(brandTypologyList, typologyRow);
    const auto* taste = entryAt(brandTasteList, tasteRow);
    const auto* segment = entryAt(brandSegmentList, segmentRow);

    // A name of blanks is no name; blanks around a name are not part of it.
    const std::string name = trimmedName(brandNameTextField->text());
    const std::string description = brandDescriptionTextView->text();
    if (!typology || !taste || !segment || name.empty()) {
        ui::AlertPresenter::show(*this, "Atención", "Se han de informar todos los campos obligatorios *", "Aceptar",
            std::nullopt, {});
        return;
    }
    // Against every brand of the kind: one that a filter hides is just as much on the menu's list.
    if (unfilteredBrandsList && isBrandListed(*unfilteredBrandsList, name, segment->id, typology->id, taste->id)) {
        ui::AlertPresenter::show(*this, "Atención", "Este producto ya está añadido a la Carta", "Aceptar", std::nullopt, {});
        return;
    }
    auto& app = AppSingleton::shared();
    // Needed for what follows: the brand is stored in the catalogue's products, and its family
    // comes from the menu type.
    if (!app.applicationInformation || !informationBrochureType)
        return;

    NewBrandRequest request;
    request.name = name;
    request.description = description;
    request.position = static_cast<std::int64_t>(brandsList ? brandsList->size() : 0) + 1;
    request.applicationFather = informationBrochureType->applicationFather;
    // The entries are copied into the request, so it does not depend on the pickers' lists.
    request.classification.segment = *segment;
    request.classification.typology = *typology;
    request.classification.taste = *taste;
    // Row 0 gives entry -1 and leaves the classification without a subtypology; the age below
    // works the same way.
    if (const auto* subTypology = entryAt(brandSubTypologyList, subTypologyRow - 1); subTypologyRow >= 1 && subTypology)
        request.classification.subTypology = *subTypology;
    if (const auto* age = entryAt(brandAgeList, ageRow - 1); ageRow >= 1 && age)
        request.classification.age = *age;
    auto& products = app.applicationInformation->products;
    // Made from the products as they stand, before the new one is added. It is a separate object,
    // so growing the vector on the push below does not affect it.
    const Product brand = makeNewBrand(request, productTypeList.value_or(std::vector<Brochures::ProductType> {}), products);
    const std::int64_t brandId = brand.id;
    // Goes into the catalogue held by AppSingleton, which is where brochureBrands reads its
    // products.
    products.push_back(brand);

    // Rebuilt from the catalogue instead of appending, so the new brand passes the same family and
    // format checks and lands in its place by position.
    unfilteredBrandsList = brochureBrands(products, informationBrochureType->applicationFather);
    brandsList = unfilteredBrandsList;
    resetRowHeights();
    brandsTableView->reloadData();
    // Narrows the fresh list by the filter still set in the bar, so the index looked up below
    // belongs to the list the table really shows.
    applyFilter();
    veloView->setHidden(true);
    formAddNewBrandView->setHidden(true);

    // Found by identifier, because the list holds copies of the products. A filter may hide the
    // new brand; there is then no row to scroll to.
    auto shown = std::find_if(brandsList->begin(), brandsList->end(), [&](const auto& entry) { return entry->id == brandId; });
    if (shown == brandsList->end())
        return;
    const int section = static_cast<int>(shown - brandsList->begin());
    // Left for the next turn of the main queue, after the reload and the closing of the form in
    // this one. The screen may be gone by then, hence the weak pointer.
    dispatch::main().async([weak = weakSelf(), section] {
        if (auto self = weak.lock())
            self->brandsTableView->scrollToRow({section, 0}, ui::ScrollPosition::top, true);
    });
}
