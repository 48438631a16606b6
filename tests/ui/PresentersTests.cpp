/*
 * Drives the alert and link helpers on a shown window and reads the outcome from the alert
 * history, the opened URLs and the hidden state of one veil view. The history and the URLs are
 * process-wide, so a test that counts alerts clears the history between its cases. A tap on a
 * button answers the alert, but opening a link finishes on the main loop, which the tests run
 * before they read the result.
 */
#include "ui/Presenters.h"

#include "app/AppTestSupport.h"
#include "platform/foundation/URL.h"
#include "platform/ui/TextField.h"

namespace {

// Dereferences the parse result without a check, so pass only text that parses.
foundation::URL address(const char* text) { return *foundation::URL::parse(text); }

class PresentersTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        apptest::ShellTest::SetUp();
        window = show(screen);
        veil = screen->view().add<ui::View>("veil");
    }
    // Gives null when no alert is up, which the text input test relies on after its last tap. Ask
    // again after each tap instead of keeping the pointer.
    ui::AlertController* alert() { return topAlert(*window); }

    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    // Null until SetUp has shown the screen, and alert() dereferences it.
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> veil;
};

TEST(JoinedMessagesTest, OnePerLineInTheirOrder)
{
    EXPECT_EQ(joinedMessages(std::vector<std::string>{"Primero", "Segundo"}), "Primero\nSegundo");
    // An empty list and an absent one both give an empty string, so the result doesn't tell them
    // apart.
    EXPECT_EQ(joinedMessages(std::vector<std::string>{}), "");
    EXPECT_EQ(joinedMessages(std::nullopt), "");
}

// An update error wins over everything: it asks its question even when show is false and messages
// are present. Any other error needs show, then uses the first message, or its own description if
// there is none.
TEST_F(PresentersTest, ErrorPresenterChoosesUpdateQuestionFirstMessageOrDescription)
{
    const NetworkError failure = RequestError{RequestError::Kind::status, 500, "descripción del error"};
    const NetworkError outdated = ServerResponseError{{"Hay una versión nueva", address("https://example.com/app")}};
    struct Case {
        NetworkError error;
        ServerMessages messages;
        bool show;
        std::optional<std::string> alert;
        bool veilHidden;
    };
    // With two messages only "Primero" is shown. The veil is hidden along with a plain error
    // alert, but stays as it was when nothing is shown or when the update question is answered
    // with "No". The title passed in serves plain errors only; the update question brings its own.
    const Case cases[] = {
        {failure, std::vector<std::string>{"Primero", "Segundo"}, true, "Incidencia | Primero | Aceptar", true},
        {failure, std::vector<std::string>{}, true, "Incidencia | descripción del error | Aceptar", true},
        {failure, std::nullopt, true, "Incidencia | descripción del error | Aceptar", true},
        {failure, std::vector<std::string>{"Primero"}, false, std::nullopt, false},
        {outdated, std::vector<std::string>{"Primero"}, false, "Atención | Hay una versión nueva | No, Actualizar", false},
        {outdated, std::nullopt, true, "Atención | Hay una versión nueva | No, Actualizar", false},
    };
    for (const auto& c : cases) {
        ui::AlertController::clearHistory();
        // The veil starts visible in each case, so finding it hidden afterwards proves that the
        // call hid it.
        veil->setHidden(false);
        handleServerError(*screen, veil, c.error, c.messages, c.show, "Incidencia");
        if (c.alert) {
            ASSERT_EQ(ui::AlertController::history().size(), 1u);
            EXPECT_EQ(ui::AlertController::history().front(), *c.alert);
            ASSERT_NE(alert(), nullptr);
            // The first button is "Aceptar" or "No", and neither opens a link. The tap also closes
            // the alert before the next case presents another on the same screen.
            alert()->userTap(alert()->actions().front().title);
        } else {
            EXPECT_TRUE(ui::AlertController::history().empty());
        }
        EXPECT_EQ(veil->isHidden(), c.veilHidden);
        EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    }
}

TEST_F(PresentersTest, UpdateOpensTheLinkBehindTheVeilAndNoDoesNothing)
{
    const NetworkError outdated = ServerResponseError{{"Actualiza", address("https://example.com/app")}};
    // Starts hidden, the reverse of the table test, so a visible veil after "Actualizar" can only
    // come from that tap.
    veil->setHidden(true);
    handleServerError(*screen, veil, outdated, std::nullopt, false, "Error");
    ASSERT_FALSE(alert()->userTap("No"));
    // Gives a wrongly queued open the chance to run, without which the empty list would prove
    // little.
    dispatch::runUntilIdle();
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    EXPECT_TRUE(veil->isHidden());

    handleServerError(*screen, veil, outdated, std::nullopt, false, "Error");
    ASSERT_FALSE(alert()->userTap("Actualizar"));
    EXPECT_FALSE(veil->isHidden());  // until the desktop has answered
    dispatch::runUntilIdle();
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"https://example.com/app"});
    EXPECT_TRUE(veil->isHidden());
}

TEST_F(PresentersTest, OnlyWebAddressesLeaveTheApplicationAndTheRestAreToldOf)
{
    // None of these schemes is http or https, so each must end in an alert and no opened URL.
    for (const char* refused : {"file:///etc/passwd", "tel:600000000", "velko://login?token=x"}) {
        veil->setHidden(true);
        openExternalURL(*screen, veil, address(refused));
        dispatch::runUntilIdle();
        EXPECT_TRUE(veil->isHidden()) << refused;
        // Comparing the whole history also proves that there was exactly one alert for the
        // address.
        EXPECT_EQ(ui::AlertController::history(),
            std::vector<std::string>{"No se puede abrir el enlace. | Póngase en contacto con soporte. | Aceptar"}) << refused;
        alert()->userTap("Aceptar");
        ui::AlertController::clearHistory();
    }
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    // Plain http is accepted as well as https, and the veil may be null.
    openExternalURL(*screen, nullptr, address("http://example.com/a"));
    dispatch::runUntilIdle();
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
}

TEST_F(PresentersTest, AlertHandlersRunOnlyForTheirOwnButtons)
{
    int destroyed = 0;
    // Both alerts add to the same counter. If "Cancelar" ran the handler too, the total after
    // "Borrar" would be 2 instead of 1.
    showAlert(*screen, "Atención", "¿Borrar?", "Cancelar", "Borrar", [&] { ++destroyed; });
    alert()->userTap("Cancelar");
    showAlert(*screen, "Atención", "¿Borrar?", "Cancelar", "Borrar", [&] { ++destroyed; });
    alert()->userTap("Borrar");
    EXPECT_EQ(destroyed, 1);

    int accepted = 0;
    showAlertWithOptions(*screen, "Información", "Hecho", "Aceptar", [&] { ++accepted; });
    alert()->userTap("Aceptar");
    EXPECT_EQ(accepted, 1);

    std::vector<std::string> chosen;
    // The default button is passed first and the cancel button second, yet the alert lists the
    // cancel button first, so look buttons up by title or style and not by argument order.
    showTwoActionAlert(*screen, "Error", "Sin red", "Intentar de nuevo", "Borrar sólo en local",
        [&] { chosen.push_back("default"); }, [&] { chosen.push_back("cancel"); });
    ASSERT_EQ(alert()->actions().size(), 2u);
    EXPECT_EQ(alert()->actions()[0].style, ui::AlertActionStyle::cancel);
    EXPECT_EQ(alert()->actions()[0].title, "Borrar sólo en local");
    alert()->userTap("Intentar de nuevo");
    EXPECT_EQ(chosen, std::vector<std::string>{"default"});
}

TEST_F(PresentersTest, TextInputAlertHandsOverTheTypedTextAndCancelMayHaveNoHandler)
{
    // Optional, so that a handler that never ran differs from one that got empty text.
    std::optional<std::string> named;
    showTextInputAlert(*screen, "Guardar como", "Nombre:", "Guardar", [&](const std::string& text) { named = text; },
        "Cancelar");
    ASSERT_FALSE(alert()->userType("Bar Sol"));
    alert()->userTap("Guardar");
    EXPECT_EQ(named, "Bar Sol");

    named.reset();
    // Title, message and cancel handler are all left out here. The reset before it matters, since
    // the old "Bar Sol" would look like a call from this alert.
    showTextInputAlert(*screen, std::nullopt, std::nullopt, "Guardar", [&](const std::string& text) { named = text; },
        "Cancelar");
    EXPECT_FALSE(alert()->userTap("Cancelar"));
    EXPECT_FALSE(named);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(PresentersTest, ReturnMovesTheFocusOnlyToATextInputTaggedOneHigher)
{
    auto field = screen->view().add<ui::TextField>("field");
    // The search is for tag 3 + 1 = 4. The label has that tag but takes no text, so the call
    // returns false and the field simply gives up the focus.
    field->setTag(3);
    auto label = screen->view().add<ui::Label>("label");
    label->setTag(4);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(focusNextField(*screen, *field));
    EXPECT_FALSE(field->isFirstResponder());

    // Frees tag 4, so that the text view is the only view to carry it.
    label->setTag(0);
    auto notes = screen->view().add<ui::TextView>("notes");
    notes->setTag(4);
    // Needed again, because the failed attempt above took the focus away.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(focusNextField(*screen, *field));
    EXPECT_TRUE(notes->isFirstResponder());
}

}
