#pragma once
// The login screen: e-mail and password, "remember me" in the keychain, the login with a user
// and a token from the URL scheme, the password page, and the development switch and crash
// button of the development server configuration.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "network/AuthManager.h"
#include "network/NetworkError.h"
#include "platform/ui/Controls.h"
#include "ui/FormKeyboardViewController.h"

class AppSingleton;
class NetworkManager;
struct LoginResult;

namespace ui {
class NavigationController;
}

class LoginViewController : public FormKeyboardViewController {
public:
    static constexpr const char* showUserApplicationsSegue = "showUserApplications";
    static constexpr const char* unwindToLoginViewAction = "unwindToLoginView";
    // The home screen the segue opens.
    static constexpr const char* homeSceneIdentifier = "WelcomeViewController";

    // The shared server client and credentials store.
    LoginViewController();
    LoginViewController(NetworkManager& networkManager, AuthManager& authManager);
    ~LoginViewController() override;

    ui::Outlet<ui::Button> logoIconButton;
    ui::Outlet<ui::TextField> emailTextField;
    ui::Outlet<ui::TextField> passwordTextField;
    ui::Outlet<ui::Switch> rememberPasswordSwitch;
    ui::Outlet<ui::Label> versionLabel;
    ui::Outlet<ui::Button> loginButton;
    ui::Outlet<ui::Label> tryoutLabel;
    ui::Outlet<ui::Button> crashButton;
    ui::Outlet<ui::View> veilView;
    std::optional<std::pair<std::string, AuthCredentials>> retrievedCredentials;
    AppSingleton* dataInstance = nullptr;

    // ---- Actions ----
    void loginAction();
    bool textFieldShouldReturn(ui::TextField& field) override;
    void rememberPasswordSwitchValueChangedAction(ui::Switch& sender);
    void resetPasswordAction();
    void activateUserAction();
    void loginWithToken();
    void NoDownloadInformationDebug();
    void crashApplication();
    void unwindToLoginView(ui::StoryboardSegue& segue);

    // ---- Operations ----
    void validateAndLogin();
    void performLogin(const std::string& userName, const std::optional<std::string>& password,
        const std::optional<std::string>& token);
    void didLogin(const LoginResult& result);
    void didFailLogin(const NetworkError& error, const ServerMessages& messages);
    void rememberSwitchChanged(ui::Switch& sender);
    void loginWithTokenBody();
    void storeCredentialsIfRemembered();
    void restoreRememberedCredentials();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

private:
    // The login the server is answering: who asked, and with which secret.
    struct PendingLogin {
        std::string userName;
        std::optional<std::string> password;   // none: a token login
    };

    void openPasswordPage();
    bool isDevelopment() const;

    NetworkManager& networkManager_;
    AuthManager& authManager_;
    std::optional<PendingLogin> pendingLogin_;
};

// The login navigation ("Main"/"LoginNavigationControllerIdentifier") with its login screen.
std::shared_ptr<ui::NavigationController> makeLoginNavigationController(NetworkManager& networkManager, AuthManager& authManager);
std::shared_ptr<ui::NavigationController> makeLoginNavigationController();
