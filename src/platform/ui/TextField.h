#pragma once
// Text inputs: TextField, TextView and SearchBar, with their delegates. Becoming first
// responder posts KeyboardDidShowNotification (user info "KeyboardFrameEnd": a ui::Rect), and
// the last one resigning posts KeyboardDidHideNotification, on the default centre.
#include "platform/text/KeyAnswer.h"
#include "platform/text/TextRange.h"
#include "platform/ui/Controls.h"

namespace ui {

inline constexpr const char* keyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* keyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* keyboardFrameEndKey = "KeyboardFrameEnd";
inline constexpr const char* textFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";
// The keyboard's frame, in window coordinates.
Rect keyboardFrame();

enum class KeyboardType { defaultType, asciiCapable, numbersAndPunctuation, url, numberPad, phonePad, emailAddress, decimalPad };
enum class ReturnKeyType { defaultType, go, next, done, search, send };
enum class AutocapitalizationType { none, words, sentences, allCharacters };

class TextField;

// Every method has the platform's default answer.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `range` counts UTF-16 code units of the current text. A refusal may say why (text::KeyAnswer).
    virtual text::KeyAnswer textFieldShouldChangeCharacters(TextField&, text::Range /*range*/, const std::string& /*replacement*/)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// Shared by the three inputs: the views shown in place of the keyboard and above it.
class TextInputTraits {
public:
    const std::shared_ptr<View>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    const std::shared_ptr<View>& inputAccessoryView() const { return accessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { accessoryView_ = std::move(view); }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    AutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(AutocapitalizationType type) { autocapitalization_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }

private:
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> accessoryView_;
    KeyboardType keyboardType_ = KeyboardType::defaultType;
    ReturnKeyType returnKeyType_ = ReturnKeyType::defaultType;
    AutocapitalizationType autocapitalization_ = AutocapitalizationType::sentences;
    bool secure_ = false;
};

class TextField : public Control, public TextInputTraits, public TextStyle {
public:
    std::string kind() const override { return "TextField"; }
    // Secure fields show one dot per character.
    std::string consoleValue() const override;
    std::vector<std::string> consoleState() const override;

    const std::string& text() const { return text_; }
    // Its length in UTF-16 code units, the unit of the ranges the delegate gets; kept as the text
    // changes, so that typing at the end costs the same however long the text is.
    std::size_t utf16Length() const { return length16_; }
    // Programmatic: no delegate call and no action, as on the platform.
    void setText(std::string text)
    {
        text_ = std::move(text);
        length16_ = text::utf16Length(text_);
    }
    // The placeholder; its colour lives with it and is absent until set on a placeholder.
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder);
    const std::optional<Color>& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(std::optional<Color> color) { placeholderColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBegin_ = clears; }

    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool acceptsTextInput() const override { return true; }
protected:
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;

public:

    // What a keyboard does: asks the delegate, then replaces the range and sends
    // editingChanged. Taken when the text changed; else the delegate's refusal (a range the text
    // does not have is the character's). `range` is in UTF-16 code units.
    text::KeyAnswer userReplace(text::Range range, const std::string& replacement);
    // The Return key: asks textFieldShouldReturn; sends editingDidEndOnExit when it agrees.
    bool userPressReturn();
    // The clear button: asks textFieldShouldClear, then empties the text.
    bool userClear();

private:
    std::string text_;
    std::size_t length16_ = 0;
    std::optional<std::string> placeholder_;
    std::optional<Color> placeholderColor_;
    TextAlignment alignment_ = TextAlignment::natural;
    bool clearsOnBegin_ = false;
    TextFieldDelegate* delegate_ = nullptr;
};

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeText(TextView&, text::Range /*range*/, const std::string& /*replacement*/)
    {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView, public TextInputTraits, public TextStyle {
public:
    std::string kind() const override { return "TextView"; }
    std::string consoleValue() const override { return text_; }
    std::vector<std::string> consoleState() const override;

    const std::string& text() const { return text_; }
    std::size_t utf16Length() const { return length16_; }
    void setText(std::string text)
    {
        text_ = std::move(text);
        length16_ = text::utf16Length(text_);
    }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }

    TextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool acceptsTextInput() const override { return true; }
protected:
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;

public:
    bool userReplace(text::Range range, const std::string& replacement);

private:
    std::string text_;
    std::size_t length16_ = 0;
    bool editable_ = true;
    TextViewDelegate* delegate_ = nullptr;
};

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual bool searchBarShouldChangeText(SearchBar&, text::Range /*range*/, const std::string& /*replacement*/)
    {
        return true;
    }
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*searchText*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View, public TextInputTraits {
public:
    std::string kind() const override { return "SearchBar"; }
    std::string consoleValue() const override { return text_; }
    std::vector<std::string> consoleState() const override;

    const std::string& text() const { return text_; }
    std::size_t utf16Length() const { return length16_; }
    void setText(std::string text)
    {
        text_ = std::move(text);
        length16_ = text::utf16Length(text_);
    }
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder) { placeholder_ = std::move(placeholder); }
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows) { showsCancel_ = shows; }

    SearchBarDelegate* delegate() const { return delegate_; }
    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }

    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTextInput() const override { return true; }
protected:
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;

public:
    bool userReplace(text::Range range, const std::string& replacement);
    // The keyboard's search key.
    void userPressSearch();

private:
    std::string text_;
    std::size_t length16_ = 0;
    std::optional<std::string> placeholder_;
    bool showsCancel_ = false;
    SearchBarDelegate* delegate_ = nullptr;
};

// The view that is first responder now, if any.
View* currentFirstResponder();

// How a secure field's text is shown: one dot per character.
std::string secureText(const std::string& text);

// A key the input's filter refused, named as the user is told it, why, and how many times a line
// typed it in vain for that reason; for an input full, `length` is how many characters it holds;
// for a point where the decimal separator is the comma, `rest` is what the line had after it, not
// typed.
struct RefusedKey {
    std::string key;
    text::KeyRefusal why = text::KeyRefusal::character;
    std::size_t length = 0;
    std::size_t times = 1;
    std::string rest;
};

// What a user does with a text input (TextField, TextView or SearchBar). Each answers why
// when it cannot be done (Spanish), nothing when done.
// Typing makes the input first responder, then inserts one Unicode scalar at a time at the
// end of the text through the input's should-change delegate call (a refused character is
// skipped, as a keyboard does: `refused`, when given, gets each such key once for each reason, in
// the order typed, with the times it was refused); a trailing "\n" presses Return. A point refused
// where the decimal separator is the comma ends the line there, Return included: the keys after it
// would make another number. A text with a character that the input's
// keyboard has no key for (a letter on the number pad) is refused whole, naming the keyboard: the
// number pad has the digits, the decimal pad also "," and ".", the phone pad also "+", "*", "#",
// "," and ";"; so is any text for an input that shows a view of its own in place of the keyboard
// (a date picker), naming that view. A hardware keyboard (a tablet's) has every key, whatever
// keyboard the input shows.
enum class KeySource { onScreenKeyboard, hardwareKeyboard };
std::optional<std::string> userType(View& input, const std::string& text, KeySource keys = KeySource::onScreenKeyboard,
    std::vector<RefusedKey>* refused = nullptr);
// The buttons of the bar above the view the input shows in place of the keyboard (a date picker),
// each as its title and the command that taps it ("Cancelar: tap cancelFromButton; Hecho: tap
// doneFromButton"); nothing without such a bar. What that view shows is no text of the input: the
// application writes it there when one of those buttons is tapped, and it alone knows which.
std::optional<std::string> inputAccessoryButtons(const View& input);
// Deletes the whole text through one should-change call with an empty replacement.
std::optional<std::string> userClearText(View& input);

}
