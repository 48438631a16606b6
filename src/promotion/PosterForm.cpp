/*
 * Turns the poster form's plain values into a list of problems and into an order, and supplies the
 * smaller rules the form's fields and rows follow. Checking and building are separate: making an
 * order checks nothing, so a caller that wants a valid order must first find the error list empty.
 * Both look up an attribute's kind by its identifier, since the values to send carry no type.
 * Apart from formatters built once, nothing is kept between calls.
 */
#include "promotion/PosterForm.h"

#include <algorithm>

#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Text.h"
#include "ui/ImageDataAddress.h"

namespace {

// False also when no attribute has the identifier, so a value without a matching row is never
// checked as a price.
bool isPrice(const std::vector<Attribute>& attributes, std::int64_t identifier)
{
    return std::any_of(attributes.begin(), attributes.end(), [&](const Attribute& attribute) {
        return attribute.id == identifier && attribute.typeId == posterAttributeType::price;
    });
}

bool isImage(const std::vector<Attribute>& attributes, std::int64_t identifier)
{
    return std::any_of(attributes.begin(), attributes.end(), [&](const Attribute& attribute) {
        return attribute.id == identifier && attribute.typeId == posterAttributeType::image;
    });
}

}

// Collects every problem rather than stopping at the first. The prices come last, in ascending
// identifier order because the map is sorted, with one message for each refused price.
std::vector<std::string> posterValidationErrors(const PosterForm& form)
{
    std::vector<std::string> errors;
    if (form.customerCodeRequired && form.customerCode.empty())
        errors.emplace_back("El código Norvato debe informarse.");
    if (form.establishmentName.empty())
        errors.emplace_back("El nombre del establecimiento es obligatorio.");
    // An entry alone is not enough: a map holding only false values counts as no format, just like
    // an empty map.
    const bool anyFormat = std::any_of(form.switchValues.begin(), form.switchValues.end(), [](const auto& entry) { return entry.second; });
    if (!anyFormat)
        errors.emplace_back("No hay ningún formato seleccionado, seleccione al menos uno.");
    for (const auto& [identifier, value] : form.attributesToSend) {
        // An empty price is accepted here; only text that was typed has to read as an amount.
        if (!isPrice(form.attributes, identifier) || value.empty())
            continue;
        const auto amount = AppFormatter::typedAmount(value, AppFormatter::maximumPrice);
        // The result holds either an amount or a refusal; get_if gives null for an amount, so a
        // good price adds nothing.
        if (const AmountRefusal* refusal = std::get_if<AmountRefusal>(&amount))
            errors.push_back("El precio no es válido: "
                + AppFormatter::amountRefusalReason(*refusal, value,
                    AppFormatter::shared().currencyFormatter.string(AppFormatter::maximumPrice)));
    }
    return errors;
}

PromotionOrder makePromotionOrder(const PosterForm& form, bool save)
{
    PromotionOrder order;
    order.save = save;
    order.promotionId = form.promotionIdentifier;
    for (const std::string& email : form.emails) {
        if (!email.empty())
            order.emails.push_back({email});
    }
    // Each support is paired with the language, so without one the order has no supports, whatever
    // the switches say.
    if (form.languageId) {
        for (const auto& [supportType, chosen] : form.switchValues) {
            if (chosen)
                order.supports.push_back({supportType, *form.languageId});
        }
    }
    for (const auto& [identifier, value] : form.attributesToSend) {
        // A preview is made without the pictures.
        const bool leftOut = !save && isImage(form.attributes, identifier);
        // The entry stays, with an empty value: in a preview an image attribute 7 is sent as {7,
        // ""}, not dropped.
        order.attributes.push_back({identifier, leftOut ? std::string() : value});
    }
    order.customer = PromotionOrder::Customer{form.customerId, form.customerCode, form.establishmentName};
    order.dateFrom = posterDateForServer(form.dateFrom);
    order.dateTo = posterDateForServer(form.dateTo);
    order.showMenu = form.showMenu;
    order.showPromotionDay1 = form.showPromotionDays[0];
    order.showPromotionDay2 = form.showPromotionDays[1];
    order.showPromotionDay3 = form.showPromotionDays[2];
    order.showPromotionDay4 = form.showPromotionDays[3];
    order.showPromotionDay5 = form.showPromotionDays[4];
    order.showPromotionDay6 = form.showPromotionDays[5];
    order.showPromotionDay7 = form.showPromotionDays[6];
    order.comment = form.comment;
    // Testing the logo here also keeps the dereference below from reaching an empty optional.
    if (!save || !form.logo)
        order.imageLogo = std::string();
    else
        order.imageLogo = pngDataAddress(*form.logo);
    return order;
}

std::string posterDateForServer(const std::string& shownDate)
{
    // Built on the first call and reused, as the patterns never change. "05-03-2024" is read as 5
    // March and returned as "2024-03-05".
    static const text::DateFormatter shown("dd-MM-yyyy");
    static const text::DateFormatter server("yyyy-MM-dd");
    if (const std::optional<text::Date> date = shown.date(shownDate))
        return server.string(*date);
    return shownDate;
}

std::optional<text::KeyRefusal> priceTextRefusal(const std::string& candidate, std::int64_t maxLength)
{
    if (const std::optional<text::KeyRefusal> refusal = amountRefusal(candidate))
        return refusal;
    // Counts characters as the user sees them, not bytes. Exactly the maximum is allowed: with 6,
    // "123,45" fits and "1234,56" is full. The signed cast makes a negative maximum refuse even an
    // empty text.
    if (static_cast<std::int64_t>(text::graphemeCount(candidate)) > maxLength)
        return text::KeyRefusal::full;
    return std::nullopt;
}

// The remaining rows keep their order; several logos are all left out and set the same flag.
PosterAttributes removeLogoAttributes(const std::vector<Attribute>& attributes)
{
    PosterAttributes result;
    for (const Attribute& attribute : attributes) {
        if (attribute.typeId == posterAttributeType::logo)
            result.hasLogo = true;
        else
            result.rows.push_back(attribute);
    }
    return result;
}

// With a logo block of 100, a list, an image and a price give 114 + 168 + 68 = 350; no rows give
// 0. Types without a case of their own count as 68.
double attributeTableHeight(const std::vector<Attribute>& rows, double logoBlockHeight)
{
    double height = 0;
    for (const Attribute& attribute : rows) {
        if (attribute.typeId == posterAttributeType::list)
            height += 114;
        else if (attribute.typeId == posterAttributeType::image)
            height += logoBlockHeight + 68;
        else
            height += 68;
    }
    return height;
}
