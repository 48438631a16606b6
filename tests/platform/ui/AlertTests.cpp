/*
 * Tests alerts, action sheets and the time picker by tapping and typing as a user would, on a
 * screen shown in a test window. A helper presents an alert, userTap picks a button by its title,
 * and the callback given to the helper reports the choice. userTap and userType return nothing
 * when the input is accepted and a reason when it is not, so EXPECT_FALSE means success here.
 * Alerts opened over another one wait their turn, and the dispatch queue must run between answers
 * for the next to appear.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/PickerView.h"

namespace {

class AlertTest : public uitest::KitTest {
protected:
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window;
    void SetUp() override
    {
        uitest::KitTest::SetUp();
        window = show(screen);
    }
    // Null when the top controller is not an alert; the last test uses this to see that no alert
    // is left.
    ui::AlertController* topAlert() { return dynamic_cast<ui::AlertController*>(window->topViewController()); }
};

TEST_F(AlertTest, PresenterNumbersButtonsCancelDestructiveOthersAndAnswersByTitle)
{
    struct Case {
        std::string tapped;
        int index;
    };
    for (auto [tapped, expectedIndex] : {Case{"No", 0}, Case{"Sí", 1}, Case{"Tal vez", 2}, Case{"Luego", 3}}) {
        // Neither start value can be an expected result, so a callback that never ran is noticed.
        // The second is -2 because -1 is the index an alert without a destructive button reports.
        int index = -1;
        int destructive = -2;
        auto alert = ui::AlertPresenter::show(*screen, "Atención", "¿Borrar?", "No", "Sí", {"Tal vez", "Luego"},
            [&](ui::AlertController& shown, const ui::AlertAction&, int tappedIndex) {
                index = tappedIndex;
                destructive = shown.destructiveButtonIndex();
            });
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(topAlert(), alert.get());
        EXPECT_FALSE(alert->userTap(tapped));
        EXPECT_EQ(index, expectedIndex);
        EXPECT_EQ(destructive, 1);
        // The tap both answers and closes the alert, without running the queue, so the next pass
        // can present again.
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
    // The buttons are listed in index order: cancel 0, destructive 1, then the others from 2.
    EXPECT_EQ(ui::AlertController::history().front(), "Atención | ¿Borrar? | No, Sí, Tal vez, Luego");
}

TEST_F(AlertTest, UnknownButtonsAndSecondAnswersAreRefused)
{
    auto alert = ui::AlertPresenter::show(*screen, "Error", "No hay conexión a internet.", "Aceptar", std::nullopt, {});
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->destructiveButtonIndex(), -1);
    auto why = alert->userTap("Cancelar");
    ASSERT_TRUE(why);
    // The reason names the buttons that could have been tapped.
    EXPECT_NE(why->find("«Aceptar»"), std::string::npos);
    EXPECT_FALSE(alert->userTap("Aceptar"));
    // The alert was answered by the tap before, so the same title is now refused.
    EXPECT_TRUE(alert->userTap("Aceptar"));
}

TEST_F(AlertTest, TextInputAlertHandsTheTypedTextThroughTheFieldDelegate)
{
    struct NoDigits : ui::TextFieldDelegate {
        // Refuses a change when the inserted text contains a digit; an empty insertion passes.
        text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField&, text::Range, const std::string& s) override
        {
            return s.find_first_of("0123456789") == std::string::npos;
        }
    } filter;
    std::string saved;
    auto alert = std::make_shared<ui::AlertController>("Guardar como", "Nombre:");
    // The field gets the bare address of the filter, which is declared before the alert and so
    // outlives the local pointers to alert and field.
    auto field = alert->addTextField([&](ui::TextField& f) { f.setDelegate(&filter); });
    // The weak pointer keeps the action from owning the field. The lock succeeds because the test
    // still holds the field when the button is tapped.
    alert->addAction({"Guardar", ui::AlertActionStyle::defaultStyle,
        [&, weak = std::weak_ptr<ui::TextField>(field)](const ui::AlertAction&) { saved = weak.lock()->text(); }});
    alert->addAction({"Cancelar", ui::AlertActionStyle::cancel, {}});
    ASSERT_TRUE(screen->present(alert, true));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(alert->userType("Bar 12 Pepe"));
    EXPECT_FALSE(alert->userTap("Guardar"));
    // The filter judges the typing piece by piece: "1" and "2" are dropped and the spaces on both
    // sides stay, which leaves two in a row.
    EXPECT_EQ(saved, "Bar  Pepe");
}

TEST_F(AlertTest, ActionSheetReportsTheChosenEntryOrNothing)
{
    std::vector<std::optional<int>> chosen;
    auto sheet = ui::ActionSheet::show(*screen, "Seleccione la opción más aproximada", {"Calle 1", "Calle 2"}, "Cancelar",
        [&](std::optional<int> entry) { chosen.push_back(entry); });
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->style(), ui::AlertStyle::actionSheet);
    EXPECT_FALSE(sheet->userTap("Calle 2"));
    sheet = ui::ActionSheet::show(*screen, std::nullopt, {"Calle 1"}, "Cancelar", [&](std::optional<int> entry) {
        chosen.push_back(entry);
    });
    EXPECT_FALSE(sheet->userTap("Cancelar"));
    // Entries are counted from 0, so "Calle 2" is 1. Cancel reports an empty optional instead of
    // an index.
    EXPECT_EQ(chosen, (std::vector<std::optional<int>>{1, std::nullopt}));
}

TEST_F(AlertTest, TimePickerConfirmsTheTypedTimeAndCancelsToNothing)
{
    auto start = ui::calendar::settingTime(ui::calendar::startOfDay(ui::calendar::Day{2024, 5, 10}), 9, 0);
    std::vector<std::optional<ui::Date>> answers;
    ui::TimePickerOptions options;
    options.title = "Hora de inicio";
    options.start = start;
    auto picker = ui::TimePicker::show(*screen, options, [&](std::optional<ui::Date> d) { answers.push_back(d); });
    ASSERT_NE(picker, nullptr);
    // Hour 25 is refused and the picker stays open, so a valid time can be typed after it.
    EXPECT_TRUE(picker->userType("25:00"));
    EXPECT_FALSE(picker->userType("18:30"));
    EXPECT_FALSE(picker->userTap("Aceptar"));
    picker = ui::TimePicker::show(*screen, options, [&](std::optional<ui::Date> d) { answers.push_back(d); });
    EXPECT_FALSE(picker->userTap("Cancelar"));
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0]);
    // The typed time replaces the 09:00 of the start, while its day, 10 May 2024, is kept.
    EXPECT_EQ(ui::calendar::formatDay(*answers[0]) + " " + ui::calendar::formatTime(*answers[0]), "10-05-2024 18:30");
    EXPECT_FALSE(answers[1]);
}

}

namespace {

// An alert that opens while another is open waits for that one's answer, in the order they opened;
// a question an answer asks comes first; one its screen took back before its turn never shows.
TEST_F(AlertTest, AnAlertOpenedOverAnotherIsShownOnceThatOneIsAnswered)
{
    // The callback opens its question while the second and third alerts are already waiting, so
    // the question has to go ahead of them.
    auto first = ui::AlertPresenter::show(*screen, "Primera", "Error de conexión", "Aceptar", std::nullopt, {},
        [&](ui::AlertController&, const ui::AlertAction&, int) {
            ui::AlertPresenter::show(*screen, "Pregunta", "¿Reintentar?", "No", std::nullopt, {});
        });
    auto second = ui::AlertPresenter::show(*screen, "Segunda", "Pedido guardado", "Aceptar", std::nullopt, {});
    auto withdrawn = ui::AlertPresenter::show(*screen, "Retirada", "Enviando…", "Aceptar", std::nullopt, {});
    auto third = ui::AlertPresenter::show(*screen, "Tercera", "Sin conexión", "Aceptar", std::nullopt, {});
    ASSERT_TRUE(first && second && withdrawn && third);
    EXPECT_EQ(topAlert(), first.get());
    // This alert is still waiting, so dismissing it takes it out of the line and leaves the first
    // one on top.
    withdrawn->dismiss(false);

    std::vector<std::string> shown;
    // The answers follow the expected order of appearance: "No" belongs to the question, which has
    // no other button.
    for (const char* answer : {"Aceptar", "No", "Aceptar", "Aceptar"}) {
        ASSERT_NE(topAlert(), nullptr) << answer;
        shown.push_back(*topAlert()->alertTitle());
        EXPECT_FALSE(topAlert()->userTap(answer));
        // Lets the next alert in line come up before topAlert is read again.
        ASSERT_TRUE(dispatch::runUntilIdle());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Primera", "Pregunta", "Segunda", "Tercera"}));
    EXPECT_EQ(topAlert(), nullptr);
    // Five alerts were opened, but the withdrawn one was never shown and leaves no entry.
    EXPECT_EQ(ui::AlertController::history().size(), 4u);
}

}
