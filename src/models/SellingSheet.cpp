/*
 * Maps the selling-sheet catalogue's Spanish top-level keys to one set of text limits and a list
 * of styles, each described by its own table. Every key is required.
 */
#include "models/SellingSheet.h"

#include "platform/json/JsonCoding.h"

void json::Codable<SellingSheet>::describe(json::Table<SellingSheet>& t) {
    t.required("validaciones", &SellingSheet::validations);
    t.required("estilos", &SellingSheet::styles);
}

void json::Codable<SellingSheet::Validation>::describe(json::Table<SellingSheet::Validation>& t) {
    using V = SellingSheet::Validation;
    t.required("longitud_titulo", &V::titleLength);
    t.required("longitud_subtitulo", &V::subtitleLenth);
    t.required("longitud_free_text", &V::freeTextLength);
}

void json::Codable<SellingSheet::Style>::describe(json::Table<SellingSheet::Style>& t) {
    using S = SellingSheet::Style;
    t.required("id", &S::id);
    t.required("name", &S::name);
    t.required("position", &S::position);
    t.required("image", &S::image);
}

// Only the outer type is listed; its tables lead to Validation and Style.
JSON_INSTANTIATE(SellingSheet)
