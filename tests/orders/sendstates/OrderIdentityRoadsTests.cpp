#include <gtest/gtest.h>

#include "orders/sendstates/OrderSendStates.h"
#include "platform/foundation/DeviceFolders.h"
#include "support/TestSupport.h"

namespace {

// The digest form of the orders these roads place.
constexpr OrderDigestForm kindForm{.current = 4, .sameSince = 4};

// What the user is asked before a send to print, by its title; none when the send goes at once.
constexpr const char* alreadyPlaced = "Pedido ya realizado";
constexpr const char* noAnswer = "Envío sin respuesta";
constexpr const char* unasked = nullptr;

const char* titleOf(const std::optional<SendState>& state)
{
    if (!state)
        return unasked;
    if (state->inFlight)
        return noAnswer;
    switch (state->question) {
    case SendQuestion::placed:
        return alreadyPlaced;
    case SendQuestion::recordLost:
        return "Registro de envíos perdido";
    case SendQuestion::none:
    case SendQuestion::noReply:
    case SendQuestion::unreadableReply:
    case SendQuestion::gatewayError:
        break;
    }
    return noAnswer;
}

// One step of a road through a draft (or a form) and its sends to print.
struct Step {
    enum Kind { bar, ofKind, send, reopened, standsFor, newForm } kind;
    OrderedBar barGiven{};
    std::string holding{};            // send: what the order holds now; kind: the kind of document
    const char* asked = unasked;      // send: the question the user meets first
    std::optional<SendEnd> end{};     // send: how it ended; none when the user cancelled the question
    bool shown = true;                // send placed: the user was shown the success
    std::size_t keyAfterStep = 0;     // standsFor
    std::vector<std::string> copies{};   // send placed and shown: what the other copies held then
};
Step barStep(OrderedBar given) { return {Step::bar, std::move(given)}; }
// The draft made into a document of another kind (a wine menu from a chalkboard's draft).
Step kindStep(std::string kind) { return {Step::ofKind, {}, std::move(kind)}; }
// Placed and shown while other copies of the order held `copies`.
Step sentWithCopies(std::string holding, std::vector<std::string> copies)
{
    return {Step::send, {}, std::move(holding), unasked, SendEnd::placed, true, 0, std::move(copies)};
}
// Sent at once, without a question, and ended as `end`.
Step sent(std::string holding, SendEnd end = SendEnd::placed) { return {Step::send, {}, std::move(holding), unasked, end}; }
// Placed, but the screen was gone when the answer came: the user did not see the success.
Step placedUnseen(std::string holding) { return {Step::send, {}, std::move(holding), unasked, SendEnd::placed, false}; }
// Asked first, and cancelled.
Step asks(std::string holding, const char* title) { return {Step::send, {}, std::move(holding), title, std::nullopt}; }
// Asked first, sent all the same ("Enviar de todos modos"), and ended as `end`.
Step askedAndSent(std::string holding, const char* title, SendEnd end) { return {Step::send, {}, std::move(holding), title, end}; }
// The copy opened from a stored file (the editor reopened, a restart, a "Guardar como" copy, a row of
// "Pedidos"): what the file's record holds, a copy of its own.
const Step reopenedStep{Step::reopened};
// The server's copy opened for a number an upload got after step `step`: the draft, however it
// moved on since, as it stood for the key it had then.
Step standsForStep(std::size_t step) { return {Step::standsFor, {}, {}, unasked, std::nullopt, true, step}; }
// Another form or draft begun afresh (a poster form opened again, a copy of a sent order).
const Step newFormStep{Step::newForm};

// A road's own device, with its record of sends.
class Road {
public:
    Road() { foundation::setDeviceHome(device_.path()); }

    void take(OrderIdentity& identity, const Step& step, const std::vector<OrderKey>& keys)
    {
        switch (step.kind) {
        case Step::bar:
            identity.setBar(step.barGiven);
            return;
        case Step::ofKind:
            identity.setKind(step.holding);
            return;
        case Step::send:
            return send(identity, step);
        case Step::reopened: {
            struct Document {
                std::optional<OrderDeviceRecord> deviceOnly;
            } document;
            setOrderIdentity(document, identity);
            makeNewCopy(document);
            identity = identityInRecord(*document.deviceOnly, *document.deviceOnly->orderKey, std::nullopt);
            return;
        }
        case Step::standsFor:
            EXPECT_TRUE(identity.standFor(keys.at(step.keyAfterStep)));
            return;
        case Step::newForm:
            identity = OrderIdentity{};
            return;
        }
    }

private:
    void send(OrderIdentity& identity, const Step& step)
    {
        const OrderDigest holding = contentDigest(step.holding, kindForm);
        const OrderSendStates::Reading reading = states_.settleOrder(identity, { holding, kindForm });
        ASSERT_FALSE(reading.problem);
        EXPECT_STREQ(titleOf(reading.state), step.asked) << "sending «" << step.holding << "»";
        if (!step.end)
            return;
        const SendId id = makeSendId();
        time_.minute += 1;
        // A process that stopped mid-send: its send is found in flight by the next reading.
        if (*step.end == SendEnd::processStopped) {
            ASSERT_FALSE(OrderSendStates().beginSend(identity.key, id, time_, holding));
            return;
        }
        ASSERT_FALSE(states_.beginSend(identity.key, id, time_, holding));
        ASSERT_FALSE(states_.settleSend(identity.key, id, time_, *step.end));
        if (*step.end == SendEnd::placed && step.shown) {
            std::vector<OrderDigest> copies;
            for (const std::string& copy : step.copies)
                copies.push_back(contentDigest(copy, kindForm));
            states_.successShown(identity.key, id, kindForm, copies);
        }
    }

    testsupport::TemporaryFolder device_;
    OrderSendStates states_;
    json::Date time_{2026, 12, 13, 10, 0, 0};
};

// A draft's roads through its bar and its sends to print, as the forms take them. Each road starts
// from a new draft and a record of sends of its own; each send says what the user is asked first.
// The key a road ends with is the key it had after the step `sameAs` names (0 is the new draft), or
// a new one unlike every earlier key.
TEST(OrderIdentity, TheRoadsOfOneDraft)
{
    const OrderedBar none{std::nullopt, ""};
    const OrderedBar sol{"100400", "Bar Sol"};
    const OrderedBar luna{"100300", "Bar Luna"};
    const OrderedBar pepe{std::nullopt, "Bar Pepe"};
    constexpr int aNewKey = -1;
    const struct {
        const char* road;
        std::vector<Step> steps;
        int sameAs;
    } roads[] = {
        {"the first bar given", {barStep(sol)}, 0},
        {"the name corrected", {barStep(sol), barStep({"100400", "Bar del Sol"})}, 1},
        {"a name alone corrected", {barStep(pepe), barStep({std::nullopt, "Bar Pepa"})}, 1},
        {"the code added to the name, looked up", {barStep({std::nullopt, "Taberna Puerto"}), barStep({"100400", "Taberna del Puerto"})}, 1},
        {"another bar", {barStep(sol), barStep(luna)}, aNewKey},
        {"changed and back", {barStep(sol), barStep(luna), barStep(sol)}, 1},
        {"changed and back twice", {barStep(sol), barStep(luna), barStep(sol), barStep(luna)}, 2},
        {"cleared and set again", {barStep(sol), barStep(none), barStep(sol)}, 1},
        {"cleared and set to another", {barStep(sol), barStep(none), barStep(luna)}, aNewKey},
        {"name cleared, a new code typed", {barStep(sol), barStep({"100400", ""}), barStep({"100300", ""})}, aNewKey},
        {"a name given a code, then another bar", {barStep({std::nullopt, "Bar Sol"}), barStep(luna), barStep(sol)}, aNewKey},
        {"opened again, back to the bar it was for", {barStep(sol), barStep(luna), reopenedStep, barStep(sol)}, 1},
        {"opened again, then another bar", {barStep(sol), reopenedStep, barStep(luna)}, aNewKey},
        {"the server's copy of a draft moved on since", {barStep(sol), barStep(luna), barStep(sol), standsForStep(2)}, 2},
        {"the server's copy, back to the draft's first bar", {barStep(sol), barStep(luna), barStep(sol), standsForStep(2), barStep(sol)}, 1},

        // An order's own sends.
        {"changed while unanswered", {barStep(sol), sent("carta", SendEnd::noReply), asks("carta con vino", noAnswer)}, 1},
        {"a name corrected while unanswered", {barStep(pepe), sent("carta", SendEnd::noReply), barStep({std::nullopt, "Bar Pepa"}),
             asks("carta de Bar Pepa", noAnswer)}, 1},
        {"refused, then changed", {barStep(sol), sent("carta", SendEnd::refused), sent("carta con vino")}, 1},
        {"a success, sent again unchanged", {barStep(sol), sent("carta"), asks("carta", alreadyPlaced)}, 1},
        {"a success, changed, saved and set back", {barStep(sol), sent("carta"), reopenedStep, asks("carta", alreadyPlaced)}, 1},
        {"a success the user did not see, then changed", {barStep(sol), placedUnseen("carta"), asks("carta de vinos", alreadyPlaced)}, 1},
        {"a success, sent again without an answer, then changed",
            {barStep(sol), sent("carta"), askedAndSent("carta", alreadyPlaced, SendEnd::noReply), asks("carta de vinos", alreadyPlaced)}, 1},

        // A success the user saw ends the order: what the draft holds next is a new one.
        {"a change after a success", {barStep(sol), sent("carta"), sent("carta de vinos")}, aNewKey},
        {"a change after a success, unanswered, and the next change",
            {barStep(sol), sent("carta"), sent("vinos", SendEnd::noReply), asks("más vinos", noAnswer)}, 3},
        {"a success, reopened in the same run, other prices", {barStep(sol), sent("carta"), reopenedStep, sent("carta 2,60")}, aNewKey},
        {"two copies kept with «Guardar como», one placed, the other sent",
            {barStep(sol), reopenedStep, sentWithCopies("Verano, 2 pizarras", {"Invierno, 3 pizarras"}), reopenedStep,
                asks("Invierno, 3 pizarras", alreadyPlaced)}, 1},
        {"placed for one bar, another, and the first with other prices",
            {barStep(sol), sent("carta Sol"), barStep(luna), sent("carta Luna"), barStep(sol), sent("carta Sol 2,60")}, aNewKey},
        {"a request placed, another date", {barStep(pepe), sent("concierto 15-06-2099"), sent("concierto 22-06-2099")}, aNewKey},
        {"a success, another bar and back", {barStep(sol), sent("carta"), barStep(luna), barStep(sol), asks("carta", alreadyPlaced)}, 1},
        // A refusal never may have placed the order: the success stays the one the user saw.
        {"placed, refused, then changed", {barStep(sol), sent("carta"), askedAndSent("carta", alreadyPlaced, SendEnd::refused),
             sent("carta de vinos")}, aNewKey},

        // A success the user saw settles every copy of the order as it was then.
        {"a copy that held something else then", {barStep(pepe), sentWithCopies("Bar Pepe", {"Bar Pepa"}), asks("Bar Pepa", alreadyPlaced)},
            1},
        {"a copy changed since", {barStep(pepe), sentWithCopies("Bar Pepe", {"Bar Pepa"}), sent("Bar Pepa, terraza")}, aNewKey},
        {"a copy sent again after a second success", {barStep(pepe), sentWithCopies("Bar Pepe", {"Bar Pepa"}),
             askedAndSent("Bar Pepa", alreadyPlaced, SendEnd::placed), asks("Bar Pepe", alreadyPlaced)}, 1},

        // Another kind of document is another order, for every bar it is for.
        {"another kind", {barStep(sol), kindStep("pizarra"), kindStep("vinos")}, aNewKey},
        {"another kind and back", {barStep(sol), kindStep("pizarra"), kindStep("vinos"), kindStep("pizarra")}, 0},
        {"another kind, its bar changed and back", {barStep(sol), kindStep("pizarra"), kindStep("vinos"), barStep(luna), barStep(sol)}, 3},
        {"another bar and kind, and back to both",
            {barStep(sol), kindStep("pizarra"), barStep(luna), kindStep("vinos"), barStep(sol), kindStep("pizarra")}, 2},
        {"an unanswered kind, then another", {barStep(sol), kindStep("pizarra"), sent("pizarra", SendEnd::noReply), kindStep("vinos"),
             sent("vinos", SendEnd::noReply)}, 4},
        {"a success of another kind changed, then the first kind again",
            {barStep(sol), kindStep("pizarra"), sent("pizarra", SendEnd::noReply), kindStep("vinos"), sent("vinos"), sent("más vinos"),
                kindStep("pizarra"), asks("pizarra, otra", noAnswer)}, 2},

        // What a send placed or left unanswered asks, whatever the order's key.
        {"placed, changed and placed, set back",
            {barStep(pepe), sent("Bar Pepe"), barStep({std::nullopt, "Bar PepeTerraza"}), sent("Bar PepeTerraza"),
                barStep(pepe), asks("Bar Pepe", alreadyPlaced)}, 4},
        {"unanswered, a new form filled the same", {sent("cartel 100200", SendEnd::noReply), newFormStep, asks("cartel 100200", noAnswer)},
            2},
        {"placed, a copy of it sent unchanged", {barStep(sol), sent("carta"), newFormStep, asks("carta", alreadyPlaced)}, 3},
        {"a stopped send, a new form filled the same", {sent("cartel", SendEnd::processStopped), newFormStep, asks("cartel", noAnswer)}, 2},
        {"refused, a new form filled the same", {sent("cartel", SendEnd::refused), newFormStep, sent("cartel")}, 2},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        Road taken;
        OrderIdentity identity;
        std::vector<OrderKey> keys{identity.key};
        for (const Step& step : road.steps) {
            taken.take(identity, step, keys);
            keys.push_back(identity.key);
        }
        if (road.sameAs == aNewKey) {
            EXPECT_EQ(std::count(keys.begin(), keys.end() - 1, identity.key), 0);
        } else {
            EXPECT_EQ(identity.key, keys[static_cast<std::size_t>(road.sameAs)]);
        }
    }
}

}
