#pragma once
// The price lists a drink menu can show. There is no price type 4.
#include <cstdint>
#include <optional>

namespace json {
template <class E> struct EnumTraits;
}

enum class PriceType : int {
    main = 1,
    terrace = 2,
    table = 3,
    night = 5,
};

constexpr int rawValue(PriceType value) { return static_cast<int>(value); }

// Nothing for a raw value that names no case (0 and 4 included).
constexpr std::optional<PriceType> priceTypeFromRawValue(std::int64_t raw)
{
    switch (raw) {
    case 1:
        return PriceType::main;
    case 2:
        return PriceType::terrace;
    case 3:
        return PriceType::table;
    case 5:
        return PriceType::night;
    default:
        return std::nullopt;
    }
}

// Travels as its bare raw value.
template <> struct json::EnumTraits<PriceType> {
    static std::optional<PriceType> fromRaw(std::int64_t raw) { return priceTypeFromRawValue(raw); }
    static std::int64_t toRaw(PriceType value) { return rawValue(value); }
};
