/*
 * Ties pairs of storyboard name and identifier to the code that makes each screen, and so has to
 * run before one of these scenes is loaded by name.
 */
#include "app/Storyboards.h"

#include "app/AppDelegate.h"
#include "app/LaunchViewController.h"
#include "app/LoginViewController.h"
#include "app/ProfileInformationViewController.h"
#include "app/WelcomeViewController.h"
#include "platform/ui/ViewController.h"

void registerStoryboards()
{
    // Start-up and login.
    ui::Storyboard::registerScene(AppDelegate::mainStoryboard, AppDelegate::loginNavigationIdentifier,
        [] { return makeLoginNavigationController(); });
    ui::Storyboard::registerScene<LaunchViewController>(AppDelegate::launchStoryboard, AppDelegate::launchIdentifier);

    // Home: "MainNavigationControllerIdentifier" and the home screen the login opens
    // (LoginViewController::homeSceneIdentifier).
    ui::Storyboard::registerScene(AppDelegate::mainStoryboard, AppDelegate::mainNavigationIdentifier,
        [] { return std::make_shared<ui::NavigationController>(std::make_shared<WelcomeViewController>()); });
    // The home screen is registered twice: above inside a navigation controller of its own, here
    // bare.
    ui::Storyboard::registerScene<WelcomeViewController>(AppDelegate::mainStoryboard, WelcomeViewController::storyboardIdentifier);
    // The home screen's profile segue names this scene by literal strings, which have to match
    // these two constants.
    ui::Storyboard::registerScene<ProfileInformationViewController>(
        AppDelegate::mainStoryboard, ProfileInformationViewController::storyboardIdentifier);
}
