#pragma once
// The draft's look-ups in the catalogue of AppSingleton, shared by the draft's source files.
// Every look-up takes the first record with the wanted id; nothing is cached between calls.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/Enumerations.h"
#include "brochure/document/PriceType.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "models/ApplicationInformation.h"

namespace brochure_draft_detail {

// Null when no catalogue, or no drink-menu part of it, is loaded.
const ApplicationInformation* catalogue();
const Brochures* brochures();

const Product* findProduct(std::int64_t productId);
const Product::ProductFormat* findFormat(const Product& product, std::int64_t formatId);
// The catalogue format of a (format, product) pair; null when the pair is not catalogued.
const Product::ProductFormat* findCatalogued(std::int64_t formatId, std::int64_t productId);

// The kind of the open drink-menu section, and its first catalogue type.
std::optional<BrochureType> currentKind();
const Brochures::Type* currentType();
// The first catalogue type of a menu kind; null when the catalogue has none.
const Brochures::Type* catalogueType(BrochureType kind);

// A product id belongs to the open menu's family when the catalogue does not know it or lists
// it under the current type's family.
bool belongsToCurrentFamily(std::int64_t productId, const Brochures::Type* type);

const Brochures::Drink* findDrinkCategory(std::int64_t categoryId);
const Brochures::Drink::Product* findDrinkProduct(const Brochures::Drink* category, std::int64_t productId);
bool isCatalogueDrinkProduct(std::int64_t productId);

// The number of menus a document's line counts: none for a line of no menus, which is what a document
// carries for a number never given (or not shown), and such a number is none, never 0.
std::optional<std::int64_t> countOfLine(const std::optional<SaveBrochuresOrder::OrderLine>& line);
// The number of menus a document counts at the main price: its first line at the main price type (a
// later one is an earlier version's second price at it, no second price).
std::optional<std::int64_t> dayCountOf(const SaveBrochuresOrder& order);
// Its line at its second price type: the last at another type than the main one.
std::optional<SaveBrochuresOrder::OrderLine> secondLineOf(const SaveBrochuresOrder& order);

// Whether `values` holds `value`.
bool contains(const std::vector<std::int64_t>& values, std::int64_t value);
// Whether the catalogue lists the price type.
bool listsPriceType(PriceType type);

template <class Record>
const Record* findById(const std::vector<Record>& records, std::int64_t id)
{
    auto found = std::find_if(records.begin(), records.end(), [&](const Record& record) { return record.id == id; });
    return found == records.end() ? nullptr : &*found;
}

}
