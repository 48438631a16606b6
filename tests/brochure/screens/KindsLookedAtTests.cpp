// A drink menu of one kind is what that kind's screens show: another section opened and left
// untouched changes nothing of it, and each kind sends its own choices where the options differ.
#include "brochure/screens/ScreensFixture.h"

#include "brochure/SerializeAutoSave.h"
#include "brochure/prices/BrochurePricesScenes.h"
#include "brochure/products/BrochureProductsScenes.h"
#include "brochure/screens/BrochureStyleScenes.h"
#include "orders/sendstates/OrderSendStates.h"

namespace {

using namespace screens_fixture;

using RequestType = NetworkManager::OrderRequestType;

std::string bytes(const SaveBrochuresOrder& order)
{
    return json::encode(order).value_or("");
}

class KindsLookedAtTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        registerBrochureStyleScenes();
        registerBrochureProductsScenes();
        registerBrochurePricesScenes();
    }

    // Every section the open kind's editor offers, opened and left untouched, the configuration
    // last; an alert a section shows on opening is accepted, as it changes nothing.
    void lookAtEverySection()
    {
        for (const char* button : {"productsButton", "beveragesButton", "pricesButton", "styleDefaultButton",
                 "styleDigitalButton", "orderSheetButton", "sendButton", "configurationButton", "sendButton"}) {
            if (shown().find(std::string("Button ") + button + " ") == std::string::npos)
                continue;
            run(std::string("tap ") + button);
            for (int alerts = 0; alerts < 3 && shown().starts_with("Alerta"); ++alerts)
                run("alert Aceptar");
            looked.insert(button);
        }
    }
    std::set<std::string> looked;
    // Every choice a user can make, made for `kind` where the options differ by kind.
    void chooseEverything(BrochureType kind)
    {
        const Brochures& part = *AppSingleton::shared().applicationInformation->brochures;
        BrochureIntermediateData& menu = *draft();
        menu.setCustomer(completeCustomer());
        menu.setSelectedLanguages(kind, 81, 83);
        menu.setSelectedSecondPriceType(kind, PriceType::night);
        menu.chooseLayout(kind, 2);
        menu.chooseWineLayout(kind, 3);
        menu.chooseOrderSheet(kind, 41);
        menu.setSelectedBlackboardFormat(32);
        menu.showQrOtherMenu = true;
        menu.chooseStyle(kind, StyleSide::online, 21);
        menu.chooseQr(kind, BrochureIntermediateData::QrPart::table, 5);
        menu.chooseQr(kind, BrochureIntermediateData::QrPart::door, 1);
        menu.chooseQr(kind, BrochureIntermediateData::QrPart::stand, 0);
        menu.includePaperBrochure = menu.includePaperBrochureTmp = true;
        for (const auto& style : part.styles) {
            if (style.typeId == rawValue(kind))
                menu.chooseStyle(kind, StyleSide::printed, style.id);
        }
        menu.chooseCount(kind, 50);
        menu.chooseSecondCount(kind, 25);
        menu.chooseWithoutPrices(kind, true);
        menu.setSelectedLogos(kind, 53, 52, 51, 1, 2, 3);
    }

    // What a menu of `kind` is to the device: its send, its autosave read back, its order digest.
    struct Seen {
        std::string sent;
        std::string restored;
        OrderDigest digest;
    };
    Seen seenAs(BrochureType kind)
    {
        const SaveBrochuresOrder sent = *draft()->makeOrder(RequestType::sendToPrint, false, kind);
        Seen seen {bytes(sent), {}, orderDigestOf(sent)};
        if (const AutosaveRead autosave = readAutosaveDraft(); autosave.order) {
            BrochureIntermediateData restored;
            restored.restoreAutosave(*autosave.order);
            restored.orderIdentity = draft()->orderIdentity;
            seen.restored = bytes(*restored.makeOrder(RequestType::sendToPrint, false, kind));
        }
        return seen;
    }
};

// Rows from the kinds the catalogue offers: the kind made, the kind whose form is opened and left.
TEST_F(KindsLookedAtTest, LookingAtAnyKindChangesNothingOfAMenuOfAnother)
{
    std::vector<BrochureType> kinds;
    for (const auto& type : AppSingleton::shared().applicationInformation->brochures->types)
        kinds.push_back(type.id);
    for (const BrochureType made : kinds) {
        for (const BrochureType lookedAt : kinds) {
            if (made == lookedAt)
                continue;
            SCOPED_TRACE(std::to_string(rawValue(made)) + " then " + std::to_string(rawValue(lookedAt)));
            BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
            openMenu(made);
            chooseEverything(made);
            ASSERT_TRUE(editor_test::saveAutosaveAsTheEditorDoes());
            const Seen before = seenAs(made);

            openMenu(lookedAt);
            openEditor();
            lookAtEverySection();
            const Seen after = seenAs(made);
            EXPECT_EQ(after.sent, before.sent);
            EXPECT_EQ(after.restored, before.restored);
            EXPECT_EQ(after.digest, before.digest);
            editor.reset();
            window.reset();
        }
    }
    // The rows went through every section some kind offers.
    EXPECT_EQ(looked.size(), 8u);
}

// A choice whose options differ by kind, made in one kind and changed in another: each sends its own.
TEST_F(KindsLookedAtTest, EachKindSendsItsOwnChoiceWhereTheOptionsDifferByKind)
{
    openMenu(BrochureType::beer);
    chooseEverything(BrochureType::beer);
    BrochureIntermediateData& menu = *draft();
    // A chalkboard that counts its boards.
    for (auto& type : AppSingleton::shared().applicationInformation->brochures->types) {
        if (type.id == BrochureType::chalkboard)
            type.parameters->checkUnitsNumber = true;
    }
    menu.setSelectedLanguages(BrochureType::chalkboard, 81, 83);
    menu.chooseCount(BrochureType::chalkboard, 2);
    menu.chooseSecondCount(BrochureType::chalkboard, 0);
    menu.chooseStyle(BrochureType::chalkboard, StyleSide::printed, 22);

    const auto beer = *menu.makeOrder(RequestType::sendToPrint, false, BrochureType::beer);
    const auto chalkboard = *menu.makeOrder(RequestType::sendToPrint, false, BrochureType::chalkboard);
    EXPECT_EQ(beer.menu.style, 20);
    EXPECT_EQ(beer.orderLines.front().quantity, 50);
    EXPECT_EQ(beer.menu.withoutPriceBeer, true);
    ASSERT_TRUE(beer.menu.selectedLogoIdentifiersList);
    EXPECT_EQ(beer.menu.selectedLogoIdentifiersList->front().id, 53);
    EXPECT_EQ(beer.menu.language2Id, 83);
    EXPECT_EQ(beer.menu.formatVisualizeId, 2);
    EXPECT_EQ(beer.menu.orderSheetIdentifier, 41);

    EXPECT_EQ(chalkboard.menu.style, 22);
    EXPECT_EQ(chalkboard.orderLines.front().quantity, 2);
    EXPECT_EQ(chalkboard.menu.withoutPriceBeer, false) << "the chalkboard's own «sin precios»";
    EXPECT_FALSE(chalkboard.menu.selectedLogoIdentifiersList);
    EXPECT_EQ(chalkboard.menu.language1Id, 81);
    EXPECT_EQ(chalkboard.menu.language2Id, std::nullopt) << "a chalkboard has no second language";
    EXPECT_EQ(chalkboard.menu.formatVisualizeId, std::nullopt);
    EXPECT_EQ(chalkboard.menu.wineFormatVisualizeId, std::nullopt);
    EXPECT_EQ(chalkboard.menu.orderSheetIdentifier, std::nullopt);
    EXPECT_EQ(chalkboard.includeDigitalBrochure, false);
    EXPECT_EQ(chalkboard.includePaperBrochure, true);
    EXPECT_EQ(chalkboard.menu.orientation, 32);

    // The autosave gives each kind its own back.
    ASSERT_TRUE(editor_test::saveAutosaveAsTheEditorDoes());
    BrochureIntermediateData restored;
    restored.restoreAutosave(*readAutosaveDraft().order);
    EXPECT_EQ(restored.choicesOf(BrochureType::beer), menu.choicesOf(BrochureType::beer));
    EXPECT_EQ(restored.choicesOf(BrochureType::chalkboard), menu.choicesOf(BrochureType::chalkboard));
}

}
