/*
 * Checks the in-memory password store through its add, find, update and remove calls, and then how
 * one is installed as the current keychain. The first three tests each start from an empty store
 * of their own, so every status depends only on the calls above it. A selector with just a server
 * matches the items of that server, and one that also names an account narrows the choice to that
 * account.
 */
#include "platform/keychain/InMemoryKeychain.h"

#include <gtest/gtest.h>

namespace {

using keychain::InternetPassword;
using keychain::Status;

TEST(InMemoryKeychain, ItemsAreKeyedByServerAndAccount)
{
    keychain::InMemoryKeychain store;
    EXPECT_EQ(store.find({"https://a.example/"}).status, Status::itemNotFound);
    EXPECT_EQ(store.add({"https://a.example/", "ana", "one"}), Status::success);
    // The refused add must leave the first item alone: the lookup below still finds "one".
    EXPECT_EQ(store.add({"https://a.example/", "ana", "two"}), Status::duplicateItem);
    EXPECT_EQ(store.add({"https://a.example/", "luis", "three"}), Status::success);
    EXPECT_EQ(store.add({"https://b.example/", "ana", "four"}), Status::success);

    // Two items share this server by now, and without an account the lookup gives the one added
    // first.
    keychain::Lookup byServer = store.find({"https://a.example/"});
    ASSERT_EQ(byServer.status, Status::success);
    EXPECT_EQ(byServer.item, (InternetPassword{"https://a.example/", "ana", "one"}));
    EXPECT_EQ(store.find({"https://a.example/", "luis"}).item->data, "three");
    EXPECT_EQ(store.find({"https://b.example/"}).item->data, "four");
    EXPECT_EQ(store.find({"https://a.example/", "nadie"}).status, Status::itemNotFound);
}

TEST(InMemoryKeychain, UpdateChangesAccountAndDataOfTheSelectedItems)
{
    keychain::InMemoryKeychain store;
    EXPECT_EQ(store.update({"https://a.example/"}, "ana", "x"), Status::itemNotFound);
    EXPECT_TRUE(store.items().empty());

    store.add({"https://a.example/", "ana", "old"});
    store.add({"https://b.example/", "ana", "other server"});
    EXPECT_EQ(store.update({"https://a.example/"}, "luis", "new"), Status::success);
    EXPECT_EQ(store.items(), (std::vector<InternetPassword>{{"https://a.example/", "luis", "new"},
                                                            {"https://b.example/", "ana", "other server"}}));

    // Renaming one item onto another's account would leave two alike: refused, nothing changes.
    store.add({"https://a.example/", "ana", "second"});
    EXPECT_EQ(store.update({"https://a.example/", "ana"}, "luis", "clash"), Status::duplicateItem);
    EXPECT_EQ(store.find({"https://a.example/", "ana"}).item->data, "second");
    // An item does not clash with itself when it keeps its account, and empty data is a value like
    // another: the item is still found.
    EXPECT_EQ(store.update({"https://a.example/", "ana"}, "ana", ""), Status::success);
    EXPECT_EQ(store.find({"https://a.example/", "ana"}).item->data, "");
}

TEST(InMemoryKeychain, RemoveTakesEverySelectedItem)
{
    keychain::InMemoryKeychain store;
    EXPECT_EQ(store.remove({"https://a.example/"}), Status::itemNotFound);
    store.add({"https://a.example/", "ana", "1"});
    store.add({"https://a.example/", "luis", "2"});
    store.add({"https://b.example/", "ana", "3"});
    // Naming the account takes one of the three items; the server alone then takes ana's too.
    EXPECT_EQ(store.remove({"https://a.example/", "luis"}), Status::success);
    EXPECT_EQ(store.items().size(), 2u);
    EXPECT_EQ(store.remove({"https://a.example/"}), Status::success);
    EXPECT_EQ(store.items(), (std::vector<InternetPassword>{{"https://b.example/", "ana", "3"}}));
}

TEST(Keychain, TestsReplaceTheCurrentKeychain)
{
    auto memory = std::make_shared<keychain::InMemoryKeychain>();
    keychain::setCurrent(memory);
    EXPECT_EQ(keychain::current(), memory);
    keychain::current()->add({"https://a.example/", "ana", "{}"});
    EXPECT_EQ(memory->items().size(), 1u);
    // The current keychain outlives this test, so the store is taken out again.
    keychain::setCurrent(nullptr);
    EXPECT_NE(keychain::current(), memory);
}

}
