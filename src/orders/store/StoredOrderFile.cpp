#include "orders/store/StoredOrderFile.h"

#include <iostream>

void logUnremovedSentOrder(const StoredOrderFile& file)
{
    std::clog << "Could not remove the sent order from the outbox: \"" << file.fileName << "\"" << std::endl;
}
