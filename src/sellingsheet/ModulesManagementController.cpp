/*
 * Runs the module list of the sheet being edited and draws each module as a table row. The list is
 * copied from the shared editing order when the view loads, then sorted, renumbered and changed
 * here, and copied back when the view is about to disappear or the sheet is saved. An add or edit
 * records its target in the controller's fields before performing the segue, whose preparation
 * reads them; the unwind uses them to choose between appending and replacing. Rows and list
 * entries share one index, except that an empty list can show a placeholder row.
 */
#include "sellingsheet/ModulesManagementController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/AppFormatter.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/services/ImageCache.h"
#include "sellingsheet/ModifySingleModuleViewController.h"
#include "sellingsheet/PlainAlert.h"
#include "sellingsheet/SellingSheetCatalogue.h"

namespace {

using Item = SellingSheetOrder::Item;

// The pointer leads into `formats`, so it holds only while that vector lives unchanged; null means
// no match.
const Product::ProductFormat* findFormat(const std::vector<Product::ProductFormat>& formats, std::int64_t identifier)
{
    const auto found = std::find_if(formats.begin(), formats.end(), [&](const auto& format) { return format.id == identifier; });
    return found == formats.end() ? nullptr : &*found;
}

std::optional<services::ImageResource> imageOf(const Product::ProductFormat& format)
{
    if (!format.image)
        return std::nullopt;
    return services::ImageResource{format.image->cacheKey, format.image->downloadURL.absoluteString()};
}

template <class View>
std::shared_ptr<View> placed(ui::View& parent, const char* identifier, ui::Rect frame)
{
    auto view = parent.add<View>(identifier);
    view->setFrame(frame);
    return view;
}

// "3 - Brand 33cl": the boxes, the brand and the format.
std::string content(std::int64_t boxes, const std::vector<Product>& brands, const Product::ProductFormat& format)
{
    return std::to_string(boxes) + " - " + sellingsheet::brandName(brands, format.id).value_or("") + " " + format.icon;
}

// The bottles in `boxes` boxes of the format; 0 when it is not sold by the bottle.
std::int64_t bottles(std::int64_t boxes, const Product::ProductFormat& format)
{
    // The count is optional, so it is tested before it is read. Two boxes of 24 give 48; a format
    // that is not a bottle gives 0 whatever its box holds.
    return format.isBottle && format.bottlesPerBox ? boxes * *format.bottlesPerBox : 0;
}

}

SingleModuleTableViewCell::SingleModuleTableViewCell()
{
    setFrame({0, 0, 768, 120});
    ui::View& content = contentView();
    moduleNumberLabel = placed<ui::Label>(content, "moduleNumberLabel", {20, 5, 200, 30});
    firstBottleImageView = placed<ui::ImageView>(content, "firstBottleImageView", {20, 40, 60, 60});
    firstBottleContentLabel = placed<ui::Label>(content, "firstBottleContentLabel", {90, 40, 220, 30});
    auto stack = placed<ui::StackView>(content, "secondBottleStack", {320, 40, 300, 60});
    auto secondImage = placed<ui::ImageView>(*stack, "secondBottleImageView", {0, 0, 60, 60});
    stack->addArrangedSubview(secondImage);
    secondBottleImageView = secondImage;
    auto secondContent = placed<ui::Label>(*stack, "secondBottleContentLabel", {0, 0, 220, 30});
    stack->addArrangedSubview(secondContent);
    secondBottleContentLabel = secondContent;
    secondBottleStack = stack;
    modulePriceLabel = placed<ui::Label>(content, "modulePriceLabel", {630, 40, 120, 30});
    bottlePriceLabel = placed<ui::Label>(content, "bottlePriceLabel", {630, 75, 120, 30});
    auto edit = placed<UIButtonIndexPath>(content, "editButton", {630, 5, 120, 30});
    edit->setTitle("Editar");
    editButton = edit;
}

void SingleModuleTableViewCell::setModule(std::optional<Item> module)
{
    module_ = std::move(module);
    if (!module_)
        return;
    const Item& item = *module_;
    // The tag carries the module's identifier and not its row, so the button still finds its
    // module after rows are moved.
    editButton->setTag(item.identifier);
    moduleNumberLabel->setText(item.promotionCode.value_or(""));

    const std::vector<Product> brands = sellingsheet::brandsByPosition();
    const std::vector<Product::ProductFormat> formats = sellingsheet::sellingSheetFormats(brands);
    services::ImageCache& images = services::ImageCache::shared();

    std::int64_t firstBottles = 0;
    if (const auto* first = findFormat(formats, item.productIdentifier1)) {
        images.setImage(*firstBottleImageView, imageOf(*first));
        firstBottleContentLabel->setText(content(item.productBox1, brands, *first));
        firstBottles = bottles(item.productBox1, *first);
    } else {
        // A format the catalogue no longer offers: the row says so rather than show another's.
        images.setImage(*firstBottleImageView, std::nullopt);
        firstBottleContentLabel->setText(std::to_string(item.productBox1) + " - Formato no disponible");
    }

    std::int64_t total = firstBottles;
    const Product::ProductFormat* second =
        item.productIdentifier2 && !formats.empty() ? findFormat(formats, *item.productIdentifier2) : nullptr;
    // Cleared first because a reused cell may hold another module's text, and a secondary format
    // without a box count sets none below.
    secondBottleContentLabel->setText("");
    if (second) {
        images.setImage(*secondBottleImageView, imageOf(*second));
        if (item.productBox2) {
            secondBottleContentLabel->setText(content(*item.productBox2, brands, *second));
            const bool countable = second->isBottle && second->bottlesPerBox;
            // If either format cannot be counted in bottles the total is 0, so the price is not
            // divided by the other's bottles alone. With 48 bottles in the first and 12 in the
            // second it is 60.
            total = firstBottles == 0 || !countable ? 0 : firstBottles + bottles(*item.productBox2, *second);
        }
    }
    secondBottleStack->setHidden(!second);
    secondBottleImageView->setHidden(!second);

    const text::NumberFormatter& currency = AppFormatter::shared().currencyFormatter;
    modulePriceLabel->setText(currency.string(item.price));
    // Floating-point division by a total of 0 gives infinity or NaN, which the next step turns
    // into a dash. A price of 90 over 60 bottles gives 1.5.
    const double perBottle = item.price / static_cast<double>(total);
    bottlePriceLabel->setText(std::isfinite(perBottle) ? currency.string(perBottle) : "-");
}

ModulesManagementController::ModulesManagementController()
{
    declareSegue(ui::SegueDeclaration::present(modifySingleModuleSegue,
        [] { return std::make_shared<ModifySingleModuleViewController>(); }, ui::ModalPresentationStyle::fullScreen));
    declareUnwindAction(unwindActionName, [this](ui::StoryboardSegue& segue) { unwindToModuleManagement(segue); });
}

void ModulesManagementController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();
    auto add = root.add<ui::Button>("newModuleButton");
    add->setTitle("Añadir módulo");
    add->setFrame({20, 20, 160, 40});
    add->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { newModuleAction(); });
    auto save = root.add<ui::Button>("saveButton");
    save->setTitle("Guardar");
    save->setFrame({bounds.size.width - 140, 20, 120, 40});
    save->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { comprobateAndSaveOrder(); });

    auto table = root.add<ui::TableView>("modulesListTableView");
    table->setFrame({0, 80, bounds.size.width, bounds.size.height - 120});
    table->setRowHeight(120);
    // The edit handler is attached when a cell is built, not when it is filled, so a reused cell
    // does not gather a second one; the button's tag tells which module was tapped.
    table->registerCell(SingleModuleTableViewCell::reuseIdentifier, [this] {
        auto cell = std::make_shared<SingleModuleTableViewCell>();
        cell->editButton->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { editModuleAction(sender); });
        return cell;
    });
    table->registerCell(emptyCellIdentifier, [] {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel().setText("La hoja no tiene módulos");
        return cell;
    });
    table->setDataSource(this);
    table->setDelegate(this);
    modulesListTableView = table;
}

void ModulesManagementController::viewDidLoad()
{
    ViewController::viewDidLoad();
    order = StyleSingleton::shared().editingOrder;
    if (order) {
        std::vector<Item> items = order->items;
        // Sorting comes before renumbering, which would otherwise wipe the stored order. The sort
        // is stable, so equal positions keep their sequence: 5, 2, 2 becomes 2, 2, 5 and is then
        // renumbered 0, 1, 2, with identifiers 1, 2, 3.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.position < b.position; });
        modulesList = std::move(items);
        renumberIdentifiers();
        renumberPositions();
    }
    // Editing mode is turned on once and stays on; canEditRow and canMoveRow keep the placeholder
    // row out of it.
    modulesListTableView->setEditing(true, true);
}

void ModulesManagementController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    auto& sheet = StyleSingleton::shared().editingOrder;
    if (sheet && modulesList)
        sheet->items = *modulesList;
}

// Creates the list on first use, so callers can change it through the reference without testing
// for it.
std::vector<Item>& ModulesManagementController::modules()
{
    if (!modulesList)
        modulesList.emplace();
    return *modulesList;
}

std::int64_t ModulesManagementController::nextModuleIdentifier() const
{
    // Starting at 0 makes an empty list give 1. Identifiers 1, 2 and 4 give 5: a gap left by a
    // deletion is not filled.
    std::int64_t largest = 0;
    if (modulesList) {
        for (const Item& module : *modulesList)
            largest = std::max(largest, module.identifier);
    }
    return largest + 1;
}

void ModulesManagementController::renumberPositions()
{
    std::int64_t position = 0;
    for (Item& module : modules())
        module.position = position++;
}

void ModulesManagementController::renumberIdentifiers()
{
    // Must not run while filled rows are showing, as their edit buttons carry the old identifiers
    // in their tags.
    std::int64_t identifier = 1;
    for (Item& module : modules())
        module.identifier = identifier++;
}

void ModulesManagementController::newModuleAction()
{
    // An empty identifier marks an addition for the unwind, and an empty module makes
    // prepareForSegue send a number and an identifier instead of a module.
    modifyingModuleIdentifier.reset();
    modifyingModule.reset();
    identifierToUse = nextModuleIdentifier();
    performSegue(modifySingleModuleSegue, this);
}

void ModulesManagementController::editModuleAction(const ui::Control& sender)
{
    modifyingModuleIdentifier = sender.tag();
    const std::vector<Item>& list = modules();
    const auto found = std::find_if(list.begin(), list.end(), [&](const Item& module) { return module.identifier == sender.tag(); });
    modifyingModule = found == list.end() ? std::nullopt : std::optional<Item>(*found);
    if (modifyingModule)
        identifierToUse = modifyingModule->identifier;
    performSegue(modifySingleModuleSegue, this);
}

void ModulesManagementController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != modifySingleModuleSegue)
        return;
    auto* editor = segue.destinationAs<ModifySingleModuleViewController>();
    if (!editor)
        return;
    if (modifyingModule) {
        editor->module = modifyingModule;
    } else if (identifierToUse) {
        // The number is the new module's place at the end of the list and the identifier its
        // unique key. They can differ: with identifiers 1 and 3 left after a deletion, the number
        // is 3 and the identifier 4.
        editor->moduleNumber = static_cast<std::int64_t>(modules().size()) + 1;
        editor->identifierToUse = identifierToUse;
    }
}

void ModulesManagementController::unwindToModuleManagement(ui::StoryboardSegue&)
{
    // With no module set there is nothing to apply. After an edit the field still holds
    // editModuleAction's copy unless it was replaced, and writing that copy back changes nothing.
    if (modifyingModule) {
        std::vector<Item>& list = modules();
        ui::TableView& table = *modulesListTableView;
        if (!modifyingModuleIdentifier) {
            Item added = *modifyingModule;
            std::int64_t largest = 0;
            for (const Item& module : list)
                largest = std::max(largest, module.position);
            added.position = list.empty() ? 1 : largest + 1;
            list.push_back(std::move(added));
            const int count = static_cast<int>(list.size());
            // The first module takes over the placeholder's row, so that row is reloaded:
            // inserting one would disagree with numberOfRows, which still answers 1. A table
            // without the placeholder is reloaded whole.
            if (count == 1 && table.numberOfRows(0) == 1)
                table.reloadRows({{0, 0}}, ui::RowAnimation::automatic);
            else if (count == 1)
                table.reloadData();
            else
                table.performBatchUpdates([&] { table.insertRows({{0, count - 1}}, ui::RowAnimation::automatic); });
        } else {
            const auto found = std::find_if(
                list.begin(), list.end(), [&](const Item& module) { return module.identifier == *modifyingModuleIdentifier; });
            if (found != list.end()) {
                // The whole module is overwritten, position included, so the position is saved and
                // put back to keep its place.
                const std::int64_t position = found->position;
                *found = *modifyingModule;
                found->position = position;
                table.reloadRows({{0, static_cast<int>(found - list.begin())}}, ui::RowAnimation::automatic);
            }
        }
    }
    // Cleared in every case, so a later unwind cannot apply the same module again.
    modifyingModuleIdentifier.reset();
    modifyingModule.reset();
}

void ModulesManagementController::comprobateAndSaveOrder()
{
    StyleSingleton& holder = StyleSingleton::shared();
    if (!holder.editingOrder)
        return;
    const std::string errors = holder.editingOrder->validationErrors();
    if (!errors.empty()) {
        showPlainAlert(*this, "Error", errors);
        return;
    }
    holder.editingOrder->items = modules();
    SellingSheetOrder stored = *holder.editingOrder;
    // The flag is set on the copy alone; the shared sheet keeps its own value.
    stored.save = true;

    using Folder = OrderDiskManager::DirectoryName;
    const OrderDiskManager& store = OrderDiskManager::shared();
    const StoreResult saved = holder.orderFilename ? store.overwrite(stored, *holder.orderFilename, Folder::draft)
                                                   : makeOrderFileName(store, stored, Folder::draft).result;
    // A sheet that could not be stored stays open, so that nothing typed is lost.
    if (!saved) {
        showPlainAlert(*this, "Error", notStoredMessage("No se ha podido guardar la hoja en el dispositivo.", saved));
        return;
    }
    dismiss(true);
}

int ModulesManagementController::numberOfRows(ui::TableView&, int)
{
    // An unset list is created here and answers 0. From then on an empty list answers 1, for the
    // placeholder, and a list of three modules answers 3.
    if (!modulesList) {
        modulesList.emplace();
        return 0;
    }
    return std::max(1, static_cast<int>(modulesList->size()));
}

std::shared_ptr<ui::TableViewCell> ModulesManagementController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    const std::vector<Item>& list = modules();
    if (list.empty())
        return table.dequeueReusableCell(emptyCellIdentifier, indexPath);
    auto cell = table.dequeue<SingleModuleTableViewCell>(SingleModuleTableViewCell::reuseIdentifier, indexPath);
    cell->setModule(list.at(static_cast<std::size_t>(indexPath.row)));
    cell->setShowsReorderControl(true);
    return cell;
}

void ModulesManagementController::moveRow(ui::TableView&, ui::IndexPath from, ui::IndexPath to)
{
    std::vector<Item>& list = modules();
    if (from.row < 0 || static_cast<std::size_t>(from.row) >= list.size())
        return;
    Item moved = list[static_cast<std::size_t>(from.row)];
    list.erase(list.begin() + from.row);
    // The target row counts in the list as it stands after the removal: moving row 0 of A, B, C, D
    // to row 2 first leaves B, C, D and then gives B, C, A, D. A row past the end becomes the end.
    list.insert(list.begin() + std::min<std::ptrdiff_t>(to.row, static_cast<std::ptrdiff_t>(list.size())), std::move(moved));
    renumberPositions();
}

bool ModulesManagementController::canEditRow(ui::TableView&, ui::IndexPath)
{
    return !modules().empty();
}

bool ModulesManagementController::canMoveRow(ui::TableView&, ui::IndexPath)
{
    return !modules().empty();
}

void ModulesManagementController::commitEditingStyle(ui::TableView& table, ui::CellEditingStyle style, ui::IndexPath indexPath)
{
    std::vector<Item>& list = modules();
    if (style != ui::CellEditingStyle::remove || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list.size())
        return;
    // List and table change in one batch so that their row counts agree when it ends. Deleting the
    // last module also inserts the placeholder, one row out and one in, to match the 1 from
    // numberOfRows. Positions 0, 1, 2 become 0, 2 when the middle one goes, which leaves the order
    // intact.
    table.performBatchUpdates([&] {
        list.erase(list.begin() + indexPath.row);
        table.deleteRows({indexPath}, ui::RowAnimation::left);
        if (list.empty())
            table.insertRows({indexPath}, ui::RowAnimation::right);
    });
}
