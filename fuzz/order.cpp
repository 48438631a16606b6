// A stored brochure order, as the drafts and the outbox hold it.
#include "FuzzSupport.h"
#include "brochure/document/SaveBrochuresOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto decoded = json::decode<SaveBrochuresOrder>(fuzz::text(data, size));
    (void)decoded;
    return 0;
}
