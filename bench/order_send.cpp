// A drink menu sent to print as a person sends it, from the tap to the success shown, against a
// loopback server that answers at once: from its editor's last section («Enviar»), and waiting in
// the outbox, from «Pedidos» (its row's «Enviar»). The device holds 0, 550 or 5,000 other stored
// drafts and a record of 1,000 placed orders. The success settles every copy of the order on the
// device; from «Pedidos» the send also lists the stored files again. The time a send with N files
// takes more than one without, over N, is what each stored file costs it.
#include "BenchMain.h"
#include "DraftsFolder.h"
#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/SerializeAutoSave.h"
#include "brochure/screens/BrochureMenuViewController.h"
#include "brochure/screens/BrochureSendViewController.h"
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
#include "ui/OrderPlacement.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using Folder = OrderDiskManager::DirectoryName;

const int placedOrders = static_cast<int>(bench::sized(1'000));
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

// One send as a person makes it: `open` puts up a screen with an order to send (nothing, or what
// went wrong), then the tap, timed when `timed`, after which the success must show; `close` takes
// the screen down.
std::optional<std::string> sendOnce(benchmark::State* timed, ui::ConsoleDriver& console, const std::string& tap,
    const std::function<std::optional<std::string>()>& open, const std::function<void()>& close)
{
    if (std::optional<std::string> problem = open())
        return problem;
    ui::AlertController::clearHistory();
    if (timed)
        timed->ResumeTiming();
    const auto tapped = console.execute(tap);
    if (timed)
        timed->PauseTiming();
    const auto& alerts = ui::AlertController::history();
    if (!tapped.ok || alerts.empty() || !alerts.back().starts_with("Éxito | Pedido realizado correctamente."))
        return "the send did not succeed: " + (alerts.empty() ? tapped.output : alerts.back());
    console.execute("alert Aceptar");
    close();
    dispatch::runUntilIdle();
    return std::nullopt;
}

// The benchmark's sends. The first reads what the application's start reads of the device (which
// a device just filled has not yet): it is left out.
void timeSends(benchmark::State& state, ui::ConsoleDriver& console, const std::string& tap,
    const std::function<std::optional<std::string>()>& open, const std::function<void()>& close)
{
    if (const std::optional<std::string> problem = sendOnce(nullptr, console, tap, open, close)) {
        state.SkipWithError(problem->c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (const std::optional<std::string> problem = sendOnce(&state, console, tap, open, close)) {
            state.SkipWithError(problem->c_str());
            break;
        }
        state.ResumeTiming();
    }
}

void draftCounts(benchmark::internal::Benchmark* benchmark)
{
    for (const std::int64_t count : {0, 550, 5'000})
        benchmark->Arg(bench::sized(count));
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
    std::shared_ptr<ui::Window> window;
    const auto open = [&]() -> std::optional<std::string> {
        SaveBrochuresOrder waiting = sampleOrder(1'000'000 + sent++);
        waiting.save = NetworkManager::OrderRequestType::sendToPrint;
        setOrderIdentity(waiting, OrderIdentity{});
        if (!store.saveNew("Sin enviar", waiting, Folder::outbox))
            return "the waiting menu could not be stored";
        auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window = std::make_shared<ui::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        auto screen = ui::Storyboard(AllOrdersManagementViewController::storyboardName)
                          .instantiate<AllOrdersManagementViewController>(AllOrdersManagementViewController::storyboardIdentifier);
        navigation->pushViewController(screen, false);
        dispatch::runUntilIdle();
        // The newest file is the first row.
        if (screen->draftsOrderList.empty() || screen->draftsOrderList.front().filename != "Sin enviar.vdo")
            return "the waiting menu is not the first row";
        return std::nullopt;
    };
    timeSends(state, console, "tap sendButton@0.0", open, [&] { window.reset(); });
    keychain::setCurrent(nullptr);
}
BENCHMARK(BM_SendFromOrders)->Apply(draftCounts)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(20));

// The drink-menu section of a catalogue with one kind of menu, online only, and its style.
ApplicationInformation editorCatalogue(const std::string& imageBase)
{
    Brochures::Type::Parameters parameters;
    parameters.allowSelectDigitalBrochure = true;
    parameters.allowNotSelectPaperBrouchure = true;
    Brochures::Type beer;
    beer.id = BrochureType::beer;
    beer.name = "Carta de cervezas";
    beer.parameters = parameters;
    Brochures::Style online;
    online.id = 21;
    online.name = "Online";
    online.typeId = rawValue(BrochureType::digital);
    for (HashedResource* image : {&online.firstImage, &online.secondImage, &online.thumbImage})
        *image = HashedResource{"estilo-21", *foundation::URL::parse(imageBase + "/estilo-21.png"), 1};
    Brochures::Language spanish;
    spanish.id = 82;
    spanish.name = "Español";
    spanish.position = 1;
    spanish.orderTypes = {{rawValue(BrochureType::beer)}, {rawValue(BrochureType::digital)}};
    Brochures brochures;
    brochures.types = {beer};
    brochures.styles = {online};
    brochures.languages = {spanish};
    brochures.prices = {{PriceType::main, "Barra"}};
    ApplicationInformation information;
    information.brochures = brochures;
    return information;
}

// A new online beer menu for a bar of its own, which the validation accepts.
std::shared_ptr<BrochureIntermediateData> menuForBar(int number)
{
    auto draft = std::make_shared<BrochureIntermediateData>();
    Customer customer;
    customer.name = "Bar del Editor " + std::to_string(number);
    customer.email = "editor@example.com";
    customer.telephone = "600123456";
    customer.contact = "Lucía";
    draft->customerInformation = customer;
    draft->setSelectedLanguages(BrochureType::beer, 82, std::nullopt);
    draft->chooseStyle(BrochureType::beer, StyleSide::online, 21);
    return draft;
}

void BM_SendFromEditor(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    device(count).use();
    keychain::setCurrent(std::make_shared<keychain::InMemoryKeychain>());
    net::setForcedOffline(false);
    testsupport::LoopbackServer server;
    server.reply("POST", "/saveOrderURL", 200, savedReply);
    AppSingleton& app = AppSingleton::shared();
    app.applicationInformation = editorCatalogue(server.baseURL());
    app.loginResult = LoginResult{};
    app.actualSection = SectionIdentifier(SectionIdentifier::Brochure{BrochureType::beer});
    const NetworkConfiguration configuration = testsupport::configurationFor(server.baseURL());
    AuthManager auth{[&] { return configuration.activeBaseURL(); }};
    NetworkManager manager{configuration, auth};
    OrderDiskManager store;
    DraftCloudLinks links(manager, store);
    // The editor's own copies are gathered at a success, as in the application.
    addOrderCopies("drink-menu editor", editorCopiesOf);
    ui::Storyboard::registerScene(BrochureMenuViewController::storyboardName, BrochureSendViewController::storyboardIdentifier,
        [&] { return std::make_shared<BrochureSendViewController>(manager, [] {}, &links); });
    ui::ConsoleDriver console;

    // Each send places a menu of its own, in every run of the benchmark.
    static int sent = 0;
    std::shared_ptr<ui::Window> window;
    const auto open = [&]() -> std::optional<std::string> {
        BrochureIntermediateData::setShared(menuForBar(sent++));
        auto screen = ui::Storyboard(BrochureMenuViewController::storyboardName)
                          .instantiate<BrochureSendViewController>(BrochureSendViewController::storyboardIdentifier);
        // The editor gives each section the kind of menu it edits before the section loads.
        screen->openAs(BrochureType::beer);
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        dispatch::runUntilIdle();
        return std::nullopt;
    };
    timeSends(state, console, "tap makeOrderButton", open, [&] { window.reset(); });
    addOrderCopies("drink-menu editor", {});
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    app.applicationInformation.reset();
    app.loginResult.reset();
    app.actualSection.reset();
    keychain::setCurrent(nullptr);
}
BENCHMARK(BM_SendFromEditor)->Apply(draftCounts)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(150));

}

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
