/*
 * Builds the shared state that the draft tests run on: small builders make formats, products and
 * menu types, catalogue() assembles them, and DraftTest installs the result in the application
 * singleton before each test. The draft then reads its lists and limits from that singleton, so a
 * test changes a rule by editing the installed catalogue, for instance through parametersOf(). The
 * ids, positions and list orders deliberately disagree, so that a result sorted by the wrong key
 * shows up.
 */
#pragma once
// A small drink-menu catalogue, a temporary device folder and an open drink-menu section for the
// draft's tests.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "support/TestSupport.h"

namespace draft_fixture {

inline Product::ProductFormat format(std::int64_t id, std::string icon, std::optional<double> price,
    double minimalPrice, bool highlightable)
{
    Product::ProductFormat format;
    format.id = id;
    // Derived from the id so the two never coincide: format 12 gets type 112, and a mix-up between
    // them shows in a test.
    format.typeId = 100 + id;
    format.icon = std::move(icon);
    format.price = price;
    format.minimalPrice = minimalPrice;
    format.isHighlightable = highlightable;
    return format;
}

inline Product product(std::int64_t id, std::string name, std::int64_t position, ApplicationFather father,
    std::vector<Product::ProductFormat> formats)
{
    // The local hides the function of the same name from here on, so this body cannot call
    // product() again.
    Product product;
    product.id = id;
    product.name = std::move(name);
    product.position = position;
    product.applicationFather = father;
    product.productList = std::move(formats);
    return product;
}

inline Brochures::Type::Parameters parameters()
{
    Brochures::Type::Parameters parameters;
    // The printed menu optional beside the online one, as a beer menu: a draft may be online only.
    parameters.allowSelectDigitalBrochure = true;
    parameters.allowNotSelectPaperBrouchure = true;
    parameters.checkUnitsNumber = true;
    // Any count from 50 to 500 lies within these limits; tests that need a list of counts set
    // rangeOrderQuantity themselves.
    parameters.minimumOrderQuantity = 50;
    parameters.maximumOrderQuantity = 500;
    parameters.isHighlightable = true;
    return parameters;
}

// The beer and drinks menus have a second price; the others none.
inline Brochures::Type type(BrochureType id, ApplicationFather father)
{
    Brochures::Type type;
    type.id = id;
    type.applicationFather = father;
    // Comparison binds tighter than ||, which binds tighter than the assignment, so the flag is
    // true for exactly these two kinds.
    type.isSecondBrochuresPriceAllowed = id == BrochureType::beer || id == BrochureType::beverage;
    type.parameters = parameters();
    return type;
}

// Beer brands 3 (formats 12, 10) and 5 (format 9); a wine 7 (format 15). Price types main,
// terrace and table; no night. Drink categories 1 (drinks 101, 102) and 2 (drink 201).
inline ApplicationInformation catalogue()
{
    // The text limits are small so that a test can exceed them with short strings.
    ApplicationInformation information;
    information.validations.customerFreeText = 5;
    information.validations.customerLocalPhone = 9;
    information.validations.customerUrl = 20;
    information.validations.customerInstagram = 20;
    information.validations.customerTwitter = 20;
    information.validations.customerFacebook = 20;

    // Format 12 stands before 10, so list order differs from id order. Format 10 has no price of
    // its own, only a minimal one, and cannot be highlighted, which gives tests both cases within
    // one brand.
    auto lager = product(3, "Lager", 2, ApplicationFather::orderBeer,
        {format(12, "33cl", 1.8, 1.0, true), format(10, "50cl", std::nullopt, 2.0, false)});
    // The category has to exist before its ids can be set through the arrow; the other two
    // products are left without one.
    lager.category = Product::Category {};
    lager.category->segmentId = 10;
    lager.category->typologyId = 11;
    lager.category->subTypologyId = 12;
    lager.category->tasteId = 13;
    lager.category->ageId = 14;
    lager.description = "Rubia";
    // The positions are 2, 9 and 5 for products 3, 5 and 7, so sorting by position gives 3, 7, 5,
    // unlike both the list and the id order.
    information.products = {lager, product(5, "Tostada", 9, ApplicationFather::orderBeer, {format(9, "Caña", 2.5, 1.5, true)}),
        product(7, "Blanco", 5, ApplicationFather::orderWine, {format(15, "Copa", 4.0, 0, true)})};

    Brochures brochures;
    brochures.languages = {Brochures::Language {1, "Español", "es", "", 1, {}}, Brochures::Language {2, "English", "en", "", 2, {}}};
    // Styles 20 and 22 share type 1 but only 20 lists logos, so switching between them changes
    // whether logos apply; style 21 has another type.
    Brochures::Style withLogos;
    withLogos.id = 20;
    withLogos.typeId = 1;
    withLogos.logotypeIdentifiers = {4, 9, 11};
    Brochures::Style beverageStyle;
    beverageStyle.id = 21;
    beverageStyle.typeId = 2;
    Brochures::Style plain;
    plain.id = 22;
    plain.typeId = 1;
    brochures.styles = {withLogos, beverageStyle, plain};
    brochures.orderSheets = {Brochures::OrderSheet {30, 1, "Comandero", "", {}, {}}};
    Brochures::BrandQr qr;
    qr.id = 40;
    brochures.brandQrs = {qr};
    brochures.menuFormatVisualize = {{1, "Lista", 1}, {2, "Mosaico", 2}};
    brochures.menuWineFormatVisualize = {{3, "Vinos", 1}};
    // Format 50 accepts 2 or 4 brands but not 3, and format 51 lists no number at all.
    Brochures::BlackBoardFormat twoOrFour;
    twoOrFour.id = 50;
    twoOrFour.numberOfSelectableBrands = {2, 4};
    Brochures::BlackBoardFormat noBrands;
    noBrands.id = 51;
    brochures.blackboardFormats = {twoOrFour, noBrands};
    // Only these four kinds exist here; parametersOf() throws for any other.
    brochures.types = {type(BrochureType::beer, ApplicationFather::orderBeer),
        type(BrochureType::beverage, ApplicationFather::orderBeer),
        type(BrochureType::chalkboard, ApplicationFather::orderBeer),
        type(BrochureType::wineA4, ApplicationFather::orderWine)};
    brochures.prices = {{PriceType::main, "Principal"}, {PriceType::terrace, "Terraza"}, {PriceType::table, "Mesa"}};
    brochures.drinks = {
        Brochures::Drink {1, "Refrescos", 1, std::nullopt,
            {{101, "Cola", 1, 1.5, std::nullopt, "Fría"}, {102, "Limón", 2, std::nullopt, std::nullopt, std::nullopt}}},
        Brochures::Drink {2, "Cafés", 5, "Calientes", {{201, "Solo", 3, std::nullopt, std::nullopt, std::nullopt}}},
    };
    information.brochures = brochures;
    return information;
}

// Returns a reference into the installed catalogue, so a change takes effect at once for code that
// reads the singleton. The catalogue must be installed first, and the reference must be fetched
// again once a test replaces the catalogue.
inline Brochures::Type::Parameters& parametersOf(BrochureType kind)
{
    // Has to be a reference: with a copy, the function would return parameters that die with the
    // loop variable.
    for (auto& type : AppSingleton::shared().applicationInformation->brochures->types) {
        if (type.id == kind)
            return *type.parameters;
    }
    throw std::logic_error("no such type");
}

// Changes only the open section; the shared draft and the catalogue stay as they were.
inline void openMenu(BrochureType kind)
{
    AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure {kind});
}

// Every test starts with the catalogue above, a beer menu open, a login result that does not
// require the customer code and an empty Documents folder.
class DraftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that the steps after it already run with the temporary folder as the
        // device's home.
        foundation::setDeviceHome(home.path());
        auto& app = AppSingleton::shared();
        app.applicationInformation = catalogue();
        app.loginResult = LoginResult {};
        openMenu(BrochureType::beer);
        // A new shared draft for each test, so choices made in one cannot reach the next.
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    }

    // Clears the three application values. The device home and the shared draft stay set until the
    // next SetUp() replaces them.
    void TearDown() override
    {
        auto& app = AppSingleton::shared();
        app.applicationInformation.reset();
        app.loginResult.reset();
        app.actualSection.reset();
    }

    // GoogleTest builds a new fixture object for each test, so each gets its own folder, which
    // exists before SetUp() and outlives TearDown().
    testsupport::TemporaryFolder home;
};

}
