/*
 * Decodes the catalogue's limits and print options, then applies them. One function checks
 * customer texts against their maximum lengths and returns ready-made Spanish messages; the others
 * turn the offered QR quantities into picker rows and their titles. All of them read the
 * Validations passed in and keep no state.
 */
#include "models/Validations.h"

#include "platform/json/JsonCoding.h"
#include "platform/text/Text.h"

void json::Codable<Validations>::describe(json::Table<Validations>& t) {
    t.required("categoria_nombre", &Validations::categoryName);
    t.required("categoria_descripcion", &Validations::categoryDescription);
    t.required("producto_nombre", &Validations::productName);
    t.required("producto_descripcion", &Validations::productoDescription);
    t.required("customer_facebook", &Validations::customerFacebook);
    t.required("customer_twitter", &Validations::customerTwitter);
    t.required("customer_instagram", &Validations::customerInstagram);
    t.required("customer_local_phone", &Validations::customerLocalPhone);
    t.required("customer_url", &Validations::customerUrl);
    t.required("customer_free_text", &Validations::customerFreeText);
    t.required("with_print_qr", &Validations::withPrintQr);
    // The suffix tells the supports apart: no suffix is the table list, circle the door list and
    // taco the taco list.
    t.required("cartas_qr_quantity", &Validations::lstMenuQrTableQuantity);
    t.required("cartas_qr_quantity_circle", &Validations::lstMenuQrDoorQuantity);
    t.required("cartas_qr_quantity_taco", &Validations::lstMenuQrTacoQuantity);
    t.required("with_printed_myself", &Validations::withPrintedMyself);
    t.required("default_printed_myself", &Validations::defaultPrintedMyself);
    t.required("printed_myself_helptext", &Validations::printedMyselfHelptext);
    t.required("printed_velko_helptext", &Validations::printedVelkoHelptext);
    t.required("promotion_hour_day_init", &Validations::promotionHourDayInit);
    t.optional("archive_price", &Validations::archivePrice);
    t.optional("archive_price_secondary", &Validations::archivePriceSecondary);
}

void json::Codable<Pairing>::describe(json::Table<Pairing>& t) {
    t.required("id", &Pairing::id);
    t.required("name", &Pairing::name);
    t.required("position", &Pairing::position);
}

JSON_INSTANTIATE(Validations)
JSON_INSTANTIATE(Pairing)

std::vector<std::string> textLengthMessages(const Validations& validations, const CustomerTextsToCheck& texts) {
    // Holds a reference to the caller's optional text, so no string is copied; the checks live
    // only as long as this call.
    struct Check {
        const std::optional<std::string>& text;
        std::int64_t limit;
        const char* prefix;
    };
    // The order of these rows is the order of the messages. The three free texts share one limit
    // but are checked separately, so each can yield its own message.
    const Check checks[] = {
        {texts.freeText1, validations.customerFreeText, "El texto libre 1 tiene una longitud mayor a la permitida ("},
        {texts.freeText2, validations.customerFreeText, "El texto libre 2 tiene una longitud mayor a la permitida ("},
        {texts.freeText3, validations.customerFreeText, "El texto libre 3 tiene una longitud mayor a la permitida ("},
        {texts.localPhone, validations.customerLocalPhone, "El teléfono del local tiene una longitud mayor a la permitida ("},
        {texts.url, validations.customerUrl, "La url introducida tiene una longitud mayor a la permitida ("},
        {texts.instagram, validations.customerInstagram,
         "La dirección de instagram introducida tiene una longitud superior a la permitida ("},
        {texts.twitter, validations.customerTwitter, "El nick de twitter tiene una longitud superior a la permitida ("},
        {texts.facebook, validations.customerFacebook, "La url de facebook tiene una longitud superior a la permitida ("},
    };
    std::vector<std::string> messages;
    for (const auto& check : checks) {
        // An absent text is skipped and a text exactly at the limit passes. With a limit of 10, 10
        // characters give nothing and 11 give a message ending in "(10).". The cast keeps the
        // comparison signed.
        if (check.text && static_cast<std::int64_t>(text::graphemeCount(*check.text)) > check.limit)
            messages.push_back(check.prefix + std::to_string(check.limit) + ").");
    }
    return messages;
}

namespace {

// Returns a reference into validations, so the result must not outlive that object.
const std::vector<std::int64_t>& quantities(const Validations& validations, QrSupport support) {
    switch (support) {
    case QrSupport::table: return validations.lstMenuQrTableQuantity;
    case QrSupport::door: return validations.lstMenuQrDoorQuantity;
    case QrSupport::taco: return validations.lstMenuQrTacoQuantity;
    }
    // Reached only by a value outside the three enumerators; it gives the function a result on
    // every path.
    return validations.lstMenuQrTacoQuantity;
}

}

// With 50 and 100 offered for tables, the request screen gets 0, 50, 100 and the style screen 50,
// 100. Tacos get no added 0 on either screen. The offered order is kept, and an empty offer leaves
// just the 0 or no rows.
std::vector<std::int64_t> qrPickerQuantities(const Validations& validations, QrSupport support, QrPickerScreen screen) {
    std::vector<std::int64_t> rows;
    // Vinyls for an order already sent may be declined: their picker starts at 0.
    if (screen == QrPickerScreen::qrRequest && support != QrSupport::taco)
        rows.push_back(0);
    const auto& offered = quantities(validations, support);
    rows.insert(rows.end(), offered.begin(), offered.end());
    return rows;
}

// Built from the same quantities, so title and quantity share an index; a change to the leading 0
// reaches both at once.
std::vector<std::string> qrPickerRowTitles(const Validations& validations, QrSupport support, QrPickerScreen screen) {
    std::vector<std::string> titles;
    for (auto quantity : qrPickerQuantities(validations, support, screen))
        titles.push_back(std::to_string(quantity));
    return titles;
}
