/*
 * Follows the user from the brand buttons through the choice of an activation to its elements,
 * checking placement, routing and quota figures. A brand with one activation goes straight to the
 * elements, while several or none lead to the choice screen. That screen starts from the
 * catalogue's figures and asks the server for newer ones each time it appears. Replies or the
 * offline switch therefore have to be in place before it opens, and runUntilIdle() lets the answer
 * arrive.
 */
#include <numbers>

#include "ActivationScreenFixture.h"
#include "platform/net/Reachability.h"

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
    // The rotation is in radians, so this is a quarter turn.
    EXPECT_DOUBLE_EQ(button->transform().rotation, std::numbers::pi / 2);
    EXPECT_NE(screen.view().find<ui::Button>("brandButton503"), nullptr);

    // Coming back places a new set exactly where the old one was; only the new one is there.
    run("tap brandButton502");
    dispatch::runUntilIdle();
    topScreen()->dismiss(false);
    dispatch::runUntilIdle();
    // Counts the views by identifier, because find() would succeed just the same if the old set
    // had been left under the new one.
    int placed = 0;
    for (const auto& view : screen.view().subviews())
        placed += view->identifier() == "brandButton501";
    EXPECT_EQ(placed, 1);
}

TEST_F(BrandScreenTest, OneActivationLeadsToItsElementsWithTheCatalogueFigures)
{
    openBrands();
    run("tap brandButton502");
    dispatch::runUntilIdle();
    auto* elements = dynamic_cast<ActivationElementsSelectionViewController*>(topScreen());
    ASSERT_NE(elements, nullptr);
    ASSERT_TRUE(elements->selectedActivation);
    EXPECT_EQ(elements->selectedActivation->id, 513);
    EXPECT_EQ(quotaText(*elements->selectedActivation), "1/3");
    EXPECT_EQ(elements->selectedBrandActivation->id, 502);
    // The choice screen is skipped, and its quota request with it, so 1/3 can come only from the
    // catalogue.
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
        // The prefix brandButton has 11 characters, so what follows is the id: brandButton501
        // gives 501.
        EXPECT_EQ(choice->selectedBrandActivation->id, std::stoi(std::string(brand).substr(11)));
        // Discards whatever the choice screen reported, so nothing carries over into the next
        // pass.
        alerts();
    }
}

TEST_F(BrandScreenTest, TwoDefinitionsWithOneIdBothChooseTheFirst)
{
    ApplicationInformation information = catalogue();
    // The changed catalogue must be stored before the screen opens, as the buttons are built from
    // it. Two definitions now share id 501, and the one chosen must be the first, which has two
    // activations; the second has one.
    information.activations->definitionsList[1].id = 501;
    AppSingleton::shared().applicationInformation = information;
    openBrands();
    run("tap brandButton501");
    dispatch::runUntilIdle();
    auto* choice = dynamic_cast<ActivationsSelectionViewController*>(topScreen());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->selectedBrandActivation->activationsList.size(), 2u);
}

class ChoiceScreenTest : public ActivationScreenTest {
protected:
    // Returns without waiting for the quota answer, so tests that depend on it call runUntilIdle()
    // themselves. The reference cast throws if another screen is on top.
    ActivationsSelectionViewController& openChoice()
    {
        openBrands();
        run("tap brandButton501");
        return *dynamic_cast<ActivationsSelectionViewController*>(topScreen());
    }
};

TEST_F(ChoiceScreenTest, MarksShowMadeOverAllowedBesideEachButton)
{
    // Being offline keeps server figures out, so the marks show the catalogue's own.
    net::setForcedOffline(true);
    ActivationsSelectionViewController& screen = openChoice();
    auto* mark = screen.view().find<ui::ImageView>("quotaCircle511");
    auto* label = screen.view().find<ui::Label>("quotaLabel511");
    ASSERT_TRUE(mark && label);
    EXPECT_EQ(mark->frame(), ui::Rect(180, 60, 30, 30));
    EXPECT_EQ(label->frame(), ui::Rect(180, 60, 30, 30));
    EXPECT_EQ(label->text(), "0/2");
    EXPECT_EQ(label->font(), (ui::Font{"Calventora", 11}));
    // The mark is on while quota is left, as with 0/2, and off once it is used up, as with 2/2.
    EXPECT_EQ(mark->image()->assetName(), "quota_circle_on");
    EXPECT_EQ(screen.view().find<ui::ImageView>("quotaCircle512")->image()->assetName(), "quota_circle_off");
    EXPECT_EQ(screen.view().find<ui::Label>("quotaLabel512")->text(), "2/2");
    EXPECT_EQ(screen.view().find<ui::Button>("activationButton512")->frame(), ui::Rect(250, 50, 90, 60));
}

TEST_F(ChoiceScreenTest, TheServersFiguresReplaceTheCataloguesOnEveryAppearance)
{
    // Activation 511 comes twice and the last entry counts, giving 3/3. The unknown 999 is
    // ignored, and 512, which is not mentioned, keeps its 2/2.
    server.reply("GET", "/activationUserQuota", 200,
        R"({"activations":[{"id":511,"quota":3,"number_made":1},{"id":999,"quota":1,"number_made":0},{"id":511,"quota":3,"number_made":3}]})");
    ActivationsSelectionViewController& screen = openChoice();
    dispatch::runUntilIdle();
    EXPECT_EQ(screen.view().find<ui::Label>("quotaLabel511")->text(), "3/3");
    EXPECT_EQ(screen.view().find<ui::ImageView>("quotaCircle511")->image()->assetName(), "quota_circle_off");
    EXPECT_EQ(screen.view().find<ui::Label>("quotaLabel512")->text(), "2/2");
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_EQ(server.requestsTo("/activationUserQuota").size(), 1u);

    // Back from the elements, the quota is asked for again.
    run("tap activationButton512");
    run("tap nextButton");
    dispatch::runUntilIdle();
    run("alert Aceptar");
    topScreen()->dismiss(false);
    dispatch::runUntilIdle();
    EXPECT_EQ(server.requestsTo("/activationUserQuota").size(), 2u);
    // The earlier choice has to survive both the return and the marks' refresh.
    EXPECT_TRUE(screen.view().find<ui::Button>("activationButton512")->isSelected());
    EXPECT_FALSE(screen.view().find<ui::Button>("activationButton511")->isSelected());
}

TEST_F(ChoiceScreenTest, OfflineTheMarksKeepTheirFiguresAndTheVeilGoes)
{
    net::setForcedOffline(true);
    ActivationsSelectionViewController& screen = openChoice();
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay conexión a internet. | Aceptar"});
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_TRUE(server.requestsTo("/activationUserQuota").empty());
    run("alert Aceptar");
    // Missing figures do not block the way: the activation can still be chosen and taken to its
    // elements.
    run("tap activationButton511");
    run("tap nextButton");
    dispatch::runUntilIdle();
    EXPECT_NE(dynamic_cast<ActivationElementsSelectionViewController*>(topScreen()), nullptr);
}

TEST_F(ChoiceScreenTest, AFailedQuotaRequestIsToldAndTheCatalogueFiguresStay)
{
    server.reply("GET", "/activationUserQuota", 500, R"({"msg":"Sin servicio"})");
    ActivationsSelectionViewController& screen = openChoice();
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{
        "No se puede obtener información del cupo disponible para cada activación. | Sin servicio | Aceptar"});
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_EQ(screen.view().find<ui::Label>("quotaLabel511")->text(), "0/2");
}

TEST_F(ChoiceScreenTest, TheActivationGoesOnWithTheFiguresOfTheMomentOfTheTap)
{
    server.reply("GET", "/activationUserQuota", 200, R"({"activations":[{"id":511,"quota":2,"number_made":1}]})");
    openBrands();
    // Built and pushed by hand, so that the screen's methods can be called before the quota answer
    // has been processed.
    auto choice = std::make_shared<ActivationsSelectionViewController>(manager);
    choice->selectedBrandActivation = catalogue().activations->definitionsList.front();
    navigation->pushViewController(choice, false);
    ActivationsSelectionViewController& screen = *choice;
    // Tapped while the quota request is on its way.
    screen.goToNextScene();
    screen.selectActivation(*screen.view().find<ui::Button>("activationButton511"));
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Selecciona una de las activaciones. | Aceptar"});
    run("alert Aceptar");
    // The tap took a copy of the activation while it stood at 0/2. The answer then updates the
    // list to 1/2 but not that copy, and the copy is what the elements screen receives.
    EXPECT_EQ(quotaText(*screen.selectedActivation), "0/2");
    EXPECT_EQ(quotaText(screen.selectedBrandActivation->activationsList.front()), "1/2");
    run("tap nextButton");
    dispatch::runUntilIdle();
    auto* elements = dynamic_cast<ActivationElementsSelectionViewController*>(topScreen());
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(quotaText(*elements->selectedActivation), "0/2");
}

}
