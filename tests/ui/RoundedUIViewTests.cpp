/*
 * Checks the border, corner radius and insets that the rounded views have after layoutSubviews(),
 * which the tests call by hand.
 */
#include <gtest/gtest.h>

#include "ui/RoundedUIButton.h"
#include "ui/RoundedUITextField.h"
#include "ui/RoundedUIView.h"

namespace {

TEST(RoundedUIView, RoundedViewsTakeTheirLookOnEveryLayout)
{
    RoundedUIView thick;
    thick.setBorderWidth(3);
    thick.layoutSubviews();
    EXPECT_EQ(thick.borderWidth(), 3);
    EXPECT_EQ(thick.cornerRadius(), 22.5);
    RoundedUIView plain;
    plain.layoutSubviews();
    EXPECT_EQ(plain.borderWidth(), 1.0);

    RoundedUIButton button;
    button.setFrame({0, 0, 120, 44});
    button.layoutSubviews();
    EXPECT_EQ(button.cornerRadius(), 22);
    // The radius is half the height, 44 / 2 = 22 and then 30 / 2 = 15, so each layout must work it
    // out again.
    button.setFrame({0, 0, 120, 30});
    button.layoutSubviews();
    EXPECT_EQ(button.cornerRadius(), 15);
    EXPECT_EQ(button.titleEdgeInsets, ui::EdgeInsets({5, 20, 5, 20}));

    RoundedUITextField field;
    const ui::Rect text = field.textRect({0, 0, 200, 40});
    EXPECT_EQ(text.minX(), 10);
    // 10 off each side: 200 - 10 = 190.
    EXPECT_EQ(text.maxX(), 190);
    EXPECT_EQ(field.editingRect({0, 0, 200, 40}), text);
}

}
