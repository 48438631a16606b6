/*
 * Types into text fields, text views and search bars as a user would, and checks the text that
 * results and the calls the delegate receives. Typing first makes the control the first responder,
 * which the delegate may veto, then offers it the characters one by one with their UTF-16 range.
 * On-screen pads add an earlier check that can turn away the whole text. The fixture puts two
 * fields in a shown window, so that focus can pass from one to the other; the recorder listens to
 * the first. The typing helpers return an empty optional on success and a reason on refusal.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using uitest::Log;

// Logs the editing calls in order and answers them from flags that a test can change midway.
class Recorder : public ui::TextFieldDelegate {
public:
    Log log;
    bool allowBegin = true;
    bool allowReturn = true;
    std::string refused = " ";  // characters the filter refuses
    bool textFieldShouldBeginEditing(ui::TextField&) override
    {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { log.push_back("didBegin"); }
    void textFieldDidEndEditing(ui::TextField&) override { log.push_back("didEnd"); }
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField&, text::Range range, const std::string& replacement) override
    {
        log.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " «"
            + replacement + "»");
        // A deletion arrives as an empty replacement and must be let through first: searching for
        // an empty string succeeds at position 0, so the filter alone would refuse it.
        return replacement.empty() || refused.find(replacement) == std::string::npos;
    }
    bool textFieldShouldReturn(ui::TextField&) override
    {
        log.push_back("return");
        return allowReturn;
    }
};

class TextInputTest : public uitest::KitTest {
protected:
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::TextField> field = screen->view().add<ui::TextField>("field");
    std::shared_ptr<ui::TextField> other = screen->view().add<ui::TextField>("other");
    Recorder recorder;
    std::shared_ptr<ui::Window> window;
    void SetUp() override
    {
        uitest::KitTest::SetUp();
        field->setDelegate(&recorder);
        // Runs last, once the delegate is set, so the window shows a screen that is ready for
        // typing.
        window = show(screen);
    }
};

TEST_F(TextInputTest, TypingGoesThroughTheDelegateOneCharacterAtATimeInUtf16Ranges)
{
    // A character dropped by the delegate is not a failed typing: the call still succeeds.
    EXPECT_FALSE(ui::userType(*field, "añ😀b c"));
    EXPECT_EQ(field->text(), "añ😀bc");  // the space was refused
    // The emoji takes two UTF-16 units, so "b" goes in at 4 and not at 3. The refused space leaves
    // the position at 5 for "c".
    EXPECT_EQ(recorder.log, (Log{"shouldBegin", "didBegin", "change 0+0 «a»", "change 1+0 «ñ»", "change 2+0 «😀»",
                                "change 4+0 «b»", "change 5+0 « »", "change 5+0 «c»"}));
    recorder.log.clear();
    EXPECT_FALSE(ui::userClearText(*field));
    // Clearing is one change over the whole text: a, ñ, b and c count one unit each and the emoji
    // two, 6 in all.
    EXPECT_EQ(recorder.log, (Log{"change 0+6 «»"}));
    EXPECT_EQ(field->text(), "");
}

// Typing keeps the field's length in UTF-16 units as it goes, so that a long paste costs as many
// steps as it has characters: the ranges stay right when an action rewrites the text as it is typed
// (a formatter), and a long text of characters of every width arrives whole.
TEST_F(TextInputTest, TypingAtTheEndFollowsTextRewrittenMeanwhile)
{
    // Stands for a formatter that rewrites the text between two keystrokes. After "12" the field
    // holds "1.2😀", which is 3 + 2 = 5 units, so "3" must be inserted at 5 and not at 2.
    field->addTarget(ui::ControlEvent::editingChanged, [this](ui::Control&) {
        if (field->text() == "12")
            field->setText("1.2😀");
    });
    EXPECT_FALSE(ui::userType(*field, "123"));
    EXPECT_EQ(field->text(), "1.2😀3");
    EXPECT_EQ(recorder.log.back(), "change 5+0 «3»");

    std::string paste;
    for (int i = 0; i < 20000; ++i)
        paste += "añ😀b";
    EXPECT_FALSE(ui::userType(*other, paste));
    EXPECT_EQ(other->text(), paste);
    // Each repetition is a, ñ, a two-unit emoji and b: 5 units, 100000 in total.
    EXPECT_EQ(other->utf16Length(), 20000u * 5);
    EXPECT_FALSE(ui::userClearText(*other));
    EXPECT_EQ(other->utf16Length(), 0u);
}

TEST_F(TextInputTest, AVetoedBeginKeepsTheFieldOutOfEditing)
{
    recorder.allowBegin = false;
    auto why = ui::userType(*field, "x");
    ASSERT_TRUE(why);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "");
    field->setEnabled(false);
    recorder.allowBegin = true;
    EXPECT_TRUE(ui::userType(*field, "x"));
    // The log still has the single entry of the first attempt: a disabled field is refused before
    // its delegate is asked.
    EXPECT_EQ(recorder.log, (Log{"shouldBegin"}));
}

TEST_F(TextInputTest, ReturnAndFocusChangesEndEditingAndPostKeyboardNotifications)
{
    Log keyboard;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::keyboardDidShowNotification, [&](const foundation::Notification& n) {
        // The cast throws unless the notification carries exactly a Rect under this key.
        auto frame = std::any_cast<ui::Rect>(n.userInfo.at(ui::keyboardFrameEndKey));
        keyboard.push_back("show " + std::to_string(static_cast<int>(frame.size.height)));
    });
    center.addObserver(this, ui::keyboardDidHideNotification, [&](const foundation::Notification&) { keyboard.push_back("hide"); });

    // The text holds a backslash followed by the letter n, which the typing helper takes as the
    // Return key.
    EXPECT_FALSE(ui::userType(*field, "ab\\n"));
    EXPECT_EQ(recorder.log.back(), "return");
    EXPECT_TRUE(field->isFirstResponder());  // Return only asks; the delegate decides what to do
    EXPECT_FALSE(ui::userType(*other, "z"));
    EXPECT_EQ(recorder.log.back(), "didEnd");
    EXPECT_TRUE(screen->view().endEditing(false));
    EXPECT_EQ(ui::currentFirstResponder(), nullptr);
    // Passing focus from one field to the other announces the keyboard again with no hide between;
    // the hide comes when nothing is being edited any more.
    EXPECT_EQ(keyboard, (Log{"show 320", "show 320", "hide"}));
    // The default center outlives the test, and both callbacks refer to its local log, so they
    // must be gone before it returns.
    center.removeObserver(this);
}

TEST_F(TextInputTest, RemovingTheEditedFieldFromTheWindowEndsEditing)
{
    EXPECT_FALSE(ui::userType(*field, "a"));
    // The fixture still holds the field, so it stays alive after leaving the view tree and its
    // delegate can be told.
    field->removeFromSuperview();
    EXPECT_EQ(recorder.log.back(), "didEnd");
    EXPECT_EQ(ui::currentFirstResponder(), nullptr);
}

// A pad has no letters: a text with a character its keyboard lacks is refused whole, before the
// delegate hears of it, and the refusal names the keyboard and the key.
TEST_F(TextInputTest, APadRefusesACharacterItHasNoKeyFor)
{
    struct Case {
        ui::KeyboardType keyboard;
        bool secure;
        std::string typed;
        std::string refusal;   // empty: typed
    };
    using ui::KeyboardType;
    // The delegate's filter is emptied so that any refusal in the table comes from the keyboard.
    recorder.refused.clear();
    for (const auto& [keyboard, secure, typed, refusal] : std::vector<Case>{
             {KeyboardType::numberPad, false, "0123456789", ""},
             {KeyboardType::numberPad, false, "12a345", "el teclado numérico de «field» no tiene la tecla «a»"},
             {KeyboardType::numberPad, false, "2,5", "el teclado numérico de «field» no tiene la tecla «,»"},
             {KeyboardType::numberPad, false, "4 5", "el teclado numérico de «field» no tiene la tecla «espacio»"},
             {KeyboardType::numberPad, false, "½", "el teclado numérico de «field» no tiene la tecla «½»"},
             {KeyboardType::numberPad, true, "12ñ4", "el teclado numérico de «field» no tiene la tecla «•»"},
             {KeyboardType::decimalPad, false, "1.234,5", ""},
             {KeyboardType::decimalPad, false, "2,5a", "el teclado decimal de «field» no tiene la tecla «a»"},
             {KeyboardType::decimalPad, false, "-2", "el teclado decimal de «field» no tiene la tecla «-»"},
             {KeyboardType::phonePad, false, "+34956*31#,1;2", ""},
             {KeyboardType::phonePad, false, "956 11", "el teclado telefónico de «field» no tiene la tecla «espacio»"},
             {KeyboardType::numbersAndPunctuation, false, "12a-3", ""},
             {KeyboardType::emailAddress, false, "a@b.es", ""},
         }) {
        field->setKeyboardType(keyboard);
        field->setSecureTextEntry(secure);
        // A known text to start from: accepted input is appended, as in "7" + "2,5", while a
        // refusal leaves "7" alone even if the first characters had a key, as in "12a345". A
        // secure field has its missing key shown as a dot, so the reason does not reveal what was
        // typed.
        field->setText("7");
        recorder.log.clear();
        const auto why = ui::userType(*field, typed);
        EXPECT_EQ(why.value_or(""), refusal) << typed;
        EXPECT_EQ(field->text(), refusal.empty() ? "7" + typed : "7") << typed;
        if (!refusal.empty()) {
            EXPECT_EQ(recorder.log, Log{}) << typed;
        }
    }

    // The keyboard is the one editing shows: a delegate may choose it as editing begins. Return
    // still works on a pad.
    struct Chooser : ui::TextFieldDelegate {
        bool returned = false;
        void textFieldDidBeginEditing(ui::TextField& field) override { field.setKeyboardType(ui::KeyboardType::decimalPad); }
        bool textFieldShouldReturn(ui::TextField&) override { return returned = true; }
    } chooser;
    EXPECT_TRUE(screen->view().endEditing(true));
    other->setDelegate(&chooser);
    EXPECT_EQ(ui::userType(*other, "2,5a").value_or(""), "el teclado decimal de «other» no tiene la tecla «a»");
    EXPECT_FALSE(ui::userType(*other, "2,5\\n"));
    // The refused "2,5a" left nothing behind, otherwise its digits would stand in front of these.
    EXPECT_EQ(other->text(), "2,5");
    EXPECT_TRUE(chooser.returned);
    // The chooser is local to this test while the field belongs to the fixture and outlives it, so
    // the pointer is cleared here.
    other->setDelegate(nullptr);

    // A hardware keyboard has the letters: they reach the delegate, which decides.
    field->setKeyboardType(ui::KeyboardType::numberPad);
    field->setText("");
    recorder.refused = "a";
    // On screen the number pad would refuse the whole text. Here "a" gets as far as the delegate,
    // which drops it and lets 1 and 2 in.
    EXPECT_FALSE(ui::userType(*field, "1a2", ui::KeySource::hardwareKeyboard));
    EXPECT_EQ(field->text(), "12");
}

TEST_F(TextInputTest, TextViewsAndSearchBarsTakeTypingToo)
{
    struct SearchRecorder : ui::SearchBarDelegate {
        Log texts;
        void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override { texts.push_back(text); }
    } searchDelegate;
    auto search = screen->view().add<ui::SearchBar>("search");
    search->setDelegate(&searchDelegate);
    EXPECT_FALSE(ui::userType(*search, "ca"));
    EXPECT_FALSE(ui::userClearText(*search));
    // One report for each keystroke, and one with the empty text for the clearing.
    EXPECT_EQ(searchDelegate.texts, (Log{"c", "ca", ""}));

    auto notes = screen->view().add<ui::TextView>("notes");
    EXPECT_FALSE(ui::userType(*notes, "uno\\n"));
    // In a text view the Return key adds a line break to the text.
    EXPECT_EQ(notes->text(), "uno\n");
    auto label = screen->view().add<ui::Label>("label");
    // A label takes no typing, so a reason comes back.
    EXPECT_TRUE(ui::userType(*label, "x"));
}

}
