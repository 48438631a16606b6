/*
 * Checks how the catalogue document is decoded into ApplicationInformation and written back. The
 * tests start from one fixture file, in some cases with one piece of its text replaced, or from a
 * minimal document, and then look at single fields, at the path of the reported error or at the
 * stored copy. Comparisons with the fixture as a whole go through a form with sorted keys, so key
 * order and spacing do not count there. The time zone is process-wide state, set to Madrid before
 * each test and put back afterwards.
 */
#include "models/ApplicationInformation.h"

#include <cstdlib>
#include <ctime>
#include <functional>

#include <gtest/gtest.h>

#include "platform/json/JsonCoding.h"
#include "support/TestSupport.h"

namespace {

// The file is read once, on the first call. Later calls return a reference to the same constant
// text, so a test that wants a changed document has to work on a copy.
const std::string& catalogueFixture() {
    static const std::string text = testsupport::readFile(testsupport::fixturePath("models/catalogue.json"));
    return text;
}

// Brings a document to one sorted, indented form so that two texts can be compared by value. A
// parse failure is recorded as a test failure and gives an empty string, so the missing tree is
// not touched.
std::string normalized(std::string_view document) {
    auto parsed = json::Document::parse(document);
    EXPECT_TRUE(parsed.ok());
    return parsed ? json::write(parsed->root(), json::Output::prettySorted) : std::string();
}

// The fixture written compactly, with one exact, unique piece of text replaced.
std::string mutated(std::string_view from, std::string_view to) {
    // Because the fixture is rewritten compactly before the search, the searched text must have no
    // spaces around colons and commas, however the file itself is laid out.
    auto parsed = json::Document::parse(catalogueFixture());
    EXPECT_TRUE(parsed.ok());
    std::string text = parsed ? json::write(parsed->root(), json::Output::compact) : std::string();
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "not in the fixture: " << from;
    // Searching from at + 1 also finds overlapping repeats. If the text was not found at all, npos
    // + 1 wraps to 0 and the search again finds nothing, so just the check above fails.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "not unique in the fixture: " << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    // Without a match the fixture comes back unchanged, and the failure recorded above explains
    // why the caller's later checks go wrong.
    return text;
}

ApplicationInformation decodedFixture() {
    auto catalogue = json::decode<ApplicationInformation>(catalogueFixture());
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // successful result.
    EXPECT_TRUE(catalogue.ok()) << catalogue.error().describe();
    // The check above does not stop the test, so a failed result must not be dereferenced; the
    // caller gets a default object instead.
    return catalogue.ok() ? *catalogue : ApplicationInformation{};
}

// Dates travel in the device's zone; these tests run in a known one.
class MadridTime : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv returns a pointer that the setenv below may make invalid, so the value is copied
        // into a string first.
        if (const char* zone = std::getenv("TZ"))
            previous_ = zone;
        // The last argument, 1, replaces a zone that is already set.
        setenv("TZ", "Europe/Madrid", 1);
        // Makes the C library take over the new TZ value; without this call, conversions such as
        // localtime_r may go on using the old zone.
        tzset();
    }
    // Restores the setting for tests that run later in the same process. A variable that was not
    // set is removed again and not set to an empty text, since an empty TZ is a setting of its
    // own.
    void TearDown() override {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty means that TZ was not set. gtest makes a new fixture object for each test, so no value
    // is carried over from an earlier one.
    std::optional<std::string> previous_;
};

using CatalogueDocument = MadridTime;

}

// Makes the round trip twice. The first comparison is by value, against the fixture with sorted
// keys; the second expects the restored object to encode to the very same text, so storing a
// catalogue again does not change it.
TEST_F(CatalogueDocument, StoredCopyReadsBackAsTheDownload) {
    auto catalogue = decodedFixture();
    auto stored = json::encode(catalogue);
    ASSERT_TRUE(stored);
    // Every key of the fixture comes back with its value, and nothing is added.
    EXPECT_EQ(normalized(*stored), normalized(catalogueFixture()));

    auto restored = json::decode<ApplicationInformation>(*stored);
    ASSERT_TRUE(restored.ok()) << restored.error().describe();
    EXPECT_EQ(json::encode(*restored), stored);
}

// Keys and fields often have different names, so the values are compared one by one to show a key
// that lands in the wrong field. List elements are reached with at(), which throws on a missing
// index and so ends the test without reading past the end.
TEST_F(CatalogueDocument, ReadsEachKeyIntoItsOwnField) {
    const auto catalogue = decodedFixture();

    const auto& limits = catalogue.validations;
    // These ten limits have ten different values in the fixture, so a key read into a neighbouring
    // field cannot go unnoticed.
    EXPECT_EQ(limits.categoryName, 30);
    EXPECT_EQ(limits.categoryDescription, 120);
    EXPECT_EQ(limits.productName, 40);
    EXPECT_EQ(limits.productoDescription, 140);
    EXPECT_EQ(limits.customerFacebook, 50);
    EXPECT_EQ(limits.customerTwitter, 15);
    EXPECT_EQ(limits.customerInstagram, 60);
    EXPECT_EQ(limits.customerLocalPhone, 12);
    EXPECT_EQ(limits.customerUrl, 20);
    EXPECT_EQ(limits.customerFreeText, 80);
    // The three quantity lists come from keys that differ just in their ending; lists of different
    // content tell them apart.
    EXPECT_EQ(limits.lstMenuQrTableQuantity, (std::vector<std::int64_t>{5, 10, 25}));
    EXPECT_EQ(limits.lstMenuQrDoorQuantity, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(limits.lstMenuQrTacoQuantity, (std::vector<std::int64_t>{4, 8, 12, 16}));
    EXPECT_TRUE(limits.withPrintedMyself);
    EXPECT_FALSE(limits.defaultPrintedMyself);
    EXPECT_EQ(limits.printedMyselfHelptext, "Imprime tú mismo las cartas en el local.");
    EXPECT_EQ(limits.printedVelkoHelptext, "Nosotros imprimimos y enviamos las cartas.");
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(limits.archivePriceSecondary);
    EXPECT_EQ(limits.archivePriceSecondary->cacheKey, "precios-terraza");
    EXPECT_EQ(limits.archivePriceSecondary->downloadURL.absoluteString(),
              "https://cdn.example.test/img/precios-terraza.png");
    EXPECT_EQ(limits.archivePriceSecondary->downloadType, 3);

    const auto& beer = catalogue.products.at(0);
    EXPECT_EQ(beer.applicationFather, ApplicationFather::orderBeer);
    EXPECT_EQ(beer.nameSanitice, "cerveza alamo especial");
    EXPECT_EQ(beer.bitterness, 2);
    EXPECT_EQ(beer.pairings, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(beer.pairingsLabel, "Carnes rojas, pescado");
    // The encoder does not write this field, as LocalOnlyFieldsAreNeverStored shows, so it is
    // empty after decoding.
    EXPECT_FALSE(beer.description);
    EXPECT_TRUE(beer.isMain);
    EXPECT_FALSE(beer.isSecondary);
    ASSERT_TRUE(beer.category);
    EXPECT_EQ(beer.category->categoryLabelAll, "Lager · Especial");
    EXPECT_EQ(beer.category->categoryLabel, "Especial");
    EXPECT_EQ(beer.category->segmentId, 11);
    EXPECT_EQ(beer.category->typologyId, 12);
    EXPECT_EQ(beer.category->subTypologyId, 13);
    EXPECT_EQ(beer.category->tasteId, 14);
    EXPECT_EQ(beer.category->ageId, 15);

    const auto& draught = beer.productList.at(0);
    EXPECT_DOUBLE_EQ(draught.factorCorrection, 1.25);
    EXPECT_TRUE(draught.showOnSellingSheet);
    EXPECT_FALSE(draught.showOnBrochures);
    EXPECT_TRUE(draught.isHighlightable);
    EXPECT_FALSE(draught.isBottle);
    EXPECT_EQ(draught.positionHighlightable, 7);
    EXPECT_EQ(draught.bottlesPerBox, 24);
    EXPECT_EQ(draught.bottleBoxImage->cacheKey, "caja-1001");
    EXPECT_EQ(draught.imageThumb->cacheKey, "fmt-thumb-1001");
    // 1.6 has no exact binary form; EXPECT_DOUBLE_EQ accepts a difference of a few units in the
    // last place.
    EXPECT_DOUBLE_EQ(draught.minimalPrice, 1.6);
    EXPECT_TRUE(draught.isVolumeEditable);
    EXPECT_EQ(draught.minimumVolume, 20);
    EXPECT_EQ(draught.maximumVolume, 50);
    // price is optional. Comparing it with a number fails for another value and for an empty price
    // alike, so it needs no check of its own before this.
    EXPECT_EQ(draught.price, 2.35);
    const auto& bottle = beer.productList.at(1);
    EXPECT_DOUBLE_EQ(bottle.minimalPrice, 2.0);   // sent as the integer 2
    // The three checks from here on show that a format without a maximum volume, a picture or a
    // price is still accepted.
    EXPECT_FALSE(bottle.maximumVolume);
    EXPECT_FALSE(bottle.image);
    EXPECT_FALSE(bottle.price);

    const auto& wine = catalogue.products.at(1);
    EXPECT_FALSE(wine.bitterness);
    // pairings is an optional that holds no list at all, whereas productList on the next line is a
    // plain list without elements. Code that reads pairings has to test it first.
    EXPECT_FALSE(wine.pairings);
    EXPECT_TRUE(wine.productList.empty());
    EXPECT_EQ(wine.category->propertyId, 2);
    // Category ids are optional one by one: the beer above carries a segment, the wine a property
    // and no segment.
    EXPECT_FALSE(wine.category->segmentId);

    ASSERT_TRUE(catalogue.brochures);
    const auto& brochures = *catalogue.brochures;
    const auto& kind = brochures.types.at(0);
    EXPECT_EQ(kind.id, BrochureType::beer);
    EXPECT_TRUE(kind.isSecondBrochuresPriceAllowed);
    ASSERT_TRUE(kind.parameters);
    const auto& rules = *kind.parameters;
    // The first four flags alternate between true and false, so a flag read from its neighbour's
    // key would fail here.
    EXPECT_TRUE(rules.allowSelectDigitalBrochure);
    EXPECT_FALSE(rules.allowUserToSelectOrDeselectPaperBrochure);
    EXPECT_TRUE(rules.allowNotSelectPaperBrouchure);
    EXPECT_FALSE(rules.allowDigitalPdf);
    EXPECT_EQ(rules.numberOfOrderSheetsToSend, 2);
    EXPECT_EQ(rules.minBrandMainSelection, 1);
    EXPECT_EQ(rules.minBrandSelection, 3);
    EXPECT_EQ(rules.maxBrandSelection, 12);
    EXPECT_EQ(rules.minBrandListSelection, 4);
    EXPECT_EQ(rules.maxBrandListSelection, 20);
    EXPECT_EQ(rules.minFormatSelected, 1);
    EXPECT_EQ(rules.maxFormatSelected, 3);
    EXPECT_EQ(rules.highLightedNumber, 1);
    EXPECT_EQ(rules.highLightedNumberList, 2);
    EXPECT_FALSE(rules.multiPrices);
    EXPECT_EQ(rules.freeTextNumberOfFields, 3);
    EXPECT_EQ(rules.minimumOrderQuantity, 10);
    EXPECT_EQ(rules.maximumOrderQuantity, 200);
    EXPECT_EQ(rules.rangeOrderQuantity, (std::vector<std::int64_t>{25, 50, 100}));
    EXPECT_TRUE(rules.checkUnitsNumber);
    EXPECT_FALSE(rules.withMenuFormatWine);
    EXPECT_FALSE(rules.showProductSecondary);
    EXPECT_EQ(rules.dtColumnFilePriceRecomended, "archive_price");
    const auto& digital = brochures.types.at(1);
    EXPECT_EQ(digital.id, BrochureType::digital);
    // A menu kind may come without a rule set, so code that reads parameters must check for it
    // first.
    EXPECT_FALSE(digital.parameters);

    const auto& style = brochures.styles.at(0);
    EXPECT_EQ(style.blackboardFormatTypeId, 31);
    EXPECT_EQ(style.applicationFather, ApplicationFather::orderBeer);
    EXPECT_EQ(style.firstImage.cacheKey, "estilo-21-f1");
    EXPECT_EQ(style.secondImage.cacheKey, "estilo-21-f2");
    EXPECT_EQ(style.logotypeIdentifiers, (std::vector<std::int64_t>{51}));
    EXPECT_EQ(style.preferredBrands, (std::vector<std::int64_t>{101}));
    EXPECT_FALSE(style.brandId);
    EXPECT_EQ(style.attributesList.at(1).values.at(0).identifier, 71);
    // The family of a style is optional too: the first style has one and the second has none.
    EXPECT_FALSE(brochures.styles.at(1).applicationFather);

    const auto& chalkboard = brochures.blackboardFormats.at(0);
    EXPECT_EQ(chalkboard.imageSelected.cacheKey, "pizarra-31-on");
    EXPECT_EQ(chalkboard.imageUnselected.cacheKey, "pizarra-31-off");
    EXPECT_EQ(chalkboard.numberOfSelectableBrands, (std::vector<std::int64_t>{2, 4}));
    // The expected type is given by its number. 5 is accepted while 4 is refused in the next test,
    // so an upper limit alone cannot tell valid price types from invalid ones.
    EXPECT_EQ(brochures.prices.at(1).id, static_cast<PriceType>(5));
    EXPECT_EQ(brochures.logos.at(0).brand, "Álamo");
    EXPECT_EQ(brochures.brandQrs.at(0).imageTaco.cacheKey, "qr-55-taco");
    EXPECT_EQ(brochures.languages.at(0).orderTypes.at(1).id, 100);
    EXPECT_EQ(brochures.brandTastes.at(0).textColor, "#FFFFFF");
    EXPECT_EQ(brochures.brandTastes.at(0).backGroundColor, "#1a2b3c");
    const auto& drinks = brochures.drinks.at(0).products;
    EXPECT_EQ(drinks.at(0).price1, 1.5);
    EXPECT_EQ(drinks.at(0).price2, 2.25);
    EXPECT_FALSE(drinks.at(1).price1);
    EXPECT_FALSE(drinks.at(1).description);
    const auto& draughtType = brochures.productTypes.at(0);
    EXPECT_EQ(draughtType.imageTastes->at(0).tasteId, 14);
    // A taste picture may come without a taste id, a case that the choice of a user brand's
    // picture has to handle.
    EXPECT_FALSE(draughtType.imageTastes->at(1).tasteId);
    EXPECT_FALSE(brochures.productTypes.at(1).imageTastes);
    EXPECT_FALSE(brochures.productTypes.at(1).factorCorrection);

    const auto& promotion = catalogue.promotion->promotions.at(0);
    EXPECT_EQ(promotion.classificationIdentifier, 2);
    EXPECT_TRUE(promotion.languages.at(1).isDefault);
    EXPECT_EQ(promotion.supports.at(0).typeName, "Póster A2");
    EXPECT_EQ(catalogue.promotion->classifications.at(0).identifier, 2);

    EXPECT_EQ(catalogue.sellingSheet->validations.subtitleLenth, 60);
    EXPECT_EQ(catalogue.sellingSheet->validations.freeTextLength, 0);

    const auto& textile = *catalogue.textile;
    EXPECT_EQ(textile.validations.minimumOrderAmount, 6);
    EXPECT_EQ(textile.types.at(0).minimumAmount, 1);
    EXPECT_EQ(textile.colors.at(0).colorString, "#000000");
    EXPECT_EQ(textile.typographies.at(0).postScriptName, "Roboto-Bold");
    EXPECT_EQ(textile.typographies.at(0).filename, "Roboto-Bold.ttf");
    EXPECT_EQ(textile.typographies.at(0).fontURL.absoluteString(), "https://cdn.example.test/fonts/Roboto-Bold.ttf");
    const auto& item = textile.items.at(0);
    EXPECT_EQ(item.applicationFather, ApplicationFather::textil);
    EXPECT_EQ(item.applicationType, ApplicationType::textil);
    EXPECT_EQ(item.genderIdentifier, 611);
    EXPECT_EQ(item.colorIdentifier, 621);
    EXPECT_EQ(item.sizeIdentifier, 631);
    EXPECT_TRUE(item.isDefault);

    const auto& definition = catalogue.activations->definitionsList.at(0);
    // Rotations can be negative, and so can the quota offset checked below, so neither value may
    // be treated as unsigned.
    EXPECT_EQ(definition.imageRotate, -15);
    const auto& activation = definition.activationsList.at(0);
    EXPECT_EQ(activation.detailsPDF->absoluteString(), "https://cdn.example.test/docs/degustacion.pdf");
    EXPECT_EQ(activation.antelationDays, 7);
    EXPECT_EQ(activation.quotaY, -5);
    EXPECT_TRUE(activation.canBeRelatedWithAnotherActivations);
    EXPECT_EQ(activation.attributesList.at(0).fieldValidation, "^[0-9]+$");
    EXPECT_EQ(activation.itemsList.at(0).imagesList.at(0).image.cacheKey, "item-531");
    EXPECT_EQ(activation.imagesList.at(0).position, 2);
    // 1 June 2020 00:00:00 in Madrid (summer time) is 31 May 22:00 UTC.
    ASSERT_TRUE(activation.dateFrom);
    EXPECT_EQ(*activation.dateFrom, (json::Date{2020, 6, 1, 0, 0, 0}));
    // Midnight UTC on that day is 1590969600, and 1590969600 - 7200 = 1590962400. The date itself
    // holds calendar fields; the zone matters when they are converted to a time point, which is
    // why this test needs the Madrid setting.
    EXPECT_EQ(std::chrono::system_clock::to_time_t(activation.dateFrom->toTimePoint().value()), 1590962400);

    EXPECT_EQ(catalogue.attributesTypes.at(0).regex, "^.{0,30}$");
    EXPECT_FALSE(catalogue.attributesTypes.at(1).description);
    EXPECT_EQ(catalogue.images.size(), 3u);
}

// Each row breaks one rule by replacing text, and the decode must then fail as a whole. The
// expected path is made of the document's keys, not of field names, with list positions counted
// from 0, so validaciones.cartas_qr_quantity[1] is the second element of that list. For a missing
// or misspelt key the path names the key that was expected; upper and lower case count.
TEST_F(CatalogueDocument, BrokenRuleAnywhereFailsTheWholeDocument) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* path;
    };
    // A replacement must leave valid JSON, or parsing would fail before the rule is reached. So a
    // removed entry takes its comma with it, and a list or object that gives way to another value
    // is moved to the unused key "x", as in "textil_typography":null,"x":[. The comma at the end
    // of "id":5, keeps it from matching a longer number such as 51.
    const Case cases[] = {
        {"decimal sent as text", R"("factor_correction":1.25)", R"("factor_correction":"1.25")",
         "productos[0].productlist[0].factor_correction"},
        {"flag sent as 1", R"("with_taco":true)", R"("with_taco":1)", "cartas.cartatipos[0].parametros.with_taco"},
        {"flag sent as 1 in an article", R"("by_default":true)", R"("by_default":1)", "textil.textil[0].by_default"},
        {"flag sent as 0", R"("is_highlightable":true)", R"("is_highlightable":0)",
         "productos[0].productlist[0].is_highlightable"},
        {"integer sent as text", R"("quota":5)", R"("quota":"5")", "activaciones.definiciones[0].activaciones[0].quota"},
        {"fraction where an integer is due", R"("position_highlightable":7)", R"("position_highlightable":7.5)",
         "productos[0].productlist[0].position_highlightable"},
        {"family 11", R"("application_father_id":8)", R"("application_father_id":11)",
         "productos[1].application_father_id"},
        {"menu kind 13", R"("id":100,)", R"("id":13,)", "cartas.cartatipos[1].id"},
        {"price type 4", R"("id":5,)", R"("id":4,)", "cartas.precios[1].id"},
        {"application type 22", R"("application_type_id":8)", R"("application_type_id":22)",
         "textil.textil[0].application_type_id"},
        {"date without time", R"("date_from":"01-06-2020 00:00:00")", R"("date_from":"2020-06-01")",
         "activaciones.definiciones[0].activaciones[0].date_from"},
        {"empty font address", R"("url_font":"https://cdn.example.test/fonts/Roboto-Bold.ttf")", R"("url_font":"")",
         "textil.textil_typography[0].url_font"},
        {"font address as a number", R"("url_font":"https://cdn.example.test/fonts/Roboto-Bold.ttf")",
         R"("url_font":7)", "textil.textil_typography[0].url_font"},
        {"relative picture address", R"("path":"https://cdn.example.test/img/qr-55-taco.png")",
         R"("path":"img/qr-55-taco.png")", "cartas.brandqrs[0].image_taco.path"},
        {"missing list of the drink-menu part", R"("brandqrs":)", R"("brandQrs":)", "cartas.brandqrs"},
        {"language key in camel case", R"("ordertypes":)", R"("orderTypes":)", "cartas.languages[0].ordertypes"},
        {"logo name under the field's name", R"("name":"Álamo","position":1,"image":{"hash":"logo-51")",
         R"("brand":"Álamo","position":1,"image":{"hash":"logo-51")", "cartas.logos[0].name"},
        {"null required text", R"("reference":"COM-A5")", R"("reference":null)", "cartas.comanderos[0].reference"},
        {"missing flag of a taste", R"("with_image":true)", R"("with_imagen":true)", "cartas.brand_tastes[0].with_image"},
        {"missing quantity range", R"("pedido_range":)", R"("pedido_rango":)",
         "cartas.cartatipos[0].parametros.pedido_range"},
        {"missing chalkboard brand counts", R"("marcas":)", R"("brands_count":)", "cartas.pizarra_formato[0].marcas"},
        {"missing attribute values", R"("values":[{"id":71)", R"("valores":[{"id":71)",
         "cartas.estilos[0].attributes[1].values"},
        {"activation images under the element's key", R"("image":[{"image":{"hash":"act-511-galeria")",
         R"("images":[{"image":{"hash":"act-511-galeria")", "activaciones.definiciones[0].activaciones[0].image"},
        {"null quantity", R"("cartas_qr_quantity":[5,10,)", R"("cartas_qr_quantity":[5,null,)",
         "validaciones.cartas_qr_quantity[1]"},
        {"missing selling-sheet limit", R"("longitud_subtitulo":60,)", "",
         "hoja_vendedora.validaciones.longitud_subtitulo"},
        {"null textile list", R"("textil_typography":[)", R"("textil_typography":null,"x":[)",
         "textil.textil_typography"},
        {"missing required root list", R"("images":[{"hash":"marca-101")", R"("imagenes":[{"hash":"marca-101")",
         "images"},
        {"missing download kind", R"("download_type":3},"archive_price_secondary")",
         R"("download_typ":3},"archive_price_secondary")", "validaciones.archive_price.download_type"},
        {"module part of the wrong type", R"("hoja_vendedora":{)", R"("hoja_vendedora":[],"x":{)", "hoja_vendedora"},
    };
    for (const auto& c : cases) {
        auto catalogue = json::decode<ApplicationInformation>(mutated(c.from, c.to));
        // Fatal, because error() below needs a failed result. It also leaves the loop, so the rows
        // after a wrongly accepted one are not run.
        ASSERT_FALSE(catalogue.ok()) << c.name;
        // Checking the path as well keeps a row from passing because of some other error in the
        // document.
        EXPECT_EQ(catalogue.error().path, c.path) << c.name << ": " << catalogue.error().describe();
    }
}

// The counterpart of the test above: each row changes one piece of text in a way that must still
// decode, and the row's own check looks at the field concerned.
TEST_F(CatalogueDocument, AcceptsWhatTheConventionsAllow) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        // A common function type lets the generic lambdas below stand in one array. It returns
        // void, which gtest's fatal assertions require of the function they are used in.
        std::function<void(const ApplicationInformation&)> check;
    };
    const Case cases[] = {
        {"null optional integer", R"("amargor":2,)", R"("amargor":null,)",
         [](const auto& c) { EXPECT_FALSE(c.products[0].bitterness); }},
        {"null classification", R"("clasification_id":2,)", R"("clasification_id":null,)",
         [](const auto& c) { EXPECT_FALSE(c.promotion->promotions[0].classificationIdentifier); }},
        {"absent details document", R"("archive":"https://cdn.example.test/docs/degustacion.pdf",)", "",
         [](const auto& c) { EXPECT_FALSE(c.activations->definitionsList[0].activationsList[0].detailsPDF); }},
        {"null date", R"("date_to":"30-09-2020 23:59:59")", R"("date_to":null)",
         [](const auto& c) { EXPECT_FALSE(c.activations->definitionsList[0].activationsList[0].dateTo); }},
        {"unknown keys at any level", R"("name_sanitice":"vino ribera",)",
         R"("name_sanitice":"vino ribera","extra":{"x":[1,null,"y"]},"color":3,)",
         [](const auto& c) { EXPECT_EQ(c.products[1].nameSanitice, "vino ribera"); }},
        {"whole number for a price", R"("price1":1.5,)", R"("price1":5,)",
         [](const auto& c) { EXPECT_EQ(c.brochures->drinks[0].products[0].price1, 5.0); }},
        {"empty taste pictures", R"("image_tastes":[)", R"("image_tastes":[],"x":[)",
         [](const auto& c) {
             // A list that is present but empty gives an optional holding an empty list, not an
             // empty optional. The fatal check leaves just this lambda, which is enough to protect
             // the dereference on the next line.
             ASSERT_TRUE(c.brochures->productTypes[0].imageTastes);
             EXPECT_TRUE(c.brochures->productTypes[0].imageTastes->empty());
         }},
        {"null rule set", R"("parametros":{)", R"("parametros":null,"x":{)",
         [](const auto& c) { EXPECT_FALSE(c.brochures->types[0].parameters); }},
        {"null drink-menu part", R"("cartas":{)", R"("cartas":null,"x":{)",
         [](const auto& c) { EXPECT_FALSE(c.brochures); }},
        {"a style key the table does not name", R"("type_id":100,)", R"("type_id":100,"brand_id":7,)",
         [](const auto& c) { EXPECT_FALSE(c.brochures->styles[1].brandId); }},
    };
    for (const auto& c : cases) {
        // Adds the row's name to failures raised inside check, which does not know which row it
        // runs for.
        SCOPED_TRACE(c.name);
        auto catalogue = json::decode<ApplicationInformation>(mutated(c.from, c.to));
        ASSERT_TRUE(catalogue.ok()) << catalogue.error().describe();
        c.check(*catalogue);
        // What was absent, null or unknown is not written back.
        auto stored = json::encode(*catalogue);
        ASSERT_TRUE(stored);
        // This is a plain text search, so the word null inside a text value of the fixture would
        // fail it too.
        EXPECT_EQ(stored->find("null"), std::string::npos);
        EXPECT_EQ(stored->find("\"extra\":"), std::string::npos);
        // Rows above park a replaced list or object under "x". Being an unknown key, it is dropped
        // together with everything in it.
        EXPECT_EQ(stored->find("\"x\":"), std::string::npos);
        // The style has a brandId field, but a brand_id in the document is neither read into it
        // nor passed on to the stored copy.
        EXPECT_EQ(stored->find("\"brand_id\":7"), std::string::npos);
    }
}

// Found by fuzzing: activation dates outside a nanosecond clock's years overflowed it (01-01-1000
// was stored as 09-02-2169), and a whole price of 2^64 was written as digits no reader takes, so
// the stored catalogue was dropped at the next start.
TEST_F(CatalogueDocument, EveryDateAndPriceReadsBackFromTheStoredCopy) {
    // The rows take dates up to the years 1 and 9999 and prices beyond the 64-bit integers.
    // 18446744073709551616 is 2^64, one more than the largest unsigned 64-bit value, and
    // 1.8446744073709552e+19 is the same double written with an exponent.
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {R"("date_from":"01-06-2020 00:00:00")", R"("date_from":"01-01-1000 00:00:00")"},
        {R"("date_from":"01-06-2020 00:00:00")", R"("date_from":"01-01-0001 00:00:00")"},
        {R"("date_to":"30-09-2020 23:59:59")", R"("date_to":"31-12-9999 23:59:59")"},
        {R"("price1":1.5,)", R"("price1":18446744073709551616,)"},
        {R"("price1":1.5,)", R"("price1":1.8446744073709552e+19,)"},
        {R"("factor_correction":1.25)", R"("factor_correction":-1e300)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        auto catalogue = json::decode<ApplicationInformation>(mutated(c.from, c.to));
        ASSERT_TRUE(catalogue.ok()) << catalogue.error().describe();
        auto stored = json::encode(*catalogue);
        ASSERT_TRUE(stored);
        auto restored = json::decode<ApplicationInformation>(*stored);
        ASSERT_TRUE(restored.ok()) << restored.error().describe();
        // Comparing the encoded texts shows a change in a stored field without a check for each
        // field.
        EXPECT_EQ(json::encode(*restored), stored);
        // The stored copy holds the same values (the tree parser takes no integer beyond 64 bits).
        if (json::Document::parse(mutated(c.from, c.to))) {
            // normalized records a failure for text that the tree parser refuses, so the row with
            // 2^64 in plain digits must not get this far.
            EXPECT_EQ(normalized(*stored), normalized(mutated(c.from, c.to)));
        }
    }
    auto old = json::decode<ApplicationInformation>(mutated(R"("date_from":"01-06-2020 00:00:00")", R"("date_from":"01-01-1000 00:00:00")"));
    ASSERT_TRUE(old.ok());
    // A round trip would still agree if a date were misread and then written back the same way, so
    // the decoded fields are compared directly as well. The document puts the day first, the Date
    // the year.
    EXPECT_EQ(old->activations->definitionsList[0].activationsList[0].dateFrom, (json::Date{1000, 1, 1, 0, 0, 0}));
}

// The minimal text leaves out three of the optional root parts and sends the other two, cartas and
// textil, as null. Both ways must give an empty optional.
TEST_F(CatalogueDocument, NeedsOnlyTheFiveRequiredKeys) {
    // The required lists may be empty and the required texts may have no characters; what counts
    // is that their keys are there with the right type.
    const char* minimal = R"({
        "validaciones": {"categoria_nombre": 1, "categoria_descripcion": 1, "producto_nombre": 1,
            "producto_descripcion": 1, "customer_facebook": 1, "customer_twitter": 1, "customer_instagram": 1,
            "customer_local_phone": 1, "customer_url": 1, "customer_free_text": 1, "with_print_qr": false,
            "cartas_qr_quantity": [], "cartas_qr_quantity_circle": [], "cartas_qr_quantity_taco": [],
            "with_printed_myself": false, "default_printed_myself": false, "printed_myself_helptext": "",
            "printed_velko_helptext": "", "promotion_hour_day_init": "6"},
        "maridaje": [], "productos": [], "attribute_types": [], "images": [],
        "cartas": null, "textil": null})";
    auto catalogue = json::decode<ApplicationInformation>(minimal);
    ASSERT_TRUE(catalogue.ok()) << catalogue.error().describe();
    EXPECT_FALSE(catalogue->brochures);
    EXPECT_FALSE(catalogue->promotion);
    EXPECT_FALSE(catalogue->sellingSheet);
    EXPECT_FALSE(catalogue->activations);
    EXPECT_FALSE(catalogue->textile);
    // archive_price may be left out as a whole, but one that is present must have its
    // download_type, as a row of the broken-rule test shows.
    EXPECT_FALSE(catalogue->validations.archivePrice);
    auto stored = json::encode(*catalogue);
    ASSERT_TRUE(stored);
    auto parsed = json::Document::parse(*stored);
    ASSERT_TRUE(parsed.ok());
    std::vector<std::string> keys;
    for (const auto& member : parsed->root().members())
        keys.emplace_back(member.key);
    // Comparing two vectors checks the order of the root keys as well as their names. cartas and
    // textil are gone, because an empty part is left out and not written as null.
    EXPECT_EQ(keys, (std::vector<std::string>{"validaciones", "maridaje", "productos", "attribute_types", "images"}));
}

// Fills four fields that have no key in the stored document. The encoded text must still equal the
// fixture, and the fields are empty after decoding, so code that relies on them has to set them
// again after each load.
TEST_F(CatalogueDocument, LocalOnlyFieldsAreNeverStored) {
    auto catalogue = decodedFixture();
    catalogue.products[0].description = "descripción propia";
    catalogue.brochures->styles[0].brandId = 4242;
    catalogue.activations->definitionsList[0].color = "#010203";
    catalogue.activations->definitionsList[0].activationsList[0].backgroundColor = "#040506";
    auto stored = json::encode(catalogue);
    ASSERT_TRUE(stored);
    EXPECT_EQ(normalized(*stored), normalized(catalogueFixture()));

    auto restored = json::decode<ApplicationInformation>(*stored);
    ASSERT_TRUE(restored.ok()) << restored.error().describe();
    EXPECT_FALSE(restored->products[0].description);
    EXPECT_FALSE(restored->brochures->styles[0].brandId);
    EXPECT_FALSE(restored->activations->definitionsList[0].color);
    EXPECT_FALSE(restored->activations->definitionsList[0].activationsList[0].backgroundColor);
}

// normalized sorts the keys and so hides their order, which is why this test looks at the encoded
// text itself. It compares the first place where each quoted key occurs: marcas, then size_icon,
// then number_of_print.
TEST_F(CatalogueDocument, WritesChalkboardBrandCountsBeforeTheSizeIcon) {
    auto stored = json::encode(decodedFixture());
    ASSERT_TRUE(stored);
    EXPECT_LT(stored->find("\"marcas\""), stored->find("\"size_icon\""));
    EXPECT_LT(stored->find("\"size_icon\""), stored->find("\"number_of_print\""));
}
