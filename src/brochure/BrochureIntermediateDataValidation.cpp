// The one judgement of a drink menu before it leaves the device: every problem as a Spanish text,
// in a fixed order.
#include "brochure/BrochureIntermediateData.h"

#include <algorithm>
#include <charconv>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "models/BrochureRules.h"
#include "models/Validations.h"

using namespace brochure_draft_detail;

namespace {

// The shortest text that reads back as the same number, always with a point: 2 → "2.0".
std::string realText(double value)
{
    // Fixed notation writes out every digit, so extreme doubles need over three hundred
    // characters. 400 leaves room for the largest and the smallest of them.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // If the conversion reports an error, the text comes from std::to_string, which always gives
    // six decimals.
    if (error != std::errc {})
        return std::to_string(value);
    // to_chars writes no terminating zero, so the text is built from the start and end of what it
    // wrote.
    std::string text(buffer, end);
    // The digit test keeps ".0" off "inf" and "nan". 2 becomes "2.0", while 1.5 already has its
    // point and stays as it is.
    if (text.find('.') == std::string::npos && text.find_first_of("0123456789") != std::string::npos)
        text += ".0";
    return text;
}

// The sole message in the result when the catalogue, the kind or its parameters are missing, since
// no other rule can be applied then.
constexpr std::string_view unjudgedKindMessage = "No se ha conseguido validar el tipo de carta.";

std::string inQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}

// An absent text and a present but empty one count alike, so a field the user cleared is reported
// the same as one never filled in.
bool isEmpty(const std::optional<std::string>& text)
{
    return !text || text->empty();
}

// Appends at most one message for the brand. The minimum itself is allowed: with a minimum of 2,
// two formats pass and one is reported.
void formatCountBelowMinimumMessage(std::int64_t productId, const std::vector<std::int64_t>& formats,
    std::int64_t minimum, std::vector<std::string>& messages)
{
    // The size is cast to the signed type of the limit, so the comparison does not mix signed and
    // unsigned values.
    if (static_cast<std::int64_t>(formats.size()) >= minimum)
        return;
    // The message needs the brand's name, so a brand that findProduct does not know adds nothing
    // here.
    if (const auto* product = findProduct(productId))
        messages.push_back("El número de formatos seleccionado para la marca " + product->name
            + " es inferior al mínimo (" + std::to_string(minimum) + ").");
}

// The counterpart for the upper limit, which is inclusive too: with a maximum of 3, the fourth
// format brings the message.
void formatCountAboveMaximumMessage(std::int64_t productId, const std::vector<std::int64_t>& formats,
    std::int64_t maximum, std::vector<std::string>& messages)
{
    if (static_cast<std::int64_t>(formats.size()) <= maximum)
        return;
    if (const auto* product = findProduct(productId))
        messages.push_back("El número de formatos seleccionados para la marca " + product->name
            + " es superior al máximo (" + std::to_string(maximum) + ").");
}

// Takes the name of the first catalogue price whose id matches. Without a catalogue or a match it
// falls back to "Principal", so a price message always has a type to name.
std::string priceTypeName(PriceType type)
{
    if (const auto* part = brochures()) {
        for (const auto& price : part->prices) {
            if (price.id == type)
                return price.name;
        }
    }
    return "Principal";
}

}

// Judges the draft as the given kind and returns the messages in the order the rules run; an empty
// list means no rule objected. Most rules add their message and let the next one run, so one call
// can report many problems. The exceptions are a kind that cannot be judged and an unknown brand
// or format among the prices, which end the judgement at once.
std::vector<std::string> BrochureIntermediateData::problemsAs(BrochureType kind) const
{
    std::vector<std::string> messages;
    const auto* type = catalogueType(kind);
    const auto* information = catalogue();
    // This must stay ahead of the rest, because the code below dereferences both pointers and the
    // parameters without testing them again.
    if (!information || !type || !type->parameters) {
        messages.push_back(std::string(unjudgedKindMessage));
        return messages;
    }
    const auto& parameters = *type->parameters;
    const auto& part = *information->brochures;
    const auto family = selectionOfType(kind);
    const std::optional<FeaturedFormat> featured = featuredAs(kind);
    // What the kind sends is what is judged: the menu as its kind shows it under its switches.
    const KindShown shown = shownAs(kind);
    const SaveBrochuresOrder::Menu& menu = shown.sent.menu;
    const auto secondType = shown.secondPriceType;

    if (!shown.shows.paper && !shown.shows.online)
        messages.push_back("Ha de seleccionar un formato de generación de la Carta (Impresa, Vídeo, Online)");

    if (!shown.languages())
        messages.push_back("Faltan por seleccionar los idiomas");

    // The number of copies matters for a printed menu alone, and then just for kinds whose
    // parameters ask for the check.
    if (shown.shows.paper && parameters.checkUnitsNumber) {
        if (!shown.numberOfBrochures) {
            messages.push_back("No se ha introducido un número de cartas.");
        } else {
            const auto minimum = std::to_string(parameters.minimumOrderQuantity);
            const auto maximum = std::to_string(parameters.maximumOrderQuantity);
            const auto& counts = *shown.numberOfBrochures;
            // Both limits are allowed values: with 10 and 50, counts of 10 and 50 pass, 9 is too
            // low and 51 too high.
            if (counts.main < parameters.minimumOrderQuantity)
                messages.push_back("El número de cartas principal es inferior al mínimo permitido (" + minimum + ").");
            else if (counts.main > parameters.maximumOrderQuantity)
                messages.push_back("El número de cartas principal es superior al máximo permitido (" + maximum + ").");
            // A kind without a second price sends no count at one.
            if (parameters.multiPrices && counts.secondary && shown.shows.secondPrice) {
                if (*counts.secondary < parameters.minimumOrderQuantity)
                    messages.push_back(
                        "El número de cartas secundario es inferior al mínimo permitido (" + minimum + ").");
                else if (*counts.secondary > parameters.maximumOrderQuantity)
                    messages.push_back(
                        "El número de cartas secundario es superior al máximo permitido (" + maximum + ").");
            }
        }
    }

    const auto& loginResult = AppSingleton::shared().loginResult;
    // Missing customer information counts as a missing code, and testing it first keeps the
    // dereference valid.
    if (loginResult && loginResult->customerCodeRequired == true
        && (!customerInformation || isEmpty(customerInformation->pold)))
        messages.push_back("El código Norvato debe informarse.");

    if (customerInformation) {
        const auto& customer = *customerInformation;
        auto lengths = textLengthMessages(information->validations,
            CustomerTextsToCheck {customer.freeText1, customer.freeText2, customer.freeText3, customer.localPhone,
                customer.url, customer.instagram, customer.twitter, customer.facebook});
        // The length messages keep the order in which textLengthMessages returned them and come
        // before the required fields.
        messages.insert(messages.end(), lengths.begin(), lengths.end());
    }

    // Each of these four tests also fires when there is no customer information, so an untouched
    // form yields four separate messages rather than one.
    if (!customerInformation || customerInformation->name.empty())
        messages.push_back("El nombre del establecimiento es obligatorio.");
    if (!customerInformation || isEmpty(customerInformation->email))
        messages.push_back("El email es obligatorio.");
    if (!customerInformation || isEmpty(customerInformation->telephone))
        messages.push_back("El teléfono es obligatorio.");
    if (!customerInformation || isEmpty(customerInformation->contact))
        messages.push_back("El nombre de contacto es obligatorio.");

    // A featured brand counts twice: once selected, once featured.
    auto brandCount = static_cast<std::int64_t>(family.selectedBrands.size());
    // With five selected brands and a featured one, a highlightable kind is judged on 6, any other
    // kind on 5.
    if (parameters.isHighlightable)
        brandCount += featured ? 1 : 0;
    // A chalkboard's brand count is judged against its selected format, in place of the limits of
    // the kind.
    if (shown.shows.chalkboardFormat) {
        if (auto message = chalkboardBrandCountMessage(part.blackboardFormats, selectedFormatIdentifier, brandCount))
            messages.push_back(*message);
    } else {
        const auto minimum = brandSelectionLimit(true, 0, type);
        const auto maximum = brandSelectionLimit(false, 1000000, type);
        // A count equal to either limit passes.
        if (brandCount < minimum)
            messages.push_back("El número de marcas seleccionadas es inferior a " + std::to_string(minimum) + ".");
        if (brandCount > maximum)
            messages.push_back("El número de marcas seleccionadas es superior a " + std::to_string(maximum) + ".");
    }

    // A kind without this limit skips the loop. The two limits run in separate loops, so the
    // messages about too few formats all precede those about too many.
    if (parameters.minFormatSelected) {
        for (const auto& [productId, formats] : selectedBrands)
            formatCountBelowMinimumMessage(productId, formats, *parameters.minFormatSelected, messages);
    }
    if (parameters.maxFormatSelected) {
        for (const auto& [productId, formats] : selectedBrands)
            formatCountAboveMaximumMessage(productId, formats, *parameters.maxFormatSelected, messages);
    }

    // Drinks the user selected stay unjudged for the other kinds.
    if (kind == BrochureType::beverage || kind == BrochureType::menu) {
        for (const auto& [categoryId, products] : selectedBeverages) {
            auto category = readBeverage(categoryId, 0, true);
            if (!category) {
                messages.push_back("Alguna de las categorías de bebidas no ha sido seleccionada correctamente.");
                // One unreadable category ends the whole drinks check, so the message appears once
                // and later categories are not looked at. An unreadable product, below, skips just
                // itself.
                break;
            }
            // A category found in the catalogue may lack a name here; one that is not found there
            // is the user's own and must have one.
            if (!findDrinkCategory(category->identifier) && category->name.empty())
                messages.push_back("El nombre de una categoría personalizada se encuentra vacío.");
            for (auto productId : products) {
                auto product = readBeverage(category->identifier, productId, false);
                if (!product) {
                    messages.push_back("Alguno de los productos de la categoría " + inQuotes(category->name)
                        + " no ha sido seleccionado correctamente.");
                    continue;
                }
                // There is no skip after this message, so a nameless product is still checked for
                // its prices and can bring up to three messages.
                if (product->name.empty())
                    messages.push_back("El nombre de un producto personalizado en la categoría "
                        + inQuotes(category->name) + " se encuentra vacío.");
                // The shared ending of both price messages, such as: "Agua" en la categoría
                // "Refrescos" se encuentra vacío.
                const auto where = inQuotes(product->name) + " en la categoría " + inQuotes(category->name)
                    + " se encuentra vacío.";
                if (!product->price1)
                    messages.push_back("El precio principal para el producto " + where);
                // The second price is demanded just when the kind shows a second price type.
                if (secondType && !product->price2)
                    messages.push_back("El precio secundario para el producto " + where);
            }
        }
    }

    if (shown.shows.printedStyle) {
        const auto styleId = menu.style;
        if (!styleId) {
            messages.push_back("No hay ningún estilo seleccionado.");
        } else {
            const auto& style = *findById(part.styles, *styleId);
            if (!isStyleValid(style, kind))
                messages.push_back(std::string(invalidStyleMessage));
            // Logos are required only by a style that lists logotype identifiers.
            if (!style.logotypeIdentifiers.empty()) {
                const auto logos = shown.logos();
                if (!logos)
                    messages.push_back("El estilo seleccionado requiere de logotipos.");
                else if (logos->firstIdentifier == logos->secondIdentifier
                    || logos->firstIdentifier == logos->thirdIdentifier
                    || logos->secondIdentifier == logos->thirdIdentifier)
                    messages.push_back("Los logotipos que aparecen en el diseño de la portada deben mostrar tres "
                                       "referencias diferentes. (Ver pantalla de “Estilo”).");
            }
        }
    }

    if (shown.shows.online && !menu.styleDigital)
        messages.push_back("No hay ningún estilo online seleccionado.");

    if (shown.shows.chalkboardFormat && !menu.orientation)
        messages.push_back("No se ha seleccionado ninguna orientación para pizarra.");

    for (const auto& [productId, formats] : family.brandPrices) {
        const auto* product = findProduct(productId);
        if (!product) {
            messages.push_back("No se ha conseguido validar una marca.");
            // Returning here keeps the messages gathered so far but leaves the remaining brands
            // and their prices unjudged.
            return messages;
        }
        for (const auto& [formatId, prices] : formats) {
            const auto* format = findFormat(*product, formatId);
            if (!format) {
                messages.push_back("No se ha conseguido validar un formato de una marca.");
                return messages;
            }
            // This skip comes after the format lookup, so a menu without beer prices still reports
            // an unknown format.
            if (menu.withoutPriceBeer == true)
                continue;
            for (const auto& [priceType, amount] : prices) {
                // A price at another kind's second price type is that kind's.
                if (isAnotherKindsPrice(priceType, secondType))
                    continue;
                // A price equal to the minimum passes. With a minimum of 2, a price of 1.5 is
                // reported and the limit reads "2.0".
                if (amount < format->minimalPrice)
                    messages.push_back("El formato " + format->icon + " para la marca " + product->name
                        + " tiene un precio inferior al mínimo (" + realText(format->minimalPrice)
                        + ") en el tipo de precio " + priceTypeName(priceType));
            }
        }
    }
    return messages;
}
