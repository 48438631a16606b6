// The send screen's layout and its summary of the shared draft.
#include "brochure/screens/BrochureSendViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "ui/ImageDataAddress.h"
#include "common/AppFormatter.h"
#include "models/BrochureRules.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/OrderSyncManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"
#include "ui/RoundedUIButton.h"
#include "ui/WebPreviewViewController.h"

namespace {

// The colour of every warning label made by addWarning and of the placeholder shown when the local
// has no name. Channels run from 0 to 1, so 0x4A, which is 74, becomes 74 / 255, about 0.29. The
// division must stay in floating point, since 0x4A / 255 in integers would be 0.
constexpr ui::Color redAccent{1.0, 0x4A / 255.0, 0x4A / 255.0, 1.0};
// Replaces the 0.0 that loadView gives printedVelkoCenterConstraint once showOrderSummary finds
// that the "print it yourself" buttons are shown.
constexpr double printedVelkoOffsetWithMyself = -22.0;
// Stands in both when no style is chosen and when the chosen style belongs to another menu kind;
// see showStyle in showStyleSummary.
constexpr const char* noStyleImage = "ImagenSinEstilo";

// Quantities in the order summary go through the app's shared integer formatter, so they are all
// written the same way.
std::string N(std::int64_t value)
{
    return AppFormatter::shared().integerFormatter.string(value);
}

// Adds to the text the label already holds, so a summary has to set its labels to "" before the
// first call. Callers put the line break in the text themselves.
void append(ui::Label& label, const std::string& text)
{
    label.setText(label.text() + text);
}

// An absent text and an empty one both count as not filled. The free texts of showLocalSummary
// don't use this test, because there an empty text still takes a line.
bool isFilled(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

// Takes a pointer so that the result of a failed lookup can be passed straight in: null gives
// nullopt instead of a resource.
std::optional<services::ImageResource> imageResource(const HashedResource* image)
{
    if (!image)
        return std::nullopt;
    return services::ImageResource{image->cacheKey, image->downloadURL.absoluteString()};
}

// Looks a record up in a catalogue list that may never have been loaded. An absent list gives
// null, which callers handle just as they handle an id that isn't found.
template <class Record>
const Record* findIn(const std::optional<std::vector<Record>>& list, std::int64_t id)
{
    return list ? brochure_draft_detail::findById(*list, id) : nullptr;
}

// The panel's text and warnings, copied into the pop-up panel; an empty label takes no room.
void finishPanel(ui::Label& info, ui::Label& infoPopup, ui::Label& warning, ui::Label& warningPopup)
{
    // Call this once both texts are complete: the pop-up gets a copy of the text as it stands now,
    // and later additions to the inline label would not reach it. Visibility is set anew on each
    // call, so a label hidden while empty comes back when it has text again.
    infoPopup.setText(info.text());
    warningPopup.setText(warning.text());
    info.setHidden(info.text().empty());
    infoPopup.setHidden(info.isHidden());
    warning.setHidden(warning.text().empty());
    warningPopup.setHidden(warning.isHidden());
}

// The label joins the end of the stack, so the order of calls in loadView is the order on screen.
// Summaries put several lines in one label, parted by "\n", hence the line count of 0, which sets
// no limit.
std::shared_ptr<ui::Label> addLabel(ui::StackView& stack, const std::string& identifier)
{
    auto label = std::make_shared<ui::Label>();
    label->setIdentifier(identifier);
    label->setNumberOfLines(0);
    stack.addArrangedSubview(label);
    return label;
}

// Warnings have their own label beside the plain text because the colour is set for the whole
// label, not for single lines.
std::shared_ptr<ui::Label> addWarning(ui::StackView& stack, const std::string& identifier)
{
    auto label = addLabel(stack, identifier);
    label->setTextColor(redAccent);
    return label;
}

// T needs a default constructor and has to be a view the stack can arrange. The typed pointer is
// returned so that the caller can go on configuring the view or keep it in an outlet.
template <class T>
std::shared_ptr<T> addView(ui::StackView& stack, const std::string& identifier)
{
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    stack.addArrangedSubview(view);
    return view;
}

// Nested groups use a spacing of 8, tighter than the 12 between the rows of the outer content
// stack in loadView.
std::shared_ptr<ui::StackView> addStack(ui::StackView& stack, const std::string& identifier, ui::LayoutAxis axis)
{
    auto group = addView<ui::StackView>(stack, identifier);
    group->setAxis(axis);
    group->setSpacing(8);
    return group;
}

}

// Uses the app's shared services. The sync manager is looked up inside the lambda, so it is
// reached when a sync is started and not while the screen is being built.
BrochureSendViewController::BrochureSendViewController()
    : BrochureSendViewController(NetworkManager::shared(), [] { OrderSyncManager::shared().startBrochureSync(); })
{
}

// Takes its collaborators from the caller; a null links means the shared owner of the cloud links.
BrochureSendViewController::BrochureSendViewController(NetworkManager& networkManager, std::function<void()> startBrochureSync,
    DraftCloudLinks* links)
    : networkManager_(networkManager)
    , startBrochureSync_(std::move(startBrochureSync))
    , links_(links ? *links : DraftCloudLinks::shared())
{
    // The factory makes a fresh preview for each presentation. It knows nothing of the address to
    // show, which prepareForSegue hands over.
    declareSegue(ui::SegueDeclaration::present(previewSegueIdentifier,
        [] { return std::make_shared<WebPreviewViewController>(); }, ui::ModalPresentationStyle::fullScreen));
}

BrochureSendViewController::~BrochureSendViewController() = default;

// For callbacks that may outlive the screen: they can lock the pointer and do nothing if the
// screen is gone. A shared_ptr must already own the controller, so this can't be called from the
// constructor, where shared_from_this would throw.
std::weak_ptr<BrochureSendViewController> BrochureSendViewController::weakSelf()
{
    return std::static_pointer_cast<BrochureSendViewController>(shared_from_this());
}

// Builds the whole view tree in code and fills the outlets. The summaries and layoutOrderInfo
// dereference those outlets without a check, so each one they use has to be assigned here.
void BrochureSendViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();
    // Makes one button: names it, ties its tap to a member function and adds it to the stack. The
    // tap handler copies this and the member pointer, so it doesn't depend on the lambda, which
    // ends with loadView. It returns the control as a plain ui::Button, whatever its real type.
    const auto button = [this](ui::StackView& stack, std::shared_ptr<ui::Button> control, const std::string& identifier,
                            const std::string& title, void (BrochureSendViewController::*action)()) {
        control->setIdentifier(identifier);
        control->setTitle(title);
        control->addTarget(ui::ControlEvent::touchUpInside, [this, action](ui::Control&) { (this->*action)(); });
        stack.addArrangedSubview(control);
        return control;
    };
    using Self = BrochureSendViewController;

    auto content = root.add<ui::StackView>("orderDataStackView");
    content->setAxis(ui::LayoutAxis::vertical);
    content->setSpacing(12);
    // A margin of 20 on each side: a root 400 wide gives a content 360 wide, starting at 20.
    content->setFrame({20, 20, bounds.size.width - 40, bounds.size.height - 40});
    orderDataStackView = content;

    localNameLabel = addLabel(*content, "localNameLabel");
    auto images = addStack(*content, "styleImagesStackView", ui::LayoutAxis::horizontal);
    styleImage = addView<ui::ImageView>(*images, "styleImage");
    styleDigitalImage = addView<ui::ImageView>(*images, "styleDigitalImage");
    firstBrandImage = addView<ui::ImageView>(*images, "firstBrandImage");
    secondBrandImage = addView<ui::ImageView>(*images, "secondBrandImage");
    thirdBrandImage = addView<ui::ImageView>(*images, "thirdBrandImage");
    localLogoImage = addView<ui::ImageView>(*images, "localLogoImage");
    auto logoCaption = addLabel(*images, "logoLabel");
    logoCaption->setText("Logotipo del local");
    logoLabel = logoCaption;

    // The panels inline (portrait) or behind a button (landscape).
    auto panels = addStack(*content, "orderInfoDataStackView", ui::LayoutAxis::horizontal);
    orderInfoDataStackView = panels;
    auto left = addStack(*panels, "leftPanelStackView", ui::LayoutAxis::vertical);
    orderDataInfoLeft = addLabel(*left, "orderDataInfoLeft");
    orderDataInfoLeftWarning = addWarning(*left, "orderDataInfoLeftWarning");
    auto right = addStack(*panels, "rightPanelStackView", ui::LayoutAxis::vertical);
    orderDataInfoRight = addLabel(*right, "orderDataInfoRight");
    orderDataInfoRightWarning = addWarning(*right, "orderDataInfoRightWarning");
    auto panelButton = addStack(*content, "orderInfoBtnDataStackView", ui::LayoutAxis::horizontal);
    orderInfoBtnDataStackView = panelButton;
    button(*panelButton, std::make_shared<ui::Button>(), "infoOrderButton", "Ver resumen del pedido", &Self::infoOrderAction);

    auto commentCaption = addLabel(*content, "freeTextForSupportLabel");
    commentCaption->setText("Comentario para soporte");
    auto comment = addView<ui::TextView>(*content, "freeTextForSupport");
    // Makes this screen hear the end of editing, which is when textViewDidEndEditing stores the
    // comment in the draft.
    comment->setDelegate(this);
    freeTextForSupport = comment;

    auto velko = addStack(*content, "printedVelkoStackView", ui::LayoutAxis::horizontal);
    makeOrderButton = button(*velko, std::make_shared<ui::Button>(), "makeOrderButton", "Enviar pedido", &Self::sendOrderAction);
    printedVelkoButton = button(*velko, std::make_shared<ui::Button>(), "printedVelkoButton", "?", &Self::printedVelkoAction);
    auto myself = addStack(*content, "printedMyselfStackView", ui::LayoutAxis::horizontal);
    // The helper returns a ui::Button, so the type is cast back for the outlet. The static cast
    // holds because the object is made as a RoundedUIButton in this same call.
    buidOrderWithoutPrinted = std::static_pointer_cast<RoundedUIButton>(button(*myself, std::make_shared<RoundedUIButton>(),
        "buidOrderWithoutPrinted", "Pedir e imprimir en el local", &Self::sendOrderMyselfAction));
    printedMyselfButton = button(*myself, std::make_shared<ui::Button>(), "printedMyselfButton", "?", &Self::myselfAction);
    auto others = addStack(*content, "otherActionsStackView", ui::LayoutAxis::horizontal);
    button(*others, std::make_shared<ui::Button>(), "previewButton", "Previsualizar", &Self::previewAction);
    button(*others, std::make_shared<ui::Button>(), "saveOrderButton", "Guardar como", &Self::saveOrderAction);

    // Starts at 0.0; showOrderSummary moves it when the "print it yourself" buttons are shown.
    auto center = std::make_shared<ui::LayoutConstraint>("printedVelkoCenterConstraint", 0.0);
    root.addConstraint(center);
    printedVelkoCenterConstraint = center;

    // Added to the root after the content and given its full bounds, so it lies over the form. It
    // stays hidden until infoOrderAction opens it, and its labels hold copies that finishPanel
    // keeps in step with the inline panels.
    auto panel = root.add<ui::View>("panelInfoOrderView");
    panel->setFrame(bounds);
    panel->setHidden(true);
    auto copies = panel->add<ui::StackView>("panelInfoOrderStackView");
    copies->setAxis(ui::LayoutAxis::vertical);
    copies->setFrame({40, 40, bounds.size.width - 80, bounds.size.height - 80});
    orderDataInfoLeftPopup = addLabel(*copies, "orderDataInfoLeftPopup");
    orderDataInfoLeftPopupWarning = addWarning(*copies, "orderDataInfoLeftPopupWarning");
    orderDataInfoRightPopup = addLabel(*copies, "orderDataInfoRightPopup");
    orderDataInfoRightPopupWarning = addWarning(*copies, "orderDataInfoRightPopupWarning");
    button(*copies, std::make_shared<ui::Button>(), "closeInfoOrderButton", "Cerrar", &Self::closeInfoOrderAction);
    panelInfoOrderView = panel;
}

// Copies the parts of the catalogue that the summaries look things up in. This happens once, when
// the view loads, whereas the draft is read again each time the screen appears.
void BrochureSendViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    const AppSingleton& singleton = AppSingleton::shared();
    // Without the application information the lists and parameters stay as they were; the
    // summaries cope by treating an absent list as a failed lookup.
    if (!singleton.applicationInformation)
        return;
    const ApplicationInformation& information = *singleton.applicationInformation;
    validations = information.validations;
    if (information.brochures) {
        brochureStylesInfo = information.brochures->styles;
        brochure = information.brochures;
        languagesList = information.brochures->languages;
        priceTypesList = information.brochures->prices;
    }
    // With no type being edited, brochureTypeParameters is not set here, and the summaries fall
    // back on a default-constructed Parameters.
    if (const Brochures::Type* type = editedType()) {
        brochureTypeParameters = type->parameters;
        if (type->parameters)
            isSecondLanguageAlowed = type->parameters->multiLanguage;
    }
}

// Rebuilds the whole summary on each appearance, since the shared draft may have changed while
// another screen was in front.
void BrochureSendViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    // Cleared first, so that logos of a style chosen earlier can't remain when there is now no
    // kind, no style or no catalogue entry for it.
    styleLogosInfo.reset();
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const std::optional<BrochureType> kind = editedKind();
    // The style is taken from what the edited kind would send, not from the draft's raw choices.
    // No kind gives no style, and the logo list then stays unset.
    if (const auto styleId = kind ? draft->shownAs(*kind).sent.menu.style : std::nullopt; styleId && brochure) {
        if (const Brochures::Style* style = brochure_draft_detail::findById(brochure->styles, *styleId)) {
            std::vector<Brochures::Logo> logos;
            // Keeps the style's own order of logos and drops identifiers the catalogue doesn't
            // have: with 4, 9 and 7 listed and 9 unknown, the list holds logos 4 and 7.
            for (const std::int64_t logoId : style->logotypeIdentifiers) {
                if (const Brochures::Logo* logo = brochure_draft_detail::findById(brochure->logos, logoId))
                    logos.push_back(*logo);
            }
            styleLogosInfo = std::move(logos);
        }
    }
    // Has to follow the filling of styleLogosInfo above, where it looks up the three brand images.
    showStyleSummary();
    showLocalSummary();
    showOrderSummary();
}

void BrochureSendViewController::viewDidAppear(bool animated)
{
    FormKeyboardViewController::viewDidAppear(animated);
    // The handler captures a bare this, so the registration must not outlast the controller;
    // viewDidDisappear takes it away. A rotation asks for a new layout, and viewWillLayoutSubviews
    // then picks the panels for the new orientation.
    foundation::NotificationCenter::defaultCenter().addObserver(this, ui::deviceOrientationDidChangeNotification,
        [this](const foundation::Notification&) { view().setNeedsLayout(); layout(); });
}

// The counterpart of viewDidAppear: it removes the same observer and notification name, so
// repeated appearances don't pile up registrations.
void BrochureSendViewController::viewDidDisappear(bool animated)
{
    FormKeyboardViewController::viewDidDisappear(animated);
    foundation::NotificationCenter::defaultCenter().removeObserver(this, ui::deviceOrientationDidChangeNotification);
}

void BrochureSendViewController::viewWillLayoutSubviews()
{
    FormKeyboardViewController::viewWillLayoutSubviews();
    layoutOrderInfo();
}

// Exactly one of the two is visible: the panels themselves, or the button that opens the pop-up
// copy. Both flags are set on each pass, so turning the device back restores the former state. Any
// orientation other than the two landscape ones is treated as portrait.
void BrochureSendViewController::layoutOrderInfo()
{
    const ui::InterfaceOrientation orientation = ui::Application::shared().statusBarOrientation();
    const bool landscape = orientation == ui::InterfaceOrientation::landscapeLeft || orientation == ui::InterfaceOrientation::landscapeRight;
    orderInfoDataStackView->setHidden(landscape);
    orderInfoBtnDataStackView->setHidden(!landscape);
}

void BrochureSendViewController::infoOrderAction()
{
    panelInfoOrderView->setHidden(false);
}

void BrochureSendViewController::closeInfoOrderAction()
{
    panelInfoOrderView->setHidden(true);
}

// ---- Summary ----

namespace {

// "Álamo - 33cl": the featured format as the price screen names it, by the brand the menu lists it under.
std::optional<std::string> featuredCaption(const SaveBrochuresOrder::Menu& menu, std::int64_t formatId)
{
    // Goes on to the next brand when one doesn't list the format, has no brand identifier, or its
    // product or format isn't found. If no brand gives a caption, the result is nullopt and
    // showOrderSummary leaves the line out.
    for (const SaveBrochuresOrder::Menu::BeerBrand& brand : menu.beerBrands) {
        const bool listed = std::any_of(brand.beers.begin(), brand.beers.end(), [&](const auto& beer) { return beer.id == formatId; });
        if (!listed || !brand.brand)
            continue;
        if (const Product* product = brochure_draft_detail::findProduct(*brand.brand)) {
            if (const Product::ProductFormat* format = brochure_draft_detail::findFormat(*product, formatId))
                return product->name + " - " + format->icon;
        }
    }
    return std::nullopt;
}

}

// Fills the row of images: the online style, the printed style with its three brand logos, and the
// local's own logo. Visibility comes from what the edited kind shows, so a choice kept in the
// draft for another kind doesn't appear.
void BrochureSendViewController::showStyleSummary()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    services::ImageCache& images = services::ImageCache::shared();
    const std::optional<BrochureType> kind = editedKind();
    const BrochureIntermediateData::KindShown shown = kind ? draft->shownAs(*kind) : BrochureIntermediateData::KindShown{};
    const SaveBrochuresOrder::Menu& menu = shown.sent.menu;
    // A style of another menu kind (a restored draft, an order of another kind) is no choice here.
    const auto showStyle = [&](ui::ImageView& view, std::optional<std::int64_t> styleId, std::int64_t typeId) {
        if (!styleId) {
            view.setImage(ui::Image::named(noStyleImage));
            return;
        }
        // A style the catalogue doesn't know can't be checked against the kind, so it skips the
        // test below and reaches the image cache with no resource, rather than getting the
        // placeholder.
        const Brochures::Style* style = findIn(brochureStylesInfo, *styleId);
        if (style && style->typeId != typeId) {
            view.setImage(ui::Image::named(noStyleImage));
            return;
        }
        images.setImage(view, imageResource(style ? &style->firstImage : nullptr));
    };

    if (shown.shows.online) {
        styleDigitalImage->setHidden(false);
        // The online style is held against the digital type whatever kind is being edited; the
        // printed style further down is held against the edited kind.
        showStyle(*styleDigitalImage, menu.styleDigital, rawValue(BrochureType::digital));
    } else {
        styleDigitalImage->setHidden(true);
    }

    const bool printed = shown.shows.printedStyle;
    // The positions match the first, second and third identifiers read below; reordering either
    // array alone would put logos in the wrong places.
    const std::array<ui::ImageView*, 3> brandImages{firstBrandImage.get(), secondBrandImage.get(), thirdBrandImage.get()};
    styleImage->setHidden(!printed);
    // Shown again here on each pass, because an earlier pass without logos may have hidden them.
    for (ui::ImageView* brandImage : brandImages)
        brandImage->setHidden(!printed);
    if (printed) {
        showStyle(*styleImage, menu.style, kind ? rawValue(*kind) : 0);
        if (const auto logos = shown.logos()) {
            const std::array<std::int64_t, 3> identifiers{logos->firstIdentifier, logos->secondIdentifier, logos->thirdIdentifier};
            for (std::size_t index = 0; index < brandImages.size(); ++index) {
                const Brochures::Logo* logo = findIn(styleLogosInfo, identifiers[index]);
                images.setImage(*brandImages[index], imageResource(logo ? &logo->image : nullptr));
            }
        } else {
            // The printed style can be shown without any brand logos, in which case only its three
            // brand images go.
            for (ui::ImageView* brandImage : brandImages)
                brandImage->setHidden(true);
        }
    }

    const std::optional<Customer>& customer = draft->customerInformation;
    if (customer && customer->imageLogo) {
        localLogoImage->setImage(imageFromDataAddress(customer->imageLogo));
    } else {
        localLogoImage->setHidden(true);
        logoLabel->setText("Sin logotipo");
    }
}

// Fills the left panel with the local's own data: name, contact channels, free texts and order
// sheet. Only a missing name is a warning; empty optional fields are simply left out.
void BrochureSendViewController::showLocalSummary()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const std::optional<Customer>& customer = draft->customerInformation;
    ui::Label& info = *orderDataInfoLeft;
    ui::Label& warning = *orderDataInfoLeftWarning;
    // append only adds, so without this reset each new appearance would repeat the lines of the
    // one before.
    info.setText("");
    warning.setText("");

    // The name goes both to the heading and to the panel. An empty name is treated like a missing
    // one, and white is set explicitly because an earlier pass may have left the heading red.
    if (customer && !customer->name.empty()) {
        localNameLabel->setText(customer->name);
        localNameLabel->setTextColor(ui::Color::white());
        append(info, customer->name + "\n");
    } else {
        localNameLabel->setText("Nombre del local no especificado");
        localNameLabel->setTextColor(redAccent);
        append(warning, "Nombre del local no especificado\n");
    }
    if (customer) {
        // The list holds pointers to optionals, hence the double dereference: the first reaches
        // the optional, the second its text. The order here is the order of the lines.
        for (const auto* value : {&customer->localPhone, &customer->url, &customer->facebook, &customer->twitter, &customer->instagram}) {
            if (isFilled(*value))
                append(info, **value + "\n");
        }
    }

    // Free texts and the order sheet depend on the menu type, so they are left out when no kind is
    // being edited.
    if (editedKind()) {
        const Brochures::Type::Parameters parameters = brochureTypeParameters.value_or(Brochures::Type::Parameters{});
        if (customer) {
            // The type says how many of the three free texts it has room for. With
            // freeTextNumberOfFields at 2, indexes 0 and 1 pass (1 <= 2, 2 <= 2) and index 2 fails
            // (3 <= 2), so the third text is left out even if the customer has one.
            const std::array<const std::optional<std::string>*, 3> freeTexts{&customer->freeText1, &customer->freeText2, &customer->freeText3};
            for (std::size_t index = 0; index < freeTexts.size(); ++index) {
                // A present text counts even when empty: it gives an empty line.
                if (*freeTexts[index] && static_cast<std::int64_t>(index) + 1 <= parameters.freeTextNumberOfFields)
                    append(info, **freeTexts[index] + "\n");
            }
        }
        if (parameters.allowOrderSheet) {
            const auto sheetId = draft->shownAs(*editedKind()).sent.menu.orderSheetIdentifier;
            // No sheet chosen, no catalogue and an identifier the catalogue lacks all give null
            // and the same "no seleccionado" line. It goes with the information, not the warnings,
            // as a menu may go without a sheet.
            const Brochures::OrderSheet* sheet = sheetId && brochure ? brochure_draft_detail::findById(brochure->orderSheets, *sheetId) : nullptr;
            if (sheet)
                append(info, "Comandero: " + sheet->name + " (" + sheet->reference + ")\n");
            else
                append(info, "Comandero: no seleccionado\n");
        }
    }
    finishPanel(info, *orderDataInfoLeftPopup, warning, *orderDataInfoLeftPopupWarning);
}

// Fills the right panel with the client's contact data, the languages, the quantities, the
// featured product and the QR. It then sets the support comment and decides whether the "print it
// yourself" buttons are shown.
void BrochureSendViewController::showOrderSummary()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const std::optional<Customer>& customer = draft->customerInformation;
    const Brochures::Type::Parameters parameters = brochureTypeParameters.value_or(Brochures::Type::Parameters{});
    ui::Label& info = *orderDataInfoRight;
    ui::Label& warning = *orderDataInfoRightWarning;
    info.setText("");
    warning.setText("");

    // Takes a pointer because there may be no customer at all; null is tested before isFilled,
    // which needs a real optional. Each call adds one line, either to the information or to the
    // warnings.
    const auto contactLine = [&](const std::optional<std::string>* value, const char* missing) {
        if (value && isFilled(*value))
            append(info, **value + "\n");
        else
            append(warning, missing);
    };
    contactLine(customer ? &customer->contact : nullptr, "Nombre del cliente sin especificar\n");
    contactLine(customer ? &customer->email : nullptr, "Email del cliente sin especificar\n");
    contactLine(customer ? &customer->telephone : nullptr, "Teléfono de contacto del cliente sin especificar\n");

    // What the open kind sends of the user's choices.
    const std::optional<BrochureType> kind = editedKind();
    const BrochureIntermediateData::KindShown shown = kind ? draft->shownAs(*kind) : BrochureIntermediateData::KindShown{};
    const SaveBrochuresOrder::Menu& menu = shown.sent.menu;
    const auto languages = shown.languages();
    // A main language that is absent or not in the list gives a warning. The second language is
    // optional, so if it can't be found its line is just left out.
    const Brochures::Language* mainLanguage = languages ? findIn(languagesList, languages->main) : nullptr;
    if (mainLanguage)
        append(info, mainLanguage->name + "\n");
    else
        append(warning, "Idioma principal sin especificar\n");
    if (languages && languages->secondary) {
        if (const Brochures::Language* secondLanguage = findIn(languagesList, *languages->secondary))
            append(info, secondLanguage->name + "\n");
    }

    // Turned off only when the kind shows neither paper nor online, where there is nothing for a
    // QR to go with.
    bool showsQr = true;
    if (!shown.shows.paper) {
        if (!shown.shows.online) {
            append(warning, "Nº de unidades sin especificar\n");
            showsQr = false;
        }
    } else {
        // Counts for the main and second price live in one optional. With main 50, secondary 20
        // and a price named "Terraza", the lines are "Nº de cartas: 50" and "Nº de cartas de
        // Terraza: 20". Without the secondary count, the second becomes a warning that names the
        // price.
        const auto& counts = shown.numberOfBrochures;
        const bool counted = counts.has_value();
        if (counted)
            append(info, "Nº de cartas: " + N(counts->main) + "\n");
        else
            append(warning, "Nº de cartas sin especificar\n");
        const auto secondType = shown.secondPriceType;
        const Brochures::Price* price = nullptr;
        // A second price is considered only if the type prints one, the draft has chosen one and
        // the price list is loaded. Otherwise price stays null and neither its line nor its
        // warning appears.
        if (parameters.printSecondPrice && secondType && priceTypesList) {
            auto found = std::find_if(priceTypesList->begin(), priceTypesList->end(),
                [&](const Brochures::Price& entry) { return entry.id == *secondType; });
            price = found == priceTypesList->end() ? nullptr : &*found;
        }
        if (price) {
            if (counted && counts->secondary)
                append(info, "Nº de cartas de " + price->name + ": " + N(*counts->secondary) + "\n");
            else
                append(warning, "Nº de cartas de " + price->name + " sin especificar\n");
        }
    }
    // Every value that goes is named on the way to sending it: the featured product and the QR's brand too.
    if (shown.shows.featured && menu.highlightedProductIdentifier) {
        if (const auto featured = featuredCaption(menu, *menu.highlightedProductIdentifier))
            append(info, "Producto destacado: " + *featured + "\n");
    }
    if (showsQr && shown.sent.printDigitalBrochure) {
        const Brochures::BrandQr* qrBrand = menu.brandQrId && brochure ? brochure_draft_detail::findById(brochure->brandQrs, *menu.brandQrId) : nullptr;
        if (qrBrand)
            append(info, "Marca del QR: " + qrBrand->name + "\n");
        // The QR type decides which quantities are named: any value but 0 gives the single line of
        // wooden blocks, 0 gives the two sticker lines. A quantity that was never set is written
        // as 0, not as a warning.
        if (shown.qrType != 0) {
            append(info, "Nº tacos de madera: " + N(menu.brandQrTacoQuantity.value_or(0)) + "\n");
        } else {
            append(info, "Nº vinilos mesa: " + N(menu.brandQrTableQuantity.value_or(0)) + "\n");
            append(info, "Nº vinilos puerta: " + N(menu.brandQrCircleQuantity.value_or(0)) + "\n");
        }
    }
    finishPanel(info, *orderDataInfoRightPopup, warning, *orderDataInfoRightPopupWarning);

    // Reads the same customer field that textViewDidEndEditing writes, so a stored comment comes
    // back when the screen appears again.
    freeTextForSupport->setText(customer && customer->commentImageLogo ? *customer->commentImageLogo : std::string());

    // A sent order keeps its print options hidden when the screen comes back into view.
    const bool barMayPrint = !orderURL && parameters.withPrinter && validations && validations->withPrintedMyself;
    printedMyselfButton->setHidden(!barMayPrint);
    buidOrderWithoutPrinted->setHidden(!barMayPrint);
    if (barMayPrint)
        printedVelkoCenterConstraint->setConstant(printedVelkoOffsetWithMyself);
}

// The comment reaches the draft only when editing ends, not with each keystroke. The reference
// matters: a copy of the customer would take the text and leave the draft unchanged.
void BrochureSendViewController::textViewDidEndEditing(ui::TextView& textView)
{
    FormKeyboardViewController::textViewDidEndEditing(textView);
    // Without a customer record the comment has nowhere to go.
    if (auto& customer = BrochureIntermediateData::shared()->customerInformation)
        customer->commentImageLogo = freeTextForSupport->text();
}

// Runs before the preview is presented, so previewURL has to be set before the segue is started.
// Other segues pass through untouched.
void BrochureSendViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != previewSegueIdentifier)
        return;
    if (auto* preview = segue.destinationAs<WebPreviewViewController>())
        preview->previewUrl = previewURL;
}
