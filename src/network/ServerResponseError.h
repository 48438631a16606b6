#pragma once
// The one error the application itself makes of a server reply: the server no longer accepts
// this version and says where the new one is.
#include <string>

#include "platform/foundation/URL.h"

struct ServerResponseError {
    struct UpdateNeededWithLink {
        std::string errorMessage;
        foundation::URL updateLink;
    };

    // The single case.
    UpdateNeededWithLink updateNeededWithLink;
};
