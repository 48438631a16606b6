/*
 * Checks URL parsing, path joining and the percent and form encoders, mostly through tables of
 * input and expected result. URL::parse gives an optional, empty for refused text, so the tests
 * assert it before they read components or append a path. Encoded text stays encoded in path and
 * query; lastPathComponent and percentDecode are where it is decoded.
 */
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

namespace {

TEST(URL, AcceptsOnlyAbsoluteAddressesWithoutSpaceOrControlCharacters)
{
    // A port may be empty, as in "example.com:/x", but not above 65535, which rules out 70000 and
    // 80800. The bytes of ñ, all above 0x7F, are accepted, while 0x7F and 0x1F are refused even
    // deep inside a longer text.
    const struct {
        std::string_view text;
        bool valid;
    } cases[] = {
        { "https://example.com/api/v1/login", true },
        { "HTTP://example.com", true },
        { "velko://login?login=ana&token=a%2Bb", true },
        { "mailto:someone@example.com", true },
        { "https://[::1]:8080/x", true },
        { "https://example.com:/x", true },
        { "", false },
        { "example.com/path", false },
        { "/relative/path", false },
        { "https:", false },
        { "1http://example.com", false },
        { "ht tp://example.com", false },
        { "https://example.com/a file.pdf", false },
        { "https://example.com/a\tb", false },
        { "https://example.com/\x7f", false },
        { " https://example.com", false },
        { "https://example.com:port/x", false },
        { "https://example.com:70000/x", false },
        // Long enough that the bytes are checked a word at a time, and ports that end the authority
        // at a query or a fragment.
        { "https://example.com/cañas-y-jarras/img.png", true },
        { "https://example.com/cañas\x7fy-jarras/img.png", false },
        { "https://example.com/cañas-y\x1fjarras/img.png", false },
        { "https://example.com:8080?a=1", true },
        { "https://example.com:80800?a=1", false },
        { "https://example.com:x#top", false },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(foundation::URL::parse(testCase.text).has_value(), testCase.valid) << testCase.text;
}

TEST(URL, Components)
{
    // The scheme comes back in lower case, and the colon in "user:pw" must not be taken for the
    // one before the port.
    const auto url = foundation::URL::parse("HTTPS://user:pw@api.example.com:8443/files/Men%C3%BA%20verano.pdf?a=1&b=%20#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "api.example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/files/Men%C3%BA%20verano.pdf");
    // Decoded, unlike path(): %C3%BA becomes ú and %20 a space.
    EXPECT_EQ(url->lastPathComponent(), "Menú verano.pdf");
    EXPECT_EQ(url->query(), "a=1&b=%20");

    const auto plain = foundation::URL::parse("https://example.com/docs/");
    ASSERT_TRUE(plain);
    // A port that is not written stays empty; the scheme's usual 443 is not filled in.
    EXPECT_FALSE(plain->port());
    EXPECT_FALSE(plain->query());
    // The slash at the end does not count as an empty last component.
    EXPECT_EQ(plain->lastPathComponent(), "docs");

    // Without "//" there is no host, and what lies between the colon and the "?" is the path, with
    // no leading slash.
    const auto scheme = foundation::URL::parse("velko:open?token=x");
    ASSERT_TRUE(scheme);
    EXPECT_EQ(scheme->host(), "");
    EXPECT_EQ(scheme->path(), "open");
    EXPECT_EQ(scheme->query(), "token=x");
}

TEST(URL, AppendingPathPutsExactlyOneSlashBetween)
{
    // Slashes are dropped on both sides of the joint, however many: "api//" and "//orders/12" give
    // "api/orders/12". An empty path adds nothing, not even a slash.
    const struct {
        std::string_view base;
        std::string_view path;
        std::string_view expected;
    } cases[] = {
        { "https://example.com/api", "login", "https://example.com/api/login" },
        { "https://example.com/api/", "/login", "https://example.com/api/login" },
        { "https://example.com/api//", "//orders/12", "https://example.com/api/orders/12" },
        { "https://example.com", "", "https://example.com" },
    };
    for (const auto& testCase : cases) {
        const auto base = foundation::URL::parse(testCase.base);
        ASSERT_TRUE(base);
        EXPECT_EQ(base->appendingPath(testCase.path).absoluteString(), testCase.expected);
    }
}

TEST(URL, PercentEncodingKeepsOnlyUnreservedCharacters)
{
    const struct {
        std::string_view text;
        std::string_view encoded;
    } cases[] = {
        { "AZaz09-._~", "AZaz09-._~" },
        { "a b+c", "a%20b%2Bc" },
        { "a&b=c/d?e#f%", "a%26b%3Dc%2Fd%3Fe%23f%25" },
        { "peña@bar.es", "pe%C3%B1a%40bar.es" },
        { "", "" },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(foundation::percentEncodeComponent(testCase.text), testCase.encoded) << testCase.text;
        // Decoding must give back the original text. Encoding goes byte by byte, so ñ, two bytes
        // in UTF-8, becomes %C3%B1.
        EXPECT_EQ(foundation::percentDecode(testCase.encoded), testCase.text) << testCase.encoded;
    }
    // A plus is kept as a plus, not read as a space, and hex digits may be lower case.
    EXPECT_EQ(foundation::percentDecode("a+b%2b"), "a+b+");
    // One broken escape voids the whole result: "abc%G1" does not yield "abc".
    for (std::string_view broken : { "%", "%4", "%zz", "abc%G1" })
        EXPECT_FALSE(foundation::percentDecode(broken)) << broken;
}

TEST(URL, FormEncodingKeepsTheOrderAndEncodesNamesAndValues)
{
    // Inside the password & and = are escaped, so the plain ones only separate pairs and names
    // from values. A space becomes %20, not a plus.
    EXPECT_EQ(foundation::formEncode({ { "username", "ana@bar.es" }, { "password", "p&ss=w rd" }, { "grant_type", "password" } }),
        "username=ana%40bar.es&password=p%26ss%3Dw%20rd&grant_type=password");
    EXPECT_EQ(foundation::formEncode({}), "");
}

}
