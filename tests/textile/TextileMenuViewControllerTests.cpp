/*
 * Checks the menu that frames the textile sections: which section is on display, when the form is
 * written to the draft, and what reset, close and a change of textile kind do to that draft.
 * Commands tap the menu's buttons by identifier, and the tests then look at the active section and
 * the shared draft. The sections pass data to one another through the draft, so the order matters:
 * the form is written first, and the next section reads it afterwards.
 */
#include "textile/TextileScreenFixture.h"

#include <algorithm>

#include "app/WelcomeViewController.h"
#include "ui/WelcomeButton.h"

namespace {

using namespace textile_fixture;

class MenuTest : public TextileScreenTest {};

TEST_F(MenuTest, OpensOnTheFormAndButtonsMeanTheirTagsWhateverTheirOrder)
{
    TextileMenuViewController& screen = openMenu();
    ASSERT_NE(dynamic_cast<TextileConfigurationViewController*>(screen.activeViewController.get()), nullptr);
    EXPECT_EQ(screen.activeViewController->parent(), &screen);

    // The buttons go in backwards, yet the list must read reset, form, products, send, the order
    // of their tags. The checks by index here and in the reset test rely on it: 0 is reset, 1 the
    // form, 2 products.
    auto reversed = screen.menuButtons();
    std::reverse(reversed.begin(), reversed.end());
    screen.setMenuButtons(reversed);
    std::vector<std::string> order;
    for (const auto& button : screen.menuButtons())
        order.push_back(button->identifier());
    EXPECT_EQ(order, (std::vector<std::string>{"resetButton", "configurationSectionButton", "productsSectionButton", "sendSectionButton"}));
    EXPECT_TRUE(screen.menuButtons()[1]->isSelected());

    // The section on display is not made again: what was typed stays.
    run("type poldTextField 100");
    // This copy keeps the form alive after the menu drops it, so that its parent can still be
    // checked below.
    const auto form = screen.activeViewController;
    run("tap configurationSectionButton");
    EXPECT_EQ(screen.activeViewController, form);
    EXPECT_EQ(section<TextileConfigurationViewController>().poldTextField->text(), "100");

    run("tap productsSectionButton");
    section<TextileProductsViewController>();
    EXPECT_TRUE(screen.menuButtons()[2]->isSelected());
    EXPECT_FALSE(screen.menuButtons()[1]->isSelected());
    EXPECT_EQ(form->parent(), nullptr);
    // One child means that the old section was taken out, not left underneath the new one.
    EXPECT_EQ(screen.children().size(), 1u);
}

TEST_F(MenuTest, LeavingTheFormWritesItBeforeTheNextSectionReadsIt)
{
    openMenu();
    run("type customTextTextField Equipo Sol");
    run("tap sendSectionButton");
    EXPECT_EQ(draft().customizedText, "Equipo Sol");
    // The label can only show the text if the form was written before the sending section was
    // filled from the draft.
    EXPECT_EQ(section<TextileSendingViewController>().showingTextLabel->text(), "Equipo Sol");
    run("tap configurationSectionButton");
    EXPECT_EQ(section<TextileConfigurationViewController>().customTextTextField->text(), "Equipo Sol");
}

// While a section waits for the server its veil covers the whole section: leaving the review and
// coming back would let a slow send be sent again.
TEST_F(MenuTest, ASectionsVeilCoversTheMenuToo)
{
    openMenu();
    // Shows the veil by hand, so no slow server is needed, and tries the five buttons of the menu.
    // The console must refuse the tap and name the veil as the cause, which tells it apart from a
    // button that is missing or disabled. The veil is hidden again at the end, or the next section
    // could not be reached.
    const auto refusedWhileVeiled = [&](ui::View& veil) {
        veil.setHidden(false);
        for (const char* command : {"tap resetButton", "tap productsSectionButton", "tap sendSectionButton",
                 "tap configurationSectionButton", "tap closeButton"}) {
            const auto refused = console.execute(command);
            EXPECT_FALSE(refused.ok) << command;
            EXPECT_NE(refused.output.find("está cubierto por «veilView»"), std::string::npos) << refused.output;
        }
        veil.setHidden(true);
    };
    refusedWhileVeiled(*section<TextileConfigurationViewController>().veilView);
    run("tap sendSectionButton");
    refusedWhileVeiled(*section<TextileSendingViewController>().veilView);
    run("tap productsSectionButton");
}

TEST_F(MenuTest, ResetAsksFirstAndReplacesTheDraftInPlace)
{
    TextileMenuViewController& screen = openMenu();
    run("type customTextTextField Sol");
    run("tap productsSectionButton");
    run("select brandsCarousel 0 2");
    auto* products = screen.activeViewController.get();
    // Kept to tell a replaced draft from an untouched one: No must leave this same draft, and Sí
    // must put another in its place.
    const auto before = TextileIntermediateData::shared();

    run("tap resetButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | ¿Desea borrar todos los datos introducidos en la carta actual? | No, Sí"});
    // Reset is an action and not a section, so tapping it must not move the selection away from
    // products, even while its question is open.
    EXPECT_TRUE(screen.menuButtons()[2]->isSelected());
    EXPECT_FALSE(screen.menuButtons()[0]->isSelected());
    run("alert No");
    EXPECT_EQ(TextileIntermediateData::shared(), before);
    EXPECT_EQ(draft().validSelectedBrand(), alamo);

    run("tap resetButton");
    run("alert Sí");
    EXPECT_NE(TextileIntermediateData::shared(), before);
    EXPECT_EQ(draft().customizedText, std::nullopt);
    EXPECT_EQ(draft().validSelectedBrand(), std::nullopt);
    // The products screen stays and shows the empty draft.
    EXPECT_EQ(screen.activeViewController.get(), products);
    EXPECT_TRUE(screen.menuButtons()[2]->isSelected());
    // With no brand in the new draft the carousel returns to its first item, and the formats,
    // which depend on a brand, are hidden.
    EXPECT_EQ(section<TextileProductsViewController>().brandsCarousel->currentItemIndex(), 0);
    EXPECT_TRUE(section<TextileProductsViewController>().formatsAndGenderCarousel->isHidden());
}

TEST_F(MenuTest, ResetOnTheFormEmptiesItsFields)
{
    openMenu();
    // This name has not reached the draft yet, so replacing the draft is not enough: the form has
    // to empty its fields too.
    run("type establishmentNameTextField Bar Sol");
    run("tap resetButton");
    run("alert Sí");
    EXPECT_EQ(section<TextileConfigurationViewController>().establishmentNameTextField->text(), "");
}

TEST_F(MenuTest, ClosingKeepsTheDraftAndReopeningShowsIt)
{
    openMenu();
    run("type contactNameTextField Lucía");
    run("tap closeButton");
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ASSERT_TRUE(draft().customer);
    EXPECT_EQ(draft().customer->contactName, "Lucía");

    // A new menu has no memory of the old form, so the name it shows can only come from the draft
    // that closing wrote.
    menu = std::make_shared<TextileMenuViewController>();
    ASSERT_TRUE(root->present(menu, true));
    EXPECT_EQ(section<TextileConfigurationViewController>().contactNameTextField->text(), "Lucía");
}

TEST_F(MenuTest, EachTextileKindKeepsItsOwnOrder)
{
    openSection(ApplicationType::textilWine);
    openMenu();
    run("type customTextTextField Vendimia");
    run("tap productsSectionButton");
    run("select brandsCarousel 0 1");
    // The field is cleared first because typing adds to its text, and the total expected at the
    // end is exactly 7.
    run("clear unitsTextFieldM");
    run("type unitsTextFieldM 7");
    run("tap addToShoppingCartButton");
    run("tap closeButton");

    // The staff textiles start afresh: the wine aprons are not theirs to order.
    openSection(ApplicationType::textil);
    openMenu();
    EXPECT_EQ(section<TextileConfigurationViewController>().customTextTextField->text(), "");
    run("tap sendSectionButton");
    EXPECT_EQ(section<TextileSendingViewController>().addedElementsLabel->text(), "");
    run("tap closeButton");

    openSection(ApplicationType::textilWine);
    openMenu();
    EXPECT_EQ(section<TextileConfigurationViewController>().customTextTextField->text(), "Vendimia");
    run("tap sendSectionButton");
    // One product was added with seven units, so the summary counts one reference and seven units.
    // They must still be there after the visit to the other kind.
    EXPECT_EQ(section<TextileSendingViewController>().addedElementsLabel->text(), "Referencias: 1 unidades: 7");
}

TEST_F(MenuTest, BothHomeButtonsOpenTheSectionOfTheirKind)
{
    // Must come before the home screen is built, since its section buttons are made from this
    // registration.
    WelcomeButton::registerNib();
    LoginResult login = *AppSingleton::shared().loginResult;
    login.showTextile = true;
    login.appShowWineTextil = true;
    AppSingleton::shared().loginResult = login;
    for (const ApplicationType type : {ApplicationType::textil, ApplicationType::textilWine}) {
        // Cleared in each round, so that the values checked after the tap come from this tap and
        // not from the fixture or the round before.
        AppSingleton::shared().actualSection.reset();
        AppSingleton::shared().actualApplicationType.reset();
        auto home = std::make_shared<WelcomeViewController>(manager, auth);
        auto navigation = std::make_shared<ui::NavigationController>(home);
        window = show(navigation);
        // The identifier of a home button ends in the raw value of its kind, which is how one loop
        // reaches both.
        run("tap openSection" + std::to_string(rawValue(type)));
        auto* opened = dynamic_cast<TextileMenuViewController*>(navigation->topViewController());
        ASSERT_NE(opened, nullptr) << rawValue(type);
        EXPECT_EQ(AppSingleton::shared().actualApplicationType, type);
        EXPECT_EQ(AppSingleton::shared().actualSection, SectionIdentifier(SectionIdentifier::Textile{type}));
        // The products of the wine section are the wine textiles.
        run("tap productsSectionButton");
        const auto& brands = dynamic_cast<TextileProductsViewController&>(*opened->activeViewController).availableBrands;
        // The staff kind has two brands, led by ribera, and the wine kind has one, bodega. The
        // count is asserted first because front() needs a list that is not empty.
        ASSERT_EQ(brands.size(), type == ApplicationType::textil ? 2u : 1u);
        EXPECT_EQ(brands.front().id, type == ApplicationType::textil ? ribera : bodega);
        // Here the menu was pushed on a navigation stack, not presented over a root as in the
        // closing test, so closing it must uncover the home screen.
        opened->closeSceneAction();
        EXPECT_EQ(navigation->topViewController(), home.get());
    }
}

}
