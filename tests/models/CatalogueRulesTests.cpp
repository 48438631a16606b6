/*
 * Checks the rules that turn catalogue data into what a screen offers, orders or refuses: text
 * limits, quantities, styles, logos, chalkboard formats, pictures, frames and colours. Each test
 * builds small records in memory, hands them to free functions such as sortedStyles or
 * chalkboardRows, and compares the complete result, so order and exact Spanish wording count as
 * much as content. The tests share no state, only the small builders below, and can run in any
 * order. Rules with several branches are written as tables of cases, where a row holds the inputs
 * and the expected answer.
 */
#include <gtest/gtest.h>

#include <limits>

#include "models/ActivationsInformation.h"
#include "models/Attribute.h"
#include "models/BrochureRules.h"
#include "models/Validations.h"

namespace {

// The parse result is dereferenced without a check, so a key must leave the address parseable. The
// tests tell pictures apart by cacheKey, which is why the key is also what they compare.
HashedResource resource(const std::string& key) {
    HashedResource picture;
    picture.cacheKey = key;
    picture.downloadURL = *foundation::URL::parse("https://cdn.example.test/" + key + ".png");
    picture.downloadType = 1;
    return picture;
}

// Sets only what the sorting rules read; a test that needs typeId or logotypeIdentifiers fills
// them in on the returned style.
Brochures::Style style(std::int64_t id, std::int64_t position, std::vector<std::int64_t> preferredBrands = {}) {
    Brochures::Style made;
    made.id = id;
    made.position = position;
    made.preferredBrands = std::move(preferredBrands);
    return made;
}

// Takes any range whose elements have an id, so styles, logos and formats can be compared as plain
// lists. The order is kept, because order is what most callers are checking.
std::vector<std::int64_t> ids(const auto& records) {
    std::vector<std::int64_t> result;
    for (const auto& record : records)
        result.push_back(record.id);
    return result;
}

}

TEST(CatalogueRules, TextLengthMessagesNameTheLimitInValidationOrder) {
    Validations limits;
    limits.customerFreeText = 5;
    limits.customerLocalPhone = 9;
    limits.customerUrl = 20;
    limits.customerInstagram = 3;
    limits.customerTwitter = 4;
    limits.customerFacebook = 2;

    CustomerTextsToCheck texts;
    texts.freeText1 = "12345";                   // exactly the limit
    texts.freeText2 = "123456";
    // The accent is a separate combining code point after the e. Counting code points would give 6
    // and wrongly exceed the limit of 5, while counting what the reader sees gives 5 and no
    // message.
    texts.freeText3 = "cafe\u0301s";              // five characters, six code points
    texts.localPhone = "954 000 000";
    texts.url = "https://example.test";          // 20 characters
    // Four characters but seven bytes in UTF-8. It exceeds the limit of 3 on either count, while
    // the combining accent above is the text that fixes which unit is counted.
    texts.instagram = "ñañá";
    texts.twitter = "@bar";
    texts.facebook = "fb/x";
    // A message appears only when the length is greater than the limit: 6 against 5, 11 against 9,
    // 4 against 3 and 4 against 2. The texts of exactly 5, 20 and 4 characters pass.
    EXPECT_EQ(textLengthMessages(limits, texts),
              (std::vector<std::string>{
                  "El texto libre 2 tiene una longitud mayor a la permitida (5).",
                  "El teléfono del local tiene una longitud mayor a la permitida (9).",
                  "La dirección de instagram introducida tiene una longitud superior a la permitida (3).",
                  "La url de facebook tiene una longitud superior a la permitida (2).",
              }));

    // The added slash makes 21 characters against a limit of 20. Texts that are reset give no
    // message, and freeText1 and twitter stay set at their exact limits, so only the third free
    // text and the address are reported.
    texts.url = "https://example.test/";
    texts.freeText2.reset();
    texts.localPhone.reset();
    texts.instagram.reset();
    texts.facebook.reset();
    texts.freeText3 = "seis l";
    EXPECT_EQ(textLengthMessages(limits, texts),
              (std::vector<std::string>{
                  "El texto libre 3 tiene una longitud mayor a la permitida (5).",
                  "La url introducida tiene una longitud mayor a la permitida (20).",
              }));
    EXPECT_TRUE(textLengthMessages(limits, {}).empty());
}

TEST(CatalogueRules, QrPickersOfferTheCatalogueQuantities) {
    Validations limits;
    limits.lstMenuQrTableQuantity = {};
    limits.lstMenuQrDoorQuantity = {1, 2};
    limits.lstMenuQrTacoQuantity = {};
    struct Case {
        QrSupport support;
        QrPickerScreen screen;
        std::vector<std::string> rows;
    };
    // The request screen puts a 0 in front for table and door, even when the catalogue list is
    // empty, as the table rows show. The taco support gets no added 0 on either screen, so an
    // empty list stays empty there.
    const Case cases[] = {
        {QrSupport::table, QrPickerScreen::style, {}},
        {QrSupport::table, QrPickerScreen::qrRequest, {"0"}},
        {QrSupport::door, QrPickerScreen::style, {"1", "2"}},
        {QrSupport::door, QrPickerScreen::qrRequest, {"0", "1", "2"}},
        {QrSupport::taco, QrPickerScreen::style, {}},
        {QrSupport::taco, QrPickerScreen::qrRequest, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qrPickerRowTitles(limits, c.support, c.screen), c.rows);

    limits.lstMenuQrTacoQuantity = {4, 8};
    // The same rule seen as numbers instead of row titles: taco keeps 4 and 8 unchanged, while
    // door {1, 2} becomes {0, 1, 2}.
    EXPECT_EQ(qrPickerQuantities(limits, QrSupport::taco, QrPickerScreen::qrRequest), (std::vector<std::int64_t>{4, 8}));
    EXPECT_EQ(qrPickerQuantities(limits, QrSupport::door, QrPickerScreen::qrRequest), (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(CatalogueRules, ChoiceValuesSortByPositionKeepingTies) {
    Attribute attribute;
    // The last number of each value is its position. Values 12 and 13 share position 2 and must
    // come out in the order they were listed, which needs a stable sort.
    attribute.values = {{10, "c", 3}, {11, "a", 1}, {12, "b1", 2}, {13, "b2", 2}};
    std::vector<std::int64_t> order;
    for (const auto& value : attribute.sortedValues())
        order.push_back(value.identifier);
    EXPECT_EQ(order, (std::vector<std::int64_t>{11, 12, 13, 10}));
}

TEST(CatalogueRules, StylesBelongToTheirMenuKind) {
    auto digital = style(1, 1);
    // The match depends on typeId: a style of type 100 is accepted for the digital menu and
    // refused for the beer one.
    digital.typeId = 100;
    EXPECT_TRUE(isStyleValid(digital, BrochureType::digital));
    EXPECT_FALSE(isStyleValid(digital, BrochureType::beer));
    EXPECT_EQ(invalidStyleMessage, "El estilo seleccionado no es válido para el tipo de carta que estás generando.");
}

TEST(CatalogueRules, RecommendedStylesComeFirstThenByPosition) {
    const std::vector<Brochures::Style> styles = {style(1, 3), style(2, 1, {7}), style(3, 2), style(4, 5, {8, 9}),
                                                  style(5, 2), style(6, 4, {9})};
    struct Case {
        std::vector<std::int64_t> chosenBrands;
        std::vector<std::int64_t> order;
    };
    // A style is recommended when at least one of its preferred brands was chosen, and each group
    // is then sorted by position. With brand 9 chosen, styles 6 and 4 (positions 4 and 5) lead,
    // followed by 2, 3, 5, 1. Styles 3 and 5 tie at position 2 and keep their input order.
    const Case cases[] = {
        {{}, {2, 3, 5, 1, 6, 4}},
        {{9}, {6, 4, 2, 3, 5, 1}},
        {{7, 8}, {2, 4, 3, 5, 1, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(sortedStyles(styles, c.chosenBrands)), c.order);
}

TEST(CatalogueRules, StyleLogosFollowTheStyleAndSkipUnknownOnes) {
    auto cover = style(1, 1);
    // The identifiers are deliberately out of numeric order and include 99, which has no logo. The
    // result must follow this list, giving 52 then 51, and leave 99 out.
    cover.logotypeIdentifiers = {52, 99, 51};
    std::vector<Brochures::Logo> logos(3);
    logos[0].id = 51;
    logos[1].id = 52;
    logos[2].id = 52;
    logos[2].brand = "second with the same id";
    auto offered = styleLogos(cover, logos);
    EXPECT_EQ(ids(offered), (std::vector<std::int64_t>{52, 51}));
    // Two logos carry id 52; the first one in the catalogue wins, recognised here by its empty
    // brand.
    EXPECT_EQ(offered[0].brand, "");

    // Acceptance is judged against the style's own identifiers and takes no logo list, so 99 is
    // allowed although no logo has it. A single identifier outside the list, here 53, refuses the
    // whole choice.
    EXPECT_TRUE(acceptsCoverLogos(cover, {51, 52, 99}));
    EXPECT_FALSE(acceptsCoverLogos(cover, {51, 52, 53}));
}

TEST(CatalogueRules, ChalkboardFormatsFallIntoFourRows) {
    std::vector<Brochures::BlackBoardFormat> formats;
    // Each pair is typeId and sizeIcon, and the index becomes the format's id. Formats 1 and 4 are
    // equal pairs, to show that one row can hold several formats in their input order.
    const std::pair<std::int64_t, std::int64_t> typeAndSize[] = {{2, 2}, {1, 1}, {1, 2}, {3, 1}, {1, 1}, {0, 0}};
    for (std::size_t index = 0; index < std::size(typeAndSize); ++index) {
        Brochures::BlackBoardFormat format;
        format.id = static_cast<std::int64_t>(index);
        format.typeId = typeAndSize[index].first;
        format.sizeIcon = typeAndSize[index].second;
        formats.push_back(format);
    }
    auto rows = chalkboardRows(formats);
    EXPECT_EQ(ids(rows[0]), (std::vector<std::int64_t>{1, 4}));
    EXPECT_EQ(ids(rows[1]), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(ids(rows[2]), (std::vector<std::int64_t>{3}));
    // The last row collects what fits none of the first three, such as {2, 2} and {0, 0}, so no
    // format here is lost.
    EXPECT_EQ(ids(rows[3]), (std::vector<std::int64_t>{0, 5}));
}

TEST(CatalogueRules, ChalkboardBrandCountsAreChecked) {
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
    // No message means the count is accepted. The count must be one of the listed values and not
    // merely lie between them: 3 is refused for {2, 4, 6}. A missing format and an id not in the
    // list, such as 33, give the same message.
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

TEST(CatalogueRules, UserBrandPictureComesFromTheProductType) {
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
    // An exact match of segment and taste wins, and an absent taste matches an entry without one:
    // {11, none} gives s11 although s11-t14 is listed earlier. Without an exact match the first
    // entry of the segment is used, and without a segment match the thumbnail.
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
    // Both sources have to be gone before there is no picture, since the thumbnail alone would
    // still answer.
    EXPECT_FALSE(userBrandFormatImage(type, 11, 14));

    // An absent correction reads as 1.0, which leaves a multiplied amount unchanged.
    EXPECT_EQ(userBrandFactorCorrection(type), 1.0);
    type.factorCorrection = 1.25;
    EXPECT_EQ(userBrandFactorCorrection(type), 1.25);
}

TEST(CatalogueRules, ActivationButtonsAndQuotaArePlacedFromTheCatalogue) {
    ActivationsInformation::Definition definition;
    definition.imageX = 10;
    definition.imageY = 20;
    definition.imageWidth = 120;
    definition.imageHeight = 80;
    EXPECT_EQ(buttonFrame(definition), (ActivationFrame{10, 20, 120, 80}));

    ActivationsInformation::Definition::ActivationInformation activation;
    activation.imageX = 30;
    activation.imageY = 40;
    activation.imageWidth = 90;
    activation.imageHeight = 60;
    activation.quotaX = 70;
    activation.quotaY = -5;
    activation.quotaW = 24;
    activation.quotaH = 25;
    activation.quota = 5;
    activation.numberMade = 2;
    EXPECT_EQ(buttonFrame(activation), (ActivationFrame{30, 40, 90, 60}));
    // The quota offsets are relative to the activation's image: x is 30 + 70 = 100 and y is 40 - 5
    // = 35. Width and height are the quota's own.
    EXPECT_EQ(quotaFrame(activation), (ActivationFrame{100, 35, 24, 25}));
    EXPECT_EQ(quotaText(activation), "2/5");

    // Offsets past the integer range saturate.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    activation.imageX = largest - 1;
    activation.quotaX = 70;
    activation.imageY = smallest + 1;
    activation.quotaY = -5;
    EXPECT_EQ(quotaFrame(activation), (ActivationFrame{largest, smallest, 24, 25}));
    activation.imageX = smallest;
    activation.quotaX = largest;
    // Opposite extremes do not overflow, so their sum must be exact: the smallest value plus the
    // largest is -1, with no saturation.
    EXPECT_EQ(quotaFrame(activation).x, -1);
}

TEST(CatalogueRules, ActivationColoursComeFromTheirTexts) {
    ActivationsInformation::Definition definition;
    EXPECT_FALSE(backgroundFillColor(definition));
    definition.backgroundColor = "#FF0000";
    EXPECT_EQ(backgroundFillColor(definition), (ui::Color{1, 0, 0, 1}));
    // Text that is not a hexadecimal colour gives no colour, the same answer as a missing text, so
    // callers have one case to handle.
    definition.backgroundColor = "red";
    EXPECT_FALSE(backgroundFillColor(definition));

    ActivationsInformation::Definition::ActivationInformation activation;
    EXPECT_FALSE(textColor(activation));
    activation.color = "#0000ff";
    EXPECT_EQ(textColor(activation), (ui::Color{0, 0, 1, 1}));
}
