/*
 * Runs the login from the typed or remembered credentials, or from a user and token left in
 * AppSingleton. Both ways meet in performLogin, which checks the connection and sends the request;
 * the answer comes back to didLogin or didFailLogin. A success hands the token to the network
 * manager, updates the keychain if asked, fills AppSingleton and then opens the home screen.
 * pendingLogin_ carries the account and password of the answered request through those steps, and
 * unwinding from a later screen clears the session again.
 */
#include "app/LoginViewController.h"

#include <iostream>

#include "app/AppDelegate.h"
#include "app/AppSingleton.h"
#include "app/WelcomeViewController.h"
#include "common/NotificationNames.h"
#include "models/LoginResult.h"
#include "network/NetworkManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/services/CrashReporter.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"

LoginViewController::LoginViewController()
    : LoginViewController(NetworkManager::shared(), AuthManager::shared())
{
}

LoginViewController::LoginViewController(NetworkManager& networkManager, AuthManager& authManager)
    : networkManager_(networkManager)
    , authManager_(authManager)
{
    // The segue and the unwind action are declared at construction, so both exist before the view
    // is loaded.
    declareSegue(ui::SegueDeclaration::show(showUserApplicationsSegue, ui::scene("Main", homeSceneIdentifier)));
    declareUnwindAction(unwindToLoginViewAction, [this](ui::StoryboardSegue& segue) { unwindToLoginView(segue); });
}

LoginViewController::~LoginViewController()
{
    // The observer added in viewDidLoad captures `this`; left registered, it would call into a
    // destroyed screen.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void LoginViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();

    auto logo = root.add<ui::Button>("logoIconButton");
    logo->setImage(ui::Image::named("logo"));
    logo->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { NoDownloadInformationDebug(); });
    logoIconButton = logo;

    auto email = root.add<ui::TextField>("emailTextField");
    email->setPlaceholder("Correo electrónico");
    email->setKeyboardType(ui::KeyboardType::emailAddress);
    email->setAutocapitalizationType(ui::AutocapitalizationType::none);
    email->setReturnKeyType(ui::ReturnKeyType::next);
    email->setTag(1);
    email->setDelegate(this);
    emailTextField = email;

    auto password = root.add<ui::TextField>("passwordTextField");
    password->setPlaceholder("Contraseña");
    password->setSecureTextEntry(true);
    password->setReturnKeyType(ui::ReturnKeyType::done);
    password->setTag(2);
    password->setDelegate(this);
    passwordTextField = password;

    auto remember = root.add<ui::Switch>("rememberPasswordSwitch");
    remember->addTarget(ui::ControlEvent::valueChanged,
        [this](ui::Control& sender) { rememberPasswordSwitchValueChangedAction(static_cast<ui::Switch&>(sender)); });
    rememberPasswordSwitch = remember;
    root.add<ui::Label>("rememberPasswordLabel")->setText("Recordar contraseña");

    auto login = root.add<ui::Button>("loginButton");
    login->setTitle("Entrar");
    login->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { loginAction(); });
    loginButton = login;

    auto reset = root.add<ui::Button>("resetPasswordButton");
    reset->setTitle("¿Has olvidado tu contraseña?");
    reset->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { resetPasswordAction(); });
    auto activate = root.add<ui::Button>("activateUserButton");
    activate->setTitle("Activar usuario");
    activate->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { activateUserAction(); });

    versionLabel = root.add<ui::Label>("versionLabel");
    auto tryout = root.add<ui::Label>("tryoutLabel");
    tryout->setText("Entorno de pruebas");
    tryoutLabel = tryout;
    auto crash = root.add<ui::Button>("crashButton");
    crash->setTitle("Crash");
    crash->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { crashApplication(); });
    crashButton = crash;

    auto veil = root.add<ui::View>("veilView");
    // Hidden from the start; didFailLogin hands this view to handleServerError.
    veil->setHidden(true);
    veilView = veil;
}

void LoginViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    const bool development = isDevelopment();
    // The test-environment label and the crash button appear only with the development
    // configuration.
    tryoutLabel->setHidden(!development);
    crashButton->setHidden(!development);

    dataInstance = &AppSingleton::shared();
    versionLabel->setText("v " + dataInstance->version + "." + dataInstance->compilation);

    // Needs the outlets that loadView fills, as it writes to the switch and both text fields.
    restoreRememberedCredentials();

    // The notification's content is ignored: loginWithTokenBody reads the user and token from
    // AppSingleton, so both must be set there before this is posted.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, NotificationName::URLSchemeOpened, [this](const foundation::Notification&) { loginWithToken(); });

    // Outside development the logo takes no taps, so it is a plain picture there.
    logoIconButton->setUserInteractionEnabled(development);
}

void LoginViewController::viewDidDisappear(bool animated)
{
    FormKeyboardViewController::viewDidDisappear(animated);
    // A successful login leaves the button disabled; enabling it once the screen is gone readies
    // it for the user's return without allowing a second tap during the transition.
    loginButton->setEnabled(true);
}

void LoginViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender)
{
    FormKeyboardViewController::prepareForSegue(segue, sender);
    // Other segues pass through untouched; only the one to the home screen asks for a download.
    if (segue.identifier() != showUserApplicationsSegue)
        return;
    // The home screen's next appearance downloads the catalogue for the new login.
    if (auto* home = segue.destinationAs<WelcomeViewController>())
        home->downloadApplicationInformation = true;
}

// ---- Actions ----

void LoginViewController::loginAction()
{
    validateAndLogin();
}

bool LoginViewController::textFieldShouldReturn(ui::TextField& field)
{
    return focusNextField(*this, field);
}

void LoginViewController::rememberPasswordSwitchValueChangedAction(ui::Switch& sender)
{
    rememberSwitchChanged(sender);
}

void LoginViewController::resetPasswordAction()
{
    openPasswordPage();
}

void LoginViewController::activateUserAction()
{
    openPasswordPage();
}

void LoginViewController::loginWithToken()
{
    loginWithTokenBody();
}

void LoginViewController::NoDownloadInformationDebug()
{
    // Checked here as well as on the logo, since this method is public and can be called without a
    // tap.
    if (!isDevelopment())
        return;
    foundation::UserDefaults& defaults = foundation::UserDefaults::standard();
    const bool wasOn = defaults.boolForKey(AppDelegate::needToDownloadServerInformationWhenOnlineKey);
    defaults.setBool(AppDelegate::needToDownloadServerInformationWhenOnlineKey, !wasOn);
    ui::AlertPresenter::show(*this, "Descargar Info", std::string("Se encuentra ") + (wasOn ? "activado" : "desactivado"), "Aceptar",
        std::nullopt, {});
}

void LoginViewController::crashApplication()
{
    services::CrashReporter::shared().crash();
}

void LoginViewController::unwindToLoginView(ui::StoryboardSegue&)
{
    // Drops the token first, then the credentials held in memory. The e-mail field keeps its text,
    // so the same user only has to type the password again.
    networkManager_.clearAccessToken();
    AppSingleton& singleton = AppSingleton::shared();
    singleton.userEmail.reset();
    singleton.userPassword.reset();
    passwordTextField->setText("");
}

// ---- Operations ----

void LoginViewController::validateAndLogin()
{
    passwordTextField->resignFirstResponder();
    const std::string email = emailTextField->text();
    const std::string password = passwordTextField->text();
    // Only emptiness is checked, not the form of the address. With either field empty no request
    // is sent and the button stays usable.
    if (!email.empty() && !password.empty()) {
        // Prevents a second request while this one is pending. The button comes back in
        // performLogin when offline, in didFailLogin, or in viewDidDisappear after a success.
        loginButton->setEnabled(false);
        performLogin(email, password, std::nullopt);
    } else {
        loginButton->setEnabled(true);
    }
}

// Takes one secret or the other: validateAndLogin passes a password and no token,
// loginWithTokenBody a token and no password.
void LoginViewController::performLogin(const std::string& userName, const std::optional<std::string>& password,
    const std::optional<std::string>& token)
{
    // Tests the connection against the active server's address and returns before anything is
    // sent, so neither didLogin nor didFailLogin runs for this attempt.
    if (!net::isConnectedToNetwork(networkManager_.networkConfiguration().activeBaseURL())) {
        loginButton->setEnabled(true);
        ui::AlertPresenter::show(*this, "Error", "No hay conexión a internet.", "Aceptar", std::nullopt, {});
        return;
    }
    // Each answer is paired with its own request, even when a URL-scheme login overlaps another.
    const PendingLogin login{userName, password};
    // The request must not keep the screen alive: an answer that arrives after the screen is gone
    // finds an empty pointer and is dropped. This needs a screen owned by a shared_ptr.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    networkManager_.login(
        userName, password, token,
        [weak, login](const LoginResult& result) {
            if (auto self = std::static_pointer_cast<LoginViewController>(weak.lock())) {
                // Set right before didLogin, which does nothing without it, so the account stored
                // is the one this answer belongs to and not that of a later request.
                self->pendingLogin_ = login;
                self->didLogin(result);
            }
        },
        [weak](const NetworkError& error, const ServerMessages& messages) {
            if (auto self = std::static_pointer_cast<LoginViewController>(weak.lock()))
                self->didFailLogin(error, messages);
        });
}

void LoginViewController::didLogin(const LoginResult& result)
{
    if (!pendingLogin_)
        return;
    // A reply without a token opens nothing: every later request would be refused.
    if (!result.token || result.token->empty()) {
        std::clog << "Login reply without a token" << std::endl;
        // Treated like a failed request, so the button is enabled again and the user sees a
        // message, while the session, keychain and AppSingleton stay unchanged.
        didFailLogin(RequestError{RequestError::Kind::decoding, 0, "The login reply holds no token"},
            std::vector<std::string>{NetworkManager::supportMessage});
        return;
    }
    const PendingLogin login = *pendingLogin_;
    if (result.userIdentifier)
        services::CrashReporter::shared().setUserIdentifier(std::to_string(*result.userIdentifier));
    // The session is the account the server knows: its identifier, where the reply gives one.
    networkManager_.setAccessToken(*result.token, login.userName, result.userIdentifier);
    // Must follow setAccessToken, because it reads the token to store back from the network
    // manager.
    storeCredentialsIfRemembered();
    // A token login leaves the keychain as it was, so the next start may log in again by itself
    // only with this same user's remembered password; else it would open another user's session,
    // or one the server refuses (after "Cerrar sesión" the account is kept without its password).
    bool reloginAtNextStart = true;
    // A password login keeps true without asking the keychain. For a token login of user A, a
    // remembered A gives true, while a remembered B or nobody gives false.
    if (!login.password) {
        const auto remembered = authManager_.rememberedLogin();
        reloginAtNextStart = remembered && remembered->first == login.userName;
    }
    foundation::UserDefaults::standard().setBool(AuthManager::loadIntoInitialViewControllerKey, reloginAtNextStart);

    // What the user typed for this login; a token login typed no password.
    AppSingleton& singleton = AppSingleton::shared();
    singleton.userEmail = login.userName;
    singleton.userPassword = login.password;
    singleton.loginResult = result;
    // Cleared only now, since storeCredentialsIfRemembered reads it above. AppSingleton is already
    // filled when the segue starts, so the home screen finds the new session there.
    pendingLogin_.reset();
    performSegue(showUserApplicationsSegue, this);
}

void LoginViewController::didFailLogin(const NetworkError& error, const ServerMessages& messages)
{
    // Forgets the request before the error is shown, so no account from a failed attempt is left
    // for a later step.
    pendingLogin_.reset();
    loginButton->setEnabled(true);
    handleServerError(*this, veilView.lock(), error, messages, true, "Incidencia");
}

void LoginViewController::rememberSwitchChanged(ui::Switch& sender)
{
    // Switching on stores nothing yet; the credentials are saved after the next successful
    // password login. Switching off takes effect at once, on the fields and the keychain alike.
    if (sender.isOn())
        return;
    emailTextField->setText("");
    passwordTextField->setText("");
    // Has to go together with the keychain entry: while it is set, storeCredentialsIfRemembered
    // updates an entry instead of saving a new one.
    retrievedCredentials.reset();
    authManager_.deleteCredentials();
}

void LoginViewController::loginWithTokenBody()
{
    const AppSingleton& singleton = AppSingleton::shared();
    // Both are needed; with either one absent the call ends quietly and the form stays as it was.
    if (!singleton.autoLoginUser || !singleton.autoLoginToken)
        return;
    // Shows which account is logging in; the password field is left alone, as the token stands in
    // for it.
    emailTextField->setText(*singleton.autoLoginUser);
    performLogin(*singleton.autoLoginUser, std::nullopt, *singleton.autoLoginToken);
}

void LoginViewController::storeCredentialsIfRemembered()
{
    // didLogin calls this for every accepted login, so the user's choice is tested here.
    if (!rememberPasswordSwitch->isOn() || !pendingLogin_)
        return;
    // A token login has no password of its own to keep, and the remembered one may belong to
    // another account: the keychain is left as it is.
    if (!pendingLogin_->password)
        return;
    const std::string& email = pendingLogin_->userName;
    const std::string& password = *pendingLogin_->password;
    const std::string token = networkManager_.accessToken();
    // An entry found when the screen loaded is updated if the address or password differs and left
    // alone if both match; with none found, a new one is saved.
    if (retrievedCredentials) {
        if (email == retrievedCredentials->first && password == retrievedCredentials->second.password)
            return;
        authManager_.updateCredentials(email, AuthCredentials{password, token});
    } else {
        authManager_.saveCredentials(email, AuthCredentials{password, token});
    }
}

void LoginViewController::restoreRememberedCredentials()
{
    std::optional<std::pair<std::string, AuthCredentials>> stored = authManager_.loadCredentials();
    // With nothing remembered, the switch and the fields stay as loadView made them.
    if (!stored)
        return;
    rememberPasswordSwitch->setOn(true);
    emailTextField->setText(stored->first);
    passwordTextField->setText(stored->second.password);
    // Moved last, because the lines above still read from it. It then serves as the reference for
    // deciding whether a login changed the credentials.
    retrievedCredentials = std::move(stored);
}

// ---- Helpers ----

void LoginViewController::openPasswordPage()
{
    // Resetting a password and activating a user both lead to this one page, whose address is the
    // active server's base followed by the configured path.
    const NetworkConfiguration& configuration = networkManager_.networkConfiguration();
    const std::string address = configuration.activeBaseURL() + configuration.urls.forgotPasswordURL;
    // An address that does not parse is only logged, and the log line leaves the address itself
    // out.
    if (auto page = foundation::URL::parse(address))
        openWebAddress(*page);
    else
        std::clog << "Refused to open an address that does not parse" << std::endl;
}

bool LoginViewController::isDevelopment() const
{
    return networkManager_.networkConfiguration().urls.IsDevelopment;
}

std::shared_ptr<ui::NavigationController> makeLoginNavigationController(NetworkManager& networkManager, AuthManager& authManager)
{
    // The screen is created through make_shared, which performLogin depends on: without a shared
    // owner its weak pointer would be empty and the answers would be lost.
    auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<LoginViewController>(networkManager, authManager));
    navigation->setNavigationBarHidden(true);
    return navigation;
}

std::shared_ptr<ui::NavigationController> makeLoginNavigationController()
{
    return makeLoginNavigationController(NetworkManager::shared(), AuthManager::shared());
}
