/*
 * Filters, orders and checks the drink-menu catalogue for a menu draft. Each function takes the
 * catalogue lists and the draft's choices as arguments and returns copies, a verdict or a message
 * in Spanish, without keeping state or changing its input. Lists that are sorted by position use a
 * stable sort, so ties fall back to the order of the source list. Absent choices are accepted as
 * input and lead to a message or a fallback value.
 */
#include "models/BrochureRules.h"

#include <algorithm>
#include <iterator>

namespace {

bool contains(const std::vector<std::int64_t>& list, std::int64_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// 2, 4 and 6 with ", " give "2, 4, 6"; an empty list gives an empty text.
std::string joined(const std::vector<std::int64_t>& numbers, std::string_view separator) {
    std::string text;
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        if (index > 0)
            text += separator;
        text += std::to_string(numbers[index]);
    }
    return text;
}

}

bool isStyleValid(const Brochures::Style& style, BrochureType type) {
    return style.typeId == rawValue(type);
}

std::vector<Brochures::Style> sortedStyles(const std::vector<Brochures::Style>& styles,
                                           const std::vector<std::int64_t>& chosenBrandIds) {
    // One shared brand is enough. With no chosen brands no style is recommended, and the list is
    // ordered by position alone.
    auto isRecommended = [&](const Brochures::Style& style) {
        return std::any_of(style.preferredBrands.begin(), style.preferredBrands.end(),
                           [&](std::int64_t brand) { return contains(chosenBrandIds, brand); });
    };
    auto sorted = styles;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Brochures::Style& a, const Brochures::Style& b) {
        bool aFirst = isRecommended(a);
        bool bFirst = isRecommended(b);
        // The group decides before the position does. With brand 7 chosen, a style at position 2
        // that prefers 7 comes before one at position 1 that prefers only 3.
        if (aFirst != bFirst)
            return aFirst;
        return a.position < b.position;
    });
    return sorted;
}

std::vector<Brochures::Logo> styleLogos(const Brochures::Style& style, const std::vector<Brochures::Logo>& logos) {
    std::vector<Brochures::Logo> offered;
    // Walking the style's identifiers, not the catalogue, makes the style's order the one that
    // breaks ties; an identifier listed twice yields its logo twice.
    for (auto identifier : style.logotypeIdentifiers) {
        auto found = std::find_if(logos.begin(), logos.end(),
                                  [&](const Brochures::Logo& logo) { return logo.id == identifier; });
        if (found != logos.end())
            offered.push_back(*found);
    }
    std::stable_sort(offered.begin(), offered.end(),
                     [](const Brochures::Logo& a, const Brochures::Logo& b) { return a.position < b.position; });
    return offered;
}

bool acceptsCoverLogos(const Brochures::Style& style, const std::vector<std::int64_t>& logoIdentifiers) {
    // A draft without cover logos passes, since all_of is true for an empty list.
    return std::all_of(logoIdentifiers.begin(), logoIdentifiers.end(),
                       [&](std::int64_t identifier) { return contains(style.logotypeIdentifiers, identifier); });
}

std::vector<Brochures::Language> languagesOfKind(const std::vector<Brochures::Language>& languages, BrochureType kind) {
    std::vector<Brochures::Language> offered;
    // A language is copied once even when several of its order types match the kind.
    std::copy_if(languages.begin(), languages.end(), std::back_inserter(offered), [&](const Brochures::Language& language) {
        return std::any_of(language.orderTypes.begin(), language.orderTypes.end(),
                           [&](const Brochures::Language::OrderType& type) { return type.id == rawValue(kind); });
    });
    std::stable_sort(offered.begin(), offered.end(),
                     [](const Brochures::Language& a, const Brochures::Language& b) { return a.position < b.position; });
    return offered;
}

std::array<std::vector<Brochures::BlackBoardFormat>, 4>
chalkboardRows(const std::vector<Brochures::BlackBoardFormat>& formats) {
    std::array<std::vector<Brochures::BlackBoardFormat>, 4> rows;
    for (const auto& format : formats) {
        bool typeOne = format.typeId == 1;
        bool sizeOne = format.sizeIcon == 1;
        // Type 2 with size icon 1 lands in row 2; type 2 with size icon 3 lands in row 3. Any
        // value other than 1 counts as "not one", so no format is dropped.
        std::size_t row = typeOne ? (sizeOne ? 0 : 1) : (sizeOne ? 2 : 3);
        rows[row].push_back(format);
    }
    return rows;
}

std::string chalkboardBrandChoiceText(const Brochures::BlackBoardFormat& format) {
    return "Debes elegir entre " + joined(format.numberOfSelectableBrands, ", ") + " marcas.";
}

std::optional<std::string> chalkboardBrandCountMessage(const std::vector<Brochures::BlackBoardFormat>& formats,
                                                       std::optional<std::int64_t> chosenFormatId,
                                                       std::int64_t brandCount) {
    // Without a chosen id nothing matches, so no choice and an id missing from the catalogue give
    // the same message below.
    auto format = std::find_if(formats.begin(), formats.end(), [&](const Brochures::BlackBoardFormat& candidate) {
        return chosenFormatId && candidate.id == *chosenFormatId;
    });
    if (format == formats.end())
        return std::string(missingChalkboardFormatMessage);
    // The list holds exact counts, not a range: with 2 and 4 allowed, 3 brands are refused with
    // "debe ser 2 o 4".
    if (contains(format->numberOfSelectableBrands, brandCount))
        return std::nullopt;
    return "El número de marcas seleccionado debe ser " + joined(format->numberOfSelectableBrands, " o ") + ".";
}

std::optional<HashedResource> userBrandFormatImage(const Brochures::ProductType& productType,
                                                   std::optional<std::int64_t> segmentId,
                                                   std::optional<std::int64_t> tasteId) {
    // Without taste pictures or without a segment, both searches are skipped and the thumbnail is
    // returned.
    if (productType.imageTastes && segmentId) {
        const auto& pictures = *productType.imageTastes;
        // The exact pair must be tried first, because the search by segment alone would stop at
        // the first picture of the segment whatever its taste. An absent taste never equals a
        // picture's actual taste, so such a brand can still get a picture through the second
        // search.
        auto exact = std::find_if(pictures.begin(), pictures.end(), [&](const auto& picture) {
            return picture.segmentId == *segmentId && picture.tasteId == tasteId;
        });
        if (exact != pictures.end())
            return exact->image;
        auto sameSegment = std::find_if(pictures.begin(), pictures.end(),
                                        [&](const auto& picture) { return picture.segmentId == *segmentId; });
        if (sameSegment != pictures.end())
            return sameSegment->image;
    }
    return productType.imageThumb;
}

double userBrandFactorCorrection(const Brochures::ProductType& productType) {
    // 1.0 is neutral for a factor, so a product type without a correction leaves sizes as they
    // are.
    return productType.factorCorrection.value_or(1.0);
}
