#pragma once
// What a keystroke filter answers for one key: taken, or refused and why. A filter that only says
// yes or no answers a bool: a refusal it does not explain is the character's. The console tells the
// reason (ui::userType); on the phone a refused key just does nothing.
#include <optional>

namespace text {

enum class KeyRefusal {
    character,                // the input does not take this character there
    full,                     // the input holds as many characters as it takes
    secondDecimalSeparator,   // the number has its decimal separator already
    // A point in a number whose decimal separator is the comma: the keys after it would make
    // another number (2.5 typed as 25), so typing stops there.
    decimalPoint,
};

class KeyAnswer {
public:
    KeyAnswer(bool taken) : refusal_(taken ? std::nullopt : std::optional(KeyRefusal::character)) {}
    KeyAnswer(KeyRefusal why) : refusal_(why) {}
    // Nothing: taken.
    KeyAnswer(std::optional<KeyRefusal> refusal) : refusal_(refusal) {}

    bool taken() const { return !refusal_; }
    explicit operator bool() const { return taken(); }
    const std::optional<KeyRefusal>& refusal() const { return refusal_; }

private:
    std::optional<KeyRefusal> refusal_;
};

}
