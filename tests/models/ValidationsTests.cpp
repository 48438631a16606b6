/*
 * Checks the length messages for customer texts and the quantities that the QR pickers offer, both
 * worked out from a Validations value filled by hand. Lengths count characters as a reader sees
 * them, and a text is reported once it is longer than its limit.
 */
#include <gtest/gtest.h>

#include "models/Validations.h"

TEST(Validations, TextLengthMessagesNameTheLimitInValidationOrder) {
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
    texts.freeText3 = "cafe\u0301s";              // five characters, six code points
    // Blanks count: nine digits and two blanks make 11, over the limit of 9.
    texts.localPhone = "954 000 000";
    texts.url = "https://example.test";          // 20 characters
    // Four characters against a limit of 3, while the four of "@bar" just meet theirs and give no
    // message.
    texts.instagram = "ñañá";
    texts.twitter = "@bar";
    texts.facebook = "fb/x";
    EXPECT_EQ(textLengthMessages(limits, texts),
              (std::vector<std::string>{
                  "El texto libre 2 tiene una longitud mayor a la permitida (5).",
                  "El teléfono del local tiene una longitud mayor a la permitida (9).",
                  "La dirección de instagram introducida tiene una longitud superior a la permitida (3).",
                  "La url de facebook tiene una longitud superior a la permitida (2).",
              }));

    // The closing slash makes 21 characters, one over the limit.
    texts.url = "https://example.test/";
    // An absent text is not checked, so of the earlier messages none comes back.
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

TEST(Validations, QrPickersOfferTheCatalogueQuantities) {
    Validations limits;
    limits.lstMenuQrTableQuantity = {};
    limits.lstMenuQrDoorQuantity = {1, 2};
    limits.lstMenuQrTacoQuantity = {};
    struct Case {
        QrSupport support;
        QrPickerScreen screen;
        std::vector<std::string> rows;
    };
    // The style screen offers the catalogue list as it is. The request screen puts 0 in front for
    // tables and doors, even when the list is empty, so {1, 2} becomes 0, 1, 2. Tacos get no 0 on
    // either screen.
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

    // With a filled list tacos still get no 0, and the quantities agree with the row titles.
    limits.lstMenuQrTacoQuantity = {4, 8};
    EXPECT_EQ(qrPickerQuantities(limits, QrSupport::taco, QrPickerScreen::qrRequest), (std::vector<std::int64_t>{4, 8}));
    EXPECT_EQ(qrPickerQuantities(limits, QrSupport::door, QrPickerScreen::qrRequest), (std::vector<std::int64_t>{0, 1, 2}));
}
