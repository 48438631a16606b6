#pragma once
// The drink menu being configured: one shared draft that every brochure screen reads and writes,
// turned into the order document by makeOrder and filled back from one by load. Its fields name
// catalogue objects by identifier; the operations look them up in the catalogue of AppSingleton
// afresh on every call, so a choice the catalogue no longer lists is refused or read as absent.
// Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brochure/document/Customer.h"
#include "brochure/document/PriceType.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "brochure/SelectHighlightCheckerDelegate.h"
#include "brochure/document/BrochureAutosaveFile.h"
#include "brochure/document/KindShows.h"
#include "models/Brochures.h"
#include "models/Product.h"
#include "network/NetworkManager.h"
#include "models/OrderKey.h"
#include "platform/foundation/FileIO.h"

inline constexpr std::string_view netPricesFileName = "netPrices";

class DraftCloudLinks;

// The two style sections of a menu: its printed style, and its online one.
enum class StyleSide { printed, online };

class BrochureIntermediateData : public SelectHighlightCheckerDelegate {
public:
    // One other-drinks category or drink product. Entries are shared: the one a look-up returns is
    // the one the draft holds.
    class BeverageIdentifier {
    public:
        BeverageIdentifier(std::int64_t identifier, bool isCategory, std::string name, std::int64_t position,
            std::optional<std::string> description, std::optional<double> price1, std::optional<double> price2)
            : identifier(identifier), isCategory(isCategory), name(std::move(name)), position(position),
              description(std::move(description)), price1(price1), price2(price2)
        {
        }

        std::int64_t identifier;   // catalogue id (1 or more), or 0 and below for the user's own
        bool isCategory;
        std::string name;
        std::int64_t position;
        std::optional<std::string> description;
        std::optional<double> price1;   // at the main price type
        std::optional<double> price2;   // at the second price type
    };

    // Reserved for secondary brands; nothing fills them yet.
    struct BrandSecondaryItemPrice {
        std::int64_t type = 0;
        std::optional<double> price;
    };
    struct BrandSecondaryItems {
        std::optional<std::int64_t> product;
        std::optional<std::int64_t> type;
        std::vector<BrandSecondaryItemPrice> prices;
    };
    struct BrandSecondaryIdentifier {
        std::int64_t identifier = 0;
        std::optional<std::int64_t> typology;
        std::optional<std::string> typologyName;
        std::optional<std::int64_t> taste;
        std::optional<std::string> tasteName;
        std::string name;
        std::int64_t position = 0;
        std::optional<std::string> description;
        std::optional<std::vector<BrandSecondaryItems>> items;
    };

    struct LanguageIdentifiers {
        std::int64_t main = 0;
        std::optional<std::int64_t> secondary;
        friend bool operator==(const LanguageIdentifiers&, const LanguageIdentifiers&) = default;
    };
    struct NumberOfBrochures {
        std::int64_t main = 0;                   // printed menus at the main price
        std::optional<std::int64_t> secondary;   // printed menus at the second price type
        friend bool operator==(const NumberOfBrochures&, const NumberOfBrochures&) = default;
    };
    struct LogoIdentifiers {
        std::int64_t firstIdentifier = 0;
        std::int64_t secondIdentifier = 0;
        std::int64_t thirdIdentifier = 0;
        std::int64_t firstPosition = 0;
        std::int64_t secondPosition = 0;
        std::int64_t thirdPosition = 0;
        friend bool operator==(const LogoIdentifiers&, const LogoIdentifiers&) = default;
    };

    // The online menu's printed QR material, as the online style section shows it.
    struct QrMaterial {
        std::optional<std::int64_t> brand;   // the QR's brand
        std::optional<std::int64_t> table;   // table vinyls
        std::optional<std::int64_t> door;    // door (circular) vinyls
        std::optional<std::int64_t> stand;   // wooden stands
        int type = 0;                        // 0 table and door vinyls, 1 wooden stands
        friend bool operator==(const QrMaterial&, const QrMaterial&) = default;
    };

    // Who decides a kind's featured product.
    enum class FeaturedBy {
        catalogue,   // its ranking, while the brands leave a place for one
        kept,        // the default shown when the menu left the editor, or the one a stored document
                     // names (it cannot tell it from the user's), while they leave a place
        user,        // the user's choice, none too
    };

    // One format of one brand, the featured product of a menu.
    struct FeaturedFormat {
        std::int64_t product = 0;
        std::int64_t format = 0;
        friend bool operator==(const FeaturedFormat&, const FeaturedFormat&) = default;
    };

    // What the user chose for one kind where the options differ by kind, made on that kind's own
    // screens: no other kind reads or writes them, so a look at another kind never changes them.
    struct KindChoices {
        std::optional<LanguageIdentifiers> languages;
        std::optional<PriceType> secondPriceType;
        std::optional<std::int64_t> style;                  // the printed style
        std::optional<LogoIdentifiers> logos;               // its cover brands
        // The numbers of printed menus, each given or not (none is no number, never 0); counted
        // only while languages are chosen.
        std::optional<std::int64_t> count;                  // at the main price
        std::optional<std::int64_t> secondCount;            // at the second price type
        bool withoutPrices = false;                         // «sin precios»
        std::optional<std::int64_t> styleDigital;           // the online style
        // The values given to the attributes of its styles, printed and online.
        std::optional<std::vector<SaveBrochuresOrder::Menu::MenuStyleAttribute>> styleAttributes;
        std::optional<std::int64_t> orderSheet;
        std::optional<std::int64_t> formatVisualize;        // the menu layout
        std::optional<std::int64_t> wineFormatVisualize;    // the wine menu layout
        QrMaterial qr;
        // The featured product (none too) and whose it is: the one the catalogue ranks highest until
        // the menu leaves the editor, which keeps the one it showed so that a catalogue ranking the
        // formats otherwise changes nothing; or the user's, chosen on the price screen. A format
        // shows while it is chosen.
        std::optional<FeaturedFormat> featured;
        FeaturedBy featuredBy = FeaturedBy::catalogue;
        friend bool operator==(const KindChoices&, const KindChoices&) = default;
    };

    // What a menu of one kind shows of the user's choices under its switches: the document it sends
    // (narrowed by KindShows.h, the one rule), which parts of its screens apply, and what the
    // document cannot tell apart from none.
    struct KindShown {
        KindShows shows;
        SaveBrochuresOrder sent;
        std::optional<NumberOfBrochures> numberOfBrochures;   // none while not given, or not shown
        std::optional<PriceType> secondPriceType;             // its prices go even without a count
        int qrType = 0;                                       // 0 vinyls, 1 wooden stands

        std::optional<LanguageIdentifiers> languages() const;
        std::optional<LogoIdentifiers> logos() const;
    };

    // Product identifier → format identifier → value.
    using BrandFormats = std::map<std::int64_t, std::vector<std::int64_t>>;
    using BrandPrices = std::map<std::int64_t, std::map<std::int64_t, std::map<PriceType, double>>>;
    using NetPrices = std::map<std::int64_t, std::map<std::int64_t, double>>;
    using BrandVolumes = std::map<std::int64_t, std::map<std::int64_t, std::optional<std::int64_t>>>;
    using NewProducts = std::map<std::int64_t, std::map<std::int64_t, bool>>;
    using BeverageList = std::vector<std::shared_ptr<BeverageIdentifier>>;

    // The part of selectedBrands and brandPrices that belongs to the open menu's family.
    struct CurrentTypeSelection {
        BrandFormats selectedBrands;
        BrandPrices brandPrices;
    };

    // The current draft, created on first use.
    static std::shared_ptr<BrochureIntermediateData> shared();
    // Makes `draft` the current one; a screen that kept the old one goes on working on it.
    static void setShared(std::shared_ptr<BrochureIntermediateData> draft);
    // The current draft takes the numbers the owner of the stored drafts' cloud links gives the
    // stored draft it stands for: a reply's number, and none once its cloud draft is no more. The
    // one way a server's number reaches it.
    static void followNumbersOf(DraftCloudLinks& links);

    // Every field at its default; net prices from the Documents file "netPrices".
    BrochureIntermediateData();

    std::optional<std::int64_t> sourceIdentifier;
    std::optional<Customer> customerInformation;
    std::optional<std::string> supportComment;
    std::optional<std::int64_t> selectedFormatIdentifier;   // the chalkboard format
    BrandFormats selectedBrands;
    BrandPrices brandPrices;
    NetPrices netPrices;
    BrandVolumes brandVolumes;
    NewProducts newProducts;
    std::shared_ptr<BeverageIdentifier> editingBeverage;
    std::map<std::int64_t, std::set<std::int64_t>> selectedBeverages;
    BeverageList beverageCategoryInformation;
    BeverageList beverageProductInformation;
    std::shared_ptr<BrandSecondaryIdentifier> editingBrandSecondary;
    std::map<std::int64_t, std::set<std::int64_t>> selectedBrandSecondary;
    std::vector<std::shared_ptr<BrandSecondaryIdentifier>> brandSecondaryProductInformation;
    // The kind of menu the editor holding the draft was opened as: its autosave, the editor's copies
    // of an order and the sync's upload are that kind's, whichever module the user opens meanwhile.
    std::optional<BrochureType> editedAs;
    std::optional<std::string> fileName;
    // The named draft the editor holds, by its name without extension: the stored or cloud draft it
    // was opened from, or the one it was last kept as ("Guardar como"). Apart from `fileName`, which
    // is what a send carries; `orderIdentifier` is the number of its cloud draft.
    std::optional<std::string> heldDraftName;
    // The order's identity on the device, which its autosave and stored files carry: new with the
    // draft, taken from a document loaded, another when the draft is switched to another bar or the
    // record of sends settles that it holds a new order (see models/OrderKey.h).
    OrderIdentity orderIdentity;
    std::optional<std::int64_t> orderIdentifier;
    // The switches as the user last set them, in a kind that offers them; a kind that does not shows
    // its own (see KindShows). Each pair holds one value: the second names it in documents, where the
    // first is what the document's kind shows.
    bool includeDigitalBrochure = switchesNeverSet.online;
    bool includeDigitalBrochureTmp = switchesNeverSet.online;
    bool printDigitalBrochure = switchesNeverSet.printedQr;
    bool printDigitalBrochureTmp = switchesNeverSet.printedQr;
    bool includePaperBrochure = switchesNeverSet.paper;
    bool includePaperBrochureTmp = switchesNeverSet.paper;
    bool printedMyself = false;
    bool showQrOtherMenu = false;

    // The customer, and with another bar's customer another order (a new key).
    void setCustomer(Customer customer);
    // Fills a fresh draft from a stored order (a kept draft, a copy of a placed order, a cloud
    // draft); deletes the autosave first. The menu is the one that was kept: its kind's choices as
    // the editor held them where the document carries the editor's record of them (a menu kept on
    // this device), whose featured product the user chose too; else each as the document holds it,
    // with the standing of a value kept when the menu left the editor (a copy or a cloud draft cannot
    // tell what the user chose from what a section showed first), so that its featured product gives
    // way while the brands leave no place. A value the catalogue no longer offers is shown and
    // refused as choiceRules says; formats and drinks the catalogue no longer offers are dropped. It
    // changes only what the document's kind shows: a switch the kind does not show as the user's
    // (printed only, online only, a printed menu it must print) stays as the draft holds it, which
    // draftToReadBackInto (SerializeAutoSave.h) fills as the editor held it.
    void load(const SaveBrochuresOrder& order);
    // Fills a fresh draft from the editor's autosave, leaving the file alone: every kind's own choices
    // as its record holds them, and whose each featured product is.
    void restoreAutosave(const SaveBrochuresOrder& autosave);
    // Everything wrong with the draft as a drink menu of `kind`, as Spanish texts in a fixed order;
    // empty when it may be sent.
    std::vector<std::string> problemsAs(BrochureType kind) const;
    CurrentTypeSelection selectionOfType(BrochureType kind) const;
    // The featured format `kind` shows and sends: the user's while its format is chosen and the
    // catalogue lets it be featured; without one, while the kind's brands leave a place for one, the
    // default it kept, else the chosen format of its family the catalogue ranks highest.
    std::optional<FeaturedFormat> featuredAs(BrochureType kind) const;
    // The user features `featured` in a menu of `kind`, or none: the kind's choice from then on.
    void chooseFeatured(BrochureType kind, std::optional<FeaturedFormat> featured);
    // The place rule of the featured product: the brands of the kind's family chosen, and how many
    // of them leave a place for one (the kind's most brands less the places a featured one takes).
    struct FeaturedPlace {
        std::int64_t brands = 0;
        std::int64_t free = 0;
        bool leavesPlace() const { return brands <= free; }
    };
    FeaturedPlace featuredPlaceAs(BrochureType kind) const;
    bool isFeaturedAs(BrochureType kind, std::int64_t formatId, std::int64_t productId) const;
    // The order document, with the draft's identity, as a drink menu of `kind` sends it: nothing when
    // `validate` is true and the draft does not pass validation as that kind.
    std::optional<SaveBrochuresOrder> makeOrder(NetworkManager::OrderRequestType requestType, bool validate,
        BrochureType kind) const;
    // What a send to print of the draft would carry as a drink menu of `kind`; nothing when it does
    // not pass validation as that kind.
    std::optional<SaveBrochuresOrder> orderToPrintAs(BrochureType kind) const;
    // The editor's autosave while `kind` is open: the user's choices as they are, the kind's document
    // unnarrowed and, on the device only, every kind's own choices, so that `fill` gives each back to
    // the kind it was made in.
    SaveBrochuresOrder autosaveAs(BrochureType kind) const;

    // What a menu of `kind` shows and sends of the user's choices.
    KindShown shownAs(BrochureType kind) const;

    // What a kind shows of a choice it no longer offers (the catalogue dropped it, or no longer
    // offers it to the kind), and of one never given.
    enum class Unoffered {
        refused,   // none shows, and the send is refused naming the section until the user picks one
        first,     // the first value its control offers shows, and goes
        none,      // none shows, and goes without it
    };
    // The choices of a kind that the rule lists, one row each, in the rule's order.
    enum class Choice {
        languages,
        printedStyle,
        coverBrands,
        count,
        secondCount,
        onlineStyle,
        orderSheet,
        layout,
        wineLayout,
        qrBrand,
        tableVinyls,
        doorVinyls,
        woodenStands,
        secondPriceType,
        featured,   // the last: choiceCount counts up to it
    };
    static constexpr std::size_t choiceCount = static_cast<std::size_t>(Choice::featured) + 1;
    // One row of the rule for each choice of a kind: what the kind offers, and what shows in place of
    // a value it does not, and of none given. Each choice shows by its row: the code that shows it
    // (validChoicesOf, languagesAs, styleShownAs, selectedSecondPriceType, featuredAs) reads the row,
    // and a refused one is what the validation names. A choice held in the editor, restored from the
    // autosave or read from a stored document is read by this one rule whenever it is shown or sent;
    // none of the three drops it, so a value that comes back to the catalogue comes back to the menu.
    struct ChoiceRule {
        Choice which;
        std::string_view choice;        // the choice, as the sections name it
        std::string_view offered;       // what the kind offers
        Unoffered unoffered;            // a value given that the kind does not offer
        Unoffered notGiven;             // no value given
        // The choices of one identifier, which validChoicesOf shows by the row alone: where the
        // kind's choices and a stored document hold it, and what the kind offers (no list for a kind
        // that takes any value, a typed number). Null for the others, whose own code reads the row.
        std::optional<std::int64_t>& (*of)(KindChoices&) = nullptr;
        std::optional<std::int64_t> (*inDocument)(const SaveBrochuresOrder&) = nullptr;
        std::optional<std::vector<std::int64_t>> (BrochureIntermediateData::*offers)(BrochureType) const = nullptr;
    };
    // The rule, row i for the choice whose value is i: every choice has its row, which the compiler
    // checks.
    static const std::array<ChoiceRule, choiceCount>& choiceRules();
    static const ChoiceRule& ruleOf(Choice choice);

    // The one home of what the sections of `kind` show: the kind's own choices and, where the user
    // has given none, the value each control shows first, each read by its row of choiceRules. The
    // send, the validation and every control of the sections read it.
    KindChoices validChoicesOf(BrochureType kind) const;
    // The values of the attributes of the style `styleId` as `kind` shows them: those the user gave,
    // and for each other attribute its first value (a list's first value, an empty text).
    std::vector<SaveBrochuresOrder::Menu::MenuStyleAttribute> styleAttributesAs(BrochureType kind,
        std::int64_t styleId) const;
    // The user gives the attribute `attribute` of the style `styleId` of `kind` a value.
    void setStyleAttribute(BrochureType kind, const SaveBrochuresOrder::Menu::MenuStyleAttribute& attribute);
    // A menu leaving the editor (placed, kept, uploaded, waiting in the outbox) keeps what its kind
    // showed: each first value a section shows under the menu's switches becomes the kind's own
    // choice, so that a later catalogue changes nothing of it; one hidden or under its veil (the
    // printed style of a menu without its printed menu) showed nothing and stays a first value. What
    // the user chose stays as it is.
    void keepFirstValuesOf(BrochureType kind);
    // The choices of `kind` as keepFirstValuesOf leaves them, the draft unchanged.
    KindChoices leftChoicesOf(BrochureType kind) const;
    // The user's choices, one value each, for the kind whose screens made them.
    // A number of printed menus, at the main price or at the second price type.
    void chooseCount(BrochureType kind, std::optional<std::int64_t> count);
    void chooseSecondCount(BrochureType kind, std::optional<std::int64_t> count);
    // The style of the printed or the online menu; another printed style keeps no cover brands.
    void chooseStyle(BrochureType kind, StyleSide side, std::int64_t style);
    void chooseOrderSheet(BrochureType kind, std::optional<std::int64_t> sheet);
    void chooseLayout(BrochureType kind, std::int64_t layout);
    void chooseWineLayout(BrochureType kind, std::int64_t layout);
    void chooseWithoutPrices(BrochureType kind, bool withoutPrices);
    // The online menu's printed QR material: another kind of it is the whole of it; otherwise one
    // part at a time.
    enum class QrPart { brand, table, door, stand };
    void chooseQrMaterial(BrochureType kind, const QrMaterial& material);
    void chooseQr(BrochureType kind, QrPart part, std::optional<std::int64_t> value);
    // The user's switches as a menu of `kind` holds them.
    MenuSwitches switchesAs(BrochureType kind) const;
    // The three switches of the form as the user last set them (printed, online, its printed QR),
    // and set: each pair takes one value.
    MenuSwitches usersSwitches() const;
    void setUsersSwitches(const MenuSwitches& switches);
    // The languages: the kind's pair while the catalogue offers both to the kind (every language
    // where it lists none for it), none when it no longer does; a second one the first again is
    // none. Without a pair of its own, the first language the kind offers, and no second.
    std::optional<LanguageIdentifiers> languagesAs(BrochureType kind) const;
    // The second price type a menu of `kind` has: none for a kind that has no second price.
    std::optional<PriceType> secondPriceTypeAs(BrochureType kind) const;

    // The styles the style section of `kind` offers, printed or online, in the order it shows them:
    // those a chosen brand prefers first, each group by position. Until the user chooses one there,
    // the first is the kind's style, as the section shows it.
    std::vector<Brochures::Style> stylesOfferedAs(BrochureType kind, bool online) const;
    // The QR brands the online style section of `kind` offers, in the order it shows them.
    std::vector<Brochures::BrandQr> brandQrsOfferedAs(BrochureType kind) const;

    // The user's own choices for `kind`, made in that kind's screens: read here, written only through
    // the operations that choose one value each.
    const KindChoices& choicesOf(BrochureType kind) const;
    const std::map<BrochureType, KindChoices>& everyKindsChoices() const { return kindChoices; }

    // The user's choices that the section's controls check against the catalogue as they are made,
    // each the choice of one kind: refused (false) where the catalogue does not list them.
    bool setSelectedLanguages(BrochureType kind, std::int64_t main, std::optional<std::int64_t> secondary);
    // Three cover brands the kind's chosen printed style accepts.
    bool setSelectedLogos(BrochureType kind, std::int64_t first, std::int64_t second, std::int64_t third,
        std::int64_t firstPosition, std::int64_t secondPosition, std::int64_t thirdPosition);
    bool setSelectedBlackboardFormat(std::int64_t identifier);
    std::optional<bool> isSelectedBlackboardFormat(std::int64_t identifier) const;

    // Second price type and per-format values. Setters only change entries that exist, and refuse
    // an amount that is not finite: no stored draft may hold one. Each kind has its own second price
    // type; the formats keep a price at every type some kind has.
    // The main type is refused: a second price is another type than the main one.
    bool setSelectedSecondPriceType(BrochureType kind, std::optional<PriceType> type);
    // The types the second-price picker offers: the catalogue's, but the main one.
    std::vector<Brochures::Price> secondPriceTypesOffered() const;
    std::optional<PriceType> selectedSecondPriceType(BrochureType kind) const;
    bool setPrice(PriceType type, std::int64_t formatId, std::int64_t productId, double value);
    std::optional<double> price(PriceType type, std::int64_t formatId, std::int64_t productId) const;
    bool setNetPrice(std::int64_t formatId, std::int64_t productId, double value);
    std::optional<double> netPrice(std::int64_t formatId, std::int64_t productId) const;
    bool setVolume(std::optional<std::int64_t> volume, std::int64_t formatId, std::int64_t productId);
    std::optional<std::int64_t> volume(std::int64_t formatId, std::int64_t productId) const;
    bool setNew(bool isNew, std::int64_t formatId, std::int64_t productId);
    std::optional<bool> isNew(std::int64_t formatId, std::int64_t productId) const;

    // Format selection (creates and removes the format's entries) and the one featured format.
    bool setFormatSelected(bool selected, std::int64_t formatId, std::int64_t productId) override;
    std::optional<bool> isFormatSelected(std::int64_t formatId, std::int64_t productId) override;
    // The brand-count limits of `kind`; `defaultValue` when the kind sets none.
    std::int64_t minimumBrandSelection(BrochureType kind, std::int64_t defaultValue) const;
    std::int64_t maximumBrandSelection(BrochureType kind, std::int64_t defaultValue) const;

    // Other drinks.
    std::vector<Product> selectedProducts() const;
    bool setBeverageSelected(bool select, std::int64_t categoryId, std::int64_t productId, bool isCategory);
    void replaceSelectedBeverages(
        const std::vector<std::pair<std::shared_ptr<BeverageIdentifier>, BeverageList>>& selection);
    BeverageList beverages(std::int64_t categoryId, bool categories) const;
    std::shared_ptr<BeverageIdentifier> addCustomBeverage(const std::string& name, std::int64_t categoryId,
        bool isCategory);
    std::shared_ptr<BeverageIdentifier> findBeverage(std::int64_t categoryId, std::int64_t productId,
        bool isCategory);
    // What findBeverage gives, read without completing the draft's own entry.
    std::optional<BeverageIdentifier> readBeverage(std::int64_t categoryId, std::int64_t productId,
        bool isCategory) const;
    bool setBeverageDescription(const std::string& description, std::int64_t identifier, bool isCategory);
    // Refuses an amount that is not finite.
    bool setBeveragePrice(PriceType type, std::int64_t productId, double value);

private:
    std::map<BrochureType, KindChoices> kindChoices;

    // A stored document read into the draft: its kind's choices as it holds them; then what a
    // document and the autosave hold alike (the bar, brands, prices, drinks, switches, identity).
    void readDocument(const SaveBrochuresOrder& order);
    static KindChoices choicesOfDocument(const SaveBrochuresOrder& order);
    void readContents(const SaveBrochuresOrder& order);
    // The user's switches a document names (the second of each pair): those a menu of `kind` shows as
    // the user's, every one without a kind (the autosave, which holds them as they are).
    void readSwitches(const SaveBrochuresOrder& order, std::optional<BrochureType> kind);
    // The editor's records of the kinds' choices (the autosave's, a kept menu's), then the contents.
    void readRecords(const std::vector<SaveBrochuresOrder::KindChoicesRecord>& records, const SaveBrochuresOrder& order);
    // The featured format a document names: the first of its brands chosen with that format.
    std::optional<FeaturedFormat> featuredOfDocument(const SaveBrochuresOrder::Menu& menu) const;
    // The chosen format of the family of `type` the catalogue ranks highest for featuring.
    std::optional<FeaturedFormat> rankedFeatured(const Brochures::Type& type) const;
    // What the kind offers, for choiceRules.
    std::optional<std::vector<std::int64_t>> countsOffered(BrochureType kind) const;
    std::optional<std::vector<std::int64_t>> orderSheetsOffered(BrochureType kind) const;
    std::optional<std::vector<std::int64_t>> layoutsOffered(BrochureType kind) const;
    std::optional<std::vector<std::int64_t>> wineLayoutsOffered(BrochureType kind) const;
    std::optional<std::vector<std::int64_t>> brandQrIdsOffered(BrochureType kind) const;
    std::optional<std::vector<std::int64_t>> tableVinylsOffered(BrochureType kind) const;
    std::optional<std::vector<std::int64_t>> doorVinylsOffered(BrochureType kind) const;
    std::optional<std::vector<std::int64_t>> standsOffered(BrochureType kind) const;
    // The cover brands of the chosen style while it shows and accepts them all.
    std::optional<LogoIdentifiers> validSelectedLogoIdentifiers(BrochureType kind) const;

    // The document of `kind` with the choices `own`, unnarrowed: what the kind sends once narrowed
    // (its family's brands, its featured format), or the user's own for the autosave, which also
    // keeps every brand and every kind's second prices.
    enum class Keeps { whatTheKindSends, allOfTheUsers };
    SaveBrochuresOrder orderDocument(NetworkManager::OrderRequestType requestType, BrochureType kind,
        const KindChoices& own, Keeps keeps) const;
    // The document a menu of `kind` sends, narrowed to what the kind shows.
    SaveBrochuresOrder sentDocument(NetworkManager::OrderRequestType requestType, BrochureType kind) const;
    // What the document of a kept menu (a draft kept under a name, a cloud draft: storage, never a
    // send) carries of the choices of `kind`: what the kind shows and, where it shows none for a value
    // the kind holds (one the catalogue no longer offers; the numbers of menus while the languages
    // are refused), that value. Read back, the menu shows and is refused as the editor's did, and the
    // value comes back with the catalogue.
    KindChoices keptChoicesOf(BrochureType kind) const;
    // The style the style section of `kind` shows, printed or online (see validChoicesOf).
    std::optional<std::int64_t> styleShownAs(BrochureType kind, bool online) const;
    // Whether some kind has `type` as its second price type.
    bool hasSecondPriceType(PriceType type) const;
    // Whether a price at `type` is another kind's, for a kind whose second price type is `own`.
    bool isAnotherKindsPrice(PriceType type, std::optional<PriceType> own) const;
    bool isSelected(std::int64_t formatId, std::int64_t productId) const;
    std::int64_t brandSelectionLimit(bool minimum, std::int64_t defaultValue, const Brochures::Type* type) const;
    std::int64_t largestSelectedPosition(bool categories);
};

// Removes a file of the Documents folder; false (and a console line) when it could not.
bool deleteDocumentsFile(std::string_view fileName);
// Removes the drink-menu editor's autosave when there is one: where there is none, nothing is
// removed and nothing is said.
void deleteAutosave();

// The net prices of the Documents file "netPrices"; nothing when it is missing or unreadable.
std::optional<BrochureIntermediateData::NetPrices> loadNetPrices();
// Writes the net prices to "netPrices" with the shared encoder; a failure is logged and carries
// its cause.
foundation::WriteResult saveNetPrices(const BrochureIntermediateData::NetPrices& netPrices);
