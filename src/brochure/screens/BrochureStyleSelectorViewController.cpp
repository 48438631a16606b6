/*
 * Builds the style section of a menu order, fills it from the shared draft and copies the user's
 * choices back. loadView creates the views, viewDidLoad reads the catalogue and decides which
 * parts apply, and viewWillAppear loads the offered styles and QR brands before filling the
 * controls. Most controls raise a flag in changed_, typed counts are compared with the text last
 * filled in, and saveStyleToDraft writes what differs. brochureStyles and isCoverStileList run in
 * parallel: the carousel's index reads both, so they must be replaced together. A veil over the
 * section also stops it from writing.
 */
#include "brochure/screens/BrochureStyleSelectorViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/screens/BrochureImagePreviewViewController.h"
#include "brochure/screens/ImageStyleCell.h"
#include "brochure/screens/SectionControls.h"
#include "common/NotificationNames.h"
#include "models/BrochureRules.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/services/ImageCache.h"
#include "ui/AttributesTableViewCell.h"
#include "ui/CatalogueImage.h"

namespace {

constexpr const char* brochuresStoryboard = "Brochures";

// The item of the style carousel: the style's picture and, for a preferred style, a badge. The
// console names the style it shows.
class StyleItemView : public ui::View {
public:
    std::string kind() const override { return "Style"; }
    std::string consoleValue() const override { return styleName; }
    std::string styleName;
};

// The size of an image already in the memory cache (a look-up that loads nothing).
std::optional<ui::Size> imageSizeInMemory(const HashedResource& resource)
{
    const auto image = services::ImageCache::shared().imageFromMemoryCache(resource.cacheKey);
    if (!image)
        return std::nullopt;
    const ui::Size size = image->size();
    // A size without area counts as no image, because the callers divide by the height and by the
    // ratio of the two sides.
    if (size.width <= 0 || size.height <= 0)
        return std::nullopt;
    return size;
}

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const std::string& identifier, const std::string& text, ui::Rect frame)
{
    auto label = parent.add<ui::Label>(identifier);
    label->setText(text);
    label->setFrame(frame);
    return label;
}

// The button keeps the action for as long as it lives, so whatever the action captures has to
// outlive the button. The callers here capture the controller whose view holds the button.
std::shared_ptr<ui::Button> addButton(ui::View& parent, const std::string& identifier, const std::string& title,
    ui::Rect frame, std::function<void()> action)
{
    auto button = parent.add<ui::Button>(identifier);
    button->setTitle(title);
    button->setFrame(frame);
    button->addTarget(ui::ControlEvent::touchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    return button;
}

// Gives the view a size but no position: the stack places its arranged views in the order they
// were added, so the order of these calls is the order on screen.
template <class T>
std::shared_ptr<T> arrange(ui::StackView& stack, const std::string& identifier, ui::Size size)
{
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setFrame({{0, 0}, size});
    stack.addArrangedSubview(view);
    return view;
}

std::shared_ptr<ui::Label> arrangeLabel(ui::StackView& stack, const std::string& identifier, const std::string& text, ui::Size size)
{
    auto label = arrange<ui::Label>(stack, identifier, size);
    label->setText(text);
    return label;
}

}

BrochureStyleSelectorViewController::BrochureStyleSelectorViewController()
{
    // The picture is shown over the whole screen; the section stays where it is beneath it.
    declareSegue(ui::SegueDeclaration::present(zoomSegueIdentifier,
        ui::scene(brochuresStoryboard, BrochureImagePreviewViewController::storyboardIdentifier),
        ui::ModalPresentationStyle::overFullScreen));
}

BrochureStyleSelectorViewController::~BrochureStyleSelectorViewController()
{
    // The observers' closures capture this object, so none may stay registered after it. This also
    // covers a screen destroyed without having disappeared first.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Lifecycle ----

void BrochureStyleSelectorViewController::loadView()
{
    FormKeyboardViewController::loadView();
    ui::View& root = view();
    const double width = root.bounds().size.width;
    // Leaves 20 points on each side: a root 768 wide gives sections 728 wide.
    const double inner = width - 40;

    // The sections sit at fixed offsets in one long page: styles from 60, miniatures from 530,
    // cover brands from 630, counts from 790, QR from 1060, attributes from 1770 to 2070, within a
    // content height of 2100. A hidden section leaves its space empty, and one made taller needs
    // the offsets below it and the content height moved too.
    auto scroll = root.add<ui::ScrollView>("scrollView");
    scroll->setFrame(root.bounds());
    scrollView = scroll;
    ui::View& content = *scroll;

    auto banner = content.add<ui::View>("preferredBrandWarningBannerView");
    banner->setFrame({20, 0, inner, 50});
    // Stays hidden until a notification arrives while a preferred style is on offer; see
    // showPreferredBrandsBannerNotification.
    banner->setHidden(true);
    addLabel(*banner, "preferredBrandWarningLabel", "Los estilos destacados se recomiendan para las marcas de tu carta.",
        {0, 0, inner - 60, 50});
    addButton(*banner, "bannerCloseButton", "Cerrar", {inner - 60, 0, 60, 50}, [this] { bannerCloseAction(); });
    preferredBrandWarningBannerView = banner;

    auto styles = content.add<ui::Carousel>("detailedCarousel");
    styles->setFrame({0, 60, width, 420});
    styles->setDataSource(this);
    styles->setDelegate(this);
    detailedCarousel = styles;

    selectedAndTotalNumberOfStylesLabel = addLabel(content, "selectedAndTotalNumberOfStylesLabel", "", {20, 490, 100, 30});
    addButton(content, "flipStyleButton", "Girar", {width - 260, 490, 110, 30}, [this] { flipStyleButtonAction(); });
    addButton(content, "zoomStyleButton", "Ampliar", {width - 130, 490, 110, 30}, [this] { zoomStyleButtonAction(); });

    auto miniatures = content.add<ui::CollectionView>("miniatureCollection");
    miniatures->setFrame({20, 530, inner, 90});
    ui::FlowLayout strip;
    strip.scrollDirection = ui::ScrollDirection::horizontal;
    miniatures->setLayout(strip);
    miniatures->registerCell<ImageStyleCell>(std::string(ImageStyleCell::cellReuseIdentifier));
    miniatures->setDataSource(this);
    miniatures->setDelegate(this);
    miniatureCollection = miniatures;

    // Cover brands: shown only while the style in front offers logos.
    auto logoTitle = addLabel(content, "logoSelectorTitleLabel", "Marcas de la portada", {20, 630, inner, 30});
    auto logoStack = content.add<ui::StackView>("logoSelectorStackView");
    logoStack->setFrame({20, 660, inner, 120});
    firstBrandPicker = arrange<ui::PickerView>(*logoStack, "firstBrandPicker", {inner / 3, 120});
    secondBrandPicker = arrange<ui::PickerView>(*logoStack, "secondBrandPicker", {inner / 3, 120});
    thirdBrandPicker = arrange<ui::PickerView>(*logoStack, "thirdBrandPicker", {inner / 3, 120});
    logoTitle->setHidden(true);
    logoStack->setHidden(true);
    // The title and the pickers are hidden and shown as one: carouselScrolled hides them and
    // showLogoSelectors brings them back.
    logoSelectorHideableViews = {logoTitle, logoStack};

    // Numbers of menus: typed, or picked from the kind's range; the second count apart.
    auto counts = content.add<ui::StackView>("numberOfBrochuresStackView");
    counts->setAxis(ui::LayoutAxis::vertical);
    counts->setFrame({20, 790, inner, 260});
    numberOfBrochuresStackView = counts;
    numberOfBrochuresLabel = arrange<ui::Label>(*counts, "numberOfBrochuresLabel", {inner, 30});
    auto mainField = arrange<ui::TextField>(*counts, "numberBrochuresTextField", {inner, 40});
    mainField->setKeyboardType(ui::KeyboardType::numberPad);
    numberBrochuresTextField = mainField;
    // The typed field and this picker are two ways to give the same number. showCountPickers shows
    // the picker when the kind has a range of quantities, and the field otherwise.
    selectorQuantity1Picker = arrange<ui::PickerView>(*counts, "selectorQuantity1Picker", {inner, 100});
    auto mainLimits = arrange<ui::Label>(*counts, "minimumAndMaximumNumberOfBrochureLabel1", {inner, 20});
    auto second = arrange<ui::StackView>(*counts, "secondPriceValuesView", {inner, 190});
    second->setAxis(ui::LayoutAxis::vertical);
    numberOfBrochuresSecondLabel = arrange<ui::Label>(*second, "numberOfBrochuresSecondLabel", {inner, 30});
    auto secondField = arrange<ui::TextField>(*second, "secondPriceNumberBrochuresTextField", {inner, 40});
    secondField->setKeyboardType(ui::KeyboardType::numberPad);
    secondPriceNumberBrochuresTextField = secondField;
    selectorQuantity2Picker = arrange<ui::PickerView>(*second, "selectorQuantity2Picker", {inner, 100});
    auto secondLimits = arrange<ui::Label>(*second, "minimumAndMaximumNumberOfBrochureLabel2", {inner, 20});
    minimumAndMaximumNumberOfBrochureLabel = {mainLimits, secondLimits};
    // These are weak references. For a kind without a second price showSecondPriceViews takes this
    // stack out of its parent for good, so code that uses the second field, picker or labels has
    // to test that they still exist.
    secondPriceValuesHideableViews = {second};
    // Over the numbers of menus while the kind counts none: they count with a language, and none is
    // given before one shows.
    auto countsVeil = counts->add<ui::View>("countsVeilView");
    // Added as a plain subview, not an arranged one, so that it lies over the rows instead of
    // taking a place among them. Being added last keeps it above them.
    countsVeil->setFrame({0, 0, inner, 260});
    countsVeil->setBackgroundColor(ui::Color{0, 0, 0, 0.6});
    countsVeil->setHidden(true);
    countsVeilMessageLabel = countsVeil->add<ui::Label>("countsVeilMessageLabel");
    countsVeilMessageLabel->setFrame({0, 100, inner, 60});
    countsVeilView = countsVeil;
    // Far from the attribute rows' tags, and one apart so that Return moves to the second count.
    mainField->setTag(1000);
    secondField->setTag(1001);
    // As the fields' delegate this screen checks each edit before it lands:
    // shouldChangeNumberField accepts an empty text or a whole number and refuses the rest.
    mainField->setDelegate(this);
    secondField->setDelegate(this);

    // Brand QR of the digital menu: the brand's pictures, the kind of material, the quantities.
    auto qr = content.add<ui::StackView>("selectorBrandQrStackView");
    qr->setAxis(ui::LayoutAxis::vertical);
    qr->setFrame({20, 1060, inner, 700});
    selectorBrandQrStackView = qr;
    brandQrCarouselLabel = arrange<ui::Label>(*qr, "brandQrCarouselLabel", {inner, 30});
    // Both carousels run over filteredBrandQrs, one with the vinyl picture and the other with the
    // wooden stand's. An index therefore means the same brand in each, which lets layoutForQrType
    // hand the position from one to the other.
    brandQrCarousel = arrange<ui::Carousel>(*qr, "brandQrCarousel", {inner, 160});
    brandQrTacoCarousel = arrange<ui::Carousel>(*qr, "brandQrTacoCarousel", {inner, 160});
    auto zoomQr = arrange<ui::Button>(*qr, "zoomStyleQrButton", {inner, 30});
    zoomQr->setTitle("Ampliar QR");
    zoomQr->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { zoomStyleQrButtonAction(); });
    auto form = arrange<ui::StackView>(*qr, "qrsFormStackView", {inner, 320});
    form->setAxis(ui::LayoutAxis::vertical);
    qrsFormStackView = form;
    brandQrTypeLabel = arrangeLabel(*form, "brandQrTypeLabel", "Tipo de material QR", {inner, 20});
    brandQrTypePicker = arrange<ui::PickerView>(*form, "brandQrTypePicker", {inner, 60});
    brandQrQuantityTableLabel = arrangeLabel(*form, "brandQrQuantityTableLabel", "Vinilos para mesa", {inner, 20});
    brandQrQuantityTablePicker = arrange<ui::PickerView>(*form, "brandQrQuantityTablePicker", {inner, 60});
    brandQrQuantityDoorLabel = arrangeLabel(*form, "brandQrQuantityDoorLabel", "Vinilos para puerta", {inner, 20});
    brandQrQuantityDoorPicker = arrange<ui::PickerView>(*form, "brandQrQuantityDoorPicker", {inner, 60});
    brandQrQuantityTacoLabel = arrangeLabel(*form, "brandQrQuantityTacoLabel", "Tacos de madera", {inner, 20});
    brandQrQuantityTacoPicker = arrange<ui::PickerView>(*form, "brandQrQuantityTacoPicker", {inner, 60});

    // The style's attributes; hidden until the carousel settles on a style that has some.
    auto attributes = content.add<ui::StackView>("attributeTableStackView");
    attributes->setAxis(ui::LayoutAxis::vertical);
    attributes->setFrame({20, 1770, inner, 300});
    attributes->setHidden(true);
    attributeTableStackView = attributes;
    attributeTableTitleLabel = arrangeLabel(*attributes, "attributeTableTitleLabel", "Personaliza la portada de tu", {inner, 30});
    auto table = arrange<ui::TableView>(*attributes, "attributeTable", {inner, 0});
    registerAttributeCells(*table);
    table->setDataSource(this);
    table->setDelegate(this);
    attributeTable = table;
    // Frame and constraint both start at height 0, as the table has no rows yet. The constraint is
    // kept in attributesConstrains so that the height can be changed after loading.
    auto tableHeight = std::make_shared<ui::LayoutConstraint>("attributesConstrains", 0);
    table->addConstraint(tableHeight);
    attributesConstrains = tableHeight;

    scroll->setContentSize({width, 2100});

    // One object answers for these nine pickers and tells them apart by comparing addresses with
    // the outlets, so the outlets are assigned before this loop. A picker that matches no outlet
    // is taken for an attribute's picker and looked up by its tag.
    for (ui::PickerView* picker : {firstBrandPicker.get(), secondBrandPicker.get(), thirdBrandPicker.get(),
             selectorQuantity1Picker.get(), selectorQuantity2Picker.get(), brandQrTypePicker.get(),
             brandQrQuantityTablePicker.get(), brandQrQuantityDoorPicker.get(), brandQrQuantityTacoPicker.get()}) {
        picker->setDataSource(this);
        picker->setDelegate(this);
    }
    for (ui::Carousel* carousel : {brandQrCarousel.get(), brandQrTacoCarousel.get()}) {
        carousel->setDataSource(this);
        carousel->setDelegate(this);
    }

    // Over the whole section while it does not apply to the menu.
    auto veil = root.add<ui::View>("veilView");
    // Attached to the root and not to the scroll view, so it stays in place while the page
    // scrolls. Its hidden state is also read by isVeiled: while the veil shows, saveStyleToDraft
    // writes nothing.
    veil->setFrame(root.bounds());
    veil->setBackgroundColor(ui::Color{0, 0, 0, 0.6});
    veil->setHidden(true);
    veilMessageLabel = veil->add<ui::Label>("veilMessageLabel");
    veilMessageLabel->setFrame({20, root.bounds().size.height / 2 - 30, width - 40, 60});
    veilView = veil;
}

void BrochureStyleSelectorViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    const auto& app = AppSingleton::shared();
    if (app.applicationInformation)
        validations = app.applicationInformation->validations;
    for (ui::Carousel* carousel : {detailedCarousel.get(), brandQrCarousel.get(), brandQrTacoCarousel.get()}) {
        carousel->setType(ui::CarouselType::rotary);
        carousel->setPerspective(-0.01);
    }
    if (app.applicationInformation)
        brochure = app.applicationInformation->brochures;
    const std::optional<BrochureType> kind = editedKind();
    // Without a kind or a catalogue the sections keep the state loadView gave them.
    if (!kind || !brochure)
        return;

    if (const Brochures::Type* type = editedType()) {
        infoBrochureType = *type;
        brochureTypeParameters = type->parameters;
    }
    // Extends the text set in loadView, so it must run once per loaded view: a type named “Carta”
    // gives “Personaliza la portada de tu Carta”, and a second run would add the name again.
    attributeTableTitleLabel->setText(attributeTableTitleLabel->text() + " " + (infoBrochureType ? infoBrochureType->name : ""));

    // The side the editor opened the section as.
    isSectionStyleDigital = styleSide() == StyleSide::online;

    const auto order = draft();
    // Numbers of menus belong to the printed side and QR material to the online side, so exactly
    // one of the two sections is left showing here.
    numberOfBrochuresStackView->setHidden(isSectionStyleDigital);
    selectorBrandQrStackView->setHidden(!isSectionStyleDigital);
    // Which parts apply to the menu, as its kind shows it under its switches.
    const std::optional<KindShows> shows = menuKind() ? std::optional(order->shownAs(*menuKind()).shows) : std::nullopt;
    // Hidden also when there is no menu kind. saveDigitalExtrasToDraft reads this same state, so a
    // hidden form gives no QR choices to the draft.
    qrsFormStackView->setHidden(!(shows && shows->qrMaterial));

    // The veil goes away only when the kind is known and its side applies. An online section whose
    // kind has online off stays veiled, and so does a section without a kind.
    veilView->setHidden(shows && (isSectionStyleDigital ? shows->online : shows->printedStyle));
    // The veil names a switch only where «Datos del local» shows it: a kind whose printed menu is
    // neither the user's nor ordered goes online only (the online section shows only with its switch).
    const bool switchShown = !shows || isSectionStyleDigital || shows->paperSwitch;
    veilMessageLabel->setText(switchShown
            ? "Para elegir " + std::string(isSectionStyleDigital ? "el estilo online" : "el estilo") + ", active “"
                + styleOptionCaption(*kind, isSectionStyleDigital) + "” en “Datos del local”."
            : std::string("Este tipo de carta se pide solo online: elija su estilo en “Estilo online”."));

    attributeTable->reloadData();
}

void BrochureStyleSelectorViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::deviceOrientationDidChangeNotification,
        [this](const foundation::Notification& notification) { deviceOrientationDidChange(notification); });
    const std::optional<BrochureType> kind = menuKind();
    if (!kind)
        return;

    // Holds on to the draft, so that draft() keeps returning this same object to the whole screen
    // from here on.
    actualOrder = BrochureIntermediateData::shared();
    const std::shared_ptr<BrochureIntermediateData> order = actualOrder;
    std::vector<std::int64_t> chosen;
    // The ids of the order's selected products are what isPreferred looks for among a style's
    // preferred brands, for the badges and the banner.
    for (const auto& product : order->selectedProducts())
        chosen.push_back(product.id);
    selectedBrandIdentifiers = std::move(chosen);

    // The styles and QR brands in the order the draft reads its first one as the kind's.
    brochureStyles = order->stylesOfferedAs(*kind, isSectionStyleDigital);
    // One entry per style, in the same order, each starting on its cover. Appearing again rebuilds
    // the list, so a style left flipped shows its cover once more.
    std::vector<CoverSide> sides;
    for (const auto& style : *brochureStyles)
        sides.push_back({style.id, true});
    isCoverStileList = std::move(sides);

    filteredBrandQrs = order->brandQrsOfferedAs(*kind);

    // Has to come after the styles are set, since it measures the first one's picture, and before
    // the reload, since viewForItem builds the item views with this size.
    initialSize = initialStyleSize();
    detailedCarousel->reloadData();
    miniatureCollection->reloadData();
    brandQrCarousel->reloadData();
    brandQrTacoCarousel->reloadData();
    updateStyleCounter();
    fillFromDraft();
    updateBrochureCountLabels(*kind);
    // Registered last, when the styles and the selected products that the handler compares are in
    // place.
    center.addObserver(this, NotificationName::ShowPreferredBrandsBanner,
        [this](const foundation::Notification& notification) { showPreferredBrandsBannerNotification(notification); });
}

void BrochureStyleSelectorViewController::viewDidLayoutSubviews()
{
    FormKeyboardViewController::viewDidLayoutSubviews();
    // Set on each layout pass, but the size itself is worked out once, on the first call.
    miniatureCollection->layout().itemSize = thumbnailSize();
}

void BrochureStyleSelectorViewController::viewWillDisappear(bool animated)
{
    FormKeyboardViewController::viewWillDisappear(animated);
    // Drops what viewWillAppear registered. That method registers anew each time, so without this
    // a return to the screen would leave handlers registered twice.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void BrochureStyleSelectorViewController::viewDidDisappear(bool animated)
{
    FormKeyboardViewController::viewDidDisappear(animated);
    foundation::NotificationCenter::defaultCenter().removeObserver(this, NotificationName::ShowPreferredBrandsBanner);
}

void BrochureStyleSelectorViewController::deviceOrientationDidChange(const foundation::Notification&)
{
    // Item views keep the size they were built with.
}

void BrochureStyleSelectorViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender)
{
    FormKeyboardViewController::prepareForSegue(segue, sender);
    auto* preview = segue.destinationAs<BrochureImagePreviewViewController>();
    if (segue.identifier() != zoomSegueIdentifier || !preview)
        return;
    // The zoom button pressed has set zoomSelected before performing the segue; it is what tells
    // the two uses of the one preview apart.
    if (zoomSelected == TypeZooms::zoomStyleQr) {
        if (auto picture = zoomedBrandQrPicture())
            preview->imageToShow = picture;
        return;
    }
    const int index = detailedCarousel->currentItemIndex();
    // A non-null style guarantees that the index fits isCoverStileList too, which is why it is
    // used here without another check. The preview gets the side the user is looking at.
    if (const auto* style = currentStyle())
        preview->imageToShow = (*isCoverStileList)[static_cast<std::size_t>(index)].isCover ? style->firstImage
                                                                                             : style->secondImage;
}

// ---- Actions ----

void BrochureStyleSelectorViewController::flipStyleButtonAction()
{
    toggleCoverFlip();
}

void BrochureStyleSelectorViewController::zoomStyleButtonAction()
{
    // Must be set before the segue is performed, because prepareForSegue chooses the picture by
    // it.
    zoomSelected = TypeZooms::zoomStyle;
    performSegue(zoomSegueIdentifier, this);
}

void BrochureStyleSelectorViewController::zoomStyleQrButtonAction()
{
    zoomSelected = TypeZooms::zoomStyleQr;
    performSegue(zoomSegueIdentifier, this);
}

void BrochureStyleSelectorViewController::bannerCloseAction()
{
    preferredBrandWarningBannerView->setHidden(true);
    foundation::NotificationCenter::defaultCenter().post(NotificationName::PreferredBrandsBannerClosed);
}

void BrochureStyleSelectorViewController::showPreferredBrandsBannerNotification(const foundation::Notification&)
{
    const auto& styles = brochureStyles.value_or(std::vector<Brochures::Style>{});
    // The request to show the banner is honoured only if an offered style is preferred for the
    // order's products. With no styles loaded nothing matches and the banner stays as it is.
    if (std::any_of(styles.begin(), styles.end(), [this](const auto& style) { return isPreferred(style); }))
        preferredBrandWarningBannerView->setHidden(false);
}

// ---- Operations ----

void BrochureStyleSelectorViewController::toggleCoverFlip()
{
    const int index = detailedCarousel->currentItemIndex();
    // With a current style the index is known to fit both lists, so the side can be changed
    // directly below.
    if (!currentStyle())
        return;
    auto& side = (*isCoverStileList)[static_cast<std::size_t>(index)];
    side.isCover = !side.isCover;
    // The item's picture is chosen in viewForItem from isCover, so the change shows only once the
    // item is reloaded. No scroll takes place and the style in front stays the same.
    detailedCarousel->reloadItem(index, false);
}

// The style the draft holds as valid for this side of the kind. It is empty without a kind or when
// the draft gives no valid style, and fillFromDraft then puts no style in front.
std::optional<std::int64_t> BrochureStyleSelectorViewController::shownStyle() const
{
    const std::optional<BrochureType> kind = menuKind();
    if (!kind)
        return std::nullopt;
    const BrochureIntermediateData::KindChoices shown = draft()->validChoicesOf(*kind);
    return isSectionStyleDigital ? shown.styleDigital : shown.style;
}

bool BrochureStyleSelectorViewController::isVeiled() const
{
    // A veil not yet built counts as covering the section, so a screen whose view was never loaded
    // writes nothing into the draft.
    return !veilView || !veilView->isHidden();
}

void BrochureStyleSelectorViewController::fillFromDraft()
{
    // The style the kind sends, in front and settled. One the send refuses (a style the user chose
    // that the catalogue no longer offers the kind) is none in front, until the user brings one.
    const auto shown = shownStyle();
    const std::vector<Brochures::Style> offered = brochureStyles.value_or(std::vector<Brochures::Style>{});
    // An empty shown style equals no id, so it ends in the branch that puts no item in front.
    const auto found = std::find_if(offered.begin(), offered.end(), [&](const auto& style) { return style.id == shown; });
    // Without animation, because the end of a scroll animation is taken as the user's choice in
    // carouselSettled.
    if (found != offered.end())
        detailedCarousel->scrollToItem(static_cast<int>(found - offered.begin()), false);
    else
        detailedCarousel->showNoItem();
    fillCountsAndQrFromDraft();
    showFrontStyle();
    // Must come last: the steps above move carousels and pickers, and a flag raised on the way
    // would pass for a choice by the user and be written on the next save.
    changed_ = Changed{};
}

void BrochureStyleSelectorViewController::showFrontStyle()
{
    // The rows stand for the logos of the style in front, so they are reloaded before
    // showLogosOfFrontStyle selects among them; the other order would select in the previous
    // style's list.
    for (ui::PickerView* picker : {firstBrandPicker.get(), secondBrandPicker.get(), thirdBrandPicker.get()})
        picker->reloadAllComponents();
    showLogosOfFrontStyle();
    if (!logosOfCurrentStyle().empty())
        showLogoSelectors();
    showAttributesOfFrontStyle();
}

void BrochureStyleSelectorViewController::saveStyleToDraft()
{
    // An attribute still being typed is pending input too: its end of editing stores it.
    if (isViewLoaded())
        view().endEditing(true);
    // A veiled section is none of the menu's: left, it writes nothing.
    const std::optional<BrochureType> kind = menuKind();
    if (!kind || isVeiled())
        return;
    const auto order = draft();
    const Brochures::Style* style = currentStyle();
    // The style in front comes from the list offered to the kind. It is written only if the
    // catalogue read in viewDidLoad has a style with the same id.
    const bool catalogued = style && brochure
        && std::any_of(brochure->styles.begin(), brochure->styles.end(), [&](const auto& entry) { return entry.id == style->id; });
    // The style in front is the user's once the carousel turned, a miniature was tapped or a cover
    // brand was picked for it; the cover brands belong to it, and another style keeps none.
    if (catalogued && (changed_.style || changed_.logos)) {
        // Goes in before the cover brands, which savePrintedExtrasToDraft sets next. The other way
        // round, choosing a different style would drop the brands just stored.
        order->chooseStyle(*kind, isSectionStyleDigital ? StyleSide::online : StyleSide::printed, style->id);
    }
    if (isSectionStyleDigital)
        saveDigitalExtrasToDraft();
    else
        savePrintedExtrasToDraft();
    // The flags are spent, so saving again does not write those choices twice. Typed counts have
    // no flag and still go by comparison with the text last filled in.
    changed_ = Changed{};
}

// Counts from 1 for the user: index 2 of 7 styles reads “3/7”, and no style in front reads “0/7”.
void BrochureStyleSelectorViewController::updateStyleCounter()
{
    detailedCarousel->setScrollEnabled(true);
    const int index = detailedCarousel->currentItemIndex();
    const std::size_t count = brochureStyles ? brochureStyles->size() : 0;
    if (index < 0) {
        selectedAndTotalNumberOfStylesLabel->setText("0/" + std::to_string(count));
        return;
    }
    selectedAndTotalNumberOfStylesLabel->setText(std::to_string(index + 1) + "/" + std::to_string(count));
    // The style that comes to the front shows its cover first.
    if (isCoverStileList && index < static_cast<int>(isCoverStileList->size()))
        (*isCoverStileList)[static_cast<std::size_t>(index)].isCover = true;
    // Redraws the item, which may still show its second picture from an earlier flip.
    detailedCarousel->reloadItem(index, false);
}

// Fits the first style's picture into a box as wide as the miniature strip and as high as the
// carousel, and the item views are built at that size. In a box of 728 by 420 (ratio 1.73) a
// picture of 600 by 800 (0.75) gives 315 by 420, while one of 2000 by 500 (4) gives 728 by 182. If
// the picture is not in the memory cache, the whole box is used.
ui::Size BrochureStyleSelectorViewController::initialStyleSize()
{
    double width = miniatureCollection->bounds().size.width;
    double height = detailedCarousel->bounds().size.height;
    // The height is checked because the box ratio divides by it.
    if (brochureStyles && !brochureStyles->empty() && height > 0) {
        if (const auto image = imageSizeInMemory(brochureStyles->front().firstImage)) {
            const double imageRatio = image->width / image->height;
            const double boxRatio = width / height;
            if (imageRatio < boxRatio)
                width = height * imageRatio;
            else if (boxRatio < imageRatio)
                height = width / imageRatio;
        }
    }
    return {width, height};
}

ui::Size BrochureStyleSelectorViewController::thumbnailSize()
{
    // The first answer is kept for the screen's life, so the miniatures do not change size when a
    // picture reaches the cache later.
    if (thumbnailSize_)
        return *thumbnailSize_;
    const ui::Size strip = miniatureCollection->bounds().size;
    std::optional<ui::Size> image;
    if (brochureStyles && !brochureStyles->empty())
        image = imageSizeInMemory(brochureStyles->front().thumbImage);
    // The first style's miniature sets the size for the whole strip. In a strip of 728 by 90, a
    // picture of 300 by 400 gives 67.5 by 90; with none in memory, a fifth of the width less 40
    // gives 137.6 by 90.
    thumbnailSize_ = image ? ui::Size{strip.height * image->width / image->height, strip.height}
                           : ui::Size{(strip.width - 40) / 5, strip.height};
    return *thumbnailSize_;
}

void BrochureStyleSelectorViewController::carouselIndexChanged(ui::Carousel& carousel)
{
    if (&carousel == detailedCarousel.get())
        updateStyleCounter();
    else
        carouselQrIndexChanged(carousel);
}

void BrochureStyleSelectorViewController::carouselScrolled(ui::Carousel&)
{
    // Cover brands and attributes belong to the style in front, which is changing while the
    // carousel moves. They come back when it settles, if the new style has them.
    for (const auto& hideable : logoSelectorHideableViews)
        hideable->setHidden(true);
    attributeTableStackView->setHidden(true);
}

// Only the user settles the carousel: the section places it without a scroll animation.
void BrochureStyleSelectorViewController::carouselSettled(ui::Carousel&)
{
    changed_.style = true;
    // Brands picked earlier were for the style that has just left the front, so they no longer
    // count as chosen.
    changed_.logos = false;
    for (ui::PickerView* picker : {firstBrandPicker.get(), secondBrandPicker.get(), thirdBrandPicker.get()})
        picker->reloadAllComponents();
    showLogosOfFrontStyle();
    // A style without logos leaves the selectors hidden, as carouselScrolled left them.
    if (!logosOfCurrentStyle().empty()) {
        // The block runs later on the main queue, when the screen may be gone. The weak reference
        // does not keep it alive, and the block then does nothing.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        dispatch::main().async([weak] {
            if (auto screen = std::dynamic_pointer_cast<BrochureStyleSelectorViewController>(weak.lock()))
                screen->showLogoSelectors();
        });
    }
    showAttributesOfFrontStyle();
}

// The rows of the three brand pickers are positions in this list. Filling and saving both
// translate between row and logo id through it, so its order must be the same in both. With no
// style in front, or no catalogue, it is empty.
std::vector<Brochures::Logo> BrochureStyleSelectorViewController::logosOfCurrentStyle() const
{
    const Brochures::Style* style = currentStyle();
    if (!style || !brochure)
        return {};
    return styleLogos(*style, brochure->logos);
}

// An attribute's picker carries as its tag the attribute's position in this list.
std::vector<Attribute> BrochureStyleSelectorViewController::attributesOfCurrentStyle() const
{
    const Brochures::Style* style = currentStyle();
    return style ? style->attributesList : std::vector<Attribute>{};
}

void BrochureStyleSelectorViewController::showLogoSelectors()
{
    for (const auto& hideable : logoSelectorHideableViews)
        hideable->setHidden(false);
}

// One brand in common is enough: selected products 3 and 8 match a style preferring 8 and 11. A
// style with no preferred brands, or a screen that has not yet read the order, gives false.
bool BrochureStyleSelectorViewController::isPreferred(const Brochures::Style& style) const
{
    if (!selectedBrandIdentifiers)
        return false;
    return std::any_of(style.preferredBrands.begin(), style.preferredBrands.end(), [this](std::int64_t brand) {
        return std::find(selectedBrandIdentifiers->begin(), selectedBrandIdentifiers->end(), brand)
            != selectedBrandIdentifiers->end();
    });
}

// Null when no item is in front or the index falls outside either of the parallel lists. The
// pointer leads into brochureStyles, so it must not be kept past the next assignment of that list
// in viewWillAppear.
const Brochures::Style* BrochureStyleSelectorViewController::currentStyle() const
{
    const int index = detailedCarousel ? detailedCarousel->currentItemIndex() : -1;
    if (index < 0 || !brochureStyles || index >= static_cast<int>(brochureStyles->size()) || !isCoverStileList
        || index >= static_cast<int>(isCoverStileList->size()))
        return nullptr;
    return &(*brochureStyles)[static_cast<std::size_t>(index)];
}

std::shared_ptr<BrochureIntermediateData> BrochureStyleSelectorViewController::draft() const
{
    // Before the first appearance no draft is held yet, and viewDidLoad, which already asks for
    // one, gets the shared one.
    return actualOrder ? actualOrder : BrochureIntermediateData::shared();
}

// ---- Carousels ----

int BrochureStyleSelectorViewController::numberOfItems(ui::Carousel& carousel)
{
    // A carousel other than the style one is taken for a QR carousel, and both of those have the
    // same brands.
    if (&carousel == detailedCarousel.get())
        return brochureStyles ? static_cast<int>(brochureStyles->size()) : 0;
    return static_cast<int>(filteredBrandQrs.size());
}

std::shared_ptr<ui::View> BrochureStyleSelectorViewController::viewForItem(ui::Carousel& carousel, int index,
    std::shared_ptr<ui::View> reusingView)
{
    if (&carousel != detailedCarousel.get())
        return brandQrItemView(carousel, index, std::move(reusingView));
    // A view offered for reuse that is not a style item fails the cast, and a new one is built.
    auto item = std::dynamic_pointer_cast<StyleItemView>(reusingView);
    if (!item) {
        ui::Size size = initialSize.value_or(carousel.bounds().size);
        // In landscape the item shrinks in proportion: 315 by 420 becomes 175 by about 233.
        if (isLandscapeInterface())
            size = {size.width / 1.8, size.height / 1.8};
        item = std::make_shared<StyleItemView>();
        item->setIdentifier("styleItemView");
        item->setFrame({0, 0, size.width, size.height});
        item->setContentMode(ui::ContentMode::scaleAspectFit);
        // The order of adding matters: the code below finds the picture as the first subview and
        // the badge as the last, so another subview has to go between them.
        auto picture = item->add<ui::ImageView>("styleImageView");
        picture->setFrame(item->bounds());
        auto badge = item->add<ui::ImageView>("preferredBadgeImageView");
        badge->setImage(ui::Image::named("preferente_big"));
        const double badgeSide = 60;
        // Keeps the badge 8% of the width away from the right edge: for an item 315 wide it starts
        // at 315 - 25.2 - 60 = 229.8.
        badge->setFrame({size.width - size.width * 0.08 - badgeSide, 0, badgeSide, badgeSide});
    }
    if (!brochureStyles || index < 0 || index >= static_cast<int>(brochureStyles->size()))
        return item;
    const auto& style = (*brochureStyles)[static_cast<std::size_t>(index)];
    // A style without a recorded side shows its cover.
    const bool cover = !isCoverStileList || index >= static_cast<int>(isCoverStileList->size())
        || (*isCoverStileList)[static_cast<std::size_t>(index)].isCover;
    item->styleName = style.name;
    // Name, badge and picture are set on reused views as well, since a reused one still carries
    // those of another style.
    item->subviews().back()->setHidden(!isPreferred(style));
    if (auto* picture = dynamic_cast<ui::ImageView*>(item->subviews().front().get()))
        setCatalogueImage(*picture, cover ? style.firstImage : style.secondImage);
    return item;
}

double BrochureStyleSelectorViewController::carouselValueForOption(ui::Carousel&, ui::CarouselOption option,
    double defaultValue)
{
    return sectionCarouselOptionValue(option, defaultValue, 9.0 / 5.0);
}

void BrochureStyleSelectorViewController::carouselCurrentItemIndexDidChange(ui::Carousel& carousel)
{
    carouselIndexChanged(carousel);
}

void BrochureStyleSelectorViewController::carouselDidScroll(ui::Carousel& carousel)
{
    // Scrolling a QR carousel hides nothing, as the cover brands and attributes depend on the
    // style alone.
    if (&carousel == detailedCarousel.get())
        carouselScrolled(carousel);
}

void BrochureStyleSelectorViewController::carouselDidEndScrollingAnimation(ui::Carousel& carousel)
{
    // layoutForQrType raises followingQrCarousel_ while it lines up one QR carousel with the
    // other. An end of scrolling reported during that time is the screen's own move and must not
    // mark the brand as chosen by the user.
    if (&carousel == detailedCarousel.get())
        carouselSettled(carousel);
    else if (!followingQrCarousel_)
        changed_.qrBrand = true;
}

void BrochureStyleSelectorViewController::carouselDidSelectItem(ui::Carousel& carousel, int)
{
    // A brand tapped is chosen, the one in front too.
    if (&carousel != detailedCarousel.get())
        changed_.qrBrand = true;
}

// ---- Miniature strip ----

int BrochureStyleSelectorViewController::numberOfItems(ui::CollectionView&, int)
{
    // The strip and the style carousel list the same styles in the same order, so a row here is
    // also the carousel's index.
    return brochureStyles ? static_cast<int>(brochureStyles->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> BrochureStyleSelectorViewController::cellForItem(ui::CollectionView& collection,
    ui::IndexPath indexPath)
{
    auto cell = collection.dequeue<ImageStyleCell>(std::string(ImageStyleCell::cellReuseIdentifier), indexPath);
    if (!cell || !brochureStyles || indexPath.row >= static_cast<int>(brochureStyles->size()))
        return cell;
    const auto& style = (*brochureStyles)[static_cast<std::size_t>(indexPath.row)];
    setCatalogueImage(*cell->styleImageCellButton, style.thumbImage);
    cell->styleImageCellButton->setContentMode(ui::ContentMode::scaleAspectFit);
    // Set in both directions, because a reused cell may still show the badge of its previous
    // style.
    cell->capImageView->setHidden(!isPreferred(style));
    return cell;
}

// The miniature tapped is the user's style, the one in front too.
void BrochureStyleSelectorViewController::didSelectItem(ui::CollectionView&, ui::IndexPath indexPath)
{
    // Animated on purpose: the end of the animation leads to carouselSettled, which marks the
    // style as the user's. Placed without animation, the style would come to the front but not be
    // saved as chosen.
    detailedCarousel->scrollToItem(indexPath.row, true);
}
