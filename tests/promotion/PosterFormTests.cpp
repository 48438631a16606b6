/*
 * Checks how a filled-in poster form becomes the order sent to the server, and which faults are
 * told about it. Several tests start from filledForm, change a field or two and look at what
 * makePromotionOrder returns, field by field or as JSON text, or at the messages of
 * posterValidationErrors. The others call the smaller rules directly: rewriting a date, accepting
 * or refusing a price as it is typed, and splitting and measuring the attribute table.
 */
#include <gtest/gtest.h>

#include "app/HomeScreenFixture.h"
#include "platform/json/Json.h"
#include "promotion/PosterForm.h"
#include "ui/ImageDataAddress.h"

namespace {

std::string encoded(const PromotionOrder& order)
{
    // An order that cannot be encoded yields a text that matches no expectation, so the comparison
    // fails and shows it.
    return json::encode(order).value_or("<no se codifica>");
}

Attribute attribute(std::int64_t id, std::int64_t typeId, std::int64_t maxLength = 0)
{
    Attribute made;
    made.id = id;
    made.name = "Atributo " + std::to_string(id);
    made.typeId = typeId;
    made.maxLength = maxLength;
    return made;
}

// A form the checks accept: one format, the bar named, a price, a text and a picture.
PosterForm filledForm()
{
    PosterForm form;
    form.promotionIdentifier = 302;
    form.customerCode = "100200";
    form.establishmentName = "Bar El Sol";
    form.customerId = 501;
    // Maps a support's id to whether it is switched on: only 1 is ordered.
    form.switchValues = {{1, true}, {2, false}};
    form.attributes = {attribute(71, 1), attribute(72, posterAttributeType::price, 6), attribute(75, posterAttributeType::image)};
    // Keyed by attribute id, which pairs each value with an attribute above: 71 the text, 72 the
    // price, 75 the picture.
    form.attributesToSend = {{71, "Feliz Navidad"}, {72, "2,5"}, {75, "data:image/png;base64,AAAA"}};
    form.languageId = 92;
    // Blank entries surround the one address; only that address may reach the order.
    form.emails = {"", "jefe@elsol.test", ""};
    form.dateFrom = "31-12-2024";
    form.dateTo = "";
    form.showMenu = true;
    // The first entry is day 1, so day 1 is off and days 2 to 7 are on.
    form.showPromotionDays = {false, true, true, true, true, true, true};
    form.comment = "Colgar en la entrada";
    form.logo = ui::Image::withData(apptest::tinyPNG());
    return form;
}

TEST(PromotionOrderTest, EncodesEveryKeyInOrderAndLeavesOutAbsentOptionals)
{
    PromotionOrder order;
    order.save = true;
    order.promotionId = 302;
    // Present but empty, so the key is sent with an empty text. In the default order further down
    // the optional holds nothing and the key is missing; dateTo and comment behave alike.
    order.imageLogo = "";
    order.emails = {{"jefe@elsol.test"}};
    order.supports = {{1, 92}};
    order.attributes = {{71, "Feliz Navidad"}};
    order.customer = {501, "100200", "Bar El Sol"};
    order.dateFrom = "2024-12-31";
    order.dateTo = "";
    order.showMenu = true;
    // A single day is set, so a mix-up among the seven keys would show.
    order.showPromotionDay3 = true;
    order.comment = "";
    EXPECT_EQ(encoded(order),
        R"({"save":true,"promotion_id":302,"image_logo":"","emails":[{"email":"jefe@elsol.test"}],"supports":[{"id":1,"language_id":92}],)"
        R"("attributes":[{"id":71,"value":"Feliz Navidad"}],"customer":{"id":501,"cod_pold":"100200","name":"Bar El Sol"},)"
        R"("date_from":"2024-12-31","date_to":"","show_menu":true,"show_promotion_day_1":false,"show_promotion_day_2":false,)"
        R"("show_promotion_day_3":true,"show_promotion_day_4":false,"show_promotion_day_5":false,"show_promotion_day_6":false,)"
        R"("show_promotion_day_7":false,"comment":""})");

    // Absent optionals are never null: the keys go, and a customer without values is an empty object.
    EXPECT_EQ(encoded(PromotionOrder{}),
        R"({"save":false,"promotion_id":0,"emails":[],"supports":[],"attributes":[],"customer":{},"show_menu":false,)"
        R"("show_promotion_day_1":false,"show_promotion_day_2":false,"show_promotion_day_3":false,"show_promotion_day_4":false,)"
        R"("show_promotion_day_5":false,"show_promotion_day_6":false,"show_promotion_day_7":false})");
}

TEST(PosterFormTest, TheOrderCarriesTheFormAsTheServerTakesIt)
{
    const PosterForm form = filledForm();
    const PromotionOrder order = makePromotionOrder(form, true);
    // The expected order is built from this helper's own result, so on its own it would not notice
    // a change in the encoding. The literal further down pins the exact text.
    const std::string logo = *pngDataAddress(*form.logo);
    // Several conversions show at once: the blank e-mails and the switched-off support 2 are gone,
    // the form's language sits inside the support, and 31-12-2024 has become 2024-12-31.
    EXPECT_EQ(encoded(order),
        R"({"save":true,"promotion_id":302,"image_logo":")" + logo + R"(","emails":[{"email":"jefe@elsol.test"}],)"
        R"("supports":[{"id":1,"language_id":92}],"attributes":[{"id":71,"value":"Feliz Navidad"},{"id":72,"value":"2,5"},)"
        R"({"id":75,"value":"data:image/png;base64,AAAA"}],"customer":{"id":501,"cod_pold":"100200","name":"Bar El Sol"},)"
        R"("date_from":"2024-12-31","date_to":"","show_menu":true,"show_promotion_day_1":false,"show_promotion_day_2":true,)"
        R"("show_promotion_day_3":true,"show_promotion_day_4":true,"show_promotion_day_5":true,"show_promotion_day_6":true,)"
        R"("show_promotion_day_7":true,"comment":"Colgar en la entrada"})");
    EXPECT_EQ(logo, "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");
    EXPECT_EQ(logo.find('\n'), std::string::npos);
}

TEST(PosterFormTest, APreviewCarriesNoPictures)
{
    // The form still holds its logo and its picture, so the empty values below come from the false
    // flag alone.
    const PromotionOrder order = makePromotionOrder(filledForm(), false);
    EXPECT_FALSE(order.save);
    EXPECT_EQ(order.imageLogo, "");
    // The picture attribute keeps its entry and its id and loses only its value, so the list still
    // has three.
    ASSERT_EQ(order.attributes.size(), 3u);
    EXPECT_EQ(order.attributes[2].id, 75);
    EXPECT_EQ(order.attributes[2].value, "");
    // Only pictures are left out.
    EXPECT_EQ(order.attributes[1].value, "2,5");
}

TEST(PosterFormTest, LogoAndCustomerAsTheFormHoldsThem)
{
    PosterForm form = filledForm();
    // No logo gives an empty text, while a logo that cannot be encoded gives no value at all. In
    // the JSON the first is an empty key and the second a missing one.
    form.logo.reset();
    form.customerId.reset();
    form.customerCode = "";
    const PromotionOrder noLogo = makePromotionOrder(form, true);
    EXPECT_EQ(noLogo.imageLogo, "");
    // Without a found bar there is no "id"; an empty code is still sent.
    const std::string text = encoded(noLogo);
    EXPECT_NE(text.find(R"("customer":{"cod_pold":"","name":"Bar El Sol"})"), std::string::npos) << text;

    // A picture without a PNG encoding leaves the key out.
    form.logo = ui::Image::withData("no es una imagen");
    EXPECT_FALSE(makePromotionOrder(form, true).imageLogo.has_value());
}

TEST(PosterFormTest, DatesTravelAsYearMonthDay)
{
    // Only a real date written day-month-year is turned round. Anything else passes unchanged:
    // plain letters, the impossible 31 February, a text already in the sent order, and the empty
    // text.
    const struct {
        const char* shown;
        const char* sent;
    } cases[] = {
        {"31-12-2024", "2024-12-31"},
        {"01-03-2025", "2025-03-01"},
        {"", ""},
        {"abc", "abc"},
        {"31-02-2024", "31-02-2024"},
        {"2024-12-31", "2024-12-31"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(posterDateForServer(c.shown), c.sent) << c.shown;
}

TEST(PosterFormTest, EveryChosenFormatGoesInTheChosenLanguage)
{
    PosterForm form = filledForm();
    // 1 and 2 are on and 4 is off, so two supports go, both with the form's single languageId.
    form.switchValues = {{1, true}, {2, true}, {4, false}};
    const PromotionOrder order = makePromotionOrder(form, true);
    ASSERT_EQ(order.supports.size(), 2u);
    EXPECT_EQ(order.supports[0].id, 1);
    EXPECT_EQ(order.supports[1].id, 2);
    EXPECT_EQ(order.supports[0].languageId, 92);
    EXPECT_EQ(order.supports[1].languageId, 92);
    // E-mails left empty are left out; with none typed the list is empty.
    ASSERT_EQ(order.emails.size(), 1u);
    form.emails = {"", ""};
    EXPECT_TRUE(makePromotionOrder(form, true).emails.empty());
}

TEST(PosterFormTest, ChecksReportInTheirOrder)
{
    // Breaks three rules at once, to show that the messages are gathered rather than stopped at
    // the first, in the order code, name, format.
    PosterForm empty;
    empty.customerCodeRequired = true;
    EXPECT_EQ(posterValidationErrors(empty), (std::vector<std::string>{"El código Norvato debe informarse.",
                                                 "El nombre del establecimiento es obligatorio.",
                                                 "No hay ningún formato seleccionado, seleccione al menos uno."}));

    // Without the requirement an empty code passes.
    PosterForm form = filledForm();
    form.customerCode = "";
    EXPECT_TRUE(posterValidationErrors(form).empty());

    // Every price the typed-money rule refuses is told (an ambiguous point too); empty prices,
    // texts and the rest are not checked.
    form.attributes.push_back(attribute(76, posterAttributeType::price, 6));
    form.attributes.push_back(attribute(77, posterAttributeType::price, 6));
    form.attributes.push_back(attribute(78, posterAttributeType::price, 6));
    form.attributes.push_back(attribute(79, posterAttributeType::price, 6));
    form.attributesToSend[72] = "12,5a";
    form.attributesToSend[76] = "1.2.3";
    form.attributesToSend[77] = "";
    form.attributesToSend[78] = "2.500";
    form.attributesToSend[79] = "2.5";
    // Belongs to a text attribute, so the price rule does not look at it. The bad e-mail and date
    // that follow bring no message either.
    form.attributesToSend[71] = "no es un precio";
    form.emails = {"no es un e-mail"};
    form.dateFrom = "abc";
    EXPECT_EQ(posterValidationErrors(form),
        (std::vector<std::string>{"El precio no es válido: «12,5a» no es un importe. Escríbalo con coma decimal, por ejemplo 2,50.",
            "El precio no es válido: «1.2.3» no es un importe. Escríbalo con coma decimal, por ejemplo 2,50.",
            "El precio no es válido: «2.500» no deja claro si el punto separa los miles o los decimales. Escriba los "
            "decimales con coma, por ejemplo 2,50."}));

    // A format switched off again counts as none.
    form = filledForm();
    form.switchValues = {{1, false}};
    EXPECT_EQ(posterValidationErrors(form), std::vector<std::string>{"No hay ningún formato seleccionado, seleccione al menos uno."});
}

// A refused price says why, so that the console can tell a key the field never takes from one it
// takes elsewhere.
TEST(PosterFormTest, PriceInputTakesWhatCouldBecomeAnAmountUpToTheLimit)
{
    using text::KeyRefusal;
    // The candidate is the whole text, and an empty refusal means it is accepted. 1234,5 has six
    // characters and just fits a limit of 6, while 12345,5 has seven and is refused as full. With
    // a limit of 4, "12,5," is also too long, yet its second comma is the reason given.
    const struct {
        const char* candidate;
        std::int64_t maxLength;
        std::optional<KeyRefusal> refusal;
    } cases[] = {
        {"12,5", 6, std::nullopt},
        {"12.5", 6, std::nullopt},
        {"12,5,", 6, KeyRefusal::secondDecimalSeparator},
        {"-1", 6, KeyRefusal::character},
        {"12,5a", 6, KeyRefusal::character},
        {"", 6, std::nullopt},
        {"1234,5", 6, std::nullopt},
        {"12345,5", 6, KeyRefusal::full},
        {"12,55", 4, KeyRefusal::full},
        {"abc", 6, KeyRefusal::character},
        {"0", 1, std::nullopt},
        // What the key is comes before how long the text is.
        {"12,5,", 4, KeyRefusal::secondDecimalSeparator},
        {"1234x", 4, KeyRefusal::character},
    };
    for (const auto& c : cases)
        EXPECT_EQ(priceTextRefusal(c.candidate, c.maxLength), c.refusal) << c.candidate;
}

TEST(PosterFormTest, TheLogoAttributeIsNoRowAndRowsHaveTheirHeights)
{
    // Five attributes go in and four rows come out: the logo only sets hasLogo, and attribute 3
    // moves up to index 1.
    const PosterAttributes split = removeLogoAttributes({attribute(1, 1), attribute(2, posterAttributeType::logo), attribute(3, posterAttributeType::list),
        attribute(4, posterAttributeType::image), attribute(5, posterAttributeType::price)});
    EXPECT_TRUE(split.hasLogo);
    ASSERT_EQ(split.rows.size(), 4u);
    EXPECT_EQ(split.rows[1].id, 3);
    // The text and price rows take 68 each, the list 114, and the picture 68 plus the 150 passed
    // in: 468 in all.
    EXPECT_EQ(attributeTableHeight(split.rows, 150), 68 + 114 + (150 + 68) + 68);
    EXPECT_FALSE(removeLogoAttributes({attribute(1, 1)}).hasLogo);
}

}
