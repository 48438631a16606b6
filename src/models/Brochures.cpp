// Key tables of the drink-menu container, its menu kinds and rule sets, and the styles,
// chalkboard formats, order sheets and price types.
#include "models/Brochures.h"

#include "platform/json/JsonCoding.h"

// The root table of the drink-menu section. Its lists refer to each other by number: a style names
// logos by identifier, and those are looked up in the list read from `logos`. Several keys are
// Spanish while the members are English, so renaming a member must leave its key alone.
void json::Codable<Brochures>::describe(json::Table<Brochures>& t) {
    t.required("product_types", &Brochures::productTypes);
    t.required("brand_properties", &Brochures::brandProperties);
    t.required("brand_typologies", &Brochures::brandTypologies);
    t.required("brand_tastes", &Brochures::brandTastes);
    t.required("brand_sub_typologies", &Brochures::brandSubTypologies);
    t.required("brand_segments", &Brochures::brandSegments);
    t.required("brand_ages", &Brochures::brandAges);
    t.required("menu_format_visualize", &Brochures::menuFormatVisualize);
    t.required("menu_wine_format_visualize", &Brochures::menuWineFormatVisualize);
    t.required("estilos", &Brochures::styles);
    // chalkboardRows and chalkboardBrandCountMessage work on lists of this type; the latter finds
    // the draft's format by its id.
    t.required("pizarra_formato", &Brochures::blackboardFormats);
    t.required("cartatipos", &Brochures::types);
    t.required("comanderos", &Brochures::orderSheets);
    t.required("precios", &Brochures::prices);
    // languagesOfKind narrows such a list to one menu kind by each language's order types.
    t.required("languages", &Brochures::languages);
    t.required("bebidas", &Brochures::drinks);
    t.required("logos", &Brochures::logos);
    t.required("brandqrs", &Brochures::brandQrs);
}

void json::Codable<Brochures::Type>::describe(json::Table<Brochures::Type>& t) {
    using T = Brochures::Type;
    t.required("id", &T::id);
    // Required for a menu kind, whereas the same key is optional for a style.
    t.required("application_father_id", &T::applicationFather);
    t.required("name", &T::name);
    t.required("permiteIndicarCartas2Precio", &T::isSecondBrochuresPriceAllowed);
    // A menu kind may come without its rule set, so `parameters` has to be checked before use.
    t.optional("parametros", &T::parameters);
}

void json::Codable<Brochures::Type::Parameters>::describe(json::Table<Brochures::Type::Parameters>& t) {
    using P = Brochures::Type::Parameters;
    t.required("with_digital_menu", &P::allowSelectDigitalBrochure);
    t.required("with_default_menu", &P::allowUserToSelectOrDeselectPaperBrochure);
    t.required("with_optional_menu", &P::allowNotSelectPaperBrouchure);
    t.required("with_comandero", &P::allowOrderSheet);
    t.required("with_digital_pdf", &P::allowDigitalPdf);
    t.required("print_second_price", &P::printSecondPrice);
    t.required("required_price_beer", &P::requiredPriceBeer);
    t.required("number_comandero", &P::numberOfOrderSheetsToSend);
    // The brand and format limits are declared optional, each on its own: a minimum may be present
    // without its maximum. The order quantities further down are all required.
    t.optional("marca_min_main", &P::minBrandMainSelection);
    t.optional("marca_min", &P::minBrandSelection);
    t.optional("marca_max", &P::maxBrandSelection);
    t.optional("marca_list_min", &P::minBrandListSelection);
    t.optional("marca_list_max", &P::maxBrandListSelection);
    t.optional("formato_min", &P::minFormatSelected);
    t.optional("formato_max", &P::maxFormatSelected);
    // Two separate counts with nearly the same key; the `_list` one fills highLightedNumberList.
    t.required("destacado_num_productos", &P::highLightedNumber);
    t.required("destacado_num_productos_list", &P::highLightedNumberList);
    t.required("multiidioma", &P::multiLanguage);
    t.required("multiprecio", &P::multiPrices);
    t.required("rrss", &P::isRRSSAvailable);
    t.required("textolibre", &P::freeTextNumberOfFields);
    t.required("destacados", &P::isHighlightable);
    t.required("pedido_min", &P::minimumOrderQuantity);
    t.required("pedido_max", &P::maximumOrderQuantity);
    t.required("pedido_range", &P::rangeOrderQuantity);
    // Despite its prefix, this key fills checkUnitsNumber and is not one of the quantity bounds
    // above it.
    t.required("pedido_required", &P::checkUnitsNumber);
    t.required("with_printer", &P::withPrinter);
    t.required("with_menu_format", &P::withMenuFormat);
    t.required("with_menu_format_wine", &P::withMenuFormatWine);
    t.required("show_other_drink", &P::showOtherDrink);
    t.required("show_product_secondary", &P::showProductSecondary);
    t.required("with_taco", &P::withTaco);
    t.optional("dt_column_file_price_recomended", &P::dtColumnFilePriceRecomended);
}

// `brandId` is the application's own: it has no key.
void json::Codable<Brochures::Style>::describe(json::Table<Brochures::Style>& t) {
    using S = Brochures::Style;
    t.required("id", &S::id);
    t.required("name", &S::name);
    t.required("position", &S::position);
    // isStyleValid compares this number with the menu kind's raw value; a style with any other
    // number is refused for that kind.
    t.required("type_id", &S::typeId);
    t.optional("blackboard_format_type_id", &S::blackboardFormatTypeId);
    t.optional("application_father_id", &S::applicationFather);
    t.required("image_sample_f1", &S::firstImage);
    t.required("image_sample_f2", &S::secondImage);
    t.required("image_thumb", &S::thumbImage);
    // Identifiers only, not logos. styleLogos resolves them and skips those without a match, while
    // acceptsCoverLogos compares a draft's choice directly with this list.
    t.required("logos", &S::logotypeIdentifiers);
    // sortedStyles moves a style to the front when one of these brands is among the chosen ones.
    t.required("brand_ids", &S::preferredBrands);
    t.required("attributes", &S::attributesList);
}

void json::Codable<Brochures::BlackBoardFormat>::describe(json::Table<Brochures::BlackBoardFormat>& t) {
    using B = Brochures::BlackBoardFormat;
    t.required("id", &B::id);
    // Together with `size_icon` this picks the format's row in chalkboardRows, where only the
    // value 1 is told apart from the rest.
    t.required("type_id", &B::typeId);
    t.required("name", &B::name);
    t.required("description", &B::description);
    t.required("image_on", &B::imageSelected);
    t.required("image_off", &B::imageUnselected);
    // The allowed brand counts themselves, not brand identifiers: 2 and 4 mean that a draft with
    // exactly 2 or 4 brands passes.
    t.required("marcas", &B::numberOfSelectableBrands);
    t.required("size_icon", &B::sizeIcon);
    t.required("number_of_print", &B::numberOfPrint);
}

void json::Codable<Brochures::OrderSheet>::describe(json::Table<Brochures::OrderSheet>& t) {
    using O = Brochures::OrderSheet;
    t.required("id", &O::id);
    t.required("position", &O::position);
    t.required("name", &O::name);
    t.required("reference", &O::reference);
    t.required("image", &O::image);
    t.required("brands", &O::brands);
}

namespace {

// Only 1, 2, 3 and 5 name a price type; there is no 4.
struct PriceTypeCoder {
    static bool decode(const json::Value& value, PriceType& out, json::Error& error) {
        // A value that yields no integer is refused here, before the dereferences below.
        auto raw = value.asInt64();
        if (!raw)
            return json::detail::fail(error, "expected an integer");
        // This check must come before the cast, which would turn any number into a PriceType
        // without complaint. A 4 fails with "no case for raw value 4" and leaves `out` untouched.
        // A new price type has to be added to this condition too, or documents that use it are
        // refused.
        if (*raw != 1 && *raw != 2 && *raw != 3 && *raw != 5)
            return json::detail::fail(error, "no case for raw value " + std::to_string(*raw));
        out = static_cast<PriceType>(*raw);
        return true;
    }
    // The inverse of decode: the enumerator's own number is written, so a price type read from 5
    // goes out as 5 again.
    static void encode(json::Writer& writer, PriceType in) { writer.integer(static_cast<std::int64_t>(in)); }
};

}

void json::Codable<Brochures::Price>::describe(json::Table<Brochures::Price>& t) {
    // The coder is passed for this key alone, so the id goes through the check on known price
    // types while the name is bound in the ordinary way.
    t.required("id", &Brochures::Price::id, PriceTypeCoder{});
    t.required("name", &Brochures::Price::name);
}

JSON_INSTANTIATE(Brochures)
JSON_INSTANTIATE(Brochures::Type)
JSON_INSTANTIATE(Brochures::Style)
