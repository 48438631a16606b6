#pragma once
// The one way a screen sends an order that may place it (a send to print, a poster, an activation
// request): asked about first when the order was placed or a send of it may have placed it, noted
// in the send states before its request leaves, and settled there by how it ended.
#include <functional>
#include <memory>

#include "network/NetworkError.h"
#include "network/OrderKey.h"
#include "platform/json/Date.h"

namespace ui {
class ViewController;
}

// One send of an order, from before its request leaves to its outcome. A default one places
// nothing (a preview, a save): settling it does nothing. Copies settle the same send, once.
class PlacingSend {
public:
    PlacingSend() = default;
    PlacingSend(OrderKey key, json::Date time);

    // Whether this send may place an order.
    bool places() const { return send_ != nullptr; }

    // Settles the send: placed when `failure` is none, else by how the request ended.
    void settle(const NetworkError* failure) const;
    // Settles a send whose request never left (there was nothing to send after all).
    void abandon() const;

    // The completions of a request, each settling the send before it runs.
    template <class Reply>
    SuccessCompletion<Reply> settling(SuccessCompletion<Reply> success) const
    {
        return [placing = *this, success = std::move(success)](const Reply& reply) {
            placing.settle(nullptr);
            if (success)
                success(reply);
        };
    }
    FailureCompletion settling(FailureCompletion failure) const;

private:
    struct Send;
    std::shared_ptr<Send> send_;
};

// Sends the order `key` through `send`, which gets the placing send to settle. When the order was
// placed, or a send of it is in flight or got no answer, the user is asked first and `send` runs
// only for "Enviar de todos modos". When the send cannot be noted on the device, nothing leaves and
// the user is told why.
void placeOrder(ui::ViewController& screen, const OrderKey& key, std::function<void(const PlacingSend&)> send);
