#include "ui/OrderPlacement.h"

#include <cstdio>

#include "network/OrderSendStates.h"
#include "ui/Presenters.h"
#include "platform/ui/ViewController.h"

struct PlacingSend::Send {
    OrderKey key;
    json::Date time;
    bool settled = false;
};

namespace {

std::string dayAndTime(const json::Date& date)
{
    char when[48];
    std::snprintf(when, sizeof when, "el %02d-%02d-%04d a las %02d:%02d", date.day, date.month, date.year, date.hour, date.minute);
    return when;
}

constexpr const char* checkOrders = "Compruebe \"Pedidos\" antes de enviarlo de nuevo para no duplicarlo.";

// The question before an order goes again, by what its last sends left.
std::pair<std::string, std::string> question(const SendState& state)
{
    const std::string when = dayAndTime(state.time);
    switch (state.kind) {
    case SendState::Kind::placed:
        return {"Pedido ya realizado", "Este pedido ya se realizó " + when + ". " + checkOrders};
    case SendState::Kind::inFlight:
        return {"Envío sin respuesta",
            "Este pedido se envió " + when + " y el servidor aún no ha respondido: puede que ya esté en el servidor. " + checkOrders};
    case SendState::Kind::unreadableReply:
        return {"Envío sin respuesta", "Este pedido ya se envió " + when
                + " y no se pudo leer la respuesta del servidor: puede que ya esté en el servidor. " + checkOrders};
    case SendState::Kind::noReply:
        break;
    }
    return {"Envío sin respuesta",
        "Este pedido ya se envió " + when + " y el servidor no llegó a responder: puede que ya esté en el servidor. " + checkOrders};
}

void beginPlacing(const std::weak_ptr<ui::ViewController>& screen, const OrderKey& key,
    const std::function<void(const PlacingSend&)>& send)
{
    const json::Date time = json::Date::fromTimePoint(std::chrono::system_clock::now());
    if (const foundation::WriteResult noted = OrderSendStates::shared().beginSend(key, time); !noted) {
        if (auto shown = screen.lock())
            showAlertWithOptions(*shown, "El pedido no se ha enviado",
                "No se ha podido anotar el envío en el dispositivo (" + noted.cause() + "), así que el pedido no ha salido.",
                "Aceptar", {});
        return;
    }
    if (send)
        send(PlacingSend(key, time));
}

}

PlacingSend::PlacingSend(OrderKey key, json::Date time)
    : send_(std::make_shared<Send>(Send{std::move(key), time}))
{
}

void PlacingSend::settle(const NetworkError* failure) const
{
    if (!send_ || send_->settled)
        return;
    send_->settled = true;
    OrderSendStates::shared().settleSend(send_->key, send_->time, failure);
}

void PlacingSend::abandon() const
{
    const NetworkError nothingLeft = RequestError{RequestError::Kind::encoding, 0, "nothing to send"};
    settle(&nothingLeft);
}

FailureCompletion PlacingSend::settling(FailureCompletion failure) const
{
    return [placing = *this, failure = std::move(failure)](const NetworkError& error, const ServerMessages& messages) {
        placing.settle(&error);
        if (failure)
            failure(error, messages);
    };
}

void placeOrder(ui::ViewController& screen, const OrderKey& key, std::function<void(const PlacingSend&)> send)
{
    const std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
    const std::optional<SendState> state = OrderSendStates::shared().stateOf(key);
    if (!state) {
        beginPlacing(weak, key, send);
        return;
    }
    auto [title, message] = question(*state);
    showTwoActionAlert(screen, title, message, "Enviar de todos modos", "Cancelar",
        [weak, key, send = std::move(send)] { beginPlacing(weak, key, send); }, {});
}
