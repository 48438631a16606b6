// The catalogue as the server sends it and as it is stored.
#include "FuzzSupport.h"
#include "models/ApplicationInformation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto decoded = json::decode<ApplicationInformation>(fuzz::text(data, size));
    (void)decoded;
    return 0;
}
