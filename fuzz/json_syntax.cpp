// The reader that decodes documents against simdjson's own parser: both accept the same texts, but
// for integers too long for 64 bits, which the reader takes as decimals.
#include <cctype>
#include <string>

#include "FuzzSupport.h"
#include "platform/json/JsonCoding.h"

namespace {

struct AnyObject {}; // names no key: every member is checked and passed over

bool holdsLongInteger(std::string_view text)
{
    std::size_t run = 0;
    for (const char character : text) {
        run = std::isdigit(static_cast<unsigned char>(character)) ? run + 1 : 0;
        if (run >= 19)
            return true;
    }
    return false;
}

}

template <>
struct json::Codable<AnyObject> {
    static void describe(json::Table<AnyObject>&) {}
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzz::text(data, size);
    const auto decoded = json::decode<AnyObject>(input);
    const bool readerAccepts = decoded || !decoded.error().message.starts_with("malformed JSON");
    const auto parsed = json::Document::parse(input);
    if (parsed) {
        fuzz::require(readerAccepts, "the reader refuses a text the parser accepts");
        // What the parser reads is written back and read again unchanged.
        const std::string written = json::write(parsed->root(), json::Output::compact);
        const auto again = json::Document::parse(written);
        fuzz::require(again.ok(), "a written document does not parse");
        fuzz::require(json::write(again->root(), json::Output::compact) == written, "a document writes back differently");
    } else if (readerAccepts) {
        fuzz::require(holdsLongInteger(input), "the reader accepts a text the parser refuses");
    }
    return 0;
}
