// What the keys typed at a terminal make of a line.
#include "platform/ui/LineEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::console::LineEditor;

TEST(LineEditorTest, KeysMakeTheLineAsATerminalWould)
{
    const struct {
        const char* keys;
        const char* line;   // nullptr: the input ends
    } cases[] = {
        {"tap loginButton\n", "tap loginButton"},
        {"show\r", "show"},
        {"shoe\x7fw\n", "show"},
        {"type nombre Café\x7f\x7f\n", "type nombre Ca"},
        {"tap loginB\x15show\n", "show"},
        {"type campo una palabra  \x17\n", "type campo una "},
        {"\x1b[A\x1b[1;5Cshow\x1bOP\n", "show"},
        {"ta\x07p\x0f x\n", "tap x"},
        {"show\x04\n", "show"},
        {"\x7f\x04", nullptr},
        // The cursor: Home, End and the arrows as xterm and the Linux console send them, and
        // their Ctrl keys; what is typed goes in at the cursor, and is erased around it.
        {"ow\x1b[Hsh\n", "show"},
        {"ow\x01sh\n", "show"},
        {"ow\x1b[1~sh\x1b[4~!\n", "show!"},
        {"ow\x1bOHsh\x1bOFn\n", "shown"},
        {"sh\x1b[Hx\x1b[Fow\n", "xshow"},
        {"sh\x01\x05ow\n", "show"},
        {"sow\x02\x02h\x06\x06\n", "show"},
        {"shXXow\x1b[D\x1b[D\x7f\x7f\n", "show"},
        {"shXXow\x01\x1b[C\x1b[C\x1b[3~\x04\n", "show"},
        {"show versionLabelXY\x1b[D\x1b[D\x0b\n", "show versionLabel"},
        {"tap show\x1b[D\x1b[D\x1b[D\x1b[D\x15\n", "show"},
        {"tap uno dos\x1b[D\x1b[D\x1b[D\x17\n", "tap dos"},
        {"niño\x1b[D\x1b[D\x1b[3~n\n", "nino"},
        {"niño\x1b[D\x7f\x1b[C\x1b[C!\n", "nio!"},
        // A byte that belongs to no whole character (a lone continuation byte) is one of its own.
        {"ab\x80\x7f\n", "ab"},
        {"\xc3\xa9\x80\x7f\n", "\xc3\xa9"},
        {"x\xc3\x80\x80\x01\x1b[C\x1b[3~\n", "x\x80"},
    };
    for (const auto& test : cases) {
        LineEditor editor;
        LineEditor::Step step = LineEditor::Step::editing;
        for (const char* key = test.keys; *key && step == LineEditor::Step::editing; ++key)
            step = editor.take(*key);
        if (test.line) {
            EXPECT_EQ(step, LineEditor::Step::entered) << test.keys;
            EXPECT_EQ(editor.text(), test.line) << test.keys;
        } else {
            EXPECT_EQ(step, LineEditor::Step::endOfInput) << test.keys;
        }
    }
}

// Keys that come apart end what came before them: a lone Escape is the key alone, and the key
// after it is itself (it once took that key with it); an arrow's bytes come together. The keys a
// terminal sends as sequences (page keys, function keys, Shift-Tab) do nothing.
TEST(LineEditorTest, ALoneEscapeLeavesTheNextKey)
{
    const struct {
        std::vector<std::string> reads;
        const char* line;
    } cases[] = {
        {{"\x1b", "show\n"}, "show"},
        {{"\x1bshow\n"}, "show"},
        {{"sh", "\x1b", "\x1b[C", "ow\n"}, "show"},
        {{"\x1b", "O", "k\n"}, "Ok"},
        // Escape, then keys that make no sequence a terminal sends, read with it (a slow link's
        // wait for the rest of a sequence joins them): the keys as typed. They once went.
        {{"\x1bOferta\n"}, "Oferta"},
        {{"\x1b[x]\n"}, "[x]"},
        {{"\x1b[12 años\n"}, "[12 años"},
        {{"\x1b[1;2\x7f\x7f" "3\n"}, "[13"},
        {{"\x1bO", "fer", "ta\n"}, "Oferta"},
        {{"\x1b[", "3", "~x\n"}, "x"},
        {{"a\x1b[5~\x1b[Z\x1bOQ\x1b[1;2P\x1b[15~" "b\n"}, "ab"},
    };
    for (const auto& test : cases) {
        LineEditor editor;
        LineEditor::Step step = LineEditor::Step::editing;
        for (const std::string& read : test.reads) {
            for (const char key : read)
                step = editor.take(key);
            editor.endOfKeys();
        }
        EXPECT_EQ(step, LineEditor::Step::entered) << test.line;
        EXPECT_EQ(editor.text(), test.line);
    }
}

// The lines entered by the keys of each read, in turn (a read ends the keys that came together);
// the step that is neither editing nor entered is added as "<report COLUMN>" for a cursor report.
std::vector<std::string> linesEntered(const std::vector<std::string>& reads)
{
    LineEditor editor;
    std::vector<std::string> lines;
    for (const std::string& read : reads) {
        for (const char key : read) {
            switch (editor.take(key)) {
            case LineEditor::Step::entered:
                lines.push_back(editor.text());
                editor.clear();
                break;
            case LineEditor::Step::cursorReport:
                lines.push_back("<report " + std::to_string(editor.reportedColumn()) + ">");
                break;
            default:
                break;
            }
        }
        editor.endOfKeys();
    }
    if (!editor.text().empty())
        lines.push_back("<typed " + editor.text() + ">");
    return lines;
}

// What the terminal marks as pasted is text: no sequence in it is a key (an arrow there once
// brought back the previous line and ran it), nor a Tab, Ctrl-D or Backspace; a line's end in it
// ends a line as typed, and the paste goes on in the next. CR LF ends one line, pasted or typed.
TEST(LineEditorTest, APasteIsTextAndItsLineEndsEndLines)
{
    const std::string start = "\x1b[200~";
    const std::string end = "\x1b[201~";
    const struct {
        std::vector<std::string> reads;
        std::vector<std::string> lines;
    } cases[] = {
        {{"show versionLabel\r", start + "\x1b[A\r" + end}, {"show versionLabel", "\x1b[A"}},
        {{start + "ta\tp\x04 x\x7f\x15" + end + "\r"}, {"ta\tp\x04 x\x7f\x15"}},
        {{start + "tap a\nshow" + end + "\x7f\x7f\r"}, {"tap a", "sh"}},
        {{start + "uno\r\ndos\r\n" + end, "tres\r\n\r"}, {"uno", "dos", "tres", ""}},
        // The end mark cut between two reads, and what only starts like it.
        {{start + "show\x1b[2", "01~\x1b[D\x1b[D!\r"}, {"sh!ow"}},
        {{start + "a\x1b[20x\x1b" + end + "\r"}, {"a\x1b[20x\x1b"}},
        {{start + "sin fin"}, {"<typed sin fin>"}},
        // The terminal's answer to where its cursor is: no key, and the line stays as it was.
        {{"sh\x1b[12;40Row\r"}, {"<report 40>", "show"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(linesEntered(test.reads), test.lines) << testing::PrintToString(test.reads);
}

// Up and Down bring back the lines entered earlier in the session, the newest first, and Down past
// the newest gives back what was being typed.
TEST(LineEditorTest, UpAndDownRecallEarlierLines)
{
    LineEditor editor;
    const auto enter = [&](const std::string& keys) {
        LineEditor::Step step = LineEditor::Step::editing;
        for (const char key : keys)
            step = editor.take(key);
        editor.endOfKeys();
        const std::string line = editor.text();
        if (step == LineEditor::Step::entered)
            editor.clear();
        return line;
    };
    const std::string up = "\x1b[A";
    const std::string down = "\x1b[B";
    enter("tap loginButton\n");
    enter("show\n");
    enter("show\n");
    enter("\n");
    EXPECT_EQ(enter(up + "\n"), "show");
    // Repeated lines and empty ones are kept once, or not at all.
    EXPECT_EQ(enter(up + up + "\n"), "tap loginButton");
    EXPECT_EQ(enter(up + up + up + up + "\n"), "tap loginButton");
    EXPECT_EQ(enter("wa" + up + down + "it\n"), "wait");
    // A recalled line is edited as a typed one; the application's cursor keys (ESC O A) recall too.
    EXPECT_EQ(enter("\x1bOA\x7f\x7f 5\n"), "wa 5");
    EXPECT_EQ(enter(down + "\n"), "");
}

// Tab: the word before the cursor grows to the one candidate that starts with it, with a blank after
// it, or to what all those that do start with; when that adds nothing, they are listed.
TEST(LineEditorTest, TabCompletesTheWordBeforeTheCursor)
{
    const std::vector<std::string> commands = {"tap", "type", "toggle", "show"};
    const std::vector<std::string> ids = {"openSection1", "openSection10", "openSection2", "niñoLabel", "nióLabel"};
    const struct {
        const char* typed;
        const std::vector<std::string>* candidates;
        const char* line;
        std::vector<std::string> listed;
    } cases[] = {
        {"ta", &commands, "tap ", {}},
        {"sh", &commands, "show ", {}},
        {"t", &commands, "t", {"tap", "type", "toggle"}},
        {"x", &commands, "x", {}},
        {"tap open", &ids, "tap openSection", {}},
        {"tap openSection", &ids, "tap openSection", {"openSection1", "openSection10", "openSection2"}},
        {"tap openSection2", &ids, "tap openSection2 ", {}},
        // «ñ» and «ó» share their first byte: never half a character.
        {"tap n", &ids, "tap ni", {}},
        {"tap ni", &ids, "tap ni", {"niñoLabel", "nióLabel"}},
    };
    for (const auto& test : cases) {
        LineEditor editor;
        for (const char* key = test.typed; *key; ++key)
            editor.take(*key);
        EXPECT_EQ(editor.take('\t'), LineEditor::Step::complete);
        EXPECT_EQ(editor.complete(*test.candidates), test.listed) << test.typed;
        EXPECT_EQ(editor.text(), test.line) << test.typed;
        EXPECT_EQ(editor.cursor(), editor.text().size()) << test.typed;
    }
}

}
