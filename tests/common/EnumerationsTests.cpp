/*
 * Pins the raw values, display texts and identity rules of the shared enumerations. The
 * FromRawValue functions answer nullopt for a value outside their enumeration, so an unknown
 * number or text cannot become an enumerator, and rawValue goes the other way. The hashes and the
 * JSON traits are held to the same raw values. SectionIdentifier is checked to compare the kind of
 * section as well as the value it carries.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "common/Enumerations.h"
#include "platform/json/Json.h"

TEST(Enumerations, ApplicationTypeFromRawValue)
{
    // 0 and 22 lie just outside the valid range of 1 to 21, and -1 covers negative input.
    const std::pair<std::int64_t, std::optional<ApplicationType>> cases[] = {
        {0, std::nullopt},
        {1, ApplicationType::orderBeer},
        {6, ApplicationType::cartleria},
        {11, ApplicationType::orderVideo},
        {14, ApplicationType::mercado},
        {20, ApplicationType::cartleriaVino},
        {21, ApplicationType::textilWine},
        {22, std::nullopt},
        {-1, std::nullopt},
    };
    for (auto [raw, expected] : cases)
        EXPECT_EQ(applicationTypeFromRawValue(raw), expected) << raw;
    // Every value from 1 to 21 names a case and reads back as itself.
    for (std::int64_t raw = 1; raw <= 21; ++raw) {
        const auto type = applicationTypeFromRawValue(raw);
        // Stops the test here on an empty result, because the next check dereferences it.
        ASSERT_TRUE(type) << raw;
        EXPECT_EQ(rawValue(*type), raw);
    }
}

TEST(Enumerations, OtherIntegerEnumerationsFromRawValue)
{
    // The checks sit on the edges of each range, so adding an enumerator at an end means moving
    // the matching nullopt check too.
    EXPECT_EQ(applicationFatherFromRawValue(0), std::nullopt);
    EXPECT_EQ(applicationFatherFromRawValue(9), ApplicationFather::cartleriaVine);
    EXPECT_EQ(applicationFatherFromRawValue(10), ApplicationFather::textilWine);
    EXPECT_EQ(applicationFatherFromRawValue(11), std::nullopt);

    // The values are not contiguous: 12 is followed by 100. A plain check between the lowest and
    // highest value would let 13 and 99 through.
    EXPECT_EQ(brochureTypeFromRawValue(12), BrochureType::wineA4);
    EXPECT_EQ(brochureTypeFromRawValue(13), std::nullopt);
    EXPECT_EQ(brochureTypeFromRawValue(99), std::nullopt);
    EXPECT_EQ(brochureTypeFromRawValue(100), BrochureType::digital);

    EXPECT_EQ(promotionTypeFromRawValue(0), std::nullopt);
    EXPECT_EQ(promotionTypeFromRawValue(3), PromotionType::carteleriaVino);
    EXPECT_EQ(promotionTypeFromRawValue(4), std::nullopt);

    // Order states start at 2, so 1 is refused although it is valid in the other enumerations
    // tested here.
    EXPECT_EQ(orderStateFromRawValue(1), std::nullopt);
    EXPECT_EQ(orderStateFromRawValue(2), OrderState::withoutConfirm);
    EXPECT_EQ(orderStateFromRawValue(12), OrderState::cloud);
    EXPECT_EQ(orderStateFromRawValue(13), std::nullopt);
}

TEST(Enumerations, OrderSyncStateMatchesTextExactly)
{
    // The text must match to the letter. A missing accent, another case or a trailing space gives
    // nullopt, so callers have to pass the text as it is and not a tidied or user-typed variant.
    const std::pair<const char*, std::optional<OrderSyncState>> cases[] = {
        {"Sincronizado", OrderSyncState::synced},
        {"Guardado", OrderSyncState::savedLocally},
        {"Nube", OrderSyncState::cloud},
        {"Pendiente de envío", OrderSyncState::pendingToSend},
        {"Pendiente de envio", std::nullopt},
        {"pendiente de envío", std::nullopt},
        {"Pendiente de envío ", std::nullopt},
        {"nube", std::nullopt},
        {"", std::nullopt},
    };
    for (auto [raw, expected] : cases) {
        EXPECT_EQ(orderSyncStateFromRawValue(raw), expected) << raw;
        // Accepted texts must also come back unchanged from rawValue, which keeps reading and
        // writing on one spelling.
        if (expected) {
            EXPECT_EQ(rawValue(*expected), raw);
        }
    }
}

TEST(Enumerations, HomeButtonTables)
{
    struct Case {
        ApplicationType type;
        const char* title;
        const char* image;
    };
    // textil and textilWine share an image but not a title, so an image name does not identify a
    // type. The last three types have neither title nor image, and the lookups answer with empty
    // text for them.
    const Case cases[] = {
        {ApplicationType::orderBeer, "Carta de Cervezas", "cartadecervezas"},
        {ApplicationType::orderFood, "Carta de Menú", "cartadecomidas"},
        {ApplicationType::orderFlyer, "Carta de Cervezas (hoja única)", "flyer"},
        {ApplicationType::orderVideo, "Video carta", "videocarta"},
        {ApplicationType::orderMantel, "Mantelería", "manteleria"},
        {ApplicationType::orderWineTriptychSmall, "Carta Vino tríptico bajo", "order_vino_triptico_bajo"},
        {ApplicationType::orderWineA4, "Carta Vino A4", "order_vino_a4"},
        {ApplicationType::cartleria, "Cartelería Promocional", "carteleria"},
        {ApplicationType::promotion, "Promociones", "promociones"},
        {ApplicationType::textil, "Textil", "textil"},
        {ApplicationType::textilWine, "Textil Vino", "textil"},
        {ApplicationType::hojaVendedora, "Hoja vendedora", "hojavendedora"},
        {ApplicationType::activaciones, "Activaciones", "activaciones"},
        {ApplicationType::cartleriaVino, "", ""},
        {ApplicationType::rrss, "", ""},
        {ApplicationType::mercado, "", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(homeTitle(testCase.type), testCase.title) << rawValue(testCase.type);
        EXPECT_EQ(homeImageName(testCase.type), testCase.image) << rawValue(testCase.type);
    }
}

TEST(Enumerations, WithoutPricesTexts)
{
    // wineDipticoSmall and wineA4 have the same title, so a title cannot be mapped back to one
    // brochure type.
    const std::pair<BrochureType, const char*> titles[] = {
        {BrochureType::beer, "Carta de Cervezas sin precios"},
        {BrochureType::menu, "Carta de Menú sin precios"},
        {BrochureType::flyer, "Hoja única sin precios"},
        {BrochureType::video, "Video Carta sin precios"},
        {BrochureType::wineDipticoSmall, "Carta de vinos sin precios"},
        {BrochureType::wineA4, "Carta de vinos sin precios"},
        {BrochureType::digital, "Digital sin precios"},
    };
    for (auto [type, title] : titles)
        EXPECT_EQ(withoutPricesTitle(type), title) << rawValue(type);
    EXPECT_EQ(withoutPricesHint(BrochureType::mantel), "Marca esta opción para que la Mantelería no lleve precios");
}

TEST(Enumerations, SectionIdentifierEquality)
{
    using S = SectionIdentifier;
    // Two identifiers are equal when both the kind and the carried value match; changing either
    // one is enough to make them differ.
    EXPECT_EQ(S(S::Brochure{BrochureType::beer}), S(S::Brochure{BrochureType::beer}));
    EXPECT_NE(S(S::Brochure{BrochureType::beer}), S(S::Brochure{BrochureType::menu}));
    EXPECT_NE(S(S::Textile{ApplicationType::textil}), S(S::Textile{ApplicationType::textilWine}));
    EXPECT_NE(S(S::Promotion{PromotionType::carteleria}), S(S::Brochure{BrochureType::beer}));  // same raw value 1
    // equals takes a section kind directly, without wrapping it in a SectionIdentifier first.
    // SellingSheet, Activations and rrss are built without a value here, so the kind alone tells
    // them apart.
    EXPECT_TRUE(S(S::SellingSheet{}).equals(S::SellingSheet{}));
    EXPECT_FALSE(S(S::SellingSheet{}).equals(S::Activations{}));
    EXPECT_FALSE(S(S::rrss{}).equals(S::Activations{}));

    const S section = S::Brochure{BrochureType::digital};
    EXPECT_TRUE(section.is<S::Brochure>());
    // as gives a pointer that is null when the section is of another kind, so it has to be checked
    // before the type is read through it.
    ASSERT_NE(section.as<S::Brochure>(), nullptr);
    EXPECT_EQ(section.as<S::Brochure>()->type, BrochureType::digital);
    EXPECT_EQ(section.as<S::Textile>(), nullptr);
}

TEST(Enumerations, HashAndJsonTraitsUseRawValue)
{
    // The same enumerator is given twice; equal hashes and equality fold the two into one element.
    const std::unordered_set<ApplicationType> types{ApplicationType::orderVideo, ApplicationType::orderVideo};
    EXPECT_EQ(types.size(), 1u);
    // The hash is that of the raw value as an int, which is 100 for digital.
    EXPECT_EQ(std::hash<BrochureType>{}(BrochureType::digital), std::hash<int>{}(100));

    EXPECT_EQ(json::EnumTraits<ApplicationType>::toRaw(ApplicationType::cartleriaVino), 20);
    // fromRaw keeps the bounds of the FromRawValue functions: 22 is no ApplicationType and,
    // further down, 0 is no OrderState.
    EXPECT_EQ(json::EnumTraits<ApplicationType>::fromRaw(22), std::nullopt);
    EXPECT_EQ(json::EnumTraits<ApplicationFather>::fromRaw(8), ApplicationFather::orderWine);
    EXPECT_EQ(json::EnumTraits<BrochureType>::toRaw(BrochureType::digital), 100);
    EXPECT_EQ(json::EnumTraits<PromotionType>::fromRaw(2), PromotionType::promotion);
    EXPECT_EQ(json::EnumTraits<OrderState>::fromRaw(0), std::nullopt);
}
