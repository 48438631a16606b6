#pragma once
// The one document form of a drink-menu order: the body posted to the server, the order file of the
// drafts and outbox folders, and the editor's autosave "temporalBrochure".
//
// Equal documents give identical bytes: the shared encoder writes keys in key-table order, so two
// documents are equal exactly when their encodings are the same. Reading is strict, except that
// "save" may also be a Boolean (true: print, false: preview), a missing or null print flag reads as
// true, and a missing or null "printed_myself" as false. `syncState` lives only in memory, and
// `deviceOnly`, `editorOnly` and `kindNote` only on the device.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "brochure/document/Customer.h"
#include "models/Brochures.h"
#include "brochure/document/PriceType.h"
#include "network/NetworkManager.h"
#include "models/OrderContent.h"
#include "models/OrderKey.h"
#include "platform/json/Json.h"

struct SaveBrochuresOrder {
    struct OrderLine {
        PriceType priceIdentifier = PriceType::main; // "price"
        std::int64_t quantity = 0;                   // printed copies with that price list
    };

    struct Menu {
        struct SelectedLogoIdentifiers {
            std::int64_t id = 0;
            std::int64_t position = 0;
        };

        struct BeerBrand {
            struct Beer {
                struct SubItemPrice {
                    std::int64_t id = 0; // a price type's raw value, kept as any integer
                    double price = 0;
                };

                std::optional<std::int64_t> id; // the catalogue format
                std::optional<std::int64_t> productType;
                bool isNew = false;
                std::optional<std::int64_t> volume; // "quantity": a volume here, not a count
                std::vector<SubItemPrice> prices;
            };

            std::optional<std::int64_t> brand; // the catalogue product
            std::optional<std::int64_t> segment;
            std::optional<std::int64_t> typology;
            std::optional<std::int64_t> taste;
            std::optional<std::int64_t> subTypology;
            std::optional<std::int64_t> age;
            std::optional<std::string> name;
            std::optional<std::string> description;
            std::vector<Beer> beers;
        };

        struct OtherDrinkCategory {
            struct OtherDrink {
                struct SubItemPrice {
                    PriceType identifier = PriceType::main;
                    double value = 0;
                };

                std::optional<std::int64_t> id;
                std::optional<std::string> name;
                std::int64_t position = 0;
                std::optional<std::string> description;
                std::vector<SubItemPrice> prices;
            };

            std::optional<std::int64_t> id;
            std::optional<std::string> name;
            std::int64_t position = 0;
            std::optional<std::string> description;
            std::vector<OtherDrink> elements;
        };

        struct MenuStyleAttribute {
            std::int64_t attributeId = 0;
            std::int64_t menuStyleId = 0;
            std::optional<std::string> value;
            std::optional<std::int64_t> valueListId;
            friend bool operator==(const MenuStyleAttribute&, const MenuStyleAttribute&) = default;
        };

        BrochureType orderType = BrochureType::beer;
        std::optional<std::int64_t> style;
        std::optional<std::int64_t> styleDigital;
        std::optional<std::int64_t> orderSheetIdentifier;
        std::optional<std::int64_t> formatVisualizeId;
        std::optional<std::int64_t> wineFormatVisualizeId;
        std::optional<std::int64_t> highlightedProductIdentifier;
        std::optional<std::int64_t> orientation; // the chalkboard format, "blackboard_format_id"
        std::int64_t language1Id = 0;
        std::optional<std::int64_t> language2Id;
        std::optional<std::int64_t> brandQrId;
        std::optional<std::int64_t> brandQrTableQuantity;
        std::optional<std::int64_t> brandQrCircleQuantity;
        std::optional<std::int64_t> brandQrTacoQuantity;
        std::optional<bool> showQrOtherMenu;
        std::optional<bool> withoutPriceBeer;
        std::optional<std::vector<MenuStyleAttribute>> menuStyleAttributes;
        Customer customer;
        std::vector<BeerBrand> beerBrands; // "items"
        std::optional<std::vector<SelectedLogoIdentifiers>> selectedLogoIdentifiersList; // "bottles"
        std::optional<std::vector<OtherDrinkCategory>> otherDrinks;
    };

    // What the user chose for one kind of menu where the options differ by kind: kept in the
    // editor's autosave for every kind, so that each kind gets back its own, and in a menu kept on
    // the device for its kind, so that read back it is held as the editor held it.
    struct KindChoicesRecord {
        BrochureType kind = BrochureType::beer;   // "order_type"
        std::optional<std::int64_t> language1;    // "language1_id"
        std::optional<std::int64_t> language2;    // "language2_id"
        std::optional<PriceType> secondPriceType; // "price": the second price type
        std::optional<std::int64_t> style;        // the printed style
        std::optional<std::vector<std::int64_t>> logos;   // its three cover brands, in place order
        std::optional<std::int64_t> count;        // printed menus at the main price
        std::optional<std::int64_t> secondCount;  // at the second price type
        bool withoutPrices = false;               // «sin precios»
        std::optional<std::int64_t> styleDigital; // the online style
        std::optional<std::vector<Menu::MenuStyleAttribute>> styleAttributes;   // of its styles
        std::optional<std::int64_t> orderSheet;
        std::optional<std::int64_t> formatVisualize;
        std::optional<std::int64_t> wineFormatVisualize;
        std::optional<std::int64_t> brandQr;      // the online menu's printed QR material
        std::optional<std::int64_t> qrTableQuantity;
        std::optional<std::int64_t> qrDoorQuantity;
        std::optional<std::int64_t> qrStandQuantity;
        std::optional<std::int64_t> qrType;       // 0 table and door vinyls, 1 wooden stands
        std::optional<bool> featuredChosen;       // the featured product chosen, none too
        std::optional<bool> featuredKept;         // ... or the default kept when the menu left
        std::optional<std::int64_t> featuredBrand;  // the featured product: the user's, or the
        std::optional<std::int64_t> featuredFormat; // default kept when the menu left the editor
    };

    std::optional<std::int64_t> sourceIdentifier; // "order_copy": the server order this one copies
    NetworkManager::OrderRequestType save = NetworkManager::OrderRequestType::sendToPrint;
    std::vector<OrderLine> orderLines;
    Menu menu;
    std::optional<std::string> filename; // the order file's name without extension
    std::optional<std::int64_t> orderIdentifier; // "id": the server's number once it gave one
    bool includeDigitalBrochure = true;
    bool includeDigitalBrochureTmp = true;
    bool printDigitalBrochure = true;
    bool printDigitalBrochureTmp = true;
    bool includePaperBrochure = true;
    bool includePaperBrochureTmp = true;
    bool printedMyself = false;
    std::optional<OrderDeviceRecord> deviceOnly; // "device": on the device only, never sent
    std::optional<std::vector<KindChoicesRecord>> editorOnly; // "editor_kinds": on the device only, never sent
    // What the catalogue said of the order's kind when it was made (KindShows.h), so that the record
    // of sends reads the order as its kind showed it without the catalogue.
    struct KindNote {
        Brochures::Type rules;                        // "rules": the kind's rules
        // An earlier version's only, which kept other families' brands with a kept menu: those
        // brands, and the format the kind featured.
        std::optional<std::vector<std::int64_t>> otherFamilyBrands;   // "other_family_brands"
        std::optional<std::int64_t> featured;                         // "featured"
    };
    std::optional<KindNote> kindNote; // "kind_note": on the device only, never sent
    std::optional<OrderSyncState> syncState; // memory only

    // Equal when the shared encoder gives the same bytes for both; unequal when either cannot be
    // written (a price that is not finite).
    friend bool operator==(const SaveBrochuresOrder& a, const SaveBrochuresOrder& b);
};

namespace json {
class Value;
class Writer;
template <class U> struct Coder;
}

// The bar an order is for, as its customer names it.
OrderedBar orderedBarOf(const Customer& customer);
OrderedBar orderedBarOf(const SaveBrochuresOrder& order);
// Each kind of drink menu is a kind of order of its own.
std::optional<OrderKind> orderKindOf(const SaveBrochuresOrder& order);
// The kind of drink menu an order of `kind` is; nothing for a kind of order that is no drink menu.
std::optional<BrochureType> brochureTypeOfOrderKind(const std::optional<OrderKind>& kind);

// What a drink-menu order holds (models/OrderContent.h); its table is beside the definition. Form 5:
// each kind is read as its own screens show it, under its own switches. Form 6: a line at the main
// price after the first is no second price, and each kind features its own product and counts only
// the menus given.
template <> struct OrderContent<SaveBrochuresOrder> {
    static constexpr OrderDigestForm digestForm{.current = 6, .sameSince = 6};
    static SaveBrochuresOrder canonical(SaveBrochuresOrder order);
};

// The document reads and writes through its own coder (the Boolean "save" fallback and the
// defaulted print flags); the nested records through their key tables.
template <> struct json::Coder<SaveBrochuresOrder> {
    static bool decode(const json::Value& value, SaveBrochuresOrder& out, json::Error& error);
    static void encode(json::Writer& writer, const SaveBrochuresOrder& in);
};

template <> struct json::Codable<SaveBrochuresOrder::OrderLine> { static void describe(json::Table<SaveBrochuresOrder::OrderLine>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu> { static void describe(json::Table<SaveBrochuresOrder::Menu>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu::SelectedLogoIdentifiers> { static void describe(json::Table<SaveBrochuresOrder::Menu::SelectedLogoIdentifiers>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu::BeerBrand> { static void describe(json::Table<SaveBrochuresOrder::Menu::BeerBrand>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu::BeerBrand::Beer> { static void describe(json::Table<SaveBrochuresOrder::Menu::BeerBrand::Beer>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu::BeerBrand::Beer::SubItemPrice> { static void describe(json::Table<SaveBrochuresOrder::Menu::BeerBrand::Beer::SubItemPrice>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu::OtherDrinkCategory> { static void describe(json::Table<SaveBrochuresOrder::Menu::OtherDrinkCategory>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu::OtherDrinkCategory::OtherDrink> { static void describe(json::Table<SaveBrochuresOrder::Menu::OtherDrinkCategory::OtherDrink>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu::OtherDrinkCategory::OtherDrink::SubItemPrice> { static void describe(json::Table<SaveBrochuresOrder::Menu::OtherDrinkCategory::OtherDrink::SubItemPrice>& table); };
template <> struct json::Codable<SaveBrochuresOrder::KindChoicesRecord> { static void describe(json::Table<SaveBrochuresOrder::KindChoicesRecord>& table); };
template <> struct json::Codable<SaveBrochuresOrder::KindNote> { static void describe(json::Table<SaveBrochuresOrder::KindNote>& table); };
template <> struct json::Codable<SaveBrochuresOrder::Menu::MenuStyleAttribute> { static void describe(json::Table<SaveBrochuresOrder::Menu::MenuStyleAttribute>& table); };
