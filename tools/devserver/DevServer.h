#pragma once
// The local development server: speaks every endpoint of the configuration on 127.0.0.1 with the
// fixture data of its data folder, logs users in from its users file and checks the bearer token
// of every other request as the real server does.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "network/NetworkConfiguration.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}

struct DevServerOptions {
    std::filesystem::path dataDirectory;          // fixtures, users.json and cdn/
    std::chrono::seconds tokenLifetime{0};        // 0: tokens never expire
    bool outdated = false;                        // answer every request 505 with an update link
};

class DevServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };

    // `paths` gives the endpoint paths (its base addresses are ignored).
    DevServer(NetworkConfiguration paths, DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds 127.0.0.1 on the port (0: a free one); the bound port, or nothing.
    std::optional<int> bind(int port);
    // Serves until stop(); returns when stopped.
    void run();
    void stop();
    bool isRunning() const;

    std::string baseURL() const;
    // A NetworkConfiguration property list whose development server is this one.
    std::string propertyList() const;

private:
    Reply handle(const httplib::Request& request);
    Reply login(const httplib::Request& request);
    bool authorised(const httplib::Request& request);
    std::optional<std::string> fixture(const std::string& name, long long orderNumber = 0) const;
    Reply fixtureReply(const std::string& name, long long orderNumber = 0) const;
    Reply upload(const httplib::Request& request, const std::string& fixtureName);
    Reply staticFile(const std::string& relativePath) const;

    NetworkConfiguration paths_;
    DevServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;

    std::mutex mutex_;
    std::map<std::string, std::string> passwords_;   // login → password, from users.json
    struct Session {
        std::string login;
        std::chrono::steady_clock::time_point expires;
    };
    std::map<std::string, Session> tokens_;
    long long nextOrderNumber_ = 1000;
};
