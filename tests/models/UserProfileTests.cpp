/*
 * Decodes the user profile reply and checks which members it must hold, which it may leave out and
 * what path a refusal names. The helpers build a document from a fragment of members, so a test
 * writes just the part that it varies.
 */
#include <gtest/gtest.h>

#include "models/UserProfile.h"

namespace {

// The six members that suffice for a profile to decode. The fragment has no braces and no trailing
// comma, so other members can be put in front of it.
const char* budgets = R"("presupuesto": "1.500,00 €", "disponible": "320,50 €", "cartas_realizadas": "12",
                         "textil_presupuesto": "800", "textil_disponible": "0", "textil_pedidos": "3")";

std::string profileWith(const std::string& members) { return R"({"usuario": {)" + members + "}}"; }

}

TEST(UserProfile, ReadsEveryKeyAndKeepsBudgetsAsSent) {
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
    // An address line sent as "" stays an empty string; without its key it is an empty optional,
    // as the bare profile shows.
    EXPECT_EQ(user.secondDirection, "");
    EXPECT_EQ(user.postalCode, "41001");
    EXPECT_EQ(user.municipality, "Sevilla");
    EXPECT_EQ(user.province, "Sevilla");
    EXPECT_EQ(user.editUrl, "https://example.test/perfil");
    EXPECT_EQ(user.brochuresInitialBudget, "1.500,00 €");
    EXPECT_EQ(user.brochuresAvailableBudget, "320,50 €");
    EXPECT_EQ(user.brochureOrdersDone, "12");
    EXPECT_EQ(user.textileInitialBudget, "800");
    EXPECT_EQ(user.textileAvailableBudget, "0");
    EXPECT_EQ(user.textileOrdersDone, "3");

    auto bare = json::decode<UserProfile>(profileWith(budgets));
    ASSERT_TRUE(bare.ok()) << bare.error().describe();
    EXPECT_FALSE(bare->user.name);
    EXPECT_FALSE(bare->user.secondDirection);
    EXPECT_FALSE(bare->user.editUrl);
}

TEST(UserProfile, RefusesBrokenAnswers) {
    struct Case {
        // Owns its text because profileWith returns a temporary; a plain pointer would dangle once
        // the table is built.
        std::string document;
        const char* path;
    };
    // A null "usuario" is refused like an absent one. The last case shows that an optional member
    // is still checked for its type: "cp" may be left out, but as a number it refuses the whole
    // document.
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
        ASSERT_FALSE(profile.ok()) << c.document;
        EXPECT_EQ(profile.error().path, c.path) << c.document;
    }
}
