#pragma once
// The kinds of things the whole application talks about. The integer-valued ones travel in
// documents and replies as their bare raw value; OrderSyncState and SectionIdentifier live in
// memory only. std::hash of an enum class hashes its raw value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace json {
template <class E> struct EnumTraits;
}

// The order module a user opens; the tag of each home-screen module button.
enum class ApplicationType : int {
    orderBeer = 1,
    orderDrink = 2,
    orderFood = 3,
    orderFlyer = 4,
    orderChalkboard = 5,
    orderVideo = 11,
    orderMantel = 13,
    orderWineDiptychSmall = 15,
    orderWineDiptychBig = 16,
    orderWineTriptychSmall = 17,
    orderWineTriptychBig = 18,
    orderWineA4 = 19,
    cartleria = 6,
    promotion = 12,
    cartleriaVino = 20,
    textil = 8,
    textilWine = 21,
    hojaVendedora = 7,
    activaciones = 9,
    rrss = 10,
    mercado = 14,
};

// The product family of a catalogue record.
enum class ApplicationFather : int {
    orderBeer = 1,
    carteleria = 2,
    hojaVendedora = 3,
    textil = 4,
    activaciones = 5,
    rrss = 6,
    mercado = 7,
    orderWine = 8,
    cartleriaVine = 9,
    textilWine = 10,
};

// The kind of drink menu. The digital menu is 100, nothing lies between 12 and 100.
enum class BrochureType : int {
    beer = 1,
    beverage = 2,
    menu = 3,
    flyer = 4,
    chalkboard = 5,
    video = 6,
    mantel = 7,
    wineDipticoSmall = 8,
    wineDipticoBig = 9,
    wineTripticoSmall = 10,
    wineTripticoBig = 11,
    wineA4 = 12,
    digital = 100,
};

// The kind of poster.
enum class PromotionType : int {
    carteleria = 1,
    promotion = 2,
    carteleriaVino = 3,
};

// The server's state of an order; there is no state 0 or 1.
enum class OrderState : int {
    withoutConfirm = 2,
    confirmed = 3,
    inProcess = 4,
    sent = 5,
    incidence = 6,
    deleted = 7,
    canceled = 8,
    delivered = 9,
    confirmSupport = 10,
    tradeAuthorization = 11,
    cloud = 12,
};

// Where a stored order stands between the device and the server; never written to a document.
enum class OrderSyncState {
    synced,
    savedLocally,
    cloud,
    pendingToSend,
};

constexpr int rawValue(ApplicationType value) { return static_cast<int>(value); }
constexpr int rawValue(ApplicationFather value) { return static_cast<int>(value); }
constexpr int rawValue(BrochureType value) { return static_cast<int>(value); }
constexpr int rawValue(PromotionType value) { return static_cast<int>(value); }
constexpr int rawValue(OrderState value) { return static_cast<int>(value); }
// "Sincronizado", "Guardado", "Nube", "Pendiente de envío".
std::string_view rawValue(OrderSyncState value);

// Construction from a raw value: nothing for a value that names no case. Texts match exactly
// (letter case, accents and spaces count).
std::optional<ApplicationType> applicationTypeFromRawValue(std::int64_t raw);
std::optional<ApplicationFather> applicationFatherFromRawValue(std::int64_t raw);
std::optional<BrochureType> brochureTypeFromRawValue(std::int64_t raw);
std::optional<PromotionType> promotionTypeFromRawValue(std::int64_t raw);
std::optional<OrderState> orderStateFromRawValue(std::int64_t raw);
std::optional<OrderSyncState> orderSyncStateFromRawValue(std::string_view raw);

// The home screen's module button title and image asset name; empty for the types that never
// get a button (cartleriaVino, rrss, mercado).
std::string_view homeTitle(ApplicationType type);
std::string_view homeImageName(ApplicationType type);

// "<display name> sin precios" and "Marca esta opción para que la <display name> no lleve precios".
std::string withoutPricesTitle(BrochureType type);
std::string withoutPricesHint(BrochureType type);

// The module that is open. Equal when the same case holds and, for the three cases with a
// payload, the payloads are equal. Deliberately not hashable.
struct SectionIdentifier {
    struct Brochure {
        BrochureType type;
        friend bool operator==(const Brochure&, const Brochure&) = default;
    };
    struct Promotion {
        PromotionType type;
        friend bool operator==(const Promotion&, const Promotion&) = default;
    };
    struct Textile {
        ApplicationType type;
        friend bool operator==(const Textile&, const Textile&) = default;
    };
    struct SellingSheet {
        friend bool operator==(const SellingSheet&, const SellingSheet&) = default;
    };
    struct Activations {
        friend bool operator==(const Activations&, const Activations&) = default;
    };
    struct rrss {
        friend bool operator==(const rrss&, const rrss&) = default;
    };

    using Value = std::variant<Brochure, Promotion, Textile, SellingSheet, Activations, rrss>;
    Value value;

    SectionIdentifier(Brochure section) : value(section) {}
    SectionIdentifier(Promotion section) : value(section) {}
    SectionIdentifier(Textile section) : value(section) {}
    SectionIdentifier(SellingSheet section) : value(section) {}
    SectionIdentifier(Activations section) : value(section) {}
    SectionIdentifier(rrss section) : value(section) {}

    template <class Case> bool is() const { return std::holds_alternative<Case>(value); }
    // The case's payload when this value holds that case, else null.
    template <class Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool equals(const SectionIdentifier& other) const { return value == other.value; }
    friend bool operator==(const SectionIdentifier&, const SectionIdentifier&) = default;
};

// The five integer-valued enumerations are written and read by the JSON layer as their raw value.
namespace json {

template <> struct EnumTraits<ApplicationType> {
    static std::optional<ApplicationType> fromRaw(std::int64_t raw) { return applicationTypeFromRawValue(raw); }
    static std::int64_t toRaw(ApplicationType value) { return rawValue(value); }
};
template <> struct EnumTraits<ApplicationFather> {
    static std::optional<ApplicationFather> fromRaw(std::int64_t raw) { return applicationFatherFromRawValue(raw); }
    static std::int64_t toRaw(ApplicationFather value) { return rawValue(value); }
};
template <> struct EnumTraits<BrochureType> {
    static std::optional<BrochureType> fromRaw(std::int64_t raw) { return brochureTypeFromRawValue(raw); }
    static std::int64_t toRaw(BrochureType value) { return rawValue(value); }
};
template <> struct EnumTraits<PromotionType> {
    static std::optional<PromotionType> fromRaw(std::int64_t raw) { return promotionTypeFromRawValue(raw); }
    static std::int64_t toRaw(PromotionType value) { return rawValue(value); }
};
template <> struct EnumTraits<OrderState> {
    static std::optional<OrderState> fromRaw(std::int64_t raw) { return orderStateFromRawValue(raw); }
    static std::int64_t toRaw(OrderState value) { return rawValue(value); }
};

}
