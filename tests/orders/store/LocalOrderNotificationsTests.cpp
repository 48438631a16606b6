/*
 * Checks the local notifications raised for orders: which authorization status lets a request
 * through, what a new request carries, and the Spanish texts for a queued and a synced brochure.
 * The fixture puts a manual clock behind dispatch and shares one process-wide notification center,
 * so a test sets the authorization, posts, and drains the queue with runUntilIdle before it reads
 * what was delivered. The test of the texts posts nothing and reads only the requests it builds.
 */
#include <gtest/gtest.h>

#include "orders/store/LocalOrderNotifications.h"
#include "platform/dispatch/Dispatch.h"

namespace {

class LocalOrderNotificationsTest : public ::testing::Test {
protected:
    LocalOrderNotificationsTest()
    {
        // The member initialisers below have already run here, so clock and center can be used.
        // The center is shared by the process and may still hold what an earlier test left.
        dispatch::setTimeSource(clock);
        center.resetForTesting();
    }
    ~LocalOrderNotificationsTest() override
    {
        // Both the center and dispatch outlive the fixture, so they are reset for the next test.
        // The clock is still alive at this point, since members are destroyed after this body.
        center.resetForTesting();
        dispatch::resetForTesting();
    }

    std::shared_ptr<dispatch::ManualClock> clock = std::make_shared<dispatch::ManualClock>();
    services::UserNotificationCenter& center = services::UserNotificationCenter::current();
};

TEST_F(LocalOrderNotificationsTest, OnlyAFullPermissionLetsARequestThrough)
{
    using Status = services::AuthorizationStatus;
    const std::pair<Status, bool> cases[] = {
        { Status::notDetermined, false }, { Status::denied, false }, { Status::provisional, false },
        { Status::ephemeral, false }, { Status::authorized, true },
    };
    for (const auto& [status, added] : cases) {
        SCOPED_TRACE(static_cast<int>(status));
        center.removeAllPendingNotificationRequests();
        center.setAuthorizationStatus(status);
        postLocalNotificationIfAuthorized(center, makeBrochureQueuedNotification("Bar Sol", QueuedUntil::connection));
        ASSERT_TRUE(dispatch::runUntilIdle());
        EXPECT_EQ(center.deliveredNotifications().size(), added ? 1u : 0u);
        // The count above is absolute, so a delivered notification left here would add to the next
        // row's count.
        center.removeAllDeliveredNotifications();
    }
}

TEST_F(LocalOrderNotificationsTest, EachRequestIsNewAndShowsOneSecondLater)
{
    center.setAuthorizationStatus(services::AuthorizationStatus::authorized);
    const auto first = makeLocalNotificationRequest("Título", "Cuerpo", {}, std::nullopt);
    const auto second = makeLocalNotificationRequest("Título", "Cuerpo", {}, std::string("cat"));
    // Both requests have the same title and body, so the identifier cannot come from the texts
    // alone.
    EXPECT_NE(first.identifier, second.identifier);
    EXPECT_TRUE(first.content.defaultSound);
    EXPECT_EQ(first.content.categoryIdentifier, std::nullopt);
    EXPECT_EQ(second.content.categoryIdentifier, "cat");
    ASSERT_TRUE(first.trigger.has_value());
    EXPECT_FALSE(first.trigger->repeats);

    // Read before the requests are added. No real time enters the manual clock, so the delay can
    // be compared with exactly one second, without a tolerance.
    const auto added = dispatch::now();
    addNotificationRequestIfAuthorized({ services::AuthorizationStatus::authorized }, center, first);
    addNotificationRequestIfAuthorized({ services::AuthorizationStatus::authorized }, center, second);
    ASSERT_TRUE(dispatch::runUntilIdle());
    const auto delivered = center.deliveredNotifications();
    ASSERT_EQ(delivered.size(), 2u);
    for (const auto& notification : delivered)
        EXPECT_EQ(notification.date - added, std::chrono::seconds(1));
}

TEST_F(LocalOrderNotificationsTest, TheBrochureNotificationsNameTheOrder)
{
    struct Case {
        std::optional<std::string> name;
        QueuedUntil until;
        const char* queued;
        const char* synced;
    };
    const Case cases[] = {
        { "Bar Sol", QueuedUntil::connection, "Su pedido Bar Sol se sincronizará con la nube cuando tenga conexión a internet.",
            "Su pedido Bar Sol se ha sincronizado." },
        { std::nullopt, QueuedUntil::connection, "Su pedido sin nombre se sincronizará con la nube cuando tenga conexión a internet.",
            "Su pedido sin nombre se ha sincronizado." },
        // With the network up: what it waits for is a login, or what the server did with an earlier upload.
        { "Bar Sol", QueuedUntil::login,
            "Su pedido Bar Sol se sincronizará con la nube cuando vuelva a iniciar sesión (el servidor ha rechazado la sesión).",
            "Su pedido Bar Sol se ha sincronizado." },
        { "Bar Sol", QueuedUntil::earlierUploadKnown,
            "Su pedido Bar Sol se sincronizará con la nube cuando sus pedidos en el servidor muestren si guardó el envío anterior, que "
            "quedó sin respuesta.",
            "Su pedido Bar Sol se ha sincronizado." },
    };
    for (const Case& testCase : cases) {
        const auto queued = makeBrochureQueuedNotification(testCase.name, testCase.until);
        EXPECT_EQ(queued.content.title, "Borrador Encolado");
        EXPECT_EQ(queued.content.body, testCase.queued);
        EXPECT_TRUE(queued.content.userInfo.empty());

        const auto synced = makeBrochureSyncedNotification(42, testCase.name, std::nullopt);
        EXPECT_EQ(synced.content.title, "Pedido guardado");
        EXPECT_EQ(synced.content.body, testCase.synced);
        // The number must be stored as a 64-bit integer: std::get throws if the variant holds
        // another type, and at throws if the key is missing.
        EXPECT_EQ(std::get<std::int64_t>(synced.content.userInfo.at("orderId")), 42);
        // An unnamed order leaves the key out altogether; the "sin nombre" wording belongs to the
        // body only.
        EXPECT_EQ(synced.content.userInfo.contains("orderName"), testCase.name.has_value());
    }
}

}
