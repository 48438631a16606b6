// Images inside documents: the PNG data address written and read back.
#include "ui/ImageDataAddress.h"

#include "app/HomeScreenFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageDataAddressTest, AnImageReadsBackFromItsAddress)
{
    const std::optional<ui::Image> image = ui::Image::decodedAsPNG(apptest::tinyPNG());
    ASSERT_TRUE(image);
    const std::optional<std::string> address = pngDataAddress(*image);
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->starts_with("data:image/png;base64,"));
    const std::optional<ui::Image> read = imageFromDataAddress(address);
    ASSERT_TRUE(read);
    // Compares the encoded bytes, so the round trip has to keep the PNG data exactly and not just
    // the picture.
    EXPECT_EQ(read->pngData(), image->pngData());
    // An image may have no address, as this named one shows, so callers have to check the result.
    EXPECT_FALSE(pngDataAddress(ui::Image::named("logo")));
}

TEST(ImageDataAddressTest, TextsThatHoldNoImageGiveNone)
{
    // The cases fail at different points: no text, no comma, characters outside the base64
    // alphabet, and well-formed base64 that holds no image.
    const std::optional<std::string> texts[] = {std::nullopt, "", "sin coma", "data:image/png;base64,@@@",
        "data:image/png;base64,aG9sYQ=="};
    for (const auto& text : texts)
        EXPECT_FALSE(imageFromDataAddress(text)) << text.value_or("(none)");
}

}
