/*
 * Builds the catalogue the screen tests run on, from small builders for formats, brands and
 * categories up to one ApplicationInformation. catalogue returns a new value at each call, so a
 * test can change its copy without touching the next one. The entries are chosen for their
 * differences: equal positions, absent categories, lists out of order and formats kept off menus.
 * openMenu only records which kind of menu is open, so it belongs before the screen that depends
 * on it.
 */
#pragma once
// A drink-menu catalogue with beer brands, classifications and other drinks, and the set-up the
// screens of the products module need: a temporary device folder, a clean kit, the scenes
// registered and a drink menu open.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppSingleton.h"
#include "brochure/document/PriceType.h"
#include "models/ApplicationInformation.h"

namespace products_fixture {

inline Product::ProductFormat format(std::int64_t id, std::string icon, double factor = 1.0, bool shownOnMenus = true)
{
    Product::ProductFormat made;
    made.id = id;
    // All formats share type 3, the product type Caña further down, whatever their icon says.
    made.typeId = 3;
    made.icon = std::move(icon);
    made.factorCorrection = factor;
    made.showOnBrochures = shownOnMenus;
    made.price = 2.5;
    return made;
}

// The name for searching is passed in and not derived from the display name, so both have to be
// kept in step by hand: "Álamo Especial" goes with "alamo especial".
inline Product brand(std::int64_t id, std::string name, std::string sanitized, std::int64_t position,
    ApplicationFather father, std::vector<Product::ProductFormat> formats)
{
    Product made;
    made.id = id;
    made.name = std::move(name);
    made.nameSanitice = std::move(sanitized);
    made.position = position;
    made.applicationFather = father;
    made.productList = std::move(formats);
    return made;
}

// The four identifiers have the same type, so the compiler does not notice two of them swapped;
// the order is property, segment, typology, taste.
inline Product::Category category(std::int64_t property, std::int64_t segment, std::int64_t typology, std::int64_t taste,
    std::optional<std::string> label)
{
    Product::Category made;
    made.categoryLabelAll = std::move(label);
    made.propertyId = property;
    made.segmentId = segment;
    made.typologyId = typology;
    made.tasteId = taste;
    return made;
}

// Beer brands 10 "Álamo Especial" (formats 101, 102; 103 not on menus), 20 "Bosque Tostada"
// (201), 30 "Cumbre Sin" (301, 302; no category), 50 (nothing on menus); a wine 40. The beer menu
// allows 2 to 5 brands; the chalkboard format 60 allows 1 or 3 brands.
inline ApplicationInformation catalogue()
{
    ApplicationInformation information;
    // Shares position 3 with Cumbre Sin. The screen shows the two in the order of the product
    // list, so swapping them there changes the expected 20, 10, 30.
    auto alamo = brand(10, "Álamo Especial", "alamo especial", 3, ApplicationFather::orderBeer,
        {format(101, "Caña"), format(102, "Botella", 1.2), format(103, "Barril", 1.0, false)});
    alamo.category = category(1, 11, 12, 14, "Premium · Lager · Suave");
    alamo.bitterness = 2;
    alamo.pairings = std::vector<std::int64_t> {1};
    alamo.pairingsLabel = "Carnes rojas";
    auto bosque = brand(20, "Bosque Tostada", "bosque tostada", 1, ApplicationFather::orderBeer, {format(201, "Caña")});
    bosque.category = category(2, 11, 12, 15, "Premium · Lager · Intensa");
    // Without a category this brand has no property, so choosing any property in the filter hides
    // it.
    auto cumbre = brand(30, "Cumbre Sin", "cumbre sin", 3, ApplicationFather::orderBeer,
        {format(301, "Lata", 0.8), format(302, "Botella", 0.8)});
    auto rioja = brand(40, "Vino Rioja", "vino rioja", 1, ApplicationFather::orderWine, {format(401, "Copa")});
    // Its one format is not shown on menus, which keeps brand 50 off the list although its
    // position 2 would place it second.
    auto hidden = brand(50, "Sin formatos", "sin formatos", 2, ApplicationFather::orderBeer, {format(501, "Caña", 1.0, false)});
    information.products = {alamo, bosque, cumbre, rioja, hidden};

    Brochures brochures;
    Brochures::Type beer;
    beer.id = BrochureType::beer;
    beer.applicationFather = ApplicationFather::orderBeer;
    beer.isSecondBrochuresPriceAllowed = true;
    // The parameters are optional and have to be created before the lines below can set them.
    beer.parameters = Brochures::Type::Parameters {};
    beer.parameters->minBrandSelection = 2;
    beer.parameters->maxBrandSelection = 5;
    beer.parameters->isHighlightable = true;
    beer.parameters->highLightedNumber = 1;
    beer.parameters->showProductSecondary = true;
    // A copy of the finished beer type: it keeps the 2 to 5 brands and the beer family, and only
    // the differences follow. A change to beer above this line reaches the chalkboard and the
    // flyer too.
    Brochures::Type chalkboard = beer;
    chalkboard.id = BrochureType::chalkboard;
    chalkboard.parameters->isHighlightable = false;
    chalkboard.parameters->showProductSecondary = false;
    chalkboard.isSecondBrochuresPriceAllowed = false;
    chalkboard.parameters->minimumOrderQuantity = 1;   // printed boards, with their formats
    Brochures::Type flyer = beer;
    flyer.id = BrochureType::flyer;
    // The flyer takes no limits over from beer: both ends are absent, which is not the same as
    // zero.
    flyer.parameters->minBrandSelection.reset();
    flyer.parameters->maxBrandSelection.reset();
    flyer.parameters->isHighlightable = false;
    flyer.parameters->showProductSecondary = false;
    // Built from nothing instead of copied, so wine has default parameters and none of beer's
    // settings.
    Brochures::Type wine;
    wine.id = BrochureType::wineA4;
    wine.applicationFather = ApplicationFather::orderWine;
    wine.parameters = Brochures::Type::Parameters {};
    brochures.types = {beer, chalkboard, flyer, wine};

    Brochures::BlackBoardFormat oneOrThree;
    oneOrThree.id = 60;
    oneOrThree.numberOfSelectableBrands = {1, 3};
    brochures.blackboardFormats = {oneOrThree};

    // Two properties for beer and one for wine: the filter shows for beer and hides for wine,
    // where there is nothing to choose between.
    brochures.brandProperties = {{1, ApplicationFather::orderBeer, "Propia"}, {2, ApplicationFather::orderBeer, "Importada"},
        {3, ApplicationFather::orderWine, "Bodega"}};
    // The tastes stand against their positions, 2 before 1, so the list order and the position
    // order can be told apart. Intensa has a colour text that is not hexadecimal and no second
    // colour.
    brochures.brandTastes = {{14, ApplicationFather::orderBeer, "Suave", 2, "#FFFFFF", "#1A2B3C", false},
        {15, ApplicationFather::orderBeer, "Intensa", 1, "#12ZZZZ9", std::nullopt, false}};
    // Also out of position order, and with one wine entry that a beer form has to leave out.
    brochures.brandTypologies = {{13, ApplicationFather::orderBeer, "Ale", 2}, {12, ApplicationFather::orderBeer, "Lager", 1},
        {19, ApplicationFather::orderWine, "Tinto", 1}};
    brochures.brandSubTypologies = {{21, ApplicationFather::orderBeer, "Especial", 1}};
    brochures.brandAges = {{31, ApplicationFather::orderBeer, "Joven", 1}};
    brochures.brandSegments = {{16, ApplicationFather::orderBeer, "Clásico", 2, std::nullopt},
        {11, ApplicationFather::orderBeer, "Premium", 1, std::nullopt}};
    Brochures::ProductType cana;
    cana.id = 3;
    cana.position = 1;
    cana.name = "Caña";
    // The product type has its own factor of 1.5, different from the 1.0 of the Caña formats, so a
    // test can tell which one was used.
    cana.factorCorrection = 1.5;
    Brochures::ProductType botella;
    botella.id = 4;
    botella.position = 2;
    botella.name = "Botella";
    Brochures::ProductType copa;
    copa.id = 5;
    copa.applicationFather = ApplicationFather::orderWine;
    copa.name = "Copa";
    brochures.productTypes = {cana, botella, copa};

    brochures.prices = {{PriceType::main, "Barra"}, {PriceType::terrace, "Terraza"}};
    // Refrescos is listed first but has position 2. Product numbers 101, 102 and 201 also occur as
    // beer formats; they are separate lists, so a number means nothing without its list. Cola
    // alone has a price here.
    brochures.drinks = {
        Brochures::Drink {1, "Refrescos", 2, std::nullopt,
            {{101, "Cola", 1, 1.5, std::nullopt, std::nullopt}, {102, "Limón", 2, std::nullopt, std::nullopt, "Natural"}}},
        Brochures::Drink {2, "Cafés", 1, "Calientes", {{201, "Solo", 1, std::nullopt, std::nullopt, "Corto"}}},
    };
    information.brochures = brochures;
    return information;
}

inline void openMenu(BrochureType kind)
{
    AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure {kind});
}

}
