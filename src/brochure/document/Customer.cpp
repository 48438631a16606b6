/*
 * Ties each field of the bar's record to its wire key in one table, used for a lone customer and
 * for a list of them.
 */
#include "brochure/document/Customer.h"

#include "platform/json/JsonCoding.h"

void json::Codable<Customer>::describe(json::Table<Customer>& t)
{
    t.optional("id", &Customer::id);
    // The one required key: a customer without it fails to decode, and so does the order holding
    // it, since a menu requires its customer.
    t.required("name", &Customer::name);
    // An absent text and an empty one stay distinct here; the comparison of orders is what treats
    // them alike.
    t.optional("email", &Customer::email);
    t.optional("telephone", &Customer::telephone);
    t.optional("contact", &Customer::contact);
    t.optional("local_phone", &Customer::localPhone);
    t.optional("url", &Customer::url);
    t.optional("facebook", &Customer::facebook);
    t.optional("twitter", &Customer::twitter);
    t.optional("instagram", &Customer::instagram);
    t.optional("free_text_1", &Customer::freeText1);
    t.optional("free_text_2", &Customer::freeText2);
    t.optional("free_text_3", &Customer::freeText3);
    t.optional("cod_pold", &Customer::pold);
    // The place keys are camel case on the wire.
    t.optional("placePostalCode", &Customer::placePostalCode);
    t.optional("placeLocality", &Customer::placeLocality);
    t.optional("placeLocalityId", &Customer::placeLocalityId);
    t.optional("placeProvinceId", &Customer::placeProvinceId);
    t.optional("placeProvinceName", &Customer::placeProvinceName);
    t.optional("image_logo", &Customer::imageLogo);
    t.optional("comment_image_logo", &Customer::commentImageLogo);
    t.optional("brands", &Customer::priorityBrandIdentifiers);
}

JSON_INSTANTIATE(Customer)
// The reply of the customer lookup by code.
JSON_INSTANTIATE(std::vector<Customer>)
