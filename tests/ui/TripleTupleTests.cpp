/*
 * Checks that TripleTuple hashes and compares by its values in order: {1, 2, 3} and {1, 3, 2} are
 * two keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "ui/TripleTuple.h"

namespace {

TEST(TripleTuple, TripleTupleIsAKeyOverAllThreeValues)
{
    std::unordered_map<TripleTuple<int>, std::string> cart;
    cart[{1, 2, 3}] = "M";
    cart[{1, 3, 2}] = "L";
    cart[{1, 2, 3}] = "XL";
    EXPECT_EQ(cart.size(), 2u);
    EXPECT_EQ((cart[{1, 2, 3}]), "XL");
}

}
