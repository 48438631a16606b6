/*
 * Checks Base64 in both directions, its refusal of text that is not in exact form, and the shape
 * and uniqueness of generated UUID strings.
 */
#include "platform/foundation/Base64.h"
#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(Base64, EncodesWithPaddingAndDecodesBack)
{
    // One byte beyond a multiple of three gives two padding signs, two bytes give one. The last
    // row needs both + and /, and its explicit length keeps the NUL byte.
    const struct {
        std::string_view bytes;
        std::string_view text;
    } cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { std::string_view("\xfb\xff\x00", 3), "+/8A" },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(foundation::base64Encode(testCase.bytes), testCase.text);
        EXPECT_EQ(foundation::base64Decode(testCase.text), testCase.bytes) << testCase.text;
    }
}

TEST(Base64, DecodingIsStrict)
{
    // The last two have correct padding but stray bits: h is 100001 in binary, and its last four
    // bits belong to no byte, so they must be zero.
    for (std::string_view text : { "Zg", "Zg=", "Zm9", "Zm9v\n", "Zm9v YmFy", "Zm9-", "Zm_v", "=Zm9", "Zg==Zm9v", "Z===",
             "Zm=v", "Zm9vYmFy=", "Zh==", "Zm9=" })
        EXPECT_FALSE(foundation::base64Decode(text)) << text;
}

TEST(UUID, RandomVersionFourInUpperCase)
{
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int index = 0; index < 100; ++index) {
        const std::string uuid = foundation::makeUUIDString();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}
