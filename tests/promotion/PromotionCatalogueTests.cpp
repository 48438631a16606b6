/*
 * Checks how the poster catalogue is turned into lists to choose from. posters() builds one small
 * catalogue with ties, gaps and unused entries. makePromotionSummaries sorts it, drops what cannot
 * be ordered and picks the pictures; its result then feeds the brand list, the classification list
 * and the filter.
 */
#include <gtest/gtest.h>

#include "promotion/PromotionCatalogue.h"

namespace {

Posters::Promotion::Language language(std::int64_t id, bool isDefault)
{
    Posters::Promotion::Language made;
    made.id = id;
    made.name = "Idioma " + std::to_string(id);
    made.isDefault = isDefault;
    // Carries the id, so a test can tell which language's picture was picked.
    made.image.cacheKey = "cartel-idioma-" + std::to_string(id);
    return made;
}

Posters::Promotion promotion(std::int64_t id, std::int64_t brand, std::optional<std::int64_t> classification, std::int64_t position,
    std::vector<Posters::Promotion::Language> languages)
{
    Posters::Promotion made;
    made.id = id;
    made.brandId = brand;
    made.classificationIdentifier = classification;
    made.position = position;
    made.languages = std::move(languages);
    // Even ids get true, so posters 1 and 2 differ in it.
    made.showMenuOnline = id % 2 == 0;
    return made;
}

Product product(std::int64_t id, std::int64_t position)
{
    Product made;
    made.id = id;
    made.name = "Marca " + std::to_string(id);
    made.position = position;
    return made;
}

// Posters 1 (brand 10, summer), 2 (brand 20, no classification), 3 (brand 10, Christmas), 4 (no
// language), 5 (brand 30 that is no product, summer), in the catalogue order 3, 1, 2, 4, 5.
Posters posters()
{
    Posters made;
    // The fields run id, position, name. By position the order is the reverse of the one listed,
    // and 9, which no poster uses, would come first if it were kept.
    made.classifications = {{7, 2, "Navidad"}, {8, 1, "Verano"}, {9, 0, "Sin carteles"}};
    // The fourth argument is the position: 3 and 2 tie at 2, and 4 has the lowest but no language
    // to show.
    made.promotions = {
        promotion(3, 10, 7, 2, {language(31, true)}),
        promotion(1, 10, 8, 1, {language(11, false), language(12, true), language(13, true)}),
        promotion(2, 20, std::nullopt, 2, {language(21, false), language(22, false)}),
        promotion(4, 20, 8, 0, {}),
        promotion(5, 30, 8, 3, {language(51, true)}),
    };
    return made;
}

std::vector<std::int64_t> identifiers(const std::vector<PromotionSummary>& summaries)
{
    std::vector<std::int64_t> found;
    for (const PromotionSummary& summary : summaries)
        found.push_back(summary.identifier);
    return found;
}

TEST(PromotionCatalogueTest, PostersByPositionWithTheirDefaultLanguagePicture)
{
    const std::vector<PromotionSummary> summaries = makePromotionSummaries(posters());
    // Equal positions keep the catalogue's order; a poster without languages cannot be ordered.
    EXPECT_EQ(identifiers(summaries), (std::vector<std::int64_t>{1, 3, 2, 5}));
    // Languages 12 and 13 are both marked as default: the first marked one wins, although 11
    // stands earlier in the list.
    EXPECT_EQ(summaries[0].image.cacheKey, "cartel-idioma-12");
    EXPECT_EQ(summaries[0].languajes.size(), 3u);
    EXPECT_EQ(summaries[0].classificationIdentifier, 8);
    EXPECT_FALSE(summaries[0].showMenuOnline);
    EXPECT_TRUE(summaries[2].showMenuOnline);
    // Without a default language the first one's picture shows.
    EXPECT_EQ(summaries[2].image.cacheKey, "cartel-idioma-21");
}

TEST(PromotionCatalogueTest, CarouselsOfferWhatThePostersUse)
{
    const std::vector<PromotionSummary> summaries = makePromotionSummaries(posters());
    // Product 40 has no poster and is left out despite its position 0. Poster 5 uses brand 30, but
    // no product has that id, so the brand gets no entry.
    const std::vector<Product> brands = promotionBrands(summaries, {product(40, 0), product(20, 2), product(10, 1)});
    ASSERT_EQ(brands.size(), 2u);
    EXPECT_EQ(brands[0].id, 10);
    EXPECT_EQ(brands[1].id, 20);

    const std::vector<Posters::Classification> classifications = promotionClassifications(summaries, posters().classifications);
    ASSERT_EQ(classifications.size(), 2u);
    EXPECT_EQ(classifications[0].name, "Verano");
    EXPECT_EQ(classifications[1].name, "Navidad");
}

TEST(PromotionCatalogueTest, TheFilterTakesBothCarousels)
{
    const std::vector<PromotionSummary> all = makePromotionSummaries(posters());
    // An empty optional does not narrow the list. Brand 20 with classification 8 shows nothing:
    // poster 2 has no classification, and poster 4, which would match, never became a summary.
    // Brand 30 still filters, though promotionBrands does not offer it.
    const struct {
        std::optional<std::int64_t> brand;
        std::optional<std::int64_t> classification;
        std::vector<std::int64_t> shown;
    } cases[] = {
        {std::nullopt, std::nullopt, {1, 3, 2, 5}},
        {10, std::nullopt, {1, 3}},
        {std::nullopt, 8, {1, 5}},
        {10, 7, {3}},
        {20, 8, {}},
        {30, std::nullopt, {5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(identifiers(filteredPromotions(all, c.brand, c.classification)), c.shown);
}

TEST(PromotionCatalogueTest, TitleByKindOfPoster)
{
    EXPECT_EQ(promotionTitle(PromotionType::carteleria), "Cartelería promocional");
    EXPECT_EQ(promotionTitle(PromotionType::promotion), "Promociones");
    EXPECT_EQ(promotionTitle(PromotionType::carteleriaVino), "Carteleria vinos");
}

}
