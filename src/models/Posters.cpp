/*
 * Binds the JSON names of the poster catalogue to struct members, one describe function for each
 * struct. The table of the catalogue names three lists, and the elements of each list have a table
 * of their own; a promotion reaches its languages and supports the same way. HashedResource and
 * Attribute members have no table here and rely on their own coding.
 */
#include "models/Posters.h"

#include "platform/json/JsonCoding.h"

void json::Codable<Posters>::describe(json::Table<Posters>& t) {
    t.required("support_types", &Posters::supportTypes);
    // The quoted names are the data format and mix Spanish with English, so a member can be
    // renamed freely while its string must stay as it is.
    t.required("clasificaciones", &Posters::classifications);
    t.required("promociones", &Posters::promotions);
}

void json::Codable<Posters::SupportType>::describe(json::Table<Posters::SupportType>& t) {
    using S = Posters::SupportType;
    t.required("id", &S::id);
    t.required("position", &S::position);
    t.required("name", &S::name);
    t.required("description", &S::description);
    t.required("icon", &S::icon);
}

void json::Codable<Posters::Classification>::describe(json::Table<Posters::Classification>& t) {
    using C = Posters::Classification;
    t.required("id", &C::identifier);
    t.required("position", &C::position);
    t.required("name", &C::name);
}

void json::Codable<Posters::Promotion>::describe(json::Table<Posters::Promotion>& t) {
    using P = Posters::Promotion;
    t.required("id", &P::id);
    t.required("brand_id", &P::brandId);
    t.required("brand_name", &P::brandName);
    t.required("type_id", &P::typeId);
    t.required("type_name", &P::typeName);
    // The one optional entry of these tables, matching the std::optional member. The spelling with
    // a single s is part of the format.
    t.optional("clasification_id", &P::classificationIdentifier);
    t.required("title", &P::title);
    t.required("description", &P::description);
    t.required("position", &P::position);
    t.required("show_menu_online", &P::showMenuOnline);
    t.required("languages", &P::languages);
    t.required("supports", &P::supports);
    t.required("attributes", &P::attributes);
}

void json::Codable<Posters::Promotion::Language>::describe(json::Table<Posters::Promotion::Language>& t) {
    using L = Posters::Promotion::Language;
    t.required("id", &L::id);
    t.required("name", &L::name);
    t.required("default", &L::isDefault);
    t.required("image", &L::image);
}

void json::Codable<Posters::Promotion::Support>::describe(json::Table<Posters::Promotion::Support>& t) {
    using S = Posters::Promotion::Support;
    t.required("id", &S::id);
    t.required("type_id", &S::typeId);
    t.required("type_name", &S::typeName);
    t.required("position", &S::position);
}

// The describe bodies are visible only in this source file, so the coding templates are
// instantiated here, for the whole catalogue and for a single promotion.
JSON_INSTANTIATE(Posters)
JSON_INSTANTIATE(Posters::Promotion)
