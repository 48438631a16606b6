#include "brochure/BrochureIntermediateData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "app/AppSingleton.h"
#include "orders/store/DraftCloudLinks.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "models/BrochureRules.h"
#include "models/Validations.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/json/JsonCoding.h"

namespace brochure_draft_detail {

const ApplicationInformation* catalogue()
{
    const auto& information = AppSingleton::shared().applicationInformation;
    return information ? &*information : nullptr;
}

const Brochures* brochures()
{
    const auto* information = catalogue();
    return information && information->brochures ? &*information->brochures : nullptr;
}

const Product* findProduct(std::int64_t productId)
{
    const auto* information = catalogue();
    if (!information)
        return nullptr;
    const auto& products = information->products;
    // The brand table asks once per format tile: an index of the first product of each id,
    // made again whenever the list is another one or has another length, and checked on use.
    thread_local struct {
        const Product* data = nullptr;
        std::size_t size = 0;
        std::unordered_map<std::int64_t, std::size_t> first;
    } index;
    if (index.data != products.data() || index.size != products.size()) {
        index.first.clear();
        for (std::size_t position = 0; position < products.size(); ++position)
            index.first.try_emplace(products[position].id, position);
        index.data = products.data();
        index.size = products.size();
    }
    auto found = index.first.find(productId);
    if (found != index.first.end() && products[found->second].id == productId)
        return &products[found->second];
    // Only a list changed in place gets here; the scan gives the answer.
    const auto* scanned = findById(products, productId);
    index.data = nullptr;
    return scanned;
}

const Product::ProductFormat* findFormat(const Product& product, std::int64_t formatId)
{
    return findById(product.productList, formatId);
}

const Product::ProductFormat* findCatalogued(std::int64_t formatId, std::int64_t productId)
{
    const auto* product = findProduct(productId);
    return product ? findFormat(*product, formatId) : nullptr;
}

std::optional<BrochureType> currentKind()
{
    const auto& section = AppSingleton::shared().actualSection;
    if (!section)
        return std::nullopt;
    const auto* brochure = section->as<SectionIdentifier::Brochure>();
    if (!brochure)
        return std::nullopt;
    return brochure->type;
}

const Brochures::Type* currentType()
{
    const auto kind = currentKind();
    return kind ? catalogueType(*kind) : nullptr;
}

const Brochures::Type* catalogueType(BrochureType kind)
{
    const auto* part = brochures();
    if (!part)
        return nullptr;
    auto found = std::find_if(part->types.begin(), part->types.end(),
        [&](const Brochures::Type& type) { return type.id == kind; });
    return found == part->types.end() ? nullptr : &*found;
}

bool belongsToCurrentFamily(std::int64_t productId, const Brochures::Type* type)
{
    const auto* product = findProduct(productId);
    if (!product)
        return true;
    return type && product->applicationFather == type->applicationFather;
}

const Brochures::Drink* findDrinkCategory(std::int64_t categoryId)
{
    const auto* part = brochures();
    return part ? findById(part->drinks, categoryId) : nullptr;
}

const Brochures::Drink::Product* findDrinkProduct(const Brochures::Drink* category, std::int64_t productId)
{
    return category ? findById(category->products, productId) : nullptr;
}

bool isCatalogueDrinkProduct(std::int64_t productId)
{
    const auto* part = brochures();
    if (!part)
        return false;
    return std::any_of(part->drinks.begin(), part->drinks.end(),
        [&](const Brochures::Drink& category) { return findById(category.products, productId) != nullptr; });
}


std::optional<std::int64_t> countOfLine(const std::optional<SaveBrochuresOrder::OrderLine>& line)
{
    return line && line->quantity != 0 ? std::optional(line->quantity) : std::nullopt;
}

std::optional<std::int64_t> dayCountOf(const SaveBrochuresOrder& order)
{
    for (const SaveBrochuresOrder::OrderLine& line : order.orderLines) {
        if (line.priceIdentifier == PriceType::main)
            return countOfLine(line);
    }
    return std::nullopt;
}

std::optional<SaveBrochuresOrder::OrderLine> secondLineOf(const SaveBrochuresOrder& order)
{
    std::optional<SaveBrochuresOrder::OrderLine> second;
    for (const SaveBrochuresOrder::OrderLine& line : order.orderLines) {
        if (line.priceIdentifier != PriceType::main)
            second = line;
    }
    return second;
}

}

using namespace brochure_draft_detail;

namespace {

using NetPricesFile = std::map<std::string, std::map<std::string, double>>;

std::mutex& sharedMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Never destroyed: a background queue may still hold the draft while the process ends.
std::shared_ptr<BrochureIntermediateData>& sharedSlot()
{
    static auto* slot = new std::shared_ptr<BrochureIntermediateData>;
    return *slot;
}

std::optional<std::int64_t> decimalIdentifier(const std::string& text)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc {} || stop != end)
        return std::nullopt;
    return value;
}

template <class List>
bool lists(const List* records, std::optional<std::int64_t> id)
{
    return records && id && findById(*records, *id) != nullptr;
}

bool contains(const std::vector<std::int64_t>& list, std::int64_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isOffered(PriceType type)
{
    const auto* part = brochures();
    if (!part)
        return false;
    return std::any_of(part->prices.begin(), part->prices.end(),
        [&](const Brochures::Price& price) { return price.id == type; });
}

// Removes one format of one product from a product → format table; drops the product when it
// has no format left.
template <class Table>
void eraseFormat(Table& table, std::int64_t productId, std::int64_t formatId)
{
    auto product = table.find(productId);
    if (product == table.end())
        return;
    product->second.erase(formatId);
    if (product->second.empty())
        table.erase(product);
}

template <class Table>
bool hasFormat(const Table& table, std::int64_t productId, std::int64_t formatId)
{
    auto product = table.find(productId);
    return product != table.end() && product->second.contains(formatId);
}

void removeFromList(BrochureIntermediateData::BrandFormats& table, std::int64_t productId, std::int64_t formatId)
{
    auto product = table.find(productId);
    if (product == table.end())
        return;
    std::erase(product->second, formatId);
    if (product->second.empty())
        table.erase(product);
}

}

// --- Shared instance, net prices file, Documents files --------------------------------------------

std::shared_ptr<BrochureIntermediateData> BrochureIntermediateData::shared()
{
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<BrochureIntermediateData>();
    return slot;
}

void BrochureIntermediateData::followNumbersOf(DraftCloudLinks& links)
{
    links.listenToNumbers("brochure editor", [](const DraftCloudLinks::NumberChange& change) {
        const std::shared_ptr<BrochureIntermediateData> draft = shared();
        if (DraftCloudLinks::takes(change, DraftKind::brochure, draft->heldDraftName, draft->orderIdentifier))
            draft->orderIdentifier = change.to;
    });
}

void BrochureIntermediateData::setShared(std::shared_ptr<BrochureIntermediateData> draft)
{
    if (!draft)
        return;
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(draft);
}

BrochureIntermediateData::BrochureIntermediateData()
{
    if (auto stored = loadNetPrices())
        netPrices = std::move(*stored);
}

std::optional<BrochureIntermediateData::NetPrices> loadNetPrices()
{
    auto file = loadDocumentsJSON<NetPricesFile>(netPricesFileName);
    if (!file)
        return std::nullopt;
    BrochureIntermediateData::NetPrices prices;
    for (const auto& [productKey, formats] : *file) {
        auto productId = decimalIdentifier(productKey);
        if (!productId)
            return std::nullopt;
        auto& productPrices = prices[*productId];
        for (const auto& [formatKey, value] : formats) {
            auto formatId = decimalIdentifier(formatKey);
            if (!formatId)
                return std::nullopt;
            productPrices[*formatId] = value;
        }
    }
    return prices;
}

foundation::WriteResult saveNetPrices(const BrochureIntermediateData::NetPrices& netPrices)
{
    NetPricesFile file;
    for (const auto& [productId, formats] : netPrices) {
        auto& productPrices = file[std::to_string(productId)];
        for (const auto& [formatId, value] : formats)
            productPrices[std::to_string(formatId)] = value;
    }
    return writeToDocuments(netPricesFileName, file);
}

bool deleteDocumentsFile(std::string_view fileName)
{
    const auto folder = foundation::documentsDirectory();
    if (folder.empty())
        return false;
    const auto path = folder / fileName;
    std::error_code error;
    if (!foundation::isSafePathComponent(fileName))
        error = std::make_error_code(std::errc::invalid_argument);
    else if (!std::filesystem::remove(path, error) && !error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!error)
        return true;
    std::clog << "Error occurred when deleting file \"file://" << path.string() << "\": \"" << foundation::describeFileError(error)
              << "\"." << std::endl;
    return false;
}

void deleteAutosave()
{
    const auto folder = foundation::documentsDirectory();
    if (folder.empty())
        return;
    std::error_code error;
    // A file that cannot even be looked at is tried, so that why it cannot be removed is said.
    if (std::filesystem::symlink_status(folder / temporalBrochureFileName, error).type() == std::filesystem::file_type::not_found)
        return;
    deleteDocumentsFile(temporalBrochureFileName);
}

// --- Catalogue-checked selections ----------------------------------------------------------------

bool BrochureIntermediateData::setSelectedLanguages(BrochureType kind, std::int64_t main, std::optional<std::int64_t> secondary)
{
    const auto* part = brochures();
    if (!part || !findById(part->languages, main))
        return false;
    if (secondary && !findById(part->languages, *secondary))
        return false;
    kindChoices[kind].languages = LanguageIdentifiers {main, secondary};
    return true;
}

const BrochureIntermediateData::KindChoices& BrochureIntermediateData::choicesOf(BrochureType kind) const
{
    static const KindChoices none;
    const auto found = kindChoices.find(kind);
    return found == kindChoices.end() ? none : found->second;
}

void BrochureIntermediateData::chooseStyle(BrochureType kind, StyleSide side, std::int64_t style)
{
    KindChoices& choices = kindChoices[kind];
    if (side == StyleSide::online) {
        choices.styleDigital = style;
    } else if (choices.style != style) {
        choices.style = style;
        choices.logos.reset();
    }
}

void BrochureIntermediateData::chooseOrderSheet(BrochureType kind, std::optional<std::int64_t> sheet)
{
    kindChoices[kind].orderSheet = sheet;
}

void BrochureIntermediateData::chooseLayout(BrochureType kind, std::int64_t layout)
{
    kindChoices[kind].formatVisualize = layout;
}

void BrochureIntermediateData::chooseWineLayout(BrochureType kind, std::int64_t layout)
{
    kindChoices[kind].wineFormatVisualize = layout;
}

void BrochureIntermediateData::chooseWithoutPrices(BrochureType kind, bool withoutPrices)
{
    kindChoices[kind].withoutPrices = withoutPrices;
}

void BrochureIntermediateData::chooseQrMaterial(BrochureType kind, const QrMaterial& material)
{
    kindChoices[kind].qr = material;
}

void BrochureIntermediateData::chooseQr(BrochureType kind, QrPart part, std::optional<std::int64_t> value)
{
    QrMaterial& qr = kindChoices[kind].qr;
    switch (part) {
    case QrPart::brand:
        qr.brand = value;
        return;
    case QrPart::table:
        qr.table = value;
        return;
    case QrPart::door:
        qr.door = value;
        return;
    case QrPart::stand:
        qr.stand = value;
        return;
    }
}

namespace {

// The printed style of `kind` while the catalogue lists it.
std::optional<std::int64_t> listedStyle(const BrochureIntermediateData::KindChoices& own)
{
    const auto* part = brochures();
    return lists(part ? &part->styles : nullptr, own.style) ? own.style : std::nullopt;
}

// The logos the listed printed style accepts; null when there is no such style or it shows none.
const std::vector<std::int64_t>* acceptedLogos(std::optional<std::int64_t> styleId)
{
    const auto* part = brochures();
    if (!part || !styleId)
        return nullptr;
    const auto* style = findById(part->styles, *styleId);
    if (!style || style->logotypeIdentifiers.empty())
        return nullptr;
    return &style->logotypeIdentifiers;
}

bool acceptsAll(const std::vector<std::int64_t>* accepted, std::int64_t first, std::int64_t second, std::int64_t third)
{
    return accepted && contains(*accepted, first) && contains(*accepted, second) && contains(*accepted, third);
}

}

bool BrochureIntermediateData::setSelectedLogos(BrochureType kind, std::int64_t first, std::int64_t second,
    std::int64_t third, std::int64_t firstPosition, std::int64_t secondPosition, std::int64_t thirdPosition)
{
    if (!acceptsAll(acceptedLogos(listedStyle(choicesOf(kind))), first, second, third))
        return false;
    kindChoices[kind].logos = LogoIdentifiers {first, second, third, firstPosition, secondPosition, thirdPosition};
    return true;
}

std::optional<BrochureIntermediateData::LogoIdentifiers> BrochureIntermediateData::validSelectedLogoIdentifiers(
    BrochureType kind) const
{
    const KindChoices& own = choicesOf(kind);
    const auto& logos = own.logos;
    if (!logos)
        return std::nullopt;
    if (!acceptsAll(acceptedLogos(listedStyle(own)), logos->firstIdentifier, logos->secondIdentifier, logos->thirdIdentifier))
        return std::nullopt;
    return logos;
}

bool BrochureIntermediateData::setSelectedBlackboardFormat(std::int64_t identifier)
{
    const auto* part = brochures();
    if (!part || !findById(part->blackboardFormats, identifier))
        return false;
    selectedFormatIdentifier = identifier;
    return true;
}

std::optional<bool> BrochureIntermediateData::isSelectedBlackboardFormat(std::int64_t identifier) const
{
    const auto* part = brochures();
    if (!part || !findById(part->blackboardFormats, identifier))
        return std::nullopt;
    return selectedFormatIdentifier == identifier;
}

// --- A kind's family and what it shows ------------------------------------------------------------

BrochureIntermediateData::CurrentTypeSelection BrochureIntermediateData::selectionOfType(BrochureType kind) const
{
    const auto* type = catalogueType(kind);
    CurrentTypeSelection selection;
    for (const auto& [productId, formats] : selectedBrands) {
        if (belongsToCurrentFamily(productId, type))
            selection.selectedBrands.emplace(productId, formats);
    }
    for (const auto& [productId, formats] : brandPrices) {
        if (belongsToCurrentFamily(productId, type))
            selection.brandPrices.emplace(productId, formats);
    }
    return selection;
}

std::optional<BrochureIntermediateData::FeaturedFormat> BrochureIntermediateData::featuredAs(BrochureType kind) const
{
    const Brochures::Type* type = catalogueType(kind);
    if (!type || !type->parameters || !type->parameters->isHighlightable)
        return std::nullopt;
    const KindChoices own = choicesOf(kind);
    // A format shows as featured while it is chosen, of the kind's family, and the catalogue lets it
    // be featured: a format it no longer does goes as none.
    const auto shows = [&](const std::optional<FeaturedFormat>& featured) {
        const Product::ProductFormat* format = featured ? findCatalogued(featured->format, featured->product) : nullptr;
        return format && format->isHighlightable && isSelected(featured->format, featured->product)
            && belongsToCurrentFamily(featured->product, type);
    };
    if (own.featuredBy == FeaturedBy::user)
        return shows(own.featured) ? own.featured : std::nullopt;
    // A featured product takes a place the chosen brands may leave free for none.
    if (!featuredPlaceAs(kind).leavesPlace())
        return std::nullopt;
    if (own.featuredBy == FeaturedBy::kept)
        return shows(own.featured) ? own.featured : std::nullopt;
    // The price screen's rows in its order: brands by position, highest first, each in catalogue
    // order; the first of the highest rank.
    std::optional<FeaturedFormat> best;
    std::int64_t bestRank = 0;
    for (const Product& product : selectedProducts()) {
        if (product.applicationFather != type->applicationFather)
            continue;
        for (const Product::ProductFormat& format : product.productList) {
            if (!isSelected(format.id, product.id) || !format.isHighlightable || format.positionHighlightable == 0)
                continue;
            if (!best || format.positionHighlightable > bestRank) {
                best = FeaturedFormat {product.id, format.id};
                bestRank = format.positionHighlightable;
            }
        }
    }
    return best;
}

void BrochureIntermediateData::chooseFeatured(BrochureType kind, std::optional<FeaturedFormat> featured)
{
    KindChoices& own = kindChoices[kind];
    own.featured = featured;
    own.featuredBy = FeaturedBy::user;
}

BrochureIntermediateData::FeaturedPlace BrochureIntermediateData::featuredPlaceAs(BrochureType kind) const
{
    const Brochures::Type* type = catalogueType(kind);
    const ApplicationInformation* information = catalogue();
    FeaturedPlace place;
    place.brands = static_cast<std::int64_t>(selectionOfType(kind).selectedBrands.size());
    // Without a limit of its own the kind takes every brand of the catalogue.
    const auto everyBrand = information ? static_cast<std::int64_t>(information->products.size()) : 0;
    const std::int64_t most = brandSelectionLimit(false, everyBrand, type);
    // The validation counts a featured brand once more: it takes one place at least.
    const std::int64_t taken = type && type->parameters ? std::max<std::int64_t>(1, type->parameters->highLightedNumber) : 1;
    place.free = most - taken;
    return place;
}

bool BrochureIntermediateData::isFeaturedAs(BrochureType kind, std::int64_t formatId, std::int64_t productId) const
{
    return featuredAs(kind) == FeaturedFormat {productId, formatId};
}

std::optional<BrochureIntermediateData::LanguageIdentifiers> BrochureIntermediateData::languagesAs(BrochureType kind) const
{
    const auto* part = brochures();
    const auto own = choicesOf(kind).languages;
    if (!part)
        return std::nullopt;
    const std::vector<Brochures::Language> offered = languagesOfKind(part->languages, kind);
    // Without a choice of its own the kind shows the first language its form lists, and no second.
    if (!own) {
        if (offered.empty())
            return std::nullopt;
        return LanguageIdentifiers {offered.front().id, std::nullopt};
    }
    // A pair the kind no longer offers is refused whole (choiceRules); the second language of a kind
    // that shows none is not the kind's to offer, though the catalogue must still list it.
    const auto listed = [&](std::int64_t language) { return findById(part->languages, language) != nullptr; };
    const auto offers = [&](std::int64_t language) { return listed(language) && (offered.empty() || findById(offered, language)); };
    const bool secondShown = kindShows(kind, catalogueType(kind), MenuSwitches {}).secondLanguage;
    const std::optional<std::int64_t> second = own->secondary;
    if (!offers(own->main) || (second && !(secondShown ? offers(*second) : listed(*second))))
        return std::nullopt;
    return LanguageIdentifiers {own->main, secondLanguageOf(own->main, second)};
}

std::optional<PriceType> BrochureIntermediateData::secondPriceTypeAs(BrochureType kind) const
{
    const auto* type = catalogueType(kind);
    return type && type->isSecondBrochuresPriceAllowed ? selectedSecondPriceType(kind) : std::nullopt;
}

MenuSwitches BrochureIntermediateData::switchesAs(BrochureType kind) const
{
    MenuSwitches switches;
    switches.paper = includePaperBrochure;
    switches.online = includeDigitalBrochure;
    switches.printedQr = printDigitalBrochure;
    switches.withoutPrices = choicesOf(kind).withoutPrices;
    switches.secondPrice = selectedSecondPriceType(kind).has_value();
    return switches;
}

std::vector<Brochures::Style> BrochureIntermediateData::stylesOfferedAs(BrochureType kind, bool online) const
{
    const auto* part = brochures();
    if (!part)
        return {};
    const Brochures::Type* type = catalogueType(kind);
    const std::optional<ApplicationFather> father = type ? std::optional(type->applicationFather) : std::nullopt;
    const std::int64_t styleKind = online ? onlineStyleKindNumber : rawValue(kind);
    // A chalkboard offers the styles of its chosen format only.
    const Brochures::BlackBoardFormat* format = kind == BrochureType::chalkboard && selectedFormatIdentifier
        ? findById(part->blackboardFormats, *selectedFormatIdentifier) : nullptr;
    std::vector<Brochures::Style> offered;
    for (const Brochures::Style& style : part->styles) {
        if (style.typeId != styleKind || (style.applicationFather && style.applicationFather != father))
            continue;
        if (format && style.blackboardFormatTypeId != format->typeId)
            continue;
        offered.push_back(style);
    }
    std::vector<std::int64_t> chosenBrands;
    for (const auto& [productId, formats] : selectedBrands)
        chosenBrands.push_back(productId);
    return sortedStyles(offered, chosenBrands);
}

std::vector<Brochures::BrandQr> BrochureIntermediateData::brandQrsOfferedAs(BrochureType kind) const
{
    const auto* part = brochures();
    const Brochures::Type* type = catalogueType(kind);
    if (!part || !type)
        return {};
    std::vector<Brochures::BrandQr> offered;
    std::copy_if(part->brandQrs.begin(), part->brandQrs.end(), std::back_inserter(offered),
        [&](const Brochures::BrandQr& qr) { return qr.applicationFather == type->applicationFather; });
    std::stable_sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    return offered;
}

namespace {

std::optional<std::int64_t> firstOf(const std::vector<std::int64_t>& values)
{
    return values.empty() ? std::nullopt : std::optional(values.front());
}

using StyleAttribute = SaveBrochuresOrder::Menu::MenuStyleAttribute;

// The value an attribute shows before the user gives one: an empty text, and a list's first value.
StyleAttribute firstValueOf(const Attribute& attribute, std::int64_t styleId)
{
    StyleAttribute value {attribute.id, styleId, std::string(), std::nullopt};
    if (const auto ordered = attribute.sortedValues(); !ordered.empty())
        value.valueListId = ordered.front().identifier;
    return value;
}

bool isAttributeOf(const StyleAttribute& value, std::int64_t attributeId, std::int64_t styleId)
{
    return value.attributeId == attributeId && value.menuStyleId == styleId;
}

}

std::optional<std::int64_t> BrochureIntermediateData::styleShownAs(BrochureType kind, bool online) const
{
    const auto* part = brochures();
    const std::optional<std::int64_t> chosen = online ? choicesOf(kind).styleDigital : choicesOf(kind).style;
    const std::vector<Brochures::Style> offered = stylesOfferedAs(kind, online);
    if (!chosen)
        return offered.empty() ? std::nullopt : std::optional(offered.front().id);
    if (findById(offered, *chosen))
        return chosen;
    // A style the catalogue no longer lists is none, for the validation to refuse.
    const Brochures::Style* style = part ? findById(part->styles, *chosen) : nullptr;
    if (!style)
        return std::nullopt;
    // A chalkboard offers the styles of the format the user chose: another format's gives way to
    // the first of this one's, as the section shows it.
    const Brochures::Type* type = catalogueType(kind);
    const bool ofTheKind = isStyleValid(*style, kind)
        && (!style->applicationFather || (type && style->applicationFather == type->applicationFather));
    if (!online && kind == BrochureType::chalkboard && ofTheKind)
        return offered.empty() ? chosen : std::optional(offered.front().id);
    // Any other stays the user's: the validation says whether it is the kind's.
    return chosen;
}

std::vector<StyleAttribute> BrochureIntermediateData::styleAttributesAs(BrochureType kind, std::int64_t styleId) const
{
    const auto* part = brochures();
    const Brochures::Style* style = part ? findById(part->styles, styleId) : nullptr;
    if (!style)
        return {};
    const auto& given = choicesOf(kind).styleAttributes;
    std::vector<StyleAttribute> values;
    for (const Attribute& attribute : style->attributesList) {
        const auto found = given ? std::find_if(given->begin(), given->end(),
                                       [&](const StyleAttribute& value) { return isAttributeOf(value, attribute.id, styleId); })
                                 : std::vector<StyleAttribute>::const_iterator {};
        values.push_back(given && found != given->end() ? *found : firstValueOf(attribute, styleId));
    }
    return values;
}

void BrochureIntermediateData::setStyleAttribute(BrochureType kind, const StyleAttribute& attribute)
{
    auto& given = kindChoices[kind].styleAttributes;
    if (!given)
        given.emplace();
    const auto found = std::find_if(given->begin(), given->end(),
        [&](const StyleAttribute& value) { return isAttributeOf(value, attribute.attributeId, attribute.menuStyleId); });
    if (found == given->end())
        given->push_back(attribute);
    else
        *found = attribute;
}

namespace {

using Unoffered = BrochureIntermediateData::Unoffered;
using Choices = BrochureIntermediateData::KindChoices;

std::optional<std::int64_t> secondCountOf(const SaveBrochuresOrder& order)
{
    return countOfLine(secondLineOf(order));
}

template <class List>
std::optional<std::vector<std::int64_t>> idsOf(const List& records)
{
    std::vector<std::int64_t> ids;
    for (const auto& record : records)
        ids.push_back(record.id);
    return ids;
}

// A list of numbers, or any number where the catalogue gives none (the number is typed).
std::optional<std::vector<std::int64_t>> numbersOf(const std::vector<std::int64_t>& numbers)
{
    return numbers.empty() ? std::nullopt : std::optional(numbers);
}

const Validations& validations()
{
    static const Validations none;
    const ApplicationInformation* information = catalogue();
    return information ? information->validations : none;
}

// What a choice of one identifier shows by its rule: the value given while the kind offers it (any
// value where it takes any), else the first the kind offers or none.
std::optional<std::int64_t> shownBy(const BrochureIntermediateData::ChoiceRule& rule, std::optional<std::int64_t> given,
    const std::optional<std::vector<std::int64_t>>& offered)
{
    if (!offered || (given && contains(*offered, *given)))
        return given;
    return (given ? rule.unoffered : rule.notGiven) == Unoffered::first ? firstOf(*offered) : std::nullopt;
}

}

std::optional<std::vector<std::int64_t>> BrochureIntermediateData::countsOffered(BrochureType kind) const
{
    const Brochures::Type* type = catalogueType(kind);
    return numbersOf(type && type->parameters ? type->parameters->rangeOrderQuantity : std::vector<std::int64_t> {});
}

std::optional<std::vector<std::int64_t>> BrochureIntermediateData::orderSheetsOffered(BrochureType) const
{
    const auto* part = brochures();
    return part ? idsOf(part->orderSheets) : std::vector<std::int64_t> {};
}

std::optional<std::vector<std::int64_t>> BrochureIntermediateData::layoutsOffered(BrochureType) const
{
    const auto* part = brochures();
    return part ? idsOf(part->menuFormatVisualize) : std::vector<std::int64_t> {};
}

std::optional<std::vector<std::int64_t>> BrochureIntermediateData::wineLayoutsOffered(BrochureType) const
{
    const auto* part = brochures();
    return part ? idsOf(part->menuWineFormatVisualize) : std::vector<std::int64_t> {};
}

std::optional<std::vector<std::int64_t>> BrochureIntermediateData::brandQrIdsOffered(BrochureType kind) const
{
    return idsOf(brandQrsOfferedAs(kind));
}

std::optional<std::vector<std::int64_t>> BrochureIntermediateData::tableVinylsOffered(BrochureType) const
{
    return numbersOf(validations().lstMenuQrTableQuantity);
}

std::optional<std::vector<std::int64_t>> BrochureIntermediateData::doorVinylsOffered(BrochureType) const
{
    return numbersOf(validations().lstMenuQrDoorQuantity);
}

std::optional<std::vector<std::int64_t>> BrochureIntermediateData::standsOffered(BrochureType) const
{
    return numbersOf(validations().lstMenuQrTacoQuantity);
}

const std::vector<BrochureIntermediateData::ChoiceRule>& BrochureIntermediateData::choiceRules()
{
    using Self = BrochureIntermediateData;
    using Id = std::optional<std::int64_t>;
    using Document = SaveBrochuresOrder;
    static const std::vector<ChoiceRule> rules {
        {"languages", "the languages the catalogue offers the kind, every one where it names none for it",
            Unoffered::refused, Unoffered::first},
        {"printed style", "the printed styles of the kind («Estilo»), a chalkboard's those of its format; one of "
            "another kind stays, for the validation to name", Unoffered::refused, Unoffered::first,
            [](Choices& own) -> Id& { return own.style; }, [](const Document& order) { return order.menu.style; }},
        {"cover brands", "the logos of the printed style shown, in each of the three places",
            Unoffered::refused, Unoffered::first},
        {"number of menus", "the kind's list of numbers, any number where it has none; counted while languages show",
            Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.count; }, dayCountOf,
            &Self::countsOffered},
        {"number of menus at the second price", "as the number of menus, once the kind has a second price",
            Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.secondCount; }, secondCountOf,
            &Self::countsOffered},
        {"online style", "the online styles of the kind («Estilo online»)", Unoffered::refused, Unoffered::first,
            [](Choices& own) -> Id& { return own.styleDigital; }, [](const Document& order) { return order.menu.styleDigital; }},
        {"order sheet", "the catalogue's order sheets", Unoffered::none, Unoffered::none,
            [](Choices& own) -> Id& { return own.orderSheet; },
            [](const Document& order) { return order.menu.orderSheetIdentifier; }, &Self::orderSheetsOffered},
        {"layout", "the catalogue's menu layouts", Unoffered::first, Unoffered::first,
            [](Choices& own) -> Id& { return own.formatVisualize; },
            [](const Document& order) { return order.menu.formatVisualizeId; }, &Self::layoutsOffered},
        {"wine layout", "the catalogue's wine menu layouts", Unoffered::first, Unoffered::first,
            [](Choices& own) -> Id& { return own.wineFormatVisualize; },
            [](const Document& order) { return order.menu.wineFormatVisualizeId; }, &Self::wineLayoutsOffered},
        {"QR brand", "the QR brands of the kind's family", Unoffered::first, Unoffered::first,
            [](Choices& own) -> Id& { return own.qr.brand; }, [](const Document& order) { return order.menu.brandQrId; },
            &Self::brandQrIdsOffered},
        {"table vinyls", "the catalogue's numbers of table vinyls, any number where it lists none",
            Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.qr.table; },
            [](const Document& order) { return order.menu.brandQrTableQuantity; }, &Self::tableVinylsOffered},
        {"door vinyls", "the catalogue's numbers of door vinyls, any number where it lists none",
            Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.qr.door; },
            [](const Document& order) { return order.menu.brandQrCircleQuantity; }, &Self::doorVinylsOffered},
        {"wooden stands", "the catalogue's numbers of wooden stands, any number where it lists none",
            Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.qr.stand; },
            [](const Document& order) { return order.menu.brandQrTacoQuantity; }, &Self::standsOffered},
        {"second price type", "the catalogue's price types but the main one", Unoffered::none, Unoffered::none},
        {"featured product", "the chosen formats of the kind's family the catalogue lets be featured, ranked, while "
            "the chosen brands leave a place for one; the user's own takes its place whatever they leave",
            Unoffered::none, Unoffered::first},
    };
    return rules;
}

BrochureIntermediateData::KindChoices BrochureIntermediateData::validChoicesOf(BrochureType kind) const
{
    KindChoices own = choicesOf(kind);
    const auto* part = brochures();
    const Brochures::Type* type = catalogueType(kind);
    const Brochures::Type::Parameters parameters = type ? type->parameters.value_or(Brochures::Type::Parameters {})
                                                        : Brochures::Type::Parameters {};
    KindChoices valid;
    valid.languages = languagesAs(kind);
    valid.secondPriceType = selectedSecondPriceType(kind);
    valid.style = styleShownAs(kind, false);
    // The cover brands of the style chosen are the user's; those of a style shown first, or not
    // chosen yet, the style's first logo in each of the three places, as its pickers show them.
    const Brochures::Style* style = part && valid.style ? findById(part->styles, *valid.style) : nullptr;
    if (own.logos && valid.style == own.style) {
        valid.logos = validSelectedLogoIdentifiers(kind);
    } else if (style) {
        const std::vector<Brochures::Logo> logos = styleLogos(*style, part->logos);
        if (!logos.empty())
            valid.logos = LogoIdentifiers {logos.front().id, logos.front().id, logos.front().id, 1, 2, 3};
    }
    valid.withoutPrices = own.withoutPrices;
    valid.styleDigital = styleShownAs(kind, true);
    // The attributes of the styles shown, in each style's order, with the values the user gave or
    // their first values; then what was given to other styles, which the narrowing leaves out.
    std::vector<StyleAttribute> attributes;
    const auto add = [&](const StyleAttribute& value) {
        if (std::none_of(attributes.begin(), attributes.end(),
                [&](const StyleAttribute& each) { return isAttributeOf(each, value.attributeId, value.menuStyleId); }))
            attributes.push_back(value);
    };
    for (const std::optional<std::int64_t> shownStyle : {valid.style, valid.styleDigital}) {
        if (shownStyle) {
            for (const StyleAttribute& value : styleAttributesAs(kind, *shownStyle))
                add(value);
        }
    }
    for (const StyleAttribute& value : own.styleAttributes.value_or(std::vector<StyleAttribute> {}))
        add(value);
    valid.styleAttributes = own.styleAttributes;
    if (!attributes.empty())
        valid.styleAttributes = std::move(attributes);
    valid.qr = own.qr;
    valid.qr.type = parameters.withTaco ? own.qr.type : 0;
    // The choices of one identifier that their rule alone shows.
    for (const ChoiceRule& rule : choiceRules()) {
        if (rule.of && rule.offers)
            rule.of(valid) = shownBy(rule, rule.of(own), (this->*rule.offers)(kind));
    }
    // The numbers of menus count while languages show; at the second price, once the kind has one.
    if (!valid.languages) {
        valid.count.reset();
        valid.secondCount.reset();
    } else if (!secondPriceTypeAs(kind)) {
        valid.secondCount = own.secondCount;
    }
    // Of the material not chosen, none: no wooden stands beside vinyls, no vinyls beside stands.
    if (valid.qr.type == 0) {
        valid.qr.stand = own.qr.stand.value_or(0);
    } else {
        valid.qr.table = own.qr.table.value_or(0);
        valid.qr.door = own.qr.door.value_or(0);
    }
    valid.featuredBy = own.featuredBy;
    return valid;
}

void BrochureIntermediateData::keepFirstValuesOf(BrochureType kind)
{
    KindChoices shown = validChoicesOf(kind);
    KindChoices& own = kindChoices[kind];
    // The featured product shown by default stays a default, none too: kept, it gives way where the
    // brands leave no place and comes back when its format is chosen again.
    if (own.featuredBy != FeaturedBy::user) {
        const std::optional<FeaturedFormat> featured = featuredAs(kind);
        // Where the brands leave no place, the one kept before stays for when they leave one.
        if (featured || featuredPlaceAs(kind).leavesPlace())
            own.featured = featured;
        own.featuredBy = FeaturedBy::kept;
    }
    // A value shown is the kind's own; one refused (choiceRules) shows none and stays as it is.
    const auto keep = [](auto& choice, const auto& shownValue) {
        if (shownValue)
            choice = shownValue;
    };
    keep(own.languages, shown.languages);
    keep(own.logos, shown.logos);
    keep(own.styleAttributes, shown.styleAttributes);
    for (const ChoiceRule& rule : choiceRules()) {
        if (rule.of)
            keep(rule.of(own), rule.of(shown));
    }
    own.qr.type = shown.qr.type;
}

BrochureIntermediateData::KindChoices BrochureIntermediateData::keptChoicesOf(BrochureType kind) const
{
    KindChoices kept = validChoicesOf(kind);
    KindChoices own = choicesOf(kind);
    const auto holds = [](auto& keptValue, const auto& ownValue) {
        if (!keptValue && ownValue)
            keptValue = ownValue;
    };
    holds(kept.languages, own.languages);
    for (const ChoiceRule& rule : choiceRules()) {
        if (rule.of)
            holds(rule.of(kept), rule.of(own));
    }
    // The cover brands of the printed style it holds.
    if (own.style && kept.style == own.style)
        holds(kept.logos, own.logos);
    return kept;
}

void BrochureIntermediateData::chooseCount(BrochureType kind, std::optional<std::int64_t> count)
{
    kindChoices[kind].count = count;
}

void BrochureIntermediateData::chooseSecondCount(BrochureType kind, std::optional<std::int64_t> count)
{
    kindChoices[kind].secondCount = count;
}

BrochureIntermediateData::KindShown BrochureIntermediateData::shownAs(BrochureType kind) const
{
    const KindChoices valid = validChoicesOf(kind);
    KindShown shown;
    shown.shows = kindShows(kind, catalogueType(kind), switchesAs(kind));
    shown.sent = sentDocument(NetworkManager::OrderRequestType::sendToPrint, kind);
    if (shown.shows.counts && valid.count)
        shown.numberOfBrochures = NumberOfBrochures {*valid.count, valid.secondCount};
    if (shown.shows.secondPrice)
        shown.secondPriceType = valid.secondPriceType;
    shown.qrType = shown.shows.woodenStands ? valid.qr.type : 0;
    return shown;
}

std::optional<BrochureIntermediateData::LanguageIdentifiers> BrochureIntermediateData::KindShown::languages() const
{
    if (sent.menu.language1Id == 0)
        return std::nullopt;
    return LanguageIdentifiers {sent.menu.language1Id, sent.menu.language2Id};
}

std::optional<BrochureIntermediateData::LogoIdentifiers> BrochureIntermediateData::KindShown::logos() const
{
    const auto& list = sent.menu.selectedLogoIdentifiersList;
    if (!list || list->size() != 3)
        return std::nullopt;
    return LogoIdentifiers {(*list)[0].id, (*list)[1].id, (*list)[2].id, (*list)[0].position, (*list)[1].position,
        (*list)[2].position};
}

// --- Second price type and per-format values -----------------------------------------------------

std::optional<PriceType> BrochureIntermediateData::selectedSecondPriceType(BrochureType kind) const
{
    const auto type = choicesOf(kind).secondPriceType;
    if (!type || *type == PriceType::main || !isOffered(*type))
        return std::nullopt;
    return type;
}

bool BrochureIntermediateData::hasSecondPriceType(PriceType type) const
{
    return std::any_of(kindChoices.begin(), kindChoices.end(),
        [&](const auto& entry) { return entry.second.secondPriceType == type; });
}

bool BrochureIntermediateData::isAnotherKindsPrice(PriceType type, std::optional<PriceType> own) const
{
    return type != PriceType::main && type != own && hasSecondPriceType(type);
}

std::vector<Brochures::Price> BrochureIntermediateData::secondPriceTypesOffered() const
{
    const auto* part = brochures();
    std::vector<Brochures::Price> offered;
    if (part) {
        std::copy_if(part->prices.begin(), part->prices.end(), std::back_inserter(offered),
            [](const Brochures::Price& price) { return price.id != PriceType::main; });
    }
    return offered;
}

bool BrochureIntermediateData::setSelectedSecondPriceType(BrochureType kind, std::optional<PriceType> type)
{
    auto& choice = kindChoices[kind].secondPriceType;
    const auto old = choice;
    // The main type is no second one: its prices would be the main prices, its count the day count.
    if (type && (*type == PriceType::main || !isOffered(*type)))
        return false;
    if (old == type)
        return true;
    if (type && !hasSecondPriceType(*type)) {
        // Every format must be priceable from the catalogue before any price changes, so that a
        // refusal never leaves a type priced for some formats only.
        for (const auto& [productId, formats] : brandPrices) {
            for (const auto& [formatId, prices] : formats) {
                if (!findCatalogued(formatId, productId))
                    return false;
            }
        }
        for (auto& [productId, formats] : brandPrices) {
            for (auto& [formatId, prices] : formats)
                prices[*type] = findCatalogued(formatId, productId)->price.value_or(0);
        }
    }
    choice = type;
    // The prices at the type before go once no kind has it.
    if (old && *old != PriceType::main && !hasSecondPriceType(*old)) {
        for (auto& [productId, formats] : brandPrices) {
            for (auto& [formatId, prices] : formats)
                prices.erase(*old);
        }
    }
    return true;
}

bool BrochureIntermediateData::setPrice(PriceType type, std::int64_t formatId, std::int64_t productId, double value)
{
    if (!std::isfinite(value) || !findCatalogued(formatId, productId))
        return false;
    if (type != PriceType::main && !isOffered(type))
        return false;
    auto product = brandPrices.find(productId);
    if (product == brandPrices.end())
        return false;
    auto format = product->second.find(formatId);
    if (format == product->second.end())
        return false;
    auto entry = format->second.find(type);
    if (entry == format->second.end())
        return false;
    entry->second = value;
    return true;
}

std::optional<double> BrochureIntermediateData::price(PriceType type, std::int64_t formatId,
    std::int64_t productId) const
{
    if (!findCatalogued(formatId, productId) || !hasFormat(brandPrices, productId, formatId))
        return std::nullopt;
    const auto& prices = brandPrices.at(productId).at(formatId);
    auto entry = prices.find(type);
    if (entry == prices.end())
        return std::nullopt;
    return entry->second;
}

bool BrochureIntermediateData::setNetPrice(std::int64_t formatId, std::int64_t productId, double value)
{
    if (!std::isfinite(value) || !findCatalogued(formatId, productId) || !hasFormat(netPrices, productId, formatId))
        return false;
    netPrices[productId][formatId] = value;
    return true;
}

std::optional<double> BrochureIntermediateData::netPrice(std::int64_t formatId, std::int64_t productId) const
{
    if (!findCatalogued(formatId, productId) || !hasFormat(netPrices, productId, formatId))
        return std::nullopt;
    return netPrices.at(productId).at(formatId);
}

bool BrochureIntermediateData::setVolume(std::optional<std::int64_t> volume, std::int64_t formatId,
    std::int64_t productId)
{
    if (!findCatalogued(formatId, productId) || !hasFormat(brandVolumes, productId, formatId))
        return false;
    brandVolumes[productId][formatId] = volume;
    return true;
}

std::optional<std::int64_t> BrochureIntermediateData::volume(std::int64_t formatId, std::int64_t productId) const
{
    if (!findCatalogued(formatId, productId) || !hasFormat(brandVolumes, productId, formatId))
        return std::nullopt;
    return brandVolumes.at(productId).at(formatId);
}

bool BrochureIntermediateData::setNew(bool isNew, std::int64_t formatId, std::int64_t productId)
{
    if (!findCatalogued(formatId, productId) || !hasFormat(newProducts, productId, formatId))
        return false;
    newProducts[productId][formatId] = isNew;
    return true;
}

std::optional<bool> BrochureIntermediateData::isNew(std::int64_t formatId, std::int64_t productId) const
{
    if (!findCatalogued(formatId, productId) || !hasFormat(newProducts, productId, formatId))
        return std::nullopt;
    return newProducts.at(productId).at(formatId);
}

// --- Format selection, featured format, brand limits ---------------------------------------------

bool BrochureIntermediateData::isSelected(std::int64_t formatId, std::int64_t productId) const
{
    auto product = selectedBrands.find(productId);
    return product != selectedBrands.end() && contains(product->second, formatId);
}

std::optional<bool> BrochureIntermediateData::isFormatSelected(std::int64_t formatId, std::int64_t productId)
{
    if (!findCatalogued(formatId, productId))
        return std::nullopt;
    return isSelected(formatId, productId);
}

bool BrochureIntermediateData::setFormatSelected(bool selected, std::int64_t formatId, std::int64_t productId)
{
    const auto* format = findCatalogued(formatId, productId);
    if (!format)
        return false;

    if (selected) {
        if (isSelected(formatId, productId))
            return false;
        selectedBrands[productId].push_back(formatId);
        auto& prices = brandPrices[productId][formatId];
        // A price at every kind's second price type, so that each kind's column starts from the
        // catalogue's. The draft's own: while a stored order is loaded into a new draft, the shared
        // one is still the old draft.
        prices[PriceType::main] = format->price.value_or(0);
        for (const auto& [kind, choices] : kindChoices) {
            if (const auto second = selectedSecondPriceType(kind))
                prices[*second] = format->price.value_or(0);
        }
        netPrices[productId].try_emplace(formatId, 0.0);
        brandVolumes[productId][formatId] = std::nullopt;
        newProducts[productId][formatId] = false;
        return true;
    }

    // All or nothing: a format whose entries are incomplete stays as it is.
    if (!isSelected(formatId, productId) || !hasFormat(brandPrices, productId, formatId)
        || !hasFormat(brandVolumes, productId, formatId) || !hasFormat(netPrices, productId, formatId)
        || !hasFormat(newProducts, productId, formatId))
        return false;
    removeFromList(selectedBrands, productId, formatId);
    eraseFormat(brandVolumes, productId, formatId);
    eraseFormat(brandPrices, productId, formatId);
    eraseFormat(netPrices, productId, formatId);
    eraseFormat(newProducts, productId, formatId);
    return true;
}

std::int64_t BrochureIntermediateData::brandSelectionLimit(bool minimum, std::int64_t defaultValue,
    const Brochures::Type* type) const
{
    if (!type || !type->parameters)
        return defaultValue;
    const auto& parameters = *type->parameters;
    // The layout as the kind shows it, chosen or not yet.
    const bool listLimits = parameters.withMenuFormat && validChoicesOf(type->id).formatVisualize != 1;
    const auto& limit = listLimits ? (minimum ? parameters.minBrandListSelection : parameters.maxBrandListSelection)
                                   : (minimum ? parameters.minBrandSelection : parameters.maxBrandSelection);
    return limit.value_or(defaultValue);
}

std::int64_t BrochureIntermediateData::minimumBrandSelection(BrochureType kind, std::int64_t defaultValue) const
{
    return brandSelectionLimit(true, defaultValue, catalogueType(kind));
}

std::int64_t BrochureIntermediateData::maximumBrandSelection(BrochureType kind, std::int64_t defaultValue) const
{
    return brandSelectionLimit(false, defaultValue, catalogueType(kind));
}
