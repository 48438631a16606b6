/*
 * Checks how the drinks on offer and the drinks chosen are worked out from the catalogue and the
 * draft. The offer starts as the catalogue's sections, gains the draft's own categories, and then
 * loses the products already chosen. The chosen side is built from the draft's records and
 * selection, sorted by position, with entries of the same name folded together. That build also
 * writes to the draft, filling in descriptions and tidying the selection, so tests look at the
 * draft again afterwards. Names are compared in a normalised form, without regard to case, accents
 * or question marks.
 */
#include "brochure/products/BeverageSections.h"

#include "app/AppTestSupport.h"
#include "brochure/products/ScreenFixture.h"

namespace {

using namespace products_fixture;
using Beverage = BrochureIntermediateData::BeverageIdentifier;

std::vector<std::string> namesOf(const BrochureIntermediateData::BeverageList& list)
{
    std::vector<std::string> names;
    for (const auto& item : list)
        names.push_back(item->name);
    return names;
}

std::vector<std::string> categoryNames(const BeverageSections& sections)
{
    std::vector<std::string> names;
    for (const auto& section : sections)
        names.push_back(section.first->name);
    return names;
}

class BeverageSectionsTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the draft and the catalogue read below are the ones
        // it leaves in place.
        ScreenTest::SetUp();
        draft = BrochureIntermediateData::shared();
        offerFromCatalogue = catalogueBeverageSections(AppSingleton::shared().applicationInformation->brochures->drinks);
    }

    // An own category with one own product, both chosen, recorded as the draft keeps them. Their
    // names may match the catalogue's once normalised, which the draft's own look-up would refuse.
    std::pair<BeverageItem, BeverageItem> ownChosen(std::int64_t id, const std::string& category, std::int64_t position,
        const std::string& product)
    {
        // Own entries have negative identifiers here, which keeps them apart from the catalogue's.
        // The product takes the category's less 100, so -1 gives -101.
        auto own = std::make_shared<Beverage>(id, true, category, position, std::nullopt, std::nullopt, std::nullopt);
        auto item = std::make_shared<Beverage>(id - 100, false, product, 5, std::nullopt, std::nullopt, std::nullopt);
        draft->beverageCategoryInformation.push_back(own);
        draft->beverageProductInformation.push_back(item);
        // A choice lives in two places, the record lists and this map from category to product
        // identifiers. Both are filled so that the entry counts as chosen.
        draft->selectedBeverages[id].insert(item->identifier);
        return {own, item};
    }

    std::shared_ptr<BrochureIntermediateData> draft;
    BeverageSections offerFromCatalogue;
};

TEST_F(BeverageSectionsTest, TheCatalogueOffersItsCategoriesByPositionWithTheirProductsAndPrices)
{
    // An assertion that stops the test, since the lines below index into these sections.
    ASSERT_EQ(categoryNames(offerFromCatalogue), (std::vector<std::string> {"Cafés", "Refrescos"}));
    EXPECT_EQ(offerFromCatalogue[0].first->description, std::optional<std::string>("Calientes"));
    EXPECT_TRUE(offerFromCatalogue[0].first->isCategory);
    EXPECT_EQ(namesOf(offerFromCatalogue[1].second), (std::vector<std::string> {"Cola", "Limón"}));
    EXPECT_EQ(offerFromCatalogue[1].second[0]->price1, std::optional<double>(1.5));
    EXPECT_FALSE(offerFromCatalogue[1].second[0]->isCategory);

    auto own = draft->addCustomBeverage("Licores", 0, true);
    // Own categories are added to the catalogue's sections without changing them, and this one
    // lands last.
    const auto offer = beverageCategoriesOnOffer(offerFromCatalogue, *draft);
    EXPECT_EQ(categoryNames(offer), (std::vector<std::string> {"Cafés", "Refrescos", "Licores"}));
    EXPECT_TRUE(offer[2].second.empty()) << "an own category offers no products: they are all chosen";
}

TEST_F(BeverageSectionsTest, ChosenProductsLeaveTheOfferByIdentifierOrByName)
{
    // 201 is Solo, the one product of Cafés (2), so choosing it empties that category and leaves
    // Refrescos (1) whole.
    ASSERT_TRUE(draft->setBeverageSelected(true, 2, 201, false));
    auto offer = availableBeverages(beverageCategoriesOnOffer(offerFromCatalogue, *draft), chosenBeverages(*draft));
    ASSERT_EQ(categoryNames(offer), (std::vector<std::string> {"Cafés", "Refrescos"}));
    EXPECT_TRUE(offer[0].second.empty()) << "a category whose products are all chosen is still listed";
    EXPECT_EQ(namesOf(offer[1].second), (std::vector<std::string> {"Cola", "Limón"}));

    // An own category named like the catalogue's, holding an own "LIMON": the catalogue's Limón is
    // taken as chosen.
    ownChosen(-1, "¿REFRESCOS?", 7, "LIMON");
    offer = availableBeverages(beverageCategoriesOnOffer(offerFromCatalogue, *draft), chosenBeverages(*draft));
    ASSERT_EQ(categoryNames(offer), (std::vector<std::string> {"Cafés", "Refrescos", "¿REFRESCOS?"}));
    EXPECT_EQ(namesOf(offer[1].second), (std::vector<std::string> {"Cola"}));
    EXPECT_TRUE(offer[2].second.empty());
}

TEST_F(BeverageSectionsTest, SectionsAreSortedAndFillTheDraftsRecordsFromTheCatalogue)
{
    // Chosen in the reverse of the expected order, Limón before Cola and Refrescos before Cafés,
    // so that the sorting has something to do.
    ASSERT_TRUE(draft->setBeverageSelected(true, 1, 102, false));
    ASSERT_TRUE(draft->setBeverageSelected(true, 1, 101, false));
    ASSERT_TRUE(draft->setBeverageSelected(true, 2, 201, false));
    draft->beverageProductInformation.front()->description.reset();   // Limón's record, described in the catalogue

    const auto sections = buildBeverageSections(*draft);
    ASSERT_EQ(categoryNames(sections), (std::vector<std::string> {"Cafés", "Refrescos"}));
    EXPECT_EQ(namesOf(sections[1].second), (std::vector<std::string> {"Cola", "Limón"}));
    EXPECT_EQ(draft->beverageProductInformation.front()->description, std::optional<std::string>("Natural"))
        << "the draft's record takes the catalogue's description";
    // With no repeated names there is nothing to fold, and the selection comes out as it went in.
    EXPECT_EQ(draft->selectedBeverages, (std::map<std::int64_t, std::set<std::int64_t>> {{1, {101, 102}}, {2, {201}}}));
}

// The first entry by position survives with its name and identifier, while the later one hands
// over its description, prices and products. The draft's selection is then rewritten to match.
TEST_F(BeverageSectionsTest, CategoriesAndProductsOfOneNameBecomeOne)
{
    ASSERT_TRUE(draft->setBeverageSelected(true, 1, 101, false));
    // "¿CAFES?" comes after the catalogue's "Cafés" by position: it folds into it.
    auto [cafes, cortado] = ownChosen(-3, "¿CAFES?", 4, "Cortado");
    // The record is shared with the draft, so this sets the description there. It later replaces
    // the catalogue's "Calientes".
    cafes->description = "De tueste natural";
    ASSERT_TRUE(draft->setBeverageSelected(true, 2, 201, false));
    // An own "COLA" in Refrescos, later by position, brings its price to the catalogue's Cola.
    auto cola = draft->addCustomBeverage("COLA", 1, false);
    ASSERT_EQ(cola->identifier, 101) << "a catalogue product of that name is the catalogue's";
    // addCustomBeverage answers with the catalogue's Cola for this name, so a true duplicate has
    // to be put in the draft by hand. Position 9 places it after the catalogue's.
    auto ownCola = std::make_shared<Beverage>(-50, false, "COLA", 9, std::nullopt, 2.0, 2.5);
    draft->beverageProductInformation.push_back(ownCola);
    draft->selectedBeverages[1].insert(-50);
    // A price on the surviving Cola, there to show which side wins: the 1.8 gives way to the
    // duplicate's 2.0.
    ASSERT_TRUE(draft->setBeveragePrice(PriceType::main, 101, 1.8));

    const auto sections = buildBeverageSections(*draft);
    ASSERT_EQ(categoryNames(sections), (std::vector<std::string> {"Cafés", "Refrescos"}));
    EXPECT_EQ(sections[0].first->identifier, 2) << "the first by position keeps its name and identifier";
    EXPECT_EQ(sections[0].first->description, std::optional<std::string>("De tueste natural"));
    // Cortado moves into the surviving category, behind Solo.
    EXPECT_EQ(namesOf(sections[0].second), (std::vector<std::string> {"Solo", "Cortado"}));
    ASSERT_EQ(namesOf(sections[1].second), (std::vector<std::string> {"Cola"}));
    EXPECT_EQ(sections[1].second[0]->identifier, 101);
    EXPECT_EQ(sections[1].second[0]->price1, std::optional<double>(2.0));
    EXPECT_EQ(sections[1].second[0]->price2, std::optional<double>(2.5));
    // Key -3 is gone and its product now sits under 2. In Refrescos the duplicate -50 is dropped
    // and 101 remains.
    EXPECT_EQ(draft->selectedBeverages,
        (std::map<std::int64_t, std::set<std::int64_t>> {{1, {101}}, {2, {201, cortado->identifier}}}))
        << "what was folded away left the choice";
}

}
