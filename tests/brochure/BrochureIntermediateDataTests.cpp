/*
 * Checks how a brochure draft stores a user's choices and how it answers when the catalogue under
 * it changes. The drafts look products, styles, languages and price types up in the catalogue held
 * by AppSingleton, so many tests take a reference into it, edit it in place and ask the same draft
 * again. Two kinds of reads are set against each other: choicesOf gives what was stored, while
 * validChoicesOf and the lookups give what the present catalogue still supports. Selecting a
 * format creates its entries in several parallel maps, and the value setters and deselecting rely
 * on those entries being there. The documents directory and the shared draft are further state
 * that outlives a single draft object.
 */
#include "DraftFixture.h"

#include <cmath>
#include <limits>

using draft_fixture::DraftTest;
using Draft = BrochureIntermediateData;

namespace {

// ASSERT_TRUE needs a function returning void, and when it fails it leaves this helper alone: the
// calling test carries on, so a failed write shows up there as further failures.
void writeDocumentsFile(const std::string& name, const std::string& contents)
{
    ASSERT_TRUE(foundation::writeFileAtomically(foundation::documentsDirectory() / name, contents, false));
}

}

TEST_F(DraftTest, NewDraftHasItsDefaults)
{
    Draft draft;
    // The flags are joined, so one wrong default fails the check without telling which: here one
    // false flag is enough, in the next check one true flag or one filled optional.
    EXPECT_TRUE(draft.includeDigitalBrochure && draft.includeDigitalBrochureTmp && draft.printDigitalBrochure
        && draft.printDigitalBrochureTmp);
    EXPECT_FALSE(draft.includePaperBrochure || draft.includePaperBrochureTmp || draft.printedMyself
        || draft.showQrOtherMenu);
    EXPECT_FALSE(draft.customerInformation || draft.fileName || draft.orderIdentifier);
    EXPECT_TRUE(draft.everyKindsChoices().empty());
    EXPECT_EQ(draft.choicesOf(BrochureType::beer), Draft::KindChoices {}) << "a kind not yet chosen for has nothing";
    EXPECT_TRUE(draft.selectedBrands.empty() && draft.brandPrices.empty() && draft.netPrices.empty()
        && draft.selectedBeverages.empty() && draft.beverageProductInformation.empty());
}

TEST_F(DraftTest, EveryNewDraftReadsTheNetPricesFile)
{
    // JSON object keys are text, so the brand keys (outer) and format keys (inner) have to be
    // turned into integers. The price 1 is written without a fraction on purpose: it must read
    // back as 1.0, like any other amount.
    writeDocumentsFile("netPrices", R"({"7":{"15":0.8},"3":{"12":1,"10":1.25}})");
    const Draft::NetPrices expected {{7, {{15, 0.8}}}, {3, {{12, 1.0}, {10, 1.25}}}};
    EXPECT_EQ(Draft().netPrices, expected);
    // The shared draft is replaced by one constructed after the file was written, so it has these
    // prices from its own construction.
    BrochureIntermediateData::setShared(std::make_shared<Draft>());
    EXPECT_EQ(BrochureIntermediateData::shared()->netPrices, expected);

    // What the profit view writes, every new draft reads back.
    ASSERT_TRUE(saveNetPrices({{-4, {{2, 0.5}}}, {9, {{1, 3.0}}}}));
    // Equality is on the whole map, so brands 7 and 3 of the earlier file must be gone: saving
    // replaces the contents and does not merge. Brand -4 shows that a negative key survives the
    // way through text and back.
    EXPECT_EQ(Draft().netPrices, (Draft::NetPrices {{-4, {{2, 0.5}}}, {9, {{1, 3.0}}}}));
}

TEST_F(DraftTest, UnreadableNetPricesFileGivesNoNetPrices)
{
    // In order: a list and a plain string at the top level, a brand key that is no number, a
    // format key with trailing characters (15x must not pass as 15), a price given as text, a list
    // in place of the formats, cut-off JSON and an empty file. One bad part is enough to leave the
    // map empty.
    for (const char* contents : {"[]", "\"texto\"", R"({"a":{"1":1}})", R"({"7":{"15x":1}})", R"({"7":{"15":"1"}})",
             R"({"7":[1]})", "{", ""}) {
        writeDocumentsFile("netPrices", contents);
        EXPECT_TRUE(Draft().netPrices.empty()) << contents;
    }
}

TEST_F(DraftTest, ReplacingTheSharedDraftLeavesAHeldDraftWorking)
{
    // The auto variable is its own shared pointer, so the old draft stays alive after setShared
    // lets go of it. Selecting a format on it still works afterwards because the catalogue is
    // reached through AppSingleton, not through the shared draft.
    auto held = BrochureIntermediateData::shared();
    held->fileName = "Bar Sol";
    BrochureIntermediateData::setShared(std::make_shared<Draft>());
    EXPECT_NE(BrochureIntermediateData::shared(), held);
    EXPECT_FALSE(BrochureIntermediateData::shared()->fileName);
    EXPECT_TRUE(held->setFormatSelected(true, 12, 3));
    EXPECT_EQ(held->fileName, "Bar Sol");
}

// A failure is logged with the error described as the device describes it, in Spanish.
TEST_F(DraftTest, DeleteDocumentsFileRemovesOnceThenFails)
{
    writeDocumentsFile("temporalBrochure", "{}");
    EXPECT_TRUE(deleteDocumentsFile("temporalBrochure"));
    EXPECT_FALSE(std::filesystem::exists(foundation::documentsDirectory() / "temporalBrochure"));
    // Capturing starts after the successful delete, so the log holds the output of the failing
    // call alone. The comparison below is exact, and one more line on stderr would break it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(deleteDocumentsFile("temporalBrochure"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Error occurred when deleting file \"file://" + (foundation::documentsDirectory() / "temporalBrochure").string()
            + "\": \"No existe el fichero o el directorio\".\n");
    // A name that steps up out of the directory must give false as well. The capture has ended by
    // now, so what this call logs is not compared.
    EXPECT_FALSE(deleteDocumentsFile("../QZLOGINRESULT"));
}

TEST_F(DraftTest, LanguagesAreKeptOnlyWhileTheCatalogueListsThem)
{
    Draft draft;
    EXPECT_TRUE(draft.setSelectedLanguages(BrochureType::beer, 1, std::nullopt));
    EXPECT_EQ(draft.validChoicesOf(BrochureType::beer).languages, (Draft::LanguageIdentifiers {1, std::nullopt}));
    // Language 9 is not listed. Whether it comes second or first, the pair is refused as a whole,
    // and the stored pair stays {1, none} instead of taking over the half that was valid.
    EXPECT_FALSE(draft.setSelectedLanguages(BrochureType::beer, 1, 9));
    EXPECT_FALSE(draft.setSelectedLanguages(BrochureType::beer, 9, 1));
    EXPECT_EQ(draft.choicesOf(BrochureType::beer).languages, (Draft::LanguageIdentifiers {1, std::nullopt}));
    EXPECT_TRUE(draft.setSelectedLanguages(BrochureType::beer, 1, 2));

    // A dropped secondary language makes the whole pair absent, though the draft still holds it.
    auto& languages = AppSingleton::shared().applicationInformation->brochures->languages;
    // This edits the catalogue itself through the reference. The draft is not told; its next read
    // has to notice that language 2 is gone.
    languages.pop_back();
    EXPECT_FALSE(draft.validChoicesOf(BrochureType::beer).languages);
    EXPECT_EQ(draft.choicesOf(BrochureType::beer).languages, (Draft::LanguageIdentifiers {1, 2}));
    languages.clear();
    EXPECT_FALSE(draft.setSelectedLanguages(BrochureType::beer, 1, std::nullopt));
}

TEST_F(DraftTest, StyleAndLogosComeBackWhenTheCatalogueListsTheStyleAgain)
{
    const auto beer = BrochureType::beer;
    Draft draft;
    EXPECT_FALSE(draft.setSelectedLogos(beer, 4, 9, 11, 1, 2, 3)) << "no style yet";
    draft.chooseStyle(beer, StyleSide::printed, 20);
    // Cover brands are checked against the chosen style, which is why the call before chooseStyle
    // failed. Here brand 5 causes the refusal: the next call passes with 4 and 9 and the same last
    // three numbers.
    EXPECT_FALSE(draft.setSelectedLogos(beer, 4, 9, 5, 1, 2, 3));
    EXPECT_TRUE(draft.setSelectedLogos(beer, 4, 4, 9, 1, 2, 3)) << "duplicates are validation's business";
    EXPECT_EQ(draft.validChoicesOf(beer).logos, (Draft::LogoIdentifiers {4, 4, 9, 1, 2, 3}));

    auto& styles = AppSingleton::shared().applicationInformation->brochures->styles;
    // A real copy, as auto drops the reference. A reference here would lose the erased style too,
    // and there would be nothing to put back.
    const auto saved = styles;
    // Removes style 20. The cover brands depend on the style, so they read as absent together with
    // it, although both remain stored in the draft.
    styles.erase(styles.begin());
    EXPECT_FALSE(draft.validChoicesOf(beer).style);
    EXPECT_FALSE(draft.validChoicesOf(beer).logos);
    EXPECT_EQ(draft.choicesOf(beer).style, 20);
    // Assigning through the reference restores the list inside the catalogue. Style and cover
    // brands show again with no call on the draft, which works because reading them as absent
    // never erased them.
    styles = saved;
    EXPECT_EQ(draft.validChoicesOf(beer).style, 20);
    EXPECT_EQ(draft.validChoicesOf(beer).logos, (Draft::LogoIdentifiers {4, 4, 9, 1, 2, 3}));

    // Each kind holds its own style and cover brands: another kind's choice leaves them alone.
    EXPECT_FALSE(draft.choicesOf(BrochureType::beverage).style);
    draft.chooseStyle(BrochureType::beverage, StyleSide::printed, 21);
    EXPECT_EQ(draft.validChoicesOf(beer).style, 20);
    EXPECT_EQ(draft.validChoicesOf(beer).logos, (Draft::LogoIdentifiers {4, 4, 9, 1, 2, 3}));
    // Choosing a different style drops the stored cover brands, not just their display: the check
    // below reads choicesOf, which does not filter by the catalogue. The beverage kind keeps its
    // style 21.
    draft.chooseStyle(beer, StyleSide::printed, 22);
    EXPECT_FALSE(draft.choicesOf(beer).logos) << "another style never keeps the cover brands of the one before";
    EXPECT_EQ(draft.choicesOf(BrochureType::beverage).style, 21);

    draft.chooseStyle(beer, StyleSide::printed, 22);   // a style without logos takes none
    EXPECT_FALSE(draft.setSelectedLogos(beer, 4, 9, 11, 1, 2, 3));
    // The online style is looked up in the same list: a printed style is accepted.
    draft.chooseStyle(BrochureType::beer, StyleSide::online, 22);
    EXPECT_EQ(draft.validChoicesOf(BrochureType::beer).styleDigital, 22);
}

// Each choice the kind does not offer shows as its row of choiceRules says: the order sheet none,
// the layouts and the QR brand the first the kind offers.
TEST_F(DraftTest, ChoicesTheCatalogueDoesNotListShowAsTheirRuleSays)
{
    Draft draft;
    draft.chooseOrderSheet(BrochureType::beer, 30);
    draft.chooseLayout(BrochureType::beer, 2);
    draft.chooseWineLayout(BrochureType::beer, 3);
    draft.chooseQr(BrochureType::beer, Draft::QrPart::brand, 40);
    // This is a copy of the answer at this moment. Later choices do not reach it, so it has to be
    // fetched again after the second round.
    Draft::KindChoices shown = draft.validChoicesOf(BrochureType::beer);
    EXPECT_EQ(shown.orderSheet, 30);
    EXPECT_EQ(shown.formatVisualize, 2);
    EXPECT_EQ(shown.wineFormatVisualize, 3);
    EXPECT_EQ(shown.qr.brand, 40);
    // The choose functions store an id without checking it, unlike the set functions, which
    // refuse. The rules apply on reading: order sheet 31 becomes none, layout 3 becomes 1, wine
    // layout 1 becomes 3 and QR brand 41 becomes 40.
    draft.chooseOrderSheet(BrochureType::beer, 31);
    draft.chooseLayout(BrochureType::beer, 3);
    draft.chooseWineLayout(BrochureType::beer, 1);
    draft.chooseQr(BrochureType::beer, Draft::QrPart::brand, 41);
    shown = draft.validChoicesOf(BrochureType::beer);
    EXPECT_FALSE(shown.orderSheet);
    EXPECT_EQ(shown.formatVisualize, 1);
    // Layouts and wine layouts are looked up in separate lists: 1 is the fallback for the plain
    // layout but is not offered for wine, and 3 is the reverse.
    EXPECT_EQ(shown.wineFormatVisualize, 3);
    EXPECT_EQ(shown.qr.brand, 40);
    EXPECT_EQ(draft.choicesOf(BrochureType::beer).orderSheet, 31) << "the choice itself stays";

    // The field is set directly, since the setter would refuse 7. The answer has three states: an
    // unlisted format gives no value even when its id equals the stored one, a listed one gives
    // false or true.
    draft.selectedFormatIdentifier = 7;
    EXPECT_EQ(draft.isSelectedBlackboardFormat(7), std::nullopt);
    EXPECT_EQ(draft.isSelectedBlackboardFormat(50), false);
    EXPECT_FALSE(draft.setSelectedBlackboardFormat(7));
    EXPECT_TRUE(draft.setSelectedBlackboardFormat(50));
    EXPECT_EQ(draft.isSelectedBlackboardFormat(50), true);

    // Without a catalogue nothing is listed and nothing crashes.
    AppSingleton::shared().applicationInformation.reset();
    EXPECT_FALSE(draft.validChoicesOf(BrochureType::beer).orderSheet);
    EXPECT_FALSE(draft.setSelectedBlackboardFormat(50));
    EXPECT_FALSE(draft.setFormatSelected(true, 12, 3));
}

TEST_F(DraftTest, LookUpsFollowTheCatalogueWhenItChanges)
{
    auto draft = BrochureIntermediateData::shared();
    auto& products = AppSingleton::shared().applicationInformation->products;
    // False means listed but not chosen; no value means the catalogue does not list the pair. The
    // checks below depend on telling these two apart.
    EXPECT_EQ(draft->isFormatSelected(9, 5), false);
    // Brand 5 moves from index 1 to index 0. A lookup that remembered positions would now miss it
    // or read the wrong product.
    products.erase(products.begin());   // Lager goes; Tostada moves up
    EXPECT_EQ(draft->isFormatSelected(12, 3), std::nullopt);
    EXPECT_EQ(draft->isFormatSelected(9, 5), false);
    products.push_back(draft_fixture::product(3, "Lager", 2, ApplicationFather::orderBeer,
        {draft_fixture::format(12, "33cl", 1.8, 1.0, true)}));
    EXPECT_TRUE(draft->setFormatSelected(true, 12, 3));
    // Changed in place, same length: the answer still comes from the list as it is now.
    products[0].id = 8;
    EXPECT_EQ(draft->isFormatSelected(9, 5), std::nullopt);
    EXPECT_EQ(draft->isFormatSelected(9, 8), false);
    // The reference products points into the catalogue that is replaced here, so it must not be
    // used after this line. Format 12 of brand 3 still reads as chosen, because the selection
    // lives in the draft.
    AppSingleton::shared().applicationInformation = draft_fixture::catalogue();
    EXPECT_EQ(draft->isFormatSelected(12, 3), true);
    EXPECT_EQ(draft->isFormatSelected(9, 8), std::nullopt);
}

TEST_F(DraftTest, SelectingAFormatSeedsItsEntries)
{
    Draft draft;
    // Both values exist before format 10 is selected, to show how seeding treats them: the net
    // price 1.1 is kept, while the volume 33 is reset and reads as empty. Format 12 has no net
    // price yet and starts at 0.0.
    draft.netPrices[3][10] = 1.1;
    draft.brandVolumes[3][10] = 33;
    EXPECT_TRUE(draft.setFormatSelected(true, 12, 3));
    EXPECT_TRUE(draft.setFormatSelected(true, 10, 3));
    EXPECT_FALSE(draft.setFormatSelected(true, 12, 3));
    EXPECT_FALSE(draft.setFormatSelected(true, 11, 3)) << "not in the catalogue";
    EXPECT_EQ(draft.selectedBrands, (Draft::BrandFormats {{3, {12, 10}}}));
    EXPECT_EQ(draft.brandPrices[3][12], (std::map<PriceType, double> {{PriceType::main, 1.8}}));
    EXPECT_EQ(draft.brandPrices[3][10], (std::map<PriceType, double> {{PriceType::main, 0.0}}));
    EXPECT_EQ(draft.netPrices[3], (std::map<std::int64_t, double> {{12, 0.0}, {10, 1.1}}));
    EXPECT_EQ(draft.volume(10, 3), std::nullopt);
    EXPECT_EQ(draft.isNew(12, 3), false);
    EXPECT_EQ(draft.isFormatSelected(12, 3), true);
    EXPECT_EQ(draft.isFormatSelected(9, 5), false);
    EXPECT_EQ(draft.isFormatSelected(12, 99), std::nullopt);
}

TEST_F(DraftTest, SelectingSeedsTheDraftsOwnSecondPriceType)
{
    // The shared draft has no second price type; the draft being filled has one.
    Draft draft;
    ASSERT_TRUE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace));
    // Makes sure the test can tell the two apart. Were the second type taken from the shared
    // draft, the terrace entry expected below would be missing.
    ASSERT_NE(BrochureIntermediateData::shared().get(), &draft);
    EXPECT_TRUE(draft.setFormatSelected(true, 12, 3));
    EXPECT_EQ(draft.brandPrices[3][12], (std::map<PriceType, double> {{PriceType::main, 1.8}, {PriceType::terrace, 1.8}}));
}

TEST_F(DraftTest, DeselectingRemovesEveryEntryOfTheFormat)
{
    Draft draft;
    EXPECT_FALSE(draft.setFormatSelected(false, 12, 3)) << "never selected";
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 9, 5);
    // The order of the ids differs: FeaturedFormat holds brand then format, whereas
    // setFormatSelected and isFeaturedAs take format then brand. Both are integers, so the
    // compiler does not catch a swap.
    draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {3, 12});
    ASSERT_EQ(draft.featuredAs(BrochureType::beer), (Draft::FeaturedFormat {3, 12}));
    EXPECT_TRUE(draft.setFormatSelected(false, 12, 3));
    EXPECT_FALSE(draft.featuredAs(BrochureType::beer)) << "a featured format shows while it is chosen";
    // Format 12 was the last one of brand 3, so the brand's key itself must go from all five maps
    // and leave no empty inner map behind. The check uses contains because operator[] would insert
    // the key.
    for (bool present : {draft.selectedBrands.contains(3), draft.brandPrices.contains(3), draft.netPrices.contains(3),
             draft.brandVolumes.contains(3), draft.newProducts.contains(3)})
        EXPECT_FALSE(present);
    EXPECT_EQ(draft.selectedBrands, (Draft::BrandFormats {{5, {9}}}));
}

TEST_F(DraftTest, DeselectingAFormatWithMissingEntriesChangesNothing)
{
    // Selecting a format fills four maps besides selectedBrands. Each step takes the entry out of
    // one of them and leaves the other three whole, so a missing entry is tried in each map in
    // turn.
    const std::vector<std::function<void(Draft&)>> breakages {
        [](Draft& draft) { draft.brandPrices[3].erase(12); },
        [](Draft& draft) { draft.brandVolumes[3].erase(12); },
        [](Draft& draft) { draft.netPrices[3].erase(12); },
        [](Draft& draft) { draft.newProducts[3].erase(12); },
    };
    for (std::size_t index = 0; index < breakages.size(); ++index) {
        Draft draft;
        draft.setFormatSelected(true, 12, 3);
        draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {3, 12});
        breakages[index](draft);
        // The copies are taken after the breakage, so they hold the damaged state. Deselecting
        // must look for all four entries before it removes the first; otherwise the maps checked
        // early would already have lost theirs when it refuses.
        const auto prices = draft.brandPrices;
        const auto volumes = draft.brandVolumes;
        const auto netPrices = draft.netPrices;
        EXPECT_FALSE(draft.setFormatSelected(false, 12, 3)) << index;
        EXPECT_EQ(draft.selectedBrands, (Draft::BrandFormats {{3, {12}}})) << index;
        EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Draft::FeaturedFormat {3, 12})) << index;
        EXPECT_EQ(draft.brandPrices, prices) << index;
        EXPECT_EQ(draft.brandVolumes, volumes) << index;
        EXPECT_EQ(draft.netPrices, netPrices) << index;
    }
}

// The featured product shows while its format is chosen and the catalogue lets it be featured; the
// user's choice replaces the one before, none too.
TEST_F(DraftTest, TheFeaturedProductIsOneChosenHighlightableFormat)
{
    using Featured = Draft::FeaturedFormat;
    Draft draft;
    // The choice is stored without a check and filtered on reading. That is why {3, 12} appears
    // further down as soon as format 12 is selected, without being chosen again.
    draft.chooseFeatured(BrochureType::beer, Featured {3, 12});
    EXPECT_FALSE(draft.featuredAs(BrochureType::beer)) << "not selected";
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 10, 3);
    draft.setFormatSelected(true, 9, 5);
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Featured {3, 12})) << "chosen now";
    draft.chooseFeatured(BrochureType::beer, Featured {3, 10});
    EXPECT_FALSE(draft.featuredAs(BrochureType::beer)) << "not highlightable";
    draft.chooseFeatured(BrochureType::beer, Featured {5, 9});
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Featured {5, 9}));
    EXPECT_TRUE(draft.isFeaturedAs(BrochureType::beer, 9, 5));
    EXPECT_FALSE(draft.isFeaturedAs(BrochureType::beer, 12, 3));
    // Choosing none is a choice too: featuredBy records the user, which sets it apart from a
    // featured product that nobody has decided on.
    draft.chooseFeatured(BrochureType::beer, std::nullopt);
    EXPECT_FALSE(draft.featuredAs(BrochureType::beer));
    EXPECT_EQ(draft.choicesOf(BrochureType::beer).featuredBy, Draft::FeaturedBy::user) << "none, chosen";
}

TEST_F(DraftTest, SecondPriceTypeReplacesTheOldTypesPrices)
{
    Draft draft;
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 10, 3);
    EXPECT_FALSE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::night)) << "not offered";
    ASSERT_TRUE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::table));
    ASSERT_TRUE(draft.setPrice(PriceType::table, 12, 3, 2.5));
    ASSERT_TRUE(draft.setPrice(PriceType::main, 12, 3, 2.0));
    // Choosing the type already set succeeds but must not seed again, or the typed 2.5 would fall
    // back to the catalogue's 1.8.
    EXPECT_TRUE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::table));
    EXPECT_EQ(draft.price(PriceType::table, 12, 3), 2.5) << "the same type keeps typed prices";

    EXPECT_TRUE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace));
    // The table price 2.5 goes with its type. Terrace starts from the catalogue's 1.8, not from
    // the typed main price 2.0, which stays as it is. Format 10 gets 0.0 for both types.
    EXPECT_EQ(draft.brandPrices[3][12], (std::map<PriceType, double> {{PriceType::main, 2.0}, {PriceType::terrace, 1.8}}));
    EXPECT_EQ(draft.brandPrices[3][10], (std::map<PriceType, double> {{PriceType::main, 0.0}, {PriceType::terrace, 0.0}}));
    EXPECT_EQ(draft.selectedSecondPriceType(BrochureType::beer), PriceType::terrace);

    EXPECT_TRUE(draft.setSelectedSecondPriceType(BrochureType::beer, std::nullopt));
    EXPECT_EQ(draft.brandPrices[3][12], (std::map<PriceType, double> {{PriceType::main, 2.0}}));
    EXPECT_FALSE(draft.choicesOf(BrochureType::beer).secondPriceType);
}

// The main price type is no second one, though the catalogue lists it among the price types: a second
// price at it would be the main prices again, and its count the day count.
TEST_F(DraftTest, TheMainPriceTypeIsNeverTheSecondOne)
{
    Draft draft;
    draft.setFormatSelected(true, 12, 3);
    ASSERT_TRUE(draft.setPrice(PriceType::main, 12, 3, 2.2));
    EXPECT_FALSE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::main));
    EXPECT_FALSE(draft.selectedSecondPriceType(BrochureType::beer));
    ASSERT_TRUE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace));
    EXPECT_FALSE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::main));
    EXPECT_EQ(draft.selectedSecondPriceType(BrochureType::beer), PriceType::terrace);
    EXPECT_EQ(draft.brandPrices[3][12], (std::map<PriceType, double> {{PriceType::main, 2.2}, {PriceType::terrace, 1.8}}));
    std::vector<PriceType> offered;
    // The vectors are compared in order, so terrace has to come before table, with the main type
    // left out.
    for (const Brochures::Price& price : draft.secondPriceTypesOffered())
        offered.push_back(price.id);
    EXPECT_EQ(offered, (std::vector<PriceType> {PriceType::terrace, PriceType::table}));
}

TEST_F(DraftTest, SecondPriceTypeChangeIsRefusedWholeWhenAFormatLeftTheCatalogue)
{
    Draft draft;
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 9, 5);
    ASSERT_TRUE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace));
    const auto before = draft.brandPrices;
    // Format 9 of brand 5 comes later in the map than brand 3: nothing may change before the refusal.
    AppSingleton::shared().applicationInformation->products[1].productList.clear();
    // Changing the type needs a new price for each chosen format, and format 9 can no longer be
    // looked up. Had brand 3 been rewritten before that was found, it would hold table prices
    // while brand 5 still held terrace ones.
    EXPECT_FALSE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::table));
    EXPECT_EQ(draft.brandPrices, before);
    EXPECT_EQ(draft.choicesOf(BrochureType::beer).secondPriceType, PriceType::terrace);
}

TEST_F(DraftTest, SecondPriceTypeTheCatalogueDroppedReadsAbsent)
{
    Draft draft;
    ASSERT_TRUE(draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::table));
    // Table is the last price type listed, so this removes it. The stored choice stays, and just
    // the filtered read comes back empty.
    AppSingleton::shared().applicationInformation->brochures->prices.pop_back();
    EXPECT_FALSE(draft.selectedSecondPriceType(BrochureType::beer));
    EXPECT_EQ(draft.choicesOf(BrochureType::beer).secondPriceType, PriceType::table);
}

TEST_F(DraftTest, ValueSettersChangeOnlyExistingEntries)
{
    Draft draft;
    EXPECT_FALSE(draft.setPrice(PriceType::main, 12, 3, 3.0));
    EXPECT_FALSE(draft.setNetPrice(12, 3, 1.0));
    EXPECT_FALSE(draft.setVolume(33, 12, 3));
    EXPECT_FALSE(draft.setNew(true, 12, 3));
    draft.setFormatSelected(true, 12, 3);
    EXPECT_TRUE(draft.setPrice(PriceType::main, 12, 3, 3.0));
    // Terrace is a type the catalogue offers, but an entry for it exists only after it has been
    // chosen as the second type, and setPrice does not create one.
    EXPECT_FALSE(draft.setPrice(PriceType::terrace, 12, 3, 3.0)) << "no second type chosen";
    EXPECT_FALSE(draft.setPrice(PriceType::night, 12, 3, 3.0)) << "not offered";
    EXPECT_TRUE(draft.setNetPrice(12, 3, 1.0));
    EXPECT_TRUE(draft.setVolume(33, 12, 3));
    EXPECT_TRUE(draft.setNew(true, 12, 3));
    EXPECT_EQ(draft.price(PriceType::main, 12, 3), 3.0);
    EXPECT_EQ(draft.netPrice(12, 3), 1.0);
    EXPECT_EQ(draft.volume(12, 3), 33);
    EXPECT_EQ(draft.isNew(12, 3), true);
    EXPECT_TRUE(draft.setVolume(std::nullopt, 12, 3));
    EXPECT_EQ(draft.volume(12, 3), std::nullopt);
    // Clearing a volume empties the value and keeps the key. The key matters: deselecting refuses
    // a format whose volume entry is missing, so erasing it here would leave the format impossible
    // to deselect.
    EXPECT_TRUE(draft.brandVolumes[3].contains(12));
    // An amount that is not finite would make every later write of the draft fail: refused.
    for (const double amount : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(draft.setPrice(PriceType::main, 12, 3, amount));
        EXPECT_FALSE(draft.setNetPrice(12, 3, amount));
    }
    EXPECT_EQ(draft.price(PriceType::main, 12, 3), 3.0);
    EXPECT_EQ(draft.netPrice(12, 3), 1.0);

    // A pair the catalogue no longer lists is neither read nor written.
    AppSingleton::shared().applicationInformation->products[0].productList.clear();
    // The draft still holds the price 3.0 and the new flag set to true; the reads fail because the
    // pair is looked up in the catalogue first.
    EXPECT_FALSE(draft.price(PriceType::main, 12, 3));
    EXPECT_FALSE(draft.setVolume(20, 12, 3));
    EXPECT_FALSE(draft.isNew(12, 3));
}

TEST_F(DraftTest, BrandLimitsFollowTheChosenLayout)
{
    auto& parameters = draft_fixture::parametersOf(BrochureType::beer);
    parameters.minBrandListSelection = 8;
    parameters.minBrandSelection = 4;
    parameters.maxBrandSelection = 6;
    // One row gives the parameter, the chosen layout and the two limits expected. With the menu
    // format on, layout 2 takes its minimum from minBrandListSelection (8); the other rows use 4
    // and 6, including layout 2 with the menu format off.
    struct Case {
        bool withMenuFormat;
        std::optional<std::int64_t> layout;
        std::int64_t minimum;
        std::int64_t maximum;
    };
    // No layout chosen yet is the first the form lists (1), as the form shows it.
    for (const auto& [withMenuFormat, layout, minimum, maximum] : {Case {true, std::nullopt, 4, 6},
             Case {true, 2, 8, 1000}, Case {true, 1, 4, 6}, Case {false, 2, 4, 6}}) {
        parameters.withMenuFormat = withMenuFormat;
        Draft draft;
        if (layout)
            draft.chooseLayout(BrochureType::beer, *layout);
        EXPECT_EQ(draft.minimumBrandSelection(BrochureType::beer, 0), minimum);
        // The second argument is a fallback. It comes back as 1000 for layout 2 with the menu
        // format, where no maximum applies; in the other rows the parameter's 6 wins.
        EXPECT_EQ(draft.maximumBrandSelection(BrochureType::beer, 1000), maximum);
    }
}

TEST_F(DraftTest, AKindsSelectionKeepsItsFamilysBrandsAndUnknownOnes)
{
    Draft draft;
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 15, 7);
    // Brand 99 is written straight into the maps because setFormatSelected refuses what the
    // catalogue does not list. With no product to tell its family, it is kept for both wine and
    // beer.
    draft.selectedBrands[99] = {1};
    draft.brandPrices[99][1][PriceType::main] = 1;

    auto wine = draft.selectionOfType(BrochureType::wineA4);
    EXPECT_EQ(wine.selectedBrands, (Draft::BrandFormats {{7, {15}}, {99, {1}}}));
    // The prices are narrowed along with the brands: 7 and 99 remain and brand 3 is gone, so the
    // two maps still describe the same brands.
    EXPECT_EQ(wine.brandPrices.size(), 2u);
    EXPECT_EQ(draft.selectedBrands.size(), 3u) << "the draft itself keeps every brand";

    EXPECT_EQ(draft.selectionOfType(BrochureType::beer).selectedBrands, (Draft::BrandFormats {{3, {12}}, {99, {1}}}));
}
