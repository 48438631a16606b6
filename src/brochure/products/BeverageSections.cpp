/*
 * Turns drinks into sections, each a category paired with its products. Catalogue drinks become
 * sections, and the draft's own categories are appended to form the offer. The draft's selected
 * identifiers are resolved into records, and the offer minus those is what can still be chosen.
 * The last step resolves the selection again, sorts it, folds equal normalized names together and
 * stores the result in the draft. Items are shared pointers, so a merge writes into records that
 * other lists may hold too.
 */
#include "brochure/products/BeverageSections.h"

#include <algorithm>
#include <string>

#include "common/TextInputFilters.h"

namespace {

using BeverageIdentifier = BrochureIntermediateData::BeverageIdentifier;

bool byPosition(const BeverageItem& a, const BeverageItem& b)
{
    return a->position < b->position;
}

// Merges `incoming` into `list`: a product whose name is already there only brings its present
// description and prices to that one.
void mergeProducts(BrochureIntermediateData::BeverageList& list, const BrochureIntermediateData::BeverageList& incoming)
{
    for (const auto& product : incoming) {
        const std::string name = normalizedSearchText(product->name);
        // The first product kept under a name fixes its identifier and position, so the order of
        // both lists affects the result.
        auto same = std::find_if(list.begin(), list.end(),
            [&](const BeverageItem& kept) { return normalizedSearchText(kept->name) == name; });
        if (same == list.end()) {
            list.push_back(product);
            continue;
        }
        auto& kept = **same;
        // An absent value leaves the kept one alone: a price1 of 2.50 becomes 3.00 when the
        // incoming one is 3.00, and stays 2.50 when there is none.
        if (product->description)
            kept.description = product->description;
        if (product->price1)
            kept.price1 = product->price1;
        if (product->price2)
            kept.price2 = product->price2;
    }
}

}

BeverageSections catalogueBeverageSections(const std::vector<Brochures::Drink>& drinks)
{
    std::vector<const Brochures::Drink*> categories;
    for (const auto& drink : drinks)
        categories.push_back(&drink);
    // Sorting pointers leaves the const drinks uncopied and in place, and equal positions keep
    // their given order. The products inside a category are not sorted here.
    std::stable_sort(categories.begin(), categories.end(),
        [](const auto* a, const auto* b) { return a->position < b->position; });

    BeverageSections sections;
    for (const auto* category : categories) {
        BrochureIntermediateData::BeverageList products;
        for (const auto& product : category->products)
            products.push_back(std::make_shared<BeverageIdentifier>(product.id, false, product.name, product.position,
                product.description, product.price1, product.price2));
        sections.emplace_back(std::make_shared<BeverageIdentifier>(category->id, true, category->name,
                                  category->position, category->description, std::nullopt, std::nullopt),
            std::move(products));
    }
    return sections;
}

BeverageSections beverageCategoriesOnOffer(const BeverageSections& catalogue, const BrochureIntermediateData& draft)
{
    BeverageSections offer = catalogue;
    // The draft's categories follow the catalogue's without any matching of names, so one name may
    // occur in two sections.
    for (const auto& category : draft.beverages(0, true))
        offer.emplace_back(category, draft.beverages(category->identifier, false));
    return offer;
}

BeverageSections chosenBeverages(BrochureIntermediateData& draft)
{
    BeverageSections chosen;
    // A copy: looking records up may complete them, never the choice itself.
    const auto selection = draft.selectedBeverages;
    for (const auto& [categoryId, productIds] : selection) {
        auto category = draft.findBeverage(categoryId, 0, true);
        // A category that is not found drops out with its products, while a found one stays even
        // if none of its products is found.
        if (!category)
            continue;
        BrochureIntermediateData::BeverageList products;
        for (auto productId : productIds) {
            if (auto product = draft.findBeverage(categoryId, productId, false))
                products.push_back(std::move(product));
        }
        chosen.emplace_back(std::move(category), std::move(products));
    }
    return chosen;
}

BeverageSections availableBeverages(const BeverageSections& offer, const BeverageSections& chosen)
{
    struct ChosenNames {
        // Points into `chosen`, which must stay unchanged while these entries are in use.
        const BeverageSection* section;
        std::string category;
        std::vector<std::string> products;
    };
    std::vector<ChosenNames> names;
    for (const auto& section : chosen) {
        ChosenNames entry {&section, normalizedSearchText(section.first->name), {}};
        for (const auto& product : section.second)
            entry.products.push_back(normalizedSearchText(product->name));
        names.push_back(std::move(entry));
    }

    BeverageSections available;
    for (const auto& [category, products] : offer) {
        const std::string categoryName = normalizedSearchText(category->name);
        // The init-capture is there because a C++17 lambda cannot capture a structured binding by
        // name. Either an equal identifier or an equal normalized name makes a match.
        auto match = std::find_if(names.begin(), names.end(), [&, &category = category](const ChosenNames& entry) {
            return entry.section->first->identifier == category->identifier || entry.category == categoryName;
        });
        if (match == names.end()) {
            available.emplace_back(category, products);
            continue;
        }
        BrochureIntermediateData::BeverageList onOffer;
        for (const auto& product : products) {
            const std::string productName = normalizedSearchText(product->name);
            const auto& taken = match->section->second;
            bool isChosen = std::any_of(taken.begin(), taken.end(),
                [&](const BeverageItem& chosenProduct) { return chosenProduct->identifier == product->identifier; });
            isChosen = isChosen || std::find(match->products.begin(), match->products.end(), productName) != match->products.end();
            if (!isChosen)
                onOffer.push_back(product);
        }
        // A category whose products are all chosen stays on offer with an empty list.
        available.emplace_back(category, std::move(onOffer));
    }
    return available;
}

BeverageSections buildBeverageSections(BrochureIntermediateData& draft)
{
    BeverageSections chosen = chosenBeverages(draft);
    // Sorting comes before merging so that, among equal names, the record with the lowest position
    // is the one kept.
    for (auto& [category, products] : chosen)
        std::stable_sort(products.begin(), products.end(), byPosition);
    std::stable_sort(chosen.begin(), chosen.end(),
        [](const BeverageSection& a, const BeverageSection& b) { return byPosition(a.first, b.first); });

    BeverageSections merged;
    for (const auto& [category, products] : chosen) {
        const std::string name = normalizedSearchText(category->name);
        auto same = std::find_if(merged.begin(), merged.end(),
            [&](const BeverageSection& kept) { return normalizedSearchText(kept.first->name) == name; });
        if (same == merged.end()) {
            BrochureIntermediateData::BeverageList list;
            // Merging into an empty list also folds equal names within this one section.
            mergeProducts(list, products);
            merged.emplace_back(category, std::move(list));
            continue;
        }
        mergeProducts(same->second, products);
        if (category->description)
            same->first->description = category->description;
    }
    // Merging appends products of later sections at the end, so positions 1, 4 followed by 2 have
    // to be sorted again into 1, 2, 4.
    for (auto& [category, products] : merged)
        std::stable_sort(products.begin(), products.end(), byPosition);
    std::stable_sort(merged.begin(), merged.end(),
        [](const BeverageSection& a, const BeverageSection& b) { return byPosition(a.first, b.first); });

    // The draft's selection is replaced as well, so a call changes the draft and does not merely
    // compute the returned sections.
    draft.replaceSelectedBeverages(merged);
    return merged;
}
