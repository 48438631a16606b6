/*
 * Turns what a console command did into its result, and works out two gestures that need a search
 * through the views: a tap and the way back. Nothing is kept between calls. An outcome travels as
 * an optional string, where none means success and a string is the reason shown to the person. The
 * tap climbs from its target to the first view that handles it; going back gathers buttons, picks
 * one by its identifier and presses it through that same tap.
 */
#include "platform/ui/ConsoleActions.h"

#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ConsoleLine.h"

#include <algorithm>
#include <cctype>

namespace ui::console {

ConsoleDriver::Result failure(std::string why)
{
    return {false, false, std::move(why)};
}

// A default result has ok set and no output, so a success prints nothing.
ConsoleDriver::Result fromOutcome(const std::optional<std::string>& why)
{
    if (why)
        return failure(*why);
    return {};
}

// A reason in `why` wins over the refused keys. Refused keys alone still give ok, with the note as
// output, so a script goes on after them.
ConsoleDriver::Result typed(const std::string& input, const std::optional<std::string>& why, const std::vector<RefusedKey>& refused)
{
    if (why || refused.empty())
        return fromOutcome(why);
    using text::KeyRefusal;
    // One clause a reason, in the order the reasons first came, each with its keys, and how many
    // times a key was dropped when it was more than once: every key dropped is counted.
    std::vector<KeyRefusal> reasons;
    for (const RefusedKey& key : refused)
        if (std::find(reasons.begin(), reasons.end(), key.why) == reasons.end())
            reasons.push_back(key.why);
    // With "a" dropped twice and "b" once, both for `character`, the line reads: input, no admite
    // "a" (2 veces), "b": no se escribieron.
    std::string line = input;
    for (const KeyRefusal reason : reasons) {
        std::string keys;
        std::size_t dropped = 0;
        // Set by the end of the loop, since each reason was taken from `refused`; its length and
        // rest fill the clauses below.
        const RefusedKey* first = nullptr;
        for (const RefusedKey& key : refused) {
            if (key.why != reason)
                continue;
            first = first ? first : &key;
            dropped += key.times;
            keys += (keys.empty() ? "" : ", ") + inQuotes(key.key) + (key.times > 1 ? " (" + std::to_string(key.times) + " veces)" : "");
        }
        // Number follows the total dropped, not the distinct keys: one key dropped three times is
        // already plural.
        const std::string written = dropped == 1 ? "no se escribió" : "no se escribieron";
        // Longer than the input means a clause is already there, so the next needs a separator.
        if (line.size() > input.size())
            line += ";";
        switch (reason) {
        case KeyRefusal::character:
            line += " no admite " + keys + ": " + written;
            break;
        case KeyRefusal::full:
            line += " está lleno (" + std::to_string(first->length) + (first->length == 1 ? " carácter): " : " caracteres): ") + written
                + " " + keys;
            break;
        case KeyRefusal::secondDecimalSeparator:
            line += " ya tiene separador decimal: " + written + " " + keys;
            break;
        case KeyRefusal::decimalPoint:
            // The line stopped there: the rest would have made another number.
            line += " separa los decimales con coma, no con punto: no se escribió " + keys
                + (first->rest.empty() ? "" : " ni lo que seguía (" + inQuotes(first->rest) + ")");
            break;
        }
    }
    return {true, false, line};
}

// None when something took the tap, otherwise why not. Reach is not tested here: goBack asks
// touchRefusal about the screen's buttons before it calls this.
std::optional<std::string> tap(View& target)
{
    if (auto* toggle = dynamic_cast<Switch*>(&target)) {
        toggle->setOn(!toggle->isOn(), true);
        toggle->sendActions(ControlEvent::valueChanged);
        return std::nullopt;
    }
    // Input views take the focus before gestures or superviews are looked at.
    if (target.canBecomeFirstResponder() || target.acceptsTextInput()) {
        target.becomeFirstResponder();
        return std::nullopt;
    }
    // The touch goes to the first view, from the target up, that handles it.
    auto keep = target.weak_from_this().lock();
    for (View* view = &target; view; view = view->superview()) {
        // Collected first, so that the walk over the view's list is over before a handler can
        // change it.
        std::vector<TapGestureRecognizer*> taps;
        for (auto& gesture : view->gestureRecognizers())
            if (auto* recognizer = dynamic_cast<TapGestureRecognizer*>(gesture.get()); recognizer && recognizer->isEnabled())
                taps.push_back(recognizer);
        if (!taps.empty()) {
            // All enabled tap recognizers of this view fire, and the views above hear nothing.
            for (auto* recognizer : taps)
                recognizer->simulateTap();
            return std::nullopt;
        }
        // A disabled control ends the search instead of letting the touch through to a row behind
        // it. The message names the view that was asked for, which may be a label inside the
        // control.
        if (auto* control = dynamic_cast<Control*>(view)) {
            if (!control->isEnabled())
                return inQuotes(target.identifier()) + " está desactivado";
            control->sendActions(ControlEvent::touchUpInside);
            control->sendActions(ControlEvent::primaryActionTriggered);
            return std::nullopt;
        }
        // The selection's own answer becomes the tap's. A cell without an index path selects
        // nothing, and the climb goes on.
        if (auto* cell = dynamic_cast<TableViewCell*>(view)) {
            if (auto* table = dynamic_cast<TableView*>(cell->superview()))
                if (auto path = table->indexPathForCell(*cell))
                    return table->userSelectRow(*path);
            if (auto* collection = dynamic_cast<CollectionView*>(cell->superview()))
                if (auto path = collection->indexPathForCell(*cell))
                    return collection->userSelectItem(*path);
        }
        if (auto* carousel = dynamic_cast<Carousel*>(view->superview()))
            if (auto index = carousel->indexOfItemView(*view))
                return carousel->userTapItem(*index);
        // A superview closed to interaction stops the climb, so nothing above it can take the tap.
        if (view->superview() && !view->superview()->isUserInteractionEnabled())
            break;
    }
    return inQuotes(target.identifier()) + " no responde a toques";
}

namespace {

// The screen's own way out: the shown buttons outside its rows whose identifier says back, close,
// exit or dismiss (what a panel in front covers is not among them), in the tree's order.
void collectButtons(View& view, std::vector<Button*>& buttons)
{
    // Returning here leaves out the whole subtree, so a button inside a row is never offered.
    if (!view.isShown() || dynamic_cast<TableView*>(&view) || dynamic_cast<CollectionView*>(&view))
        return;
    // Buttons are chosen and listed by identifier, so one without it would be of no use.
    if (auto* button = dynamic_cast<Button*>(&view); button && !button->identifier().empty())
        buttons.push_back(button);
    for (auto& subview : view.subviews())
        collectButtons(*subview, buttons);
}

std::string lowered(const std::string& text)
{
    std::string lower;
    // tolower is undefined for negative values, which bytes beyond ASCII have where char is
    // signed.
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Matches anywhere in the name and in either case: closeHelpButton counts through "close".
// "update" is tested first, so it outweighs a matching word.
bool isWayOut(const std::string& identifier)
{
    const std::string lower = lowered(identifier);
    // "Cerrar y actualizar" closes too, but does more than going back.
    if (lower.find("update") != std::string::npos)
        return false;
    for (const char* word : {"back", "close", "exit", "dismiss"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

}

ConsoleDriver::Result goBack(const Scene& scene)
{
    const std::string where = scene.leaf ? scene.leaf->className() : std::string("la pantalla");
    // A keyboard covers the screen: its own cancel closes it, and the screen stays as it was.
    for (View* keyboard : keyboardViews()) {
        std::vector<Button*> keys;
        collectButtons(*keyboard, keys);
        for (Button* key : keys) {
            // On a keyboard "cancel" counts as well; on the screen it does not.
            if (lowered(key->identifier()).find("cancel") == std::string::npos && !isWayOut(key->identifier()))
                continue;
            const std::string identifier = key->identifier();
            // The first matching key decides: if its tap fails, that is the answer, and no other
            // key or screen button is tried.
            if (auto why = tap(*key))
                return failure(*why);
            return {true, false, "vuelve con " + inQuotes(identifier)};
        }
    }
    std::vector<Button*> buttons;
    if (scene.screen)
        collectButtons(scene.screen->view(), buttons);
    std::vector<Button*> ways;
    std::optional<std::string> refused;
    for (Button* button : buttons) {
        if (!isWayOut(button->identifier()))
            continue;
        if (auto why = touchRefusal(*button)) {
            // Keeps the first refusal; later ones do not replace it.
            refused = refused.value_or(*why);
            continue;
        }
        ways.push_back(button);
    }
    // A plain back or close before a panel's own (closeButton before closeHelpButton).
    const auto plain = std::find_if(ways.begin(), ways.end(), [](Button* button) {
        const std::string& id = button->identifier();
        return id == "backButton" || id == "closeButton" || id == "exitButton" || id == "closeSceneButton" || id == "dismissButton";
    });
    // With closeHelpButton before closeButton, closeButton is pressed; without a plain name, the
    // first in tree order; with no way at all, null.
    if (Button* way = plain != ways.end() ? *plain : ways.empty() ? nullptr : ways.front()) {
        // The tap may close the screen and release the button with it.
        const std::string identifier = way->identifier();
        if (auto why = tap(*way))
            return failure(*why);
        return {true, false, "vuelve con " + inQuotes(identifier)};
    }
    // Reached only when no way out could be touched: one that exists but is refused explains more
    // than a list of buttons.
    if (refused)
        return failure("no se puede volver de " + where + ": " + *refused);
    // Lists only buttons a finger reaches, as what the person can try instead.
    std::string names;
    for (Button* button : buttons)
        if (!touchRefusal(*button))
            names += (names.empty() ? "" : ", ") + inQuotes(button->identifier());
    return failure("no hay botón para volver en " + where + (names.empty() ? "" : "; sus botones: " + names));
}

}
