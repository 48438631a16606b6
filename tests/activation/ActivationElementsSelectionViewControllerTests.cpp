/*
 * Drives the element selection screen by text commands and checks what it shows, which alerts it
 * raises and what it exchanges with the send form and the document screen. Each test opens the
 * screen from the concert() sample, changed where a case needs it, and then reads the screen
 * objects directly. Alerts have to be answered before the next command can go on with the flow.
 */
#include "support/RefusingAddress.h"
#include "ActivationScreenFixture.h"
#include "activation/SelectableItemCollectionViewCell.h"
#include "common/TextInputFilters.h"
#include "ui/ActivationDetailViewController.h"
#include "ui/PDFCacheManager.h"

namespace {

using namespace activationtest;

class ElementsScreenTest : public ActivationScreenTest {
protected:
    void TearDown() override
    {
        // The cache is shared beyond one test; left in place, it would break the later check that
        // none exists before the details are opened.
        PDFCacheManager::current().reset();
        ActivationScreenTest::TearDown();
    }

    // Collects the texts in the order visibleCells gives. The cast to a reference throws
    // std::bad_cast on a cell of another class, so such a cell fails the test instead of being
    // skipped.
    std::vector<std::string> labels(ActivationElementsSelectionViewController& screen)
    {
        std::vector<std::string> texts;
        for (auto* cell : screen.itemsCollectionView->visibleCells())
            texts.push_back(dynamic_cast<SelectableItemCollectionViewCell&>(*cell).itemLabel->text());
        return texts;
    }
};

TEST_F(ElementsScreenTest, OptionalElementsCanBeLeftOutAndRequiredOnesCannot)
{
    ActivationElementsSelectionViewController& screen = openElements(concert());
    EXPECT_EQ(screen.informationLabel->text(), "Descripción 511");
    EXPECT_EQ(screen.informationLabel->textColor(), colorFromHexString("#ABCDEF"));
    EXPECT_EQ(labels(screen), (std::vector<std::string>{"Altavoz", "Camarero*", "Barril"}));
    // All three elements start selected, so the select commands below act as deselections.
    EXPECT_EQ(screen.itemsCollectionView->indexPathsForSelectedItems().size(), 3u);
    auto* waiter = dynamic_cast<SelectableItemCollectionViewCell*>(screen.itemsCollectionView->cellForItem({0, 1}));
    ASSERT_NE(waiter, nullptr);
    // The required element shows neither check image, since there is no choice to display; its
    // label carries the star instead.
    EXPECT_TRUE(waiter->checkOnImage->isHidden());
    EXPECT_TRUE(waiter->checkOffImage->isHidden());
    EXPECT_EQ(screen.imagesCollectionView->numberOfItems(0), 3);

    run("select itemsCollectionView 0 0");
    run("select itemsCollectionView 0 1");
    // The list holds exactly one alert, which also proves that deselecting the optional first
    // element raised none.
    EXPECT_EQ(alerts(), std::vector<std::string>{
        "Información | El elemento en el que ha pinchado no puede ser deseleccionado, es obligatorio. | Aceptar"});
    run("alert Aceptar");
    // The refused tap left the second flag true; only the first one changed.
    EXPECT_EQ(*screen.selectedItems, (std::vector<bool>{false, true, true}));

    run("tap nextButton");
    auto* form = dynamic_cast<ActivationsSendViewController*>(topScreen());
    ASSERT_NE(form, nullptr);
    std::vector<std::int64_t> handed;
    for (const auto& element : form->selectedItems)
        handed.push_back(element.id);
    // The form gets the elements whose flag is true, in their order, so the deselected first one
    // is missing.
    EXPECT_EQ(handed, (std::vector<std::int64_t>{532, 533}));
    EXPECT_FALSE(form->orderToSend->activationInfo.otherActivationRelationIdentifier);
    // On a first visit nothing has been typed yet, so the form starts without attributes and with
    // a free date.
    EXPECT_TRUE(form->attributesToSend.empty());
    EXPECT_FALSE(form->isDateblocked);
}

TEST_F(ElementsScreenTest, NoQuotaLeftIsToldOnEveryAppearance)
{
    ActivationInformation spent = concert();
    // With 2 made, the sample's quota counts as used up.
    spent.numberMade = 2;
    openElements(spent);
    run("alert Aceptar");   // the warning of the first appearance
    run("tap nextButton");
    // Returning from the form makes the screen appear a second time. The first warning was already
    // answered, so the one found below belongs to this appearance.
    run("tap backButton");
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | No dispones de cupo para realizar más activaciones de este tipo | Aceptar"});

    ActivationInformation open = concert();
    // The counter-case: 2 made out of 3 leaves one, so no warning may come.
    open.quota = 3;
    open.numberMade = 2;
    openElements(open);
    // Queued work is run first; otherwise an empty list could just mean that the warning was still
    // waiting.
    dispatch::runUntilIdle();
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ElementsScreenTest, TheDetailsComeFromTheSharedDocumentCache)
{
    ActivationInformation withoutDocument = concert();
    withoutDocument.detailsPDF.reset();
    EXPECT_TRUE(openElements(withoutDocument).detailButton->isHidden());

    ActivationElementsSelectionViewController& screen = openElements(concert());
    // Opening the screen must not create the cache; the tap on the detail button does.
    ASSERT_FALSE(PDFCacheManager::current());
    run("tap detailButton");
    auto* detail = dynamic_cast<ActivationDetailViewController*>(topScreen());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->urlToView->absoluteString(), testsupport::refusingURL() + "/docs/concierto.pdf");
    ASSERT_TRUE(PDFCacheManager::current());
    // Kept as a bare pointer to compare identity at the end: asking for the document again must
    // reuse this cache, not replace it.
    const PDFCacheManager* cache = PDFCacheManager::current().get();
    EXPECT_EQ(cache->cacheFolder, "PDFCache");
    EXPECT_EQ(cache->limitSizeInMegaBytes, 1024);
    run("tap closeButton");
    EXPECT_EQ(topScreen(), &screen);
    EXPECT_EQ(screen.showDetailPDF()->absoluteString(), testsupport::refusingURL() + "/docs/concierto.pdf");
    EXPECT_EQ(PDFCacheManager::current().get(), cache);
}

TEST_F(ElementsScreenTest, TheFormsDataComesBackAndGoesForwardAgain)
{
    ActivationElementsSelectionViewController& screen = openElements(concert());
    run("tap nextButton");
    run("type fieldContentTextField@0.0 Bar La Plaza");
    // Typed with a decimal comma, the value is stored as "2.5" under attribute 522 and shown with
    // the comma again when the form reopens.
    run("type fieldContentTextField@0.7 2,5");
    run("type stewardTextField Lucía");
    run("tap backButton");
    ASSERT_EQ(topScreen(), &screen);
    ASSERT_TRUE(screen.extraOrderInformation);
    EXPECT_EQ(screen.extraOrderInformation->customer.name, "Bar La Plaza");
    EXPECT_EQ(screen.extraOrderInformation->activationInfo.favoriteSteward, "Lucía");
    EXPECT_EQ(screen.attributesToSend, (AttributeValues{{522, "2.5"}}));

    // Set by hand to show that the flag travels: the form receives it as isDateblocked and its
    // calendar stops taking input.
    screen.isDateBlocked = true;
    run("tap nextButton");
    auto* form = dynamic_cast<ActivationsSendViewController*>(topScreen());
    ASSERT_NE(form, nullptr);
    // The second form must start from what the first one gave back, not from a fresh order.
    EXPECT_EQ(form->orderToSend, screen.extraOrderInformation);
    EXPECT_EQ(form->attributesToSend, screen.attributesToSend);
    EXPECT_TRUE(form->isDateblocked);
    EXPECT_FALSE(form->calendarView->isUserInteractionEnabled());
    EXPECT_EQ(form->stewardTextField->text(), "Lucía");
    const std::string screenText = shown();
    EXPECT_NE(screenText.find("«Bar La Plaza»"), std::string::npos);
    EXPECT_NE(screenText.find("«2,5»"), std::string::npos);
}

TEST_F(ElementsScreenTest, GoingBackAsksFirst)
{
    ActivationElementsSelectionViewController& screen = openElements(concert());
    // A changed selection makes it visible below that answering No keeps the state, not just the
    // screen.
    run("select itemsCollectionView 0 0");
    run("tap backButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{
        "Atención | Si vuelve atrás, perderá la información introducida de la activación. ¿Desea continuar? | No, Sí"});
    run("alert No");
    EXPECT_EQ(topScreen(), &screen);
    EXPECT_EQ(*screen.selectedItems, (std::vector<bool>{false, true, true}));
    run("tap backButton");
    run("alert Sí");
    // Nothing is presented over the root any more, so Sí closed the whole activation flow.
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

}
