#pragma once
// A temporary device folder, a loopback server that takes brochure orders, a server client of its
// own, and the order store, background task and sync manager built on them. Notifications are
// allowed and the clock is manual, so their one-second triggers pass at once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "network/AuthManager.h"
#include "orders/store/DeviceHome.h"
#include "network/LoopbackServer.h"
#include "network/NetworkManager.h"
#include "orders/store/BrochuresSyncTask.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/OrderDiskManager.h"
#include "orders/store/OrderSyncManager.h"
#include "orders/store/StoreTestDocument.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/net/Reachability.h"
#include "platform/services/ApplicationBackgroundTasks.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/UserNotificationCenter.h"
#include "support/TestSupport.h"

namespace testsupport {

inline constexpr const char* saveOrderPath = "/saveOrderURL";
inline constexpr const char* deleteOrderPath = "/deleteOrder";
inline constexpr const char* orderListPath = "/retrieveBrochureOrderListURL";

// The user's list holding one cloud draft of a beer menu: number, name and establishment.
inline std::string cloudDraftList(std::int64_t number, const std::string& name, const std::string& establishment = "")
{
    return R"({"resumen":{},"pedidos":[{"id":)" + std::to_string(number) + R"(,"fecha":"05-03-2024 10:15:00","can_demand_qr":false,)"
        + R"("tipo":"Carta de cervezas","tipoId":1,"pdv":")" + establishment + R"(","estado":"Nube","estadoId":12,)"
        + R"("name_archive_tablet":")" + name + R"(","token":"t"}],"pedidos_textil":[]})";
}
inline constexpr const char* accessToken = "token-de-ana";

// Orders the loopback server holds back until the test lets them through (bounded).
class ReplyGate {
public:
    void close(const std::string& fileName)
    {
        std::lock_guard lock(mutex_);
        closed_.insert(fileName);
    }
    void open(const std::string& fileName)
    {
        {
            std::lock_guard lock(mutex_);
            closed_.erase(fileName);
        }
        changed_.notify_all();
    }
    void waitWhileClosed(const std::string& fileName)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, dispatch::defaultWait(), [&] { return !closed_.contains(fileName); });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> closed_;
};

// The order a request posted; nothing when the body is not one.
inline std::optional<SaveBrochuresOrder> postedOrder(const std::string& body)
{
    auto decoded = makeJSONDecoder().decode<SaveBrochuresOrder>(body);
    return decoded ? std::optional<SaveBrochuresOrder>(std::move(decoded.value())) : std::nullopt;
}

// The stored name inside a posted order, or "" when it has none.
inline std::string postedFileName(const std::string& body)
{
    const auto order = postedOrder(body);
    return order && order->filename ? *order->filename : std::string();
}

class OrderSyncTest : public ::testing::Test {
protected:
    OrderSyncTest()
    {
        dispatch::setTimeSource(clock);
        keychain::setCurrent(keychainStore);
        notifications().resetForTesting();
        notifications().setAuthorizationStatus(services::AuthorizationStatus::authorized);
        scheduler().resetForTesting();
        scheduler().setNetworkCheck([] { return true; });
        services::ApplicationBackgroundTasks::shared().resetForTesting();

        // Logged in: uploads wait for a token.
        network.setAccessToken(accessToken, "ana@velko.test");
        AppSingleton::shared().actualSection = SectionIdentifier { SectionIdentifier::Brochure { BrochureType::beer } };
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());

        // The editor follows the numbers of its draft, and a save-and-sync takes the menu from it.
        BrochureIntermediateData::followNumbersOf(links);
        syncManager->setEditorOrder(
            []() -> std::optional<SaveBrochuresOrder> {
                const auto kind = brochure_draft_detail::currentKind();
                if (!kind)
                    return std::nullopt;
                return BrochureIntermediateData::shared()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, *kind);
            });

        // One request first: the server only stops cleanly once it is listening.
        httplib::Client(server.baseURL()).Get("/ready");

        // Each order gets the number given for its name, else 900; or the status it is told to fail
        // with (422 with "errors", as a logo too large).
        saveOrders = server.on("POST", saveOrderPath, [this](const httplib::Request& request, httplib::Response& response) {
            const std::string fileName = postedFileName(request.body);
            gate.waitWhileClosed(fileName);
            std::string reply;
            int status = 200;
            {
                std::lock_guard lock(repliesMutex);
                auto found = replies.find(fileName);
                reply = found != replies.end() ? found->second : R"({"order_id":900})";
                if (auto turn = statusesInTurn.find(fileName); turn != statusesInTurn.end() && !turn->second.empty()) {
                    status = turn->second.front();
                    turn->second.pop_front();
                } else if (auto failure = failing.find(fileName); failure != failing.end()) {
                    status = failure->second;
                }
                if (status == 422)
                    reply = R"({"msg":"Pedido no válido","errors":{"image_logo":["El logotipo supera el tamaño máximo permitido (1 MB)."]}})";
            }
            response.status = status;
            response.set_content(reply, "application/json");
        });
        server.reply("DELETE", deleteOrderPath, 200, R"({"msg":"Borrado"})");
    }

    ~OrderSyncTest() override
    {
        // No run is launched any more: one that retries a failing draft would go on for ever.
        scheduler().resetForTesting();
        for (const std::string& name : gatedNames)
            gate.open(name);
        net::setForcedOffline(false);
        dispatch::runUntilIdle();
        notifications().resetForTesting();
        scheduler().resetForTesting();
        services::ApplicationBackgroundTasks::shared().resetForTesting();
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        AppSingleton::shared().actualSection.reset();
        dispatch::resetForTesting();
        keychain::setCurrent(nullptr);
    }

    static services::UserNotificationCenter& notifications() { return services::UserNotificationCenter::current(); }
    static services::BackgroundTaskScheduler& scheduler() { return services::BackgroundTaskScheduler::shared(); }

    void replyWith(const std::string& fileName, const std::string& body)
    {
        std::lock_guard lock(repliesMutex);
        replies[fileName] = body;
    }
    // 500; 422 with "errors" (a refusal, as of a logo too large); 504 (no answer came from behind
    // the gateway).
    void failFor(const std::string& fileName, int status = 500)
    {
        std::lock_guard lock(repliesMutex);
        failing[fileName] = status;
    }
    void stopFailing()
    {
        std::lock_guard lock(repliesMutex);
        failing.clear();
    }
    // The statuses of the next uploads of the draft, one each, before what failFor says.
    void answerInTurn(const std::string& fileName, std::deque<int> statuses)
    {
        std::lock_guard lock(repliesMutex);
        statusesInTurn[fileName] = std::move(statuses);
    }
    void holdReply(const std::string& fileName)
    {
        gatedNames.insert(fileName);
        gate.close(fileName);
    }

    static SaveBrochuresOrder draftDocument(const std::string& fileName, std::optional<std::int64_t> orderIdentifier = std::nullopt)
    {
        SaveBrochuresOrder order;
        order.save = NetworkManager::OrderRequestType::saveCloud;
        order.filename = fileName;
        order.orderIdentifier = orderIdentifier;
        return order;
    }

    // Stores a draft in the drafts folder as the send screen does; with a number, as one whose
    // upload the server has taken since.
    void storeDraft(const std::string& fileName, std::optional<std::int64_t> orderIdentifier = std::nullopt)
    {
        using Folder = OrderDiskManager::DirectoryName;
        ASSERT_TRUE(store.saveNew(fileName, draftDocument(fileName), Folder::draft));
        if (orderIdentifier) {
            ASSERT_TRUE(numberStoredDocument<SaveBrochuresOrder>(store, fileName + ".vdo", Folder::draft, *orderIdentifier, "ana@velko.test"));
            // Numbered as a reply numbers it, the links read it as such: whose its cloud draft is.
            links.state({ DraftKind::brochure, fileName + ".vdo" });
        }
    }

    std::optional<std::int64_t> storedNumber(const std::string& fileName, OrderDiskManager::DirectoryName folder =
                                                                            OrderDiskManager::DirectoryName::draft)
    {
        auto order = store.load<SaveBrochuresOrder>(fileName + ".vdo", folder);
        return order ? order->orderIdentifier : std::nullopt;
    }

    std::vector<std::string> postedNames() const
    {
        std::vector<std::string> names;
        for (const RecordedRequest& request : server.requestsTo(saveOrderPath))
            names.push_back(postedFileName(request.body));
        return names;
    }

    std::vector<std::string> shownTitles() const
    {
        std::vector<std::string> titles;
        for (const services::DeliveredNotification& shown : notifications().deliveredNotifications())
            titles.push_back(shown.request.content.title);
        return titles;
    }

    // Before the route of the orders, whose handler uses them.
    ReplyGate gate;
    std::set<std::string> gatedNames;
    std::mutex repliesMutex;
    std::map<std::string, std::string> replies;
    std::map<std::string, int> failing;
    std::map<std::string, std::deque<int>> statusesInTurn;
    std::shared_ptr<dispatch::ManualClock> clock = std::make_shared<dispatch::ManualClock>();
    DeviceHome home;   // chosen before the store makes its tree there
    std::shared_ptr<keychain::InMemoryKeychain> keychainStore = std::make_shared<keychain::InMemoryKeychain>();
    LoopbackServer server;
    LoopbackServer::Route saveOrders;
    NetworkConfiguration configuration = configurationFor(server.baseURL());
    AuthManager auth { [this] { return configuration.activeBaseURL(); } };
    NetworkManager network { configuration, auth };
    OrderDiskManager store;
    DraftCloudLinks links { network, store };
    BrochuresSyncTask syncTask { network, links };
    std::shared_ptr<OrderSyncManager> syncManager = std::make_shared<OrderSyncManager>(network, syncTask, links);

};

}
