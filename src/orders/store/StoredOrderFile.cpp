/*
 * Compares the bars of two orders by code or name, and logs a sent order's leftover file.
 */
#include "orders/store/StoredOrderFile.h"

#include <iostream>
#include <string_view>

void logUnremovedSentOrder(const StoredOrderFile& file)
{
    std::clog << "Could not remove the sent order from the outbox: \"" << file.fileName << "\"" << std::endl;
}

namespace {

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // For blank text, substr would throw on npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}

bool isSameBar(const OrderedBar& a, const OrderedBar& b)
{
    const std::string_view codeA = a.pold ? trimmed(*a.pold) : std::string_view();
    const std::string_view codeB = b.pold ? trimmed(*b.pold) : std::string_view();
    // A blank code counts as missing: "12" against " " goes on to the names, while "12" against
    // "13" differs whatever the names.
    if (!codeA.empty() && !codeB.empty())
        return codeA == codeB;
    return trimmed(a.name) == trimmed(b.name);
}
