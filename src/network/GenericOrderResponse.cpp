/*
 * Maps the reply's JSON keys to the record's fields, both optional, so either may be missing.
 */
#include "network/GenericOrderResponse.h"

#include "platform/json/JsonCoding.h"

void json::Codable<GenericOrderResponse>::describe(json::Table<GenericOrderResponse>& table)
{
    table.optional("url", &GenericOrderResponse::PDFURL);
    table.optional("order_id", &GenericOrderResponse::orderIdentifier);
}

JSON_INSTANTIATE(GenericOrderResponse)
