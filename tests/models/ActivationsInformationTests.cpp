/*
 * Checks where an activation's button and quota label are placed, what the quota text says and how
 * colour texts become colours. The tests fill plain records and pass them to free functions,
 * changing the same record between steps, so later checks depend on the values set before them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "models/ActivationsInformation.h"

TEST(ActivationsInformation, ActivationButtonsAndQuotaArePlacedFromTheCatalogue) {
    ActivationsInformation::Definition definition;
    definition.imageX = 10;
    definition.imageY = 20;
    definition.imageWidth = 120;
    definition.imageHeight = 80;
    EXPECT_EQ(buttonFrame(definition), (ActivationFrame{10, 20, 120, 80}));

    ActivationsInformation::Definition::ActivationInformation activation;
    activation.imageX = 30;
    activation.imageY = 40;
    activation.imageWidth = 90;
    activation.imageHeight = 60;
    activation.quotaX = 70;
    activation.quotaY = -5;
    activation.quotaW = 24;
    activation.quotaH = 25;
    activation.quota = 5;
    activation.numberMade = 2;
    EXPECT_EQ(buttonFrame(activation), (ActivationFrame{30, 40, 90, 60}));
    // The quota offsets count from the button's corner: x is 30 + 70 = 100 and y is 40 - 5 = 35,
    // while width and height are taken unchanged.
    EXPECT_EQ(quotaFrame(activation), (ActivationFrame{100, 35, 24, 25}));
    EXPECT_EQ(quotaText(activation), "2/5");

    // Offsets past the integer range saturate.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    activation.imageX = largest - 1;
    activation.quotaX = 70;
    activation.imageY = smallest + 1;
    activation.quotaY = -5;
    EXPECT_EQ(quotaFrame(activation), (ActivationFrame{largest, smallest, 24, 25}));
    activation.imageX = smallest;
    activation.quotaX = largest;
    // Here the sum fits: the smallest value plus the largest is exactly -1, so nothing is clamped.
    EXPECT_EQ(quotaFrame(activation).x, -1);
}

TEST(ActivationsInformation, ActivationColoursComeFromTheirTexts) {
    ActivationsInformation::Definition definition;
    EXPECT_FALSE(backgroundFillColor(definition));
    definition.backgroundColor = "#FF0000";
    EXPECT_EQ(backgroundFillColor(definition), (ui::Color{1, 0, 0, 1}));
    // A colour name is not read as a colour, so the result is empty.
    definition.backgroundColor = "red";
    EXPECT_FALSE(backgroundFillColor(definition));

    ActivationsInformation::Definition::ActivationInformation activation;
    EXPECT_FALSE(textColor(activation));
    activation.color = "#0000ff";
    EXPECT_EQ(textColor(activation), (ui::Color{0, 0, 1, 1}));
}
