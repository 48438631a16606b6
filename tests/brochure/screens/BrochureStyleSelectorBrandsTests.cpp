#include "brochure/screens/StyleSectionFixture.h"

#include "brochure/screens/BrochureImagePreviewViewController.h"

namespace {

using style_fixture::StyleTest;
// The kind's numbers of menus, each given or not.
using Counts = std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>;

Counts countsOf(const BrochureIntermediateData::KindChoices& choices)
{
    return {choices.count, choices.secondCount};
}
using Logos = BrochureIntermediateData::LogoIdentifiers;

TEST_F(StyleTest, CoverBrandsOfferTheStylesLogosByPositionAndReachTheDraftOnTheCopy)
{
    chooseBrand(101);
    auto& screen = open();
    // The style in front offers its logos from the start: its copy stores what the pickers show.
    EXPECT_TRUE(shows("PickerView firstBrandPicker"));
    run("carousel detailedCarousel 0");
    EXPECT_TRUE(shows("PickerView firstBrandPicker"));
    ASSERT_EQ(screen.firstBrandPicker->numberOfRows(0), 2);
    EXPECT_EQ(screen.firstBrandPicker->rowTitle(0, 0), "clave logo-52 (sin descargar)");
    EXPECT_EQ(screen.firstBrandPicker->rowTitle(1, 0), "clave logo-51 (sin descargar)");

    run("pick firstBrandPicker 0");
    run("pick secondBrandPicker 1");
    run("pick thirdBrandPicker 0");
    EXPECT_FALSE(beerChoices().logos.has_value()) << "choosing writes nothing";
    screen.saveToDraft();
    EXPECT_EQ(beerChoices().style, 21);
    EXPECT_EQ(beerChoices().logos, (Logos{52, 51, 52, 1, 2, 3}));

    // The stored brands come back on the next visit, in sight.
    auto& again = open();
    EXPECT_EQ(again.secondBrandPicker->selectedRow(0), 1);
    EXPECT_TRUE(shows("PickerView firstBrandPicker"));

    // A style without logos hides the pickers and its copy keeps no cover brands.
    run("carousel detailedCarousel 1");
    EXPECT_FALSE(shows("PickerView firstBrandPicker"));
    again.saveToDraft();
    EXPECT_EQ(beerChoices().style, 23);
    EXPECT_FALSE(beerChoices().logos.has_value());
}

TEST_F(StyleTest, AStoredBrandTheStyleNoLongerOffersLeavesThePickersAlone)
{
    chooseBrand(101);
    draft()->chooseStyle(BrochureType::beer, StyleSide::printed, 21);
    ASSERT_TRUE(draft()->setSelectedLogos(BrochureType::beer, 51, 52, 51, 1, 2, 3));
    brochures().styles[0].logotypeIdentifiers = {52, 51};
    auto& kept = open();
    EXPECT_EQ(kept.firstBrandPicker->selectedRow(0), 1);
    EXPECT_EQ(kept.secondBrandPicker->selectedRow(0), 0);

    brochures().styles[0].logotypeIdentifiers = {52};
    auto& screen = open();
    EXPECT_EQ(screen.firstBrandPicker->selectedRow(0), 0);
    EXPECT_EQ(screen.secondBrandPicker->selectedRow(0), 0);
    EXPECT_EQ(screen.thirdBrandPicker->selectedRow(0), 0);
}

TEST_F(StyleTest, TypedCountsAcceptWholeNumbersOnlyAndNeedALanguageToBeStored)
{
    setLanguage();
    draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
    draft()->chooseCount(BrochureType::beer, 40);
    draft()->chooseSecondCount(BrochureType::beer, 7);
    auto& screen = open();
    EXPECT_EQ(screen.numberBrochuresTextField->text(), "40");
    EXPECT_EQ(screen.secondPriceNumberBrochuresTextField->text(), "7");
    EXPECT_TRUE(screen.selectorQuantity1Picker->isHidden());

    run("clear numberBrochuresTextField");
    // Typed one key at a time on a hardware keyboard (the number pad has none of these keys): the
    // comma, the letter and the minus are refused.
    for (const char* typed : {"12,5", "1a", "-3"})
        EXPECT_FALSE(ui::userType(*screen.numberBrochuresTextField, typed, ui::KeySource::hardwareKeyboard));
    EXPECT_EQ(screen.numberBrochuresTextField->text(), "12513");
    run("clear numberBrochuresTextField");
    run("type numberBrochuresTextField 12");
    run("clear secondPriceNumberBrochuresTextField");
    screen.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{12, std::nullopt}));

    run("type secondPriceNumberBrochuresTextField 3");
    run("clear numberBrochuresTextField");
    screen.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{0, 3}));

    // A number never given shows none, never 0, as the send screen says.
    draft()->chooseSecondCount(BrochureType::beer, std::nullopt);
    auto& notGiven = open();
    EXPECT_EQ(notGiven.numberBrochuresTextField->text(), "0") << "0, given";
    EXPECT_EQ(notGiven.secondPriceNumberBrochuresTextField->text(), "");

    // Without languages the kind counts no menus: the fields show none, and typing into them is
    // refused with the reason, so that nothing typed is lost.
    AppSingleton::shared().applicationInformation->brochures->languages.clear();
    auto& withoutLanguage = open();
    EXPECT_EQ(withoutLanguage.numberBrochuresTextField->text(), "");
    const auto typed = console.execute("type numberBrochuresTextField 5");
    EXPECT_FALSE(typed.ok);
    EXPECT_NE(typed.output.find("Para indicar el número de cartas, elija antes el idioma en “Datos del local”."), std::string::npos)
        << typed.output;
    withoutLanguage.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{0, std::nullopt}));
}

TEST_F(StyleTest, WithoutASecondPriceTypeTheSecondCountIsGoneAndNeverStored)
{
    setLanguage();
    auto& screen = open();
    EXPECT_FALSE(screen.secondPriceNumberBrochuresTextField);
    EXPECT_FALSE(shows("secondPriceNumberBrochuresTextField"));
    run("type numberBrochuresTextField 30");
    screen.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{30, std::nullopt}));

    // A kind that does not print the second price hides its views but keeps them.
    draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
    parametersOf(BrochureType::beer).printSecondPrice = false;
    auto& hidden = open();
    ASSERT_TRUE(hidden.secondPriceNumberBrochuresTextField);
    EXPECT_FALSE(shows("secondPriceNumberBrochuresTextField"));

    // A kind without a second price shows no count for it and sends none; a look writes nothing,
    // and the counts are the kind's own, so another kind's second count is left alone.
    draft()->chooseCount(BrochureType::beer, 30);
    draft()->chooseSecondCount(BrochureType::beer, 12);
    draft()->chooseCount(BrochureType::chalkboard, 8);
    draft()->chooseSecondCount(BrochureType::chalkboard, 4);
    brochures().types[0].isSecondBrochuresPriceAllowed = false;
    auto& withoutSecondPrice = open();
    EXPECT_FALSE(withoutSecondPrice.secondPriceNumberBrochuresTextField);
    withoutSecondPrice.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{30, 12}));
    EXPECT_EQ(draft()->makeOrder(NetworkManager::OrderRequestType::sendToPrint, false, BrochureType::beer)->orderLines.size(), 1u);
    run("type numberBrochuresTextField 5");
    withoutSecondPrice.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{305, 12})) << "the second count is the kind's, not the field's";
    EXPECT_EQ(countsOf(draft()->choicesOf(BrochureType::chalkboard)), (Counts{8, 4}));
}

TEST_F(StyleTest, CountsPickedFromTheKindsRange)
{
    setLanguage();
    draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
    parametersOf(BrochureType::beer).rangeOrderQuantity = {50, 100, 150};
    draft()->chooseCount(BrochureType::beer, 100);
    draft()->chooseSecondCount(BrochureType::beer, 150);
    auto& screen = open();
    EXPECT_TRUE(screen.numberBrochuresTextField->isHidden());
    EXPECT_EQ(screen.selectorQuantity1Picker->selectedRow(0), 1);
    EXPECT_EQ(screen.selectorQuantity2Picker->selectedRow(0), 2);
    EXPECT_EQ(screen.selectorQuantity1Picker->rowTitle(0, 0), "50");
    run("pick selectorQuantity1Picker 0");
    run("pick selectorQuantity2Picker 2");
    screen.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{50, 150}));
}

// Each number of menus is written only where its own control changed: a day count changed leaves
// the night count as it was, given or not, and the other way round, typed or picked.
TEST_F(StyleTest, ADayCountChangedLeavesTheNightCountAsItWasAndTheOtherWayRound)
{
    setLanguage();
    draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
    for (const bool range : {false, true}) {
        parametersOf(BrochureType::beer).rangeOrderQuantity = range ? std::vector<std::int64_t>{25, 50, 100} : std::vector<std::int64_t>{};
        // The count of one control changed to the value at `row` of the range, or typed.
        const auto change = [&](const std::string& picker, int row, const std::string& field, const std::string& typed) {
            if (range) {
                run("pick " + picker + " " + std::to_string(row));
            } else {
                run("clear " + field);
                run("type " + field + " " + typed);
            }
        };
        for (const std::optional<std::int64_t> night : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{50}}) {
            SCOPED_TRACE(std::string(range ? "picked" : "typed") + (night ? ", a night count given" : ", no night count given"));
            draft()->chooseCount(BrochureType::beer, 25);
            draft()->chooseSecondCount(BrochureType::beer, night);
            auto& day = open();
            change("selectorQuantity1Picker", 2, "numberBrochuresTextField", "100");
            day.saveToDraft();
            EXPECT_EQ(countsOf(beerChoices()), (Counts{100, night}));

            draft()->chooseCount(BrochureType::beer, std::nullopt);
            auto& second = open();
            change("selectorQuantity2Picker", 1, "secondPriceNumberBrochuresTextField", "50");
            second.saveToDraft();
            EXPECT_EQ(countsOf(beerChoices()), (Counts{std::nullopt, 50}));
        }
    }
}

// While the kind counts no menus (its languages refused), its count pickers show none in front, as
// the send screen says, and a look writes nothing; what the kind holds shows again once a language
// is picked.
TEST_F(StyleTest, CountPickersShowNoneWhileTheKindCountsNone)
{
    setLanguage();
    draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
    parametersOf(BrochureType::beer).rangeOrderQuantity = {25, 50, 100};
    draft()->chooseCount(BrochureType::beer, 50);
    draft()->chooseSecondCount(BrochureType::beer, 100);
    brochures().languages = {Brochures::Language{82, "Español", "es", "ES", 1, {}}};
    auto& refused = open();
    EXPECT_EQ(refused.selectorQuantity1Picker->selectedRow(0), -1);
    EXPECT_EQ(refused.selectorQuantity2Picker->selectedRow(0), -1);
    EXPECT_TRUE(shows("PickerView selectorQuantity1Picker «(vacío)»"));
    // A number picked now would not count, and would give way to what the kind holds once a language
    // shows: the pick is refused, saying why.
    EXPECT_TRUE(shows("Para indicar el número de cartas, elija antes el idioma en “Datos del local”."));
    for (const char* picker : {"selectorQuantity1Picker", "selectorQuantity2Picker"}) {
        const auto picked = console.execute(std::string("pick ") + picker + " 2");
        EXPECT_FALSE(picked.ok) << picker;
        EXPECT_NE(picked.output.find("elija antes el idioma en “Datos del local”"), std::string::npos) << picked.output;
    }
    refused.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{50, 100}));

    ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 82, std::nullopt));
    auto& counted = open();
    EXPECT_EQ(counted.selectorQuantity1Picker->selectedRow(0), 1);
    EXPECT_EQ(counted.selectorQuantity2Picker->selectedRow(0), 2);
    EXPECT_FALSE(shows("Para indicar el número de cartas"));
    run("pick selectorQuantity1Picker 2");
    counted.saveToDraft();
    EXPECT_EQ(countsOf(beerChoices()), (Counts{100, 100}));
}

TEST_F(StyleTest, CaptionsAndLimitsFollowTheMenuKind)
{
    struct Case {
        BrochureType kind;
        bool checkUnits;
        std::string caption;
        std::string secondCaption;
    };
    const Case cases[] = {
        {BrochureType::beer, true, "Nº de cartas", "Nº de cartas 2º PVP recomendado*"},
        {BrochureType::chalkboard, true, "Nº de pizarras", "Nº de pizarras 2º PVP recomendado*"},
        {BrochureType::mantel, true, "Nº de manteles", "Nº de manteles 2º PVP recomendado*"},
        {BrochureType::beer, false, "Nº de cartas", "Nº de cartas 2º PVP recomendado*"},
    };
    for (auto& type : brochures().types)
        type.isSecondBrochuresPriceAllowed = true;
    for (const auto& c : cases) {
        AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure{c.kind});
        draft()->setSelectedSecondPriceType(c.kind, PriceType::night);
        auto& parameters = parametersOf(c.kind);
        parameters.checkUnitsNumber = c.checkUnits;
        parameters.minimumOrderQuantity = 1;
        parameters.maximumOrderQuantity = 50;
        parameters.printSecondPrice = true;
        auto& screen = open();
        EXPECT_EQ(screen.numberOfBrochuresLabel->text(), c.caption);
        EXPECT_EQ(screen.numberOfBrochuresSecondLabel->text(), c.secondCaption);
        EXPECT_EQ(screen.numberOfBrochuresStackView->isHidden(), !c.checkUnits);
        if (c.checkUnits) {
            for (const auto& label : screen.minimumAndMaximumNumberOfBrochureLabel)
                EXPECT_EQ(label->text(), "min: 1, max: 50");
        }
    }
}

TEST_F(StyleTest, DigitalSectionStoresTheVinylsAndTheirBrand)
{
    draft()->chooseQr(BrochureType::beer, BrochureIntermediateData::QrPart::brand, 55);
    draft()->chooseQr(BrochureType::beer, BrochureIntermediateData::QrPart::table, 25);
    draft()->chooseQr(BrochureType::beer, BrochureIntermediateData::QrPart::door, 9);   // not offered: nothing is selected
    auto& screen = open(true);
    EXPECT_TRUE(screen.numberOfBrochuresStackView->isHidden());
    // The family's QR brands by position; the stored one in front of both carousels.
    ASSERT_EQ(screen.filteredBrandQrs.size(), 2u);
    EXPECT_EQ(screen.filteredBrandQrs[0].id, 56);
    EXPECT_EQ(screen.brandQrCarousel->currentItemIndex(), 1);
    EXPECT_EQ(screen.brandQrTacoCarousel->currentItemIndex(), 1);
    EXPECT_EQ(screen.brandQrCarouselLabel->text(), "QR Álamo");
    EXPECT_EQ(screen.brandQrQuantityTablePicker->selectedRow(0), 2);
    EXPECT_EQ(screen.brandQrQuantityDoorPicker->selectedRow(0), 0);
    EXPECT_FALSE(shows("brandQrTacoCarousel"));

    run("carousel brandQrCarousel 0");
    EXPECT_EQ(screen.brandQrCarouselLabel->text(), "QR Pino");
    run("pick brandQrQuantityTablePicker 1");
    run("pick brandQrQuantityDoorPicker 1");
    screen.saveToDraft();
    // The controls changed are written; the wooden stands, never shown, are the none the kind sends.
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr, (BrochureIntermediateData::QrMaterial{56, 10, 2, std::nullopt, 0}));
    EXPECT_EQ(draft()->validChoicesOf(BrochureType::beer).qr, (BrochureIntermediateData::QrMaterial{56, 10, 2, 0, 0}));

    run("tap zoomStyleQrButton");
    auto* preview = dynamic_cast<BrochureImagePreviewViewController*>(host->presentedViewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->imageToShow->cacheKey, "qr-56");
    run("tap imageButton");
}

TEST_F(StyleTest, WoodenStandsTakeTheirQuantityAndTheBrandFromTheirOwnCarousel)
{
    auto& screen = open(true);
    run("carousel brandQrCarousel 1");
    run("pick brandQrTypePicker 1");
    // The stands' carousel shows the brand the vinyls' carousel had in front.
    EXPECT_TRUE(shows("Carousel brandQrTacoCarousel «elemento 2 de 2»"));
    EXPECT_TRUE(shows("ImageView brandQrImageView «clave qr-55-taco (sin descargar)»"));
    EXPECT_FALSE(shows("brandQrQuantityTablePicker"));
    run("pick brandQrQuantityTacoPicker 1");
    run("carousel brandQrTacoCarousel 0");
    screen.saveToDraft();
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.type, 1);
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.table, 0);
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.door, 0);
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.stand, 8);
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.brand, 56);
    run("tap zoomStyleQrButton");
    EXPECT_EQ(dynamic_cast<BrochureImagePreviewViewController*>(host->presentedViewController())->imageToShow->cacheKey, "qr-56-taco");
    run("tap imageButton");

    // A kind without stands hides the choice; looked at, it changes none of the material.
    parametersOf(BrochureType::beer).withTaco = false;
    auto& vinylsOnly = open(true);
    EXPECT_FALSE(shows("brandQrTypePicker"));
    EXPECT_FALSE(shows("brandQrQuantityTacoPicker"));
    vinylsOnly.saveToDraft();
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.stand, 8);
}

TEST_F(StyleTest, EmptyQrListsGiveNoValueAndNoCrash)
{
    brochures().brandQrs = {style_fixture::brandQr(57, "QR Vino", 0, ApplicationFather::orderWine)};
    AppSingleton::shared().applicationInformation->validations.lstMenuQrTableQuantity.clear();
    draft()->chooseQr(BrochureType::beer, BrochureIntermediateData::QrPart::brand, 57);
    auto& screen = open(true);
    EXPECT_EQ(screen.brandQrCarousel->numberOfItems(), 0);
    EXPECT_EQ(screen.brandQrCarouselLabel->text(), "");
    screen.saveToDraft();
    // Untouched, the screen writes none of the material it shows.
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.table, std::nullopt);
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.door, std::nullopt);
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).qr.brand, 57);
    run("tap zoomStyleQrButton");
    auto* preview = dynamic_cast<BrochureImagePreviewViewController*>(host->presentedViewController());
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->imageToShow.has_value());
}

}
