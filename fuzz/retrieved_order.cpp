// A brochure order fetched from the server for editing or copying.
#include "FuzzSupport.h"
#include "brochure/RetrieveBrochureOrderListResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto decoded = json::decode<RetrieveBrochureOrderListResponse>(fuzz::text(data, size));
    (void)decoded;
    return 0;
}
