/*
 * Checks that pickerRowLabel builds a styled label when it is given nothing or a view that is no
 * label, and that a label passed in comes back as the same object with new text.
 */
#include "ui/PickerRowLabel.h"

#include <gtest/gtest.h>

TEST(PickerRowLabelTest, APickerRowLabelIsReusedAsItComes)
{
    auto made = pickerRowLabel(nullptr, "Premium", 17, true);
    EXPECT_EQ(made->text(), "Premium");
    EXPECT_EQ(made->font(), (ui::Font {"Montserrat-Regular", 17}));
    EXPECT_EQ(made->textColor(), ui::Color::white());
    EXPECT_EQ(made->textAlignment(), ui::TextAlignment::center);
    EXPECT_TRUE(made->adjustsFontSizeToFitWidth());
    // Black differs from the white of a new label, so the later colour check can tell reuse from
    // restyling.
    made->setTextColor(ui::Color::black());
    auto reused = pickerRowLabel(made, "Clásico", 19);
    EXPECT_EQ(reused, made);
    EXPECT_EQ(reused->text(), "Clásico");
    EXPECT_EQ(reused->textColor(), ui::Color::black()) << "a recycled label keeps its look";
    auto fresh = pickerRowLabel(std::make_shared<ui::View>(), "Vacío", 19);
    EXPECT_EQ(fresh->text(), "Vacío");
    EXPECT_FALSE(fresh->adjustsFontSizeToFitWidth());
}
