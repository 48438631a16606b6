#pragma once
// The copies of an order kept in the device's files, by what a send to print of each would hold:
// what a success the user saw settles with the order (see models/OrderKey.h).
#include <cstddef>
#include <vector>

#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderDiskManager.h"
#include "textile/document/SaveTextileOrder.h"

// The document a send to print of a stored copy carries: to print, and for a drink menu without
// the numbers of the categories and drinks the user made on the device, which the server must not
// see.
SaveBrochuresOrder documentToPrint(SaveBrochuresOrder stored);
SaveTextileOrder documentToPrint(SaveTextileOrder stored);

// What a send to print of each stored copy of the order `key` would hold, drafts and outbox alike.
// Only the copies are read: the store's index of order keys says which files they are.
std::vector<OrderDigest> storedCopiesOf(const OrderDiskManager& store, const OrderKey& key);
// Brings that index up to date with the files, as the start does (a missing or unreadable index is
// rebuilt from them); how many files it read.
std::size_t indexStoredCopies(const OrderDiskManager& store);
// The same for one stored document already read: what a send to print of it would hold goes into
// `copies` when it is a copy of the order `key`.
template <class Document>
void addStoredCopy(const Document& stored, const OrderKey& key, std::vector<OrderDigest>& copies)
{
    if (orderKeyOf(stored) == key)
        copies.push_back(orderDigestOf(documentToPrint(stored)));
}
