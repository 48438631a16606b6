/*
 * Runs the home screen: module buttons, notifications panel, data refresh and upload of stored
 * orders. The refresh is a chain in which each reply starts the next step: login result,
 * catalogue, images, fonts. UpdatingResourcesDidEnd then leads to tryToUploadOrders, which hands a
 * batch to OrderUploadManager. The steps pass their data on through AppSingleton and share one
 * veil with its progress bar and message. Work that ends on another queue returns to the main loop
 * before it touches a view, and holds the controller weakly because the screen may be gone by
 * then.
 */
#include "app/WelcomeViewController.h"

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "app/AppDelegate.h"
#include "app/AppSingleton.h"
#include "app/ButtonsContainerView.h"
#include "app/NotificationsView.h"
#include "common/NotificationNames.h"
#include "models/LoginResult.h"
#include "network/AuthManager.h"
#include "network/NetworkManager.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/services/ImagePrefetcher.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "ui/DismissSegue.h"
#include "ui/Presenters.h"
#include "ui/WelcomeButton.h"

namespace {

// Equal to the duration of the panel's own slide, so it closes at the same pace by its button and
// by a tap outside.
constexpr double panelSlideDuration = 0.5;

// Where each module button leads: the section recorded before the segue, and the module's
// first screen. Modules whose screens are not registered yet open nothing.
struct ModuleRoute {
    // Its raw value is the tag of the module's button, by which routeForTag finds the route.
    ApplicationType type;
    SectionIdentifier section;
    // Has to be one of the segues in moduleEntries; openSection opens nothing for another.
    const char* segue;
};

// The scene behind a segue. Several routes may share one entry: the twelve brochure types all use
// showBrochureSegue.
struct ModuleEntry {
    const char* segue;
    const char* storyboard;
    const char* identifier;
};

// Used twice: the constructor declares a segue for each entry, and openSection checks that the
// entry's scene is registered. A new module needs an entry here and a route in routeForTag.
constexpr ModuleEntry moduleEntries[] = {
    {"showBrochureSegue", "Brochures", "BrochureMenuViewController"},
    {"showPromotionSegue", "Main", "PromotionStyleSelectorViewController"},
    {"showSellingSheetSegue", "Main", "SellingSheetOrderListManagerViewController"},
    {"showTextileSegue", "Textile", "TextileMenuViewController"},
    {"showActivationsSegue", "Main", "ActivationsBrandSelectionViewController"},
};

// The result points into the constant table above, so it stays valid; an unknown segue gives null.
const ModuleEntry* moduleEntry(const std::string& segue)
{
    for (const auto& entry : moduleEntries) {
        if (segue == entry.segue)
            return &entry;
    }
    return nullptr;
}

// Compares the tag with the raw value of each route's type and returns a copy of the first match,
// or nothing for a tag without a route.
std::optional<ModuleRoute> routeForTag(int tag)
{
    using S = SectionIdentifier;
    const auto brochure = [](ApplicationType type, BrochureType kind) {
        return ModuleRoute{type, S::Brochure{kind}, "showBrochureSegue"};
    };
    const ModuleRoute routes[] = {
        brochure(ApplicationType::orderBeer, BrochureType::beer),
        brochure(ApplicationType::orderFlyer, BrochureType::flyer),
        brochure(ApplicationType::orderDrink, BrochureType::beverage),
        brochure(ApplicationType::orderFood, BrochureType::menu),
        brochure(ApplicationType::orderChalkboard, BrochureType::chalkboard),
        brochure(ApplicationType::orderMantel, BrochureType::mantel),
        brochure(ApplicationType::orderVideo, BrochureType::video),
        brochure(ApplicationType::orderWineA4, BrochureType::wineA4),
        brochure(ApplicationType::orderWineDiptychSmall, BrochureType::wineDipticoSmall),
        brochure(ApplicationType::orderWineDiptychBig, BrochureType::wineDipticoBig),
        brochure(ApplicationType::orderWineTriptychSmall, BrochureType::wineTripticoSmall),
        brochure(ApplicationType::orderWineTriptychBig, BrochureType::wineTripticoBig),
        // The two poster tags record each other's poster kind, as the poster module expects.
        {ApplicationType::cartleria, S::Promotion{PromotionType::promotion}, "showPromotionSegue"},
        {ApplicationType::promotion, S::Promotion{PromotionType::carteleria}, "showPromotionSegue"},
        {ApplicationType::hojaVendedora, S::SellingSheet{}, "showSellingSheetSegue"},
        {ApplicationType::textil, S::Textile{ApplicationType::textil}, "showTextileSegue"},
        {ApplicationType::textilWine, S::Textile{ApplicationType::textilWine}, "showTextileSegue"},
        {ApplicationType::activaciones, S::Activations{}, "showActivationsSegue"},
    };
    for (const auto& route : routes) {
        if (rawValue(route.type) == tag)
            return route;
    }
    return std::nullopt;
}

// Asked anew at each use, since the height changes when the device is turned.
double mainScreenHeight()
{
    return ui::Screen::mainBounds().size.height;
}

std::string uploadText(int sent, int total)
{
    return "Enviando pedidos " + std::to_string(sent) + "/" + std::to_string(total);
}

std::string imagesText(int handled, int total)
{
    return "Actualizando imágenes " + std::to_string(handled) + "/" + std::to_string(total);
}

// Two thirds for the login result and the catalogue, the last third for the images. Without
// images to fetch that last third is already done.
float imagesProgress(int handled, int total)
{
    // Also keeps a total of zero out of the division below.
    if (total <= 0)
        return 1.0f;
    // With 5 of 10 images handled this gives 0.667 + 0.5 / 3, about 0.833.
    return 2.0f / 3.0f + (static_cast<float>(handled) / static_cast<float>(total)) / 3.0f;
}

// Files the picture under the resource's own key, not under its address as the notification
// pictures are.
services::ImageResource imageResource(const HashedResource& image)
{
    return services::ImageResource{image.cacheKey, image.downloadURL.absoluteString()};
}

// Every brochure order file of the drafts folder, then of the outbox, in listing order. A file
// that cannot be read as a brochure order is left out; one deleted before its turn is not sent.
std::vector<OrderUploadManager::QueuedOrder> loadStoredBrochureOrders()
{
    std::vector<OrderUploadManager::QueuedOrder> queue;
    const OrderDiskManager& store = OrderDiskManager::shared();
    // The upload manager takes orders from the end of the queue. With drafts A and B and outbox
    // orders C and D, they are sent as D, C, B, A.
    for (const auto folder : {OrderDiskManager::DirectoryName::draft, OrderDiskManager::DirectoryName::outbox}) {
        const auto files = store.listFiles<SaveBrochuresOrder>(folder);
        // A folder that cannot be listed is passed over; the other one still contributes its
        // orders.
        if (!files)
            continue;
        for (const auto& file : *files) {
            // Document and identity come from the same load, so the later check compares with the
            // very file this order was read from.
            auto stored = store.loadWithIdentity<SaveBrochuresOrder>(file.fileName, folder);
            if (!stored) {
                std::clog << "The stored order " << file.fileName << " could not be read; it is not sent" << std::endl;
                continue;
            }
            // Saved afresh under the name since, it is another draft.
            auto stillStored = [&store, fileName = file.fileName, folder, identity = stored->fileIdentity] {
                // Reads the file again at the moment of asking. A deleted file gives no result and
                // a newly saved one another identity, and both answers are false.
                const auto now = store.loadWithIdentity<SaveBrochuresOrder>(fileName, folder);
                return now && now->fileIdentity == identity;
            };
            // The check took its copy of the identity before the document is moved out here.
            queue.push_back({file.fileName, std::move(stored->document), MayLeave(std::move(stillStored))});
        }
    }
    return queue;
}

}

WelcomeViewController::WelcomeViewController()
    : WelcomeViewController(NetworkManager::shared(), AuthManager::shared())
{
}

WelcomeViewController::WelcomeViewController(NetworkManager& networkManager, AuthManager& authManager)
    : networkManager_(networkManager)
    , authManager_(authManager)
{
    // Declared for every module, whether or not its scene is registered; openSection checks that
    // before it performs a segue.
    for (const auto& entry : moduleEntries)
        declareSegue(ui::SegueDeclaration::show(entry.segue, ui::scene(entry.storyboard, entry.identifier)));
    declareSegue(DismissSegue::declaration(dismissWelcomeViewSegue));
    declareSegue(ui::SegueDeclaration::present(showProfileSegue, ui::scene("Main", "ProfileInformationViewController")));
    declareSegue(ui::SegueDeclaration::show(showAllOrdersSegue, ui::scene(AppDelegate::mainStoryboard, AppDelegate::allOrdersIdentifier)));
}

WelcomeViewController::~WelcomeViewController()
{
    // Three of these four handlers hold a plain `this`, so a post after the destructor would call
    // into a dead object if they stayed. An observer added under a new name needs its line here
    // too.
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this, NotificationName::UpdatingResourcesDidEnd);
    center.removeObserver(this, NotificationName::UploadingOrderChangedProgress);
    center.removeObserver(this, NotificationName::NeedToUpdateResources);
    center.removeObserver(this, ui::deviceOrientationDidChangeNotification);
}

std::weak_ptr<WelcomeViewController> WelcomeViewController::weakSelf()
{
    // Works only while a shared_ptr owns the controller, so it cannot be used in the constructor,
    // and the observers are added in viewDidLoad.
    return std::static_pointer_cast<WelcomeViewController>(shared_from_this());
}

void WelcomeViewController::loadView()
{
    ViewController::loadView();
    const ui::Rect bounds = view().bounds();
    // The buttons of the top bar are placed from the right edge with gaps of 10. At a width of
    // 1024 logout spans 884 to 1004, profile 764 to 874, orders 644 to 754 and activations 504 to
    // 634.
    const double width = bounds.size.width;
    const double height = bounds.size.height;

    auto version = view().add<ui::Label>("versionLabel");
    version->setFrame({20, 20, width / 3, 30});
    versionLabel = version;
    auto profile = view().add<ui::Button>("profileButton");
    profile->setTitle("Perfil");
    profile->setFrame({width - 260, 20, 110, 40});
    profile->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { performSegue(showProfileSegue, this); });
    auto allOrders = view().add<ui::Button>("allOrdersButton");
    allOrders->setTitle("Pedidos");
    allOrders->setFrame({width - 380, 20, 110, 40});
    allOrders->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { openAllOrders(); });
    auto logoutButton = view().add<ui::Button>("logoutButton");
    logoutButton->setTitle("Cerrar sesión");
    logoutButton->setFrame({width - 140, 20, 120, 40});
    logoutButton->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { logout(); });

    // Stands outside the grid but carries the same kind of tag and the same action as the module
    // buttons, so openSection treats it like them. It stays hidden until configureWelcomeButtons
    // finds the module granted.
    auto activations = view().add<ui::Button>("openSection" + std::to_string(rawValue(ApplicationType::activaciones)));
    activations->setTitle(std::string(homeTitle(ApplicationType::activaciones)));
    activations->setImage(ui::Image::named(std::string(homeImageName(ApplicationType::activaciones))), ui::ControlState::normal);
    activations->setTag(rawValue(ApplicationType::activaciones));
    activations->setFrame({width - 520, 20, 130, 40});
    activations->setHidden(true);
    activations->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { openSection(sender); });
    activationsButton = activations;

    auto container = view().add<ButtonsContainerView>("buttonsContainer");
    // Leaves 80 free above for the top bar and 80 below.
    container->setFrame({0, 80, width, height - 160});
    buttonsContainer = container;

    // The panel covers the screen; its visible frame is the lower part.
    auto topConstraint = std::make_shared<ui::LayoutConstraint>("notificationViewTopConstraint", 0.0);
    view().addConstraint(topConstraint);
    notificationViewTopConstraint = topConstraint;
    auto panel = view().add<NotificationsView>("notificationsView");
    panel->setFrame({0, 0, width, height});
    auto frame = panel->add<ui::View>("notificationsFrameView");
    // On a screen 1000 high the visible part starts at 600 and is 400 high; the 600 above it
    // belong to the panel and serve as the area to tap for closing.
    frame->setFrame({0, height * 0.6, width, height * 0.4});
    notificationsFrameView = frame;
    notificationsTitleLabel = frame->add<ui::Label>("notificationsTitleLabel");
    panel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer& recognizer) { dismissNotificationsAction(recognizer); }));
    notificationsView = panel;

    // Added last, so that it lies over the buttons and the panel while data is loading.
    auto veil = view().add<ui::View>("progressVeilView");
    veil->setFrame(bounds);
    veil->setHidden(true);
    progressIndicatorView = veil->add<ui::ProgressView>("progressIndicatorView");
    progressMessageLabel = veil->add<ui::Label>("progressMessageLabel");
    progressVeilView = veil;
}

void WelcomeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // loadView builds the panel at the top of the screen. Constraint and frame are moved below it
    // together, or the panel would cover the home screen until the first notifications arrive.
    notificationViewTopConstraint->setConstant(mainScreenHeight());
    notificationsView->placeAt(mainScreenHeight());

    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<WelcomeViewController> weak = weakSelf();
    // Posted from the font download's background queue: the uploads start on the main loop,
    // where the login result and the views live.
    center.addObserver(this, NotificationName::UpdatingResourcesDidEnd, [weak](const foundation::Notification&) {
        dispatch::main().async([weak] {
            if (auto self = weak.lock())
                self->tryToUploadOrders();
        });
    });
    // The handler only queues its work: updateUserInformation moves to the main loop by itself.
    center.addObserver(this, NotificationName::NeedToUpdateResources,
        [this](const foundation::Notification&) { updateUserInformation(); });
    center.addObserver(this, ui::deviceOrientationDidChangeNotification,
        [this](const foundation::Notification&) { keepHiddenPanelBelowScreen(); });

    const AppSingleton& singleton = AppSingleton::shared();
    versionLabel->setText("v " + singleton.version + "." + singleton.compilation);
}

void WelcomeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // While the home screen shows, no module is the current one; openSection sets the section
    // again.
    AppSingleton::shared().actualSection.reset();
    // Stays set until a catalogue has arrived, so after a failed refresh the next appearance tries
    // again.
    if (downloadApplicationInformation) {
        progressMessageLabel->setText("Actualizando información");
        refreshApplicationInformation();
    }
    configureWelcomeButtons();
    // The refresh above has only queued its work on the main loop. This line therefore runs first,
    // and the queued block raises the veil afterwards; without a refresh the veil stays down.
    progressVeilView->setHidden(true);
}

void WelcomeViewController::viewWillLayoutSubviews()
{
    BaseViewController::viewWillLayoutSubviews();
    keepHiddenPanelBelowScreen();
}

void WelcomeViewController::keepHiddenPanelBelowScreen()
{
    // A constant of 0.0 means the panel is in view and must not be moved. The exact comparison
    // holds because the value is assigned as a literal and not calculated.
    if (!notificationViewTopConstraint || notificationViewTopConstraint->constant() == 0.0)
        return;
    // A panel hidden at 768 would, after a turn to a height of 1024, reach 256 into the screen;
    // the constant has to follow the new height.
    notificationViewTopConstraint->setConstant(mainScreenHeight());
    notificationsView->placeAt(mainScreenHeight());
}

// ---- Module buttons ----

void WelcomeViewController::configureWelcomeButtons()
{
    // Builds the list from nothing each time, on every appearance and after each new login result.
    // Without a login result the grid is empty.
    welcomeButtons.clear();
    const auto& loginResult = AppSingleton::shared().loginResult;
    const std::vector<ApplicationType> enabled = loginResult ? homeScreenButtons(*loginResult) : std::vector<ApplicationType>{};
    for (const ApplicationType type : enabled) {
        auto welcome = ui::Nib::instantiate<WelcomeButton>(WelcomeButton::nibName);
        if (!welcome) {
            std::clog << "The interface file " << WelcomeButton::nibName << " is missing" << std::endl;
            // The same interface file serves every button, so the remaining types are not tried
            // either.
            break;
        }
        welcome->label->setText(std::string(homeTitle(type)));
        welcome->button->setImage(ui::Image::named(std::string(homeImageName(type))), ui::ControlState::normal);
        // The tag is all that openSection gets to know of the module, so it has to be the raw
        // value of the type.
        welcome->button->setTag(rawValue(type));
        // Distinct names let the console tell the module buttons apart.
        welcome->setIdentifier("welcomeButton" + std::to_string(rawValue(type)));
        welcome->button->setIdentifier("openSection" + std::to_string(rawValue(type)));
        welcome->button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { openSection(sender); });
        welcomeButtons.push_back(std::move(welcome));
    }
    // The container gets its own copy of the list, while the button views themselves are shared.
    // The list has to be handed over after each rebuild.
    buttonsContainer->welcomeButtons = welcomeButtons;
    // The grid follows the new list at once: a withdrawn module must not stay on screen.
    buttonsContainer->layoutIfNeeded();
    // Follows a flag of its own in the login result and not the list of grid buttons; an absent
    // flag counts as not granted.
    activationsButton->setHidden(!(loginResult && loginResult->showActivations.value_or(false)));
}

void WelcomeViewController::openSection(ui::Control& sender)
{
    const std::optional<ModuleRoute> route = routeForTag(sender.tag());
    if (!route)
        return;
    const ModuleEntry* entry = moduleEntry(route->segue);
    // Checked before anything is recorded, so a module that cannot open leaves the current section
    // and type untouched.
    if (!entry || !ui::Storyboard(entry->storyboard).hasScene(entry->identifier)) {
        std::clog << "The module \"" << homeTitle(route->type) << "\" cannot be opened yet" << std::endl;
        return;
    }
    AppSingleton& singleton = AppSingleton::shared();
    // Section and type are set before the segue, so that the screen it creates can already read
    // them.
    singleton.actualSection = route->section;
    singleton.actualApplicationType = route->type;
    performSegue(route->segue, this);
}

void WelcomeViewController::openAllOrders()
{
    if (!ui::Storyboard(AppDelegate::mainStoryboard).hasScene(AppDelegate::allOrdersIdentifier)) {
        std::clog << "The orders screen cannot be opened yet" << std::endl;
        return;
    }
    performSegue(showAllOrdersSegue, this);
}

void WelcomeViewController::logout()
{
    std::weak_ptr<WelcomeViewController> weak = weakSelf();
    showAlert(*this, "Atención", "¿Desea cerrar sesión?", "No", "Sí", [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Without remembered credentials there is no account to clear.
        if (auto stored = self->authManager_.loadCredentials())
            self->authManager_.clearCredentials(stored->first);
        // The token goes whether or not credentials were remembered, so the session ends in both
        // cases.
        self->networkManager_.clearAccessToken();
        if (AppDelegate* delegate = AppDelegate::current())
            delegate->logout();
        // The local `self` keeps the controller alive until the segue call returns, even if the
        // dismissal drops its last other owner.
        self->performSegue(dismissWelcomeViewSegue, self.get());
    });
}

// ---- Notifications panel ----

void WelcomeViewController::updateNotifications()
{
    const auto& loginResult = AppSingleton::shared().loginResult;
    std::vector<UserNotification> notifications;
    if (loginResult && loginResult->notifications)
        notifications = *loginResult->notifications;
    // Counted before the list is moved away, since the moved-from vector no longer says how many
    // there were.
    const std::size_t count = notifications.size();
    // The new list has to be in place before reloadData, as the table asks the panel for its rows.
    notificationsView->notificationsList = std::move(notifications);
    notificationsView->tableView->reloadData();
    // Handed over before showNotifications, which does nothing without the constraint.
    notificationsView->notificationViewTopConstraint = notificationViewTopConstraint.lock();
    // With no notifications the argument is true and the panel slides out; with one or more it
    // slides into view.
    notificationsView->showNotifications(count == 0);
    notificationsTitleLabel->setText("Notificaciones (" + std::to_string(count) + ")");
}

void WelcomeViewController::dismissNotificationsAction(ui::GestureRecognizer& recognizer)
{
    // The frame view is a direct child of the panel, so its frame and this point use the same
    // coordinates. A tap inside the frame is left alone.
    const ui::Point location = recognizer.locationInView(notificationsView.get());
    if (notificationsFrameView->frame().contains(location))
        return;
    // Works on this controller's own constraint, so it does not depend on updateNotifications
    // having passed it to the panel. Constraint and frame change together, as in the panel's own
    // slide.
    ui::View::animate(panelSlideDuration, 0, 0, [this] {
        notificationViewTopConstraint->setConstant(mainScreenHeight());
        notificationsView->placeAt(mainScreenHeight());
    });
}

// ---- Resource refresh ----

void WelcomeViewController::updateUserInformation()
{
    // Queued, so that the views are touched on the main loop whatever thread posted the
    // notification.
    dispatch::main().async([weak = weakSelf()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->progressVeilView->setHidden(false);
        self->progressMessageLabel->setText("Actualizando información");
        self->progressIndicatorView->setProgress(0.0f);
        self->networkManager_.getUserInformation(
            [weak](const LoginResult& result) {
                auto self = weak.lock();
                if (!self)
                    return;
                // The bar goes from 0 to 1/3 with the login result, to 2/3 with the catalogue and
                // to 1 with the images. A refresh started by viewWillAppear skips this first step.
                self->progressIndicatorView->setProgress(1.0f / 3.0f);
                // Stored before the buttons are configured, because they are read from it. A new
                // result also replaces the sendOrderInformation flag that tryToUploadOrders uses
                // up.
                AppSingleton::shared().loginResult = result;
                self->configureWelcomeButtons();
                self->refreshApplicationInformation();
            },
            [weak](const NetworkError& error, const ServerMessages& messages) {
                // The chain ends here on failure: the old login result stays and the catalogue is
                // not requested.
                if (auto self = weak.lock())
                    handleServerError(*self, self->progressVeilView.lock(), error, messages, true, "Error de conexión con el servidor.");
            });
    });
}

void WelcomeViewController::refreshApplicationInformation()
{
    dispatch::main().async([weak = weakSelf()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->progressVeilView->setHidden(false);
        self->progressMessageLabel->setText("Actualizando información");
        self->networkManager_.getApplicationInformation(
            [weak](const ApplicationInformation& information) {
                auto self = weak.lock();
                if (!self)
                    return;
                // The notifications come from the login result, not from the catalogue, but are
                // shown only once the catalogue request has succeeded.
                self->updateNotifications();
                // Has to be stored before prefetchImages, which reads the catalogue back from
                // AppSingleton.
                AppSingleton::shared().applicationInformation = information;
                self->downloadApplicationInformation = false;
                self->prefetchImages();
            },
            [weak](const NetworkError&, const ServerMessages& messages) {
                auto self = weak.lock();
                if (!self)
                    return;
                // The only way on is back to the login screen; the veil stays behind the alert.
                ui::AlertPresenter::show(*self, "Error de conexión con el servidor.", joinedMessages(messages), "Volver",
                    std::nullopt, {}, [](ui::AlertController& alert, const ui::AlertAction&, int index) {
                        if (index != alert.cancelButtonIndex())
                            return;
                        if (AppDelegate* delegate = AppDelegate::current())
                            delegate->showScreen(AppDelegate::loginNavigation);
                    });
            });
    });
}

void WelcomeViewController::prefetchImages()
{
    std::vector<services::ImageResource> duringRefresh;
    std::vector<services::ImageResource> afterwards;
    std::vector<Textile::Typography> typographies;
    if (const auto& information = AppSingleton::shared().applicationInformation) {
        for (const HashedResource& image : information->images) {
            // Images of type 1 count towards the progress shown, those of type 2 load without
            // being reported, and those of other types are not fetched ahead.
            if (image.downloadType == 1)
                duringRefresh.push_back(imageResource(image));
            else if (image.downloadType == 2)
                afterwards.push_back(imageResource(image));
        }
        if (information->textile)
            typographies = information->textile->typographies;
    }
    // Taken before the list is moved into the prefetcher.
    const int total = static_cast<int>(duringRefresh.size());
    progressIndicatorView->setProgress(2.0f / 3.0f);
    progressMessageLabel->setText(imagesText(0, total));

    std::weak_ptr<WelcomeViewController> weak = weakSelf();
    // The completion captures the client instead of the controller, so the fonts are fetched even
    // if the screen has gone. The client has to outlive the download.
    NetworkManager* client = &networkManager_;
    services::ImagePrefetcher refreshImages(
        std::move(duringRefresh),
        [weak, total](const auto& skipped, const auto& failed, const auto& completed) {
            // Skipped and failed images count as handled too, so the bar reaches its end in spite
            // of failures: 4 skipped, 1 failed and 5 completed make 10 of 10.
            const int handled = static_cast<int>(skipped.size() + failed.size() + completed.size());
            dispatch::main().async([weak, handled, total] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->progressIndicatorView->setProgress(imagesProgress(handled, total));
                self->progressMessageLabel->setText(imagesText(handled, total));
            });
        },
        // The fonts follow even when no image was to be fetched.
        [client, typographies](const auto&, const auto&, const auto&) { client->downloadFonts(typographies); });
    refreshImages.maxConcurrentDownloads = 5;
    refreshImages.start();

    // Starts right after the first prefetcher without waiting for it; neither the veil nor the
    // fonts depend on it.
    services::ImagePrefetcher backgroundImages(std::move(afterwards));
    backgroundImages.maxConcurrentDownloads = 5;
    backgroundImages.start();
}

// ---- Upload of stored orders ----

void WelcomeViewController::tryToUploadOrders()
{
    auto& loginResult = AppSingleton::shared().loginResult;
    // Read before the flag is cleared below. An absent login result or flag counts as not granted.
    const bool granted = loginResult && loginResult->sendOrderInformation.value_or(false);
    // One batch per login result, whether or not it could run.
    if (loginResult)
        loginResult->sendOrderInformation = false;
    if (!NetworkManager::isConnectedToNetwork()) {
        // No batch is started here, so nothing else would lower the veil.
        progressVeilView->setHidden(true);
        return;
    }
    if (!granted) {
        // An empty batch goes the same way as a full one: it replaces the previous manager, and
        // its group, which no request enters, lowers the veil.
        startUploadBatch({});
        return;
    }
    // The files are read off the main loop; the batch starts back on it.
    dispatch::global().async([weak = weakSelf()] {
        auto queue = loadStoredBrochureOrders();
        // Being mutable lets the block move its captured queue on; in a constant block std::move
        // would end in a copy.
        dispatch::main().async([weak, queue = std::move(queue)]() mutable {
            if (auto self = weak.lock())
                self->startUploadBatch(std::move(queue));
        });
    });
}

void WelcomeViewController::startUploadBatch(std::vector<OrderUploadManager::QueuedOrder> orders)
{
    auto group = std::make_shared<dispatch::Group>();
    uploadDispatchGroup = group;
    startOrdersUpload(std::move(orders), group);
    // Each started request has entered the group by now and ends later on the main loop, so an
    // empty group here means nothing was sent.
    group->notify(dispatch::main(), [weak = weakSelf()] {
        if (auto self = weak.lock())
            self->progressVeilView->setHidden(true);
    });
}

void WelcomeViewController::startOrdersUpload(std::vector<OrderUploadManager::QueuedOrder> orders,
    const std::shared_ptr<dispatch::Group>& group)
{
    // Counted before the orders are moved into the manager.
    const int total = static_cast<int>(orders.size());
    // Queued before the first order is sent, so it runs ahead of the progress blocks queued later
    // and does not overwrite them with 0.
    dispatch::main().async([weak = weakSelf(), total] {
        auto self = weak.lock();
        if (!self)
            return;
        self->progressIndicatorView->setProgress(0.0f);
        self->progressMessageLabel->setText(uploadText(0, total));
    });
    // Replacing the previous manager releases it, and its destructor ends its observation of
    // UploadOrder, so the post below is meant for the new one alone.
    uploadManager = std::make_shared<OrderUploadManager>(std::move(orders), group, networkManager_);
    auto& center = foundation::NotificationCenter::defaultCenter();
    // An earlier batch may have left its handler registered; without the removal each progress
    // would be handled twice.
    center.removeObserver(this, NotificationName::UploadingOrderChangedProgress);
    center.addObserver(this, NotificationName::UploadingOrderChangedProgress,
        [this](const foundation::Notification& notification) { updateOrderSendingProgress(notification); });
    // Comes last, because the manager and the progress handler must both be observing before the
    // first order starts.
    center.post(NotificationName::UploadOrder);
}

void WelcomeViewController::updateOrderSendingProgress(const foundation::Notification& notification)
{
    // The pointer form of any_cast gives null for an object of another type instead of throwing.
    // The type has to match exactly the pair of ints that OrderUploadManager posts.
    const auto* progress = std::any_cast<std::pair<int, int>>(&notification.object);
    if (!progress)
        return;
    // The two numbers are copied, as the pointer into the notification may not outlast this call.
    dispatch::main().async([weak = weakSelf(), sent = progress->first, total = progress->second] {
        auto self = weak.lock();
        if (!self)
            return;
        self->progressMessageLabel->setText(uploadText(sent, total));
        // A total of 0 leaves the bar alone instead of dividing by zero; 2 of 3 gives 0.667.
        if (total > 0)
            self->progressIndicatorView->setProgress(static_cast<float>(sent) / static_cast<float>(total));
    });
}
