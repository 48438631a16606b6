#include "platform/ui/Console.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/TerminalText.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ConsoleInput.h"
#include "platform/ui/ConsoleLine.h"
#include "platform/ui/ConsoleScene.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace ui {

using namespace console;

namespace {

constexpr auto idleTimeout = std::chrono::seconds(10);
constexpr auto endWaitBound = std::chrono::minutes(30);

bool sameFile(int first, int second)
{
    struct stat one {};
    struct stat other {};
    return ::fstat(first, &one) == 0 && ::fstat(second, &other) == 0 && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Where what decides the person's wait is written. A Ctrl-C reaches the whole job: the reader of a
// piped output (velko | tee log) ends with it, and what is written to the pipe then is lost unread.
std::ostream& toThePerson(int endingSignal)
{
    return endingSignal == SIGINT && ::isatty(STDOUT_FILENO) != 1 && ::isatty(STDERR_FILENO) == 1 ? std::cerr : std::cout;
}

// The end of a session from a terminal or a pipe (quit, the end of the input, a signal): as a
// phone goes to the background before it is closed, so that the editors keep what was typed; then
// the requests on their way get their answers, or their time-out, unless the person will not wait,
// and the notifications due meanwhile are shown, as the phone shows them after the application
// has gone. What is typed meanwhile is shown and left unrun. Answers the signal that ended it, or 0.
int endInteractive(ConsoleInput& input, const std::function<void()>& announceNewAlert)
{
    input.beginEnding();
    Application::shared().enterBackground();
    const auto tell = [&] {
        input.takeTypedKeys();
        announceNewAlert();
        return false;
    };
    bool toldWaiting = false;
    // Each request ends by its own time-out; the bound only keeps a stuck one from holding the end.
    const auto deadline = std::chrono::steady_clock::now() + endWaitBound;
    const auto left = [&] {
        return std::max(dispatch::Duration::zero(),
            std::chrono::duration_cast<dispatch::Duration>(deadline - std::chrono::steady_clock::now()));
    };
    // An answer may bring a notification, and a notification's answer more work: until neither is left.
    for (;;) {
        dispatch::runUntilIdleUnless(tell, idleTimeout, false);
        if (left() == dispatch::Duration::zero())
            break;
        if (dispatch::hasExternalWork()) {
            if (!std::exchange(toldWaiting, true))
                toThePerson(input.endingSignal()) << "Esperando a que termine lo que va camino del servidor (Ctrl-C para salir ya; si sale, lo que "
                             "se guardaba en la nube se buscará en sus pedidos al abrir la aplicación, antes de enviarlo de "
                             "nuevo, y un envío sin respuesta se le preguntará)"
                          << std::endl;
            dispatch::runUntilIdleUnless(tell, left(), true);
        } else if (dispatch::hasWorkDueBeforeEnd()) {
            dispatch::runUntil([&] { return tell() || !dispatch::hasWorkDueBeforeEnd() || dispatch::hasExternalWork(); }, left());
        } else {
            break;
        }
    }
    Application::shared().terminate();
    dispatch::runUntilIdleUnless(tell, idleTimeout, false);
    input.dropWhatIsLeft();
    std::cout << std::flush;
    return input.endingSignal();
}

}

ConsoleDriver::Result ConsoleDriver::execute(const std::string& rawLine)
{
    auto result = carryOut(rawLine);
    if (!result.quit)
        dispatch::runUntilIdle(idleTimeout);
    return result;
}

ConsoleDriver::Result ConsoleDriver::carryOut(const std::string& rawLine)
{
    auto text = trim(rawLine);
    if (text.empty() || text.front() == '#')
        return {};
    return run(words(text), text);
}

bool ConsoleDriver::takeAlert()
{
    AlertController* alert = currentScene().alert;
    if (!alert) {
        printedAlert_ = nullptr;
        printedAlertOwner_.reset();
        return false;
    }
    std::weak_ptr<ViewController> owner = alert->weak_from_this();
    // The same address may be a new alert once the old one is gone.
    const bool same = alert == printedAlert_ && !owner.owner_before(printedAlertOwner_) && !printedAlertOwner_.owner_before(owner);
    printedAlert_ = alert;
    printedAlertOwner_ = std::move(owner);
    return !same;
}

std::string ConsoleDriver::newAlert()
{
    return takeAlert() ? showAlert() : std::string();
}

std::string ConsoleDriver::transcript(const std::string& rawLine) const
{
    auto text = trim(rawLine);
    auto args = words(text);
    if (args.empty())
        return text;
    // The address is all that follows the command, as far as the line goes.
    if (args.front() == "open-url" && args.size() >= 2)
        return args.front() + " " + hideTokens(trim(text.substr(text.find_first_of(" \t"))));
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
        listEntry(out, std::string(option.name) + (*option.value ? " " : "") + option.value, option.meaning, 22, 100);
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
            // A value never starts with "--": what follows is the next option, and this one has none.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--"))
                return refuse(argument + " necesita un valor");
            // An empty value is no value: it would be taken as the option left out.
            if (*argv[i + 1] == '\0')
                return refuse("el valor de " + argument + " está vacío");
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
        // A folder opens as a stream that reads nothing: it would run no command and pass. A named
        // pipe would keep it waiting for a writer, and a device is no script either.
        std::error_code error;
        if (struct stat status { }; ::stat(options.scriptPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            error = std::make_error_code(S_ISDIR(status.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
        else if (script.open(options.scriptPath); !script)
            error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
        if (error) {
            std::cerr << "velko: no se puede leer el guion " << options.scriptPath << ": "
                      << (error == std::errc::is_a_directory ? "es una carpeta" : foundation::readFailureCause(error)) << '\n';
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
    Application::shared().setOpenURLReport([](std::string line, const std::string& address) {
        if (const std::size_t at = line.find(address); at != std::string::npos && !address.empty())
            line.replace(at, address.size(), hideTokens(address));
        std::cout << line << '\n' << std::flush;
    });
    auto delegate = makeDelegate ? makeDelegate(options) : nullptr;
    if (!delegate) {
        std::cerr << "velko: no hay aplicación que lanzar\n";
        return 2;
    }
    // Taken before anything can be typed: a terminal edits its lines from the first key on.
    std::optional<ConsoleInput> input;
    if (!scripted)
        input.emplace(STDIN_FILENO, TerminalEnvironment::read());
    Application::shared().launch(delegate);
    dispatch::runUntilIdle(idleTimeout);

    // What is not typed at a terminal is echoed, so that a transcript reads in order.
    const bool echo = scripted || !isatty(STDIN_FILENO);
    const bool errorsReachTheTranscript = sameFile(STDOUT_FILENO, STDERR_FILENO);
    ConsoleDriver driver;
    std::cout << driver.show();
    // The alert shown with the screen is told; from then on each that opens.
    driver.newAlert();
    if (!scripted)
        std::cout << "velko: escribe una orden (help o ? las muestra todas; quit cierra)\n";
    std::cout << std::flush;
    const auto announceNewAlert = [&] {
        if (const std::string alert = driver.newAlert(); !alert.empty())
            std::cout << alert << std::flush;
    };
    if (input)
        ConsoleDriver::beforeEndingAtOnce = [&] { input->endAtOnce(); };
    if (input && input->edits()) {
        input->setCompletion([&](const std::string& lineBeforeCursor) { return driver.completions(lineBeforeCursor); });
        ConsoleDriver::outputWidth = [] { return foundation::terminalWidth(STDOUT_FILENO); };
    }
    // Carries out one line of input; the exit status when it ends the run.
    int lineNumber = 0;
    const auto carryOut = [&](const std::string& line) -> std::optional<int> {
        ++lineNumber;
        // Some editors start a UTF-8 file with a byte-order mark, which is no part of its first command.
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        auto command = trim(lineNumber == 1 && line.starts_with(byteOrderMark) ? line.substr(byteOrderMark.size()) : line);
        if (command.empty() || command.front() == '#')
            return std::nullopt;
        const std::string shown = driver.transcript(command);
        if (echo)
            std::cout << "> " << shown << std::endl;
        ConsoleDriver::Result result;
        const std::uint64_t workBefore = dispatch::externalWorkBegun();
        if (scripted) {
            result = driver.execute(command);
        } else {
            // While it runs (a wait above all), keys typed show, and an alert shows when it opens.
            ConsoleDriver::whileWaiting = [&] {
                input->takeTypedKeys();
                announceNewAlert();
                return input->endingSignal() != 0;
            };
            result = driver.carryOut(command);
            // At a terminal a command holds the console only for its own work: what it waits for
            // from the server is told when it comes, while the person goes on. A program at the
            // other end of a pipe gets the time a script gets, so that its next line finds the
            // command's effect.
            if (!result.quit)
                dispatch::runUntilIdleUnless(ConsoleDriver::whileWaiting, idleTimeout, !input->edits());
            ConsoleDriver::whileWaiting = nullptr;
        }
        if (!result.output.empty() && result.ok)
            std::cout << result.output << (result.output.back() == '\n' ? "" : "\n");
        // An alert the command opened is told once, unless it printed it already (show). A script
        // shows only what it asks for, so that its runs read alike.
        if (!scripted)
            std::cout << driver.newAlert();
        // At a terminal the prompt comes back while what the command sent is still on its way to
        // the server: said once, as the phone shows its spinner meanwhile.
        if (!echo && !result.quit && dispatch::externalWorkBegun() != workBefore && dispatch::hasExternalWork())
            std::cout << "Esperando al servidor…\n";
        std::cout << std::flush;
        if (!result.ok) {
            const std::string report = scripted
                ? options.scriptPath + ":" + std::to_string(lineNumber) + ": " + shown + ": " + result.output
                : "error: " + result.output;
            // A transcript reads in order: the error stands in it under its command, and goes to
            // standard error as well, unless that is the same file.
            if (echo && !errorsReachTheTranscript)
                std::cout << report << '\n' << std::flush;
            std::cerr << report << '\n';
            if (scripted)
                return 1;
        }
        if (result.quit)
            return 0;
        return std::nullopt;
    };

    if (scripted) {
        // A script runs the application during its commands only, so that each run goes the same way.
        for (std::string line; std::getline(script, line);) {
            if (const auto status = carryOut(line)) {
                Application::shared().terminate();
                return *status;
            }
        }
        Application::shared().terminate();
        dispatch::runUntilIdle(idleTimeout);
        return 0;
    }
    // Between commands the application goes on: replies, due tasks and notifications come as
    // they come, and an alert that opens meanwhile is shown, since nobody asked for it.
    while (const auto line = input->nextLine(announceNewAlert)) {
        if (const auto status = carryOut(*line); status && *status == 0)
            break;
    }
    const int signal = endInteractive(*input, announceNewAlert);
    ConsoleDriver::outputWidth = nullptr;
    ConsoleDriver::beforeEndingAtOnce = nullptr;
    // The terminal as it was and the signals' own actions back: a signal ends the process as it
    // would have, once its end is done.
    input.reset();
    if (signal != 0)
        ::raise(signal);
    return 0;
}

}
