/*
 * Checks the login answer from JSON to the home screen. The first tests decode a fixture or a
 * short inline document and encode it again, to fix which keys are required, which may be absent
 * and what an error reports. The last two pass the decoded result to homeScreenButtons and
 * moduleFlags, which turn its optional flags into an ordered list of buttons and a map of values.
 */
#include "models/LoginResult.h"

#include <gtest/gtest.h>

#include "platform/json/JsonCoding.h"
#include "support/TestSupport.h"

namespace {

std::string loginFixture() { return testsupport::readFile(testsupport::fixturePath("models/login.json")); }

// The document read back and written sorted, so that key order does not matter.
std::string normalized(std::string_view document) {
    auto parsed = json::Document::parse(document);
    EXPECT_TRUE(parsed.ok());
    // The expectation above does not stop the function, so a failed parse still returns here, with
    // an empty string, and the test is already marked as failed.
    return parsed ? json::write(parsed->root(), json::Output::prettySorted) : std::string();
}

}

TEST(LoginResult, ReadsEveryKeyIntoItsField) {
    auto result = json::decode<LoginResult>(loginFixture());
    ASSERT_TRUE(result.ok()) << result.error().describe();
    // Refers into result, so result has to stay alive while the fields are checked.
    const LoginResult& login = *result;
    EXPECT_EQ(login.msg, "Login correcto");
    EXPECT_EQ(login.token, "tok-abc");
    EXPECT_EQ(login.userToken, "ut-123");
    EXPECT_EQ(login.userIdentifier, 4711);
    // The flags are optional values, so comparing with false also proves that the key was read; an
    // absent flag would not be equal to false.
    EXPECT_EQ(login.showBeveragesBrochures, false);
    EXPECT_EQ(login.showChalkboard, false);
    EXPECT_EQ(login.showRRSS, false);
    EXPECT_EQ(login.sendOrderInformation, true);
    EXPECT_EQ(login.customerCodeRequired, false);
    EXPECT_EQ(login.withShowMenuOnline, true);
    EXPECT_EQ(login.appShowWineDiptychBig, false);
    EXPECT_EQ(login.appShowWineA4, true);
    ASSERT_TRUE(login.notifications);
    ASSERT_EQ(login.notifications->size(), 2u);
    EXPECT_EQ((*login.notifications)[0].description, "Ya disponible");
    EXPECT_EQ((*login.notifications)[0].image, "https://cdn.example.test/n1.png");
    EXPECT_EQ((*login.notifications)[1].title, "Aviso");
    EXPECT_FALSE((*login.notifications)[1].description);
    EXPECT_FALSE((*login.notifications)[1].image);
}

TEST(LoginResult, EncodesBackToTheSameDocument) {
    const std::string fixture = loginFixture();
    auto login = json::decode<LoginResult>(fixture);
    ASSERT_TRUE(login.ok()) << login.error().describe();
    auto encoded = json::encode(*login);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(normalized(*encoded), normalized(fixture));

    auto again = json::decode<LoginResult>(*encoded);
    ASSERT_TRUE(again.ok()) << again.error().describe();
    // Encoding the re-read value must give the identical text, without sorting, so nothing is lost
    // or reordered on a second trip.
    EXPECT_EQ(json::encode(*again), encoded);
}

TEST(LoginResult, KeepsAbsentValuesAbsent) {
    // Only msg is given, and that is enough. Absent keys stay without a value instead of becoming
    // false or zero, and the encoder leaves them out.
    auto login = json::decode<LoginResult>(R"({"msg": "ok"})");
    ASSERT_TRUE(login.ok()) << login.error().describe();
    EXPECT_FALSE(login->token);
    EXPECT_FALSE(login->userIdentifier);
    EXPECT_FALSE(login->showBeerBrochures);
    EXPECT_FALSE(login->appShowWineTextil);
    EXPECT_FALSE(login->notifications);
    EXPECT_EQ(json::encode(*login), R"({"msg":"ok"})");

    // An empty list is a value and is written back, whereas null counts as absent and its key
    // disappears from the output.
    auto empty = json::decode<LoginResult>(R"({"msg": "ok", "notificaciones": [], "show_cdc": null})");
    ASSERT_TRUE(empty.ok()) << empty.error().describe();
    ASSERT_TRUE(empty->notifications);
    EXPECT_TRUE(empty->notifications->empty());
    EXPECT_FALSE(empty->showBeerBrochures);
    EXPECT_EQ(json::encode(*empty), R"({"msg":"ok","notificaciones":[]})");
}

TEST(LoginResult, RefusesBrokenAnswers) {
    struct Case {
        const char* document;
        const char* path;
    };
    // The path names the exact place of the failure, down to the list entry. Types are strict: 1
    // is not a boolean, and neither "12" nor 12.5 is an integer. When the document itself is not
    // an object, the path is empty.
    const Case cases[] = {
        {R"({"token": "t"})", "msg"},
        {R"({"msg": null})", "msg"},
        {R"({"msg": "ok", "show_cdc": 1})", "show_cdc"},
        {R"({"msg": "ok", "id": "12"})", "id"},
        {R"({"msg": "ok", "id": 12.5})", "id"},
        {R"({"msg": "ok", "notificaciones": [{"description": "x"}]})", "notificaciones[0].title"},
        {R"({"msg": "ok", "notificaciones": {"title": "x"}})", "notificaciones"},
        {R"(["msg"])", ""},
    };
    for (const auto& c : cases) {
        auto login = json::decode<LoginResult>(c.document);
        ASSERT_FALSE(login.ok()) << c.document;
        EXPECT_EQ(login.error().path, c.path) << c.document;
    }
}

TEST(LoginResult, HomeScreenShowsTrueFlagsInItsOwnOrder) {
    using enum ApplicationType;
    struct Case {
        // Spliced in right after the msg value, so a text that is not empty has to begin with a
        // comma.
        const char* flags;
        std::vector<ApplicationType> buttons;
    };
    // A button needs a flag that is present and true. The long case lists the flags in the reverse
    // of the expected order, so a result that merely followed the document would fail.
    const Case cases[] = {
        {"", {}},
        {R"(, "show_cdc": false)", {}},
        {R"(, "show_cdc": true)", {orderBeer}},
        // Promotions and activations have a flag but no button.
        {R"(, "app_show_promotion": true, "app_show_activaciones": true)", {}},
        {R"(, "app_show_wine_textil": true, "app_show_textil": true, "app_show_order_sheet": true,
              "show_carteleria": true, "app_show_wine_triptych_big": true, "app_show_wine_triptych_small": true,
              "app_show_wine_diptych_big": true, "app_show_wine_diptych_small": true, "app_show_wine_a4": true,
              "app_show_video_carta": true, "app_show_manteleria": true, "show_pizarra": true,
              "app_show_carta_menu": true, "app_show_carta_bebida": true, "show_flyer": true, "show_cdc": true)",
         {orderBeer, orderFlyer, orderDrink, orderFood, orderChalkboard, orderMantel, orderVideo, orderWineA4,
          orderWineDiptychSmall, orderWineDiptychBig, orderWineTriptychSmall, orderWineTriptychBig, cartleria,
          hojaVendedora, textil, textilWine}},
        {R"(, "app_show_textil": true, "show_flyer": false, "app_show_carta_bebida": true, "app_show_rrss": true)",
         {orderDrink, textil}},
    };
    for (const auto& c : cases) {
        auto login = json::decode<LoginResult>(std::string(R"({"msg": "ok")") + c.flags + "}");
        ASSERT_TRUE(login.ok()) << login.error().describe();
        EXPECT_EQ(homeScreenButtons(*login), c.buttons) << c.flags;
    }
}

TEST(LoginResult, ModuleFlagsHoldOnlyFlagsWithAValue) {
    auto login = json::decode<LoginResult>(R"({"msg": "ok", "app_show_promotion": false, "show_cdc": true,
                                              "app_show_rrss": true, "test_send_order_info": true})");
    ASSERT_TRUE(login.ok()) << login.error().describe();
    // A flag that is present but false keeps its entry, unlike on the home screen, where it shows
    // nothing. Absent flags get no entry, and neither do app_show_rrss and test_send_order_info,
    // although both are true here.
    const std::map<ApplicationType, bool> expected = {{ApplicationType::orderBeer, true},
                                                      {ApplicationType::promotion, false}};
    EXPECT_EQ(moduleFlags(*login), expected);
}
