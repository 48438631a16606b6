#include "brochure/document/KindShows.h"

#include <algorithm>
#include <array>

namespace {

using Menu = SaveBrochuresOrder::Menu;
using Parameters = Brochures::Type::Parameters;

// The rules of a kind nothing is known of: every part its switches leave is shown, so that what it
// holds there still counts.
Parameters everyPartShown()
{
    Parameters parameters;
    parameters.allowSelectDigitalBrochure = true;
    parameters.allowNotSelectPaperBrouchure = true;
    parameters.allowOrderSheet = true;
    parameters.allowDigitalPdf = true;
    parameters.printSecondPrice = true;
    parameters.multiLanguage = true;
    parameters.isRRSSAvailable = true;
    parameters.freeTextNumberOfFields = 3;
    parameters.isHighlightable = true;
    parameters.minimumOrderQuantity = 1;
    parameters.checkUnitsNumber = true;
    parameters.withMenuFormat = true;
    parameters.withMenuFormatWine = true;
    parameters.withTaco = true;
    return parameters;
}

bool isSecondLine(const SaveBrochuresOrder::OrderLine& line)
{
    return line.priceIdentifier != PriceType::main;
}

}

KindShows kindShows(BrochureType kind, const Brochures::Type* rules, const MenuSwitches& switches)
{
    const Parameters parameters = rules ? rules->parameters.value_or(Parameters {}) : everyPartShown();
    KindShows shows;
    shows.onlineSwitch = parameters.allowSelectDigitalBrochure;
    shows.online = shows.onlineSwitch && switches.online;
    shows.printedQrSwitch = shows.onlineSwitch;
    shows.qrMaterial = shows.online && switches.printedQr;
    shows.woodenStands = shows.qrMaterial && parameters.withTaco;
    // A kind without the online menu is printed; so is one whose printed menu may not be left out.
    // Another leaves it to the user's switch, which its form shows only where the kind takes a
    // minimum of printed menus: without one, the printed menu is left out whatever the switch said.
    const bool printable = parameters.minimumOrderQuantity != 0;
    const bool paperOptional = shows.onlineSwitch && parameters.allowNotSelectPaperBrouchure;
    shows.paperSwitch = paperOptional && printable;
    shows.paper = shows.paperSwitch ? switches.paper : !paperOptional;
    shows.printedStyle = shows.paper || parameters.allowDigitalPdf;
    shows.counts = shows.paper && parameters.checkUnitsNumber;
    shows.secondPrice = rules ? rules->isSecondBrochuresPriceAllowed : true;
    shows.secondCount = shows.counts && shows.secondPrice && switches.secondPrice && parameters.printSecondPrice;
    shows.withoutPricesSwitch = !parameters.requiredPriceBeer;
    shows.withoutPrices = shows.withoutPricesSwitch && switches.withoutPrices;
    shows.secondLanguage = parameters.multiLanguage;
    shows.orderSheet = parameters.allowOrderSheet;
    shows.menuLayout = parameters.withMenuFormat;
    shows.wineLayout = parameters.withMenuFormatWine;
    // Its form shows the chalkboard formats with the printed-menu switch: not without a minimum.
    shows.chalkboardFormat = kind == BrochureType::chalkboard && printable;
    shows.qrOtherMenu = kind == BrochureType::mantel;
    shows.featured = parameters.isHighlightable;
    shows.socialMedia = parameters.isRRSSAvailable;
    // Another count leaves the form's three fields as they are.
    const std::int64_t freeTexts = parameters.freeTextNumberOfFields;
    shows.freeTexts = freeTexts >= 0 && freeTexts <= 3 ? freeTexts : 3;
    shows.otherDrinks = kind == BrochureType::beverage || kind == BrochureType::menu;
    return shows;
}

MenuSwitches switchesOf(const SaveBrochuresOrder& order)
{
    MenuSwitches switches;
    switches.paper = order.includePaperBrochure;
    switches.online = order.includeDigitalBrochure;
    switches.printedQr = order.printDigitalBrochure;
    switches.withoutPrices = order.menu.withoutPriceBeer.value_or(false);
    switches.secondPrice = std::any_of(order.orderLines.begin(), order.orderLines.end(), isSecondLine);
    return switches;
}

MenuSwitches usersSwitchesNamedBy(const SaveBrochuresOrder& order)
{
    return MenuSwitches {.paper = order.includePaperBrochureTmp, .online = order.includeDigitalBrochureTmp,
        .printedQr = order.printDigitalBrochureTmp};
}

MenuSwitches usersSwitchesTaken(const KindShows& shows, MenuSwitches held, const MenuSwitches& given)
{
    if (shows.paperSwitch)
        held.paper = given.paper;
    if (shows.onlineSwitch)
        held.online = given.online;
    if (shows.printedQrSwitch)
        held.printedQr = given.printedQr;
    return held;
}

std::optional<std::int64_t> secondLanguageOf(std::int64_t first, std::optional<std::int64_t> second)
{
    return second == first ? std::nullopt : second;
}

void narrowToItsKind(SaveBrochuresOrder& order, const Brochures::Type* rules, NarrowedFor purpose)
{
    const std::optional<SaveBrochuresOrder::KindNote> note = order.kindNote;
    if (!rules && note)
        rules = &note->rules;
    const KindShows shows = kindShows(order.menu.orderType, rules, switchesOf(order));
    const bool comparing = purpose == NarrowedFor::comparing;
    Menu& menu = order.menu;

    order.includePaperBrochure = shows.paper;
    order.includeDigitalBrochure = shows.online;
    order.printDigitalBrochure = shows.printedQrSwitch && order.printDigitalBrochure;

    menu.language2Id = shows.secondLanguage ? secondLanguageOf(menu.language1Id, menu.language2Id) : std::nullopt;
    if (!shows.orderSheet)
        menu.orderSheetIdentifier.reset();
    if (!shows.menuLayout)
        menu.formatVisualizeId.reset();
    if (!shows.wineLayout)
        menu.wineFormatVisualizeId.reset();
    if (!shows.chalkboardFormat)
        menu.orientation.reset();
    menu.showQrOtherMenu = shows.qrOtherMenu && menu.showQrOtherMenu.value_or(false);
    menu.withoutPriceBeer = shows.withoutPrices;
    if (!shows.featured)
        menu.highlightedProductIdentifier.reset();

    if (!shows.online)
        menu.styleDigital.reset();
    if (!shows.qrMaterial) {
        menu.brandQrId.reset();
        menu.brandQrTableQuantity.reset();
        menu.brandQrCircleQuantity.reset();
        menu.brandQrTacoQuantity.reset();
    } else if (!shows.woodenStands && menu.brandQrTacoQuantity) {
        // A kind without wooden stands asks for none.
        menu.brandQrTacoQuantity = 0;
    }

    if (!shows.printedStyle) {
        menu.style.reset();
        menu.selectedLogoIdentifiersList.reset();
    }
    // Printed copies only of a printed menu that shows its numbers.
    for (SaveBrochuresOrder::OrderLine& line : order.orderLines) {
        if (!shows.counts || (comparing && isSecondLine(line) && !shows.secondCount))
            line.quantity = 0;
    }

    if (!shows.secondPrice) {
        std::erase_if(order.orderLines, isSecondLine);
        for (Menu::BeerBrand& brand : menu.beerBrands) {
            for (Menu::BeerBrand::Beer& beer : brand.beers)
                std::erase_if(beer.prices, [](const auto& price) { return price.id != rawValue(PriceType::main); });
        }
        if (menu.otherDrinks) {
            for (Menu::OtherDrinkCategory& category : *menu.otherDrinks) {
                for (auto& drink : category.elements)
                    std::erase_if(drink.prices, [](const auto& price) { return price.identifier != PriceType::main; });
            }
        }
    }

    // The values of a style the menu does not show are another section's or another kind's.
    if (menu.menuStyleAttributes) {
        auto& attributes = *menu.menuStyleAttributes;
        const auto removed = std::erase_if(attributes, [&](const Menu::MenuStyleAttribute& attribute) {
            return attribute.menuStyleId != menu.style && attribute.menuStyleId != menu.styleDigital;
        });
        if (removed && attributes.empty())
            menu.menuStyleAttributes.reset();
    }

    if (!shows.otherDrinks) {
        if (comparing)
            menu.otherDrinks.reset();
        else
            menu.otherDrinks = std::vector<Menu::OtherDrinkCategory> {};
    }

    if (!comparing)
        return;
    // An earlier version kept the brands of another family with a kept menu, and said in its note
    // which they were and which format the kind featured: its menus are read as it read them.
    if (note && note->otherFamilyBrands) {
        const std::vector<std::int64_t>& others = *note->otherFamilyBrands;
        std::erase_if(menu.beerBrands, [&](const Menu::BeerBrand& brand) {
            return std::find(others.begin(), others.end(), brand.brand) != others.end();
        });
        if (shows.featured)
            menu.highlightedProductIdentifier = note->featured;
    }
    if (shows.withoutPrices) {
        for (Menu::BeerBrand& brand : menu.beerBrands) {
            for (Menu::BeerBrand::Beer& beer : brand.beers)
                beer.prices.clear();
        }
    }
    Customer& customer = menu.customer;
    const std::array<std::optional<std::string>*, 3> freeTexts {&customer.freeText1, &customer.freeText2, &customer.freeText3};
    for (std::size_t place = static_cast<std::size_t>(shows.freeTexts); place < freeTexts.size(); ++place)
        freeTexts[place]->reset();
    if (!shows.socialMedia) {
        customer.facebook.reset();
        customer.twitter.reset();
        customer.instagram.reset();
    }
}
