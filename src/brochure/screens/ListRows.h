#pragma once
// A picker row read against the catalogue list it shows: a row the list does not have (an empty
// list, a shorter one, or no selection) gives no element.
#include <vector>

template <class T>
const T* elementAtRow(const std::vector<T>& list, int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(row)];
}
