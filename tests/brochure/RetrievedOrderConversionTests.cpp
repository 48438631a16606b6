/*
 * Turns decoded order replies into the document the application stores, and checks both that
 * document and what the conversion does to the shared catalogue. Each test takes the stored reply
 * or swaps in hand-built brands, calls makeSaveBrochuresOrder() with a number of its choice, then
 * looks at the result or at the products in AppSingleton. Brands the catalogue does not hold are
 * added to it, with negative numbers for formats the order did not bring, so one conversion can
 * change what the next one sees. Tables of cases that add brands therefore install a new catalogue
 * before each conversion.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppSingleton.h"
#include "common/JSONCoders.h"
#include "brochure/RetrieveBrochureOrderListResponse.h"
#include "support/TestSupport.h"

namespace {

using Reply = RetrieveBrochureOrderListResponse;
using Brand = Reply::Order::Beer::Brand;

// The key ends up in the picture's cacheKey, which is how the tests tell afterwards which picture
// the conversion chose. It is also part of the URL, whose parse result is dereferenced directly,
// so a key must keep the URL parsable.
HashedResource picture(const std::string& key)
{
    HashedResource resource;
    resource.cacheKey = key;
    resource.downloadURL = *foundation::URL::parse("https://img.example/" + key + ".png");
    return resource;
}

// Position and picture derive from the id so that a placeholder can be traced to its type: type 6
// has position 60 and picture "thumb6". No factor is set here; callers that want one add it.
Brochures::ProductType productType(std::int64_t id, ApplicationFather father, const std::string& name)
{
    Brochures::ProductType type;
    type.id = id;
    type.applicationFather = father;
    type.position = id * 10;
    type.name = name;
    type.imageThumb = picture("thumb" + std::to_string(id));
    return type;
}

Product::Category category(std::optional<std::int64_t> segment, std::optional<std::int64_t> taste)
{
    Product::Category result;
    result.propertyId = 1;
    result.segmentId = segment;
    result.tasteId = taste;
    result.typologyId = 3;
    result.ageId = 1;
    return result;
}

// Beer types 4, 6 and 7 (7 with taste pictures and no correction factor), and wine type 8; one
// known beer brand, 12, whose smallest format id is -7.
ApplicationInformation catalogue()
{
    Brochures brochures;
    Brochures::ProductType draught = productType(4, ApplicationFather::orderBeer, "Caña");
    draught.factorCorrection = 0.8;
    Brochures::ProductType bottle = productType(6, ApplicationFather::orderBeer, "Botella");
    bottle.factorCorrection = 0.5;
    Brochures::ProductType jug = productType(7, ApplicationFather::orderBeer, "Jarra");
    jug.imageTastes = std::vector<Brochures::ProductType::TasteImage> {
        {2, 5, picture("s2t5")},
        {2, std::nullopt, picture("s2")},
    };
    Brochures::ProductType wine = productType(8, ApplicationFather::orderWine, "Copa");
    // Wine stands between the beer types, so a beer brand's formats come out in the order 4, 6, 7
    // only if foreign types are passed over.
    brochures.productTypes = {draught, wine, bottle, jug};

    Product known;
    known.id = 12;
    known.name = "Marca Uno";
    known.nameSanitice = "marca-uno";
    // Segment and taste 9 differ from the 2 and 5 that the stored order gives brand 12, which lets
    // a test tell the two sources apart.
    known.category = category(9, 9);
    Product::ProductFormat first;
    first.id = 340;
    first.typeId = 4;
    Product::ProductFormat own;
    // The smallest format id in the catalogue sets where placeholder numbers start: with -7 here,
    // the next one is -8.
    own.id = -7;
    own.typeId = 6;
    known.productList = {first, own};

    ApplicationInformation information;
    information.brochures = brochures;
    information.products = {known};
    return information;
}

// A fixture that does not decode is recorded as a failure and replaced by an empty reply, because
// ASSERT cannot leave a function that returns a value.
Reply fixtureReply()
{
    auto reply = makeJSONDecoder().decode<Reply>(testsupport::readFile(testsupport::fixturePath("brochure/retrieved_order.json")));
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error().describe());
    return reply.ok() ? reply.value() : Reply {};
}

// No correction factor is set, so a test sees the fallback of 1 unless it assigns one. The
// prefixes keep image and imageThumb distinguishable, for instance "f500" and "t500".
Brand::ProductPrice retrievedFormat(std::int64_t id, std::optional<std::int64_t> typeId)
{
    Brand::ProductPrice format;
    format.id = id;
    format.typeId = typeId;
    format.icon = "icono" + std::to_string(id);
    format.image = picture("f" + std::to_string(id));
    format.imageThumb = picture("t" + std::to_string(id));
    format.position = 2;
    format.minimalPrice = 1.5;
    format.price = 2.2;
    format.volume = 25;
    format.prices = {{1, 2.0}, {3, 2.4}};
    return format;
}

// Has what the conversion needs to add a beer brand to the catalogue, including a sanitised name
// and a category; if either is gone, the order is refused. The brand counts as missing only while
// its id is not in the catalogue, which starts with 12. Segment 2 and taste 5 match the picture
// "s2t5" of type 7.
Brand missingBrand(std::int64_t id, std::vector<Brand::ProductPrice> formats)
{
    Brand brand;
    brand.id = id;
    brand.applicationFather = ApplicationFather::orderBeer;
    brand.name = "Marca " + std::to_string(id);
    brand.nameSanitice = "marca-" + std::to_string(id);
    brand.description = "Tostada";
    brand.category = category(2, 5);
    brand.products = std::move(formats);
    return brand;
}

// Keeps the list order, so comparing the result checks the sequence of formats as well as their
// numbers.
std::vector<std::int64_t> formatIds(const Product& product)
{
    std::vector<std::int64_t> ids;
    for (const auto& format : product.productList)
        ids.push_back(format.id);
    return ids;
}

class DocumentConversion : public testing::Test {
protected:
    // The conversion reads and extends the singleton's catalogue, so each test gets a newly built
    // one and leaves none behind for the tests that run after it.
    void SetUp() override { AppSingleton::shared().applicationInformation = catalogue(); }
    void TearDown() override { AppSingleton::shared().applicationInformation.reset(); }

    // The reference points into the singleton: it dangles once applicationInformation is reset,
    // and references to single products can dangle when a brand is added. The optional must hold a
    // value when this is called.
    std::vector<Product>& products() { return AppSingleton::shared().applicationInformation->products; }
};

TEST_F(DocumentConversion, CarriesTheOrderIntoTheStoredForm)
{
    const Reply reply = fixtureReply();
    auto document = reply.makeSaveBrochuresOrder(5120);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(products().size(), 1u) << "every brand is known: the catalogue stays as it was";

    EXPECT_EQ(document->sourceIdentifier, 5120) << "the caller's number, even when it equals the order's";
    EXPECT_EQ(document->orderIdentifier, 5120);
    EXPECT_EQ(document->save, NetworkManager::OrderRequestType::sendToPrint);
    EXPECT_FALSE(document->syncState.has_value());
    EXPECT_EQ(document->filename, "Bar Ejemplo");
    ASSERT_EQ(document->orderLines.size(), 2u);
    EXPECT_EQ(document->orderLines[1].priceIdentifier, PriceType::table);
    EXPECT_EQ(document->orderLines[1].quantity, 5);
    // catalogue() describes no kinds of menu, and in that case each Tmp twin comes out equal to
    // the order's own switch.
    EXPECT_TRUE(document->includeDigitalBrochure && document->includeDigitalBrochureTmp);
    EXPECT_FALSE(document->printDigitalBrochure || document->printDigitalBrochureTmp);
    EXPECT_TRUE(document->includePaperBrochure && document->includePaperBrochureTmp);
    EXPECT_TRUE(document->printedMyself);

    const auto& menu = document->menu;
    EXPECT_EQ(menu.orderType, BrochureType::beer);
    EXPECT_EQ(menu.style, 11);
    EXPECT_FALSE(menu.styleDigital.has_value());
    EXPECT_EQ(menu.highlightedProductIdentifier, 340);
    EXPECT_EQ(menu.orientation, 4);
    EXPECT_EQ(menu.language2Id, 2);
    EXPECT_EQ(menu.brandQrTableQuantity, 3);
    EXPECT_EQ(menu.brandQrTacoQuantity, 2);
    EXPECT_EQ(menu.showQrOtherMenu, false);
    EXPECT_EQ(menu.withoutPriceBeer, true);
    ASSERT_TRUE(menu.menuStyleAttributes.has_value());
    EXPECT_EQ(menu.menuStyleAttributes->at(0).value, "Terraza");
    EXPECT_EQ(menu.customer.pold, "PO123");
    EXPECT_EQ(menu.customer.commentImageLogo, "Logo grande");

    ASSERT_EQ(menu.beerBrands.size(), 1u);
    const auto& brand = menu.beerBrands[0];
    EXPECT_EQ(brand.brand, 12);
    EXPECT_EQ(brand.segment, 2) << "classification comes from the order, not the catalogue";
    EXPECT_EQ(brand.taste, 5);
    EXPECT_FALSE(brand.subTypology.has_value());
    EXPECT_EQ(brand.name, "Marca Uno");
    EXPECT_EQ(brand.description, "Rubia");
    ASSERT_EQ(brand.beers.size(), 1u);
    EXPECT_EQ(brand.beers[0].id, 340);
    EXPECT_EQ(brand.beers[0].productType, 4);
    EXPECT_FALSE(brand.beers[0].isNew);
    EXPECT_EQ(brand.beers[0].volume, 33);
    ASSERT_EQ(brand.beers[0].prices.size(), 2u);
    EXPECT_EQ(brand.beers[0].prices[1].id, 4);
    EXPECT_DOUBLE_EQ(brand.beers[0].prices[1].price, 2.9);

    ASSERT_TRUE(menu.selectedLogoIdentifiersList.has_value());
    ASSERT_EQ(menu.selectedLogoIdentifiersList->size(), 1u);
    EXPECT_EQ(menu.selectedLogoIdentifiersList->at(0).position, 2);
    ASSERT_TRUE(menu.otherDrinks.has_value());
    ASSERT_EQ(menu.otherDrinks->size(), 2u);
    ASSERT_FALSE(menu.otherDrinks->at(0).elements.empty());
    EXPECT_EQ(menu.otherDrinks->at(0).elements[0].id, 30);
    EXPECT_EQ(menu.otherDrinks->at(1).name, "Cócteles");
    ASSERT_FALSE(menu.otherDrinks->at(1).elements.empty());
    ASSERT_FALSE(menu.otherDrinks->at(1).elements[0].prices.empty());
    EXPECT_EQ(menu.otherDrinks->at(1).elements[0].prices[0].identifier, PriceType::night);
}

TEST_F(DocumentConversion, AbsentPartsBecomeEmptyListsAndTexts)
{
    Reply reply = fixtureReply();
    // Absence is not carried over uniformly: a missing drink list becomes a present, empty list
    // and a missing description an empty text, while a missing name stays missing.
    reply.orderInformation.drinkList.reset();
    reply.orderInformation.beerList.menuStyleLogos.clear();
    ASSERT_EQ(reply.orderInformation.beerList.brands.size(), 1u);
    Brand& brand = reply.orderInformation.beerList.brands[0];
    brand.description.reset();
    brand.name.reset();

    auto document = reply.makeSaveBrochuresOrder(1);
    ASSERT_TRUE(document.has_value());
    ASSERT_TRUE(document->menu.otherDrinks.has_value());
    EXPECT_TRUE(document->menu.otherDrinks->empty());
    ASSERT_TRUE(document->menu.selectedLogoIdentifiersList.has_value());
    EXPECT_TRUE(document->menu.selectedLogoIdentifiersList->empty());
    ASSERT_EQ(document->menu.beerBrands.size(), 1u);
    EXPECT_EQ(document->menu.beerBrands[0].description, "");
    EXPECT_FALSE(document->menu.beerBrands[0].name.has_value());
}

// An order may hold several formats of one type: every one of them reaches the added product.
TEST_F(DocumentConversion, MissingBrandGetsEveryRetrievedFormatAndPlaceholdersBelowTheCatalogue)
{
    Brand::ProductPrice withoutFactor = retrievedFormat(500, 4);
    Brand::ProductPrice withFactor = retrievedFormat(501, 4);
    withFactor.factorCorrrection = 0.9;
    Reply reply = fixtureReply();
    // Brand 50 is listed twice. Its first listing supplies two formats of type 4, one without a
    // type and one of wine type 8, so types 6 and 7 are left to placeholders -8 and -9. Format 600
    // of the second listing reaches the document but not the catalogue.
    reply.orderInformation.beerList.brands = {
        missingBrand(50, {withoutFactor, withFactor, retrievedFormat(502, std::nullopt), retrievedFormat(503, 8)}),
        missingBrand(51, {}),
        missingBrand(50, {retrievedFormat(600, 6)}),
    };

    auto document = reply.makeSaveBrochuresOrder(77);
    ASSERT_TRUE(document.has_value());
    ASSERT_EQ(products().size(), 3u) << "brand 50 is added once, by its first listing";
    // This refers into the product vector, so it must not be used after the later conversion
    // below, which adds a brand and may move the elements.
    const Product& added = products()[1];
    EXPECT_EQ(added.id, 50);
    EXPECT_EQ(added.name, "Marca 50");
    EXPECT_EQ(added.nameSanitice, "marca-50");
    EXPECT_EQ(added.description, "Tostada");
    ASSERT_TRUE(added.category.has_value());
    ASSERT_EQ(formatIds(added), (std::vector<std::int64_t> {500, 501, -8, -9}))
        << "in product-type order; no format for a missing or foreign type";
    // Format 500 gets 1.0 and not the 0.8 of its product type: the type's factor goes to
    // placeholders, as with the 0.5 checked below.
    EXPECT_EQ(added.productList[0].factorCorrection, 1.0);
    EXPECT_EQ(added.productList[1].factorCorrection, 0.9);
    EXPECT_EQ(added.productList[0].price, 2.2);
    EXPECT_EQ(added.productList[0].imageThumb->cacheKey, "t500");

    // Type 6 has no retrieved format, so this one is built from the product type: the type's name
    // serves as icon and its thumbnail as both pictures.
    const Product::ProductFormat& placeholder = added.productList[2];
    EXPECT_EQ(placeholder.typeId, 6);
    EXPECT_EQ(placeholder.icon, "Botella");
    EXPECT_EQ(placeholder.position, 60);
    EXPECT_EQ(placeholder.factorCorrection, 0.5);
    EXPECT_EQ(placeholder.image->cacheKey, "thumb6");
    EXPECT_EQ(placeholder.imageThumb->cacheKey, "thumb6");
    EXPECT_TRUE(placeholder.showOnBrochures);
    EXPECT_FALSE(placeholder.showOnSellingSheet || placeholder.isBottle || placeholder.isHighlightable || placeholder.isVolumeEditable);
    EXPECT_EQ(placeholder.minimalPrice, 0.01);
    EXPECT_EQ(placeholder.bottlesPerBox, 0);
    EXPECT_EQ(placeholder.minimumVolume, 0);
    EXPECT_EQ(placeholder.maximumVolume, 0);
    EXPECT_FALSE(placeholder.price.has_value());
    EXPECT_EQ(added.productList[3].factorCorrection, 1.0) << "a type without factor gives 1";

    // Brand 51 brought no formats, so it gets a placeholder for each of the beer types 4, 6 and 7.
    EXPECT_EQ(formatIds(products()[2]), (std::vector<std::int64_t> {-10, -11, -12})) << "a second missing brand continues below";

    ASSERT_EQ(document->menu.beerBrands.size(), 3u);
    EXPECT_EQ(document->menu.beerBrands[0].beers.size(), 4u) << "every retrieved format reaches the document";
    ASSERT_EQ(document->menu.beerBrands[2].beers.size(), 1u);
    EXPECT_EQ(document->menu.beerBrands[2].beers[0].id, 600);

    // A later conversion finds the added brands and counts their placeholders.
    Reply later = fixtureReply();
    // Brand 50 is known by now and is not added again. Brand 52 brings type 4 itself, and since
    // -12 has become the smallest format id, types 6 and 7 get -13 and -14.
    later.orderInformation.beerList.brands = {missingBrand(50, {}), missingBrand(52, {retrievedFormat(700, 4)})};
    ASSERT_TRUE(later.makeSaveBrochuresOrder(78).has_value());
    ASSERT_EQ(products().size(), 4u);
    EXPECT_EQ(formatIds(products()[3]), (std::vector<std::int64_t> {700, -13, -14}));
}

// The user's own brands are numbered afresh in every session: a downloaded order's own brand whose
// number this session gave a brand of another name, or one without its formats, is not that brand.
// It takes a number below every brand of the catalogue and of the order, in the document and in the
// catalogue; the same brand of the same session keeps its number.
TEST_F(DocumentConversion, AnOwnBrandNumberedAgainInThisSessionTakesANumberOfItsOwn)
{
    Product artesana;
    artesana.id = -1;
    artesana.name = "Cerveza Artesana";
    artesana.nameSanitice = "cerveza artesana";
    artesana.category = category(2, 5);
    Product::ProductFormat draught;
    draught.id = -1;
    draught.typeId = 4;
    artesana.productList = {draught};
    products().push_back(artesana);

    // Same number as the session's brand but another name, so it has to move. The catalogue's
    // brands go down to -1 and the order's to -2, which makes -3 the next number below both; brand
    // -2 clashes with nothing and stays.
    Brand casa = missingBrand(-1, {retrievedFormat(-1, 4), retrievedFormat(-2, 6)});
    casa.name = "Cerveza de la Casa";
    Brand other = missingBrand(-2, {retrievedFormat(-3, 4)});
    Reply reply = fixtureReply();
    reply.orderInformation.beerList.brands = {casa, other, casa};
    auto document = reply.makeSaveBrochuresOrder(77);
    ASSERT_TRUE(document.has_value());
    ASSERT_EQ(document->menu.beerBrands.size(), 3u);
    EXPECT_EQ(document->menu.beerBrands[0].brand, -3);
    EXPECT_EQ(document->menu.beerBrands[0].name, "Cerveza de la Casa");
    EXPECT_EQ(document->menu.beerBrands[1].brand, -2);
    EXPECT_EQ(document->menu.beerBrands[2].brand, -3) << "listed twice, one brand";
    ASSERT_EQ(products().size(), 4u);
    EXPECT_EQ(products()[1].name, "Cerveza Artesana");
    EXPECT_EQ(products()[2].id, -3);
    EXPECT_EQ(products()[2].name, "Cerveza de la Casa");
    // Renumbering touches the brand alone. Formats -1 and -2 cover types 4 and 6, and type 7 gets
    // -8 because -7 is still the smallest format id in the catalogue.
    EXPECT_EQ(formatIds(products()[2]), (std::vector<std::int64_t> {-1, -2, -8})) << "its own formats kept";

    // Alone in an order, named as this session's brand.
    const struct {
        const char* what;
        Brand::ProductPrice format;
        // The brand number expected in the document. It stays -1 when name, format id and format
        // type agree with the catalogue's brand; a difference in the format moves the brand to -2,
        // the next below -1.
        std::int64_t number;
    } cases[] = {
        {"its format", retrievedFormat(-1, 4), -1},
        {"a format it lacks", retrievedFormat(-5, 4), -2},
        {"its format's number of another type", retrievedFormat(-1, 6), -2},
    };
    for (const auto& item : cases) {
        // An earlier case may have added a brand, which would change the next free number, so the
        // catalogue and its brand -1 are set up again.
        AppSingleton::shared().applicationInformation = catalogue();
        products().push_back(artesana);
        Brand brand = missingBrand(-1, {item.format});
        brand.name = "Cerveza Artesana";
        Reply again = fixtureReply();
        again.orderInformation.beerList.brands = {brand};
        auto converted = again.makeSaveBrochuresOrder(78);
        ASSERT_TRUE(converted.has_value()) << item.what;
        EXPECT_EQ(converted->menu.beerBrands[0].brand, item.number) << item.what;
    }
}

TEST_F(DocumentConversion, FirstPlaceholderIsMinusOneWhenNoFormatIsNegative)
{
    // Drops format -7 and leaves 340 as the catalogue's one format; the count then starts at -1
    // instead of one below the smallest id.
    products()[0].productList.pop_back();
    Reply reply = fixtureReply();
    reply.orderInformation.beerList.brands = {missingBrand(60, {})};
    ASSERT_TRUE(reply.makeSaveBrochuresOrder(1).has_value());
    EXPECT_EQ(formatIds(products().back()), (std::vector<std::int64_t> {-1, -2, -3}));
}

TEST_F(DocumentConversion, PlaceholderTakesThePictureOfItsSegmentAndTaste)
{
    const struct {
        std::optional<std::int64_t> segment;
        std::optional<std::int64_t> taste;
        // Key of the picture type 7 must get. Its entries are segment 2 with taste 5, and segment
        // 2 without taste. An exact match wins; taste 9 matches neither and gets "s2t5", the entry
        // listed first; segment 3, or none, falls back to the type's own thumbnail.
        std::string expected;
    } cases[] = {
        {2, 5, "s2t5"},
        {2, std::nullopt, "s2"},
        {2, 9, "s2t5"},
        {3, 5, "thumb7"},
        {std::nullopt, 5, "thumb7"},
    };
    for (const auto& item : cases) {
        // Brand 70 would be known after the first case and get no new formats, so each case starts
        // from a catalogue without it.
        AppSingleton::shared().applicationInformation = catalogue();
        Brand brand = missingBrand(70, {});
        brand.category = category(item.segment, item.taste);
        Reply reply = fixtureReply();
        reply.orderInformation.beerList.brands = {brand};
        ASSERT_TRUE(reply.makeSaveBrochuresOrder(1).has_value());
        ASSERT_FALSE(products().back().productList.empty());
        // Placeholders follow the order of the product types, so the one for type 7 comes last;
        // the type check below guards that.
        const Product::ProductFormat& jug = products().back().productList.back();
        ASSERT_EQ(jug.typeId, 7);
        EXPECT_EQ(jug.image->cacheKey, item.expected);
        EXPECT_EQ(jug.imageThumb->cacheKey, item.expected);
    }
}

// An own brand of which the order chose some formats converts whatever pictures its other product
// types have: a type without any gets the format the new-brand form makes, without a picture.
TEST_F(DocumentConversion, PlaceholderOfATypeWithoutAnyPictureHasNone)
{
    // Taste pictures are left in place, so type 7 can still find "s2t5" for segment 2 and taste 5,
    // while type 6 has nothing to take.
    for (auto& type : AppSingleton::shared().applicationInformation->brochures->productTypes)
        type.imageThumb.reset();
    Reply reply = fixtureReply();
    reply.orderInformation.beerList.brands = {missingBrand(-3, {retrievedFormat(-31, 4)})};
    const std::optional<SaveBrochuresOrder> document = reply.makeSaveBrochuresOrder(1);
    ASSERT_TRUE(document.has_value());
    const Product& added = products().back();
    ASSERT_EQ(added.id, -3);
    // The retrieved format -31 does not shift the count: placeholders go on from the catalogue's
    // -7, not from the smallest id in the order.
    EXPECT_EQ(formatIds(added), (std::vector<std::int64_t> {-31, -8, -9}));
    EXPECT_EQ(added.productList[0].imageThumb->cacheKey, "t-31");
    EXPECT_FALSE(added.productList[1].image.has_value());
    EXPECT_FALSE(added.productList[1].imageThumb.has_value());
    EXPECT_EQ(added.productList[2].imageThumb->cacheKey, "s2t5");
    ASSERT_EQ(document->menu.beerBrands.size(), 1u);
    EXPECT_EQ(document->menu.beerBrands[0].beers.size(), 1u);
}

TEST_F(DocumentConversion, OrderThatCannotBeConvertedLeavesTheCatalogueAlone)
{
    Brand withoutCategory = missingBrand(81, {});
    withoutCategory.category.reset();
    Brand withoutSanitisedName = missingBrand(82, {});
    withoutSanitisedName.nameSanitice.reset();

    const struct {
        std::string name;
        // Brand 80 comes first in both cases and could be added by itself, so the product count
        // afterwards shows whether a failed conversion undoes its earlier additions.
        std::vector<Brand> brands;
    } cases[] = {
        {"a brand without category", {missingBrand(80, {}), withoutCategory}},
        {"a missing brand without sanitised name", {missingBrand(80, {}), withoutSanitisedName}},
    };
    for (const auto& item : cases) {
        AppSingleton::shared().applicationInformation = catalogue();
        Reply reply = fixtureReply();
        reply.orderInformation.beerList.brands = item.brands;
        EXPECT_FALSE(reply.makeSaveBrochuresOrder(1).has_value()) << item.name;
        EXPECT_EQ(products().size(), 1u) << item.name << ": brand 80 was taken back";
    }

    // The order of these steps matters: the brochures are removed while there is still a catalogue
    // to reach into, and the catalogue itself goes last.
    AppSingleton::shared().applicationInformation->brochures.reset();
    EXPECT_FALSE(fixtureReply().makeSaveBrochuresOrder(1).has_value()) << "no brochures";
    AppSingleton::shared().applicationInformation.reset();
    EXPECT_FALSE(fixtureReply().makeSaveBrochuresOrder(1).has_value()) << "no catalogue";
}

}

// The order's switches are what its kind showed; the user's (the twins) are the order's only where
// the kind shows them as the user's, else what a user who never set them holds.
TEST_F(DocumentConversion, TheUsersSwitchesAreTheOrdersWhereItsKindShowsThemAsTheUsers)
{
    // One reply and one catalogue serve the three cases: the order's brand is known, so no
    // conversion adds anything, and just the kind's rules are swapped.
    Reply reply = fixtureReply();
    reply.orderInformation.typeId = BrochureType::chalkboard;
    reply.orderInformation.includePaperBrochure = true;
    reply.orderInformation.includeDigitalBrochure = false;
    reply.orderInformation.printDigitalBrochure = false;
    struct Case {
        const char* what;
        std::function<void(Brochures::Type::Parameters&)> rules;
        bool paper, online, printedQr;   // the twins
    };
    // The order says paper yes, online no, printed QR no, and the first case copies that. A kind
    // without the online choice gives false, true, true, the values of a user who never set them.
    // A kind that must print replaces the paper switch alone.
    const std::vector<Case> cases {
        {"both switches shown", [](auto&) {}, true, false, false},
        {"printed only", [](auto& p) { p.allowSelectDigitalBrochure = false; }, false, true, true},
        {"a printed menu it must print", [](auto& p) { p.allowNotSelectPaperBrouchure = false; }, false, false, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        Brochures::Type type;
        type.id = BrochureType::chalkboard;
        type.parameters.emplace();
        type.parameters->allowSelectDigitalBrochure = true;
        type.parameters->allowNotSelectPaperBrouchure = true;
        type.parameters->minimumOrderQuantity = 1;
        each.rules(*type.parameters);
        // Replacing the whole list leaves one kind, the order's own, for the conversion to look
        // up.
        AppSingleton::shared().applicationInformation->brochures->types = {type};
        const auto document = reply.makeSaveBrochuresOrder(1);
        ASSERT_TRUE(document);
        EXPECT_TRUE(document->includePaperBrochure && !document->includeDigitalBrochure && !document->printDigitalBrochure)
            << "what the kind showed";
        EXPECT_EQ(document->includePaperBrochureTmp, each.paper);
        EXPECT_EQ(document->includeDigitalBrochureTmp, each.online);
        EXPECT_EQ(document->printDigitalBrochureTmp, each.printedQr);
    }
}
