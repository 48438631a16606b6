#pragma once
// The one home of an order's fate, by order key, for the whole device: how its sends ended, what
// they held (a digest of the order as the server received it), the bar they named, whether the user
// was shown its success and what each copy of it held then. It lives in the Documents file
// "orderSendStates", owner-only, written atomically before a request leaves and again when it ends,
// so that a process stopped mid-send leaves its send in flight, which the next start reads as
// unanswered. Every screen that places orders goes through it (placeOrder, in the shell), and it
// alone decides, as a send to print is about to leave, which order the send is and what the user is
// asked first (settleOrder; the rule is in models/OrderKey.h); copies of an order carry only their
// identity. Beside the sends it keeps which server orders are the device's own drafts and when a
// damaged record was lost.
//
// What an order's ended sends leave it asked moves by the table `sendTransitions`, indexed by state
// and end; the sends of this run still in flight stand beside it, told apart (SendState::inFlight).
// Nothing here fails open: a record that cannot be read stops placing sends; one that cannot be
// decoded is set aside, and every order it may have held is asked about before it goes again; an
// outcome that cannot be written is kept in memory and written with the next write that succeeds.
#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "models/OrderContent.h"
#include "models/OrderKey.h"
#include "platform/json/Date.h"
#include "platform/json/Json.h"

// The server's order `number` of `kind` ("brochure", "textile"), as the record names it.
std::string serverOrderName(std::string_view kind, std::int64_t number);

// One send of an order, told apart from every other (two sends begun in the same second too).
using SendId = std::string;
SendId makeSendId();

// What an order holds, as the record compares it: a digest of its document (orderDigestOf). Empty
// for an order that could not be made into one, which holds nothing to compare.
using OrderDigest = std::string;
// Every digest begins with the form its kind read orders in (`form.current`, "4/"), so that the
// digests of each kind compare by the kind's own form (OrderDigestForm, models/OrderContent.h).
OrderDigest contentDigest(std::string_view content, OrderDigestForm form);
// What an order holds now, as a send of it would hold it: its digest, with the form its kind reads
// orders in today, which the digest was written in (digestedOrderOf). One value: the form a digest
// is compared by is the one it was made with.
struct DigestedOrder {
    OrderDigest digest;
    OrderDigestForm form {};
};
// Whether `stored` holds what `holding` holds: the same digest, or one written in an earlier form
// that read the kind's orders as today's does.
bool sameHolding(const OrderDigest& stored, const DigestedOrder& holding);
// Whether `digest` was written in a form that read orders of `form`'s kind otherwise (an earlier
// one, a later version's, or one from before digests named their form): it compares with none.
bool ofEarlierForm(const OrderDigest& digest, OrderDigestForm form);

// What a document holds as an order: the canonical form its kind declares beside the document
// (OrderContent, models/OrderContent.h), digested in the kind's form. The one way every caller
// digests an order.
template <DeclaresOrderContent Document>
OrderDigest orderDigestOf(const Document& document)
{
    return contentDigest(json::encode(OrderContent<Document>::canonical(document)).value_or(std::string()),
        OrderContent<Document>::digestForm);
}

// The same, with its kind's form: what the step before a send compares (OrderSendStates::settleOrder).
template <DeclaresOrderContent Document>
DigestedOrder digestedOrderOf(const Document& document)
{
    return { orderDigestOf(document), OrderContent<Document>::digestForm };
}

// How one send ended, or how a send in flight is found after its process stopped.
enum class SendEnd {
    placed,            // the server took the order
    noReply,           // the request left and no answer came (a time-out, a lost connection)
    unreadableReply,   // the server answered 200 with a body that could not be read
    gatewayError,      // a gateway in front of the server answered 502 or 504
    refused,           // the server answered with a failure: the order is as it was
    neverLeft,         // the request never left the device
    processStopped,    // the process stopped before the answer (found at the next start)
};

inline constexpr std::size_t sendEndCount = static_cast<std::size_t>(SendEnd::processStopped) + 1;

// Whether a send that ended so may have placed the order: only an answered refusal and a request
// that never left are known not to have. The one answer to it, for the record and the cloud drafts.
constexpr bool mayHavePlaced(SendEnd end)
{
    return end != SendEnd::refused && end != SendEnd::neverLeft;
}

// Where an order's ended sends leave it: what the user is asked before it goes again. A send of
// this run still on its way is no state: it is told beside one (SendState::inFlight).
enum class SendQuestion {
    none,              // nothing: no send may have placed it
    noReply,           // a send got no answer
    unreadableReply,   // a send's answer could not be read
    gatewayError,      // a gateway answered a send in place of the server
    placed,            // the order was placed
    recordLost,        // the record that would say was lost, and the order is older than the loss
};

inline constexpr std::size_t sendQuestionCount = static_cast<std::size_t>(SendQuestion::recordLost) + 1;

// What becomes of the times an entry carries: the first send of what it says, and the latest.
enum class SendTimes {
    keep,     // as they were
    fresh,    // both the time of this send
    extend,   // the first stays; the latest is this send's
};

struct SendStep {
    SendQuestion to;
    SendTimes times;
};

namespace sendstates_detail {
// A row of the table, one step per end in the order of SendEnd; a row too short or too long does
// not compile.
template <class... Steps>
constexpr std::array<SendStep, sendEndCount> row(Steps... steps)
{
    static_assert(sizeof...(Steps) == sendEndCount, "one step for every end");
    return {steps...};
}
// The rows, one per state in the order of SendQuestion.
template <class... Rows>
constexpr std::array<std::array<SendStep, sendEndCount>, sendQuestionCount> table(Rows... rows)
{
    static_assert(sizeof...(Rows) == sendQuestionCount, "one row for every state");
    return {rows...};
}
}

// Every ended send, from every state, indexed by state and end: only a success settles an order; a
// placed order stays placed (an unanswered resend moves only its latest time); an answered failure
// or a request that never left changes nothing; any other end may have placed the order, and is
// asked about.
inline constexpr auto sendTransitions = [] {
    using namespace sendstates_detail;
    using Q = SendQuestion;
    using T = SendTimes;
    // Columns: placed, noReply, unreadableReply, gatewayError, refused, neverLeft, processStopped.
    return table(
        /* none */ row(SendStep{Q::placed, T::fresh}, SendStep{Q::noReply, T::fresh}, SendStep{Q::unreadableReply, T::fresh},
            SendStep{Q::gatewayError, T::fresh}, SendStep{Q::none, T::keep}, SendStep{Q::none, T::keep}, SendStep{Q::noReply, T::fresh}),
        /* noReply */ row(SendStep{Q::placed, T::fresh}, SendStep{Q::noReply, T::extend}, SendStep{Q::unreadableReply, T::extend},
            SendStep{Q::gatewayError, T::extend}, SendStep{Q::noReply, T::keep}, SendStep{Q::noReply, T::keep},
            SendStep{Q::noReply, T::extend}),
        /* unreadableReply */ row(SendStep{Q::placed, T::fresh}, SendStep{Q::noReply, T::extend},
            SendStep{Q::unreadableReply, T::extend}, SendStep{Q::gatewayError, T::extend}, SendStep{Q::unreadableReply, T::keep},
            SendStep{Q::unreadableReply, T::keep}, SendStep{Q::noReply, T::extend}),
        /* gatewayError */ row(SendStep{Q::placed, T::fresh}, SendStep{Q::noReply, T::extend}, SendStep{Q::unreadableReply, T::extend},
            SendStep{Q::gatewayError, T::extend}, SendStep{Q::gatewayError, T::keep}, SendStep{Q::gatewayError, T::keep},
            SendStep{Q::noReply, T::extend}),
        /* placed */ row(SendStep{Q::placed, T::fresh}, SendStep{Q::placed, T::extend}, SendStep{Q::placed, T::extend},
            SendStep{Q::placed, T::extend}, SendStep{Q::placed, T::keep}, SendStep{Q::placed, T::keep}, SendStep{Q::placed, T::extend}),
        /* recordLost */ row(SendStep{Q::placed, T::fresh}, SendStep{Q::noReply, T::fresh}, SendStep{Q::unreadableReply, T::fresh},
            SendStep{Q::gatewayError, T::fresh}, SendStep{Q::recordLost, T::keep}, SendStep{Q::recordLost, T::keep},
            SendStep{Q::noReply, T::fresh}));
}();

// The step of the table for a state and an ended send.
constexpr const SendStep& sendTransition(SendQuestion from, SendEnd end)
{
    return sendTransitions[static_cast<std::size_t>(from)][static_cast<std::size_t>(end)];
}

// An end that cannot have placed the order leaves every state as it was.
static_assert([] {
    for (std::size_t from = 0; from < sendQuestionCount; ++from) {
        for (std::size_t end = 0; end < sendEndCount; ++end) {
            const SendStep& step = sendTransitions[from][end];
            if (!mayHavePlaced(static_cast<SendEnd>(end)) && (step.to != static_cast<SendQuestion>(from) || step.times != SendTimes::keep))
                return false;
        }
    }
    return true;
}());

// What the user is asked about before an order goes again: where its ended sends left it, and
// whether a send of this run is still on its way.
struct SendState {
    SendQuestion question = SendQuestion::none;
    json::Date first;   // the first send of what it says (for a placed order, the send that placed it;
                        // for a lost record, when it was lost; with a send on its way, the first send
                        // of it or of what the state says)
    json::Date last;    // the latest send of it
    std::string lostRecord;   // recordLost: the record set aside, by its name in the device folder
    bool inFlight = false;    // a send of this run is on its way: the question is about that send
    std::optional<OrderedBar> bar;   // the bar the latest send it is about named, if it named one

    friend bool operator==(const SendState&, const SendState&) = default;
};

// Why the record of sends could not serve.
struct SendRecordProblem {
    enum class Kind {
        unreadable,   // the file is there and cannot be read: nothing may be placed, and it stays
        damaged,      // the file could not be decoded: set aside (else it stays, as one unreadable)
        unwritten,    // an outcome could not be written: kept in memory until a write succeeds
    };
    Kind kind;
    std::error_code error;   // unreadable, unwritten, and damaged when it could not be set aside
    std::string setAside;    // damaged: where it was kept, by its name in the device folder

    // What the user reads of it, in Spanish: the cause, or where the damaged record was kept.
    std::string cause() const;
    // Whether the file may be written all the same (it is not one that stays unreadable).
    bool mayWrite() const;
};

class OrderSendStates {
public:
    static constexpr std::size_t placedOrderMemory = 1000;
    static constexpr std::size_t serverOrderMemory = 1000;
    static constexpr std::string_view fileName = "orderSendStates";
    // The file by its name in the device folder, as the user is told it.
    static std::string fileNameInDeviceFolder();

    static OrderSendStates& shared();

    // A record of its own, as another process on the same device has; tests give smaller memories.
    explicit OrderSendStates(std::size_t placedOrders = placedOrderMemory, std::size_t serverOrders = serverOrderMemory);

    // The record's answer: every caller decides what a record that cannot serve means to it.
    struct [[nodiscard]] Reading {
        std::optional<SendState> state;            // none when nothing is to be asked
        std::optional<SendRecordProblem> problem;  // the record cannot serve: nothing may be placed now
    };
    // What the order's own sends leave it asked, whatever it holds.
    Reading stateOf(const OrderKey& key);

    // Where the order's own sends leave a send of it, whatever it holds: what a draft kept under a
    // name must not be cut from (orders/store/NamedDrafts.h). `form`: its kind's digest form.
    enum class OwnSends {
        none,      // none of them may have placed it
        open,      // one may have, and the user saw no success of it: a send unanswered, on its way,
                   // placed unseen, or older than a record that was lost: any send of it asks
        settled,   // placed, and the user saw the success: only what its copies held then asks
    };
    struct [[nodiscard]] OwnSendsReading {
        OwnSends sends = OwnSends::none;
        std::optional<SendRecordProblem> problem;   // the record cannot serve: `sends` says nothing
    };
    OwnSendsReading ownSendsOf(const OrderKey& key, OrderDigestForm form);

    // The one step before a send to print of `order`, holding `holding` (digested in its kind's
    // form), leaves: by the record alone, what the user is asked first (the order's own send
    // unanswered, or its success not shown; a copy that held this when the success the user saw
    // came; then the latest send of any order, of any key, that may have placed it and held the
    // same) and, when nothing is to be asked and the user saw the order's success, a new key for it:
    // it holds something else, and is a new order (see models/OrderKey.h).
    Reading settleOrder(OrderIdentity& order, const DigestedOrder& holding);

    // Notes a send of the order, holding `holding` and naming `bar`, as in flight, on the disk,
    // before its request leaves; with a problem the request must not leave, and the order stays as
    // it was.
    // `cloudDraft`: the server's order whose number the send carries (a cloud draft it may make the
    // order it places), as serverOrderName names it.
    [[nodiscard]] std::optional<SendRecordProblem> beginSend(const OrderKey& key, const SendId& send, const json::Date& time,
        const OrderDigest& holding = {}, const std::optional<OrderedBar>& bar = std::nullopt,
        const std::optional<std::string>& cloudDraft = std::nullopt);

    // The send begun at `time` has ended as `end`. A problem says the outcome is kept in memory only
    // (unwritten), or that the record was found damaged and set aside.
    [[nodiscard]] std::optional<SendRecordProblem> settleSend(const OrderKey& key, const SendId& send, const json::Date& time,
        SendEnd end);

    // The user was shown the success of `send`, which just placed the order: the order ends, with
    // every copy of it then on the device, each as it holds now (`copies`: what a send of each would
    // hold, in its kind's `form`). Any of them sent later asks; one changed since is a new order.
    // Nothing unless that send is the order's latest end in this process, and a success.
    void successShown(const OrderKey& key, const SendId& send, OrderDigestForm form, const std::vector<OrderDigest>& copies = {});

    // An unanswered send that a file without a key recorded in itself: for an order the record does not
    // know, a send that got no answer at `time`.
    void adoptUnansweredSend(const OrderKey& key, const json::Date& time);

    // The server's order `number` of `kind` is the order `key` (a reply's number went into its
    // stored draft); `replaced`, the number the draft went with, if the server gave another, names
    // no cloud draft any more.
    void linkServerOrder(std::string_view kind, std::int64_t number, const OrderKey& key,
        std::optional<std::int64_t> replaced = std::nullopt);
    // The server's order `number` of `kind` is gone (its cloud draft was deleted).
    void forgetServerOrder(std::string_view kind, std::int64_t number);
    // After a record was lost, the numbers the stored drafts carry, each with its draft's key, are
    // linked again where the record holds no link of them, once for each loss: `drafts` is read
    // only then.
    struct StoredDraftNumber {
        std::string_view kind;
        std::int64_t number;
        OrderKey key;
    };
    void relinkStoredDraftsAfterLoss(const std::function<std::vector<StoredDraftNumber>()>& drafts);
    // The key of the server's order `number` of `kind`: the order it is linked to, else its own.
    OrderKey orderKeyOfServerOrder(std::string_view kind, std::int64_t number);
    // Every cloud draft a send of any order carried that may have placed it (ended so, or on its way
    // in this run), with that order's key: a cloud draft it may have made the order it placed. What
    // the record last held when it cannot be read now.
    struct CarriedCloudDraft {
        std::string serverOrder;   // as serverOrderName names it
        OrderKey key;
    };
    std::vector<CarriedCloudDraft> cloudDraftsSendsMayHavePlaced();

    // One order in the file.
    struct InFlight {
        SendId send;   // empty for a send noted without its own id
        json::Date time;
        OrderDigest holding;   // what it holds; empty when it was noted without
        std::optional<OrderedBar> bar;   // the bar it names, if it names one
        std::optional<std::string> cloudDraft;   // the server's order whose number it carries, if any

        friend bool operator==(const InFlight&, const InFlight&) = default;
    };
    struct Entry {
        SendQuestion state = SendQuestion::none;
        json::Date first;
        json::Date last;
        std::int64_t sequence = 0;        // orders the entries by their last change
        std::vector<InFlight> inFlight;   // sends begun and not ended
        // What its sends that may have placed it held (placed, unanswered, stopped), oldest first.
        std::vector<OrderDigest> held;
        // Its latest send that may have placed it was a success the user was shown.
        bool successShown = false;
        // What each copy of the order on the device held when a success the user saw came: sent
        // later unchanged, a copy asks.
        std::vector<OrderDigest> settledCopies;
        // The bar its latest send that may have placed it named, if it named one.
        std::optional<OrderedBar> bar;
        // The cloud drafts its sends that may have placed it carried the numbers of.
        std::vector<std::string> cloudDrafts;

        friend bool operator==(const Entry&, const Entry&) = default;
    };
    using Entries = std::map<OrderKey, Entry>;
    // A record that was found damaged and set aside.
    struct Loss {
        std::chrono::system_clock::time_point time;
        std::string setAside;   // by its name in the device folder
        // How many records the device had lost with this one; none for a loss noted without a count,
        // which keys are compared with by the clock.
        std::optional<std::int64_t> count;
        bool relinked = false;   // the stored drafts' numbers were linked again since

        friend bool operator==(const Loss&, const Loss&) = default;
    };
    struct ServerOrderLink {
        std::string serverOrder;   // kind ":" number
        OrderKey key;

        friend bool operator==(const ServerOrderLink&, const ServerOrderLink&) = default;
    };
    struct Record {
        Entries entries;
        std::vector<ServerOrderLink> links;   // the oldest first
        std::optional<Loss> loss;             // the latest
    };

private:
    struct Loaded {
        Record record;
        std::optional<SendRecordProblem> problem;
    };

    std::filesystem::path path() const;
    // The file with this run's unwritten changes over it, and a stopped process's sends ended.
    Loaded load(const std::filesystem::path& file);
    // Writes `record`, or keeps what changed in memory when the disk refuses.
    std::optional<SendRecordProblem> store(const std::filesystem::path& file, Record record, const std::set<OrderKey>& changed);
    // Keeps what changed in `record` to be written with the next write that succeeds.
    void keepUnwritten(const std::filesystem::path& file, const Record& record, const std::set<OrderKey>& changed);
    void endStoppedSends(Entry& entry) const;
    // Writes the record with its links changed, or keeps them in memory.
    void storeLinks(const std::filesystem::path& file, Loaded& loaded);
    void forgetOldPlacedOrders(Entries& entries) const;

    std::size_t placedOrders_;
    std::size_t serverOrders_;
    std::mutex mutex_;
    // Sends of this process in flight; any other send in flight was left by a process that stopped.
    std::set<SendId> inFlightHere_;
    // By order: the latest send of this process that may have placed it, when that was a success.
    std::map<OrderKey, SendId> placedHere_;
    // By file: what this run changed and could not write, newer than what the file holds.
    std::map<std::filesystem::path, Record> unwritten_;
    // By file: what it held when last read, for an outcome that ends while it cannot be read.
    std::map<std::filesystem::path, Record> lastRead_;
};

// The identity of a draft filled from `document`: the document's own, for the document's kind; for
// a document without a key that recorded an unanswered send, the key that send was handed over
// under; for an order the server numbered that comes without a record of the device's
// (downloaded), the key of the draft it is linked to, or its own (see models/OrderKey.h); else a new
// order. A document whose record names no copy stands for every such file of its order.
template <class Document>
OrderIdentity loadedOrderIdentity(const Document& document, std::string_view serverKind)
{
    const OrderDeviceRecord record = document.deviceOnly.value_or(OrderDeviceRecord{});
    const std::optional<OrderKind> kind = orderKindOf(document);
    if (record.orderKey)
        return identityInRecord(record, *record.orderKey, kind);
    OrderIdentity identity;
    if (record.legacyUnansweredSend)
        identity.key = earlierUnansweredSendKey(*record.legacyUnansweredSend);
    else if (document.orderIdentifier)
        identity.key = OrderSendStates::shared().orderKeyOfServerOrder(serverKind, *document.orderIdentifier);
    identity.bar = record.bar;
    identity.otherBars = record.otherBars;
    if (record.copy)
        identity.copy = *record.copy;
    identity.kind = kind;
    return identity;
}
