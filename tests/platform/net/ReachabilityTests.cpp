/*
 * Checks that loopback servers, given as a URL or a bare host, count as reachable, and that
 * forcing offline overrides this until it is lifted.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

namespace {

TEST(Reachability, LoopbackServerAndForcedOffline)
{
    for (const char* server : {"http://127.0.0.1:8080/api/", "localhost", "http://[::1]:9000", "127.1.2.3"})
        EXPECT_TRUE(net::isConnectedToNetwork(server)) << server;
    net::setForcedOffline(true);
    EXPECT_FALSE(net::isConnectedToNetwork("http://127.0.0.1:8080/api/"));
    EXPECT_FALSE(net::isConnectedToNetwork());
    net::setForcedOffline(false);
    EXPECT_TRUE(net::isConnectedToNetwork("localhost"));
}

}
