#include "app/URLParser.h"

#include <gtest/gtest.h>

namespace {

TEST(URLParserTest, TakesLoginAndTokenAsTheyStandInTheQuery)
{
    struct Case {
        const char* address;
        std::optional<std::string> login;
        std::optional<std::string> token;
    };
    const Case cases[] = {
        {"velko://login?login=ana@bar.es&token=t1", "ana@bar.es", "t1"},
        {"velko://login?token=t1", std::nullopt, "t1"},
        {"velko://login/path", std::nullopt, std::nullopt},
        // An empty value reads as none; the other key of the same address still counts.
        {"velko://x?login=&token=t1", std::nullopt, "t1"},
        // The first of two wins; keys are case-sensitive.
        {"velko://x?login=first&login=second", "first", std::nullopt},
        {"velko://x?Login=ana&TOKEN=t", std::nullopt, std::nullopt},
        // No percent-decoding; "+" is kept.
        {"velko://x?login=ana%40bar.es&token=a+b", "ana%40bar.es", "a+b"},
        // A fragment stays in the last value.
        {"velko://x?login=ana&token=t1#frag", "ana", "t1#frag"},
        // Leading and doubled separators vanish; a "?" that starts a part is dropped.
        {"velko://x?&&login=ana&&&?token=t1", "ana", "t1"},
        // A "?" inside a part stays in it.
        {"velko://x?login=a?b&token=t", "a?b", "t"},
        // A key that only starts like another is not that key.
        {"velko://x?loginX=1&tokens=2", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const URLParser parser(c.address);
        EXPECT_EQ(parser.value("login"), c.login) << c.address;
        EXPECT_EQ(parser.value("token"), c.token) << c.address;
    }
}

TEST(URLParserTest, KeepsEveryNonEmptyPartInOrder)
{
    EXPECT_EQ(URLParser("s://h/p?a=1&&b&?c=3&").variables, (std::vector<std::string>{"a=1", "b", "c=3"}));
    EXPECT_TRUE(URLParser("s://h/p").variables.empty());
    EXPECT_TRUE(URLParser("s://h/p?").variables.empty());
}

}
