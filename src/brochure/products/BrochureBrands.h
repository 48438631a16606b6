#pragma once
// The beer brands of the drink-menu editor's product section, as pure functions of the catalogue:
// which brands a menu kind lists, how the filter bar narrows them, the brand counter's colour, the
// help sentences, the height of a brand row and the brands the user adds by hand. The screens hold
// the state and call these.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brochure/HandAddedBrands.h"
#include "models/Brochures.h"
#include "models/Product.h"
#include "platform/ui/Color.h"

// Brands as the screen lists them. The full list of the menu kind and the filtered one share the
// brands, so that a keystroke in the search copies pointers, not products.
using BrandList = std::vector<std::shared_ptr<const Product>>;

// The catalogue products of the family that have at least one format shown on drink menus, by
// `position` (equal positions keep catalogue order), each with only those formats.
BrandList brochureBrands(const std::vector<Product>& products, ApplicationFather father);

// What the filter bar asks for: the customer's priority brands only or all, a search already
// lower-cased (nothing: no search) and a brand property (nothing: any).
struct BrandFilterChoice {
    bool priorityOnly = false;
    std::optional<std::string> search;
    std::optional<std::int64_t> propertyId;
};

// The brands that pass, in their order. The search is a plain substring of `nameSanitice`.
BrandList filterBrands(const BrandList& brands, const BrandFilterChoice& choice, const std::set<std::int64_t>& priorityBrands);

// --- The brand counter -------------------------------------------------------------------------

inline constexpr ui::Color allowedSelectionColor {0.3, 1.0, 0.53, 1.0};
inline constexpr ui::Color systemRedColor {1.0, 59.0 / 255.0, 48.0 / 255.0, 1.0};

// The share of the maximum chosen; above 1 when the maximum is passed. Without a maximum (0 or
// less) the bar is empty until a brand is chosen and full after.
float selectionProgress(std::int64_t count, std::int64_t maximum);
// The bar's colour for a chalkboard: allowed only at one of the format's numbers of brands.
ui::Color chalkboardSelectionColor(std::int64_t count, const std::vector<std::int64_t>& allowedCounts);
// The bar's colour for any other kind: allowed from the minimum to the maximum, both included.
ui::Color rangeSelectionColor(std::int64_t count, std::int64_t minimum, std::int64_t maximum);
// "Debes elegir entre 3, 5 marcas."
std::string chalkboardChoicesText(const std::vector<std::int64_t>& allowedCounts);
// The sentences about the featured product appended to the help text; empty when the kind has none.
std::string featuredProductHelpText(const Brochures::Type::Parameters& parameters, std::int64_t maximumBrands);

// --- Brand rows --------------------------------------------------------------------------------

inline constexpr std::size_t tilesPerRow = 6;

// A brand row shows bitterness or pairings (an absent pairing list counts as empty).
bool showsExtraInformation(const Product& brand);

// The height of a brand's row and the largest correction factors of its two tile rows (the second
// is 1.0 when the brand has one row).
struct BrandRowHeight {
    double height = 0;
    std::pair<double, double> proportions {1.0, 1.0};
};
BrandRowHeight brandRowHeight(const Product& brand);

// --- The new-brand form's checks ------------------------------------------------------------

// A brand of that exact name (blanks at either end aside) and of that segment, typology and taste
// is in the list; brands without a category never match.
bool isBrandListed(const BrandList& brands, const std::string& name, std::int64_t segmentId, std::int64_t typologyId,
    std::int64_t tasteId);

// The text without blanks (spaces, tabs, line breaks) at either end.
std::string trimmedName(const std::string& name);
