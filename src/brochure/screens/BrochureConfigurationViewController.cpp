// The configuration form's layout by menu kind and the online-menu preview.
#include "brochure/screens/BrochureConfigurationViewController.h"

#include <algorithm>
#include <any>
#include <array>
#include <functional>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/screens/SectionControls.h"
#include "models/BrochureRules.h"
#include "network/NetworkManager.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Alert.h"
#include "ui/ReverseLocationManager.h"
#include "ui/WebPreviewViewController.h"

namespace {

constexpr double rowHeight = 44;

// A caption above a control, both in the stack.
std::shared_ptr<ui::Label> addCaption(ui::StackView& stack, const std::string& identifier, const std::string& text)
{
    auto caption = std::make_shared<ui::Label>();
    caption->setIdentifier(identifier);
    caption->setText(text);
    stack.addArrangedSubview(caption);
    return caption;
}

// Makes a control, names it and appends it to the stack, so the order of calls is the order on
// screen. Groups made by row pass through here too and start with the same 500 by 44 frame.
template <class T>
std::shared_ptr<T> arranged(ui::StackView& stack, const std::string& identifier)
{
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setFrame({0, 0, 500, rowHeight});
    stack.addArrangedSubview(view);
    return view;
}

std::shared_ptr<ui::StackView> row(ui::StackView& stack, const std::string& identifier,
    ui::LayoutAxis axis = ui::LayoutAxis::horizontal)
{
    auto group = arranged<ui::StackView>(stack, identifier);
    group->setAxis(axis);
    group->setSpacing(8);
    return group;
}

// The online-menu page of the server for this user and this bar. Each value is a query component
// of its own, so a code cannot add or change a parameter; the address holds the user's token and
// is never written to the log.
std::optional<foundation::URL> onlineMenuAddress(const NetworkConfiguration& configuration, const std::string& code)
{
    // All three are needed: without a login, a user identifier or a token there is no address, and
    // prepareForSegue then hands the preview an empty value.
    const auto& login = AppSingleton::shared().loginResult;
    if (!login || !login->userIdentifier || !login->userToken)
        return std::nullopt;
    // For user 12 and code "A&h=9" the query starts with "?x=12&t=", then the token, and ends in
    // "&h=A%26h%3D9". The "?" is added here, so the configured path must not bring a query of its
    // own.
    const std::string text = configuration.endpoint(configuration.urls.menuMantelOnline) + "?x="
        + foundation::percentEncodeComponent(std::to_string(*login->userIdentifier)) + "&t="
        + foundation::percentEncodeComponent(*login->userToken) + "&h=" + foundation::percentEncodeComponent(code);
    return foundation::URL::parse(text);
}

}

BrochureConfigurationViewController::BrochureConfigurationViewController()
    : BrochureConfigurationViewController(NetworkManager::shared())
{
}

BrochureConfigurationViewController::BrochureConfigurationViewController(NetworkManager& networkManager)
    : networkManager_(networkManager)
{
    // previewAction performs this segue by its identifier, so it has to be declared before the
    // form can be used. The factory makes a new preview screen at each call, and prepareForSegue
    // gives it its address.
    declareSegue(ui::SegueDeclaration::present(previewSegueIdentifier,
        [] { return std::make_shared<WebPreviewViewController>(); }, ui::ModalPresentationStyle::fullScreen));
}

BrochureConfigurationViewController::~BrochureConfigurationViewController() = default;

// Needs the controller to be owned by a shared pointer already: shared_from_this throws otherwise,
// so this cannot be called from a constructor. The weak result lets a late callback find the
// controller gone instead of keeping it alive.
std::weak_ptr<BrochureConfigurationViewController> BrochureConfigurationViewController::weakSelf()
{
    return std::static_pointer_cast<BrochureConfigurationViewController>(shared_from_this());
}

// Made at the first request and kept, so later calls reuse the same picker while the member is
// set.
ui::ImagePickerController& BrochureConfigurationViewController::imagePicker()
{
    if (!imagePicker_)
        imagePicker_ = std::make_shared<ui::ImagePickerController>();
    return *imagePicker_;
}

ReverseLocationManager& BrochureConfigurationViewController::locationManager()
{
    if (!locationManager_)
        locationManager_ = std::make_unique<ReverseLocationManager>();
    return *locationManager_;
}

// Builds the optional groups too, whatever the menu kind; setupForm later hides or removes those
// that do not apply. Views appear in the order they are added, so moving a block here also moves
// it on screen and renumbers its text fields.
void BrochureConfigurationViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    auto scroll = root.add<ui::ScrollView>("scrollView");
    scroll->setFrame(root.bounds());
    scrollView = scroll;
    auto form = scroll->add<ui::StackView>("formStackView");
    form->setAxis(ui::LayoutAxis::vertical);
    form->setSpacing(12);
    form->setFrame({20, 20, root.bounds().size.width - 40, root.bounds().size.height});

    // Tags run from 1 in the order the fields are made: poldTextField gets 1,
    // establishmentNameTextField 2 and thirdFreeTextField 16. A field inserted in the middle
    // shifts the tags of those after it.
    int nextTag = 0;
    const auto field = [&](ui::StackView& stack, const std::string& identifier, const std::string& placeholder,
                           ui::KeyboardType keyboard = ui::KeyboardType::defaultType) {
        auto input = arranged<ui::TextField>(stack, identifier);
        input->setPlaceholder(placeholder);
        input->setKeyboardType(keyboard);
        input->setReturnKeyType(ui::ReturnKeyType::next);
        input->setTag(++nextTag);
        input->setDelegate(this);
        return input;
    };
    // The inner lambda outlives loadView, so it copies the member pointer and this instead of
    // referring to locals.
    const auto button = [&](ui::StackView& stack, const std::string& identifier, const std::string& title, auto action) {
        auto control = arranged<ui::Button>(stack, identifier);
        control->setTitle(title);
        control->addTarget(ui::ControlEvent::touchUpInside, [this, action](ui::Control&) { (this->*action)(); });
        return control;
    };
    // An empty action connects no target, as for includeQRSwitch. The cast to Switch holds because
    // the sender is the control made in this same lambda.
    const auto toggle = [&](ui::StackView& stack, const std::string& identifier, std::function<void(ui::Switch&)> action) {
        auto control = arranged<ui::Switch>(stack, identifier);
        if (action)
            control->addTarget(ui::ControlEvent::valueChanged,
                [action = std::move(action)](ui::Control& sender) { action(static_cast<ui::Switch&>(sender)); });
        return control;
    };
    // This controller is data source and delegate of all five wheels, so its picker callbacks have
    // to tell them apart by the picker they receive.
    const auto picker = [&](ui::StackView& stack, const std::string& identifier) {
        auto wheel = arranged<ui::PickerView>(stack, identifier);
        wheel->setDataSource(this);
        wheel->setDelegate(this);
        return wheel;
    };
    using Self = BrochureConfigurationViewController;

    // Point of sale.
    poldLabel = addCaption(*form, "poldLabel", "Código Norvato");
    auto code = row(*form, "poldStackView");
    poldTextField = field(*code, "poldTextField", "Código Norvato", ui::KeyboardType::numbersAndPunctuation);
    button(*code, "searchPOLDCodeButton", "Buscar", &Self::searchPOLDCodeAction);
    poldAviseLabel = addCaption(*form, "poldAviseLabel", "");

    // Establishment, contact and address.
    establishmentNameTextField = field(*form, "establishmentNameTextField", "Nombre del local");
    contactNameTextField = field(*form, "contactNameTextField", "Nombre de contacto");
    contactEmailTextField = field(*form, "contactEmailTextField", "Email de contacto", ui::KeyboardType::emailAddress);
    contactTelephoneTextField = field(*form, "contactTelephoneTextField", "Teléfono de contacto", ui::KeyboardType::phonePad);
    button(*form, "locateDeviceButton", "Usar mi ubicación", &Self::locateDeviceAndFillFields);
    provinceTextField = field(*form, "provinceTextField", "Provincia");
    municipalityTextField = field(*form, "municipalityTextField", "Municipio");
    postalCodeTextField = field(*form, "postalCodeTextField", "Código postal", ui::KeyboardType::numberPad);
    localPhoneTextField = field(*form, "localPhoneTextField", "Teléfono del local", ui::KeyboardType::phonePad);
    webSiteTextField = field(*form, "webSiteTextField", "Página web", ui::KeyboardType::url);

    auto social = row(*form, "socialMediaStackView", ui::LayoutAxis::vertical);
    facebookTextField = field(*social, "facebookTextField", "Facebook");
    twitterTextField = field(*social, "twitterTextField", "Twitter");
    instagramTextField = field(*social, "instagramTextField", "Instagram");
    socialMediaHideableViews = {social};

    // Languages.
    addCaption(*form, "firstLanguageLabel", "Idioma principal");
    firstLanguagePicker = picker(*form, "firstLanguagePicker");
    auto secondLanguage = row(*form, "secondLanguageStackView", ui::LayoutAxis::vertical);
    addCaption(*secondLanguage, "secondLanguageLabel", "Segundo idioma");
    secondLanguagePicker = picker(*secondLanguage, "secondLanguagePicker");
    secondLanguageHideableView = {secondLanguage};

    // Free texts.
    auto freeCaption = addCaption(*form, "freeTextLabel", "");
    freeTextLabel = freeCaption;
    auto first = field(*form, "firstFreeTextField", "Texto libre 1");
    auto second = field(*form, "secondFreeTextField", "Texto libre 2");
    auto third = field(*form, "thirdFreeTextField", "Texto libre 3");
    firstFreeTextField = first;
    secondFreeTextField = second;
    thirdFreeTextField = third;
    // Unlike the social media and second language groups, these views stand directly in the form,
    // because showFreeTextFields hides the fields one by one according to the count.
    freeTextHideableView = {freeCaption, first, second, third};

    // Second price type.
    auto secondPrice = row(*form, "secondPriceStackView", ui::LayoutAxis::vertical);
    addCaption(*secondPrice, "secondPriceLabel", "Segundo tipo de precio");
    secondPriceTextIsSelectedSwitch
        = toggle(*secondPrice, "secondPriceTextIsSelectedSwitch", [this](ui::Switch&) { isSecondPriceAllowed(); });
    priceTypePicker = picker(*secondPrice, "priceTypePicker");
    secondPriceHideableViews = {secondPrice};

    // Logo.
    auto logo = row(*form, "logoStackView");
    attachLogoLabel = addCaption(*logo, "attachLogoLabel", "Añadir logotipo");
    attachLogoImageButton = button(*logo, "attachLogoImageButton", "Elegir imagen", &Self::searchLogoInGallery);
    imageLogo = arranged<ui::ImageView>(*logo, "imageLogo");
    removeImageLogoButton = button(*logo, "removeImageLogoButton", "Quitar logotipo", &Self::removeImageButonAction);

    // Chalkboard formats.
    auto pane = row(*form, "orientationPaneStackView", ui::LayoutAxis::vertical);
    orientationPaneStackView = pane;
    orientationElementsRow1Stack = row(*pane, "orientationElementsRow1Stack");
    orientationElementsRow2Stack = row(*pane, "orientationElementsRow2Stack");
    orientationElementsRow3Stack = row(*pane, "orientationElementsRow3Stack");
    orientationElementsRow4Stack = row(*pane, "orientationElementsRow4Stack");

    // Print options.
    auto paper = row(*form, "paperBrochureStackView");
    paperBrochureStackView = paper;
    papeBrochureLabel = addCaption(*paper, "papeBrochureLabel", "");
    paperBrochureSwitch = toggle(*paper, "paperBrochureSwitch", [this](ui::Switch& sender) { switchPaperBrochure(sender); });
    auto digital = row(*form, "digitalBrochureStackView");
    digitalBrochureStackView = digital;
    digitalBrochureLabel = addCaption(*digital, "digitalBrochureLabel", styleOptionCaption(BrochureType::digital, true));
    digitalBrochureSwitch = toggle(*digital, "digitalBrochureSwitch", [this](ui::Switch& sender) { switchDigitalBrochure(sender); });
    auto demand = row(*form, "digitalBrouchureDemandStackView");
    digitalBrouchureDemandStackView = demand;
    digitalBrochureDemandLabel = addCaption(*demand, "digitalBrochureDemandLabel", "Solicitar impresión de Carta y QRs");
    digitalBrochureDemandSwitch = toggle(*demand, "digitalBrochureDemandSwitch",
        [this](ui::Switch& sender) { switchDigitalBrochureDemand(sender); });
    auto qr = row(*form, "inclideQRStackView");
    inclideQRStackView = qr;
    addCaption(*qr, "includeQRLabel", "Incluir QR de la carta online");
    // No action: the form reads it when it is saved.
    includeQRSwitch = toggle(*qr, "includeQRSwitch", {});

    // Menu formats.
    auto menuFormat = row(*form, "menuFormatVisualizeStackView", ui::LayoutAxis::vertical);
    menuFormatVisualizeStackView = menuFormat;
    addCaption(*menuFormat, "menuFormatVisualizeLabel", "Formato de la carta");
    menuFormatVisualizePicker = picker(*menuFormat, "menuFormatVisualizePicker");
    auto wineFormat = row(*form, "menuWineFormatVisualizeStackView", ui::LayoutAxis::vertical);
    menuWineFormatVisualizeStackView = wineFormat;
    addCaption(*wineFormat, "menuWineFormatVisualizeLabel", "Formato de la carta de vinos");
    menuWineFormatVisualizePicker = picker(*wineFormat, "menuWineFormatVisualizePicker");

    button(*form, "previewButton", "Ver carta online", &Self::previewAction);
}

// Runs setupForm once the view tree exists, since it writes to labels, stacks and switches that
// loadView creates. The draft's values come later, in viewWillAppear.
void BrochureConfigurationViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    setupForm();
}

void BrochureConfigurationViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    // Must come first: the calls below read the logo image and the paper switch, and would
    // otherwise work from the state before the draft was filled in.
    fillFormFromDraft();
    updateLogoControls(!imageLogo->image(), imageLogo->image().has_value(), !imageLogo->image());
    isSecondPriceAllowed();
    // Laid out as the draft filled them: what they show is the draft's already.
    updatePaperOptions(paperBrochureSwitch->isOn(), false);
    updateDigitalDemand(false);
}

// ---- Form setup ----

void BrochureConfigurationViewController::setupForm()
{
    const AppSingleton& singleton = AppSingleton::shared();
    // allowsSecondPriceType and placeChalkboardFormats read this member further down, so it has to
    // be set before them. Without application information it is empty, and so is the language
    // list.
    brochure = singleton.applicationInformation ? singleton.applicationInformation->brochures : std::nullopt;
    std::vector<Brochures::Language> languages = brochure ? brochure->languages : std::vector<Brochures::Language>{};
    // Stable, so languages with the same position keep their catalogue order: positions 2, 1, 1
    // become the two 1s as they were given, then the 2.
    std::stable_sort(languages.begin(), languages.end(),
        [](const Brochures::Language& a, const Brochures::Language& b) { return a.position < b.position; });
    languagesBrochuresList = languages;

    const std::optional<BrochureType> kind = editedKind();
    // Without a kind there is nothing to fit: the optional groups stay as loadView built them, and
    // the language list keeps the full sorted set assigned above.
    if (!kind)
        return;
    isSecondPriceTypeInputAllowed = allowsSecondPriceType(*kind);
    languagesBrochuresList = languagesOfKind(languages, *kind);

    // A kind the catalogue does not describe offers none of the optional groups. Which groups the
    // form shows is what the kind shows (KindShows.h), the rule the sections and the send read, so
    // that no section asks for a switch the form does not show.
    const Brochures::Type* type = editedType();
    // The type and its parameters can each be absent; default parameters are used in either case,
    // so brochureTypeParameters is assigned below whatever the catalogue holds.
    const Brochures::Type::Parameters parameters = type && type->parameters ? *type->parameters : Brochures::Type::Parameters{};
    const KindShows shows = groupsShown(*kind);

    if (!*isSecondPriceTypeInputAllowed) {
        // Removed, not hidden: nothing on this screen brings the group back.
        for (const auto& view : secondPriceHideableViews) {
            if (auto* group = view.get())
                group->removeFromSuperview();
        }
    }
    for (const auto& view : socialMediaHideableViews)
        view->setHidden(!shows.socialMedia);
    for (const auto& view : secondLanguageHideableView)
        view->setHidden(!shows.secondLanguage);
    showFreeTextFields(shows.freeTexts);

    brochureTypeParameters = parameters;
    withDigitalMenu = shows.onlineSwitch;
    allowSelectingPaperBrochure = shows.paperSwitch;
    digitalBrochureStackView->setHidden(!shows.onlineSwitch);
    digitalBrouchureDemandStackView->setHidden(!shows.printedQrSwitch);

    for (auto* rowStack : {orientationElementsRow1Stack.get(), orientationElementsRow2Stack.get(),
             orientationElementsRow3Stack.get(), orientationElementsRow4Stack.get()}) {
        // A copy, because removeFromSuperview changes the row's own list while the loop runs.
        const auto tiles = rowStack->arrangedSubviews();
        for (const auto& tile : tiles)
            tile->removeFromSuperview();
        // Each row starts hidden and placeChalkboardFormats shows it again when it adds a tile, so
        // a row without formats stays out of sight.
        rowStack->setHidden(true);
    }
    if (shows.chalkboardFormat)
        placeChalkboardFormats();

    menuFormatVisualizeStackView->setHidden(!shows.menuLayout);
    menuWineFormatVisualizeStackView->setHidden(!shows.wineLayout);
    const bool titleCaption = *kind == BrochureType::chalkboard || *kind == BrochureType::mantel;
    freeTextLabel->setText(titleCaption ? "Texto libre (se mostrará debajo del título)"
                                        : "Texto Libre (esta información se mostrará en la contraportada)");
    papeBrochureLabel->setText(styleOptionCaption(*kind, false));
    paperBrochureStackView->setHidden(!shows.paperSwitch);
    orientationPaneStackView->setHidden(!shows.chalkboardFormat);
    // Without its switch the printed menu is the kind's: on where it must print, off where it is
    // not ordered printed.
    printedWithoutSwitch_ = shows.paper;
    // The switch is read even when its group is hidden: viewWillAppear passes its state to
    // updatePaperOptions, so it has to carry the kind's fixed value.
    if (!shows.paperSwitch)
        paperBrochureSwitch->setOn(printedWithoutSwitch_);

    const auto& login = AppSingleton::shared().loginResult;
    // No login, or a login without the flag, counts as not required; an explicit true adds the
    // asterisk and the longer advice.
    const bool codeRequired = login && login->customerCodeRequired.value_or(false);
    poldLabel->setText(codeRequired ? "Código Norvato*" : "Código Norvato");
    poldAviseLabel->setText(codeRequired
            ? "Si no introduces el código Norvato REAL del PdV, los datos del cliente y de sus cartas no se volcarán "
              "correctamente provocando errores. Por favor, asegúrate antes de cursar el pedido."
            : "Si no conoces el código Norvato, no lo informes.");
    inclideQRStackView->setHidden(!shows.qrOtherMenu);
}

// Asks kindShows with default MenuSwitches, so the answer follows the kind and its catalogue entry
// and not what the user has switched on the form. The entry comes from editedType and not from the
// parameter, so pass the edited kind, as setupForm does.
KindShows BrochureConfigurationViewController::groupsShown(BrochureType kind) const
{
    // A kind the catalogue does not describe offers none of the optional groups.
    const Brochures::Type* type = editedType();
    Brochures::Type undescribed;
    undescribed.id = kind;
    undescribed.parameters = Brochures::Type::Parameters{};
    return kindShows(kind, type ? type : &undescribed, MenuSwitches{});
}

// The checks run from left to right: without a catalogue, or with a kind missing from it, the
// answer is no and the draft is not consulted. The answer is also stored in
// isSecondPriceTypeInputAllowed, so asking about another kind changes what the form remembers.
bool BrochureConfigurationViewController::allowsSecondPriceType(BrochureType kind)
{
    // Whether the kind shows the second price, by the rule every screen reads.
    const bool allowed = brochure && brochure_draft_detail::catalogueType(kind)
        && BrochureIntermediateData::shared()->shownAs(kind).shows.secondPrice;
    isSecondPriceTypeInputAllowed = allowed;
    return allowed;
}

// Pairs the groups from chalkboardRows with the rows by index, so at least four groups are needed.
// With two formats in the first group, one in the second and none in the others, rows 1 and 2 are
// shown with two tiles and one, and rows 3 and 4 stay hidden. It needs brochure to be set and adds
// without clearing, so setupForm empties the rows first.
void BrochureConfigurationViewController::placeChalkboardFormats()
{
    const std::array<ui::StackView*, 4> rows{orientationElementsRow1Stack.get(), orientationElementsRow2Stack.get(),
        orientationElementsRow3Stack.get(), orientationElementsRow4Stack.get()};
    const auto formats = chalkboardRows(brochure->blackboardFormats);
    auto owner = std::dynamic_pointer_cast<SelectFormatDelegate>(shared_from_this());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        for (const Brochures::BlackBoardFormat& format : formats[index]) {
            auto tile = ui::Nib::instantiate<SelectableFormat>("SelectableFormat");
            // Tiles all come from the same interface file, so one that cannot be built ends the
            // whole placement; those already added stay.
            if (!tile)
                return;
            // Distinct names let the console tell the tiles apart.
            tile->setIdentifier("chalkboardFormat" + std::to_string(format.id));
            tile->selectButton->setIdentifier("selectChalkboardFormat" + std::to_string(format.id));
            tile->delegate = owner;
            tile->elementFirstLabel->setText(format.name);
            tile->elementSecondLabel->setText(format.description);
            tile->identifier = format.id;
            tile->imageSelected = format.imageSelected;
            tile->imageUnselected = format.imageUnselected;
            // Called after the identifier, texts and both images are set, so that the tile is
            // complete when its appearance is refreshed.
            tile->updateAppearance();
            rows[index]->addArrangedSubview(tile);
            rows[index]->setHidden(false);
        }
    }
}

// Hides the fields beyond the count. Cases 1 and 2 show nothing themselves: they count on the
// caption and the remaining fields being visible, as loadView leaves them. With 2, only the third
// field is hidden.
void BrochureConfigurationViewController::showFreeTextFields(std::int64_t count)
{
    switch (count) {
    case 0:
        for (const auto& view : freeTextHideableView)
            view->setHidden(true);
        break;
    case 1:
        secondFreeTextField->setHidden(true);
        thirdFreeTextField->setHidden(true);
        break;
    case 2:
        thirdFreeTextField->setHidden(true);
        break;
    case 3:
        for (const auto& view : freeTextHideableView)
            view->setHidden(false);
        break;
    // Counts outside 0 to 3, negative ones included, leave the views as they are.
    default:
        break;
    }
}

// ---- Preview ----

void BrochureConfigurationViewController::previewAction()
{
    // Asks only for some text; whether the code exists is not checked here. The address is built
    // later, in prepareForSegue, from this same field.
    if (poldTextField->text().empty()) {
        ui::AlertPresenter::show(*this, "Atencion", "Has de informar de un código Norvato.", "Ok", std::nullopt, {});
        return;
    }
    performSegue(previewSegueIdentifier, this);
}

void BrochureConfigurationViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != previewSegueIdentifier)
        return;
    // The address is built at this moment, so it carries the code now in the field and the current
    // login. A destination of another type gives null, and nothing is set.
    if (auto* preview = segue.destinationAs<WebPreviewViewController>())
        preview->previewUrl = onlineMenuAddress(networkManager_.networkConfiguration(), poldTextField->text());
}
