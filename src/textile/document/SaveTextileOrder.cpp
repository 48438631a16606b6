#include "textile/document/SaveTextileOrder.h"

#include <limits>

#include "network/OrderRequestTypeCoder.h"
#include "platform/json/JsonCoding.h"

namespace {

// Units travel as JSON integers: none is negative, and none is larger than a signed 64-bit value.
struct QuantityCoder {
    static bool decode(const json::Value& value, std::uint64_t& out, json::Error& error)
    {
        const auto number = value.asInt64();
        if (!number)
            return json::detail::fail(error, "expected an integer");
        if (*number < 0)
            return json::detail::fail(error, "expected a quantity of 0 or more");
        out = static_cast<std::uint64_t>(*number);
        return true;
    }
    static void encode(json::Writer& writer, std::uint64_t in)
    {
        if (in > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            writer.markFailed();
            return;
        }
        writer.integer(static_cast<std::int64_t>(in));
    }
};

}

void json::Codable<SaveTextileOrder>::describe(json::Table<SaveTextileOrder>& t)
{
    t.required("save", &SaveTextileOrder::save, OrderRequestTypeCoder {});
    t.required("order", &SaveTextileOrder::orderInformation);
    t.optional("customer", &SaveTextileOrder::customer);
    t.optional("name_archive_tablet", &SaveTextileOrder::filename);
    t.optional("id", &SaveTextileOrder::orderIdentifier);
    t.optional("device", &SaveTextileOrder::deviceOnly);
}

void json::Codable<SaveTextileOrder::Order>::describe(json::Table<SaveTextileOrder::Order>& t)
{
    using O = SaveTextileOrder::Order;
    t.required("message", &O::message);
    t.required("application_type_id", &O::applicationType);
    t.optional("typography_id", &O::typographyId);
    t.optional("orderComment", &O::orderComment);
    t.required("lines", &O::orderLines);
}

void json::Codable<SaveTextileOrder::Order::OrderLine>::describe(json::Table<SaveTextileOrder::Order::OrderLine>& t)
{
    using L = SaveTextileOrder::Order::OrderLine;
    t.required("textil_id", &L::textileId);
    t.required("quantity", &L::quantity, QuantityCoder {});
}

void json::Codable<SaveTextileOrder::Customer>::describe(json::Table<SaveTextileOrder::Customer>& t)
{
    using C = SaveTextileOrder::Customer;
    t.optional("id", &C::id);
    t.optional("name", &C::name);
    t.optional("contact", &C::contactName);
    t.optional("email", &C::email);
    t.optional("telephone", &C::telephone);
    t.optional("pold", &C::pold);
    t.optional("placePostalCode", &C::placePostalCode);
    t.optional("placeLocality", &C::placeLocality);
    t.optional("placeLocalityId", &C::placeLocalityId);
    t.optional("placeProvinceId", &C::placeProvinceId);
    t.optional("placeProvinceName", &C::placeProvinceName);
}

JSON_INSTANTIATE(SaveTextileOrder)

OrderedBar orderedBarOf(const SaveTextileOrder::Customer& customer)
{
    return {customer.pold, customer.name.value_or(std::string())};
}

OrderedBar orderedBarOf(const SaveTextileOrder& order)
{
    return order.customer ? orderedBarOf(*order.customer) : OrderedBar{};
}

// The textile order as the server reads it, field by field:
//
// | field                                   | form          | why                                              |
// |-----------------------------------------|---------------|--------------------------------------------------|
// | "save"                                  | left out      | what the request asks (print, preview, keep)     |
// | "id", "name_archive_tablet"             | left out      | the server's number; the file's name             |
// | "device"                                | left out      | the device's identity of the order, never sent   |
// | order "message", "application_type_id", "typography_id" | kept | the text printed, the module, its typography |
// | order "orderComment"                    | empty as none | a blank comment says nothing                     |
// | order "lines"                           | in one order  | one article in one size each, named by its       |
// |                                         |               | "textil_id": the cart's sequence (colours in the |
// |                                         |               | order they were added) means nothing             |
// | customer "pold", "name"                 | the bar       | by the rule of identity: its code; without one,  |
// |                                         |               | its name as written (writtenBar)                 |
// | customer "id", "placeLocalityId", "placeProvinceId" | left out | set only by a look-up of the code, from   |
// |                                         |               | the server's own record of the bar               |
// | customer's other texts                  | empty as none | a blank field of the form is saved as empty      |
// | "customer" with nothing left            | none          | what an order without a customer is sent with    |
SaveTextileOrder OrderContent<SaveTextileOrder>::canonical(SaveTextileOrder order)
{
    using namespace orderContent;
    order.save = NetworkManager::OrderRequestType::sendToPrint;
    order.filename.reset();
    order.orderIdentifier.reset();
    order.deviceOnly.reset();
    order.syncState.reset();
    noEmptyText(order.orderInformation.orderComment);
    inOneOrder(order.orderInformation.orderLines);
    if (order.customer) {
        SaveTextileOrder::Customer& customer = *order.customer;
        const OrderedBar bar = writtenBar(orderedBarOf(customer));
        customer.pold = bar.pold;
        customer.name = textOrNone(bar.name);
        customer.id.reset();
        customer.placeLocalityId.reset();
        customer.placeProvinceId.reset();
        noEmptyTexts({&customer.contactName, &customer.email, &customer.telephone, &customer.placePostalCode,
            &customer.placeLocality, &customer.placeProvinceName});
        if (customer == SaveTextileOrder::Customer{})
            order.customer.reset();
    }
    return order;
}

std::optional<OrderKind> orderKindOf(const SaveTextileOrder& order)
{
    return "textile:" + std::to_string(rawValue(order.orderInformation.applicationType));
}
