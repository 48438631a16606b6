// Brands the user added by hand come back from a stored menu when the catalogue has lost them.
#include "DraftFixture.h"

#include <algorithm>

#include "brochure/HandAddedBrands.h"

namespace {

using namespace draft_fixture;
using RequestType = NetworkManager::OrderRequestType;

class HandAddedBrandsTest : public DraftTest {
protected:
    void SetUp() override
    {
        DraftTest::SetUp();
        Brochures& brochures = *AppSingleton::shared().applicationInformation->brochures;
        for (const auto& [id, name] : {std::pair<std::int64_t, const char*> {201, "Caña"}, {202, "Botella"}}) {
            Brochures::ProductType type;
            type.id = id;
            type.name = name;
            type.position = id - 200;
            brochures.productTypes.push_back(type);
        }
        Brochures::ProductType wine;
        wine.id = 203;
        wine.applicationFather = ApplicationFather::orderWine;
        brochures.productTypes.push_back(wine);
        brochures.brandSegments = {{60, ApplicationFather::orderBeer, "Premium", 1, std::nullopt}};
        brochures.brandTypologies = {{61, ApplicationFather::orderBeer, "Lager", 1}};
        brochures.brandTastes = {{62, ApplicationFather::orderBeer, "Suave", 1, std::nullopt, std::nullopt, false}};
    }

    static std::vector<Product>& products() { return AppSingleton::shared().applicationInformation->products; }

    static const Product* product(std::int64_t id)
    {
        auto found = std::find_if(products().begin(), products().end(), [&](const Product& each) { return each.id == id; });
        return found == products().end() ? nullptr : &*found;
    }

    // A brand made by the new-brand form, added to the catalogue as the products section does.
    static Product addBrand(const std::string& name)
    {
        const Brochures& brochures = *AppSingleton::shared().applicationInformation->brochures;
        NewBrandRequest request;
        request.name = name;
        request.description = "De la casa";
        request.classification = {brochures.brandSegments[0], brochures.brandTypologies[0], brochures.brandTastes[0],
            std::nullopt, std::nullopt};
        const Product brand = makeNewBrand(request, {brochures.productTypes[0], brochures.productTypes[1]}, products());
        products().push_back(brand);
        return brand;
    }
};

// After a restart the catalogue no longer has the user's brands: the stored menu brings them back
// with its formats and prices, and a brand of the server that the catalogue dropped stays dropped.
TEST_F(HandAddedBrandsTest, AStoredMenuBringsBackItsBrandsWithTheirFormatsAndPrices)
{
    const Product first = addBrand("Rubia del Puerto");
    const Product second = addBrand("Negra del Puerto");
    auto& draft = *BrochureIntermediateData::shared();
    ASSERT_TRUE(draft.setFormatSelected(true, first.productList[1].id, first.id));
    ASSERT_TRUE(draft.setPrice(PriceType::main, first.productList[1].id, first.id, 2.75));
    ASSERT_TRUE(draft.setFormatSelected(true, second.productList[0].id, second.id));
    ASSERT_TRUE(draft.setFormatSelected(true, 12, 3));
    auto stored = draft.makeOrder(RequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->menu.beerBrands.size(), 3u);

    // The restart: the catalogue as the server sends it, which also lost brand 3.
    std::erase_if(products(), [](const Product& each) { return each.id < 0 || each.id == 3; });
    restoreHandAddedBrands(stored->menu);
    restoreHandAddedBrands(stored->menu);

    EXPECT_EQ(std::count_if(products().begin(), products().end(), [](const Product& each) { return each.id < 0; }), 2)
        << "restoring twice adds nothing";
    EXPECT_EQ(product(3), nullptr) << "a brand of the server is not made up";
    const Product* restored = product(first.id);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name, "Rubia del Puerto");
    EXPECT_EQ(restored->description, std::optional<std::string>("De la casa"));
    ASSERT_TRUE(restored->category);
    EXPECT_TRUE(isHandAddedBrand(*restored));
    EXPECT_EQ(restored->category->categoryLabelAll, std::optional<std::string>("Premium - Lager - Suave"));
    ASSERT_EQ(restored->productList.size(), 2u) << "one format per product type of the family";
    EXPECT_EQ(restored->productList[1].id, first.productList[1].id) << "the chosen format keeps its id";
    // The format the menu did not choose takes an id that no other format has.
    std::vector<std::int64_t> formatIds;
    for (const Product& each : products()) {
        for (const auto& format : each.productList)
            formatIds.push_back(format.id);
    }
    std::sort(formatIds.begin(), formatIds.end());
    EXPECT_EQ(std::adjacent_find(formatIds.begin(), formatIds.end()), formatIds.end());

    auto again = std::make_shared<BrochureIntermediateData>();
    again->load(*stored);
    auto reloaded = again->makeOrder(RequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(reloaded.has_value());
    ASSERT_EQ(reloaded->menu.beerBrands.size(), 2u);
    stored->menu.beerBrands.erase(std::remove_if(stored->menu.beerBrands.begin(), stored->menu.beerBrands.end(),
                                      [](const auto& brand) { return brand.brand == 3; }),
        stored->menu.beerBrands.end());
    EXPECT_TRUE(*reloaded == *stored);
}

// A stored menu's own brand, after a restart in which the user made another brand that took its
// number: opening the menu prunes and keeps only what the menu holds, the menu's brand takes a
// number of its own, and the menu is sent as it was kept.
TEST_F(HandAddedBrandsTest, AStoredOwnBrandIsNotAnotherBrandOfItsNumber)
{
    const Product casa = addBrand("Cerveza de la Casa");
    auto& draft = *BrochureIntermediateData::shared();
    ASSERT_TRUE(draft.setFormatSelected(true, casa.productList[0].id, casa.id));
    ASSERT_TRUE(draft.setPrice(PriceType::main, casa.productList[0].id, casa.id, 3.5));
    ASSERT_TRUE(draft.setFormatSelected(true, 12, 3));
    auto stored = draft.makeOrder(RequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(catalogueBrandsOf(stored->menu), (std::vector<std::int64_t> {casa.id, 3})) << "this session's own brand is the menu's";

    std::erase_if(products(), [](const Product& each) { return each.id < 0; });
    const Product artesana = addBrand("Cerveza Artesana");
    ASSERT_EQ(artesana.id, casa.id);
    EXPECT_EQ(catalogueBrandsOf(stored->menu), (std::vector<std::int64_t> {3}));

    restoreHandAddedBrands(stored->menu);
    const std::int64_t renumbered = *stored->menu.beerBrands[0].brand;
    EXPECT_LT(renumbered, artesana.id);
    ASSERT_NE(product(renumbered), nullptr);
    EXPECT_EQ(product(renumbered)->name, "Cerveza de la Casa");
    EXPECT_EQ(product(artesana.id)->name, "Cerveza Artesana");
    restoreHandAddedBrands(stored->menu);
    EXPECT_EQ(stored->menu.beerBrands[0].brand, renumbered) << "restored, it is the menu's brand";

    auto again = std::make_shared<BrochureIntermediateData>();
    again->load(*stored);
    auto reloaded = again->makeOrder(RequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(reloaded.has_value());
    ASSERT_EQ(reloaded->menu.beerBrands.size(), 2u);
    EXPECT_EQ(reloaded->menu.beerBrands[0].name, "Cerveza de la Casa");
    ASSERT_EQ(reloaded->menu.beerBrands[0].beers.size(), 1u);
    EXPECT_EQ(reloaded->menu.beerBrands[0].beers[0].prices[0].price, 3.5);
}

}
