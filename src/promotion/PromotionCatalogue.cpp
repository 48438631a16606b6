/*
 * Prepares the promotions for display: it builds summaries in position order, picks the brands and
 * classifications those summaries use, and narrows the summaries by either one. The summaries come
 * first, since the other lists are derived from them. Each function returns a new list and leaves
 * its inputs unchanged.
 */
#include "promotion/PromotionCatalogue.h"

#include <algorithm>
#include <set>

namespace {

// The first language marked default wins, else the first listed; null means there are none. The
// pointer leads into the promotion's own vector, so it must not outlive the promotion or a change
// to its languages.
const Posters::Promotion::Language* shownLanguage(const Posters::Promotion& promotion)
{
    const auto& languages = promotion.languages;
    const auto found = std::find_if(languages.begin(), languages.end(), [](const auto& language) { return language.isDefault; });
    if (found != languages.end())
        return &*found;
    return languages.empty() ? nullptr : &languages.front();
}

// Stable, so entries with equal positions keep their incoming order: A2, B1, C2 becomes B1, A2,
// C2.
template <class Entry>
void sortByPosition(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
}

}

std::vector<PromotionSummary> makePromotionSummaries(const Posters& posters)
{
    // Sorted on a copy because the input is const, and before the summaries are built, as the
    // position is not handed on to them.
    std::vector<Posters::Promotion> promotions = posters.promotions;
    sortByPosition(promotions);
    std::vector<PromotionSummary> summaries;
    for (const Posters::Promotion& promotion : promotions) {
        const Posters::Promotion::Language* language = shownLanguage(promotion);
        // A promotion without languages has no image to show, so it gets no summary, and its brand
        // and classification don't count in the lists derived from the summaries.
        if (!language)
            continue;
        summaries.push_back(PromotionSummary{promotion.id, promotion.classificationIdentifier, language->image, promotion.brandId,
            promotion.languages, promotion.supports, promotion.attributes, promotion.showMenuOnline});
    }
    return summaries;
}

// Goes through the products, not the promotions, so a brand shared by several promotions is not
// repeated, and a brand id with no matching product is left out.
std::vector<Product> promotionBrands(const std::vector<PromotionSummary>& promotions, const std::vector<Product>& products)
{
    std::set<std::int64_t> brands;
    for (const PromotionSummary& promotion : promotions)
        brands.insert(promotion.brandId);
    std::vector<Product> chosen;
    std::copy_if(products.begin(), products.end(), std::back_inserter(chosen), [&](const Product& product) { return brands.contains(product.id); });
    sortByPosition(chosen);
    return chosen;
}

std::vector<Posters::Classification> promotionClassifications(const std::vector<PromotionSummary>& promotions,
    const std::vector<Posters::Classification>& classifications)
{
    std::set<std::int64_t> used;
    for (const PromotionSummary& promotion : promotions) {
        // A promotion may have no classification; it then adds nothing to the set.
        if (promotion.classificationIdentifier)
            used.insert(*promotion.classificationIdentifier);
    }
    std::vector<Posters::Classification> chosen;
    std::copy_if(classifications.begin(), classifications.end(), std::back_inserter(chosen),
        [&](const Posters::Classification& classification) { return used.contains(classification.identifier); });
    sortByPosition(chosen);
    return chosen;
}

std::vector<PromotionSummary> filteredPromotions(const std::vector<PromotionSummary>& promotions, std::optional<std::int64_t> brandId,
    std::optional<std::int64_t> classificationIdentifier)
{
    std::vector<PromotionSummary> visible;
    std::copy_if(promotions.begin(), promotions.end(), std::back_inserter(visible), [&](const PromotionSummary& promotion) {
        // A missing filter lets everything through, and two given filters must both match. Once a
        // classification is asked for, a promotion without one is left out, since an empty
        // optional never equals a filled one.
        return (!brandId || promotion.brandId == *brandId)
            && (!classificationIdentifier || promotion.classificationIdentifier == classificationIdentifier);
    });
    return visible;
}

std::string promotionTitle(PromotionType type)
{
    switch (type) {
    case PromotionType::carteleria:
        return "Cartelería promocional";
    case PromotionType::promotion:
        return "Promociones";
    case PromotionType::carteleriaVino:
        return "Carteleria vinos";
    }
    // Reached only by a value that matches no case above; its title is empty.
    return {};
}
