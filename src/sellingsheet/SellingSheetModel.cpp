#include "sellingsheet/SellingSheetModel.h"

#include "app/AppSingleton.h"
#include "common/AppFormatter.h"
#include "models/SellingSheet.h"
#include "platform/json/JsonCoding.h"
#include "platform/text/Text.h"

namespace {

// "save" travels to the server but is never taken from a document: any value is skipped.
struct WrittenOnly {
    static bool decode(const json::Value&, bool&, json::Error&) { return true; }
    static void encode(json::Writer& writer, bool in) { writer.boolean(in); }
};

bool holdsNoAddress(const std::optional<std::string>& email)
{
    return !email || email->empty();
}

}

SellingSheetOrder SellingSheetOrder::emptySheet()
{
    SellingSheetOrder sheet;
    sheet.save = true;
    sheet.subtitle = "";
    sheet.distributionLogo = "";
    sheet.distributionLogoURL = "";
    sheet.freeText = "";
    sheet.emailToSend1 = "";
    sheet.emailToSend2 = "";
    sheet.emailToSend3 = "";
    setOrderIdentity(sheet, OrderIdentity{});
    return sheet;
}

std::string SellingSheetOrder::validationErrors() const
{
    const auto& catalogue = AppSingleton::shared().applicationInformation;
    return validationErrors(catalogue ? catalogue->sellingSheet : std::nullopt);
}

std::string SellingSheetOrder::validationErrors(const std::optional<SellingSheet>& catalogue) const
{
    std::string errors;
    if (title.empty())
        errors += "El título está vacío.\n";
    else if (catalogue && static_cast<std::int64_t>(text::graphemeCount(title)) > catalogue->validations.titleLength)
        errors += "El título está vacío o se ha excedido el número de caracteres posibles.\n";

    if (orderName.empty())
        errors += "El nombre de la hoja está vacío.\n";

    const std::size_t subtitleLength = subtitle ? text::graphemeCount(*subtitle) : 0;
    if (catalogue && static_cast<std::int64_t>(subtitleLength) > catalogue->validations.subtitleLenth)
        errors += "Subtítulo demasiado largo.\n";

    // "yyyy-MM-dd" texts compare as their dates do.
    if (!fromDate.empty() && !toDate.empty()) {
        if (toDate < fromDate)
            errors += "La fecha de inicio es posterior a la de entrega.\n";
        else if (toDate == fromDate)
            errors += "La fecha de inicio es igual a la de entrega.\n";
    }

    if (holdsNoAddress(emailToSend1) && holdsNoAddress(emailToSend2) && holdsNoAddress(emailToSend3))
        errors += "Introduce al menos una dirección de email.\n";
    return errors;
}

StyleSingleton& StyleSingleton::shared()
{
    static StyleSingleton holder;
    return holder;
}

OrderDiskManager::NamedStoreResult makeOrderFileName(const OrderDiskManager& store, const SellingSheetOrder& sheet,
    OrderDiskManager::DirectoryName folder, std::chrono::system_clock::time_point moment)
{
    text::DateFormatter& formatter = AppFormatter::shared().genericDateFormatter;
    formatter.setDateFormat("yyyy-MM-dd-HH-mm-ss");
    // Two sheets stored within one second must not share (or lose) a file.
    OrderDiskManager::NamedStoreResult stored = store.saveNewUnderFreeName(formatter.string(moment), sheet, folder);
    stored.name = stored.result ? stored.name + "." + std::string(OrderDiskManager::fileExtension) : std::string();
    return stored;
}

bool json::Coder<SellingSheetOrder>::decode(const json::Value& value, SellingSheetOrder& out, json::Error& error)
{
    if (!json::detail::decodeRecord(value, out, error))
        return false;
    out.save.reset();
    return true;
}

void json::Coder<SellingSheetOrder>::encode(json::Writer& writer, const SellingSheetOrder& in)
{
    json::detail::encodeRecord(writer, in);
}

void json::Codable<SellingSheetOrder>::describe(json::Table<SellingSheetOrder>& t)
{
    using S = SellingSheetOrder;
    t.required("id", &S::identifier);
    t.optional("save", &S::save, WrittenOnly {});
    t.required("token", &S::orderToken);
    t.required("created_at", &S::createdAt);
    t.required("style_id", &S::styleIdentifier);
    t.required("name_order", &S::orderName);
    t.required("title", &S::title);
    t.optional("sub_title", &S::subtitle);
    t.required("taxes_included", &S::areTaxesIncluded);
    t.required("date_from", &S::fromDate);
    t.required("date_to", &S::toDate);
    t.required("include_logo_zuz", &S::isZUZLogoIncluded);
    t.optional("distribution_logo", &S::distributionLogo);
    t.optional("distribution_logo_url", &S::distributionLogoURL);
    t.optional("free_text", &S::freeText);
    t.required("show_one_module_per_page", &S::showOneModulePerPage);
    t.optional("url_pdf", &S::PDFURL);
    t.optional("email_to_send1", &S::emailToSend1);
    t.optional("email_to_send2", &S::emailToSend2);
    t.optional("email_to_send3", &S::emailToSend3);
    t.required("items", &S::items);
    t.optional("device", &S::deviceOnly);
}

void json::Codable<SellingSheetOrder::Item>::describe(json::Table<SellingSheetOrder::Item>& t)
{
    using I = SellingSheetOrder::Item;
    t.required("id", &I::identifier);
    t.optional("code_promotion", &I::promotionCode);
    t.required("position", &I::position);
    t.required("product1_id", &I::productIdentifier1);
    t.required("product1_box", &I::productBox1);
    t.optional("product2_id", &I::productIdentifier2);
    t.optional("product2_box", &I::productBox2);
    t.required("price", &I::price);
}

void json::Codable<SellingSheetOrderListResponse>::describe(json::Table<SellingSheetOrderListResponse>& t)
{
    t.required("orders", &SellingSheetOrderListResponse::orders);
}

// The selling sheet as the server reads it as an order, field by field:
//
// | field                                   | form          | why                                            |
// |-----------------------------------------|---------------|------------------------------------------------|
// | "save"                                  | left out      | print or preview: what the request asks        |
// | "id", "token", "created_at", "url_pdf"  | left out      | the server's number, token, date and PDF of a  |
// |                                         |               | sheet it made, which a copy keeps              |
// | "name_order"                            | left out      | the sheet's name in the lists, a label that is |
// |                                         |               | not printed: a copy's name gains " (copia)"    |
// | "device"                                | left out      | the device's identity of the order, never sent |
// | "style_id", "title", "taxes_included", "date_from", "date_to", "include_logo_zuz", | kept | printed |
// | "show_one_module_per_page"              |               |                                                |
// | "sub_title", "free_text", "distribution_logo", "distribution_logo_url" | empty as none | printed;  |
// |                                         |               | the new sheet holds them as empty texts        |
// | "email_to_send1" to "email_to_send3"    | empty as none | who gets the result                            |
// | "items"                                 | by position   | the modules in the order they print; their     |
// |                                         |               | numbers ("id", "position") as the module page  |
// |                                         |               | gives them at each opening: 1 to n, 0 to n - 1 |
// | an item's "code_promotion"              | empty as none | printed as the module's label                  |
// | an item's products, boxes, price        | kept          | printed                                        |
SellingSheetOrder OrderContent<SellingSheetOrder>::canonical(SellingSheetOrder sheet)
{
    using namespace orderContent;
    sheet.identifier = 0;
    sheet.save.reset();
    sheet.orderToken.clear();
    sheet.createdAt.clear();
    sheet.PDFURL.reset();
    sheet.orderName.clear();
    sheet.deviceOnly.reset();
    noEmptyTexts({&sheet.subtitle, &sheet.freeText, &sheet.distributionLogo, &sheet.distributionLogoURL,
        &sheet.emailToSend1, &sheet.emailToSend2, &sheet.emailToSend3});
    std::ranges::stable_sort(sheet.items, {}, &SellingSheetOrder::Item::position);
    std::int64_t row = 0;
    for (SellingSheetOrder::Item& item : sheet.items) {
        item.identifier = row + 1;
        item.position = row++;
        noEmptyText(item.promotionCode);
    }
    return sheet;
}

JSON_INSTANTIATE(SellingSheetOrder)
JSON_INSTANTIATE(SellingSheetOrderListResponse)
