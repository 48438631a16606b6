#include "brochure/walk/Judge.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <fstream>
#include <cstdlib>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/screens/BrochureMenuViewController.h"
#include "brochure/walk/World.h"
#include "common/Enumerations.h"
#include "common/JSONCoders.h"
#include "models/OrderContent.h"
#include "models/OrderKey.h"
#include "network/RequestBody.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/json/JsonCoding.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConsoleScene.h"
#include "platform/ui/ViewController.h"

namespace walk {

namespace {

using RequestType = NetworkManager::OrderRequestType;

// A JSON text written a key a line, keys sorted, to say what changed line by line.
std::string keyALine(const std::string& text)
{
    auto parsed = json::Document::parse(text);
    return parsed ? json::write(parsed->root(), json::Output::prettySorted) : text;
}

// The order in the form the record digests.
std::string heldForm(const SaveBrochuresOrder& order)
{
    return keyALine(json::encode(OrderContent<SaveBrochuresOrder>::canonical(order)).value_or(""));
}

// What a send of the draft as a menu of `kind` posts, as the server reads it: the document the send
// screen builds, or, where the menu does not pass validation, the one it would build.
std::string sentForm(const BrochureIntermediateData& draft, BrochureType kind)
{
    if (const auto sent = draft.makeOrder(RequestType::sendToPrint, true, kind))
        return keyALine(toJSONData(*sent).value_or(""));
    const auto unchecked = draft.makeOrder(RequestType::sendToPrint, false, kind);
    return "(no pasa la validación)\n" + keyALine(unchecked ? toJSONData(*unchecked).value_or("") : std::string());
}

// The choices of every kind the autosave keeps, as it keeps them.
std::string choicesForm(const BrochureIntermediateData& draft, BrochureType open)
{
    const SaveBrochuresOrder autosave = draft.autosaveAs(open);
    return keyALine(json::encode(autosave.editorOnly).value_or(""));
}

}

std::shared_ptr<BrochureIntermediateData> draftCopy(const BrochureIntermediateData& draft)
{
    auto copy = std::make_shared<BrochureIntermediateData>(draft);
    std::map<const void*, std::shared_ptr<void>> copies;
    const auto own = [&copies]<class Entry>(std::shared_ptr<Entry>& entry) {
        if (!entry)
            return;
        auto& made = copies[entry.get()];
        if (!made)
            made = std::make_shared<Entry>(*entry);
        entry = std::static_pointer_cast<Entry>(made);
    };
    for (auto& entry : copy->beverageCategoryInformation)
        own(entry);
    for (auto& entry : copy->beverageProductInformation)
        own(entry);
    own(copy->editingBeverage);
    for (auto& entry : copy->brandSecondaryProductInformation)
        own(entry);
    own(copy->editingBrandSecondary);
    return copy;
}

namespace {

const auto copyOf = draftCopy;

// While it lives, the judge's screens work elsewhere: on a device folder of their own, and the
// walk's draft, section and window are put back when it ends.
class Elsewhere {
public:
    explicit Elsewhere(World& world)
        : world_(world), walking_(BrochureIntermediateData::shared()), section_(AppSingleton::shared().actualSection),
          module_(AppSingleton::shared().actualApplicationType), digital_(AppSingleton::shared().isSectionDigital)
    {
        foundation::setDeviceHome(world_.scratchFolder());
    }
    ~Elsewhere()
    {
        AppSingleton& app = AppSingleton::shared();
        BrochureIntermediateData::setShared(walking_);
        foundation::setDeviceHome(world_.deviceFolder());
        app.actualSection = section_;
        app.actualApplicationType = module_;
        app.isSectionDigital = digital_;
        app.resettingBrochure = false;
        if (world_.window())
            world_.window()->makeKeyAndVisible();
    }
    Elsewhere(const Elsewhere&) = delete;
    Elsewhere& operator=(const Elsewhere&) = delete;

private:
    World& world_;
    std::shared_ptr<BrochureIntermediateData> walking_;
    decltype(AppSingleton::actualSection) section_;
    decltype(AppSingleton::actualApplicationType) module_;
    bool digital_;
};

// The entries a draft shares between its lists, by what they hold.
using BeverageHeld = std::tuple<std::int64_t, bool, std::string, std::int64_t, std::optional<std::string>, std::optional<double>,
    std::optional<double>>;
using SecondaryItemsHeld = std::tuple<std::optional<std::int64_t>, std::optional<std::int64_t>,
    std::vector<std::pair<std::int64_t, std::optional<double>>>>;
using SecondaryHeld = std::tuple<std::int64_t, std::optional<std::int64_t>, std::optional<std::string>, std::optional<std::int64_t>,
    std::optional<std::string>, std::string, std::int64_t, std::optional<std::string>, std::optional<std::vector<SecondaryItemsHeld>>>;

std::optional<BeverageHeld> heldEntry(const std::shared_ptr<BrochureIntermediateData::BeverageIdentifier>& entry)
{
    if (!entry)
        return std::nullopt;
    return BeverageHeld {entry->identifier, entry->isCategory, entry->name, entry->position, entry->description, entry->price1,
        entry->price2};
}

std::optional<SecondaryHeld> heldEntry(const std::shared_ptr<BrochureIntermediateData::BrandSecondaryIdentifier>& entry)
{
    if (!entry)
        return std::nullopt;
    std::optional<std::vector<SecondaryItemsHeld>> items;
    if (entry->items) {
        items.emplace();
        for (const BrochureIntermediateData::BrandSecondaryItems& each : *entry->items) {
            std::vector<std::pair<std::int64_t, std::optional<double>>> prices;
            for (const BrochureIntermediateData::BrandSecondaryItemPrice& price : each.prices)
                prices.emplace_back(price.type, price.price);
            items->emplace_back(each.product, each.type, std::move(prices));
        }
    }
    return SecondaryHeld {entry->identifier, entry->typology, entry->typologyName, entry->taste, entry->tasteName, entry->name,
        entry->position, entry->description, std::move(items)};
}

template <class Entry>
auto heldEntries(const std::vector<std::shared_ptr<Entry>>& entries)
{
    std::vector<decltype(heldEntry(std::shared_ptr<Entry>()))> held;
    for (const auto& entry : entries)
        held.push_back(heldEntry(entry));
    return held;
}

// What a draft holds, member by member: the judges' screens read the draft and the catalogue alone,
// so two drafts that hold the same show the same. A member the draft gains belongs here too, or a
// read takes a draft that differs only in it for the one read before.
struct DraftHeld {
    using Draft = BrochureIntermediateData;

    std::optional<std::int64_t> sourceIdentifier;
    std::string customer;   // as its document writes it
    std::optional<std::string> supportComment;
    std::optional<std::int64_t> selectedFormatIdentifier;
    std::map<BrochureType, Draft::KindChoices> choices;   // every kind's own
    Draft::BrandFormats selectedBrands;
    Draft::BrandPrices brandPrices;
    Draft::NetPrices netPrices;
    Draft::BrandVolumes brandVolumes;
    Draft::NewProducts newProducts;
    std::optional<BeverageHeld> editingBeverage;
    std::map<std::int64_t, std::set<std::int64_t>> selectedBeverages;
    std::vector<std::optional<BeverageHeld>> beverageCategoryInformation;
    std::vector<std::optional<BeverageHeld>> beverageProductInformation;
    std::optional<SecondaryHeld> editingBrandSecondary;
    std::map<std::int64_t, std::set<std::int64_t>> selectedBrandSecondary;
    std::vector<std::optional<SecondaryHeld>> brandSecondaryProductInformation;
    std::optional<BrochureType> editedAs;
    std::optional<std::string> fileName;
    std::optional<std::string> heldDraftName;
    OrderIdentity orderIdentity;
    std::optional<std::int64_t> orderIdentifier;
    bool includeDigitalBrochure;
    bool includeDigitalBrochureTmp;
    bool printDigitalBrochure;
    bool printDigitalBrochureTmp;
    bool includePaperBrochure;
    bool includePaperBrochureTmp;
    bool printedMyself;
    bool showQrOtherMenu;

    friend bool operator==(const DraftHeld&, const DraftHeld&) = default;

    explicit DraftHeld(const Draft& draft)
        : sourceIdentifier(draft.sourceIdentifier),
          customer(draft.customerInformation ? json::encode(*draft.customerInformation).value_or("?") : std::string()),
          supportComment(draft.supportComment), selectedFormatIdentifier(draft.selectedFormatIdentifier),
          selectedBrands(draft.selectedBrands), brandPrices(draft.brandPrices), netPrices(draft.netPrices),
          brandVolumes(draft.brandVolumes), newProducts(draft.newProducts), editingBeverage(heldEntry(draft.editingBeverage)),
          selectedBeverages(draft.selectedBeverages), beverageCategoryInformation(heldEntries(draft.beverageCategoryInformation)),
          beverageProductInformation(heldEntries(draft.beverageProductInformation)),
          editingBrandSecondary(heldEntry(draft.editingBrandSecondary)), selectedBrandSecondary(draft.selectedBrandSecondary),
          brandSecondaryProductInformation(heldEntries(draft.brandSecondaryProductInformation)), editedAs(draft.editedAs),
          fileName(draft.fileName), heldDraftName(draft.heldDraftName), orderIdentity(draft.orderIdentity),
          orderIdentifier(draft.orderIdentifier), includeDigitalBrochure(draft.includeDigitalBrochure),
          includeDigitalBrochureTmp(draft.includeDigitalBrochureTmp), printDigitalBrochure(draft.printDigitalBrochure),
          printDigitalBrochureTmp(draft.printDigitalBrochureTmp), includePaperBrochure(draft.includePaperBrochure),
          includePaperBrochureTmp(draft.includePaperBrochureTmp), printedMyself(draft.printedMyself),
          showQrOtherMenu(draft.showQrOtherMenu)
    {
        for (std::int64_t raw = 1; raw <= rawValue(BrochureType::digital); ++raw) {
            if (const std::optional<BrochureType> kind = brochureTypeFromRawValue(raw))
                choices[*kind] = draft.choicesOf(*kind);
        }
    }
};

bool sameDraft(const BrochureIntermediateData& a, const BrochureIntermediateData& b)
{
    return DraftHeld(a) == DraftHeld(b);
}

// Whether nothing of the view is seen: it is hidden, or it and all it shows lie under a view in
// front of it (a veil). The outermost such views are added to `covered`.
bool unseen(ui::View& view, std::vector<ui::View*>& covered)
{
    if (!view.isShown())
        return true;
    std::vector<ui::View*> inside;
    bool everythingInside = true;
    for (const auto& subview : std::vector(view.subviews()))
        everythingInside = unseen(*subview, inside) && everythingInside;
    if (everythingInside && view.coveringView()) {
        covered.push_back(&view);
        return true;
    }
    covered.insert(covered.end(), inside.begin(), inside.end());
    return false;
}

// What the console prints of the view, what lies under a veil left out as what is hidden is.
std::string shownOf(ui::View& view)
{
    std::vector<ui::View*> covered;
    unseen(view, covered);
    for (ui::View* each : covered)
        each->setHidden(true);
    return ui::ConsoleDriver::outline(view);
}

std::string trimmed(const std::string& line)
{
    return line.substr(depthOf(line));
}

// What a kind shows as its values: the same whatever order its lists come in. A picker by the row
// it shows, without the rows it offers; a carousel by the item in front and the items it offers,
// and a strip of miniatures by what it offers, whatever their places; the style counter by the
// styles it counts.
std::string asValues(const std::string& shows)
{
    std::vector<std::string> lines;
    std::istringstream in(shows);
    for (std::string line; std::getline(in, line);) {
        if (trimmed(line).starts_with("fila "))
            continue;
        if (const std::size_t counter = line.find("selectedAndTotalNumberOfStylesLabel «"); counter != std::string::npos) {
            const std::size_t from = line.find('/', counter);
            if (from != std::string::npos)
                line = line.substr(0, counter) + "selectedAndTotalNumberOfStylesLabel «" + line.substr(from + 1);
        }
        lines.push_back(line);
    }
    std::string values;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        const bool carousel = trimmed(line).starts_with("Carousel ");
        if (!carousel && !trimmed(line).starts_with("Collection ")) {
            values += line + '\n';
            continue;
        }
        const std::size_t depth = depthOf(line);
        const std::size_t counted = line.find("«elemento ");
        values += (counted == std::string::npos ? line : line.substr(0, counted) + "«" + line.substr(line.find(" de ", counted) + 4)) + '\n';
        std::vector<std::string> items;
        std::string front;
        std::size_t next = index + 1;
        while (next < lines.size() && depthOf(lines[next]) > depth) {
            // An item: its place and mark left out, then what it shows.
            const std::size_t itemDepth = depthOf(lines[next]);
            std::string heading = trimmed(lines[next]);
            const bool inFront = heading.ends_with(" [actual]");
            if (inFront)
                heading.erase(heading.size() - std::string(" [actual]").size());
            heading.erase(0, std::min(heading.size(), heading.find_first_not_of("0123456789.")));
            std::string item = heading;
            for (++next; next < lines.size() && depthOf(lines[next]) > itemDepth; ++next)
                item += " | " + trimmed(lines[next]);
            if (inFront)
                front = item;
            items.push_back(item);
        }
        std::sort(items.begin(), items.end());
        if (carousel)
            values += std::string(depth + 2, ' ') + "delante:" + front + '\n';
        for (const std::string& item : items)
            values += std::string(depth + 2, ' ') + "ofrece:" + item + '\n';
        index = next - 1;
    }
    return values;
}

// What a kind shows as its values, without what its carousels and strips offer, nor how many: the
// catalogue's, which a catalogue that retires or brings back an item changes, not the menu's.
std::string withoutOffers(const std::string& identity)
{
    std::string values;
    std::istringstream in(identity);
    for (std::string line; std::getline(in, line);) {
        const std::string shown = trimmed(line);
        if (shown.starts_with("ofrece:"))
            continue;
        if (shown.starts_with("Carousel ") || shown.starts_with("Label selectedAndTotalNumberOfStylesLabel "))
            line = line.substr(0, line.find(" «"));
        values += line + '\n';
    }
    return values;
}

// The alert without the sentence that names the featured product a kind shows by default: it names
// a value the screen shows, and goes once the value is the kind's own.
std::string withoutDefaultNamed(std::string alert)
{
    const std::string start = "\nSe ha seleccionado ", end = " por defecto.";
    if (const std::size_t from = alert.find(start); from != std::string::npos) {
        if (const std::size_t to = alert.find(end, from); to != std::string::npos)
            alert.erase(from, to + end.size() - from);
    }
    return alert;
}

// The text without the lines that name the control `identifier`.
std::string withoutLinesOf(const std::string& text, const std::string& identifier)
{
    std::string kept;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(" " + identifier);
        const std::size_t end = at + 1 + identifier.size();
        if (at == std::string::npos || (end < line.size() && line[end] != ' '))
            kept += line + '\n';
    }
    return kept;
}

// The lines of `after` not in `before` (+) and those gone (-), a few of each.
std::string difference(const std::string& before, const std::string& after)
{
    const auto lines = [](const std::string& text) {
        std::multiset<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            all.insert(line);
        return all;
    };
    const auto was = lines(before), is = lines(after);
    std::vector<std::string> gone, added;
    std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(gone));
    std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(added));
    std::string text;
    const auto list = [&text](const std::vector<std::string>& lines, const char* mark) {
        for (std::size_t index = 0; index < lines.size() && index < 8; ++index)
            text += std::string("\n      ") + mark + " " + lines[index];
        if (lines.size() > 8)
            text += "\n      " + std::string(mark) + " … (" + std::to_string(lines.size() - 8) + " más)";
    };
    list(gone, "-");
    list(added, "+");
    return text;
}

std::string quoted(const std::string& text)
{
    return "«" + text + "»";
}

// The user's switches: the control of each in «Datos del local» (the QR material's row shows only
// with both menus on, so its line says nothing of its own) and its field in the document.
struct SwitchPlace {
    const char* control;
    const char* field;   // what the kind sends
    const char* users;   // the user's switch, which the document keeps beside it
    const char* name;
};
constexpr SwitchPlace switchPlaces[switchCount] = {
    {"paperBrochureSwitch", "with_default_menu", "includePaperBrochureTmp", "la carta impresa"},
    {"digitalBrochureSwitch", "with_digital_menu", "includeDigitalBrochureTmp", "la carta online"},
    {nullptr, "with_digital_menu_print", "printDigitalBrochureTmp", "los QR impresos de la carta online"},
};

// The lines of one section of what a kind's screens print.
std::string sectionOf(const std::string& shows, const std::string& section)
{
    const std::string heading = "== " + section + "\n";
    const std::size_t from = shows.find(heading);
    if (from == std::string::npos)
        return {};
    const std::size_t to = shows.find("\n== ", from + heading.size());
    return shows.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

SwitchesSeen switchesSeen(const Seen& seen)
{
    SwitchesSeen switches;
    const std::string form = sectionOf(seen.shows, "configurationButton");
    for (int index = 0; index < switchCount; ++index) {
        const SwitchPlace& place = switchPlaces[index];
        std::istringstream lines(form);
        for (std::string line; place.control && std::getline(lines, line);) {
            if (trimmed(line).starts_with("Switch " + std::string(place.control) + " "))
                switches[index].shown = trimmed(line) + '\n';
        }
        std::istringstream sent(seen.sent);
        for (std::string line; std::getline(sent, line);) {
            const std::string field = trimmed(line);
            for (const char* key : {place.field, place.users}) {
                if (field.starts_with("\"" + std::string(key) + "\" :"))
                    switches[index].sent += (field.ends_with(",") ? field.substr(0, field.size() - 1) : field) + '\n';
            }
        }
    }
    return switches;
}

std::map<BrochureType, SwitchesSeen> switchesSeen(const Snapshot& snapshot)
{
    std::map<BrochureType, SwitchesSeen> switches;
    for (const auto& [kind, seen] : snapshot.kinds)
        switches[kind] = switchesSeen(seen);
    return switches;
}

// The fields of a kind's choices as the autosave keeps them, by their keys there.
using Record = SaveBrochuresOrder::KindChoicesRecord;
struct RecordField {
    const char* key;
    bool (*same)(const Record&, const Record&);
};
template <auto member>
bool sameIn(const Record& a, const Record& b)
{
    return a.*member == b.*member;
}
constexpr RecordField recordFields[] = {
    {"language1_id", sameIn<&Record::language1>},
    {"language2_id", sameIn<&Record::language2>},
    {"price", sameIn<&Record::secondPriceType>},
    {"style", sameIn<&Record::style>},
    {"bottles", sameIn<&Record::logos>},
    {"quantity", sameIn<&Record::count>},
    {"second_quantity", sameIn<&Record::secondCount>},
    {"without_price_beer", sameIn<&Record::withoutPrices>},
    {"style_digital_id", sameIn<&Record::styleDigital>},
    {"menu_style_attributes", sameIn<&Record::styleAttributes>},
    {"comandero_id", sameIn<&Record::orderSheet>},
    {"format_visualize_id", sameIn<&Record::formatVisualize>},
    {"wine_format_visualize_id", sameIn<&Record::wineFormatVisualize>},
    {"brand_qr_id", sameIn<&Record::brandQr>},
    {"quantity_qr", sameIn<&Record::qrTableQuantity>},
    {"quantity_qr_circular", sameIn<&Record::qrDoorQuantity>},
    {"quantity_qr_taco", sameIn<&Record::qrStandQuantity>},
    {"qr_type", sameIn<&Record::qrType>},
    {"featured_chosen", sameIn<&Record::featuredChosen>},
    {"featured_kept", sameIn<&Record::featuredKept>},
    {"featured_brand", sameIn<&Record::featuredBrand>},
    {"featured_format", sameIn<&Record::featuredFormat>},
};

// The fields of the autosave's choices a control of the editor sets, by its console ID without the
// row: a printed style brings its own cover brands and attribute values, another kind of QR material
// is the whole of it, and a featured row deleted leaves none featured. Other controls set none.
std::set<std::string> fieldsSetBy(const std::string& control)
{
    const std::string name = control.substr(0, control.find('@'));
    const std::set<std::string> featured {"featured_chosen", "featured_kept", "featured_brand", "featured_format"};
    static const std::map<std::string, std::set<std::string>> fields {
        // The two languages are one choice: either picker sets the pair the form shows.
        {"firstLanguagePicker", {"language1_id", "language2_id"}},
        {"secondLanguagePicker", {"language1_id", "language2_id"}},
        {"secondPriceTextIsSelectedSwitch", {"price"}},
        {"priceTypePicker", {"price"}},
        {"detailedCarousel", {"style", "style_digital_id", "bottles", "menu_style_attributes"}},
        {"firstBrandPicker", {"style", "bottles"}},
        {"secondBrandPicker", {"style", "bottles"}},
        {"thirdBrandPicker", {"style", "bottles"}},
        {"selectorQuantity1Picker", {"quantity"}},
        {"numberBrochuresTextField", {"quantity"}},
        {"selectorQuantity2Picker", {"second_quantity"}},
        {"secondPriceNumberBrochuresTextField", {"second_quantity"}},
        {"withoutPriceSwitch", {"without_price_beer"}},
        {"carousel", {"comandero_id"}},
        {"menuFormatVisualizePicker", {"format_visualize_id"}},
        {"menuWineFormatVisualizePicker", {"wine_format_visualize_id"}},
        {"miniatureCollection", {"style", "style_digital_id", "bottles", "menu_style_attributes"}},
        {"attributeTable", {"menu_style_attributes"}},
        {"elementPickerView", {"menu_style_attributes"}},
        {"propertyPicker", {"menu_style_attributes"}},
        {"fieldContentTextField", {"menu_style_attributes"}},
        {"inputTextField", {"menu_style_attributes"}},
        {"brandQrCarousel", {"brand_qr_id"}},
        {"brandQrTacoCarousel", {"brand_qr_id"}},
        {"brandQrQuantityTablePicker", {"quantity_qr"}},
        {"brandQrQuantityDoorPicker", {"quantity_qr_circular"}},
        {"brandQrQuantityTacoPicker", {"quantity_qr_taco"}},
        {"brandQrTypePicker", {"qr_type", "brand_qr_id", "quantity_qr", "quantity_qr_circular", "quantity_qr_taco"}},
    };
    if (name == "productsHighlightableCarousel" || name.starts_with("delete"))
        return featured;
    const auto found = fields.find(name);
    return found == fields.end() ? std::set<std::string> {} : found->second;
}

// The fields of `kind`'s choices that differ between two reads of the autosave's.
std::vector<std::string> changedFields(const std::vector<Record>& before, const std::vector<Record>& after, BrochureType kind)
{
    const auto of = [kind](const std::vector<Record>& records) {
        const auto found = std::find_if(records.begin(), records.end(), [kind](const Record& record) { return record.kind == kind; });
        if (found != records.end())
            return *found;
        // A kind without a record yet holds the table and door vinyls, as every record names them.
        Record none;
        none.kind = kind;
        none.qrType = 0;
        return none;
    };
    const Record was = of(before), is = of(after);
    std::vector<std::string> changed;
    for (const RecordField& field : recordFields) {
        if (!field.same(was, is))
            changed.emplace_back(field.key);
    }
    return changed;
}

// Steps that only look: they open screens and leave them, or start the application again.
bool onlyLooks(const Step& step)
{
    switch (step.kind) {
    case StepKind::look:
    case StepKind::lookEverySection:
    case StepKind::changeKind:
    case StepKind::placeRow:
    case StepKind::restart:
    case StepKind::catalogueUpdate:
    case StepKind::catalogueRetires:
        return true;
    default:
        return false;
    }
}

// Steps after which no control shows another value than before: those that only look, a control
// turned away and back, and the sends and keeps of the menu as it is.
bool changesNoControl(const Step& step)
{
    switch (step.kind) {
    case StepKind::change:
        return step.control.empty();
    case StepKind::reopen:
    case StepKind::copyPlaced:
    case StepKind::catalogueUpdate:
    case StepKind::catalogueRetires:
        return false;
    default:
        return true;
    }
}

}

// ---- Reading what every kind shows ----

Snapshot Judge::read()
{
    Snapshot snapshot;
    if (world_.problem())
        return snapshot;
    dispatch::runUntilIdle();
    const std::shared_ptr<BrochureIntermediateData> walking = BrochureIntermediateData::shared();
    const BrochureType open = world_.openKind();
    // What the second judge reads of the walk's own draft: its autosave's choices and what each kind
    // sends.
    snapshot.choices = choicesForm(*walking, open);
    snapshot.records = walking->autosaveAs(open).editorOnly.value_or(std::vector<SaveBrochuresOrder::KindChoicesRecord> {});
    for (BrochureType kind : world_.kinds())
        snapshot.kinds[kind].sent = sentForm(*walking, kind);
    // The screens show the draft in the catalogue: while both are what they were at the last read,
    // every kind shows what it showed then, and its screens are not opened again.
    const bool reprint = !printed_ || printed_->edition != world_.edition() || !sameDraft(*printed_->draft, *walking);
    // What judging must leave as it found: the walk's draft, as every kind would send it and as its
    // autosave keeps it, and the autosave itself.
    const auto held = [&] {
        std::string all = json::encode(walking->autosaveAs(open)).value_or("");
        for (BrochureType kind : world_.kinds())
            all += json::encode(*walking->makeOrder(RequestType::sendToPrint, false, kind)).value_or("");
        return all + foundation::readRegularFile(foundation::documentsDirectory() / std::string(temporalBrochureFileName)).value_or("");
    };
    const std::string before = reprint ? held() : std::string();
    std::map<BrochureType, std::string> shows;
    {
        // Nothing the judge's screens write reaches the walk's device folder.
        Elsewhere elsewhere(world_);
        for (BrochureType kind : world_.kinds()) {
            Seen& seen = snapshot.kinds[kind];
            const std::string sent = std::move(seen.sent);
            seen = seenAs(kind, *walking, reprint ? nullptr : &printed_->shows.at(kind));
            seen.sent = sent;
            shows[kind] = seen.shows;
            if (world_.problem())
                break;
        }
    }
    if (reprint && !world_.problem() && held() != before)
        world_.fail("el juez tocó el borrador del paseo o su copia automática");
    if (reprint)
        printed_ = Printed {copyOf(*walking), world_.edition(), std::move(shows)};
    // The walk's first read is of a new draft: no switch was touched yet.
    if (freshSwitches_.empty() && !world_.problem())
        freshSwitches_ = switchesSeen(snapshot);
    return snapshot;
}

Seen Judge::seenAs(BrochureType kind, const BrochureIntermediateData& draft, const std::string* printedAlready)
{
    std::filesystem::remove_all(world_.scratchFolder() / "Documents");
    Seen seen;
    const SaveBrochuresOrder order = *copyOf(draft)->makeOrder(RequestType::sendToPrint, false, kind);
    seen.order = orderDigestOf(order);
    seen.held = heldForm(order);
    seen.kindNote = order.kindNote;
    seen.key = orderKeyOf(order);
    const bool barHasACode = order.menu.customer.pold && !order.menu.customer.pold->empty();
    seen.shows = printedAlready ? *printedAlready : printedSections(kind, draft);
    seen.identity = asValues(barHasACode ? withoutLinesOf(seen.shows, "establishmentNameTextField") : seen.shows);
    return seen;
}

std::string Judge::printedSections(BrochureType kind, const BrochureIntermediateData& walking)
{
    AppSingleton& app = AppSingleton::shared();
    ui::ConsoleDriver& console = world_.console();
    app.actualSection = SectionIdentifier(SectionIdentifier::Brochure {kind});
    app.actualApplicationType = moduleOf(kind);
    app.isSectionDigital = false;
    app.resettingBrochure = false;
    BrochureIntermediateData::setShared(copyOf(walking));
    auto window = std::make_shared<ui::Window>();
    auto home = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(home);
    window->makeKeyAndVisible();
    auto judged = ui::Storyboard(BrochureMenuViewController::storyboardName)
                      .instantiate<BrochureMenuViewController>(BrochureMenuViewController::storyboardIdentifier);
    home->pushViewController(judged, false);
    dispatch::runUntilIdle();

    std::string shows;
    const auto readSection = [&](const std::string& name) {
        shows += "== " + name + "\n";
        for (int answered = 0; answered < 5; ++answered) {
            ui::AlertController* alert = ui::console::currentScene().alert;
            if (!alert)
                break;
            shows += withoutDefaultNamed(console.showAlert());
            console.execute("alert " + buttonToAnswer(*alert, "Aceptar"));
        }
        if (const auto& active = judged->activeViewController())
            shows += shownOf(active->view());
    };
    readSection("configurationButton");
    for (const std::string& name : editingSections()) {
        if (name == "configurationButton" || !world_.shown(name))
            continue;
        // Each section opened afresh on the draft as it is; the one left is dropped unsaved.
        BrochureIntermediateData::setShared(copyOf(walking));
        app.resettingBrochure = true;
        const ui::ConsoleDriver::Result tapped = console.execute("tap " + name);
        app.resettingBrochure = false;
        if (!tapped.ok) {
            world_.fail("el juez no pudo abrir " + name + " de " + world_.kindName(kind) + ": " + tapped.output);
            break;
        }
        readSection(name);
    }
    home.reset();
    judged.reset();
    window.reset();
    dispatch::runUntilIdle();
    return shows;
}

// ---- The verdict ----

std::vector<std::string> Judge::outboxRows() const
{
    std::vector<std::string> names;
    for (const auto& [name, waiting] : outbox_) {
        if (waiting.device == world_.device())
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> Judge::keptNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, waiting] : kept_) {
        if (waiting.device == world_.device())
            names.push_back(name);
    }
    return names;
}

Judge::Waiting Judge::leaving(BrochureType kind, const Snapshot& at) const
{
    const Outcome& outcome = world_.outcome();
    return Waiting {kind, at.kinds.at(kind), outcome.left, world_.edition(), featuredMaybeChosen_.contains(kind), outcome.leftOn,
        switchesSeen(at)};
}

void Judge::leftTheEditor(BrochureType kind, const Seen& seen)
{
    lastLeft_[kind] = seen.identity;
    firstValues_.left(kind, seen.shows);
}

std::optional<std::string> Judge::receivedCheck(std::size_t from, bool placed, BrochureType kind, const Seen& held) const
{
    const std::vector<std::string> orders = world_.placedOrdersSince(from);
    if (!placed) {
        if (!orders.empty())
            return "el servidor recibió " + std::to_string(orders.size()) + " pedido(s) en un paso que no realizó ninguno";
        return std::nullopt;
    }
    if (orders.size() != 1)
        return "el servidor recibió " + std::to_string(orders.size()) + " pedidos de un envío realizado";
    auto decoded = makeJSONDecoder().decode<SaveBrochuresOrder>(orders.front());
    if (!decoded)
        return "el servidor recibió un pedido que no se lee: " + decoded.error().describe();
    SaveBrochuresOrder& order = decoded.value();
    order.kindNote = held.kindNote;
    if (order.save != RequestType::sendToPrint || order.menu.orderType != kind)
        return "el servidor recibió un pedido de otra clase (" + std::to_string(rawValue(order.menu.orderType)) + ") o que no era para imprimir";
    if (orderDigestOf(order) != held.order)
        return "el servidor recibió otro pedido que el de la clase " + world_.kindName(kind) + " tal como la muestran sus pantallas:"
            + difference(held.held, heldForm(order));
    // Each value the server got is the one its control printed: a count sent as its neighbour in
    // the list, or a retired value sent while its control shows another, is not what the user saw.
    if (auto printed = sentAsPrinted(world_.catalogue(), held.shows, order))
        return world_.kindName(kind) + ": " + *printed;
    return std::nullopt;
}

std::optional<std::string> Judge::sendJudged(const Step& step, const Snapshot& before)
{
    const Outcome& outcome = world_.outcome();
    const auto alerts = [&outcome] {
        std::string text;
        for (const std::string& said : outcome.alerts)
            text += "\n      alerta: " + said;
        return text;
    };
    const BrochureType open = outcome.from;
    const bool fromTheOutbox = step.kind == StepKind::placeRow;
    const BrochureType kind = fromTheOutbox ? outbox_.at(step.row).kind : open;
    const Seen& sent = fromTheOutbox ? outbox_.at(step.row).seen : before.kinds.at(kind);
    const bool shownAtAPlacing = placedShows_[{world_.device(), kind}].contains(withoutOffers(sent.identity));
    const std::string what = fromTheOutbox ? "la fila " + quoted(step.row) + " de " + world_.kindName(kind) : world_.kindName(kind);
    if (outcome.asked && !shownAtAPlacing)
        return what + " pregunta si se envía de nuevo, aunque muestra algo distinto de lo que mostraba cada vez que se realizó"
            + alerts();
    if (outcome.placed && shownAtAPlacing)
        return what + " se realiza otra vez sin preguntar, aunque muestra lo mismo que cuando se realizó" + alerts();
    if (outcome.incomplete && shownAtAPlacing)
        return what + " muestra lo mismo que cuando se realizó, pero ya no pasa la validación" + alerts();
    if (!outcome.asked && !outcome.placed && !outcome.incomplete)
        return what + ": el envío no acabó realizado, preguntado ni incompleto" + alerts();
    if (outcome.incomplete && !fromTheOutbox) {
        if (auto why = brandsRefusedForAFeaturedDefault(kind))
            return what + *why + alerts();
    }
    if (auto received = receivedCheck(outcome.requestsBefore, outcome.placed, kind, sent))
        return *received + alerts();
    if (outcome.placed) {
        placedShows_[{world_.device(), kind}].insert(withoutOffers(sent.identity));
        lastPlaced_ = fromTheOutbox ? outbox_.at(step.row) : leaving(kind, before);
        if (fromTheOutbox) {
            // A placed order ends with every copy of it on the device as each holds it then: the
            // editor's menu of the kind the row was kept from, changed since or not, asks too.
            if (sent.key && before.kinds.at(kind).key == sent.key)
                placedShows_[{world_.device(), kind}].insert(withoutOffers(before.kinds.at(kind).identity));
            outbox_.erase(step.row);
        } else {
            leftTheEditor(kind, sent);
        }
    }
    return std::nullopt;
}

// The menu read back by the step, as a verdict names it.
std::string Judge::readBackNamed(const Step& step, const Waiting& source) const
{
    if (step.kind == StepKind::copyPlaced || step.kind == StepKind::sendAndCopy)
        return "la copia del último pedido realizado (" + world_.kindName(source.kind) + ")";
    if (step.kind == StepKind::keepAndOpenElsewhere)
        return "el borrador de la nube " + quoted(step.row) + " (" + world_.kindName(source.kind) + "), abierto en el otro dispositivo,";
    return "la carta guardada como " + quoted(step.row) + " (" + world_.kindName(source.kind) + "), abierta desde «Pedidos»,";
}

// A menu read back from «Pedidos» shows what the menu that left the editor shows now: what it
// showed when it was kept or placed, under the same catalogue; under another, what its draft shows
// under this one, as it would had it stayed in the editor. Its featured product is the user's where
// it was so when it left; every other kind starts afresh.
std::optional<std::string> Judge::openedJudged(const Step& step, const Waiting& source, const Snapshot& after)
{
    const Outcome& outcome = world_.outcome();
    const bool copy = step.kind == StepKind::copyPlaced || step.kind == StepKind::sendAndCopy;
    const std::string what = readBackNamed(step, source);
    if (!outcome.opened || *outcome.opened != source.kind)
        return what + " se abre como otra clase de carta";
    const Seen& opened = after.kinds.at(source.kind);
    const bool sameCatalogue = source.edition == world_.edition() || !source.draft;
    // The server keeps no new-product mark: a menu read back from it (a copy, a cloud draft) has none.
    std::shared_ptr<BrochureIntermediateData> unmarked;
    const bool fromTheServer = copy || step.kind == StepKind::keepAndOpenElsewhere;
    if (fromTheServer && source.draft) {
        const auto marked = [](const auto& formats) { return std::ranges::any_of(formats, [](const auto& each) { return each.second; }); };
        if (std::ranges::any_of(source.draft->newProducts, [&](const auto& brand) { return marked(brand.second); })) {
            unmarked = draftCopy(*source.draft);
            for (auto& [brand, formats] : unmarked->newProducts) {
                for (auto& [format, isNew] : formats)
                    isNew = false;
            }
        }
    }
    Seen now;
    if (!sameCatalogue || unmarked) {
        Elsewhere elsewhere(world_);
        now = seenAs(source.kind, unmarked ? *unmarked : *source.draft, nullptr);
    }
    const Seen& expected = sameCatalogue && !unmarked ? source.seen : now;
    const std::string when = !sameCatalogue ? "lo que la carta que salió del editor muestra con el catálogo de ahora"
        : copy                               ? "cuando se realizó"
                                             : "cuando se guardó";
    const std::string marks = unmarked ? " (sin las marcas de producto nuevo, que el servidor no guarda)" : "";
    if (opened.identity != expected.identity)
        return what + " muestra otra cosa que " + when + marks + ":" + difference(expected.identity, opened.identity);
    if (opened.order != expected.order)
        return what + " muestra lo mismo que " + when + marks + ", pero su pedido cambia:" + difference(expected.held, opened.held);
    featuredMaybeChosen_.clear();
    if (source.featuredChosen)
        featuredMaybeChosen_.insert(source.kind);
    return std::nullopt;
}

// A menu read back holds the user's switches as its kind showed them when it left the editor: what
// it brings of them, every other kind shows and sends. A switch its kind does not offer (a kind
// that prints, or goes online, whatever the switch says) it does not hold: there every other kind
// shows what the editor it was read into showed just before, never the kind's own.
std::optional<std::string> Judge::othersJudged(const Step& step, const Waiting& source,
    const std::map<BrochureType, SwitchesSeen>& editorHeld, const Snapshot& after) const
{
    const SwitchesSeen& offered = source.switches.at(source.kind);
    for (BrochureType kind : world_.kinds()) {
        if (kind == source.kind)
            continue;
        const SwitchesSeen is = switchesSeen(after.kinds.at(kind));
        const SwitchesSeen& left = source.switches.at(kind);
        const SwitchesSeen& held = editorHeld.at(kind);
        std::string changed;
        for (int index = 0; index < switchCount; ++index) {
            // The QR material is the online menu's: offered with its switch.
            const bool itsOwn = !offered[index == 2 ? 1 : index].shown.empty();
            const SwitchSeen& was = itsOwn ? left[index] : held[index];
            if (is[index] == was)
                continue;
            changed += std::string("\n    ") + switchPlaces[index].name
                + (itsOwn ? ", que la carta leída lleva como al salir del editor:"
                          : ", que la clase de la carta leída no ofrece: no como el editor la tenía justo antes de leerla:")
                + difference(was.shown + was.sent, is[index].shown + is[index].sent);
        }
        if (!changed.empty())
            return readBackNamed(step, source) + " cambia lo que " + world_.kindName(kind) + " muestra y envía de los interruptores del "
                + "usuario:" + changed;
    }
    return std::nullopt;
}

std::optional<std::string> Judge::firstJudge(const Step& step, const Snapshot& before, const Snapshot& after)
{
    const Outcome& outcome = world_.outcome();
    const BrochureType open = world_.openKind();
    if (step.kind == StepKind::send || step.kind == StepKind::sendAndCopy || (step.kind == StepKind::placeRow && outcome.rowFound)) {
        if (auto why = sendJudged(step, before))
            return why;
    } else if (auto received = receivedCheck(outcome.requestsBefore, false, open, {})) {
        return received;
    }
    // A row gone (placed with the editor's own send) waits no more.
    if (step.kind == StepKind::placeRow && !outcome.rowFound)
        outbox_.erase(step.row);
    const BrochureType from = outcome.from;
    if (step.kind == StepKind::keepOffline && outcome.kept) {
        outbox_[*outcome.kept] = leaving(from, before);
        leftTheEditor(from, before.kinds.at(from));
    }
    const bool keeps = step.kind == StepKind::keepAs || step.kind == StepKind::keepAndReopen || step.kind == StepKind::keepAndOpenElsewhere;
    if (keeps && outcome.kept) {
        kept_[*outcome.kept] = leaving(from, before);
        leftTheEditor(from, before.kinds.at(from));
    }

    const bool readsBack = step.kind == StepKind::reopen || step.kind == StepKind::copyPlaced
        || ((step.kind == StepKind::keepAndReopen || step.kind == StepKind::keepAndOpenElsewhere || step.kind == StepKind::sendAndCopy)
            && outcome.opened);
    if (readsBack) {
        const bool copy = step.kind == StepKind::copyPlaced || step.kind == StepKind::sendAndCopy;
        const Waiting& source = copy ? *lastPlaced_ : kept_.at(step.row);
        if (auto why = openedJudged(step, source, after))
            return why;
        // The editor read into: this device's as the step found it; the other device's as the walk
        // left it there, or a new one's where the walk was never there.
        const bool elsewhere = step.kind == StepKind::keepAndOpenElsewhere;
        const auto leftThere = leftOnDevice_.find(world_.device());
        const std::map<BrochureType, SwitchesSeen> editorHeld = !elsewhere ? switchesSeen(before)
            : leftThere != leftOnDevice_.end()                              ? leftThere->second
                                                                            : freshSwitches_;
        if (elsewhere)
            leftOnDevice_[outcome.leftOn] = switchesSeen(before);
        if (auto why = othersJudged(step, source, editorHeld, after))
            return why;
        firstValues_.replaced(open, after.kinds.at(open).shows);
        lastLeft_.clear();
        lastLeft_[open] = after.kinds.at(open).identity;
        return std::nullopt;
    }

    const bool fromRetired = edition_ == Edition::retiredValues || edition_ == Edition::retiredChoices;
    if (step.kind == StepKind::catalogueRetires || (step.kind == StepKind::catalogueUpdate && fromRetired)) {
        // A value the catalogue retires, or brings back, changes what goes only where it changes what
        // shows: a kind that shows as before goes as before.
        for (BrochureType kind : world_.kinds()) {
            const Seen& was = before.kinds.at(kind);
            const Seen& is = after.kinds.at(kind);
            if (was.order != is.order && was.identity == is.identity)
                return "el pedido de " + world_.kindName(kind) + " cambia con el catálogo, pero sus pantallas muestran lo mismo:"
                    + difference(was.held, is.held);
            firstValues_.catalogueChanged(kind, is.shows);
        }
        return std::nullopt;
    }

    if (step.kind == StepKind::catalogueUpdate) {
        // What a kind went with when it last left the editor is its own: a catalogue update leaves
        // it as it was. Elsewhere the first values move with the catalogue.
        for (BrochureType kind : world_.kinds()) {
            const Seen& was = before.kinds.at(kind);
            const Seen& is = after.kinds.at(kind);
            const auto left = lastLeft_.find(kind);
            if (left == lastLeft_.end() || left->second != was.identity)
                continue;
            if (was.identity != is.identity)
                return world_.kindName(kind) + " muestra lo mismo que cuando salió del editor, pero otra cosa tras actualizar el catálogo:"
                    + difference(was.identity, is.identity);
            if (was.order != is.order)
                return world_.kindName(kind) + " muestra lo mismo que cuando salió del editor, pero su pedido cambia al actualizar el catálogo:"
                    + difference(was.held, is.held);
        }
        return std::nullopt;
    }

    const bool changed = !changesNoControl(step);
    for (BrochureType kind : world_.kinds()) {
        const Seen& was = before.kinds.at(kind);
        const Seen& is = after.kinds.at(kind);
        const bool showsOther = was.shows != is.shows;
        const bool holdsOther = was.order != is.order;
        if (!changed && (showsOther || holdsOther)) {
 
            const std::string none = "ningún control cambia";
            if (showsOther)
                return none + ", pero " + world_.kindName(kind) + " muestra otra cosa:" + difference(was.shows, is.shows);
            return none + " ni lo que muestra " + world_.kindName(kind) + ", pero su pedido cambia:" + difference(was.held, is.held);
        }
        if (changed && was.identity != is.identity && !holdsOther)
            return world_.kindName(kind) + " muestra otra cosa, pero su pedido es el mismo:" + difference(was.identity, is.identity);
        if (changed && holdsOther && !showsOther)
            return "el pedido de " + world_.kindName(kind) + " cambia, pero sus pantallas muestran lo mismo:" + difference(was.held, is.held);
    }
    if (changed && before.kinds.at(open).shows == after.kinds.at(open).shows)
        return "el control cambiado en " + world_.kindName(open) + " se ve como antes al volver a su sección";
    return std::nullopt;
}

std::optional<std::string> Judge::secondJudge(const Step& step, const Snapshot& before, const Snapshot& after) const
{
    if (onlyLooks(step) && before.choices != after.choices)
        return "un paso que solo mira cambia lo que la copia automática guarda como elegido:" + difference(before.choices, after.choices);
    // A change writes the field of the control it changed, of the kind it changed it in, and no other.
    if (step.kind == StepKind::change && !step.control.empty()) {
        const std::set<std::string> allowed = fieldsSetBy(step.control);
        for (BrochureType kind : world_.kinds()) {
            for (const std::string& field : changedFields(before.records, after.records, kind)) {
                if (kind != world_.openKind() || !allowed.contains(field))
                    return "cambiar " + step.control + " cambia " + field + " en lo que la copia automática guarda como elegido por "
                        + world_.kindName(kind) + ":" + difference(before.choices, after.choices);
            }
        }
    }
    if (step.kind == StepKind::browse) {
        for (BrochureType kind : world_.kinds()) {
            const std::string& was = before.kinds.at(kind).sent;
            const std::string& is = after.kinds.at(kind).sent;
            if (was != is)
                return "un control llevado a otro valor y devuelto al que mostraba cambia lo que enviaría " + world_.kindName(kind) + ":"
                    + difference(was, is);
        }
    }
    return std::nullopt;
}

std::optional<std::string> Judge::brandsRefusedForAFeaturedDefault(BrochureType kind) const
{
    if (featuredMaybeChosen_.contains(kind))
        return std::nullopt;
    const std::string refusal = "El número de marcas seleccionadas es superior a ";
    for (const std::string& said : world_.outcome().alerts) {
        const std::size_t at = said.find(refusal);
        if (at == std::string::npos)
            continue;
        const long long most = std::atoll(said.c_str() + at + refusal.size());
        const auto& types = world_.catalogue().brochures->types;
        const auto type = std::find_if(types.begin(), types.end(), [kind](const Brochures::Type& each) { return each.id == kind; });
        if (type == types.end())
            return std::nullopt;
        long long brands = 0;
        const BrochureIntermediateData& draft = *BrochureIntermediateData::shared();
        for (const Product& product : world_.catalogue().products) {
            const auto chosen = draft.selectedBrands.find(product.id);
            if (product.applicationFather == type->applicationFather && chosen != draft.selectedBrands.end() && !chosen->second.empty())
                ++brands;
        }
        if (brands <= most)
            return " rechaza el envío por tener más de " + std::to_string(most) + " marcas, aunque sus " + std::to_string(brands)
                + " marcas elegidas caben: un producto destacado que nadie eligió ocupa el sitio de una";
    }
    return std::nullopt;
}

std::optional<std::string> Judge::verdict(const Step& step, const Snapshot& before, const Snapshot& after)
{
    if (world_.problem())
        return world_.problem();
    if (step.kind == StepKind::change && step.control.starts_with("productsHighlightableCarousel"))
        featuredMaybeChosen_.insert(world_.openKind());
    // What the user set is theirs, whatever the judges say of the step.
    firstValues_.stepTaken(step, world_.openKind(), before.kinds.at(world_.openKind()).shows);
    if (auto why = firstJudge(step, before, after))
        return why;
    edition_ = world_.edition();
    if (auto why = secondJudge(step, before, after))
        return why;
    for (BrochureType kind : world_.kinds()) {
        if (auto why = firstValues_.check(world_, kind, after.kinds.at(kind).shows))
            return why;
    }
    return std::nullopt;
}

}
