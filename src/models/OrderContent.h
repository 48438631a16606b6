#pragma once
// What an order holds, as the record of sends compares it (orderDigestOf): each kind of order
// declares, beside its document, the document's canonical form, the order as the server reads it,
// written one way. Two copies the server reads as one order have one form, whichever road made them:
// a list whose sequence means nothing in one set order, an empty text as no text, the bar as the
// rule of identity reads it, and what only a look-up, the device or the server sets left out.
#include <algorithm>
#include <concepts>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/Json.h"

// The form a kind's digests are written in ("4/<size>:<hash>"), and the earliest form whose reading
// of the kind's orders is today's: a digest of any form from `sameSince` to `current` holds what
// today's holds, one of another form compares with none (the order asks). Each kind keeps its own,
// so that a change to one kind's canonical form leaves the others' recorded orders as they were.
// When what a kind's canonical form writes changes, its line becomes {current + 1, current + 1}; a
// kind never writes one form number for two readings.
struct OrderDigestForm {
    int current;
    int sameSince;
};

// Specialise for each kind of order, beside its document, with
//   static constexpr OrderDigestForm digestForm{...};
//   static Document canonical(Document document);
// and a table, beside it, of each field kept, normalised or left out, and why.
template <class Document>
struct OrderContent;

// A kind whose canonical form and digest form are declared; orderDigestOf takes no other.
template <class Document>
concept DeclaresOrderContent = requires(const Document& document) {
    { OrderContent<Document>::canonical(document) } -> std::same_as<Document>;
    { OrderContent<Document>::digestForm } -> std::convertible_to<OrderDigestForm>;
};

namespace orderContent {

// An empty text says what no text says.
inline void noEmptyText(std::optional<std::string>& text)
{
    if (text && text->empty())
        text.reset();
}

inline void noEmptyTexts(std::initializer_list<std::optional<std::string>*> texts)
{
    for (std::optional<std::string>* text : texts)
        noEmptyText(*text);
}

inline std::optional<std::string> textOrNone(std::string text)
{
    return text.empty() ? std::nullopt : std::optional(std::move(text));
}

// An empty list says what no list says.
template <class T>
void noEmptyList(std::optional<std::vector<T>>& list)
{
    if (list && list->empty())
        list.reset();
}

// A list whose sequence means nothing to the server, in one set order: by what each element holds,
// its JSON text (so call it where the element's key table is at hand). Elements that write alike
// are alike, so their own order does not matter.
template <class T>
void inOneOrder(std::vector<T>& list)
{
    std::vector<std::pair<std::string, T>> written;
    written.reserve(list.size());
    for (T& each : list)
        written.emplace_back(json::encode(each).value_or(std::string()), std::move(each));
    std::ranges::sort(written, {}, &std::pair<std::string, T>::first);
    list.clear();
    for (auto& [text, each] : written)
        list.push_back(std::move(each));
}

template <class T>
void inOneOrder(std::optional<std::vector<T>>& list)
{
    if (list)
        inOneOrder(*list);
}

}
