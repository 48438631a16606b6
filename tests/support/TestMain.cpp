#include <gtest/gtest.h>

#include "platform/foundation/LogWriter.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // What CTest sets, defaulting to this source tree, so a test program also runs as it is.
    const std::string source = VELKO_SOURCE_DIR;
    ::setenv("VELKO_SOURCE_DIR", source.c_str(), 0);
    ::setenv("VELKO_FIXTURES", (source + "/tests/fixtures").c_str(), 0);
    ::setenv("VELKO_RESOURCES", (source + "/resources").c_str(), 0);
    // As the application does: a log line refused by a full disk never silences the later ones.
    foundation::installLogWriter();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
