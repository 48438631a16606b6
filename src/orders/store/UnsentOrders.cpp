/*
 * Writes to std::clog the two failures after which the header's templates carry on: a file not
 * removed, an order not settled.
 */
#include "orders/store/UnsentOrders.h"

#include <iostream>

void logUnremovedSentOrder(const std::string& fileName)
{
    std::clog << "Could not remove the sent order from the outbox: \"" << fileName << "\"" << std::endl;
}

void logUnsettledUnsentOrder(const std::string& cause)
{
    std::clog << "An order kept without network stays the order it was: the record of sends cannot settle it (" << cause << ")"
              << std::endl;
}
