#pragma once
// The beer brands the user adds by hand in the products section. They live only in the in-memory
// catalogue, marked by their category's property: the editor's reset and the opening of a stored
// order prune them, and a stored menu that chose them brings them back when the catalogue has
// lost them (a restart, a refreshed catalogue).
//
// Their identifiers are counted afresh below the catalogue's at every start, so a stored menu's own
// brand may have the number that this session gave a brand of its own: the catalogue's brand of
// that number is the menu's only when it has the menu's name and every format the menu chose; any
// other takes a new number in the menu, so that the menu keeps what it held.
#include <cstdint>
#include <map>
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

// A format a menu chose of a brand: its identifier and product type.
struct ChosenFormat {
    std::int64_t id = 0;
    std::optional<std::int64_t> productType;
};

// Whether the catalogue's `product` is the menu's brand of the same identifier: a brand of the
// server (a positive id) always is; an own brand when it has the menu's name (a menu that names none
// says nothing against it) and every format the menu chose, of the same product type.
bool isMenuBrand(const Product& product, const std::optional<std::string>& name, const std::vector<ChosenFormat>& formats);

// An own-brand identifier below every one of the catalogue's products and below `lowestInMenu`.
std::int64_t freeHandAddedBrandId(const std::vector<Product>& products, std::int64_t lowestInMenu);

// A brand of a menu as its renumbering reads it: its identifier, its name, the formats it chose.
struct MenuBrand {
    std::int64_t id = 0;
    std::optional<std::string> name;
    std::vector<ChosenFormat> formats;
};
// The new identifier of each own brand of a menu (a stored one, or one downloaded) whose identifier
// the catalogue's `products` give to another brand (isMenuBrand): one below every brand of the
// catalogue and of the menu, the same for every entry of the menu with that identifier. Brands the
// catalogue has as the menu's, or lacks, keep theirs.
std::map<std::int64_t, std::int64_t> ownBrandNumbers(const std::vector<MenuBrand>& brands, const std::vector<Product>& products);

// Binds the stored menu's brands to the shared catalogue. Every hand-added brand of the menu (a
// negative brand id with its name and classification) that the catalogue lacks is added, made as the
// new-brand form makes it but with the stored brand and format identifiers, so that loading the menu
// keeps its formats and prices. An own brand whose id the catalogue gives to another brand first
// takes a new id in `menu`. Brands the catalogue has, and brands of the server (positive ids), are
// left alone.
void restoreHandAddedBrands(SaveBrochuresOrder::Menu& menu);

// The ids of the catalogue's brands that are the stored menu's (isMenuBrand): those the opening of
// the menu keeps.
std::vector<std::int64_t> catalogueBrandsOf(const SaveBrochuresOrder::Menu& menu);
