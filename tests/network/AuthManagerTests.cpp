/*
 * Exercises the stored login of AuthManager against a keychain held in memory. Saving creates the
 * server's item when there is none, updating and clearing rewrite an existing one, and loading
 * reads back the account with its password and token. The active server address is the key, so
 * switching it switches to another item. Clearing and deleting also turn off a stored preference
 * that the fixture turns on first.
 */
#include <gtest/gtest.h>

#include "network/AuthManager.h"
#include "network/RequestBody.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* preference = "loadIntoInitialViewController";

// Points the process-wide device home, keychain and user defaults at values of its own before a
// test body runs.
class Credentials : public ::testing::Test {
protected:
    Credentials()
    {
        foundation::setDeviceHome(home.path());
        keychain::setCurrent(store);
        foundation::UserDefaults::standard().setBool(preference, true);
    }
    // The current keychain is process-wide and would otherwise keep this test's store for whatever
    // runs next.
    ~Credentials() override { keychain::setCurrent(nullptr); }

    testsupport::TemporaryFolder home;
    std::shared_ptr<keychain::InMemoryKeychain> store = std::make_shared<keychain::InMemoryKeychain>();
    std::string server = "http://dev.velko.test";
    // The address is asked for through a callable, so a test that assigns to server changes the
    // item that later calls work on.
    AuthManager auth{[this] { return server; }};
};

TEST_F(Credentials, NothingStoredLoadsNothingAndChangesNothing)
{
    // Without an item, updating and clearing do not create one, and deleting is no error.
    EXPECT_FALSE(auth.loadCredentials());
    auth.updateCredentials("ana@velko.test", {"p", "t"});
    auth.clearCredentials("ana@velko.test");
    auth.deleteCredentials();
    EXPECT_TRUE(store->items().empty());
    EXPECT_FALSE(auth.loadCredentials());
}

// The item: server = the active base address, account = the user, data = the sorted, pretty JSON.
TEST_F(Credentials, SaveThenLoadGivesTheSameValues)
{
    // The quotes and the non-ASCII letter have to survive the trip through JSON.
    const AuthCredentials given{"contraseña \"1\"", "tok"};
    EXPECT_EQ(auth.saveCredentials("ana@velko.test", given), given);
    const auto items = store->items();
    ASSERT_EQ(items.size(), 1u);
    const keychain::InternetPassword& item = items.front();
    EXPECT_EQ(item.server, "http://dev.velko.test");
    EXPECT_EQ(item.account, "ana@velko.test");
    EXPECT_EQ(item.data, toJSONData(given).value());
    EXPECT_LT(item.data.find("\"password\""), item.data.find("\"token\""));

    const auto loaded = auth.loadCredentials();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->first, "ana@velko.test");
    EXPECT_EQ(loaded->second, given);
}

TEST_F(Credentials, SecondSaveKeepsTheFirstAndUpdateReplacesAccountAndData)
{
    auth.saveCredentials("ana@velko.test", {"uno", "t1"});
    auth.saveCredentials("ana@velko.test", {"dos", "t2"});
    // A save does not overwrite: the password of the first one is still there, and replacing it
    // takes an update.
    EXPECT_EQ(auth.loadCredentials()->second.password, "uno");

    auth.updateCredentials("luis@velko.test", {"tres", "t3"});
    const auto loaded = auth.loadCredentials();
    EXPECT_EQ(loaded->first, "luis@velko.test");
    EXPECT_EQ(loaded->second, (AuthCredentials{"tres", "t3"}));
    // An update leaves the preference on, unlike clearing or deleting.
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(preference));
}

// One item per server: a save under another account changes nothing, and items that an
// earlier version left side by side give way to one at the next update or clear.
TEST_F(Credentials, TheServerKeepsOneItemWhateverTheAccount)
{
    auth.saveCredentials("ana@velko.test", {"uno", "t1"});
    auth.saveCredentials("luis@velko.test", {"dos", "t2"});
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(auth.loadCredentials()->first, "ana@velko.test");

    using Change = std::function<void()>;
    const std::pair<Change, AuthCredentials> changes[] = {
        {[&] { auth.updateCredentials("luis@velko.test", {"tres", "t3"}); }, {"tres", "t3"}},
        {[&] { auth.clearCredentials("luis@velko.test"); }, {"", ""}},
    };
    for (const auto& [change, expected] : changes) {
        // Put straight into the store, because saving through the manager would leave the existing
        // item alone. The first round thus starts its change with items for ana, luis and eva, the
        // second with luis and eva, and both must end with luis alone.
        store->add(keychain::InternetPassword{server, "luis@velko.test", toJSONData(AuthCredentials{"x", "y"}).value()});
        store->add(keychain::InternetPassword{server, "eva@velko.test", toJSONData(AuthCredentials{"z", "w"}).value()});
        change();
        ASSERT_EQ(store->items().size(), 1u);
        const auto loaded = auth.loadCredentials();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->first, "luis@velko.test");
        EXPECT_EQ(loaded->second, expected);
        // Empties the server's entry whatever the account, so that the next round does not start
        // from this result.
        store->remove(keychain::Query{server});
    }
}

TEST_F(Credentials, ClearKeepsTheAccountWithEmptySecrets)
{
    auth.saveCredentials("ana@velko.test", {"uno", "t1"});
    auth.clearCredentials("ana@velko.test");
    const auto loaded = auth.loadCredentials();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->first, "ana@velko.test");
    EXPECT_EQ(loaded->second, (AuthCredentials{"", ""}));
    // The exact stored text: pretty-printed, keys sorted, both secrets present but empty.
    EXPECT_EQ(store->items().front().data, "{\n  \"password\" : \"\",\n  \"token\" : \"\"\n}");
    // The optional form tells a stored false from a key that was never written, so the preference
    // must really have been set to false.
    EXPECT_EQ(foundation::UserDefaults::standard().optionalBoolForKey(preference), false);
}

TEST_F(Credentials, DeleteRemovesTheItem)
{
    auth.saveCredentials("ana@velko.test", {"uno", "t1"});
    auth.deleteCredentials();
    EXPECT_FALSE(auth.loadCredentials());
    EXPECT_EQ(foundation::UserDefaults::standard().optionalBoolForKey(preference), false);
}

TEST_F(Credentials, ItemThatIsNotTheRecordLoadsAsNothing)
{
    // In turn: no text, an array, an object without "token", a token of the wrong type and text
    // that is not JSON.
    for (const char* data : {"", "[]", R"({"password":"p"})", R"({"password":"p","token":1})", "contraseña"}) {
        // Removes the item of the previous round first, so the one under test is alone.
        store->remove(keychain::Query{server, std::nullopt});
        store->add(keychain::InternetPassword{server, "ana@velko.test", data});
        EXPECT_FALSE(auth.loadCredentials()) << data;
    }
}

// Development and production keep separate items.
TEST_F(Credentials, EachServerHasItsOwnItem)
{
    auth.saveCredentials("ana@velko.test", {"dev", "t"});
    server = "https://pro.velko.test";
    EXPECT_FALSE(auth.loadCredentials());
    auth.saveCredentials("ana@velko.test", {"pro", "t"});
    EXPECT_EQ(auth.loadCredentials()->second.password, "pro");
    // Going back finds the first item untouched by the save under the other address.
    server = "http://dev.velko.test";
    EXPECT_EQ(auth.loadCredentials()->second.password, "dev");
}

}
