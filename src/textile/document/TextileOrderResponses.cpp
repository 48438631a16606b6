/*
 * Decodes the server's two answers about textile orders by field tables, and turns a stored order
 * into the document form that can be edited. The customer comes beside the order, not inside it,
 * so makeSaveTextileOrder joins the two. Customer and order lines are read by SaveTextileOrder's
 * own tables: a key changed there changes what is read here.
 */
#include "textile/document/TextileOrderResponses.h"

#include "platform/json/JsonCoding.h"

SaveTextileOrder RetrieveTextileOrderResponse::makeSaveTextileOrder() const
{
    const Order& order = orderInformation;
    // deviceOnly and syncState are not filled below and stay empty.
    SaveTextileOrder document;
    document.save = NetworkManager::OrderRequestType::sendToPrint;
    // The document's message is not optional, so an absent one and an empty one both become "".
    document.orderInformation.message = order.message.value_or("");
    document.orderInformation.applicationType = order.applicationType;
    document.orderInformation.typographyId = order.typographyId;
    document.orderInformation.orderComment = order.orderComment;
    // Lines whose article the catalogue lacks stay: the draft decides what to do with them.
    document.orderInformation.orderLines = order.orderLineList;
    document.customer = customerInformation;
    document.filename = order.filename;
    document.orderIdentifier = order.id;
    return document;
}

void json::Codable<SaveTextileOrderResponse>::describe(json::Table<SaveTextileOrderResponse>& t)
{
    // With all three optional, an empty object decodes too; a caller has to check each field
    // before using it.
    t.optional("url_pdf", &SaveTextileOrderResponse::urlPDF);
    t.optional("url_order", &SaveTextileOrderResponse::urlOrder);
    t.optional("order_id", &SaveTextileOrderResponse::orderId);
}

void json::Codable<RetrieveTextileOrderResponse>::describe(json::Table<RetrieveTextileOrderResponse>& t)
{
    using R = RetrieveTextileOrderResponse;
    t.required("code", &R::code);
    t.required("msg", &R::errorMessage);
    t.optional("customer", &R::customerInformation);
    // Required: an answer with just a code and a message fails to decode instead of giving an
    // empty order.
    t.required("order", &R::orderInformation);
}

void json::Codable<RetrieveTextileOrderResponse::Order>::describe(json::Table<RetrieveTextileOrderResponse::Order>& t)
{
    using O = RetrieveTextileOrderResponse::Order;
    t.required("id", &O::id);
    t.required("application_type_id", &O::applicationType);
    t.required("token", &O::token);
    t.optional("order_copy_id", &O::sourceIdentifier);
    t.required("fecha", &O::date);
    t.optional("pdv", &O::pdv);
    t.required("estadoId", &O::stateIdentifier);
    t.required("estado", &O::state);
    // The same text is "orderComment" in the document form.
    t.optional("nota", &O::orderComment);
    t.optional("url", &O::url);
    t.required("pendiente", &O::pending);
    t.optional("name_archive_tablet", &O::filename);
    t.optional("typography_id", &O::typographyId);
    t.optional("message", &O::message);
    t.required("lines", &O::orderLineList);
}

JSON_INSTANTIATE(SaveTextileOrderResponse)
JSON_INSTANTIATE(RetrieveTextileOrderResponse)
