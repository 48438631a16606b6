/*
 * Drives the login screen as a user would, through console commands, and checks what a login
 * leaves behind: the screen on top, the session in the client, the shared singleton, the start-up
 * preference and the keychain item. A test arranges the remembered credentials and the server's
 * reply first, because open() builds a new login screen that may fill its form from them. It then
 * types and taps, or posts the URL scheme notification, and pumps the main loop with waitForAnswer
 * before checking. Several tests run a table of cases in one fixture, so each case has to undo or
 * overwrite what the one before it left.
 */
#include "app/LoginViewController.h"

#include "app/AppDelegate.h"
#include "app/LoginServerFixture.h"
#include "common/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Console.h"

namespace {

constexpr const char* loadIntoInitialViewController = AuthManager::loadIntoInitialViewControllerKey;

class LoginViewControllerTest : public apptest::LoginServerTest {
protected:
    void SetUp() override
    {
        LoginServerTest::SetUp();
        // A plain screen stands for the home screen the login opens.
        ui::Storyboard::registerScene("Main", LoginViewController::homeSceneIdentifier, [] {
            // The title is how homeShown() recognises that the login went through.
            auto home = std::make_shared<ui::ViewController>();
            home->title = "home";
            return home;
        });
        // The default answer is a successful login as user 77 with a token unlike any remembered
        // one, so a check can tell which token was kept. Tests that need another outcome replace
        // this reply.
        server.reply("POST", apptest::loginPath, 200, apptest::loginReply("new-token", 77));
    }

    // The login navigation on screen, as the start-up shows it.
    void open()
    {
        // Every call replaces the navigation, the window and the login screen, so a table of cases
        // gets a fresh form each time. Whatever the screen should find on opening must be stored
        // before this.
        navigation = makeLoginNavigationController(manager, auth);
        window = show(navigation);
        login = std::dynamic_pointer_cast<LoginViewController>(navigation->viewControllers().front());
    }

    void run(const std::string& command)
    {
        auto result = driver.execute(command);
        // A failed assertion returns from this helper alone: the failure is recorded, but the
        // calling test goes on with its next line.
        ASSERT_TRUE(result.ok) << command << ": " << result.output;
    }

    // Runs the main loop until the login has an answer on screen: the home screen or an alert.
    void waitForAnswer()
    {
        // The reply arrives through the main loop, so it is pumped until one of the two outcomes
        // shows. A login that produces neither must not be waited for here. The second run lets
        // the remaining tasks finish before the checks.
        ASSERT_TRUE(dispatch::runUntil([&] { return homeShown() || topAlert(*window); }));
        dispatch::runUntilIdle();
    }

    bool homeShown() const { return navigation->topViewController()->title == "home"; }

    // An address opened through the URL scheme with the user "luis@bar.es" and a token.
    void loginFromTheURLScheme()
    {
        // Both values have to be in place before the notification is posted, and open() must have
        // run, since the wait reads its window and navigation.
        AppSingleton::shared().autoLoginUser = "luis@bar.es";
        AppSingleton::shared().autoLoginToken = "url-token";
        foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::URLSchemeOpened));
        waitForAnswer();
    }

    std::vector<keychain::InternetPassword> keychainItems() const { return store->items(); }

    AuthCredentials storedCredentials(std::size_t index = 0) const
    {
        // An index past the stored items throws, which ends the test, so tests check the number of
        // items first.
        return makeJSONDecoder().decode<AuthCredentials>(keychainItems().at(index).data).value();
    }

    ui::ConsoleDriver driver;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<LoginViewController> login;
};

TEST_F(LoginViewControllerTest, RememberedCredentialsFillTheFormUntilTheSwitchIsTurnedOff)
{
    remember("ana@bar.es", "secreto", "old-token");
    // Turned on beforehand, so that finding it off at the end shows that the switch cleared it.
    setPreference(loadIntoInitialViewController, true);
    open();
    EXPECT_TRUE(login->rememberPasswordSwitch->isOn());
    EXPECT_EQ(login->emailTextField->text(), "ana@bar.es");
    EXPECT_EQ(login->passwordTextField->text(), "secreto");
    EXPECT_EQ(login->versionLabel->text(), "v " + AppSingleton::shared().version + "." + AppSingleton::shared().compilation);

    // Turning the switch off forgets everything at once: the form, the credentials held by the
    // screen, the keychain item and the start-up login.
    run("toggle rememberPasswordSwitch");
    EXPECT_EQ(login->emailTextField->text(), "");
    EXPECT_EQ(login->passwordTextField->text(), "");
    EXPECT_FALSE(login->retrievedCredentials);
    EXPECT_TRUE(keychainItems().empty());
    EXPECT_FALSE(preference(loadIntoInitialViewController));
}

TEST_F(LoginViewControllerTest, LoginKeepsTheKeychainItemUpToDateOnlyWhenAskedTo)
{
    struct Case {
        const char* name;
        bool rememberedBefore;   // "ana@bar.es" / "secreto" / "old-token"
        bool rememberOn;
        const char* email;
        const char* password;
        // What the keychain holds afterwards; no account: nothing.
        std::optional<std::string> account;
        std::string storedPassword;
        std::string storedToken;
    };
    // The first case is the subtle one: with account and password unchanged, the item keeps
    // "old-token" although the session runs on "new-token". A changed password, a changed user or
    // a first remembered login stores the new token.
    const Case cases[] = {
        {"unchanged user keeps the old token", true, true, "ana@bar.es", "secreto", "ana@bar.es", "secreto", "old-token"},
        {"changed password", true, true, "ana@bar.es", "nueva", "ana@bar.es", "nueva", "new-token"},
        {"changed user", true, true, "luis@bar.es", "clave", "luis@bar.es", "clave", "new-token"},
        {"first remembered login", false, true, "ana@bar.es", "secreto", "ana@bar.es", "secreto", "new-token"},
        {"switch off", false, false, "ana@bar.es", "secreto", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both steps are needed: the tests read the items through the member, while the app code
        // works on the current keychain. Changing just one would leave them looking at different
        // stores.
        store = std::make_shared<keychain::InMemoryKeychain>();
        keychain::setCurrent(store);
        if (c.rememberedBefore)
            remember("ana@bar.es", "secreto", "old-token");
        // Off before the login, so that the check for true further down proves that the login
        // itself turned it on.
        setPreference(loadIntoInitialViewController, false);
        open();
        // The command flips the switch, so it is sent only when the state the screen opened with
        // differs from the one the case wants.
        if (login->rememberPasswordSwitch->isOn() != c.rememberOn)
            run("toggle rememberPasswordSwitch");
        // The form may have opened filled with the remembered user, so both fields are emptied
        // before typing.
        run("clear emailTextField");
        run(std::string("type emailTextField ") + c.email);
        run("clear passwordTextField");
        run(std::string("type passwordTextField ") + c.password);
        run("tap loginButton");
        waitForAnswer();

        ASSERT_TRUE(homeShown());
        EXPECT_EQ(manager.accessToken(), "new-token");
        // The session is the account the server named in its reply.
        EXPECT_EQ(manager.accessTokenAccount(), ServerAccount(c.email, 77));
        // This holds for the case with the switch off as well: the preference is turned on even
        // though no credentials are stored.
        EXPECT_TRUE(preference(loadIntoInitialViewController));
        EXPECT_EQ(AppSingleton::shared().userEmail, c.email);
        EXPECT_EQ(AppSingleton::shared().userPassword, c.password);
        EXPECT_EQ(AppSingleton::shared().loginResult->userIdentifier, 77);
        EXPECT_EQ(services::CrashReporter::shared().userIdentifier(), "77");
        // With nothing stored there is no first item to read, so the case ends here.
        if (!c.account) {
            EXPECT_TRUE(keychainItems().empty());
            continue;
        }
        ASSERT_EQ(keychainItems().size(), 1u);
        EXPECT_EQ(keychainItems()[0].account, *c.account);
        EXPECT_EQ(storedCredentials(), (AuthCredentials{c.storedPassword, c.storedToken}));
    }
}

TEST_F(LoginViewControllerTest, TokenLoginNeverStoresAPasswordForAnotherAccount)
{
    // Another user's credentials are remembered and fill the form.
    remember("ana@bar.es", "secreto", "old-token");
    open();
    loginFromTheURLScheme();

    ASSERT_TRUE(homeShown());
    EXPECT_EQ(login->emailTextField->text(), "luis@bar.es");
    // A single request with the token in place of a password shows that the remembered user was
    // not logged in on the way, and that the password filled into the form was not sent.
    const auto logins = loginsReceived();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(field(logins[0], "login"), "luis@bar.es");
    EXPECT_EQ(field(logins[0], "token"), "url-token");
    EXPECT_FALSE(has(logins[0], "password"));

    // The remembered item is untouched, password and token alike. Writing the new account with the
    // password from the form would pair one user's name with another's password.
    ASSERT_EQ(keychainItems().size(), 1u);
    EXPECT_EQ(keychainItems()[0].account, "ana@bar.es");
    EXPECT_EQ(storedCredentials(), (AuthCredentials{"secreto", "old-token"}));
    EXPECT_EQ(AppSingleton::shared().userEmail, "luis@bar.es");
    EXPECT_FALSE(AppSingleton::shared().userPassword);
    EXPECT_EQ(manager.accessTokenAccount(), ServerAccount("luis@bar.es", 77));
    // The values stay for a later login screen.
    EXPECT_EQ(AppSingleton::shared().autoLoginToken, "url-token");
    // The next start must not log in again as the remembered user.
    EXPECT_FALSE(preference(loadIntoInitialViewController));
}

// The start-up re-login stays on after a token login only for the remembered account's own user,
// with a password to log in with: a logout keeps the account without one.
TEST_F(LoginViewControllerTest, TokenLoginKeepsTheStartUpReloginOnlyForTheRememberedUser)
{
    const struct {
        const char* remembered;
        bool loggedOut;
        bool relogin;
    } cases[] = {{"luis@bar.es", false, true}, {"ana@bar.es", false, false}, {nullptr, false, false}, {"luis@bar.es", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.remembered ? c.remembered : "nothing remembered") + (c.loggedOut ? ", logged out" : ""));
        // The keychain is shared by all the rows here, so the item left by the previous one is
        // removed first.
        store->remove(keychain::Query{configuration.activeBaseURL()});
        if (c.remembered)
            remember(c.remembered, "secreto", "old-token");
        if (c.loggedOut)
            auth.clearCredentials(c.remembered);
        // Starts from the opposite of the expected value, so the check passes only if the token
        // login writes the preference, in either direction.
        setPreference(loadIntoInitialViewController, !c.relogin);
        open();
        loginFromTheURLScheme();
        ASSERT_TRUE(homeShown());
        EXPECT_EQ(preference(loadIntoInitialViewController), c.relogin);
    }
}

TEST_F(LoginViewControllerTest, URLSchemeWithoutBothValuesDoesNothing)
{
    open();
    // The token stays unset, as the reset in SetUp left it. The user alone must neither send a
    // login nor fill in the form.
    AppSingleton::shared().autoLoginUser = "luis@bar.es";
    foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::URLSchemeOpened));
    dispatch::runUntilIdle();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(login->emailTextField->text(), "");
}

TEST_F(LoginViewControllerTest, FailedLoginsReenableTheButtonWithTheirAlert)
{
    struct Case {
        const char* name;
        bool online;
        const char* email;
        int status;
        std::optional<std::string> alert;   // "title | message | buttons"; none: no alert
        std::size_t requests;
    };
    // The first two cases are stopped before the network, so their status 200 is never served; a
    // request that did go out would show in the count. Only the last one reaches the server and
    // shows the message from its reply.
    const Case cases[] = {
        {"empty password", true, "ana@bar.es", 200, std::nullopt, 0},
        {"offline", false, "ana@bar.es", 200, "Error | No hay conexión a internet. | Aceptar", 0},
        {"refused", true, "ana@bar.es", 401, "Incidencia | Credenciales incorrectas | Aceptar", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::AlertController::clearHistory();
        net::setForcedOffline(!c.online);
        server.reply("POST", apptest::loginPath, c.status, R"({"msg":"Credenciales incorrectas"})");
        // The server keeps counting from one case to the next, so the check uses the difference.
        const std::size_t before = server.requests().size();
        open();
        run(std::string("type emailTextField ") + c.email);
        // The case with neither a request nor an alert is the one that leaves the password empty.
        if (c.requests || c.alert)
            run("type passwordTextField secreto");
        run("tap loginButton");
        // Without a request the outcome must already be there when the tap returns. Waiting in the
        // empty password case would be for an answer that does not come, as it shows neither a
        // screen nor an alert.
        if (c.requests)
            waitForAnswer();

        EXPECT_EQ(server.requests().size() - before, c.requests);
        EXPECT_TRUE(login->loginButton->isEnabled());
        EXPECT_FALSE(homeShown());
        EXPECT_FALSE(preference(loadIntoInitialViewController));
        if (c.alert) {
            ASSERT_EQ(ui::AlertController::history().size(), 1u);
            EXPECT_EQ(ui::AlertController::history()[0], *c.alert);
            run("alert Aceptar");
        } else {
            EXPECT_TRUE(ui::AlertController::history().empty());
        }
    }
}

TEST_F(LoginViewControllerTest, AReplyWithoutATokenOpensNothing)
{
    // The status and the message say success, but no token means no session: the login is treated
    // as failed, with the general support message instead of the server's own text.
    server.reply("POST", apptest::loginPath, 200, R"({"msg":"Login correcto","id":5})");
    open();
    run("type emailTextField ana@bar.es");
    run("type passwordTextField secreto");
    run("tap loginButton");
    waitForAnswer();
    EXPECT_FALSE(homeShown());
    EXPECT_TRUE(login->loginButton->isEnabled());
    EXPECT_FALSE(AppSingleton::shared().loginResult);
    ASSERT_EQ(ui::AlertController::history().size(), 1u);
    EXPECT_EQ(ui::AlertController::history()[0], std::string("Incidencia | ") + NetworkManager::supportMessage + " | Aceptar");
}

TEST_F(LoginViewControllerTest, ReturnToTheLoginScreenForgetsTheSession)
{
    open();
    run("type emailTextField ana@bar.es");
    run("type passwordTextField secreto");
    run("tap loginButton");
    waitForAnswer();
    ASSERT_TRUE(homeShown());

    ASSERT_TRUE(login->hasUnwindAction(LoginViewController::unwindToLoginViewAction));
    // The unwind is called directly with a segue from the home screen back to the login, so what
    // is checked is the clean-up and not the navigation. The password goes and the address stays,
    // ready for another login.
    ui::StoryboardSegue segue("dismissWelcomeView", *navigation->topViewController(), login);
    login->unwindToLoginView(segue);
    EXPECT_EQ(manager.accessToken(), "");
    EXPECT_FALSE(AppSingleton::shared().userEmail);
    EXPECT_FALSE(AppSingleton::shared().userPassword);
    EXPECT_EQ(login->passwordTextField->text(), "");
    EXPECT_EQ(login->emailTextField->text(), "ana@bar.es");
}

TEST_F(LoginViewControllerTest, DevelopmentSwitchTogglesTheReloginSkip)
{
    open();
    EXPECT_FALSE(login->tryoutLabel->isHidden());
    EXPECT_FALSE(login->crashButton->isHidden());
    // The preference and the alert run in opposite senses: the first tap stores true and the alert
    // says "desactivado", the second stores false and it says "activado".
    run("tap logoIconButton");
    EXPECT_TRUE(preference(AppDelegate::needToDownloadServerInformationWhenOnlineKey));
    EXPECT_EQ(ui::AlertController::history().back(), "Descargar Info | Se encuentra desactivado | Aceptar");
    run("alert Aceptar");
    run("tap logoIconButton");
    EXPECT_FALSE(preference(AppDelegate::needToDownloadServerInformationWhenOnlineKey));
    EXPECT_EQ(ui::AlertController::history().back(), "Descargar Info | Se encuentra activado | Aceptar");
    run("alert Aceptar");

    run("tap crashButton");
    EXPECT_EQ(services::CrashReporter::shared().crashRequests(), 1);
    run("tap resetPasswordButton");
    run("tap activateUserButton");
    // Both buttons open the same address, hence two equal entries.
    EXPECT_EQ(ui::Application::shared().openedURLs(),
        std::vector<std::string>(2, server.baseURL() + "/forgotPasswordURL"));
}

TEST_F(LoginViewControllerTest, ProductionHidesTheDevelopmentControls)
{
    // The development controls depend on the configuration, so a second client is built on this
    // one; the fixture's own was built on the development configuration before the test began.
    configuration = testsupport::configurationFor(server.baseURL(), false);
    NetworkManager production(configuration, auth);
    navigation = makeLoginNavigationController(production, auth);
    window = show(navigation);
    login = std::dynamic_pointer_cast<LoginViewController>(navigation->viewControllers().front());

    EXPECT_TRUE(login->tryoutLabel->isHidden());
    EXPECT_TRUE(login->crashButton->isHidden());
    EXPECT_FALSE(login->logoIconButton->isInteractive());
    // Calling the action directly passes over the disabled button and shows that the action itself
    // does nothing in production.
    login->NoDownloadInformationDebug();
    EXPECT_FALSE(preference(AppDelegate::needToDownloadServerInformationWhenOnlineKey));
    EXPECT_TRUE(ui::AlertController::history().empty());
}

}
