/*
 * Opens the brand screen from the test catalogue and taps its buttons to see where each brand
 * leads. A brand with one activation goes straight to its elements, carrying the catalogue's
 * figures; one with several or none goes to the choice of activations. The placing of the buttons
 * and the way back are checked as well, since the buttons are put on the screen again when it
 * reappears.
 */
#include <numbers>

#include "ActivationScreenFixture.h"

namespace {

using namespace activationtest;

class BrandScreenTest : public ActivationScreenTest {};

TEST_F(BrandScreenTest, EachDefinitionIsAButtonPlacedAndTurnedWhereTheCatalogueSays)
{
    ActivationsBrandSelectionViewController& screen = openBrands();
    auto* button = screen.view().find<ui::Button>("brandButton501");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), ui::Rect(40, 120, 200, 80));
    EXPECT_EQ(button->tag(), 501);
    // The catalogue turns the brand by 90 degrees; the view holds radians.
    EXPECT_DOUBLE_EQ(button->transform().rotation, std::numbers::pi / 2);
    EXPECT_NE(screen.view().find<ui::Button>("brandButton503"), nullptr);

    // Coming back places a new set exactly where the old one was; only the new one is there.
    run("tap brandButton" + std::to_string(terraceDefinition));
    dispatch::runUntilIdle();
    topScreen()->dismiss(false);
    dispatch::runUntilIdle();
    int placed = 0;
    for (const auto& view : screen.view().subviews())
        placed += view->identifier() == "brandButton501";
    EXPECT_EQ(placed, 1);
}

// A brand the catalogue places over the way back does not take it away.
TEST_F(BrandScreenTest, TheWayBackStaysInFrontOfTheBrands)
{
    // The change has to come before openBrands(), since the buttons take their frames from the
    // catalogue.
    auto& definitions = AppSingleton::shared().applicationInformation->activations->definitionsList;
    definitions.front().imageX = 0;
    definitions.front().imageY = 0;
    definitions.front().imageRotate = 0;
    openBrands();
    run("tap backButton");
    dispatch::runUntilIdle();
    // Only the plain root screen is left, so the tap reached backButton and not the brand at 0,0.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(BrandScreenTest, OneActivationLeadsToItsElementsWithTheCatalogueFigures)
{
    openBrands();
    run("tap brandButton" + std::to_string(terraceDefinition));
    dispatch::runUntilIdle();
    auto* elements = dynamic_cast<ActivationElementsSelectionViewController*>(topScreen());
    ASSERT_NE(elements, nullptr);
    ASSERT_TRUE(elements->selectedActivation);
    EXPECT_EQ(elements->selectedActivation->id, 513);
    EXPECT_EQ(quotaText(*elements->selectedActivation), "1/3");
    EXPECT_EQ(elements->selectedBrandActivation->id, terraceDefinition);
    EXPECT_TRUE(server.requestsTo("/activationUserQuota").empty());
}

TEST_F(BrandScreenTest, SeveralOrNoActivationsLeadToTheChoice)
{
    for (const char* brand : {"brandButton501", "brandButton503"}) {
        SCOPED_TRACE(brand);
        openBrands();
        run(std::string("tap ") + brand);
        dispatch::runUntilIdle();
        auto* choice = dynamic_cast<ActivationsSelectionViewController*>(topScreen());
        ASSERT_NE(choice, nullptr);
        // "brandButton" has 11 characters, so substr(11) leaves the id, 501 or 503.
        EXPECT_EQ(choice->selectedBrandActivation->id, std::stoi(std::string(brand).substr(11)));
        alerts();
    }
}

TEST_F(BrandScreenTest, TwoDefinitionsWithOneIdBothChooseTheFirst)
{
    ApplicationInformation information = catalogue();
    // The second definition has one activation and the first has two: two in the result, and a
    // choice screen instead of the elements, show that the first was taken.
    information.activations->definitionsList[1].id = 501;
    AppSingleton::shared().applicationInformation = information;
    openBrands();
    run("tap brandButton501");
    dispatch::runUntilIdle();
    auto* choice = dynamic_cast<ActivationsSelectionViewController*>(topScreen());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->selectedBrandActivation->activationsList.size(), 2u);
}

}
