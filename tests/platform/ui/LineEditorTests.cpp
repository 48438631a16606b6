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

// Keys that come apart (each read here ends with the console's wait for the rest of a sequence run
// out) end what came before them: a lone Escape is the key alone, and the key after it is itself (it
// once took that key with it); a sequence cut short is no key, and what followed its Escape stands as
// typed (Escape, then «O» and a letter a to d, once lost both). Together, Escape and a letter may be a
// key (Alt-B, rxvt's Ctrl-Right «ESC O d»). The keys a terminal sends as sequences (page keys,
// function keys, Shift-Tab) do nothing.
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
        {{"ab cd\x1b", "bZ\n"}, "ab cdbZ"},
        {{"ab cd\x1b" "bZ\n"}, "ab Zcd"},
        {{"\x1b", "Odalys\n"}, "Odalys"},
        {{"\x1bO", "dalys\n"}, "Odalys"},
        {{"\x1bOdalys\n"}, "alys"},
        {{"\x1b[", "3", "~x\n"}, "[3~x"},
        // Escape, then keys that make no sequence a terminal sends, read with it (a slow link's
        // wait for the rest of a sequence joins them): the keys as typed. They once went.
        {{"\x1bOferta\n"}, "Oferta"},
        {{"\x1b[x]\n"}, "[x]"},
        {{"\x1b[12 años\n"}, "[12 años"},
        {{"\x1b[1;2\x7f\x7f" "3\n"}, "[13"},
        {{"\x1bO", "fer", "ta\n"}, "Oferta"},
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

// Every key xterm, the Linux console, rxvt, tmux and screen send as an escape sequence, each as
// that terminal sends it (nullptr: it sends none of its own, or the key's plain one): «show»
// entered, the line «tap primero segundo», the cursor after «tap prim», then the key, then «!».
// The key acts (a word is what stands between blanks), or does nothing; none of it ever becomes
// text, and the key after it is itself. The Linux console's F1 to F5 once typed «[[A», rxvt's
// Ctrl-Left «Od», F13 «[25~», Alt-B «b». Each key comes in one read, and cut anywhere in two: until
// its last byte the editor holds it unfinished, for the console to wait for the rest.
TEST(LineEditorTest, EveryTerminalsKeysActOrDoNothing)
{
    enum Terminal { xterm, linuxConsole, rxvt, tmux, screen, terminals };
    const char* const names[terminals] = {"xterm", "Linux", "rxvt", "tmux", "screen"};
    // The line after each key and «!»: a word's moves and erasures reach past the next character.
    const char* const nothing = "tap prim!ero segundo";
    const char* const left = "tap pri!mero segundo";
    const char* const right = "tap prime!ro segundo";
    const char* const wordLeft = "tap !primero segundo";
    const char* const wordRight = "tap primero! segundo";
    const char* const home = "!tap primero segundo";
    const char* const end = "tap primero segundo!";
    const char* const erase = "tap prim!ro segundo";
    const char* const eraseWordBack = "tap !ero segundo";
    const char* const eraseWordForward = "tap prim! segundo";
    const struct {
        const char* key;
        const char* sent[terminals];
        const char* line;   // after the key and «!»
    } cases[] = {
        {"Left", {"\x1b[D", "\x1b[D", "\x1b[D", "\x1b[D", "\x1bOD"}, left},
        {"Right", {"\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", "\x1bOC"}, right},
        {"Shift-Left", {"\x1b[1;2D", nullptr, "\x1b[d", "\x1b[1;2D", "\x1b[1;2D"}, left},
        {"Alt-Right", {"\x1b[1;3C", nullptr, "\x1b\x1b[C", "\x1b[1;3C", "\x1b[1;3C"}, right},
        {"Ctrl-Left", {"\x1b[1;5D", nullptr, "\x1bOd", "\x1b[1;5D", "\x1b[1;5D"}, wordLeft},
        {"Ctrl-Right", {"\x1b[1;5C", nullptr, "\x1bOc", "\x1b[1;5C", "\x1b[1;5C"}, wordRight},
        {"Ctrl-Shift-Right", {"\x1b[1;6C", nullptr, nullptr, "\x1b[1;6C", nullptr}, wordRight},
        {"Ctrl-Left, older xterm", {"\x1b[5D", nullptr, nullptr, nullptr, nullptr}, wordLeft},
        {"Ctrl-Right, older xterm", {"\x1bO5C", nullptr, nullptr, nullptr, nullptr}, wordRight},
        // Alt with a letter or Backspace, as readline takes them (a Mac's Option-Left and Option-Right
        // too); where Backspace sends Ctrl-H, Alt-Backspace sends ESC Ctrl-H.
        {"Alt-B", {"\x1b" "b", "\x1b" "b", "\x1b" "b", "\x1b" "b", "\x1b" "b"}, wordLeft},
        {"Alt-F", {"\x1b" "f", "\x1b" "f", "\x1b" "f", "\x1b" "f", "\x1b" "f"}, wordRight},
        {"Alt-Backspace", {"\x1b\x7f", "\x1b\x7f", "\x1b\x7f", "\x1b\x7f", "\x1b\x7f"}, eraseWordBack},
        {"Alt-Backspace as Ctrl-H", {"\x1b\x08", "\x1b\x08", "\x1b\x08", "\x1b\x08", "\x1b\x08"}, eraseWordBack},
        {"Alt-D", {"\x1b" "d", "\x1b" "d", "\x1b" "d", "\x1b" "d", "\x1b" "d"}, eraseWordForward},
        {"Home", {"\x1b[H", "\x1b[1~", "\x1b[7~", "\x1b[1~", "\x1b[1~"}, home},
        {"Home, application keys", {"\x1bOH", nullptr, nullptr, nullptr, nullptr}, home},
        {"End", {"\x1b[F", "\x1b[4~", "\x1b[8~", "\x1b[4~", "\x1b[4~"}, end},
        {"Ctrl-Home", {"\x1b[1;5H", nullptr, "\x1b[7^", "\x1b[1;5H", nullptr}, home},
        {"Shift-End", {"\x1b[1;2F", nullptr, "\x1b[8$", "\x1b[1;2F", nullptr}, end},
        {"Delete", {"\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~"}, erase},
        {"Ctrl-Delete", {"\x1b[3;5~", nullptr, "\x1b[3^", "\x1b[3;5~", nullptr}, erase},
        {"Insert", {"\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~"}, nothing},
        {"Ctrl-Shift-Insert", {"\x1b[2;6~", nullptr, "\x1b[2@", "\x1b[2;6~", nullptr}, nothing},
        {"Page Up", {"\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~"}, nothing},
        {"Shift-Page Down", {"\x1b[6;2~", nullptr, "\x1b[6$", "\x1b[6;2~", nullptr}, nothing},
        {"F1", {"\x1bOP", "\x1b[[A", "\x1b[11~", "\x1bOP", "\x1bOP"}, nothing},
        {"F2", {"\x1bOQ", "\x1b[[B", "\x1b[12~", "\x1bOQ", "\x1bOQ"}, nothing},
        {"F3", {"\x1bOR", "\x1b[[C", "\x1b[13~", "\x1bOR", "\x1bOR"}, nothing},
        {"F4", {"\x1bOS", "\x1b[[D", "\x1b[14~", "\x1bOS", "\x1bOS"}, nothing},
        {"F5", {"\x1b[15~", "\x1b[[E", "\x1b[15~", "\x1b[15~", "\x1b[15~"}, nothing},
        {"F6", {"\x1b[17~", "\x1b[17~", "\x1b[17~", "\x1b[17~", "\x1b[17~"}, nothing},
        {"F10", {"\x1b[21~", "\x1b[21~", "\x1b[21~", "\x1b[21~", "\x1b[21~"}, nothing},
        {"F11", {"\x1b[23~", "\x1b[23~", "\x1b[23~", "\x1b[23~", "\x1b[23~"}, nothing},
        {"F12", {"\x1b[24~", "\x1b[24~", "\x1b[24~", "\x1b[24~", "\x1b[24~"}, nothing},
        {"F13", {"\x1b[1;2P", "\x1b[25~", "\x1b[25~", "\x1b[1;2P", "\x1b[1;2P"}, nothing},
        {"F14", {"\x1b[1;2Q", "\x1b[26~", "\x1b[26~", "\x1b[1;2Q", "\x1b[1;2Q"}, nothing},
        {"F15", {"\x1b[1;2R", "\x1b[28~", "\x1b[28~", "\x1b[1;2R", "\x1b[1;2R"}, nothing},
        {"F16", {"\x1b[1;2S", "\x1b[29~", "\x1b[29~", "\x1b[1;2S", "\x1b[1;2S"}, nothing},
        {"F17", {"\x1b[15;2~", "\x1b[31~", "\x1b[31~", "\x1b[15;2~", "\x1b[15;2~"}, nothing},
        {"F18", {"\x1b[17;2~", "\x1b[32~", "\x1b[32~", "\x1b[17;2~", "\x1b[17;2~"}, nothing},
        {"F19", {"\x1b[18;2~", "\x1b[33~", "\x1b[33~", "\x1b[18;2~", "\x1b[18;2~"}, nothing},
        {"F20", {"\x1b[19;2~", "\x1b[34~", "\x1b[34~", "\x1b[19;2~", "\x1b[19;2~"}, nothing},
        {"Ctrl-F1", {"\x1b[1;5P", nullptr, "\x1b[11^", "\x1b[1;5P", nullptr}, nothing},
        {"Ctrl-F1, older xterm", {"\x1bO5P", nullptr, nullptr, nullptr, nullptr}, nothing},
        {"Ctrl-Shift-F2", {"\x1b[1;6Q", nullptr, "\x1b[24@", "\x1b[1;6Q", nullptr}, nothing},
        {"Shift-F11", {"\x1b[23;2~", nullptr, "\x1b[23$", "\x1b[23;2~", nullptr}, nothing},
        {"Alt-F12", {"\x1b[24;3~", nullptr, "\x1b\x1b[24~", "\x1b[24;3~", nullptr}, nothing},
        {"Shift-Tab", {"\x1b[Z", "\x1b[Z", "\x1b[Z", "\x1b[Z", "\x1b[Z"}, nothing},
        {"Keypad 5", {"\x1b[E", "\x1b[G", nullptr, "\x1b[E", nullptr}, nothing},
        {"Pause", {nullptr, "\x1b[P", nullptr, nullptr, nullptr}, nothing},
        // The line entered before it comes back; there is none after it.
        {"Up", {"\x1b[A", "\x1b[A", "\x1b[A", "\x1b[A", "\x1bOA"}, "show!"},
        {"Ctrl-Up", {"\x1b[1;5A", nullptr, "\x1bOa", "\x1b[1;5A", nullptr}, "show!"},
        {"Shift-Up", {"\x1b[1;2A", nullptr, "\x1b[a", "\x1b[1;2A", nullptr}, "show!"},
        {"Ctrl-Down", {"\x1b[1;5B", nullptr, "\x1bOb", "\x1b[1;5B", nullptr}, nothing},
    };
    for (const auto& test : cases) {
        for (int terminal = 0; terminal < terminals; ++terminal) {
            if (!test.sent[terminal])
                continue;
            const std::string sent = test.sent[terminal];
            for (std::size_t cut = 0; cut < sent.size(); ++cut) {
                LineEditor editor;
                for (const char key : std::string("show\rtap primero segundo\x1b[H\x1b[C\x1b[C\x1b[C\x1b[C\x1b[C\x1b[C\x1b[C\x1b[C"))
                    if (editor.take(key) == LineEditor::Step::entered)
                        editor.clear();
                ASSERT_EQ(editor.cursor(), 8u);
                // Cut 0: the key in one read.
                for (std::size_t at = 0; at < sent.size(); ++at) {
                    if (cut > 0 && at == cut) {
                        EXPECT_TRUE(editor.holdsUnfinishedKey()) << test.key << " (" << names[terminal] << ") cut after " << cut;
                    }
                    editor.take(sent[at]);
                }
                editor.endOfKeys();
                editor.take('!');
                EXPECT_EQ(editor.text(), test.line) << test.key << " (" << names[terminal] << ") cut after " << cut;
            }
        }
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

// Ctrl-Z asks to stop, and the line typed stays for later; pasted, it is text, as every byte of a
// paste.
TEST(LineEditorTest, CtrlZAsksToStopUnlessPasted)
{
    LineEditor editor;
    for (const char key : std::string("sho"))
        editor.take(key);
    EXPECT_EQ(editor.take('\x1a'), LineEditor::Step::stop);
    EXPECT_EQ(editor.text(), "sho");
    for (const char key : std::string("\x1b[200~\x1a\x1b[201~"))
        EXPECT_EQ(editor.take(key), LineEditor::Step::editing);
    EXPECT_EQ(editor.text(), "sho\x1a");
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
