#pragma once
// Rules that the drink-menu screens and the draft's validation apply to the catalogue's cover
// styles, chalkboard formats and product types, kept here so that every screen agrees.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Enumerations.h"
#include "models/Brochures.h"
#include "models/HashedResource.h"

inline constexpr std::string_view invalidStyleMessage =
    "El estilo seleccionado no es válido para el tipo de carta que estás generando.";
inline constexpr std::string_view missingChalkboardFormatMessage = "Se debe elegir un formato de pizarra.";

// The languages a menu kind offers, as its configuration form lists them: by position, equal
// positions in catalogue order.
std::vector<Brochures::Language> languagesOfKind(const std::vector<Brochures::Language>& languages, BrochureType kind);

// The kind number of the online styles, whatever the menu's kind.
inline constexpr std::int64_t onlineStyleKindNumber = 100;

// A style belongs to the menu kind whose number is its `typeId`.
bool isStyleValid(const Brochures::Style& style, BrochureType type);

// The style list's order: styles recommended for one of the chosen brands first, then the others;
// each group by ascending position, equal positions in catalogue order.
std::vector<Brochures::Style> sortedStyles(const std::vector<Brochures::Style>& styles,
                                           const std::vector<std::int64_t>& chosenBrandIds);

// The cover logos a style offers, by position, equal positions in the style's order; identifiers
// without a catalogue logo are skipped.
std::vector<Brochures::Logo> styleLogos(const Brochures::Style& style, const std::vector<Brochures::Logo>& logos);

// A draft's cover logos are accepted only when the style offers every one of them.
bool acceptsCoverLogos(const Brochures::Style& style, const std::vector<std::int64_t>& logoIdentifiers);

// The configuration form's four rows of chalkboard formats, each in list order: type 1 with size
// icon 1; type 1 only; size icon 1 only; neither.
std::array<std::vector<Brochures::BlackBoardFormat>, 4>
chalkboardRows(const std::vector<Brochures::BlackBoardFormat>& formats);

// "Debes elegir entre 2, 4 marcas.": the chalkboard product list's hint.
std::string chalkboardBrandChoiceText(const Brochures::BlackBoardFormat& format);

// The chalkboard check of a draft: nothing when the chosen format allows `brandCount` brands.
std::optional<std::string> chalkboardBrandCountMessage(const std::vector<Brochures::BlackBoardFormat>& formats,
                                                       std::optional<std::int64_t> chosenFormatId,
                                                       std::int64_t brandCount);

// The picture of a format of the user's own brand built from a product type: the taste picture of
// the brand's segment and taste, else the first of its segment, else the type's thumbnail.
std::optional<HashedResource> userBrandFormatImage(const Brochures::ProductType& productType,
                                                   std::optional<std::int64_t> segmentId,
                                                   std::optional<std::int64_t> tasteId);
// The size factor of such a format: the product type's, or 1 when it has none.
double userBrandFactorCorrection(const Brochures::ProductType& productType);
