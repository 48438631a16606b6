/*
 * Drives the choice of activations for brand 501: the marks with made over allowed, the quota
 * request when the screen appears, and the step on to the elements. The catalogue gives the
 * figures first; the server's answer then overwrites those of the activations it names, both in
 * the brand's list and in the one already selected. Offline or after a failed request the
 * catalogue's figures stay and an alert tells why.
 */
#include "ActivationScreenFixture.h"
#include "platform/net/Reachability.h"

namespace {

using namespace activationtest;

class ChoiceScreenTest : public ActivationScreenTest {
protected:
    // Brand 501 has two activations, which is what brings up this screen. runUntilIdle is left to
    // the caller, which needs it before looking at the quota answer.
    ActivationsSelectionViewController& openChoice()
    {
        openBrands();
        run("tap brandButton501");
        return *dynamic_cast<ActivationsSelectionViewController*>(topScreen());
    }
};

TEST_F(ChoiceScreenTest, MarksShowMadeOverAllowedBesideEachButton)
{
    net::setForcedOffline(true);
    ActivationsSelectionViewController& screen = openChoice();
    auto* mark = screen.view().find<ui::ImageView>("quotaCircle511");
    auto* label = screen.view().find<ui::Label>("quotaLabel511");
    ASSERT_TRUE(mark && label);
    // The mark's place is relative to its activation: 100 + 80 and 50 + 10.
    EXPECT_EQ(mark->frame(), ui::Rect(180, 60, 30, 30));
    EXPECT_EQ(label->frame(), ui::Rect(180, 60, 30, 30));
    EXPECT_EQ(label->text(), "0/2");
    EXPECT_EQ(label->font(), (ui::Font{"Calventora", 11}));
    // The circle is on while some quota is left (0 of 2) and off once it is spent (2 of 2).
    EXPECT_EQ(mark->image()->assetName(), "quota_circle_on");
    EXPECT_EQ(screen.view().find<ui::ImageView>("quotaCircle" + std::to_string(tastingActivation))->image()->assetName(), "quota_circle_off");
    EXPECT_EQ(screen.view().find<ui::Label>("quotaLabel" + std::to_string(tastingActivation))->text(), "2/2");
    EXPECT_EQ(screen.view().find<ui::Button>("activationButton" + std::to_string(tastingActivation))->frame(), ui::Rect(250, 50, 90, 60));
}

TEST_F(ChoiceScreenTest, TheServersFiguresReplaceTheCataloguesOnEveryAppearance)
{
    // 511 comes twice and the later entry wins, 3/3; 999 is not in the catalogue and changes
    // nothing; the tasting is not in the answer and keeps 2/2.
    server.reply("GET", "/activationUserQuota", 200,
        R"({"activations":[{"id":511,"quota":3,"number_made":1},{"id":999,"quota":1,"number_made":0},{"id":511,"quota":3,"number_made":3}]})");
    ActivationsSelectionViewController& screen = openChoice();
    dispatch::runUntilIdle();
    EXPECT_EQ(screen.view().find<ui::Label>("quotaLabel511")->text(), "3/3");
    EXPECT_EQ(screen.view().find<ui::ImageView>("quotaCircle511")->image()->assetName(), "quota_circle_off");
    EXPECT_EQ(screen.view().find<ui::Label>("quotaLabel" + std::to_string(tastingActivation))->text(), "2/2");
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_EQ(server.requestsTo("/activationUserQuota").size(), 1u);

    // Back from the elements, the quota is asked for again.
    run("tap activationButton" + std::to_string(tastingActivation));
    run("tap nextButton");
    dispatch::runUntilIdle();
    // The tasting is spent, so its elements open under an alert that has to be accepted before
    // they are dismissed.
    run("alert Aceptar");
    topScreen()->dismiss(false);
    dispatch::runUntilIdle();
    EXPECT_EQ(server.requestsTo("/activationUserQuota").size(), 2u);
    // The earlier selection has to survive the second answer.
    EXPECT_TRUE(screen.view().find<ui::Button>("activationButton" + std::to_string(tastingActivation))->isSelected());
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
    // The msg of the error body becomes the message of the alert.
    EXPECT_EQ(alerts(), std::vector<std::string>{
        "No se puede obtener información del cupo disponible para cada activación. | Sin servicio | Aceptar"});
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_EQ(screen.view().find<ui::Label>("quotaLabel511")->text(), "0/2");
}

TEST_F(ChoiceScreenTest, TheChosenActivationTakesTheFiguresOfTheQuotaAnswer)
{
    // The catalogue says 0 of 2 made; the server says the quota is spent.
    server.reply("GET", "/activationUserQuota", 200, R"({"activations":[{"id":511,"quota":2,"number_made":2}]})");
    openBrands();
    auto choice = std::make_shared<ActivationsSelectionViewController>(manager);
    choice->selectedBrandActivation = catalogue().activations->definitionsList.front();
    navigation->pushViewController(choice, false);
    ActivationsSelectionViewController& screen = *choice;
    // Tapped while the quota request is on its way.
    screen.goToNextScene();
    screen.selectActivation(*screen.view().find<ui::Button>("activationButton511"));
    // The selection is made with the catalogue's figures, before the answer is handled.
    // runUntilIdle lets the answer in, and both the selected activation and the brand's list must
    // then read 2/2, because the elements screen is given the selected one.
    EXPECT_EQ(quotaText(*screen.selectedActivation), "0/2");
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Selecciona una de las activaciones. | Aceptar"});
    run("alert Aceptar");
    EXPECT_EQ(quotaText(*screen.selectedActivation), "2/2");
    EXPECT_EQ(quotaText(screen.selectedBrandActivation->activationsList.front()), "2/2");
    run("tap nextButton");
    dispatch::runUntilIdle();
    auto* elements = dynamic_cast<ActivationElementsSelectionViewController*>(topScreen());
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(quotaText(*elements->selectedActivation), "2/2");
}
}
