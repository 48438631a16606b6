#pragma once
// The home screen's queue of stored brochure orders: each "UploadOrder" sends the order taken
// last from the queue to the raw-order endpoint; when that request ends the next one starts,
// the progress (sent, total) is posted and the batch's group is left. An order whose file was
// deleted since the queue read it leaves no more: its request is withheld before it leaves, also
// after a wait for the network. Main loop only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brochure/document/SaveBrochuresOrder.h"
#include "network/MayLeave.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

class NetworkManager;

class OrderUploadManager : public std::enable_shared_from_this<OrderUploadManager> {
public:
    struct QueuedOrder {
        std::string fileName; // as listed, with its extension
        SaveBrochuresOrder order;
        // Whether the file still holds the draft the order was read from (any thread).
        MayLeave stillStored;
    };

    // Observes "UploadOrder" until it is released; sends through `networkManager`.
    OrderUploadManager(std::vector<QueuedOrder> orders, const std::shared_ptr<dispatch::Group>& dispatchGroup,
        NetworkManager& networkManager);
    ~OrderUploadManager();
    OrderUploadManager(const OrderUploadManager&) = delete;
    OrderUploadManager& operator=(const OrderUploadManager&) = delete;

    std::vector<QueuedOrder> orders; // consumed from the end
    int totalNumberOfOrders = 0;
    std::weak_ptr<dispatch::Group> dispatchGroup;

    // Sends the next order. The group is entered only for a request that actually starts, so a
    // batch whose orders never reach the network still ends.
    void uploadOrder(const foundation::Notification& notification);

private:
    void uploadEnded();

    NetworkManager& networkManager_;
};
