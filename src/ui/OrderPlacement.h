#pragma once
// The one placing step: every screen's send of an order goes through placeOrder, which takes the
// document the request carries. A send to print (the only request that may place an order, a
// poster and an activation request included) is settled by the record of sends first (which order
// it is, of which kind, and whether the user is asked: see models/OrderKey.h); before its request
// leaves, the record notes it in flight with what it holds, and the device notes the cloud draft
// it may use up; the one end the send comes to ends both. Showing its success tells the record
// that the user saw it. Previews and saves go at once, placing nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "models/OrderKey.h"
#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinks.h"
#include "platform/ui/Alert.h"

namespace ui {
class ViewController;
}

// The copies of the order `key` among documents a caller has just read, by what a send to print of
// each would hold.
using CopiesRead = std::function<std::vector<OrderDigest>(const OrderKey& key)>;

// One send of an order, from before its request leaves to its end. A default one places nothing (a
// preview, a save): ending it does nothing. Copies are the same send, which ends once. A send dropped
// before its request was made (the screen gone, nothing to send after all) ends as one that never
// left; one whose completions never run (the process ending) stays on its way, in the record and in
// the cloud draft's note alike, which the next start reads as unanswered.
class PlacingSend {
public:
    PlacingSend() = default;

    // Whether this send may place an order.
    bool places() const { return send_ != nullptr; }

    // Ends the send: placed when `failure` is none, else by how the request ended.
    void settle(const NetworkError* failure) const;
    // Ends a send whose request never left (there was nothing to send after all).
    void abandon() const;
    // Shows on `screen` that this send placed the order, as ui::AlertPresenter::show shows an alert.
    // The user has seen the success: it ends the order and every copy of it then on the device.
    void showSuccess(ui::ViewController& screen, std::optional<std::string> title, std::optional<std::string> message,
        std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle = std::nullopt,
        ui::AlertController::TapCallback tap = {}) const;
    // The same where the caller has just read every stored file again: `storedCopies` finds the
    // order's copies among what it read, and no file is read once more.
    void showSuccess(const CopiesRead& storedCopies, ui::ViewController& screen, std::optional<std::string> title,
        std::optional<std::string> message, std::optional<std::string> cancelButtonTitle) const;

    // The completions of the request, each ending the send before it runs. Asking for them says the
    // request is made: from then on only its outcome ends the send.
    template <class Reply>
    SuccessCompletion<Reply> settling(SuccessCompletion<Reply> success) const
    {
        madeRequest();
        return [placing = *this, success = std::move(success)](const Reply& reply) {
            placing.settle(nullptr);
            if (success)
                success(reply);
        };
    }
    FailureCompletion settling(FailureCompletion failure) const;

private:
    struct Send;
    explicit PlacingSend(std::shared_ptr<Send> send);
    void madeRequest() const;
    friend struct PlacingStep;

    std::shared_ptr<Send> send_;
};

// What kind of order a screen places: it says where the user can see the orders already placed.
enum class PlacedOrderKind { drinkMenu, textile, poster, activation, sellingSheet };

// Copies of orders that only a module knows of (the drink-menu autosave, an editor's draft): what a
// send to print of each copy of the order `key` would hold. The stored files are read by the placing
// step itself. One source for each name: a second takes the place of the first, and none removes it.
using OrderCopies = std::function<std::vector<OrderDigest>(const OrderKey& key)>;
void addOrderCopies(const std::string& name, OrderCopies copies);

// What the placing step takes from the document it sends.
struct PlacingOrder {
    PlacedOrderKind kind = PlacedOrderKind::drinkMenu;
    OrderKind orderKind;
    DigestedOrder holding;
    std::optional<OrderedBar> bar;
    // The cloud draft whose number the document carries, which the record notes with the send.
    std::optional<std::string> cloudDraft;
    // Gives the document the order as settled, then notes that the send may use up the cloud draft
    // it names (which leaves the document when another order's send may have used it up).
    std::function<DraftCloudLinks::PrintSendNoted(const OrderIdentity&)> settleDocument;
};

namespace placement_detail {

// The step itself: `start` gets the placing send and the order as settled, once the user was asked
// what there was to ask and the send was noted.
void place(ui::ViewController& screen, OrderIdentity& order, PlacingOrder placing,
    std::function<void(const PlacingSend&, const OrderIdentity&)> start);

// The document in `sent` is the one the request carries: the step settles it before it goes.
template <class Document>
PlacingOrder placingOf(PlacedOrderKind kind, const std::shared_ptr<Document>& sent, const OrderIdentity& order, DraftCloudLinks* links)
{
    PlacingOrder placing;
    placing.kind = kind;
    static constexpr const char* kindNames[] = {"drink-menu", "textile", "poster", "activation", "selling-sheet"};
    placing.orderKind = orderKindOf(*sent).value_or(kindNames[static_cast<int>(kind)]);
    placing.holding = digestedOrderOf(*sent);
    if constexpr (requires { orderedBarOf(*sent); })
        placing.bar = orderedBarOf(*sent);
    else
        placing.bar = order.bar;
    if constexpr (std::is_same_v<Document, SaveBrochuresOrder> || std::is_same_v<Document, SaveTextileOrder>) {
        if (sent->orderIdentifier)
            placing.cloudDraft = serverOrderName(StoredOrderKind<Document>::serverKind, *sent->orderIdentifier);
    }
    placing.settleDocument = [sent, links](const OrderIdentity& settled) -> DraftCloudLinks::PrintSendNoted {
        if constexpr (requires { sent->deviceOnly; })
            setOrderIdentity(*sent, settled);
        if constexpr (std::is_same_v<Document, SaveBrochuresOrder> || std::is_same_v<Document, SaveTextileOrder>)
            return (links ? *links : DraftCloudLinks::shared()).printSendLeaves(*sent);
        else
            return {};
    };
    return placing;
}

}

// Sends `document`, the order of `order` that the screen's draft or form stands for, by `request`:
// `send` gets the placing send to end and the document to send. A send to print first settles the
// order in the record of sends (OrderSendStates::settleOrder), as the document's kind: when the user
// saw its success and it holds something else now, `order` takes a new key there and goes without
// a question; the document sent carries the order as settled. When the record says the order was
// placed, or a send of it or of the same content may have placed it (one that got no answer, one
// older than a record of sends that was lost), the user is asked first and the send goes only for
// "Enviar de todos modos". When the device's record of sends cannot serve (it cannot be read, it
// was found damaged as the send was noted, the send cannot be noted), or the cloud draft the
// document names cannot be noted, nothing leaves and the user is told why. `links` holds the cloud
// drafts (DraftCloudLinks::shared() when none is given).
template <class Document>
using PlacingStart = std::type_identity_t<std::function<void(const PlacingSend&, Document)>>;

template <class Document>
void placeOrder(ui::ViewController& screen, PlacedOrderKind kind, OrderIdentity& order, Document document,
    NetworkManager::OrderRequestType request, PlacingStart<Document> send, DraftCloudLinks* links = nullptr)
{
    if (request != NetworkManager::OrderRequestType::sendToPrint) {
        if (send)
            send(PlacingSend(), std::move(document));
        return;
    }
    auto sent = std::make_shared<Document>(std::move(document));
    PlacingOrder placing = placement_detail::placingOf(kind, sent, order, links);
    placement_detail::place(screen, order, std::move(placing), [sent, send = std::move(send)](const PlacingSend& placing, const OrderIdentity&) {
        if (send)
            send(placing, *sent);
    });
}

// The same for a stored order that keeps its identity (a row of "Pedidos", a stored sheet): the
// identity is the document's, and a new key the record gives it is the send's alone.
template <class Document>
void placeStoredOrder(ui::ViewController& screen, PlacedOrderKind kind, Document document, NetworkManager::OrderRequestType request,
    PlacingStart<Document> send, DraftCloudLinks* links = nullptr)
{
    OrderIdentity stored;
    if (document.deviceOnly && document.deviceOnly->orderKey)
        stored = identityInRecord(*document.deviceOnly, *document.deviceOnly->orderKey, orderKindOf(document));
    placeOrder(screen, kind, stored, std::move(document), request, std::move(send), links);
}
