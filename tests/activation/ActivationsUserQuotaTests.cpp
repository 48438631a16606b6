/*
 * Checks that quota answers are decoded strictly and then merged into a list of activations.
 * Decoding needs each required key with its right type, and merging matches entries by id, with
 * the activations passed in deciding what the result contains.
 */
#include <gtest/gtest.h>

#include "activation/ActivationsUserQuota.h"
#include "common/JSONCoders.h"

namespace {

TEST(ActivationsUserQuotaTest, QuotaAnswersDecodeOnlyWithEveryKey)
{
    // Unknown keys such as extra and msg are ignored.
    const auto decoded = makeJSONDecoder().decode<ActivationsUserQuota>(
        R"({"activations":[{"id":7,"quota":2,"number_made":2,"extra":true},{"id":8,"quota":3,"number_made":0}],"msg":"ok"})");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->activationList.size(), 2u);
    EXPECT_EQ(decoded->activationList[0].id, 7);
    EXPECT_EQ(decoded->activationList[0].numberMade, 2);
    EXPECT_EQ(decoded->activationList[1].quota, 3);
    EXPECT_TRUE(makeJSONDecoder().decode<ActivationsUserQuota>(R"({"activations":[]})"));

    // In turn: no list, a missing count, a fractional count, an id given as text, and a null list.
    for (const char* broken : {R"({})", R"({"activations":[{"id":7,"quota":3}]})", R"({"activations":[{"id":7,"quota":3,"number_made":1.5}]})",
             R"({"activations":[{"id":"7","quota":3,"number_made":1}]})", R"({"activations":null})"})
        EXPECT_FALSE(makeJSONDecoder().decode<ActivationsUserQuota>(broken)) << broken;
}

ActivationInformation activation(std::int64_t id, std::int64_t quota, std::int64_t made)
{
    ActivationInformation information;
    information.id = id;
    information.quota = quota;
    information.numberMade = made;
    return information;
}

TEST(ActivationsUserQuotaTest, TheLastEntryOfAnActivationWinsAndOthersKeepTheirFigures)
{
    ActivationsUserQuota answer;
    // Entries read id, quota, made. The later 7 gives 3/3, and 99 matches nothing, so it adds no
    // activation.
    answer.activationList = {{7, 3, 1}, {99, 9, 9}, {7, 3, 3}};
    const std::vector<ActivationInformation> refreshed = applyingUserQuota({activation(7, 5, 0), activation(8, 2, 1)}, answer);
    ASSERT_EQ(refreshed.size(), 2u);
    EXPECT_EQ(quotaText(refreshed[0]), "3/3");
    EXPECT_FALSE(hasQuotaLeft(refreshed[0]));
    EXPECT_EQ(quotaText(refreshed[1]), "1/2");
    EXPECT_TRUE(hasQuotaLeft(refreshed[1]));
    // More made than allowed, 6 of 5, also counts as none left.
    EXPECT_FALSE(hasQuotaLeft(activation(7, 5, 6)));
}

}
