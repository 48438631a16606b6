/*
 * Checks the refresh chain of the home screen: user information, catalogue, images, fonts and
 * finally the upload of stored orders. A NeedToUpdateResources notification starts it at the user
 * information, while a fresh login or a direct call to refreshApplicationInformation starts it at
 * the catalogue. The tests set up the server's replies, record each change of the veil until the
 * chain ends, and compare that sequence along with the requests made and the state left in
 * AppSingleton. The failure tests wait for an alert instead, because a failed step stops the chain
 * there.
 */
#include "app/HomeScreenFixture.h"

#include "app/NotificationsView.h"
#include "models/ApplicationInformation.h"
#include "platform/ui/Alert.h"

namespace {

using apptest::VeilState;
using apptest::loginWithButtons;

constexpr const char* userInformationPath = "/userInformation";
constexpr const char* cataloguePath = "/appInformationURL";

// Images fill the last third of the bar: 4 of 12 gives 2/3 + (4/12)/3, about 0.778, and 12 of 12
// gives 1. The total must not be zero, so the test without images writes its value out.
float imagesProgress(int handled, int total)
{
    return 2.0f / 3.0f + (static_cast<float>(handled) / static_cast<float>(total)) / 3.0f;
}

class RefreshTest : public apptest::HomeScreenTest {
protected:
    // The fixture catalogue with the given images and no fonts to fetch.
    ApplicationInformation catalogue(std::vector<HashedResource> images, bool withTextile = true)
    {
        auto decoded = makeJSONDecoder().decode<ApplicationInformation>(testsupport::readFile(testsupport::fixturePath("models/catalogue.json")));
        EXPECT_TRUE(decoded);
        ApplicationInformation information = decoded.value();
        information.images = std::move(images);
        // With the module kept, an empty font list leaves nothing to fetch. Otherwise the whole
        // textile part is removed, which covers a catalogue that has none.
        if (withTextile && information.textile)
            information.textile->typographies.clear();
        else
            information.textile.reset();
        return information;
    }

    // The path has to begin with a slash, as it is appended to the server's base address. In these
    // tests type 1 is fetched and counted, type 2 is fetched but not counted, and type 0 is not
    // fetched.
    HashedResource image(const std::string& path, std::int64_t downloadType)
    {
        return HashedResource{path, *foundation::URL::parse(server.baseURL() + path), downloadType};
    }

    void serveCatalogue(const ApplicationInformation& information)
    {
        server.reply("GET", cataloguePath, 200, *makeJSONEncoder().encode(information));
    }

    void servePicture(const std::string& path)
    {
        server.reply("GET", path, 200, apptest::tinyPNG(), "image/png");
    }

    // Both conditions are needed: the veil is also hidden before the chain starts, and the
    // resources end while it is still up for the order upload.
    bool chainEnded() { return resourcesEnded > 0 && home->progressVeilView->isHidden(); }
};

TEST_F(RefreshTest, UserInformationCatalogueImagesAndFontsWithTheirProgress)
{
    std::vector<HashedResource> images;
    for (int index = 1; index <= 12; ++index) {
        const std::string path = "/img/" + std::to_string(index) + ".png";
        images.push_back(image(path, 1));
        // Three pictures fail; they count like the others.
        if (index % 4 != 0)
            servePicture(path);
    }
    // These three are requested like the others but don't add to the total of 12 in the veil's
    // text.
    for (int index = 1; index <= 3; ++index) {
        images.push_back(image("/bg/" + std::to_string(index) + ".png", 2));
        servePicture("/bg/" + std::to_string(index) + ".png");
    }
    images.push_back(image("/never.png", 0));
    serveCatalogue(catalogue(images));
    // Three buttons, against the one on the screen shown first, make it visible that the grid was
    // rebuilt from the fresh result.
    LoginResult fresh = loginWithButtons(3);
    fresh.msg = "Información actualizada";
    fresh.notifications = std::vector<UserNotification>{{"Campaña", "Nueva", std::nullopt}, {"Aviso", std::nullopt, std::nullopt}};
    server.reply("GET", userInformationPath, 200, *makeJSONEncoder().encode(fresh));
    WelcomeViewController& screen = showHome(loginWithButtons(1));

    foundation::NotificationCenter::defaultCenter().post(NotificationName::NeedToUpdateResources);
    const std::vector<VeilState> states = recordVeilUntil([&] { return chainEnded(); });

    // The first entry is the veil before the chain starts. User information and catalogue then
    // take a third of the bar each, and the images begin at two thirds.
    std::vector<VeilState> expected {
        {true, 0.0f, ""},
        {false, 0.0f, "Actualizando información"},
        {false, 0.33333334f, "Actualizando información"},
        {false, 0.6666667f, "Actualizando imágenes 0/12"},
    };
    for (int handled = 1; handled <= 12; ++handled)
        expected.push_back({false, imagesProgress(handled, 12), "Actualizando imágenes " + std::to_string(handled) + "/12"});
    // No upload permission: the veil goes once the (empty) batch has ended.
    expected.push_back({false, 0.0f, "Enviando pedidos 0/0"});
    expected.push_back({true, 0.0f, "Enviando pedidos 0/0"});
    EXPECT_EQ(states, expected);
    // Written-out numbers check imagesProgress itself. Four entries come before the first handled
    // image, so index 7 is 4 of 12 and index 15 is 12 of 12.
    EXPECT_FLOAT_EQ(expected[7].progress, 0.7777778f);
    EXPECT_FLOAT_EQ(expected[15].progress, 1.0f);

    EXPECT_EQ(resourcesEnded, 1);
    EXPECT_EQ(AppSingleton::shared().loginResult->msg, "Información actualizada");
    EXPECT_EQ(screen.welcomeButtons.size(), 3u);
    ASSERT_TRUE(AppSingleton::shared().applicationInformation);
    // The stored catalogue keeps all 16 entries, including the one of type 0 that is not
    // downloaded.
    EXPECT_EQ(AppSingleton::shared().applicationInformation->images.size(), 16u);
    EXPECT_FALSE(screen.downloadApplicationInformation);
    EXPECT_EQ(screen.notificationsTitleLabel->text(), "Notificaciones (2)");
    // Zero is the position after a successful refresh; the failed catalogue test expects some
    // other value.
    EXPECT_EQ(screen.notificationViewTopConstraint->constant(), 0.0);

    int pictures = 0;
    for (const auto& request : server.requests()) {
        EXPECT_NE(request.path, "/never.png");
        // rfind with position 0 tests for a prefix, and the result is added as 0 or 1. The failing
        // pictures are requested too, so 12 and 3 make 15.
        pictures += request.path.rfind("/img/", 0) == 0 || request.path.rfind("/bg/", 0) == 0;
    }
    EXPECT_EQ(pictures, 15);
    EXPECT_EQ(server.requestsTo(userInformationPath).size(), 1u);
    EXPECT_EQ(server.requestsTo(cataloguePath).size(), 1u);
}

// A module the fresh login result withdraws leaves the grid; its button can no longer be tapped.
TEST_F(RefreshTest, AWithdrawnModuleLeavesTheScreen)
{
    serveCatalogue(catalogue({}));
    server.reply("GET", userInformationPath, 200, *makeJSONEncoder().encode(loginWithButtons(1)));
    WelcomeViewController& screen = showHome(loginWithButtons(3));
    // Makes sure the button was there to begin with, or the failed tap below would prove nothing.
    ASSERT_NE(screen.view().viewWithIdentifier("openSection4"), nullptr);

    foundation::NotificationCenter::defaultCenter().post(NotificationName::NeedToUpdateResources);
    recordVeilUntil([&] { return chainEnded(); });
    EXPECT_FALSE(console.execute("tap openSection4").ok);
    // Checked before the next tap, which does reach a button; the failed one must not have chosen
    // a section.
    EXPECT_FALSE(AppSingleton::shared().actualSection);
    EXPECT_TRUE(console.execute("tap openSection1").ok);
}

TEST_F(RefreshTest, AfterALoginTheChainStartsAtTheCatalogueAndNoImagesStillReachTheFonts)
{
    serveCatalogue(catalogue({}, false));
    // The second argument stands for a screen reached from a login. No notification is posted
    // here: showing the screen is enough to start the chain.
    showHome(loginWithButtons(2), true);

    const std::vector<VeilState> states = recordVeilUntil([&] { return chainEnded(); });
    // There is no one-third state, as the user information step is skipped. With no images the
    // text reads 0/0 and the bar stays at two thirds, yet the chain goes on to its end.
    const std::vector<VeilState> expected {
        {true, 0.0f, "Actualizando información"},
        {false, 0.0f, "Actualizando información"},
        {false, 0.6666667f, "Actualizando imágenes 0/0"},
        {false, 0.0f, "Enviando pedidos 0/0"},
        {true, 0.0f, "Enviando pedidos 0/0"},
    };
    EXPECT_EQ(states, expected);
    EXPECT_EQ(resourcesEnded, 1);
    // The login has just supplied this information, so it isn't asked for again.
    EXPECT_TRUE(server.requestsTo(userInformationPath).empty());
    EXPECT_FALSE(home->downloadApplicationInformation);
    EXPECT_EQ(home->notificationsTitleLabel->text(), "Notificaciones (0)");
}

TEST_F(RefreshTest, AFailedUserInformationStopsTheChain)
{
    // Status 505 stands apart from other failures: it offers an update and leaves the veil up,
    // while 500 shows the server's message and lowers it.
    struct Case {
        int status;
        std::string body;
        std::string alert;
        bool veilHidden;
    };
    const Case cases[] = {
        {500, R"({"msg":"Servicio no disponible"})", "Error de conexión con el servidor. | Servicio no disponible | Aceptar", true},
        {505, R"({"msg":"Hay una versión nueva","update_link":"https://tienda.example.test/velko"})",
            "Atención | Hay una versión nueva | No, Actualizar", false},
    };
    for (const auto& c : cases) {
        ui::AlertController::clearHistory();
        server.reply("GET", userInformationPath, c.status, c.body);
        const ApplicationInformation stored = catalogue({});
        AppSingleton::shared().applicationInformation = stored;
        WelcomeViewController& screen = showHome(loginWithButtons(5));
        // Set by hand so that the check below can tell whether the failed chain cleared it.
        screen.downloadApplicationInformation = true;

        foundation::NotificationCenter::defaultCenter().post(NotificationName::NeedToUpdateResources);
        ASSERT_TRUE(dispatch::runUntil([] { return !ui::AlertController::history().empty(); }));
        // Lets anything the chain might still have queued run, so that a catalogue request after
        // the alert would be noticed.
        dispatch::runUntilIdle();
        EXPECT_EQ(ui::AlertController::history(), std::vector<std::string>{c.alert});
        EXPECT_EQ(screen.progressVeilView->isHidden(), c.veilHidden);
        // The message of the login result from before the refresh: the failed reply has not
        // replaced it.
        EXPECT_EQ(AppSingleton::shared().loginResult->msg, "Login correcto");
        EXPECT_EQ(screen.welcomeButtons.size(), 5u);
        EXPECT_TRUE(screen.downloadApplicationInformation);
        EXPECT_TRUE(server.requestsTo(cataloguePath).empty());
        EXPECT_EQ(resourcesEnded, 0);
        // Closes the alert before the next case. For 505 it takes "No", which leaves the update
        // link alone.
        ASSERT_TRUE(console.execute("alert " + std::string(c.status == 505 ? "No" : "Aceptar")).ok);
    }
}

TEST_F(RefreshTest, AFailedCatalogueLeavesEverythingAndLeadsBackToTheLogin)
{
    // A refusal with a message, and a success whose JSON breaks off; the second has no text of its
    // own to show, so the support message is expected.
    const std::pair<int, std::string> replies[] = {
        {500, R"({"msg":"Catálogo no disponible"})"},
        {200, R"({"validaciones":)"},
    };
    for (const auto& [status, body] : replies) {
        ui::AlertController::clearHistory();
        server.reply("GET", cataloguePath, status, body);
        auto delegate = launchWithHome(loginWithButtons(2));
        const ApplicationInformation stored = catalogue({});
        AppSingleton::shared().applicationInformation = stored;
        // Put in place after the screen is up. If the failed step updated the notifications, the
        // title would show a count of 1 instead of staying empty.
        LoginResult withNotifications = loginWithButtons(2);
        withNotifications.notifications = std::vector<UserNotification>{{"Aviso", std::nullopt, std::nullopt}};
        AppSingleton::shared().loginResult = withNotifications;
        home->downloadApplicationInformation = true;
        // Starts directly at the catalogue, without the user information step.
        home->refreshApplicationInformation();

        ASSERT_TRUE(dispatch::runUntil([] { return !ui::AlertController::history().empty(); }));
        dispatch::runUntilIdle();
        const std::string message = status == 500 ? "Catálogo no disponible" : NetworkManager::supportMessage;
        EXPECT_EQ(ui::AlertController::history(), std::vector<std::string>{"Error de conexión con el servidor. | " + message + " | Volver"});
        // The veil stays up over a screen without a fresh catalogue; the alert's one button leads
        // back to the login.
        EXPECT_FALSE(home->progressVeilView->isHidden());
        EXPECT_TRUE(home->downloadApplicationInformation);
        ASSERT_TRUE(AppSingleton::shared().applicationInformation);
        // Comparing the encoded forms covers the whole catalogue, not just a few of its fields.
        EXPECT_EQ(makeJSONEncoder().encode(*AppSingleton::shared().applicationInformation), makeJSONEncoder().encode(stored));
        EXPECT_EQ(home->notificationsTitleLabel->text(), "");
        EXPECT_NE(home->notificationViewTopConstraint->constant(), 0.0);

        ASSERT_TRUE(console.execute("alert Volver").ok);
        EXPECT_EQ(loginScreensMade, 1);
        ASSERT_NE(ui::Application::shared().keyWindow(), nullptr);
        EXPECT_EQ(ui::Application::shared().keyWindow()->rootViewController()->storyboardIdentifier(),
            AppDelegate::loginNavigationIdentifier);
        EXPECT_EQ(resourcesEnded, 0);
        // Clears the application for the next pass, then switches recording on again so that no
        // address is really opened.
        ui::Application::shared().resetForTesting();
        ui::Application::shared().setRecordOpenedURLsOnly(true);
    }
}

}
