#pragma once
// An order's identity on the device: which copies of an order, and which roads through the
// screens, are the same order. What became of an order's sends is kept apart, once, in the record
// of sends (orders/sendstates/OrderSendStates.h); the copies carry only their identity.
//
// The rule. An order's copies are every stored file, autosave and editor under its key. While no
// success of it was shown, a send of any copy asks when a send of the order may have placed it
// («Envío sin respuesta», «Pedido ya realizado»). A success the user saw ends the order and settles
// every copy of it then on the device, as each held it at that moment (the record keeps what each
// held): sent later unchanged, any of them asks «Pedido ya realizado»; a copy is a new order, sent
// without a question under a key of its own, only once the user changed it after that success.
// Whatever its key, an order that holds what a send placed or left unanswered asks too (another
// poster or activation form filled the same, a "Copiar" of an order this device placed); what an
// order holds is what the server reads as the order, in the one form each kind declares beside its
// document (OrderContent, orderDigestOf).
// The record decides all of this as a send to print is about to leave, or is kept without network
// (OrderSendStates::settleOrder); no editor or form keeps anything of an order's fate.
//
// Which order a draft stands for:
// - An order begins as a new draft or form, or as a deliberate copy (a copied order or selling
//   sheet, a related activation request): each begins with a key of its own.
// - A draft kept with "Guardar como" is its editor's order, the order of the stored draft it is kept
//   over, or a deliberate copy (OrderIdentity::becomeDeliberateCopy), and updates one cloud draft or
//   none: one table decides both, cell by cell (keptDraftTable, orders/store/NamedDrafts.h). What it
//   keeps of this rule: keeping never cuts a draft from an open send of the order the editor held;
//   a copy is made only under a name no stored draft has; a name keeps one cloud draft. The editor
//   holds the order kept and the name it was kept under; the outbox files, the autosave and the
//   editor of an order, and the named draft the editor was opened from or last kept, stay its copies.
// - An order is of one kind of document (each kind of drink menu, the textile orders of each
//   section, posters, activation requests, selling sheets): the same draft made into another kind
//   (a chalkboard's draft carried into the wine-menu section) is another order, with a key of its
//   own, which follows from the draft's key and the kind; back to the kind it was, it is that
//   kind's order again (OrderIdentity::setKind). The kind is settled with the key, as the send
//   leaves or is kept.
// - An order is for one bar. Only two different codes make two bars: a bar corrected (its name
//   changed, a code given to a bar that had none) is the same bar, and a bar cleared is no other
//   bar. A draft switched to another bar is that bar's order of the same kind: the key it had for
//   that bar before, else the key that follows from the draft's first key and the bar's code, so
//   that two copies of one draft moved to the same bar agree; cleared and set again, or changed and
//   changed back, the draft is the order it was for that bar (OrderIdentity::setBar).
// - Every copy of an order carries its identity unchanged: the draft, its autosave, the stored
//   files, the rows of the orders screen, the forms. Every road that opens a copy hands the whole
//   identity over (key, kind, bar, the keys of the other bars and kinds), the server's copy of a
//   stored draft too.
// - The server's copy of a draft the device uploaded (a cloud draft) is that draft's order: every
//   number a reply gives a stored draft is linked to the draft's identity in the send states, and
//   the server's copy opened later takes it. A server order the device holds no link for is one
//   order at every opening (serverOrderKey).
// - Copies of one order may stand apart (an outbox file kept from one editor, the cloud copy
//   opened again in another): each editing copy has a name of its own. A file kept without network
//   takes the place of, and a send placed from its copy removes, only the outbox file of the same
//   copy, of the same kind of document, for the same bar as written (writesSameBar): a name that
//   says nothing of a bar for the questions still keeps another bar's order apart on the disk.
// - A key says how many records of sends the device had lost when it was made: after a record is
//   lost, every order made before the loss may have been in it. The device counts its losses
//   itself; the clock, which may jump, says nothing of it.
//
// Stored documents carry the identity under "device", which no request carries (toJSONData).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Date.h"
#include "platform/json/Json.h"

using OrderKey = std::string;
// One editing copy of an order: a draft with its autosave and the outbox file it is kept in.
using OrderCopy = std::string;

// A new key, unlike any other, that says how many records of sends the device had lost by then.
OrderKey makeOrderKey();
// How many lost records the device had counted when the key was made; nothing for a key that does
// not say (one that says only when it was made, one made of the server's number or of a stored file).
std::optional<std::int64_t> recordLossesBefore(const OrderKey& key);
// When a key that says no count of losses was made, if it says; nothing for any other key.
std::optional<std::chrono::system_clock::time_point> orderKeyMadeAt(const OrderKey& key);
// The count of lost records that new keys carry, kept in the device's preferences: the record of
// sends raises it when it finds itself lost, and reads it as the least its own count may be.
std::int64_t knownRecordLosses();
void setKnownRecordLosses(std::int64_t losses);

// The kinds of order the server numbers for the device's stored drafts.
inline constexpr std::string_view brochureServerKind = "brochure";
inline constexpr std::string_view textileServerKind = "textile";

// The key of the order the server numbered `number`, of the kind `kind`: the same at every opening
// of that order on a device that holds no link of it to a draft of its own.
OrderKey serverOrderKey(std::string_view kind, std::int64_t number);

// The key of a stored file without one: the same at every reading of the file, which is named by its
// identity or, for a file without an identity, by where it lies.
OrderKey storedFileOrderKey(std::string_view fileIdentityOrPlace);

// A new name for an editing copy.
OrderCopy makeOrderCopy();

// The bar an order is for: its Norvato code and its establishment name.
struct OrderedBar {
    std::optional<std::string> pold;
    std::string name;

    friend bool operator==(const OrderedBar&, const OrderedBar&) = default;
};
// No code and no name (white space aside): no bar at all.
bool namesNoBar(const OrderedBar& bar);
// One bar unless two codes differ (white space around aside): a name says nothing, since a name is
// corrected and a code given later. The rule of an order's identity, and of its questions.
bool isSameBar(const OrderedBar& a, const OrderedBar& b);
// The same bar as written: the same code; or, when neither has one, the same name, case and runs of
// white space aside. The rule of which stored file an order may take the place of: unsure is two bars.
bool writesSameBar(const OrderedBar& a, const OrderedBar& b);
// The bar as that rule reads it: its code alone, white space around aside; without one, its name
// as written, case and runs of white space aside. Equal exactly when writesSameBar holds.
OrderedBar writtenBar(const OrderedBar& bar);

// The kind of order a document is: a drink menu of one kind, the textile order of one section, a
// poster, an activation request, a selling sheet. Another kind is another order, whatever draft it
// was made from.
using OrderKind = std::string;

// A document declares its kind beside it, as a function `orderKindOf` of its own; one that declares
// none is of one kind only, which its screen names.
template <class Document>
std::optional<OrderKind> orderKindOf(const Document&)
{
    return std::nullopt;
}

// The key a draft had while it was for another bar, or another kind (which its key says).
struct BarOrderKey {
    OrderedBar bar;
    OrderKey key;

    friend bool operator==(const BarOrderKey&, const BarOrderKey&) = default;
};
using BarOrderKeys = std::vector<BarOrderKey>;

// What a draft or a form knows of the order it stands for.
struct OrderIdentity {
    OrderKey key = makeOrderKey();
    std::optional<OrderedBar> bar;   // the bar `key` is for; none while the order has had none
    BarOrderKeys otherBars;          // the keys it had for the other bars and kinds it was for
    OrderCopy copy = makeOrderCopy();
    // The kind the draft's orders began as, whose keys name no kind; none until a document says.
    std::optional<OrderKind> kind;

    // The kind `key` is for; none while the draft has had none.
    std::optional<OrderKind> currentKind() const;
    // The kind one of the draft's keys is for.
    std::optional<OrderKind> kindOfKey(const OrderKey& each) const;
    // The order once the draft is made into a document of `kind`: the first kind, or the same kind,
    // is the same order; another kind is that kind's order, its earlier key for this bar or the one
    // that follows from this key and the kind, so that two copies of one draft agree; back to a kind
    // it was, the draft is that kind's order again.
    void setKind(const OrderKind& kind);

    // The order once the draft's bar is `bar`, where it named `named` until now: a blank one changes
    // nothing; the first bar, or the same bar, is the same order; another bar is that bar's order
    // of the same kind, its earlier key or the one that follows from the draft's first key, while
    // this one's key is kept for this bar. An identity that knows no bar of its own (a record without "bar") is
    // for the bar the draft named.
    void setBar(const OrderedBar& bar, const OrderedBar& named = {});
    // The draft as it stood for `key`, one of its keys: for the kind and the bar that key is for.
    // False when `key` is none of the draft's.
    bool standFor(const OrderKey& key);

    // A success the user saw ended the order the draft stood for: what it holds now is a new order,
    // for the same bar and kind. The keys of the other bars stay, and the first kind's.
    void startNewOrder();
    // The draft kept under a name of its own ("Guardar como"): a new order for the same bar and kind,
    // in an editing copy of its own, that keeps none of the keys the draft had for other bars and
    // kinds, which stay the first order's.
    void becomeDeliberateCopy();

    friend bool operator==(const OrderIdentity&, const OrderIdentity&) = default;
};

// What the device keeps beside an order document and never sends.
struct OrderDeviceRecord {
    std::optional<OrderKey> orderKey;   // "order_key"
    std::optional<OrderedBar> bar;      // "bar"
    BarOrderKeys otherBars;             // "other_bars"
    // "copy"; none in a document whose record names no copy, which stands for every such
    // document of its key.
    std::optional<OrderCopy> copy;
    // A file without a key may keep an unanswered send's time here: the start-up hands it to the
    // send states, and it is never written again.
    std::optional<json::Date> legacyUnansweredSend;   // "unanswered_send"
    // "kind": the kind the draft's orders began as; none in a record that names none, which is for
    // its document's own kind.
    std::optional<OrderKind> kind;

    friend bool operator==(const OrderDeviceRecord&, const OrderDeviceRecord&) = default;
};

// The identity a record carries, for a document of `kind` (none for one of a single kind): that
// kind's order of the draft (OrderIdentity::setKind).
OrderIdentity identityInRecord(const OrderDeviceRecord& record, const OrderKey& key, const std::optional<OrderKind>& kind);

// The key of the order a document is, if it carries one: its draft's order of the document's kind.
template <class Document>
std::optional<OrderKey> orderKeyOf(const Document& document)
{
    if (!document.deviceOnly || !document.deviceOnly->orderKey)
        return std::nullopt;
    return identityInRecord(*document.deviceOnly, *document.deviceOnly->orderKey, orderKindOf(document)).key;
}

// Gives the document the identity, whatever record it carried. The record names the kind the
// draft's orders began as only when it is not the document's own, so that a document reads back
// into the same bytes.
template <class Document>
void setOrderIdentity(Document& document, const OrderIdentity& identity)
{
    const std::optional<OrderKind> kind = identity.kind == orderKindOf(document) ? std::nullopt : identity.kind;
    document.deviceOnly = OrderDeviceRecord{identity.key, identity.bar, identity.otherBars, identity.copy, std::nullopt, kind};
}

// A document without a key takes `fallback`; its record's other content stays as it was.
template <class Document>
void giveOrderKeyIfNone(Document& document, const OrderKey& fallback)
{
    if (!document.deviceOnly)
        document.deviceOnly = OrderDeviceRecord{};
    if (!document.deviceOnly->orderKey)
        document.deviceOnly->orderKey = fallback;
}

// The document becomes an editing copy of its own: one opened from a file it was not kept in.
template <class Document>
void makeNewCopy(Document& document)
{
    if (!document.deviceOnly)
        document.deviceOnly = OrderDeviceRecord{};
    document.deviceOnly->copy = makeOrderCopy();
}

// Whether two documents are the same copy of the same order, of the same kind.
template <class Document>
bool isSameCopy(const Document& a, const Document& b)
{
    const auto copyOf = [](const Document& document) { return document.deviceOnly ? document.deviceOnly->copy : std::nullopt; };
    return orderKindOf(a) == orderKindOf(b) && orderKeyOf(a) && orderKeyOf(a) == orderKeyOf(b)
        && copyOf(a).value_or(OrderCopy()) == copyOf(b).value_or(OrderCopy());
}

// The unanswered send that a document without a key recorded, read from its JSON text
// without decoding the document: none for a document that carries a key.
std::optional<json::Date> earlierUnansweredSendIn(std::string_view contents);
// The key of a document without a key that recorded an unanswered send and lives in no
// stored file (the drink-menu autosave): the same wherever the document is read.
OrderKey earlierUnansweredSendKey(const json::Date& time);

namespace json {
template <class U> struct Coder;
class Value;
class Writer;
struct Error;
}

// A record that cannot be read (a value of the wrong type) is dropped with a log line: the order it
// travels with stays readable.
template <>
struct json::Coder<OrderDeviceRecord> {
    static bool decode(const json::Value& value, OrderDeviceRecord& out, json::Error& error);
    static void encode(json::Writer& writer, const OrderDeviceRecord& in);
};
