/*
 * Maps the two test documents to JSON keys, routing one title through a coder that lets a test
 * step in during a read.
 */
#include "orders/store/StoreTestDocument.h"

#include "platform/json/JsonCoding.h"

void json::Codable<TestSheet>::describe(json::Table<TestSheet>& table)
{
    table.required("title", &TestSheet::title);
    table.optional("number", &TestSheet::number);
    table.optional("price", &TestSheet::price);
}

JSON_INSTANTIATE(TestSheet)

namespace {

struct HeldTitleCoder {
    static bool decode(const json::Value& value, std::string& out, json::Error& error)
    {
        // Called before `out` is filled; the check matters because calling an empty std::function
        // throws.
        if (HeldOrder::whileRead)
            HeldOrder::whileRead();
        return json::Coder<std::string>::decode(value, out, error);
    }
    // Writing skips the hook, so only reads can be held up.
    static void encode(json::Writer& writer, const std::string& in) { json::Coder<std::string>::encode(writer, in); }
};

}

void json::Codable<HeldOrder>::describe(json::Table<HeldOrder>& table)
{
    table.required("title", &HeldOrder::title, HeldTitleCoder {});
    table.optional("id", &HeldOrder::orderIdentifier);
}

JSON_INSTANTIATE(HeldOrder)
