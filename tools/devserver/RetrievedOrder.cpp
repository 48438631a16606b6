/*
 * Rebuilds a download answer from the document the device sent, the record the list holds and, for
 * drink menus, the catalogue. beginAnswer opens the answer and its order object, each of the two
 * public functions fills that object and closes both, and the menu goes down through writeBrand to
 * writeFormat. Optional values pass through memberOf, which makes absent and null alike; put then
 * leaves the key out, while putOr writes a default. Everything goes in sequence to one
 * json::Writer, so the calls must follow the nesting of the answer.
 */
#include "RetrievedOrder.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>

namespace {

using Object = std::optional<json::Value>;

// A brand the catalogue does not list reached the order from the device, which adds brands by hand
// under this category property.
constexpr const char* handAddedProperty = "4";
// The picture of a format that neither the catalogue nor its product type gives one.
constexpr const char* noPicture = R"({"hash":"sin-imagen","path":"{{BASE}}/cdn/img/sin-imagen.png","download_type":0})";

// Takes an empty object too, so that lookups can be nested: cartas and then product_types gives
// nothing when either is missing. A JSON null counts as absent, which lets firstOf go on to the
// next source and putOr write its default.
Object memberOf(const Object& object, std::string_view key)
{
    auto value = object ? object->member(key) : std::nullopt;
    return value && !value->isNull() ? value : std::nullopt;
}

// The order of the arguments is the precedence between sources. Only absence moves on to the next
// one: a false, a 0 or an empty string that is present wins.
Object firstOf(std::initializer_list<Object> values)
{
    for (const Object& value : values) {
        if (value)
            return value;
    }
    return std::nullopt;
}

void put(json::Writer& writer, std::string_view key, const Object& value)
{
    // This must come before the key is written, since a key without a value would break the
    // object.
    if (!value)
        return;
    writer.key(key);
    writer.value(*value);
}

// The value, or the JSON text `fallback` when there is none: the download's required members.
void putOr(json::Writer& writer, std::string_view key, const Object& value, std::string_view fallback)
{
    writer.key(key);
    if (value) {
        writer.value(*value);
        return;
    }
    // The fallback is JSON text, so a string default carries its own quotes within the C++
    // literal. The parse result is used without a check, so callers must pass valid JSON.
    const auto parsed = json::Document::parse(fallback);
    writer.value(parsed->root());
}

Object withId(const Object& list, std::int64_t id)
{
    if (!list)
        return std::nullopt;
    for (const json::Value entry : list->elements()) {
        // The first entry with the number wins; entries without an integer id never match.
        if (const auto entryId = entry.member("id"); entryId && entryId->asInt64() == id)
            return entry;
    }
    return std::nullopt;
}

std::string lowercase(std::string_view text)
{
    std::string lowered(text);
    // Taking each byte as unsigned char keeps std::tolower defined for the bytes of non-ASCII
    // characters, which would be negative where char is signed. It works byte by byte, so
    // multi-byte letters are not lowered as letters.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// One chosen format ("sub_items" of the document) as the download gives it: the catalogue's format
// record (else what its product type says), with the volume and prices of the order.
void writeFormat(json::Writer& writer, const json::Value& beer, std::int64_t id, const Object& product, const Object& productTypes,
    std::size_t index)
{
    // Formats are looked up within their own product only. For a brand the catalogue lacks, this
    // is empty, every field() below gives nothing, and the product type or the defaults fill in.
    const Object format = withId(memberOf(product, "productlist"), id);
    // The type the order names goes before the catalogue's. It is written as sent even when it
    // matches no product type; only the values taken from the type are then missing.
    const Object typeId = firstOf({memberOf(beer, "product_type"), memberOf(format, "type_id")});
    const Object type = typeId && typeId->asInt64() ? withId(productTypes, *typeId->asInt64()) : std::nullopt;
    const auto field = [&](std::string_view key) { return memberOf(format, key); };

    writer.beginObject();
    writer.key("id");
    writer.integer(id);
    put(writer, "product_type", typeId);
    put(writer, "factor_correction", firstOf({field("factor_correction"), memberOf(type, "factor_correction")}));
    putOr(writer, "icon", firstOf({field("icon"), memberOf(type, "name")}), R"("")");
    // Image and thumbnail stand in for each other at the type's level: if the format has neither
    // and its type only an image_thumb, that one is answered under both keys.
    putOr(writer, "image", firstOf({field("image"), memberOf(type, "image"), memberOf(type, "image_thumb")}), noPicture);
    putOr(writer, "image_thumb", firstOf({field("image_thumb"), memberOf(type, "image_thumb"), memberOf(type, "image")}), noPicture);
    // The index counts from 0 and positions from 1, so the first format without a position of its
    // own gets 1.
    putOr(writer, "position", firstOf({field("position"), memberOf(type, "position")}), std::to_string(index + 1));
    putOr(writer, "show_order_sheet", field("show_order_sheet"), "false");
    putOr(writer, "show_order", field("show_order"), "true");
    putOr(writer, "is_bottle", field("is_bottle"), "false");
    putOr(writer, "is_highlightable", field("is_highlightable"), "false");
    putOr(writer, "position_highlightable", field("position_highlightable"), "0");
    for (const char* key : {"bottles_box", "bottles_box_image"})
        put(writer, key, field(key));
    putOr(writer, "price_minimal", field("price_minimal"), "0.01");
    putOr(writer, "quantity_can_edit", field("quantity_can_edit"), "false");
    for (const char* key : {"quantity_min", "quantity_max", "price"})
        put(writer, key, field(key));
    // The volume comes from the order alone; the catalogue gives just the limits and the price
    // above.
    put(writer, "quantity", memberOf(beer, "quantity"));
    writer.key("prices");
    writer.beginArray();
    // The array is written even when the order has no prices. An entry
    // {"price_type":2,"price":1.5} comes out as {"id":2,"price":1.5}.
    if (const Object prices = memberOf(beer, "sub_item_prices")) {
        for (const json::Value price : prices->elements()) {
            writer.beginObject();
            put(writer, "id", memberOf(price, "price_type"));
            put(writer, "price", memberOf(price, "price"));
            writer.endObject();
        }
    }
    writer.endArray();
    writer.endObject();
}

// One beer brand of the document ("items") as the download gives it: the catalogue's product (else a
// brand of the menu's family known from the order alone), under the name, description and
// classification the order carries.
void writeBrand(json::Writer& writer, const json::Value& item, std::int64_t id, const Object& catalogue, const Object& family,
    std::size_t index)
{
    const Object product = withId(memberOf(catalogue, "productos"), id);
    const Object productTypes = memberOf(memberOf(catalogue, "cartas"), "product_types");
    const auto field = [&](std::string_view key) { return memberOf(product, key); };
    // The order's name wins over the catalogue's, so a brand renamed on the device keeps its new
    // name.
    const Object name = firstOf({memberOf(item, "name"), field("name")});

    writer.beginObject();
    writer.key("id");
    writer.integer(id);
    // The menu's family serves only where the catalogue's product gives none; without either, 1 is
    // written.
    putOr(writer, "application_father_id", firstOf({field("application_father_id"), family}), "1");
    putOr(writer, "position", field("position"), std::to_string(index + 1));
    put(writer, "name", name);
    // The catalogue's form is kept even when the order carries another name. Without it, the
    // chosen name is lowered, and a brand without any name gets no key at all.
    if (const Object sanitised = field("name_sanitice")) {
        put(writer, "name_sanitice", sanitised);
    } else if (name && name->asString()) {
        writer.key("name_sanitice");
        writer.string(lowercase(*name->asString()));
    }
    put(writer, "description", memberOf(item, "description"));
    putOr(writer, "with_logo", field("with_logo"), "false");
    for (const char* key : {"image", "amargor", "maridaje", "maridaje_label"})
        put(writer, key, field(key));
    putOr(writer, "is_main", field("is_main"), "false");
    putOr(writer, "is_secondary", field("is_secondary"), "true");

    // Empty for a brand outside the catalogue, but the category object is still written: it then
    // holds the default property_id and the classification.
    const Object category = field("category");
    writer.key("category");
    writer.beginObject();
    putOr(writer, "property_id", memberOf(category, "property_id"), handAddedProperty);
    for (const char* key : {"category_label_all", "category_label"})
        put(writer, key, memberOf(category, key));
    // Each pair is the member as sent and the member as answered: the item's brand_taste, for one,
    // becomes taste_id. Those the item lacks are left out and not filled from the catalogue.
    constexpr std::pair<const char*, const char*> classification[] = {{"brand_segment", "segment_id"}, {"brand_typology", "typology_id"},
        {"brand_sub_typology", "sub_typology_id"}, {"brand_taste", "taste_id"}, {"brand_age", "age_id"}};
    // The classification is the order's, as the device sent it.
    for (const auto& [sent, kept] : classification)
        put(writer, kept, memberOf(item, sent));
    writer.endObject();

    writer.key("products");
    writer.beginArray();
    std::size_t formatIndex = 0;
    if (const Object beers = memberOf(item, "sub_items")) {
        // A format the device sent without its identifier has no place in the download.
        for (const json::Value beer : beers->elements()) {
            // The index advances only for formats that are written, so one left out makes no gap
            // in the default positions.
            if (const Object formatId = memberOf(beer, "product"); formatId && formatId->asInt64())
                writeFormat(writer, beer, *formatId->asInt64(), product, productTypes, formatIndex++);
        }
    }
    writer.endArray();
    writer.endObject();
}

// Writes an array with one object per entry, holding only the members named in `renamed`, each
// pair being the sent and the answered key. `more` runs before the entry's object is closed, so it
// can add nested lists to it. Without a list the key still gets an empty array.
void writeList(json::Writer& writer, std::string_view key, const Object& list,
    std::initializer_list<std::pair<const char*, const char*>> renamed, const std::function<void(const json::Value&)>& more = {})
{
    writer.key(key);
    writer.beginArray();
    if (list) {
        for (const json::Value entry : list->elements()) {
            writer.beginObject();
            for (const auto& [sent, answered] : renamed)
                put(writer, answered, memberOf(entry, sent));
            if (more)
                more(entry);
            writer.endObject();
        }
    }
    writer.endArray();
}

// The answer's start, as far as the order's own members: its customer, and the order's number,
// token and date as the list has them.
void beginAnswer(json::Writer& writer, const Object& customer, const json::Value& record)
{
    // Two objects are left open on return, the answer and its order; the caller must end both. The
    // customer has to be written before the order key to stand beside the order and not within it.
    writer.beginObject();
    writer.key("code");
    writer.integer(200);
    writer.key("msg");
    writer.string("OK");
    put(writer, "customer", customer);
    writer.key("order");
    writer.beginObject();
    const Object id = memberOf(record, "id");
    put(writer, "id", id);
    // The quotes belong to the JSON text that putOr parses: a record numbered 57 without a token
    // gets "t-57".
    putOr(writer, "token", memberOf(record, "token"), "\"t-" + (id ? json::write(*id, json::Output::compact) : std::string()) + "\"");
    putOr(writer, "fecha", memberOf(record, "fecha"), R"("01-01-2000 00:00:00")");
}

}

// Number, token, date, state and establishment come from the record, while the menu's content
// comes from the document. Both may lack members; the defaults below keep the required keys
// present.
std::string retrievedBrochureOrder(const json::Value& document, const json::Value& record, const std::optional<json::Value>& catalogue)
{
    const Object root = document;
    const Object menu = memberOf(root, "menu");
    const Object kind = memberOf(menu, "order_type");
    const Object kinds = memberOf(memberOf(catalogue, "cartas"), "cartatipos");
    // Gives the brands a family through the kind of menu: for order_type 3, the
    // application_father_id of the cartatipos entry whose id is 3. Without a catalogue or a
    // matching entry it stays empty and writeBrand uses its own default.
    const Object family = kind && kind->asInt64() ? memberOf(withId(kinds, *kind->asInt64()), "application_father_id") : std::nullopt;
    const auto setting = [&](std::string_view key) { return memberOf(menu, key); };

    json::Writer writer;
    beginAnswer(writer, setting("customer"), record);
    putOr(writer, "tipo", memberOf(record, "tipo"), R"("Carta")");
    put(writer, "tipoId", kind);
    putOr(writer, "pdv", memberOf(record, "pdv"), "null");
    putOr(writer, "estado", memberOf(record, "estado"), R"("")");
    putOr(writer, "estadoId", memberOf(record, "estadoId"), "0");
    // A line {"price":3,"quantity":2} becomes {"priceId":3,"quantity":2}.
    writeList(writer, "orderLines", memberOf(root, "order_lines"), {{"price", "priceId"}, {"quantity", "quantity"}});

    writer.key("beer");
    writer.beginObject();
    put(writer, "id", memberOf(record, "id"));
    put(writer, "typeId", kind);
    // The sent and the answered key of each setting. Some change their name and others keep it, so
    // a new setting needs its pair here to come back to the device.
    constexpr std::pair<const char*, const char*> settings[] = {{"style", "styleId"}, {"style_digital_id", "styleDigitalId"},
        {"comandero_id", "orderSheetId"}, {"language1_id", "language1Id"}, {"language2_id", "language2Id"},
        {"product_featured_id", "productFeaturedId"}, {"blackboard_format_id", "blackboard_format_id"},
        {"format_visualize_id", "format_visualize_id"}, {"wine_format_visualize_id", "wine_format_visualize_id"},
        {"brand_qr_id", "brand_qr_id"}, {"quantity_qr", "quantity_qr"}, {"quantity_qr_circular", "quantity_qr_circular"},
        {"quantity_qr_taco", "quantity_qr_taco"}, {"menu_style_attributes", "menu_style_attributes"}};
    for (const auto& [sent, answered] : settings)
        put(writer, answered, setting(sent));
    writeList(writer, "menuStyleLogos", setting("bottles"), {{"id", "id"}, {"position", "position"}});
    // Derived from presence alone: any brand_qr_id other than null gives true, whatever its value.
    writer.key("showQr");
    writer.boolean(setting("brand_qr_id").has_value());
    putOr(writer, "show_qr_other_menu", setting("show_qr_other_menu"), "false");
    putOr(writer, "without_price_beer", setting("without_price_beer"), "false");
    writer.key("brands");
    writer.beginArray();
    if (const Object items = setting("items")) {
        std::size_t index = 0;
        // A brand the device sent without its identifier has no place in the download.
        for (const json::Value item : items->elements()) {
            // As with the formats, a skipped brand does not use up an index, so the default
            // positions stay consecutive.
            if (const Object brand = memberOf(item, "brand"); brand && brand->asInt64())
                writeBrand(writer, item, *brand->asInt64(), catalogue, family, index++);
        }
    }
    writer.endArray();
    writer.endObject();

    // Unlike orderLines, the drinks key is left out altogether when the menu has no such section.
    if (const Object drinks = setting("other_drinks")) {
        // Three lists nest here: categories, their products and the prices of each. The lambdas
        // may hold the writer by reference because writeList calls them before it returns.
        writeList(writer, "drinks", drinks,
            {{"category_id", "id"}, {"category_name", "name"}, {"category_position", "position"}, {"description", "description"}},
            [&writer](const json::Value& category) {
                writeList(writer, "otherProducts", memberOf(category, "other_products"),
                    {{"product_format_id", "id"}, {"product_format_name", "name"}, {"description", "description"},
                        {"product_format_position", "position"}},
                    [&writer](const json::Value& drink) {
                        writeList(writer, "prices", memberOf(drink, "sub_item_prices"), {{"price_type", "id"}, {"price", "price"}});
                    });
            });
    }
    put(writer, "name_archive_tablet", memberOf(root, "name_archive_tablet"));
    // The device reads a missing flag as true.
    for (const char* flag : {"with_digital_menu", "with_digital_menu_print", "with_default_menu"})
        putOr(writer, flag, memberOf(root, flag), "true");
    putOr(writer, "printed_myself", memberOf(root, "printed_myself"), "false");
    // Ends the order and then the answer, both opened by beginAnswer.
    writer.endObject();
    writer.endObject();
    return writer.take();
}

std::string retrievedTextileOrder(const json::Value& document, const json::Value& record)
{
    const Object root = document;
    const Object order = memberOf(root, "order");

    json::Writer writer;
    beginAnswer(writer, memberOf(root, "customer"), record);
    // The document's type goes first, then the record's, and 8 when neither has one.
    putOr(writer, "application_type_id", firstOf({memberOf(order, "application_type_id"), memberOf(record, "application_type_id")}), "8");
    put(writer, "pdv", memberOf(record, "pdv"));
    putOr(writer, "estadoId", memberOf(record, "estadoId"), "0");
    putOr(writer, "estado", memberOf(record, "estado"), R"("")");
    put(writer, "nota", memberOf(order, "orderComment"));
    put(writer, "url", memberOf(record, "url"));
    putOr(writer, "pendiente", memberOf(record, "pendiente"), "false");
    put(writer, "name_archive_tablet", memberOf(root, "name_archive_tablet"));
    put(writer, "typography_id", memberOf(order, "typography_id"));
    put(writer, "message", memberOf(order, "message"));
    // The lines are copied whole, with the keys they were sent under, unlike the menu's lists.
    putOr(writer, "lines", memberOf(order, "lines"), "[]");
    writer.endObject();
    writer.endObject();
    return writer.take();
}
