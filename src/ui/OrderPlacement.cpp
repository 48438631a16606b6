#include "ui/OrderPlacement.h"

#include <cstdio>
#include <iostream>

#include "orders/sendstates/OrderSendStates.h"
#include "platform/ui/ViewController.h"
#include "ui/Presenters.h"

namespace {

// How a failed request ended for the send states.
SendEnd sendEndOf(const NetworkError& error)
{
    switch (sendOutcome(error)) {
    case SendOutcome::answered:
        return SendEnd::refused;
    case SendOutcome::notSent:
        return SendEnd::neverLeft;
    case SendOutcome::unanswered:
        break;
    }
    const auto* request = std::get_if<RequestError>(&error);
    if (request && request->kind == RequestError::Kind::decoding)
        return SendEnd::unreadableReply;
    if (request && request->kind == RequestError::Kind::status)
        return SendEnd::gatewayError;
    return SendEnd::noReply;
}

std::string dayAndTime(const json::Date& date)
{
    char when[48];
    std::snprintf(when, sizeof when, "el %02d-%02d-%04d a las %02d:%02d", date.day, date.month, date.year, date.hour, date.minute);
    return when;
}

constexpr const char* checkOrders = "Compruebe \"Pedidos\" antes de enviarlo de nuevo para no duplicarlo.";

// "el … " or "el … y de nuevo el …": every send the question is about.
std::string sends(const SendState& state)
{
    if (dayAndTime(state.last) == dayAndTime(state.first))
        return dayAndTime(state.first);
    return dayAndTime(state.first) + " y de nuevo " + dayAndTime(state.last);
}

// The question before an order goes again, by what its last sends left.
std::pair<std::string, std::string> question(const SendState& state)
{
    const std::string unanswered = "Este pedido ya se envió " + sends(state);
    const std::string mayBeThere = ": puede que ya esté en el servidor. ";
    switch (state.kind) {
    case SendState::Kind::placed: {
        const std::string again = dayAndTime(state.last) == dayAndTime(state.first) ? "" : " y se envió de nuevo " + dayAndTime(state.last);
        return {"Pedido ya realizado", "Este pedido ya se realizó " + dayAndTime(state.first) + again + ". " + checkOrders};
    }
    case SendState::Kind::inFlight:
        return {"Envío sin respuesta",
            "Este pedido se envió " + sends(state) + " y el servidor aún no ha respondido" + mayBeThere + checkOrders};
    case SendState::Kind::unreadableReply:
        return {"Envío sin respuesta", unanswered + " y no se pudo leer la respuesta del servidor" + mayBeThere + checkOrders};
    case SendState::Kind::gatewayError:
        return {"Envío sin respuesta",
            unanswered + " y una pasarela de la red respondió con un error en lugar del servidor" + mayBeThere + checkOrders};
    case SendState::Kind::noReply:
        break;
    }
    return {"Envío sin respuesta", unanswered + " y el servidor no llegó a responder" + mayBeThere + checkOrders};
}

constexpr const char* notSentTitle = "El pedido no se ha enviado";
constexpr const char* lostRecordTitle = "Registro de envíos perdido";

// A damaged record set aside: what it said of earlier sends is lost.
std::string lostRecordMessage(const SendRecordProblem& problem)
{
    return "El registro de los envíos anteriores de este dispositivo estaba dañado y se ha guardado aparte en " + problem.cause()
        + ": se ha perdido lo que decía de los pedidos enviados antes. Compruebe \"Pedidos\" antes de enviar de nuevo un pedido "
          "para no duplicarlo.";
}

// What the user reads when the record of sends cannot serve a send about to leave.
std::pair<std::string, std::string> refusal(const SendRecordProblem& problem)
{
    switch (problem.kind) {
    case SendRecordProblem::Kind::unreadable:
        return {notSentTitle,
            "No se ha podido leer el registro de envíos del dispositivo (" + problem.cause() + "), así que el pedido no ha salido."};
    case SendRecordProblem::Kind::damaged:
        if (problem.setAside.empty())
            return {notSentTitle, "El registro de envíos del dispositivo " + problem.cause() + ", así que el pedido no ha salido."};
        return {lostRecordTitle, lostRecordMessage(problem) + " Este pedido no ha salido."};
    case SendRecordProblem::Kind::unwritten:
        break;
    }
    return {notSentTitle, "No se ha podido anotar el envío en el dispositivo (" + problem.cause() + "), así que el pedido no ha salido."};
}

// What the user reads when the end of a send could not be kept as it should.
std::optional<std::pair<std::string, std::string>> settleReport(const SendRecordProblem& problem, SendEnd end)
{
    if (problem.kind == SendRecordProblem::Kind::damaged && !problem.setAside.empty())
        return std::pair<std::string, std::string>{lostRecordTitle, lostRecordMessage(problem)};
    // Any other end reads at least as unanswered at the next start, from the send noted in flight.
    if (end != SendEnd::placed)
        return std::nullopt;
    const std::string cause = problem.kind == SendRecordProblem::Kind::damaged
        ? "el registro de envíos " + problem.cause()
        : problem.kind == SendRecordProblem::Kind::unreadable ? "no se puede leer el registro de envíos: " + problem.cause() : problem.cause();
    return std::pair<std::string, std::string>{"Pedido realizado sin anotar",
        "El pedido se ha realizado, pero no se ha podido anotar en el dispositivo (" + cause
            + "). Si lo envía de nuevo, compruebe antes \"Pedidos\" para no duplicarlo."};
}

}

struct PlacingSend::Send {
    OrderKey key;
    SendId id = makeSendId();
    json::Date time = json::Date::fromTimePoint(std::chrono::system_clock::now());
    bool settled = false;
    bool requestMade = false;

    void end(SendEnd how)
    {
        if (settled)
            return;
        settled = true;
        std::optional<SendRecordProblem> problem = OrderSendStates::shared().settleSend(key, id, time, how);
        if (!problem)
            return;
        std::clog << "An order's send ended and its record has a problem: " << problem->cause() << std::endl;
        if (auto report = settleReport(*problem, how))
            showAlertOnceSettled(report->first, report->second);
    }

    ~Send()
    {
        // Dropped before its request was made: it never left. One whose completions went unrun
        // (the process ending) stays in flight, which the next start reads as unanswered.
        if (!requestMade)
            end(SendEnd::neverLeft);
    }
};

PlacingSend::PlacingSend(std::shared_ptr<Send> send)
    : send_(std::move(send))
{
}

void PlacingSend::madeRequest() const
{
    if (send_)
        send_->requestMade = true;
}

void PlacingSend::settle(const NetworkError* failure) const
{
    if (send_)
        send_->end(failure ? sendEndOf(*failure) : SendEnd::placed);
}

void PlacingSend::abandon() const
{
    if (send_)
        send_->end(SendEnd::neverLeft);
}

FailureCompletion PlacingSend::settling(FailureCompletion failure) const
{
    madeRequest();
    return [placing = *this, failure = std::move(failure)](const NetworkError& error, const ServerMessages& messages) {
        placing.settle(&error);
        if (failure)
            failure(error, messages);
    };
}

// The steps of a send to print, with access to the placing send's making.
struct PlacingStep {
    static void refuse(const std::weak_ptr<ui::ViewController>& screen, const SendRecordProblem& problem)
    {
        auto [title, message] = refusal(problem);
        if (auto shown = screen.lock())
            showAlertWithOptions(*shown, title, message, "Aceptar", {});
    }

    static void begin(const std::weak_ptr<ui::ViewController>& screen, const OrderKey& key,
        const std::function<void(const PlacingSend&)>& send)
    {
        auto placing = std::make_shared<PlacingSend::Send>();
        placing->key = key;
        if (std::optional<SendRecordProblem> problem = OrderSendStates::shared().beginSend(key, placing->id, placing->time)) {
            placing->settled = true;   // nothing was noted
            refuse(screen, *problem);
            return;
        }
        if (send)
            send(PlacingSend(std::move(placing)));
    }
};

void placeOrder(ui::ViewController& screen, const OrderKey& key, NetworkManager::OrderRequestType request,
    std::function<void(const PlacingSend&)> send)
{
    if (request != NetworkManager::OrderRequestType::sendToPrint) {
        if (send)
            send(PlacingSend());
        return;
    }
    const std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
    const OrderSendStates::Reading reading = OrderSendStates::shared().stateOf(key);
    if (reading.problem) {
        PlacingStep::refuse(weak, *reading.problem);
        return;
    }
    if (!reading.state) {
        PlacingStep::begin(weak, key, send);
        return;
    }
    auto [title, message] = question(*reading.state);
    showTwoActionAlert(screen, title, message, "Enviar de todos modos", "Cancelar",
        [weak, key, send = std::move(send)] { PlacingStep::begin(weak, key, send); }, {});
}
