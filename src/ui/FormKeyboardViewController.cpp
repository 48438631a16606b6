/*
 * Moves a form out of the keyboard's way and back. The text delegate methods record the input in
 * `activeTextInput`; the did-show handler combines it with the keyboard's end frame and either
 * insets and scrolls the form or shifts the whole view, and the did-hide handler takes that back.
 * Both handlers ask usesScrollMode() when they run, so the hide undoes the mode in force at that
 * moment.
 */
#include "ui/FormKeyboardViewController.h"

#include <any>

FormKeyboardViewController::~FormKeyboardViewController()
{
    // The observers capture a bare `this`, so none may outlive the screen, even when it is
    // destroyed without a viewDidDisappear.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void FormKeyboardViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::keyboardDidShowNotification,
        [this](const foundation::Notification& notification) { keyboardWillShowWithNotification(notification); });
    center.addObserver(this, ui::keyboardDidHideNotification,
        [this](const foundation::Notification& notification) { keyboardWillHideWithNotification(notification); });
}

void FormKeyboardViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this, ui::keyboardDidHideNotification);
    center.removeObserver(this, ui::keyboardDidShowNotification);
}

ui::View* FormKeyboardViewController::editedInput() const
{
    ui::View* input = activeTextInput.get();
    // A cast of a null pointer gives null, so having no active input ends in nullptr just as an
    // input of another type does.
    if (dynamic_cast<ui::TextField*>(input) || dynamic_cast<ui::TextView*>(input))
        return input;
    return nullptr;
}

void FormKeyboardViewController::keyboardWillShowWithNotification(const foundation::Notification& notification)
{
    const auto found = notification.userInfo.find(ui::keyboardFrameEndKey);
    if (found == notification.userInfo.end())
        return;
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // such a notification is ignored.
    const auto* frame = std::any_cast<ui::Rect>(&found->second);
    if (!frame)
        return;
    const ui::Rect keyboard = *frame;
    const double keyboardHeight = keyboard.size.height;

    if (usesScrollMode()) {
        const ui::EdgeInsets insets{0, 0, keyboardHeight, 0};
        scrollView->setContentInset(insets);
        scrollView->setScrollIndicatorInsets(insets);
        const ui::Rect screenFrame = view().frame();
        ui::View* input = editedInput();
        if (!input || !input->superview())
            return;
        const ui::Point origin = input->superview()->convert(input->frame().origin, nullptr);
        ui::Rect visible = screenFrame;
        visible.size.height -= keyboardHeight;
        // Only the input's origin is tested. With a view 800 high at the top of the screen and a
        // keyboard of 300, the visible part is 500 high: an origin at y 520 scrolls, one at 400
        // does not.
        if (!visible.contains(origin))
            scrollView->scrollRectToVisible(ui::Rect(origin, input->frame().size), true);
        return;
    }

    ui::View* input = editedInput();
    if (!input)
        return;
    const ui::Rect inputFrame = input->superview() ? input->superview()->convert(input->frame(), &view()) : input->frame();
    // The animation blocks use `this`, so they hold a shared pointer that keeps the screen alive
    // for as long as they exist. The screen must itself be owned by a shared pointer.
    auto keepSelf = shared_from_this();
    if (keyboard.contains(inputFrame) || keyboard.intersects(inputFrame)) {
        const ui::Rect screenFrame = view().frame();
        // With a view 800 high, a keyboard of 300 and an input at y 600 that is 40 high, 160
        // points lie below the input, so y is -(300 - 160 + 20) = -160. The input's bottom goes
        // from 640 to 480, 20 above the keyboard's top at 500.
        const double y = -(keyboardHeight - (screenFrame.size.height - inputFrame.origin.y - input->frame().size.height) + 20);
        auto keepInput = activeTextInput;
        ui::View::animate(0.5, 0, ui::animationOptions::curveEaseOut, [this, keepSelf, keepInput, y] {
            ui::Rect moved = view().frame();
            moved.origin.y = y;
            view().setFrame(moved);
        });
    } else {
        // The input is clear of the keyboard, so a shift left by an earlier input is taken back.
        ui::View::animate(0.1, [this, keepSelf] {
            ui::Rect moved = view().frame();
            moved.origin.y = 0;
            view().setFrame(moved);
        });
    }
}

void FormKeyboardViewController::keyboardWillHideWithNotification(const foundation::Notification&)
{
    if (usesScrollMode()) {
        scrollView->setContentInset({});
        scrollView->setScrollIndicatorInsets({});
        return;
    }
    auto keepSelf = shared_from_this();
    ui::View::animate(0.1, [this, keepSelf] {
        ui::Rect moved = view().frame();
        // Aligns the view's bottom with the screen's: a view as high as the screen returns to 0,
        // while one 700 high on a screen of 800 goes to 100.
        moved.origin.y = ui::Screen::mainBounds().size.height - view().bounds().size.height;
        view().setFrame(moved);
    });
}

bool FormKeyboardViewController::textFieldShouldBeginEditing(ui::TextField& field)
{
    activeTextInput = field.shared_from_this();
    return true;
}

void FormKeyboardViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    activeTextInput = field.shared_from_this();
}

void FormKeyboardViewController::textFieldDidEndEditing(ui::TextField&)
{
}

bool FormKeyboardViewController::textViewShouldBeginEditing(ui::TextView& textView)
{
    activeTextInput = textView.shared_from_this();
    return true;
}

void FormKeyboardViewController::textViewDidBeginEditing(ui::TextView& textView)
{
    activeTextInput = textView.shared_from_this();
}

void FormKeyboardViewController::textViewDidEndEditing(ui::TextView&)
{
    // Until another input begins editing, a keyboard that shows still insets the scroll view but
    // neither scrolls it nor moves the screen.
    activeTextInput.reset();
}
