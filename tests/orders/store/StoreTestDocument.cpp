#include "orders/store/StoreTestDocument.h"

#include "platform/json/JsonCoding.h"

void json::Codable<TestSheet>::describe(json::Table<TestSheet>& table)
{
    table.required("title", &TestSheet::title);
    table.optional("number", &TestSheet::number);
    table.optional("price", &TestSheet::price);
}

JSON_INSTANTIATE(TestSheet)
