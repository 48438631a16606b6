/*
 * Binds the JSON keys of the server's order list to C++ fields, one table per struct, so that
 * decoding an OrderList fills the summary and both order vectors. Plain fields are bound as
 * required and std::optional ones as optional, so a field's type and its binding must change
 * together. Only the outer type is instantiated at the end; its table leads to the others through
 * its members.
 */
#include "ordermanagement/OrderList.h"

#include "platform/json/JsonCoding.h"

void json::Codable<OrderList>::describe(json::Table<OrderList>& t)
{
    t.required("resumen", &OrderList::summary);
    // A missing list stays nullopt, which mergeOrderList reads as an empty one.
    t.optional("pedidos", &OrderList::orders);
    t.optional("pedidos_textil", &OrderList::textileOrders);
}

void json::Codable<OrderList::Summary>::describe(json::Table<OrderList::Summary>& t)
{
    using S = OrderList::Summary;
    t.optional("total", &S::total);
    t.optional("sin_confirmar", &S::noConfirm);
    t.optional("sin_completar", &S::noComplete);
}

// syncState has no key here or in the textile table: cloudRow sets it on the device.
void json::Codable<OrderList::Order>::describe(json::Table<OrderList::Order>& t)
{
    using O = OrderList::Order;
    t.required("id", &O::id);
    t.required("fecha", &O::date);
    t.required("can_demand_qr", &O::canDemandQr);
    t.optional("brand_qr_id", &O::brandQrId);
    t.optional("brand_qr_type", &O::brandQrType);
    t.required("tipo", &O::type);
    t.required("tipoId", &O::typeId);
    t.optional("pdv", &O::pdv);
    t.required("estado", &O::state);
    // Decides the order's place in the merge: `cloud` makes it a drafts row, any other state a
    // sent order.
    t.required("estadoId", &O::stateId);
    t.optional("nota", &O::note);
    t.optional("url", &O::url);
    t.optional("pendiente", &O::pending);
    t.optional("name_archive_tablet", &O::filename);
    t.required("token", &O::token);
}

void json::Codable<OrderList::OrderTextile>::describe(json::Table<OrderList::OrderTextile>& t)
{
    using O = OrderList::OrderTextile;
    t.required("id", &O::id);
    t.required("application_type_id", &O::applicationType);
    t.required("fecha", &O::date);
    t.required("token", &O::token);
    t.optional("order_copy_id", &O::sourceIdentifier);
    t.optional("pdv", &O::pdv);
    t.optional("pold", &O::pold);
    t.required("estado", &O::state);
    t.required("estadoId", &O::stateId);
    t.optional("nota", &O::note);
    t.optional("url", &O::url);
    t.optional("pendiente", &O::pending);
    t.optional("name_archive_tablet", &O::filename);
    t.required("typography_id", &O::typographyIdentifier);
}

JSON_INSTANTIATE(OrderList)
