/*
 * Drives the poster form against scripted server replies: the customer lookup by code, the checks
 * before an upload, the preview, the order to print, and replies that fail or cannot be read. A
 * test sets the reply for a path, acts through console commands, lets the dispatch queue go idle,
 * then reads the alerts, the recorded requests and the screen's fields. The reply must be in place
 * before the tap that needs it, and it keeps answering that path until another replaces it.
 * Reading the alerts also takes them off the list, so a second read shows just what came in
 * between.
 */
#include "promotion/PromotionScreenFixture.h"

#include "platform/json/JsonCoding.h"
#include "ui/WebPreviewViewController.h"

namespace {

using namespace postertest;

// Two customers share one code on purpose: the lookup test can then tell that the first, 501, is
// taken and not the second.
constexpr const char* lookupFound =
    R"([{"id":501,"name":"Bar El Sol","cod_pold":"100200"},{"id":502,"name":"Bar La Luna","cod_pold":"100200"}])";

class PosterSendingTest : public PosterScreenTest {
protected:
    // The full poster's form, filled so that it passes the checks.
    PromotionViewController& openFilledForm()
    {
        PromotionViewController& screen = openForm();
        // A toggle flips the switch, so repeating this command in a test would deselect the format
        // again. No customer code is typed: a test that sets customerCodeRequired is stopped by
        // the checks with this form.
        run("toggle isSelectedSwitch@0.0");
        run("type establishmentNameTextField Bar El Sol");
        return screen;
    }

    // The JSON objects the server received on the upload path.
    std::vector<std::string> uploads() const
    {
        // The bodies are copied on each call and cover the whole test so far, so counts add up
        // across taps and a list taken earlier does not grow.
        std::vector<std::string> bodies;
        for (const auto& request : server.requestsTo(uploadPath))
            bodies.push_back(request.body);
        return bodies;
    }

    // The value under `key` of the upload's root object, as compact JSON.
    static std::string member(const std::string& body, const std::string& key)
    {
        // A body that cannot be parsed, or a missing key, gives a marker text instead of an
        // exception, so the failed comparison prints what went wrong. Values keep their JSON
        // spelling: the boolean gives false, while a string would come back with its quotes.
        auto document = json::Document::parse(body);
        if (!document)
            return "<no es JSON>";
        auto value = document->root().member(key);
        return value ? json::write(*value, json::Output::compact) : "<ausente>";
    }

    void tapAndWait(const std::string& button)
    {
        // The tap just starts the work. Draining the queue lets the reply be handled, so the
        // alerts, fields and veil read afterwards are in their final state.
        run("tap " + button);
        dispatch::runUntilIdle();
    }
};

TEST_F(PosterSendingTest, TheLookupFillsTheEstablishmentWithTheFirstCustomer)
{
    server.reply("GET", customersPath, 200, lookupFound);
    PromotionViewController& screen = openForm();
    run("type poldTextField 100200");
    tapAndWait("searchPOLDCodeButton");
    EXPECT_EQ(screen.establishmentNameTextField->text(), "Bar El Sol");
    EXPECT_EQ(screen.customerId, 501);
    EXPECT_TRUE(screen.veloView->isHidden());
    // One lookup posts the veil twice: up when the request starts, down when the answer is in.
    EXPECT_EQ(veilPosts, (std::vector<bool>{true, false}));
    ASSERT_EQ(server.requestsTo(customersPath).size(), 1u);
    EXPECT_NE(server.requestsTo(customersPath)[0].query.find("pold=100200"), std::string::npos);

    // Another code is another bar: the order no longer names the one found.
    run("toggle isSelectedSwitch@0.0");
    EXPECT_EQ(screen.makeOrder(true).customer.id, 501);
    // Typing appends: 100200 followed by 1 gives 1002001. That edit alone drops the customer id
    // from the order, without a new lookup.
    run("type poldTextField 1");
    const PromotionOrder order = screen.makeOrder(true);
    EXPECT_FALSE(order.customer.id.has_value());
    EXPECT_EQ(order.customer.codPold, "1002001");
}

TEST_F(PosterSendingTest, ALookupThatFindsNobodyOrFailsEmptiesTheEstablishment)
{
    // The first lookup succeeds so that the name and the id hold something the empty answer can be
    // seen to remove.
    PromotionViewController& screen = openForm();
    server.reply("GET", customersPath, 200, lookupFound);
    run("type poldTextField 100200");
    tapAndWait("searchPOLDCodeButton");
    // Discards whatever has been shown so far, so that the next expectation compares the alerts of
    // the second lookup alone.
    alerts();

    server.reply("GET", customersPath, 200, "[]");
    tapAndWait("searchPOLDCodeButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Información | No se ha encontrado ningún cliente asociado al código POLD introducido.\n"
                                                 "Deberás completar la información para este Punto de Venta en esta pantalla. | Ok"});
    run("alert Ok");
    EXPECT_EQ(screen.establishmentNameTextField->text(), "");
    EXPECT_FALSE(screen.customerId);
    EXPECT_TRUE(screen.veloView->isHidden());

    // The name was emptied by the previous answer; it is filled again so that the failed lookup
    // has something to clear.
    run("type establishmentNameTextField Bar");
    server.reply("GET", customersPath, 500, R"({"msg":"Servicio no disponible"})");
    tapAndWait("searchPOLDCodeButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Incidencia | Servicio no disponible | Aceptar"});
    EXPECT_EQ(screen.establishmentNameTextField->text(), "");
    EXPECT_TRUE(screen.veloView->isHidden());
    // The list runs over the whole test: three lookups, found, empty and failed, with one up and
    // down pair each. A failure that left the veil up would lack its closing false.
    EXPECT_EQ(veilPosts, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(PosterSendingTest, NoLookupWithoutCodeOrNetwork)
{
    PromotionViewController& screen = openForm();
    // With an empty code the tap is ignored silently. The missing network is reported only once
    // there is a code to look up.
    tapAndWait("searchPOLDCodeButton");
    EXPECT_TRUE(alerts().empty());
    run("type poldTextField 100200");
    net::setForcedOffline(true);
    tapAndWait("searchPOLDCodeButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay conexión a internet. | Aceptar"});
    EXPECT_TRUE(server.requestsTo(customersPath).empty());
    EXPECT_TRUE(screen.veloView->isHidden());
    // Typing the code gave its field the focus; the search ends editing even when no request goes
    // out.
    EXPECT_EQ(ui::currentFirstResponder(), nullptr);
}

TEST_F(PosterSendingTest, AnIncompleteFormIsToldAndNotSent)
{
    AppSingleton::shared().loginResult->customerCodeRequired = true;
    PromotionViewController& screen = openForm();
    // The field being edited counts: its value is stored before the checks.
    run("type inputTextField@0.1 1,2");
    tapAndWait("sendButton");
    // The failed checks are gathered into a single alert, one per line, in the order code, name,
    // format. The code is listed here because customerCodeRequired was set above.
    EXPECT_EQ(alerts(), std::vector<std::string>{"¡Atención! | El código Norvato debe informarse.\nEl nombre del establecimiento es "
                                                 "obligatorio.\nNo hay ningún formato seleccionado, seleccione al menos uno. | Ok"});
    EXPECT_EQ(screen.attributesToSend.at(priceAttribute), "1,2");
    EXPECT_TRUE(uploads().empty());

    // Only the preview and send buttons act.
    ui::Button other;
    // The action tells its buttons apart by tag, and 2 belongs to neither. The form is still
    // incomplete, so if the checks ran for this button an alert would appear below.
    other.setTag(2);
    screen.comprobateAndSendAction(other);
    dispatch::runUntilIdle();
    EXPECT_TRUE(alerts().empty());
}

TEST_F(PosterSendingTest, APreviewShowsTheServersDocument)
{
    server.reply("POST", uploadPath, 200, R"({"url":"https://server.test/cdn/pedidos/7.pdf","order_id":7})");
    PromotionViewController& screen = openFilledForm();
    tapAndWait("previewButton");
    ASSERT_EQ(uploads().size(), 1u);
    // A preview and an order to print share the upload path; save is what tells them apart.
    EXPECT_EQ(member(uploads()[0], "save"), "false");
    // The one switched-on format becomes one support, and it carries the language the form is set
    // to.
    EXPECT_EQ(member(uploads()[0], "supports"), R"([{"id":1,"language_id":82}])");
    EXPECT_EQ(screen.requestType, NetworkManager::OrderRequestType::sendPreview);
    auto* preview = dynamic_cast<WebPreviewViewController*>(screen.presentedViewController());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->previewUrl->absoluteString(), "https://server.test/cdn/pedidos/7.pdf");
    EXPECT_EQ(preview->webView->url(), "https://server.test/cdn/pedidos/7.pdf");
    // The form's own address is empty again once the preview holds it, so an old document cannot
    // be taken for the next answer.
    EXPECT_FALSE(screen.previewUrl);
    EXPECT_TRUE(screen.veloView->isHidden());

    // The form stays as it was for another go.
    run("tap closeButton");
    dispatch::runUntilIdle();
    EXPECT_EQ(screen.establishmentNameTextField->text(), "Bar El Sol");
}

TEST_F(PosterSendingTest, APreviewWithoutAWebAddressShowsNoPreviewAndAnAddressOfAnotherKindIsTold)
{
    PromotionViewController& screen = openFilledForm();
    const std::vector<std::string> refused{"No se puede abrir el enlace. | Póngase en contacto con soporte. | Aceptar"};
    // Each answer is paired with the alerts it should cause. A reply without an address is not an
    // error and says nothing; the file and javascript addresses are refused aloud. The last
    // literal needs the x delimiter because its text contains a parenthesis followed by a quote,
    // which would end a plain raw string.
    const std::pair<const char*, std::vector<std::string>> answers[] = {
        {R"({"order_id":7})", {}},
        {R"({"url":"file:///etc/passwd"})", refused},
        {R"x({"url":"javascript:alert(1)"})x", refused},
    };
    for (const auto& [answer, told] : answers) {
        server.reply("POST", uploadPath, 200, answer);
        tapAndWait("previewButton");
        EXPECT_EQ(dynamic_cast<WebPreviewViewController*>(screen.presentedViewController()), nullptr) << answer;
        EXPECT_EQ(alerts(), told) << answer;
        // An alert is still on screen in the refused cases and has to be closed before the next
        // round taps the same form.
        if (!told.empty())
            run("alert Aceptar");
        EXPECT_TRUE(screen.veloView->isHidden()) << answer;
    }
    // Checked after the loop, so it covers the three answers: a refused address is not handed to
    // the system to open either.
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

TEST_F(PosterSendingTest, AnOrderToPrintIsConfirmed)
{
    server.reply("POST", uploadPath, 200, R"({"url":"https://server.test/cdn/pedidos/8.pdf","order_id":8})");
    PromotionViewController& screen = openFilledForm();
    tapAndWait("sendButton");
    EXPECT_EQ(member(uploads().at(0), "save"), "true");
    EXPECT_EQ(screen.requestType, NetworkManager::OrderRequestType::sendToPrint);
    // Alerts read as title, message and buttons; this one has no title, hence the leading
    // separator. The reply does carry an address, but an order to print opens no preview.
    EXPECT_EQ(alerts(), std::vector<std::string>{" | Pedido realizado correctamente | Ok"});
    EXPECT_EQ(dynamic_cast<WebPreviewViewController*>(screen.presentedViewController()), nullptr);
}

TEST_F(PosterSendingTest, TheServersFieldMessagesAreShown)
{
    PromotionViewController& screen = openFilledForm();
    // The status is 200 in both cases, so the errors object alone marks the failure, even when it
    // is empty. In the first case it also outweighs the url beside it. Attribute messages come
    // before support messages, whatever their order in the reply.
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {R"({"errors":{"supports":["Formato no disponible."],"attributes":["Precio fuera de rango.","Titular demasiado largo."]},"url":"https://x.test/a.pdf"})",
            "No se ha podido completar la operación.\nPrecio fuera de rango.\nTitular demasiado largo.\nFormato no disponible."},
        {R"({"errors":{}})", "No se ha podido completar la operación."},
    };
    for (const auto& c : cases) {
        server.reply("POST", uploadPath, 200, c.answer);
        tapAndWait("previewButton");
        EXPECT_EQ(alerts(), std::vector<std::string>{std::string("¡Atención! | ") + c.message + " | Ok"});
        run("alert Ok");
        EXPECT_EQ(screen.presentedViewController(), nullptr);
        EXPECT_TRUE(screen.veloView->isHidden());
    }
}

TEST_F(PosterSendingTest, AFailedUploadNamesWhatCouldNotBeDone)
{
    PromotionViewController& screen = openFilledForm();
    // Set once, this reply answers both the preview and the send below; the alert's title changes
    // with the kind of request, its text comes from the server.
    server.reply("POST", uploadPath, 500, R"({"msg":"Error interno"})");
    tapAndWait("previewButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"El pedido no se puede previsualizar | Error interno | Aceptar"});
    run("alert Aceptar");
    tapAndWait("sendButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"El pedido no se puede generar | Error interno | Aceptar"});
    run("alert Aceptar");
    EXPECT_TRUE(screen.veloView->isHidden());

    // The update question leaves the form usable behind it.
    server.reply("POST", uploadPath, 505, R"({"msg":"Actualice la aplicación","update_link":"https://server.test/app"})");
    // The failed send before this one had a readable answer, so no question about sending again
    // appears, just the update alert. Its two buttons are joined by a comma.
    tapAndWait("sendButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Actualice la aplicación | No, Actualizar"});
    EXPECT_TRUE(screen.veloView->isHidden());
}

// A send to print whose reply cannot be read may have ordered the poster: while the form is open,
// the next send asks first; a preview never does, and the server's answer ends the question. Placed,
// the poster sent again unchanged asks too.
TEST_F(PosterSendingTest, AnUnansweredSendAsksBeforeThePosterGoesAgain)
{
    openFilledForm();
    // The status says success; it is the unreadable body that leaves the outcome unknown.
    server.reply("POST", uploadPath, 200, "<html>Mantenimiento</html>", "text/html");
    tapAndWait("sendButton");
    run("alert Aceptar");
    alerts();
    ASSERT_EQ(uploads().size(), 1u);

    // The good reply is set before the question appears, so a request that slipped out ahead of
    // the answer would show as a second upload.
    server.reply("POST", uploadPath, 200, R"({"url":"https://server.test/cdn/pedidos/8.pdf","order_id":8})");
    tapAndWait("sendButton");
    std::vector<std::string> shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().starts_with("Envío sin respuesta | ")) << shown.front();
    run("alert Cancelar");
    dispatch::runUntilIdle();
    EXPECT_EQ(uploads().size(), 1u);

    tapAndWait("previewButton");
    EXPECT_EQ(uploads().size(), 2u);
    EXPECT_TRUE(alerts().empty());
    // Closes the preview, which would otherwise cover the form.
    run("back");

    tapAndWait("sendButton");
    run("alert Enviar de todos modos");
    dispatch::runUntilIdle();
    shown = alerts();
    // The alerts were not read between the tap and the answer, so the list holds the question
    // first and the confirmation after it.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back(), " | Pedido realizado correctamente | Ok");
    run("alert Ok");
    // Placed, the unchanged form is that poster: it asks again; changed, it is the next poster.
    tapAndWait("sendButton");
    shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().starts_with("Pedido ya realizado | ")) << shown.front();
    run("alert Cancelar");
    // Typing appends, so the name becomes Bar El SolCentro; any difference from the placed poster
    // is enough to send without a question.
    run("type establishmentNameTextField Centro");
    tapAndWait("sendButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{" | Pedido realizado correctamente | Ok"});
    // The unreadable send, the preview, the confirmed repeat and the changed poster make four; the
    // two cancelled questions add nothing.
    EXPECT_EQ(uploads().size(), 4u);
}

TEST_F(PosterSendingTest, NothingIsSentWithoutNetwork)
{
    // The form is complete, so the alert can only be about the network and not about a failed
    // check.
    PromotionViewController& screen = openFilledForm();
    net::setForcedOffline(true);
    tapAndWait("sendButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay conexión a internet. | Aceptar"});
    EXPECT_TRUE(uploads().empty());
    EXPECT_TRUE(screen.veloView->isHidden());
    // The request type stays empty because the send stops before a request is prepared.
    EXPECT_FALSE(screen.requestType);
}

}
