#pragma once
// The staff-textile order being edited: one shared draft that the textile screens read and write.
// It holds the choice on the products screen (brand, garment type and model, colour, units per
// size), the cart built from it, the customer, the text to print with its typography, the comment
// and the name of the order file it belongs to. It keeps catalogue identifiers only and resolves
// them against the catalogue of AppSingleton afresh on every call, so a refreshed catalogue takes
// effect at once: a choice the catalogue no longer offers reads as absent and is refused.
// Without a catalogue (or its textile section) every choice is refused and nothing reads as valid.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/Textile.h"
#include "network/NetworkManager.h"
#include "models/OrderKey.h"
#include "orders/sendstates/OrderSendStates.h"
#include "textile/document/SaveTextileOrder.h"
#include "ui/TripleTuple.h"

class DraftCloudLinks;

class TextileIntermediateData {
public:
    // The garment type (the catalogue's Textile::Type, "format" here) and model (Textile::Gender).
    struct FormatAndGender {
        std::int64_t formatIdentifier = 0;
        std::int64_t genderIdentifier = 0;
        friend bool operator==(const FormatAndGender&, const FormatAndGender&) = default;
    };

    // The key of a cart entry: one brand, type, model and colour.
    struct UniqueItem {
        std::int64_t brandIdentifier = 0;
        std::int64_t formatIdentifier = 0;
        std::int64_t genderIdentifier = 0;
        std::int64_t colorIdentifier = 0;
        friend bool operator==(const UniqueItem&, const UniqueItem&) = default;
    };

    struct SizeQuantity {
        std::int64_t sizeIdentifier = 0;
        std::uint64_t quantity = 0;
        friend bool operator==(const SizeQuantity&, const SizeQuantity&) = default;
    };

    // One entry of the cart, its sizes in the order in which they were set.
    struct CartEntry {
        UniqueItem item;
        std::vector<SizeQuantity> sizes;
        friend bool operator==(const CartEntry&, const CartEntry&) = default;
    };

    // One entry of the cart as the catalogue describes it: the first catalogue article of the
    // entry's brand, type, model and colour, and its units by catalogue size order.
    struct CartItem {
        Textile::Item item;
        std::vector<SizeQuantity> units;
    };

    using UnitsBySize = std::map<std::int64_t, std::uint64_t>;

    // The draft of the open textile section (the wine textiles keep their own). Created on first
    // use; replaced, never emptied, by a new order.
    static std::shared_ptr<TextileIntermediateData> shared();
    static void setShared(std::shared_ptr<TextileIntermediateData> draft);
    // The drafts' copies of the order `key`, by what a send to print of each would hold: each
    // section's draft as an order of that section, whichever module was opened last. Reading them
    // changes nothing.
    static std::vector<OrderDigest> copiesOf(const OrderKey& key);
    // A stored or downloaded order opened for editing: a new shared draft filled from the
    // document, and the open section set to the order's own textile kind (the module opened last
    // may be the other one). The caller then shows the textile menu.
    static void openForEditing(const SaveTextileOrder& document);
    // The drafts of both sections take the numbers the owner of the stored drafts' cloud links
    // gives the stored draft each stands for: a reply's number, and none once its cloud draft is no
    // more. The one way a server's number reaches them.
    static void followNumbersOf(DraftCloudLinks& links);

    std::optional<std::int64_t> selectedBrandIdentifier;
    std::optional<FormatAndGender> selectedFormatAndGenderIdentifier;
    std::optional<std::int64_t> selectedColorIdentifier;
    UnitsBySize selectedSizes;       // the working units of the current choice, before the cart
    std::vector<CartEntry> order;    // the cart
    std::optional<std::string> orderComment;
    std::optional<std::int64_t> typographyIdentifier;
    std::optional<std::string> customizedText;
    // The colour last chosen for each brand, type and model.
    std::unordered_map<TripleTuple<std::int64_t>, std::int64_t> selectedColors;
    std::optional<SaveTextileOrder::Customer> customer;
    std::optional<std::string> filename;
    // The named draft the editor holds, by its name without extension: the stored or cloud draft it
    // was opened from, or the one it was last kept as ("Guardar como"); `orderIdentifier` is the
    // number of its cloud draft.
    std::optional<std::string> heldDraftName;
    // The order's identity on the device, which its stored files carry: new with the draft, taken
    // from a document loaded, another when the draft is switched to another bar or the record of
    // sends settles that it holds a new order (see models/OrderKey.h).
    OrderIdentity orderIdentity;
    std::optional<std::int64_t> orderIdentifier;

    // The problems of the draft, in a fixed order; empty when it can be ordered.
    std::vector<std::string> validate() const;
    // The order document. Nothing when `validating` and the draft is not valid, when no module is
    // open (no application type) or when the catalogue lacks an article for a size in the cart.
    // It carries the draft's identity.
    std::optional<SaveTextileOrder> makeSaveRequest(NetworkManager::OrderRequestType save, bool validating) const;
    // Fills the cart, comment, typography, text, customer, file name and the server's order number
    // from the document (so that a send updates the cloud draft it came from); lines whose article
    // the catalogue lacks are dropped. The choice stays.
    void load(const SaveTextileOrder& document);
    // The customer, and with another bar's customer another order (a new key).
    void setCustomer(SaveTextileOrder::Customer newCustomer);

    std::optional<std::int64_t> validSelectedBrand() const;
    // A new brand clears the type and model, the colour and the working units. Absent clears the
    // brand only.
    bool selectBrand(std::optional<std::int64_t> brand);
    std::optional<FormatAndGender> validSelectedFormatAndGender() const;
    // Clears the colour; the working units stay. Absent clears the pair only.
    bool selectFormatAndGender(std::optional<FormatAndGender> formatAndGender);
    std::optional<std::int64_t> validSelectedColor() const;
    // Empties the working units. Absent clears the colour only.
    bool selectColor(std::optional<std::int64_t> color);
    // The units to show for the current choice: the working units, or with `ignoringCart` false
    // the units of the cart entry of the chosen brand, type, model and colour, when there is one,
    // with the working units over them.
    std::optional<UnitsBySize> unitsBySizeForSelection(bool ignoringCart) const;
    bool setQuantity(std::uint64_t units, std::int64_t size);
    // Sets the units of one catalogue article (one size of one brand, type, model and colour) in
    // the cart; 0 removes that size. Refused for an article of another brand than the cart's.
    bool addToCart(std::uint64_t units, std::int64_t itemIdentifier);
    // Nothing when the catalogue no longer offers an article for some size in the cart.
    std::optional<std::vector<CartItem>> cartItems() const;
    bool removeFromCart(const Textile::Item& item);
    bool setStoredColor(std::int64_t color, std::int64_t brand, std::int64_t format, std::int64_t gender);
    std::optional<std::int64_t> storedColor(std::int64_t brand, std::int64_t format, std::int64_t gender) const;
    bool selectTypography(std::int64_t typography);
    std::optional<std::int64_t> validSelectedTypography() const;

private:
    // The order document as an order of `applicationType`, whichever module is open.
    std::optional<SaveTextileOrder> makeSaveRequest(
        NetworkManager::OrderRequestType save, bool validating, ApplicationType applicationType) const;
};
