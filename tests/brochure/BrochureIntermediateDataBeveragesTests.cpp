/*
 * Checks how a brochure draft keeps its drinks: the user's own entries, those taken from the
 * catalogue, and which of them are selected. Categories and products live in two separate lists of
 * shared entries, while selectedBeverages maps a category id to the ids of its chosen drinks; the
 * boolean that ends most calls says which of the two lists is meant. The catalogue is read from
 * AppSingleton::shared(), so a test that edits it changes the answers of the drafts it uses
 * afterwards.
 */
#include "DraftFixture.h"

#include <cmath>
#include <limits>

using draft_fixture::DraftTest;
using Draft = BrochureIntermediateData;

namespace {

// Keeps the list's order, so comparing the result checks the order as well as the content.
std::vector<std::int64_t> identifiers(const Draft::BeverageList& list)
{
    std::vector<std::int64_t> result;
    for (const auto& entry : list)
        result.push_back(entry->identifier);
    return result;
}

}

TEST_F(DraftTest, CustomIdentifiersCountDownBelowEveryStoredEntry)
{
    // Own entries get negative ids, one below the lowest stored in their list: the first is -1,
    // and with -1 stored the next is -2. Catalogue ids are positive, so the two cannot meet.
    Draft draft;
    auto first = draft.addCustomBeverage("Vermuts", 0, true);
    EXPECT_EQ(first->identifier, -1);
    // The first category was recorded but never selected: the next one must not take its id.
    auto second = draft.addCustomBeverage("Licores", 0, true);
    EXPECT_EQ(second->identifier, -2);
    EXPECT_EQ(identifiers(draft.beverages(0, true)), (std::vector<std::int64_t> {-1, -2}));

    // Products count apart from categories, and likewise below every stored product entry.
    auto drink = draft.addCustomBeverage("Rojo", -1, false);
    // The drink and its category both have id -1. They do not clash, because each list counts for
    // itself.
    EXPECT_EQ(drink->identifier, -1);
    EXPECT_FALSE(draft.selectedBeverages.contains(-1)) << "an unselected category is not selected by this";
    EXPECT_EQ(draft.addCustomBeverage("Blanco", -1, false)->identifier, -2);
}

TEST_F(DraftTest, CustomPositionsFollowTheLargestKnownPosition)
{
    // A new entry goes one past the largest position known: 5 + 1 = 6 for a category and 3 + 1 = 4
    // for a drink.
    Draft draft;
    EXPECT_EQ(draft.addCustomBeverage("Vermuts", 0, true)->position, 6) << "catalogue categories reach 5";
    EXPECT_EQ(draft.addCustomBeverage("Zumo", 1, false)->position, 4) << "catalogue drinks reach 3";
    AppSingleton::shared().applicationInformation->brochures->drinks.clear();
    // A new draft is needed because the first one already stores "Vermuts" and would hand that
    // entry back. With no drinks in the catalogue the count starts at 1.
    Draft empty;
    EXPECT_EQ(empty.addCustomBeverage("Vermuts", 0, true)->position, 1);
}

TEST_F(DraftTest, CustomNamesMatchCatalogueAndStoredEntriesIgnoringAccentsAndCase)
{
    Draft draft;
    // The positive id shows that the catalogue's category was found, in spite of the capitals and
    // the missing accent, and that no own entry was made.
    auto catalogueCategory = draft.addCustomBeverage("CAFES", 0, true);
    EXPECT_EQ(catalogueCategory->identifier, 2);
    EXPECT_TRUE(draft.beverageCategoryInformation.empty()) << "nothing is stored for a catalogue name";

    auto catalogueDrink = draft.addCustomBeverage("cola", 1, false);
    EXPECT_EQ(catalogueDrink->identifier, 101);
    EXPECT_EQ(catalogueDrink->price1, 1.5) << "a catalogue drink found by name keeps its prices";
    EXPECT_TRUE(draft.beverageProductInformation.empty());

    auto own = draft.addCustomBeverage("Vermú", 0, true);
    // Asking again with another spelling gives back the entry already stored, not a second one.
    EXPECT_EQ(draft.addCustomBeverage("vermu", 0, true), own);
}

TEST_F(DraftTest, SelectingDrinksCreatesTheirEntriesWithoutPrices)
{
    Draft draft;
    // The result says whether the selection changed, so repeating the call gives false. Choosing
    // drink 101 also creates the entry of its category, 1.
    EXPECT_TRUE(draft.setBeverageSelected(true, 1, 101, false));
    EXPECT_FALSE(draft.setBeverageSelected(true, 1, 101, false));
    ASSERT_EQ(draft.beverageCategoryInformation.size(), 1u);
    EXPECT_EQ(draft.beverageCategoryInformation[0]->name, "Refrescos");
    ASSERT_EQ(draft.beverageProductInformation.size(), 1u);
    EXPECT_EQ(draft.beverageProductInformation[0]->name, "Cola");
    // The catalogue prices this drink at 1.5, but choosing it by id leaves the price empty.
    EXPECT_FALSE(draft.beverageProductInformation[0]->price1);

    // An own drink added to a selected category is selected at once.
    auto own = draft.addCustomBeverage("Agua con gas", 1, false);
    EXPECT_TRUE(draft.selectedBeverages[1].contains(own->identifier));
    EXPECT_FALSE(draft.setBeverageSelected(true, 1, own->identifier, false));
    // Drink 101 is selected too, yet this list holds only the user's own drinks.
    EXPECT_EQ(identifiers(draft.beverages(1, false)), (std::vector<std::int64_t> {own->identifier}));

    // Category selection on its own creates no entry.
    EXPECT_TRUE(draft.setBeverageSelected(true, 2, 0, true));
    EXPECT_FALSE(draft.setBeverageSelected(true, 2, 0, true));
    EXPECT_EQ(draft.beverageCategoryInformation.size(), 1u);
}

TEST_F(DraftTest, DeselectingDrinksAndCategories)
{
    Draft draft;
    draft.setBeverageSelected(true, 1, 101, false);
    draft.setBeverageSelected(true, 1, 102, false);
    EXPECT_TRUE(draft.setBeverageSelected(false, 1, 101, false));
    EXPECT_FALSE(draft.setBeverageSelected(false, 1, 101, false));
    EXPECT_TRUE(draft.setBeverageSelected(false, 1, 102, false));
    EXPECT_FALSE(draft.selectedBeverages.contains(1)) << "the last drink takes its category along";

    draft.setBeverageSelected(true, 2, 201, false);
    // Deselecting a whole category takes its drinks along: 201 loses its entry although it was not
    // deselected by itself.
    EXPECT_TRUE(draft.setBeverageSelected(false, 2, 0, true));
    EXPECT_FALSE(draft.setBeverageSelected(false, 2, 0, true));
    EXPECT_TRUE(draft.beverageProductInformation.empty());
    // Category entries outlive their selection. Both are still stored, though neither category is
    // selected any more.
    EXPECT_EQ(identifiers(draft.beverageCategoryInformation), (std::vector<std::int64_t> {1, 2}));
}

TEST_F(DraftTest, FindBeverageCompletesAStoredEntryFromTheCatalogue)
{
    Draft draft;
    EXPECT_FALSE(draft.findBeverage(2, 0, true)) << "not selected";
    draft.setBeverageSelected(true, 2, 201, false);
    // The description is taken out of the stored entry so that the lookup has something to fill
    // in. The completed entry is the stored one itself, not a copy.
    draft.beverageCategoryInformation[0]->description.reset();
    auto category = draft.findBeverage(2, 0, true);
    EXPECT_EQ(category, draft.beverageCategoryInformation[0]);
    EXPECT_EQ(category->description, "Calientes");
    EXPECT_FALSE(draft.findBeverage(2, 202, false));
}

TEST_F(DraftTest, DescriptionsAndPricesGoToStoredEntries)
{
    Draft draft;
    draft.setBeverageSelected(true, 1, 101, false);
    auto own = draft.addCustomBeverage("Tónica", 1, false);
    EXPECT_TRUE(draft.setBeverageDescription("Con hielo", 101, false));
    // An empty description is accepted and stored as empty text, which differs from having none.
    EXPECT_TRUE(draft.setBeverageDescription("", own->identifier, false));
    EXPECT_EQ(own->description, "");
    // Put into the list directly, past the draft's own methods, to get a stored entry with a
    // positive id that the catalogue does not have.
    draft.beverageProductInformation.push_back(
        std::make_shared<Draft::BeverageIdentifier>(555, false, "Falso", 1, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(draft.setBeverageDescription("x", 555, false)) << "positive ids must be catalogue drinks";

    struct Case {
        PriceType type;
        bool first;
    };
    // The four types share two slots: main fills price1 and the others fill price2. Both slots are
    // emptied in each round, or a price from the round before would hide a wrong choice.
    for (auto [type, first] : {Case {PriceType::main, true}, Case {PriceType::terrace, false},
             Case {PriceType::table, false}, Case {PriceType::night, false}}) {
        own->price1.reset();
        own->price2.reset();
        EXPECT_TRUE(draft.setBeveragePrice(type, own->identifier, 2.0));
        EXPECT_EQ(own->price1.has_value(), first);
        EXPECT_EQ(own->price2.has_value(), !first);
    }
    EXPECT_FALSE(draft.setBeveragePrice(PriceType::main, 999, 2.0));
    // Infinity and NaN are refused even for a drink that exists. The last round of the loop left
    // price1 empty, so it must still be empty afterwards.
    EXPECT_FALSE(draft.setBeveragePrice(PriceType::main, own->identifier, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(draft.setBeveragePrice(PriceType::main, own->identifier, std::nan("")));
    EXPECT_EQ(own->price1, std::nullopt);
}

TEST_F(DraftTest, ReplaceSelectedBeveragesAndSelectedProducts)
{
    Draft draft;
    auto category = std::make_shared<Draft::BeverageIdentifier>(1, true, "", 0, std::nullopt, std::nullopt, std::nullopt);
    auto cola = std::make_shared<Draft::BeverageIdentifier>(101, false, "", 0, std::nullopt, std::nullopt, std::nullopt);
    auto lemon = std::make_shared<Draft::BeverageIdentifier>(102, false, "", 0, std::nullopt, std::nullopt, std::nullopt);
    // The same category is given twice, and the later pair replaces the earlier one: only 102
    // stays selected, not 101 and 102.
    draft.replaceSelectedBeverages({{category, {cola}}, {category, {lemon}}});
    EXPECT_EQ(draft.selectedBeverages, (std::map<std::int64_t, std::set<std::int64_t>> {{1, {102}}}));

    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 9, 5);
    draft.setFormatSelected(true, 15, 7);
    // Written straight into the map. Brand 99 yields no product: four brands are selected, but
    // three positions come out, the largest first.
    draft.selectedBrands[99] = {1};
    std::vector<std::int64_t> order;
    for (const auto& product : draft.selectedProducts())
        order.push_back(product.position);
    EXPECT_EQ(order, (std::vector<std::int64_t> {9, 5, 2}));
}
