/*
 * Settles when two orders count as the same one, for the five kinds of document that orderDigestOf
 * reads. A builder makes a base order of each kind, and expectDigests applies one change at a time
 * to a copy and checks whether the digest stays equal or differs. The rows reach into the
 * builders' lists by index, so changing a builder can change what a row tests. The last test goes
 * through OrderSendStates instead: it writes a record holding a digest of an earlier form and
 * checks how today's orders are read against it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "activation/ActivationOrder.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DeviceHome.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "promotion/PromotionOrder.h"
#include "sellingsheet/SellingSheetModel.h"
#include "textile/document/SaveTextileOrder.h"

namespace {

using Request = NetworkManager::OrderRequestType;
using Menu = SaveBrochuresOrder::Menu;

// A beer menu for 100400 with two brands, a style's two text attributes, three logos and no drinks.
SaveBrochuresOrder menu()
{
    // The base for most drink-menu rows. Its lists have several entries so that reversing them
    // really changes the sequence, and its empty values are there for rows that swap one way of
    // saying "nothing" for another.
    SaveBrochuresOrder order;
    order.menu.customer.pold = "100400";
    order.menu.customer.name = "Taberna del Puerto";
    order.menu.customer.email = "taberna@velko.test";
    // The main line comes first, and the rows that change a quantity rely on that through front().
    order.orderLines.push_back({PriceType::main, 2});
    order.orderLines.push_back({PriceType::terrace, 1});
    order.menu.style = 7;
    // Attribute 32 has no value. Rows replace it with an empty text or remove it, and both must
    // read like this; 31 is the one whose text counts.
    order.menu.menuStyleAttributes = {{{31, 7, "Desde 1920", std::nullopt}, {32, 7, std::nullopt, std::nullopt}}};
    order.menu.beerBrands = {
        {11, 1, 2, 3, 4, 5, "Lager", std::nullopt, {{101, 1, false, 33, {{1, 2.5}, {2, 3.0}}}, {102, 1, true, 50, {{1, 3.5}}}}},
        {12, 1, 2, 3, 4, 5, "Tostada", std::nullopt, {{121, 1, false, 33, {{1, 2.8}}}}},
    };
    // Each logo carries its place as a number, so the sequence of the list says nothing by itself.
    order.menu.selectedLogoIdentifiersList = {{{501, 1}, {502, 2}, {503, 3}}};
    // Present but empty, so that a row can compare it with no list at all.
    order.menu.otherDrinks.emplace();
    setOrderIdentity(order, OrderIdentity{});
    return order;
}

// A drinks menu with a catalogue category and one of the user's own.
SaveBrochuresOrder drinksMenu()
{
    // Extends menu() with the two ways an entry can be named: the catalogue category and its
    // drinks have a number and no name, while the user's own category and its drink have a name
    // and no number.
    SaveBrochuresOrder order = menu();
    order.menu.orderType = BrochureType::beverage;
    using Category = Menu::OtherDrinkCategory;
    order.menu.otherDrinks = {{
        Category{4, std::nullopt, 1, std::nullopt, {{41, std::nullopt, 1, std::nullopt, {{PriceType::main, 4.0}}}, {42, std::nullopt, 2, std::nullopt, {{PriceType::main, 5.0}}}}},
        Category{std::nullopt, "De la casa", 2, std::nullopt, {{std::nullopt, "Vermut", 1, std::nullopt, {{PriceType::main, 3.0}}}}},
    }};
    return order;
}

SaveTextileOrder textile()
{
    // Three lines with different articles and quantities, so a reversed list is a different
    // sequence of the same lines. The customer is always present here, which the rows that reach
    // through order.customer need.
    SaveTextileOrder order;
    order.orderInformation.message = "Feria 2024";
    order.orderInformation.typographyId = 3;
    order.orderInformation.orderLines = {{701, 2}, {702, 6}, {711, 4}};
    order.customer = SaveTextileOrder::Customer{std::nullopt, "Bar El Sol", "Ana", "sol@velko.test", "600000000", "100200",
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    setOrderIdentity(order, OrderIdentity{});
    return order;
}

PromotionOrder poster()
{
    // The logo and the comment are empty texts here, not missing ones, so that a row can reset
    // both and expect the same digest. Two entries in each list make reversing them meaningful.
    PromotionOrder order;
    order.save = true;
    order.promotionId = 12;
    order.imageLogo = "";
    order.emails = {{"ana@velko.test"}, {"luis@velko.test"}};
    order.supports = {{3, 1}, {4, 1}};
    order.attributes = {{5, "2x1"}, {6, "Verano"}};
    order.customer = {77, "100200", "Bar El Sol"};
    order.dateFrom = "2024-06-01";
    order.dateTo = "2024-06-30";
    order.showPromotionDay6 = true;
    order.comment = "";
    return order;
}

ActivationOrder activation()
{
    // Both lists are optional and are given a value here; the rows and setOptionalTexts
    // dereference them without a check.
    ActivationOrder order;
    order.customer = {"Bar El Sol", 100200, "sol@velko.test", "600000000", "Ana", "Calle Mayor 1, Sevilla", "41001", "Sevilla"};
    order.activationInfo.activationId = 4;
    order.activationInfo.dateEvent = "14-06-2024";
    order.activationInfo.hourFrom = "20:00";
    order.activationInfo.hourTo = "23:00";
    order.activationInfo.favoriteSteward = "Luis";
    order.activationInfo.itemList = {{{1}, {2}}};
    order.activationInfo.attributesList = {{{9, "DJ"}, {10, "Rock"}}};
    return order;
}

SellingSheetOrder sheet()
{
    // Starts from the empty sheet and fills in two modules, the fewest that can show a change of
    // sequence.
    SellingSheetOrder sheet = SellingSheetOrder::emptySheet();
    sheet.styleIdentifier = 2;
    sheet.orderName = "Bar Central";
    sheet.title = "Ofertas de verano";
    sheet.emailToSend1 = "ana@velko.test";
    sheet.items = {{1, "A", 0, 301, 2, std::nullopt, std::nullopt, 30.0}, {2, "B", 1, 302, 1, 303, 1, 45.5}};
    return sheet;
}

// Every optional text of each kind's fixture at `text`: none, or an empty text (a field typed and
// cleared); for lists whose entries are texts, an empty entry added.
using OptionalText = std::optional<std::string>;

// The style attributes and the drink categories must both hold a value, as they are dereferenced.
// The pointer list lets one loop set every customer text; an optional text added to Customer is
// covered only once it is listed here too.
void setOptionalTexts(SaveBrochuresOrder& order, const OptionalText& text)
{
    Customer& customer = order.menu.customer;
    for (OptionalText* field : {&customer.email, &customer.telephone, &customer.contact, &customer.localPhone, &customer.url,
             &customer.facebook, &customer.twitter, &customer.instagram, &customer.freeText1, &customer.freeText2, &customer.freeText3,
             &customer.placePostalCode, &customer.placeLocality, &customer.placeProvinceName, &customer.imageLogo, &customer.commentImageLogo})
        *field = text;
    for (Menu::MenuStyleAttribute& attribute : *order.menu.menuStyleAttributes)
        attribute.value = text;
    for (Menu::BeerBrand& brand : order.menu.beerBrands)
        brand.name = text, brand.description = text;
    // This also overwrites the names that tell the user's own entries apart. The comparison still
    // holds, because the base went through the same function with no text and lost those names as
    // well.
    for (Menu::OtherDrinkCategory& category : *order.menu.otherDrinks) {
        category.name = text, category.description = text;
        for (Menu::OtherDrinkCategory::OtherDrink& drink : category.elements)
            drink.name = text, drink.description = text;
    }
}

// Needs an order with a customer. The bar's name and code are not among the fields set, so the
// order stays one for the same bar.
void setOptionalTexts(SaveTextileOrder& order, const OptionalText& text)
{
    order.orderInformation.orderComment = text;
    SaveTextileOrder::Customer& customer = *order.customer;
    for (OptionalText* field : {&customer.contactName, &customer.email, &customer.telephone, &customer.placePostalCode,
             &customer.placeLocality, &customer.placeProvinceName})
        *field = text;
}

void setOptionalTexts(PromotionOrder& order, const OptionalText& text)
{
    for (OptionalText* field : {&order.imageLogo, &order.dateFrom, &order.dateTo, &order.comment})
        *field = text;
    // With no text nothing is added, so the base keeps its two addresses and two attributes while
    // the changed copy has three of each. The digests are equal only if the empty entries are
    // dropped. Attribute 8 is not in the fixture, so it cannot be mistaken for a change to 5 or 6.
    if (text) {
        order.emails.push_back({*text});
        order.attributes.push_back({8, *text});
    }
}

void setOptionalTexts(ActivationOrder& order, const OptionalText& text)
{
    ActivationOrder::CustomerActivation& customer = order.customer;
    ActivationOrder::ActivationInfo& info = order.activationInfo;
    for (OptionalText* field : {&customer.email, &customer.telephone, &customer.contact, &customer.postalCode, &customer.city,
             &info.comment, &info.favoriteSteward, &info.localInformation})
        *field = text;
    // As for the poster, the empty entry is added on one side only, under the number 11, which the
    // fixture does not use.
    if (text)
        info.attributesList->push_back({11, *text});
}

void setOptionalTexts(SellingSheetOrder& sheet, const OptionalText& text)
{
    for (OptionalText* field : {&sheet.subtitle, &sheet.freeText, &sheet.distributionLogo, &sheet.distributionLogoURL,
             &sheet.emailToSend1, &sheet.emailToSend2, &sheet.emailToSend3})
        *field = text;
    // Replaces the codes "A" and "B" of the fixture, so the modules are told apart by their other
    // fields.
    for (SellingSheetOrder::Item& item : sheet.items)
        item.promotionCode = text;
}

// Takes the document by value and returns the changed copy, so a fixture can be passed straight
// in. The overloads it chooses from are declared above it, where the template's ordinary lookup
// finds them.
template <class Document>
Document withOptionalTexts(Document document, const OptionalText& text)
{
    setOptionalTexts(document, text);
    return document;
}

// One row of a digest test: a change to make to a copy of the base order, and whether the result
// still counts as the same order.
template <class Document>
struct Variant {
    const char* what;
    // A plain function pointer, so a row's lambda cannot capture anything; whatever it needs must
    // be in the document or written in the lambda.
    void (*change)(Document&);
    bool sameOrder;
};

template <class Document>
void expectDigests(const Document& base, std::initializer_list<Variant<Document>> variants)
{
    for (const Variant<Document>& variant : variants) {
        // A fresh copy for each row, so changes do not add up and a failing row does not affect
        // those after it.
        Document changed = base;
        variant.change(changed);
        // Compares two booleans, so a failure prints true or false and not the digests; the row's
        // text says which change it was.
        EXPECT_EQ(orderDigestOf(changed) == orderDigestOf(base), variant.sameOrder) << variant.what;
    }
}

template <class T>
void reverse(std::vector<T>& list)
{
    std::ranges::reverse(list);
}

// A record that declares no canonical form is no order the record can digest.
static_assert(!DeclaresOrderContent<Customer>);

// What an order holds is what the server receives, without what says nothing of the order: the
// device's identity, the file name, the server's numbers, the kind of request, the send button, and
// the editor's memory of its switches. Anything else the server receives is another order.
TEST(OrderDigest, WhatSaysNothingOfTheOrderIsLeftOut)
{
    // Sorts single fields into those that leave the digest alone and those that change it. The two
    // printed-menu rows show how fine the line is: the remembered switch does not count, while the
    // switch that asks for the printed menu does.
    expectDigests<SaveBrochuresOrder>(menu(), {
        {"another identity", [](SaveBrochuresOrder& order) { setOrderIdentity(order, OrderIdentity{}); }, true},
        {"a file name", [](SaveBrochuresOrder& order) { order.filename = "Verano"; }, true},
        {"the server's number", [](SaveBrochuresOrder& order) { order.orderIdentifier = 1001; }, true},
        {"copied from a server order", [](SaveBrochuresOrder& order) { order.sourceIdentifier = 1001; }, true},
        {"a preview", [](SaveBrochuresOrder& order) { order.save = Request::sendPreview; }, true},
        {"printed by the bar", [](SaveBrochuresOrder& order) { order.printedMyself = !order.printedMyself; }, true},
        {"a line more at the main price, read as none", [](SaveBrochuresOrder& order) {
            // The base already has a main line of 2, and this second one of 7 is not read. The
            // next row raises that first line itself from 2 to 7, and there the digest changes.
            order.orderLines.push_back({PriceType::main, 7});
        }, true},
        {"another day count", [](SaveBrochuresOrder& order) { order.orderLines.front().quantity += 5; }, false},
        {"the printed menu's switch remembered", [](SaveBrochuresOrder& order) { order.includePaperBrochureTmp = !order.includePaperBrochureTmp; }, true},
        {"the printed menu asked for", [](SaveBrochuresOrder& order) { order.includePaperBrochure = !order.includePaperBrochure; }, false},
        {"three boards", [](SaveBrochuresOrder& order) { order.orderLines.front().quantity = 3; }, false},
        {"another contact", [](SaveBrochuresOrder& order) { order.menu.customer.contact = "Luis"; }, false},
    });
    expectDigests<SaveTextileOrder>(textile(), {
        {"a file name and a number", [](SaveTextileOrder& order) { order.filename = "Feria", order.orderIdentifier = 8001; }, true},
        {"kept in the cloud", [](SaveTextileOrder& order) { order.save = Request::saveCloud; }, true},
        {"another text", [](SaveTextileOrder& order) { order.orderInformation.message = "Feria 2025"; }, false},
    });
    // The empty sheet is enough here, so leaving out the preview flag does not depend on the sheet
    // having any content.
    expectDigests<SellingSheetOrder>(SellingSheetOrder::emptySheet(), {
        {"for a preview", [](SellingSheetOrder& sheet) { sheet.save = false; }, true},
        {"another title", [](SellingSheetOrder& sheet) { sheet.title = "Ofertas"; }, false},
    });
    // Orders of different kinds must not match either, since the record of sends compares digests
    // as plain values.
    EXPECT_NE(orderDigestOf(menu()), orderDigestOf(textile()));
}

// Each kind's canonical form: the same order written another way, or reached by another road, reads
// as one order; a change the server would print or deliver reads as another.
TEST(OrderDigest, DrinkMenuReadsAsTheServerReadsIt)
{
    // The rows above the blank line must read as the same order, those below it as another.
    // Several come in pairs that mark a limit: correcting the bar's name keeps the order while its
    // code is the same, and changing the code does not; relisting the logos keeps it, and moving
    // one to place 3 does not.
    expectDigests<SaveBrochuresOrder>(menu(), {
        {"the style swiped away and back: its values in another sequence, a cleared one empty",
            [](SaveBrochuresOrder& order) { order.menu.menuStyleAttributes = {{{32, 7, "", std::nullopt}, {31, 7, "Desde 1920", std::nullopt}}}; }, true},
        {"an attribute given no value, or none listed",
            [](SaveBrochuresOrder& order) { order.menu.menuStyleAttributes->pop_back(); }, true},
        {"brands, formats and prices built in another order", [](SaveBrochuresOrder& order) {
            // Turns the lists round at every level, so sorting only the outermost one would not be
            // enough. For instance, the first beer's prices {1, 2.5} and {2, 3.0} swap places
            // inside a beer that has itself moved.
            reverse(order.menu.beerBrands);
            for (Menu::BeerBrand& brand : order.menu.beerBrands) {
                reverse(brand.beers);
                for (Menu::BeerBrand::Beer& beer : brand.beers)
                    reverse(beer.prices);
            }
            // The two lines have different price types, so each is still the first of its type
            // after the turn. That is why this keeps the digest even though a repeated main line
            // is ignored.
            reverse(order.orderLines);
        }, true},
        {"the logos listed in another order, each in its place", [](SaveBrochuresOrder& order) { reverse(*order.menu.selectedLogoIdentifiersList); }, true},
        {"no drinks listed at all", [](SaveBrochuresOrder& order) { order.menu.otherDrinks.reset(); }, true},
        {"a blank field saved as an empty text", [](SaveBrochuresOrder& order) { order.menu.customer.instagram = ""; order.menu.customer.commentImageLogo = ""; }, true},
        {"downloaded: the server's numbers of the bar and its place",
            [](SaveBrochuresOrder& order) { order.menu.customer.id = 55, order.menu.customer.placeLocalityId = 8, order.menu.customer.placeProvinceId = 41; }, true},
        {"looked up: the bar's preferred brands", [](SaveBrochuresOrder& order) { order.menu.customer.priorityBrandIdentifiers = {{11, 12}}; }, true},
        {"the bar's name corrected, its code the same", [](SaveBrochuresOrder& order) { order.menu.customer.name = "Taberna El Puerto"; }, true},
        {"the QR switches read without a value", [](SaveBrochuresOrder& order) { order.menu.showQrOtherMenu = false, order.menu.withoutPriceBeer = false; }, true},

        {"a price changed", [](SaveBrochuresOrder& order) { order.menu.beerBrands[0].beers[0].prices[0].price = 2.6; }, false},
        {"a format taken out", [](SaveBrochuresOrder& order) { order.menu.beerBrands[0].beers.pop_back(); }, false},
        {"another bar", [](SaveBrochuresOrder& order) { order.menu.customer.pold = "100200"; }, false},
        {"another kind of menu", [](SaveBrochuresOrder& order) { order.menu.orderType = BrochureType::wineA4; }, false},
        {"another style", [](SaveBrochuresOrder& order) { order.menu.style = 8; }, false},
        {"another text on the cover", [](SaveBrochuresOrder& order) { (*order.menu.menuStyleAttributes)[0].value = "Desde 1921"; }, false},
        {"a logo in another place", [](SaveBrochuresOrder& order) { (*order.menu.selectedLogoIdentifiersList)[0].position = 3; }, false},
        {"a note on the bar's logo", [](SaveBrochuresOrder& order) { order.menu.customer.commentImageLogo = "Logo en blanco"; }, false},
    });
    // Repeats the checks one level deeper, for categories and their drinks. The user's own
    // category is known by its name: giving it the number -1 changes nothing, while renaming it
    // makes another order.
    expectDigests<SaveBrochuresOrder>(drinksMenu(), {
        {"categories and drinks in another order", [](SaveBrochuresOrder& order) {
            // Each entry takes its own position along, so the reversed lists still describe the
            // same printed sequence. Changing a position, as a later row does, is a real change.
            reverse(*order.menu.otherDrinks);
            for (Menu::OtherDrinkCategory& category : *order.menu.otherDrinks)
                reverse(category.elements);
        }, true},
        {"kept as a draft: the user's own category numbered", [](SaveBrochuresOrder& order) { (*order.menu.otherDrinks)[1].id = -1; }, true},
        {"another drink price", [](SaveBrochuresOrder& order) { (*order.menu.otherDrinks)[0].elements[0].prices[0].value = 4.5; }, false},
        {"a drink in another place", [](SaveBrochuresOrder& order) { (*order.menu.otherDrinks)[0].elements[0].position = 3; }, false},
        {"the own category named otherwise", [](SaveBrochuresOrder& order) { (*order.menu.otherDrinks)[1].name = "Nuestros"; }, false},
    });
    // The base has no optional text at all and the changed copy has an empty one in each such
    // field, so a single row covers them all. If it fails, some field tells "none" and "empty"
    // apart.
    expectDigests<SaveBrochuresOrder>(withOptionalTexts(drinksMenu(), std::nullopt), {
        {"every optional text typed and cleared", [](SaveBrochuresOrder& order) { setOptionalTexts(order, ""); }, true},
    });
    // The user's own brand is numbered afresh in every session; its name says which it is.
    expectDigests<SaveBrochuresOrder>(
        [] {
            SaveBrochuresOrder order = menu();
            // The brand and its beer are both numbered -1. The first row changes the brand's
            // number to -4 and must keep the digest; the second keeps -1 and changes the name, and
            // must not.
            order.menu.beerBrands.push_back({-1, 1, 2, 3, std::nullopt, std::nullopt, "Cerveza de la Casa", "Del local", {{-1, 1, false, 33, {{1, 3.5}}}}});
            return order;
        }(),
        {
            {"the own brand numbered otherwise", [](SaveBrochuresOrder& order) { order.menu.beerBrands.back().brand = -4; }, true},
            {"another own brand of that number", [](SaveBrochuresOrder& order) { order.menu.beerBrands.back().name = "Cerveza Artesana"; }, false},
            {"the own brand's format at another price", [](SaveBrochuresOrder& order) { order.menu.beerBrands.back().beers[0].prices[0].price = 3.6; }, false},
        });
    // Without a code the name says which bar, as the rule reads it.
    expectDigests<SaveBrochuresOrder>(
        [] {
            SaveBrochuresOrder order = menu();
            // The empty code makes the name decide which bar it is. "  bar   PEPE" then reads as
            // "Bar Pepe", so case and extra blanks do not count, and neither does a missing code
            // instead of an empty one. Once a code is given, it is another order.
            order.menu.customer.pold = "";
            order.menu.customer.name = "Bar Pepe";
            return order;
        }(),
        {
            {"the same name written otherwise", [](SaveBrochuresOrder& order) { order.menu.customer.name = "  bar   PEPE"; order.menu.customer.pold.reset(); }, true},
            {"another name", [](SaveBrochuresOrder& order) { order.menu.customer.name = "Bar Pepa"; }, false},
            {"a code given", [](SaveBrochuresOrder& order) { order.menu.customer.pold = "100400"; }, false},
        });
}

TEST(OrderDigest, TextileReadsAsTheServerReadsIt)
{
    // Each line carries its article and its quantity, so the sequence is free, but article 701
    // becoming 703 or a quantity of 2 becoming 3 makes another order. The comment and the postal
    // code are missing in the fixture, so setting them to empty texts tests that both read alike.
    expectDigests<SaveTextileOrder>(textile(), {
        {"the colours added in another sequence", [](SaveTextileOrder& order) { reverse(order.orderInformation.orderLines); }, true},
        {"looked up: the server's numbers of the bar and its place",
            [](SaveTextileOrder& order) { order.customer->id = 55, order.customer->placeLocalityId = 8, order.customer->placeProvinceId = 41; }, true},
        {"a blank comment and a blank postal code", [](SaveTextileOrder& order) { order.orderInformation.orderComment = "", order.customer->placePostalCode = ""; }, true},
        {"the bar's name corrected, its code the same", [](SaveTextileOrder& order) { order.customer->name = "Bar el Sol de Triana"; }, true},

        {"another size", [](SaveTextileOrder& order) { order.orderInformation.orderLines[0].textileId = 703; }, false},
        {"more units", [](SaveTextileOrder& order) { order.orderInformation.orderLines[0].quantity = 3; }, false},
        {"another bar", [](SaveTextileOrder& order) { order.customer->pold = "100300"; }, false},
        {"another typography", [](SaveTextileOrder& order) { order.orderInformation.typographyId = 4; }, false},
        {"another e-mail", [](SaveTextileOrder& order) { order.customer->email = "otro@velko.test"; }, false},
    });
    expectDigests<SaveTextileOrder>(withOptionalTexts(textile(), std::nullopt), {
        {"every optional text typed and cleared", [](SaveTextileOrder& order) { setOptionalTexts(order, ""); }, true},
    });
    // An order without a customer is sent with a blank one.
    SaveTextileOrder withoutCustomer = textile();
    // Both orders are copied from this one, so they share an identity and differ only in the
    // customer.
    withoutCustomer.customer.reset();
    SaveTextileOrder blankCustomer = withoutCustomer;
    blankCustomer.customer = SaveTextileOrder::Customer{};
    // Mixes explicit empty texts with fields left at their defaults, so each way of being blank
    // has to read like no customer at all.
    blankCustomer.customer->name = "";
    blankCustomer.customer->contactName = "";
    EXPECT_EQ(orderDigestOf(withoutCustomer), orderDigestOf(blankCustomer));
}

TEST(OrderDigest, PosterReadsAsTheServerReadsIt)
{
    // The bar is known by its code with the blanks around it removed: number 77 with "100200" and
    // no number with " 100200 " are the same bar, while "100300" is another. The lists may come in
    // any sequence, and an attribute with an empty value counts as not being there, but a changed
    // value, format or day makes another poster.
    expectDigests<PromotionOrder>(poster(), {
        {"the bar typed instead of looked up", [](PromotionOrder& order) { order.customer.id.reset(); }, true},
        {"the code typed again, with blanks", [](PromotionOrder& order) { order.customer = {std::nullopt, " 100200 ", "Bar El Sol"}; }, true},
        {"formats, attributes and addresses in another order",
            [](PromotionOrder& order) { reverse(order.supports), reverse(order.attributes), reverse(order.emails); }, true},
        {"an attribute emptied, or not there", [](PromotionOrder& order) { order.attributes.push_back({8, ""}); }, true},
        {"no logo, no comment", [](PromotionOrder& order) { order.imageLogo.reset(), order.comment.reset(); }, true},
        {"a preview's flag", [](PromotionOrder& order) { order.save = false; }, true},

        {"another bar", [](PromotionOrder& order) { order.customer.codPold = "100300"; }, false},
        {"another poster", [](PromotionOrder& order) { order.promotionId = 13; }, false},
        {"another last day", [](PromotionOrder& order) { order.dateTo = "2024-07-15"; }, false},
        {"another day of the week", [](PromotionOrder& order) { order.showPromotionDay7 = true; }, false},
        {"another attribute value", [](PromotionOrder& order) { order.attributes[0].value = "3x2"; }, false},
        {"another format", [](PromotionOrder& order) { order.supports[1].id = 5; }, false},
        // A domain names its mail server whatever its case; the mailbox before it is read as written.
        {"an address's domain in capitals", [](PromotionOrder& order) { order.emails[0].email = "ana@Velko.TEST"; }, true},
        {"an address's mailbox in capitals", [](PromotionOrder& order) { order.emails[0].email = "Ana@velko.test"; }, false},
    });
    // Besides the four optional fields, this adds an empty address and an empty attribute to the
    // changed copy only, so it also checks that such entries are dropped from the lists.
    expectDigests<PromotionOrder>(withOptionalTexts(poster(), std::nullopt), {
        {"every optional text typed and cleared", [](PromotionOrder& order) { setOptionalTexts(order, ""); }, true},
    });
}

TEST(OrderDigest, ActivationReadsAsTheServerReadsIt)
{
    // The link to an earlier request is left out, so repeating an activation with that link still
    // reads as the same one. Elements and attributes may come in any sequence, but adding element
    // 3 to 1 and 2 makes another order, as do the date, the end time and the address.
    expectDigests<ActivationOrder>(activation(), {
        {"related to the request before", [](ActivationOrder& order) { order.activationInfo.otherActivationRelationIdentifier = 9001; }, true},
        {"elements and attributes in another order",
            [](ActivationOrder& order) { reverse(*order.activationInfo.itemList), reverse(*order.activationInfo.attributesList); }, true},
        {"blank texts", [](ActivationOrder& order) { order.activationInfo.comment = "", order.activationInfo.localInformation = ""; }, true},
        {"another identity", [](ActivationOrder& order) { order.orderIdentity = OrderIdentity{}; }, true},

        {"another date", [](ActivationOrder& order) { order.activationInfo.dateEvent = "15-06-2024"; }, false},
        {"another end", [](ActivationOrder& order) { order.activationInfo.hourTo = "23:30"; }, false},
        {"another activation", [](ActivationOrder& order) { order.activationInfo.activationId = 5; }, false},
        {"another bar", [](ActivationOrder& order) { order.customer.norvatoCode = 100300; }, false},
        {"another element", [](ActivationOrder& order) { order.activationInfo.itemList->push_back({3}); }, false},
        {"another address", [](ActivationOrder& order) { order.customer.fullAddress = "Calle Feria 2, Sevilla"; }, false},
    });
    expectDigests<ActivationOrder>(withOptionalTexts(activation(), std::nullopt), {
        {"every optional text typed and cleared", [](ActivationOrder& order) { setOptionalTexts(order, ""); }, true},
    });
}

TEST(OrderDigest, SellingSheetReadsAsTheServerReadsIt)
{
    // A copied sheet and one returned by the server must still read as the sheet that was sent, so
    // the name and the fields below are left out. The title, the addresses and the modules' prices
    // are content and do count.
    expectDigests<SellingSheetOrder>(sheet(), {
        {"its «Copiar»: the name gains a label", [](SellingSheetOrder& sheet) { sheet.orderName += " (copia)"; }, true},
        {"a sent sheet's server fields", [](SellingSheetOrder& sheet) {
            // These four stand together in one row because none of them is part of what the user
            // wrote; leaving only some of them out would still make this row fail.
            sheet.identifier = 4002;
            sheet.orderToken = "t0k3n";
            sheet.createdAt = "01-06-2024 10:00:00";
            sheet.PDFURL = foundation::URL::parse("https://velko.test/cdn/pedidos/4002.pdf");
        }, true},
        {"its modules numbered anew at the next opening", [](SellingSheetOrder& sheet) {
            // Only the sequence the positions give is read: 2 and 5 keep the first module before
            // the second, gaps and all. The row that swaps the two positions turns that sequence
            // round and so makes another order.
            sheet.items[0].identifier = 7, sheet.items[0].position = 2;
            sheet.items[1].identifier = 3, sheet.items[1].position = 5;
        }, true},
        {"blank texts read without a value", [](SellingSheetOrder& sheet) { sheet.subtitle.reset(), sheet.emailToSend3.reset(); }, true},

        {"the modules in another order", [](SellingSheetOrder& sheet) { std::swap(sheet.items[0].position, sheet.items[1].position); }, false},
        {"a module's price", [](SellingSheetOrder& sheet) { sheet.items[1].price = 44.0; }, false},
        {"another style", [](SellingSheetOrder& sheet) { sheet.styleIdentifier = 3; }, false},
        {"another address", [](SellingSheetOrder& sheet) { sheet.emailToSend1 = "luis@velko.test"; }, false},
        {"taxes included", [](SellingSheetOrder& sheet) { sheet.areTaxesIncluded = true; }, false},
    });
    expectDigests<SellingSheetOrder>(withOptionalTexts(sheet(), std::nullopt), {
        {"every optional text typed and cleared", [](SellingSheetOrder& sheet) { setOptionalTexts(sheet, ""); }, true},
    });
}

// How an order placed before an update reads after it: the order, its success seen, as that version
// recorded it, with what it held digested in that version's form `earlierForm`.
struct AfterAnUpdate {
    bool sameContentAsks;   // the same content, under another key
    bool changedCopyAsks;   // a changed copy of the order itself
};

// Writes a record file by hand with one placed and shown order, then asks a new OrderSendStates
// about two orders: one with the same content under another key, and a changed copy under the
// recorded key. `change` has to make a difference the digest sees, or the second answer would say
// nothing.
template <class Document>
AfterAnUpdate placedBeforeAnUpdate(const Document& placed, void (*change)(Document&), int earlierForm)
{
    // Must come before the path below is asked for, so that the record is written to this call's
    // own home and no other call finds it.
    testsupport::DeviceHome device;
    const OrderDigest today = orderDigestOf(placed);
    // A digest starts with the number of its form, followed by a slash. Only that number is
    // replaced: with 3 as the earlier form, a menu's "6/..." becomes "3/...". The rest stays
    // today's, so whether it matches depends only on how the form number is treated.
    const OrderDigest earlier = std::to_string(earlierForm) + today.substr(today.find('/'));
    const std::filesystem::path file = foundation::documentsDirectory() / OrderSendStates::fileName;
    // Opening an output stream does not create missing folders, so the folder is made first.
    foundation::createOwnerOnlyDirectories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the whole record is on
    // disk before the states below read it. The digest goes into the JSON text without escaping
    // and must therefore contain no quote or backslash.
    std::ofstream(file) << R"({"orders":{"placed":{"state":"placed","time":"13-12-2026 10:15:00","held":[")" << earlier
                        << R"("],"shown":true}}})";
    // A separate object instead of the shared one, so nothing remembered from another test can
    // answer in place of the file.
    OrderSendStates states;
    OrderIdentity another;
    another.key = makeOrderKey();
    OrderIdentity itself;
    // The same key as the entry written to the file above, which makes this the recorded order
    // itself.
    itself.key = "placed";
    Document changed = placed;
    change(changed);
    constexpr OrderDigestForm form = OrderContent<Document>::digestForm;
    // A state that is present means the order has to ask before it is sent. The first question
    // passes the unchanged content's digest with its form, the second digests the changed
    // document.
    return {states.settleOrder(another, { today, form }).state.has_value(), states.settleOrder(itself, digestedOrderOf(changed)).state.has_value()};
}

// Each kind reads the orders of an earlier version as that version did where its canonical form did
// not change since: the same content under another key asks, and a changed copy is a new order. Where
// it changed, the earlier digest compares with none, and any copy of that order asks, since whether it
// changed cannot be told.
TEST(OrderDigest, AnEarlierVersionsOrderReadsAsItsKindReadItThen)
{
    // The earlier digest can be compared: the same content is recognised under another key, and a
    // changed copy is seen to be changed, so it does not ask.
    const AfterAnUpdate sameReading{true, false};
    // The earlier digest compares with nothing: the same content under another key goes unnoticed,
    // and a copy under the recorded key asks even though it was changed.
    const AfterAnUpdate otherReading{false, true};
    // Forms 2 to 5, the ones before today's (the drink menu's today is 6, the others' 4: a form 4 of
    // theirs is today's, and a form 5 one none of theirs ever wrote).
    const struct {
        const char* kind;
        // Hides the document type behind a plain function pointer, so kinds with different types
        // fit in one table. Each lambda fixes the base order and the change, and takes only the
        // form.
        AfterAnUpdate (*read)(int earlierForm);
        AfterAnUpdate ofForm2;
        AfterAnUpdate ofForm3;
        AfterAnUpdate ofForm4;
        AfterAnUpdate ofForm5;
    } kinds[] = {
        {"drink menu", [](int form) {
            // The menu's form is 6, so none of the forms 2 to 5 can be compared, and all four
            // columns expect the other reading. When a kind's form number is raised, its row here
            // has to be decided again.
            return placedBeforeAnUpdate<SaveBrochuresOrder>(menu(), [](SaveBrochuresOrder& order) { order.menu.customer.contact = "Luis"; }, form);
        }, otherReading, otherReading, otherReading, otherReading},
        {"textile", [](int form) {
            return placedBeforeAnUpdate<SaveTextileOrder>(textile(), [](SaveTextileOrder& order) { order.orderInformation.message = "Feria"; }, form);
        }, sameReading, sameReading, sameReading, otherReading},
        {"poster", [](int form) {
            // The poster is the only kind whose columns for 2 and 3 differ: form 2 cannot be
            // compared, while 3 is still read as today's 4 is.
            return placedBeforeAnUpdate<PromotionOrder>(poster(), [](PromotionOrder& order) { order.promotionId = 13; }, form);
        }, otherReading, sameReading, sameReading, otherReading},
        {"activation", [](int form) {
            return placedBeforeAnUpdate<ActivationOrder>(activation(), [](ActivationOrder& order) { order.activationInfo.hourTo = "23:30"; }, form);
        }, sameReading, sameReading, sameReading, otherReading},
        {"selling sheet", [](int form) {
            return placedBeforeAnUpdate<SellingSheetOrder>(sheet(), [](SellingSheetOrder& sheet) { sheet.styleIdentifier = 3; }, form);
        }, sameReading, sameReading, sameReading, otherReading},
    };
    for (const auto& each : kinds) {
        // Pairs each form with its column by hand, so a column added to the table is tested only
        // once it is added here as well.
        for (const auto& [form, expected] : {std::pair(2, each.ofForm2), std::pair(3, each.ofForm3), std::pair(4, each.ofForm4),
                 std::pair(5, each.ofForm5)}) {
            // Every call builds its own device home and record, so the result for one form cannot
            // carry over to the next.
            const AfterAnUpdate read = each.read(form);
            EXPECT_EQ(read.sameContentAsks, expected.sameContentAsks) << each.kind << " of form " << form;
            EXPECT_EQ(read.changedCopyAsks, expected.changedCopyAsks) << each.kind << " of form " << form;
        }
    }
}

}
