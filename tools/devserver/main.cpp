// devserver: the local server the application talks to in development and in end-to-end tests.
// `devserver --help` describes its options. The bound port is printed alone on the first line of
// standard output once it listens. Exit status: 0 when stopped by a signal or after --help, 1 when
// a file cannot be written or a record check fails, 2 for a wrong option, 3 when the port is taken,
// 4 when another server keeps its records in the --state file.
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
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

// The keys --fail takes, joined by commas, in lines of at most `width` columns after `indent`.
std::string failureKeyLines(const std::string& indent, std::size_t width)
{
    std::string text;
    std::string line;
    const std::vector<std::string> keys = DevServer::failureKeys();
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const std::string word = keys[index] + (index + 1 < keys.size() ? "," : "");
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
    return usageBeforeKeys + failureKeyLines(std::string(27, ' '), 100) + usageAfterKeys;
}

int usage(const std::string& reason)
{
    std::fprintf(stderr, "devserver: %s\n%s", reason.c_str(), usageText().c_str());
    return 2;
}

int check(const char* recordPath, const char* expectationsPath)
{
    const std::optional<std::string> record = foundation::readFile(recordPath);
    const std::optional<std::string> expectations = foundation::readFile(expectationsPath);
    if (!record || !expectations)
        return usage("no se pueden leer el registro o las expectativas");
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
        return argc == 4 ? check(argv[2], argv[3]) : usage("--check lleva REGISTRO y EXPECTATIVAS");
    int port = 8765;
    std::filesystem::path plist;
    std::filesystem::path data = foundation::Bundle::main().resourceDirectory().parent_path() / "tools" / "devserver" / "data";
    std::optional<std::filesystem::path> config = foundation::Bundle::main().pathForResource("NetworkConfiguration", "plist");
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
        if (option != "--port" && option != "--plist" && option != "--data" && option != "--config" && option != "--state"
            && option != "--record" && option != "--fail" && option != "--fixture" && option != "--token-lifetime")
            return usage("opción desconocida: " + option);
        if (index + 1 >= argc)
            return usage(option + " lleva un valor");
        const std::string value = argv[++index];
        if (option == "--port") {
            std::optional<int> chosen = number(value, 0, 65535);
            if (!chosen)
                return usage("--port lleva un puerto de 0 a 65535, no " + value);
            port = *chosen;
        } else if (option == "--plist") {
            plist = value;
        } else if (option == "--data") {
            data = value;
        } else if (option == "--config") {
            config = value;
        } else if (option == "--state") {
            options.stateFile = value;
        } else if (option == "--record") {
            options.recordFile = value;
        } else if (option == "--fail") {
            std::optional<DevServerFailure> failure = DevServerFailure::parse(value);
            if (!failure)
                return usage("--fail lleva CLAVE=RESPUESTA[xVECES], no " + value);
            failures.push_back(std::move(*failure));
            failuresInForce += (failuresInForce.empty() ? "--fail " : ", --fail ") + value;
        } else if (option == "--fixture") {
            const std::size_t equals = value.find('=');
            const std::string name = value.substr(0, equals);
            const std::string file = equals == std::string::npos ? std::string() : value.substr(equals + 1);
            // Both stay inside the data folder.
            if (!foundation::isSafePathComponent(name) || !foundation::isSafePathComponent(file))
                return usage("--fixture lleva NOMBRE=FICHERO, dos nombres de fichero de la carpeta de datos, no " + value);
            options.fixtureFiles[name] = file;
        } else if (option == "--token-lifetime") {
            std::optional<int> seconds = number(value, 0, 365 * 24 * 3600);
            if (!seconds)
                return usage("--token-lifetime lleva un número de segundos, no " + value);
            options.tokenLifetime = std::chrono::seconds(*seconds);
        }
    }
    if (!config)
        return usage("no hay NetworkConfiguration.plist de la que tomar las rutas (use --config)");
    NetworkConfigurationResult paths = loadNetworkConfiguration(*config);
    if (auto* reason = std::get_if<std::string>(&paths))
        return usage(*reason);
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
            std::string keys = failureKeyLines("  ", 100);
            keys.pop_back();
            return usage("--fail: ninguna ruta de la configuración se llama " + key + "\nLas CLAVEs de --fail son:\n" + keys);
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
