#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "network/NetworkConfiguration.h"
#include "support/TestSupport.h"

namespace {

std::string bundledPropertyList()
{
    const char* resources = std::getenv("VELKO_RESOURCES");
    return testsupport::readFile(std::filesystem::path(resources ? resources : "resources") / "NetworkConfiguration.plist");
}

}

// The bundle's own file carries every key and reads; its development switch picks the local server.
TEST(NetworkConfiguration, BundledFileReadsWithEveryKey)
{
    NetworkConfigurationResult result = parseNetworkConfiguration(bundledPropertyList());
    ASSERT_TRUE(std::holds_alternative<NetworkConfiguration>(result)) << std::get<std::string>(result);
    const NetworkConfiguration& configuration = std::get<NetworkConfiguration>(result);
    EXPECT_TRUE(configuration.urls.IsDevelopment);
    EXPECT_EQ(configuration.activeBaseURL(), "http://127.0.0.1:8765");
    EXPECT_EQ(configuration.endpoint(configuration.urls.loginURL), "http://127.0.0.1:8765/api/login");
}

TEST(NetworkConfiguration, ActiveBaseFollowsTheSwitchAndPathsJoinAsTheyAre)
{
    NetworkConfiguration configuration;
    configuration.urls.baseURLDev = "http://dev.example";
    configuration.urls.baseURLPro = "https://pro.example/";
    configuration.urls.IsDevelopment = true;
    EXPECT_EQ(configuration.endpoint("login"), "http://dev.examplelogin");
    configuration.urls.IsDevelopment = false;
    EXPECT_EQ(configuration.endpoint("/login"), "https://pro.example//login");
}

// Every broken file is refused with a reason; an unknown key is ignored.
TEST(NetworkConfiguration, MalformedFilesAreRefused)
{
    const std::string good = bundledPropertyList();
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    const Case cases[] = {
        {"switch as a string", std::regex_replace(good, std::regex("<true/>"), "<string>true</string>"), false},
        {"a text key missing",
            std::regex_replace(good, std::regex("\\s*<key>demandBrandQr</key>\\s*<string>[^<]*</string>"), ""), false},
        {"a path that is a number", std::regex_replace(good, std::regex("<string>/api/pedidos/qr</string>"), "<integer>3</integer>"),
            false},
        {"no urls dictionary", std::regex_replace(good, std::regex("<key>urls</key>"), "<key>direcciones</key>"), false},
        {"root is an array", "<?xml version=\"1.0\"?><plist><array/></plist>", false},
        {"not XML", "{\"urls\": {}}", false},
        {"a 29th endpoint", std::regex_replace(good, std::regex("<key>claimOrder</key>"), "<key>extraURL</key><string>/x</string><key>claimOrder</key>"),
            true},
    };
    for (const Case& item : cases) {
        NetworkConfigurationResult result = parseNetworkConfiguration(item.text);
        EXPECT_EQ(std::holds_alternative<NetworkConfiguration>(result), item.reads) << item.name;
    }
}

TEST(NetworkConfiguration, MissingFileIsRefused)
{
    testsupport::TemporaryFolder folder;
    NetworkConfigurationResult result = loadNetworkConfiguration(folder.path() / "NetworkConfiguration.plist");
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
}

// The process-wide value cannot work without its file: first access ends the process.
TEST(NetworkConfigurationDeathTest, BrokenFileEndsTheProcessAtFirstAccess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "NetworkConfiguration.plist";
    std::ofstream(file) << "<plist><dict><key>urls</key><dict/></dict></plist>";
    EXPECT_DEATH(
        {
            setNetworkConfigurationFile(file);
            (void)NetworkConfiguration::shared();
        },
        "NetworkConfiguration: urls.IsDevelopment is missing");
}
