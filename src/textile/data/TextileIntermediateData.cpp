/*
 * Keeps one draft order per textile section and turns it into an order document and back.
 * Identifiers picked on screen pass through the select methods, which check them against the
 * current catalogue, then addToCart groups articles by brand, type, model and colour.
 * makeSaveRequest resolves each cart size back to a catalogue article, and load does the reverse.
 * The choice narrows in a fixed order (brand, then type and model, then colour), and a later step
 * is refused while an earlier one is absent. Which draft is shared depends on the open application
 * type, so that must be set before a draft is fetched or replaced.
 */
#include "textile/data/TextileIntermediateData.h"

#include <algorithm>
#include <limits>

#include "app/AppSingleton.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinks.h"
#include "platform/text/Text.h"

namespace {

using Item = Textile::Item;
using UniqueItem = TextileIntermediateData::UniqueItem;

// The catalogue's textile section, or none.
const Textile* catalogue()
{
    // The pointer returned reaches into the singleton's own data, so callers here use it within
    // one call and keep identifiers, not pointers, in the draft.
    const auto& information = AppSingleton::shared().applicationInformation;
    if (!information || !information->textile)
        return nullptr;
    return &*information->textile;
}

const std::vector<Item>& catalogueItems()
{
    // The result is a reference, so the empty list has to outlive the call; a local one would
    // dangle.
    static const std::vector<Item> none;
    const Textile* textile = catalogue();
    return textile ? textile->items : none;
}

// Leaves the size out: articles that differ in size alone share a key and so end up in one cart
// entry.
UniqueItem keyOf(const Item& item)
{
    return {item.brandIdentifier, item.typeIdentifier, item.genderIdentifier, item.colorIdentifier};
}

// The first match in catalogue order, or null. The pointer refers to an element of the catalogue's
// list and is good only as long as that list is unchanged.
template <class Matches>
const Item* firstItem(Matches matches)
{
    const auto& items = catalogueItems();
    const auto found = std::find_if(items.begin(), items.end(), matches);
    return found == items.end() ? nullptr : &*found;
}

bool hasItem(std::int64_t brand)
{
    return firstItem([&](const Item& item) { return item.brandIdentifier == brand; }) != nullptr;
}

// One single article must carry the whole combination. If brand 1 has type 2 in model 3 and type 4
// in model 5, then type 2 with model 5 is not offered, though both numbers occur under the brand.
bool hasItem(std::int64_t brand, std::int64_t format, std::int64_t gender)
{
    return firstItem([&](const Item& item) {
        return item.brandIdentifier == brand && item.typeIdentifier == format && item.genderIdentifier == gender;
    }) != nullptr;
}

bool hasItem(std::int64_t brand, std::int64_t format, std::int64_t gender, std::int64_t color)
{
    return firstItem([&](const Item& item) { return keyOf(item) == UniqueItem{brand, format, gender, color}; }) != nullptr;
}

// Key and size together pick the article an order line names; null when the combination exists but
// not in this size.
const Item* itemOf(const UniqueItem& key, std::int64_t size)
{
    return firstItem([&](const Item& item) { return keyOf(item) == key && item.sizeIdentifier == size; });
}

bool hasSize(std::int64_t size)
{
    const Textile* textile = catalogue();
    return textile && std::any_of(textile->sizes.begin(), textile->sizes.end(), [&](const Textile::Size& s) { return s.identifier == size; });
}

// The place of a size in the catalogue's order; sizes the catalogue does not list go last.
std::int64_t sizePosition(std::int64_t size)
{
    if (const Textile* textile = catalogue()) {
        for (const Textile::Size& entry : textile->sizes) {
            if (entry.identifier == size)
                return entry.position;
        }
    }
    // Unlisted sizes all tie at this value, so the stable sort in cartItems leaves them in the
    // order they were set.
    return std::numeric_limits<std::int64_t>::max();
}

// Units add up without wrapping: a total too large to count is as large as can be.
std::uint64_t totalUnits(const std::vector<TextileIntermediateData::CartEntry>& cart)
{
    // The test compares against the room left before adding, since the sum itself could wrap. With
    // room for 3 more and a quantity of 5, 5 > 3 and the maximum is returned, which keeps a huge
    // cart from looking smaller than the minimum order.
    std::uint64_t total = 0;
    for (const auto& entry : cart) {
        for (const auto& size : entry.sizes) {
            if (size.quantity > std::numeric_limits<std::uint64_t>::max() - total)
                return std::numeric_limits<std::uint64_t>::max();
            total += size.quantity;
        }
    }
    return total;
}

// The wine textiles keep a draft of their own: an order begun in one textile section is never
// shown, or sent, as the other's.
struct SharedDrafts {
    std::shared_ptr<TextileIntermediateData> textile;
    std::shared_ptr<TextileIntermediateData> wine;
};

SharedDrafts& sharedDrafts()
{
    static SharedDrafts drafts;
    return drafts;
}

// Returns the slot itself, so that callers can fill or replace it. An absent section, or one other
// than the wine textiles, leads to the textile slot.
std::shared_ptr<TextileIntermediateData>& slotOf(std::optional<ApplicationType> section)
{
    SharedDrafts& drafts = sharedDrafts();
    return section == ApplicationType::textilWine ? drafts.wine : drafts.textile;
}

std::shared_ptr<TextileIntermediateData>& sharedSlot()
{
    return slotOf(AppSingleton::shared().actualApplicationType);
}

}

std::shared_ptr<TextileIntermediateData> TextileIntermediateData::shared()
{
    // The slot is looked up on each call, so the same call gives another draft once the other
    // section is open. The caller shares ownership: a screen that holds on to the result keeps the
    // old draft after setShared has put in a new one.
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<TextileIntermediateData>();
    return slot;
}

void TextileIntermediateData::setShared(std::shared_ptr<TextileIntermediateData> draft)
{
    // A null draft is ignored, which leaves the current one in place.
    if (draft)
        sharedSlot() = std::move(draft);
}

std::vector<OrderDigest> TextileIntermediateData::copiesOf(const OrderKey& key)
{
    std::vector<OrderDigest> copies;
    for (const ApplicationType section : {ApplicationType::textil, ApplicationType::textilWine}) {
        const std::shared_ptr<TextileIntermediateData>& draft = slotOf(section);
        // The section is passed in rather than read from the singleton, so the draft of the
        // section that is not open is built as its own kind. Validation is on: a draft that could
        // not be sent to print yields nothing and is not counted as a copy. An unused slot stays
        // empty, because slotOf creates no draft.
        const std::optional<SaveTextileOrder> edited
            = draft ? draft->makeSaveRequest(NetworkManager::OrderRequestType::sendToPrint, true, section) : std::nullopt;
        if (edited && orderKeyOf(*edited) == key)
            copies.push_back(orderDigestOf(*edited));
    }
    return copies;
}

void TextileIntermediateData::followNumbersOf(DraftCloudLinks& links)
{
    // The listener captures no draft and reads the slots at each change, so drafts replaced after
    // this registration are still reached. Both sections are tried, since the change may concern
    // the one that is not open.
    links.listenToNumbers("textile editor", [](const DraftCloudLinks::NumberChange& change) {
        SharedDrafts& drafts = sharedDrafts();
        for (const std::shared_ptr<TextileIntermediateData>& draft : { drafts.textile, drafts.wine }) {
            if (draft && DraftCloudLinks::takes(change, DraftKind::textile, draft->heldDraftName, draft->orderIdentifier))
                draft->orderIdentifier = change.to;
        }
    });
}

void TextileIntermediateData::openForEditing(const SaveTextileOrder& document)
{
    AppSingleton& singleton = AppSingleton::shared();
    const ApplicationType type = document.orderInformation.applicationType;
    singleton.actualSection = SectionIdentifier::Textile{type};
    singleton.actualApplicationType = type;
    // The kind first: the draft replaced is that kind's.
    auto draft = std::make_shared<TextileIntermediateData>();
    draft->load(document);
    setShared(draft);
}

// --- Validation and the document ------------------------------------------------------------------

std::vector<std::string> TextileIntermediateData::validate() const
{
    // Absent and empty text count as the same gap.
    const auto empty = [](const std::optional<std::string>& text) { return !text || text->empty(); };
    std::vector<std::string> messages;
    if (!customer) {
        messages.emplace_back("El cliente no es válido");
    } else {
        if (empty(customer->pold))
            messages.emplace_back("Debe rellenar primero el código Norvato.");
        // Unlike the code, email and telephone, the name and contact name are refused only when
        // present and empty; an absent one raises no message.
        if (customer->name && customer->name->empty())
            messages.emplace_back("Debe rellenar primero el nombre del establecimiento.");
        if (customer->contactName && customer->contactName->empty())
            messages.emplace_back("Debe introducir un nombre de contacto.");
        if (empty(customer->email))
            messages.emplace_back("Debe introducir un email.");
        if (empty(customer->telephone))
            messages.emplace_back("Debe introducir un teléfono.");
    }

    const Textile* textile = catalogue();
    if (empty(customizedText)) {
        messages.emplace_back("Debe rellenar el texto a mostrar");
    } else if (textile) {
        const std::int64_t maximum = textile->validations.maximumNumberOfCharactersForMessage;
        // The sign is tested first because a negative maximum cast to unsigned would become huge
        // and let every text through. Length is counted in graphemes, not bytes: "ñ" takes more
        // than one byte in UTF-8 but counts as one character here.
        if (maximum < 0 || text::graphemeCount(*customizedText) > static_cast<std::uint64_t>(maximum))
            messages.push_back("El texto a mostrar debe de tener una longitud máxima de " + std::to_string(maximum));
    }

    if (textile) {
        const std::int64_t minimum = textile->validations.minimumOrderAmount;
        // Units count, not entries: with a minimum of 10, sizes of 4 and 5 units give 9 and the
        // message appears. A minimum of zero or less sets no limit, and the test for it also keeps
        // the cast from turning a negative into a huge number.
        if (minimum > 0 && totalUnits(order) < static_cast<std::uint64_t>(minimum))
            messages.push_back("El carrito debe contener al menos " + std::to_string(minimum) + " artículos.");
    }

    // Without a catalogue the length and minimum checks are skipped, but no typography is valid
    // then, so the draft is still refused.
    if (!validSelectedTypography())
        messages.emplace_back("Seleccione una tipografía válida");
    return messages;
}

std::optional<SaveTextileOrder> TextileIntermediateData::makeSaveRequest(NetworkManager::OrderRequestType save, bool validating) const
{
    const auto& applicationType = AppSingleton::shared().actualApplicationType;
    if (!applicationType)
        return std::nullopt;
    return makeSaveRequest(save, validating, *applicationType);
}

std::optional<SaveTextileOrder> TextileIntermediateData::makeSaveRequest(
    NetworkManager::OrderRequestType save, bool validating, ApplicationType applicationType) const
{
    // Without `validating` an incomplete draft can still become a document, which the fallbacks
    // below for text and customer allow for.
    if (validating && !validate().empty())
        return std::nullopt;

    SaveTextileOrder document;
    document.save = save;
    document.orderInformation.message = customizedText.value_or("");
    document.orderInformation.applicationType = applicationType;
    document.orderInformation.typographyId = typographyIdentifier;
    document.orderInformation.orderComment = orderComment;
    // Sizes in the order they were set, not the catalogue's.
    for (const CartEntry& entry : order) {
        for (const SizeQuantity& size : entry.sizes) {
            const Item* item = itemOf(entry.item, size.sizeIdentifier);
            // One size that cannot be resolved stops the whole document, so an order is not
            // shortened unnoticed. Loading is more lenient and drops such lines.
            if (!item)
                return std::nullopt;
            document.orderInformation.orderLines.push_back({item->identifier, size.quantity});
        }
    }
    if (customer) {
        document.customer = customer;
    } else {
        // Reached only without validation, as validate refuses a draft with no customer. The
        // document then carries a customer with empty names instead of none.
        SaveTextileOrder::Customer nobody;
        nobody.name = "";
        nobody.contactName = "";
        document.customer = nobody;
    }
    document.filename = filename;
    document.orderIdentifier = orderIdentifier;
    setOrderIdentity(document, orderIdentity);
    return document;
}

void TextileIntermediateData::load(const SaveTextileOrder& document)
{
    // Order lines are flat, one per article, and are regrouped by key. Articles 11 (size 1) and 12
    // (size 2) of the same brand, type, model and colour become one entry with two sizes. The cart
    // is built aside and replaces the old one in a single step.
    std::vector<CartEntry> cart;
    for (const auto& line : document.orderInformation.orderLines) {
        const Item* item = firstItem([&](const Item& candidate) { return candidate.identifier == line.textileId; });
        if (!item)
            continue;
        const UniqueItem key = keyOf(*item);
        auto entry = std::find_if(cart.begin(), cart.end(), [&](const CartEntry& e) { return e.item == key; });
        // The insertion may move the vector's storage, so the iterator it returns must be used
        // from here on.
        if (entry == cart.end())
            entry = cart.insert(cart.end(), CartEntry{key, {}});
        entry->sizes.push_back({item->sizeIdentifier, line.quantity});
    }
    order = std::move(cart);
    orderComment = document.orderInformation.orderComment;
    typographyIdentifier = document.orderInformation.typographyId;
    customizedText = document.orderInformation.message;
    customer = document.customer;
    filename = document.filename;
    orderIdentifier = document.orderIdentifier;
    // The draft takes over the document's identity, replacing the one it was created with.
    // heldDraftName is not touched by loading.
    orderIdentity = loadedOrderIdentity(document, textileServerKind);
}

void TextileIntermediateData::setCustomer(SaveTextileOrder::Customer newCustomer)
{
    // Must run before the customer is replaced: the identity compares the new bar with the old
    // one, and the argument is moved from on the next step. A draft without a customer counts as
    // having an empty bar.
    orderIdentity.setBar(orderedBarOf(newCustomer), customer ? orderedBarOf(*customer) : OrderedBar{});
    customer = std::move(newCustomer);
}

// --- The choice -------------------------------------------------------------------------------------

std::optional<std::int64_t> TextileIntermediateData::validSelectedBrand() const
{
    // Checked on reading as well as on selection, since the catalogue may have changed in between.
    if (selectedBrandIdentifier && hasItem(*selectedBrandIdentifier))
        return selectedBrandIdentifier;
    return std::nullopt;
}

bool TextileIntermediateData::selectBrand(std::optional<std::int64_t> brand)
{
    if (!brand) {
        // The type, model and colour stay stored but read as absent, because their own checks need
        // a brand.
        selectedBrandIdentifier.reset();
        return true;
    }
    // A refusal comes before any change, so the earlier choice survives it.
    if (!hasItem(*brand))
        return false;
    selectedBrandIdentifier = brand;
    // These belong to the previous brand. They are cleared even when the same brand is chosen
    // again.
    selectedFormatAndGenderIdentifier.reset();
    selectedColorIdentifier.reset();
    selectedSizes.clear();
    return true;
}

std::optional<TextileIntermediateData::FormatAndGender> TextileIntermediateData::validSelectedFormatAndGender() const
{
    if (!selectedBrandIdentifier || !selectedFormatAndGenderIdentifier)
        return std::nullopt;
    const FormatAndGender& pair = *selectedFormatAndGenderIdentifier;
    // The pair is tested together with the brand, as a type and model may be offered by one brand
    // and not by another.
    if (!hasItem(*selectedBrandIdentifier, pair.formatIdentifier, pair.genderIdentifier))
        return std::nullopt;
    return pair;
}

bool TextileIntermediateData::selectFormatAndGender(std::optional<FormatAndGender> formatAndGender)
{
    if (!formatAndGender) {
        selectedFormatAndGenderIdentifier.reset();
        return true;
    }
    if (!selectedBrandIdentifier
        || !hasItem(*selectedBrandIdentifier, formatAndGender->formatIdentifier, formatAndGender->genderIdentifier))
        return false;
    selectedFormatAndGenderIdentifier = formatAndGender;
    // The colour may not exist for the new pair. The working units are kept at this step and are
    // emptied once a colour is selected.
    selectedColorIdentifier.reset();
    return true;
}

std::optional<std::int64_t> TextileIntermediateData::validSelectedColor() const
{
    if (!selectedBrandIdentifier || !selectedFormatAndGenderIdentifier || !selectedColorIdentifier)
        return std::nullopt;
    const FormatAndGender& pair = *selectedFormatAndGenderIdentifier;
    if (!hasItem(*selectedBrandIdentifier, pair.formatIdentifier, pair.genderIdentifier, *selectedColorIdentifier))
        return std::nullopt;
    return selectedColorIdentifier;
}

bool TextileIntermediateData::selectColor(std::optional<std::int64_t> color)
{
    if (!color) {
        selectedColorIdentifier.reset();
        return true;
    }
    if (!selectedBrandIdentifier || !selectedFormatAndGenderIdentifier)
        return false;
    const FormatAndGender& pair = *selectedFormatAndGenderIdentifier;
    if (!hasItem(*selectedBrandIdentifier, pair.formatIdentifier, pair.genderIdentifier, *color))
        return false;
    selectedColorIdentifier = color;
    // Units typed for one colour must not be carried to the next. The cart is untouched, so units
    // already added for a colour come back through unitsBySizeForSelection.
    selectedSizes.clear();
    return true;
}

std::optional<TextileIntermediateData::UnitsBySize> TextileIntermediateData::unitsBySizeForSelection(bool ignoringCart) const
{
    if (!selectedBrandIdentifier || !selectedFormatAndGenderIdentifier)
        return std::nullopt;
    // A single working size missing from the catalogue makes the whole answer absent, not just
    // that size.
    for (const auto& [size, units] : selectedSizes) {
        if (!hasSize(size))
            return std::nullopt;
    }
    if (ignoringCart || !selectedColorIdentifier)
        return selectedSizes;
    // If the cart cannot be resolved, its units are left out and the working units are shown
    // alone.
    const auto cart = cartItems();
    if (!cart)
        return selectedSizes;
    const FormatAndGender& pair = *selectedFormatAndGenderIdentifier;
    // The chosen colour's own entry: another colour's units are not this article's. What the user
    // typed since goes over it, so the rows show what the article will hold once added.
    for (const CartItem& entry : *cart) {
        if (entry.item.brandIdentifier != *selectedBrandIdentifier || entry.item.typeIdentifier != pair.formatIdentifier
            || entry.item.genderIdentifier != pair.genderIdentifier || entry.item.colorIdentifier != *selectedColorIdentifier)
            continue;
        UnitsBySize units;
        for (const SizeQuantity& size : entry.units)
            units[size.sizeIdentifier] = size.quantity;
        // Typed values replace the cart's and are not added to them. A cart of size 1: 3, size 2:
        // 2 with typed size 2: 0, size 3: 4 gives 1: 3, 2: 0, 3: 4. A typed zero stays in the
        // result, so the row shows the pending removal.
        for (const auto& [size, typed] : selectedSizes)
            units[size] = typed;
        return units;
    }
    return selectedSizes;
}

bool TextileIntermediateData::setQuantity(std::uint64_t units, std::int64_t size)
{
    if (!hasSize(size))
        return false;
    // Zero is stored like any other number, which lets it override the cart's units. The cart
    // itself changes only through addToCart.
    selectedSizes[size] = units;
    return true;
}

// --- The cart ---------------------------------------------------------------------------------------

bool TextileIntermediateData::addToCart(std::uint64_t units, std::int64_t itemIdentifier)
{
    const Item* item = firstItem([&](const Item& candidate) { return candidate.identifier == itemIdentifier; });
    if (!item)
        return false;
    // One brand per order.
    if (!order.empty()) {
        // An empty cart accepts whichever brand comes first. All entries are tested, not just the
        // front one, because load takes lines without comparing brands; a mixed cart refuses
        // further changes here, even a removal with 0 units.
        const std::int64_t brand = order.front().item.brandIdentifier;
        if (item->brandIdentifier != brand
            || std::any_of(order.begin(), order.end(), [&](const CartEntry& e) { return e.item.brandIdentifier != brand; }))
            return false;
    }
    const UniqueItem key = keyOf(*item);
    auto entry = std::find_if(order.begin(), order.end(), [&](const CartEntry& e) { return e.item == key; });
    if (entry == order.end())
        entry = order.insert(order.end(), CartEntry{key, {}});
    auto& sizes = entry->sizes;
    // The old quantity is taken out and the new one appended, so units are set, not summed: 3
    // followed by 5 gives 5. The size also moves to the end of its entry, and thus later in the
    // order document.
    const auto previous = std::find_if(sizes.begin(), sizes.end(), [&](const SizeQuantity& s) { return s.sizeIdentifier == item->sizeIdentifier; });
    if (previous != sizes.end())
        sizes.erase(previous);
    // Zero for an article not in the cart also passes here: the entry just inserted has no sizes,
    // is erased again, and the call succeeds with the cart as before. This keeps entries without
    // sizes out of the cart.
    if (units == 0) {
        if (sizes.empty())
            order.erase(entry);
        return true;
    }
    sizes.push_back({item->sizeIdentifier, units});
    return true;
}

std::optional<std::vector<TextileIntermediateData::CartItem>> TextileIntermediateData::cartItems() const
{
    std::vector<CartItem> items;
    items.reserve(order.size());
    for (const CartEntry& entry : order) {
        // All or nothing: one size no longer offered makes the whole cart unreadable. An empty
        // cart is different and gives an empty list.
        for (const SizeQuantity& size : entry.sizes) {
            if (!itemOf(entry.item, size.sizeIdentifier))
                return std::nullopt;
        }
        // Stands for the entry's brand, type, model and colour; its own size need not be among the
        // units. The null case covers an entry without sizes, for which the loop above checks
        // nothing.
        const Item* first = firstItem([&](const Item& item) { return keyOf(item) == entry.item; });
        if (!first)
            return std::nullopt;
        // A copy is sorted, so the cart keeps the order in which the sizes were set.
        std::vector<SizeQuantity> units = entry.sizes;
        std::stable_sort(units.begin(), units.end(), [](const SizeQuantity& a, const SizeQuantity& b) {
            return sizePosition(a.sizeIdentifier) < sizePosition(b.sizeIdentifier);
        });
        items.push_back({*first, std::move(units)});
    }
    return items;
}

bool TextileIntermediateData::removeFromCart(const Textile::Item& item)
{
    // The size of the article passed in plays no part: the entire entry goes, with each of its
    // sizes. The catalogue is not consulted, so an entry it no longer offers can still be removed.
    const UniqueItem key = keyOf(item);
    const auto entry = std::find_if(order.begin(), order.end(), [&](const CartEntry& e) { return e.item == key; });
    if (entry == order.end())
        return false;
    order.erase(entry);
    return true;
}

bool TextileIntermediateData::setStoredColor(std::int64_t color, std::int64_t brand, std::int64_t format, std::int64_t gender)
{
    if (!hasItem(brand, format, gender, color))
        return false;
    // A later colour for the same brand, type and model overwrites the earlier one. This memory is
    // separate from the current choice, which selectColor sets.
    selectedColors[{brand, format, gender}] = color;
    return true;
}

std::optional<std::int64_t> TextileIntermediateData::storedColor(std::int64_t brand, std::int64_t format, std::int64_t gender) const
{
    // Checks that the brand, type and model are still offered together, not the remembered colour;
    // selectColor tests that when the colour is chosen.
    if (!hasItem(brand, format, gender))
        return std::nullopt;
    const auto found = selectedColors.find({brand, format, gender});
    if (found == selectedColors.end())
        return std::nullopt;
    return found->second;
}

// --- Typography -------------------------------------------------------------------------------------

bool TextileIntermediateData::selectTypography(std::int64_t typography)
{
    const Textile* textile = catalogue();
    // An unknown typography is refused and the one chosen before stays.
    if (!textile
        || std::none_of(textile->typographies.begin(), textile->typographies.end(),
            [&](const Textile::Typography& t) { return t.identifier == typography; }))
        return false;
    typographyIdentifier = typography;
    return true;
}

std::optional<std::int64_t> TextileIntermediateData::validSelectedTypography() const
{
    const Textile* textile = catalogue();
    if (!typographyIdentifier || !textile)
        return std::nullopt;
    // load copies the document's typography unchecked, so this is where one the catalogue lacks is
    // caught, and through it validate.
    const bool known = std::any_of(textile->typographies.begin(), textile->typographies.end(),
        [&](const Textile::Typography& t) { return t.identifier == *typographyIdentifier; });
    return known ? typographyIdentifier : std::nullopt;
}
