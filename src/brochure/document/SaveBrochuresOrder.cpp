#include "brochure/document/SaveBrochuresOrder.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "common/JSONCoders.h"
#include "brochure/document/KindShows.h"
#include "models/Brochures.h"
#include "network/OrderRequestTypeCoder.h"
#include "platform/json/JsonCoding.h"

using Order = SaveBrochuresOrder;
using Menu = SaveBrochuresOrder::Menu;

namespace {

// The document as it is read: "save" with its Boolean fallback, the print flags optional.
struct IncomingOrder {
    std::optional<std::int64_t> sourceIdentifier;
    NetworkManager::OrderRequestType save = NetworkManager::OrderRequestType::sendToPrint;
    std::vector<Order::OrderLine> orderLines;
    Menu menu;
    std::optional<std::string> filename;
    std::optional<std::int64_t> orderIdentifier;
    std::optional<bool> includeDigitalBrochure;
    std::optional<bool> includeDigitalBrochureTmp;
    std::optional<bool> printDigitalBrochure;
    std::optional<bool> printDigitalBrochureTmp;
    std::optional<bool> includePaperBrochure;
    std::optional<bool> includePaperBrochureTmp;
    std::optional<bool> printedMyself;
    std::optional<OrderDeviceRecord> deviceOnly;
    std::optional<std::vector<Order::KindChoicesRecord>> editorOnly;
    std::optional<Order::KindNote> kindNote;
};

}

template <> struct json::Codable<IncomingOrder> {
    static void describe(json::Table<IncomingOrder>& t)
    {
        t.optional("order_copy", &IncomingOrder::sourceIdentifier);
        t.required("save", &IncomingOrder::save, OrderRequestTypeCoder {});
        t.required("order_lines", &IncomingOrder::orderLines);
        t.required("menu", &IncomingOrder::menu);
        t.optional("name_archive_tablet", &IncomingOrder::filename);
        t.optional("id", &IncomingOrder::orderIdentifier);
        t.optional("with_digital_menu", &IncomingOrder::includeDigitalBrochure);
        t.optional("includeDigitalBrochureTmp", &IncomingOrder::includeDigitalBrochureTmp);
        t.optional("with_digital_menu_print", &IncomingOrder::printDigitalBrochure);
        t.optional("printDigitalBrochureTmp", &IncomingOrder::printDigitalBrochureTmp);
        t.optional("with_default_menu", &IncomingOrder::includePaperBrochure);
        t.optional("includePaperBrochureTmp", &IncomingOrder::includePaperBrochureTmp);
        t.optional("printed_myself", &IncomingOrder::printedMyself);
        t.optional("device", &IncomingOrder::deviceOnly);
        t.optional("editor_kinds", &IncomingOrder::editorOnly);
        t.optional("kind_note", &IncomingOrder::kindNote);
    }
};

template <> struct json::Codable<SaveBrochuresOrder> {
    static void describe(json::Table<SaveBrochuresOrder>& t)
    {
        t.optional("order_copy", &Order::sourceIdentifier);
        t.required("save", &Order::save);
        t.required("order_lines", &Order::orderLines);
        t.required("menu", &Order::menu);
        t.optional("name_archive_tablet", &Order::filename);
        t.optional("id", &Order::orderIdentifier);
        t.required("with_digital_menu", &Order::includeDigitalBrochure);
        t.required("includeDigitalBrochureTmp", &Order::includeDigitalBrochureTmp);
        t.required("with_digital_menu_print", &Order::printDigitalBrochure);
        t.required("printDigitalBrochureTmp", &Order::printDigitalBrochureTmp);
        t.required("with_default_menu", &Order::includePaperBrochure);
        t.required("includePaperBrochureTmp", &Order::includePaperBrochureTmp);
        t.required("printed_myself", &Order::printedMyself);
        t.optional("device", &Order::deviceOnly);
        t.optional("editor_kinds", &Order::editorOnly);
        t.optional("kind_note", &Order::kindNote);
    }
};

bool json::Coder<SaveBrochuresOrder>::decode(const json::Value& value, SaveBrochuresOrder& out, json::Error& error)
{
    IncomingOrder incoming;
    if (!json::detail::decodeRecord(value, incoming, error))
        return false;
    out.sourceIdentifier = incoming.sourceIdentifier;
    out.save = incoming.save;
    out.orderLines = std::move(incoming.orderLines);
    out.menu = std::move(incoming.menu);
    out.filename = std::move(incoming.filename);
    out.orderIdentifier = incoming.orderIdentifier;
    out.includeDigitalBrochure = incoming.includeDigitalBrochure.value_or(true);
    out.includeDigitalBrochureTmp = incoming.includeDigitalBrochureTmp.value_or(true);
    out.printDigitalBrochure = incoming.printDigitalBrochure.value_or(true);
    out.printDigitalBrochureTmp = incoming.printDigitalBrochureTmp.value_or(true);
    out.includePaperBrochure = incoming.includePaperBrochure.value_or(true);
    out.includePaperBrochureTmp = incoming.includePaperBrochureTmp.value_or(true);
    // An order kept in the outbox is sent later as the user chose it: printed at the bar or not.
    out.printedMyself = incoming.printedMyself.value_or(false);
    out.deviceOnly = std::move(incoming.deviceOnly);
    out.editorOnly = std::move(incoming.editorOnly);
    out.kindNote = std::move(incoming.kindNote);
    out.syncState.reset();
    return true;
}

void json::Coder<SaveBrochuresOrder>::encode(json::Writer& writer, const SaveBrochuresOrder& in)
{
    json::detail::encodeRecord(writer, in);
}

bool operator==(const SaveBrochuresOrder& a, const SaveBrochuresOrder& b)
{
    const auto encoder = makeJSONEncoder();
    const auto first = encoder.encode(a);
    if (!first)
        return false;
    const auto second = encoder.encode(b);
    return second && *first == *second;
}

void json::Codable<Order::OrderLine>::describe(json::Table<Order::OrderLine>& t)
{
    t.required("price", &Order::OrderLine::priceIdentifier);
    t.required("quantity", &Order::OrderLine::quantity);
}

void json::Codable<Menu>::describe(json::Table<Menu>& t)
{
    t.required("order_type", &Menu::orderType);
    t.optional("style", &Menu::style);
    t.optional("style_digital_id", &Menu::styleDigital);
    t.optional("comandero_id", &Menu::orderSheetIdentifier);
    t.optional("format_visualize_id", &Menu::formatVisualizeId);
    t.optional("wine_format_visualize_id", &Menu::wineFormatVisualizeId);
    t.optional("product_featured_id", &Menu::highlightedProductIdentifier);
    t.optional("blackboard_format_id", &Menu::orientation);
    t.required("language1_id", &Menu::language1Id);
    t.optional("language2_id", &Menu::language2Id);
    t.optional("brand_qr_id", &Menu::brandQrId);
    t.optional("quantity_qr", &Menu::brandQrTableQuantity);
    t.optional("quantity_qr_circular", &Menu::brandQrCircleQuantity);
    t.optional("quantity_qr_taco", &Menu::brandQrTacoQuantity);
    t.optional("show_qr_other_menu", &Menu::showQrOtherMenu);
    t.optional("without_price_beer", &Menu::withoutPriceBeer);
    t.optional("menu_style_attributes", &Menu::menuStyleAttributes);
    t.required("customer", &Menu::customer);
    t.required("items", &Menu::beerBrands);
    t.optional("bottles", &Menu::selectedLogoIdentifiersList);
    t.optional("other_drinks", &Menu::otherDrinks);
}

void json::Codable<Menu::SelectedLogoIdentifiers>::describe(json::Table<Menu::SelectedLogoIdentifiers>& t)
{
    t.required("id", &Menu::SelectedLogoIdentifiers::id);
    t.required("position", &Menu::SelectedLogoIdentifiers::position);
}

void json::Codable<Menu::BeerBrand>::describe(json::Table<Menu::BeerBrand>& t)
{
    using B = Menu::BeerBrand;
    t.optional("brand", &B::brand);
    t.optional("brand_segment", &B::segment);
    t.optional("brand_typology", &B::typology);
    t.optional("brand_taste", &B::taste);
    t.optional("brand_sub_typology", &B::subTypology);
    t.optional("brand_age", &B::age);
    t.optional("name", &B::name);
    t.optional("description", &B::description);
    t.required("sub_items", &B::beers);
}

void json::Codable<Menu::BeerBrand::Beer>::describe(json::Table<Menu::BeerBrand::Beer>& t)
{
    using B = Menu::BeerBrand::Beer;
    t.optional("product", &B::id);
    t.optional("product_type", &B::productType);
    t.required("is_new", &B::isNew);
    t.optional("quantity", &B::volume);
    t.required("sub_item_prices", &B::prices);
}

void json::Codable<Menu::BeerBrand::Beer::SubItemPrice>::describe(json::Table<Menu::BeerBrand::Beer::SubItemPrice>& t)
{
    // Any integer: beer prices keep price types the application does not know.
    t.required("price_type", &Menu::BeerBrand::Beer::SubItemPrice::id);
    t.required("price", &Menu::BeerBrand::Beer::SubItemPrice::price);
}

void json::Codable<Menu::OtherDrinkCategory>::describe(json::Table<Menu::OtherDrinkCategory>& t)
{
    using C = Menu::OtherDrinkCategory;
    t.optional("category_id", &C::id);
    t.optional("category_name", &C::name);
    t.required("category_position", &C::position);
    t.optional("description", &C::description);
    t.required("other_products", &C::elements);
}

void json::Codable<Menu::OtherDrinkCategory::OtherDrink>::describe(json::Table<Menu::OtherDrinkCategory::OtherDrink>& t)
{
    using D = Menu::OtherDrinkCategory::OtherDrink;
    t.optional("product_format_id", &D::id);
    t.optional("product_format_name", &D::name);
    t.required("product_format_position", &D::position);
    t.optional("description", &D::description);
    t.required("sub_item_prices", &D::prices);
}

void json::Codable<Menu::OtherDrinkCategory::OtherDrink::SubItemPrice>::describe(
    json::Table<Menu::OtherDrinkCategory::OtherDrink::SubItemPrice>& t)
{
    t.required("price_type", &Menu::OtherDrinkCategory::OtherDrink::SubItemPrice::identifier);
    t.required("price", &Menu::OtherDrinkCategory::OtherDrink::SubItemPrice::value);
}

void json::Codable<Order::KindChoicesRecord>::describe(json::Table<Order::KindChoicesRecord>& t)
{
    using R = Order::KindChoicesRecord;
    t.required("order_type", &R::kind);
    t.optional("language1_id", &R::language1);
    t.optional("language2_id", &R::language2);
    t.optional("price", &R::secondPriceType);
    t.optional("style", &R::style);
    t.optional("bottles", &R::logos);
    t.optional("quantity", &R::count);
    t.optional("second_quantity", &R::secondCount);
    t.required("without_price_beer", &R::withoutPrices);
    t.optional("style_digital_id", &R::styleDigital);
    t.optional("menu_style_attributes", &R::styleAttributes);
    t.optional("comandero_id", &R::orderSheet);
    t.optional("format_visualize_id", &R::formatVisualize);
    t.optional("wine_format_visualize_id", &R::wineFormatVisualize);
    t.optional("brand_qr_id", &R::brandQr);
    t.optional("quantity_qr", &R::qrTableQuantity);
    t.optional("quantity_qr_circular", &R::qrDoorQuantity);
    t.optional("quantity_qr_taco", &R::qrStandQuantity);
    t.optional("qr_type", &R::qrType);
    t.optional("featured_chosen", &R::featuredChosen);
    t.optional("featured_kept", &R::featuredKept);
    t.optional("featured_brand", &R::featuredBrand);
    t.optional("featured_format", &R::featuredFormat);
}

void json::Codable<Order::KindNote>::describe(json::Table<Order::KindNote>& t)
{
    t.required("rules", &Order::KindNote::rules);
    t.optional("other_family_brands", &Order::KindNote::otherFamilyBrands);
    t.optional("featured", &Order::KindNote::featured);
}

void json::Codable<Menu::MenuStyleAttribute>::describe(json::Table<Menu::MenuStyleAttribute>& t)
{
    t.required("attribute_id", &Menu::MenuStyleAttribute::attributeId);
    t.required("menu_style_id", &Menu::MenuStyleAttribute::menuStyleId);
    t.optional("value", &Menu::MenuStyleAttribute::value);
    t.optional("value_list_id", &Menu::MenuStyleAttribute::valueListId);
}

JSON_INSTANTIATE(SaveBrochuresOrder)

OrderedBar orderedBarOf(const Customer& customer)
{
    return {customer.pold, customer.name};
}

OrderedBar orderedBarOf(const SaveBrochuresOrder& order)
{
    return orderedBarOf(order.menu.customer);
}

// The drink-menu order as the server reads it, field by field:
//
// | field                                        | form           | why                                                  |
// |----------------------------------------------|----------------|------------------------------------------------------|
// | what the order's kind does not show under its | as the kind    | a kind is known by what its screens show: another    |
// | own switches (narrowToItsKind, by the note   | shows it       | kind's language, layout, style or QR material, a     |
// | the order carries; without one by its        |                | part its switches hide, the beer prices of a menu    |
// | switches and kind alone)                     |                | «sin precios», a text of the bar it does not show;   |
// |                                              |                | an earlier version's kept menu: another family's     |
// |                                              |                | brands and featured format, as its note says         |
// | "kind_note"                                  | left out       | the device's note of what its kind showed            |
// | "save"                                       | left out       | what the request asks (print, preview, keep)         |
// | "order_copy", "id"                           | left out       | the server's numbers: of the order copied, of this   |
// | "name_archive_tablet"                        | left out       | the name of the file on the device                   |
// | "device"                                     | left out       | the device's identity of the order, never sent       |
// | the three "...Tmp" flags                     | left out       | the editor's memory of its switches                  |
// | "printed_myself"                             | left out       | who prints it: which send button was tapped          |
// | "with_digital_menu", "with_digital_menu_print", "with_default_menu" | kept | the menus the order asks for            |
// | "order_lines"                                | in one order   | copies per price list; each line names its list      |
// | menu "order_type"                            | kept           | another kind of menu is another order                |
// | menu styles, order sheet, layouts, featured product, chalkboard format, languages, QR brand and supports | kept | chosen by the user, printed |
// | menu "show_qr_other_menu", "without_price_beer" | none as false | an order read without them is read as false         |
// | menu "menu_style_attributes"                 | in one order   | each names its attribute and style; a value empty as |
// |                                              |                | none, an attribute without any value left out, and   |
// |                                              |                | an empty list as none                                |
// | menu "items": brands, formats, prices        | in one order   | built in a map's order, which means nothing: each    |
// |                                              |                | names its brand, format or price list; the name and  |
// |                                              |                | description empty as none                            |
// | an item's "brand" below 0                    | left out       | the device's count of the user's own brands, which   |
// |                                              |                | restarts every session: a copy opened in another may |
// |                                              |                | give the brand another; its name says which          |
// | menu "bottles"                               | by position    | each logo names its place; an empty list as none     |
// | menu "other_drinks": categories, drinks, prices | in one order | built in a map's order; each names its position;    |
// |                                              |                | texts empty as none; an empty list as none           |
// | a category's "category_id" below 1           | left out       | the device's count of the user's own categories,     |
// |                                              |                | sent with a kept draft only; its name says which     |
// | customer "cod_pold", "name"                  | the bar        | by the rule of identity: its code; without one, its  |
// |                                              |                | name as written (writtenBar)                         |
// | customer "id", "placeLocalityId", "placeProvinceId" | left out | the server's numbers of the bar and its place: only  |
// |                                              |                | a downloaded order has them; the form drops them     |
// | customer "brands"                            | left out       | the bar's preferred brands: only a look-up of its    |
// |                                              |                | code sets them, from the server's own record         |
// | customer "comment_image_logo"                | empty as none  | the user's note on the bar's logo, typed on the send |
// |                                              |                | screen, for whoever prints the menu: the server gets |
// |                                              |                | it with the bar, so a copy without it holds less     |
// | customer's other texts, "image_logo"         | empty as none  | printed or used to reach the bar; a blank field of   |
// |                                              |                | the form is saved as an empty text                   |
SaveBrochuresOrder OrderContent<SaveBrochuresOrder>::canonical(SaveBrochuresOrder order)
{
    using namespace orderContent;
    narrowToItsKind(order, nullptr, NarrowedFor::comparing);
    order.kindNote.reset();
    order.save = NetworkManager::OrderRequestType::sendToPrint;
    order.sourceIdentifier.reset();
    order.orderIdentifier.reset();
    order.filename.reset();
    order.deviceOnly.reset();
    order.editorOnly.reset();
    order.syncState.reset();
    order.includeDigitalBrochureTmp = order.printDigitalBrochureTmp = order.includePaperBrochureTmp = true;
    order.printedMyself = false;
    // A second line at the main price type (an earlier version's second price at it) is no second
    // price: the menu is read as its first line, the day count, as the editor reads it.
    bool dayCounted = false;
    std::erase_if(order.orderLines, [&](const SaveBrochuresOrder::OrderLine& line) {
        if (line.priceIdentifier != PriceType::main)
            return false;
        return std::exchange(dayCounted, true);
    });
    inOneOrder(order.orderLines);

    Menu& menu = order.menu;
    menu.showQrOtherMenu = menu.showQrOtherMenu.value_or(false);
    menu.withoutPriceBeer = menu.withoutPriceBeer.value_or(false);
    if (menu.menuStyleAttributes) {
        for (Menu::MenuStyleAttribute& attribute : *menu.menuStyleAttributes)
            noEmptyText(attribute.value);
        std::erase_if(*menu.menuStyleAttributes, [](const Menu::MenuStyleAttribute& attribute) { return !attribute.value && !attribute.valueListId; });
        inOneOrder(menu.menuStyleAttributes);
        noEmptyList(menu.menuStyleAttributes);
    }
    for (Menu::BeerBrand& brand : menu.beerBrands) {
        if (brand.brand && *brand.brand < 0)
            brand.brand.reset();
        noEmptyTexts({&brand.name, &brand.description});
        for (Menu::BeerBrand::Beer& beer : brand.beers)
            inOneOrder(beer.prices);
        inOneOrder(brand.beers);
    }
    inOneOrder(menu.beerBrands);
    noEmptyList(menu.selectedLogoIdentifiersList);
    if (menu.selectedLogoIdentifiersList)
        std::ranges::stable_sort(*menu.selectedLogoIdentifiersList, {}, &Menu::SelectedLogoIdentifiers::position);
    if (menu.otherDrinks) {
        for (Menu::OtherDrinkCategory& category : *menu.otherDrinks) {
            if (category.id && *category.id < 1)
                category.id.reset();
            noEmptyTexts({&category.name, &category.description});
            for (Menu::OtherDrinkCategory::OtherDrink& drink : category.elements) {
                noEmptyTexts({&drink.name, &drink.description});
                inOneOrder(drink.prices);
            }
            inOneOrder(category.elements);
        }
        inOneOrder(menu.otherDrinks);
        noEmptyList(menu.otherDrinks);
    }

    Customer& customer = menu.customer;
    const OrderedBar bar = writtenBar(orderedBarOf(customer));
    customer.pold = bar.pold;
    customer.name = bar.name;
    customer.id.reset();
    customer.placeLocalityId.reset();
    customer.placeProvinceId.reset();
    customer.priorityBrandIdentifiers.reset();
    noEmptyTexts({&customer.email, &customer.telephone, &customer.contact, &customer.localPhone, &customer.url,
        &customer.facebook, &customer.twitter, &customer.instagram, &customer.freeText1, &customer.freeText2,
        &customer.freeText3, &customer.placePostalCode, &customer.placeLocality, &customer.placeProvinceName,
        &customer.imageLogo, &customer.commentImageLogo});
    return order;
}

namespace {
constexpr std::string_view menuKindPrefix = "menu:";
}

std::optional<OrderKind> orderKindOf(const SaveBrochuresOrder& order)
{
    return std::string(menuKindPrefix) + std::to_string(rawValue(order.menu.orderType));
}

std::optional<BrochureType> brochureTypeOfOrderKind(const std::optional<OrderKind>& kind)
{
    if (!kind || !kind->starts_with(menuKindPrefix))
        return std::nullopt;
    const std::string_view digits = std::string_view(*kind).substr(menuKindPrefix.size());
    std::int64_t raw = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), raw);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return brochureTypeFromRawValue(raw);
}
