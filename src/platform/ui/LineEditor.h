#pragma once
// What the keys typed at a terminal make of one command line, with the keys a terminal user
// expects: Left and Right (Ctrl-B, Ctrl-F) move the cursor, Ctrl-Left and Ctrl-Right (Alt-B, Alt-F:
// ESC b, ESC f) by a word, Home and End (Ctrl-A, Ctrl-E) go to the line's ends, Backspace and
// Delete erase a character, Ctrl-K to the end, Ctrl-U to the start, Ctrl-W and Alt-Backspace a word
// back, Alt-D a word forward, Up and Down bring back the lines entered earlier, Tab completes the
// word (see complete), Ctrl-D on an empty line ends the input, Ctrl-Z asks to stop (the console
// stops the job itself, once the terminal is the shell's again: see ConsoleInput); other control
// keys, and the other keys a terminal sends as escape sequences (function keys, Insert, the page
// keys), do nothing, as each of xterm, the Linux console, rxvt, tmux and screen sends them, with
// Shift, Ctrl or Alt too. An escape sequence that is no key a terminal sends (Escape, then «[x»
// typed) leaves what followed the Escape as typed. What the terminal marks as pasted is text, its
// line ends ending lines. Nothing of the terminal itself: the bytes come from ConsoleInput, which
// also says when the keys that came together end (endOfKeys).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::console {

class LineEditor {
public:
    // cursorReport: the terminal said where its cursor is (reportedRow, reportedColumn).
    enum class Step { editing, entered, endOfInput, complete, cursorReport, stop };
    // What a key a terminal sends as an escape sequence does.
    enum class Key {
        nothing, left, right, wordLeft, wordRight, up, down, home, end, erase, eraseWordBack, eraseWordForward,
        pasteStart, cursorReport
    };

    Step take(char byte);
    // Whether the keys taken end inside an escape sequence, its ESC alone or more of it: over a slow
    // link the rest of it (an arrow, the terminal's answer) may come in a read of its own, a moment
    // later.
    bool holdsUnfinishedKey() const { return escape_ != Escape::none; }
    // The keys that came together end here: a sequence they leave unfinished is no key, so that it
    // takes no later key with it. An Escape alone is the Escape key (it does nothing), and what
    // followed it stands as typed (Escape, then «O»: the «O»).
    void endOfKeys();
    // The line as typed so far, or as entered, and the cursor's place in it (in bytes).
    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }
    // The row and column of the terminal's last answer to where its cursor is, from 1.
    std::size_t reportedRow() const { return reportedRow_; }
    std::size_t reportedColumn() const { return reportedColumn_; }
    void clear();
    // Tab: the word before the cursor grows to the one candidate that starts with it (and a blank
    // after it), or to what all those that do start with. Answers them when it could add nothing
    // and there are several, for the person to see.
    std::vector<std::string> complete(const std::vector<std::string>& candidates);

private:
    // After ESC: [ (a control sequence), [[ (the Linux console's F1 to F5), O (a single shift).
    enum class Escape { none, started, controlSequence, linuxFunctionKey, singleShift };
    // Up (-1) or Down (+1) through the lines entered earlier.
    void recall(int step);
    // The sequence read so far ends at `byte`: the key it makes, done; or, when it makes none, what
    // followed the Escape stands as typed, and nothing when the byte is a key of its own.
    std::optional<Step> endSequence(char byte);
    // The key the sequence read so far makes with `finalByte`; none when it makes no key.
    std::optional<Key> keyOf(unsigned char finalByte);
    Step act(Key key);
    // The sequence read so far is rxvt's ESC [ NUMBER, which «$» ends (Shift with the key).
    bool shiftedRxvtKey() const;
    Step enter();
    Step takePasted(char byte);
    void insert(std::string_view bytes);
    std::size_t previousCharacter() const;
    std::size_t nextCharacter() const;
    // A word: what stands between blanks. Where the word before the cursor starts, the blanks
    // between them included; where the word after it ends.
    std::size_t wordStart() const;
    std::size_t wordEnd() const;
    std::string text_;
    std::size_t cursor_ = 0;
    Escape escape_ = Escape::none;
    std::string sequence_;        // the escape sequence being read, after its ESC
    bool pasting_ = false;        // between the terminal's paste marks
    std::size_t endMarkSeen_ = 0; // bytes of the paste's end mark read, held
    bool afterReturn_ = false;    // the last byte was a carriage return that ended a line
    std::size_t reportedRow_ = 0;
    std::size_t reportedColumn_ = 0;
    std::vector<std::string> history_;
    std::size_t recalled_ = 0;   // the entry shown; history_.size(): the line being typed
    std::string typed_;          // the line being typed, kept while an earlier one is shown
};

}
