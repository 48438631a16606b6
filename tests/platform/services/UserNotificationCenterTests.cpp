/*
 * Tests the shared notification centre from request to response: permission, pending requests,
 * timed delivery, the delegate's say in what is shown, answers to delivered notifications and the
 * handover to the desktop. A request stays pending until its trigger is due and then becomes a
 * delivered notification, which is also shown unless the delegate answers otherwise. Delivery and
 * callbacks run on the dispatch queue, so the tests call runUntilIdle before they check them. The
 * centre and the queue are shared state, which the fixture resets around each test.
 */
#include "platform/services/UserNotificationCenter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/dispatch/Dispatch.h"
#include "support/TestSupport.h"

using namespace std::chrono_literals;
using services::AuthorizationStatus;
using services::DeliveredNotification;
using services::NotificationRequest;
using services::NotificationResponse;
using services::UserNotificationCenter;

namespace {

// Answers with whatever the mask holds at the moment a notification arrives, so a test can change
// it between deliveries. Both callbacks call their completion at once, before they return.
class RecordingDelegate final : public services::UserNotificationCenterDelegate {
public:
    // A mask of presentation flags; with 0 a notification is delivered but not shown.
    unsigned answer = services::presentationAlert | services::presentationSound | services::presentationBadge;
    std::vector<DeliveredNotification> presented;
    std::vector<NotificationResponse> responses;
    // Raised after the completion has returned, so it counts handled responses apart from received
    // ones.
    int completions = 0;

    void willPresentNotification(UserNotificationCenter&, const DeliveredNotification& notification,
                                 std::function<void(unsigned)> completion) override
    {
        presented.push_back(notification);
        completion(answer);
    }
    void didReceiveNotificationResponse(UserNotificationCenter&, const NotificationResponse& response,
                                        std::function<void()> completion) override
    {
        responses.push_back(response);
        completion();
        ++completions;
    }
};

// Builds a request that is due one second after it is added. Tests that need another body or
// interval change the returned request before they add it.
NotificationRequest makeRequest(std::string identifier, std::string title, services::UserInfo userInfo = {},
                                std::optional<std::string> category = std::nullopt)
{
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.content.title = std::move(title);
    request.content.body = "Su pedido prueba se ha sincronizado.";
    request.content.userInfo = std::move(userInfo);
    request.content.defaultSound = true;
    request.content.categoryIdentifier = std::move(category);
    request.trigger = services::TimeIntervalTrigger{1s, false};
    return request;
}

// googletest builds a new fixture object for each test, so each test has its own clock, while the
// centre is one shared object whose state would otherwise carry over.
class UserNotificationCenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        dispatch::resetForTesting();
        // From here dispatch::now() follows the manual clock, so the times in the tests do not
        // depend on how fast they run.
        dispatch::setTimeSource(clock);
        center().resetForTesting();
    }
    void TearDown() override
    {
        center().resetForTesting();
        dispatch::resetForTesting();
    }
    static UserNotificationCenter& center() { return UserNotificationCenter::current(); }

    std::shared_ptr<dispatch::ManualClock> clock = std::make_shared<dispatch::ManualClock>();
};

TEST_F(UserNotificationCenterTest, RequestIsPendingUntilItsTriggerThenDeliveredAndShown)
{
    center().setAuthorizationStatus(AuthorizationStatus::authorized);
    auto start = dispatch::now();
    // The outer optional tells whether the callback ran at all, the inner one whether it reported
    // an error. Success is therefore an outer value that holds an empty inner one.
    std::optional<std::optional<std::string>> added;
    center().addNotificationRequest(makeRequest("a", "Pedido guardado", {{"orderId", std::int64_t{12}}}),
                                    [&](std::optional<std::string> error) { added = error; });

    // Checked before the queue runs: the request is already pending when addNotificationRequest
    // returns.
    ASSERT_EQ(center().pendingNotificationRequests().size(), 1u);
    EXPECT_TRUE(center().deliveredNotifications().empty());

    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_TRUE(added.has_value());
    EXPECT_FALSE(added->has_value());
    EXPECT_TRUE(center().pendingNotificationRequests().empty());
    auto delivered = center().deliveredNotifications();
    ASSERT_EQ(delivered.size(), 1u);
    // The test never moves the clock by hand: runUntilIdle takes it to the due time, so the
    // difference is exactly the one second of the trigger.
    EXPECT_EQ(delivered[0].date - start, 1s);
    EXPECT_EQ(std::get<std::int64_t>(delivered[0].request.content.userInfo.at("orderId")), 12);
    // Without a delegate every notification is shown.
    ASSERT_EQ(center().shownNotifications().size(), 1u);
    EXPECT_EQ(center().shownNotifications()[0].request.content.title, "Pedido guardado");
}

TEST_F(UserNotificationCenterTest, WithoutPermissionNothingIsAdded)
{
    // An unanswered permission question counts like a refusal here: the callback gets an error,
    // and the request is neither pending nor delivered.
    for (auto status : {AuthorizationStatus::notDetermined, AuthorizationStatus::denied}) {
        center().setAuthorizationStatus(status);
        std::optional<std::string> error;
        center().addNotificationRequest(makeRequest("a", "Borrador Encolado"),
                                        [&](std::optional<std::string> answer) { error = answer; });
        ASSERT_TRUE(dispatch::runUntilIdle());
        EXPECT_TRUE(error.has_value());
        EXPECT_TRUE(center().pendingNotificationRequests().empty());
        EXPECT_TRUE(center().deliveredNotifications().empty());
    }
}

TEST_F(UserNotificationCenterTest, AuthorisationIsAskedOnceWithTheConfiguredAnswer)
{
    struct Case {
        bool answer;
        AuthorizationStatus status;
    };
    for (auto [answer, status] : {Case{true, AuthorizationStatus::authorized}, Case{false, AuthorizationStatus::denied}}) {
        // The first answer is kept by the shared centre, so without this reset the second case
        // would still report the status of the first.
        center().resetForTesting();
        center().setAuthorizationAnswer(answer);
        std::vector<bool> granted;
        unsigned options = services::authorizationAlert | services::authorizationSound | services::authorizationBadge;
        EXPECT_EQ(options, 7u);
        // Permission is undecided after the reset, so this request takes the configured answer.
        // The one below must get the same value although the configured answer has been reversed
        // by then: for the first case granted becomes {true, true}, not {true, false}.
        center().requestAuthorization(options, [&](bool value) { granted.push_back(value); });
        // A later change of mind is not asked: the first answer stays.
        center().setAuthorizationAnswer(!answer);
        center().requestAuthorization(options, [&](bool value) { granted.push_back(value); });
        // The callbacks hold references to variables of this loop pass, so the queue has to be
        // emptied before the pass ends.
        ASSERT_TRUE(dispatch::runUntilIdle());
        EXPECT_EQ(granted, (std::vector<bool>{answer, answer}));
        std::optional<AuthorizationStatus> reported;
        center().getNotificationSettings([&](services::NotificationSettings settings) {
            reported = settings.authorizationStatus;
        });
        ASSERT_TRUE(dispatch::runUntilIdle());
        EXPECT_EQ(reported, status);
    }
}

TEST_F(UserNotificationCenterTest, DelegateDecidesWhetherADeliveredNotificationIsShown)
{
    center().setAuthorizationStatus(AuthorizationStatus::authorized);
    auto delegate = std::make_shared<RecordingDelegate>();
    center().setDelegate(delegate);

    // The delegate reads its answer during delivery, so the queue must run before the answer
    // changes below. If both requests were added first, both would get the same answer.
    delegate->answer = 0;
    center().addNotificationRequest(makeRequest("quiet", "Borrador Encolado"));
    ASSERT_TRUE(dispatch::runUntilIdle());
    delegate->answer = services::presentationAlert | services::presentationSound | services::presentationBadge;
    center().addNotificationRequest(makeRequest("loud", "Pedido guardado"));
    ASSERT_TRUE(dispatch::runUntilIdle());

    // Both notifications were offered to the delegate and both count as delivered; the answer 0
    // merely keeps "quiet" out of the shown list.
    ASSERT_EQ(delegate->presented.size(), 2u);
    EXPECT_EQ(center().deliveredNotifications().size(), 2u);
    ASSERT_EQ(center().shownNotifications().size(), 1u);
    EXPECT_EQ(center().shownNotifications()[0].request.identifier, "loud");
}

TEST_F(UserNotificationCenterTest, ResponsesReachTheDelegateForKnownActionsOnly)
{
    center().setAuthorizationStatus(AuthorizationStatus::authorized);
    // The category lists one action, "show". The default and dismiss actions are accepted below
    // without being listed.
    center().setNotificationCategories({{"orderBrochureResponse", {{"show", "Ver pedido", true}}}});
    auto delegate = std::make_shared<RecordingDelegate>();
    center().setDelegate(delegate);
    for (const char* identifier : {"tapped", "shown", "dismissed", "plain"}) {
        // "plain" gets no category, so "show" is not an action it knows. The other branch names
        // the optional type because nullopt and a string literal have no common type.
        auto category = std::string(identifier) == "plain" ? std::nullopt : std::optional<std::string>("orderBrochureResponse");
        center().addNotificationRequest(makeRequest(identifier, "Pedido guardado", {{"orderId", std::int64_t{7}}}, category));
    }
    ASSERT_TRUE(dispatch::runUntilIdle());

    // The return value tells at once whether the response was accepted; the delegate hears of
    // accepted ones when the queue runs.
    EXPECT_TRUE(center().respond("tapped", services::defaultActionIdentifier));
    EXPECT_TRUE(center().respond("shown", "show"));
    EXPECT_TRUE(center().respond("dismissed", services::dismissActionIdentifier));
    EXPECT_FALSE(center().respond("plain", "show"));            // its category has no such action
    EXPECT_FALSE(center().respond("tapped", services::defaultActionIdentifier));   // already handled
    EXPECT_FALSE(center().respond("unknown", services::defaultActionIdentifier));
    ASSERT_TRUE(dispatch::runUntilIdle());

    // Six responses were tried and three accepted; the refused ones must not reach the delegate.
    ASSERT_EQ(delegate->responses.size(), 3u);
    EXPECT_EQ(delegate->completions, 3);
    EXPECT_EQ(delegate->responses[0].actionIdentifier, services::defaultActionIdentifier);
    EXPECT_EQ(delegate->responses[1].actionIdentifier, "show");
    EXPECT_EQ(std::get<std::int64_t>(delegate->responses[1].notification.request.content.userInfo.at("orderId")), 7);
    // An accepted response takes its notification off the delivered list, a dismissal included.
    // Four delivered less three answered leaves "plain", whose refused response changed nothing.
    ASSERT_EQ(center().deliveredNotifications().size(), 1u);
    EXPECT_EQ(center().deliveredNotifications()[0].request.identifier, "plain");
}

TEST_F(UserNotificationCenterTest, RemovedOrReplacedRequestsAreNotDelivered)
{
    center().setAuthorizationStatus(AuthorizationStatus::authorized);
    center().addNotificationRequest(makeRequest("removed", "Uno"));
    center().addNotificationRequest(makeRequest("replaced", "Viejo"));
    // A request with the identifier of a pending one takes its place, so there are two pending
    // requests after this line, not three, and one after the removal below.
    center().addNotificationRequest(makeRequest("replaced", "Nuevo"));
    center().removePendingNotificationRequests({"removed"});
    ASSERT_EQ(center().pendingNotificationRequests().size(), 1u);

    ASSERT_TRUE(dispatch::runUntilIdle());
    auto delivered = center().deliveredNotifications();
    // One delivery also shows that the timers of the removed and the replaced request no longer
    // have an effect.
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].request.content.title, "Nuevo");
    EXPECT_EQ(center().shownNotifications().size(), 1u);
}

// A notification to be shown is due before the application may end, so that quitting loses none;
// one removed before its time is not.
TEST_F(UserNotificationCenterTest, ANotificationToBeShownIsDueBeforeTheEnd)
{
    center().setAuthorizationStatus(AuthorizationStatus::authorized);
    center().addNotificationRequest(makeRequest("a", "Borrador Encolado"));
    // The request is a full second from its trigger and already counts as work that must be done
    // before the end.
    EXPECT_TRUE(dispatch::hasWorkDueBeforeEnd());
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(center().shownNotifications().size(), 1u);
    EXPECT_FALSE(dispatch::hasWorkDueBeforeEnd());

    center().addNotificationRequest(makeRequest("b", "Pedido guardado"));
    EXPECT_TRUE(dispatch::hasWorkDueBeforeEnd());
    // Taking back the request must also take back its claim on the end, or quitting would wait for
    // a notification that will never come.
    center().removeAllPendingNotificationRequests();
    EXPECT_FALSE(dispatch::hasWorkDueBeforeEnd());
}

TEST_F(UserNotificationCenterTest, ATriggerMustBePositive)
{
    center().setAuthorizationStatus(AuthorizationStatus::authorized);
    auto request = makeRequest("zero", "Nada");
    // Zero is the boundary: permission is granted, so the interval is the one thing that can cause
    // the error. The refusal arrives through the callback, and nothing is delivered.
    request.trigger->interval = 0s;
    std::optional<std::string> error;
    center().addNotificationRequest(request, [&](std::optional<std::string> answer) { error = answer; });
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(error.has_value());
    EXPECT_TRUE(center().deliveredNotifications().empty());
}

// A notify-send that does not take the notification (no notification service on the bus) leaves
// it to the log, which the console prints: it is never lost.
TEST_F(UserNotificationCenterTest, ANotificationTheDesktopRefusedGoesToTheLog)
{
    testsupport::TemporaryFolder folder;
    auto program = folder.path() / "notify-send";
    // The unnamed stream closes the file at the end of this statement, so the whole script is on
    // disk before it is run. Exit status 1 is how it refuses the notification.
    std::ofstream(program) << "#!/bin/sh\necho 'GDBus.Error: ServiceUnknown' >&2\nexit 1\n";
    chmod(program.c_str(), 0700);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder goes in front of the old entries, so a search of the PATH finds this notify-send
    // before an installed one.
    setenv("PATH", (folder.path().string() + ":" + oldPath).c_str(), 1);

    center().setAuthorizationStatus(AuthorizationStatus::authorized);
    center().setDesktopNotificationsEnabled(true);
    auto request = makeRequest("queued", "Borrador Encolado");
    request.content.body = "Su pedido Cierre se sincronizará.";
    testing::internal::CaptureStderr();
    center().addNotificationRequest(request);
    const bool finished = dispatch::runUntilIdle();
    // std::clog may hold text in a buffer, so it is flushed while the capture still runs; text
    // written later would miss the comparison.
    std::clog.flush();
    const std::string logged = testing::internal::GetCapturedStderr();
    // PATH is restored and the capture ended before the first ASSERT, because a failing ASSERT
    // leaves the function and would skip both.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(finished);
    // The comparison is exact, so it also shows that the script's own error line does not turn up
    // in the log.
    EXPECT_EQ(logged, "Notificación: Borrador Encolado: Su pedido Cierre se sincronizará.\n");
}

TEST_F(UserNotificationCenterTest, DesktopGetsTitleAndBodyAsPlainArguments)
{
    // A stand-in notify-send first on the PATH writes the arguments it got, one per line.
    testsupport::TemporaryFolder folder;
    auto program = folder.path() / "notify-send";
    auto output = folder.path() / "arguments";
    {
        std::ofstream script(program);
        // "$@" in quotes keeps each argument whole, so a title with spaces still takes one line,
        // and an argument split on the way would show as extra lines. The stream closes with the
        // block, before the script can be run.
        script << "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" << output.string() << "'\n";
    }
    chmod(program.c_str(), 0700);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder.path().string() + ":" + oldPath).c_str(), 1);

    center().setAuthorizationStatus(AuthorizationStatus::authorized);
    center().setDesktopNotificationsEnabled(true);
    // The title starts like an option and contains a command substitution and a semicolon, so it
    // would come out changed if a shell or an option parser interpreted it.
    auto request = makeRequest("desk", "-n $(touch hacked); echo");
    request.content.body = "Su pedido a;b se ha sincronizado.";
    center().addNotificationRequest(request);
    bool finished = dispatch::runUntilIdle();
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(finished);

    // Four arguments are expected: the application name, "--", the title and the body. By
    // convention "--" ends the options, so the title after it is not read as "-n".
    EXPECT_EQ(testsupport::readFile(output),
              "--app-name=Velko\n--\n-n $(touch hacked); echo\nSu pedido a;b se ha sincronizado.\n");
    // A shell that expanded the title would have run touch and left this file in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("hacked"));
}

}
