#include "platform/ui/Console.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/TerminalText.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CalendarView.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ConsoleActions.h"
#include "platform/ui/ConsoleLine.h"
#include "platform/ui/ConsoleScene.h"
#include "platform/ui/ImagePicker.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <set>
#include <span>
#include <sstream>

namespace ui {

using namespace console;

namespace {

template <class T>
T* as(View* view)
{
    return dynamic_cast<T*>(view);
}

constexpr std::size_t restOfLine = std::numeric_limits<std::size_t>::max();

struct Command {
    const char* name;
    const char* arguments;   // as the usage line writes them
    const char* meaning;
    std::size_t fewest;      // words after the name
    std::size_t most;        // restOfLine: the last argument is the rest of the line
};

const Command commands[] = {
    {"help", "[ORDEN]", "esta lista (también ?); con ORDEN, solo lo que hace esa orden", 0, 1},
    {"show", "[ID]", "muestra la alerta abierta, primero, y la pantalla: las vistas con identificador, las filas de las tablas y de las ruedas, los elementos de los carruseles; con ID, solo esa vista y lo que contiene", 0, 1},
    {"tap", "ID", "toca la vista: un botón, una celda, un interruptor o un campo de texto", 1, 1},
    {"type", "ID TEXTO", "escribe TEXTO al final del campo, letra a letra; \\n al final pulsa Intro. Las teclas que el campo rechaza no se escriben, y se dice cuáles (cuántas veces, si más de una) y por qué: un carácter que no admite, el campo lleno, un segundo separador decimal; un punto en un número cuyo separador decimal es la coma deja la línea ahí, Intro incluido, pues lo que sigue haría otro número. El teclado numérico solo tiene las cifras, el decimal también la coma y el punto, el telefónico también + * # , ;. Un campo que muestra otra cosa en lugar del teclado (una fecha) no tiene teclas, y se dice con qué se rellena y con qué botón pasa al campo lo elegido", 2, restOfLine},
    {"clear", "ID", "borra el texto del campo", 1, 1},
    {"toggle", "ID", "cambia el interruptor", 1, 1},
    {"pick", "ID [COMPONENTE] FILA", "elige la fila de la rueda de selección; COMPONENTE es la rueda (0 si se omite)", 2, 3},
    {"select", "ID SECCIÓN FILA", "elige la fila de la tabla, la colección o el carrusel", 3, 3},
    {"swipe", "ID SECCIÓN FILA ACCIÓN", "desliza la fila de la tabla y toca la acción con ese título", 4, restOfLine},
    {"move", "ID SECCIÓN FILA SECCIÓN FILA", "lleva la fila de la tabla a otro lugar", 5, 5},
    {"carousel", "ID ÍNDICE", "lleva el carrusel o el paginador a la página ÍNDICE", 2, 2},
    {"drag", "ID DX DY", "arrastra el dedo (DX, DY) puntos sobre la vista: lo oye el primer gesto de arrastre de ella hacia arriba", 3, 3},
    {"date", "ID dd-MM-yyyy", "elige el día en el calendario o en el selector de fecha. Un selector que ocupa el lugar del teclado de un campo solo muestra la fecha: el campo la toma al tocar el botón de la barra de encima que la confirma (type en el campo, y date en el selector, nombran los botones de esa barra)", 2, 2},
    {"alert", "BOTÓN|NÚMERO", "responde la alerta con el botón de ese título o de ese número (el que muestra show)", 1, restOfLine},
    {"alert-type", "TEXTO", "escribe TEXTO en el primer campo de la alerta; las teclas que rechaza no se escriben, y se dice cuáles y por qué", 1, restOfLine},
    {"image", "FICHERO", "elige el fichero en el selector de imágenes abierto", 1, restOfLine},
    {"back", "", "vuelve: cierra el selector de imágenes, cancela el selector que ocupa el teclado (una fecha), vuelve atrás en la navegación o toca la salida de la pantalla (su botón de volver, cerrar o salir; antes el de un panel delante); si no la hay, dice qué botones tiene", 0, 0},
    {"open-url", "DIRECCIÓN", "entrega la dirección a la aplicación como el sistema al abrir un enlace de su esquema (la entrada con token)", 1, 1},
    {"online", "", "devuelve la red a la aplicación", 0, 0},
    {"offline", "", "deja a la aplicación sin red, para todas sus peticiones", 0, 0},
    {"no-route", "", "el dispositivo sigue con red, pero ningún camino lleva al servidor: las peticiones fallan sin salir", 0, 0},
    {"route", "", "vuelve el camino al servidor: la aplicación lo oye como un cambio de la red del dispositivo", 0, 0},
    {"background", "", "manda la aplicación al segundo plano, como al salir de ella en el teléfono", 0, 0},
    {"foreground", "", "devuelve la aplicación al primer plano", 0, 0},
    {"wait", "[SEGUNDOS]", "deja trabajar a la aplicación hasta que no le quede nada pendiente, tampoco lo que tenga previsto hacer en ese tiempo, como mucho SEGUNDOS (de 0 a 3600; 10 si se omite)", 0, 1},
    {"quit", "", "cierra la aplicación; desde el terminal o una tubería, antes la pasa a segundo plano (guarda lo escrito) y espera lo que va camino del servidor", 0, 0},
    {"kill", "", "mata la aplicación en el acto, como el sistema: no pasa a segundo plano ni guarda nada, y lo que va camino del servidor se queda sin respuesta (un guion sigue con el siguiente, como un nuevo arranque)", 0, 0},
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

// The commands and checks nearest a word that is none, as a mistyped ID gets the screen's.
ConsoleDriver::Result unknownCommand(const std::string& word)
{
    std::vector<std::string> names;
    for (auto table : commandTables)
        for (const Command& command : table)
            names.push_back(command.name);
    return failure("orden desconocida " + inQuotes(word) + meantOneOf(nearestNames(word, names)) + " (help las muestra todas)");
}

// The commands that take a view's ID as their first argument.
bool takesAnId(const std::string& name)
{
    static const std::set<std::string> withId {"show", "tap", "type", "clear", "toggle", "pick", "select", "swipe", "move",
        "carousel", "drag", "date"};
    return withId.contains(name);
}

}

std::string ConsoleDriver::help(std::size_t width)
{
    std::size_t column = 0;
    for (auto table : commandTables)
        for (const Command& command : table)
            column = std::max(column, foundation::terminalColumns(syntax(command)) + 4);
    auto list = [&](std::ostringstream& out, std::span<const Command> table) {
        for (const Command& command : table)
            listEntry(out, syntax(command), command.meaning, column, width);
    };
    std::ostringstream out;
    paragraph(out,
        "Órdenes. ID es el identificador que muestra show; la vista ID de la fila FILA de la sección SECCIÓN "
        "de una tabla o colección es ID@SECCIÓN.FILA (por ejemplo deleteButton@0.1). Tras cada orden de un "
        "guion o una tubería la aplicación trabaja hasta quedar ociosa (10 segundos como mucho); en el "
        "terminal, solo hasta acabar lo suyo, y las respuestas del servidor llegan cuando llegan. Desde el "
        "terminal o una tubería sigue trabajando mientras espera la orden siguiente, y cada alerta que se "
        "abre se muestra una vez, sola. Un guion (--script) solo la deja trabajar durante sus órdenes.",
        width);
    paragraph(out,
        "En el terminal: las flechas izquierda y derecha (Ctrl-B, Ctrl-F) mueven el cursor, Inicio y Fin "
        "(Ctrl-A, Ctrl-E) lo llevan a los extremos; Retroceso y Supr borran un carácter, Ctrl-K hasta el "
        "final, Ctrl-U hasta el principio y Ctrl-W la palabra anterior; las flechas arriba y abajo traen las "
        "órdenes anteriores; el tabulador completa la orden y los ID de la pantalla; lo que se pega es texto, "
        "y cada salto de línea suyo da una orden. Ctrl-D en una línea vacía cierra, como quit, y también "
        "Ctrl-C (un segundo Ctrl-C cierra en el acto); Ctrl-\\ cierra en el acto; Ctrl-Z detiene velko, y fg "
        "lo devuelve.",
        width);
    paragraph(out,
        "Con Ctrl, las flechas izquierda y derecha mueven el cursor de palabra en palabra, y también Alt-B y "
        "Alt-F (Opción con las flechas en un Mac); Alt-Retroceso borra la palabra anterior y Alt-D la "
        "siguiente. Esc y la tecla que llega en el medio segundo siguiente son Alt con ella; pasado ese "
        "tiempo, la tecla se escribe. Las demás teclas (Esc, Insert, Re Pág, Av Pág, F1 a F20) no hacen nada.",
        width);
    list(out, commands);
    paragraph(out, "Comprobaciones (en un guion, la primera que no se cumple lo detiene):", width);
    list(out, checks);
    paragraph(out, "Las líneas vacías y las que empiezan por # no hacen nada.", width);
    return out.str();
}

std::vector<std::string> ConsoleDriver::completions(const std::string& lineBeforeCursor) const
{
    const std::vector<std::string> typed = words(lineBeforeCursor);
    const bool wordStarted = !lineBeforeCursor.empty() && lineBeforeCursor.back() != ' ' && lineBeforeCursor.back() != '\t';
    // Which word the cursor is in: 0 the command, 1 its first argument.
    const std::size_t word = typed.size() - (wordStarted ? 1 : 0);
    std::vector<std::string> offered;
    const auto allCommands = [&] {
        for (auto table : commandTables)
            for (const Command& command : table)
                offered.push_back(command.name);
    };
    if (word == 0) {
        allCommands();
    } else if (word == 1 && typed.front() == "help") {
        allCommands();
    } else if (word == 1 && takesAnId(typed.front())) {
        offered = identifiersShown();
    }
    return offered;
}

ConsoleDriver::Result ConsoleDriver::run(const std::vector<std::string>& args, const std::string& line)
{
    const std::string& name = args.front() == "?" ? "help" : args.front();
    const Command* spec = commandNamed(name);
    if (!spec)
        return unknownCommand(args.front());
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

    if (command == "help") {
        const std::size_t width = outputWidth ? outputWidth() : 100;
        if (given == 0)
            return {true, false, help(width)};
        const Command* asked = commandNamed(args[1] == "?" ? "help" : args[1]);
        if (!asked)
            return unknownCommand(args[1]);
        std::ostringstream out;
        paragraph(out, "uso: " + syntax(*asked) + " — " + asked->meaning, width);
        return {true, false, out.str()};
    }
    if (command == "show") {
        if (given == 0) {
            // Printed with the screen, the open alert is told.
            takeAlert();
            return {true, false, show()};
        }
        View* view = find(args[1], why);
        if (!view)
            return failure(why);
        return {true, false, outline(*view)};
    }
    // Whoever runs the console ends the application: a script at once, a session as a phone closes it.
    if (command == "quit")
        return {true, true, {}};
    // Nothing of the application runs after it, as after the system's kill: no background, no
    // termination, no answer, no destructor. What is printed so far is kept, and the terminal is
    // given back as it was.
    if (command == "kill") {
        if (beforeEndingAtOnce)
            beforeEndingAtOnce();
        std::cout << std::flush;
        std::cerr << std::flush;
        std::clog << std::flush;
        std::_Exit(0);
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
        if (!dispatch::runUntilSettled(timeout, whileWaiting))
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
    if (command == "no-route" || command == "route") {
        if (!routeSwitch)
            return failure("esta aplicación no puede cambiar el camino al servidor");
        routeSwitch(command == "no-route");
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
        if (command == "alert-type") {
            std::vector<RefusedKey> refused;
            const std::optional<std::string> why = scene.alert->userType(rest, &refused);
            return typed("el campo de la alerta", why, refused);
        }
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
            return failure(alertInTheWay(*scene.alert));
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
    if (command == "type") {
        std::vector<RefusedKey> refused;
        const std::optional<std::string> why = userType(*view, rest, KeySource::onScreenKeyboard, &refused);
        return typed(inQuotes(args[1]), why, refused);
    }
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
            // Shown in place of a field's keyboard, the picker writes nothing in the field: said, so
            // that a date left there is not taken for the field's.
            View* field = currentFirstResponder();
            const auto* traits = dynamic_cast<const TextInputTraits*>(field);
            if (!traits || traits->inputView().get() != picker)
                return {};
            const std::optional<std::string> buttons = inputAccessoryButtons(*field);
            if (!buttons)
                return {};
            return {true, false, inQuotes(args[1]) + " muestra " + args[2] + "; " + inQuotes(field->identifier())
                + " la toma al tocar el botón que la confirma en la barra de encima (" + *buttons + ")"};
        }
        return failure(inQuotes(args[1]) + " no es un calendario ni un selector de fecha");
    }
    return failure("orden desconocida " + inQuotes(command));
}

}
