// Percent coding of query and form components: encoded text decodes back, and decoding never reads
// past a broken escape.
#include "FuzzSupport.h"
#include "platform/foundation/URL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzz::text(data, size);
    const std::string encoded = foundation::percentEncodeComponent(input);
    fuzz::require(foundation::percentDecode(encoded) == input, "an encoded component did not decode back");
    (void)foundation::percentDecode(input);
    const std::string half(input.substr(0, size / 2));
    const std::string rest(input.substr(size / 2));
    (void)foundation::formEncode({ { half, rest }, { rest, half } });
    return 0;
}
