// devserver: the local server the application talks to in development and in end-to-end tests.
//
//   devserver [--port N] [--plist OUT] [--data DIR] [--config PLIST] [--token-lifetime SECONDS] [--outdated]
//             [--record FILE] [--fail KEY=SPEC[xTIMES]]... [--fixture NAME=FILE]...
//   devserver --check RECORD EXPECTATIONS
//
// --record appends one JSON line a request to FILE. --fail answers the endpoint of the
// configuration key KEY with SPEC (a status code, badjson, errors[:FIELD] or delay:MS) for TIMES
// requests, or all of them. --check matches a record against expectations (see DevServer.h) and
// exits 1 with the reason when one is not met. --fixture answers with FILE of the data folder
// wherever the server would answer with its fixture NAME (e.g. catalogue.json=catalogue-large-ids.json).
// --port 0 takes a free port. The bound port is printed alone on the first line of standard
// output; --plist writes a NetworkConfiguration property list that points at this server.
// The demonstration users and their passwords come from DIR/users.json.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <thread>

#include "DevServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileIO.h"

namespace {

int usage(const char* reason)
{
    std::fprintf(stderr, "devserver: %s\nusage: devserver [--port N] [--plist OUT] [--data DIR] [--config PLIST] "
                         "[--token-lifetime SECONDS] [--outdated] [--record FILE] [--fail KEY=SPEC[xTIMES]]... "
                         "[--fixture NAME=FILE]...\n"
                         "       devserver --check RECORD EXPECTATIONS\n", reason);
    return 2;
}

int check(const char* recordPath, const char* expectationsPath)
{
    const std::optional<std::string> record = foundation::readFile(recordPath);
    const std::optional<std::string> expectations = foundation::readFile(expectationsPath);
    if (!record || !expectations)
        return usage("cannot read the record or the expectations");
    if (std::optional<std::string> why = DevServer::checkRecord(*record, *expectations)) {
        std::fprintf(stderr, "devserver: %s\n", why->c_str());
        return 1;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--check")
        return argc == 4 ? check(argv[2], argv[3]) : usage("--check takes RECORD and EXPECTATIONS");
    int port = 8765;
    std::filesystem::path plist;
    std::filesystem::path data = foundation::Bundle::main().resourceDirectory().parent_path() / "tools" / "devserver" / "data";
    std::optional<std::filesystem::path> config = foundation::Bundle::main().pathForResource("NetworkConfiguration", "plist");
    DevServerOptions options;

    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        if (option == "--outdated") {
            options.outdated = true;
        } else if (!hasValue) {
            return usage(("missing value or unknown option " + option).c_str());
        } else if (option == "--port") {
            port = std::atoi(argv[++index]);
        } else if (option == "--plist") {
            plist = argv[++index];
        } else if (option == "--data") {
            data = argv[++index];
        } else if (option == "--config") {
            config = argv[++index];
        } else if (option == "--record") {
            options.recordFile = argv[++index];
        } else if (option == "--fail") {
            std::optional<DevServerFailure> failure = DevServerFailure::parse(argv[++index]);
            if (!failure)
                return usage(("--fail takes KEY=SPEC[xTIMES], not " + std::string(argv[index])).c_str());
            options.failures.push_back(std::move(*failure));
        } else if (option == "--fixture") {
            const std::string replacement = argv[++index];
            const std::size_t equals = replacement.find('=');
            const std::string name = replacement.substr(0, equals);
            const std::string file = equals == std::string::npos ? std::string() : replacement.substr(equals + 1);
            // Both stay inside the data folder.
            if (!foundation::isSafePathComponent(name) || !foundation::isSafePathComponent(file))
                return usage(("--fixture takes NAME=FILE, two file names of the data folder, not " + replacement).c_str());
            options.fixtureFiles[name] = file;
        } else if (option == "--token-lifetime") {
            options.tokenLifetime = std::chrono::seconds(std::atoi(argv[++index]));
        } else {
            return usage(("unknown option " + option).c_str());
        }
    }
    if (!config)
        return usage("no NetworkConfiguration.plist to take the endpoint paths from (use --config)");
    NetworkConfigurationResult paths = loadNetworkConfiguration(*config);
    if (auto* reason = std::get_if<std::string>(&paths))
        return usage(reason->c_str());
    options.dataDirectory = data;

    // Stop cleanly on Ctrl-C or a polite kill: the signals are taken by one waiting thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    DevServer server(std::get<NetworkConfiguration>(std::move(paths)), options);
    const std::optional<int> bound = server.bind(port);
    if (!bound)
        return usage(("cannot listen on 127.0.0.1:" + std::to_string(port)).c_str());
    if (!plist.empty() && !foundation::writeFileAtomically(plist, server.propertyList())) {
        std::fprintf(stderr, "devserver: cannot write %s\n", plist.c_str());
        return 1;
    }
    std::printf("%d\n", *bound);
    std::fflush(stdout);
    std::fprintf(stderr, "devserver: listening on %s with data from %s\n", server.baseURL().c_str(), data.c_str());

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
