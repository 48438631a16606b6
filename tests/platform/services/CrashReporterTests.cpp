/*
 * Checks that the crash reporter's crash call is counted and returns instead of ending the
 * process; the reporter is shared, so it is reset before and after the test.
 */
#include "platform/services/CrashReporter.h"

#include <gtest/gtest.h>

namespace {

class CrashReporterTest : public testing::Test {
protected:
    void SetUp() override { services::CrashReporter::shared().resetForTesting(); }
    void TearDown() override { SetUp(); }
};

TEST_F(CrashReporterTest, TestCrashIsRecordedAndTheProcessGoesOn)
{
    auto& reporter = services::CrashReporter::shared();
    reporter.start();
    reporter.setUserIdentifier("4711");
    reporter.crash();
    EXPECT_TRUE(reporter.isStarted());
    EXPECT_EQ(reporter.userIdentifier(), "4711");
    EXPECT_EQ(reporter.crashRequests(), 1);
}

}
