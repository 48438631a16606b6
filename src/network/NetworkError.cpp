#include "network/NetworkError.h"

std::string describe(const NetworkError& error)
{
    if (const auto* server = std::get_if<ServerResponseError>(&error))
        return "the server needs a newer version of the application: " + server->updateNeededWithLink.updateLink.absoluteString();
    const auto& request = std::get<RequestError>(error);
    switch (request.kind) {
    case RequestError::Kind::status:
        return "status code " + std::to_string(request.code);
    case RequestError::Kind::transport:
        return "transport error " + std::to_string(request.code) + ": " + request.description;
    case RequestError::Kind::decoding:
        return "reply does not decode: " + request.description;
    case RequestError::Kind::encoding:
        return "request body cannot be formed: " + request.description;
    }
    return request.description;
}
