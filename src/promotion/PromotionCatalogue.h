#pragma once
// What the poster chooser reads of the catalogue: one entry per orderable poster, the brands and
// classifications its carousels offer, the filter of the grid and the screen's title.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "models/Attribute.h"
#include "models/HashedResource.h"
#include "models/Posters.h"
#include "models/Product.h"

// One entry of the chooser's grid. The misspelt names are the ones the poster screens share.
struct PromotionSummary {
    std::int64_t identifier = 0;
    std::optional<std::int64_t> classificationIdentifier;
    HashedResource image;
    std::int64_t brandId = 0;
    std::vector<Posters::Promotion::Language> languajes;
    std::vector<Posters::Promotion::Support> formatos;
    std::vector<Attribute> attributes;
    bool showMenuOnline = false;
};

// The catalogue's posters by position (equal positions keep the catalogue's order). A poster shows
// the picture of its first default language, or of its first language when none is the default; a
// poster without any language cannot be ordered and is left out.
std::vector<PromotionSummary> makePromotionSummaries(const Posters& posters);

// The catalogue products that are the brand of at least one poster, by position.
std::vector<Product> promotionBrands(const std::vector<PromotionSummary>& promotions, const std::vector<Product>& products);

// The classifications at least one poster belongs to, by position (equal positions keep their order).
std::vector<Posters::Classification> promotionClassifications(const std::vector<PromotionSummary>& promotions,
    const std::vector<Posters::Classification>& classifications);

// The posters of the brand and of the classification, in their order; an absent criterion takes
// every poster.
std::vector<PromotionSummary> filteredPromotions(const std::vector<PromotionSummary>& promotions, std::optional<std::int64_t> brandId,
    std::optional<std::int64_t> classificationIdentifier);

// The chooser's title for the kind of poster.
std::string promotionTitle(PromotionType type);
