/*
 * Works through the queue one request at a time, driven by the notification centre: a post of
 * UploadOrder runs uploadOrder, and the end of its request, good or bad, posts UploadOrder again.
 * The chain stops when a post finds the queue empty. An order leaves the queue before it is sent,
 * so this manager does not retry a failed one.
 */
#include "app/OrderUploadManager.h"

#include <iostream>
#include <utility>

#include "common/NotificationNames.h"
#include "network/NetworkManager.h"
#include "network/RequestBody.h"

OrderUploadManager::OrderUploadManager(std::vector<QueuedOrder> queued, const std::shared_ptr<dispatch::Group>& group,
    NetworkManager& networkManager)
    : orders(std::move(queued))
    , totalNumberOfOrders(static_cast<int>(orders.size()))
    , dispatchGroup(group)
    , networkManager_(networkManager)
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::UploadOrder,
        [this](const foundation::Notification& notification) { uploadOrder(notification); });
}

OrderUploadManager::~OrderUploadManager()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void OrderUploadManager::uploadOrder(const foundation::Notification&)
{
    while (!orders.empty()) {
        QueuedOrder next = std::move(orders.back());
        orders.pop_back();
        std::optional<std::string> body = toJSONData(next.order);
        if (!body) {
            std::clog << "Could not encode the stored order " << next.fileName << "; it is not sent" << std::endl;
            continue;
        }
        std::weak_ptr<dispatch::Group> group = dispatchGroup;
        if (auto entered = group.lock())
            entered->enter();
        // A manager replaced by a newer batch stops reacting; its request still leaves its group.
        auto ended = [manager = weak_from_this(), group] {
            // The next order enters the group inside uploadEnded, before this one leaves, so the
            // group does not run empty between two orders.
            if (auto self = manager.lock())
                self->uploadEnded();
            if (auto entered = group.lock())
                entered->leave();
        };
        networkManager_.sendRawOrder(next.fileName, std::move(*body),
            [ended](const NetworkManager::SimpleResponse&) { ended(); },
            [ended](const NetworkError&, const ServerMessages&) { ended(); }, std::move(next.stillStored));
        return;
    }
}

void OrderUploadManager::uploadEnded()
{
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The next request starts before the progress is reported, so "sent" counts it already.
    center.post(NotificationName::UploadOrder);
    // With 3 orders, the end of the first request finds 1 still queued, as the second is already
    // taken: 3 - 1 gives 2 of 3.
    const int taken = totalNumberOfOrders - static_cast<int>(orders.size());
    center.post(foundation::Notification{NotificationName::UploadingOrderChangedProgress,
        std::pair<int, int>(taken, totalNumberOfOrders), {}});
}
