#pragma once
// What a failed server call reports: the HTTP layer's own error, or the server's refusal of this
// version of the application.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "network/ServerResponseError.h"

struct RequestError {
    enum class Kind {
        status,    // any status but 200; `code` is the HTTP status
        transport, // no usable reply; `code` is the platform's code (-1001 timed out)
        decoding,  // a 200 reply that does not decode into the reply type
        encoding,  // the request body could not be formed
        refused,   // a 200 reply that carries "errors": the server did not do what was asked
    };

    Kind kind = Kind::transport;
    std::int64_t code = 0;
    std::string description;
    // For a transport failure: the request had begun to leave the device.
    bool requestLeft = false;
};

using NetworkError = std::variant<RequestError, ServerResponseError>;

// A short English description for logs; never holds a body or a token.
std::string describe(const NetworkError& error);

// The texts shown to the user: a list (possibly empty), or no list at all.
using ServerMessages = std::optional<std::vector<std::string>>;

// The server's messages by field, as "errors" carries them.
using FieldMessages = std::map<std::string, std::vector<std::string>>;
// Every field's messages, field by field, each field's in their order.
std::vector<std::string> flattened(const FieldMessages& fields);

// How a send ended for what it carried: the server answered (done, or refused), the request never
// left the device, or it left and no answer came back (a time-out, a lost connection, a gateway's
// 502 or 504, a reply that could not be read), so the server may have done it.
enum class SendOutcome { answered, notSent, unanswered };
SendOutcome sendOutcome(const NetworkError& error);
// The request never left for want of a way to the server (no network, no route, a refused
// connection): what waits for the network may wait for it.
bool foundNoWayToTheServer(const NetworkError& error);

// The status by which the server refuses the session a request went with: its token, or a login's
// password.
constexpr bool refusesTheSession(std::int64_t statusCode)
{
    return statusCode == 401;
}

// What a reply that carries "errors" reports, with the flattened messages; its description is
// what the user reads when the server named no field.
RequestError refusalError();
bool isRefusal(const NetworkError& error);

template <class Reply>
using SuccessCompletion = std::function<void(const Reply&)>;
using FailureCompletion = std::function<void(const NetworkError&, const ServerMessages&)>;
