/*
 * Checks how a reference to a downloadable picture is read from JSON, written back and compared.
 * Decoding must either fill the three fields or fail with a message that locates the bad entry,
 * and equality and hashing must agree so that references work in hashed sets.
 */
#include "models/HashedResource.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

TEST(HashedResource, DecodesAndEncodesItsThreeKeys)
{
    // The extra size key does not make decoding fail, and it is dropped when the value is encoded
    // again.
    const auto decoded = json::decode<HashedResource>(
        R"({"hash": "a1b2", "path": "https://cdn.example.com/img/x.png", "download_type": 2, "size": 10})");
    ASSERT_TRUE(decoded) << decoded.error().describe();
    EXPECT_EQ(decoded->cacheKey, "a1b2");
    EXPECT_EQ(decoded->downloadURL.absoluteString(), "https://cdn.example.com/img/x.png");
    EXPECT_EQ(decoded->downloadType, 2);
    EXPECT_EQ(json::encode(decoded.value()),
        R"({"hash":"a1b2","path":"https://cdn.example.com/img/x.png","download_type":2})");
}

TEST(HashedResource, BrokenReferencesFailNamingTheEntry)
{
    const std::pair<const char*, const char*> cases[] = {
        { R"([{"hash": "a", "path": "not a url", "download_type": 1}])", "[0].path: expected an absolute URL" },
        { R"([{"hash": "a", "path": "https://x.es/a", "download_type": 1}, {"hash": "b", "path": "https://x.es/b"}])",
            "[1].download_type: required key is missing" },
        { R"([{"hash": 5, "path": "https://x.es/a", "download_type": 1}])", "[0].hash: expected a string" },
        { R"([{"hash": "a", "path": "https://x.es/a", "download_type": "1"}])", "[0].download_type: expected an integer" },
    };
    for (const auto& [document, error] : cases) {
        // Decoding a list makes the error path start with the entry's index, so one bad entry in a
        // long list can be found.
        const auto decoded = json::decode<std::vector<HashedResource>>(document);
        ASSERT_FALSE(decoded) << document;
        EXPECT_EQ(decoded.error().describe(), error);
    }
}

TEST(HashedResource, IdentityIsTheCacheKeyAlone)
{
    const HashedResource first { "same", *foundation::URL::parse("https://x.es/1.png"), 1 };
    const HashedResource moved { "same", *foundation::URL::parse("https://y.es/2.png"), 3 };
    const HashedResource other { "other", *foundation::URL::parse("https://x.es/1.png"), 1 };
    EXPECT_EQ(first, moved);
    EXPECT_NE(first, other);
    // Equal values must hash equally, or the set below could hold both. The address and type
    // differ on purpose and must not count.
    EXPECT_EQ(std::hash<HashedResource> {}(first), std::hash<HashedResource> {}(moved));
    const std::unordered_set<HashedResource> set { first, moved, other };
    EXPECT_EQ(set.size(), 2u);
}

}
