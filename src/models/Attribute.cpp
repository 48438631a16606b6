/*
 * Binds an attribute and its choice values to their JSON keys, and gives those values in display
 * order.
 */
#include "models/Attribute.h"

#include <algorithm>

#include "platform/json/JsonCoding.h"

void json::Codable<Attribute::SortableElement>::describe(json::Table<Attribute::SortableElement>& t) {
    t.required("id", &Attribute::SortableElement::identifier);
    t.required("value", &Attribute::SortableElement::value);
    t.required("position", &Attribute::SortableElement::position);
}

void json::Codable<Attribute>::describe(json::Table<Attribute>& t) {
    t.required("id", &Attribute::id);
    t.required("name", &Attribute::name);
    t.required("max_length", &Attribute::maxLength);
    t.required("type_id", &Attribute::typeId);
    t.required("values", &Attribute::values);
}

JSON_INSTANTIATE(Attribute)

std::vector<Attribute::SortableElement> Attribute::sortedValues() const {
    // Sorts a copy, so `values` keeps the catalogue order. Positions 2, 1, 1 come out as 1, 1, 2,
    // the two equal ones in their original order.
    auto sorted = values;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SortableElement& a, const SortableElement& b) { return a.position < b.position; });
    return sorted;
}
