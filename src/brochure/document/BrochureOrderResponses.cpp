/*
 * Decodes the server's replies in two steps: a private record, whose table names the wire keys, is
 * filled first and then moved field by field into the public response. The detour lets addresses
 * pass through a coder that cannot fail, while the numbers keep the ordinary decoding.
 */
#include "brochure/document/BrochureOrderResponses.h"

#include "platform/json/JsonCoding.h"

namespace {

// An address field as the server sends it: anything that is not an absolute address is none.
struct LooseAddress {
    std::optional<foundation::URL> url;
};

struct LooseAddressCoder {
    // Returns true whatever it is given, so a bad address cannot fail the reply around it:
    // {"url_pdf": 5, "order_id": 12} still yields order 12, with no preview address.
    static bool decode(const json::Value& value, LooseAddress& out, json::Error&)
    {
        // Cleared first, so that an address already in the record cannot outlive a value that
        // yields none.
        out.url.reset();
        if (const auto text = value.asString())
            out.url = foundation::URL::parse(*text);
        return true;
    }
    static void encode(json::Writer& writer, const LooseAddress& in)
    {
        if (in.url)
            writer.string(in.url->absoluteString());
        else
            writer.null();
    }
};

struct IncomingOrderReply {
    std::optional<LooseAddress> urlPDF;
    std::optional<LooseAddress> urlOrder;
    std::optional<std::int64_t> orderId;
    std::optional<std::int64_t> customerId;
};

struct IncomingActivationReply {
    std::optional<LooseAddress> urlOrder;
    std::optional<std::int64_t> orderId;
    std::optional<std::int64_t> quota;
    std::optional<std::int64_t> numberMade;
};

// Flattens two layers of optional: a key left out and a key without a usable address both end as
// no address. The URL is moved out, so each field is to be read once.
std::optional<foundation::URL> address(std::optional<LooseAddress>& field)
{
    return field ? std::move(field->url) : std::nullopt;
}

}

template <> struct json::Codable<IncomingOrderReply> {
    static void describe(json::Table<IncomingOrderReply>& t)
    {
        t.optional("url_pdf", &IncomingOrderReply::urlPDF, LooseAddressCoder {});
        t.optional("url_order", &IncomingOrderReply::urlOrder, LooseAddressCoder {});
        t.optional("order_id", &IncomingOrderReply::orderId);
        t.optional("customer_id", &IncomingOrderReply::customerId);
    }
};

template <> struct json::Codable<IncomingActivationReply> {
    static void describe(json::Table<IncomingActivationReply>& t)
    {
        t.optional("url", &IncomingActivationReply::urlOrder, LooseAddressCoder {});
        t.optional("order_id", &IncomingActivationReply::orderId);
        t.optional("quota", &IncomingActivationReply::quota);
        t.optional("number_made", &IncomingActivationReply::numberMade);
    }
};

bool json::Coder<SaveBrochuresOrderResponse>::decode(const json::Value& value, SaveBrochuresOrderResponse& out, json::Error& error)
{
    IncomingOrderReply reply;
    // On failure this returns before anything is written, so the caller's response stays as it
    // was.
    if (!json::detail::decodeRecord(value, reply, error))
        return false;
    out.urlPDF = address(reply.urlPDF);
    out.urlOrder = address(reply.urlOrder);
    out.orderId = reply.orderId;
    out.customerId = reply.customerId;
    return true;
}

bool json::Coder<SaveBrochuresOrderActivationResponse>::decode(const json::Value& value,
    SaveBrochuresOrderActivationResponse& out, json::Error& error)
{
    IncomingActivationReply reply;
    if (!json::detail::decodeRecord(value, reply, error))
        return false;
    out.urlOrder = address(reply.urlOrder);
    out.orderId = reply.orderId;
    out.quota = reply.quota;
    out.numberMade = reply.numberMade;
    return true;
}

// Instantiated here so that code seeing only the declaration of decode can link. Only decode is
// named, since the coders of these two types have no encode.
template json::Result<SaveBrochuresOrderResponse> json::decode<SaveBrochuresOrderResponse>(std::string_view);
template json::Result<SaveBrochuresOrderActivationResponse> json::decode<SaveBrochuresOrderActivationResponse>(std::string_view);
