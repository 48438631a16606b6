#include "activation/ActivationOrder.h"

#include "platform/json/JsonCoding.h"

using Customer = ActivationOrder::CustomerActivation;
using Info = ActivationOrder::ActivationInfo;

void json::Codable<Customer>::describe(json::Table<Customer>& t)
{
    t.required("name", &Customer::name);
    t.optional("cod_pold", &Customer::norvatoCode);
    t.optional("email", &Customer::email);
    t.optional("telephone", &Customer::telephone);
    t.optional("contact", &Customer::contact);
    t.required("full_address", &Customer::fullAddress);
    t.optional("placePostalCode", &Customer::postalCode);
    t.optional("placeLocality", &Customer::city);
}

void json::Codable<Info::Item>::describe(json::Table<Info::Item>& t)
{
    t.required("id", &Info::Item::id);
}

void json::Codable<Info::Attributes>::describe(json::Table<Info::Attributes>& t)
{
    t.required("id", &Info::Attributes::id);
    t.required("value", &Info::Attributes::value);
}

void json::Codable<Info>::describe(json::Table<Info>& t)
{
    t.required("activation_id", &Info::activationId);
    t.required("date_event", &Info::dateEvent);
    t.required("time_from", &Info::hourFrom);
    t.required("time_to", &Info::hourTo);
    t.optional("comment", &Info::comment);
    t.optional("favorite_steward", &Info::favoriteSteward);
    t.optional("local_information", &Info::localInformation);
    t.optional("activation_relation_id", &Info::otherActivationRelationIdentifier);
    t.optional("items", &Info::itemList);
    t.optional("attributes", &Info::attributesList);
}

void json::Codable<ActivationOrder>::describe(json::Table<ActivationOrder>& t)
{
    t.required("customer", &ActivationOrder::customer);
    t.required("activation", &ActivationOrder::activationInfo);
}

// The request only travels to the server.
template std::optional<std::string> json::encode<ActivationOrder>(const ActivationOrder&, json::Output);
