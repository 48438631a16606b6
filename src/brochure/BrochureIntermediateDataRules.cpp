// What each kind shows of the user's choices: the rule for each choice (choiceRules), what the kind
// offers, and the code that shows each choice by its row.
#include "brochure/BrochureIntermediateData.h"

#include <algorithm>

#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "models/BrochureRules.h"
#include "models/Validations.h"

using namespace brochure_draft_detail;

namespace {

using Unoffered = BrochureIntermediateData::Unoffered;
using Choice = BrochureIntermediateData::Choice;
using Choices = BrochureIntermediateData::KindChoices;
using StyleAttribute = SaveBrochuresOrder::Menu::MenuStyleAttribute;

// What a choice shows by its row: the value given while the kind offers it; else, as the row says of
// a value given that the kind does not offer and of none given, the first the kind offers (`first`,
// asked only then) or none.
template <class Value, class First>
std::optional<Value> shownByRow(Choice choice, const std::optional<Value>& given, bool offered, const First& first)
{
    if (given && offered)
        return given;
    const BrochureIntermediateData::ChoiceRule& row = BrochureIntermediateData::ruleOf(choice);
    if ((given ? row.unoffered : row.notGiven) != Unoffered::first)
        return std::nullopt;
    return first();
}

std::optional<std::int64_t> firstOf(const std::vector<std::int64_t>& values)
{
    return values.empty() ? std::nullopt : std::optional(values.front());
}

// A choice of one identifier by its row, among the values `offered` (none: any value).
std::optional<std::int64_t> shownAmong(Choice choice, std::optional<std::int64_t> given,
    const std::optional<std::vector<std::int64_t>>& offered)
{
    return shownByRow(choice, given, !offered || (given && contains(*offered, *given)),
        [&] { return offered ? firstOf(*offered) : std::nullopt; });
}

template <class List>
bool lists(const List* records, std::optional<std::int64_t> id)
{
    return records && id && findById(*records, *id) != nullptr;
}

// The printed style of `kind` while the catalogue lists it.
std::optional<std::int64_t> listedStyle(const Choices& own)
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

// Of the values `valid` (validChoicesOf), those a section of the kind shows under the menu's switches:
// a section hidden or under its veil (the printed style while no printed menu shows, the online
// style and its QR material while no online menu does) shows nothing, and its first values stay
// first values, shown as the catalogue has them when the user turns it on. What the user gave
// (`own`) stays hers whatever shows.
Choices shownBySections(Choices valid, const Choices& own, const KindShows& shows)
{
    if (!shows.printedStyle) {
        valid.style.reset();
        valid.logos.reset();
    }
    if (!shows.counts)
        valid.count.reset();
    if (!shows.secondCount)
        valid.secondCount.reset();
    if (!shows.online)
        valid.styleDigital.reset();
    if (!shows.qrMaterial)
        valid.qr.brand = valid.qr.table = valid.qr.door = valid.qr.stand = std::nullopt;
    if (!shows.orderSheet)
        valid.orderSheet.reset();
    if (!shows.menuLayout)
        valid.formatVisualize.reset();
    if (!shows.wineLayout)
        valid.wineFormatVisualize.reset();
    if (valid.styleAttributes) {
        const std::vector<StyleAttribute> given = own.styleAttributes.value_or(std::vector<StyleAttribute> {});
        std::erase_if(*valid.styleAttributes, [&](const StyleAttribute& value) {
            const bool ofAStyleShown = value.menuStyleId == valid.style || value.menuStyleId == valid.styleDigital;
            return !ofAStyleShown && std::none_of(given.begin(), given.end(), [&](const StyleAttribute& each) {
                return isAttributeOf(each, value.attributeId, value.menuStyleId);
            });
        });
        if (valid.styleAttributes->empty())
            valid.styleAttributes = own.styleAttributes;
    }
    return valid;
}

const Validations& validations()
{
    static const Validations none;
    const ApplicationInformation* information = catalogue();
    return information ? information->validations : none;
}

}

// --- The rule ----------------------------------------------------------------------------------------

namespace {

// Row i of the rule is the choice whose value is i: none missing, none twice, none out of place.
template <std::size_t count>
constexpr bool eachChoiceInItsRow(const std::array<BrochureIntermediateData::ChoiceRule, count>& rules)
{
    for (std::size_t row = 0; row < count; ++row) {
        if (rules[row].which != static_cast<Choice>(row))
            return false;
    }
    return true;
}

}

const std::array<BrochureIntermediateData::ChoiceRule, BrochureIntermediateData::choiceCount>& BrochureIntermediateData::choiceRules()
{
    using Self = BrochureIntermediateData;
    using Id = std::optional<std::int64_t>;
    using Document = SaveBrochuresOrder;
    static constexpr std::array<ChoiceRule, choiceCount> rules {{
        {Choice::languages, "languages", "the languages the catalogue offers the kind, every one where it names none for "
            "it; a second one only where the kind shows one, the first again none", Unoffered::refused, Unoffered::first},
        {Choice::printedStyle, "printed style", "the printed styles of the kind («Estilo»), a chalkboard's those of its "
            "format (one of another format is none given); one of another kind stays, for the validation to name",
            Unoffered::refused, Unoffered::first, [](Choices& own) -> Id& { return own.style; },
            [](const Document& order) { return order.menu.style; }},
        {Choice::coverBrands, "cover brands", "the logos of the printed style shown, in each of the three places; those "
            "of another style are none given", Unoffered::refused, Unoffered::first},
        {Choice::count, "number of menus", "the kind's list of numbers, any number where it has none; counted while "
            "languages show", Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.count; },
            dayCountOf, &Self::countsOffered},
        {Choice::secondCount, "number of menus at the second price", "as the number of menus, once the kind has a "
            "second price", Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.secondCount; },
            secondCountOf, &Self::countsOffered},
        {Choice::onlineStyle, "online style", "the online styles of the kind («Estilo online»); one of another kind "
            "stays, for the validation to name", Unoffered::refused, Unoffered::first,
            [](Choices& own) -> Id& { return own.styleDigital; }, [](const Document& order) { return order.menu.styleDigital; }},
        {Choice::orderSheet, "order sheet", "the catalogue's order sheets", Unoffered::none, Unoffered::none,
            [](Choices& own) -> Id& { return own.orderSheet; },
            [](const Document& order) { return order.menu.orderSheetIdentifier; }, &Self::orderSheetsOffered},
        {Choice::layout, "layout", "the catalogue's menu layouts", Unoffered::first, Unoffered::first,
            [](Choices& own) -> Id& { return own.formatVisualize; },
            [](const Document& order) { return order.menu.formatVisualizeId; }, &Self::layoutsOffered},
        {Choice::wineLayout, "wine layout", "the catalogue's wine menu layouts", Unoffered::first, Unoffered::first,
            [](Choices& own) -> Id& { return own.wineFormatVisualize; },
            [](const Document& order) { return order.menu.wineFormatVisualizeId; }, &Self::wineLayoutsOffered},
        {Choice::qrBrand, "QR brand", "the QR brands of the kind's family", Unoffered::first, Unoffered::first,
            [](Choices& own) -> Id& { return own.qr.brand; }, [](const Document& order) { return order.menu.brandQrId; },
            &Self::brandQrIdsOffered},
        {Choice::tableVinyls, "table vinyls", "the catalogue's numbers of table vinyls, any number where it lists none",
            Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.qr.table; },
            [](const Document& order) { return order.menu.brandQrTableQuantity; }, &Self::tableVinylsOffered},
        {Choice::doorVinyls, "door vinyls", "the catalogue's numbers of door vinyls, any number where it lists none",
            Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.qr.door; },
            [](const Document& order) { return order.menu.brandQrCircleQuantity; }, &Self::doorVinylsOffered},
        {Choice::woodenStands, "wooden stands", "the catalogue's numbers of wooden stands, any number where it lists "
            "none", Unoffered::first, Unoffered::first, [](Choices& own) -> Id& { return own.qr.stand; },
            [](const Document& order) { return order.menu.brandQrTacoQuantity; }, &Self::standsOffered},
        {Choice::secondPriceType, "second price type", "the catalogue's price types but the main one", Unoffered::none,
            Unoffered::none},
        {Choice::featured, "featured product", "the chosen formats of the kind's family the catalogue lets be featured, "
            "ranked, while the chosen brands leave a place for one; the user's own takes its place whatever they leave, "
            "and a choice of none, the user's or kept, is none", Unoffered::none, Unoffered::first},
    }};
    static_assert(eachChoiceInItsRow(rules), "every choice has its row, in the order of Choice");
    return rules;
}

const BrochureIntermediateData::ChoiceRule& BrochureIntermediateData::ruleOf(Choice choice)
{
    return choiceRules()[static_cast<std::size_t>(choice)];
}

// --- What each kind offers -------------------------------------------------------------------------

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

// --- Each choice by its row ------------------------------------------------------------------------

std::optional<BrochureIntermediateData::LanguageIdentifiers> BrochureIntermediateData::languagesAs(BrochureType kind) const
{
    const auto* part = brochures();
    if (!part)
        return std::nullopt;
    const std::optional<LanguageIdentifiers>& own = choicesOf(kind).languages;
    const std::vector<Brochures::Language> offered = languagesOfKind(part->languages, kind);
    // The pair is offered whole or not at all; the second language of a kind that shows none is not
    // the kind's to offer, though the catalogue must still list it.
    const auto listed = [&](std::int64_t language) { return findById(part->languages, language) != nullptr; };
    const auto offers = [&](std::int64_t language) { return listed(language) && (offered.empty() || findById(offered, language)); };
    const bool secondShown = kindShows(kind, catalogueType(kind), MenuSwitches {}).secondLanguage;
    const bool pairOffered = own && offers(own->main)
        && (!own->secondary || (secondShown ? offers(*own->secondary) : listed(*own->secondary)));
    const std::optional<LanguageIdentifiers> given = own
        ? std::optional(LanguageIdentifiers {own->main, secondLanguageOf(own->main, own->secondary)}) : std::nullopt;
    // The first language the kind's form lists, and no second.
    return shownByRow(Choice::languages, given, pairOffered, [&]() -> std::optional<LanguageIdentifiers> {
        if (offered.empty())
            return std::nullopt;
        return LanguageIdentifiers {offered.front().id, std::nullopt};
    });
}

std::optional<PriceType> BrochureIntermediateData::selectedSecondPriceType(BrochureType kind) const
{
    const std::optional<PriceType> type = choicesOf(kind).secondPriceType;
    // The main type is no second one: its prices would be the main prices, its count the day count.
    return shownByRow(Choice::secondPriceType, type, type && *type != PriceType::main && listsPriceType(*type),
        [&]() -> std::optional<PriceType> {
            const std::vector<Brochures::Price> offered = secondPriceTypesOffered();
            return offered.empty() ? std::nullopt : std::optional(offered.front().id);
        });
}

std::optional<PriceType> BrochureIntermediateData::secondPriceTypeAs(BrochureType kind) const
{
    const auto* type = catalogueType(kind);
    return type && type->isSecondBrochuresPriceAllowed ? selectedSecondPriceType(kind) : std::nullopt;
}

std::optional<std::int64_t> BrochureIntermediateData::styleShownAs(BrochureType kind, bool online) const
{
    const auto* part = brochures();
    std::optional<std::int64_t> given = online ? choicesOf(kind).styleDigital : choicesOf(kind).style;
    const std::vector<Brochures::Style> offered = stylesOfferedAs(kind, online);
    const Brochures::Style* style = part && given ? findById(part->styles, *given) : nullptr;
    // A chalkboard offers the styles of the format the user chose: a style of the kind chosen for
    // another format is none given for this one, where it offers some.
    const Brochures::Type* type = catalogueType(kind);
    const bool ofTheKind = style && isStyleValid(*style, kind)
        && (!style->applicationFather || (type && style->applicationFather == type->applicationFather));
    if (!online && kind == BrochureType::chalkboard && ofTheKind && !findById(offered, *given) && !offered.empty())
        given.reset();
    // A style the catalogue lists stays the user's, the validation saying whether it is the kind's;
    // one it no longer lists is not offered.
    return shownByRow(online ? Choice::onlineStyle : Choice::printedStyle, given, style != nullptr,
        [&] { return offered.empty() ? std::nullopt : std::optional(offered.front().id); });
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

std::optional<BrochureIntermediateData::FeaturedFormat> BrochureIntermediateData::featuredAs(BrochureType kind) const
{
    const Brochures::Type* type = catalogueType(kind);
    if (!type || !type->parameters || !type->parameters->isHighlightable)
        return std::nullopt;
    const KindChoices& own = choicesOf(kind);
    // A choice of none, the user's or the one kept, is none.
    const bool given = own.featuredBy != FeaturedBy::catalogue;
    if (given && !own.featured)
        return std::nullopt;
    // A featured product takes a place the chosen brands may leave free for none; the user's own
    // takes it whatever they leave. A format shows as featured while it is chosen, of the kind's
    // family, and the catalogue lets it be featured.
    const bool place = featuredPlaceAs(kind).leavesPlace();
    const auto shows = [&](const FeaturedFormat& featured) {
        const Product::ProductFormat* format = findCatalogued(featured.format, featured.product);
        return format && format->isHighlightable && isSelected(featured.format, featured.product)
            && belongsToCurrentFamily(featured.product, type);
    };
    const bool offered = given && shows(*own.featured) && (own.featuredBy == FeaturedBy::user || place);
    return shownByRow(Choice::featured, given ? own.featured : std::nullopt, offered,
        [&] { return place ? rankedFeatured(*type) : std::nullopt; });
}

std::optional<BrochureIntermediateData::FeaturedFormat> BrochureIntermediateData::rankedFeatured(const Brochures::Type& type) const
{
    // The price screen's rows in its order: brands by position, highest first, each in catalogue
    // order; the first of the highest rank.
    std::optional<FeaturedFormat> best;
    std::int64_t bestRank = 0;
    for (const Product& product : selectedProducts()) {
        if (product.applicationFather != type.applicationFather)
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
    // The cover brands given are those of the style chosen; of a style shown first, or another one,
    // none is given, and the style's first logo shows in each of the three places, as its pickers
    // show them.
    const Brochures::Style* style = part && valid.style ? findById(part->styles, *valid.style) : nullptr;
    const std::optional<LogoIdentifiers> logosGiven = valid.style == own.style ? own.logos : std::nullopt;
    valid.logos = shownByRow(Choice::coverBrands, logosGiven, validSelectedLogoIdentifiers(kind).has_value(),
        [&]() -> std::optional<LogoIdentifiers> {
            const std::vector<Brochures::Logo> logos = style ? styleLogos(*style, part->logos) : std::vector<Brochures::Logo> {};
            if (logos.empty())
                return std::nullopt;
            return LogoIdentifiers {logos.front().id, logos.front().id, logos.front().id, 1, 2, 3};
        });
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
    // The choices of one identifier, each by its row alone.
    for (const ChoiceRule& rule : choiceRules()) {
        if (rule.of && rule.offers)
            rule.of(valid) = shownAmong(rule.which, rule.of(own), (this->*rule.offers)(kind));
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

BrochureIntermediateData::KindChoices BrochureIntermediateData::leftChoicesOf(BrochureType kind) const
{
    KindChoices left = choicesOf(kind);
    const KindShows shows = kindShows(kind, catalogueType(kind), switchesAs(kind));
    KindChoices shown = shownBySections(validChoicesOf(kind), left, shows);
    // The featured product shown by default stays a default, none too: kept, it gives way where the
    // brands leave no place and comes back when its format is chosen again.
    if (left.featuredBy != FeaturedBy::user && shows.featured) {
        const std::optional<FeaturedFormat> featured = featuredAs(kind);
        // Where the brands leave no place, the one kept before stays for when they leave one.
        if (featured || featuredPlaceAs(kind).leavesPlace())
            left.featured = featured;
        left.featuredBy = FeaturedBy::kept;
    }
    // A value shown is the kind's own; one refused (choiceRules) shows none and stays as it is.
    const auto keep = [](auto& choice, const auto& shownValue) {
        if (shownValue)
            choice = shownValue;
    };
    keep(left.languages, shown.languages);
    keep(left.logos, shown.logos);
    keep(left.styleAttributes, shown.styleAttributes);
    for (const ChoiceRule& rule : choiceRules()) {
        if (rule.of)
            keep(rule.of(left), rule.of(shown));
    }
    left.qr.type = shown.qr.type;
    return left;
}

void BrochureIntermediateData::keepFirstValuesOf(BrochureType kind)
{
    kindChoices[kind] = leftChoicesOf(kind);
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
