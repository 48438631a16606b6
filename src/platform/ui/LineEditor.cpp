#include "platform/ui/LineEditor.h"

#include "platform/foundation/TerminalText.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace ui::console {

namespace {

bool continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The key ESC and `code` make (Alt with the key), when it is one.
std::optional<LineEditor::Key> altKey(unsigned char code)
{
    switch (code) {
    case 'b':
        return LineEditor::Key::wordLeft;
    case 'f':
        return LineEditor::Key::wordRight;
    case 'd':
        return LineEditor::Key::eraseWordForward;
    case 0x7F:   // Backspace, as most terminals send it, and as Ctrl-H
    case 0x08:
        return LineEditor::Key::eraseWordBack;
    default:
        return std::nullopt;
    }
}

}

LineEditor::Step LineEditor::take(char byte)
{
    if (pasting_)
        return takePasted(byte);
    const auto code = static_cast<unsigned char>(byte);
    // A line feed right after a carriage return ends no second line (CR LF).
    if (std::exchange(afterReturn_, false) && code == '\n')
        return Step::editing;
    switch (escape_) {
    case Escape::started:
        if (code == '[' || code == 'O') {
            escape_ = code == '[' ? Escape::controlSequence : Escape::singleShift;
            sequence_.assign(1, byte);
            return Step::editing;
        }
        // Alt with a key: the word keys of readline (Alt-B, Alt-F, Alt-Backspace, Alt-D), which is
        // also what a Mac's Option-Left and Option-Right send; any other key stays as it is.
        escape_ = Escape::none;
        if (const std::optional<Key> key = altKey(code))
            return act(*key);
        break;
    case Escape::controlSequence:
        if (code == '[' && sequence_ == "[") {
            escape_ = Escape::linuxFunctionKey;
            sequence_ += byte;
            return Step::editing;
        }
        // Parameters and intermediates, then the final byte; rxvt ends a key with Shift in «$».
        if (code >= 0x20 && code <= 0x3F && !(code == '$' && shiftedRxvtKey()) && sequence_.size() < 24) {
            sequence_ += byte;
            return Step::editing;
        }
        if (const std::optional<Step> step = endSequence(byte))
            return *step;
        break;
    case Escape::singleShift:
        // A modifier's digit (older terminals), then the key.
        if (code >= '0' && code <= '9' && sequence_.size() < 3) {
            sequence_ += byte;
            return Step::editing;
        }
        if (const std::optional<Step> step = endSequence(byte))
            return *step;
        break;
    case Escape::linuxFunctionKey:
        if (const std::optional<Step> step = endSequence(byte))
            return *step;
        break;
    case Escape::none:
        break;
    }
    switch (code) {
    case '\n':
    case '\r':
        afterReturn_ = code == '\r';
        return enter();
    case '\t':
        return Step::complete;
    case 0x1A:   // Ctrl-Z
        return Step::stop;
    case 0x04:   // Ctrl-D: the end of the input on an empty line, else Delete
        if (text_.empty())
            return Step::endOfInput;
        text_.erase(cursor_, nextCharacter() - cursor_);
        return Step::editing;
    case 0x7F:   // Backspace
    case 0x08: {
        // The whole last character, however many bytes it takes.
        const std::size_t from = previousCharacter();
        text_.erase(from, cursor_ - from);
        cursor_ = from;
        return Step::editing;
    }
    case 0x01:   // Ctrl-A
        cursor_ = 0;
        return Step::editing;
    case 0x05:   // Ctrl-E
        cursor_ = text_.size();
        return Step::editing;
    case 0x02:   // Ctrl-B
        cursor_ = previousCharacter();
        return Step::editing;
    case 0x06:   // Ctrl-F
        cursor_ = nextCharacter();
        return Step::editing;
    case 0x0B:   // Ctrl-K: to the end
        text_.erase(cursor_);
        return Step::editing;
    case 0x15:   // Ctrl-U: to the start
        text_.erase(0, cursor_);
        cursor_ = 0;
        return Step::editing;
    case 0x17:   // Ctrl-W
        return act(Key::eraseWordBack);
    case 0x1B:
        escape_ = Escape::started;
        return Step::editing;
    default:
        if (code >= 0x20) {
            text_.insert(cursor_, 1, byte);
            ++cursor_;
        }
        return Step::editing;
    }
}

LineEditor::Step LineEditor::enter()
{
    if (!text_.empty() && (history_.empty() || history_.back() != text_))
        history_.push_back(text_);
    recalled_ = history_.size();
    typed_.clear();
    cursor_ = text_.size();
    return Step::entered;
}

// Every byte is text but a line's end and the mark that ends the paste, whose bytes wait until
// they are known to be it.
LineEditor::Step LineEditor::takePasted(char byte)
{
    static constexpr std::string_view endMark = "\x1b[201~";
    if (byte == endMark[endMarkSeen_]) {
        if (++endMarkSeen_ == endMark.size()) {
            pasting_ = false;
            endMarkSeen_ = 0;
        }
        return Step::editing;
    }
    if (endMarkSeen_ > 0) {
        insert(endMark.substr(0, std::exchange(endMarkSeen_, 0)));
        return takePasted(byte);
    }
    if (std::exchange(afterReturn_, false) && byte == '\n')
        return Step::editing;
    if (byte == '\n' || byte == '\r') {
        afterReturn_ = byte == '\r';
        return enter();
    }
    text_.insert(cursor_, 1, byte);
    ++cursor_;
    return Step::editing;
}

void LineEditor::endOfKeys()
{
    if (escape_ == Escape::none)
        return;
    escape_ = Escape::none;
    insert(std::exchange(sequence_, std::string()));
}

void LineEditor::clear()
{
    text_.clear();
    cursor_ = 0;
}

void LineEditor::insert(std::string_view bytes)
{
    text_.insert(cursor_, bytes);
    cursor_ += bytes.size();
}

std::size_t LineEditor::previousCharacter() const
{
    return foundation::characterStart(text_, cursor_);
}

std::size_t LineEditor::nextCharacter() const
{
    return foundation::characterEnd(text_, cursor_);
}

std::size_t LineEditor::wordStart() const
{
    std::size_t from = cursor_;
    while (from > 0 && text_[from - 1] == ' ')
        --from;
    while (from > 0 && text_[from - 1] != ' ')
        --from;
    return from;
}

std::size_t LineEditor::wordEnd() const
{
    std::size_t to = cursor_;
    while (to < text_.size() && text_[to] == ' ')
        ++to;
    while (to < text_.size() && text_[to] != ' ')
        ++to;
    return to;
}

bool LineEditor::shiftedRxvtKey() const
{
    return sequence_.size() > 1 && sequence_.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::optional<LineEditor::Step> LineEditor::endSequence(char byte)
{
    escape_ = Escape::none;
    const auto code = static_cast<unsigned char>(byte);
    if (const std::optional<Key> key = keyOf(code)) {
        sequence_.clear();
        return act(*key);
    }
    // No sequence a terminal sends: what followed the Escape is as it was typed, a final byte too.
    if (code >= 0x40 && code <= 0x7E) {
        sequence_ += byte;
        insert(std::exchange(sequence_, std::string()));
        return Step::editing;
    }
    insert(std::exchange(sequence_, std::string()));
    return std::nullopt;
}

namespace {

using Key = LineEditor::Key;

// The numbers of a sequence's parameters ("1;5": 1 and 5); none when it holds anything else, or a
// number that is empty or longer than any a terminal sends.
std::optional<std::vector<std::size_t>> numbersIn(std::string_view parameters)
{
    std::vector<std::size_t> numbers;
    while (!parameters.empty()) {
        const std::size_t end = std::min(parameters.find(';'), parameters.size());
        const std::string_view digits = parameters.substr(0, end);
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        numbers.push_back(std::stoul(std::string(digits)));
        if (end == parameters.size())
            break;
        parameters.remove_prefix(end + 1);
        if (parameters.empty())
            return std::nullopt;
    }
    return numbers;
}

// Whether a key's modifier (xterm's: 1, plus 1 for Shift, 2 for Alt, 4 for Ctrl) holds Ctrl.
bool withControl(std::size_t modifier)
{
    return modifier >= 2 && ((modifier - 1) & 4) != 0;
}

// A key a letter ends (ESC [ or ESC O, the letter; a modifier before it): the arrows, Left and
// Right by a word with Ctrl, Home and End; F1 to F4, the keypad's middle key (xterm's E, the Linux
// console's G), the Linux console's Pause (P) and Shift-Tab (Z) do nothing.
std::optional<Key> letterKey(unsigned char letter, std::size_t modifier, bool singleShift)
{
    switch (letter) {
    case 'A':
        return Key::up;
    case 'B':
        return Key::down;
    case 'C':
        return withControl(modifier) ? Key::wordRight : Key::right;
    case 'D':
        return withControl(modifier) ? Key::wordLeft : Key::left;
    case 'H':
        return Key::home;
    case 'F':
        return Key::end;
    case 'E':
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return Key::nothing;
    case 'G':
    case 'Z':
        return singleShift ? std::nullopt : std::optional(Key::nothing);
    default:
        return std::nullopt;
    }
}

// A key ESC [ NUMBER ~ names (xterm adds a modifier after «;»; rxvt ends it in ^, $ or @ for Ctrl,
// Shift or both): Home (1, and rxvt's 7), End (4, 8) and Delete (3); Insert, the page keys and the
// function keys, F1 to F20 as the terminals number them, do nothing.
std::optional<Key> numberedKey(std::size_t number)
{
    switch (number) {
    case 1:
    case 7:
        return Key::home;
    case 4:
    case 8:
        return Key::end;
    case 3:
        return Key::erase;
    case 2:
    case 5:
    case 6:
    case 11: case 12: case 13: case 14: case 15:
    case 17: case 18: case 19: case 20: case 21:
    case 23: case 24: case 25: case 26:
    case 28: case 29:
    case 31: case 32: case 33: case 34:
        return Key::nothing;
    default:
        return std::nullopt;
    }
}

}

// The keys as xterm, the Linux console, rxvt, tmux and screen send them, a modifier's forms too
// (ESC [ 1 ; 5 C, rxvt's ESC O d and ESC [ 3 ^), the start of a paste (ESC [ 200 ~) and the
// terminal's answer to where its cursor is (ESC [ ROW ; COLUMN R). Nothing for a sequence that is
// no key: Escape, then «[x» typed.
std::optional<LineEditor::Key> LineEditor::keyOf(unsigned char finalByte)
{
    const bool singleShift = sequence_.front() == 'O';
    const std::string_view parameters = std::string_view(sequence_).substr(1);
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (parameters.starts_with('['))
        return parameters.size() == 1 && finalByte >= 'A' && finalByte <= 'E' ? std::optional(Key::nothing) : std::nullopt;
    const std::optional<std::vector<std::size_t>> numbers = numbersIn(parameters);
    if (!numbers)
        return std::nullopt;
    const std::size_t count = numbers->size();
    if (finalByte >= 'a' && finalByte <= 'd') {
        // rxvt: Shift with an arrow (ESC [ a), Ctrl with one (ESC O a).
        if (count != 0)
            return std::nullopt;
        static constexpr Key shifted[] = {Key::up, Key::down, Key::right, Key::left};
        static constexpr Key withCtrl[] = {Key::up, Key::down, Key::wordRight, Key::wordLeft};
        return (singleShift ? withCtrl : shifted)[finalByte - 'a'];
    }
    if (singleShift)
        return count <= 1 ? letterKey(finalByte, count == 1 ? numbers->front() : 1, true) : std::nullopt;
    switch (finalByte) {
    case '~':
        if (count == 1 && numbers->front() == 200) // a paste starts
            return Key::pasteStart;
        if (count == 1 && numbers->front() == 201) // the end of a paste that never started
            return Key::nothing;
        return count == 1 || count == 2 ? numberedKey(numbers->front()) : std::nullopt;
    case '^':
    case '$':
    case '@':
        return count == 1 ? numberedKey(numbers->front()) : std::nullopt;
    case 'R':
        if (count == 2) {
            reportedRow_ = (*numbers)[0];
            reportedColumn_ = (*numbers)[1];
            return Key::cursorReport;
        }
        break;
    default:
        break;
    }
    // A letter alone, after its modifier alone (older terminals), or after 1 and its modifier.
    if (count == 0)
        return letterKey(finalByte, 1, false);
    if (count == 1)
        return letterKey(finalByte, numbers->front(), false);
    if (count == 2 && numbers->front() == 1)
        return letterKey(finalByte, (*numbers)[1], false);
    return std::nullopt;
}

LineEditor::Step LineEditor::act(Key key)
{
    switch (key) {
    case Key::nothing:
        break;
    case Key::left:
        cursor_ = previousCharacter();
        break;
    case Key::right:
        cursor_ = nextCharacter();
        break;
    case Key::wordLeft:
        cursor_ = wordStart();
        break;
    case Key::wordRight:
        cursor_ = wordEnd();
        break;
    case Key::up:
        recall(-1);
        break;
    case Key::down:
        recall(+1);
        break;
    case Key::home:
        cursor_ = 0;
        break;
    case Key::end:
        cursor_ = text_.size();
        break;
    case Key::erase:
        text_.erase(cursor_, nextCharacter() - cursor_);
        break;
    case Key::eraseWordBack: {
        // The blanks before the cursor, then the word.
        const std::size_t from = wordStart();
        text_.erase(from, cursor_ - from);
        cursor_ = from;
        break;
    }
    case Key::eraseWordForward:
        text_.erase(cursor_, wordEnd() - cursor_);
        break;
    case Key::pasteStart:
        pasting_ = true;
        break;
    case Key::cursorReport:
        return Step::cursorReport;
    }
    return Step::editing;
}

void LineEditor::recall(int step)
{
    if (step < 0) {
        if (recalled_ == 0)
            return;
        if (recalled_ == history_.size())
            typed_ = text_;
        text_ = history_[--recalled_];
    } else {
        if (recalled_ >= history_.size())
            return;
        ++recalled_;
        text_ = recalled_ == history_.size() ? typed_ : history_[recalled_];
    }
    cursor_ = text_.size();
}

std::vector<std::string> LineEditor::complete(const std::vector<std::string>& candidates)
{
    std::size_t wordStart = cursor_;
    while (wordStart > 0 && text_[wordStart - 1] != ' ')
        --wordStart;
    const std::string word = text_.substr(wordStart, cursor_ - wordStart);
    std::vector<std::string> fitting;
    for (const std::string& candidate : candidates)
        if (candidate.starts_with(word) && std::find(fitting.begin(), fitting.end(), candidate) == fitting.end())
            fitting.push_back(candidate);
    if (fitting.empty())
        return {};
    if (fitting.size() == 1) {
        const bool blankFollows = cursor_ < text_.size() && text_[cursor_] == ' ';
        insert(fitting.front().substr(word.size()) + (blankFollows ? "" : " "));
        return {};
    }
    // What they all start with, never half a character.
    std::size_t common = word.size();
    const std::string& first = fitting.front();
    while (common < first.size()
        && std::all_of(fitting.begin(), fitting.end(), [&](const std::string& other) { return common < other.size() && other[common] == first[common]; }))
        ++common;
    while (common > word.size() && common < first.size() && continuation(first[common]))
        --common;
    if (common > word.size()) {
        insert(std::string_view(first).substr(word.size(), common - word.size()));
        return {};
    }
    return fitting;
}

}
