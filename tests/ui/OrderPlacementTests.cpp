#include "ui/OrderPlacement.h"

#include <fstream>

#include "app/AppTestSupport.h"
#include "orders/sendstates/OrderSendStates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

namespace {

using Request = NetworkManager::OrderRequestType;

const NetworkError timedOut = RequestError{RequestError::Kind::transport, -1001, "timed out", true};
const NetworkError gatewayTimeout = RequestError{RequestError::Kind::status, 504, "status"};
const NetworkError unreadable = RequestError{RequestError::Kind::decoding, 0, "reply"};
const NetworkError serverError = RequestError{RequestError::Kind::status, 500, "status"};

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
        apptest::ShellTest::TearDown();
    }

    // The request of a send to print, made and ended at once as `failure` says.
    void sendToPrint(const OrderKey& key, const NetworkError* failure)
    {
        placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendToPrint, [failure](const PlacingSend& placing) {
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
    for (const Request request : {Request::sendPreview, Request::saveCloud}) {
        bool placing = true;
        placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), request, [&](const PlacingSend& send) { placing = send.places(); });
        EXPECT_FALSE(placing);
    }
    EXPECT_FALSE(stateOf(key));
    sendToPrint(key, &timedOut);
    placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendPreview, [](const PlacingSend&) {});
    EXPECT_TRUE(ui::AlertController::history().empty());
    sendToPrint(key, nullptr);
    EXPECT_TRUE(lastAlert().starts_with("Envío sin respuesta | ")) << lastAlert();
}

// The record settles the order before a send to print leaves: once the user was shown its success,
// the screen's order holding something else takes a new key at once, and its send goes as that
// order; the same content asks under any key. A success the screen did not show leaves the order
// asking.
TEST_F(OrderPlacementTest, ASuccessTheUserSawEndsTheOrderItsScreenStandsFor)
{
    const auto placeHolding = [&](OrderIdentity& order, const std::string& holding, bool shown) {
        OrderKey sentAs;
        placeOrder(*screen, PlacedOrderKind::poster, order, contentDigest(holding), Request::sendToPrint, [&](const PlacingSend& placing) {
            placing.settling(FailureCompletion());
            placing.settle(nullptr);
            if (shown)
                placing.successShown();
            sentAs = order.key;
        });
        return sentAs;
    };
    OrderIdentity form;
    const OrderKey first = form.key;
    EXPECT_EQ(placeHolding(form, "Bar Pepe", true), first);
    EXPECT_EQ(placeHolding(form, "Bar PepeTerraza", false), form.key);
    EXPECT_NE(form.key, first);
    EXPECT_EQ(stateOf(first)->question, SendQuestion::placed);
    EXPECT_EQ(stateOf(form.key)->question, SendQuestion::placed);
    EXPECT_TRUE(ui::AlertController::history().empty());

    // Not shown: the next send of that order asks, whatever it holds.
    const OrderKey second = form.key;
    EXPECT_EQ(placeHolding(form, "Bar Pepe, Terraza", true), OrderKey());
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
    placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendToPrint, [](const PlacingSend&) {});
    EXPECT_FALSE(stateOf(key));

    sendToPrint(key, &timedOut);
    const std::optional<SendState> unanswered = stateOf(key);
    placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendToPrint, [](const PlacingSend&) {});
    answer("Enviar de todos modos");
    EXPECT_EQ(stateOf(key), unanswered);
}

// A send to print ends with it the cloud draft its order names: placed or unanswered, the cloud draft
// may be the order and no delete may name it; refused, it is the drafts' again. When the device
// cannot note that the send may use it up, nothing leaves: the user is told, and the order is as
// it was.
TEST_F(OrderPlacementTest, ASendEndsTheCloudDraftItMayUseUp)
{
    const auto sendNaming = [&](DraftCloudLinks& links, std::int64_t number, const NetworkError* failure) {
        SaveBrochuresOrder sent;
        sent.orderIdentifier = number;
        const OrderKey key = makeOrderKey();
        bool left = false;
        placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendToPrint, [&](const PlacingSend& placing) {
            if (!placing.endsCloudDraftSend(*screen, links.printSendLeaves(sent)))
                return;
            left = true;
            placing.settling(FailureCompletion());
            placing.settle(failure);
        });
        return std::pair { left, stateOf(key) };
    };
    const SectionIdentifier menu = SectionIdentifier::Brochure { BrochureType::beer };
    const NetworkError refused = RequestError { RequestError::Kind::refused, 200, "refused", false };
    {
        OrderDiskManager store;
        DraftCloudLinks links(NetworkManager::shared(), store);
        EXPECT_TRUE(sendNaming(links, 71, nullptr).first);
        EXPECT_TRUE(sendNaming(links, 72, &timedOut).first);
        EXPECT_TRUE(sendNaming(links, 73, &refused).first);
        EXPECT_TRUE(links.mayBeUsedUp(71, menu));
        EXPECT_TRUE(links.mayBeUsedUp(72, menu));
        EXPECT_FALSE(links.mayBeUsedUp(73, menu));
    }

    std::filesystem::remove(foundation::documentsDirectory() / DraftCloudLinks::recordFileName);
    std::filesystem::create_directories(foundation::documentsDirectory() / DraftCloudLinks::recordFileName);
    OrderDiskManager store;
    DraftCloudLinks unreadable(NetworkManager::shared(), store);
    const auto [left, state] = sendNaming(unreadable, 74, nullptr);
    EXPECT_FALSE(left);
    EXPECT_FALSE(state);
    EXPECT_TRUE(lastAlert().starts_with("El pedido no se ha enviado | No se ha podido anotar en el dispositivo que este envío puede "
                                        "gastar el borrador en la nube del pedido"))
        << lastAlert();
}

// The question names every send it is about, and what answered.
TEST_F(OrderPlacementTest, TheQuestionNamesEverySendAndWhatAnswered)
{
    const json::Date first{2026, 12, 13, 10, 15, 0};
    const json::Date second{2026, 12, 13, 11, 40, 0};
    const struct {
        const char* road;
        std::vector<SendEnd> ends;
        std::string asked;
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
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.road);
        const OrderKey key = makeOrderKey();
        json::Date time = first;
        for (const SendEnd end : item.ends) {
            const SendId id = makeSendId();
            ASSERT_FALSE(OrderSendStates::shared().beginSend(key, id, time));
            ASSERT_FALSE(OrderSendStates::shared().settleSend(key, id, time, end));
            time = second;
        }
        bool sent = false;
        placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendToPrint, [&](const PlacingSend&) { sent = true; });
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
        sendToPrint(key, item.failure);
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
    placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendToPrint, count);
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
        placeOrder(*screen, item.kind, key, OrderDigest(), Request::sendToPrint, count);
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
    placeOrder(*screen, PlacedOrderKind::drinkMenu, makeOrderKey(), OrderDigest(), Request::sendToPrint, count);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(ui::AlertController::history().size(), alerts);
    placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendToPrint, count);
    answer("Enviar de todos modos");
    EXPECT_EQ(sends, 2);
}

// A success the device could not note is told; the order is placed for the rest of the run.
TEST_F(OrderPlacementTest, ASuccessThatCannotBeNotedIsTold)
{
    const OrderKey key = makeOrderKey();
    placeOrder(*screen, PlacedOrderKind::drinkMenu, key, OrderDigest(), Request::sendToPrint, [](const PlacingSend& placing) {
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
