#include "app/ConsoleUser.h"

#include <gtest/gtest.h>

namespace {

class ConsoleUserTest : public apptest::ConsoleUser, public testing::Test {
};

// A line the console cannot carry out ends the test there, saying which line and why.
TEST_F(ConsoleUserTest, ARefusedLineEndsTheTestSayingWhich)
{
    try {
        run("tap noExiste");
        ADD_FAILURE() << "the test went on after a refused line";
    } catch (const Refused& refused) {
        EXPECT_EQ(std::string(refused.what()), "la orden «tap noExiste» no se pudo cumplir: no hay ninguna pantalla");
    }
}

}
