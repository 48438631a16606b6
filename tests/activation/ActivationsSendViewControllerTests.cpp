/*
 * Exercises the request form from its table layout and typing rules to sending, relating a second
 * request and resending after an unreadable reply. Console commands play the user, the fake server
 * supplies the replies, and the tests compare the alerts shown, the order held by the form and the
 * JSON bodies sent. The fixture's filledForm() gives a form ready to send, so a reply has to be
 * registered before the send button is tapped. Reading alerts() also empties the list, which is
 * why each comparison holds just what was told since the last reading.
 */
#include "ActivationScreenFixture.h"
#include "common/TextInputFilters.h"

namespace {

using namespace activationtest;
using ui::calendar::Day;
using ui::calendar::startOfDay;

class RequestFormTest : public ActivationScreenTest {
protected:
    // The request form with every field the validation asks for.
    ActivationsSendViewController& filledForm(ActivationInformation chosen = concert())
    {
        ActivationsSendViewController& form = openForm(std::move(chosen));
        // This day lies beyond the notice period, as the party day test shows: 14 March is already
        // accepted there.
        form.calendarView->userTapDate(startOfDay(Day{2031, 3, 20}));
        chooseTime("startTimeButton", "12:00");
        chooseTime("endTimeButton", "14:30");
        run("type fieldContentTextField@0.0 Bar La Plaza");
        run("type fieldContentTextField@0.6 80");
        // Written straight into the order, so no address search takes place and no maps reply is
        // needed.
        form.orderToSend->customer.fullAddress = "Calle Mayor, 1";
        // Drops the entries the two time pickers left, so that a test's first comparison starts
        // from an empty list.
        alerts();
        return form;
    }

    // Works with any button that opens a time picker. The picker's own entry stays in alerts(), so
    // callers empty the list or look at its last entry.
    void chooseTime(const std::string& button, const std::string& time)
    {
        run("tap " + button);
        run("alert-type " + time);
        run("alert Seleccionar");
    }

    void replyToRequests(const std::string& body, int status = 200)
    {
        server.reply("POST", "/activationOrderURL", status, body);
    }

    // Gives an empty string when nothing was sent, since back() on an empty vector is undefined.
    std::string lastRequest() const
    {
        const auto bodies = sentRequests();
        return bodies.empty() ? std::string() : bodies.back();
    }
};

TEST_F(RequestFormTest, TheTableHoldsTheCustomerTheLocationAndTheAttributesInTagOrder)
{
    ActivationsSendViewController& form = openForm();
    ui::TableView& table = *form.attributesTableView;
    // Nine rows are five customer fields, the location and three attributes. The loop below
    // indexes the expected list by row, so both must have the same length.
    ASSERT_EQ(table.numberOfRows(0), 9);
    const std::vector<std::pair<std::string, ui::KeyboardType>> expected{
        {"Nombre del establecimiento*", ui::KeyboardType::asciiCapable}, {"Código Norvato*", ui::KeyboardType::numberPad},
        {"Nombre del contacto", ui::KeyboardType::asciiCapable}, {"Email", ui::KeyboardType::emailAddress},
        {"Teléfono", ui::KeyboardType::numberPad}, {"Ubicación*", ui::KeyboardType::defaultType},
        {"Asistentes*", ui::KeyboardType::numberPad}, {"Litros", ui::KeyboardType::decimalPad},
        {"Notas", ui::KeyboardType::asciiCapable}};
    for (int row = 0; row < 9; ++row) {
        SCOPED_TRACE(row);
        ui::TableViewCell* cell = table.cellForRow({0, row});
        ASSERT_NE(cell, nullptr);
        // The location row has a cell class of its own without a text field, so the cast to
        // FormTableViewCell further down would throw for it.
        if (row == ActivationsSendViewController::locationRow) {
            EXPECT_EQ(dynamic_cast<AddressTableViewCell&>(*cell).fieldLabel->text(), expected[row].first);
            continue;
        }
        auto& formCell = dynamic_cast<FormTableViewCell&>(*cell);
        EXPECT_EQ(formCell.fieldLabel->text(), expected[row].first);
        EXPECT_EQ(formCell.fieldLabel->textColor(), colorFromHexString("#ABCDEF"));
        EXPECT_EQ(formCell.fieldContentTextField->keyboardType(), expected[row].second);
        // Tags leave no gap for the location: rows 0 to 4 carry their own number and rows 6 to 8
        // carry 5 to 7. Row 6, for example, has tag 5.
        EXPECT_EQ(formCell.fieldContentTextField->tag(), row < 5 ? row : row - 1);
    }
    // Return in the telephone walks past the location to the first attribute.
    run("type fieldContentTextField@0.4 954\\n");
    // Row 4 has tag 4, and the field with tag 5 sits in row 6, so focus passes over row 5.
    EXPECT_TRUE(dynamic_cast<FormTableViewCell&>(*table.cellForRow({0, 6})).fieldContentTextField->isFirstResponder());
    EXPECT_TRUE(form.sendButton->isEnabled());
}

TEST_F(RequestFormTest, NumbersRefuseLettersAndDecimalsTravelWithAPoint)
{
    ActivationsSendViewController& form = openForm();
    // The letters come from a hardware keyboard: the number pad has none.
    for (const auto& [row, typed] : std::vector<std::pair<int, std::string>>{{1, "12a345"}, {4, "95x4"}, {6, "8o0"}}) {
        auto& cell = dynamic_cast<FormTableViewCell&>(*form.attributesTableView->cellForRow({0, row}));
        // The false result says that some key was refused. The digits around it still go in:
        // 12a345 leaves 12345, 95x4 leaves 954 and 8o0 leaves 80.
        EXPECT_FALSE(ui::userType(*cell.fieldContentTextField, typed, ui::KeySource::hardwareKeyboard));
    }
    run("type fieldContentTextField@0.7 2,5");
    run("type fieldContentTextField@0.8 ¡Sí, 2.5!");
    run("type stewardTextField ?!");
    // Moves what the fields hold into the order and the attributes, so it has to run before either
    // is compared.
    form.collectFormData();
    const ActivationOrder& order = *form.orderToSend;
    EXPECT_EQ(order.customer.norvatoCode, 12345);
    EXPECT_EQ(order.customer.telephone, "954");
    // Rows 6 to 8 fill attributes 521 to 523. The comma of 2,5 becomes a point for sending, while
    // the comma inside the note stays as typed.
    EXPECT_EQ(form.attributesToSend, (AttributeValues{{521, "80"}, {522, "2.5"}, {523, "¡Sí, 2.5!"}}));
    EXPECT_EQ(order.activationInfo.favoriteSteward, "?!");

    run("clear fieldContentTextField@0.1");
    form.collectFormData();
    // A cleared code has to become absent rather than zero or the earlier 12345.
    EXPECT_EQ(form.orderToSend->customer.norvatoCode, std::nullopt);
}

// The decimal field reads a comma: a point typed in its place stops the line there, rather than
// letting the keys after it make another number (2.5 typed as 25), and says so; a second separator
// is told as such.
TEST_F(RequestFormTest, TheDecimalFieldNeverTurnsTheTypedNumberIntoAnother)
{
    ActivationsSendViewController& form = openForm();
    const auto said = [&](const std::string& line) { return console.execute(line).output; };
    auto& field = *dynamic_cast<FormTableViewCell&>(*form.attributesTableView->cellForRow({0, 7})).fieldContentTextField;
    // The 2 goes in and the point is refused, and then the 5 and the Return after it are dropped
    // too. Had the 5 been let through, the field would read 25.
    EXPECT_EQ(said("type fieldContentTextField@0.7 2.5\\n"),
        "«fieldContentTextField@0.7» separa los decimales con coma, no con punto: no se escribió «.» ni lo que seguía («5»)");
    EXPECT_EQ(field.text(), "2");
    // Return too was left: the field is still being edited.
    EXPECT_TRUE(field.isFirstResponder());
    // The field holds 2 at this point. The first comma and the 5 make it 2,5, and the comma and
    // point that follow are both reported as surplus separators.
    EXPECT_EQ(said("type fieldContentTextField@0.7 ,5,."),
        "«fieldContentTextField@0.7» ya tiene separador decimal: no se escribieron «,», «.»");
    // With a comma already in the field, a point gets the message about a second separator, not
    // the one about using a comma.
    EXPECT_EQ(said("type fieldContentTextField@0.7 ."), "«fieldContentTextField@0.7» ya tiene separador decimal: no se escribió «.»");
    form.collectFormData();
    EXPECT_EQ(form.attributesToSend.at(522), "2.5");
}

TEST_F(RequestFormTest, AFormatMismatchIsToldButTheValueStays)
{
    ActivationsSendViewController& form = openForm();
    // One digit fails the pattern, which wants two or three. The check comes when the field loses
    // focus, hence the tap on the steward field.
    run("type fieldContentTextField@0.6 8");
    run("tap stewardTextField");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | El formato para este campo es ^[0-9]{2,3}$ | Aceptar"});
    run("alert Aceptar");
    // No collectFormData() call comes before this: leaving the field has stored the value,
    // although its format was reported.
    EXPECT_EQ(form.attributesToSend.at(521), "8");
    run("clear fieldContentTextField@0.6");
    run("type fieldContentTextField@0.6 80");
    run("tap stewardTextField");
    EXPECT_TRUE(alerts().empty());
}

TEST_F(RequestFormTest, WithoutQuotaTheFormCannotSend)
{
    ActivationInformation spent = concert();
    // Three made out of three allowed leaves no quota, which is enough to disable the button
    // before anything is filled in.
    spent.quota = 3;
    spent.numberMade = 3;
    ActivationsSendViewController& form = openForm(spent);
    EXPECT_FALSE(form.sendButton->isEnabled());
}

TEST_F(RequestFormTest, PartyDaysNeedTheNoticeAndNeverToday)
{
    ActivationsSendViewController& form = openForm();
    ui::CalendarView& calendar = *form.calendarView;
    // Returns what one tap was told and closes the message. Nothing is answered when the day was
    // accepted, because no alert is open then.
    const auto tap = [&](Day day) {
        calendar.userTapDate(startOfDay(day));
        dispatch::runUntilIdle();
        std::vector<std::string> told = alerts();
        if (!told.empty())
            run("alert Aceptar");
        return told;
    };
    const std::vector<std::string> past{"Disponibilidad de fiesta | No es posible seleccionar una fecha anterior a la actual | Aceptar"};
    const std::vector<std::string> early{"Disponibilidad de fiesta | Los días previos para solicitar una fiesta son 3 | Aceptar"};

    EXPECT_EQ(tap(Day{2031, 3, 10}), past);
    EXPECT_EQ(tap(Day{2031, 2, 27}), past);
    // The refused tap on 27 February must not leave the calendar turned to that month.
    EXPECT_EQ(calendar.currentPage(), startOfDay(Day{2031, 3, 1}));
    EXPECT_FALSE(calendar.selectedDate());
    // These three days fall inside the notice period and get its message rather than the one about
    // past dates. The 14th is the first day accepted.
    for (int day : {11, 12, 13})
        EXPECT_EQ(tap(Day{2031, 3, day}), early) << day;
    EXPECT_TRUE(tap(Day{2031, 3, 14}).empty());
    // The date is kept as text, day first with two-digit day and month, and goes into the order in
    // that same form.
    EXPECT_EQ(form.partyDate, "14-03-2031");

    // A refused tap leaves nothing selected; the accepted day is what the request gets.
    EXPECT_EQ(tap(Day{2031, 3, 12}), early);
    EXPECT_FALSE(calendar.selectedDate());
    form.collectFormData();
    // Tapping the 12th cleared the calendar's selection but not the stored day, so the order still
    // gets the 14th.
    EXPECT_EQ(form.orderToSend->activationInfo.dateEvent, "14-03-2031");
    EXPECT_TRUE(tap(Day{2031, 4, 2}).empty());
    EXPECT_EQ(form.yearLabel->text(), "2031");
    form.collectFormData();
    EXPECT_EQ(form.orderToSend->activationInfo.dateEvent, "02-04-2031");
}

TEST_F(RequestFormTest, TheStartMustComeBeforeTheEnd)
{
    ActivationsSendViewController& form = openForm();
    // With no end chosen yet there is nothing to compare the start with, so 15:00 is accepted.
    chooseTime("startTimeButton", "15:00");
    EXPECT_TRUE(alerts().size() == 1);   // the picker only
    // The title buttons open the same choice as the time buttons: 09:30 chosen here shows up in
    // startTimeButton below.
    chooseTime("startTimeTitleButton", "09:30");
    chooseTime("endTimeTitleButton", "12:00");
    alerts();
    // Equal hours count as wrong order: a start of 12:00 against an end of 12:00 is refused.
    chooseTime("startTimeButton", "12:00");
    EXPECT_EQ(alerts().back(), "Atención | La hora de inicio ha de ser anterior a la de finalización. | Aceptar");
    run("alert Aceptar");
    // The refused hour is not stored, and both buttons go on showing the last valid pair.
    EXPECT_EQ(form.startTimeButton->currentTitle(), "09:30");
    EXPECT_EQ(form.endTimeButton->currentTitle(), "12:00");
    run("tap endTimeButton");
    run("alert Cancelar");
    EXPECT_EQ(form.endTimeButton->currentTitle(), "12:00");
}

TEST_F(RequestFormTest, AnEmptyRequestListsEverythingMissingAndSendsNothing)
{
    ActivationsSendViewController& form = openForm();
    run("type fieldContentTextField@0.2 Ana");
    run("tap sendButton");
    // All missing fields are gathered into one alert, one per line, in a fixed order: date, hours,
    // name, location, then required attributes.
    EXPECT_EQ(alerts(), std::vector<std::string>{
        "Atención | No hay seleccionada ninguna fecha.\nNo hay seleccionada ninguna hora de inicio.\n"
        "No hay seleccionada ninguna hora de finalización.\nNo has introducido el nombre del establecimiento.\n"
        "No has introducido ninguna ubicación.\nEl campo Asistentes es obligatorio. | Aceptar"});
    run("alert Aceptar");
    EXPECT_TRUE(sentRequests().empty());
    // What was typed is collected all the same.
    EXPECT_EQ(form.orderToSend->customer.contact, "Ana");
}

TEST_F(RequestFormTest, WhileQuotaRemainsASecondBarCanBeRelatedToTheFirst)
{
    // The question about a second bar needs three things here: an activation that allows
    // relations, an order number in the reply, and quota left, which is 1 made of 2.
    replyToRequests(R"({"url":"http://127.0.0.1:9/pedidos/1001","order_id":1001,"quota":2,"number_made":1})");
    ActivationsSendViewController& form = filledForm();
    run("type stewardTextField Lucía");
    run("tap sendButton");
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Pedido realizado con éxito | ¿Desea asociar una activación a la activación realizada? | No, Sí"});
    const std::string first = lastRequest();
    // The first request has nothing to relate to, so the key must be missing from the body
    // altogether; member() reports that as <absent>.
    EXPECT_EQ(member(first, {"activation", "activation_relation_id"}), "<absent>");
    EXPECT_EQ(member(first, {"activation", "activation_id"}), "511");
    EXPECT_EQ(member(first, {"activation", "favorite_steward"}), R"("Lucía")");
    EXPECT_EQ(member(first, {"activation", "items"}), R"([{"id":531},{"id":532},{"id":533}])");
    // Made over allowed, as given by the reply: number_made 1 and quota 2.
    EXPECT_EQ(quotaText(*form.selectedActivation), "1/2");

    // Accepting empties the form for the next bar but keeps the day and locks it, since both
    // requests belong to the same date.
    run("alert Sí");
    EXPECT_EQ(form.startTimeButton->currentTitle(), "-");
    EXPECT_EQ(form.stewardTextField->text(), "");
    EXPECT_EQ(form.orderToSend->customer.name, "");
    // The required attribute 521 keeps an entry with an empty value, while the optional ones have
    // none. That entry lets the second request pass validation without typing the attendance
    // again.
    EXPECT_EQ(form.attributesToSend, (AttributeValues{{521, ""}}));
    EXPECT_TRUE(form.isDateblocked);
    EXPECT_FALSE(form.calendarView->isUserInteractionEnabled());
    EXPECT_EQ(form.calendarView->selectedDate(), startOfDay(Day{2031, 3, 20}));

    // The empty entry of a required attribute still counts.
    replyToRequests(R"({"url":"http://127.0.0.1:9/pedidos/1002","order_id":1002,"quota":2,"number_made":2})");
    // Hours, name and address were cleared and have to be given anew; the day is left alone
    // because the calendar no longer takes taps.
    chooseTime("startTimeButton", "17:00");
    chooseTime("endTimeButton", "19:00");
    run("type fieldContentTextField@0.0 Bar El Puerto");
    form.orderToSend->customer.fullAddress = "Calle Real, 2";
    alerts();
    run("tap sendButton");
    dispatch::runUntilIdle();
    const std::string second = lastRequest();
    // The number comes from order_id in the first reply, which ties the second request to the
    // first order.
    EXPECT_EQ(member(second, {"activation", "activation_relation_id"}), "1001");
    EXPECT_EQ(member(second, {"activation", "date_event"}), R"("20-03-2031")");
    EXPECT_EQ(member(second, {"activation", "attributes"}), R"([{"id":521,"value":""}])");
    // Sent as an empty string, which shows that the first request's steward was not carried over.
    EXPECT_EQ(member(second, {"activation", "favorite_steward"}), R"("")");
    EXPECT_EQ(member(second, {"customer"}), R"({"contact":"","email":"","full_address":"Calle Real, 2","name":"Bar El Puerto","placeLocality":"","placePostalCode":"","telephone":""})");
    // With 2 of 2 made, the question is not asked again, although the activation allows relations
    // and the reply has a number.
    EXPECT_EQ(alerts(), std::vector<std::string>{
        "Éxito | Pedido realizado correctamente. \n\nYa no dispones de cupo para realizar más activaciones de este tipo | Aceptar"});
    run("alert Aceptar");

    // From now on the button shows the order.
    EXPECT_EQ(form.sendButton->currentImage()->assetName(), "previsualizar_off");
    EXPECT_EQ(form.sendButton->image(ui::ControlState::highlighted)->assetName(), "previsualizar_on");
    EXPECT_EQ(form.sendButton->image(ui::ControlState::selected)->assetName(), "previsualizar_on");
    // The same button now opens the address from the latest reply instead of sending, so the
    // number of requests stays at two.
    run("tap sendButton");
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"http://127.0.0.1:9/pedidos/1002"});
    EXPECT_EQ(sentRequests().size(), 2u);

    // The figures go back with the activation.
    run("tap backButton");
    auto* elements = dynamic_cast<ActivationElementsSelectionViewController*>(topScreen());
    ASSERT_NE(elements, nullptr);
    // The elements screen has to receive the updated figures and the lock. Otherwise going forward
    // again would start from 0/2 with a free calendar.
    EXPECT_EQ(quotaText(*elements->selectedActivation), "2/2");
    EXPECT_TRUE(elements->isDateBlocked);
}

TEST_F(RequestFormTest, RepliesWithoutQuestionEndInSuccessAndThePreview)
{
    // One row for each kind of successful reply: whether relations are allowed, the body, the
    // answer to give, the alerts expected in order, and whether the form ends with an address to
    // open.
    struct Case {
        bool relations;
        const char* reply;
        const char* answer;   // to the question, when asked
        std::vector<std::string> told;
        bool preview;
    };
    // The alert texts are compared exactly. The plain success message ends in a blank, and the one
    // shown after answering No does not.
    const Case cases[] = {
        {false, R"({"url":"https://example.test/p.pdf","order_id":7,"quota":2,"number_made":1})", nullptr,
            {"Éxito | Pedido realizado correctamente.  | Aceptar"}, true},
        {true, R"({"url":"https://example.test/p.pdf","order_id":7,"quota":2,"number_made":1})", "No",
            {"Pedido realizado con éxito | ¿Desea asociar una activación a la activación realizada? | No, Sí",
                "Éxito | Pedido realizado correctamente. | Aceptar"}, true},
        // Without a count the request counts one more: 1 + 1 of 2, no quota left.
        {true, R"({"url":"https://example.test/p.pdf","order_id":7})", nullptr,
            {"Éxito | Pedido realizado correctamente. \n\nYa no dispones de cupo para realizar más activaciones de este tipo | Aceptar"}, true},
        // Without a number there is nothing to relate a second request to.
        {true, R"({"url":"https://example.test/p.pdf","quota":3,"number_made":1})", nullptr,
            {"Éxito | Pedido realizado correctamente.  | Aceptar"}, true},
        {false, R"({"order_id":7,"quota":2,"number_made":1})", nullptr,
            {"Éxito | Pedido realizado correctamente.  | Aceptar",
                "Error | No hay url para ver el pedido realizado. Contacte con soporte. | Aceptar"}, false},
        // Only a web address is opened from the form.
        {false, R"({"url":"file:///etc/passwd","order_id":7,"quota":2,"number_made":1})", nullptr,
            {"Éxito | Pedido realizado correctamente.  | Aceptar",
                "Error | No hay url para ver el pedido realizado. Contacte con soporte. | Aceptar"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ActivationInformation chosen = concert();
        chosen.canBeRelatedWithAnotherActivations = c.relations;
        // The reply without a count needs one request already made, so that counting one more
        // reaches the quota: 1 + 1 = 2 of 2.
        if (c.relations && std::string(c.reply).find("number_made") == std::string::npos)
            chosen.numberMade = 1;
        replyToRequests(c.reply);
        ActivationsSendViewController& form = filledForm(chosen);
        // A request of its own: one that holds what a placed request held asks first.
        form.commentaryTextView->setText("Solicitud " + std::to_string(&c - cases));
        // The text set just before uses the row's index, worked out from its address in the array.
        // The loop must therefore take each case by reference; a copy would give a meaningless
        // index.
        run("tap sendButton");
        dispatch::runUntilIdle();
        if (c.answer)
            run(std::string("alert ") + c.answer);
        run("alert Aceptar");
        // Without a usable address a second message follows the success, and it has to be closed
        // as well.
        if (!c.preview)
            run("alert Aceptar");
        EXPECT_EQ(alerts(), c.told);
        EXPECT_EQ(form.previsualitationURL.has_value(), c.preview);
        // Once there is an address to open, the button's title gives way to an image, so an empty
        // title goes with the preview state.
        EXPECT_EQ(form.sendButton->currentTitle(), c.preview ? "" : "Enviar");
        EXPECT_TRUE(form.veilView->isHidden());
    }
}

TEST_F(RequestFormTest, AFormatToldOnTheWayToSendingIsReadBeforeTheAnswer)
{
    ActivationInformation chosen = concert();
    // Without relations the success comes directly, with no question in between that would blur
    // the order of the two messages.
    chosen.canBeRelatedWithAnotherActivations = false;
    replyToRequests(R"({"url":"https://example.test/p.pdf","order_id":7,"quota":2,"number_made":1})");
    ActivationsSendViewController& form = filledForm(chosen);
    run("clear fieldContentTextField@0.6");
    run("type fieldContentTextField@0.6 8");
    // The field is left by the send itself.
    run("tap sendButton");
    dispatch::runUntilIdle();
    // By now the reply has been processed, yet only the format message is up. The success waits
    // until that one is closed.
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | El formato para este campo es ^[0-9]{2,3}$ | Aceptar"});
    run("alert Aceptar");
    dispatch::runUntilIdle();
    // The success is not lost under the format's message: the request is not sent twice.
    EXPECT_EQ(alerts(), std::vector<std::string>{"Éxito | Pedido realizado correctamente.  | Aceptar"});
    run("alert Aceptar");
    EXPECT_TRUE(form.previsualitationURL.has_value());
    EXPECT_EQ(sentRequests().size(), 1u);
}

// A status-200 reply that carries "errors" is refused like any other: no success, nothing counted.
TEST_F(RequestFormTest, AFailedOrRefusedSendKeepsTheFormAndTheQuota)
{
    // The second reply carries everything a success would, address, number and figures, next to
    // errors. None of it may be taken over.
    const std::pair<int, const char*> replies[] = {
        {400, R"({"msg":"El local no admite activaciones"})"},
        {200, R"({"errors":{"activation_id":["El local no admite activaciones"]},"url":"https://example.test/p.pdf","order_id":7,"quota":2,"number_made":1})"},
    };
    for (const auto& [status, reply] : replies) {
        SCOPED_TRACE(reply);
        replyToRequests(reply, status);
        // The second pass sends the same fields as the first without being asked for confirmation,
        // so a refused request is not treated as one that may have been made.
        ActivationsSendViewController& form = filledForm();
        run("tap sendButton");
        dispatch::runUntilIdle();
        EXPECT_EQ(alerts(), std::vector<std::string>{"El pedido no se puede realizar | El local no admite activaciones | Aceptar"});
        run("alert Aceptar");
        EXPECT_TRUE(form.veilView->isHidden());
        EXPECT_EQ(form.orderToSend->customer.name, "Bar La Plaza");
        // The second reply said 1 of 2, so 0/2 shows that its figures were ignored.
        EXPECT_EQ(quotaText(*form.selectedActivation), "0/2");
        EXPECT_FALSE(form.previsualitationURL);
        EXPECT_EQ(form.sendButton->currentTitle(), "Enviar");
    }
}


// A request whose reply cannot be read may have been made, and spent quota: the form asks before it
// goes again, also once the request has been back to the elements and forward, and sends nothing
// when cancelled, nor once its bar was cleared and given again, its name corrected or its code
// given. Made for a bar of another code, it is another request.
TEST_F(RequestFormTest, AnUnansweredSendAsksBeforeTheRequestGoesAgain)
{
    // The status is 200 but the body is a web page, so the form cannot tell whether the order was
    // placed.
    server.reply("POST", "/activationOrderURL", 200, "<html>Mantenimiento</html>", "text/html");
    ActivationInformation chosen = concert();
    chosen.canBeRelatedWithAnotherActivations = false;
    filledForm(chosen);
    run("tap sendButton");
    dispatch::runUntilIdle();
    run("alert Aceptar");
    alerts();
    ASSERT_EQ(sentRequests().size(), 1u);

    // From here the server would answer properly, so an unchanged request count can come only from
    // cancelling the question.
    replyToRequests(R"({"url":"https://example.test/p.pdf","order_id":7,"quota":2,"number_made":1})");
    run("tap sendButton");
    std::vector<std::string> shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().starts_with("Envío sin respuesta | ")) << shown.front();
    run("alert Cancelar");
    dispatch::runUntilIdle();
    EXPECT_EQ(sentRequests().size(), 1u);

    // Back to the elements and forward: the form comes back with the same request.
    run("tap backButton");
    run("tap nextButton");
    dispatch::runUntilIdle();
    // Going forward may build another screen, so the form is looked up again rather than kept from
    // before.
    auto* form = dynamic_cast<ActivationsSendViewController*>(topScreen());
    ASSERT_NE(form, nullptr);
    // This form was reached by navigation and not through openForm(), so the test's date is handed
    // to it here.
    form->currentDate = [this] { return today; };
    alerts();
    run("tap sendButton");
    shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().starts_with("Envío sin respuesta | ")) << shown.front();
    run("alert Cancelar");

    // Its bar cleared (another field edited meanwhile) and typed again: the same request.
    run("clear fieldContentTextField@0.0");
    run("tap fieldContentTextField@0.2");
    run("type fieldContentTextField@0.0 Bar La Plaza");
    run("tap sendButton");
    shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().starts_with("Envío sin respuesta | ")) << shown.front();
    run("alert Cancelar");

    // Its name corrected, or its code given, it is still the bar the request went for.
    run("clear fieldContentTextField@0.0");
    run("type fieldContentTextField@0.0 Bar La Plazuela");
    // The first request had no code, so adding one does not make it a different bar. The next step
    // differs because it replaces a code already given.
    run("type fieldContentTextField@0.1 100400");
    run("tap sendButton");
    shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().starts_with("Envío sin respuesta | ")) << shown.front();
    run("alert Cancelar");

    // For a bar of another code it is another request, which asks nothing.
    run("clear fieldContentTextField@0.1");
    run("type fieldContentTextField@0.1 100200");
    run("tap sendButton");
    dispatch::runUntilIdle();
    run("alert Aceptar");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Éxito | Pedido realizado correctamente.  | Aceptar"});
    // The first send and this last one make two; the four cancelled questions in between sent
    // nothing.
    EXPECT_EQ(sentRequests().size(), 2u);
}

}
