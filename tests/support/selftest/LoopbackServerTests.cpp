#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using testsupport::LoopbackServer;

// What a route's handler uses may go as soon as the route has: its end waits for a call of the
// handler that is still running, however late that call was woken.
TEST(LoopbackServer, ARouteEndsOnlyOnceItsHandlerHasReturned)
{
    LoopbackServer server;
    testsupport::Gate entered;
    testsupport::Gate release;
    std::atomic<bool> returned = false;
    std::jthread client;
    {
        const auto held = server.on("GET", "/held", [&](const httplib::Request&, httplib::Response& response) {
            entered.open();
            release.waitUntilOpen();
            response.set_content("tarde", "text/plain");
            returned = true;
        });
        client = std::jthread([&server] { httplib::Client(server.baseURL()).Get("/held"); });
        ASSERT_TRUE(entered.waitUntilOpen());
        release.open();
    }
    EXPECT_TRUE(returned);
}

// The latest route of a method and path answers; at its end the one before it answers again. "*"
// takes the methods a path has no route of its own for; a path without a route is a 404.
TEST(LoopbackServer, ALaterRouteAnswersWhileItLives)
{
    LoopbackServer server;
    httplib::Client client(server.baseURL());
    const auto body = [](const httplib::Result& result) { return result ? std::to_string(result->status) + " " + result->body : "no answer"; };
    server.reply("GET", "/a", 200, "primera", "text/plain");
    {
        const auto later = server.on("GET", "/a", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("segunda", "text/plain");
        });
        EXPECT_EQ(body(client.Get("/a")), "200 segunda");
    }
    EXPECT_EQ(body(client.Get("/a")), "200 primera");

    const auto anyMethod = server.on("*", "/b", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.method, "text/plain");
    });
    EXPECT_EQ(body(client.Post("/b", "", "text/plain")), "200 POST");
    EXPECT_EQ(body(client.Get("/c")).substr(0, 3), "404");
    EXPECT_EQ(server.requests().size(), 4u);
}

}
