// The price guidance of a row against the local server: the device's place, a searched address or
// none, the dialogs on the way, the request the server receives and the guidance screen.
#include "brochure/prices/PricesFixture.h"

#include "brochure/prices/BrochurePriceAssistantViewController.h"

using namespace prices_fixture;

namespace {

// Starts each test connected, with three formats chosen. Row 0 is format 1001 and row 1 is format
// 2001, which is what the product_id of the requests is checked against.
class PriceGuidanceTest : public PricesTest {
protected:
    void SetUp() override
    {
        PricesTest::SetUp();
        connect();
        select({{1001, 101}, {2001, 102}, {-51, -5}});
        draft()->chooseFeatured(BrochureType::beer, std::nullopt);
    }

    // Replaces the location provider, so it can also be called in mid-test to change what the next
    // attempt finds. The coordinates stay the same whatever the place, so only the placemark
    // decides the postal code and town shown.
    static void placeDevice(std::optional<std::string> postalCode, std::optional<std::string> locality, bool enabled = true)
    {
        services::SimulatedLocation simulated;
        simulated.servicesEnabled = enabled;
        simulated.location = services::Location{{37.38, -5.98}, 5};
        services::Placemark place;
        place.postalCode = std::move(postalCode);
        place.locality = std::move(locality);
        place.name = "Plaza Nueva";
        simulated.placemark = place;
        services::LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(simulated));
    }

    // Null when another screen is on top, so it serves to check both that the guidance opened and
    // that it did not.
    BrochurePriceAssistantViewController* assistant() const
    {
        return dynamic_cast<BrochurePriceAssistantViewController*>(window->topViewController());
    }

    // Taps the price-guidance button of a row, with the table open.
    void askGuidance(int row)
    {
        // The table is opened once and reused, so a second question in the same test still has the
        // answer to the first in screen.
        if (!screen)
            openAndAccept();
        run("tap priceRecommendation@0." + std::to_string(row));
        dispatch::runUntilIdle();
    }

    // The count is cumulative since requestsBefore, not since the last call: a test that waits for
    // 2 and then asks once more waits for 3. The count also takes in requests to other endpoints.
    void waitForServer(std::size_t requests)
    {
        EXPECT_TRUE(dispatch::runUntil([&] { return server->received().size() >= requestsBefore + requests; }));
        // The server having received a request does not mean that its answer has been handled;
        // this runs the work still queued.
        dispatch::runUntilIdle();
    }
};

TEST_F(PriceGuidanceTest, ConfirmedPlaceAsksForTheRowsFormatAndShowsTheAnswer)
{
    placeDevice("41001", "Sevilla");
    askGuidance(0);
    EXPECT_EQ(lastAlert(), "¿Desea utilizar la siguiente ubicación? | 41001, Sevilla | Sí, Especificar, No");
    run("alert Sí");
    waitForServer(2);
    // The product_id is the format's identifier, 1001, sent as a string, and not the brand's, 101.
    EXPECT_EQ(paramsOf("priceRecommendationURL"),
        (std::vector<std::string>{R"({"placeLocality":"Sevilla","placePostalCode":"41001","product_id":"1001"})"}));
    ASSERT_NE(assistant(), nullptr);
    EXPECT_TRUE(shows("Label brandLabel «Álamo»"));
    EXPECT_TRUE(shows("Label formatLabel «Álamo Especial»"));
    EXPECT_TRUE(shows("Label columns_2 «Máximo»"));
    EXPECT_TRUE(shows("Label prices1_1 «-»"));
    EXPECT_TRUE(shows("Label brochureNumbers_0 «14»"));
    EXPECT_TRUE(screen->priceRecommendations);
    // The veil covered each wait and is gone.
    ASSERT_FALSE(veilPosts.empty());
    EXPECT_FALSE(veilPosts.back());
    run("tap closeButton");
    EXPECT_EQ(assistant(), nullptr);
}

TEST_F(PriceGuidanceTest, APlaceWithoutPostalCodeShowsItsTownAloneAndNoSendsNoPlace)
{
    placeDevice(std::nullopt, "Sevilla");
    askGuidance(1);
    EXPECT_EQ(lastAlert(), "¿Desea utilizar la siguiente ubicación? | Sevilla | Sí, Especificar, No");
    run("alert Sí");
    waitForServer(2);
    run("tap closeButton");
    askGuidance(0);
    // Refusing the place does not cancel the question: the request still goes out, with both place
    // fields empty.
    run("alert No");
    waitForServer(3);
    EXPECT_EQ(paramsOf("priceRecommendationURL"),
        (std::vector<std::string>{R"({"placeLocality":"Sevilla","placePostalCode":"","product_id":"2001"})",
            R"({"placeLocality":"","placePostalCode":"","product_id":"1001"})"}));
}

TEST_F(PriceGuidanceTest, ASearchedAddressIsChosenFromTheServersHits)
{
    // The device is placed in Madrid and the hit is in Sevilla, so the final request shows that
    // the chosen address replaces the device's place.
    placeDevice("28001", "Madrid");
    askGuidance(0);
    run("alert Especificar");
    // The text gives title, message and buttons in that order, so it begins with a bar when the
    // title is empty.
    EXPECT_EQ(lastAlert(), " | Indique la dirección completa (incluyendo número) | Usar, Cancelar");
    run("alert-type Calle Mayor, 1");
    run("alert Usar");
    waitForServer(2);
    EXPECT_EQ(paramsOf("searchMapsURL"), (std::vector<std::string>{R"({"direction":"Calle Mayor, 1"})"}));
    EXPECT_NE(lastAlert().find("Seleccione la opción más aproximada"), std::string::npos);
    run("alert Calle Mayor, 1, 41001 Sevilla, España");
    waitForServer(3);
    EXPECT_EQ(paramsOf("priceRecommendationURL"),
        (std::vector<std::string>{R"({"placeLocality":"Sevilla","placePostalCode":"41001","product_id":"1001"})"}));
    EXPECT_NE(assistant(), nullptr);
}

TEST_F(PriceGuidanceTest, WithoutNetworkNothingIsSent)
{
    placeDevice("41001", "Sevilla");
    askGuidance(0);
    // The network goes only once the dialog is up, so the connection has to be checked when the
    // user answers it.
    net::setForcedOffline(true);
    run("alert Sí");
    EXPECT_EQ(lastAlert(), "Error | No hay conexión a internet. | Aceptar");
    run("alert Aceptar");
    dispatch::runUntilIdle();
    EXPECT_TRUE(paramsOf("priceRecommendationURL").empty());
}

TEST_F(PriceGuidanceTest, LocationOffOrFailingSaysSoAndOffersAnotherTry)
{
    placeDevice("41001", "Sevilla", false);
    askGuidance(0);
    EXPECT_EQ(lastAlert(), " | No se puede utilizar la ubicación, está deshabilitada. | Aceptar");
    run("alert Aceptar");
    EXPECT_FALSE(veilPosts.back());

    services::SimulatedLocation failing;  // no fix
    services::LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(failing));
    askGuidance(0);
    EXPECT_EQ(lastAlert(),
        "Error | No se ha podido obtener la localización. Habilite los permisos de ubicación para la app. | Reintentar, Cancelar");
    // The provider is swapped while the error is showing, so the place dialog appears only if the
    // retry asks for the location anew.
    placeDevice("41001", "Sevilla");
    run("alert Reintentar");
    dispatch::runUntilIdle();
    EXPECT_EQ(lastAlert(), "¿Desea utilizar la siguiente ubicación? | 41001, Sevilla | Sí, Especificar, No");
    run("alert No");
    waitForServer(2);
    // Neither failed attempt sent a request; the single one comes from the final «No».
    EXPECT_EQ(paramsOf("priceRecommendationURL").size(), 1u);
}

TEST_F(PriceGuidanceTest, AFailedRequestKeepsTheEarlierAnswerAndOpensNothing)
{
    placeDevice("41001", "Sevilla");
    askGuidance(0);
    run("alert No");
    waitForServer(2);
    run("tap closeButton");
    ASSERT_TRUE(screen->priceRecommendations);

    DevServerFailure failure;
    failure.endpoint = "priceRecommendationURL";
    failure.kind = DevServerFailure::Kind::badBody;
    failure.times = 1;
    server->addFailure(failure);
    // The failing question is about row 1, Bosque's format, while the stored answer is row 0's.
    // The brand still being «Álamo» below proves that the failure did not overwrite it.
    askGuidance(1);
    run("alert No");
    waitForServer(3);
    EXPECT_NE(lastAlert().find("No se han podido obtener respuesta del servicio tarvello. | "), std::string::npos) << lastAlert();
    run("alert Aceptar");
    EXPECT_EQ(assistant(), nullptr);
    EXPECT_EQ(screen->priceRecommendations->brandName, "Álamo");
    EXPECT_FALSE(veilPosts.back());
}

TEST_F(PriceGuidanceTest, ASearchWithoutHitsOffersOnlyCancel)
{
    DevServerFailure failure;
    failure.endpoint = "searchMapsURL";
    failure.kind = DevServerFailure::Kind::status;
    failure.status = 500;
    failure.times = 1;
    server->addFailure(failure);
    placeDevice("41001", "Sevilla");
    askGuidance(0);
    run("alert Especificar");
    // Nothing was typed, and the search is sent all the same with an empty direction.
    run("alert Usar");
    waitForServer(2);
    EXPECT_EQ(paramsOf("searchMapsURL"), (std::vector<std::string>{R"({"direction":""})"}));
    EXPECT_NE(lastAlert().find("No se puede obtener una lista de  ubicaciones a partir de la dirección."), std::string::npos);
    run("alert Aceptar");

    // Called directly with an empty list, because the failed search above ends in its own error
    // dialog and never reaches the choice.
    screen->chooseAddress({});
    EXPECT_EQ(lastAlert(), "Seleccione la opción más aproximada |  | Cancelar");
    run("alert Cancelar");
    EXPECT_TRUE(paramsOf("priceRecommendationURL").empty());
}

TEST(PriceRecommendationResponse, DecodesTheAnswerAndRefusesBrokenOnes)
{
    // A null cell, an empty row, a null or absent name and an unknown key are all accepted.
    auto answer = json::decode<PriceRecommendationResponse>(
        R"({"tabla": [["1,80 €", null, "12"], []], "columnas": ["Mínimo", "Máximo"], "filas": ["Caña", "Total"], "brand_name": null, "otra": 1})");
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().table[0][1], std::nullopt);
    EXPECT_FALSE(answer.value().brandName);
    EXPECT_FALSE(answer.value().productName);
    // In order: no table, a number as a cell, a null column, and a row that is not an array.
    for (const char* broken : {R"({"columnas": [], "filas": []})", R"({"tabla": [[1]], "columnas": [], "filas": []})",
             R"({"tabla": [], "columnas": [null], "filas": []})", R"({"tabla": ["a"], "columnas": [], "filas": []})"})
        EXPECT_FALSE(json::decode<PriceRecommendationResponse>(broken).ok()) << broken;
}

TEST(BrochurePriceAssistant, FillsTheLabelsByTagFromTheAnswer)
{
    BrochurePriceAssistantViewController screen;
    PriceRecommendationResponse answer;
    // In the first rows the fourth entry is the brochure number, after three prices.
    answer.table = {{"1", std::nullopt, "3", "21"}, {"4", "5", "6", std::nullopt}, {}, {"a"}, {"b"}, {"c"}, {"d"}};
    answer.columns = {"Mín", "Medio"};
    answer.files = {"Caña", "Tercio", "Total"};
    answer.brandName = "Álamo";
    screen.data = answer;
    screen.loadViewIfNeeded();
    // Loaded with tags 3, 1 and 2 the labels take entries 2, 0 and 1.
    screen.columns[0]->setTag(3);
    screen.columns[1]->setTag(1);
    screen.columns[2]->setTag(2);
    screen.columns[0]->setText("sin tocar");
    screen.brochureNumbers[2]->setText("sin tocar");
    // Sorting moves this label from index 0 to index 2, so the pointer is kept to find it again.
    // There are only two column names, so entry 2 does not exist and its text must survive.
    auto first = screen.columns[0];
    screen.sortOutletCollectionsByTag();
    screen.fillTable();
    EXPECT_EQ(screen.columns[0]->text(), "Mín");
    EXPECT_EQ(screen.columns[1]->text(), "Medio");
    EXPECT_EQ(first->text(), "sin tocar");
    EXPECT_EQ(screen.brandLabel->text(), "Álamo");
    // The answer has no product name, which leaves the label empty.
    EXPECT_EQ(screen.formatLabel->text(), "");
    for (auto* rows : {&screen.rows0, &screen.rows4}) {
        EXPECT_EQ((*rows)[0]->text(), "Caña");
        EXPECT_EQ((*rows)[1]->text(), "Tercio");
        EXPECT_EQ((*rows)[2]->text(), "");
    }
    // A null price shows a dash, unlike a null brochure number.
    EXPECT_EQ(screen.prices0[1]->text(), "-");
    EXPECT_EQ(screen.prices1[2]->text(), "6");
    EXPECT_EQ(screen.brochureNumbers[0]->text(), "21");
    EXPECT_EQ(screen.brochureNumbers[1]->text(), "");  // a null number clears its label
    EXPECT_EQ(screen.brochureNumbers[2]->text(), "sin tocar");  // an empty row leaves it
    // Empty row 2 still counts as a row, so prices4 takes table[4], «b».
    EXPECT_EQ(screen.prices4[0]->text(), "b");
}

}
