// devserver: the local server the application talks to in development and in end-to-end tests.
// `devserver --help` describes its options. The bound port is printed alone on the first line of
// standard output once it listens. Exit status: 0 when stopped by a signal or after --help, 1 when
// a file cannot be written or a record check fails, 2 for a wrong option, 3 when the port is taken,
// 4 when another server keeps its records in the --state file.
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "DevServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileIO.h"

namespace {

constexpr const char* usageBeforeKeys =
    "uso: devserver [OPCIÓN]...\n"
    "     devserver --check REGISTRO EXPECTATIVAS\n"
    "\n"
    "El servidor local: responde en 127.0.0.1 a cada ruta de la configuración de red con los datos\n"
    "de ejemplo de su carpeta de datos, y guarda lo que la aplicación le envía.\n"
    "\n"
    "  --port N                 el puerto (0: uno libre; 8765 si se omite)\n"
    "  --plist FICHERO          escribe una NetworkConfiguration.plist que apunta a este servidor\n"
    "  --data CARPETA           la carpeta de datos (users.json, las respuestas, cdn/)\n"
    "  --config PLIST           la configuración de red de la que toma las rutas\n"
    "  --state FICHERO          guarda sus registros (pedidos, borradores, reclamaciones, hojas de\n"
    "                           venta, cupos) en FICHERO tras cada cambio y los lee al arrancar; sin\n"
    "                           esta opción empieza cada vez con los datos de ejemplo\n"
    "  --token-lifetime SEG     los tokens de sesión caducan a los SEG segundos (0: nunca)\n"
    "  --outdated               responde a todo 505, como a una versión retirada\n"
    "  --case-blind-logins      toma el inicio de sesión de un usuario escrito con otras mayúsculas\n"
    "                           (Demo@velko.test) como el de ese usuario, como un servidor cuyos\n"
    "                           inicios de sesión por correo no distinguen mayúsculas\n"
    "  --record FICHERO         añade a FICHERO una línea JSON por petición recibida\n"
    "  --fail CLAVE=RESPUESTA[xVECES]\n"
    "                           responde a la ruta de la CLAVE de la configuración (saveOrderURL,\n"
    "                           loginURL, ...) con RESPUESTA: un estado HTTP (500), badjson,\n"
    "                           errors[:CAMPO], delay:MS (espera MS milisegundos y responde como\n"
    "                           siempre), late:MS (hace lo pedido al momento, y su respuesta\n"
    "                           espera MS milisegundos), without:MIEMBRO o null:MIEMBRO (la\n"
    "                           respuesta de siempre sin ese miembro de su objeto, o con él null);\n"
    "                           VECES veces (de 1 a 999999), o todas si se omite. Se puede repetir.\n"
    "                           Las CLAVEs:\n";

constexpr const char* usageAfterKeys =
    "  --fixture NOMBRE=FICHERO responde con FICHERO de la carpeta de datos donde respondería con\n"
    "                           NOMBRE (catalogue.json=catalogue-large-ids.json). Se puede repetir\n"
    "  --check REGISTRO EXPECTATIVAS\n"
    "                           comprueba un registro de --record contra expectativas, una por\n"
    "                           línea; sale con 1 y el motivo si una no se cumple:\n"
    "                           PATRÓN (un objeto JSON) la cumple una petición posterior a la que\n"
    "                           cumplió la línea anterior; N PATRÓN, exactamente N peticiones de\n"
    "                           todo el registro. Una petición cumple el patrón si tiene cada\n"
    "                           miembro que nombra, con su valor: los objetos, miembro a miembro;\n"
    "                           las listas, elemento a elemento y de la misma longitud; \"*\" vale\n"
    "                           por cualquier valor. Los miembros del registro: method, path,\n"
    "                           endpoint (la CLAVE), params (contraseñas y tokens como \"***\"),\n"
    "                           user (de quién era la sesión), json o body, y status\n"
    "  --help                   muestra esta ayuda\n";

// The words joined by commas, in lines of at most `width` columns after `indent`.
std::string wrappedList(const std::vector<std::string>& words, const std::string& indent, std::size_t width)
{
    std::string text;
    std::string line;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string word = words[index] + (index + 1 < words.size() ? "," : "");
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
            text += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text + indent + line + "\n";
}

std::string usageText()
{
    return usageBeforeKeys + wrappedList(DevServer::failureKeys(), std::string(27, ' '), 100) + usageAfterKeys;
}

// The options and what each takes (nullptr: nothing), for the refusals.
struct OptionName {
    const char* name;
    const char* value;
};
constexpr OptionName optionNames[] = {
    {"--port", "N"},
    {"--plist", "FICHERO"},
    {"--data", "CARPETA"},
    {"--config", "PLIST"},
    {"--state", "FICHERO"},
    {"--token-lifetime", "SEG"},
    {"--outdated", nullptr},
    {"--case-blind-logins", nullptr},
    {"--record", "FICHERO"},
    {"--fail", "CLAVE=RESPUESTA[xVECES]"},
    {"--fixture", "NOMBRE=FICHERO"},
    {"--check", "REGISTRO EXPECTATIVAS"},
    {"--help", nullptr},
};

const OptionName* findOption(const std::string& name)
{
    for (const OptionName& option : optionNames)
        if (name == option.name)
            return &option;
    return nullptr;
}

// A refusal: why, on its first line, then what helps put it right (lines that each end in a line
// break), then where the whole usage is; never the whole usage, which would bury the reason.
int refuse(const std::string& reason, const std::string& help = {})
{
    std::fprintf(stderr, "devserver: %s\n%s(devserver --help describe cada opción)\n", reason.c_str(), help.c_str());
    return 2;
}

std::string failureKeysHelp()
{
    return "Las CLAVEs de --fail son:\n" + wrappedList(DevServer::failureKeys(), "  ", 100);
}

constexpr const char* failureAnswersHelp =
    "RESPUESTA: un estado HTTP (de 100 a 599), badjson, errors o errors:CAMPO, delay:MS, late:MS,\n"
    "without:MIEMBRO o null:MIEMBRO; xVECES, de 1 a 999999 (sin él, todas las veces)\n";

std::string optionsHelp()
{
    std::vector<std::string> options;
    for (const OptionName& option : optionNames)
        options.push_back(std::string(option.name) + (option.value ? std::string(" ") + option.value : ""));
    return "Las opciones:\n" + wrappedList(options, "  ", 100);
}

int check(const char* recordPath, const char* expectationsPath)
{
    const std::optional<std::string> record = foundation::readFile(recordPath);
    const std::optional<std::string> expectations = foundation::readFile(expectationsPath);
    if (!record || !expectations)
        return refuse("no se pueden leer el registro o las expectativas");
    if (std::optional<std::string> why = DevServer::checkRecord(*record, *expectations)) {
        std::fprintf(stderr, "devserver: %s\n", why->c_str());
        return 1;
    }
    return 0;
}

// A whole number in [minimum, maximum], nothing else.
std::optional<int> number(const std::string& text, int minimum, int maximum)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

}

int main(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--help" || option == "-h") {
            std::fputs(usageText().c_str(), stdout);
            return 0;
        }
    }
    if (argc > 1 && std::string(argv[1]) == "--check")
        return argc == 4 ? check(argv[2], argv[3]) : refuse("--check lleva REGISTRO y EXPECTATIVAS");
    int port = 8765;
    std::filesystem::path plist;
    std::filesystem::path data = foundation::Bundle::main().resourceDirectory().parent_path() / "tools" / "devserver" / "data";
    std::optional<std::filesystem::path> config = foundation::Bundle::main().pathForResource("NetworkConfiguration", "plist");
    bool dataGiven = false;
    DevServerOptions options;
    std::vector<DevServerFailure> failures;
    std::string failuresInForce;   // as given, to tell at the start

    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--outdated") {
            options.outdated = true;
            continue;
        }
        if (option == "--case-blind-logins") {
            options.caseBlindLogins = true;
            continue;
        }
        if (option == "--check")
            return refuse("--check va sola: devserver --check REGISTRO EXPECTATIVAS");
        const OptionName* known = findOption(option);
        if (!known || !known->value)
            return refuse("opción desconocida: " + option, optionsHelp());
        // A value never starts with "--": what follows is the next option, and this one has none
        // (`--fail --port 8765` is a --fail without its value, not one whose value is "--port").
        if (index + 1 >= argc || std::string_view(argv[index + 1]).starts_with("--"))
            return refuse(option + " lleva un valor, " + known->value + ", y se dio sin él");
        const std::string value = argv[++index];
        if (option == "--port") {
            std::optional<int> chosen = number(value, 0, 65535);
            if (!chosen)
                return refuse("--port lleva un puerto de 0 a 65535, no " + value);
            port = *chosen;
        } else if (option == "--plist") {
            plist = value;
        } else if (option == "--data") {
            data = value;
            dataGiven = true;
        } else if (option == "--config") {
            config = value;
        } else if (option == "--state") {
            options.stateFile = value;
        } else if (option == "--record") {
            options.recordFile = value;
        } else if (option == "--fail") {
            std::optional<DevServerFailure> failure = DevServerFailure::parse(value);
            if (!failure)
                return refuse("--fail lleva CLAVE=RESPUESTA[xVECES], no " + value, failureAnswersHelp);
            failures.push_back(std::move(*failure));
            failuresInForce += (failuresInForce.empty() ? "--fail " : ", --fail ") + value;
        } else if (option == "--fixture") {
            const std::size_t equals = value.find('=');
            const std::string name = value.substr(0, equals);
            const std::string file = equals == std::string::npos ? std::string() : value.substr(equals + 1);
            // Both stay inside the data folder.
            if (!foundation::isSafePathComponent(name) || !foundation::isSafePathComponent(file))
                return refuse("--fixture lleva NOMBRE=FICHERO, dos nombres de fichero de la carpeta de datos, no " + value);
            options.fixtureFiles[name] = file;
        } else if (option == "--token-lifetime") {
            std::optional<int> seconds = number(value, 0, 365 * 24 * 3600);
            if (!seconds)
                return refuse("--token-lifetime lleva un número de segundos, no " + value);
            options.tokenLifetime = std::chrono::seconds(*seconds);
        }
    }
    if (!config)
        return refuse("no hay NetworkConfiguration.plist de la que tomar las rutas (use --config)");
    NetworkConfigurationResult paths = loadNetworkConfiguration(*config);
    if (auto* failure = std::get_if<foundation::Problem>(&paths))
        return refuse("no se puede usar la configuración de red " + config->string() + ": " + failure->cause);
    // Without its data the server would answer every request with an error: it does not start.
    struct stat status { };
    if (const bool found = ::stat(data.c_str(), &status) == 0; !found || !S_ISDIR(status.st_mode)) {
        const std::string cause = found ? "no es una carpeta" : foundation::readFailureCause(std::error_code(errno, std::generic_category()));
        if (dataGiven)
            return refuse("--data lleva una carpeta que exista, no " + data.string() + " (" + cause + ")");
        return refuse("no está la carpeta de datos " + data.string() + " (" + cause + "); --data elige otra");
    }
    options.dataDirectory = data;

    // Stop cleanly on Ctrl-C or a polite kill: the signals are taken by one waiting thread. A
    // Ctrl-C ignored from the start (the server started in the background of scripts/run, which
    // stops it once the application has ended) stays ignored: a blocked signal would reach the
    // waiting thread all the same.
    sigset_t signals;
    sigemptyset(&signals);
    struct sigaction interrupt {};
    if (::sigaction(SIGINT, nullptr, &interrupt) != 0 || interrupt.sa_handler != SIG_IGN)
        sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    DevServer server(std::get<NetworkConfiguration>(std::move(paths)), options);
    for (DevServerFailure& failure : failures) {
        const std::string key = failure.endpoint;
        if (!server.addFailure(std::move(failure))) {
            return refuse("--fail: ninguna ruta de la configuración se llama " + key, failureKeysHelp());
        }
    }
    const std::optional<int> bound = server.bind(port);
    if (!bound) {
        std::fprintf(stderr, "devserver: no se puede escuchar en 127.0.0.1:%d (¿otro programa usa el puerto?)\n", port);
        return 3;
    }
    if (std::optional<std::string> why = server.openState()) {
        std::fprintf(stderr, "devserver: %s\n", why->c_str());
        return server.stateHeldByAnother() ? 4 : 1;
    }
    if (!plist.empty()) {
        if (const foundation::WriteResult written = foundation::writeFileAtomically(plist, server.propertyList()); !written) {
            const std::string folder = "la carpeta " + (plist.has_parent_path() ? plist.parent_path() : std::filesystem::path(".")).string();
            std::fprintf(stderr, "devserver: no se puede escribir %s: %s\n", plist.c_str(), foundation::writeFailureCause(written.error, folder).c_str());
            return 1;
        }
    }
    // Before the port, so that whoever waits for the port finds it in the log.
    if (!failuresInForce.empty())
        std::fprintf(stderr, "devserver: respuestas forzadas en vigor: %s\n", failuresInForce.c_str());
    std::printf("%d\n", *bound);
    std::fflush(stdout);
    std::string listening = "devserver: escucha en " + server.baseURL() + " con los datos de " + data.string();
    if (!options.stateFile.empty())
        listening += " y sus registros en " + options.stateFile.string();
    std::fprintf(stderr, "%s\n", listening.c_str());

    std::atomic<bool> stopping = false;
    std::thread waiter([&server, &stopping, signals] {
        int received = 0;
        sigwait(&signals, &received);
        stopping = true;
        server.stop();
    });
    server.run();
    // run() also returns when listening fails; then wake the waiter so it can be joined.
    if (!stopping)
        pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
