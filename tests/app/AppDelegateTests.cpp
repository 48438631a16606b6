/*
 * Drives the application delegate through launch, root changes, background and foreground, logout,
 * incoming links, notification taps and the orientation lock. A test first arranges documents,
 * preferences, credentials, network state and server replies, then launches, because the first
 * screen is chosen from them at that moment. After that it acts through the shared Application or
 * the delegate and compares what the fixture recorded: screens made, notifications posted,
 * background-sync hooks called. Much of the state lives in process-wide objects, so set-up and
 * tear-down have to bracket each test.
 */
#include "app/AppDelegate.h"

#include <csignal>
#include <filesystem>
#include <fstream>

#include "app/LoginServerFixture.h"
#include "brochure/BrochureIntermediateData.h"
#include "orders/sendstates/OrderSendStates.h"
#include "common/NotificationNames.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/ImageCache.h"
#include "ui/PDFCacheManager.h"

namespace {

constexpr const char* mainNavigation = AppDelegate::mainNavigationIdentifier;
constexpr const char* loginNavigation = AppDelegate::loginNavigationIdentifier;
constexpr const char* launchScreen = AppDelegate::launchIdentifier;
constexpr const char* allOrders = AppDelegate::allOrdersIdentifier;
constexpr const char* loadIntoInitialViewController = AuthManager::loadIntoInitialViewControllerKey;

std::string fixture(const std::string& name) { return testsupport::readFile(testsupport::fixturePath("models/" + name)); }

void writeDocument(std::string_view name, const std::string& contents)
{
    // An ofstream does not create missing folders, and a failed open here would pass silently, so
    // the folder is made first.
    std::filesystem::create_directories(foundation::documentsDirectory());
    std::ofstream(foundation::documentsDirectory() / name, std::ios::binary) << contents;
}

bool documentExists(std::string_view name) { return std::filesystem::exists(foundation::documentsDirectory() / name); }

// Records the delegate's visible effects. The scene factories, the notification observers and the
// sync hooks all capture this object, so none of them may run after it is destroyed.
class AppDelegateTest : public apptest::LoginServerTest {
protected:
    void SetUp() override
    {
        LoginServerTest::SetUp();
        // Plain screens stand for the ones each identifier names; `shown` lists what was made.
        const std::pair<const char*, const char*> scenes[] = {
            {AppDelegate::mainStoryboard, mainNavigation},
            {AppDelegate::mainStoryboard, loginNavigation},
            {AppDelegate::launchStoryboard, launchScreen},
            {AppDelegate::mainStoryboard, allOrders},
        };
        for (const auto& [storyboard, identifier] : scenes) {
            // Each factory keeps its own copy of the name, since it runs long after this loop has
            // ended.
            std::string name = identifier;
            ui::Storyboard::registerScene(storyboard, identifier, [this, name] {
                // Recorded when the screen is made, not when it becomes the root, so the order of
                // `shown` is the order of creation.
                shown.push_back(name);
                return std::make_shared<ui::ViewController>();
            });
        }
        // The fixture's address identifies the observer, which lets TearDown remove all three
        // registrations with one call.
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const char* name : {NotificationName::NeedToUpdateResources, NotificationName::ReloadOrders, NotificationName::URLSchemeOpened})
            center.addObserver(this, name, [this](const foundation::Notification& notification) { ++posted[notification.name]; });
    }

    void TearDown() override
    {
        // The handlers write to `posted`; left registered, they would touch a destroyed fixture at
        // the next post.
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        // The device is shared by the whole process, and the orientation test leaves it in
        // landscape.
        ui::Device::current().setOrientation(ui::InterfaceOrientation::portrait);
        LoginServerTest::TearDown();
    }

    // Builds a delegate without launching it, for tests that set up the window themselves.
    std::shared_ptr<AppDelegate> makeDelegate()
    {
        // The third hook looks up `resumeSync` when it is called, not when the delegate is built,
        // so a test may assign it at any time before the hook runs.
        return std::make_shared<AppDelegate>(manager, auth,
            AppDelegate::BackgroundSync{[this] { ++tasksRegistered; }, [this] { ++syncsScheduled; }, [this] { resumeSync(); }});
    }

    // The preparations have to be complete before this call; a file or preference written
    // afterwards has no part in the choice of the first screen.
    std::shared_ptr<AppDelegate> launch()
    {
        auto delegate = makeDelegate();
        ui::Application::shared().launch(delegate);
        return delegate;
    }

    // Both stored files, from the fixtures (user 4711).
    static void storeSession(bool login = true, bool catalogue = true)
    {
        // A false flag only skips the write. It does not delete a file that is already there.
        if (login)
            writeDocument(loginResultFileName, fixture("login.json"));
        if (catalogue)
            writeDocument(applicationInformationFileName, fixture("catalogue.json"));
    }

    // Remembered credentials and "open directly next time", with the network reachable or not.
    void rememberedSession(bool online)
    {
        remember("ana@bar.es", "stored-password", "stored-token");
        setPreference(loadIntoInitialViewController, true);
        net::setForcedOffline(!online);
    }

    static std::string rootIdentifier(const AppDelegate& delegate)
    {
        auto* root = delegate.window ? delegate.window->rootViewController() : nullptr;
        return root ? root->storyboardIdentifier() : "<none>";
    }

    std::vector<std::string> shown;
    // Reading a name that was never posted yields 0, because operator[] inserts a zero count. That
    // is why tests can compare without looking the name up first.
    std::map<std::string, int> posted;
    int tasksRegistered = 0;
    int syncsScheduled = 0;
    // Does nothing by default but is never empty: calling an empty std::function would throw
    // during launch.
    std::function<void()> resumeSync = [] {};
};

// ---- The first screen ----

enum class Stored { nothing, login, accountOnly };   // accountOnly: as "Cerrar sesión" leaves it

// One row of the start-up table: the fields up to `loginStatus` are the conditions, the rest the
// expected outcome. Rows are filled by position and several neighbours are bools, so reordering
// fields would still compile while changing what the rows mean.
struct StartupCase {
    // Becomes part of the test's name, so it has to be unique and consist of letters, digits or
    // underscores.
    const char* name;
    bool preference;
    Stored credentials;
    bool online;
    // When set, an online start opens the stored session without sending a login.
    bool developmentSwitch;
    bool loginFile;
    bool catalogueFile;
    int loginStatus;   // the server's answer to the re-login
    // Expected screens in order of creation. The last one is also the expected root, so the list
    // must not be empty.
    std::vector<std::string> shown;
    // How many login requests the server should have received, which also shows that a refused one
    // is not repeated.
    std::size_t logins;
    // Turned off where a login is impossible for lack of a usable password, but kept on when the
    // files are missing or the server refuses.
    bool preferenceAfter;
    // Doubles as the mark of an accepted re-login: the checks on the account and on the login
    // result branch on it.
    int needToUpdateResources;
};

class StartupTest : public AppDelegateTest, public testing::WithParamInterface<StartupCase> { };

// Sets up one row, launches, waits for the queue to settle and then checks screens, preference,
// notifications, requests, token and restored data.
TEST_P(StartupTest, ChoosesTheFirstScreen)
{
    const StartupCase& c = GetParam();
    storeSession(c.loginFile, c.catalogueFile);
    if (c.credentials == Stored::login)
        remember("ana@bar.es", "stored-password", "stored-token");
    if (c.credentials == Stored::accountOnly) {
        // The account is remembered in full first and then cleared, so the state comes from the
        // same call that clears credentials elsewhere, not from a hand-made imitation.
        remember("ana@bar.es", "stored-password", "stored-token");
        auth.clearCredentials("ana@bar.es");
    }
    setPreference(loadIntoInitialViewController, c.preference);
    setPreference(AppDelegate::needToDownloadServerInformationWhenOnlineKey, c.developmentSwitch);
    net::setForcedOffline(!c.online);
    // Set before the launch, since the re-login may be sent during it. Rows that expect no login
    // still have an answer ready, so an unwanted request shows up in the count and not as a
    // connection failure.
    server.reply("POST", apptest::loginPath, c.loginStatus,
        c.loginStatus == 200 ? apptest::loginReply("fresh-token", 99) : R"({"msg":"Credenciales incorrectas"})");

    auto delegate = launch();
    // Waiting for the expected number of screens covers the server's round trip. The idle run that
    // follows gives surplus screens or notifications time to appear and break the exact
    // comparisons.
    ASSERT_TRUE(dispatch::runUntil([&] { return shown.size() >= c.shown.size(); }));
    dispatch::runUntilIdle();

    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(rootIdentifier(*delegate), c.shown.back());
    EXPECT_EQ(preference(loadIntoInitialViewController), c.preferenceAfter);
    EXPECT_EQ(posted[NotificationName::NeedToUpdateResources], c.needToUpdateResources);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty history.
    EXPECT_TRUE(ui::AlertController::history().empty()) << ui::AlertController::history().front();

    const auto logins = loginsReceived();
    ASSERT_EQ(logins.size(), c.logins);
    if (!logins.empty()) {
        EXPECT_EQ(field(logins[0], "login"), "ana@bar.es");
        EXPECT_EQ(field(logins[0], "password"), "stored-password");
        // The re-login uses the password alone, even though a token is stored as well.
        EXPECT_FALSE(has(logins[0], "token"));
    }
    // Both conditions matter: in the PreferenceOff row the credentials are stored, yet no token is
    // taken from them.
    if (c.preference && c.credentials == Stored::login) {
        // The stored token is the bearer token, before and after a re-login, accepted or not.
        EXPECT_EQ(manager.accessToken(), "stored-token");
        // The account the server named once it logged in again, the keychain's login until then.
        EXPECT_EQ(manager.accessTokenAccount(),
            ServerAccount("ana@bar.es", c.needToUpdateResources ? std::optional<std::int64_t>(99) : std::nullopt));
    } else {
        EXPECT_FALSE(manager.hasAccessToken());
    }
    const auto& loginResult = AppSingleton::shared().loginResult;
    // The stored file holds user 4711 and the server answers with 99, so 99 proves that the fresh
    // answer replaced the file's content.
    if (c.needToUpdateResources) {
        ASSERT_TRUE(loginResult);
        EXPECT_EQ(loginResult->userIdentifier, 99);
        EXPECT_TRUE(AppSingleton::shared().applicationInformation);
    }
}

// Example: ReloginAccepted has the preference on, full credentials, network, no switch and both
// files. The launch screen appears while the one login runs, status 200 leads to the main screen,
// the preference stays on and one update notification is posted. With 401 or 500 the same row
// still reaches the main screen, but through the files and without the notification; with no files
// it ends at the login screen.
INSTANTIATE_TEST_SUITE_P(AppDelegate, StartupTest,
    testing::Values(
        StartupCase{"PreferenceOff", false, Stored::login, true, false, true, true, 200, {loginNavigation}, 0, false, 0},
        StartupCase{"NoCredentials", true, Stored::nothing, true, false, true, true, 200, {loginNavigation}, 0, false, 0},
        // Logged out, then logged in by the link, which keeps no password: nothing to log in with.
        StartupCase{"AccountWithoutPassword", true, Stored::accountOnly, true, false, true, true, 200, {loginNavigation}, 0, false, 0},
        StartupCase{"AccountWithoutPasswordOffline", true, Stored::accountOnly, false, false, true, true, 200, {loginNavigation}, 0, false, 0},
        StartupCase{"OfflineWithBothFiles", true, Stored::login, false, false, true, true, 200, {mainNavigation}, 0, true, 0},
        StartupCase{"OfflineWithoutCatalogue", true, Stored::login, false, false, true, false, 200, {loginNavigation}, 0, true, 0},
        StartupCase{"DevelopmentSwitchSkipsTheRelogin", true, Stored::login, true, true, true, true, 200, {launchScreen, mainNavigation}, 0, true, 0},
        StartupCase{"ReloginAccepted", true, Stored::login, true, false, true, true, 200, {launchScreen, mainNavigation}, 1, true, 1},
        // A refused re-login (a password changed since) opens the stored session as any failure does,
        // without a word.
        StartupCase{"ReloginRefusedWithBothFiles", true, Stored::login, true, false, true, true, 401, {launchScreen, mainNavigation}, 1, true, 0},
        StartupCase{"ReloginRefusedWithoutFiles", true, Stored::login, true, false, false, false, 401, {launchScreen, loginNavigation}, 1, true, 0},
        StartupCase{"ReloginFailedWithBothFiles", true, Stored::login, true, false, true, true, 500, {launchScreen, mainNavigation}, 1, true, 0}),
    [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

// Writes that the end of the process cut short leave temporary files; the start-up sweeps every
// folder the application writes, and from then on a write past the file size limit fails.
TEST_F(AppDelegateTest, LaunchSweepsAbandonedTemporaryFilesAndSurvivesTheFileSizeLimit)
{
    // Two forms of name, one bare and one with a document's name in front. Both begin with a dot
    // and end in .tmp.
    const std::string abandoned = ".0123456789abcdef.tmp";
    const std::string earlier = ".QZLOGINRESULT.fedcba9876543210.tmp";
    std::vector<std::filesystem::path> folders {foundation::deviceHome(), foundation::documentsDirectory(), NetworkManager::fontsDirectory(),
        services::ImageCache::shared().diskCacheDirectory(), foundation::cachesDirectory() / PDFCacheManager::defaultCacheFolder};
    // The order manager supplies its own folders, so one added there is covered here without
    // changing the test.
    for (const auto& folder : OrderDiskManager::shared().documentFolders())
        folders.push_back(folder);
    for (const auto& folder : folders) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / abandoned) << "{\"half";
        std::ofstream(folder / earlier) << "{\"half";
    }
    // A real document beside the leftovers, to show that the sweep spares it.
    storeSession();

    launch();
    for (const auto& folder : folders) {
        EXPECT_FALSE(std::filesystem::exists(folder / abandoned)) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder / earlier)) << folder;
    }
    EXPECT_TRUE(documentExists(loginResultFileName));
    struct sigaction fileSizeLimit { };
    // With a null new action, sigaction only reads the current setting and changes nothing.
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &fileSizeLimit), 0);
    // The default action of SIGXFSZ ends the process. Ignored, the oversized write returns an
    // error that the program can handle.
    EXPECT_EQ(fileSizeLimit.sa_handler, SIG_IGN);
}

// A drink-menu autosave written before order keys marked its unanswered send in itself: the start
// hands the mark to the send states under the key the menu restored from it takes, so that its
// send asks.
TEST_F(AppDelegateTest, LaunchHandsAnEarlierAutosavesUnansweredSendOver)
{
    SaveBrochuresOrder autosaved;
    autosaved.menu.customer.name = "Taberna del Puerto";
    std::string text = *makeJSONEncoder().encode(autosaved);
    // The insertion below goes just before the last character, which is right only if that
    // character closes the object. For example, {"a":1} becomes {"a":1,"device":{...}}.
    ASSERT_EQ(text.back(), '}');
    text.insert(text.size() - 1, R"(,"device":{"unanswered_send":"13-12-2024 10:15:00"})");
    writeDocument(temporalBrochureFileName, text);
    // The session is stored too, so the launch finds a complete set of documents beside the
    // autosave.
    storeSession();

    launch();
    BrochureIntermediateData restored;
    // Decoded from the same text the launch read, so that both arrive at the same order key. A
    // different key would find no state.
    restored.load(*makeJSONDecoder().decode<SaveBrochuresOrder>(text));
    // The text is day-month-year: 13-12-2024 10:15:00 becomes 2024, 12, 13, 10, 15, 0.
    const json::Date marked{2024, 12, 13, 10, 15, 0};
    EXPECT_EQ(OrderSendStates::shared().stateOf(restored.orderIdentity.key).state,
        (SendState{SendQuestion::noReply, marked, marked, {}, false, std::nullopt}));
}

// ---- Root replacement and windows ----

TEST_F(AppDelegateTest, RootReplacementFadesTheOldScreenOutOverTheNewOne)
{
    // Not launched, so no start-up screen has been made the root before the first replacement.
    auto delegate = makeDelegate();
    delegate->window = std::make_shared<ui::Window>();
    delegate->window->makeKeyAndVisible();

    auto first = std::make_shared<ui::ViewController>();
    delegate->setRootViewController(first);
    EXPECT_EQ(delegate->window->rootViewController(), first.get());
    // The first root has no old screen to fade out, so no animation may be recorded.
    EXPECT_EQ(ui::AnimationLog::last(), nullptr);

    auto second = std::make_shared<ui::ViewController>();
    delegate->setRootViewController(second);
    EXPECT_EQ(delegate->window->rootViewController(), second.get());
    const ui::AnimationRecord* fade = ui::AnimationLog::last();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration, 1.0);
    EXPECT_EQ(fade->delay, 0.0);
    EXPECT_EQ(fade->options, 0u);
    const ui::AnimatedChange* alpha = fade->find("alpha");
    const ui::AnimatedChange* transform = fade->find("transform");
    ASSERT_TRUE(alpha && transform);
    // Alpha 0 and scale 1.5 together: the old picture grows by half while it disappears.
    EXPECT_EQ(std::get<double>(alpha->value), 0.0);
    EXPECT_EQ(std::get<ui::Transform>(transform->value), ui::Transform::scale(1.5, 1.5, 1.5));
    // The snapshot leaves the new screen when the fade ends.
    EXPECT_TRUE(second->view().subviews().empty());
}

TEST_F(AppDelegateTest, ShowScreenPutsTheScreenIntoANewKeyWindow)
{
    auto delegate = launch();
    // Holding the old window keeps it alive, so the new one cannot reuse its address and the
    // comparison below means something.
    std::shared_ptr<ui::Window> previous = delegate->window;

    auto screen = delegate->showScreen(AppDelegate::allOrders);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->storyboardIdentifier(), allOrders);
    EXPECT_NE(delegate->window, previous);
    EXPECT_TRUE(delegate->window->isKeyWindow());
    EXPECT_EQ(delegate->window->rootViewController(), screen.get());

    // A screen the storyboard lacks leaves the window alone.
    ui::Storyboard::removeAllScenes();
    std::shared_ptr<ui::Window> current = delegate->window;
    // Null is the failure answer, and it has to come before the window is replaced; otherwise the
    // user would be left with an empty one.
    EXPECT_EQ(delegate->showScreen(AppDelegate::mainNavigation), nullptr);
    EXPECT_EQ(delegate->window, current);
}

// ---- Lifecycle ----

TEST_F(AppDelegateTest, BackgroundAndTerminationSaveTheSession)
{
    auto delegate = launch();
    EXPECT_FALSE(documentExists(loginResultFileName));
    AppSingleton& singleton = AppSingleton::shared();
    // The session goes straight into memory with no file behind it, so files found later can only
    // come from the save.
    singleton.loginResult = makeJSONDecoder().decode<LoginResult>(fixture("login.json")).value();
    singleton.applicationInformation = makeJSONDecoder().decode<ApplicationInformation>(fixture("catalogue.json")).value();

    auto& scheduler = services::BackgroundTaskScheduler::shared();
    // A pending request for a foreign task makes it visible that going to the background clears
    // the scheduler's list.
    ASSERT_TRUE(scheduler.registerForTaskWithIdentifier("other", [](std::shared_ptr<services::BackgroundTask>) {}));
    services::BackgroundTaskRequest request;
    request.identifier = "other";
    // False is the good outcome here; the test goes on only if the request was taken.
    ASSERT_FALSE(scheduler.submit(request));

    ui::Application::shared().enterBackground();
    EXPECT_TRUE(documentExists(loginResultFileName));
    EXPECT_TRUE(documentExists(applicationInformationFileName));
    EXPECT_TRUE(scheduler.pendingTaskRequests().empty());
    // The schedule hook in this fixture merely counts, so it submits nothing and the pending list
    // stays empty.
    EXPECT_EQ(syncsScheduled, 1);
    EXPECT_EQ(loadDocumentsJSON<LoginResult>(loginResultFileName)->userIdentifier, 4711);

    // With the whole folder gone, termination has to make it again before it can save.
    std::filesystem::remove_all(foundation::documentsDirectory());
    ui::Application::shared().terminate();
    EXPECT_TRUE(documentExists(loginResultFileName));
    EXPECT_TRUE(documentExists(applicationInformationFileName));
    // Still 1: termination saves the session but does not schedule another sync.
    EXPECT_EQ(syncsScheduled, 1);
}

TEST_F(AppDelegateTest, BackgroundBeforeAnyLoginLeavesNoFile)
{
    launch();
    ui::Application::shared().enterBackground();
    // With nothing in memory no file is written, so a later start cannot mistake an empty session
    // for a stored one.
    EXPECT_FALSE(documentExists(loginResultFileName));
    EXPECT_FALSE(documentExists(applicationInformationFileName));
}

TEST_F(AppDelegateTest, ForegroundReturnsToTheLoginScreenOnlyWithoutAStoredSession)
{
    storeSession();
    // Offline, so the launch opens the stored session directly and makes the main screen alone,
    // without a launch screen before it.
    rememberedSession(false);
    auto delegate = launch();
    ASSERT_EQ(rootIdentifier(*delegate), mainNavigation);

    ui::Application::shared().enterBackground();
    ui::Application::shared().enterForeground();
    // Nothing was added to the list: with the login file in place the current screen is kept.
    EXPECT_EQ(shown, std::vector<std::string>{mainNavigation});

    ui::Application::shared().enterBackground();
    // Removed after entering the background, because that step saves the session and would write
    // the file again.
    std::filesystem::remove(foundation::documentsDirectory() / loginResultFileName);
    // Cleared so that the fade found below belongs to this return to the foreground.
    ui::AnimationLog::clear();
    ui::Application::shared().enterForeground();
    EXPECT_EQ(rootIdentifier(*delegate), loginNavigation);
    ASSERT_NE(ui::AnimationLog::last(), nullptr);
    EXPECT_EQ(ui::AnimationLog::last()->duration, 1.0);
}

TEST_F(AppDelegateTest, LogoutDropsTheTokenAndShowsTheLoginScreen)
{
    storeSession();
    rememberedSession(false);
    auto delegate = launch();
    // Filled in by hand so that their absence after logout is a real change.
    AppSingleton::shared().userEmail = "ana@bar.es";
    AppSingleton::shared().userPassword = "stored-password";

    delegate->logout();
    EXPECT_EQ(manager.accessToken(), "");
    EXPECT_EQ(manager.accessTokenAccount(), std::nullopt);
    EXPECT_FALSE(AppSingleton::shared().userEmail);
    EXPECT_FALSE(AppSingleton::shared().userPassword);
    EXPECT_EQ(rootIdentifier(*delegate), loginNavigation);
}

// ---- URL scheme, notifications, push token, orientation ----

TEST_F(AppDelegateTest, URLSchemeStoresUserAndTokenAndAnnouncesThem)
{
    launch();
    AppSingleton& singleton = AppSingleton::shared();
    // The query's `login` and `token` values fill the two fields; the rest of the address does not
    // matter, as the second URL with its other scheme shows.
    EXPECT_TRUE(ui::Application::shared().openIncomingURL("velko://open?login=ana@bar.es&token=t-1"));
    EXPECT_EQ(singleton.autoLoginUser, "ana@bar.es");
    EXPECT_EQ(singleton.autoLoginToken, "t-1");
    EXPECT_EQ(posted[NotificationName::URLSchemeOpened], 1);

    // An address without a query replaces both with nothing, and still announces it.
    EXPECT_TRUE(ui::Application::shared().openIncomingURL("other://host/path"));
    EXPECT_FALSE(singleton.autoLoginUser);
    EXPECT_FALSE(singleton.autoLoginToken);
    EXPECT_EQ(posted[NotificationName::URLSchemeOpened], 2);
}

TEST_F(AppDelegateTest, OnlyATapOnAnOrderNotificationOpensTheAllOrdersScreen)
{
    struct Case {
        std::optional<services::UserInfoValue> orderId;
        std::string action;
        bool opens;
    };
    // Only an integer order number combined with the default action opens the screen. The text
    // "12" does not count as a number, and a dismissal or a custom action such as "show" leaves
    // the screen as it was.
    const Case cases[] = {
        {std::int64_t{12}, services::defaultActionIdentifier, true},
        {std::string("12"), services::defaultActionIdentifier, false},
        {std::nullopt, services::defaultActionIdentifier, false},
        {std::int64_t{12}, services::dismissActionIdentifier, false},
        {std::int64_t{12}, "show", false},
    };
    for (const auto& c : cases) {
        auto delegate = launch();
        // Cleared after the launch, so that only the effects of the response are counted.
        shown.clear();
        posted.clear();
        services::NotificationResponse response;
        response.notification.request.identifier = "order-12";
        response.notification.request.content.title = "Pedido guardado";
        if (c.orderId)
            response.notification.request.content.userInfo["orderId"] = *c.orderId;
        response.actionIdentifier = c.action;
        int completions = 0;
        delegate->didReceiveNotificationResponse(services::UserNotificationCenter::current(), response, [&] { ++completions; });

        // The completion handler has to be called exactly once, also for responses that are
        // otherwise ignored.
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(posted[NotificationName::ReloadOrders], c.opens ? 1 : 0) << c.action;
        EXPECT_EQ(rootIdentifier(*delegate), c.opens ? allOrders : loginNavigation) << c.action;
        EXPECT_EQ(delegate->window->isKeyWindow(), true);
    }
}

// The request the device would have kept across the stop runs at start, or once the network is back.
TEST_F(AppDelegateTest, AtStartTheKeptSyncRunsAsSoonAsTheNetworkAllows)
{
    auto& scheduler = services::BackgroundTaskScheduler::shared();
    // The scheduler outlives a single test, so registrations from earlier ones are dropped first.
    scheduler.resetForTesting();
    int runs = 0;
    ASSERT_TRUE(scheduler.registerForTaskWithIdentifier("kept", [&](std::shared_ptr<services::BackgroundTask> task) {
        ++runs;
        task->setTaskCompleted(true);
    }));
    // Assigned before the launch, which is when the hook is called. It stands in for the request a
    // device would have kept.
    resumeSync = [&] { scheduler.submit(services::BackgroundTaskRequest{"kept", dispatch::now(), true, false}); };

    net::setForcedOffline(true);
    launch();
    ASSERT_TRUE(dispatch::runUntilIdle());
    // The request was submitted but waits, since there is no network.
    EXPECT_EQ(runs, 0);
    net::setForcedOffline(false);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(runs, 1);

    ui::Application::shared().terminate();
    launch();
    ASSERT_TRUE(dispatch::runUntilIdle());
    // A second launch calls the hook again, and with the network present the task runs at once: 1
    // becomes 2.
    EXPECT_EQ(runs, 2);
    // The registered handler refers to the local `runs`, so it must be gone before the test
    // returns.
    scheduler.resetForTesting();
}

TEST_F(AppDelegateTest, LaunchHooksUpThePlatformServices)
{
    auto delegate = launch();
    EXPECT_EQ(tasksRegistered, 1);
    EXPECT_TRUE(services::CrashReporter::shared().isStarted());
    EXPECT_EQ(services::UserNotificationCenter::current().delegate(), delegate);

    unsigned presented = 0;
    delegate->willPresentNotification(services::UserNotificationCenter::current(), {}, [&](unsigned options) { presented = options; });
    EXPECT_EQ(presented, 7u);

    // The push token replaces the previous one and goes with the next login.
    services::PushMessaging::shared().receiveRegistrationToken("push-1");
    services::PushMessaging::shared().receiveRegistrationToken("push-2");
    // The check comes once the queue is empty, when both tokens have been handled and the later
    // one has won.
    dispatch::runUntilIdle();
    EXPECT_EQ(manager.fcmToken(), "push-2");

    server.reply("POST", apptest::loginPath, 200, apptest::loginReply("t", 1));
    bool done = false;
    // Both callbacks set `done`, so a failed login ends the wait as well and the check on the
    // request decides.
    manager.login("ana@bar.es", std::string("pw"), std::nullopt, [&](const LoginResult&) { done = true; },
        [&](const NetworkError&, const ServerMessages&) { done = true; });
    ASSERT_TRUE(dispatch::runUntil([&] { return done; }));
    EXPECT_EQ(field(loginsReceived().at(0), "terminal_code"), "push-2");
}

TEST_F(AppDelegateTest, OrientationLockKeepsTheApplicationInPortrait)
{
    auto delegate = launch();
    auto& application = ui::Application::shared();
    // 30 is 2 + 4 + 8 + 16, four orientation bits; the lock below narrows the mask to the portrait
    // bit, 2.
    EXPECT_EQ(application.supportedInterfaceOrientations(delegate->window.get()), 30u);

    // Turned to landscape first, so that the lock has to bring the device back and not merely keep
    // it where it was.
    ui::Device::current().setOrientation(ui::InterfaceOrientation::landscapeLeft);
    lockOrientation(ui::orientationMask::portrait, ui::InterfaceOrientation::portrait);
    EXPECT_EQ(delegate->orientationLock, 2u);
    EXPECT_EQ(application.supportedInterfaceOrientations(delegate->window.get()), 2u);
    EXPECT_EQ(ui::Device::current().orientation(), ui::InterfaceOrientation::portrait);
    // One lock asks for one rotation, no more.
    EXPECT_EQ(application.rotationRequests(), 1);

    // Later rotations of the device do not turn the screens.
    ui::Device::current().setOrientation(ui::InterfaceOrientation::landscapeRight);
    EXPECT_EQ(application.statusBarOrientation(), ui::InterfaceOrientation::portrait);
}

}
