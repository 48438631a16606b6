/*
 * Drives the home screen by console taps and direct calls, and checks which buttons it shows,
 * which screen a tap opens and what logging out clears. A test builds a LoginResult, usually
 * through loginWithButtons, and hands it to showHome, which gives back the live
 * WelcomeViewController; shownButtons then flattens its buttons into values that can be compared.
 * Scenes registered with ui::Storyboard take the place of the destinations, so a tap can be
 * followed into the navigation stack and into AppSingleton::shared(). What a tap does depends on
 * which scenes are registered at that moment, and two tests count on a scene not being there yet.
 */
#include "app/HomeScreenFixture.h"

#include "platform/ui/Alert.h"

namespace {

using apptest::gridRows;
using apptest::homeOrder;
using apptest::loginWithButtons;

// One button as plain values: the tag that routes its tap, and the title and image on show. The
// defaulted equality lets a whole grid be compared in one expectation, order included.
struct ShownButton {
    std::int64_t tag;
    std::string title;
    std::string image;
    friend bool operator==(const ShownButton&, const ShownButton&) = default;
};

// GoogleTest finds this operator when a comparison fails and prints readable buttons instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ShownButton& button)
{
    return out << button.tag << " " << button.title << " " << button.image;
}

// Reads the live views in the order of welcomeButtons. The title comes from the label beside the
// button, not from the button itself. Every entry needs a button with an image already set,
// because the image is dereferenced.
std::vector<ShownButton> shownButtons(const WelcomeViewController& home)
{
    std::vector<ShownButton> buttons;
    for (const auto& welcome : home.welcomeButtons)
        buttons.push_back({welcome->button->tag(), welcome->label->text(), welcome->button->image()->assetName()});
    return buttons;
}

class HomeButtonsTest : public apptest::HomeScreenTest {};

TEST_F(HomeButtonsTest, EveryFlagGivesTheSixteenButtonsInTheirFixedOrder)
{
    // The promotion and activations flags are switched on as well, yet the list stays at sixteen:
    // neither of them adds a button.
    LoginResult everything = loginWithButtons(16);
    everything.showPromotion = true;
    everything.showActivations = true;
    WelcomeViewController& screen = showHome(everything);

    // The order is the screen's own and not that of the tags: 4 follows 1, and the wine menus 19
    // and 15 to 18 stand before 6. Tags 8 and 21 share an image, so only tag and title tell them
    // apart.
    const std::vector<ShownButton> expected {
        {1, "Carta de Cervezas", "cartadecervezas"},
        {4, "Carta de Cervezas (hoja única)", "flyer"},
        {2, "Carta de Bebidas", "cartadebebidas"},
        {3, "Carta de Menú", "cartadecomidas"},
        {5, "Pizarra", "pizarra"},
        {13, "Mantelería", "manteleria"},
        {11, "Video carta", "videocarta"},
        {19, "Carta Vino A4", "order_vino_a4"},
        {15, "Carta Vino díptico bajo", "order_vino_diptico_bajo"},
        {16, "Carta Vino díptico alto", "order_vino_diptico_alto"},
        {17, "Carta Vino tríptico bajo", "order_vino_triptico_bajo"},
        {18, "Carta Vino tríptico alto", "order_vino_triptico_alto"},
        {6, "Cartelería Promocional", "carteleria"},
        {7, "Hoja vendedora", "hojavendedora"},
        {8, "Textil", "textil"},
        {21, "Textil Vino", "textil"},
    };
    EXPECT_EQ(shownButtons(screen), expected);
    // The container must show the same list that the controller holds, element for element.
    EXPECT_EQ(screen.buttonsContainer->welcomeButtons, screen.welcomeButtons);
    EXPECT_EQ(screen.versionLabel->text(), "v " + AppSingleton::shared().version + "." + AppSingleton::shared().compilation);
}

TEST_F(HomeButtonsTest, OnlyFlagsThatAreTrueGiveButtons)
{
    LoginResult onlyPromotionAndActivations = loginWithButtons(0);
    onlyPromotionAndActivations.showPromotion = true;
    onlyPromotionAndActivations.showActivations = true;
    LoginResult mixed = loginWithButtons(0);
    mixed.showTextile = true;
    mixed.showBeerBrochures = true;
    // An absent flag counts as false: tag 4 must not appear in the mixed case.
    mixed.showFlyer = std::nullopt;

    // The mixed case sets the textile flag before the beer one and still expects 1 before 8, so
    // the order of the assignments has no say.
    const std::pair<LoginResult, std::vector<int>> cases[] = {
        {LoginResult{}, {}},
        {loginWithButtons(0), {}},
        {onlyPromotionAndActivations, {}},
        {mixed, {1, 8}},
    };
    for (const auto& [result, tags] : cases) {
        WelcomeViewController& screen = showHome(result);
        std::vector<int> shown;
        for (const auto& button : shownButtons(screen))
            shown.push_back(button.tag);
        EXPECT_EQ(shown, tags);
        // One number per grid row is expected. The constructor takes a count and a value: no tags
        // give (0, 0), an empty vector, and tags {1, 8} give (1, 2), a single row of two.
        EXPECT_EQ(gridRows(*screen.buttonsContainer), std::vector<int>(tags.empty() ? 0 : 1, static_cast<int>(tags.size())));
    }
}

// Activations have no place in the grid: their own entry opens them when the flag is true.
TEST_F(HomeButtonsTest, TheActivationsEntryFollowsItsFlag)
{
    int opened = 0;
    // The factory counts how often the scene is built. It holds a reference to a local, so it may
    // run only while this test does.
    ui::Storyboard::registerScene("Main", "ActivationsBrandSelectionViewController", [&opened] {
        ++opened;
        return std::make_shared<ui::ViewController>();
    });
    // An absent flag and a false one must both hide the entry.
    for (const std::optional<bool> flag : {std::optional<bool>{}, std::optional<bool>{false}}) {
        LoginResult result = loginWithButtons(2);
        result.showActivations = flag;
        EXPECT_TRUE(showHome(result).activationsButton->isHidden());
    }
    LoginResult result = loginWithButtons(2);
    result.showActivations = true;
    WelcomeViewController& screen = showHome(result);
    EXPECT_EQ(screen.activationsButton->currentTitle(), "Activaciones");
    // The flag shows the separate entry and leaves the grid at its two buttons.
    EXPECT_EQ(screen.welcomeButtons.size(), 2u);
    ASSERT_TRUE(console.execute("tap openSection9").ok);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(AppSingleton::shared().actualSection, SectionIdentifier(SectionIdentifier::Activations{}));
}

TEST_F(HomeButtonsTest, ATapRecordsTheModuleAndOpensItsFirstScreen)
{
    // Stand-ins for the modules' first screens.
    std::vector<std::string> opened;
    // Five scenes serve nine cases, since several tags lead to the same screen.
    const std::pair<const char*, const char*> modules[] = {
        {"Brochures", "BrochureMenuViewController"},
        {"Main", "PromotionStyleSelectorViewController"},
        {"Main", "SellingSheetOrderListManagerViewController"},
        {"Textile", "TextileMenuViewController"},
        {"Main", "ActivationsBrandSelectionViewController"},
    };
    for (const auto& [storyboard, identifier] : modules) {
        std::string name = identifier;
        // The name is captured by value because the loop's string ends with each round; opened is
        // captured by reference so that all the factories append to one vector.
        ui::Storyboard::registerScene(storyboard, identifier, [&opened, name] {
            opened.push_back(name);
            return std::make_shared<ui::ViewController>();
        });
    }
    using S = SectionIdentifier;
    struct Case {
        int tag;
        SectionIdentifier section;
        std::string screen;
    };
    // Screen and section are both needed to tell routes apart: tags 6 and 12 open the same screen
    // but record different promotion types.
    const Case cases[] = {
        {1, S::Brochure{BrochureType::beer}, "BrochureMenuViewController"},
        {4, S::Brochure{BrochureType::flyer}, "BrochureMenuViewController"},
        {13, S::Brochure{BrochureType::mantel}, "BrochureMenuViewController"},
        {17, S::Brochure{BrochureType::wineTripticoSmall}, "BrochureMenuViewController"},
        {6, S::Promotion{PromotionType::promotion}, "PromotionStyleSelectorViewController"},
        {12, S::Promotion{PromotionType::carteleria}, "PromotionStyleSelectorViewController"},
        {7, S::SellingSheet{}, "SellingSheetOrderListManagerViewController"},
        {21, S::Textile{ApplicationType::textilWine}, "TextileMenuViewController"},
        {9, S::Activations{}, "ActivationsBrandSelectionViewController"},
    };
    // One screen serves all the cases, so each round has to pop back to it; otherwise the stack
    // would not be 2 deep in the next round.
    WelcomeViewController& screen = showHome(loginWithButtons(16));
    auto& navigation = *screen.navigationController();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        opened.clear();
        // Promotions and activations have no button; their tags still lead somewhere.
        if (c.tag == 12 || c.tag == 9) {
            // A loose button is enough here: openSection is given the sender directly, and the tag
            // is all that was set on it.
            ui::Button sender;
            sender.setTag(c.tag);
            screen.openSection(sender);
        } else {
            ASSERT_TRUE(console.execute("tap openSection" + std::to_string(c.tag)).ok);
        }
        // Comparing with a one-element vector also proves that the scene was built just once.
        EXPECT_EQ(opened, std::vector<std::string>{c.screen});
        EXPECT_EQ(navigation.viewControllers().size(), 2u);
        EXPECT_EQ(AppSingleton::shared().actualSection, c.section);
        // The tag doubles as the raw value of the application type.
        EXPECT_EQ(AppSingleton::shared().actualApplicationType, applicationTypeFromRawValue(c.tag));
        // Coming back forgets the module.
        navigation.popViewController(false);
        EXPECT_FALSE(AppSingleton::shared().actualSection);
    }
}

TEST_F(HomeButtonsTest, AModuleNotAvailableYetOpensNothing)
{
    WelcomeViewController& screen = showHome(loginWithButtons(16));
    // The brochure scene is not registered in this test. The console still answers ok, which means
    // the button was tapped and not that a screen opened; the section and the application type
    // must then stay empty.
    ASSERT_TRUE(console.execute("tap openSection1").ok);
    EXPECT_EQ(screen.navigationController()->viewControllers().size(), 1u);
    EXPECT_FALSE(AppSingleton::shared().actualSection);
    EXPECT_FALSE(AppSingleton::shared().actualApplicationType);
}

TEST_F(HomeButtonsTest, TheOrdersButtonOpensTheAllOrdersScreenOnceItIsRegistered)
{
    WelcomeViewController& screen = showHome(loginWithButtons(1));
    ASSERT_TRUE(console.execute("tap allOrdersButton").ok);
    EXPECT_EQ(screen.navigationController()->viewControllers().size(), 1u);
    // Registered after the first tap, on the same live screen: the second tap succeeds only
    // because the scene is looked up when the button is pressed and not when the screen is built.
    ui::Storyboard::registerScene(AppDelegate::mainStoryboard, AppDelegate::allOrdersIdentifier, [] {
        auto orders = std::make_shared<ui::ViewController>();
        orders->title = "Pedidos";
        return orders;
    });
    ASSERT_TRUE(console.execute("tap allOrdersButton").ok);
    ASSERT_EQ(screen.navigationController()->viewControllers().size(), 2u);
    EXPECT_EQ(screen.navigationController()->topViewController()->title, "Pedidos");
}

TEST_F(HomeButtonsTest, LogoutAsksThenForgetsTheCredentialsAndTheToken)
{
    auto delegate = launchWithHome(loginWithButtons(3));
    // The session is spread over the stored credentials, the manager's token and a preference. All
    // three are filled so that each can be seen to survive "No" and to go with "Sí".
    remember("ana@bar.es", "secreta", "tok-1");
    manager.setAccessToken("tok-1", "ana@bar.es");
    setPreference(AuthManager::loadIntoInitialViewControllerKey, true);

    ASSERT_TRUE(console.execute("tap logoutButton").ok);
    // The last history entry is the alert just shown, as title, message and button names in one
    // text.
    ASSERT_EQ(ui::AlertController::history().back(), "Atención | ¿Desea cerrar sesión? | No, Sí");
    ASSERT_TRUE(console.execute("alert No").ok);
    EXPECT_EQ(manager.accessToken(), "tok-1");
    EXPECT_EQ(auth.loadCredentials()->second, (AuthCredentials{"secreta", "tok-1"}));
    EXPECT_TRUE(preference(AuthManager::loadIntoInitialViewControllerKey));
    EXPECT_EQ(loginScreensMade, 0);

    ASSERT_TRUE(console.execute("tap logoutButton").ok);
    ASSERT_TRUE(console.execute("alert Sí").ok);
    EXPECT_EQ(manager.accessToken(), "");
    // Either result counts as forgotten: no stored entry at all, or an entry whose credentials are
    // empty.
    const auto stored = auth.loadCredentials();
    EXPECT_TRUE(!stored || stored->second == AuthCredentials{});
    EXPECT_FALSE(preference(AuthManager::loadIntoInitialViewControllerKey));
    EXPECT_EQ(loginScreensMade, 1);
    EXPECT_EQ(delegate->window->rootViewController()->storyboardIdentifier(), AppDelegate::loginNavigationIdentifier);
}

TEST_F(HomeButtonsTest, LogoutWithoutRememberedCredentialsStillEndsTheSession)
{
    launchWithHome(loginWithButtons(3));
    // Only the manager gets a token here and nothing is remembered, so logging out must not depend
    // on finding stored credentials.
    manager.setAccessToken("tok-2", "luis@bar.es");
    ASSERT_TRUE(console.execute("tap logoutButton").ok);
    ASSERT_TRUE(console.execute("alert Sí").ok);
    EXPECT_EQ(manager.accessToken(), "");
    EXPECT_FALSE(auth.loadCredentials());
    EXPECT_EQ(loginScreensMade, 1);
}

}
