#include "promotion/PromotionOrder.h"

#include "platform/json/JsonCoding.h"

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
