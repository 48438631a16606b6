// The other drinks of the draft: catalogue and own categories and products, their descriptions
// and prices, and the list of selected beer products.
#include "brochure/BrochureIntermediateData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "platform/text/Text.h"

using namespace brochure_draft_detail;

namespace {

using BeverageIdentifier = BrochureIntermediateData::BeverageIdentifier;

// Accents folded and letter case ignored, as the user would read the two names.
bool sameName(const std::string& left, const std::string& right)
{
    return text::equalsIgnoringCase(text::foldingDiacritics(left), text::foldingDiacritics(right));
}

// The pointer returned is the one the list holds, so a write through it changes the draft's own
// entry. Null when no entry has the id; the list itself must hold no null pointers, as each entry
// is read unchecked.
std::shared_ptr<BeverageIdentifier> firstWithIdentifier(const BrochureIntermediateData::BeverageList& list,
    std::int64_t identifier)
{
    auto found = std::find_if(list.begin(), list.end(),
        [&](const auto& entry) { return entry->identifier == identifier; });
    return found == list.end() ? nullptr : *found;
}

// Builds a fresh entry on each call; changes to it reach the draft only if the caller also stores
// it in beverageCategoryInformation.
std::shared_ptr<BeverageIdentifier> categoryEntry(const Brochures::Drink& category)
{
    return std::make_shared<BeverageIdentifier>(category.id, true, category.name, category.position,
        category.description, std::nullopt, std::nullopt);
}

// Leaves both prices empty even where the catalogue has them. addCustomBeverage builds its own
// entry for a catalogue match because it does pass price1 and price2 on.
std::shared_ptr<BeverageIdentifier> productEntry(const Brochures::Drink::Product& product)
{
    return std::make_shared<BeverageIdentifier>(product.id, false, product.name, product.position,
        product.description, std::nullopt, std::nullopt);
}

const std::vector<Brochures::Drink>& catalogueDrinks()
{
    // Static, so that the returned reference stays valid when no drink-menu part is loaded;
    // callers can then loop over it without a null check.
    static const std::vector<Brochures::Drink> none;
    const auto* part = brochures();
    return part ? part->drinks : none;
}

}

std::vector<Product> BrochureIntermediateData::selectedProducts() const
{
    std::vector<Product> products;
    for (const auto& [productId, formats] : selectedBrands) {
        // A selected id the catalogue does not know is left out, so the result can be shorter than
        // selectedBrands.
        if (const auto* product = findProduct(productId))
            products.push_back(*product);
    }
    // Highest position first. The sort is stable, so products at the same position keep the order
    // in which selectedBrands gave them.
    std::stable_sort(products.begin(), products.end(),
        [](const Product& a, const Product& b) { return a.position > b.position; });
    return products;
}

// Takes the largest position over the selected categories, or over the selected drinks of all
// categories together. The result is never below 0, which is also the answer for an empty
// selection. It reads through findBeverage, which may fill in a stored entry's description, so it
// cannot be const.
std::int64_t BrochureIntermediateData::largestSelectedPosition(bool categories)
{
    std::int64_t largest = 0;
    for (const auto& [categoryId, products] : selectedBeverages) {
        if (categories) {
            if (auto entry = findBeverage(categoryId, 0, true))
                largest = std::max(largest, entry->position);
            continue;
        }
        for (auto productId : products) {
            if (auto entry = findBeverage(categoryId, productId, false))
                largest = std::max(largest, entry->position);
        }
    }
    return largest;
}

// For selecting, and for deselecting a single drink, the result tells whether the selection
// changed: false means it already stood as asked. Selecting a drink also makes sure that it and
// its category have stored entries, which the description and price setters need.
bool BrochureIntermediateData::setBeverageSelected(bool select, std::int64_t categoryId, std::int64_t productId,
    bool isCategory)
{
    // A category already selected keeps its drinks, as try_emplace leaves an existing key alone.
    // No entry is stored here; findBeverage answers from the catalogue until a drink of the
    // category is selected.
    if (isCategory && select)
        return selectedBeverages.try_emplace(categoryId).second;

    if (isCategory) {
        auto category = selectedBeverages.find(categoryId);
        if (category == selectedBeverages.end())
            return false;
        // A copy, because erasing the category destroys the set that the loop below still has to
        // walk.
        const auto products = category->second;
        selectedBeverages.erase(category);
        for (auto product : products) {
            auto entry = std::find_if(beverageProductInformation.begin(), beverageProductInformation.end(),
                [&](const auto& candidate) { return candidate->identifier == product; });
            if (entry == beverageProductInformation.end())
                return false;
            beverageProductInformation.erase(entry);
        }
        return true;
    }

    if (!select) {
        auto category = selectedBeverages.find(categoryId);
        if (category == selectedBeverages.end() || !category->second.contains(productId))
            return false;
        // The stored entry goes with the selection, so the drink's description and prices are lost
        // and selecting it again starts afresh.
        std::erase_if(beverageProductInformation, [&](const auto& entry) { return entry->identifier == productId; });
        category->second.erase(productId);
        // Removing the last drink deselects the category too. Its entry in
        // beverageCategoryInformation stays, so a description given to it is there again when the
        // category is next selected.
        if (category->second.empty())
            selectedBeverages.erase(category);
        return true;
    }

    // Creates the category when it is not selected yet: choosing a drink is enough to select its
    // category.
    auto& products = selectedBeverages[categoryId];
    if (products.contains(productId))
        return false;
    products.insert(productId);

    const auto* catalogueCategory = findDrinkCategory(categoryId);
    // An entry already stored is kept as it is. load relies on this: it stores the user's own
    // category with its name first and then selects the drinks, so no nameless entry is made here.
    if (!firstWithIdentifier(beverageCategoryInformation, categoryId)) {
        if (catalogueCategory) {
            beverageCategoryInformation.push_back(categoryEntry(*catalogueCategory));
        } else {
            // The category is already in the selection but has no entry yet, so findBeverage gives
            // null for it and it does not count towards its own position. With selected categories
            // at 3 and 7 the result is 7.
            auto position = largestSelectedPosition(true);
            beverageCategoryInformation.push_back(std::make_shared<BeverageIdentifier>(categoryId, true, std::string(),
                position, std::nullopt, std::nullopt, std::nullopt));
        }
    }
    // The selection has changed even though no entry had to be made, hence true. The stored entry
    // keeps its name, description and prices.
    if (firstWithIdentifier(beverageProductInformation, productId))
        return true;
    if (const auto* catalogueProduct = findDrinkProduct(catalogueCategory, productId)) {
        beverageProductInformation.push_back(productEntry(*catalogueProduct));
    } else {
        auto position = largestSelectedPosition(false);
        beverageProductInformation.push_back(std::make_shared<BeverageIdentifier>(productId, false, std::string(),
            position, std::nullopt, std::nullopt, std::nullopt));
    }
    return true;
}

// Replaces the whole selection but takes only the identifiers: stored entries are neither added
// nor removed, so names, descriptions and prices in the pairs are not copied into the draft.
void BrochureIntermediateData::replaceSelectedBeverages(
    const std::vector<std::pair<std::shared_ptr<BeverageIdentifier>, BeverageList>>& selection)
{
    std::map<std::int64_t, std::set<std::int64_t>> replaced;
    for (const auto& [category, products] : selection) {
        if (!category)
            continue;
        std::set<std::int64_t> identifiers;
        for (const auto& product : products) {
            if (product)
                identifiers.insert(product->identifier);
        }
        // When a category comes twice, the later pair wins and the sets are not merged: 5 with {1,
        // 2} followed by 5 with {3} leaves 5 with {3}.
        replaced[category->identifier] = std::move(identifiers);
    }
    selectedBeverages = std::move(replaced);
}

// Lists the user's own entries, those the catalogue does not know. For categories, categoryId is
// ignored and unselected ones are included; for drinks, only those selected in the given category
// count. The pointers are shared with the draft.
BrochureIntermediateData::BeverageList BrochureIntermediateData::beverages(std::int64_t categoryId,
    bool categories) const
{
    BeverageList result;
    if (categories) {
        for (const auto& entry : beverageCategoryInformation) {
            // The list holds catalogue categories as well, since setBeverageSelected stores an
            // entry for them when one of their drinks is chosen.
            if (!findDrinkCategory(entry->identifier))
                result.push_back(entry);
        }
        return result;
    }
    auto category = selectedBeverages.find(categoryId);
    if (category == selectedBeverages.end())
        return result;
    for (const auto& entry : beverageProductInformation) {
        if (category->second.contains(entry->identifier) && !isCatalogueDrinkProduct(entry->identifier))
            result.push_back(entry);
    }
    return result;
}

// Looks for the name in the catalogue first, then among the draft's own entries, and makes a new
// entry only when both fail. A catalogue match is returned as a separate copy and is not stored,
// so the caller still has to select it by its id.
std::shared_ptr<BeverageIdentifier> BrochureIntermediateData::addCustomBeverage(const std::string& name,
    std::int64_t categoryId, bool isCategory)
{
    const auto& drinks = catalogueDrinks();

    if (isCategory) {
        for (const auto& category : drinks) {
            if (sameName(category.name, name))
                return categoryEntry(category);
        }
        for (const auto& entry : beverageCategoryInformation) {
            if (sameName(entry->name, name))
                return entry;
        }
        // Starting at 0 keeps new ids below zero, apart from the catalogue's, which the order
        // document recognises by being 1 or more. With own ids -1 and -2 and a largest position of
        // 4, the new category gets id -3 and position 5.
        std::int64_t largest = 0;
        std::int64_t smallest = 0;
        for (const auto& category : drinks) {
            largest = std::max(largest, category.position);
            smallest = std::min(smallest, category.id);
        }
        largest = std::max(largest, largestSelectedPosition(true));
        for (const auto& [selected, products] : selectedBeverages)
            smallest = std::min(smallest, selected);
        // Every stored entry counts too, selected or not, so that no two categories share an id.
        for (const auto& entry : beverageCategoryInformation)
            smallest = std::min(smallest, entry->identifier);
        auto entry = std::make_shared<BeverageIdentifier>(smallest - 1, true, name, largest > 0 ? largest + 1 : 1,
            std::nullopt, std::nullopt, std::nullopt);
        // Stored but not selected: selectedBeverages is untouched until setBeverageSelected is
        // called with the new id.
        beverageCategoryInformation.push_back(entry);
        return entry;
    }

    if (categoryId > 0) {
        if (const auto* category = findDrinkCategory(categoryId)) {
            for (const auto& product : category->products) {
                if (sameName(product.name, name))
                    return std::make_shared<BeverageIdentifier>(product.id, false, product.name, product.position,
                        product.description, product.price1, product.price2);
            }
        }
    }
    // Only drinks selected in this category are compared, so the same name under another category
    // gives a separate drink with its own id.
    if (auto selected = selectedBeverages.find(categoryId); selected != selectedBeverages.end()) {
        for (auto productId : selected->second) {
            for (const auto& entry : beverageProductInformation) {
                if (entry->identifier == productId && sameName(entry->name, name))
                    return entry;
            }
        }
    }
    // Ids and positions are taken over all categories, not just this one, because stored drinks
    // are looked up by product id alone and a shared id would mix up their descriptions and
    // prices.
    std::int64_t largest = 0;
    std::int64_t smallest = 0;
    for (const auto& category : drinks) {
        for (const auto& product : category.products) {
            largest = std::max(largest, product.position);
            smallest = std::min(smallest, product.id);
        }
    }
    largest = std::max(largest, largestSelectedPosition(false));
    for (const auto& [selected, products] : selectedBeverages) {
        for (auto productId : products)
            smallest = std::min(smallest, productId);
    }
    // A drink stored while its category was unselected is in no selection but still holds its id:
    // if -1 is such a drink, the next one must be -2.
    for (const auto& entry : beverageProductInformation)
        smallest = std::min(smallest, entry->identifier);
    auto entry = std::make_shared<BeverageIdentifier>(smallest - 1, false, name, largest > 0 ? largest + 1 : 1,
        std::nullopt, std::nullopt, std::nullopt);
    // If the category is not selected, the drink is only stored, and beverages leaves it out until
    // setBeverageSelected adds it.
    if (auto selected = selectedBeverages.find(categoryId); selected != selectedBeverages.end())
        selected->second.insert(entry->identifier);
    beverageProductInformation.push_back(entry);
    return entry;
}

namespace {

// The entry of a selected category or drink in the catalogue and among the draft's own entries;
// `selected` false when the draft does not select it.
struct BeverageSources {
    bool selected = false;
    // A copy made for this call, unlike `stored`, which points at the draft's own entry and can
    // change it even though the draft is passed as const.
    std::shared_ptr<BeverageIdentifier> fromCatalogue;
    std::shared_ptr<BeverageIdentifier> stored;
};

BeverageSources beverageSources(const BrochureIntermediateData& draft, std::int64_t categoryId, std::int64_t productId,
    bool isCategory)
{
    auto category = draft.selectedBeverages.find(categoryId);
    // productId plays no part for a category, which is why callers pass 0 there.
    if (category == draft.selectedBeverages.end() || (!isCategory && !category->second.contains(productId)))
        return {};
    BeverageSources sources {true, nullptr, nullptr};
    const auto* catalogueCategory = findDrinkCategory(categoryId);
    if (isCategory) {
        if (catalogueCategory)
            sources.fromCatalogue = categoryEntry(*catalogueCategory);
        sources.stored = firstWithIdentifier(draft.beverageCategoryInformation, categoryId);
    } else {
        if (const auto* catalogueProduct = findDrinkProduct(catalogueCategory, productId))
            sources.fromCatalogue = productEntry(*catalogueProduct);
        sources.stored = firstWithIdentifier(draft.beverageProductInformation, productId);
    }
    return sources;
}

}

// A stored entry wins over the catalogue. Without one, the result is a temporary copy of the
// catalogue's, and edits to it do not reach the draft.
std::shared_ptr<BeverageIdentifier> BrochureIntermediateData::findBeverage(std::int64_t categoryId,
    std::int64_t productId, bool isCategory)
{
    const BeverageSources sources = beverageSources(*this, categoryId, productId, isCategory);
    if (!sources.stored)
        return sources.fromCatalogue;
    // Only a description never given is filled in, and the draft keeps it. An empty text set by
    // the user counts as given and stays empty.
    if (sources.fromCatalogue && !sources.stored->description)
        sources.stored->description = sources.fromCatalogue->description;
    return sources.stored;
}

// Gives the same values as findBeverage but fills the description into a copy, so the draft stays
// unchanged. The order document is built through this one, as makeOrder is const.
std::optional<BeverageIdentifier> BrochureIntermediateData::readBeverage(std::int64_t categoryId,
    std::int64_t productId, bool isCategory) const
{
    const BeverageSources sources = beverageSources(*this, categoryId, productId, isCategory);
    if (!sources.stored)
        return sources.fromCatalogue ? std::optional(*sources.fromCatalogue) : std::nullopt;
    BeverageIdentifier entry = *sources.stored;
    if (sources.fromCatalogue && !entry.description)
        entry.description = sources.fromCatalogue->description;
    return entry;
}

// Needs a stored entry: a catalogue category that was selected without any drink may have none,
// and the call then returns false. load therefore sets a category's description after selecting
// its drinks.
bool BrochureIntermediateData::setBeverageDescription(const std::string& description, std::int64_t identifier,
    bool isCategory)
{
    if (identifier >= 1) {
        const bool catalogued = isCategory ? findDrinkCategory(identifier) != nullptr
                                           : isCatalogueDrinkProduct(identifier);
        if (!catalogued)
            return false;
    }
    auto entry = firstWithIdentifier(isCategory ? beverageCategoryInformation : beverageProductInformation,
        identifier);
    if (!entry)
        return false;
    entry->description = description;
    return true;
}

bool BrochureIntermediateData::setBeveragePrice(PriceType type, std::int64_t productId, double value)
{
    auto entry = firstWithIdentifier(beverageProductInformation, productId);
    // NaN and infinity are refused and the earlier price stays; zero and negative values are
    // accepted.
    if (!entry || !std::isfinite(value))
        return false;
    // Every type other than main shares price2, so a later second price replaces the earlier one
    // whatever its type. The type is not stored; the order document supplies it when it writes the
    // price out.
    if (type == PriceType::main)
        entry->price1 = value;
    else
        entry->price2 = value;
    return true;
}
