/*
 * Checks the rules for putting a menu together: which styles fit and in what order, which logos a
 * cover takes, how chalkboard formats are grouped and their brand counts checked, and which
 * picture and correction factor a user's own brand gets. The rules are free functions over plain
 * records, so the tests build small lists by hand and often compare just the ids of the result.
 */
#include <gtest/gtest.h>

#include "models/BrochureRules.h"

namespace {

HashedResource resource(const std::string& key) {
    HashedResource picture;
    picture.cacheKey = key;
    // The parse result is dereferenced at once, so key must be text that gives a valid address.
    picture.downloadURL = *foundation::URL::parse("https://cdn.example.test/" + key + ".png");
    picture.downloadType = 1;
    return picture;
}

Brochures::Style style(std::int64_t id, std::int64_t position, std::vector<std::int64_t> preferredBrands = {}) {
    Brochures::Style made;
    made.id = id;
    made.position = position;
    made.preferredBrands = std::move(preferredBrands);
    return made;
}

// Works for any list whose records have an id, here styles, logos and chalkboard formats.
std::vector<std::int64_t> ids(const auto& records) {
    std::vector<std::int64_t> result;
    for (const auto& record : records)
        result.push_back(record.id);
    return result;
}

}

TEST(BrochureRules, StylesBelongToTheirMenuKind) {
    auto digital = style(1, 1);
    digital.typeId = 100;
    EXPECT_TRUE(isStyleValid(digital, BrochureType::digital));
    EXPECT_FALSE(isStyleValid(digital, BrochureType::beer));
    EXPECT_EQ(invalidStyleMessage, "El estilo seleccionado no es válido para el tipo de carta que estás generando.");
}

TEST(BrochureRules, RecommendedStylesComeFirstThenByPosition) {
    const std::vector<Brochures::Style> styles = {style(1, 3), style(2, 1, {7}), style(3, 2), style(4, 5, {8, 9}),
                                                  style(5, 2), style(6, 4, {9})};
    struct Case {
        std::vector<std::int64_t> chosenBrands;
        std::vector<std::int64_t> order;
    };
    // A style is recommended when it shares at least one brand with the chosen ones. For {9} these
    // are 6 and 4, at positions 4 and 5; the rest follow as 2, 3, 5, 1. Styles 3 and 5 both have
    // position 2 and keep their list order.
    const Case cases[] = {
        {{}, {2, 3, 5, 1, 6, 4}},
        {{9}, {6, 4, 2, 3, 5, 1}},
        {{7, 8}, {2, 4, 3, 5, 1, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(sortedStyles(styles, c.chosenBrands)), c.order);
}

TEST(BrochureRules, StyleLogosFollowTheStyleAndSkipUnknownOnes) {
    auto cover = style(1, 1);
    cover.logotypeIdentifiers = {52, 99, 51};
    std::vector<Brochures::Logo> logos(3);
    logos[0].id = 51;
    logos[1].id = 52;
    logos[2].id = 52;
    logos[2].brand = "second with the same id";
    auto offered = styleLogos(cover, logos);
    // The order comes from the style, not from the logo list. 99 has no logo and is skipped, and
    // of the two logos with id 52 the first is taken, the one with an empty brand.
    EXPECT_EQ(ids(offered), (std::vector<std::int64_t>{52, 51}));
    EXPECT_EQ(offered[0].brand, "");

    // Acceptance looks at the style's own identifiers and nothing else, so 99 passes although it
    // has no logo, while 53 is refused.
    EXPECT_TRUE(acceptsCoverLogos(cover, {51, 52, 99}));
    EXPECT_FALSE(acceptsCoverLogos(cover, {51, 52, 53}));
}

TEST(BrochureRules, ChalkboardFormatsFallIntoFourRows) {
    std::vector<Brochures::BlackBoardFormat> formats;
    const std::pair<std::int64_t, std::int64_t> typeAndSize[] = {{2, 2}, {1, 1}, {1, 2}, {3, 1}, {1, 1}, {0, 0}};
    for (std::size_t index = 0; index < std::size(typeAndSize); ++index) {
        Brochures::BlackBoardFormat format;
        format.id = static_cast<std::int64_t>(index);
        format.typeId = typeAndSize[index].first;
        format.sizeIcon = typeAndSize[index].second;
        formats.push_back(format);
    }
    // The ids are list positions. Type 1 fills the first two rows by size, 1 and then 2; (3, 1)
    // goes to the third row, and (2, 2) and (0, 0) end in the fourth, so no format is lost.
    auto rows = chalkboardRows(formats);
    EXPECT_EQ(ids(rows[0]), (std::vector<std::int64_t>{1, 4}));
    EXPECT_EQ(ids(rows[1]), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(ids(rows[2]), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(ids(rows[3]), (std::vector<std::int64_t>{0, 5}));
}

TEST(BrochureRules, ChalkboardBrandCountsAreChecked) {
    Brochures::BlackBoardFormat big;
    big.id = 31;
    big.numberOfSelectableBrands = {2, 4, 6};
    Brochures::BlackBoardFormat single;
    single.id = 32;
    single.numberOfSelectableBrands = {3};
    const std::vector<Brochures::BlackBoardFormat> formats = {big, single};

    EXPECT_EQ(chalkboardBrandChoiceText(big), "Debes elegir entre 2, 4, 6 marcas.");
    EXPECT_EQ(chalkboardBrandChoiceText(single), "Debes elegir entre 3 marcas.");

    struct Case {
        std::optional<std::int64_t> formatId;
        std::int64_t brands;
        std::optional<std::string> message;
    };
    // An empty result means that the count is accepted. A format id that is not in the list, such
    // as 33, gives the same message as no choice at all.
    const Case cases[] = {
        {31, 4, std::nullopt},
        {31, 3, "El número de marcas seleccionado debe ser 2 o 4 o 6."},
        {32, 3, std::nullopt},
        {32, 0, "El número de marcas seleccionado debe ser 3."},
        {std::nullopt, 4, "Se debe elegir un formato de pizarra."},
        {33, 4, "Se debe elegir un formato de pizarra."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chalkboardBrandCountMessage(formats, c.formatId, c.brands), c.message);
}

TEST(BrochureRules, UserBrandPictureComesFromTheProductType) {
    Brochures::ProductType type;
    type.imageThumb = resource("thumb");
    type.imageTastes = std::vector<Brochures::ProductType::TasteImage>{
        {11, 14, resource("s11-t14")},
        {11, std::nullopt, resource("s11")},
        {12, 15, resource("s12-t15")},
        {11, 14, resource("s11-t14-second")},
    };
    struct Case {
        std::optional<std::int64_t> segment;
        std::optional<std::int64_t> taste;
        std::optional<std::string> picture;
    };
    // An exact match of segment and taste wins, where an empty taste matches a picture without
    // one. Failing that, the first picture of the segment is used, and the thumb when the segment
    // is empty or has no picture.
    const Case cases[] = {
        {11, 14, "s11-t14"},
        {11, std::nullopt, "s11"},
        {11, 99, "s11-t14"},   // first of the segment
        {12, std::nullopt, "s12-t15"},
        {13, 14, "thumb"},
        {std::nullopt, 14, "thumb"},
    };
    for (const auto& c : cases) {
        auto picture = userBrandFormatImage(type, c.segment, c.taste);
        EXPECT_EQ(picture ? std::optional(picture->cacheKey) : std::nullopt, c.picture);
    }

    type.imageTastes.reset();
    type.imageThumb.reset();
    // With neither taste pictures nor a thumb there is no picture, so callers must handle an empty
    // result.
    EXPECT_FALSE(userBrandFormatImage(type, 11, 14));

    // A product type without a factor counts as 1.0, which leaves a multiplied value unchanged.
    EXPECT_EQ(userBrandFactorCorrection(type), 1.0);
    type.factorCorrection = 1.25;
    EXPECT_EQ(userBrandFactorCorrection(type), 1.25);
}
