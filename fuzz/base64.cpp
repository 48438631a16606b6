// Base64 both ways: any bytes encode and decode back; a text that decodes is the one encoding of
// what it decodes to.
#include "FuzzSupport.h"
#include "platform/foundation/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzz::text(data, size);
    fuzz::require(foundation::base64Decode(foundation::base64Encode(input)) == input, "encoded bytes did not decode back");
    if (const auto decoded = foundation::base64Decode(input))
        fuzz::require(foundation::base64Encode(*decoded) == input, "a decodable text is not the encoding of its bytes");
    return 0;
}
