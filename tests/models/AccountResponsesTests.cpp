/*
 * Checks how two JSON answers are decoded: UserProfile, whose members sit inside a "usuario"
 * object, and SearchMapsResponse, a list of address hits. Budgets, order counts and coordinates
 * arrive as text and stay text. A document that does not fit is refused as a whole, and the error
 * carries the path of the offending member, which the tables of broken documents pin.
 */
#include <gtest/gtest.h>

#include "models/SearchMapsResponse.h"
#include "models/UserProfile.h"

namespace {

// These six members are enough for a profile to decode, as the bare profile below shows. The
// fragment has no comma at either end, so members placed before it must bring their own.
const char* budgets = R"("presupuesto": "1.500,00 €", "disponible": "320,50 €", "cartas_realizadas": "12",
                         "textil_presupuesto": "800", "textil_disponible": "0", "textil_pedidos": "3")";

// Adds only the braces and the "usuario" wrapper; the caller is responsible for the commas between
// members.
std::string profileWith(const std::string& members) { return R"({"usuario": {)" + members + "}}"; }

}

TEST(UserProfile, ReadsEveryKeyAndKeepsBudgetsAsSent) {
    // The "unknown" member belongs to no field and must not make decoding fail. The literal is
    // wrapped in std::string because + cannot join it to the const char* budgets.
    auto profile = json::decode<UserProfile>(profileWith(std::string(R"(
        "name": "Ana Ruiz", "delegacion": "Sevilla", "perfil": "Comercial", "type": "Gestor", "zona": "Sur",
        "email": "ana@example.test", "telefono": "600000000", "direccion1": "Calle Mayor 1", "direccion2": "",
        "cp": "41001", "municipio": "Sevilla", "provincia": "Sevilla", "url": "https://example.test/perfil",
        "unknown": 5, )") + budgets));
    ASSERT_TRUE(profile.ok()) << profile.error().describe();
    const auto& user = profile->user;
    EXPECT_EQ(user.delegation, "Sevilla");
    EXPECT_EQ(user.profile, "Comercial");
    EXPECT_EQ(user.type, "Gestor");
    EXPECT_EQ(user.zone, "Sur");
    EXPECT_EQ(user.phoneNumber, "600000000");
    EXPECT_EQ(user.firstDirection, "Calle Mayor 1");
    // "direccion2" was sent as empty text and stays a present, empty value. That differs from a
    // key that was not sent, which leaves the field without a value, as in the bare profile.
    EXPECT_EQ(user.secondDirection, "");
    EXPECT_EQ(user.postalCode, "41001");
    EXPECT_EQ(user.municipality, "Sevilla");
    EXPECT_EQ(user.province, "Sevilla");
    EXPECT_EQ(user.editUrl, "https://example.test/perfil");
    // The thousands point, decimal comma and currency sign all survive. Code that wants to
    // calculate with a budget has to parse this text first.
    EXPECT_EQ(user.brochuresInitialBudget, "1.500,00 €");
    EXPECT_EQ(user.brochuresAvailableBudget, "320,50 €");
    EXPECT_EQ(user.brochureOrdersDone, "12");
    EXPECT_EQ(user.textileInitialBudget, "800");
    EXPECT_EQ(user.textileAvailableBudget, "0");
    EXPECT_EQ(user.textileOrdersDone, "3");

    // Only the budget members are sent, so the remaining ones are shown to be optional.
    auto bare = json::decode<UserProfile>(profileWith(budgets));
    ASSERT_TRUE(bare.ok()) << bare.error().describe();
    EXPECT_FALSE(bare->user.name);
    EXPECT_FALSE(bare->user.secondDirection);
    EXPECT_FALSE(bare->user.editUrl);
}

TEST(UserProfile, RefusesBrokenAnswers) {
    struct Case {
        std::string document;
        const char* path;
    };
    // A missing member is reported at the path it would have had, and a null "usuario" at the same
    // path as an absent one. The last case shows that optional does not mean lenient: a "cp" sent
    // as the number 41001 is an error, not an empty field.
    const Case cases[] = {
        {"{}", "usuario"},
        {R"({"usuario": null})", "usuario"},
        {profileWith(R"("presupuesto": 1500, "disponible": "1", "cartas_realizadas": "1", "textil_presupuesto": "1",
                        "textil_disponible": "1", "textil_pedidos": "1")"),
         "usuario.presupuesto"},
        {profileWith(R"("presupuesto": "1", "disponible": "1", "cartas_realizadas": "1", "textil_presupuesto": "1",
                        "textil_disponible": "1")"),
         "usuario.textil_pedidos"},
        {profileWith(std::string(R"("cp": 41001, )") + budgets), "usuario.cp"},
    };
    for (const auto& c : cases) {
        auto profile = json::decode<UserProfile>(c.document);
        // Must stop the test when decoding succeeds, since the next line reads the error.
        ASSERT_FALSE(profile.ok()) << c.document;
        EXPECT_EQ(profile.error().path, c.path) << c.document;
    }
}

TEST(SearchMapsResponse, ReadsHitsWithTextCoordinates) {
    // The first hit fills every member. The second has just the full address and both coordinates,
    // plus a null "zip".
    auto response = json::decode<SearchMapsResponse>(R"({"addresses": [
        {"full_address": "Calle Mayor 1, 41001 Sevilla", "number": "1", "address": "Calle Mayor", "city": "Sevilla",
         "province": "Sevilla", "comunidad_autonoma": "Andalucía", "country_code": "ES", "country": "España",
         "zip": "41001", "latitude": "37.3891", "longitude": "-5.9845"},
        {"full_address": "Plaza Nueva", "latitude": "37.38", "longitude": "-5.99", "zip": null}]})");
    ASSERT_TRUE(response.ok()) << response.error().describe();
    // Guards the indexing below, which would be undefined behaviour on a shorter vector.
    ASSERT_EQ(response->addresses.size(), 2u);
    const auto& first = response->addresses[0];
    EXPECT_EQ(first.number, "1");
    EXPECT_EQ(first.address, "Calle Mayor");
    EXPECT_EQ(first.city, "Sevilla");
    // Read from the "comunidad_autonoma" key, so the field and its key do not share a name.
    EXPECT_EQ(first.region, "Andalucía");
    EXPECT_EQ(first.countryCode, "ES");
    EXPECT_EQ(first.country, "España");
    EXPECT_EQ(first.zip, "41001");
    EXPECT_EQ(first.latitude, "37.3891");
    EXPECT_EQ(first.longitude, "-5.9845");
    const auto& second = response->addresses[1];
    // A null member and an absent one end up the same: "zip" was sent as null, while the city and
    // region were not sent at all.
    EXPECT_FALSE(second.zip);
    EXPECT_FALSE(second.city);
    EXPECT_FALSE(second.region);

    // An empty list is a valid answer with no hits; only a missing "addresses" key is an error.
    auto none = json::decode<SearchMapsResponse>(R"({"addresses": []})");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->addresses.empty());
}

TEST(SearchMapsResponse, RefusesBrokenAnswers) {
    struct Case {
        const char* document;
        const char* path;
    };
    // The path includes the position in the list, so a bad hit can be found. The first hit case
    // sends the latitude as the number 40.4, which is refused and not converted to text; the other
    // two each leave out a required member.
    const Case cases[] = {
        {"{}", "addresses"},
        {R"({"addresses": [{"full_address": "A", "latitude": 40.4, "longitude": "-3.7"}]})", "addresses[0].latitude"},
        {R"({"addresses": [{"full_address": "A", "latitude": "40.4"}]})", "addresses[0].longitude"},
        {R"({"addresses": [{"latitude": "40.4", "longitude": "-3.7"}]})", "addresses[0].full_address"},
    };
    for (const auto& c : cases) {
        auto response = json::decode<SearchMapsResponse>(c.document);
        ASSERT_FALSE(response.ok()) << c.document;
        EXPECT_EQ(response.error().path, c.path) << c.document;
    }
}
