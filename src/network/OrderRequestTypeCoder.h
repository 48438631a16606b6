#pragma once
// How the stored order documents read "save": the request type's integer, or, from older files, a
// Boolean (true: print, false: preview). Written as the integer. For the key tables of the
// documents: `table.required("save", &Order::save, OrderRequestTypeCoder {})`.
#include "network/NetworkManager.h"

namespace json {
class Value;
class Writer;
struct Error;
}

struct OrderRequestTypeCoder {
    static bool decode(const json::Value& value, NetworkManager::OrderRequestType& out, json::Error& error);
    static void encode(json::Writer& writer, NetworkManager::OrderRequestType in);
};
