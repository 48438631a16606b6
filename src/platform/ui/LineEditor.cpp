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
        // An Escape before another key (Alt with it) leaves the key as it is.
        escape_ = Escape::none;
        break;
    case Escape::controlSequence:
        // Parameters and intermediates, then the final byte.
        if (code >= 0x20 && code <= 0x3F && sequence_.size() < 24) {
            sequence_ += byte;
            return Step::editing;
        }
        escape_ = Escape::none;
        if (code >= 0x40 && code <= 0x7E) {
            if (const std::optional<Step> step = key(code)) {
                sequence_.clear();
                return *step;
            }
            sequence_ += byte;
            insert(std::exchange(sequence_, std::string()));
            return Step::editing;
        }
        // No sequence a terminal sends: what followed the Escape is as it was typed.
        insert(std::exchange(sequence_, std::string()));
        break;
    case Escape::singleShift:
        escape_ = Escape::none;
        if (std::string_view("ABCDEFHPQRS").find(static_cast<char>(code)) != std::string_view::npos) {
            const Step step = key(code).value_or(Step::editing);
            sequence_.clear();
            return step;
        }
        insert(std::exchange(sequence_, std::string()));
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
    case 0x17: { // Ctrl-W: the blanks before the cursor, then the word
        std::size_t from = cursor_;
        while (from > 0 && text_[from - 1] == ' ')
            --from;
        while (from > 0 && text_[from - 1] != ' ')
            --from;
        text_.erase(from, cursor_ - from);
        cursor_ = from;
        return Step::editing;
    }
    case 0x1B:
        escape_ = Escape::started;
        return Step::editing;
    default:
        if (code >= 0x20) {
            // As a count and a byte: a view of the parameter made GCC 12 warn that the copy might
            // read past its one byte.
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
    if (escape_ == Escape::started)
        escape_ = Escape::none;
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

// The arrows, Home, End and Delete, as xterm and the Linux console send them (ESC [ or ESC O, then
// the key, ESC [ with a modifier's parameters too; Home, End and Delete also as ESC [ NUMBER ~),
// the start of a paste (ESC [ 200 ~) and the terminal's answer to where its cursor is
// (ESC [ ROW ; COLUMN R). The other keys a terminal sends this way (function keys, Insert, the page
// keys, Shift-Tab) do nothing. Nothing for a sequence that is no key: Escape, then «[x» typed.
std::optional<LineEditor::Step> LineEditor::key(unsigned char finalByte)
{
    const std::string parameters = sequence_.substr(1);
    const std::size_t separator = parameters.find(';');
    const std::string number = parameters.substr(0, separator);
    const std::string second = separator == std::string::npos ? std::string() : parameters.substr(separator + 1);
    const bool digits = parameters.find_first_not_of("0123456789;") == std::string::npos;
    if (!digits)
        return std::nullopt;
    switch (finalByte) {
    case 'R':
        if (!number.empty() && !second.empty() && second.find(';') == std::string::npos && second.size() <= 6) {
            reportedColumn_ = static_cast<std::size_t>(std::stoul(second));
            return Step::cursorReport;
        }
        // F3 with a modifier.
        return number.empty() || number == "1" ? std::optional(Step::editing) : std::nullopt;
    case 'A':
        recall(-1);
        break;
    case 'B':
        recall(+1);
        break;
    case 'C':
        cursor_ = nextCharacter();
        break;
    case 'D':
        cursor_ = previousCharacter();
        break;
    case 'H':
        cursor_ = 0;
        break;
    case 'F':
        cursor_ = text_.size();
        break;
    case 'E':   // the keypad's middle key
    case 'P':   // F1 to F4
    case 'Q':
    case 'S':
    case 'Z':   // Shift-Tab
        break;
    case '~': {
        static const std::vector<std::string> otherKeys {"2", "5", "6", "11", "12", "13", "14", "15", "17", "18", "19", "20", "21", "23", "24"};
        if (number == "1" || number == "7")
            cursor_ = 0;
        else if (number == "4" || number == "8")
            cursor_ = text_.size();
        else if (number == "3")
            text_.erase(cursor_, nextCharacter() - cursor_);
        else if (number == "200")
            pasting_ = true;
        else if (std::find(otherKeys.begin(), otherKeys.end(), number) == otherKeys.end())
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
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
