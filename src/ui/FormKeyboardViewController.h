#pragma once
// The base of every screen with text entry: while the keyboard is up it keeps the input being
// edited visible, either through the form's scroll view (bottom inset, scroll into view) or, for
// screens or inputs without it, by moving the whole screen up until the input sits 20 points
// above the keyboard. The keyboard is watched only while the screen is on display, so subclasses
// that override viewDidAppear or viewDidDisappear call these first; an override of a
// begin-editing handler sets `activeTextInput` to its input before its own work.
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

class FormKeyboardViewController : public ui::ViewController, public ui::TextFieldDelegate, public ui::TextViewDelegate {
public:
    ~FormKeyboardViewController() override;

    ui::Outlet<ui::ScrollView> scrollView;
    // Subclasses switch it per input in their begin-editing handlers.
    bool useScrollView = true;
    // The text field or text view being edited; kept until another input begins editing (or a
    // text view ends), so a keyboard raised by something else keeps the last one in view.
    std::shared_ptr<ui::View> activeTextInput;

    // Served by the keyboard's did-show and did-hide notifications, in spite of their names.
    virtual void keyboardWillShowWithNotification(const foundation::Notification& notification);
    virtual void keyboardWillHideWithNotification(const foundation::Notification& notification);

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;

private:
    bool usesScrollMode() const { return scrollView && useScrollView; }
    // The active input when it is a text field or a text view.
    ui::View* editedInput() const;
};
