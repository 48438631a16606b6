#pragma once
// The beer brands the user adds by hand in the products section. They live only in the in-memory
// catalogue, marked by their category's property: the editor's reset and the opening of a stored
// order prune them, and a stored menu that chose them brings them back when the catalogue has
// lost them (a restart, a refreshed catalogue).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brochure/NewBrandFormat.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "models/Brochures.h"
#include "models/Product.h"

// The category property that marks a brand the user added.
inline constexpr std::int64_t handAddedBrandProperty = 4;

bool isHandAddedBrand(const Product& product);

// The lowest negative identifier among the products; 0 when none is.
std::int64_t lowestNegativeProductId(const std::vector<Product>& products);

// One format of a new brand for one product type; `counter` is lowered by one and becomes its id.
// Its picture is the type's picture for the segment and taste, else for the segment, else the
// type's thumbnail.
Product::ProductFormat makeNewBrandFormat(const Brochures::ProductType& type, std::int64_t segmentId,
    std::int64_t tasteId, std::int64_t& counter);

// The classification chosen in the new-brand form; sub-typology and age may be left out.
struct NewBrandClassification {
    Brochures::BrandSegment segment;
    Brochures::BrandTipology typology;
    Brochures::BrandTaste taste;
    std::optional<Brochures::BrandSubTipology> subTypology;
    std::optional<Brochures::BrandAge> age;
};

struct NewBrandRequest {
    std::string name;
    std::string description;
    std::int64_t position = 0;
    ApplicationFather applicationFather = ApplicationFather::orderBeer;
    NewBrandClassification classification;
};

// A brand with property 4, an identifier below every negative one of the catalogue, and one
// format per product type (in that order) with identifiers below every negative format id.
Product makeNewBrand(const NewBrandRequest& request, const std::vector<Brochures::ProductType>& productTypes,
    const std::vector<Product>& catalogueProducts);

// Adds to the shared catalogue every hand-added brand of the stored menu (a negative brand id with
// its name and classification) that the catalogue lacks, made as the new-brand form makes it but
// with the stored brand and format identifiers, so that loading the menu keeps its formats and
// prices. Brands the catalogue has, and brands of the server (positive ids), are left alone.
void restoreHandAddedBrands(const SaveBrochuresOrder::Menu& menu);
