#pragma once
// The other drinks of a drink menu as the editor lists them: categories paired with their
// products, built from the catalogue and from the draft's choice. The records are the draft's
// shared ones where it has them, so a change made here is the draft's.
#include <memory>
#include <utility>
#include <vector>

#include "brochure/BrochureIntermediateData.h"

using BeverageItem = std::shared_ptr<BrochureIntermediateData::BeverageIdentifier>;
using BeverageSection = std::pair<BeverageItem, BrochureIntermediateData::BeverageList>;
using BeverageSections = std::vector<BeverageSection>;

// The catalogue's drink categories by position (equal positions keep catalogue order), each with
// its products in catalogue order, prices included.
BeverageSections catalogueBeverageSections(const std::vector<Brochures::Drink>& drinks);

// The catalogue's categories followed by the draft's own ones, each own one with its own products.
BeverageSections beverageCategoriesOnOffer(const BeverageSections& catalogue, const BrochureIntermediateData& draft);

// The draft's choice, in no particular order: each chosen category and product as the draft
// describes it (its record completed from the catalogue, or the catalogue's item). A chosen item
// that neither describes is left out.
BeverageSections chosenBeverages(BrochureIntermediateData& draft);

// Every category of `offer`, in order, with the products not chosen yet: a product counts as chosen
// when the chosen category of the same identifier or name holds one of the same identifier or name.
// Names compare as normalizedSearchText gives them.
BeverageSections availableBeverages(const BeverageSections& offer, const BeverageSections& chosen);

// The sections of the chosen-drinks table: the chosen categories by position, each with its
// products by position; categories and products of the same name merged into the first one (the
// later one's description and prices, when present, overwrite the earlier one's). The draft's
// choice becomes exactly the result.
BeverageSections buildBeverageSections(BrochureIntermediateData& draft);
