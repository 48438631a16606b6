#include "ui/OrderPlacement.h"

#include <fstream>

#include "app/AppTestSupport.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

namespace {

using Request = NetworkManager::OrderRequestType;

const NetworkError timedOut = RequestError{RequestError::Kind::transport, -1001, "timed out", true};
const NetworkError gatewayTimeout = RequestError{RequestError::Kind::status, 504, "status"};
const NetworkError unreadable = RequestError{RequestError::Kind::decoding, 0, "reply"};
const NetworkError serverError = RequestError{RequestError::Kind::status, 500, "status"};

// A drink menu for the bar named `name`: menus for other names hold something else.
SaveBrochuresOrder menuFor(const std::string& name)
{
    SaveBrochuresOrder menu;
    menu.menu.customer.name = name;
    return menu;
}

// The order of `key`, as a screen's draft stands for it.
OrderIdentity orderOf(const OrderKey& key)
{
    OrderIdentity order;
    order.key = key;
    return order;
}

class OrderPlacementTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        apptest::ShellTest::SetUp();
        window = show(screen);
        ui::AlertController::clearHistory();
    }
    void TearDown() override
    {
        foundation::simulateWriteFailure({});
        foundation::simulateReadFailure({});
        NetworkManager::shared().clearAccessToken();
        apptest::ShellTest::TearDown();
    }

    // Places the drink menu for `name` as the order `key`; `send` gets the placing send.
    void place(const OrderKey& key, const std::string& name, std::function<void(const PlacingSend&)> send,
        PlacedOrderKind kind = PlacedOrderKind::drinkMenu)
    {
        OrderIdentity order = orderOf(key);
        placeOrder<SaveBrochuresOrder>(*screen, kind, order, menuFor(name), Request::sendToPrint,
            [send = std::move(send)](const PlacingSend& placing, const SaveBrochuresOrder&) {
                if (send)
                    send(placing);
            });
    }
    // The request of a send to print, made and ended at once as `failure` says.
    void sendToPrint(const OrderKey& key, const NetworkError* failure, const std::string& name = "Bar Pepe")
    {
        place(key, name, [failure](const PlacingSend& placing) {
            placing.settling(FailureCompletion());
            placing.settle(failure);
        });
    }
    std::optional<SendState> stateOf(const OrderKey& key) { return OrderSendStates::shared().stateOf(key).state; }
    std::string lastAlert() const
    {
        const auto& history = ui::AlertController::history();
        return history.empty() ? std::string() : history.back();
    }
    void answer(const std::string& button)
    {
        ui::AlertController* alert = topAlert(*window);
        ASSERT_NE(alert, nullptr);
        alert->userTap(button);
    }

    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window;
};

// Only a send to print may place an order: it alone is noted and asked about.
TEST_F(OrderPlacementTest, OnlyASendToPrintPlaces)
{
    const OrderKey key = makeOrderKey();
    OrderIdentity order = orderOf(key);
    for (const Request request : {Request::sendPreview, Request::saveCloud}) {
        bool placing = true;
        placeOrder<SaveBrochuresOrder>(*screen, PlacedOrderKind::drinkMenu, order, menuFor("Bar Pepe"), request,
            [&](const PlacingSend& send, const SaveBrochuresOrder&) { placing = send.places(); });
        EXPECT_FALSE(placing);
    }
    EXPECT_FALSE(stateOf(key));
    sendToPrint(key, &timedOut);
    placeOrder<SaveBrochuresOrder>(*screen, PlacedOrderKind::drinkMenu, order, menuFor("Bar Pepe"), Request::sendPreview, {});
    EXPECT_TRUE(ui::AlertController::history().empty());
    sendToPrint(key, nullptr);
    EXPECT_TRUE(lastAlert().starts_with("Envío sin respuesta | ")) << lastAlert();
}

// The record settles the order before a send to print leaves: once the user was shown its success,
// the screen's order holding something else takes a new key at once, and its send goes as that
// order, the document sent carrying it; the same content asks under any key. A success the screen
// did not show leaves the order asking.
TEST_F(OrderPlacementTest, ASuccessTheUserSawEndsTheOrderItsScreenStandsFor)
{
    const auto placeHolding = [&](OrderIdentity& order, const std::string& holding, bool shown) {
        OrderKey sentAs;
        placeOrder<SaveBrochuresOrder>(*screen, PlacedOrderKind::drinkMenu, order, menuFor(holding), Request::sendToPrint,
            [&](const PlacingSend& placing, const SaveBrochuresOrder& sent) {
                placing.settling(FailureCompletion());
                placing.settle(nullptr);
                if (shown) {
                    placing.showSuccess(*screen, "Éxito", "Pedido realizado correctamente.", "Aceptar");
                    answer("Aceptar");
                }
                sentAs = orderKeyOf(sent).value_or(OrderKey());
            });
        return sentAs;
    };
    OrderIdentity form;
    const OrderKey first = form.key;
    EXPECT_EQ(placeHolding(form, "Bar Pepe", true), first);
    EXPECT_EQ(lastAlert(), "Éxito | Pedido realizado correctamente. | Aceptar");
    ui::AlertController::clearHistory();
    EXPECT_EQ(placeHolding(form, "Bar PepeTerraza", false), form.key);
    EXPECT_NE(form.key, first);
    EXPECT_EQ(stateOf(first)->question, SendQuestion::placed);
    EXPECT_EQ(stateOf(form.key)->question, SendQuestion::placed);
    EXPECT_TRUE(ui::AlertController::history().empty());

    // Not shown: the next send of that order asks, whatever it holds.
    const OrderKey second = form.key;
    EXPECT_EQ(placeHolding(form, "Bar Pepe, Terraza", false), OrderKey());
    EXPECT_EQ(form.key, second);
    EXPECT_TRUE(lastAlert().starts_with("Pedido ya realizado | ")) << lastAlert();
    answer("Cancelar");

    OrderIdentity another;
    EXPECT_EQ(placeHolding(another, "Bar Pepe", true), OrderKey());
    EXPECT_TRUE(lastAlert().starts_with("Pedido ya realizado | ")) << lastAlert();
    answer("Cancelar");
}

// A placing send dropped before its request is made (the screen gone when the answer to the question
// comes, nothing to send) never left: the order is as it was, not in flight for the rest of the run.
TEST_F(OrderPlacementTest, ASendDroppedBeforeItsRequestNeverLeft)
{
    const OrderKey key = makeOrderKey();
    place(key, "Bar Pepe", {});
    EXPECT_FALSE(stateOf(key));

    sendToPrint(key, &timedOut);
    const std::optional<SendState> unanswered = stateOf(key);
    place(key, "Bar Pepe", {});
    answer("Enviar de todos modos");
    EXPECT_EQ(stateOf(key), unanswered);
}

// A send to print ends with it the cloud draft its order names, from the one end the placing step
// computed: placed or unanswered, the cloud draft may be the order and no delete may name it;
// refused, it is the drafts' again. A made request whose completions are dropped leaves both on
// their way: the record in flight, the cloud draft in use. When the device cannot note that the
// send may use the cloud draft up, nothing leaves: the user is told, and the order is as it was.
TEST_F(OrderPlacementTest, ASendEndsTheCloudDraftItMayUseUpAsItEndsItsRecord)
{
    // Ana's cloud drafts, opened from her list, sent with her session: a cloud draft of no known owner
    // goes as a new order and uses none up.
    const std::string ana = "ana@velko.test";
    NetworkManager::shared().setAccessToken("token-de-ana", ana);
    const SectionIdentifier menu = SectionIdentifier::Brochure{BrochureType::beer};
    const auto sendNaming = [&](DraftCloudLinks& links, std::int64_t number, std::optional<const NetworkError*> failure) {
        links.openedFromTheCloud(number, menu, ana);
        SaveBrochuresOrder sent = menuFor("Bar " + std::to_string(number));
        sent.orderIdentifier = number;
        OrderIdentity order;
        bool left = false;
        placeOrder<SaveBrochuresOrder>(*screen, PlacedOrderKind::drinkMenu, order, sent, Request::sendToPrint,
            [&](const PlacingSend& placing, const SaveBrochuresOrder&) {
                left = true;
                placing.settling(FailureCompletion());
                if (failure)
                    placing.settle(*failure);
            },
            &links);
        return std::pair{left, stateOf(order.key)};
    };
    const NetworkError refused = RequestError{RequestError::Kind::refused, 200, "refused", false};
    {
        OrderDiskManager store;
        DraftCloudLinks links(NetworkManager::shared(), store);
        EXPECT_EQ(sendNaming(links, 71, nullptr).second->question, SendQuestion::placed);
        EXPECT_EQ(sendNaming(links, 72, &timedOut).second->question, SendQuestion::noReply);
        EXPECT_FALSE(sendNaming(links, 73, &refused).second);
        const auto [dropped, inFlight] = sendNaming(links, 75, std::nullopt);
        EXPECT_TRUE(dropped);
        EXPECT_TRUE(inFlight && inFlight->inFlight);
        EXPECT_TRUE(links.mayBeUsedUp(71, menu));
        EXPECT_TRUE(links.mayBeUsedUp(72, menu));
        EXPECT_FALSE(links.mayBeUsedUp(73, menu));
        EXPECT_TRUE(links.mayBeUsedUp(75, menu));
    }

    // The note cannot be written: a folder took its place after it was read.
    std::filesystem::remove(foundation::documentsDirectory() / DraftCloudLinks::recordFileName);
    OrderDiskManager store;
    DraftCloudLinks unwritable(NetworkManager::shared(), store);
    std::filesystem::create_directories(foundation::documentsDirectory() / DraftCloudLinks::recordFileName / "otro");
    const auto [left, state] = sendNaming(unwritable, 74, nullptr);
    EXPECT_FALSE(left);
    EXPECT_FALSE(state);
    EXPECT_TRUE(lastAlert().starts_with("El pedido no se ha enviado | No se ha podido anotar en el dispositivo que este envío puede "
                                        "gastar el borrador en la nube del pedido"))
        << lastAlert();
}

// A success the user saw settles every copy of the order then on the device, as each held it: an
// outbox file of the order kept before its bar's name was corrected, and a copy a module keeps.
// Sent later unchanged, each asks; changed since, it is a new order.
TEST_F(OrderPlacementTest, ASuccessSeenSettlesEveryCopyThenOnTheDevice)
{
    const OrderKey key = makeOrderKey();
    SaveBrochuresOrder kept = menuFor("Bar Pepa");
    setOrderIdentity(kept, orderOf(key));
    OrderDiskManager store;
    ASSERT_TRUE(store.saveNew("Sin enviar", kept, OrderDiskManager::DirectoryName::outbox));
    addOrderCopies("an editor", [key](const OrderKey& asked) {
        return asked == key ? std::vector{orderDigestOf(menuFor("Bar Pepe, terraza"))} : std::vector<OrderDigest>{};
    });
    place(key, "Bar Pepe", [&](const PlacingSend& placing) {
        placing.settling(FailureCompletion());
        placing.settle(nullptr);
        placing.showSuccess(*screen, "Éxito", "Pedido realizado correctamente.", "Aceptar");
    });
    answer("Aceptar");
    addOrderCopies("an editor", {});

    for (const char* copy : {"Bar Pepa", "Bar Pepe, terraza", "Bar Pepe"}) {
        SCOPED_TRACE(copy);
        bool sent = false;
        place(key, copy, [&](const PlacingSend&) { sent = true; });
        EXPECT_TRUE(lastAlert().starts_with("Pedido ya realizado | ")) << lastAlert();
        answer("Cancelar");
        EXPECT_FALSE(sent);
    }
    const std::size_t alerts = ui::AlertController::history().size();
    OrderIdentity changed = orderOf(key);
    bool sent = false;
    placeOrder<SaveBrochuresOrder>(*screen, PlacedOrderKind::drinkMenu, changed, menuFor("Bar Pepa, otra"), Request::sendToPrint,
        [&](const PlacingSend&, const SaveBrochuresOrder&) { sent = true; });
    EXPECT_TRUE(sent);
    EXPECT_NE(changed.key, key);
    EXPECT_EQ(ui::AlertController::history().size(), alerts);
}

// The question names every send it is about, and what answered.
TEST_F(OrderPlacementTest, TheQuestionNamesEverySendAndWhatAnswered)
{
    const json::Date first{2026, 12, 13, 10, 15, 0};
    const json::Date second{2026, 12, 13, 11, 40, 0};
    const OrderedBar pepe{std::nullopt, "Bar Pepe"};
    const OrderedBar puerto{"100400", "Taberna del Puerto"};
    const struct {
        const char* road;
        std::vector<SendEnd> ends;
        std::string asked;
        std::optional<OrderedBar> bar = std::nullopt;
    } cases[] = {
        {"placed", {SendEnd::placed}, "Pedido ya realizado | Este pedido ya se realizó el 13-12-2026 a las 10:15. Compruebe"},
        {"placed, then unanswered", {SendEnd::placed, SendEnd::noReply},
            "Este pedido ya se realizó el 13-12-2026 a las 10:15 y se envió de nuevo el 13-12-2026 a las 11:40. "},
        {"no answer twice", {SendEnd::noReply, SendEnd::noReply},
            "Envío sin respuesta | Este pedido ya se envió el 13-12-2026 a las 10:15 y de nuevo el 13-12-2026 a las 11:40 y el "
            "servidor no llegó a responder: puede que ya esté en el servidor. Compruebe \"Pedidos\" antes de enviarlo de nuevo"},
        {"a gateway", {SendEnd::gatewayError}, " y una pasarela de la red respondió con un error en lugar del servidor: puede que ya "
                                               "esté en el servidor."},
        {"unreadable", {SendEnd::unreadableReply}, " y no se pudo leer la respuesta del servidor: "},
        {"no answer, then refused", {SendEnd::noReply, SendEnd::refused}, "ya se envió el 13-12-2026 a las 10:15 y el servidor no "},
        {"a bar by its name", {SendEnd::noReply}, "Envío sin respuesta | Este pedido para «Bar Pepe» ya se envió el 13-12-2026 a las 10:15 ",
            pepe},
        {"a bar by its code", {SendEnd::placed}, "Pedido ya realizado | Este pedido para «Taberna del Puerto» (código 100400) ya se realizó el ",
            puerto},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.road);
        const OrderKey key = makeOrderKey();
        json::Date time = first;
        for (const SendEnd end : item.ends) {
            const SendId id = makeSendId();
            ASSERT_FALSE(OrderSendStates::shared().beginSend(key, id, time, {}, item.bar));
            ASSERT_FALSE(OrderSendStates::shared().settleSend(key, id, time, end));
            time = second;
        }
        bool sent = false;
        place(key, item.road, [&](const PlacingSend&) { sent = true; });
        EXPECT_NE(lastAlert().find(item.asked), std::string::npos) << lastAlert();
        answer("Cancelar");
        EXPECT_FALSE(sent);
    }
}

// How a failed request ended, as the send states take it.
TEST_F(OrderPlacementTest, EachFailureEndsTheSendAsItMeans)
{
    const struct {
        const char* road;
        const NetworkError* failure;
        std::optional<SendQuestion> left;
    } cases[] = {
        {"placed", nullptr, SendQuestion::placed},
        {"time-out", &timedOut, SendQuestion::noReply},
        {"gateway", &gatewayTimeout, SendQuestion::gatewayError},
        {"unreadable", &unreadable, SendQuestion::unreadableReply},
        {"server error", &serverError, std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.road);
        const OrderKey key = makeOrderKey();
        sendToPrint(key, item.failure, item.road);
        const std::optional<SendState> state = stateOf(key);
        EXPECT_EQ(state ? std::optional(state->question) : std::nullopt, item.left);
    }
}

// A record of sends that cannot be read stops the send with its cause, naming the file and what
// lets orders go again; one that cannot be decoded is set aside, and the next send of every order
// it may have held asks, saying where the kind's sent orders can be seen, or that they cannot.
TEST_F(OrderPlacementTest, ARecordThatCannotServeStopsOrAsks)
{
    const OrderKey key = "6F1C2D7E-0000-4000-8000-000000000000";
    sendToPrint(key, &serverError);
    int sends = 0;
    const auto count = [&](const PlacingSend&) { ++sends; };

    foundation::simulateReadFailure(std::make_error_code(std::errc::permission_denied));
    place(key, "Bar Pepe", count);
    foundation::simulateReadFailure({});
    EXPECT_EQ(lastAlert(), "El pedido no se ha enviado | No se ha podido leer el registro de envíos del dispositivo "
                           "(«Documents/orderSendStates»): sin permiso de lectura, así que el pedido no ha salido. Los pedidos volverán "
                           "a salir cuando su usuario pueda leer y escribir ese fichero. | Aceptar");
    answer("Aceptar");

    const std::filesystem::path file = foundation::documentsDirectory() / OrderSendStates::fileName;
    std::ofstream(file) << "{\"orders\":";
    const char* noList = "La aplicación no muestra estos pedidos una vez realizados, así que el dispositivo no puede comprobarlo: "
                         "envíelo de nuevo solo si sabe que no llegó.";
    const struct {
        PlacedOrderKind kind;
        const char* advice;
    } kinds[] = {
        {PlacedOrderKind::drinkMenu, "Compruebe \"Pedidos\" antes de enviarlo de nuevo para no duplicarlo."},
        {PlacedOrderKind::sellingSheet, "Compruebe \"Hojas realizadas\" en la hoja vendedora antes de enviarlo de nuevo para no duplicarlo."},
        {PlacedOrderKind::textile, noList},
        {PlacedOrderKind::poster, noList},
        {PlacedOrderKind::activation, noList},
    };
    for (const auto& item : kinds) {
        place(key, "Bar Pepe", count, item.kind);
        EXPECT_TRUE(lastAlert().starts_with("Registro de envíos perdido | El registro de los envíos de este dispositivo estaba dañado y se "
                                            "ha guardado aparte, como «Documents/orderSendStates.ilegible» en la carpeta del dispositivo, el "))
            << lastAlert();
        EXPECT_NE(lastAlert().find(": no se sabe si este pedido se envió antes. " + std::string(item.advice)), std::string::npos) << lastAlert();
        EXPECT_TRUE(lastAlert().ends_with(" | Cancelar, Enviar de todos modos")) << lastAlert();
        answer("Cancelar");
    }
    EXPECT_EQ(sends, 0);
    // An order made since goes without a question; the one asked about goes when the user says so.
    const std::size_t alerts = ui::AlertController::history().size();
    place(makeOrderKey(), "Bar Luna", count);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(ui::AlertController::history().size(), alerts);
    place(key, "Bar Pepe", count);
    answer("Enviar de todos modos");
    EXPECT_EQ(sends, 2);
}

// A success the device could not note is told; the order is placed for the rest of the run.
TEST_F(OrderPlacementTest, ASuccessThatCannotBeNotedIsTold)
{
    const OrderKey key = makeOrderKey();
    place(key, "Bar Pepe", [](const PlacingSend& placing) {
        placing.settling(FailureCompletion());
        foundation::simulateWriteFailure(std::make_error_code(std::errc::no_space_on_device));
        placing.settle(nullptr);
        foundation::simulateWriteFailure({});
    });
    dispatch::runUntilIdle();
    EXPECT_EQ(lastAlert(), "Pedido realizado sin anotar | El pedido se ha realizado, pero no se ha podido anotar en el dispositivo (sin "
                           "espacio en el dispositivo). Compruebe \"Pedidos\" antes de enviarlo de nuevo para no duplicarlo. | Aceptar");
    EXPECT_EQ(stateOf(key)->question, SendQuestion::placed);
}

}
