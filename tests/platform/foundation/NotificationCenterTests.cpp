/*
 * Drives a NotificationCenter by adding, posting and removing, with handlers that append to
 * `seen`, so one comparison checks both who was called and in what order. Observers are told apart
 * by address: the ints serve as distinct keys and their values are never read. `seen` is compared
 * right after a post, so delivery has to finish before post returns.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(NotificationCenter, DeliversToObserversOfTheNameWithObjectAndUserInfo)
{
    foundation::NotificationCenter center;
    int first = 0;
    int second = 0;
    std::vector<std::string> seen;
    center.addObserver(&first, "UploadOrder", [&](const foundation::Notification& notification) {
        seen.push_back("first:" + notification.name);
    });
    center.addObserver(&second, "VisibilityVeilView", [&](const foundation::Notification& notification) {
        seen.push_back(std::string("second:") + (std::any_cast<bool>(notification.userInfo.at("show")) ? "show" : "hide")
            + ":" + std::to_string(std::any_cast<int>(notification.object)));
    });

    center.post("UploadOrder");
    // The handler's any_cast needs the exact types stored here, int for 7 and bool for true;
    // another type would throw std::bad_any_cast.
    center.post(foundation::Notification { "VisibilityVeilView", 7, { { "show", true } } });
    center.post("ReloadOrders");
    EXPECT_EQ(seen, (std::vector<std::string> { "first:UploadOrder", "second:show:7" }));
}

TEST(NotificationCenter, RemovalByObserverAndByName)
{
    foundation::NotificationCenter center;
    int observer = 0;
    int other = 0;
    std::vector<std::string> seen;
    auto record = [&](const foundation::Notification& notification) { seen.push_back(notification.name); };
    center.addObserver(&observer, "A", record);
    center.addObserver(&observer, "B", record);
    center.addObserver(&other, "A", [&](const foundation::Notification&) { seen.push_back("other"); });

    // Ends one pairing of observer and name: A then reaches `other` alone, while B still reaches
    // `observer` until the removal without a name.
    center.removeObserver(&observer, "A");
    center.post("A");
    center.post("B");
    center.removeObserver(&observer);
    center.post("B");
    EXPECT_EQ(seen, (std::vector<std::string> { "other", "B" }));
}

TEST(NotificationCenter, HandlersMayAddAndRemoveObserversDuringAPost)
{
    foundation::NotificationCenter center;
    int remover = 0;
    int removed = 0;
    int adder = 0;
    int added = 0;
    std::vector<std::string> seen;
    center.addObserver(&remover, "Changed", [&](const foundation::Notification&) {
        seen.push_back("remover");
        // `removed` was added later and has not been reached yet, so its removal must count within
        // the running post.
        center.removeObserver(&removed);
        center.removeObserver(&remover);  // itself, while running
    });
    center.addObserver(&removed, "Changed", [&](const foundation::Notification&) { seen.push_back("removed"); });
    center.addObserver(&adder, "Changed", [&](const foundation::Notification&) {
        seen.push_back("adder");
        // An observer added during a post waits for the next one: "added" is missing from the
        // first result and is all of the second.
        center.addObserver(&added, "Changed", [&](const foundation::Notification&) { seen.push_back("added"); });
        center.post("Nested");
    });
    center.addObserver(&adder, "Nested", [&](const foundation::Notification&) { seen.push_back("nested"); });

    center.post("Changed");
    EXPECT_EQ(seen, (std::vector<std::string> { "remover", "adder", "nested" }));
    seen.clear();
    center.removeObserver(&adder);
    center.post("Changed");
    EXPECT_EQ(seen, (std::vector<std::string> { "added" }));
}

}
