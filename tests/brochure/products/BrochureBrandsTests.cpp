/*
 * Checks the plain functions behind the brand list of a brochure: listing, filtering, counting,
 * help texts, row heights, new brands and repeated names. They take their data as arguments, so
 * the tests call them directly and open no screen. Data follows one path: brochureBrands turns the
 * catalogue into the list for a menu kind, and filterBrands and isBrandListed work on that list.
 * makeNewBrand needs the whole catalogue instead, because it looks there for identifiers that are
 * still unused.
 */
#include "brochure/products/BrochureBrands.h"

#include <gtest/gtest.h>

#include "brochure/products/ProductsFixture.h"

namespace {

using namespace products_fixture;

// Keeps list order, so a single comparison checks both which brands are present and how they are
// sorted.
std::vector<std::int64_t> idsOf(const BrandList& brands)
{
    std::vector<std::int64_t> ids;
    for (const auto& brand : brands)
        ids.push_back(brand->id);
    return ids;
}

// Only the key is set, so the key alone tells which picture a format was given.
HashedResource picture(const std::string& key)
{
    HashedResource resource;
    resource.cacheKey = key;
    return resource;
}

TEST(BrochureBrandsTest, AMenuKindListsItsFamilysBrandsWithTheirMenuFormatsByPosition)
{
    const auto products = catalogue().products;
    const auto beers = brochureBrands(products, ApplicationFather::orderBeer);
    // 20 comes first by position; 10 and 30 share a position and keep catalogue order; 50 has no
    // format shown on menus and 40 is a wine.
    EXPECT_EQ(idsOf(beers), (std::vector<std::int64_t> {20, 10, 30}));
    // The size is asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(beers[1]->productList.size(), 2u);
    EXPECT_EQ(beers[1]->productList[0].id, 101);
    EXPECT_EQ(beers[1]->productList[1].id, 102);
    EXPECT_EQ(idsOf(brochureBrands(products, ApplicationFather::orderWine)), (std::vector<std::int64_t> {40}));
    // Listing shortens the format lists it returns, not those of its argument; trimming in place
    // would lose formats for whoever reads the catalogue next.
    EXPECT_EQ(products[0].productList.size(), 3u) << "the catalogue keeps every format";
}

TEST(BrochureBrandsTest, TheFilterKeepsTheChoiceSearchAndPropertyInListOrder)
{
    const auto brands = brochureBrands(catalogue().products, ApplicationFather::orderBeer);
    // Only membership counts here: results keep the order of the list, not the order of this set.
    const std::set<std::int64_t> priority {10, 30};
    struct Case {
        BrandFilterChoice choice;
        std::vector<std::int64_t> shown;
    };
    // Conditions add up, and an absent optional drops its condition. With "o" the search leaves 20
    // and 10, and the priority set then leaves 10. In the last row 30 passes both priority and
    // "cumbre", but having no category it fails the property, so nothing is shown.
    const Case cases[] = {
        {{false, std::nullopt, std::nullopt}, {20, 10, 30}},
        {{true, std::nullopt, std::nullopt}, {10, 30}},
        {{false, "o", std::nullopt}, {20, 10}},
        {{true, "o", std::nullopt}, {10}},
        {{false, "álamo", std::nullopt}, {}},          // the stored names carry no accents
        {{false, "ALAMO", std::nullopt}, {}},          // the screen lower-cases; the filter compares as given
        {{false, " ", std::nullopt}, {20, 10, 30}},    // a blank is searched for, not ignored
        {{false, std::nullopt, 1}, {10}},
        {{false, std::nullopt, 2}, {20}},              // 30 has no category: never a property match
        {{true, "cumbre", 1}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(filterBrands(brands, c.choice, priority)), c.shown)
            << c.choice.priorityOnly << " " << c.choice.search.value_or("-") << " " << c.choice.propertyId.value_or(0);
    // An empty priority set does not switch the condition off: no brand is in it, so none is
    // shown.
    EXPECT_TRUE(filterBrands(brands, {true, std::nullopt, std::nullopt}, {}).empty());
}

TEST(BrochureBrandsTest, TheCounterBarShowsTheShareAndWhetherTheCountIsAllowed)
{
    EXPECT_FLOAT_EQ(selectionProgress(5, 5), 1.0f);
    // The share is count divided by maximum and is not capped, so 6 of 5 gives 1.2.
    EXPECT_FLOAT_EQ(selectionProgress(6, 5), 1.2f);
    EXPECT_FLOAT_EQ(selectionProgress(1, 4), 0.25f);
    // A maximum of 0 cannot be divided by: nothing chosen counts as an empty bar, and anything
    // chosen as a full one.
    EXPECT_FLOAT_EQ(selectionProgress(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(selectionProgress(2, 0), 1.0f);

    // Both ends of the range are allowed: with 2 to 5, the counts 2 and 5 pass while 1 and 6 do
    // not.
    for (auto [count, allowed] : {std::pair {1, false}, {2, true}, {5, true}, {6, false}})
        EXPECT_EQ(rangeSelectionColor(count, 2, 5), allowed ? allowedSelectionColor : systemRedColor) << count;
    // A chalkboard has a set of allowed counts, not a range, so 4 is refused although it lies
    // between 3 and 5.
    for (auto [count, allowed] : {std::pair {3, true}, {4, false}, {5, true}, {0, false}})
        EXPECT_EQ(chalkboardSelectionColor(count, {3, 5}), allowed ? allowedSelectionColor : systemRedColor) << count;
    // With no allowed counts every count is refused, 0 included.
    EXPECT_EQ(chalkboardSelectionColor(0, {}), systemRedColor);

    EXPECT_EQ(chalkboardChoicesText({3, 5}), "Debes elegir entre 3, 5 marcas.");
    EXPECT_EQ(chalkboardChoicesText({}), "Debes elegir entre  marcas.");
}

TEST(BrochureBrandsTest, TheHelpTextNamesTheFeaturedProductAndThePlacesItTakes)
{
    Brochures::Type::Parameters parameters;
    EXPECT_EQ(featuredProductHelpText(parameters, 8), "");
    parameters.highLightedNumber = 2;
    EXPECT_EQ(featuredProductHelpText(parameters, 8), "") << "nothing without a featured product";
    parameters.isHighlightable = true;
    // The text starts with a blank because it is appended to another sentence. The last number is
    // the maximum less the places taken: 8 - 2 = 6.
    EXPECT_EQ(featuredProductHelpText(parameters, 8),
        " En la pantalla Precios Recomendados podrás destacar una de las referencias que selecciones."
        " El destacado ocupa 2 marcas, por lo que si quieres añadir un destacado podrás seleccionar como máximo 6 marcas.");
    // A featured product that takes no places leaves the maximum as it is, so the second sentence
    // is dropped.
    parameters.highLightedNumber = 0;
    EXPECT_EQ(featuredProductHelpText(parameters, 8),
        " En la pantalla Precios Recomendados podrás destacar una de las referencias que selecciones.");
}

// The expected heights follow 160 for each unit of proportion, plus 40, plus 60 when there is
// bitterness or at least one pairing. The factors 1.0, 1.2 and 0.9 give 160 * 1.2 + 40 = 232.
TEST(BrochureBrandsTest, ARowIsAsHighAsItsLargestPicturesAndItsExtraInformation)
{
    const auto withFactors = [](std::vector<double> factors) {
        Product brand;
        std::int64_t id = 1;
        for (double factor : factors)
            brand.productList.push_back(format(id++, "f", factor));
        return brand;
    };
    struct Case {
        Product brand;
        double height;
        // The largest factor of the first and of the second row of pictures. With a single row the
        // second value stays 1.0 and adds nothing to the height.
        std::pair<double, double> proportions;
    };
    // Eight formats fill two rows, so the height is 160 * (1.0 + 1.0) + 40 + 60 = 420.
    auto eightWithBitterness = withFactors(std::vector<double>(8, 1.0));
    eightWithBitterness.bitterness = 2;
    auto noFormatWithPairings = withFactors({});
    noFormatWithPairings.pairings = std::vector<std::int64_t> {4};
    auto emptyPairings = withFactors({1.0});
    // A list that is present but empty counts as no pairings, so the height stays at 200 without
    // the extra 60.
    emptyPairings.pairings = std::vector<std::int64_t> {};
    // The case with 1.5 and 2 shows where the rows split: 1.5 is the sixth factor and closes the
    // first row, 2 is the seventh and opens the second. That gives 160 * (1.5 + 2.0) + 40 = 600.
    const Case cases[] = {
        {withFactors({1.0, 1.2, 0.9}), 232, {1.2, 1.0}},
        {eightWithBitterness, 420, {1.0, 1.0}},
        {noFormatWithPairings, 260, {1.0, 1.0}},
        {withFactors({0.5, 0.4, 0.5, 0.2}), 120, {0.5, 1.0}},    // one row: no floor of 1.0
        {withFactors({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.3}), 360, {1.0, 1.0}},   // two rows: each at least 1.0
        {withFactors({1, 1, 1, 1, 1, 1.5, 2, 0.5}), 600, {1.5, 2.0}},
        {emptyPairings, 200, {1.0, 1.0}},
    };
    for (const auto& c : cases) {
        const auto row = brandRowHeight(c.brand);
        EXPECT_DOUBLE_EQ(row.height, c.height) << c.brand.productList.size();
        EXPECT_EQ(row.proportions, c.proportions) << c.brand.productList.size();
    }
}

TEST(BrochureBrandsTest, NewBrandsAndTheirFormatsTakeIdentifiersBelowEveryNegativeOne)
{
    auto products = catalogue().products;
    Brochures::ProductType cana;
    cana.id = 3;
    cana.position = 1;
    cana.name = "Caña";
    cana.factorCorrection = 1.5;
    cana.imageThumb = picture("tipo-3-thumb");
    // Neither entry matches segment 11 with taste 14: the first shares only the segment, the
    // second only the taste. This forces the choice between the two.
    cana.imageTastes = std::vector<Brochures::ProductType::TasteImage> {
        {11, 99, picture("tipo-3-s11-otro")}, {12, 14, picture("tipo-3-s12-t14")}};
    Brochures::ProductType botella;
    botella.id = 4;
    botella.position = 2;
    botella.name = "Botella";
    botella.imageThumb = picture("tipo-4-thumb");
    Brochures::ProductType tercio = botella;
    tercio.id = 7;
    tercio.name = "Tercio";
    // Without a thumbnail, the picture of this type can only come from its exact match of segment
    // and taste.
    tercio.imageThumb.reset();
    tercio.imageTastes = std::vector<Brochures::ProductType::TasteImage> {{11, 14, picture("tipo-7-s11-t14")}};

    NewBrandRequest request;
    // The two blanks and the Ñ show what the sanitised name does: it lower-cases and drops accents
    // but keeps inner blanks.
    request.name = "Mi Cerveza  Ñ";
    request.description = "";
    request.position = 4;
    request.classification.segment = {11, ApplicationFather::orderBeer, "Premium", 1, std::nullopt};
    request.classification.typology = {12, ApplicationFather::orderBeer, "Lager", 1};
    request.classification.taste = {14, ApplicationFather::orderBeer, "Suave", 2, std::nullopt, std::nullopt, false};

    const Product first = makeNewBrand(request, {cana, botella, tercio}, products);
    EXPECT_EQ(first.id, -1);
    EXPECT_EQ(first.name, "Mi Cerveza  Ñ");
    EXPECT_EQ(first.nameSanitice, "mi cerveza  n");
    EXPECT_EQ(first.description, std::optional<std::string>(""));
    EXPECT_EQ(first.position, 4);
    EXPECT_FALSE(first.withLogo);
    EXPECT_TRUE(first.isSecondary);
    EXPECT_FALSE(first.isMain);
    EXPECT_EQ(first.pairings, std::optional(std::vector<std::int64_t> {}));
    ASSERT_TRUE(first.category);
    EXPECT_EQ(first.category->categoryLabelAll, std::optional<std::string>("Premium - Lager - Suave"));
    EXPECT_EQ(first.category->categoryLabel, first.category->categoryLabelAll);
    EXPECT_EQ(first.category->propertyId, 4);
    EXPECT_EQ(first.category->segmentId, 11);
    EXPECT_EQ(first.category->typologyId, 12);
    EXPECT_EQ(first.category->tasteId, 14);
    EXPECT_FALSE(first.category->subTypologyId);
    EXPECT_FALSE(first.category->ageId);

    ASSERT_EQ(first.productList.size(), 3u);
    const auto& caña = first.productList[0];
    // Brand and format identifiers are counted separately, so brand -1 may hold a format -1.
    EXPECT_EQ(caña.id, -1);
    EXPECT_EQ(caña.typeId, 3);
    EXPECT_EQ(caña.icon, "Caña");
    EXPECT_DOUBLE_EQ(caña.factorCorrection, 1.5);
    // No picture for that taste: the segment's picture, whatever its taste.
    EXPECT_EQ(caña.image, std::optional(picture("tipo-3-s11-otro")));
    EXPECT_EQ(caña.imageThumb, caña.image);
    EXPECT_TRUE(caña.showOnBrochures);
    EXPECT_FALSE(caña.showOnSellingSheet);
    EXPECT_FALSE(caña.isHighlightable);
    EXPECT_EQ(caña.bottlesPerBox, std::optional<std::int64_t>(0));
    EXPECT_EQ(caña.minimumVolume, std::optional<std::int64_t>(0));
    EXPECT_EQ(caña.maximumVolume, std::optional<std::int64_t>(0));
    EXPECT_DOUBLE_EQ(caña.minimalPrice, 0.01);
    EXPECT_FALSE(caña.price);
    EXPECT_EQ(first.productList[1].id, -2);
    EXPECT_DOUBLE_EQ(first.productList[1].factorCorrection, 1.0) << "a type without a factor";
    // With no pictures by taste at all, the thumbnail of the type is the last resort.
    EXPECT_EQ(first.productList[1].image, std::optional(picture("tipo-4-thumb")));
    EXPECT_EQ(first.productList[2].image, std::optional(picture("tipo-7-s11-t14")));
    EXPECT_EQ(first.productList[2].position, 2);

    // The first brand has to be in the catalogue before the second is made, or the second would
    // get the same identifiers. Its formats took -1 to -3, so the next ones start at -4.
    products.push_back(first);
    request.classification.subTypology = Brochures::BrandSubTipology {21, ApplicationFather::orderBeer, "Especial", 1};
    request.classification.age = Brochures::BrandAge {31, ApplicationFather::orderBeer, "Joven", 1};
    const Product second = makeNewBrand(request, {cana, botella, tercio}, products);
    EXPECT_EQ(second.id, -2);
    EXPECT_EQ(second.productList[0].id, -4);
    EXPECT_EQ(second.productList[2].id, -6);
    EXPECT_EQ(second.category->subTypologyId, 21);
    EXPECT_EQ(second.category->ageId, 31);
    // Without format types a brand is still made, with an empty format list.
    EXPECT_TRUE(makeNewBrand(request, {}, products).productList.empty());
}

TEST(BrochureBrandsTest, ABrandIsListedByItsExactNameAndClassification)
{
    auto products = catalogue().products;
    const auto brands = brochureBrands(products, ApplicationFather::orderBeer);
    // Brand 10 is "Álamo Especial", segment 11, typology 12, taste 14.
    struct Case {
        std::string name;
        std::int64_t taste;
        bool listed;
    };
    // Unlike the search filter, this check compares the name as displayed, with accents and case,
    // and also needs segment, typology and taste to agree.
    const Case cases[] = {
        {"Álamo Especial", 14, true},
        {"  Álamo Especial ", 14, true},   // blanks around a name are not part of it
        {"Alamo Especial", 14, false},     // accents count
        {"álamo especial", 14, false},     // so does the case
        {"Álamo Especial", 15, false},
        {"Cumbre Sin", 14, false},          // no category: never a match
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBrandListed(brands, c.name, 11, 12, c.taste), c.listed) << c.name << " " << c.taste;
    EXPECT_EQ(trimmedName(" \t Mi marca\n"), "Mi marca");
    // A name of blanks only becomes empty, so a check for an empty name catches it too.
    EXPECT_EQ(trimmedName("   "), "");
}

}
