// A drink menu waiting in the outbox, sent to print from «Pedidos» as a person does: from the tap on
// its «Enviar» to the success shown, against a loopback server that answers at once. The device
// holds 0, 550 or 5,000 other stored drafts and a record of 1,000 placed orders. A send reads the
// stored files again for the list and for the copies of the order its success settles: the time a
// send with N files takes more than one without, over N, is what each stored file costs it.
#include "DraftsFolder.h"
#include "app/AppSingleton.h"
#include "network/AuthManager.h"
#include "network/LoopbackServer.h"
#include "network/NetworkManager.h"
#include "ordermanagement/AllOrdersManagementViewController.h"
#include "ordermanagement/OrdersManagementScenes.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Console.h"
#include "platform/ui/ViewController.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using Folder = OrderDiskManager::DirectoryName;

constexpr int placedOrders = 1'000;
constexpr const char* savedReply = R"({"url_pdf":"http://127.0.0.1:9/1.pdf","url_order":"http://127.0.0.1:9/1","order_id":1})";
constexpr const char* emptyList = R"({"resumen":{"total":"0","sin_confirmar":"0","sin_completar":"0"},"pedidos":[],"pedidos_textil":[]})";

// The record of sends of a device that placed 1,000 orders, made once through the record itself and
// copied into every device.
const fs::path& placedRecord()
{
    static const fs::path record = [] {
        const fs::path home = makeBenchFolder();
        foundation::setDeviceHome(home);
        OrderSendStates& states = OrderSendStates::shared();
        const json::Date time{2026, 12, 13, 10, 15, 0};
        for (int number = 0; number < placedOrders; ++number) {
            const OrderKey key = makeOrderKey();
            const SendId id = makeSendId();
            const OrderDigest holding = orderDigestOf(sampleOrder(-1 - number));
            if (states.beginSend(key, id, time, holding, OrderedBar{std::to_string(200000 + number), "Bar"})
                || states.settleSend(key, id, time, SendEnd::placed))
                throw std::runtime_error("the record of sends refused a send");
            states.successShown(key, id, OrderContent<SaveBrochuresOrder>::digestForm, {holding});
        }
        return home / "Documents" / "orderSendStates";
    }();
    return record;
}

// A device with `count` stored drafts and the record of placed orders.
const DraftsFolder& device(int count)
{
    return draftsFolder(count, [](const DraftsFolder& folder) {
        const fs::path record = placedRecord();
        folder.use();
        fs::copy_file(record, fs::path(foundation::documentsDirectory()) / "orderSendStates");
    });
}

void BM_SendFromOrders(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    device(count).use();
    keychain::setCurrent(std::make_shared<keychain::InMemoryKeychain>());
    net::setForcedOffline(false);
    AppSingleton::shared().applicationInformation = ApplicationInformation{};
    testsupport::LoopbackServer server;
    server.reply("POST", "/saveOrderURL", 200, savedReply);
    server.reply("POST", "/retrieveBrochureOrderListURL", 200, emptyList);
    const NetworkConfiguration configuration = testsupport::configurationFor(server.baseURL());
    AuthManager auth{[&] { return configuration.activeBaseURL(); }};
    NetworkManager manager{configuration, auth};
    OrderDiskManager store;
    DraftCloudLinks links(manager, store);
    registerOrdersManagementScenes(manager, links, [] {});
    ui::ConsoleDriver console;

    // Each send places an order of its own, in every run of the benchmark.
    static int sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SaveBrochuresOrder waiting = sampleOrder(1'000'000 + sent++);
        waiting.save = NetworkManager::OrderRequestType::sendToPrint;
        setOrderIdentity(waiting, OrderIdentity{});
        if (!store.saveNew("Sin enviar", waiting, Folder::outbox)) {
            state.SkipWithError("the waiting menu could not be stored");
            break;
        }
        auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        auto screen = ui::Storyboard(AllOrdersManagementViewController::storyboardName)
                          .instantiate<AllOrdersManagementViewController>(AllOrdersManagementViewController::storyboardIdentifier);
        navigation->pushViewController(screen, false);
        dispatch::runUntilIdle();
        // The newest file is the first row.
        if (screen->draftsOrderList.empty() || screen->draftsOrderList.front().filename != "Sin enviar.vdo") {
            state.SkipWithError("the waiting menu is not the first row");
            break;
        }
        ui::AlertController::clearHistory();
        state.ResumeTiming();

        const auto tapped = console.execute("tap sendButton@0.0");

        state.PauseTiming();
        const auto& alerts = ui::AlertController::history();
        if (!tapped.ok || alerts.empty() || !alerts.back().starts_with("Éxito | Pedido realizado correctamente.")) {
            state.SkipWithError(("the send did not succeed: " + (alerts.empty() ? tapped.output : alerts.back())).c_str());
            break;
        }
        console.execute("alert Aceptar");
        navigation.reset();
        screen.reset();
        window.reset();
        dispatch::runUntilIdle();
        state.ResumeTiming();
    }
    keychain::setCurrent(nullptr);
}
BENCHMARK(BM_SendFromOrders)->Arg(0)->Arg(550)->Arg(5'000)->Unit(benchmark::kMillisecond)->Iterations(20);

}

BENCHMARK_MAIN();
