#pragma once
// The catalogue's limits and print options, and its food-pairing list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/HashedResource.h"
#include "platform/json/Json.h"

struct Validations {
    std::int64_t categoryName = 0;
    std::int64_t categoryDescription = 0;
    std::int64_t productName = 0;
    std::int64_t productoDescription = 0;
    std::int64_t customerFacebook = 0;
    std::int64_t customerTwitter = 0;
    std::int64_t customerInstagram = 0;
    std::int64_t customerLocalPhone = 0;
    std::int64_t customerUrl = 0;
    std::int64_t customerFreeText = 0;
    bool withPrintQr = false;
    std::vector<std::int64_t> lstMenuQrTableQuantity;
    std::vector<std::int64_t> lstMenuQrDoorQuantity;
    std::vector<std::int64_t> lstMenuQrTacoQuantity;
    bool withPrintedMyself = false;
    bool defaultPrintedMyself = false;
    std::string printedMyselfHelptext;
    std::string printedVelkoHelptext;
    std::string promotionHourDayInit;
    std::optional<HashedResource> archivePrice;
    std::optional<HashedResource> archivePriceSecondary;
};

struct Pairing {
    std::int64_t id = 0;
    std::string name;
    std::int64_t position = 0;
};

// The customer texts of a drink-menu order whose length the catalogue limits; absent means not given.
struct CustomerTextsToCheck {
    std::optional<std::string> freeText1;
    std::optional<std::string> freeText2;
    std::optional<std::string> freeText3;
    std::optional<std::string> localPhone;
    std::optional<std::string> url;
    std::optional<std::string> instagram;
    std::optional<std::string> twitter;
    std::optional<std::string> facebook;
};

// One message per given text longer (in user-perceived characters) than its limit, in the order
// the order validation reports them.
std::vector<std::string> textLengthMessages(const Validations& validations, const CustomerTextsToCheck& texts);

// The three QR supports and the two screens whose pickers offer their quantities.
enum class QrSupport { table, door, taco };
enum class QrPickerScreen { style, qrRequest };

// The quantity each picker row stands for, row by row; a row shows its quantity in decimal.
// The QR request screen puts a row for 0 before the table and door quantities.
std::vector<std::int64_t> qrPickerQuantities(const Validations& validations, QrSupport support, QrPickerScreen screen);
std::vector<std::string> qrPickerRowTitles(const Validations& validations, QrSupport support, QrPickerScreen screen);

template <> struct json::Codable<Validations> { static void describe(json::Table<Validations>& table); };
template <> struct json::Codable<Pairing> { static void describe(json::Table<Pairing>& table); };
