/*
 * Reads the request type as an integer first and as a Boolean second, and leaves writing to the
 * enum's own coder.
 */
#include "network/OrderRequestTypeCoder.h"

#include "platform/json/JsonCoding.h"

bool OrderRequestTypeCoder::decode(const json::Value& value, NetworkManager::OrderRequestType& out, json::Error& error)
{
    // An integer that fromRaw does not know is not refused here: it falls through to the Boolean
    // test and then to the error.
    if (const auto raw = value.asInt64()) {
        if (auto type = json::EnumTraits<NetworkManager::OrderRequestType>::fromRaw(*raw)) {
            out = *type;
            return true;
        }
    }
    if (const auto flag = value.asBool()) {
        out = *flag ? NetworkManager::OrderRequestType::sendToPrint : NetworkManager::OrderRequestType::sendPreview;
        return true;
    }
    return json::detail::fail(error, "expected 1, 2, 3 or a Boolean");
}

void OrderRequestTypeCoder::encode(json::Writer& writer, NetworkManager::OrderRequestType in)
{
    json::Coder<NetworkManager::OrderRequestType>::encode(writer, in);
}
