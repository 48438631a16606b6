/*
 * Maps the profile reply to UserProfile: the outer object has the single key usuario, and
 * everything else sits in the customer object below it. Contact details may be missing, while
 * budgets and order counts are required.
 */
#include "models/UserProfile.h"

#include "platform/json/JsonCoding.h"

void json::Codable<UserProfile>::describe(json::Table<UserProfile>& t) {
    t.required("usuario", &UserProfile::user);
}

void json::Codable<UserProfile::Customer>::describe(json::Table<UserProfile::Customer>& t) {
    using C = UserProfile::Customer;
    t.optional("name", &C::name);
    t.optional("delegacion", &C::delegation);
    t.optional("perfil", &C::profile);
    t.optional("type", &C::type);
    t.optional("zona", &C::zone);
    t.optional("email", &C::email);
    t.optional("telefono", &C::phoneNumber);
    t.optional("direccion1", &C::firstDirection);
    t.optional("direccion2", &C::secondDirection);
    t.optional("cp", &C::postalCode);
    t.optional("municipio", &C::municipality);
    t.optional("provincia", &C::province);
    // The first three amounts concern brochures and the next three textiles; all six are strings,
    // so a mix-up between the groups would still compile.
    t.required("presupuesto", &C::brochuresInitialBudget);
    t.required("disponible", &C::brochuresAvailableBudget);
    t.required("cartas_realizadas", &C::brochureOrdersDone);
    t.required("textil_presupuesto", &C::textileInitialBudget);
    t.required("textil_disponible", &C::textileAvailableBudget);
    t.required("textil_pedidos", &C::textileOrdersDone);
    t.optional("url", &C::editUrl);
}

JSON_INSTANTIATE(UserProfile)
