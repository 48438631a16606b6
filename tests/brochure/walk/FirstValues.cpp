#include "brochure/walk/FirstValues.h"

#include <algorithm>
#include <set>
#include <span>
#include <sstream>
#include <vector>

#include "brochure/BrochureIntermediateData.h"
#include "brochure/walk/World.h"

namespace walk {

namespace {

// The fields checked, each by the section and control that show it.
struct Field {
    const char* name;
    const char* section;
    const char* control;
};

constexpr Field fields[] = {
    {"estilo impreso", "styleDefaultButton", "detailedCarousel"},
    {"primera marca de portada", "styleDefaultButton", "firstBrandPicker"},
    {"segunda marca de portada", "styleDefaultButton", "secondBrandPicker"},
    {"tercera marca de portada", "styleDefaultButton", "thirdBrandPicker"},
    {"número de cartas", "styleDefaultButton", "selectorQuantity1Picker"},
    {"número de cartas al segundo precio", "styleDefaultButton", "selectorQuantity2Picker"},
    {"estilo online", "styleDigitalButton", "detailedCarousel"},
    {"marca del QR", "styleDigitalButton", "brandQrCarouselLabel"},
    {"vinilos para mesa", "styleDigitalButton", "brandQrQuantityTablePicker"},
    {"vinilos para puerta", "styleDigitalButton", "brandQrQuantityDoorPicker"},
    {"tacos de madera", "styleDigitalButton", "brandQrQuantityTacoPicker"},
    {"idioma principal", "configurationButton", "firstLanguagePicker"},
    {"segundo idioma", "configurationButton", "secondLanguagePicker"},
    {"formato de la carta", "configurationButton", "menuFormatVisualizePicker"},
    {"formato de la carta de vinos", "configurationButton", "menuWineFormatVisualizePicker"},
    {"comandero", "orderSheetButton", "carousel"},
    {"producto destacado", "pricesButton", "brandAndProductHighlightedLabel"},
};

// The field a control of a section shows, by the control's console ID (a row's "@…" left out).
const Field* fieldShownBy(const std::string& section, const std::string& control)
{
    std::string name = control.substr(0, control.find('@'));
    if (name == "brandQrCarousel" || name == "brandQrTacoCarousel")
        name = "brandQrCarouselLabel";
    if (name == "productsHighlightableCarousel")
        name = "brandAndProductHighlightedLabel";
    for (const Field& field : fields) {
        if (section == field.section && name == field.control)
            return &field;
    }
    return nullptr;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text between the first «» of the line, or nothing.
std::optional<std::string> quotedIn(const std::string& line)
{
    const std::string open = "«", close = "»";
    const std::size_t from = line.find(open);
    const std::size_t to = from == std::string::npos ? std::string::npos : line.find(close, from);
    if (to == std::string::npos)
        return std::nullopt;
    return line.substr(from + open.size(), to - from - open.size());
}

// What the console prints for each field in its section of `shows`, by the field's name: the value
// of its control, or for the style carousel, the name of the style in front; nothing where the
// control is not shown. Read in one pass: the judges read every field of every kind after each step.
using Printed = std::map<std::string, std::optional<std::string>>;

Printed printedFields(const std::string& shows, std::span<const Field> table = fields)
{
    const std::vector<std::string> lines = linesOf(shows);
    Printed printed;
    std::set<std::string> sectionsRead;
    std::optional<std::string> section;
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (line->starts_with("== ")) {
            // A section printed twice counts as first printed.
            section = line->substr(3);
            if (!sectionsRead.insert(*section).second)
                section.reset();
            continue;
        }
        if (!section)
            continue;
        std::istringstream words(*line);
        std::string kind, identifier;
        words >> kind >> identifier;
        for (const Field& field : table) {
            if (*section != field.section || identifier != field.control || printed.contains(field.name))
                continue;
            if (identifier != "detailedCarousel") {
                printed[field.name] = quotedIn(*line);
                continue;
            }
            // The item in front, and the style it shows.
            std::optional<std::string> style = std::string();
            const std::size_t depth = depthOf(*line);
            for (auto item = line + 1; item != lines.end() && depthOf(*item) > depth; ++item) {
                if (item->find("[actual]") == std::string::npos)
                    continue;
                const std::size_t itemDepth = depthOf(*item);
                for (auto inside = item + 1; inside != lines.end() && depthOf(*inside) > itemDepth; ++inside) {
                    if (inside->find("Style styleItemView") != std::string::npos) {
                        style = quotedIn(*inside);
                        break;
                    }
                }
                break;
            }
            printed[field.name] = style;
        }
    }
    return printed;
}

std::optional<std::string> printedAs(const Printed& printed, const Field& field)
{
    const auto found = printed.find(field.name);
    return found == printed.end() ? std::nullopt : found->second;
}

// ---- The first values, from the catalogue ----

template <class Entry>
std::vector<Entry> byPosition(std::vector<Entry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
    return entries;
}

const Brochures::Type* typeOf(const Brochures& brochures, BrochureType kind)
{
    for (const Brochures::Type& type : brochures.types) {
        if (type.id == kind)
            return &type;
    }
    return nullptr;
}

// The styles a style section of the kind lists, in the order it lists them: the kind's own (the
// online ones for the online section) of its family, a chalkboard's of its format; those a chosen
// brand prefers first, then by position.
std::vector<Brochures::Style> stylesListed(const Brochures& brochures, const Brochures::Type& type, bool online,
    const BrochureIntermediateData& draft)
{
    const std::int64_t number = online ? 100 : rawValue(type.id);
    const Brochures::BlackBoardFormat* format = nullptr;
    if (type.id == BrochureType::chalkboard && draft.selectedFormatIdentifier) {
        for (const Brochures::BlackBoardFormat& each : brochures.blackboardFormats) {
            if (each.id == *draft.selectedFormatIdentifier) {
                format = &each;
                break;
            }
        }
    }
    std::vector<Brochures::Style> listed;
    for (const Brochures::Style& style : brochures.styles) {
        if (style.typeId != number || (style.applicationFather && *style.applicationFather != type.applicationFather))
            continue;
        if (!online && format && style.blackboardFormatTypeId != format->typeId)
            continue;
        listed.push_back(style);
    }
    const auto preferred = [&draft](const Brochures::Style& style) {
        return std::any_of(style.preferredBrands.begin(), style.preferredBrands.end(), [&draft](std::int64_t brand) {
            const auto chosen = draft.selectedBrands.find(brand);
            return chosen != draft.selectedBrands.end() && !chosen->second.empty();
        });
    };
    std::stable_sort(listed.begin(), listed.end(), [&](const Brochures::Style& a, const Brochures::Style& b) {
        if (preferred(a) != preferred(b))
            return preferred(a);
        return a.position < b.position;
    });
    return listed;
}

// What a cover-brand picker shows of a logo: its picture, by its key.
std::string logoShown(const Brochures::Logo& logo)
{
    return "clave " + logo.image.cacheKey + " (sin descargar)";
}

std::string numberText(std::int64_t number)
{
    return std::to_string(number);
}

// The featured product a kind shows while the user chose none for it: the selected format of its
// family the catalogue ranks highest, as «marca - formato»; none while the brands chosen leave no
// place for one (a featured product takes the place of a brand).
std::string featuredShown(const ApplicationInformation& catalogue, const Brochures::Type& type, const BrochureIntermediateData& draft)
{
    const std::string none = "Sin producto destacado";
    std::int64_t brands = 0;
    std::optional<std::pair<const Product*, const Product::ProductFormat*>> best;
    for (const Product& product : catalogue.products) {
        const auto chosen = draft.selectedBrands.find(product.id);
        if (product.applicationFather != type.applicationFather || chosen == draft.selectedBrands.end() || chosen->second.empty())
            continue;
        ++brands;
        for (const Product::ProductFormat& format : product.productList) {
            if (std::find(chosen->second.begin(), chosen->second.end(), format.id) == chosen->second.end())
                continue;
            if (!format.isHighlightable || format.positionHighlightable <= 0)
                continue;
            if (!best || format.positionHighlightable > best->second->positionHighlightable)
                best = std::pair {&product, &format};
        }
    }
    if (!best)
        return none;
    // The brand limit the kind's layout sets: the list layouts have their own.
    const Brochures::Type::Parameters parameters = type.parameters.value_or(Brochures::Type::Parameters {});
    std::optional<std::int64_t> layout = draft.choicesOf(type.id).formatVisualize;
    const auto layouts = byPosition(catalogue.brochures->menuFormatVisualize);
    if (!layout && !layouts.empty())
        layout = layouts.front().id;
    const std::optional<std::int64_t> maximum
        = parameters.withMenuFormat && layout != 1 ? parameters.maxBrandListSelection : parameters.maxBrandSelection;
    if (maximum && brands + 1 > *maximum)
        return none;
    return best->first->name + " - " + best->second->icon;
}

// The value the field shows first for `kind`, or nothing where the catalogue gives none to check.
// `styleShown`: the name of the printed style in front, whose cover brands the pickers list.
std::optional<std::string> firstValue(const ApplicationInformation& catalogue, BrochureType kind, const Field& field,
    const BrochureIntermediateData& draft, const std::string& styleShown)
{
    if (!catalogue.brochures)
        return std::nullopt;
    const Brochures& brochures = *catalogue.brochures;
    const Brochures::Type* type = typeOf(brochures, kind);
    if (!type)
        return std::nullopt;
    const Brochures::Type::Parameters parameters = type->parameters.value_or(Brochures::Type::Parameters {});
    const std::string name = field.name;
    const bool online = std::string(field.section) == "styleDigitalButton";
    if (std::string(field.control) == "detailedCarousel") {
        const auto listed = stylesListed(brochures, *type, online, draft);
        return listed.empty() ? std::nullopt : std::optional(listed.front().name);
    }
    if (name.ends_with("marca de portada")) {
        // The first logo, by position, of the style in front, in each of the three pickers.
        const auto listed = stylesListed(brochures, *type, false, draft);
        const auto shown = std::find_if(listed.begin(), listed.end(), [&](const Brochures::Style& style) { return style.name == styleShown; });
        if (shown == listed.end())
            return std::nullopt;
        std::vector<Brochures::Logo> logos;
        for (std::int64_t identifier : shown->logotypeIdentifiers) {
            for (const Brochures::Logo& logo : brochures.logos) {
                if (logo.id == identifier)
                    logos.push_back(logo);
            }
        }
        logos = byPosition(logos);
        return logos.empty() ? std::nullopt : std::optional(logoShown(logos.front()));
    }
    if (name.starts_with("número de cartas")) {
        const auto& range = parameters.rangeOrderQuantity;
        return range.empty() ? std::nullopt : std::optional(numberText(range.front()));
    }
    if (name == "marca del QR") {
        std::vector<Brochures::BrandQr> offered;
        for (const Brochures::BrandQr& qr : brochures.brandQrs) {
            if (qr.applicationFather == type->applicationFather)
                offered.push_back(qr);
        }
        offered = byPosition(offered);
        return offered.empty() ? std::nullopt : std::optional(offered.front().name);
    }
    const Validations& limits = catalogue.validations;
    const auto firstNumber = [](const std::vector<std::int64_t>& list) {
        return list.empty() ? std::nullopt : std::optional(numberText(list.front()));
    };
    if (name == "vinilos para mesa")
        return firstNumber(limits.lstMenuQrTableQuantity);
    if (name == "vinilos para puerta")
        return firstNumber(limits.lstMenuQrDoorQuantity);
    if (name == "tacos de madera")
        return firstNumber(limits.lstMenuQrTacoQuantity);
    if (name == "idioma principal") {
        std::vector<Brochures::Language> offered;
        for (const Brochures::Language& language : brochures.languages) {
            if (std::any_of(language.orderTypes.begin(), language.orderTypes.end(),
                    [&](const Brochures::Language::OrderType& each) { return each.id == rawValue(kind); }))
                offered.push_back(language);
        }
        offered = byPosition(offered);
        return offered.empty() ? std::nullopt : std::optional(offered.front().name);
    }
    if (name == "segundo idioma")
        return std::string("Sin selección");
    if (name == "formato de la carta") {
        const auto listed = byPosition(brochures.menuFormatVisualize);
        return listed.empty() ? std::nullopt : std::optional(listed.front().name);
    }
    if (name == "formato de la carta de vinos") {
        const auto listed = byPosition(brochures.menuWineFormatVisualize);
        return listed.empty() ? std::nullopt : std::optional(listed.front().name);
    }
    if (name == "comandero")
        return "elemento 1 de " + std::to_string(brochures.orderSheets.size() + 1);
    if (name == "producto destacado")
        return featuredShown(catalogue, *type, draft);
    return std::nullopt;
}

// Whether the delete button `button` («deleteProductButton@0.N») of the price table that `shown`
// printed is that of the row of the featured product it printed: «marca - formato».
bool deletesTheFeaturedRow(const std::string& shown, const std::string& button)
{
    const std::string row = button.substr(button.find('@') + 1);
    std::optional<std::string> featured, brand, format;
    bool inPrices = false;
    bool inRow = false;
    for (const std::string& line : linesOf(shown)) {
        if (line.starts_with("== ")) {
            if (inPrices)
                break;
            inPrices = line == "== pricesButton";
            continue;
        }
        if (!inPrices)
            continue;
        std::istringstream words(line);
        std::string kind, identifier;
        words >> kind >> identifier;
        if (identifier.empty() && kind.find('.') != std::string::npos)
            inRow = kind == row;
        else if (inRow && identifier == "productBrandNameLabel")
            brand = quotedIn(line);
        else if (inRow && identifier == "productTypeLabel")
            format = quotedIn(line);
        else if (identifier == "brandAndProductHighlightedLabel")
            featured = quotedIn(line);
    }
    return brand && format && featured == *brand + " - " + *format;
}

// The console IDs a command line touches, and the section it opens, if any.
struct Touched {
    std::optional<std::string> section;
    std::optional<std::string> control;
};

Touched touchedBy(const std::string& line)
{
    std::istringstream words(line);
    std::string command, identifier;
    words >> command >> identifier;
    Touched touched;
    if (command == "tap" && identifier.ends_with("Button") && identifier.find('@') == std::string::npos
        && std::find_if(editingSections().begin(), editingSections().end(), [&](const std::string& section) { return section == identifier; })
            != editingSections().end())
        touched.section = identifier;
    else if (!identifier.empty())
        touched.control = identifier;
    return touched;
}

}

void FirstValues::setField(BrochureType kind, const std::string& field)
{
    kinds_[kind].set.insert(field);
    kinds_[kind].held.erase(field);
}

void FirstValues::clearField(BrochureType kind, const std::string& field)
{
    kinds_[kind].set.erase(field);
    kinds_[kind].held.erase(field);
}

void FirstValues::loosen(BrochureType kind, const std::string& field)
{
    if (kinds_[kind].set.contains(field) || kinds_[kind].held.contains(field))
        setField(kind, field);
}

void FirstValues::stepTaken(const Step& step, BrochureType open, const std::string& shown)
{
    if (step.kind != StepKind::change && step.kind != StepKind::browse)
        return;
    std::string section = step.section;
    for (const std::string& line : step.commands) {
        const Touched touched = touchedBy(line);
        if (touched.section) {
            section = *touched.section;
            continue;
        }
        if (!touched.control)
            continue;
        const std::string control = touched.control->substr(0, touched.control->find('@'));
        if (const Field* field = fieldShownBy(section, control))
            setField(open, field->name);
        // What follows a control: another style has its own cover brands, first again, and its own
        // attribute values.
        const bool styleSection = section == "styleDefaultButton" || section == "styleDigitalButton";
        if (styleSection && control == "detailedCarousel")
            kinds_[open].styleOwnSet.erase(section);
        if (styleSection && (control.ends_with("BrandPicker") || control == "inputTextField" || control == "elementPickerView"))
            kinds_[open].styleOwnSet.insert(section);
        if (section == "styleDefaultButton" && control == "detailedCarousel") {
            for (const char* logo : {"primera marca de portada", "segunda marca de portada", "tercera marca de portada"})
                clearField(open, logo);
        }
        // Another chalkboard format offers other styles.
        if (control.starts_with("selectChalkboardFormat")) {
            for (const char* each : {"estilo impreso", "primera marca de portada", "segunda marca de portada", "tercera marca de portada"})
                clearField(open, each);
        }
        // Another first language may take the place of the second one the kind has; another second
        // price type, or none, leaves the count at it to the kind's own rule. One it never had shows
        // the first.
        if (control == "firstLanguagePicker")
            loosen(open, "segundo idioma");
        // The two languages are one choice: a second one picked makes the first shown the user's.
        if (control == "secondLanguagePicker")
            setField(open, "idioma principal");
        if (control == "secondPriceTextIsSelectedSwitch" || control == "priceTypePicker")
            loosen(open, "número de cartas al segundo precio");
        // Another kind of QR material: its numbers are the user's.
        if (control == "brandQrTypePicker") {
            for (const char* each : {"marca del QR", "vinilos para mesa", "vinilos para puerta", "tacos de madera"})
                setField(open, each);
        }
        // The brands and formats of the menu are every kind's of the family: a featured product
        // kept may be gone. A row deleted from the prices may be the featured one: none is chosen.
        if (section == "productsButton" || control == "deleteProductButton") {
            for (auto& [kind, kept] : kinds_) {
                if (kept.held.contains("producto destacado"))
                    setField(kind, "producto destacado");
            }
        }
        if (control == "deleteProductButton") {
            setField(open, "producto destacado");
            if (deletesTheFeaturedRow(shown, *touched.control))
                kinds_[open].featuredTakenAway = true;
        }
        if (control == "productsHighlightableCarousel")
            kinds_[open].featuredTakenAway = false;
    }
}

void FirstValues::left(BrochureType kind, const std::string& shows)
{
    Kept& kept = kinds_[kind];
    const Printed printed = printedFields(shows);
    for (const Field& field : fields) {
        if (kept.set.contains(field.name) || kept.held.contains(field.name))
            continue;
        if (const std::optional<std::string> value = printedAs(printed, field))
            kept.held[field.name] = *value;
    }
}

void FirstValues::catalogueChanged(BrochureType kind, const std::string& shows)
{
    Kept& kept = kinds_[kind];
    const Printed printed = printedFields(shows);
    for (const Field& field : fields) {
        const auto held = kept.held.find(field.name);
        if (held == kept.held.end())
            continue;
        if (const std::optional<std::string> value = printedAs(printed, field))
            held->second = *value;
        else
            kept.held.erase(held);
    }
}

void FirstValues::replaced(BrochureType kind, const std::string& shows)
{
    kinds_.clear();
    left(kind, shows);
    // A stored order may hold cover brands and attribute values of its own.
    kinds_[kind].styleOwnSet = {"styleDefaultButton", "styleDigitalButton"};
}

bool FirstValues::userSetAfterStyle(BrochureType kind, const std::string& section) const
{
    const auto kept = kinds_.find(kind);
    return kept != kinds_.end() && kept->second.styleOwnSet.contains(section);
}

namespace {

template <class List>
std::string nameIn(const List& list, std::optional<std::int64_t> id)
{
    if (!id)
        return "(ninguno)";
    for (const auto& entry : list) {
        if (entry.id == *id)
            return entry.name;
    }
    return "(" + std::to_string(*id) + ", que el catálogo no lista)";
}

// What the value judge reads beside the fields of the first values.
constexpr Field sentOnly[] = {
    {"segundo precio", "configurationButton", "secondPriceTextIsSelectedSwitch"},
    {"tipo del segundo precio", "configurationButton", "priceTypePicker"},
    {"sin precios", "pricesButton", "withoutPriceSwitch"},
};

// The second price type a document names, by its name in the catalogue: the type of its lines and
// prices other than the main one; «ninguno» where it names none.
std::string secondPriceSent(const ApplicationInformation& catalogue, const SaveBrochuresOrder& sent)
{
    std::set<PriceType> types;
    for (const SaveBrochuresOrder::OrderLine& line : sent.orderLines) {
        if (line.priceIdentifier != PriceType::main)
            types.insert(line.priceIdentifier);
    }
    for (const auto& brand : sent.menu.beerBrands) {
        for (const auto& beer : brand.beers) {
            for (const auto& price : beer.prices) {
                if (price.id != rawValue(PriceType::main))
                    types.insert(static_cast<PriceType>(price.id));
            }
        }
    }
    for (const auto& category : sent.menu.otherDrinks.value_or(std::vector<SaveBrochuresOrder::Menu::OtherDrinkCategory> {})) {
        for (const auto& drink : category.elements) {
            for (const auto& price : drink.prices) {
                if (price.identifier != PriceType::main)
                    types.insert(price.identifier);
            }
        }
    }
    std::string names;
    for (PriceType type : types) {
        std::string name = "(el tipo " + std::to_string(rawValue(type)) + ")";
        for (const Brochures::Price& price : catalogue.brochures->prices) {
            if (price.id == type)
                name = price.name;
        }
        names += (names.empty() ? "" : " y ") + name;
    }
    return names.empty() ? "ninguno" : names;
}

// The rows of the attribute table of a style section as it was first printed in `shows`: each
// attribute's name and the value its row shows, a list's choice or a text (empty too). An image row
// shows none.
std::vector<std::pair<std::string, std::string>> attributeRows(const std::string& shows, const std::string& section)
{
    std::vector<std::pair<std::string, std::string>> rows;
    bool inSection = false;
    std::size_t tableDepth = std::string::npos;
    std::optional<std::string> name;
    for (const std::string& line : linesOf(shows)) {
        if (line.starts_with("== ")) {
            if (inSection)
                break;
            inSection = line.substr(3) == section;
            continue;
        }
        if (!inSection)
            continue;
        std::istringstream words(line);
        std::string kind, identifier;
        words >> kind >> identifier;
        if (tableDepth == std::string::npos) {
            if (identifier == "attributeTable")
                tableDepth = depthOf(line);
            continue;
        }
        if (depthOf(line) <= tableDepth)
            break;
        if (identifier == "nameLabel")
            name = quotedIn(line);
        else if (name && (identifier == "inputTextField" || identifier == "elementPickerView")) {
            rows.emplace_back(*name, quotedIn(line).value_or(""));
            name.reset();
        }
    }
    return rows;
}

// What a document sends for the attribute named `name` of the style `styleId`, as its row shows it.
std::string attributeSent(const Brochures& brochures, const SaveBrochuresOrder::Menu& menu, std::optional<std::int64_t> styleId,
    const std::string& name)
{
    const Brochures::Style* style = nullptr;
    for (const Brochures::Style& each : brochures.styles) {
        if (styleId && each.id == *styleId)
            style = &each;
    }
    const Attribute* attribute = nullptr;
    for (std::size_t place = 0; style && place < style->attributesList.size(); ++place) {
        if (style->attributesList[place].name == name)
            attribute = &style->attributesList[place];
    }
    if (!attribute)
        return "(un estilo sin ese atributo)";
    const auto& given = menu.menuStyleAttributes.value_or(std::vector<SaveBrochuresOrder::Menu::MenuStyleAttribute> {});
    const auto value = std::find_if(given.begin(), given.end(),
        [&](const auto& each) { return each.attributeId == attribute->id && each.menuStyleId == *styleId; });
    if (value == given.end())
        return "(ninguno)";
    if (attribute->typeId != 9)
        return value->value.value_or("");
    for (const Attribute::SortableElement& element : attribute->values) {
        if (value->valueListId && element.identifier == *value->valueListId)
            return element.value;
    }
    return "(ninguno)";
}

// The name the featured strip gives a format: «marca - formato».
std::string featuredName(const ApplicationInformation& catalogue, const SaveBrochuresOrder::Menu& menu)
{
    if (!menu.highlightedProductIdentifier)
        return "Sin producto destacado";
    for (const auto& brand : menu.beerBrands) {
        for (const Product& product : catalogue.products) {
            if (!brand.brand || product.id != *brand.brand)
                continue;
            for (const Product::ProductFormat& format : product.productList) {
                if (format.id == *menu.highlightedProductIdentifier)
                    return product.name + " - " + format.icon;
            }
        }
    }
    return "(el formato " + std::to_string(*menu.highlightedProductIdentifier) + ")";
}

}

std::optional<std::string> sentAsPrinted(const ApplicationInformation& catalogue, const std::string& shows,
    const SaveBrochuresOrder& sent)
{
    if (!catalogue.brochures)
        return std::nullopt;
    const Brochures& brochures = *catalogue.brochures;
    const SaveBrochuresOrder::Menu& menu = sent.menu;
    std::optional<std::int64_t> dayCount;
    std::optional<std::int64_t> secondCount;
    for (const SaveBrochuresOrder::OrderLine& line : sent.orderLines) {
        if (line.priceIdentifier == PriceType::main && !dayCount)
            dayCount = line.quantity;
        else if (line.priceIdentifier != PriceType::main)
            secondCount = line.quantity;
    }
    const auto number = [](std::optional<std::int64_t> value) { return value ? std::to_string(*value) : std::string("(ninguno)"); };
    const auto sheet = [&]() -> std::string {
        // The carousel's item: 1 for no sheet, then the sheets by position.
        const auto sheets = byPosition(brochures.orderSheets);
        std::size_t item = 1;
        for (std::size_t place = 0; place < sheets.size() && menu.orderSheetIdentifier; ++place) {
            if (sheets[place].id == *menu.orderSheetIdentifier)
                item = place + 2;
        }
        return "elemento " + std::to_string(item) + " de " + std::to_string(sheets.size() + 1);
    };
    // The cover brands in the order the document lists them, each as its picker shows it.
    const auto logoSent = [&](std::size_t place) -> std::string {
        const auto& logos = menu.selectedLogoIdentifiersList;
        if (!logos || logos->size() <= place)
            return "(ninguna)";
        for (const Brochures::Logo& logo : brochures.logos) {
            if (logo.id == (*logos)[place].id)
                return logoShown(logo);
        }
        return "(el logotipo " + std::to_string((*logos)[place].id) + ", que el catálogo no lista)";
    };
    const struct {
        const char* field;
        std::string sent;
    } held[] = {
        {"estilo impreso", nameIn(brochures.styles, menu.style)},
        {"número de cartas", number(dayCount)},
        {"número de cartas al segundo precio", number(secondCount)},
        {"estilo online", nameIn(brochures.styles, menu.styleDigital)},
        {"marca del QR", nameIn(brochures.brandQrs, menu.brandQrId)},
        {"vinilos para mesa", number(menu.brandQrTableQuantity)},
        {"vinilos para puerta", number(menu.brandQrCircleQuantity)},
        {"tacos de madera", number(menu.brandQrTacoQuantity)},
        {"idioma principal", nameIn(brochures.languages, menu.language1Id)},
        {"segundo idioma", menu.language2Id ? nameIn(brochures.languages, menu.language2Id) : std::string("Sin selección")},
        {"formato de la carta", nameIn(brochures.menuFormatVisualize, menu.formatVisualizeId)},
        {"formato de la carta de vinos", nameIn(brochures.menuWineFormatVisualize, menu.wineFormatVisualizeId)},
        {"comandero", sheet()},
        {"producto destacado", featuredName(catalogue, menu)},
        {"primera marca de portada", logoSent(0)},
        {"segunda marca de portada", logoSent(1)},
        {"tercera marca de portada", logoSent(2)},
    };
    const Printed printed = printedFields(shows);
    for (const auto& [name, value] : held) {
        const Field* field = std::find_if(std::begin(fields), std::end(fields), [&](const Field& each) { return each.name == std::string(name); });
        const std::optional<std::string> shown = printedAs(printed, *field);
        // A control the kind does not show (hidden, or under a veil) says nothing of what goes.
        if (!shown)
            continue;
        // The QR material goes as the kind of material shown: the other kind's numbers go as none.
        if (std::string(name) == "tacos de madera" && menu.brandQrTacoQuantity == 0)
            continue;
        if ((std::string(name) == "vinilos para mesa" || std::string(name) == "vinilos para puerta") && menu.brandQrTacoQuantity > 0)
            continue;
        if (*shown != value)
            return "el pedido enviado lleva «" + value + "» como " + name + ", y su pantalla mostraba «" + *shown + "»";
    }

    const auto differs = [](const std::string& what, const std::string& value, const std::string& shown) {
        return "el pedido enviado lleva «" + value + "» como " + what + ", y su pantalla mostraba «" + shown + "»";
    };
    const Printed alone = printedFields(shows, sentOnly);
    if (const std::optional<std::string> without = printedAs(alone, sentOnly[2])) {
        const std::string value = menu.withoutPriceBeer.value_or(false) ? "sí" : "no";
        if (*without != value)
            return differs("«sin precios»", value, *without);
    }
    // The second price switched off names none; on, the type its picker shows.
    if (const std::optional<std::string> second = printedAs(alone, sentOnly[0])) {
        const std::optional<std::string> type = printedAs(alone, sentOnly[1]);
        const std::string shown = *second == "sí" ? type.value_or("?") : "ninguno";
        const std::string value = secondPriceSent(catalogue, sent);
        if (value != shown && (*second == "no" || type))
            return differs("segundo tipo de precio", value, shown);
    }
    for (const auto& [section, style] : {std::pair {"styleDefaultButton", menu.style}, std::pair {"styleDigitalButton", menu.styleDigital}}) {
        for (const auto& [attribute, shown] : attributeRows(shows, section)) {
            const std::string value = attributeSent(brochures, menu, style, attribute);
            if (value != shown)
                return differs("valor del atributo «" + attribute + "» del estilo", value, shown);
        }
    }
    return std::nullopt;
}

std::optional<std::string> FirstValues::check(const World& world, BrochureType kind, const std::string& shows) const
{
    const auto kept = kinds_.find(kind);
    const BrochureIntermediateData& draft = *BrochureIntermediateData::shared();
    const Printed printed = printedFields(shows);
    const std::string styleShown = printedAs(printed, fields[0]).value_or("");
    // The numbers of menus are counted while a language shows: while the kind's languages are
    // refused, their pickers show none.
    const std::string empty = "(vacío)";
    const bool languagesRefused = printedAs(printed, fields[11]) == empty;
    for (const Field& field : fields) {
        const std::optional<std::string> shown = printedAs(printed, field);
        if (!shown)
            continue;
        const std::string none = "Sin producto destacado";
        if (kept != kinds_.end() && kept->second.featuredTakenAway && std::string(field.name) == "producto destacado" && *shown != none)
            return world.kindName(kind) + " muestra «" + *shown + "» como " + field.name + ", aunque el usuario lo quitó al borrar su fila en "
                + "«Precios» y no ha destacado otro";
        if (kept != kinds_.end() && kept->second.set.contains(field.name))
            continue;
        if (kept != kinds_.end()) {
            if (const auto held = kept->second.held.find(field.name); held != kept->second.held.end()) {
                if (*shown != held->second)
                    return world.kindName(kind) + " salió del editor mostrando «" + held->second + "» como " + field.name
                        + ", y ahora muestra «" + *shown + "»";
                continue;
            }
        }
        std::optional<std::string> first = firstValue(world.catalogue(), kind, field, draft, styleShown);
        if (first && languagesRefused && std::string(field.name).starts_with("número de cartas"))
            first = empty;
        if (first && *shown != *first)
            return world.kindName(kind) + " muestra «" + *shown + "» como " + field.name + " sin que se haya elegido, y el catálogo pone primero «"
                + *first + "»";
    }
    return std::nullopt;
}

}
