// The configuration form used from the console: its layout by menu kind, the exchange with the
// draft, the look-up against the local server, the location fill, the logo, the switches, the
// chalkboard tiles and the online-menu preview.
#include "brochure/screens/ScreensFixture.h"

#include "brochure/products/BrochureProductsScenes.h"
#include "brochure/screens/BrochureStyleScenes.h"
#include "platform/foundation/Base64.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/TextField.h"
#include "ui/WebPreviewViewController.h"

using namespace screens_fixture;

namespace {

// A 1 x 1 PNG picture.
std::string tinyPNG()
{
    static const char bytes[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                                "\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00"
                                "\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is given explicitly because the data contains zero bytes, at which a plain C
    // string would end. The one subtracted is the terminator that the literal adds.
    return std::string(bytes, sizeof bytes - 1);
}

std::string logoText()
{
    // The picture is decoded and written as PNG again before the encoding, so the expected text is
    // made from the image and not from the file's own bytes, which may differ.
    return "data:image/png;base64," + foundation::base64Encode(*ui::Image::decodedAsPNG(tinyPNG())->pngData());
}

// Gives a reference into the shared catalogue, so a change made through it counts for the screens
// opened afterwards. Tests therefore change the rules before openForm. The kind must have
// parameters, and a kind the catalogue does not hold throws.
Brochures::Type::Parameters& parametersOf(BrochureType kind)
{
    for (auto& type : AppSingleton::shared().applicationInformation->brochures->types) {
        if (type.id == kind)
            return *type.parameters;
    }
    throw std::logic_error("no such kind");
}

// Reads the titles of component 0 from top to bottom, so an index in the result is the row that a
// "pick" command takes.
std::vector<std::string> titles(ui::PickerView& picker)
{
    std::vector<std::string> rows;
    for (int row = 0; row < picker.numberOfRows(0); ++row)
        rows.push_back(picker.rowTitle(row, 0));
    return rows;
}

// Needs a picker with a selected row. Where nothing is selected the row is -1, and the tests check
// selectedRow itself.
std::string selectedTitle(ui::PickerView& picker)
{
    return picker.rowTitle(picker.selectedRow(0), 0);
}

std::vector<std::int64_t> tileIdentifiers(ui::StackView& row)
{
    std::vector<std::int64_t> identifiers;
    for (const auto& view : row.arrangedSubviews())
        identifiers.push_back(dynamic_cast<SelectableFormat&>(*view).identifier.value_or(0));
    return identifiers;
}

class ConfigurationTest : public ScreensTest {
protected:
    void TearDown() override
    {
        // The location provider that some tests install belongs to LocationManager and not to the
        // fixture, so it would otherwise last into the next test.
        services::LocationManager::resetForTesting();
        ScreensTest::TearDown();
    }

    BrochureConfigurationViewController& openForm(BrochureType kind = BrochureType::beer)
    {
        // The kind has to be set before the editor opens, because the form is laid out for it.
        // After leaving the form, the tests ask form() again instead of keeping the returned
        // reference.
        openMenu(kind);
        openEditor();
        return form();
    }

    // Leaves the form and comes back, as the user moving to the summary and back does.
    void leaveAndReturn()
    {
        run("tap sendButton");
        run("tap configurationButton");
    }

    // An empty outlet means that the switch is not in the form at all. The second price is checked
    // this way, while the other groups are checked for being shown.
    static bool removed(const ui::Outlet<ui::Switch>& outlet) { return !outlet; }
};

TEST_F(ConfigurationTest, GroupsFollowTheMenuKind)
{
    // The eight flags are filled by position in the rows below, so a new one has to be added at
    // the same place in each row.
    struct Case {
        BrochureType kind;
        bool social, secondLanguage, secondPrice, digital, paperRow, qr, menuFormat, wineFormat;
        std::vector<bool> freeTexts;   // caption, first, second, third
        std::string freeCaption, paperCaption;
    };
    const std::string back = "Texto Libre (esta información se mostrará en la contraportada)";
    const std::string title = "Texto libre (se mostrará debajo del título)";
    const std::string printed = "Solicitar Carta Impresa en papel (no recomendado)";
    const Case cases[] = {
        {BrochureType::beer, true, true, true, true, true, false, true, false, {true, true, true, true}, back, printed},
        {BrochureType::video, false, false, false, false, false, false, false, false, {true, true, false, false}, back,
            "Solicitar Carta en formato Vídeo"},
        // The printed menu is required for table linen: its row goes, its switch stays on.
        {BrochureType::mantel, false, false, false, true, false, true, false, false, {false, false, false, false}, title, printed},
        {BrochureType::chalkboard, false, false, false, false, false, false, false, false, {true, true, true, false}, title, printed},
        // Four free texts is no count the form knows: the layout's state stays.
        {BrochureType::wineA4, false, false, false, false, false, false, false, true, {true, true, true, true}, back, printed},
    };
    // Each kind opens its own form, and the kind's raw value is attached to the checks so that a
    // failure names the kind it belongs to.
    for (const Case& each : cases) {
        BrochureConfigurationViewController& screen = openForm(each.kind);
        const auto kind = rawValue(each.kind);
        EXPECT_EQ(screen.socialMediaHideableViews.front()->isShown(), each.social) << kind;
        EXPECT_EQ(screen.secondLanguageHideableView.front()->isShown(), each.secondLanguage) << kind;
        EXPECT_EQ(!removed(screen.secondPriceTextIsSelectedSwitch), each.secondPrice) << kind;
        EXPECT_EQ(screen.digitalBrochureStackView->isShown(), each.digital) << kind;
        EXPECT_EQ(screen.paperBrochureStackView->isShown(), each.paperRow) << kind;
        EXPECT_EQ(screen.inclideQRStackView->isShown(), each.qr) << kind;
        EXPECT_EQ(screen.menuFormatVisualizeStackView->isShown(), each.menuFormat) << kind;
        EXPECT_EQ(screen.menuWineFormatVisualizeStackView->isShown(), each.wineFormat) << kind;
        const std::vector<bool> freeTexts{screen.freeTextLabel->isShown(), screen.firstFreeTextField->isShown(),
            screen.secondFreeTextField->isShown(), screen.thirdFreeTextField->isShown()};
        // The four states are compared as one vector, so a failure prints the whole pattern of
        // caption and fields.
        EXPECT_EQ(freeTexts, each.freeTexts) << kind;
        EXPECT_EQ(screen.freeTextLabel->text(), each.freeCaption) << kind;
        EXPECT_EQ(screen.papeBrochureLabel->text(), each.paperCaption) << kind;
        EXPECT_EQ(screen.orientationPaneStackView->isShown(), each.kind == BrochureType::chalkboard) << kind;
    }
}

TEST_F(ConfigurationTest, TheCodeCaptionAndHintFollowTheLogin)
{
    for (bool required : {true, false}) {
        // The login answer decides whether the code is required, and it is set before the form
        // opens. Required adds the asterisk to the caption and the long warning; otherwise a short
        // hint is shown.
        AppSingleton::shared().loginResult->customerCodeRequired = required;
        BrochureConfigurationViewController& screen = openForm();
        EXPECT_EQ(screen.poldLabel->text(), required ? "Código Norvato*" : "Código Norvato");
        EXPECT_EQ(screen.poldAviseLabel->text(), required
                ? "Si no introduces el código Norvato REAL del PdV, los datos del cliente y de sus cartas no se volcarán "
                  "correctamente provocando errores. Por favor, asegúrate antes de cursar el pedido."
                : "Si no conoces el código Norvato, no lo informes.");
    }
}

TEST_F(ConfigurationTest, LanguagesOfTheKindInPositionOrder)
{
    BrochureConfigurationViewController& beer = openForm();
    // Equal positions keep the catalogue's order; a language without kinds is never offered.
    EXPECT_EQ(titles(*beer.firstLanguagePicker), (std::vector<std::string>{"Español", "Francés", "Inglés"}));
    // The second offers every language but the first.
    EXPECT_EQ(titles(*beer.secondLanguagePicker), (std::vector<std::string>{"Sin selección", "Francés", "Inglés"}));
    // The second price type is any but the main one.
    EXPECT_EQ(titles(*beer.priceTypePicker), (std::vector<std::string>{"Terraza", "Noche"}));
    // Video and table linen each offer a single language, so nothing from the beer list may appear
    // in their pickers.
    EXPECT_EQ(titles(*openForm(BrochureType::video).firstLanguagePicker), std::vector<std::string>{"Italiano"});
    EXPECT_EQ(titles(*openForm(BrochureType::mantel).firstLanguagePicker), std::vector<std::string>{"Español"});
}

// A second language is never the first: the picker does not offer it, and another first language
// keeps the second where it is still offered.
TEST_F(ConfigurationTest, TheSecondLanguageIsNeverTheFirst)
{
    struct Case {
        std::vector<std::string> picks;
        std::vector<std::string> secondRows;
        std::string second;
        BrochureIntermediateData::LanguageIdentifiers kept;
    };
    // Español is 82, Francés 83 and Inglés 81. With Inglés as second, moving the first to Francés
    // keeps it and gives 83 and 81. Moving the first to Inglés itself takes it out of the second
    // list, so the choice falls back to none and the pair is 81 alone.
    const Case cases[] = {
        {{"pick secondLanguagePicker 2"}, {"Sin selección", "Francés", "Inglés"}, "Inglés", {82, 81}},
        {{"pick secondLanguagePicker 2", "pick firstLanguagePicker 1"}, {"Sin selección", "Español", "Inglés"}, "Inglés", {83, 81}},
        {{"pick secondLanguagePicker 2", "pick firstLanguagePicker 2"}, {"Sin selección", "Español", "Francés"}, "Sin selección",
            {81, std::nullopt}},
    };
    for (const Case& each : cases) {
        // Each case needs both a new draft and no autosave, because the editor would restore the
        // autosave of the case before.
        deleteAutosave();
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        openForm();
        for (const std::string& pick : each.picks)
            run(pick);
        SCOPED_TRACE(each.picks.back());
        EXPECT_EQ(titles(*form().secondLanguagePicker), each.secondRows);
        EXPECT_EQ(selectedTitle(*form().secondLanguagePicker), each.second);
        leaveAndReturn();
        // The pair is read after the form was left, since leaving it is what writes the picks to
        // the draft.
        EXPECT_EQ(draft()->choicesOf(BrochureType::beer).languages, each.kept);
        EXPECT_EQ(selectedTitle(*form().secondLanguagePicker), each.second);
    }
    // A pair stored with the first language twice shows and sends no second one.
    deleteAutosave();
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    // The draft accepts 82 twice. The rule is applied on reading: languagesAs gives 82 without a
    // second language, and the picker shows "Sin selección".
    ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 82, 82));
    openForm();
    EXPECT_EQ(selectedTitle(*form().secondLanguagePicker), "Sin selección");
    EXPECT_EQ(draft()->languagesAs(BrochureType::beer), (BrochureIntermediateData::LanguageIdentifiers{82, std::nullopt}));
}

TEST_F(ConfigurationTest, ChalkboardTilesOneSelectedAtATimeAndDimmedWithoutPaper)
{
    // A chalkboard that lets the printed menu be left out beside an online one.
    parametersOf(BrochureType::chalkboard).allowNotSelectPaperBrouchure = true;
    parametersOf(BrochureType::chalkboard).allowSelectDigitalBrochure = true;
    // Both flags are set together before the form opens, so it starts with the printed menu
    // switched on and the tiles can be tapped.
    draft()->includePaperBrochure = draft()->includePaperBrochureTmp = true;
    BrochureConfigurationViewController& screen = openForm(BrochureType::chalkboard);
    // Row 1 holds two tiles, 31 and 35, and each of the other rows holds one; the indexes passed
    // to the check below depend on this.
    EXPECT_EQ(tileIdentifiers(*screen.orientationElementsRow1Stack), (std::vector<std::int64_t>{31, 35}));
    EXPECT_EQ(tileIdentifiers(*screen.orientationElementsRow2Stack), std::vector<std::int64_t>{32});
    EXPECT_EQ(tileIdentifiers(*screen.orientationElementsRow3Stack), std::vector<std::int64_t>{33});
    EXPECT_EQ(tileIdentifiers(*screen.orientationElementsRow4Stack), std::vector<std::int64_t>{34});

    run("tap selectChalkboardFormat33");
    EXPECT_EQ(draft()->selectedFormatIdentifier, 33);
    run("tap selectChalkboardFormat31");
    EXPECT_EQ(draft()->selectedFormatIdentifier, 31);
    const auto selected = [&](ui::StackView& row, std::size_t index) {
        return dynamic_cast<SelectableFormat&>(*row.arrangedSubviews()[index]).isSelected;
    };
    // Format 33 was tapped first and 31 after it, in another row. The selection has to move across
    // the rows, so 33 is off again, and 35 beside 31 was never on.
    EXPECT_TRUE(selected(*screen.orientationElementsRow1Stack, 0));
    EXPECT_FALSE(selected(*screen.orientationElementsRow3Stack, 0));
    EXPECT_FALSE(selected(*screen.orientationElementsRow1Stack, 1));

    // Coming back shows the draft's choice.
    leaveAndReturn();
    EXPECT_TRUE(selected(*form().orientationElementsRow1Stack, 0));

    run("toggle paperBrochureSwitch");
    // Without the printed menu the tiles are dimmed and the console can no longer tap them, but
    // the format chosen before stays in the draft.
    EXPECT_DOUBLE_EQ(form().orientationElementsRow2Stack->arrangedSubviews()[0]->alpha(), 0.7);
    EXPECT_FALSE(console.execute("tap selectChalkboardFormat32").ok);
    EXPECT_EQ(draft()->selectedFormatIdentifier, 31);
}

// A kind that takes no minimum of printed menus shows neither the printed-menu switch nor the
// chalkboard formats, and no section asks for them: a printed menu the draft had switched on (for
// another kind) is not this kind's, and the user's choice stays for the kinds that show it.
TEST_F(ConfigurationTest, AKindWithoutAMinimumShowsAndAsksForNoPrintedMenu)
{
    // The test walks on from the form to the products and style sections, so their scenes have to
    // be registered before the editor opens.
    registerBrochureStyleScenes();
    registerBrochureProductsScenes();
    for (const BrochureType kind : {BrochureType::beer, BrochureType::video, BrochureType::chalkboard}) {
        SCOPED_TRACE(rawValue(kind));
        // Each offers the online menu beside a printed one the user may leave out.
        Brochures::Type::Parameters& rules = parametersOf(kind);
        // The online menu has to be allowed, and the printed one optional, so that a menu is left
        // once the minimum of zero takes the printed one away.
        rules.allowSelectDigitalBrochure = rules.allowNotSelectPaperBrouchure = true;
        rules.minimumOrderQuantity = 0;
        deleteAutosave();
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        // The draft asks for a printed menu on purpose: the checks below show that the kind
        // overrules this in what is shown, without changing the choice itself.
        draft()->includePaperBrochure = draft()->includePaperBrochureTmp = true;

        BrochureConfigurationViewController& screen = openForm(kind);
        EXPECT_FALSE(screen.paperBrochureStackView->isShown());
        EXPECT_FALSE(screen.orientationPaneStackView->isShown());
        EXPECT_FALSE(screen.paperBrochureSwitch->isOn());
        EXPECT_FALSE(draft()->shownAs(kind).shows.paper);
        EXPECT_FALSE(screen.digitalBrouchureDemandStackView->isShown());
        // The online menu switched off and on again asks nothing of a printed menu.
        run("toggle digitalBrochureSwitch");
        run("toggle digitalBrochureSwitch");
        EXPECT_FALSE(screen.digitalBrouchureDemandStackView->isShown());

        run("tap productsButton");
        run("tap styleDefaultButton");
        EXPECT_NE(shown().find("Label veilMessageLabel «Este tipo de carta se pide solo online: elija su estilo en “Estilo online”.»"),
            std::string::npos) << shown();
        EXPECT_TRUE(ui::AlertController::history().empty()) << lastAlert();
        const std::vector<std::string> problems = draft()->problemsAs(kind);
        // The missing name has to be among the problems first. Without this, an empty list would
        // pass the checks for absent messages below and prove nothing.
        ASSERT_NE(std::find(problems.begin(), problems.end(), "El nombre del establecimiento es obligatorio."), problems.end());
        for (const char* asked : {"No se ha introducido un número de cartas.", "No hay ningún estilo seleccionado.",
                 "Se debe elegir un formato de pizarra.", "No se ha seleccionado ninguna orientación para pizarra."})
            EXPECT_EQ(std::find(problems.begin(), problems.end(), asked), problems.end()) << asked;
        // The choice made in the draft is still on after the whole walk, ready for a kind that
        // does offer a printed menu.
        EXPECT_TRUE(draft()->includePaperBrochureTmp);
        // Closes the editor, so that the next kind starts with a new one.
        run("tap closeSceneButton");
    }
}

TEST_F(ConfigurationTest, TheFormGoesToTheDraftAsTypedAndComesBack)
{
    draft()->customerInformation = Customer{};
    // The identifiers and the logo comment have no field on the form. After the save the
    // identifiers are gone, while the comment is carried over.
    draft()->customerInformation->id = 77;
    draft()->customerInformation->placeProvinceId = 4;
    draft()->customerInformation->commentImageLogo = "Logo a dos colores";
    openForm();
    run("type provinceTextField Cádiz");
    // The console trims what it types: the keyboard itself types the blanks.
    ASSERT_FALSE(ui::userType(*form().municipalityTextField, " Jerez "));
    run("type establishmentNameTextField Bodega");
    run("type instagramTextField @bodega");
    // Typed and emptied again, Instagram is saved as an empty text, just like the e-mail that was
    // never touched.
    run("clear instagramTextField");
    run("pick firstLanguagePicker 2");
    // The first language has just become Inglés, so the second list now reads "Sin selección",
    // Español, Francés, and row 1 is Español. Picked in the other order, row 1 would have been
    // Francés.
    run("pick secondLanguagePicker 1");
    run("toggle secondPriceTextIsSelectedSwitch");
    run("pick priceTypePicker 1");
    run("pick menuFormatVisualizePicker 1");
    // Going on to the summary saves the form; the draft is compared only after this step.
    run("tap sendButton");

    const Customer& saved = *draft()->customerInformation;
    EXPECT_EQ(saved.name, "Bodega");
    EXPECT_EQ(saved.placeProvinceName, "Cádiz");
    EXPECT_EQ(saved.placeLocality, " Jerez ");
    // A blank field is an empty text, not an absent one.
    EXPECT_EQ(saved.email, "");
    EXPECT_EQ(saved.instagram, "");
    EXPECT_EQ(saved.commentImageLogo, "Logo a dos colores");
    // One check covers four absent values: if any of them were set, the whole condition would be
    // true and the test would fail.
    EXPECT_FALSE(saved.id || saved.placeProvinceId || saved.placeLocalityId || saved.imageLogo);
    EXPECT_EQ(draft()->validChoicesOf(BrochureType::beer).languages, (BrochureIntermediateData::LanguageIdentifiers{81, 82}));
    EXPECT_EQ(draft()->selectedSecondPriceType(BrochureType::beer), PriceType::night);
    // The picker works with rows and the draft with identifiers: row 1, "Lista", is stored as
    // layout 2.
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).formatVisualize, 2);
    EXPECT_FALSE(draft()->showQrOtherMenu);

    run("tap configurationButton");
    EXPECT_EQ(form().provinceTextField->text(), "Cádiz");
    EXPECT_EQ(form().municipalityTextField->text(), " Jerez ");
    EXPECT_EQ(selectedTitle(*form().firstLanguagePicker), "Inglés");
    EXPECT_EQ(selectedTitle(*form().secondLanguagePicker), "Español");
    EXPECT_TRUE(form().secondPriceTextIsSelectedSwitch->isOn());
    EXPECT_EQ(selectedTitle(*form().priceTypePicker), "Noche");
    EXPECT_EQ(selectedTitle(*form().menuFormatVisualizePicker), "Lista");
}

// The second price switched on and its picker left as it shows it takes the type the picker shows,
// never the main one.
TEST_F(ConfigurationTest, TheSecondPriceSwitchedOnTakesTheTypeItsPickerShows)
{
    openForm();
    run("toggle secondPriceTextIsSelectedSwitch");
    EXPECT_EQ(selectedTitle(*form().priceTypePicker), "Terraza");
    // No price type was picked. Leaving the form has to store the one in the picker's row 0, so
    // the switch is still on when the form comes back.
    leaveAndReturn();
    EXPECT_EQ(draft()->selectedSecondPriceType(BrochureType::beer), PriceType::terrace);
    EXPECT_TRUE(form().secondPriceTextIsSelectedSwitch->isOn());
    EXPECT_EQ(selectedTitle(*form().priceTypePicker), "Terraza");
}

// Each kind's form shows the kind's own choices as the kind offers them and writes only those: another
// kind's stay as the user made them there.
TEST_F(ConfigurationTest, EachKindsFormShowsAndKeepsItsOwnChoices)
{
    ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 83, 81));
    ASSERT_TRUE(draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace));
    draft()->chooseLayout(BrochureType::beer, 2);
    draft()->showQrOtherMenu = true;
    ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::chalkboard, 83, 81));
    // A copy of all the beer choices, compared again after the visits to the video and chalkboard
    // forms.
    const BrochureIntermediateData::KindChoices beer = draft()->choicesOf(BrochureType::beer);
    openForm(BrochureType::video);
    EXPECT_EQ(selectedTitle(*form().firstLanguagePicker), "Italiano");
    // The video form shows Italiano, a language that beer does not offer. Saving it must not write
    // that language into the beer choices.
    leaveAndReturn();
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer), beer);
    EXPECT_TRUE(draft()->showQrOtherMenu);

    // A chalkboard with two languages offers Español and Inglés, not its own first language: its
    // pair is none, refused by the send, and the form shows none until the user picks one. Left, it
    // writes nothing; a language picked there is the user's.
    parametersOf(BrochureType::chalkboard).multiLanguage = true;
    // The pair is 83 and 81, set above. The form cannot show 83, and leaving it untouched must not
    // replace the stored pair with what the pickers show.
    const auto chalkboardPair = draft()->choicesOf(BrochureType::chalkboard).languages;
    openForm(BrochureType::chalkboard);
    EXPECT_FALSE(draft()->languagesAs(BrochureType::chalkboard));
    // Row -1 means that nothing is selected, which the console reports as empty. A form that fell
    // back to row 0 would seem to have Español chosen.
    EXPECT_EQ(form().firstLanguagePicker->selectedRow(0), -1);
    EXPECT_EQ(form().firstLanguagePicker->consoleValue(), "(vacío)");
    EXPECT_EQ(selectedTitle(*form().secondLanguagePicker), "Sin selección");
    leaveAndReturn();
    EXPECT_EQ(draft()->choicesOf(BrochureType::chalkboard).languages, chalkboardPair);
    // Picking in the second list alone does not settle the pair, since there is still no first
    // language; the stored one stays.
    run("pick secondLanguagePicker 0");
    leaveAndReturn();
    EXPECT_EQ(draft()->choicesOf(BrochureType::chalkboard).languages, chalkboardPair) << "no first language picked";
    run("pick firstLanguagePicker 0");
    leaveAndReturn();
    // Row 0 of the first list is Español, so the user's own pick now replaces the old pair with 82
    // and no second language.
    EXPECT_EQ(draft()->choicesOf(BrochureType::chalkboard).languages, (BrochureIntermediateData::LanguageIdentifiers{82, std::nullopt}));
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer), beer);
}

TEST_F(ConfigurationTest, MenuMediaDeriveFromTheLastChoiceAndTheKind)
{
    struct Case {
        BrochureType kind;
        bool paperChoice, digitalChoice, demandChoice;
        bool paper, digital, demand, demandRow;
    };
    // The row that asks for the QR material shows where both a printed and an online menu result.
    // For beer with the online menu off it is hidden, yet the material stays wanted if it was
    // chosen. Video has no online menu, so there it is not sent.
    const Case cases[] = {
        {BrochureType::beer, false, true, true, false, true, true, false},   // printed menu optional
        {BrochureType::beer, true, true, true, true, true, true, true},
        {BrochureType::mantel, false, true, true, true, true, true, true},   // printed menu required
        {BrochureType::video, false, true, true, true, false, false, false}, // no digital menu
        {BrochureType::beer, true, false, true, true, false, true, false},
        // The printed QR material declined stays declined, whatever the online switch shows.
        {BrochureType::beer, false, true, false, false, true, false, false},
        {BrochureType::beer, true, false, false, true, false, false, false},
    };
    for (const Case& each : cases) {
        deleteAutosave();   // the last case's, which the editor would restore
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        // Each pair of flags starts equal, so a later difference between the two would come from
        // opening or saving the form.
        draft()->includePaperBrochure = draft()->includePaperBrochureTmp = each.paperChoice;
        draft()->includeDigitalBrochure = draft()->includeDigitalBrochureTmp = each.digitalChoice;
        draft()->printDigitalBrochure = draft()->printDigitalBrochureTmp = each.demandChoice;
        BrochureConfigurationViewController& screen = openForm(each.kind);
        const auto kind = rawValue(each.kind);
        const auto shown = draft()->shownAs(each.kind);
        EXPECT_EQ(shown.shows.paper, each.paper) << kind;
        EXPECT_EQ(shown.shows.online, each.digital) << kind;
        // What is sent is worked out from the choices and the kind; the choices themselves are
        // compared separately after the save.
        EXPECT_EQ(shown.sent.printDigitalBrochure, each.demand) << kind;
        EXPECT_EQ(screen.paperBrochureSwitch->isOn(), each.paper) << kind;
        EXPECT_EQ(screen.digitalBrochureSwitch->isOn(), each.digital) << kind;
        EXPECT_EQ(screen.digitalBrouchureDemandStackView->isShown(), each.demandRow) << kind;
        // The switches stay the user's, also where the kind forces what the form shows, and so
        // after a save of the untouched form.
        leaveAndReturn();
        EXPECT_EQ(draft()->includePaperBrochure, each.paperChoice) << kind;
        EXPECT_EQ(draft()->includeDigitalBrochure, each.digitalChoice) << kind;
        EXPECT_EQ(draft()->printDigitalBrochure, each.demandChoice) << kind;
        EXPECT_EQ(draft()->includePaperBrochureTmp, each.paperChoice) << kind;
        EXPECT_EQ(draft()->includeDigitalBrochureTmp, each.digitalChoice) << kind;
        EXPECT_EQ(draft()->printDigitalBrochureTmp, each.demandChoice) << kind;
        EXPECT_TRUE(ui::AlertController::history().empty()) << kind;
    }
}

TEST_F(ConfigurationTest, PaperAndDigitalTogetherAskToConfirmThePrintedQrMaterial)
{
    BrochureConfigurationViewController& screen = openForm();
    // The online menu is already on in a new draft, so switching the printed one on brings the two
    // together and raises the message.
    run("toggle paperBrochureSwitch");
    EXPECT_EQ(lastAlert(), std::string("Información | ") + BrochureConfigurationViewController::messageToShowDemandText + " | Aceptar");
    // Pins the length of the text in bytes, not letters, so an accented letter in UTF-8 counts as
    // more than one. A change to the wording has to change this number too.
    EXPECT_EQ(std::string(BrochureConfigurationViewController::messageToShowDemandText).size(), 326u);
    run("alert Aceptar");
    EXPECT_TRUE(screen.digitalBrouchureDemandStackView->isShown());
    EXPECT_TRUE(draft()->includePaperBrochure && draft()->includePaperBrochureTmp && draft()->printDigitalBrochure);

    run("toggle digitalBrochureDemandSwitch");
    // Both flags follow the switch at once, without a save of the form.
    EXPECT_FALSE(draft()->printDigitalBrochure);
    EXPECT_FALSE(draft()->printDigitalBrochureTmp);

    // Paper off withdraws the question and asks for the QR material again.
    run("toggle paperBrochureSwitch");
    EXPECT_FALSE(screen.digitalBrouchureDemandStackView->isShown());
    EXPECT_TRUE(draft()->printDigitalBrochure);
    EXPECT_FALSE(draft()->includePaperBrochure);

    // With the printed menu already off, switching the online one off clears its own flags and
    // those of the QR material.
    run("toggle digitalBrochureSwitch");
    EXPECT_FALSE(draft()->includeDigitalBrochure || draft()->includeDigitalBrochureTmp);
    EXPECT_FALSE(draft()->printDigitalBrochure || draft()->printDigitalBrochureTmp);
    // Of the four switch changes only the first raised a message; the others must stay silent.
    EXPECT_EQ(ui::AlertController::history().size(), 1u);
}

TEST_F(ConfigurationTest, LookUpFillsTheFormFromTheFirstCustomer)
{
    draft()->customerInformation = completeCustomer();
    draft()->customerInformation->commentImageLogo = "Comentario";
    openForm();
    run("type instagramTextField algo");
    // The form opens with the customer's code in the field, and typing adds to what is there, so
    // it is emptied first.
    run("clear poldTextField");
    run("type poldTextField 100400");
    run("tap searchPOLDCodeButton");
    EXPECT_EQ(requestsTo("getCustomerDataFromPoldCodeURL").size(), 1u);
    // The veil goes up for the request and comes down with its answer; a missing false would mean
    // a form left covered.
    EXPECT_EQ(veilPosts, (std::vector<bool>{true, false}));
    BrochureConfigurationViewController& screen = form();
    EXPECT_EQ(screen.poldTextField->text(), "100400");
    EXPECT_EQ(screen.establishmentNameTextField->text(), "Taberna del Puerto");
    EXPECT_EQ(screen.contactNameTextField->text(), "Andrés");
    EXPECT_EQ(screen.provinceTextField->text(), "Cádiz");
    EXPECT_EQ(screen.instagramTextField->text(), "@tabernapuerto");
    EXPECT_EQ(screen.thirdFreeTextField->text(), "Desde 1950");
    EXPECT_TRUE(screen.imageLogo->image().has_value());
    EXPECT_EQ(screen.attachLogoLabel->text(), "Logotipo");
    EXPECT_TRUE(screen.removeImageLogoButton->isShown());
    EXPECT_FALSE(screen.attachLogoImageButton->isShown());
    // The draft waits for the form to be saved.
    EXPECT_EQ(draft()->customerInformation->name, "Taberna del Puerto");
    EXPECT_EQ(draft()->customerInformation->contact, "Andrés");
    // The form already shows the new Instagram name, but the draft still has none, so the look-up
    // has filled the fields only.
    EXPECT_FALSE(draft()->customerInformation->instagram.has_value());

    run("tap sendButton");
    const Customer& saved = *draft()->customerInformation;
    EXPECT_EQ(saved.instagram, "@tabernapuerto");
    // The priority brands have no field on the form and still arrive with the save, so the form
    // has to hold on to the found customer until then. The logo comment comes from the earlier
    // draft instead.
    EXPECT_EQ(saved.priorityBrandIdentifiers, std::vector<std::int64_t>{101});
    EXPECT_EQ(saved.commentImageLogo, "Comentario");
    EXPECT_FALSE(saved.id.has_value());
    EXPECT_TRUE(saved.imageLogo.has_value());

    // A record without e-mail or free texts empties what the user had typed.
    run("tap configurationButton");
    run("clear poldTextField");
    run("type poldTextField 100300");
    run("tap searchPOLDCodeButton");
    EXPECT_EQ(form().establishmentNameTextField->text(), "Cervecería La Luna");
    // The second customer lacks these values, so what the first one left in the fields, logo
    // included, has to go and not mix with the new data.
    EXPECT_EQ(form().contactEmailTextField->text(), "");
    EXPECT_EQ(form().thirdFreeTextField->text(), "");
    EXPECT_FALSE(form().imageLogo->image().has_value());
    EXPECT_EQ(form().attachLogoLabel->text(), "Añadir logotipo");
}

TEST_F(ConfigurationTest, LookUpFailuresLeaveTheFormAsItWas)
{
    openForm();
    // An empty code is ignored quietly: no request goes out and no message appears.
    run("tap searchPOLDCodeButton");
    EXPECT_TRUE(requestsTo("getCustomerDataFromPoldCodeURL").empty());
    EXPECT_TRUE(ui::AlertController::history().empty());

    run("type establishmentNameTextField Mi bar");
    run("type poldTextField 999999");
    run("tap searchPOLDCodeButton");
    EXPECT_EQ(lastAlert(), "Información | No se ha encontrado ningún cliente asociado al código POLD introducido.\n"
                           "Deberás completar la información para este Punto de Venta en esta pantalla. | Ok");
    run("alert Ok");
    // The unknown code leaves the typed name alone, so the user can go on filling in the form by
    // hand.
    EXPECT_EQ(form().establishmentNameTextField->text(), "Mi bar");

    // Makes the development server answer the next look-up with an error, whose text is then shown
    // in the alert.
    server->addFailure(*DevServerFailure::parse("getCustomerDataFromPoldCodeURL=500x1"));
    run("tap searchPOLDCodeButton");
    EXPECT_EQ(lastAlert(), "Incidencia | Error simulado del servidor de desarrollo. | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(veilPosts, (std::vector<bool>{true, false, true, false}));

    net::setForcedOffline(true);
    run("tap searchPOLDCodeButton");
    EXPECT_EQ(lastAlert(), "Error | No hay conexión a internet. | Aceptar");
    // Offline is noticed before anything is sent: the veil does not move and the number of
    // requests stays at two, from the unknown code and the server error.
    EXPECT_EQ(veilPosts.size(), 4u);
    EXPECT_EQ(requestsTo("getCustomerDataFromPoldCodeURL").size(), 2u);
    EXPECT_EQ(form().establishmentNameTextField->text(), "Mi bar");
}

TEST_F(ConfigurationTest, LocationFillAsksBeforeTakingTheAddress)
{
    services::SimulatedLocation here;
    here.location = services::Location{{36.53, -6.29}, 10};
    services::Placemark place;
    place.postalCode = "11001";
    place.administrativeArea = "Cádiz";
    place.locality = "Cádiz";
    here.placemark = place;
    // The simulated position and address are installed before the form opens, so the locate button
    // finds them in place.
    services::LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(here));
    BrochureConfigurationViewController& screen = openForm();
    run("type provinceTextField Sevilla");
    run("tap locateDeviceButton");
    // The address is put together as postal code, province and town, and nothing is written to the
    // fields before the answer.
    EXPECT_EQ(lastAlert(), "¿Desea utilizar la siguiente ubicación? | 11001, Cádiz, Cádiz | Sí, No");
    run("alert No");
    // After No the typed Sevilla has to survive; after Sí the province is overwritten along with
    // the other two fields.
    EXPECT_EQ(screen.provinceTextField->text(), "Sevilla");
    run("tap locateDeviceButton");
    run("alert Sí");
    EXPECT_EQ(screen.postalCodeTextField->text(), "11001");
    EXPECT_EQ(screen.provinceTextField->text(), "Cádiz");
    EXPECT_EQ(screen.municipalityTextField->text(), "Cádiz");
    EXPECT_EQ(veilPosts, (std::vector<bool>{true, false, true, false}));
    // Accepting the address fills the form and nothing more: the draft has no customer until the
    // form is saved.
    EXPECT_FALSE(draft()->customerInformation.has_value());
}

TEST_F(ConfigurationTest, LocationFailuresAreToldAndCanBeRetried)
{
    services::SimulatedLocation nowhere;   // no fix
    services::LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(nowhere));
    openForm();
    run("tap locateDeviceButton");
    const std::string failed = "Error | No se ha podido obtener la localización. Habilite los permisos de ubicación para la app. | Reintentar, Cancelar";
    EXPECT_EQ(lastAlert(), failed);
    run("alert Reintentar");
    // Retrying asks for the position again at once, and the same failure gives a second alert with
    // the same choices.
    EXPECT_EQ(ui::AlertController::history().size(), 2u);
    EXPECT_EQ(lastAlert(), failed);
    run("alert Cancelar");

    services::SimulatedLocation disabled;
    disabled.servicesEnabled = false;
    services::LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(disabled));
    // The posts of the two failed attempts are dropped, so the check below sees the pair of this
    // tap alone.
    veilPosts.clear();
    run("tap locateDeviceButton");
    // With location services off the alert has an empty title and offers no retry, unlike a
    // position that could not be found.
    EXPECT_EQ(lastAlert(), " | No se puede utilizar la ubicación, está deshabilitada. | Aceptar");
    EXPECT_EQ(veilPosts, (std::vector<bool>{true, false}));
}

TEST_F(ConfigurationTest, LogoFromAnImageFileUntilRemoved)
{
    const std::filesystem::path picture = home.path() / "logo.png";
    const std::filesystem::path notPicture = home.path() / "notas.txt";
    ASSERT_TRUE(foundation::writeFileAtomically(picture, tinyPNG()));
    ASSERT_TRUE(foundation::writeFileAtomically(notPicture, "hola"));
    openForm();
    run("type establishmentNameTextField Bar");
    run("tap attachLogoImageButton");
    // The editor saved the form when the picker covered it.
    EXPECT_EQ(draft()->customerInformation->name, "Bar");
    EXPECT_TRUE(autosaveExists());
    // A text file is refused and the picker stays open, so the test has to go back by itself
    // before it tries again.
    EXPECT_FALSE(console.execute("image " + notPicture.string()).ok);
    run("back");
    EXPECT_FALSE(draft()->customerInformation->imageLogo.has_value());

    run("tap attachLogoImageButton");
    run("image " + picture.string());
    // The chosen picture reaches the draft at once, without waiting for the form to be saved.
    EXPECT_EQ(draft()->customerInformation->imageLogo, logoText());
    BrochureConfigurationViewController& screen = form();
    EXPECT_TRUE(screen.imageLogo->isShown());
    EXPECT_EQ(screen.attachLogoLabel->text(), "Logotipo");

    // The logo stays through the next save.
    leaveAndReturn();
    // Saving builds the customer from the form, so this shows that the logo is carried over and
    // not lost on the way.
    EXPECT_EQ(draft()->customerInformation->imageLogo, logoText());

    run("tap removeImageLogoButton");
    // Removing also takes effect in the draft immediately, and the caption goes back to offering a
    // logo.
    EXPECT_FALSE(draft()->customerInformation->imageLogo.has_value());
    EXPECT_FALSE(form().imageLogo->isShown());
    EXPECT_EQ(form().attachLogoLabel->text(), "Añadir logotipo");
}

TEST_F(ConfigurationTest, ALogoTextThatIsNoImageShowsNoLogoAndIsDroppedOnSave)
{
    // Three ways to fail: a text without a comma, a payload with characters outside Base64, and a
    // valid Base64 payload whose bytes are no picture.
    for (const char* stored : {"sin coma", "data:image/png;base64,@@@", "data:image/png;base64,aG9sYQ=="}) {
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        draft()->customerInformation = completeCustomer();
        draft()->customerInformation->imageLogo = stored;
        openForm();
        EXPECT_FALSE(form().imageLogo->image().has_value()) << stored;
        EXPECT_EQ(form().attachLogoLabel->text(), "Añadir logotipo") << stored;
        leaveAndReturn();
        // The form holds no image, so the save leaves none in the customer and the unreadable text
        // is gone from the draft.
        EXPECT_FALSE(draft()->customerInformation->imageLogo.has_value()) << stored;
    }
}

TEST_F(ConfigurationTest, ReturnMovesThroughTheFieldsInOrder)
{
    openForm();
    // The \\n stands for the Return key, which moves from the code to the establishment name.
    run("type poldTextField 1\\n");
    EXPECT_EQ(ui::currentFirstResponder(), form().establishmentNameTextField.get());
    run("type thirdFreeTextField Fin\\n");
    // The third free text is the last field, so Return there gives up the focus instead of going
    // round to the first.
    EXPECT_EQ(ui::currentFirstResponder(), nullptr);
}

TEST_F(ConfigurationTest, PreviewOpensTheOnlineMenuOfTheTypedCode)
{
    openForm();
    run("tap previewButton");
    // Without a code there is no address to open, so the button gives a message and no preview.
    EXPECT_EQ(lastAlert(), "Atencion | Has de informar de un código Norvato. | Ok");
    run("alert Ok");

    // Each value is one query component: the code cannot add a parameter.
    run("type poldTextField 10 0&x=1");
    run("tap previewButton");
    auto* preview = dynamic_cast<WebPreviewViewController*>(window->topViewController());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->previewUrl.has_value());
    // The code "10 0&x=1" is escaped as "10%200%26x%3D1": blank, ampersand and equals sign all
    // become part of the value of h. Unescaped, the ampersand would start a second x parameter.
    const std::string expected = server->baseURL() + "/cartas/mantel-online?x=4711&t=ut%201%262&h=10%200%26x%3D1";
    EXPECT_EQ(preview->previewUrl->absoluteString(), expected);
    // The web view has to be given the same escaped address; escaping it twice would turn each %
    // into %25.
    EXPECT_EQ(preview->webView->url(), expected);
}

// Lists shorter than the row a picker reads give no value.
TEST_F(ConfigurationTest, EmptyCatalogueListsNeverBreakTheForm)
{
    auto& brochures = *AppSingleton::shared().applicationInformation->brochures;
    // Valid choices are stored before the lists are emptied, so the test can see that the save
    // keeps them.
    ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 82, std::nullopt));
    draft()->chooseLayout(BrochureType::beer, 1);
    // The form opens while the lists are still full, so its pickers have rows selected. Emptying
    // the lists afterwards leaves those rows pointing past the end.
    openForm();
    brochures.languages.clear();
    brochures.prices.clear();
    brochures.menuFormatVisualize.clear();
    // The form has its own catalogue and language list, so clearing the shared one is not enough;
    // both are replaced by the empty ones.
    form().brochure = brochures;
    form().languagesBrochuresList = std::vector<Brochures::Language>{};
    run("toggle secondPriceTextIsSelectedSwitch");
    run("tap sendButton");
    // Rows without an entry behind them give no value, so language 82 and layout 1 stay as stored,
    // and the second price stays absent although its switch is on.
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).languages, (BrochureIntermediateData::LanguageIdentifiers{82, std::nullopt}));
    EXPECT_FALSE(draft()->selectedSecondPriceType(BrochureType::beer).has_value());
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).formatVisualize, 1);
}

}
