/*
 * Sorts and words the failures of server calls. The variant is first asked which of its two types
 * it holds, and a RequestError is then judged by its kind, with the code or the requestLeft mark
 * deciding inside a kind. Callers learn from this whether a send may have taken effect and whether
 * waiting for the network makes sense.
 */
#include "network/NetworkError.h"

std::string describe(const NetworkError& error)
{
    if (const auto* server = std::get_if<ServerResponseError>(&error))
        return "the server needs a newer version of the application: " + server->updateNeededWithLink.updateLink.absoluteString();
    const auto& request = std::get<RequestError>(error);
    // No default case, so a compiler with the usual warning on points here when a kind is added.
    switch (request.kind) {
    case RequestError::Kind::status:
        return "status code " + std::to_string(request.code);
    case RequestError::Kind::transport:
        return "transport error " + std::to_string(request.code) + ": " + request.description;
    case RequestError::Kind::decoding:
        return "reply does not decode: " + request.description;
    case RequestError::Kind::encoding:
        return "request body cannot be formed: " + request.description;
    case RequestError::Kind::refused:
        return "the server refused the request with status 200";
    }
    return request.description;
}

std::vector<std::string> flattened(const FieldMessages& fields)
{
    // The map sorts by field name: {"b": ["x"], "a": ["y", "z"]} gives y, z, x.
    std::vector<std::string> messages;
    for (const auto& [field, texts] : fields)
        messages.insert(messages.end(), texts.begin(), texts.end());
    return messages;
}

RequestError refusalError()
{
    return RequestError{RequestError::Kind::refused, 200, "No se ha podido completar la operación."};
}

bool isRefusal(const NetworkError& error)
{
    const auto* request = std::get_if<RequestError>(&error);
    return request && request->kind == RequestError::Kind::refused;
}

SendOutcome sendOutcome(const NetworkError& error)
{
    // The server's demand for a newer version is no RequestError; it is an answer, so it counts as
    // answered.
    const auto* request = std::get_if<RequestError>(&error);
    if (!request)
        return SendOutcome::answered;
    switch (request->kind) {
    case RequestError::Kind::status:
        // A gateway's 502 or 504 says only that the server behind it did not answer in time.
        return request->code == 502 || request->code == 504 ? SendOutcome::unanswered : SendOutcome::answered;
    case RequestError::Kind::refused:
        return SendOutcome::answered;
    case RequestError::Kind::encoding:
        return SendOutcome::notSent;
    case RequestError::Kind::decoding:
        // A 200 whose body makes no sense: whether the server did it is not known.
        return SendOutcome::unanswered;
    case RequestError::Kind::transport:
        return request->requestLeft ? SendOutcome::unanswered : SendOutcome::notSent;
    }
    return SendOutcome::unanswered;
}

bool foundNoWayToTheServer(const NetworkError& error)
{
    const auto* request = std::get_if<RequestError>(&error);
    // A request whose body could not be formed is left out, though it was not sent either: a
    // network coming back would not help it.
    return request && request->kind == RequestError::Kind::transport && !request->requestLeft;
}
