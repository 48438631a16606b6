// The login answer, read from the server and from its stored copy.
#include "FuzzSupport.h"
#include "models/LoginResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto decoded = json::decode<LoginResult>(fuzz::text(data, size));
    (void)decoded;
    return 0;
}
