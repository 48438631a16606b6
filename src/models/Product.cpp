/*
 * Binds the JSON keys of a product, its classification and its sale formats to struct members.
 * Each describe() fills a table that pairs a key with a member pointer. Keys marked optional go to
 * std::optional members, so an absent value stays distinct from 0 or an empty text. The product
 * table refers to the other two types, through one category and a list of formats.
 */
#include "models/Product.h"

#include "platform/json/JsonCoding.h"

void json::Codable<Product::Category>::describe(json::Table<Product::Category>& t) {
    using C = Product::Category;
    t.optional("category_label_all", &C::categoryLabelAll);
    t.optional("category_label", &C::categoryLabel);
    // The one required key of a category; both labels and the other identifiers may be missing.
    t.required("property_id", &C::propertyId);
    t.optional("segment_id", &C::segmentId);
    t.optional("typology_id", &C::typologyId);
    t.optional("sub_typology_id", &C::subTypologyId);
    t.optional("taste_id", &C::tasteId);
    t.optional("age_id", &C::ageId);
}

void json::Codable<Product::ProductFormat>::describe(json::Table<Product::ProductFormat>& t) {
    using F = Product::ProductFormat;
    t.required("id", &F::id);
    t.required("type_id", &F::typeId);
    t.required("factor_correction", &F::factorCorrection);
    t.required("icon", &F::icon);
    t.optional("image", &F::image);
    t.optional("image_thumb", &F::imageThumb);
    t.required("position", &F::position);
    // Key and member names differ here: show_order_sheet feeds showOnSellingSheet and show_order
    // feeds showOnBrochures. Both members are bool, so swapping them would still compile.
    t.required("show_order_sheet", &F::showOnSellingSheet);
    t.required("show_order", &F::showOnBrochures);
    t.required("is_highlightable", &F::isHighlightable);
    t.required("position_highlightable", &F::positionHighlightable);
    t.required("is_bottle", &F::isBottle);
    t.optional("bottles_box_image", &F::bottleBoxImage);
    t.required("price_minimal", &F::minimalPrice);
    t.optional("bottles_box", &F::bottlesPerBox);
    t.required("quantity_can_edit", &F::isVolumeEditable);
    t.optional("quantity_min", &F::minimumVolume);
    t.optional("quantity_max", &F::maximumVolume);
    // Separate from price_minimal, which is required: a format without this key keeps an empty
    // price, not 0.
    t.optional("price", &F::price);
}

// `description` is the application's own: it has no key.
void json::Codable<Product>::describe(json::Table<Product>& t) {
    t.required("id", &Product::id);
    t.required("application_father_id", &Product::applicationFather);
    t.required("name", &Product::name);
    t.required("name_sanitice", &Product::nameSanitice);
    t.required("position", &Product::position);
    t.required("with_logo", &Product::withLogo);
    t.optional("image", &Product::image);
    t.optional("amargor", &Product::bitterness);
    t.optional("maridaje", &Product::pairings);
    t.optional("maridaje_label", &Product::pairingsLabel);
    // A product may come without a category, but one that is present has to carry its property_id.
    t.optional("category", &Product::category);
    t.required("productlist", &Product::productList);
    t.required("is_main", &Product::isMain);
    t.required("is_secondary", &Product::isSecondary);
}

JSON_INSTANTIATE(Product::Category)
JSON_INSTANTIATE(Product::ProductFormat)
JSON_INSTANTIATE(Product)
