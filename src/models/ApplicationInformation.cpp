/*
 * Binds the catalogue document's top-level keys to ApplicationInformation, handing each section to
 * its own type's key table. Only the attribute types are described here as well.
 */
#include "models/ApplicationInformation.h"

#include "platform/json/JsonCoding.h"

void json::Codable<ApplicationInformation>::describe(json::Table<ApplicationInformation>& t) {
    using A = ApplicationInformation;
    t.required("validaciones", &A::validations);
    t.required("maridaje", &A::pairings);
    t.required("productos", &A::products);
    // The sections declared optional are std::optional members, so code that reads one must first
    // check that it is present.
    t.optional("cartas", &A::brochures);
    t.required("attribute_types", &A::attributesTypes);
    t.optional("carteleria", &A::promotion);
    t.optional("hoja_vendedora", &A::sellingSheet);
    t.optional("activaciones", &A::activations);
    t.optional("textil", &A::textile);
    t.required("images", &A::images);
}

void json::Codable<ApplicationInformation::AttributeType>::describe(json::Table<ApplicationInformation::AttributeType>& t) {
    using A = ApplicationInformation::AttributeType;
    t.required("id", &A::id);
    t.required("name", &A::name);
    t.optional("description", &A::description);
    t.optional("regex", &A::regex);
    t.optional("format", &A::format);
}

JSON_INSTANTIATE(ApplicationInformation)
