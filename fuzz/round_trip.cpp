// The documents the application stores: whatever decodes is written and reads back the same. The
// first byte chooses the document.
#include "DecodeRoundTrip.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "models/ApplicationInformation.h"
#include "models/LoginResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input = fuzz::text(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        fuzz::decodeAndWriteBack<ApplicationInformation>(input);
        break;
    case 1:
        fuzz::decodeAndWriteBack<LoginResult>(input);
        break;
    default:
        fuzz::decodeAndWriteBack<SaveBrochuresOrder>(input);
        break;
    }
    return 0;
}
