/*
 * Checks the profile screen as the home screen presents it, against replies from the test server.
 * Presenting the screen sends one request while online, and its answer fills the labels, decides
 * which rows are hidden and supplies the address for the edit button. Most tests set a reply, open
 * the screen, let the main queue run dry and then read the screen. Closing and presenting the same
 * object again shows what survives from one opening to the next, such as the label texts after a
 * failure.
 */
#include "app/HomeScreenFixture.h"

#include "app/ProfileInformationViewController.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Alert.h"

namespace {

constexpr const char* profilePath = "/profileInformationURL";

// The two parameters are raw JSON spliced into the object, so their commas matter: secondLine
// stands between members and ends with a comma, extra follows the last member and begins with one.
// Empty strings leave the members out.
std::string profileReply(const std::string& secondLine, const std::string& extra = "")
{
    return R"({"usuario":{"name":"Ana Pérez","delegacion":"Levante","perfil":"Comercial","type":"Gestor","zona":"Valencia Norte",)"
           R"("email":"ana@bar.es","telefono":"600 123 456","direccion1":"Calle Mayor 1",)" + secondLine +
           R"("cp":"46001","municipio":"Valencia","provincia":"Valencia","presupuesto":"1.234,50 €","disponible":"-12,00 €",)"
           R"("cartas_realizadas":"7","textil_presupuesto":"300 €","textil_disponible":"0,00 €","textil_pedidos":"2")" + extra + "}}";
}

class ProfileTest : public apptest::HomeScreenTest {
protected:
    // The home screen presents the profile as its storyboard segue does.
    ProfileInformationViewController& openProfile(std::optional<bool> showTextile = true)
    {
        LoginResult result = apptest::loginWithButtons(1);
        result.showTextile = showTextile;
        WelcomeViewController& screen = showHome(result);
        // Each call makes a new screen, with nothing left from an earlier one; reopen is the way
        // to keep the old one.
        profile = std::make_shared<ProfileInformationViewController>(manager);
        EXPECT_TRUE(screen.present(profile, true));
        return *profile;
    }

    // Presents the same object a second time, so its labels and edit address start from what the
    // previous opening left.
    void reopen()
    {
        profile->closeSceneAction();
        EXPECT_TRUE(home->present(profile, true));
    }

    std::vector<std::string> labels() const
    {
        // The order here must match the expected list in the first test, which compares all 17
        // texts by position.
        const ProfileInformationViewController& p = *profile;
        return {p.nameLabel->text(), p.userCategoryNameLabel->text(), p.profileNameLabel->text(), p.zoneLabel->text(),
            p.emailLabel->text(), p.phoneLabel->text(), p.delegationLabel->text(), p.sendFirstAddressLabel->text(),
            p.sendSecondAddressLabel->text(), p.postalCodeLabel->text(), p.municipalityLabel->text(),
            p.brochuresInitialBudgetLabel->text(), p.brochuresAvailableBudgetLabel->text(), p.brochureOrdersDoneLabel->text(),
            p.textileInitialBudgetLabel->text(), p.textileAvailableBudgetLabel->text(), p.textileOrdersDoneLabel->text()};
    }

    // Held by the test as well as by the presentation, so it can be read and presented again after
    // it closes.
    std::shared_ptr<ProfileInformationViewController> profile;
};

TEST_F(ProfileTest, ShowsTheProfileAsTheServerSendsIt)
{
    server.reply("GET", profilePath, 200, profileReply(R"("direccion2":"Piso 3",)"));
    ProfileInformationViewController& screen = openProfile();
    // The reply is handled only when the main queue runs, so right after presenting the veil is
    // still up.
    EXPECT_FALSE(screen.veilView->isHidden());
    dispatch::runUntilIdle();

    // The amounts are strings in the reply and appear unchanged, with their decimal comma, sign
    // and currency.
    const std::vector<std::string> expected {"Ana Pérez", "Gestor", "Comercial", "Valencia Norte", "ana@bar.es", "600 123 456",
        "Levante", "Calle Mayor 1", "Piso 3", "46001", "Valencia", "1.234,50 €", "-12,00 €", "7", "300 €", "0,00 €", "2"};
    EXPECT_EQ(labels(), expected);
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_FALSE(screen.sendSecondAddressLabel->isHidden());
    for (const auto& row : screen.textileViewsToDisable)
        EXPECT_FALSE(row->isHidden());
    EXPECT_EQ(server.requestsTo(profilePath).size(), 1u);
}

TEST_F(ProfileTest, TheSecondAddressLineShowsOnlyWhenItHasText)
{
    // The flag says whether the line is hidden: an empty text, a missing key and null all hide it.
    // One screen goes through the cases in this order, so the line is seen to appear after being
    // hidden and to hide again after being shown.
    const std::pair<std::string, bool> replies[] = {
        {R"("direccion2":"",)", true},
        {"", true},
        {R"("direccion2":"Puerta 2",)", false},
        {R"("direccion2":null,)", true},
    };
    // The first opening's request is answered before the cases start.
    server.reply("GET", profilePath, 200, profileReply(""));
    openProfile();
    dispatch::runUntilIdle();
    for (const auto& [secondLine, hidden] : replies) {
        server.reply("GET", profilePath, 200, profileReply(secondLine));
        reopen();
        dispatch::runUntilIdle();
        EXPECT_EQ(profile->sendSecondAddressLabel->isHidden(), hidden) << secondLine;
    }
    // One request for the first opening and one for each of the four cases.
    EXPECT_EQ(server.requestsTo(profilePath).size(), 5u);
}

TEST_F(ProfileTest, TextileRowsAreHiddenWithoutTheTextileModuleButStillFilled)
{
    server.reply("GET", profilePath, 200, profileReply(""));
    // An unset flag must act like false, not like true.
    for (const std::optional<bool> showTextile : {std::optional<bool>(false), std::optional<bool>()}) {
        ProfileInformationViewController& screen = openProfile(showTextile);
        dispatch::runUntilIdle();
        // Guards the loop below, which would pass without checking anything if the list were
        // empty.
        ASSERT_EQ(screen.textileViewsToDisable.size(), 4u);
        for (const auto& row : screen.textileViewsToDisable)
            EXPECT_TRUE(row->isHidden());
        EXPECT_EQ(screen.textileInitialBudgetLabel->text(), "300 €");
        EXPECT_TRUE(screen.brochuresInitialBudgetLabel->isShown());
    }
}

TEST_F(ProfileTest, OfflineOrAFailedRequestKeepsWhatTheLabelsShowed)
{
    server.reply("GET", profilePath, 200, profileReply(""));
    ProfileInformationViewController& screen = openProfile();
    dispatch::runUntilIdle();
    // Taken after a good reply; both failures below must leave these texts as they are.
    const std::vector<std::string> shown = labels();

    ui::AlertController::clearHistory();
    // Offline, the screen reports the missing connection itself and sends nothing, which is why
    // the request count stays at 1.
    net::setForcedOffline(true);
    reopen();
    dispatch::runUntilIdle();
    EXPECT_EQ(ui::AlertController::history(), std::vector<std::string>{"Error | No hay conexión a internet. | Aceptar"});
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_EQ(server.requestsTo(profilePath).size(), 1u);
    // The alert is dismissed so that it isn't still up when the screen is closed and opened again.
    ASSERT_TRUE(console.execute("alert Aceptar").ok);

    net::setForcedOffline(false);
    // The server is reached this time, so the alert carries its own message under a different
    // title.
    server.reply("GET", profilePath, 500, R"({"msg":"Perfil no disponible"})");
    ui::AlertController::clearHistory();
    reopen();
    dispatch::runUntilIdle();
    EXPECT_EQ(ui::AlertController::history(), std::vector<std::string>{"Incidencia | Perfil no disponible | Aceptar"});
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_EQ(labels(), shown);
}

TEST_F(ProfileTest, EditOpensTheProfilePageOrSaysItCannot)
{
    // Without a value in opened, the tap must open nothing and show the alert instead.
    struct Case {
        std::string extra;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {R"(,"url":"https://perfil.example.test/editar")", "https://perfil.example.test/editar"},
        {"", std::nullopt},
        {R"(,"url":"no es una dirección")", std::nullopt},
        {R"(,"url":"ftp://perfil.example.test/editar")", std::nullopt},
        // Addresses the desktop would hand to a mail or telephone program: not from the server.
        {R"(,"url":"mailto:soporte@example.test")", std::nullopt},
        {R"(,"url":"tel:900100200")", std::nullopt},
    };
    for (const auto& c : cases) {
        // The address goes in as the last member, so its text begins with a comma.
        server.reply("GET", profilePath, 200, profileReply("", c.extra));
        openProfile();
        dispatch::runUntilIdle();
        ui::AlertController::clearHistory();
        // The reset comes before recording is switched on and the window is made key again, so the
        // tap starts with no opened addresses and a visible window. Recording keeps the test from
        // starting a real browser.
        ui::Application::shared().resetForTesting();
        ui::Application::shared().setRecordOpenedURLsOnly(true);
        window->makeKeyAndVisible();

        ASSERT_TRUE(console.execute("tap editProfileButton").ok);
        if (c.opened) {
            EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{*c.opened});
            EXPECT_TRUE(ui::AlertController::history().empty());
        } else {
            EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
            EXPECT_EQ(ui::AlertController::history(), std::vector<std::string>{"Error | No se ha podido abrir el perfil. | De acuerdo"});
            // Leaves no alert on screen for the next case.
            ASSERT_TRUE(console.execute("alert De acuerdo").ok);
        }
    }
}

TEST_F(ProfileTest, AnEditAddressIsKeptWhenALaterProfileHasNone)
{
    server.reply("GET", profilePath, 200, profileReply("", R"(,"url":"https://perfil.example.test/editar")"));
    openProfile();
    dispatch::runUntilIdle();
    // The second reply has no url member at all; that must not clear the address from the first.
    server.reply("GET", profilePath, 200, profileReply(""));
    reopen();
    dispatch::runUntilIdle();
    ASSERT_TRUE(profile->profileEditUrl);
    EXPECT_EQ(profile->profileEditUrl->absoluteString(), "https://perfil.example.test/editar");
}

TEST_F(ProfileTest, OnlyTheSecondCloseAsksForAnUpdateOnceTheScreenHasGone)
{
    server.reply("GET", profilePath, 200, profileReply(""));
    int updates = 0;
    // Starts as true, so the last check passes only if the observer ran while nothing was
    // presented.
    bool presentedWhenPosted = true;
    foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::NeedToUpdateResources,
        [&](const foundation::Notification&) {
            ++updates;
            presentedWhenPosted = home->presentedViewController() != nullptr;
        });
    openProfile();
    dispatch::runUntilIdle();
    ASSERT_TRUE(console.execute("tap closeButton").ok);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    // The plain close button takes the screen away without asking for an update.
    EXPECT_EQ(updates, 0);

    ASSERT_TRUE(home->present(profile, true));
    dispatch::runUntilIdle();
    ASSERT_TRUE(console.execute("tap closeAndUpdateButton").ok);
    EXPECT_EQ(updates, 1);
    // The screen is dismissed before the notification goes out, so whoever reacts to it finds the
    // home screen with nothing on top.
    EXPECT_FALSE(presentedWhenPosted);
}

}
