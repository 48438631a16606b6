/*
 * Writes the views on screen as indented text, two spaces a level, for a person working from the
 * console. A recursive walk skips views that are not shown, gives tables, collections, carousels
 * and pickers a layout of their own, and goes through the subviews of the others. One output
 * object travels with the walk and carries the text, the suffix of the current row or item and, on
 * request, a list of IDs. The full listing and the list of IDs come from the same walk, so the IDs
 * offered as suggestions follow what the outline names.
 */
#include "platform/ui/Console.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ConsoleLine.h"
#include "platform/ui/ConsoleScene.h"

#include <sstream>

namespace ui {

using namespace console;

namespace {

// What the outline is written to, and, when asked, the IDs it names as a command takes them
// (`ID@SECCIÓN.FILA` inside a row or item).
struct Outline {
    std::ostringstream text;
    // Null when just the text is wanted; otherwise the caller's own vector, which must outlive the
    // walk.
    std::vector<std::string>* identifiers = nullptr;
    std::string cell;   // "@S.R" inside a row or item

    void name(const View& view)
    {
        if (identifiers && !view.identifier().empty())
            identifiers->push_back(view.identifier() + cell);
    }
};

// Declared ahead because the walk is mutually recursive: the helpers below call it for nested
// views, and it calls them.
void describe(const View& view, int depth, Outline& out);

void line(Outline& out, int depth, const std::string& text)
{
    out.text << std::string(static_cast<std::size_t>(depth) * 2, ' ') << text << '\n';
}

std::string cellSuffix(int section, int row)
{
    return "@" + std::to_string(section) + "." + std::to_string(row);
}

// Builds kind, ID, value in quotes and states in brackets, in that order, leaving out whichever of
// the last three is empty. Value and states are escaped, so that a view's content cannot break the
// line.
std::string header(const View& view)
{
    std::string text = view.kind();
    if (!view.identifier().empty())
        text += " " + view.identifier();
    auto value = view.consoleValue();
    if (!value.empty())
        text += " " + inQuotes(value);
    auto state = view.consoleState();
    if (!state.empty()) {
        text += " [";
        for (std::size_t i = 0; i < state.size(); ++i)
            text += (i ? ", " : "") + withoutControls(state[i]);
        text += "]";
    }
    return text;
}

// The depth is passed on unchanged: the caller gives the depth of the children, not that of the
// view.
void describeChildren(const View& view, int depth, Outline& out)
{
    for (auto& subview : view.subviews())
        describe(*subview, depth, out);
}

void describeTable(TableView& table, int depth, Outline& out)
{
    line(out, depth, header(table));
    out.name(table);
    if (auto& top = table.tableHeaderView())
        describe(*top, depth + 1, out);
    int sections = table.numberOfSections();
    for (int s = 0; s < sections; ++s) {
        // The section gets its line even when its header is missing or not shown, so that the
        // numbering of the rows below stays readable.
        if (auto* head = table.headerView(s); head && head->isShown()) {
            line(out, depth + 1, "sección " + std::to_string(s) + (head->consoleValue().empty() ? "" : " " + inQuotes(head->consoleValue())));
            describeChildren(*head, depth + 2, out);
        } else {
            line(out, depth + 1, "sección " + std::to_string(s));
        }
        int rows = table.numberOfRows(s);
        for (int r = 0; r < rows; ++r) {
            auto* cell = table.cellForRow({s, r});
            // A row without a shown cell is left out but keeps its number: with row 1 hidden, the
            // outline goes from 0.0 to 0.2.
            if (!cell || !cell->isShown())
                continue;
            std::string text = std::to_string(s) + "." + std::to_string(r);
            auto value = cell->consoleValue();
            if (!value.empty())
                text += " " + inQuotes(value);
            auto state = cell->consoleState();
            // The brackets are written by the first and last state, so two states give " [a, b]"
            // and none gives nothing at all.
            for (std::size_t i = 0; i < state.size(); ++i)
                text += (i ? ", " : " [") + withoutControls(state[i]) + (i + 1 == state.size() ? "]" : "");
            line(out, depth + 2, text);
            // Set just around the cell's subviews, so that their IDs are recorded with the row.
            // Without the clearing, views described after it, such as the table's footer, would
            // carry the last row's suffix.
            out.cell = cellSuffix(s, r);
            describeChildren(*cell, depth + 3, out);
            out.cell.clear();
        }
    }
    if (auto& bottom = table.tableFooterView())
        describe(*bottom, depth + 1, out);
}

// Items stand directly under the collection as section.item, with no line for the section, and of
// their state just the selection is shown.
void describeCollection(CollectionView& collection, int depth, Outline& out)
{
    line(out, depth, header(collection));
    out.name(collection);
    int sections = collection.numberOfSections();
    for (int s = 0; s < sections; ++s) {
        int items = collection.numberOfItems(s);
        for (int i = 0; i < items; ++i) {
            auto* cell = collection.cellForItem({s, i});
            if (!cell || !cell->isShown())
                continue;
            std::string text = std::to_string(s) + "." + std::to_string(i);
            auto value = cell->consoleValue();
            if (!value.empty())
                text += " " + inQuotes(value);
            if (cell->isSelected())
                text += " [seleccionado]";
            line(out, depth + 1, text);
            out.cell = cellSuffix(s, i);
            describeChildren(*cell, depth + 2, out);
            out.cell.clear();
        }
    }
}

void describe(const View& view, int depth, Outline& out)
{
    if (!view.isShown())
        return;
    // The layouts below take views that are not const, as describeTable does, while callers such
    // as outline hold a const one.
    auto& mutableView = const_cast<View&>(view);
    // Each of these types returns after its own layout; falling through to describeChildren would
    // walk its subviews a second time. They also get a header line without having an ID, unlike
    // the plain views further down.
    if (auto* table = dynamic_cast<TableView*>(&mutableView)) {
        describeTable(*table, depth, out);
        return;
    }
    if (auto* collection = dynamic_cast<CollectionView*>(&mutableView)) {
        describeCollection(*collection, depth, out);
        return;
    }
    if (auto* carousel = dynamic_cast<Carousel*>(&mutableView)) {
        // Every item, as a table shows every row: what `carousel ID ÍNDICE` brings, and what it holds.
        line(out, depth, header(*carousel));
        out.name(*carousel);
        for (int index = 0; index < carousel->numberOfItems(); ++index) {
            View* item = carousel->itemView(index);
            // An item with an identifier says what it shows on its own line, under its number.
            const bool named = item && !item->identifier().empty();
            std::string text = std::to_string(index);
            if (item && !named && !item->consoleValue().empty())
                text += " " + inQuotes(item->consoleValue());
            // The number is written even when the carousel has no view for it or the view is not
            // shown, so the numbers always match the carousel's indexes.
            line(out, depth + 1, text + (index == carousel->currentItemIndex() ? " [actual]" : ""));
            if (item)
                describe(*item, depth + 2, out);
        }
        return;
    }
    // A view without an ID writes no header line, and its children take its place at the same
    // depth, so views that merely group others add no indentation.
    bool named = !view.identifier().empty();
    if (named) {
        line(out, depth, header(view));
        out.name(view);
    }
    // A picker is listed by its rows and not its subviews. With several wheels a line reads `rueda
    // 1 fila 3 «…»`; with one, the wheel is left out.
    if (auto* picker = dynamic_cast<PickerView*>(&mutableView)) {
        // The rows `pick` chooses from, each with what it shows.
        const int components = picker->numberOfComponents();
        for (int component = 0; component < components; ++component) {
            const int selected = picker->selectedRow(component);
            for (int row = 0; row < picker->numberOfRows(component); ++row)
                line(out, depth + (named ? 1 : 0),
                    (components > 1 ? "rueda " + std::to_string(component) + " " : std::string()) + "fila " + std::to_string(row) + " "
                        + inQuotes(picker->rowTitle(row, component)) + (row == selected ? " [elegida]" : ""));
        }
        return;
    }
    describeChildren(view, depth + (named ? 1 : 0), out);
}

}

// Gives an empty text when no alert is open, which is why show can put it in front of the screen
// without asking.
std::string ConsoleDriver::showAlert() const
{
    std::ostringstream out;
    if (auto* alert = currentScene().alert) {
        out << (alert->style() == AlertStyle::actionSheet ? "Hoja de acciones" : "Alerta");
        if (alert->alertTitle())
            out << ' ' << inQuotes(*alert->alertTitle());
        out << '\n';
        if (alert->message())
            out << "  mensaje " << inQuotes(*alert->message()) << '\n';
        if (auto* picker = dynamic_cast<TimePicker*>(alert))
            out << "  " << header(picker->picker()) << '\n';
        for (auto& field : alert->textFields())
            out << "  " << header(*field) << '\n';
        // The number is the action's position in the alert's list. Disabled buttons are listed as
        // well, so the numbers of those after them do not shift.
        for (std::size_t i = 0; i < alert->actions().size(); ++i) {
            auto& action = alert->actions()[i];
            out << "  botón " << i << ' ' << inQuotes(action.title);
            if (action.style == AlertActionStyle::cancel)
                out << " [cancelar]";
            else if (action.style == AlertActionStyle::destructive)
                out << " [destructivo]";
            // Tested apart from the style, so a button can carry both marks: " [cancelar]
            // [desactivado]".
            if (!action.enabled)
                out << " [desactivado]";
            out << '\n';
        }
    }
    return out.str();
}

std::string ConsoleDriver::outline(const View& view)
{
    Outline out;
    // The walk also writes nothing for a shown view that has no ID and nothing to list beneath it;
    // the header below then answers for that one too.
    describe(view, 0, out);
    // A hidden view still answers for itself.
    if (out.text.str().empty())
        return header(view) + "\n";
    return out.text.str();
}

namespace {

// The alert comes in as finished text, so that a caller after the IDs alone can pass none.
void describeScene(Outline& out, const std::string& alert)
{
    auto scene = currentScene();
    if (!scene.screen) {
        out.text << "(no hay ninguna pantalla)\n";
        return;
    }
    // The alert is in front of the screen, and what a person must answer first: it comes first,
    // not after a screen of many lines.
    out.text << alert;
    // The heading names the innermost controller, but the walk starts from the outer screen's
    // view, so that what a navigation or page container shows around the leaf is covered too.
    out.text << "Pantalla " << scene.leaf->className() << '\n';
    describeChildren(scene.screen->view(), 1, out);
    // keyboardViews finds views just when there is a first responder that takes text, so the
    // responder is not null inside this branch.
    if (const std::vector<View*> keyboard = keyboardViews(); !keyboard.empty()) {
        out.text << "Teclado de " << inQuotes(currentFirstResponder()->identifier()) << '\n';
        for (View* extra : keyboard)
            describe(*extra, 1, out);
    }
}

}

std::string ConsoleDriver::show() const
{
    Outline out;
    describeScene(out, showAlert());
    return out.text.str();
}

// Runs the whole walk and throws its text away; the result is what Outline::name collected, in
// outline order. An ID used by several views appears several times, which nearestNames allows for.
std::vector<std::string> ConsoleDriver::identifiersShown()
{
    std::vector<std::string> identifiers;
    Outline out;
    out.identifiers = &identifiers;
    describeScene(out, {});
    return identifiers;
}

}
