/*
 * Maps the textile catalogue to its structs: one table for the whole, one for the limits and one
 * for each kind of list entry. An article stores the identifiers of its type, model, colour and
 * size, and these tables copy the numbers without resolving them. Every key is required, so no
 * member here is optional.
 */
#include "models/Textile.h"

#include "platform/json/JsonCoding.h"

void json::Codable<Textile>::describe(json::Table<Textile>& t) {
    t.required("validaciones", &Textile::validations);
    t.required("textil_type", &Textile::types);
    // The JSON calls these models and the code calls them genders; the article's model_id follows
    // the same pairing.
    t.required("textil_model", &Textile::genders);
    t.required("textil_color", &Textile::colors);
    t.required("textil_size", &Textile::sizes);
    t.required("textil_typography", &Textile::typographies);
    t.required("textil", &Textile::items);
}

void json::Codable<Textile::Validations>::describe(json::Table<Textile::Validations>& t) {
    // The catalogue-wide minimum. Each garment type has its own order_min as well, read into
    // minimumAmount, so the same key means a different limit in each table.
    t.required("order_min", &Textile::Validations::minimumOrderAmount);
    t.required("message_max", &Textile::Validations::maximumNumberOfCharactersForMessage);
}

void json::Codable<Textile::Type>::describe(json::Table<Textile::Type>& t) {
    using T = Textile::Type;
    t.required("id", &T::identifier);
    t.required("position", &T::position);
    t.required("name", &T::name);
    t.required("order_min", &T::minimumAmount);
    t.required("order_max", &T::maximumAmount);
}

void json::Codable<Textile::Gender>::describe(json::Table<Textile::Gender>& t) {
    using G = Textile::Gender;
    t.required("id", &G::identifier);
    t.required("position", &G::position);
    t.required("name", &G::name);
}

void json::Codable<Textile::Color>::describe(json::Table<Textile::Color>& t) {
    using C = Textile::Color;
    t.required("id", &C::identifier);
    t.required("position", &C::position);
    t.required("name", &C::name);
    t.required("color", &C::colorString);
}

void json::Codable<Textile::Size>::describe(json::Table<Textile::Size>& t) {
    using S = Textile::Size;
    t.required("id", &S::identifier);
    t.required("position", &S::position);
    t.required("name", &S::name);
    t.required("code", &S::code);
}

void json::Codable<Textile::Typography>::describe(json::Table<Textile::Typography>& t) {
    using T = Textile::Typography;
    t.required("id", &T::identifier);
    t.required("position", &T::position);
    // The typeface's name key holds what the code uses as PostScript name, while font holds the
    // file name; both are strings, so exchanging them would go unnoticed by the compiler.
    t.required("name", &T::postScriptName);
    t.required("font", &T::filename);
    t.required("url_font", &T::fontURL);
    t.required("mime", &T::mimetype);
}

void json::Codable<Textile::Item>::describe(json::Table<Textile::Item>& t) {
    using I = Textile::Item;
    t.required("id", &I::identifier);
    t.required("application_father_id", &I::applicationFather);
    t.required("application_type_id", &I::applicationType);
    t.required("position", &I::position);
    // The brand is also kept as a number, but this catalogue has no brand list to look it up in.
    t.required("brand_id", &I::brandIdentifier);
    t.required("type_id", &I::typeIdentifier);
    t.required("model_id", &I::genderIdentifier);
    t.required("color_id", &I::colorIdentifier);
    t.required("size_id", &I::sizeIdentifier);
    t.required("by_default", &I::isDefault);
    t.required("image", &I::image);
}

// Typography is instantiated by itself as well as through Textile, which lets it be coded on its
// own.
JSON_INSTANTIATE(Textile)
JSON_INSTANTIATE(Textile::Typography)
