#pragma once
// The server's numbers that the stored drafts carry, each with the key of its draft.
#include <vector>

#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderDiskManager.h"

std::vector<OrderSendStates::StoredDraftNumber> storedDraftNumbers(const OrderDiskManager& store);
