/*
 * Declares plain records without behaviour, gathered in Brochures as one list per kind, and for
 * each record the json::Codable specialisation through which the JSON layer gets its key table.
 * The records refer to one another by number, not by pointer: a style names its menu kind in
 * typeId, a logo its brand in brandId. Nothing here checks that such a number has a match. Members
 * start from defaults, so a record is fully initialised before its key table fills it. A new kind
 * needs a struct, a list in Brochures and a MODELS_CODABLE line here, and a describe() definition
 * in a source file.
 */
#pragma once
// The drink-menu part of the catalogue: classification lists, display formats, cover styles,
// chalkboard formats, menu kinds with their rules, order sheets, price types, languages, other
// drinks, cover logos and brand QR supports.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "models/Attribute.h"
#include "models/HashedResource.h"
#include "platform/json/Json.h"

// The price types of a menu (main 1, terrace 2, table 3, night 5) belong to the brochure order;
// the catalogue only names them, so it needs no more than the declaration.
enum class PriceType;

struct Brochures {
    // Brand classification lists and product types.
    struct ProductType {
        // Nested types stand before the members of their parent because the parent's vectors name
        // them.
        struct TasteImage {
            std::int64_t segmentId = 0;
            // A row may leave out the taste but not the segment or the picture; no taste is an
            // empty optional, not the number 0.
            std::optional<std::int64_t> tasteId;
            HashedResource image;
        };
        std::int64_t id = 0;
        // orderBeer is only the starting value here and in the records below; it does not mean
        // that the server named that application.
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        std::int64_t position = 0;
        std::string name;
        std::optional<HashedResource> image;
        std::optional<HashedResource> imageThumb;
        // Empty when no factor was given, so code that multiplies by it must choose its own
        // neutral value; the record does not fall back to 1.
        std::optional<double> factorCorrection;
        std::optional<std::vector<TasteImage>> imageTastes;   // absent differs from empty
    };

    // The one classification without a position, so it carries no display order of its own and
    // cannot share the key-table helper of the positioned ones.
    struct BrandProperty {
        std::int64_t id = 0;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        std::string name;
    };

    // Typologies, sub-typologies and ages share one shape but stay distinct types.
    struct BrandTipology {
        std::int64_t id = 0;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        std::string name;
        std::int64_t position = 0;
    };
    // A struct of its own rather than an alias of BrandTipology: json::Codable is specialised per
    // type, and an alias would specialise the same type twice, which does not compile.
    struct BrandSubTipology {
        std::int64_t id = 0;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        std::string name;
        std::int64_t position = 0;
    };
    struct BrandAge {
        std::int64_t id = 0;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        std::string name;
        std::int64_t position = 0;
    };

    struct BrandTaste {
        std::int64_t id = 0;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        std::string name;
        std::int64_t position = 0;
        // Both colours are kept as the text received; nothing at this level parses them or checks
        // their form.
        std::optional<std::string> textColor;
        std::optional<std::string> backGroundColor;
        bool withImage = false;
    };

    struct BrandSegment {
        std::int64_t id = 0;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        std::string name;
        std::int64_t position = 0;
        std::optional<HashedResource> segmentImage;
    };

    // Display formats of drink menus and of wine menus: same fields, two lists.
    struct MenuFormatVisualize {
        std::int64_t id = 0;
        std::string name;
        std::int64_t position = 0;
    };
    // Kept apart from MenuFormatVisualize so that the compiler rejects a wine format where a drink
    // format is expected, although the fields are the same. Ids are therefore to be read within
    // their own list.
    struct MenuWineFormatVisualize {
        std::int64_t id = 0;
        std::string name;
        std::int64_t position = 0;
    };

    struct Style {
        std::int64_t id = 0;
        std::string name;
        std::int64_t position = 0;
        // A plain number, whereas Type::id holds the enumeration value, so matching a style to its
        // menu kind means converting one of the two.
        std::int64_t typeId = 0;   // the BrochureType number of the menu kind
        // Empty for a style that names no chalkboard format; test it before comparing with a
        // format's number, since an empty optional equals no number.
        std::optional<std::int64_t> blackboardFormatTypeId;
        std::optional<std::int64_t> brandId;   // local only: never read from or written to JSON
        std::optional<ApplicationFather> applicationFather;
        HashedResource firstImage;
        HashedResource secondImage;
        HashedResource thumbImage;
        // Plain vectors, unlike ProductType::imageTastes: an empty list is the only way these
        // three can say that there is nothing.
        std::vector<std::int64_t> logotypeIdentifiers;
        std::vector<std::int64_t> preferredBrands;
        std::vector<Attribute> attributesList;
    };

    struct BlackBoardFormat {
        std::int64_t id = 0;
        std::int64_t typeId = 0;
        std::string name;
        std::string description;
        HashedResource imageSelected;
        HashedResource imageUnselected;
        std::int64_t sizeIcon = 0;
        std::int64_t numberOfPrint = 0;
        // A list of numbers in spite of its singular name, so a format can carry several values.
        std::vector<std::int64_t> numberOfSelectableBrands;
    };

    struct Type {
        // The rules of one menu kind. Switches and counts are plain values that start at false or
        // 0, while the selection limits are optional, so a missing limit can be told from a limit
        // of 0.
        struct Parameters {
            bool allowSelectDigitalBrochure = false;
            bool allowUserToSelectOrDeselectPaperBrochure = false;
            bool allowNotSelectPaperBrouchure = false;
            bool allowOrderSheet = false;
            bool allowDigitalPdf = false;
            bool printSecondPrice = false;
            bool requiredPriceBeer = false;
            std::int64_t numberOfOrderSheetsToSend = 0;
            // Test each of these limits for a value before comparing. Relational operators on an
            // empty optional still compile and order it below every number: with an empty
            // maxBrandSelection, "3 > maxBrandSelection" is true and would refuse a choice that
            // has no limit.
            std::optional<std::int64_t> minBrandMainSelection;
            std::optional<std::int64_t> minBrandSelection;
            std::optional<std::int64_t> maxBrandSelection;
            std::optional<std::int64_t> minBrandListSelection;
            std::optional<std::int64_t> maxBrandListSelection;
            std::optional<std::int64_t> minFormatSelected;
            std::optional<std::int64_t> maxFormatSelected;
            std::int64_t highLightedNumber = 0;
            std::int64_t highLightedNumberList = 0;
            bool multiLanguage = false;
            bool multiPrices = false;
            bool isRRSSAvailable = false;
            std::int64_t freeTextNumberOfFields = 0;
            bool isHighlightable = false;
            std::int64_t minimumOrderQuantity = 0;
            std::int64_t maximumOrderQuantity = 0;
            std::vector<std::int64_t> rangeOrderQuantity;
            bool checkUnitsNumber = false;
            bool withPrinter = false;
            bool withMenuFormat = false;
            bool withMenuFormatWine = false;
            bool showOtherDrink = false;
            bool showProductSecondary = false;
            bool withTaco = false;
            std::optional<std::string> dtColumnFilePriceRecomended;
        };

        BrochureType id = BrochureType::beer;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        std::string name;
        bool isSecondBrochuresPriceAllowed = false;
        // The whole block may be missing, which is different from a block whose switches are all
        // false; check it before reading any rule.
        std::optional<Parameters> parameters;
    };

    struct OrderSheet {
        std::int64_t id = 0;
        std::int64_t position = 0;
        std::string name;
        std::string reference;
        HashedResource image;
        std::vector<std::int64_t> brands;
    };

    struct BrandQr {
        std::int64_t id = 0;
        std::int64_t position = 0;
        std::string name;
        HashedResource image;
        // A second picture beside `image`, held as a reference of its own with its own cache key,
        // so the two are cached separately.
        HashedResource imageTaco;
        std::int64_t brandId = 0;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
    };

    struct Price {
        // The enumerators are not visible through the forward declaration, so the value is given
        // by number. Brace initialisation from an integer is allowed because a scoped enumeration
        // has a fixed underlying type, int unless stated otherwise.
        PriceType id{1};   // main
        std::string name;
    };

    struct Language {
        // A struct around a single number because the JSON list holds objects with an "id", not
        // bare numbers.
        struct OrderType {
            std::int64_t id = 0;   // the number of a menu kind
        };
        std::int64_t id = 0;
        std::string name;
        std::string code;
        std::string reference;
        std::int64_t position = 0;
        std::vector<OrderType> orderTypes;
    };

    struct Drink {
        // Both prices are optional, so a product without a price stays distinct from one priced
        // 0.0; value_or(0) would lose that difference.
        struct Product {
            std::int64_t id = 0;
            std::string name;
            std::int64_t position = 0;
            std::optional<double> price1;
            std::optional<double> price2;
            std::optional<std::string> description;
        };
        std::int64_t id = 0;
        std::string name;
        std::int64_t position = 0;
        std::optional<std::string> description;
        std::vector<Product> products;
    };

    struct Logo {
        std::int64_t id = 0;
        std::int64_t typeId = 0;
        std::int64_t brandId = 0;
        std::string brand;   // the brand's name, key "name"
        std::int64_t position = 0;
        HashedResource image;
    };

    // All the lists are vectors in the sequence they were filled: finding a record by id is a
    // scan, and nothing here sorts by `position` or rejects a repeated id.
    std::vector<ProductType> productTypes;
    std::vector<BrandProperty> brandProperties;
    std::vector<BrandTipology> brandTypologies;
    std::vector<BrandTaste> brandTastes;
    std::vector<BrandSubTipology> brandSubTypologies;
    std::vector<BrandSegment> brandSegments;
    std::vector<BrandAge> brandAges;
    std::vector<MenuFormatVisualize> menuFormatVisualize;
    std::vector<MenuWineFormatVisualize> menuWineFormatVisualize;
    std::vector<Style> styles;
    std::vector<BlackBoardFormat> blackboardFormats;
    std::vector<Type> types;
    std::vector<OrderSheet> orderSheets;
    std::vector<BrandQr> brandQrs;
    std::vector<Price> prices;
    std::vector<Language> languages;
    std::vector<Drink> drinks;
    std::vector<Logo> logos;
};

// Specialises json::Codable for one record, with describe() only declared; the definitions live in
// the source files. The macro must be used at global scope, and its text already ends in a
// semicolon, so the lines below add none.
#define MODELS_CODABLE(T) \
    template <> struct json::Codable<T> { static void describe(json::Table<T>& table); };
// The sequence of these lines is free, but they must all be seen before code that reads or writes
// the records: a specialisation declared after its first implicit use is ill-formed. That is why
// they stay in the header beside the structs.
MODELS_CODABLE(Brochures::ProductType::TasteImage)
MODELS_CODABLE(Brochures::ProductType)
MODELS_CODABLE(Brochures::BrandProperty)
MODELS_CODABLE(Brochures::BrandTipology)
MODELS_CODABLE(Brochures::BrandSubTipology)
MODELS_CODABLE(Brochures::BrandAge)
MODELS_CODABLE(Brochures::BrandTaste)
MODELS_CODABLE(Brochures::BrandSegment)
MODELS_CODABLE(Brochures::MenuFormatVisualize)
MODELS_CODABLE(Brochures::MenuWineFormatVisualize)
MODELS_CODABLE(Brochures::Style)
MODELS_CODABLE(Brochures::BlackBoardFormat)
MODELS_CODABLE(Brochures::Type::Parameters)
MODELS_CODABLE(Brochures::Type)
MODELS_CODABLE(Brochures::OrderSheet)
MODELS_CODABLE(Brochures::BrandQr)
MODELS_CODABLE(Brochures::Price)
MODELS_CODABLE(Brochures::Language::OrderType)
MODELS_CODABLE(Brochures::Language)
MODELS_CODABLE(Brochures::Drink::Product)
MODELS_CODABLE(Brochures::Drink)
MODELS_CODABLE(Brochures::Logo)
MODELS_CODABLE(Brochures)
#undef MODELS_CODABLE
