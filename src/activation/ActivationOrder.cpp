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

// The activation request as the server reads it, field by field:
//
// | field                                     | form          | why                                          |
// |-------------------------------------------|---------------|----------------------------------------------|
// | activation "activation_id", "date_event", "time_from", "time_to" | kept | the event: another date is another |
// |                                           |               | request                                      |
// | activation "comment", "favorite_steward", "local_information" | empty as none | blank fields say nothing |
// | activation "activation_relation_id"       | left out      | the server's number of the request this one  |
// |                                           |               | follows, set only from its answer            |
// | activation "items"                        | in one order  | the elements chosen: a set, each named by    |
// |                                           |               | its id; an empty list as none                |
// | activation "attributes"                   | in one order  | each names its attribute, in no meaningful   |
// |                                           |               | order; one with an empty value says nothing; |
// |                                           |               | an empty list as none                        |
// | customer "cod_pold", "name"               | the bar       | by the rule of identity: its code; without   |
// |                                           |               | one, its name as written (writtenBar)        |
// | customer "full_address"                   | kept          | where the event is                           |
// | customer's other texts                    | empty as none | blank fields say nothing                     |
// | the request's identity                    | left out      | the device's own, never sent                 |
ActivationOrder OrderContent<ActivationOrder>::canonical(ActivationOrder order)
{
    using namespace orderContent;
    Customer& customer = order.customer;
    const OrderedBar bar = writtenBar(
        {customer.norvatoCode ? std::optional(std::to_string(*customer.norvatoCode)) : std::nullopt, customer.name});
    customer.name = bar.name;
    noEmptyTexts({&customer.email, &customer.telephone, &customer.contact, &customer.postalCode, &customer.city});

    Info& info = order.activationInfo;
    noEmptyTexts({&info.comment, &info.favoriteSteward, &info.localInformation});
    info.otherActivationRelationIdentifier.reset();
    inOneOrder(info.itemList);
    noEmptyList(info.itemList);
    if (info.attributesList)
        std::erase_if(*info.attributesList, [](const Info::Attributes& attribute) { return attribute.value.empty(); });
    inOneOrder(info.attributesList);
    noEmptyList(info.attributesList);
    return order;
}

// The request only travels to the server.
template std::optional<std::string> json::encode<ActivationOrder>(const ActivationOrder&, json::Output);
