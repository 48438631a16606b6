#pragma once
// A real HTTP server on 127.0.0.1 and a free port, for the server-access tests: routes can be
// added while it runs, and every request it receives is recorded.
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "network/NetworkConfiguration.h"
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

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer()
    {
        auto route = [this](const httplib::Request& request, httplib::Response& response) { dispatch(request, response); };
        server_.Get(".*", route);
        server_.Post(".*", route);
        server_.Delete(".*", route);
        // One request per connection, so stopping never waits for an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        startAcceptLoop(server_, thread_);
    }

    ~LoopbackServer()
    {
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void on(const std::string& method, const std::string& path, Handler handler)
    {
        std::lock_guard lock(mutex_);
        routes_[{method, path}] = std::move(handler);
    }

    // Answers with a status and a body (JSON unless told otherwise).
    void reply(const std::string& method, const std::string& path, int status, std::string body,
        std::string contentType = "application/json")
    {
        on(method, path, [status, body = std::move(body), contentType = std::move(contentType)](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, contentType.c_str());
        });
    }

    std::vector<RecordedRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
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
    bool waitForRequests(const std::string& path, std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] {
            return std::count_if(requests_.begin(), requests_.end(), [&](const RecordedRequest& r) { return r.path == path; }) >=
                static_cast<std::ptrdiff_t>(count);
        });
    }

private:
    void dispatch(const httplib::Request& request, httplib::Response& response)
    {
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            RecordedRequest recorded;
            recorded.method = request.method;
            recorded.path = request.path;
            const std::size_t question = request.target.find('?');
            recorded.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
            recorded.body = request.body;
            recorded.contentType = request.get_header_value("Content-Type");
            recorded.headers = request.headers;
            requests_.push_back(std::move(recorded));
            auto found = routes_.find({request.method, request.path});
            if (found != routes_.end())
                handler = found->second;
        }
        arrived_.notify_all();
        if (handler) {
            handler(request, response);
        } else {
            response.status = 404;
            response.set_content(R"({"msg":"Ruta desconocida"})", "application/json");
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::vector<RecordedRequest> requests_;
};

// A configuration whose every path is "/" followed by its key, on the given base address.
inline NetworkConfiguration configurationFor(const std::string& base, bool development = true)
{
    NetworkConfiguration configuration;
    auto& urls = configuration.urls;
    urls.IsDevelopment = development;
    urls.baseURLDev = development ? base : "http://127.0.0.1:9";
    urls.baseURLPro = development ? "http://127.0.0.1:9" : base;
    urls.firstTimeUserURL = "/firstTimeUserURL";
    urls.forgotPasswordURL = "/forgotPasswordURL";
    urls.loginURL = "/loginURL";
    urls.getCustomerDataFromPoldCodeURL = "/getCustomerDataFromPoldCodeURL";
    urls.appInformationURL = "/appInformationURL";
    urls.priceRecommendationURL = "/priceRecommendationURL";
    urls.searchMapsURL = "/searchMapsURL";
    urls.profileInformationURL = "/profileInformationURL";
    urls.sellingSheetOrderListURL = "/sellingSheetOrderListURL";
    urls.sellingSheetOrderSendURL = "/sellingSheetOrderSendURL";
    urls.sellingSheetOrderDeleteURL = "/sellingSheetOrderDeleteURL";
    urls.promotionOrderSendURL = "/promotionOrderSendURL";
    urls.saveOrderURL = "/saveOrderURL";
    urls.retrieveBrochureOrderListURL = "/retrieveBrochureOrderListURL";
    urls.retrieveBrochureOrderURL = "/retrieveBrochureOrderURL";
    urls.activationOrderURL = "/activationOrderURL";
    urls.activationUserQuota = "/activationUserQuota";
    urls.sendRawOrder = "/sendRawOrder";
    urls.createTextileOrder = "/createTextileOrder";
    urls.retrieveTextileOrder = "/retrieveTextileOrder";
    urls.deleteOrder = "/deleteOrder";
    urls.userInformation = "/userInformation";
    urls.menuMantelOnline = "/menuMantelOnline";
    urls.claimOrder = "/claimOrder";
    urls.demandBrandQr = "/demandBrandQr";
    return configuration;
}

}
