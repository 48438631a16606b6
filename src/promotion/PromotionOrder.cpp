#include "promotion/PromotionOrder.h"

#include "models/OrderKey.h"
#include "platform/json/JsonCoding.h"
#include "platform/text/Text.h"

void json::Codable<PromotionOrder>::describe(json::Table<PromotionOrder>& t)
{
    using O = PromotionOrder;
    t.required("save", &O::save);
    t.required("promotion_id", &O::promotionId);
    t.optional("image_logo", &O::imageLogo);
    t.required("emails", &O::emails);
    t.required("supports", &O::supports);
    t.required("attributes", &O::attributes);
    t.required("customer", &O::customer);
    t.optional("date_from", &O::dateFrom);
    t.optional("date_to", &O::dateTo);
    t.required("show_menu", &O::showMenu);
    t.required("show_promotion_day_1", &O::showPromotionDay1);
    t.required("show_promotion_day_2", &O::showPromotionDay2);
    t.required("show_promotion_day_3", &O::showPromotionDay3);
    t.required("show_promotion_day_4", &O::showPromotionDay4);
    t.required("show_promotion_day_5", &O::showPromotionDay5);
    t.required("show_promotion_day_6", &O::showPromotionDay6);
    t.required("show_promotion_day_7", &O::showPromotionDay7);
    t.optional("comment", &O::comment);
}

void json::Codable<PromotionOrder::Email>::describe(json::Table<PromotionOrder::Email>& t)
{
    t.required("email", &PromotionOrder::Email::email);
}

void json::Codable<PromotionOrder::Support>::describe(json::Table<PromotionOrder::Support>& t)
{
    t.required("id", &PromotionOrder::Support::id);
    t.required("language_id", &PromotionOrder::Support::languageId);
}

void json::Codable<PromotionOrder::Attribute>::describe(json::Table<PromotionOrder::Attribute>& t)
{
    t.required("id", &PromotionOrder::Attribute::id);
    t.required("value", &PromotionOrder::Attribute::value);
}

void json::Codable<PromotionOrder::Customer>::describe(json::Table<PromotionOrder::Customer>& t)
{
    t.optional("id", &PromotionOrder::Customer::id);
    t.optional("cod_pold", &PromotionOrder::Customer::codPold);
    t.optional("name", &PromotionOrder::Customer::name);
}

JSON_INSTANTIATE(PromotionOrder)

namespace {

// The address with its domain, the part after the last "@", in small letters.
std::string withDomainFolded(const std::string& address)
{
    const std::size_t at = address.rfind('@');
    return at == std::string::npos ? address : address.substr(0, at + 1) + text::lowercased(address.substr(at + 1));
}

}

// The poster order as the server reads it, field by field:
//
// | field                                | form          | why                                               |
// |--------------------------------------|---------------|---------------------------------------------------|
// | "save"                               | left out      | print or preview: what the request asks           |
// | "promotion_id", "show_menu", the seven "show_promotion_day_N" | kept | the poster and when it shows       |
// | "image_logo"                         | empty as none | a print without a logo sends an empty text        |
// | "emails"                             | in one order  | who gets the result: a set of addresses; an empty |
// |                                      |               | address names nobody; a domain names its mail     |
// |                                      |               | server whatever its case (the mailbox before it   |
// |                                      |               | is read as written)                               |
// | "supports"                           | in one order  | the formats switched on: their order means        |
// |                                      |               | nothing to the server                             |
// | "attributes"                         | in one order  | each names its attribute, in no meaningful order; |
// |                                      |               | one with an empty value says nothing              |
// | customer "cod_pold", "name"          | the bar       | by the rule of identity: its code; without one,   |
// |                                      |               | its name as written (writtenBar)                  |
// | customer "id"                        | left out      | set only by a look-up of the code, and dropped    |
// |                                      |               | when the code is edited: the code says which bar  |
// | "date_from", "date_to", "comment"    | empty as none | an empty field is sent as an empty text           |
PromotionOrder OrderContent<PromotionOrder>::canonical(PromotionOrder order)
{
    using namespace orderContent;
    order.save = false;
    noEmptyTexts({&order.imageLogo, &order.dateFrom, &order.dateTo, &order.comment});
    std::erase_if(order.emails, [](const PromotionOrder::Email& email) { return email.email.empty(); });
    for (PromotionOrder::Email& email : order.emails)
        email.email = withDomainFolded(email.email);
    inOneOrder(order.emails);
    inOneOrder(order.supports);
    std::erase_if(order.attributes, [](const PromotionOrder::Attribute& attribute) { return attribute.value.empty(); });
    inOneOrder(order.attributes);
    const OrderedBar bar = writtenBar({order.customer.codPold, order.customer.name.value_or(std::string())});
    order.customer = {std::nullopt, bar.pold, textOrNone(bar.name)};
    return order;
}
