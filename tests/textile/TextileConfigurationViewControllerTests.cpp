/*
 * Drives the order form of the textile section through console commands and checks what it shows,
 * what it asks the server and what reaches the draft. The tests script the two outside sources of
 * customer data: HTTP answers on the customer path, and a location provider whose results are
 * plain fields. Typed text lives in the form until the section is left, which is when it is
 * written to the draft, so several tests move to another section before they read the draft.
 * Alerts are read as one string of title, message and buttons, and are answered before the next
 * step.
 */
#include "textile/TextileScreenFixture.h"

#include "common/TextInputFilters.h"
#include "platform/services/FontRegistry.h"
#include "platform/services/LocationManager.h"
#include "textile/SelectableTextCollectionViewCell.h"

namespace {

using namespace textile_fixture;

constexpr const char* customersPath = "/getCustomerDataFromPoldCodeURL";

// A provider whose answers the test sets.
class ScriptedLocation : public services::LocationProvider {
public:
    // These fields are read at the time of the call, so a test that keeps its pointer to the
    // provider can change the next answer while the form is already open.
    bool enabled = true;
    std::variant<std::vector<services::Location>, services::LocationError> fix = std::vector<services::Location>{{{37.4, -6.0}, 5}};
    std::variant<std::vector<services::Placemark>, services::LocationError> places = std::vector<services::Placemark>{};

    bool locationServicesEnabled() const override { return enabled; }
    std::variant<std::vector<services::Location>, services::LocationError> currentLocations() override { return fix; }
    std::variant<std::vector<services::Placemark>, services::LocationError> reverseGeocode(const services::Location&) override
    {
        return places;
    }
};

class ConfigurationTest : public TextileScreenTest {
protected:
    void TearDown() override
    {
        // The provider is set on the manager statically and would otherwise still answer in the
        // next test.
        services::LocationManager::resetForTesting();
        TextileScreenTest::TearDown();
    }

    // The returned reference belongs to the menu opened by this call. Once the menu is closed or
    // the section changes, ask form() again.
    TextileConfigurationViewController& openForm()
    {
        openMenu();
        return section<TextileConfigurationViewController>();
    }

    SelectableTextCollectionViewCell& typographyCell(int row)
    {
        // The cell is looked up at every call, so a check reads what the collection shows at that
        // moment.
        auto* cell = dynamic_cast<SelectableTextCollectionViewCell*>(form().fontCollectionView->cellForItem({0, row}));
        EXPECT_NE(cell, nullptr);
        return *cell;
    }

    TextileConfigurationViewController& form() { return section<TextileConfigurationViewController>(); }

    // Expected lists must keep this order: code, establishment, contact, email, telephone,
    // province, municipality, postal code.
    std::vector<std::string> customerFields()
    {
        TextileConfigurationViewController& f = form();
        return {f.poldTextField->text(), f.establishmentNameTextField->text(), f.contactNameTextField->text(),
            f.contactEmailTextField->text(), f.contactTelephoneTextField->text(), f.provinceTextField->text(),
            f.municipalityTextField->text(), f.postalCodeTextField->text()};
    }
};

TEST_F(ConfigurationTest, TheCodeCaptionFollowsTheLoginResult)
{
    TextileConfigurationViewController& screen = openForm();
    EXPECT_EQ(screen.poldLabel->text(), "Código Norvato");
    EXPECT_EQ(screen.poldAviseLabel->text(), "Si no conoces el código Norvato, no lo informes.");

    // The flag changes while a form is open, so the test closes it and opens another. The checks
    // then go through form(), since `screen` is the form of the closed menu.
    AppSingleton::shared().loginResult->customerCodeRequired = true;
    run("tap closeButton");
    openForm();
    EXPECT_EQ(form().poldLabel->text(), "Código Norvato*");
    EXPECT_TRUE(form().poldAviseLabel->text().starts_with("Si no introduces el código Norvato REAL del PdV, los datos"));
}

TEST_F(ConfigurationTest, ALookupNeedsACodeAndTheNetwork)
{
    TextileConfigurationViewController& screen = openForm();
    run("tap searchPOLDCodeButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Debe introducir un código pold. | Aceptar"});
    run("alert Aceptar");
    run("type poldTextField 100200");
    // The code is now filled in, so the network is the only thing the lookup lacks.
    net::setForcedOffline(true);
    run("tap searchPOLDCodeButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Es necesario conexión a internet | Aceptar"});
    EXPECT_TRUE(screen.veilView->isHidden());
    // Covers both taps: neither the empty code nor the lost network let a request out.
    EXPECT_TRUE(server.requestsTo(customersPath).empty());
}

TEST_F(ConfigurationTest, ALookupFillsTheFormWithTheFirstCustomerFound)
{
    // Two customers share the code. The first has a place but no contact name, the second has
    // little more than a name, so a mix of the two or a choice of the last would show in the
    // fields.
    server.reply("GET", customersPath, 200,
        R"([{"id":501,"name":"Bar El Sol","email":"sol@bar.test","telephone":"954000001","cod_pold":"100200",)"
        R"("placePostalCode":"41001","placeLocality":"Sevilla","placeLocalityId":7,"placeProvinceId":41,"placeProvinceName":"Sevilla"},)"
        R"({"id":502,"name":"Otro bar","cod_pold":"100200"}])");
    TextileConfigurationViewController& screen = openForm();
    run("type customTextTextField Feria");
    // Typed beforehand so that the lookup has a contact to wipe. A field left empty from the start
    // would prove nothing.
    run("type contactNameTextField Alguien");
    run("type poldTextField 100200");
    run("tap searchPOLDCodeButton");
    EXPECT_TRUE(screen.veilView->isHidden());
    // Stops the test here when there is no request, because the next line reads the first one.
    ASSERT_EQ(server.requestsTo(customersPath).size(), 1u);
    EXPECT_EQ(server.requestsTo(customersPath)[0].query, "pold=100200");

    // The found customer has no contact: the field is emptied. The text to print, typed but not yet
    // in the draft, stays.
    EXPECT_EQ(customerFields(),
        (std::vector<std::string>{"100200", "Bar El Sol", "", "sol@bar.test", "954000001", "Sevilla", "Sevilla", "41001"}));
    EXPECT_EQ(screen.customTextTextField->text(), "Feria");
    ASSERT_TRUE(draft().customer);
    EXPECT_EQ(draft().customer->id, 501);

    // Leaving with the code unchanged keeps the bar and its place; another code is another bar.
    run("tap productsSectionButton");
    EXPECT_EQ(draft().customer->id, 501);
    EXPECT_EQ(draft().customer->placeLocalityId, 7);
    run("tap configurationSectionButton");
    // Typing adds to what the field holds: 100200 followed by 9 gives the code 1002009 expected
    // below.
    run("type poldTextField 9");
    run("tap sendSectionButton");
    EXPECT_EQ(draft().customer->pold, "1002009");
    // The first bar's place goes with its id: another bar's order never carries it.
    EXPECT_EQ(draft().customer->id, std::nullopt);
    EXPECT_EQ(draft().customer->placeLocalityId, std::nullopt);
    EXPECT_EQ(draft().customer->placeProvinceId, std::nullopt);
    EXPECT_EQ(draft().customizedText, "Feria");
}

TEST_F(ConfigurationTest, ALookupThatFindsNothingOrFailsLeavesTheFormAsTyped)
{
    // An empty list with status 200 is a successful answer without customers, and has an alert of
    // its own, unlike the failed request further down.
    server.reply("GET", customersPath, 200, "[]");
    TextileConfigurationViewController& screen = openForm();
    run("type poldTextField 999");
    run("type establishmentNameTextField Mi bar");
    run("tap searchPOLDCodeButton");
    // Runs the pending dispatch work, so that the answer has been handled before the alerts are
    // read.
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | El cliente introducido no existe | Aceptar"});
    run("alert Aceptar");
    EXPECT_EQ(screen.establishmentNameTextField->text(), "Mi bar");
    // The typed name is still only in the form: no section change has written it, and the lookup
    // that found nobody has not created a customer either.
    EXPECT_EQ(draft().customer, std::nullopt);

    // The latest reply set for a path is the one that answers, so this replaces the empty list.
    // The alert must then carry the `msg` of the body, not a general text.
    server.reply("GET", customersPath, 500, R"({"msg":"Servicio de clientes no disponible"})");
    run("tap searchPOLDCodeButton");
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error al recuperar cliente | Servicio de clientes no disponible | Aceptar"});
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_EQ(screen.establishmentNameTextField->text(), "Mi bar");
}

TEST_F(ConfigurationTest, EveryTypographyPreviewsTheTextAndTheChoiceLivesInTheDraft)
{
    TextileConfigurationViewController& screen = openForm();
    ASSERT_EQ(screen.fontCollectionView->numberOfItems(0), 2);
    // By position: Lobster before Roboto. Without text each shows its own name.
    EXPECT_EQ(typographyCell(0).label->text(), "Lobster-Regular");
    EXPECT_EQ(typographyCell(1).label->text(), "Roboto-Bold");
    // The height follows the screen: a ninth of it, whatever the size of the window.
    EXPECT_EQ(screen.fontCollectionViewHeightConstraint->constant(), screen.view().frame().size.height / 9);

    // Section 0, row 1 is the second typography, Roboto.
    run("select fontCollectionView 0 1");
    EXPECT_EQ(draft().typographyIdentifier, roboto);
    run("type customTextTextField Sol");
    EXPECT_EQ(screen.customTextTextField->text(), "Sol");
    EXPECT_EQ(typographyCell(0).label->text(), "Sol");
    EXPECT_EQ(typographyCell(1).label->text(), "Sol");
    // The new text has changed both previews, and the choice made before it must survive that.
    EXPECT_EQ(screen.fontCollectionView->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{ui::IndexPath{0, 1}}));
    run("clear customTextTextField");
    EXPECT_EQ(typographyCell(0).label->text(), "Lobster-Regular");

    // A font the device lacks shows in the default font, in red, and can still be chosen.
    EXPECT_EQ(typographyCell(0).label->textColor(), colorFromHexString("#FF4A4A"));
    EXPECT_EQ(typographyCell(0).label->font().name, "");
    run("select fontCollectionView 0 0");
    EXPECT_EQ(draft().typographyIdentifier, lobster);

    // Going away and back drops the selection held by the collection, so the one checked next has
    // to come from the draft.
    run("tap productsSectionButton");
    run("tap configurationSectionButton");
    EXPECT_EQ(form().fontCollectionView->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{ui::IndexPath{0, 0}}));

    // A form that comes back, or is emptied by a new order, previews the text it shows.
    run("type customTextTextField Luna");
    run("tap productsSectionButton");
    run("tap configurationSectionButton");
    EXPECT_EQ(typographyCell(0).label->text(), "Luna");
    EXPECT_EQ(typographyCell(1).label->text(), "Luna");
    EXPECT_EQ(form().fontCollectionView->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{ui::IndexPath{0, 0}}));
    // The reset empties the text that both cells were previewing, so their own names must return
    // without the form being opened again.
    run("tap resetButton");
    run("alert Sí");
    EXPECT_EQ(typographyCell(0).label->text(), "Lobster-Regular");
    EXPECT_EQ(typographyCell(1).label->text(), "Roboto-Bold");
}

TEST_F(ConfigurationTest, AnInstalledFontPreviewsInWhite)
{
    // The font belongs to the machine, not to the fixtures, so its absence skips the test and does
    // not fail it.
    if (!services::FontRegistry::shared().isFontAvailable("DejaVuSans"))
        GTEST_SKIP() << "no DejaVu Sans on this machine";
    // Changed before the form opens, so that the form is built with it. The first typography in
    // the data is shown in row 1, because the rows follow the position and not the order of the
    // list.
    AppSingleton::shared().applicationInformation->textile->typographies[0].postScriptName = "DejaVuSans";
    openForm();
    EXPECT_EQ(typographyCell(1).label->font().name, "DejaVuSans");
    EXPECT_EQ(typographyCell(1).label->textColor(), ui::Color::white());
}

TEST_F(ConfigurationTest, TheDevicePositionFillsThePlaceWhenTheUserAgrees)
{
    auto location = std::make_shared<ScriptedLocation>();
    services::LocationManager::setProvider(location);
    TextileConfigurationViewController& screen = openForm();

    // Three obstacles are tried in turn on the same form: the service switched off, the permission
    // denied, and the user saying no to the place found.
    location->enabled = false;
    run("tap locateButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{" | No se puede utilizar la ubicación, está deshabilitada. | Aceptar"});
    run("alert Aceptar");
    EXPECT_TRUE(screen.veilView->isHidden());

    location->enabled = true;
    location->fix = services::LocationError{services::LocationError::denied, "denied"};
    run("tap locateButton");
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(),
        std::vector<std::string>{"Error | No se ha podido obtener la localización. Habilite los permisos de ubicación para la app. | Aceptar"});
    run("alert Aceptar");

    services::Placemark place;
    place.postalCode = "41004";
    place.administrativeArea = "Sevilla";
    place.locality = "Dos Hermanas";
    // The previous step left an error here, so a position has to be put back before a place can be
    // looked up.
    location->fix = std::vector<services::Location>{{{37.4, -6.0}, 5}};
    location->places = std::vector<services::Placemark>{place};
    // A province of the user's own shows the difference between the answers: No must leave Cádiz,
    // and Sí must put Sevilla over it.
    run("type provinceTextField Cádiz");
    run("tap locateButton");
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"¿Desea utilizar la siguiente ubicación? | 41004, Sevilla, Dos Hermanas | Sí, No"});
    run("alert No");
    EXPECT_EQ(screen.provinceTextField->text(), "Cádiz");
    EXPECT_EQ(screen.postalCodeTextField->text(), "");

    run("tap locateButton");
    dispatch::runUntilIdle();
    run("alert Sí");
    // The administrative area goes to the province and the locality to the municipality, the same
    // order in which the alert listed them after the postal code.
    EXPECT_EQ(screen.postalCodeTextField->text(), "41004");
    EXPECT_EQ(screen.provinceTextField->text(), "Sevilla");
    EXPECT_EQ(screen.municipalityTextField->text(), "Dos Hermanas");
    EXPECT_TRUE(screen.veilView->isHidden());
}

TEST_F(ConfigurationTest, ReturnMovesToTheNextField)
{
    TextileConfigurationViewController& screen = openForm();
    // In a raw string the backslash and the n reach the console as two characters, and its type
    // command turns them into the Return key.
    run(R"(type poldTextField 1\n)");
    EXPECT_TRUE(screen.establishmentNameTextField->isFirstResponder());
    run(R"(type postalCodeTextField 41001\n)");
    EXPECT_TRUE(screen.customTextTextField->isFirstResponder());
    // The text to print is the last field: Return there has no next field to go to and only ends
    // the editing.
    run(R"(type customTextTextField Sol\n)");
    EXPECT_FALSE(screen.customTextTextField->isFirstResponder());
}

}
