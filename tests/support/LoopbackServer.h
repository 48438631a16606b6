#pragma once
// A real HTTP server on 127.0.0.1 and a free port: routes come and go while it runs, and every
// request it receives is recorded.
#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/URL.h"
#include "support/HttpServer.h"

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;   // the raw query string, without '?'
    std::string body;
    std::string contentType;
    httplib::Headers headers;

    std::string header(const std::string& name) const
    {
        auto found = headers.find(name);
        return found == headers.end() ? std::string("<absent>") : found->second;
    }
};

// "a=1&b=x%20y" as decoded pairs, in order.
inline std::vector<std::pair<std::string, std::string>> decodeFields(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> fields;
    if (text.empty())
        return fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string field = text.substr(start, end - start);
        const std::size_t equals = field.find('=');
        const std::string name = field.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : field.substr(equals + 1);
        fields.emplace_back(foundation::percentDecode(name).value_or("<bad>"), foundation::percentDecode(value).value_or("<bad>"));
        start = end + 1;
    }
    return fields;
}

// A handler runs on the server's threads, so it may still run when the test that installed it has
// moved on. What it uses must outlive it: a handler is installed for as long as its Route lives,
// and the Route's end removes it and waits until no call of it runs. Declared where the handler
// is written, after everything it captures, the Route goes first.
class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

private:
    struct Installed {
        Handler handler;
        int running = 0;
    };
    using Key = std::pair<std::string, std::string>;

    // What the handlers' threads and the routes share; a route may outlive the server.
    struct Table {
        std::mutex mutex;
        std::condition_variable changed;
        // The latest installed of a method and path answers; at its end the one before it again.
        std::map<Key, std::vector<std::shared_ptr<Installed>>> routes;
        std::vector<RecordedRequest> requests;
    };

public:
    class [[nodiscard]] Route {
    public:
        Route() = default;
        Route(Route&& other) noexcept = default;
        Route& operator=(Route&& other) noexcept
        {
            if (this != &other) {
                remove();
                table_ = std::move(other.table_);
                key_ = std::move(other.key_);
                installed_ = std::move(other.installed_);
            }
            return *this;
        }
        ~Route() { remove(); }

    private:
        friend class LoopbackServer;
        Route(std::shared_ptr<Table> table, Key key, std::shared_ptr<Installed> installed)
            : table_(std::move(table)), key_(std::move(key)), installed_(std::move(installed))
        {
        }
        void remove()
        {
            if (!installed_)
                return;
            std::unique_lock lock(table_->mutex);
            std::erase(table_->routes[key_], installed_);
            // No bound: a handler that never ends is a hang the test's time-out names, where
            // going on would leave it running on what is about to die.
            table_->changed.wait(lock, [this] { return installed_->running == 0; });
            installed_.reset();
        }

        std::shared_ptr<Table> table_;
        Key key_;
        std::shared_ptr<Installed> installed_;
    };

    LoopbackServer()
    {
        auto route = [table = table_](const httplib::Request& request, httplib::Response& response) { dispatch(*table, request, response); };
        server_.Get(".*", route);
        server_.Post(".*", route);
        server_.Delete(".*", route);
        // One request per connection, so stopping never waits for an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::make_unique<ServingThread>(server_);
    }

    int port() const { return port_; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return baseURL() + path; }

    // `method` "*" takes every method the path gets no route of its own for.
    Route on(const std::string& method, const std::string& path, Handler handler)
    {
        auto installed = std::make_shared<Installed>(Installed { std::move(handler) });
        std::lock_guard lock(table_->mutex);
        table_->routes[{method, path}].push_back(installed);
        return Route(table_, {method, path}, installed);
    }

    // Answers with a status and a body (JSON unless told otherwise), for as long as the server
    // lives (the answer is the handler's own, so nothing of the test's goes with it).
    void reply(const std::string& method, const std::string& path, int status, std::string body,
        std::string contentType = "application/json")
    {
        auto installed = std::make_shared<Installed>(Installed { [status, body = std::move(body), contentType = std::move(contentType)](
                                                                     const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, contentType.c_str());
        } });
        std::lock_guard lock(table_->mutex);
        table_->routes[{method, path}].push_back(std::move(installed));
    }

    std::vector<RecordedRequest> requests() const
    {
        std::lock_guard lock(table_->mutex);
        return table_->requests;
    }

    std::vector<RecordedRequest> requestsTo(const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (auto& request : requests()) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }

    // Blocks the calling handler thread until `count` requests have arrived on the path (bounded).
    bool waitForRequests(const std::string& path, std::size_t count, dispatch::Duration timeout = dispatch::defaultWait())
    {
        std::unique_lock lock(table_->mutex);
        return table_->changed.wait_for(lock, timeout, [&] {
            return std::count_if(table_->requests.begin(), table_->requests.end(), [&](const RecordedRequest& r) { return r.path == path; })
                >= static_cast<std::ptrdiff_t>(count);
        });
    }

private:
    static void dispatch(Table& table, const httplib::Request& request, httplib::Response& response)
    {
        std::shared_ptr<Installed> installed;
        {
            std::lock_guard lock(table.mutex);
            RecordedRequest recorded;
            recorded.method = request.method;
            recorded.path = request.path;
            const std::size_t question = request.target.find('?');
            recorded.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
            recorded.body = request.body;
            recorded.contentType = request.get_header_value("Content-Type");
            recorded.headers = request.headers;
            table.requests.push_back(std::move(recorded));
            for (const Key& key : { Key { request.method, request.path }, Key { "*", request.path } }) {
                auto found = table.routes.find(key);
                if (found != table.routes.end() && !found->second.empty()) {
                    installed = found->second.back();
                    ++installed->running;
                    break;
                }
            }
        }
        table.changed.notify_all();
        if (!installed) {
            response.status = 404;
            response.set_content(R"({"msg":"Ruta desconocida"})", "application/json");
            return;
        }
        // Left however the handler ends: the server catches what it throws.
        struct Leave {
            Table& table;
            Installed& installed;
            ~Leave()
            {
                std::lock_guard lock(table.mutex);
                --installed.running;
                table.changed.notify_all();
            }
        } leave { table, *installed };
        installed->handler(request, response);
    }

    std::shared_ptr<Table> table_ = std::make_shared<Table>();
    httplib::Server server_;
    int port_ = 0;
    // Last: its end stops the server and waits for every handler.
    std::unique_ptr<ServingThread> serving_;
};

}
