#include "orders/store/UnsentOrders.h"

#include <iostream>

void logUnremovedSentOrder(const std::string& fileName)
{
    std::clog << "Could not remove the sent order from the outbox: \"" << fileName << "\"" << std::endl;
}
