// Every copy of an order the device keeps is gathered at a success, whichever module was opened
// last: the stored files of both kinds in both folders, the drink-menu editor's autosave and draft,
// and the draft of each textile section.
#include "orders/store/OrderCopies.h"

#include <gmock/gmock.h>

#include <functional>

#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/DraftFixture.h"
#include "brochure/SerializeAutoSave.h"
#include "orders/store/DeviceHome.h"
#include "textile/data/TextileFixture.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;
using RequestType = NetworkManager::OrderRequestType;

// The drink-menu tests' catalogue with the textile tests' section and brands.
ApplicationInformation catalogue()
{
    // The two textile brands are added to the drink-menu products instead of replacing them, so
    // one catalogue serves both editors, as the singleton holds only one at a time.
    ApplicationInformation information = draft_fixture::catalogue();
    information.textile = textile_fixture::textileSection();
    information.products.push_back(textile_fixture::brand(textile_fixture::alamo, "Álamo", 20));
    information.products.push_back(textile_fixture::brand(textile_fixture::bodega, "Bodega", 21));
    return information;
}

// Makes a module the one opened last. The textile editor keeps a draft for each section, so this
// has to run before a textile draft is set or read; otherwise the draft would land under whichever
// section was open before.
void open(SectionIdentifier section, ApplicationType type)
{
    AppSingleton::shared().actualSection = section;
    AppSingleton::shared().actualApplicationType = type;
}

// A beer menu the validation accepts, with a wine that only another kind of menu would carry.
std::shared_ptr<BrochureIntermediateData> beerMenu()
{
    auto draft = std::make_shared<BrochureIntermediateData>();
    draft->editedAs = BrochureType::beer;
    draft->setSelectedLanguages(BrochureType::beer, 1, std::nullopt);
    Customer customer;
    customer.name = "Bar Sol";
    customer.email = "sol@bar.es";
    customer.telephone = "600000000";
    customer.contact = "Ana";
    draft->setCustomer(customer);
    draft->chooseStyle(BrochureType::beer, StyleSide::online, 22);
    draft->setFormatSelected(true, 12, 3);
    draft->setPrice(PriceType::main, 12, 3, 2.25);
    // Selected but given no price, unlike the format before it.
    draft->setFormatSelected(true, 15, 7);
    return draft;
}

// A textile order the validation accepts, of the article given.
std::shared_ptr<TextileIntermediateData> textileOrder(std::int64_t article)
{
    auto draft = std::make_shared<TextileIntermediateData>();
    draft->setCustomer(textile_fixture::validCustomer());
    draft->customizedText = "Feria";
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(draft->selectTypography(textile_fixture::roboto));
    EXPECT_TRUE(draft->addToCart(10, article));
    return draft;
}

// Gives every test a catalogue, a login and empty editor drafts in the shared singletons, and
// takes them away afterwards. Files on the device are not handled here: the test makes a
// DeviceHome for each of its rows.
class OrderCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSingleton::shared().applicationInformation = catalogue();
        AppSingleton::shared().loginResult = LoginResult{};
        freshDrafts();
    }
    void TearDown() override
    {
        // Runs before the resets because it opens both textile sections; run after them, it would
        // leave the wine textile section open for the next test.
        freshDrafts();
        AppSingleton& app = AppSingleton::shared();
        app.applicationInformation.reset();
        app.loginResult.reset();
        app.actualSection.reset();
        app.actualApplicationType.reset();
    }
    static void freshDrafts()
    {
        // The drink-menu editor has one shared draft for all its kinds, so a single replacement is
        // enough, while each textile section has to be opened to replace its own.
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        for (const ApplicationType section : {ApplicationType::textil, ApplicationType::textilWine}) {
            open(SectionIdentifier::Textile{section}, section);
            TextileIntermediateData::setShared(std::make_shared<TextileIntermediateData>());
        }
    }
};

// Each row keeps one copy of an order with its module open, and says what a send to print of it
// would hold; another module is then opened. Every gathering of copies the device has is asked.
TEST_F(OrderCopiesTest, EveryCopyOfEveryModuleIsGatheredWhicheverModuleWasOpenedLast)
{
    // What a row expects to be gathered: the key to ask for, and the digest of the order as a send
    // to print would hold it.
    struct Copy {
        OrderKey key;
        OrderDigest holding;
    };
    const SectionIdentifier beer = SectionIdentifier::Brochure{BrochureType::beer};
    // Stores a cloud save, but digests what documentToPrint makes of it. The stored file and the
    // expected digest therefore differ in the kind of request, and gathering has to make the same
    // conversion to match.
    const auto storedMenu = [&](OrderDiskManager& store, Folder folder) {
        open(beer, ApplicationType::orderBeer);
        const std::optional<SaveBrochuresOrder> menu = beerMenu()->makeOrder(RequestType::saveCloud, false, *brochure_draft_detail::currentKind());
        EXPECT_TRUE(store.saveNew("Carta", *menu, folder));
        return Copy{*orderKeyOf(*menu), orderDigestOf(documentToPrint(*menu))};
    };
    const auto storedTextile = [&](OrderDiskManager& store, Folder folder) {
        open(SectionIdentifier::Textile{ApplicationType::textil}, ApplicationType::textil);
        const std::optional<SaveTextileOrder> order = textileOrder(textile_fixture::alamoBlackM)->makeSaveRequest(RequestType::saveCloud, false);
        EXPECT_TRUE(store.saveNew("Camisetas", *order, folder));
        return Copy{*orderKeyOf(*order), orderDigestOf(documentToPrint(*order))};
    };
    // Leaves the order only in the section's shared draft, with no file. The expected digest comes
    // from a print request made of that same draft, so both carry the same key.
    const auto textileEditor = [&](ApplicationType section, std::int64_t article) {
        open(SectionIdentifier::Textile{section}, section);
        TextileIntermediateData::setShared(textileOrder(article));
        const std::optional<SaveTextileOrder> sent = TextileIntermediateData::shared()->makeSaveRequest(RequestType::sendToPrint, true);
        return Copy{*orderKeyOf(*sent), orderDigestOf(*sent)};
    };
    const struct {
        const char* copy;
        std::function<Copy(OrderDiskManager&)> keep;
    } cases[] = {
        {"a stored drink menu", [&](OrderDiskManager& store) { return storedMenu(store, Folder::draft); }},
        {"a drink menu in the outbox", [&](OrderDiskManager& store) { return storedMenu(store, Folder::outbox); }},
        {"a stored textile order", [&](OrderDiskManager& store) { return storedTextile(store, Folder::draft); }},
        {"a textile order in the outbox", [&](OrderDiskManager& store) { return storedTextile(store, Folder::outbox); }},
        {"the drink-menu autosave, the editor's draft replaced since",
            [&](OrderDiskManager&) {
                open(beer, ApplicationType::orderBeer);
                BrochureIntermediateData::setShared(beerMenu());
                EXPECT_TRUE(saveAutosaveDraft());
                const std::optional<SaveBrochuresOrder> sent = BrochureIntermediateData::shared()->makeOrder(RequestType::sendToPrint, true, *brochure_draft_detail::currentKind());
                // The order is made before this replacement, from the draft just autosaved. From
                // here on only the autosave holds it, so finding it proves that the autosave
                // itself is read and not the editor's draft.
                BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
                return Copy{*orderKeyOf(*sent), orderDigestOf(*sent)};
            }},
        {"the drink-menu editor's draft, kept once and without an autosave",
            [&](OrderDiskManager&) {
                open(beer, ApplicationType::orderBeer);
                BrochureIntermediateData::setShared(beerMenu());
                const std::optional<SaveBrochuresOrder> sent = BrochureIntermediateData::shared()->makeOrder(RequestType::sendToPrint, true, *brochure_draft_detail::currentKind());
                // An order's key depends on its kind, so the draft's identity is given the kind of
                // the order made from it. Then a search by that order's key can find the draft.
                BrochureIntermediateData::shared()->orderIdentity.setKind(*orderKindOf(*sent));
                return Copy{*orderKeyOf(*sent), orderDigestOf(*sent)};
            }},
        {"the textile section's draft", [&](OrderDiskManager&) { return textileEditor(ApplicationType::textil, textile_fixture::alamoBlackM); }},
        {"the wine textile section's draft",
            [&](OrderDiskManager&) { return textileEditor(ApplicationType::textilWine, textile_fixture::bodegaApronRedM); }},
    };
    // Gathering changes nothing: each row is asked with a selling sheet opened last, then another
    // kind of drink menu.
    const std::pair<SectionIdentifier, ApplicationType> lastOpened[] = {
        {SectionIdentifier::SellingSheet{}, ApplicationType::hojaVendedora},
        {SectionIdentifier::Brochure{BrochureType::wineA4}, ApplicationType::orderWineA4},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.copy);
        // A device home and a store for each row keep one row's files from being gathered in the
        // next. The home is declared first, so it also outlives the store.
        testsupport::DeviceHome device;
        OrderDiskManager store;
        freshDrafts();
        // Called once for each row, outside the inner loop: the second gathering sees the same
        // copy as the first, which also shows that gathering neither consumes nor changes it.
        const Copy kept = each.keep(store);
        for (const auto& [last, type] : lastOpened) {
            SCOPED_TRACE(rawValue(type));
            open(last, type);
            // The three sources are the stored files, the drink-menu editor and the textile
            // drafts. All are asked for every row, so a source that wrongly answers for another
            // module's order shows up as an extra digest.
            std::vector<OrderDigest> gathered = storedCopiesOf(store, kept.key);
            for (const auto& source : {editorCopiesOf, TextileIntermediateData::copiesOf}) {
                for (OrderDigest& copy : source(kept.key))
                    gathered.push_back(std::move(copy));
            }
            // Exactly one digest is expected: an empty list means the copy was missed, and two
            // mean it was counted twice.
            EXPECT_THAT(gathered, testing::ElementsAre(kept.holding));
        }
    }
}

}
