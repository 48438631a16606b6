/*
 * Maps the JSON keys to the fields for decoding: the table, its columns and its rows must be
 * present, while the two names may be missing.
 */
#include "brochure/prices/PriceRecommendationResponse.h"

#include "platform/json/JsonCoding.h"

void json::Codable<PriceRecommendationResponse>::describe(json::Table<PriceRecommendationResponse>& t)
{
    using R = PriceRecommendationResponse;
    t.required("tabla", &R::table);
    t.required("columnas", &R::columns);
    t.required("filas", &R::files);
    t.optional("brand_name", &R::brandName);
    t.optional("product_name", &R::productName);
}

JSON_INSTANTIATE(PriceRecommendationResponse)
