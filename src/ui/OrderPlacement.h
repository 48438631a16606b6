#pragma once
// The one way a screen sends an order: a send to print (the only request that may place an order,
// a poster and an activation request included) is settled by the record of sends first (which order
// it is, and whether the user is asked: see models/OrderKey.h), noted there before its request
// leaves, and settled there by how it ended. Previews and saves go at once, placing nothing.
#include <functional>
#include <memory>

#include "models/OrderKey.h"
#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinks.h"

namespace ui {
class ViewController;
}

// One send of an order, from before its request leaves to its outcome. A default one places
// nothing (a preview, a save): settling it does nothing. Copies settle the same send, once. A send
// dropped before its request was made (the screen gone, nothing to send after all) settles as one
// that never left.
class PlacingSend {
public:
    PlacingSend() = default;

    // Whether this send may place an order.
    bool places() const { return send_ != nullptr; }

    // Settles the send: placed when `failure` is none, else by how the request ended.
    void settle(const NetworkError* failure) const;
    // Settles a send whose request never left (there was nothing to send after all).
    void abandon() const;
    // The user was shown that this send placed the order ("Éxito"): from now on the draft or form,
    // changed, is a new order. Call it where the success is shown, after the send settled as placed.
    void successShown() const;
    // The send may use up the cloud draft its order names: `noted` (DraftCloudLinks::printSendLeaves,
    // made just before the request) ends with this send. When the device could not note it the
    // request must not leave: the send is abandoned, the user is told on `screen`, and it is false.
    bool endsCloudDraftSend(ui::ViewController& screen, DraftCloudLinks::PrintSendNoted noted) const;

    // The completions of the request, each settling the send before it runs. Asking for them says
    // the request is made: from then on only its outcome settles the send.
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

// Sends the order `order`, holding `holding` (orderDigestOf the document the send carries), by
// `request` through `send`, which gets the placing send to settle. A send to print first settles
// the order in the record of sends (OrderSendStates::settleOrder): when the user saw its success and
// it holds something else now, `order` takes a new key there and goes without a question; `send`
// builds its document from the order as it is then. When the record says the order was placed, or
// a send of it or of the same content may have placed it (one that got no answer, one older than a
// record of sends that was lost), the user is asked first and the send goes only for "Enviar de
// todos modos". When the device's record of sends cannot serve (it cannot be read, it was found
// damaged as the send was noted, the send cannot be noted) nothing leaves and the user is told why
// and what would let orders go again.
void placeOrder(ui::ViewController& screen, PlacedOrderKind kind, OrderIdentity& order, const OrderDigest& holding,
    NetworkManager::OrderRequestType request, std::function<void(const PlacingSend&)> send);
// The same for a stored order that keeps its identity (a row of "Pedidos", a stored sheet): a new
// key the record gives it is the send's alone.
void placeOrder(ui::ViewController& screen, PlacedOrderKind kind, const OrderKey& key, const OrderDigest& holding,
    NetworkManager::OrderRequestType request, std::function<void(const PlacingSend&)> send);
