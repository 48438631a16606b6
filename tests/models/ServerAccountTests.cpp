#include <gtest/gtest.h>

#include "models/ServerAccount.h"

namespace {

// Whose a session or a cloud draft is: the server's identifier where both accounts carry one, else
// the e-mail as a server whose logins ignore capitals reads it.
TEST(ServerAccount, IsTheAccountTheServerKnows)
{
    struct Case {
        const char* what;
        ServerAccount a;
        ServerAccount b;
        bool same;
    };
    const Case cases[] = {
        { "the address typed with a capital", "demo@velko.test", "Demo@velko.test", true },
        { "blanks around, capitals in the domain", " demo@velko.test\t", "demo@VELKO.test", true },
        { "a file of an earlier version against a session the server named", "Demo@velko.test", { "demo@velko.test", 4711 }, true },
        { "the same identifier under an address changed since", { "demo@velko.test", 4711 }, { "ana@velko.test", 4711 }, true },
        { "two identifiers the server gives one address", { "demo@velko.test", 4711 }, { "Demo@velko.test", 4712 }, false },
        { "another address", "demo@velko.test", "otra@velko.test", false },
        { "another address, one identifier known", { "demo@velko.test", 4711 }, "otra@velko.test", false },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(isSameAccount(each.a, each.b), each.same);
        EXPECT_EQ(isSameAccount(each.b, each.a), each.same);
    }
    EXPECT_EQ(ServerAccount(" Demo@Velko.TEST ").email, "demo@velko.test");
}

}
