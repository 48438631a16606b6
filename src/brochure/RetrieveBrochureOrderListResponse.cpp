/*
 * Maps the server's answer for one order onto the response structures, one table of keys for each
 * nested structure. Decoding starts at the response and goes down through the order to its beer
 * brands with their formats and prices, and to the drinks with theirs. Keys are the server's
 * spelling, which mixes Spanish, camel case and snake case, so a member can be renamed freely but
 * its key cannot. Optional keys go with std::optional members and required keys with plain ones;
 * change a member and its row together.
 */
#include "brochure/RetrieveBrochureOrderListResponse.h"

#include "platform/json/JsonCoding.h"

using Response = RetrieveBrochureOrderListResponse;
using Order = RetrieveBrochureOrderListResponse::Order;
using Beer = Order::Beer;
using Brand = Beer::Brand;
using ProductPrice = Brand::ProductPrice;
using Drink = Order::Drink;
using OtherProduct = Drink::OtherProduct;

void json::Codable<Response>::describe(json::Table<Response>& t)
{
    t.required("code", &Response::code);
    t.required("msg", &Response::errorMessage);
    t.required("customer", &Response::customerInformation);
    t.required("order", &Response::orderInformation);
}

// The kind and the state each come twice, as text and as an identifier: "tipo" with "tipoId",
// "estado" with "estadoId". The kind's identifier is read into BrochureType, the state's stays a
// plain number.
void json::Codable<Order>::describe(json::Table<Order>& t)
{
    t.required("id", &Order::id);
    t.required("token", &Order::token);
    t.required("fecha", &Order::date);
    t.required("tipo", &Order::type);
    t.required("tipoId", &Order::typeId);
    t.optional("pdv", &Order::pdv);
    t.required("estado", &Order::state);
    t.required("estadoId", &Order::stateId);
    t.required("orderLines", &Order::orderLineList);
    t.required("beer", &Order::beerList);
    // Being optional, an order without drinks stays distinct from one with an empty list of them.
    t.optional("drinks", &Order::drinkList);
    t.optional("name_archive_tablet", &Order::filename);
    t.required("with_digital_menu", &Order::includeDigitalBrochure);
    t.required("with_digital_menu_print", &Order::printDigitalBrochure);
    t.required("with_default_menu", &Order::includePaperBrochure);
    t.required("printed_myself", &Order::printedMyself);
}

void json::Codable<Order::OrderLine>::describe(json::Table<Order::OrderLine>& t)
{
    // The line's "priceId" is read into PriceType, not kept as a plain number as the beer prices'
    // "id" is.
    t.required("priceId", &Order::OrderLine::priceId);
    t.required("quantity", &Order::OrderLine::quantity);
}

void json::Codable<Beer>::describe(json::Table<Beer>& t)
{
    t.required("id", &Beer::id);
    t.required("typeId", &Beer::typeId);
    t.optional("styleId", &Beer::styleId);
    t.optional("styleDigitalId", &Beer::styleDigitalId);
    t.optional("orderSheetId", &Beer::orderSheetId);
    t.required("menuStyleLogos", &Beer::menuStyleLogos);
    t.required("showQr", &Beer::showQr);
    t.required("language1Id", &Beer::language1Id);
    t.optional("language2Id", &Beer::language2Id);
    t.optional("productFeaturedId", &Beer::productFeaturedId);
    t.optional("blackboard_format_id", &Beer::blackboard_format_id);
    t.required("brands", &Beer::brands);
    t.optional("format_visualize_id", &Beer::formatVisualizeId);
    t.optional("wine_format_visualize_id", &Beer::wineFormatVisualizeId);
    t.optional("brand_qr_id", &Beer::brandQrId);
    // The plain "quantity_qr" is the table quantity; only the circle and taco quantities have a
    // suffix in their keys.
    t.optional("quantity_qr", &Beer::brandQrTableQuantity);
    t.optional("quantity_qr_circular", &Beer::brandQrCircleQuantity);
    t.optional("quantity_qr_taco", &Beer::brandQrTacoQuantity);
    t.required("show_qr_other_menu", &Beer::showQrOtherMenu);
    t.required("without_price_beer", &Beer::withoutPriceBeer);
    // Uses the stored order's own attribute type, so a change to that type reaches this response
    // too.
    t.optional("menu_style_attributes", &Beer::menuStyleAttributes);
}

void json::Codable<Beer::LogoTypes>::describe(json::Table<Beer::LogoTypes>& t)
{
    t.required("id", &Beer::LogoTypes::id);
    t.required("position", &Beer::LogoTypes::position);
}

// Name and category are optional here, although the conversion may need them: their absence is
// left for convertBrand and addMissingCatalogueProduct to deal with, not settled while decoding.
void json::Codable<Brand>::describe(json::Table<Brand>& t)
{
    t.required("id", &Brand::id);
    t.required("application_father_id", &Brand::applicationFather);
    t.required("position", &Brand::position);
    t.optional("name", &Brand::name);
    t.optional("name_sanitice", &Brand::nameSanitice);
    t.optional("description", &Brand::description);
    t.required("with_logo", &Brand::withLogo);
    t.optional("image", &Brand::image);
    t.optional("amargor", &Brand::bitterness);
    t.optional("maridaje", &Brand::pairings);
    t.optional("maridaje_label", &Brand::pairingsLabel);
    t.required("is_main", &Brand::isMain);
    t.required("is_secondary", &Brand::isSecondary);
    t.optional("category", &Brand::category);
    // The brand's "products" are its formats, such as one size or container, each with its own
    // prices.
    t.required("products", &Brand::products);
}

// A format carries both catalogue data and what the order set for it. The order's part is "price",
// "quantity" and "prices"; the rest describes the format itself, enough to make a catalogue
// product when the brand is missing there.
void json::Codable<ProductPrice>::describe(json::Table<ProductPrice>& t)
{
    t.required("id", &ProductPrice::id);
    t.optional("product_type", &ProductPrice::typeId);
    t.optional("factor_correction", &ProductPrice::factorCorrrection);
    t.required("icon", &ProductPrice::icon);
    t.required("image", &ProductPrice::image);
    t.required("image_thumb", &ProductPrice::imageThumb);
    t.required("position", &ProductPrice::position);
    // These two keys are easily swapped: "show_order_sheet" is for the selling sheet, "show_order"
    // for the drink menus.
    t.required("show_order_sheet", &ProductPrice::showOnSellingSheet);
    t.required("show_order", &ProductPrice::showOnBrochures);
    t.required("is_bottle", &ProductPrice::isBottle);
    t.required("is_highlightable", &ProductPrice::isHighlightable);
    t.required("position_highlightable", &ProductPrice::positionHighlightable);
    t.optional("bottles_box", &ProductPrice::bottlesPerBox);
    t.optional("bottles_box_image", &ProductPrice::bottleBoxImage);
    t.required("price_minimal", &ProductPrice::minimalPrice);
    t.required("quantity_can_edit", &ProductPrice::isVolumeEditable);
    t.optional("quantity_min", &ProductPrice::minimumVolume);
    t.optional("quantity_max", &ProductPrice::maximumVolume);
    t.optional("price", &ProductPrice::price);
    // The chosen volume, apart from its limits: "quantity" 330 with "quantity_min" 250 gives
    // volume 330 and minimumVolume 250.
    t.optional("quantity", &ProductPrice::volume);
    // Separate from the single optional "price" above: this list holds amounts by price type and
    // is required.
    t.required("prices", &ProductPrice::prices);
}

void json::Codable<ProductPrice::Price>::describe(json::Table<ProductPrice::Price>& t)
{
    t.required("id", &ProductPrice::Price::id);
    t.required("price", &ProductPrice::Price::price);
}

// A drink group may come without id or name, but its position and its list of products are
// required.
void json::Codable<Drink>::describe(json::Table<Drink>& t)
{
    t.optional("id", &Drink::id);
    t.optional("name", &Drink::name);
    t.required("position", &Drink::position);
    t.optional("description", &Drink::description);
    t.required("otherProducts", &Drink::otherProducts);
}

void json::Codable<OtherProduct>::describe(json::Table<OtherProduct>& t)
{
    t.optional("id", &OtherProduct::id);
    t.optional("name", &OtherProduct::name);
    t.optional("description", &OtherProduct::description);
    t.required("position", &OtherProduct::position);
    t.required("prices", &OtherProduct::prices);
}

void json::Codable<OtherProduct::Price>::describe(json::Table<OtherProduct::Price>& t)
{
    // Unlike a beer price, a drink price must name a price type.
    t.required("id", &OtherProduct::Price::id);
    t.required("price", &OtherProduct::Price::price);
}

// Instantiates the decoder for the whole response here, so that other sources can link to it. The
// nested structures need no such line, as they are decoded as part of the response.
template json::Result<Response> json::decode<Response>(std::string_view);
