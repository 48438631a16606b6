#pragma once
// The selling sheet: one document for the draft file, the upload body and the server's record of
// a sent sheet; its check; the holder of the sheet being edited; and the naming of new draft files.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/OrderContent.h"
#include "models/OrderKey.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/URL.h"
#include "platform/json/Json.h"

struct SellingSheet;

struct SellingSheetOrder {
    // One module: one or two bottle formats with their boxes, priced as a whole.
    struct Item {
        std::int64_t identifier = 0;                  // "id": 1 to n within the sheet
        std::optional<std::string> promotionCode;     // "code_promotion"
        std::int64_t position = 0;                    // "position"
        std::int64_t productIdentifier1 = 0;          // "product1_id": a catalogue format
        std::int64_t productBox1 = 0;                 // "product1_box"
        std::optional<std::int64_t> productIdentifier2;  // "product2_id"
        std::optional<std::int64_t> productBox2;      // "product2_box"
        double price = 0;                             // "price", euros for the whole module

        friend bool operator==(const Item&, const Item&) = default;
    };

    std::int64_t identifier = 0;                      // "id": the server's number; 0 when new
    std::optional<bool> save;                         // "save": written, never read
    std::string orderToken;                           // "token"
    std::string createdAt;                            // "created_at", as the server writes it
    std::int64_t styleIdentifier = 0;                 // "style_id"
    std::string orderName;                            // "name_order"
    std::string title;                                // "title"
    std::optional<std::string> subtitle;              // "sub_title"
    bool areTaxesIncluded = false;                    // "taxes_included"
    std::string fromDate;                             // "date_from": "yyyy-MM-dd" or empty
    std::string toDate;                               // "date_to"
    bool isZUZLogoIncluded = false;                   // "include_logo_zuz"
    std::optional<std::string> distributionLogo;      // "distribution_logo": a PNG data address
    std::optional<std::string> distributionLogoURL;   // "distribution_logo_url"
    std::optional<std::string> freeText;              // "free_text"
    bool showOneModulePerPage = false;                // "show_one_module_per_page"
    std::optional<foundation::URL> PDFURL;            // "url_pdf"
    std::optional<std::string> emailToSend1;          // "email_to_send1"
    std::optional<std::string> emailToSend2;          // "email_to_send2"
    std::optional<std::string> emailToSend3;          // "email_to_send3"
    std::vector<Item> items;                          // "items"
    std::optional<OrderDeviceRecord> deviceOnly;      // "device": on the device only, never sent

    // What the list's new action edits: print on upload, texts present and empty, no modules; a
    // new order, with a key of its own.
    static SellingSheetOrder emptySheet();

    // The problems of the sheet, one Spanish sentence and a line break each; empty when it may be
    // stored. The limits come from the catalogue held by AppSingleton.
    std::string validationErrors() const;
    // The same against the given catalogue section; without one, lengths are not checked.
    std::string validationErrors(const std::optional<SellingSheet>& catalogue) const;

    friend bool operator==(const SellingSheetOrder&, const SellingSheetOrder&) = default;
};

// The server's list of the user's sent sheets.
struct SellingSheetOrderListResponse {
    std::vector<SellingSheetOrder> orders;
};

// The one sheet being edited, shared by the list and the editor's pages.
class StyleSingleton {
public:
    static StyleSingleton& shared();

    std::optional<SellingSheetOrder> editingOrder;
    // The draft file (with its extension) the edited sheet came from; none for a sheet without one.
    std::optional<std::string> orderFilename;
};

// What a selling sheet holds as an order (models/OrderContent.h); its table is beside the definition.
// Read the same since digests first named their form.
template <> struct OrderContent<SellingSheetOrder> {
    static constexpr OrderDigestForm digestForm{.current = 4, .sameSince = 2};
    static SellingSheetOrder canonical(SellingSheetOrder sheet);
};

template <>
struct StoredOrderKind<SellingSheetOrder> {
    static constexpr std::string_view typeName = "SellingSheetOrder";
};

// Stores the sheet as a new draft named after the moment, "yyyy-MM-dd-HH-mm-ss", or after that
// name and the first free "(n)" when a file has it already. The file name with its extension, or
// "" with the reason when nothing could be written.
OrderDiskManager::NamedStoreResult makeOrderFileName(const OrderDiskManager& store, const SellingSheetOrder& sheet,
    OrderDiskManager::DirectoryName folder, std::chrono::system_clock::time_point moment = std::chrono::system_clock::now());

namespace json {
class Value;
class Writer;
template <class U>
struct Coder;
}

// Read through the key table, then "save" dropped: a decoded sheet never carries one.
template <>
struct json::Coder<SellingSheetOrder> {
    static bool decode(const json::Value& value, SellingSheetOrder& out, json::Error& error);
    static void encode(json::Writer& writer, const SellingSheetOrder& in);
};
template <> struct json::Codable<SellingSheetOrder> { static void describe(json::Table<SellingSheetOrder>& table); };
template <> struct json::Codable<SellingSheetOrder::Item> { static void describe(json::Table<SellingSheetOrder::Item>& table); };
template <> struct json::Codable<SellingSheetOrderListResponse> { static void describe(json::Table<SellingSheetOrderListResponse>& table); };
