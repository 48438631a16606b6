#pragma once
// Plain downloads (fonts, images): a GET with no adapter, no retrier, no headers of the
// application's own and every status accepted; the completion runs on the main queue.
#include "platform/net/Session.h"

#include <filesystem>
#include <string>

namespace net {

// The body arrives in the response.
Task download(std::string url, Completion completion);
// The body goes to a temporary file beside `destination` and replaces it only when the
// status is 2xx and the whole body arrived; otherwise `destination` is left as it was.
// The response's body is empty.
Task downloadToFile(std::string url, std::filesystem::path destination, Completion completion);

}
