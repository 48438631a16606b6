/*
 * Checks how a property list becomes a NetworkConfiguration, or a Problem that says why it was
 * refused. The bundled file is read first as the good example, and broken variants are derived
 * from it by replacing one piece of text. The last tests cover a file that does not exist and the
 * shared value, which ends the process when its file is unusable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "network/NetworkConfiguration.h"
#include "support/TestSupport.h"

namespace {

// Looks in the folder named by the environment variable, else in "resources" under the working
// directory, so without the variable the tests depend on where they are started.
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
    // The streamed part is evaluated just when the assertion fails, which is when the result does
    // hold a Problem; on success std::get would throw.
    ASSERT_TRUE(std::holds_alternative<NetworkConfiguration>(result)) << std::get<foundation::Problem>(result).detail;
    const NetworkConfiguration& configuration = std::get<NetworkConfiguration>(result);
    // These values are pinned to the bundled file: changing its switch, local address or login
    // path means changing them here.
    EXPECT_TRUE(configuration.urls.IsDevelopment);
    EXPECT_EQ(configuration.activeBaseURL(), "http://127.0.0.1:8765");
    EXPECT_EQ(configuration.endpoint(configuration.urls.loginURL), "http://127.0.0.1:8765/api/login");
}

// Nothing is added or dropped at the join: a base without a final slash runs into "login", and one
// that has it gives two slashes before "login".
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

// Every broken file is refused with its cause, as the person reads it; an unknown key is ignored.
TEST(NetworkConfiguration, MalformedFilesAreRefused)
{
    const std::string good = bundledPropertyList();
    struct Case {
        const char* name;
        std::string text;
        const char* cause;   // nullptr: it reads
    };
    // A pattern that no longer matches leaves the good text unchanged, and its case then fails
    // because the file reads. Keep the patterns in step with the bundled file. The case without a
    // text key removes the key together with its string, since a key left alone would be another
    // defect.
    const Case cases[] = {
        {"switch as a string", std::regex_replace(good, std::regex("<true/>"), "<string>true</string>"),
            "urls.IsDevelopment no es <true/> ni <false/>"},
        {"a text key missing", std::regex_replace(good, std::regex("\\s*<key>demandBrandQr</key>\\s*<string>[^<]*</string>"), ""),
            "falta la clave urls.demandBrandQr"},
        {"a path that is a number", std::regex_replace(good, std::regex("<string>/api/pedidos/qr</string>"), "<integer>3</integer>"),
            "urls.demandBrandQr no es un texto (<string>)"},
        {"no urls dictionary", std::regex_replace(good, std::regex("<key>urls</key>"), "<key>direcciones</key>"), "falta la clave urls"},
        {"root is an array", "<?xml version=\"1.0\"?><plist><array/></plist>", "su raíz no es un diccionario (<dict>)"},
        {"not XML", "{\"urls\": {}}", "no es una lista de propiedades en XML"},
        {"a 29th endpoint", std::regex_replace(good, std::regex("<key>claimOrder</key>"), "<key>extraURL</key><string>/x</string><key>claimOrder</key>"),
            nullptr},
    };
    for (const Case& item : cases) {
        NetworkConfigurationResult result = parseNetworkConfiguration(item.text);
        if (!item.cause) {
            EXPECT_TRUE(std::holds_alternative<NetworkConfiguration>(result)) << item.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<foundation::Problem>(result)) << item.name;
        EXPECT_EQ(std::get<foundation::Problem>(result).cause, item.cause) << item.name;
    }
}

TEST(NetworkConfiguration, MissingFileIsRefused)
{
    testsupport::TemporaryFolder folder;
    NetworkConfigurationResult result = loadNetworkConfiguration(folder.path() / "NetworkConfiguration.plist");
    ASSERT_TRUE(std::holds_alternative<foundation::Problem>(result));
    EXPECT_EQ(std::get<foundation::Problem>(result).cause, "no existe");
}

// The process-wide value cannot work without its file: first access ends the process, with the
// detail in the log and the cause for the person, and with an exit status, not an abort.
TEST(NetworkConfigurationDeathTest, BrokenFileEndsTheProcessAtFirstAccess)
{
    // This style runs the test binary again for the child process, so the child goes through the
    // lines below itself and has its own folder. The expected text therefore leaves the folder
    // open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "NetworkConfiguration.plist";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read. Its "urls" dictionary is empty, and the switch is the key that gets reported.
    std::ofstream(file) << "<plist><dict><key>urls</key><dict/></dict></plist>";
    // The file is set inside the statement, which runs in the child, so the process-wide setting
    // of the test process stays as it was.
    EXPECT_EXIT(
        {
            setNetworkConfigurationFile(file);
            (void)NetworkConfiguration::shared();
        },
        testing::ExitedWithCode(1),
        "Fatal error: NetworkConfiguration: [^\n]*NetworkConfiguration.plist: urls.IsDevelopment is missing\n"
        "[^\n]*: no se puede usar la configuración de red [^\n]*NetworkConfiguration.plist: falta la clave urls.IsDevelopment\n");
}
