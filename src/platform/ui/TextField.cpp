/*
 * Gives the three text inputs their editing behaviour and plays a user's typing, Return and
 * clearing on them. An edit goes from userType or userClearText through beginTyping, which makes
 * the input first responder, and then through an InputAccess to the input's userReplace. There the
 * delegate is asked first, applyReplacement changes the text, and listeners hear of it last. Each
 * input keeps its UTF-8 text beside a length in UTF-16 units, and the two must change together
 * because ranges are checked against that length. Refusals come back as Spanish sentences, or as
 * RefusedKey entries when single keys are turned down.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/text/Text.h"
#include "platform/ui/PickerView.h"

#include <algorithm>

namespace ui {

namespace {

// Replaces the range of `text` (`length16` UTF-16 units long, kept up to date) when it lies in the
// text; false otherwise. A key typed at the end, the usual case, is added without going through
// the text.
bool applyReplacement(std::string& text, std::size_t& length16, text::Range range, const std::string& replacement)
{
    // The end is found with length16, not text.size(): "niño" is 4 UTF-16 units but 5 bytes, so a
    // key typed after it comes with location 4.
    if (range.length == 0 && range.location == length16) {
        text += replacement;
        length16 += text::utf16Length(replacement);
        return true;
    }
    // On failure neither text nor length16 has been touched, so the caller can simply report the
    // refusal.
    auto replaced = text::replacingRange(text, range, replacement);
    if (!replaced)
        return false;
    text = std::move(*replaced);
    length16 = text::utf16Length(text);
    return true;
}

std::vector<std::string> responderState(const View& view)
{
    std::vector<std::string> words;
    if (view.isFirstResponder())
        words.push_back("editando");
    return words;
}

// The Unicode scalars of a UTF-8 text, each as its own UTF-8 text.
std::vector<std::string> scalars(const std::string& text)
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 0x6, so "ñ" takes
        // 2 bytes; 0xE2 >> 4 is 0xE, so "€" takes 3. A byte that fits no pattern counts as 1, so
        // the loop always advances, and substr cuts a truncated last sequence at the end of the
        // text.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

}

std::string secureText(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a character and are skipped: "añ" is 61 C3 B1 and gives
    // two dots. A combining mark has a lead byte of its own, so it gets its own dot.
    std::string shown;
    // One dot per character (UTF-8 lead byte).
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            shown += "•";
    return shown;
}

// --- TextField ----------------------------------------------------------------------------

std::string TextField::consoleValue() const
{
    return isSecureTextEntry() ? secureText(text_) : text_;
}

std::vector<std::string> TextField::consoleState() const
{
    auto words = Control::consoleState();
    auto editing = responderState(*this);
    words.insert(words.end(), editing.begin(), editing.end());
    // The placeholder is reported only while it would be visible, that is, with no text over it.
    if (text_.empty() && placeholder_)
        words.push_back("indicación «" + *placeholder_ + "»");
    return words;
}

void TextField::setPlaceholder(std::optional<std::string> placeholder)
{
    placeholder_ = std::move(placeholder);
    // Removing the placeholder drops its colour too, so a later placeholder does not inherit it.
    // Replacing one placeholder with another keeps the colour.
    if (!placeholder_)
        placeholderColor_.reset();
}

bool TextField::shouldBeginEditing()
{
    return !delegate_ || delegate_->textFieldShouldBeginEditing(*this);
}

void TextField::didBeginEditing()
{
    // Clearing comes before the delegate call, so the delegate finds the field already empty and
    // any text it writes there survives. setText is silent: no editingChanged goes out for this
    // clearing.
    if (clearsOnBegin_)
        setText({});
    if (delegate_)
        delegate_->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::editingDidBegin);
}

bool TextField::shouldEndEditing()
{
    return !delegate_ || delegate_->textFieldShouldEndEditing(*this);
}

void TextField::didEndEditing()
{
    if (delegate_)
        delegate_->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::editingDidEnd);
}

text::KeyAnswer TextField::userReplace(text::Range range, const std::string& replacement)
{
    // The delegate is asked before anything changes, and its answer is returned as it stands so
    // that the reason for a refusal reaches userType. It may also write the text itself; the range
    // is then checked against the text as it is after the call.
    if (delegate_) {
        if (text::KeyAnswer answer = delegate_->textFieldShouldChangeCharacters(*this, range, replacement); !answer)
            return answer;
    }
    if (!applyReplacement(text_, length16_, range, replacement))
        return false;
    // Text and length are both up to date by now, so targets and observers read the new value.
    // Actions go out before the notification.
    sendActions(ControlEvent::editingChanged);
    foundation::Notification notification;
    notification.name = textFieldTextDidChangeNotification;
    // The field has several base classes, so the cast settles which address is posted: that of its
    // View part.
    notification.object = static_cast<View*>(this);
    foundation::NotificationCenter::defaultCenter().post(notification);
    return true;
}

bool TextField::userPressReturn()
{
    // Return leaves the text alone here; it only asks and sends the action, unlike in a TextView,
    // where it inserts a newline.
    bool agreed = !delegate_ || delegate_->textFieldShouldReturn(*this);
    if (agreed)
        sendActions(ControlEvent::editingDidEndOnExit);
    return agreed;
}

bool TextField::userClear()
{
    if (delegate_ && !delegate_->textFieldShouldClear(*this))
        return false;
    // setText sends no action, hence the explicit editingChanged after it. userClearText does not
    // come through here: it deletes through userReplace, so there the delegate gets the
    // should-change question instead.
    setText({});
    sendActions(ControlEvent::editingChanged);
    return true;
}

// --- TextView -----------------------------------------------------------------------------

std::vector<std::string> TextView::consoleState() const
{
    auto words = responderState(*this);
    if (!editable_)
        words.push_back("no editable");
    return words;
}

bool TextView::shouldBeginEditing()
{
    return !delegate_ || delegate_->textViewShouldBeginEditing(*this);
}

void TextView::didBeginEditing()
{
    if (delegate_)
        delegate_->textViewDidBeginEditing(*this);
}

bool TextView::shouldEndEditing()
{
    return !delegate_ || delegate_->textViewShouldEndEditing(*this);
}

void TextView::didEndEditing()
{
    if (delegate_)
        delegate_->textViewDidEndEditing(*this);
}

bool TextView::userReplace(text::Range range, const std::string& replacement)
{
    // The delegate also gets the "\n" of the Return key here, since accessOf sends it as an
    // ordinary insertion, and can refuse it like any other key.
    if (delegate_ && !delegate_->textViewShouldChangeText(*this, range, replacement))
        return false;
    if (!applyReplacement(text_, length16_, range, replacement))
        return false;
    if (delegate_)
        delegate_->textViewDidChange(*this);
    return true;
}

// --- SearchBar ----------------------------------------------------------------------------

std::vector<std::string> SearchBar::consoleState() const
{
    auto words = responderState(*this);
    if (text_.empty() && placeholder_)
        words.push_back("indicación «" + *placeholder_ + "»");
    return words;
}

bool SearchBar::shouldBeginEditing()
{
    return !delegate_ || delegate_->searchBarShouldBeginEditing(*this);
}

void SearchBar::didBeginEditing()
{
    if (delegate_)
        delegate_->searchBarTextDidBeginEditing(*this);
}

bool SearchBar::shouldEndEditing()
{
    // SearchBarDelegate has no question about ending, so the bar always agrees.
    return true;
}

void SearchBar::didEndEditing()
{
    if (delegate_)
        delegate_->searchBarTextDidEndEditing(*this);
}

bool SearchBar::userReplace(text::Range range, const std::string& replacement)
{
    if (delegate_ && !delegate_->searchBarShouldChangeText(*this, range, replacement))
        return false;
    if (!applyReplacement(text_, length16_, range, replacement))
        return false;
    // The delegate gets the whole new text, not just the replacement.
    if (delegate_)
        delegate_->searchBarTextDidChange(*this, text_);
    return true;
}

void SearchBar::userPressSearch()
{
    if (delegate_)
        delegate_->searchBarSearchButtonClicked(*this);
}

// --- What a user does ---------------------------------------------------------------------

namespace {

// One face for three input classes that share no base with text operations. The functions hold a
// plain pointer to the input and do not keep it alive, so after any call that runs delegate code
// the caller must check that the input still exists.
struct InputAccess {
    std::function<const std::string&()> text;
    std::function<std::size_t()> length;   // in UTF-16 units
    std::function<text::KeyAnswer(text::Range, const std::string&)> replace;
    std::function<void()> pressReturn;
};

std::optional<InputAccess> accessOf(View& input)
{
    if (auto* field = dynamic_cast<TextField*>(&input)) {
        // The lambda's return type has to be spelled out: without it the text would be returned as
        // a copy, and the reference handed on by std::function would dangle.
        return InputAccess{[field]() -> const std::string& { return field->text(); }, [field] { return field->utf16Length(); },
            [field](text::Range r, const std::string& s) { return field->userReplace(r, s); },
            [field] { field->userPressReturn(); }};
    }
    if (auto* textView = dynamic_cast<TextView*>(&input)) {
        // Return is a newline inserted at the current end through userReplace, so the delegate is
        // asked about it.
        return InputAccess{[textView]() -> const std::string& { return textView->text(); }, [textView] { return textView->utf16Length(); },
            [textView](text::Range r, const std::string& s) { return textView->userReplace(r, s); },
            [textView] { textView->userReplace({textView->utf16Length(), 0}, "\n"); }};
    }
    if (auto* search = dynamic_cast<SearchBar*>(&input)) {
        return InputAccess{[search]() -> const std::string& { return search->text(); }, [search] { return search->utf16Length(); },
            [search](text::Range r, const std::string& s) { return search->userReplace(r, s); },
            [search] { search->userPressSearch(); }};
    }
    return std::nullopt;
}

std::optional<std::string> beginTyping(View& input, std::optional<InputAccess>& access)
{
    // `access` is filled before the other checks, so it may hold a value even when a refusal is
    // returned; use it only when the answer is empty. Its functions read the input live, so
    // changes made while editing begins are seen.
    access = accessOf(input);
    if (!access)
        return "«" + input.identifier() + "» no admite texto";
    if (auto refusal = touchRefusal(input))
        return refusal;
    if (!input.becomeFirstResponder())
        return "«" + input.identifier() + "» no empieza a editar (lo impide su delegado)";
    return std::nullopt;
}

// A keyboard without letters, and the keys it has.
struct Pad {
    const char* name;
    std::string_view keys;
};

std::optional<Pad> padOf(KeyboardType type)
{
    // An empty answer means that no key is ruled out, not that the keyboard has none. The key
    // lists are string literals, so the view in Pad stays valid.
    switch (type) {
    case KeyboardType::numberPad: return Pad{"el teclado numérico", "0123456789"};
    // The pad shows the decimal separator of the device's region: the comma in Spain, the point in
    // many others.
    case KeyboardType::decimalPad: return Pad{"el teclado decimal", "0123456789,."};
    // Its second layer dials a pause as "," and a wait as ";".
    case KeyboardType::phonePad: return Pad{"el teclado telefónico", "0123456789+*#,;"};
    default: return std::nullopt;
    }
}

// Text typed into the input as what the user is told shows it: a secure input's as dots.
std::string shownTyped(const View& input, const std::string& typed)
{
    // TextInputTraits is not a View but a sibling base of the inputs, so reaching it takes a
    // dynamic_cast, which gives null for a view without traits.
    const auto* traits = dynamic_cast<const TextInputTraits*>(&input);
    return traits && traits->isSecureTextEntry() ? secureText(typed) : typed;
}

// The key that types the character into the input, as what the user is told names it.
std::string keyName(const View& input, const std::string& character)
{
    // A space is named in words because it would be invisible between the quotation marks of a
    // message.
    return character == " " ? "espacio" : shownTyped(input, character);
}

void collectButtons(const View& view, std::vector<const Button*>& buttons)
{
    // A view that is not shown hides its whole subtree, so the buttons below it are left out as
    // well. The rest are collected parent first, in subview order.
    if (!view.isShown())
        return;
    if (const auto* button = dynamic_cast<const Button*>(&view))
        buttons.push_back(button);
    for (const auto& subview : view.subviews())
        collectButtons(*subview, buttons);
}

// Why the keyboard of the input cannot type one of the characters; nothing when it can.
std::optional<std::string> missingKey(View& input, const std::vector<std::string>& characters)
{
    // With no characters to type, as when the line is only a Return, a view in place of the
    // keyboard is no obstacle.
    const auto* traits = dynamic_cast<const TextInputTraits*>(&input);
    // A view in place of the keyboard (a date picker) has no keys at all.
    if (const View* shown = traits ? traits->inputView().get() : nullptr; shown && !characters.empty()) {
        const std::string why = "«" + input.identifier() + "» no tiene teclado";
        const std::optional<std::string> buttons = inputAccessoryButtons(input);
        // A date picker can be driven with the `date` command, so the message spells that command
        // out; for another view it only names the view. The accessory buttons are added when there
        // are any, since choosing a value does not by itself write it into the field.
        if (dynamic_cast<const DatePicker*>(shown))
            return why + ": su fecha se elige en «" + shown->identifier() + "» (date " + shown->identifier() + " dd-MM-yyyy)"
                + (buttons ? " y pasa al campo al tocar el botón que la confirma en la barra de encima (" + *buttons + ")" : "");
        return why + ": se rellena con «" + shown->identifier() + "»"
            + (buttons ? ", y lo elegido pasa al campo al tocar el botón que lo confirma en la barra de encima (" + *buttons + ")" : "");
    }
    const std::optional<Pad> pad = traits ? padOf(traits->keyboardType()) : std::nullopt;
    if (!pad)
        return std::nullopt;
    for (const std::string& character : characters) {
        // The pads hold only one-byte characters, so a longer one such as "é" is missing without a
        // search. For "12a4" on the number pad, "1" and "2" pass and the answer names "a".
        if (character.size() == 1 && pad->keys.find(character.front()) != std::string_view::npos)
            continue;
        return std::string(pad->name) + " de «" + input.identifier() + "» no tiene la tecla «" + keyName(input, character) + "»";
    }
    return std::nullopt;
}

}

std::optional<std::string> inputAccessoryButtons(const View& input)
{
    const auto* traits = dynamic_cast<const TextInputTraits*>(&input);
    // The bar matters only together with a view in place of the keyboard; above an ordinary
    // keyboard it is not reported.
    if (!traits || !traits->inputView() || !traits->inputAccessoryView())
        return std::nullopt;
    std::vector<const Button*> buttons;
    collectButtons(*traits->inputAccessoryView(), buttons);
    std::string each;
    for (const Button* button : buttons)
        each += (each.empty() ? "" : "; ") + button->consoleValue() + ": tap " + button->identifier();
    // A bar with no visible buttons answers the same as no bar, so callers never print an empty
    // list.
    if (each.empty())
        return std::nullopt;
    return each;
}

std::optional<std::string> userType(View& input, const std::string& text, KeySource keys, std::vector<RefusedKey>* refused)
{
    std::optional<InputAccess> access;
    if (auto why = beginTyping(input, access))
        return why;
    // Delegates and actions run during typing may destroy the input, so this weak pointer is
    // checked before `access` is used again. It works only for an input owned by a shared_ptr; for
    // another it counts as expired from the start and nothing is typed.
    auto keep = input.weak_from_this();
    std::string body = text;
    bool pressReturn = false;
    // Return may come as a backslash followed by "n" or as a real newline. Only one at the end is
    // taken off: "hola\n" types "hola" and presses Return, while an earlier newline is typed like
    // any character.
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\\n") == 0) {
        body.resize(body.size() - 2);
        pressReturn = true;
    } else if (!body.empty() && body.back() == '\n') {
        body.pop_back();
        pressReturn = true;
    }
    // The keyboard is the one the field shows once editing has begun (a delegate may choose it
    // then); nothing is typed when it lacks a key.
    const std::vector<std::string> characters = scalars(body);
    if (auto why = keys == KeySource::onScreenKeyboard ? missingKey(input, characters) : std::nullopt)
        return why;
    for (auto character = characters.begin(); character != characters.end(); ++character) {
        if (keep.expired())
            return std::nullopt;
        // Read anew for each key, because a delegate may have rewritten the text after the
        // previous one and the key must go at the present end.
        const std::size_t length = access->length();
        // In the test below, the expiry check must stand before the second length() call, which
        // would otherwise read a destroyed input.
        const text::KeyAnswer answer = access->replace({length, 0}, *character);
        // Not taken: refused, and the text as long as before (a delegate that refuses a key to
        // write the text itself, a formatter, took it).
        if (answer || keep.expired() || access->length() != length)
            continue;
        const text::KeyRefusal why = *answer.refusal();
        if (refused) {
            RefusedKey key;
            key.key = keyName(input, *character);
            key.why = why;
            // A full input is measured in graphemes, what a user would count as characters, not in
            // UTF-16 units.
            key.length = why == text::KeyRefusal::full ? text::graphemeCount(access->text()) : 0;
            // Entries are matched by shown name and reason: "a" refused twice for one reason gives
            // one entry with times 2. In a secure input different keys share the name "•", so they
            // are counted together.
            auto seen = std::find_if(refused->begin(), refused->end(),
                [&](const RefusedKey& each) { return each.key == key.key && each.why == why; });
            // A new entry already starts with times 1. `seen` is set again from insert because
            // growing the vector invalidates the old iterator, and the step below still writes
            // through it.
            if (seen != refused->end())
                ++seen->times;
            else
                seen = refused->insert(refused->end(), std::move(key));
            // If the point of "3.14" is refused for this reason, `rest` becomes "14", shown as
            // dots in a secure input.
            if (why == text::KeyRefusal::decimalPoint) {
                std::string rest;
                for (auto after = std::next(character); after != characters.end(); ++after)
                    rest += *after;
                seen->rest = shownTyped(input, rest);
            }
        }
        // Stops the line even when the caller passed no `refused`, and returns before the Return
        // key is pressed.
        if (why == text::KeyRefusal::decimalPoint)
            return std::nullopt;
    }
    // Other refused keys do not hold Return back; only the loss of the input does.
    if (pressReturn && !keep.expired())
        access->pressReturn();
    return std::nullopt;
}

std::optional<std::string> userClearText(View& input)
{
    std::optional<InputAccess> access;
    if (auto why = beginTyping(input, access))
        return why;
    // Nothing is asked of the delegate when the text is already empty, which may be because the
    // field clears itself when editing begins.
    if (!access->text().empty())
        access->replace({0, access->length()}, "");
    return std::nullopt;
}

}
