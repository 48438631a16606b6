#include "ui/OrderPlacement.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>

#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/LocalOrderNotifications.h"
#include "orders/store/OrderCopies.h"
#include "platform/text/CharacterSet.h"
#include "platform/text/Text.h"
#include "platform/ui/ViewController.h"
#include "ui/Presenters.h"

namespace {

// How a failed request ended: the one reading of it, for the record and the cloud draft alike.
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

// Where the user can see whether an order of the kind was placed, before sending it again.
std::string checkPlacedOrders(PlacedOrderKind kind)
{
    switch (kind) {
    case PlacedOrderKind::drinkMenu:
        return "Compruebe \"Pedidos\" antes de enviarlo de nuevo para no duplicarlo.";
    case PlacedOrderKind::sellingSheet:
        return "Compruebe \"Hojas realizadas\" en la hoja vendedora antes de enviarlo de nuevo para no duplicarlo.";
    case PlacedOrderKind::textile:
    case PlacedOrderKind::poster:
    case PlacedOrderKind::activation:
        break;
    }
    return "La aplicación no muestra estos pedidos una vez realizados, así que el dispositivo no puede comprobarlo: envíelo de "
           "nuevo solo si sabe que no llegó.";
}

// "el … " or "el … y de nuevo el …": every send the question is about.
std::string sends(const SendState& state)
{
    if (dayAndTime(state.last) == dayAndTime(state.first))
        return dayAndTime(state.first);
    return dayAndTime(state.first) + " y de nuevo " + dayAndTime(state.last);
}

// " para «Bar Pepe»": the bar the latest send named, by its name and its code, where it named them.
std::string forBar(const SendState& state)
{
    if (!state.bar)
        return {};
    const text::CharacterSet blanks = text::CharacterSet::whitespaces();
    const std::string code = state.bar->pold ? text::trimming(*state.bar->pold, blanks) : std::string();
    const std::string name = text::trimming(state.bar->name, blanks);
    if (name.empty() && code.empty())
        return {};
    if (name.empty())
        return " para el código " + code;
    return " para «" + name + "»" + (code.empty() ? "" : " (código " + code + ")");
}

constexpr const char* lostRecordTitle = "Registro de envíos perdido";

// A damaged record of sends, set aside as `setAside` (its name in the device folder).
std::string lostRecordSetAside(const std::string& setAside)
{
    return "El registro de los envíos de este dispositivo estaba dañado y se ha guardado aparte, como «" + setAside
        + "» en la carpeta del dispositivo";
}

// The question before an order goes again, by what its last sends left.
std::pair<std::string, std::string> question(const SendState& state, PlacedOrderKind kind)
{
    const std::string order = "Este pedido" + forBar(state);
    const std::string unanswered = order + " ya se envió " + sends(state);
    const std::string mayBeThere = ": puede que ya esté en el servidor. ";
    const std::string check = checkPlacedOrders(kind);
    if (state.inFlight)
        return {"Envío sin respuesta", order + " se envió " + sends(state) + " y el servidor aún no ha respondido" + mayBeThere + check};
    switch (state.question) {
    case SendQuestion::placed: {
        const std::string again = dayAndTime(state.last) == dayAndTime(state.first) ? "" : " y se envió de nuevo " + dayAndTime(state.last);
        return {"Pedido ya realizado", order + " ya se realizó " + dayAndTime(state.first) + again + ". " + check};
    }
    case SendQuestion::unreadableReply:
        return {"Envío sin respuesta", unanswered + " y no se pudo leer la respuesta del servidor" + mayBeThere + check};
    case SendQuestion::gatewayError:
        return {"Envío sin respuesta",
            unanswered + " y una pasarela de la red respondió con un error en lugar del servidor" + mayBeThere + check};
    case SendQuestion::recordLost:
        return {lostRecordTitle,
            lostRecordSetAside(state.lostRecord) + ", " + dayAndTime(state.first) + ": no se sabe si este pedido se envió antes. " + check};
    case SendQuestion::none:
    case SendQuestion::noReply:
        break;
    }
    return {"Envío sin respuesta", unanswered + " y el servidor no llegó a responder" + mayBeThere + check};
}

constexpr const char* notSentTitle = "El pedido no se ha enviado";

// What would let orders go again once the record of sends can be read.
std::string whenReadable(const SendRecordProblem& problem)
{
    if (problem.error == std::errc::permission_denied || problem.error == std::errc::operation_not_permitted)
        return "Los pedidos volverán a salir cuando su usuario pueda leer y escribir ese fichero.";
    if (problem.error == std::errc::is_a_directory || problem.error == std::errc::invalid_argument
        || problem.error == std::errc::too_many_symbolic_link_levels)
        return "Los pedidos volverán a salir cuando en su lugar haya un fichero, no una carpeta ni un enlace.";
    return "Los pedidos volverán a salir cuando el dispositivo pueda leerlo de nuevo.";
}

// What the user reads when the record of sends cannot serve a send about to leave.
std::pair<std::string, std::string> refusal(const SendRecordProblem& problem, PlacedOrderKind kind)
{
    const std::string record = "el registro de envíos del dispositivo («" + OrderSendStates::fileNameInDeviceFolder() + "»)";
    switch (problem.kind) {
    case SendRecordProblem::Kind::unreadable:
        return {notSentTitle,
            "No se ha podido leer " + record + ": " + problem.cause() + ", así que el pedido no ha salido. " + whenReadable(problem)};
    case SendRecordProblem::Kind::damaged:
        if (problem.setAside.empty())
            return {notSentTitle,
                "El pedido no ha salido: " + record + " " + problem.cause()
                    + ". Los pedidos volverán a salir cuando el dispositivo pueda apartarlo."};
        return {lostRecordTitle, lostRecordSetAside(problem.setAside) + ", así que este pedido no ha salido: no se sabe si se envió antes. "
                + checkPlacedOrders(kind)};
    case SendRecordProblem::Kind::unwritten:
        break;
    }
    return {notSentTitle, "No se ha podido anotar el envío en el dispositivo (" + problem.cause() + "), así que el pedido no ha salido."};
}

// What the user reads when the end of a send could not be kept as it should.
std::optional<std::pair<std::string, std::string>> settleReport(const SendRecordProblem& problem, SendEnd end, PlacedOrderKind kind)
{
    if (problem.kind == SendRecordProblem::Kind::damaged && !problem.setAside.empty())
        return std::pair<std::string, std::string>{lostRecordTitle,
            lostRecordSetAside(problem.setAside) + ". Antes de enviar de nuevo un pedido anterior, el dispositivo le preguntará: no se "
                                                   "sabe si ya se envió."};
    // Any other end reads at least as unanswered at the next start, from the send noted in flight.
    if (end != SendEnd::placed)
        return std::nullopt;
    const std::string cause = problem.kind == SendRecordProblem::Kind::damaged
        ? "el registro de envíos " + problem.cause()
        : problem.kind == SendRecordProblem::Kind::unreadable ? "no se puede leer el registro de envíos: " + problem.cause() : problem.cause();
    return std::pair<std::string, std::string>{"Pedido realizado sin anotar",
        "El pedido se ha realizado, pero no se ha podido anotar en el dispositivo (" + cause + "). " + checkPlacedOrders(kind)};
}

// The modules' own copies, by name.
struct CopySources {
    std::mutex mutex;
    std::map<std::string, OrderCopies> sources;

    static CopySources& shared()
    {
        static CopySources sources;
        return sources;
    }
};

// What a send of each copy of the order `key` on the device would hold; the stored files' copies
// from `storedCopies` where the caller has just read them.
std::vector<OrderDigest> copiesOf(const OrderKey& key, const CopiesRead& storedCopies)
{
    std::vector<OrderDigest> copies = storedCopies ? storedCopies(key) : storedCopiesOf(OrderDiskManager::shared(), key);
    std::map<std::string, OrderCopies> sources;
    {
        std::lock_guard lock(CopySources::shared().mutex);
        sources = CopySources::shared().sources;
    }
    for (const auto& [name, source] : sources) {
        for (OrderDigest& copy : source(key))
            copies.push_back(std::move(copy));
    }
    return copies;
}

}

void addOrderCopies(const std::string& name, OrderCopies copies)
{
    std::lock_guard lock(CopySources::shared().mutex);
    if (copies)
        CopySources::shared().sources[name] = std::move(copies);
    else
        CopySources::shared().sources.erase(name);
}

struct PlacingSend::Send {
    OrderKey key;
    PlacedOrderKind kind = PlacedOrderKind::drinkMenu;
    OrderDigestForm form{};   // the form the order's kind digests in
    SendId id = makeSendId();
    json::Date time = json::Date::fromTimePoint(std::chrono::system_clock::now());
    bool ended = false;
    bool requestMade = false;
    // The cloud draft the order names, which this send may use up: it ends with the record's send.
    DraftCloudLinks::PrintSend cloudDraft;

    void end(SendEnd how)
    {
        if (ended)
            return;
        ended = true;
        if (std::optional<SendRecordProblem> problem = OrderSendStates::shared().settleSend(key, id, time, how)) {
            std::clog << "An order's send ended and its record has a problem: " << problem->cause() << std::endl;
            if (auto report = settleReport(*problem, how, kind))
                showAlertOnceSettled(report->first, report->second);
        }
        cloudDraft.ended(how);
    }

    ~Send()
    {
        // Dropped before its request was made: it never left. One whose completions went unrun
        // (the process ending) stays on its way, in the record and the cloud draft's note alike.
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

void PlacingSend::showSuccess(ui::ViewController& screen, std::optional<std::string> title, std::optional<std::string> message,
    std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle, ui::AlertController::TapCallback tap) const
{
    const auto shown = ui::AlertPresenter::show(screen, std::move(title), std::move(message), std::move(cancelButtonTitle),
        std::move(destructiveButtonTitle), {}, std::move(tap));
    // A success no alert could tell was not seen: the order stays one that asks.
    if (shown && send_)
        OrderSendStates::shared().successShown(send_->key, send_->id, send_->form, copiesOf(send_->key, {}));
}

void PlacingSend::showSuccess(const CopiesRead& storedCopies, ui::ViewController& screen, std::optional<std::string> title,
    std::optional<std::string> message, std::optional<std::string> cancelButtonTitle) const
{
    const auto shown = ui::AlertPresenter::show(screen, std::move(title), std::move(message), std::move(cancelButtonTitle), std::nullopt, {}, {});
    if (shown && send_)
        OrderSendStates::shared().successShown(send_->key, send_->id, send_->form, copiesOf(send_->key, storedCopies));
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
    using Start = std::function<void(const PlacingSend&, const OrderIdentity&)>;

    static void refuse(const std::weak_ptr<ui::ViewController>& screen, const std::string& title, const std::string& message)
    {
        if (auto shown = screen.lock())
            showAlertWithOptions(*shown, title, message, "Aceptar", {});
    }

    // Notes the send in the record, then the cloud draft it may use up; starts it once both are
    // noted, else nothing leaves.
    static void begin(const std::weak_ptr<ui::ViewController>& screen, const OrderIdentity& order, const PlacingOrder& placing,
        const Start& start)
    {
        auto send = std::make_shared<PlacingSend::Send>();
        send->key = order.key;
        send->kind = placing.kind;
        send->form = placing.holding.form;
        if (std::optional<SendRecordProblem> problem
            = OrderSendStates::shared().beginSend(order.key, send->id, send->time, placing.holding.digest, placing.bar, placing.cloudDraft)) {
            send->ended = true;   // nothing was noted
            auto [title, message] = refusal(*problem, placing.kind);
            refuse(screen, title, message);
            return;
        }
        if (placing.settleDocument) {
            DraftCloudLinks::PrintSendNoted noted = placing.settleDocument(order);
            if (noted.notNoted) {
                send->end(SendEnd::neverLeft);
                refuse(screen, notSentTitle,
                    "No se ha podido anotar en el dispositivo que este envío puede gastar el borrador en la nube del pedido ("
                        + noteFailureCause(*noted.notNoted) + "), así que el pedido no ha salido.");
                return;
            }
            send->cloudDraft = std::move(noted.send);
        }
        if (start)
            start(PlacingSend(std::move(send)), order);
    }
};

void placement_detail::place(ui::ViewController& screen, OrderIdentity& order, PlacingOrder placing,
    std::function<void(const PlacingSend&, const OrderIdentity&)> start)
{
    // The kind of the document is part of the order's identity, settled with its key.
    order.setKind(placing.orderKind);
    const std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
    const OrderSendStates::Reading reading = OrderSendStates::shared().settleOrder(order, placing.holding);
    if (reading.problem) {
        auto [title, message] = refusal(*reading.problem, placing.kind);
        PlacingStep::refuse(weak, title, message);
        return;
    }
    if (!reading.state) {
        PlacingStep::begin(weak, order, placing, start);
        return;
    }
    auto [title, message] = question(*reading.state, placing.kind);
    showTwoActionAlert(screen, title, message, "Enviar de todos modos", "Cancelar",
        [weak, settled = order, placing = std::move(placing), start = std::move(start)] { PlacingStep::begin(weak, settled, placing, start); },
        {});
}
