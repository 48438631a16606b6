/*
 * Asks the server to print the QR pieces of an order again, either as vinyls for table and door or
 * as wooden pieces. The constructor takes the sorted pieces from the catalogue, viewDidLoad
 * narrows them to those of the order's kind of menu, and configureDemandForm sets the starting
 * choices at each appearance. Both carousels show the same brandQrs list, so an index means the
 * same piece in either. The type picker decides which carousel and quantity pickers are visible,
 * and sendDemandAction reads just those. The order's fields and brochureType must be set before
 * the view loads.
 */
#include "ordermanagement/DemandBrandQrController.h"

#include <algorithm>
#include <numbers>

#include "app/AppSingleton.h"
#include "network/NetworkManager.h"
#include "ordermanagement/AllOrdersManagementViewController.h"
#include "ordermanagement/OrdersPresentation.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Alert.h"
#include "ui/PickerRowLabel.h"
#include "ui/Presenters.h"
#include "ui/RoundedUIButton.h"
#include "ui/RoundedUITextView.h"

namespace {

// Indexed by the row of the type picker: 0 for vinyls, 1 for wooden pieces. showQrSupport and
// sendDemandAction rely on this order.
constexpr const char* supportTitles[] = {"Vinilos para mesa y puerta", "Tacos de madera"};

// Sorts a copy, so the catalogue keeps its own order. The sort is stable: pieces with equal
// positions stay as the catalogue lists them. Without a catalogue, or without its brochures, the
// list is empty.
std::vector<Brochures::BrandQr> brandQrsByPosition()
{
    const auto& catalogue = AppSingleton::shared().applicationInformation;
    if (!catalogue || !catalogue->brochures)
        return {};
    std::vector<Brochures::BrandQr> items = catalogue->brochures->brandQrs;
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    return items;
}

// A caption over a picker, both in one stack.
std::shared_ptr<ui::StackView> quantityGroup(ui::View& root, const char* stack, const char* label, const char* caption,
    const char* picker, double y, ui::Outlet<ui::Label>& labelOutlet, ui::Outlet<ui::PickerView>& pickerOutlet)
{
    // The stack is placed in the root view, while the label and the picker are sized for the
    // stack: heights of 30 and 100 fit in its 140. The outlets are filled here so that the data
    // source methods can later tell the pickers apart by address.
    auto group = root.add<ui::StackView>(stack);
    group->setAxis(ui::LayoutAxis::vertical);
    group->setFrame({20, y, 300, 140});
    auto title = std::make_shared<ui::Label>();
    title->setIdentifier(label);
    title->setText(caption);
    title->setFrame({0, 0, 300, 30});
    group->addArrangedSubview(title);
    auto wheel = std::make_shared<ui::PickerView>();
    wheel->setIdentifier(picker);
    wheel->setFrame({0, 0, 300, 100});
    group->addArrangedSubview(wheel);
    labelOutlet = title;
    pickerOutlet = wheel;
    return group;
}

}

DemandBrandQrController::DemandBrandQrController()
    : DemandBrandQrController(NetworkManager::shared())
{
}

// The pieces are read from the catalogue once, at construction. A catalogue that arrives later
// does not change unfilteredbrandQrs, although viewDidLoad reads the validations and brochures
// afresh.
DemandBrandQrController::DemandBrandQrController(NetworkManager& networkManager)
    : unfilteredbrandQrs(brandQrsByPosition())
    , networkManager_(networkManager)
{
    declareSegue(ui::SegueDeclaration::unwind(segueAllOrders, AllOrdersManagementViewController::unwindToAllOrdersAction));
}

void DemandBrandQrController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();
    const double width = bounds.size.width;

    addCloseButton(root, [this] { closeAction(); });
    auto title = root.add<ui::Label>("titleLabel");
    title->setFrame({20, 70, width - 40, 60});
    title->setNumberOfLines(2);
    titleLabel = title;

    auto type = root.add<ui::PickerView>("brandQrTypePicker");
    type->setFrame({20, 140, 300, 100});
    brandQrTypePicker = type;
    brandQrQuantityTableStack = quantityGroup(root, "brandQrQuantityTableStack", "brandQrQuantityTableLabel", "Vinilos de mesa",
        "brandQrQuantityTablePicker", 250, brandQrQuantityTableLabel, brandQrQuantityTablePicker);
    brandQrQuantityDoorStack = quantityGroup(root, "brandQrQuantityDoorStack", "brandQrQuantityDoorLabel", "Vinilos de puerta",
        "brandQrQuantityDoorPicker", 400, brandQrQuantityDoorLabel, brandQrQuantityDoorPicker);
    // Shown only for wooden pieces.
    brandQrQuantityTacoStack = quantityGroup(root, "brandQrQuantityTacoStack", "brandQrQuantityTacoLabel", "Tacos de madera",
        "brandQrQuantityTacoPicker", 250, brandQrQuantityTacoLabel, brandQrQuantityTacoPicker);
    // The wooden group stands at the same height, 250, as the table group, so the two must not be
    // visible together. showQrSupport swaps them.
    brandQrQuantityTacoStack->setHidden(true);
    for (const auto* picker : {&brandQrTypePicker, &brandQrQuantityTablePicker, &brandQrQuantityDoorPicker, &brandQrQuantityTacoPicker}) {
        (*picker)->setDataSource(this);
        (*picker)->setDelegate(this);
    }

    auto vinyl = root.add<ui::Carousel>("brandQrCarousel");
    vinyl->setFrame({340, 140, width - 360, 300});
    brandQrCarousel = vinyl;
    auto taco = root.add<ui::Carousel>("brandQrTacoCarousel");
    taco->setFrame({340, 140, width - 360, 300});
    // Both carousels have the same frame; this one stays hidden until showQrSupport turns to
    // wooden pieces.
    taco->setHidden(true);
    brandQrTacoCarousel = taco;
    // One object answers for both carousels, and viewForItem compares addresses to choose the
    // picture.
    for (const auto& carousel : {vinyl, taco}) {
        carousel->setDataSource(this);
        carousel->setDelegate(this);
    }
    auto name = root.add<ui::Label>("brandQrCarouselLabel");
    name->setFrame({340, 450, width - 360, 30});
    name->setTextAlignment(ui::TextAlignment::center);
    brandQrCarouselLabel = name;

    auto comment = root.add<RoundedUITextView>("commentText");
    comment->setFrame({20, 560, width - 40, 150});
    comment->setDelegate(this);
    commentText = comment;
    auto send = root.add<RoundedUIButton>("sendDemandButton");
    send->setTitle("Solicitar");
    send->setFrame({20, 730, width - 40, 50});
    send->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { sendDemandAction(); });

    veloView = addVeil(root, "veloView");
}

void DemandBrandQrController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    if (const auto& catalogue = AppSingleton::shared().applicationInformation) {
        validations = catalogue->validations;
        brochure = catalogue->brochures;
    }
    // Cleared first, so that an unknown or unset brochureType leaves it empty. The list of pieces
    // is then empty too, and allowsWoodenPieces answers false.
    infoBrochureType.reset();
    if (brochure && brochureType) {
        const auto found = std::find_if(brochure->types.begin(), brochure->types.end(),
            [&](const Brochures::Type& type) { return type.id == *brochureType; });
        if (found != brochure->types.end())
            infoBrochureType = *found;
    }
    brandQrs.clear();
    if (infoBrochureType) {
        // Pieces belong to a family of menus, not to a single type: every piece with the type's
        // applicationFather is kept. Copying in sequence preserves the order by position.
        std::copy_if(unfilteredbrandQrs.begin(), unfilteredbrandQrs.end(), std::back_inserter(brandQrs),
            [&](const Brochures::BrandQr& item) { return item.applicationFather == infoBrochureType->applicationFather; });
    }
    // The reload has to follow the filtering, because numberOfItems and viewForItem read brandQrs.
    for (const auto* carousel : {&brandQrCarousel, &brandQrTacoCarousel}) {
        (*carousel)->reloadData();
        (*carousel)->setType(ui::CarouselType::rotary);
        (*carousel)->setPerspective(-0.01);
    }
}

void DemandBrandQrController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    configureDemandForm();
}

// False whenever the menu type or its parameters are absent, so wooden pieces are offered only
// when the catalogue says so explicitly.
bool DemandBrandQrController::allowsWoodenPieces() const
{
    return infoBrochureType && infoBrochureType->parameters && infoBrochureType->parameters->withTaco;
}

void DemandBrandQrController::configureDemandForm()
{
    titleLabel->setText("Selecciona las unidades que deséas imprimir nuevamente - " + std::to_string(orderId) + " - " + customerName);
    commentText->setText("");
    // Row 0 is selected even though the picker is hidden, because sendDemandAction still reads it.
    // The vinyl controls are already visible and the wooden ones hidden, as loadView left them.
    if (!allowsWoodenPieces()) {
        brandQrTypePicker->selectRow(0, 0, false);
        brandQrTypePicker->setHidden(true);
        return;
    }
    // The inverse of the type that sendDemandAction sends: type 1 is row 0, and any other value
    // opens on the wooden pieces.
    const int row = brandQrType == 1 ? 0 : 1;
    brandQrTypePicker->selectRow(row, 0, false);
    // Starts on the piece named by brandQrId, or on the first when it is unset or not in the list.
    // With ids 7, 9 and 12 and a brandQrId of 9, start is 1.
    int start = 0;
    if (brandQrId) {
        const auto found = std::find_if(brandQrs.begin(), brandQrs.end(), [&](const auto& item) { return item.id == *brandQrId; });
        if (found != brandQrs.end())
            start = static_cast<int>(found - brandQrs.begin());
    }
    // The label is set directly, so it has the right name even if the scroll below causes no index
    // change. An empty list gives an empty label.
    brandQrCarouselLabel->setText(brandQrs.empty() ? std::string() : brandQrs[static_cast<std::size_t>(start)].name);
    showQrSupport(row, start, start);
}

// Switches the whole form between the two supports and scrolls only the carousel that becomes
// visible; the index for the other one is ignored.
void DemandBrandQrController::showQrSupport(int row, int vinylIndex, int tacoIndex)
{
    const bool vinyls = row == 0;
    brandQrQuantityTableStack->setHidden(!vinyls);
    brandQrQuantityDoorStack->setHidden(!vinyls);
    brandQrCarousel->setHidden(!vinyls);
    brandQrQuantityTacoStack->setHidden(vinyls);
    brandQrTacoCarousel->setHidden(vinyls);
    if (vinyls)
        brandQrCarousel->scrollToItem(vinylIndex, true);
    else
        brandQrTacoCarousel->scrollToItem(tacoIndex, true);
}

// ---- Pickers ----

int DemandBrandQrController::numberOfRows(ui::PickerView& picker, int)
{
    if (&picker == brandQrTypePicker.get())
        return 2;
    // Without validations the table and door pickers still offer their "0" row, while the wooden
    // picker has no rows.
    if (!validations)
        return &picker == brandQrQuantityTablePicker.get() || &picker == brandQrQuantityDoorPicker.get() ? 1 : 0;
    // The extra row is the leading "0", which lets the user order table vinyls without door ones,
    // or the reverse. The wooden picker has no such row.
    if (&picker == brandQrQuantityTablePicker.get())
        return 1 + static_cast<int>(validations->lstMenuQrTableQuantity.size());
    if (&picker == brandQrQuantityDoorPicker.get())
        return 1 + static_cast<int>(validations->lstMenuQrDoorQuantity.size());
    if (&picker == brandQrQuantityTacoPicker.get())
        return static_cast<int>(validations->lstMenuQrTacoQuantity.size());
    return 0;
}

std::optional<std::string> DemandBrandQrController::pickerTitleForRow(ui::PickerView& picker, int row, int)
{
    // The offset skips the "0" row. With a list of 5 and 10 and offset 1, rows 0, 1 and 2 read
    // "0", "5" and "10"; with offset 0, rows 0 and 1 read "5" and "10". A row past the end gives
    // an empty title. The offsets must agree with numberOfRows and units.
    const auto entry = [row](const std::vector<std::int64_t>& list, int offset) -> std::string {
        const int index = row - offset;
        if (index < 0)
            return "0";
        if (static_cast<std::size_t>(index) >= list.size())
            return "";
        return std::to_string(list[static_cast<std::size_t>(index)]);
    };
    if (&picker == brandQrTypePicker.get())
        return row >= 0 && row < 2 ? supportTitles[row] : "";
    // Stands in when there are no validations, so that the lookups below need no check of their
    // own. It must outlive the reference to it.
    const Validations empty;
    const Validations& lists = validations ? *validations : empty;
    if (&picker == brandQrQuantityTablePicker.get())
        return entry(lists.lstMenuQrTableQuantity, 1);
    if (&picker == brandQrQuantityDoorPicker.get())
        return entry(lists.lstMenuQrDoorQuantity, 1);
    if (&picker == brandQrQuantityTacoPicker.get())
        return entry(lists.lstMenuQrTacoQuantity, 0);
    return "Nothing to show";
}

std::shared_ptr<ui::View> DemandBrandQrController::pickerViewForRow(ui::PickerView& picker, int row, int component,
    std::shared_ptr<ui::View> reusingView)
{
    return pickerRowLabel(std::move(reusingView), pickerTitleForRow(picker, row, component).value_or(""), 17);
}

void DemandBrandQrController::pickerDidSelectRow(ui::PickerView& picker, int row, int)
{
    // The carousel that comes into view takes the item the other one showed.
    if (&picker == brandQrTypePicker.get())
        showQrSupport(row, brandQrTacoCarousel->currentItemIndex(), brandQrCarousel->currentItemIndex());
}

// ---- Carousels ----

int DemandBrandQrController::numberOfItems(ui::Carousel&)
{
    return static_cast<int>(brandQrs.size());
}

std::shared_ptr<ui::View> DemandBrandQrController::viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView)
{
    // The cast gives null both for no view and for a view of another class, and a new image is
    // made in either case.
    auto image = std::dynamic_pointer_cast<ui::ImageView>(reusingView);
    if (!image) {
        const ui::Rect frame = carousel.frame();
        image = std::make_shared<ui::ImageView>();
        // A third of the carousel's width, in step with the three visible items that
        // carouselValueForOption answers.
        image->setFrame({0, 0, frame.size.width / 3, frame.size.height});
        image->setContentMode(ui::ContentMode::scaleAspectFit);
    }
    // An index outside the list throws here, so brandQrs must not change without a reload of both
    // carousels.
    const Brochures::BrandQr& item = brandQrs.at(static_cast<std::size_t>(index));
    // Identifier and picture are set on reused views as well, since they may have shown another
    // piece before.
    image->setIdentifier("brandQr" + std::to_string(item.id));
    const HashedResource& picture = &carousel == brandQrTacoCarousel.get() ? item.imageTaco : item.image;
    services::ImageCache::shared().setImage(*image, services::ImageResource{picture.cacheKey, picture.downloadURL.absoluteString()});
    return image;
}

void DemandBrandQrController::carouselCurrentItemIndexDidChange(ui::Carousel& carousel)
{
    const int index = carousel.currentItemIndex();
    // Guards against an empty carousel, whose index has no piece, and against a change reported
    // before loadView has set the label, which it creates after the carousels.
    if (index < 0 || static_cast<std::size_t>(index) >= brandQrs.size() || !brandQrCarouselLabel)
        return;
    const std::int64_t id = brandQrs[static_cast<std::size_t>(index)].id;
    const auto named = std::find_if(brandQrs.begin(), brandQrs.end(), [id](const auto& item) { return item.id == id; });
    brandQrCarouselLabel->setText(named->name);
}

double DemandBrandQrController::carouselValueForOption(ui::Carousel&, ui::CarouselOption option, double defaultValue)
{
    switch (option) {
    case ui::CarouselOption::visibleItems: return 3;
    // Half a turn, in radians.
    case ui::CarouselOption::arc: return std::numbers::pi;
    case ui::CarouselOption::fadeMin: return 0;
    case ui::CarouselOption::fadeMax: return 0;
    case ui::CarouselOption::fadeMinAlpha: return 0.6;
    default: return defaultValue;
    }
}

// ---- Sending ----

std::int64_t DemandBrandQrController::units(ui::PickerView& picker, const std::vector<std::int64_t>& list, bool zeroRow)
{
    // Turns the picker's row into a unit count, undoing the offset that pickerTitleForRow applied.
    // With a list of 5 and 10 and a zero row, row 2 gives 10 and row 0 gives 0; without the zero
    // row, row 0 gives 5. No selection or a row past the end counts as 0.
    const int index = picker.selectedRow(0) - (zeroRow ? 1 : 0);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return 0;
    return list[static_cast<std::size_t>(index)];
}

void DemandBrandQrController::showFailure(const std::string& message)
{
    ui::AlertPresenter::show(*this, "Atención.", message, "Cancelar", std::nullopt, {});
}

void DemandBrandQrController::sendDemandAction()
{
    // A negative row, meaning no selection, is taken as vinyls.
    const int row = std::max(0, brandQrTypePicker->selectedRow(0));
    const bool vinyls = row == 0;
    ui::Carousel& shown = vinyls ? *brandQrCarousel : *brandQrTacoCarousel;
    const int item = shown.currentItemIndex();
    // Nothing to print again without an item, or wooden pieces without a unit count to choose.
    if (item < 0 || static_cast<std::size_t>(item) >= brandQrs.size()) {
        showFailure("No hay material QR de este tipo de carta que se pueda imprimir de nuevo.");
        return;
    }
    // Without validations the lists are empty: vinyl counts come out as 0, and wooden pieces are
    // refused below.
    const Validations lists = validations.value_or(Validations{});
    const bool tacos = !vinyls && allowsWoodenPieces();
    if (tacos && lists.lstMenuQrTacoQuantity.empty()) {
        showFailure("No hay unidades de tacos de madera que se puedan pedir.");
        return;
    }
    // Quantities of the support that is not chosen go out as 0, whatever its hidden pickers hold.
    // With vinyls chosen, table units at 10 and door units at "0", the request carries 10, 0 and
    // 0.
    const std::int64_t table = vinyls ? units(*brandQrQuantityTablePicker, lists.lstMenuQrTableQuantity, true) : 0;
    const std::int64_t door = vinyls ? units(*brandQrQuantityDoorPicker, lists.lstMenuQrDoorQuantity, true) : 0;
    const std::int64_t taco = tacos ? units(*brandQrQuantityTacoPicker, lists.lstMenuQrTacoQuantity, false) : 0;
    veloView->setHidden(false);
    // Keeps the screen alive until the server answers; the controller has to be owned by a
    // shared_ptr.
    auto self = std::static_pointer_cast<DemandBrandQrController>(shared_from_this());
    networkManager_.demandBrandQr(orderId, brandQrs[static_cast<std::size_t>(item)].id, vinyls ? 1 : 2, table, door, taco, commentText->text(),
        [self](const NetworkManager::DemandBrandQrErrorResponse& answer) {
            self->veloView->setHidden(true);
            // An answer without canDemandQr leaves the earlier value, whereas the order's state is
            // overwritten as it comes.
            self->canDemandQr = answer.canDemandQr.value_or(self->canDemandQr);
            self->orderStateId = answer.orderStateId;
            self->orderStateName = answer.orderStateName;
            // The way back waits for the acknowledgement and is skipped if the screen has gone by
            // then.
            showAcknowledgedMessage(*self, answer.message, [weak = std::weak_ptr<DemandBrandQrController>(self)] {
                if (auto screen = weak.lock())
                    screen->performSegue(screen->segueAllOrders);
            });
        },
        [self](const NetworkError& error, const ServerMessages& messages) {
            // The form keeps its choices and comment.
            showRequestFailure(*self, self->veloView.lock(), error, messages);
        });
}

void DemandBrandQrController::closeAction()
{
    closeScreen(*this);
}
