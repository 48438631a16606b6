// Key tables of the languages, other drinks, cover logos, brand QR supports and display formats.
#include "models/Brochures.h"

#include "platform/json/JsonCoding.h"

void json::Codable<Brochures::Language>::describe(json::Table<Brochures::Language>& t) {
    using L = Brochures::Language;
    t.required("id", &L::id);
    t.required("name", &L::name);
    t.required("code", &L::code);
    t.required("reference", &L::reference);
    t.required("position", &L::position);
    // Written as one word, without the underscore used in keys such as "type_id"; the spelling
    // must match the JSON exactly.
    t.required("ordertypes", &L::orderTypes);
}

// One key per element: [{"id": 2}, {"id": 5}] becomes two OrderType records with the ids 2 and 5.
void json::Codable<Brochures::Language::OrderType>::describe(json::Table<Brochures::Language::OrderType>& t) {
    t.required("id", &Brochures::Language::OrderType::id);
}

void json::Codable<Brochures::Drink>::describe(json::Table<Brochures::Drink>& t) {
    using D = Brochures::Drink;
    t.required("id", &D::id);
    t.required("name", &D::name);
    t.required("position", &D::position);
    t.optional("description", &D::description);
    // The key itself is required, so a drink without products is written with an empty list rather
    // than by leaving the key out.
    t.required("products", &D::products);
}

void json::Codable<Brochures::Drink::Product>::describe(json::Table<Brochures::Drink::Product>& t) {
    using P = Brochures::Drink::Product;
    t.required("id", &P::id);
    t.required("name", &P::name);
    t.required("position", &P::position);
    // Each price is optional on its own: a product may carry "price1" alone, and price2 then stays
    // empty instead of becoming 0.
    t.optional("price1", &P::price1);
    t.optional("price2", &P::price2);
    t.optional("description", &P::description);
}

void json::Codable<Brochures::Logo>::describe(json::Table<Brochures::Logo>& t) {
    using L = Brochures::Logo;
    t.required("id", &L::id);
    t.required("type_id", &L::typeId);
    t.required("brand_id", &L::brandId);
    // The name travels beside "brand_id" as a copy; nothing here compares it with the brand that
    // the number refers to.
    t.required("name", &L::brand);
    t.required("position", &L::position);
    t.required("image", &L::image);
}

void json::Codable<Brochures::BrandQr>::describe(json::Table<Brochures::BrandQr>& t) {
    using B = Brochures::BrandQr;
    t.required("id", &B::id);
    t.required("position", &B::position);
    t.required("name", &B::name);
    t.required("image", &B::image);
    // Required as well as "image": a QR support has to bring both pictures.
    t.required("image_taco", &B::imageTaco);
    t.required("brand_id", &B::brandId);
    t.required("application_father_id", &B::applicationFather);
}

namespace {

// Shared by the two display formats, which have no application_father_id; that is what sets this
// helper apart from the one for the brand classifications. A change here alters the JSON of both
// lists.
template <class Record>
void describeDisplayFormat(json::Table<Record>& t) {
    t.required("id", &Record::id);
    t.required("name", &Record::name);
    t.required("position", &Record::position);
}

}

void json::Codable<Brochures::MenuFormatVisualize>::describe(json::Table<Brochures::MenuFormatVisualize>& t) {
    // Record is deduced from t, so the drink and wine formats share the keys while their tables
    // remain separate types.
    describeDisplayFormat(t);
}

void json::Codable<Brochures::MenuWineFormatVisualize>::describe(json::Table<Brochures::MenuWineFormatVisualize>& t) {
    describeDisplayFormat(t);
}

// These two records are named here as well as being elements of the Brochures lists, so each can
// be coded as a value of its own.
JSON_INSTANTIATE(Brochures::BrandQr)
JSON_INSTANTIATE(Brochures::Drink)
