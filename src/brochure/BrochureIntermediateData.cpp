/*
 * Holds the draft of a brochure order while it is edited: the formats chosen per product with
 * their prices, net prices, volumes and new marks, and the choices made for each brochure kind.
 * Free functions look things up in the shared catalogue and answer null, false or an empty
 * optional when it is absent, and the catalogue-checked setters ask them before changing a value.
 * Five tables keyed by product move together: selecting a format fills them, deselecting it clears
 * them, and the per-format setters only overwrite entries that exist. Prices are held once per
 * price type and shared by the kinds. One shared draft sits in a mutex-guarded slot, and net
 * prices are read from a Documents file at construction.
 */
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
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/json/JsonCoding.h"

namespace brochure_draft_detail {

// The result points into the shared application information, as do the pointers the lookups below
// derive from it. Use them at once and do not keep them beyond a replacement of that information.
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

// Answers from a per-thread index, so no lock is needed for the index itself. Where two products
// share an id, the first in the list is the one found.
const Product* findProduct(std::int64_t productId)
{
    const auto* information = catalogue();
    if (!information)
        return nullptr;
    const auto& products = information->products;
    // The brand table asks once per format tile: an index of the first product of each id,
    // made again whenever the list is another one or has another length, and checked on use.
    thread_local struct {
        // Only compared with the current list's address, never read through, so it may outlast the
        // list it came from.
        const Product* data = nullptr;
        std::size_t size = 0;
        std::unordered_map<std::int64_t, std::size_t> first;
    } index;
    if (index.data != products.data() || index.size != products.size()) {
        index.first.clear();
        // try_emplace keeps the position stored first, so a later product with the same id does
        // not replace it.
        for (std::size_t position = 0; position < products.size(); ++position)
            index.first.try_emplace(products[position].id, position);
        index.data = products.data();
        index.size = products.size();
    }
    auto found = index.first.find(productId);
    // The id is compared again because a list changed in place can keep its address and length. If
    // id 7 was indexed at position 2 and another product now stands there, the comparison fails
    // and the scan below decides.
    if (found != index.first.end() && products[found->second].id == productId)
        return &products[found->second];
    // Only a list changed in place gets here; the scan gives the answer.
    const auto* scanned = findById(products, productId);
    // Forgetting the address makes the next call on a non-empty list build the index again. An id
    // the catalogue lacks also ends here, with a null result.
    index.data = nullptr;
    return scanned;
}

const Product::ProductFormat* findFormat(const Product& product, std::int64_t formatId)
{
    return findById(product.productList, formatId);
}

// Format ids are looked up within their product, so a format counts as catalogued only together
// with the right product id. Mind the order of the arguments: format first, product second.
const Product::ProductFormat* findCatalogued(std::int64_t formatId, std::int64_t productId)
{
    const auto* product = findProduct(productId);
    return product ? findFormat(*product, formatId) : nullptr;
}

// Empty when no section is open or when the open one is not a brochure.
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

// A product the catalogue no longer has counts as part of the family, so its entries are not
// dropped for want of information. A known product needs a type with the same applicationFather,
// and a null type therefore excludes it.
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
    // Accepts the null that findDrinkCategory gives for an unknown category, so the two calls can
    // be chained without a check between them.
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


// A quantity of 0 means no count: a missing line and a line with 0 both give an empty result,
// while 50 gives 50.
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
        // There is no early exit, so with several lines of other price types the last one is
        // returned.
        if (line.priceIdentifier != PriceType::main)
            second = line;
    }
    return second;
}

bool contains(const std::vector<std::int64_t>& values, std::int64_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Without a catalogue no type is listed, so a caller that requires a listed type then refuses it.
bool listsPriceType(PriceType type)
{
    const auto* part = brochures();
    if (!part)
        return false;
    return std::any_of(part->prices.begin(), part->prices.end(),
        [&](const Brochures::Price& price) { return price.id == type; });
}

}

using namespace brochure_draft_detail;

namespace {

using NetPricesFile = std::map<std::string, std::map<std::string, double>>;

// Allocated on first use and never deleted, so that a thread that asks for the draft while the
// process ends still finds a live mutex.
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

// Accepts a text only if the whole of it is one decimal number within 64 bits. "12" gives 12,
// while "12a", " 12", "+12", an empty text and a number too large give an empty result.
std::optional<std::int64_t> decimalIdentifier(const std::string& text)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc {} || stop != end)
        return std::nullopt;
    return value;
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

// Looks without inserting, which operator[] would do. The accessors below call it before they use
// at() or operator[], so at() cannot throw and operator[] cannot add an entry.
template <class Table>
bool hasFormat(const Table& table, std::int64_t productId, std::int64_t formatId)
{
    auto product = table.find(productId);
    return product != table.end() && product->second.contains(formatId);
}

// The counterpart of eraseFormat for the selection, whose formats are a vector: it removes each
// occurrence of the id and then the product if nothing is left.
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
    // The lock covers the slot, not the fields of the draft handed out. The constructor runs while
    // it is held, and the mutex is not recursive, so nothing called from there may ask for
    // shared() again.
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<BrochureIntermediateData>();
    return slot;
}

void BrochureIntermediateData::followNumbersOf(DraftCloudLinks& links)
{
    links.listenToNumbers("brochure editor", [](const DraftCloudLinks::NumberChange& change) {
        // The draft is fetched at each change and not at registration, so a draft put in later by
        // setShared is the one tested. The local pointer keeps it alive until the identifier is
        // written.
        const std::shared_ptr<BrochureIntermediateData> draft = shared();
        if (DraftCloudLinks::takes(change, DraftKind::brochure, draft->heldDraftName, draft->orderIdentifier))
            draft->orderIdentifier = change.to;
    });
}

void BrochureIntermediateData::setShared(std::shared_ptr<BrochureIntermediateData> draft)
{
    // A null draft is ignored, which keeps the slot from being emptied; callers of shared() can
    // rely on a non-null result.
    if (!draft)
        return;
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(draft);
}

BrochureIntermediateData::BrochureIntermediateData()
{
    // Without a readable file netPrices keeps its initial value. Prices loaded here may belong to
    // formats that are not selected; setFormatSelected picks them up later.
    if (auto stored = loadNetPrices())
        netPrices = std::move(*stored);
}

// JSON object keys are text, so both ids are turned back into numbers: {"12": {"3": 4.5}} becomes
// prices[12][3] = 4.5. It is all or nothing, as one key that is not a number discards the whole
// file and no partial table is returned.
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

// Writes the ids as decimal text, the form loadNetPrices reads back. The table is written as a
// whole, not merged with what the file held before.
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

// Returns true only if a file was really removed. An empty folder path gives false without a
// message; the other failures are logged first.
bool deleteDocumentsFile(std::string_view fileName)
{
    const auto folder = foundation::documentsDirectory();
    if (folder.empty())
        return false;
    const auto path = folder / fileName;
    std::error_code error;
    // The name is checked before the removal is tried, so a name that is no single path component
    // is refused and leaves the disk untouched. The path built above then serves only the message.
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
    // A missing autosave is not treated as an error here, whereas deleteDocumentsFile would log
    // it; hence the look at the file first.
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
    // Both languages are checked before the kind's choices are touched, so a refused secondary
    // language does not leave a new main one behind.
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
    // A kind without choices shares this one empty object, so that reading does not add an entry
    // to kindChoices, as operator[] would.
    static const KindChoices none;
    const auto found = kindChoices.find(kind);
    return found == kindChoices.end() ? none : found->second;
}

void BrochureIntermediateData::chooseStyle(BrochureType kind, StyleSide side, std::int64_t style)
{
    KindChoices& choices = kindChoices[kind];
    // The online style is independent of the logos. A different style on the other side discards
    // them, while choosing the same style again keeps them.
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
    // Changes one part and leaves the others, and the type, as they are; chooseQrMaterial replaces
    // the whole. An empty value clears the part.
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
    // Three answers: empty if the catalogue does not list the format, otherwise whether it is the
    // selected one. A caller must not read empty as false.
    const auto* part = brochures();
    if (!part || !findById(part->blackboardFormats, identifier))
        return std::nullopt;
    return selectedFormatIdentifier == identifier;
}

// --- A kind's family and what it shows ------------------------------------------------------------

BrochureIntermediateData::CurrentTypeSelection BrochureIntermediateData::selectionOfType(BrochureType kind) const
{
    // Copies the entries of this kind's family out of tables that hold the products of all
    // families. If the catalogue lacks the kind, type is null and only products unknown to the
    // catalogue pass.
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

void BrochureIntermediateData::chooseFeatured(BrochureType kind, std::optional<FeaturedFormat> featured)
{
    KindChoices& own = kindChoices[kind];
    own.featured = featured;
    // Set even when featured is empty, so that a user's decision to feature nothing can be told
    // apart from a choice not made by the user.
    own.featuredBy = FeaturedBy::user;
}

bool BrochureIntermediateData::isFeaturedAs(BrochureType kind, std::int64_t formatId, std::int64_t productId) const
{
    // FeaturedFormat takes the product first, the reverse of this method's parameters. Both are
    // plain integers, so the compiler would not notice a swap.
    return featuredAs(kind) == FeaturedFormat {productId, formatId};
}

MenuSwitches BrochureIntermediateData::usersSwitches() const
{
    // Fills only the three switches that are common to the kinds; switchesAs adds the two that
    // depend on one kind.
    MenuSwitches switches;
    switches.paper = includePaperBrochure;
    switches.online = includeDigitalBrochure;
    switches.printedQr = printDigitalBrochure;
    return switches;
}

void BrochureIntermediateData::setUsersSwitches(const MenuSwitches& switches)
{
    // Each switch has a Tmp twin, and both are set together so that they agree afterwards.
    includePaperBrochure = includePaperBrochureTmp = switches.paper;
    includeDigitalBrochure = includeDigitalBrochureTmp = switches.online;
    printDigitalBrochure = printDigitalBrochureTmp = switches.printedQr;
}

MenuSwitches BrochureIntermediateData::switchesAs(BrochureType kind) const
{
    MenuSwitches switches = usersSwitches();
    // These two are not stored as switches but derived from the kind's choices at each call, so
    // they cannot fall out of step with them.
    switches.withoutPrices = choicesOf(kind).withoutPrices;
    switches.secondPrice = selectedSecondPriceType(kind).has_value();
    return switches;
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
    // Starts from the validated choices, not the raw ones in kindChoices, and then fills in only
    // what the kind shows. A field left empty therefore need not mean that nothing was chosen.
    const KindChoices valid = validChoicesOf(kind);
    KindShown shown;
    shown.shows = kindShows(kind, catalogueType(kind), switchesAs(kind));
    shown.sent = sentDocument(NetworkManager::OrderRequestType::sendToPrint, kind);
    // The second count travels with the first: without a first count no numbers are given, even if
    // a second one is stored.
    if (shown.shows.counts && valid.count)
        shown.numberOfBrochures = NumberOfBrochures {*valid.count, valid.secondCount};
    if (shown.shows.secondPrice)
        shown.secondPriceType = valid.secondPriceType;
    shown.qrType = shown.shows.woodenStands ? valid.qr.type : 0;
    return shown;
}

std::optional<BrochureIntermediateData::LanguageIdentifiers> BrochureIntermediateData::KindShown::languages() const
{
    // In the document a language id of 0 stands for no language, so it is turned into an empty
    // result here.
    if (sent.menu.language1Id == 0)
        return std::nullopt;
    return LanguageIdentifiers {sent.menu.language1Id, sent.menu.language2Id};
}

std::optional<BrochureIntermediateData::LogoIdentifiers> BrochureIntermediateData::KindShown::logos() const
{
    const auto& list = sent.menu.selectedLogoIdentifiersList;
    // Logos come as a set of three. A missing list or one of another length gives no logos, which
    // also keeps the indexes below within bounds.
    if (!list || list->size() != 3)
        return std::nullopt;
    // The three ids come first and then the three positions, in the same order, so entry 0
    // supplies the first and the fourth value.
    return LogoIdentifiers {(*list)[0].id, (*list)[1].id, (*list)[2].id, (*list)[0].position, (*list)[1].position,
        (*list)[2].position};
}

// --- Second price type and per-format values -----------------------------------------------------

bool BrochureIntermediateData::hasSecondPriceType(PriceType type) const
{
    // Looks through the choices of all kinds, because a price column is shared: it must exist
    // while at least one kind uses its type.
    return std::any_of(kindChoices.begin(), kindChoices.end(),
        [&](const auto& entry) { return entry.second.secondPriceType == type; });
}

// The main type and the kind's own second type are never another kind's, even if another kind has
// chosen the same one.
bool BrochureIntermediateData::isAnotherKindsPrice(PriceType type, std::optional<PriceType> own) const
{
    return type != PriceType::main && type != own && hasSecondPriceType(type);
}

std::vector<Brochures::Price> BrochureIntermediateData::secondPriceTypesOffered() const
{
    const auto* part = brochures();
    std::vector<Brochures::Price> offered;
    if (part) {
        // Keeps the catalogue's order and leaves out the main type, which
        // setSelectedSecondPriceType would refuse. Without a catalogue the list is empty.
        std::copy_if(part->prices.begin(), part->prices.end(), std::back_inserter(offered),
            [](const Brochures::Price& price) { return price.id != PriceType::main; });
    }
    return offered;
}

bool BrochureIntermediateData::setSelectedSecondPriceType(BrochureType kind, std::optional<PriceType> type)
{
    auto& choice = kindChoices[kind].secondPriceType;
    // A copy, because choice refers to the stored value that is overwritten further down, and the
    // cleanup still needs the former type.
    const auto old = choice;
    // The main type is no second one: its prices would be the main prices, its count the day count.
    if (type && (*type == PriceType::main || !listsPriceType(*type)))
        return false;
    if (old == type)
        return true;
    // Prices are filled in only if no kind has this type yet. Otherwise the column already exists
    // and may hold edited prices, which a refill would reset to the catalogue's.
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
            // The result is dereferenced without a check because the loop above has found each of
            // these formats. A format without a catalogue price starts at 0.
            for (auto& [formatId, prices] : formats)
                prices[*type] = findCatalogued(formatId, productId)->price.value_or(0);
        }
    }
    // Must come before the cleanup, or this kind would still count as a user of the old type. If
    // two kinds use type X and one moves to Y, X's prices stay; when the second leaves X too, they
    // are erased.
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
    // NaN and infinity are refused.
    if (!std::isfinite(value) || !findCatalogued(formatId, productId))
        return false;
    // The main type is accepted without being listed in the catalogue; another type must be
    // listed.
    if (type != PriceType::main && !listsPriceType(type))
        return false;
    auto product = brandPrices.find(productId);
    if (product == brandPrices.end())
        return false;
    auto format = product->second.find(formatId);
    if (format == product->second.end())
        return false;
    // Only an existing price is overwritten. A type that is listed but has no column for this
    // format is refused, so no price appears outside selection and setSelectedSecondPriceType.
    auto entry = format->second.find(type);
    if (entry == format->second.end())
        return false;
    entry->second = value;
    return true;
}

std::optional<double> BrochureIntermediateData::price(PriceType type, std::int64_t formatId,
    std::int64_t productId) const
{
    // The format must be both catalogued and held in the draft, so a price kept for a product gone
    // from the catalogue is not reported.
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

// An empty volume is a valid value that clears the entry's volume without removing the entry.
// False means that the format is unknown or has no entry.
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
    // The entry may itself be empty, so an empty result means either no volume set or no such
    // format.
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
    // Empty for a format outside the catalogue, whereas isSelected looks only at the draft and
    // answers false or true.
    if (!findCatalogued(formatId, productId))
        return std::nullopt;
    return isSelected(formatId, productId);
}

// Returns true only if the selection changed: an unknown format, selecting twice and deselecting
// what is not selected all give false.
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
        // try_emplace keeps a net price already there, such as one loaded from the file: a stored
        // 4.5 stays 4.5, and only a missing one starts at 0. Prices, volume and new mark are set
        // afresh instead.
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
    // The conditions above have confirmed an entry in all five tables, so the removals cannot stop
    // halfway. The net price goes as well, so selecting the format again starts it at 0.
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
    // A kind missing from the catalogue or without parameters falls back to the caller's default.
    if (!type || !type->parameters)
        return defaultValue;
    const auto& parameters = *type->parameters;
    // The layout as the kind shows it, chosen or not yet.
    const bool listLimits = parameters.withMenuFormat && validChoicesOf(type->id).formatVisualize != 1;
    // Picks one of four limits. With withMenuFormat set, a layout of 2 and minimum false,
    // maxBrandListSelection applies; with a layout of 1 it is maxBrandSelection.
    const auto& limit = listLimits ? (minimum ? parameters.minBrandListSelection : parameters.maxBrandListSelection)
                                   : (minimum ? parameters.minBrandSelection : parameters.maxBrandSelection);
    // The default also stands in for a limit the catalogue leaves empty. There is no fallback from
    // a list limit to the plain one.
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
