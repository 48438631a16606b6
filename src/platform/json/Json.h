#pragma once
// Strict JSON coding of plain records: the light part that record headers include.
// Each record type specialises json::Codable with one key table (see JsonCoding.h), which drives
// both directions; enumerations that travel as integers specialise json::EnumTraits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/json/Date.h"

namespace foundation {
class URL;
}

namespace json {

// A decoding failure: where (key path such as "brochures.types[3].parameters.with_taco") and what.
struct Error {
    std::string path;
    std::string message;

    std::string describe() const; // "path: message", or the message alone at the root
};

// Either a value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

enum class Output {
    compact,      // stored documents: keys in key-table order, no white space
    prettySorted, // request bodies and the keychain document: keys sorted, two-space indentation
    pretty,       // data files people read: keys in document order, two-space indentation
};

// Specialise per record type: `static void describe(json::Table<T>& table);` (JsonCoding.h).
template <class T>
struct Codable;

// Specialise per enumeration that travels as its integer raw value:
//   static std::optional<E> fromRaw(std::int64_t raw);  // nothing for a raw value that names no case
//   static std::int64_t toRaw(E value);
template <class E>
struct EnumTraits;

template <class T>
class Table;

// Decodes a whole document into T; any broken rule anywhere fails all of it.
// Defined in JsonCoding.h; JSON_INSTANTIATE(T) in the record's .cpp makes it callable from here.
template <class T>
Result<T> decode(std::string_view document);

// Nothing when a decimal is not finite (NaN, infinity).
template <class T>
std::optional<std::string> encode(const T& value, Output output = Output::compact);

// A valid address that decoding always replaces: lets records whose required fields are addresses
// be default-constructed (foundation::URL has no empty value).
const foundation::URL& placeholderURL();

}
