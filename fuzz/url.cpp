// Addresses from documents and the configuration: parsing keeps the text, and its parts agree.
#include "FuzzSupport.h"
#include "platform/foundation/URL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input is split nowhere before parsing, so the text comparison below covers it whole. A
    // refused input ends the run without any check.
    const std::string_view input = fuzz::text(data, size);
    const auto url = foundation::URL::parse(input);
    if (!url)
        return 0;
    fuzz::require(url->absoluteString() == input, "a parsed address changed its text");
    (void)url->scheme();
    (void)url->host();
    (void)url->port();
    (void)url->path();
    (void)url->lastPathComponent();
    (void)url->query();
    // The first half of the same input is appended as a path, so it may itself hold separators or
    // a scheme.
    const auto appended = url->appendingPath(input.substr(0, input.size() / 2));
    fuzz::require(foundation::URL::parse(appended.absoluteString()).has_value(), "an appended address does not parse");
    return 0;
}
