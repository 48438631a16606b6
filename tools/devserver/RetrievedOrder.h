#pragma once
// What the fetch endpoints answer for an order the local server numbered: the document the device
// sent, in the shape of the download (the header in Spanish keys, each beer brand as a catalogue
// record carrying the order's formats, volumes and prices), so that editing or copying it gives back
// what was sent. Addresses the answer makes up are written under "{{BASE}}", for the server to fill.
#include <optional>
#include <string>

#include "platform/json/JsonCoding.h"

// `document` is the drink menu as the device sent it (its order document), `record` the order as
// the list shows it (number, date, state, establishment), `catalogue` the catalogue the server
// answers, whose products and product types complete the brands and formats.
std::string retrievedBrochureOrder(const json::Value& document, const json::Value& record, const std::optional<json::Value>& catalogue);

// The same for a textile order: its customer, text, typography, comment and lines.
std::string retrievedTextileOrder(const json::Value& document, const json::Value& record);
