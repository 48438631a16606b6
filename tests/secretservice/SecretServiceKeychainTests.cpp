// Runs inside a private D-Bus session with an unlocked keyring (scripts/with-secret-service).
#include "platform/keychain/SecretServiceKeychain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

// gio leaks a few bytes when libsecret builds an item's D-Bus proxy; none of it is ours. GLib has
// no frame pointers, so the suppression needs the slow unwinder to see that frame.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:g_async_initable_new_valist_async\n";
}

namespace {

using keychain::InternetPassword;
using keychain::Status;

class SecretServiceKeychainTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no D-Bus session; run through scripts/with-secret-service";
        store.remove({server});
        store.remove({otherServer});
    }
    void TearDown() override
    {
        store.remove({server});
        store.remove({otherServer});
    }

    keychain::SecretServiceKeychain store;
    const std::string server = "https://pre.velko.example/api/";
    const std::string otherServer = "https://velko.example/api/";
};

TEST_F(SecretServiceKeychainTest, AddFindUpdateRemove)
{
    const std::string data = "{\n  \"password\" : \"contraseña\",\n  \"token\" : \"tk\"\n}";
    EXPECT_EQ(store.find({server}).status, Status::itemNotFound);
    ASSERT_EQ(store.add({server, "ana@velko.example", data}), Status::success);
    EXPECT_EQ(store.add({server, "ana@velko.example", "other"}), Status::duplicateItem);

    keychain::Lookup found = store.find({server});
    ASSERT_EQ(found.status, Status::success);
    EXPECT_EQ(found.item, (InternetPassword{server, "ana@velko.example", data}));
    EXPECT_EQ(store.find({otherServer}).status, Status::itemNotFound);
    EXPECT_EQ(store.find({server, "luis@velko.example"}).status, Status::itemNotFound);

    ASSERT_EQ(store.update({server}, "luis@velko.example", "nuevo"), Status::success);
    EXPECT_EQ(store.find({server}).item, (InternetPassword{server, "luis@velko.example", "nuevo"}));
    EXPECT_EQ(store.find({server, "ana@velko.example"}).status, Status::itemNotFound);
    EXPECT_EQ(store.update({otherServer}, "ana", "x"), Status::itemNotFound);

    EXPECT_EQ(store.remove({server}), Status::success);
    EXPECT_EQ(store.find({server}).status, Status::itemNotFound);
    EXPECT_EQ(store.remove({server}), Status::itemNotFound);
}

TEST_F(SecretServiceKeychainTest, BinaryDataSurvives)
{
    const std::string data("a\0b\xff\n", 5);
    ASSERT_EQ(store.add({otherServer, "ana", data}), Status::success);
    EXPECT_EQ(store.find({otherServer, "ana"}).item->data, data);
}

// Without a keychain every call fails; the person is told once, in Spanish, what it means to them,
// and the library's words (in English) go to the log, never the secret.
TEST(SecretServiceKeychainWithoutService, SavingFailsAndThePersonIsToldOnce)
{
    // A fresh process, since libsecret keeps its connection once made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velko-bus", 1);
            std::ostringstream told;
            std::ostringstream logged;
            std::streambuf* terminal = std::cerr.rdbuf(told.rdbuf());
            std::streambuf* log = std::clog.rdbuf(logged.rdbuf());
            keychain::SecretServiceKeychain store;
            const bool unavailable = store.find({"https://velko.example/"}).status == Status::unavailable
                && store.add({"https://velko.example/", "ana", "secreto-99"}) == Status::unavailable
                && store.update({"https://velko.example/"}, "ana", "secreto-99") == Status::unavailable
                && store.remove({"https://velko.example/"}) == Status::unavailable;
            std::cerr.rdbuf(terminal);
            std::clog.rdbuf(log);
            const std::string once = "Llavero: no responde ningún llavero del escritorio (Secret Service); "
                                     "la contraseña no se recordará en este dispositivo\n";
            const bool said = told.str() == once && logged.str().find("Keychain: the Secret Service could not search: ") == 0
                && (told.str() + logged.str()).find("secreto-99") == std::string::npos;
            std::cerr << "terminal:\n" << told.str() << "log:\n" << logged.str();
            std::exit(unavailable && said ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}
