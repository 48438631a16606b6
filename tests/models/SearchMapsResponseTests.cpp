/*
 * Decodes address search replies from JSON text and checks the values read, or the path reported
 * when a reply is refused. Coordinates are text in the reply and stay text in the model, so a JSON
 * number in their place is a decoding error.
 */
#include <gtest/gtest.h>

#include "models/SearchMapsResponse.h"

TEST(SearchMapsResponse, ReadsHitsWithTextCoordinates) {
    auto response = json::decode<SearchMapsResponse>(R"({"addresses": [
        {"full_address": "Calle Mayor 1, 41001 Sevilla", "number": "1", "address": "Calle Mayor", "city": "Sevilla",
         "province": "Sevilla", "comunidad_autonoma": "Andalucía", "country_code": "ES", "country": "España",
         "zip": "41001", "latitude": "37.3891", "longitude": "-5.9845"},
        {"full_address": "Plaza Nueva", "latitude": "37.38", "longitude": "-5.99", "zip": null}]})");
    ASSERT_TRUE(response.ok()) << response.error().describe();
    ASSERT_EQ(response->addresses.size(), 2u);
    const auto& first = response->addresses[0];
    EXPECT_EQ(first.number, "1");
    EXPECT_EQ(first.address, "Calle Mayor");
    EXPECT_EQ(first.city, "Sevilla");
    // The region comes from "comunidad_autonoma"; "province" holds "Sevilla" here, so mixing up
    // the two keys would show.
    EXPECT_EQ(first.region, "Andalucía");
    EXPECT_EQ(first.countryCode, "ES");
    EXPECT_EQ(first.country, "España");
    EXPECT_EQ(first.zip, "41001");
    EXPECT_EQ(first.latitude, "37.3891");
    EXPECT_EQ(first.longitude, "-5.9845");
    const auto& second = response->addresses[1];
    // A null "zip" and an absent "city" both end as an empty optional.
    EXPECT_FALSE(second.zip);
    EXPECT_FALSE(second.city);
    EXPECT_FALSE(second.region);

    // An empty list is a valid answer, whereas a document without "addresses" is refused below.
    auto none = json::decode<SearchMapsResponse>(R"({"addresses": []})");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->addresses.empty());
}

TEST(SearchMapsResponse, RefusesBrokenAnswers) {
    struct Case {
        const char* document;
        const char* path;
    };
    // Each document has one defect, so the path can name just one place; list elements appear in
    // it by index, as in addresses[0].
    const Case cases[] = {
        {"{}", "addresses"},
        {R"({"addresses": [{"full_address": "A", "latitude": 40.4, "longitude": "-3.7"}]})", "addresses[0].latitude"},
        {R"({"addresses": [{"full_address": "A", "latitude": "40.4"}]})", "addresses[0].longitude"},
        {R"({"addresses": [{"latitude": "40.4", "longitude": "-3.7"}]})", "addresses[0].full_address"},
    };
    for (const auto& c : cases) {
        auto response = json::decode<SearchMapsResponse>(c.document);
        ASSERT_FALSE(response.ok()) << c.document;
        EXPECT_EQ(response.error().path, c.path) << c.document;
    }
}
