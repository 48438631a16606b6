#pragma once
// The home screen's tests: the screen in a navigation of its own on a visible window, a server
// client and credentials store against a loopback server, and a recorder of what the veil shows.
#include <atomic>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppDelegate.h"
#include "app/ButtonsContainerView.h"
#include "app/LoginServerFixture.h"
#include "app/WelcomeViewController.h"
#include "common/JSONCoders.h"
#include "common/NotificationNames.h"
#include "models/LoginResult.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Console.h"
#include "ui/WelcomeButton.h"

namespace apptest {

// A 1 x 1 PNG picture, as the image server sends it.
inline std::string tinyPNG()
{
    static const char bytes[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                                "\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00"
                                "\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    return std::string(bytes, sizeof bytes - 1);
}

// The login result's flag for a module type.
inline std::optional<bool> LoginResult::*moduleFlag(ApplicationType type)
{
    switch (type) {
    case ApplicationType::orderBeer: return &LoginResult::showBeerBrochures;
    case ApplicationType::orderDrink: return &LoginResult::showBeveragesBrochures;
    case ApplicationType::orderFood: return &LoginResult::showFoodBrochures;
    case ApplicationType::orderFlyer: return &LoginResult::showFlyer;
    case ApplicationType::orderChalkboard: return &LoginResult::showChalkboard;
    case ApplicationType::orderVideo: return &LoginResult::showVideoBrochure;
    case ApplicationType::orderMantel: return &LoginResult::showMantelBrochure;
    case ApplicationType::orderWineDiptychSmall: return &LoginResult::appShowWineDiptychSmall;
    case ApplicationType::orderWineDiptychBig: return &LoginResult::appShowWineDiptychBig;
    case ApplicationType::orderWineTriptychSmall: return &LoginResult::appShowWineTriptychSmall;
    case ApplicationType::orderWineTriptychBig: return &LoginResult::appShowWineTriptychBig;
    case ApplicationType::orderWineA4: return &LoginResult::appShowWineA4;
    case ApplicationType::cartleria: return &LoginResult::showCartleria;
    case ApplicationType::promotion: return &LoginResult::showPromotion;
    case ApplicationType::textil: return &LoginResult::showTextile;
    case ApplicationType::textilWine: return &LoginResult::appShowWineTextil;
    case ApplicationType::hojaVendedora: return &LoginResult::showSellingSheet;
    case ApplicationType::activaciones: return &LoginResult::showActivations;
    case ApplicationType::cartleriaVino:
    case ApplicationType::rrss:
    case ApplicationType::mercado:
        break;
    }
    return nullptr;
}

// The sixteen button types in the home screen's order.
inline const std::vector<ApplicationType>& homeOrder()
{
    using T = ApplicationType;
    static const std::vector<ApplicationType> order {T::orderBeer, T::orderFlyer, T::orderDrink, T::orderFood, T::orderChalkboard,
        T::orderMantel, T::orderVideo, T::orderWineA4, T::orderWineDiptychSmall, T::orderWineDiptychBig, T::orderWineTriptychSmall,
        T::orderWineTriptychBig, T::cartleria, T::hojaVendedora, T::textil, T::textilWine};
    return order;
}

// A login result whose first `count` button types (home order) are enabled, every other flag false.
inline LoginResult loginWithButtons(std::size_t count)
{
    LoginResult result;
    result.msg = "Login correcto";
    for (std::size_t index = 0; index < homeOrder().size(); ++index)
        result.*moduleFlag(homeOrder()[index]) = index < count;
    result.showPromotion = false;
    result.showActivations = false;
    return result;
}

// How many buttons each row of the grid holds.
inline std::vector<int> gridRows(ButtonsContainerView& container)
{
    std::vector<int> rows;
    if (ui::StackView* grid = container.grid()) {
        for (const auto& row : grid->arrangedSubviews())
            rows.push_back(static_cast<int>(dynamic_cast<ui::StackView&>(*row).arrangedSubviews().size()));
    }
    return rows;
}

// What the veil showed at one moment.
struct VeilState {
    bool hidden = false;
    float progress = 0;
    std::string message;
    friend bool operator==(const VeilState&, const VeilState&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const VeilState& state)
{
    return out << (state.hidden ? "hidden " : "shown ") << state.progress << " \"" << state.message << "\"";
}

class HomeScreenTest : public LoginServerTest {
protected:
    void SetUp() override
    {
        LoginServerTest::SetUp();
        WelcomeButton::registerNib();
        services::ImageCache::shared().resetForTesting();
        ui::Storyboard::registerScene(AppDelegate::mainStoryboard, AppDelegate::loginNavigationIdentifier, [this] {
            ++loginScreensMade;
            return std::make_shared<ui::ViewController>();
        });
        auto& center = foundation::NotificationCenter::defaultCenter();
        // The font download posts from a background queue.
        center.addObserver(this, NotificationName::UpdatingResourcesDidEnd, [this](const foundation::Notification&) { ++resourcesEnded; });
    }

    void TearDown() override
    {
        dispatch::runUntilIdle();
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        ui::Device::current().setOrientation(ui::InterfaceOrientation::portrait);
        home.reset();
        window.reset();
        LoginServerTest::TearDown();
    }

    std::shared_ptr<WelcomeViewController> makeHome()
    {
        return std::make_shared<WelcomeViewController>(manager, auth);
    }

    // Shows a new home screen for the login result, in a navigation, as the start-up does.
    WelcomeViewController& showHome(std::optional<LoginResult> result, bool downloadApplicationInformation = false)
    {
        AppSingleton::shared().loginResult = std::move(result);
        home = makeHome();
        home->downloadApplicationInformation = downloadApplicationInformation;
        window = show(std::make_shared<ui::NavigationController>(home));
        return *home;
    }

    // An application delegate of the test's own, launched, with the home screen as its root.
    std::shared_ptr<AppDelegate> launchWithHome(std::optional<LoginResult> result)
    {
        auto delegate = std::make_shared<AppDelegate>(manager, auth);
        ui::Application::shared().launch(delegate);
        loginScreensMade = 0; // the launch shows the login screen first
        AppSingleton::shared().loginResult = std::move(result);
        home = makeHome();
        delegate->window->setRootViewController(std::make_shared<ui::NavigationController>(home));
        dispatch::runUntilIdle();
        return delegate;
    }

    VeilState veil() const
    {
        return {home->progressVeilView->isHidden(), home->progressIndicatorView->progress(), home->progressMessageLabel->text()};
    }

    // Runs the main loop until `done`, noting every change of the veil between two tasks.
    std::vector<VeilState> recordVeilUntil(const std::function<bool()>& done)
    {
        std::vector<VeilState> states {veil()};
        const bool finished = dispatch::runUntil(
            [&] {
                const VeilState now = veil();
                if (states.empty() || !(states.back() == now))
                    states.push_back(now);
                return done();
            });
        EXPECT_TRUE(finished) << "the main loop never got there";
        dispatch::runUntilIdle();
        if (!(states.back() == veil()))
            states.push_back(veil());
        return states;
    }

    ui::ConsoleDriver console;
    std::shared_ptr<WelcomeViewController> home;
    std::shared_ptr<ui::Window> window;
    std::atomic<int> resourcesEnded = 0;
    int loginScreensMade = 0;
};

}
