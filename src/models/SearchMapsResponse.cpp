/*
 * Maps the address search reply to its structs: the outer table holds one list, and each element
 * is read through the Address table.
 */
#include "models/SearchMapsResponse.h"

#include "platform/json/JsonCoding.h"

void json::Codable<SearchMapsResponse>::describe(json::Table<SearchMapsResponse>& t) {
    t.required("addresses", &SearchMapsResponse::addresses);
}

void json::Codable<SearchMapsResponse::Address>::describe(json::Table<SearchMapsResponse::Address>& t) {
    using A = SearchMapsResponse::Address;
    // Only the full address and the two coordinates are required; the separate parts may each be
    // missing.
    t.required("full_address", &A::fullAddress);
    t.optional("number", &A::number);
    t.optional("address", &A::address);
    t.optional("city", &A::city);
    t.optional("province", &A::province);
    t.optional("comunidad_autonoma", &A::region);
    t.optional("country_code", &A::countryCode);
    t.optional("country", &A::country);
    t.optional("zip", &A::zip);
    t.required("latitude", &A::latitude);
    t.required("longitude", &A::longitude);
}

JSON_INSTANTIATE(SearchMapsResponse)
