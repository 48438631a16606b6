/*
 * Drives the address search of the request form through its dialogs and checks what ends up in the
 * order's customer and in the location row. The fixture registers a reply with three hits, and
 * search() taps the button, fills in the prompt and waits for the answer. Each test opens the form
 * into the shared pointer first, then compares alerts, customer and requests. A hit, an empty list
 * and a failure treat the stored address differently: replaced, cleared, kept.
 */
#include "ActivationScreenFixture.h"
#include "platform/net/Reachability.h"

namespace {

using namespace activationtest;

class AddressLookupTest : public ActivationScreenTest {
protected:
    void SetUp() override
    {
        ActivationScreenTest::SetUp();
        // The hits differ in what they lack: the first has no city, the third no zip. That shows
        // how a missing key reaches the customer.
        server.reply("POST", "/searchMapsURL", 200,
            R"({"addresses":[{"full_address":"Calle Mayor, 1, Sevilla","zip":"41001","latitude":"0","longitude":"0"},)"
            R"({"full_address":"Calle Mayor, 1, Écija","city":"Écija","zip":"41400","latitude":"0","longitude":"0"},)"
            R"({"full_address":"Calle Mayor, 1, Utrera","city":"Utrera","latitude":"0","longitude":"0"}]})");
    }

    // An empty text skips the typing step, so the prompt is confirmed as it stands and the search
    // goes out with an empty direction.
    void search(const std::string& text)
    {
        run("tap addressButton@0.5");
        if (!text.empty())
            run("alert-type " + text);
        run("alert Usar");
        dispatch::runUntilIdle();
    }

    // Reads through form, which must be set before the call. The reference cast throws if row 5 is
    // not the address cell.
    std::string locationRow()
    {
        return dynamic_cast<AddressTableViewCell&>(*form->attributesTableView->cellForRow({0, 5})).addressButton->currentTitle();
    }

    ActivationsSendViewController* form = nullptr;
};

TEST_F(AddressLookupTest, TheFirstHitIsTakenAtOnceAndAChosenOneReplacesIt)
{
    form = &openForm();
    search("Calle Mayor 1");
    EXPECT_EQ(alerts(), (std::vector<std::string>{" | Indique la dirección completa (incluyendo número) | Usar, Cancelar",
                            "Seleccione la opción más aproximada |  | Calle Mayor, 1, Sevilla, Calle Mayor, 1, Écija, Calle Mayor, 1, Utrera, Cancelar"}));
    const auto& customer = form->orderToSend->customer;
    EXPECT_EQ(customer.fullAddress, "Calle Mayor, 1, Sevilla");
    // A missing city becomes an empty string, while a missing zip, as in Utrera below, becomes
    // nullopt.
    EXPECT_EQ(customer.city, "");
    EXPECT_EQ(customer.postalCode, "41001");
    EXPECT_EQ(form->locationString, "Calle Mayor, 1, Sevilla");
    run("alert Cancelar");
    EXPECT_EQ(customer.fullAddress, "Calle Mayor, 1, Sevilla");
    // The row shows the address the request holds.
    EXPECT_EQ(locationRow(), "Calle Mayor, 1, Sevilla");

    search("Calle Mayor 1");
    run("alert Calle Mayor, 1, Utrera");
    EXPECT_EQ(customer.fullAddress, "Calle Mayor, 1, Utrera");
    EXPECT_EQ(customer.city, "Utrera");
    // The 41001 of the first hit must not linger beside an address that came without a zip.
    EXPECT_EQ(customer.postalCode, std::nullopt);
    EXPECT_EQ(locationRow(), "Calle Mayor, 1, Utrera");
    EXPECT_TRUE(form->veilView->isHidden());

    const auto searches = server.requestsTo("/searchMapsURL");
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(testsupport::decodeFields(searches[0].query), (std::vector<std::pair<std::string, std::string>>{{"direction", "Calle Mayor 1"}}));
}

TEST_F(AddressLookupTest, CancellingOrAnEmptyAnswerLeavesNoAddress)
{
    form = &openForm();
    run("tap addressButton@0.5");
    run("alert Cancelar");
    EXPECT_TRUE(server.requestsTo("/searchMapsURL").empty());

    server.reply("POST", "/searchMapsURL", 200, R"({"addresses":[]})");
    // A previous address makes the clearing visible: an empty list wipes it, whereas the failures
    // in the next test keep it.
    form->orderToSend->customer.fullAddress = "Antes";
    search("");
    EXPECT_EQ(alerts().back(), "Seleccione la opción más aproximada |  | Cancelar");
    run("alert Cancelar");
    EXPECT_EQ(form->orderToSend->customer.fullAddress, "");
    EXPECT_EQ(testsupport::decodeFields(server.requestsTo("/searchMapsURL").front().query),
        (std::vector<std::pair<std::string, std::string>>{{"direction", ""}}));
}

TEST_F(AddressLookupTest, OfflineOrAFailedSearchKeepsTheAddress)
{
    form = &openForm();
    form->orderToSend->customer.fullAddress = "Antes";
    net::setForcedOffline(true);
    search("Calle Mayor 1");
    EXPECT_EQ(alerts().back(), "Error | No hay conexión a internet. | Aceptar");
    run("alert Aceptar");
    EXPECT_TRUE(form->veilView->isHidden());
    // Without this the second search would stop at the connection message and the 500 reply would
    // not be reached.
    net::setForcedOffline(false);

    server.reply("POST", "/searchMapsURL", 500, R"({"msg":"Sin mapas"})");
    search("Calle Mayor 1");
    EXPECT_EQ(alerts().back(), "No se puede obtener una lista de ubicaciones a partir de la dirección. | Sin mapas | Aceptar");
    run("alert Aceptar");
    EXPECT_TRUE(form->veilView->isHidden());
    EXPECT_EQ(form->orderToSend->customer.fullAddress, "Antes");
}

}
