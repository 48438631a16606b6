/*
 * Checks how a form makes room for the keyboard: with a scroll view in use it insets the content
 * and scrolls a covered field into view, otherwise it moves the whole view. The fixture posts
 * keyboard notifications by hand, with a keyboard 300 points high at the bottom of the view. An
 * edit has to come before the notification, since the form decides by the field it last noted as
 * active.
 */
#include "ui/FormKeyboardViewController.h"

#include "app/AppTestSupport.h"
#include "ui/BaseViewController.h"

namespace {

// A form with a scroll view holding one field low and one high, and a field outside it.
class FormScreen : public FormKeyboardViewController {
public:
    void loadView() override
    {
        FormKeyboardViewController::loadView();
        const ui::Rect bounds = view().bounds();
        auto scroll = view().add<ui::ScrollView>("scrollView");
        scroll->setFrame(bounds);
        scrollView = scroll;
        low = scroll->add<ui::TextField>("low");
        // Ends at height - 110, below the keyboard's top at height - 300, so the keyboard covers
        // it. The high field ends at 140, which is clear, with 20 points to spare, on a screen of
        // at least 460 points.
        low->setFrame({20, bounds.size.height - 150, 200, 40});
        high = scroll->add<ui::TextField>("high");
        high->setFrame({20, 100, 200, 40});
        for (auto* field : {low.get(), high.get()})
            field->setDelegate(this);
    }

    std::shared_ptr<ui::TextField> low;
    std::shared_ptr<ui::TextField> high;
};

class FormKeyboardTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        apptest::ShellTest::SetUp();
        // The screen has to be shown before it is measured: the frame read next gives the keyboard
        // its width and top edge.
        window = show(screen);
        height = screen->view().frame().size.height;
        keyboard = ui::Rect(0, height - 300, screen->view().frame().size.width, 300);
    }

    void keyboardShows()
    {
        foundation::Notification shown{ui::keyboardDidShowNotification, {}, {{ui::keyboardFrameEndKey, keyboard}}};
        foundation::NotificationCenter::defaultCenter().post(shown);
    }
    void keyboardHides() { foundation::NotificationCenter::defaultCenter().post(ui::keyboardDidHideNotification); }
    // Calls the delegate method without making the field first responder, so the kit's own
    // keyboard stays down and only the posted frame counts.
    void edit(ui::TextField& field) { screen->textFieldDidBeginEditing(field); }

    std::shared_ptr<FormScreen> screen = std::make_shared<FormScreen>();
    std::shared_ptr<ui::Window> window;
    double height = 0;
    ui::Rect keyboard;
};

TEST_F(FormKeyboardTest, ScrollModeInsetsByTheKeyboardAndScrollsOnlyAHiddenInputIntoView)
{
    auto& scroll = *screen->scrollView;
    const ui::EdgeInsets keyboardInset{0, 0, 300, 0};

    keyboardShows();  // nothing being edited: inset only
    EXPECT_EQ(scroll.contentInset(), keyboardInset);
    EXPECT_EQ(scroll.scrollIndicatorInsets(), keyboardInset);
    EXPECT_FALSE(scroll.lastRectScrolledToVisible());

    edit(*screen->high);
    keyboardShows();
    EXPECT_FALSE(scroll.lastRectScrolledToVisible());

    edit(*screen->low);
    keyboardShows();
    EXPECT_EQ(scroll.lastRectScrolledToVisible(), ui::Rect(20, height - 150, 200, 40));

    keyboardHides();
    EXPECT_EQ(scroll.contentInset(), ui::EdgeInsets{});
    EXPECT_EQ(scroll.scrollIndicatorInsets(), ui::EdgeInsets{});
    EXPECT_EQ(screen->view().frame().origin.y, 0);  // the screen itself never moved
}

TEST_F(FormKeyboardTest, ShiftModeLeavesTwentyPointsAboveTheKeyboardAndHideUsesTheScreenHeight)
{
    screen->useScrollView = false;
    edit(*screen->low);
    keyboardShows();
    const auto* moved = ui::AnimationLog::last();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->duration, 0.5);
    EXPECT_EQ(moved->options, ui::animationOptions::curveEaseOut);
    // The field's bottom at height - 110 lies 190 points below the keyboard's top at height - 300;
    // with the gap of 20 the view moves up 210.
    EXPECT_EQ(screen->view().frame().origin.y, -210);
    const double inputBottom = height - 150 + 40 + screen->view().frame().origin.y;
    EXPECT_EQ(keyboard.minY() - inputBottom, 20);
    EXPECT_EQ(screen->scrollView->contentInset(), ui::EdgeInsets{});

    edit(*screen->high);  // clear of the keyboard: back to 0
    keyboardShows();
    EXPECT_EQ(ui::AnimationLog::last()->duration, 0.1);
    EXPECT_EQ(screen->view().frame().origin.y, 0);

    // Hiding puts the origin at the screen's height minus the view's, not where it was before.
    ui::Rect shorter = screen->view().frame();
    // A shorter view tells the two results apart: a plain reset would give 0, while the screen's
    // height minus the view's gives 100 if the view filled the screen before.
    shorter.size.height = height - 100;
    screen->view().setFrame(shorter);
    keyboardHides();
    EXPECT_EQ(ui::AnimationLog::last()->duration, 0.1);
    EXPECT_EQ(screen->view().frame().origin.y, ui::Screen::mainBounds().size.height - (height - 100));
}

TEST_F(FormKeyboardTest, WithoutAScrollViewTheScreenAlwaysShifts)
{
    // The flag still asks for scrolling, but without a scroll view the form falls back to the same
    // shift of -210.
    screen->scrollView = {};
    screen->useScrollView = true;
    edit(*screen->low);
    keyboardShows();
    EXPECT_EQ(screen->view().frame().origin.y, -210);
}

TEST_F(FormKeyboardTest, TheLastFieldStaysActiveAndTheKeyboardIsWatchedOnlyOnScreen)
{
    // Typing into a field raises the kit's own keyboard.
    ASSERT_TRUE(screen->low->becomeFirstResponder());
    EXPECT_EQ(screen->activeTextInput.get(), screen->low.get());
    EXPECT_EQ(screen->scrollView->contentInset().bottom, ui::keyboardFrame().size.height);
    screen->low->resignFirstResponder();
    EXPECT_EQ(screen->activeTextInput.get(), screen->low.get());

    window->setRootViewController(std::make_shared<BaseViewController>());
    // Clears the inset left by the earlier keyboard, so that a form still listening off screen
    // would show up as a new bottom inset of 300.
    screen->scrollView->setContentInset({});
    keyboardShows();
    EXPECT_EQ(screen->scrollView->contentInset(), ui::EdgeInsets{});
}

}
