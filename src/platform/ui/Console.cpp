#include "platform/ui/Console.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CalendarView.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePicker.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace ui {

namespace {

constexpr auto idleTimeout = std::chrono::seconds(10);

std::string inQuotes(const std::string& text)
{
    return "«" + text + "»";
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

std::optional<std::string> checkTappable(View& view)
{
    if (!view.isInteractive())
        return inQuotes(view.identifier()) + " no admite toques (oculto, transparente o sin interacción)";
    if (auto* control = dynamic_cast<Control*>(&view); control && !control->isEnabled())
        return inQuotes(view.identifier()) + " está desactivado";
    return std::nullopt;
}

std::optional<std::string> tap(View& target)
{
    if (auto why = checkTappable(target))
        return why;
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
    if (auto cellId = splitCellId(id)) {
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
    if (auto* responder = currentFirstResponder()) {
        if (auto* traits = dynamic_cast<TextInputTraits*>(responder)) {
            for (auto* extra : {traits->inputView().get(), traits->inputAccessoryView().get()})
                if (extra)
                    if (auto* found = searchShown(*extra, id, hidden))
                        return found;
        }
    }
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
    if (auto* responder = currentFirstResponder()) {
        if (auto* traits = dynamic_cast<TextInputTraits*>(responder)) {
            if (traits->inputView() || traits->inputAccessoryView()) {
                out << "Teclado de " << inQuotes(responder->identifier()) << '\n';
                for (auto* extra : {traits->inputView().get(), traits->inputAccessoryView().get()})
                    if (extra)
                        describe(*extra, 1, out);
            }
        }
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
    return out.str();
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

ConsoleDriver::Result ConsoleDriver::run(const std::vector<std::string>& args, const std::string& line)
{
    const std::string& command = args.front();
    auto need = [&](std::size_t count) { return args.size() >= count; };
    auto usage = [&](const std::string& form) { return failure("uso: " + form); };
    std::string why;

    if (command == "show")
        return {true, false, show()};
    if (command == "quit") {
        Application::shared().terminate();
        return {true, true, {}};
    }
    if (command == "wait") {
        double seconds = 10;
        if (need(2)) {
            char* end = nullptr;
            seconds = std::strtod(args[1].c_str(), &end);
            if (*end != '\0' || seconds < 0 || seconds > 3600)
                return usage("wait [SEGUNDOS]");
        }
        auto timeout = std::chrono::duration_cast<dispatch::Duration>(std::chrono::duration<double>(seconds));
        if (!dispatch::runUntilIdle(timeout))
            return {true, false, "la espera terminó con trabajo pendiente"};
        return {};
    }
    // Checks for scripts: what the screen shows, what the device holds, what was opened.
    if (command == "expect" || command == "expect-not") {
        auto rest = restAfter(line, 1);
        if (rest.empty())
            return usage(command + " TEXTO");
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
            return usage(command + " RUTA (relativa a la carpeta del dispositivo)");
        std::error_code error;
        const bool exists = std::filesystem::exists(foundation::deviceHome() / relative, error);
        if (exists == (command == "expect-file"))
            return {};
        return failure((exists ? "existe " : "no existe ") + inQuotes(rest) + " en la carpeta del dispositivo");
    }
    if (command == "expect-opened") {
        auto rest = restAfter(line, 1);
        if (rest.empty())
            return usage("expect-opened TEXTO");
        for (const auto& url : Application::shared().openedURLs()) {
            if (url.find(rest) != std::string::npos)
                return {};
        }
        return failure("no se ha abierto ninguna dirección con " + inQuotes(rest));
    }
    if (command == "online" || command == "offline") {
        if (args.size() != 1)
            return usage(command);
        if (!networkSwitch)
            return failure("esta aplicación no puede cambiar la red");
        networkSwitch(command == "offline");
        return {};
    }
    if (command == "alert" || command == "alert-type") {
        auto scene = currentScene();
        if (!scene.alert)
            return failure("no hay ninguna alerta abierta");
        auto rest = restAfter(line, 1);
        if (rest.empty())
            return usage(command == "alert" ? "alert BOTÓN" : "alert-type TEXTO");
        return fromOutcome(command == "alert" ? scene.alert->userTap(rest) : scene.alert->userType(rest));
    }
    if (command == "image") {
        auto scene = currentScene();
        auto* picker = dynamic_cast<ImagePickerController*>(scene.screen);
        if (!picker || scene.alert)
            return failure("no hay ningún selector de imágenes abierto");
        auto rest = restAfter(line, 1);
        if (rest.empty())
            return usage("image FICHERO");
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
        if (!navigation || navigation->viewControllers().size() < 2 || navigation->isNavigationBarHidden())
            return failure("no hay botón para volver en " + (scene.leaf ? scene.leaf->className() : std::string("la pantalla")));
        navigation->popViewController(true);
        return {};
    }

    if (!need(2))
        return failure("orden desconocida o incompleta: " + line);
    View* view = nullptr;
    auto findView = [&]() -> bool {
        view = find(args[1], why);
        return view != nullptr;
    };

    if (command == "tap") {
        if (!findView())
            return failure(why);
        return fromOutcome(tap(*view));
    }
    if (command == "type") {
        auto rest = restAfter(line, 2);
        if (rest.empty())
            return usage("type ID TEXTO");
        if (!findView())
            return failure(why);
        return fromOutcome(userType(*view, rest));
    }
    if (command == "clear") {
        if (!findView())
            return failure(why);
        return fromOutcome(userClearText(*view));
    }
    if (command == "toggle") {
        if (!findView())
            return failure(why);
        auto* toggle = as<Switch>(view);
        if (!toggle)
            return failure(inQuotes(args[1]) + " no es un interruptor");
        return fromOutcome(tap(*toggle));
    }
    if (command == "pick") {
        if (!need(3))
            return usage("pick ID [COMPONENTE] FILA");
        auto component = need(4) ? number(args[2]) : std::optional<int>(0);
        auto row = number(args[need(4) ? 3 : 2]);
        if (!component || !row)
            return usage("pick ID [COMPONENTE] FILA");
        if (!findView())
            return failure(why);
        auto* picker = as<PickerView>(view);
        if (!picker)
            return failure(inQuotes(args[1]) + " no es una rueda de selección");
        if (auto notTappable = checkTappable(*picker))
            return failure(*notTappable);
        int rows = picker->numberOfRows(*component);
        if (*row < 0 || *row >= rows)
            return failure(inQuotes(args[1]) + " no tiene la fila " + std::to_string(*row) + " en la rueda "
                + std::to_string(*component) + " (tiene " + std::to_string(rows) + ")");
        picker->userSelect(*row, *component);
        return {};
    }
    if (command == "select" || command == "swipe" || command == "move") {
        std::size_t numbers = command == "move" ? 4 : 2;
        if (!need(2 + numbers + (command == "swipe" ? 1 : 0)))
            return usage(command == "select" ? "select ID SECCIÓN FILA"
                    : command == "swipe"     ? "swipe ID SECCIÓN FILA ACCIÓN"
                                             : "move ID S R S R");
        std::vector<int> values;
        for (std::size_t i = 0; i < numbers; ++i) {
            auto value = number(args[2 + i]);
            if (!value)
                return usage(command + " ID SECCIÓN FILA ...");
            values.push_back(*value);
        }
        if (!findView())
            return failure(why);
        if (auto notTappable = checkTappable(*view))
            return failure(*notTappable);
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
            return fromOutcome(table->userSwipe(path, restAfter(line, 4)));
        return fromOutcome(table->userMoveRow(path, {values[2], values[3]}));
    }
    if (command == "carousel") {
        if (!need(3))
            return usage("carousel ID ÍNDICE");
        auto index = number(args[2]);
        if (!index)
            return usage("carousel ID ÍNDICE");
        if (!findView())
            return failure(why);
        if (auto* carousel = as<Carousel>(view))
            return fromOutcome(carousel->userScrollTo(*index));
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
        while (current < *index) {
            if (!pager->userGoForward())
                return failure("el paginador no tiene la página " + std::to_string(*index));
            ++current;
        }
        while (current > *index) {
            if (!pager->userGoBack())
                return failure("el paginador no tiene la página " + std::to_string(*index));
            --current;
        }
        return {};
    }
    if (command == "drag") {
        auto dx = need(4) ? number(args[2]) : std::nullopt;
        auto dy = need(4) ? number(args[3]) : std::nullopt;
        if (!dx || !dy)
            return usage("drag ID DX DY");
        if (!findView())
            return failure(why);
        if (auto notTappable = checkTappable(*view))
            return failure(*notTappable);
        auto keep = view->weak_from_this().lock();
        for (View* target = view; target; target = target->superview()) {
            std::vector<std::shared_ptr<PanGestureRecognizer>> pans;
            for (auto& gesture : target->gestureRecognizers())
                if (auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(gesture); pan && pan->isEnabled())
                    pans.push_back(pan);
            if (pans.empty())
                continue;
            const Point end{static_cast<double>(*dx), static_cast<double>(*dy)};
            for (auto& pan : pans)
                pan->simulatePan({Point{}, Point{end.x / 2, end.y / 2}, end});
            return {};
        }
        return failure(inQuotes(args[1]) + " no se puede arrastrar");
    }
    if (command == "date") {
        if (!need(3))
            return usage("date ID dd-MM-yyyy");
        auto day = calendar::parseDay(args[2]);
        if (!day)
            return failure(inQuotes(args[2]) + " no es una fecha dd-MM-yyyy");
        if (!findView())
            return failure(why);
        if (auto* calendarView = as<CalendarView>(view))
            return fromOutcome(calendarView->userTapDate(calendar::startOfDay(*day)));
        if (auto* picker = as<DatePicker>(view)) {
            if (auto notTappable = checkTappable(*picker))
                return failure(*notTappable);
            auto time = calendar::parseTime(calendar::formatTime(picker->date()));
            auto start = calendar::startOfDay(*day);
            picker->userSetDate(time ? calendar::settingTime(start, time->first, time->second) : start);
            return {};
        }
        return failure(inQuotes(args[1]) + " no es un calendario ni un selector de fecha");
    }
    return failure("orden desconocida: " + command);
}

// --- runConsole ---------------------------------------------------------------------------

int runConsole(int argc, char** argv, const ApplicationDelegateFactory& makeDelegate)
{
    ConsoleOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        std::string text;
        if (argument == "--home" && value(text))
            options.home = text;
        else if (argument == "--config" && value(text))
            options.configPath = text;
        else if (argument == "--script" && value(text))
            options.scriptPath = text;
        else if (argument == "--offline")
            options.offline = true;
        else {
            std::cerr << "uso: " << (argc > 0 ? argv[0] : "velko")
                      << " [--home CARPETA] [--config PLIST] [--script FICHERO] [--offline]\n";
            return 2;
        }
    }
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
    auto delegate = makeDelegate ? makeDelegate(options) : nullptr;
    if (!delegate) {
        std::cerr << "velko: no hay aplicación que lanzar\n";
        return 2;
    }
    Application::shared().launch(delegate);
    dispatch::runUntilIdle(idleTimeout);

    std::istream& in = scripted ? static_cast<std::istream&>(script) : std::cin;
    if (!scripted)
        std::cout << "velko: escribe una orden (show, tap ID, type ID TEXTO, ..., quit)\n" << std::flush;
    ConsoleDriver driver;
    int lineNumber = 0;
    for (std::string input; std::getline(in, input);) {
        ++lineNumber;
        auto command = trim(input);
        if (command.empty() || command.front() == '#')
            continue;
        if (scripted)
            std::cout << "> " << command << '\n';
        auto result = driver.execute(command);
        if (!result.output.empty() && result.ok)
            std::cout << result.output << (result.output.back() == '\n' ? "" : "\n");
        std::cout << std::flush;
        if (!result.ok) {
            if (scripted) {
                std::cerr << options.scriptPath << ":" << lineNumber << ": " << command << ": " << result.output << '\n';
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
