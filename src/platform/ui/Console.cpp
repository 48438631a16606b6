#include "platform/ui/Console.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CalendarView.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePicker.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <span>
#include <sstream>
#include <string_view>

#include <unistd.h>

namespace ui {

namespace {

constexpr auto idleTimeout = std::chrono::seconds(10);

std::string inQuotes(const std::string& text)
{
    return "«" + text + "»";
}

// The values of the token parameters of the addresses in a line (`t=…`, `token=…`), shown as a
// secure field shows its text: a transcript never carries a credential.
std::string hideTokens(std::string line)
{
    const auto inValue = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-._~%+/=").find(c) != std::string_view::npos;
    };
    for (const std::string_view name : {"t=", "token="}) {
        for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at)) {
            const bool parameter = at > 0 && (line[at - 1] == '?' || line[at - 1] == '&');
            at += name.size();
            if (!parameter)
                continue;
            std::size_t end = at;
            while (end < line.size() && inValue(line[end]))
                ++end;
            const std::string dots = secureText(line.substr(at, end - at));
            line.replace(at, end - at, dots);
            at += dots.size();
        }
    }
    return line;
}

std::string trim(const std::string& text)
{
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The words of a line; `rest` holds what follows the first `count` words, unquoted.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

std::string restAfter(const std::string& line, std::size_t count)
{
    std::size_t position = 0;
    for (std::size_t i = 0; i < count; ++i) {
        position = line.find_first_not_of(" \t", position);
        if (position == std::string::npos)
            return {};
        position = line.find_first_of(" \t", position);
        if (position == std::string::npos)
            return {};
    }
    auto begin = line.find_first_not_of(" \t", position);
    if (begin == std::string::npos)
        return {};
    std::string rest = line.substr(begin);
    auto end = rest.find_last_not_of(" \t\r\n");
    rest = rest.substr(0, end + 1);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    return rest;
}

std::optional<int> number(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < -1000000 || value > 1000000)
        return std::nullopt;
    return static_cast<int>(value);
}

struct Scene {
    ViewController* screen = nullptr;      // the outline's screen: top presented, or the root
    ViewController* leaf = nullptr;        // the screen the user sees inside it
    AlertController* alert = nullptr;
};

ViewController* leafOf(ViewController* screen)
{
    while (screen) {
        if (auto* navigation = dynamic_cast<NavigationController*>(screen); navigation && navigation->topViewController())
            screen = navigation->topViewController();
        else if (auto* pager = dynamic_cast<PageViewController*>(screen); pager && pager->currentPage())
            screen = pager->currentPage();
        else
            break;
    }
    return screen;
}

Scene currentScene()
{
    Scene scene;
    auto* window = Application::shared().keyWindow();
    if (!window || !window->rootViewController())
        return scene;
    std::vector<ViewController*> chain{window->rootViewController()};
    while (auto* presented = chain.back()->presentedViewController()) {
        if (std::find(chain.begin(), chain.end(), presented) != chain.end())
            break;
        chain.push_back(presented);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* alert = dynamic_cast<AlertController*>(*it)) {
            if (!scene.alert)
                scene.alert = alert;
            continue;
        }
        scene.screen = *it;
        break;
    }
    scene.leaf = leafOf(scene.screen);
    return scene;
}

void describe(const View& view, int depth, std::ostringstream& out);

void line(std::ostringstream& out, int depth, const std::string& text)
{
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << text << '\n';
}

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
            text += (i ? ", " : "") + state[i];
        text += "]";
    }
    return text;
}

void describeChildren(const View& view, int depth, std::ostringstream& out)
{
    for (auto& subview : view.subviews())
        describe(*subview, depth, out);
}

void describeTable(TableView& table, int depth, std::ostringstream& out)
{
    line(out, depth, header(table));
    if (auto& top = table.tableHeaderView())
        describe(*top, depth + 1, out);
    int sections = table.numberOfSections();
    for (int s = 0; s < sections; ++s) {
        if (auto* head = table.headerView(s); head && head->isShown()) {
            line(out, depth + 1, "sección " + std::to_string(s) + (head->consoleValue().empty() ? "" : " " + inQuotes(head->consoleValue())));
            describeChildren(*head, depth + 2, out);
        } else {
            line(out, depth + 1, "sección " + std::to_string(s));
        }
        int rows = table.numberOfRows(s);
        for (int r = 0; r < rows; ++r) {
            auto* cell = table.cellForRow({s, r});
            if (!cell || !cell->isShown())
                continue;
            std::string text = std::to_string(s) + "." + std::to_string(r);
            auto value = cell->consoleValue();
            if (!value.empty())
                text += " " + inQuotes(value);
            auto state = cell->consoleState();
            for (std::size_t i = 0; i < state.size(); ++i)
                text += (i ? ", " : " [") + state[i] + (i + 1 == state.size() ? "]" : "");
            line(out, depth + 2, text);
            describeChildren(*cell, depth + 3, out);
        }
    }
    if (auto& bottom = table.tableFooterView())
        describe(*bottom, depth + 1, out);
}

void describeCollection(CollectionView& collection, int depth, std::ostringstream& out)
{
    line(out, depth, header(collection));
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
            describeChildren(*cell, depth + 2, out);
        }
    }
}

void describe(const View& view, int depth, std::ostringstream& out)
{
    if (!view.isShown())
        return;
    auto& mutableView = const_cast<View&>(view);
    if (auto* table = dynamic_cast<TableView*>(&mutableView)) {
        describeTable(*table, depth, out);
        return;
    }
    if (auto* collection = dynamic_cast<CollectionView*>(&mutableView)) {
        describeCollection(*collection, depth, out);
        return;
    }
    if (auto* carousel = dynamic_cast<Carousel*>(&mutableView)) {
        line(out, depth, header(*carousel));
        if (auto* current = carousel->currentItemView())
            describe(*current, depth + 1, out);
        return;
    }
    bool named = !view.identifier().empty();
    if (named)
        line(out, depth, header(view));
    if (dynamic_cast<const PickerView*>(&view) || dynamic_cast<const TableViewCell*>(&view))
        return describeChildren(view, depth + (named ? 1 : 0), out);
    describeChildren(view, depth + (named ? 1 : 0), out);
}

View* searchShown(View& root, const std::string& identifier, bool& hiddenMatch)
{
    if (root.identifier() == identifier) {
        if (root.isShown())
            return &root;
        hiddenMatch = true;
    }
    if (root.isHidden() || root.alpha() <= 0) {
        // Only to tell the user why: a match below a hidden view is hidden too.
        if (root.viewWithIdentifier(identifier))
            hiddenMatch = true;
        return nullptr;
    }
    for (auto& subview : root.subviews())
        if (auto* found = searchShown(*subview, identifier, hiddenMatch))
            return found;
    return nullptr;
}

void collectLists(View& root, std::vector<View*>& lists)
{
    if (!root.isShown())
        return;
    if (dynamic_cast<TableView*>(&root) || dynamic_cast<CollectionView*>(&root)) {
        lists.push_back(&root);
        return;
    }
    for (auto& subview : root.subviews())
        collectLists(*subview, lists);
}

std::optional<std::pair<std::string, IndexPath>> splitCellId(const std::string& id)
{
    auto at = id.find('@');
    if (at == std::string::npos)
        return std::nullopt;
    auto dot = id.find('.', at);
    if (dot == std::string::npos)
        return std::nullopt;
    auto section = number(id.substr(at + 1, dot - at - 1));
    auto row = number(id.substr(dot + 1));
    if (!section || !row)
        return std::nullopt;
    return std::pair{id.substr(0, at), IndexPath{*section, *row}};
}

ConsoleDriver::Result failure(std::string why)
{
    return {false, false, std::move(why)};
}

ConsoleDriver::Result fromOutcome(const std::optional<std::string>& why)
{
    if (why)
        return failure(*why);
    return {};
}

template <class T>
T* as(View* view)
{
    return dynamic_cast<T*>(view);
}

// The finger has reached the target (touchRefusal said nothing).
std::optional<std::string> tap(View& target)
{
    if (auto* toggle = dynamic_cast<Switch*>(&target)) {
        toggle->setOn(!toggle->isOn(), true);
        toggle->sendActions(ControlEvent::valueChanged);
        return std::nullopt;
    }
    if (target.canBecomeFirstResponder() || target.acceptsTextInput()) {
        target.becomeFirstResponder();
        return std::nullopt;
    }
    // The touch goes to the first view, from the target up, that handles it.
    auto keep = target.weak_from_this().lock();
    for (View* view = &target; view; view = view->superview()) {
        std::vector<TapGestureRecognizer*> taps;
        for (auto& gesture : view->gestureRecognizers())
            if (auto* recognizer = dynamic_cast<TapGestureRecognizer*>(gesture.get()); recognizer && recognizer->isEnabled())
                taps.push_back(recognizer);
        if (!taps.empty()) {
            for (auto* recognizer : taps)
                recognizer->simulateTap();
            return std::nullopt;
        }
        if (auto* control = dynamic_cast<Control*>(view)) {
            if (!control->isEnabled())
                return inQuotes(target.identifier()) + " está desactivado";
            control->sendActions(ControlEvent::touchUpInside);
            control->sendActions(ControlEvent::primaryActionTriggered);
            return std::nullopt;
        }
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
        if (view->superview() && !view->superview()->isUserInteractionEnabled())
            break;
    }
    return inQuotes(target.identifier()) + " no responde a toques";
}

// The screen's own way out: the shown buttons outside its rows whose identifier says back, close,
// exit or dismiss (what a panel in front covers is not among them), in the tree's order.
void collectButtons(View& view, std::vector<Button*>& buttons)
{
    if (!view.isShown() || dynamic_cast<TableView*>(&view) || dynamic_cast<CollectionView*>(&view))
        return;
    if (auto* button = dynamic_cast<Button*>(&view); button && !button->identifier().empty())
        buttons.push_back(button);
    for (auto& subview : view.subviews())
        collectButtons(*subview, buttons);
}

std::string lowered(const std::string& text)
{
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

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

// The views a keyboard shows for the field being edited (a date picker with its toolbar).
std::vector<View*> keyboardViews()
{
    std::vector<View*> views;
    if (auto* traits = dynamic_cast<TextInputTraits*>(currentFirstResponder()))
        for (auto* extra : {traits->inputView().get(), traits->inputAccessoryView().get()})
            if (extra)
                views.push_back(extra);
    return views;
}

ConsoleDriver::Result goBack(const Scene& scene)
{
    const std::string where = scene.leaf ? scene.leaf->className() : std::string("la pantalla");
    // A keyboard covers the screen: its own cancel closes it, and the screen stays as it was.
    for (View* keyboard : keyboardViews()) {
        std::vector<Button*> keys;
        collectButtons(*keyboard, keys);
        for (Button* key : keys) {
            if (lowered(key->identifier()).find("cancel") == std::string::npos && !isWayOut(key->identifier()))
                continue;
            const std::string identifier = key->identifier();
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
    if (Button* way = plain != ways.end() ? *plain : ways.empty() ? nullptr : ways.front()) {
        // The tap may close the screen and release the button with it.
        const std::string identifier = way->identifier();
        if (auto why = tap(*way))
            return failure(*why);
        return {true, false, "vuelve con " + inQuotes(identifier)};
    }
    if (refused)
        return failure("no se puede volver de " + where + ": " + *refused);
    std::string names;
    for (Button* button : buttons)
        if (!touchRefusal(*button))
            names += (names.empty() ? "" : ", ") + inQuotes(button->identifier());
    return failure("no hay botón para volver en " + where + (names.empty() ? "" : "; sus botones: " + names));
}

// --- Commands -----------------------------------------------------------------------------

constexpr std::size_t restOfLine = std::numeric_limits<std::size_t>::max();

struct Command {
    const char* name;
    const char* arguments;   // as the usage line writes them
    const char* meaning;
    std::size_t fewest;      // words after the name
    std::size_t most;        // restOfLine: the last argument is the rest of the line
};

const Command commands[] = {
    {"help", "", "esta lista (también ?)", 0, 0},
    {"show", "", "muestra la pantalla: las vistas con identificador, las filas de las tablas y la alerta abierta", 0, 0},
    {"tap", "ID", "toca la vista: un botón, una celda, un interruptor o un campo de texto", 1, 1},
    {"type", "ID TEXTO", "escribe TEXTO al final del campo, letra a letra; \\n al final pulsa Intro", 2, restOfLine},
    {"clear", "ID", "borra el texto del campo", 1, 1},
    {"toggle", "ID", "cambia el interruptor", 1, 1},
    {"pick", "ID [COMPONENTE] FILA", "elige la fila de la rueda de selección; COMPONENTE es la rueda (0 si se omite)", 2, 3},
    {"select", "ID SECCIÓN FILA", "elige la fila de la tabla, la colección o el carrusel", 3, 3},
    {"swipe", "ID SECCIÓN FILA ACCIÓN", "desliza la fila de la tabla y toca la acción con ese título", 4, restOfLine},
    {"move", "ID SECCIÓN FILA SECCIÓN FILA", "lleva la fila de la tabla a otro lugar", 5, 5},
    {"carousel", "ID ÍNDICE", "lleva el carrusel o el paginador a la página ÍNDICE", 2, 2},
    {"drag", "ID DX DY", "arrastra el dedo (DX, DY) puntos sobre la vista: lo oye el primer gesto de arrastre de ella hacia arriba", 3, 3},
    {"date", "ID dd-MM-yyyy", "elige el día en el calendario o en el selector de fecha", 2, 2},
    {"alert", "BOTÓN|NÚMERO", "responde la alerta con el botón de ese título o de ese número (el que muestra show)", 1, restOfLine},
    {"alert-type", "TEXTO", "escribe TEXTO en el primer campo de la alerta", 1, restOfLine},
    {"image", "FICHERO", "elige el fichero en el selector de imágenes abierto", 1, restOfLine},
    {"back", "", "vuelve: cierra el selector de imágenes, cancela el selector que ocupa el teclado (una fecha), vuelve atrás en la navegación o toca la salida de la pantalla (su botón de volver, cerrar o salir; antes el de un panel delante); si no la hay, dice qué botones tiene", 0, 0},
    {"open-url", "DIRECCIÓN", "entrega la dirección a la aplicación como el sistema al abrir un enlace de su esquema (la entrada con token)", 1, 1},
    {"online", "", "devuelve la red a la aplicación", 0, 0},
    {"offline", "", "deja a la aplicación sin red, para todas sus peticiones", 0, 0},
    {"background", "", "manda la aplicación al segundo plano, como al salir de ella en el teléfono", 0, 0},
    {"foreground", "", "devuelve la aplicación al primer plano", 0, 0},
    {"wait", "[SEGUNDOS]", "deja trabajar a la aplicación hasta que no le quede nada pendiente, tampoco lo que tenga previsto hacer en ese tiempo, como mucho SEGUNDOS (de 0 a 3600; 10 si se omite)", 0, 1},
    {"quit", "", "cierra la aplicación", 0, 0},
};

const Command checks[] = {
    {"expect", "TEXTO", "TEXTO aparece en lo que muestra show", 1, restOfLine},
    {"expect-not", "TEXTO", "TEXTO no aparece en lo que muestra show", 1, restOfLine},
    {"expect-file", "RUTA", "el fichero existe en la carpeta del dispositivo (RUTA relativa a ella, como Documents/temporalBrochure)", 1, restOfLine},
    {"expect-no-file", "RUTA", "el fichero no existe en la carpeta del dispositivo", 1, restOfLine},
    {"expect-opened", "TEXTO", "la aplicación ha abierto una dirección que contiene TEXTO", 1, restOfLine},
};

const std::initializer_list<std::span<const Command>> commandTables{commands, checks};

const Command* commandNamed(const std::string& name)
{
    for (auto table : commandTables)
        for (const Command& command : table)
            if (name == command.name)
                return &command;
    return nullptr;
}

std::string syntax(const Command& command)
{
    return std::string(command.name) + (*command.arguments ? " " : "") + command.arguments;
}

ConsoleDriver::Result usage(const Command& command)
{
    return failure("uso: " + syntax(command) + " — " + command.meaning);
}

// Characters of a UTF-8 text (its lead bytes), for columns.
std::size_t characters(const std::string& text)
{
    auto lead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), lead));
}

// One entry of a reference: the form in a column, its meaning beside it, wrapped at 100.
void listEntry(std::ostringstream& out, const std::string& form, const std::string& meaning, std::size_t column)
{
    constexpr std::size_t lineWidth = 100;
    out << "  " << form << std::string(column - 2 - characters(form), ' ');
    std::size_t used = column;
    std::istringstream words(meaning);
    bool first = true;
    for (std::string word; words >> word; first = false) {
        if (!first && used + 1 + characters(word) > lineWidth) {
            out << '\n' << std::string(column, ' ');
            used = column;
        } else if (!first) {
            out << ' ';
            ++used;
        }
        out << word;
        used += characters(word);
    }
    out << '\n';
}

}

std::string ConsoleDriver::help()
{
    std::size_t column = 0;
    for (auto table : commandTables)
        for (const Command& command : table)
            column = std::max(column, characters(syntax(command)) + 4);
    auto list = [&](std::ostringstream& out, std::span<const Command> table) {
        for (const Command& command : table)
            listEntry(out, syntax(command), command.meaning, column);
    };
    std::ostringstream out;
    out << "Órdenes. ID es el identificador que muestra show; la vista ID de la fila FILA de la sección SECCIÓN\n"
           "de una tabla o colección es ID@SECCIÓN.FILA (por ejemplo deleteButton@0.1). Tras cada orden la\n"
           "aplicación trabaja hasta quedar ociosa (10 segundos como mucho).\n";
    list(out, commands);
    out << "Comprobaciones (en un guion, la primera que no se cumple lo detiene):\n";
    list(out, checks);
    out << "Las líneas vacías y las que empiezan por # no hacen nada.\n";
    return out.str();
}

// --- Driver -------------------------------------------------------------------------------

View* ConsoleDriver::find(const std::string& id, std::string& why) const
{
    auto scene = currentScene();
    if (!scene.screen) {
        why = "no hay ninguna pantalla";
        return nullptr;
    }
    if (scene.alert) {
        why = "hay una alerta abierta (" + inQuotes(scene.alert->alertTitle().value_or("")) + "); respóndela con alert";
        return nullptr;
    }
    bool hidden = false;
    auto cellId = splitCellId(id);
    if (!cellId && id.find('@') != std::string::npos) {
        why = inQuotes(id) + " no es ID@SECCIÓN.FILA";
        return nullptr;
    }
    if (cellId) {
        std::vector<View*> lists;
        collectLists(scene.screen->view(), lists);
        for (auto* list : lists) {
            View* cell = nullptr;
            if (auto* table = as<TableView>(list))
                cell = table->cellForRow(cellId->second);
            else if (auto* collection = as<CollectionView>(list))
                cell = collection->cellForItem(cellId->second);
            if (!cell)
                continue;
            if (auto* found = searchShown(*cell, cellId->first, hidden))
                return found;
        }
        why = hidden ? inQuotes(id) + " está oculto"
                     : "ninguna fila " + std::to_string(cellId->second.section) + "." + std::to_string(cellId->second.row)
                + " tiene " + inQuotes(cellId->first);
        return nullptr;
    }
    // The keyboard's own views come first: they cover the screen.
    for (View* keyboard : keyboardViews())
        if (auto* found = searchShown(*keyboard, id, hidden))
            return found;
    if (auto* found = searchShown(scene.screen->view(), id, hidden))
        return found;
    why = hidden ? inQuotes(id) + " está oculto" : "no hay ninguna vista " + inQuotes(id) + " en " + scene.leaf->className();
    return nullptr;
}

std::string ConsoleDriver::show() const
{
    auto scene = currentScene();
    std::ostringstream out;
    if (!scene.screen) {
        out << "(no hay ninguna pantalla)\n";
        return out.str();
    }
    out << "Pantalla " << scene.leaf->className() << '\n';
    describeChildren(scene.screen->view(), 1, out);
    if (const std::vector<View*> keyboard = keyboardViews(); !keyboard.empty()) {
        out << "Teclado de " << inQuotes(currentFirstResponder()->identifier()) << '\n';
        for (View* extra : keyboard)
            describe(*extra, 1, out);
    }
    if (auto* alert = scene.alert) {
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
        for (std::size_t i = 0; i < alert->actions().size(); ++i) {
            auto& action = alert->actions()[i];
            out << "  botón " << i << ' ' << inQuotes(action.title);
            if (action.style == AlertActionStyle::cancel)
                out << " [cancelar]";
            else if (action.style == AlertActionStyle::destructive)
                out << " [destructivo]";
            if (!action.enabled)
                out << " [desactivado]";
            out << '\n';
        }
    }
    return hideTokens(out.str());
}

ConsoleDriver::Result ConsoleDriver::execute(const std::string& rawLine)
{
    auto text = trim(rawLine);
    if (text.empty() || text.front() == '#')
        return {};
    auto result = run(words(text), text);
    if (!result.quit)
        dispatch::runUntilIdle(idleTimeout);
    return result;
}

std::string ConsoleDriver::transcript(const std::string& rawLine) const
{
    auto text = hideTokens(trim(rawLine));
    auto args = words(text);
    if (args.empty())
        return text;
    // What goes into a secure field is shown as the field shows it.
    bool secure = false;
    std::size_t before = 0;
    if (args.front() == "type" && args.size() >= 3) {
        std::string why;
        auto* field = dynamic_cast<TextField*>(find(args[1], why));
        secure = field && field->isSecureTextEntry();
        before = 2;
    } else if (args.front() == "alert-type" && args.size() >= 2) {
        auto* alert = currentScene().alert;
        secure = alert && !alert->textFields().empty() && alert->textFields().front()->isSecureTextEntry();
        before = 1;
    }
    if (!secure)
        return text;
    std::string shown = args.front();
    for (std::size_t i = 1; i < before; ++i)
        shown += " " + args[i];
    return shown + " " + secureText(restAfter(text, before));
}

ConsoleDriver::Result ConsoleDriver::run(const std::vector<std::string>& args, const std::string& line)
{
    const std::string& name = args.front() == "?" ? "help" : args.front();
    const Command* spec = commandNamed(name);
    if (!spec)
        return failure("orden desconocida " + inQuotes(args.front()) + "; help las muestra todas");
    const std::size_t given = args.size() - 1;
    if (given < spec->fewest || (spec->most != restOfLine && given > spec->most))
        return usage(*spec);
    const std::string& command = spec->name;
    std::string why;
    // Nobody touches the screen of an application in the background, as on the phone.
    static const std::set<std::string> touches {"tap", "type", "clear", "toggle", "pick", "select", "swipe", "move", "carousel",
        "drag", "date", "alert", "alert-type", "image", "back"};
    if (Application::shared().state() == Application::State::background && touches.contains(command))
        return failure("la aplicación está en segundo plano; foreground la devuelve al primer plano");

    if (command == "help")
        return {true, false, help()};
    if (command == "show")
        return {true, false, show()};
    if (command == "quit") {
        Application::shared().terminate();
        return {true, true, {}};
    }
    if (command == "wait") {
        double seconds = 10;
        if (given == 1) {
            char* end = nullptr;
            seconds = std::strtod(args[1].c_str(), &end);
            if (*end != '\0' || !(seconds >= 0 && seconds <= 3600))
                return usage(*spec);
        }
        auto timeout = std::chrono::duration_cast<dispatch::Duration>(std::chrono::duration<double>(seconds));
        if (!dispatch::runUntilSettled(timeout))
            return {true, false, "la espera terminó con trabajo pendiente"};
        return {};
    }
    // Checks for scripts: what the screen shows, what the device holds, what was opened.
    if (command == "expect" || command == "expect-not") {
        auto rest = restAfter(line, 1);
        if (rest.empty())
            return usage(*spec);
        const std::string outline = show();
        const bool present = outline.find(rest) != std::string::npos;
        if (present == (command == "expect"))
            return {};
        return failure((present ? "aparece " : "no aparece ") + inQuotes(rest) + " en la pantalla:\n" + outline);
    }
    if (command == "expect-file" || command == "expect-no-file") {
        auto rest = restAfter(line, 1);
        const std::filesystem::path relative(rest);
        bool inside = !rest.empty() && relative.is_relative();
        for (const auto& part : relative)
            inside = inside && part != "..";
        if (!inside)
            return usage(*spec);
        std::error_code error;
        const bool exists = std::filesystem::exists(foundation::deviceHome() / relative, error);
        if (exists == (command == "expect-file"))
            return {};
        return failure((exists ? "existe " : "no existe ") + inQuotes(rest) + " en la carpeta del dispositivo");
    }
    if (command == "expect-opened") {
        auto rest = restAfter(line, 1);
        if (rest.empty())
            return usage(*spec);
        for (const auto& url : Application::shared().openedURLs()) {
            if (url.find(rest) != std::string::npos)
                return {};
        }
        return failure("no se ha abierto ninguna dirección con " + inQuotes(rest));
    }
    if (command == "online" || command == "offline") {
        if (!networkSwitch)
            return failure("esta aplicación no puede cambiar la red");
        networkSwitch(command == "offline");
        return {};
    }
    if (command == "background") {
        if (Application::shared().state() == Application::State::background)
            return failure("la aplicación ya está en segundo plano");
        Application::shared().enterBackground();
        return {};
    }
    if (command == "foreground") {
        if (Application::shared().state() != Application::State::background)
            return failure("la aplicación ya está en primer plano");
        Application::shared().enterForeground();
        return {};
    }
    if (command == "open-url") {
        if (!Application::shared().openIncomingURL(args[1]))
            return failure("la aplicación no atiende la dirección " + inQuotes(hideTokens(args[1])));
        return {};
    }
    if (command == "alert" || command == "alert-type") {
        auto rest = restAfter(line, 1);
        if (rest.empty())
            return usage(*spec);
        auto scene = currentScene();
        if (!scene.alert)
            return failure("no hay ninguna alerta abierta");
        if (command == "alert-type")
            return fromOutcome(scene.alert->userType(rest));
        // A title first: a button may well be called "1".
        const auto& actions = scene.alert->actions();
        const bool titled = std::any_of(actions.begin(), actions.end(), [&](const AlertAction& action) { return action.title == rest; });
        if (auto index = number(rest); !titled && index && *index >= 0)
            return fromOutcome(scene.alert->userTapButton(static_cast<std::size_t>(*index)));
        return fromOutcome(scene.alert->userTap(rest));
    }
    if (command == "image") {
        auto rest = restAfter(line, 1);
        if (rest.empty())
            return usage(*spec);
        auto scene = currentScene();
        auto* picker = dynamic_cast<ImagePickerController*>(scene.screen);
        if (!picker || scene.alert)
            return failure("no hay ningún selector de imágenes abierto");
        return fromOutcome(picker->userPickFile(rest));
    }
    if (command == "back") {
        auto scene = currentScene();
        if (scene.alert)
            return failure("hay una alerta abierta; respóndela con alert");
        if (auto* picker = dynamic_cast<ImagePickerController*>(scene.screen)) {
            picker->userCancel();
            return {};
        }
        auto* navigation = scene.leaf ? scene.leaf->navigationController() : nullptr;
        if (navigation && navigation->viewControllers().size() >= 2 && !navigation->isNavigationBarHidden()) {
            navigation->popViewController(true);
            return {};
        }
        return goBack(scene);
    }

    // Every command below acts on the view of its first argument; numbers come first, so that a
    // malformed line answers with its usage whatever the screen shows.
    std::vector<int> values;
    std::size_t numbers = command == "select" || command == "swipe" || command == "drag" ? 2
        : command == "move"                                             ? 4
        : command == "carousel"                                         ? 1
                                                                        : 0;
    if (command == "pick")
        numbers = given - 1;
    for (std::size_t i = 0; i < numbers; ++i) {
        auto value = number(args[2 + i]);
        if (!value)
            return usage(*spec);
        values.push_back(*value);
    }
    std::optional<calendar::Day> day;
    if (command == "date" && !(day = calendar::parseDay(args[2])))
        return usage(*spec);
    std::string rest;
    if (command == "type" || command == "swipe") {
        rest = restAfter(line, command == "type" ? 2 : 4);
        if (rest.empty())
            return usage(*spec);
    }
    View* view = find(args[1], why);
    if (!view)
        return failure(why);
    // Each command below is a finger on the view, and one rule says whether it gets there.
    if (auto refusal = touchRefusal(*view))
        return failure(*refusal);

    if (command == "tap")
        return fromOutcome(tap(*view));
    if (command == "type")
        return fromOutcome(userType(*view, rest));
    if (command == "clear")
        return fromOutcome(userClearText(*view));
    if (command == "toggle") {
        auto* toggle = as<Switch>(view);
        if (!toggle)
            return failure(inQuotes(args[1]) + " no es un interruptor");
        return fromOutcome(tap(*toggle));
    }
    if (command == "pick") {
        int component = values.size() == 2 ? values[0] : 0;
        int row = values.back();
        auto* picker = as<PickerView>(view);
        if (!picker)
            return failure(inQuotes(args[1]) + " no es una rueda de selección");
        if (component < 0 || component >= picker->numberOfComponents())
            return failure(inQuotes(args[1]) + " no tiene la rueda " + std::to_string(component));
        int rows = picker->numberOfRows(component);
        if (row < 0 || row >= rows)
            return failure(inQuotes(args[1]) + " no tiene la fila " + std::to_string(row) + " en la rueda "
                + std::to_string(component) + " (tiene " + std::to_string(rows) + ")");
        picker->userSelect(row, component);
        return {};
    }
    if (command == "select" || command == "swipe" || command == "move") {
        IndexPath path{values[0], values[1]};
        if (command == "select") {
            if (auto* table = as<TableView>(view))
                return fromOutcome(table->userSelectRow(path));
            if (auto* collection = as<CollectionView>(view))
                return fromOutcome(collection->userSelectItem(path));
            if (auto* carousel = as<Carousel>(view)) {
                if (path.section != 0)
                    return failure("un carrusel solo tiene la sección 0");
                return fromOutcome(carousel->userTapItem(path.row));
            }
            return failure(inQuotes(args[1]) + " no es una tabla, colección ni carrusel");
        }
        auto* table = as<TableView>(view);
        if (!table)
            return failure(inQuotes(args[1]) + " no es una tabla");
        if (command == "swipe")
            return fromOutcome(table->userSwipe(path, rest));
        return fromOutcome(table->userMoveRow(path, {values[2], values[3]}));
    }
    if (command == "carousel") {
        const int index = values[0];
        if (auto* carousel = as<Carousel>(view))
            return fromOutcome(carousel->userScrollTo(index));
        auto* pager = dynamic_cast<PageViewController*>(view->owningViewController());
        if (!pager)
            return failure(inQuotes(args[1]) + " no es un carrusel ni un paginador");
        int current = 0;
        if (pager->pageControl()) {
            current = pager->pageControl()->currentPage();
        } else {
            while (pager->userGoBack()) {
            }
        }
        while (current < index) {
            if (!pager->userGoForward())
                return failure("el paginador no tiene la página " + std::to_string(index));
            ++current;
        }
        while (current > index) {
            if (!pager->userGoBack())
                return failure("el paginador no tiene la página " + std::to_string(index));
            --current;
        }
        return {};
    }
    if (command == "drag") {
        auto keep = view->weak_from_this().lock();
        for (View* target = view; target; target = target->superview()) {
            std::vector<std::shared_ptr<PanGestureRecognizer>> pans;
            for (auto& gesture : target->gestureRecognizers())
                if (auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(gesture); pan && pan->isEnabled())
                    pans.push_back(pan);
            if (pans.empty())
                continue;
            const Point end{static_cast<double>(values[0]), static_cast<double>(values[1])};
            for (auto& pan : pans)
                pan->simulatePan({Point{}, Point{end.x / 2, end.y / 2}, end});
            return {};
        }
        return failure(inQuotes(args[1]) + " no se puede arrastrar");
    }
    if (command == "date") {
        if (auto* calendarView = as<CalendarView>(view))
            return fromOutcome(calendarView->userTapDate(calendar::startOfDay(*day)));
        if (auto* picker = as<DatePicker>(view)) {
            auto time = calendar::parseTime(calendar::formatTime(picker->date()));
            auto start = calendar::startOfDay(*day);
            picker->userSetDate(time ? calendar::settingTime(start, time->first, time->second) : start);
            return {};
        }
        return failure(inQuotes(args[1]) + " no es un calendario ni un selector de fecha");
    }
    return failure("orden desconocida " + inQuotes(command));
}

// --- runConsole ---------------------------------------------------------------------------

namespace {

struct Option {
    const char* name;
    const char* value;     // empty: a flag
    const char* meaning;
};

const Option optionTable[] = {
    {"--home", "CARPETA", "la carpeta que hace de dispositivo (Documents, Caches, preferences); si se omite, $VELKO_HOME, o $XDG_DATA_HOME/velko (~/.local/share/velko)"},
    {"--config", "PLIST", "la configuración de red (una NetworkConfiguration.plist) en lugar de la del paquete"},
    {"--script", "FICHERO", "lee las órdenes del fichero; la primera que no se puede cumplir detiene la aplicación con estado 1"},
    {"--offline", "", "arranca sin red (las órdenes online y offline la cambian)"},
    {"--help", "", "muestra esta ayuda"},
};

std::string optionsSynopsis(const std::string& program)
{
    std::string line = "uso: " + program;
    for (const Option& option : optionTable)
        if (std::string(option.name) != "--help")
            line += std::string(" [") + option.name + (*option.value ? " " : "") + option.value + "]";
    return line;
}

std::string optionsHelp(const std::string& program)
{
    std::ostringstream out;
    out << optionsSynopsis(program) << '\n'
        << "Abre la aplicación en la consola: muestra su pantalla y lee órdenes del terminal, de una tubería o de un\n"
           "guion (help o ? las muestra todas).\n";
    for (const Option& option : optionTable)
        listEntry(out, std::string(option.name) + (*option.value ? " " : "") + option.value, option.meaning, 22);
    return out.str();
}

}

int runConsole(int argc, char** argv, const ApplicationDelegateFactory& makeDelegate)
{
    const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "velko";
    auto refuse = [&](const std::string& why) {
        std::cerr << "velko: " << why << '\n' << optionsSynopsis(program) << "\n(--help describe cada opción)\n";
        return 2;
    };
    ConsoleOptions options;
    std::string home;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << optionsHelp(program);
            return 0;
        }
        std::string* value = argument == "--home" ? &home
            : argument == "--config"                ? &options.configPath
            : argument == "--script"                ? &options.scriptPath
                                                    : nullptr;
        if (value) {
            if (i + 1 >= argc)
                return refuse(argument + " necesita un valor");
            *value = argv[++i];
        } else if (argument == "--offline") {
            options.offline = true;
        } else {
            return refuse("opción desconocida " + inQuotes(argument));
        }
    }
    options.home = home;
    if (!options.home.empty())
        foundation::setDeviceHome(options.home);

    std::ifstream script;
    bool scripted = !options.scriptPath.empty();
    if (scripted) {
        script.open(options.scriptPath);
        if (!script) {
            std::cerr << "velko: no se puede leer el guion " << options.scriptPath << '\n';
            return 2;
        }
        // A script never hands addresses to the desktop.
        Application::shared().setRecordOpenedURLsOnly(true);
    }
    // One application per device, before anything of it is read or written.
    if (const auto refusal = foundation::claimDeviceHome()) {
        std::cerr << "velko: " << *refusal << '\n';
        return 1;
    }
    for (const std::string& warning : foundation::deviceHomeWarnings())
        std::cerr << "velko: aviso: " << warning << '\n';
    Application::shared().setOpenURLReport([](const std::string& line) { std::cout << hideTokens(line) << '\n' << std::flush; });
    auto delegate = makeDelegate ? makeDelegate(options) : nullptr;
    if (!delegate) {
        std::cerr << "velko: no hay aplicación que lanzar\n";
        return 2;
    }
    Application::shared().launch(delegate);
    dispatch::runUntilIdle(idleTimeout);

    std::istream& in = scripted ? static_cast<std::istream&>(script) : std::cin;
    // What is not typed at a terminal is echoed, so that a transcript reads in order.
    const bool echo = scripted || !isatty(STDIN_FILENO);
    ConsoleDriver driver;
    std::cout << driver.show();
    if (!scripted)
        std::cout << "velko: escribe una orden (help o ? las muestra todas; quit cierra)\n";
    std::cout << std::flush;
    int lineNumber = 0;
    for (std::string input; std::getline(in, input);) {
        ++lineNumber;
        auto command = trim(input);
        if (command.empty() || command.front() == '#')
            continue;
        const std::string shown = driver.transcript(command);
        if (echo)
            std::cout << "> " << shown << std::endl;
        auto result = driver.execute(command);
        if (!result.output.empty() && result.ok)
            std::cout << result.output << (result.output.back() == '\n' ? "" : "\n");
        std::cout << std::flush;
        if (!result.ok) {
            if (scripted) {
                std::cerr << options.scriptPath << ":" << lineNumber << ": " << shown << ": " << result.output << '\n';
                Application::shared().terminate();
                return 1;
            }
            std::cerr << "error: " << result.output << '\n';
        }
        if (result.quit)
            return 0;
    }
    Application::shared().terminate();
    dispatch::runUntilIdle(idleTimeout);
    return 0;
}

}
