#include "platform/ui/UiTestSupport.h"
#include "platform/ui/CalendarView.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/Console.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/TerminalText.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

using uitest::Log;

class CartCell : public ui::TableViewCell {
public:
    ui::Outlet<ui::Button> deleteButton;
    CartCell() { deleteButton = contentView().add<ui::Button>("deleteButton"); }
};

// A screen with one of each thing the console drives.
class Form : public ui::ViewController,
             public ui::TableViewDataSource,
             public ui::PickerViewDataSource,
             public ui::PickerViewDelegate,
             public ui::ImagePickerControllerDelegate {
public:
    Log log;
    std::vector<std::string> cart{"Camiseta", "Delantal"};
    ui::Outlet<ui::TextField> nameField;
    ui::Outlet<ui::TextField> sizeField;
    ui::Outlet<ui::Button> sendButton;
    ui::Outlet<ui::Button> hiddenButton;
    ui::Outlet<ui::View> veilView;
    ui::Outlet<ui::TableView> cartTable;
    ui::Outlet<ui::CalendarView> calendarView;
    std::shared_ptr<ui::PickerView> sizePicker = std::make_shared<ui::PickerView>();
    std::optional<ui::Image> logo;

    void loadView() override
    {
        ui::ViewController::loadView();
        nameField = view().add<ui::TextField>("nameField");
        sizeField = view().add<ui::TextField>("sizeField");
        sendButton = view().add<ui::Button>("sendButton");
        veilView = view().add<ui::View>("veilView");
        hiddenButton = veilView->add<ui::Button>("hiddenButton");
        cartTable = view().add<ui::TableView>("cartTable");
        calendarView = view().add<ui::CalendarView>("calendarView");
    }
    void viewDidLoad() override
    {
        sendButton->setTitle("Enviar");
        sendButton->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) {
            ui::AlertPresenter::show(*this, "Enviar", "¿Enviar el pedido?", "Cancelar", std::nullopt, {"Enviar"},
                [this](ui::AlertController&, const ui::AlertAction& action, int) { log.push_back("alert " + action.title); });
        });
        veilView->setHidden(true);
        sizePicker->setIdentifier("sizePicker");
        sizePicker->setDataSource(this);
        sizePicker->setDelegate(this);
        sizeField->setInputView(sizePicker);
        cartTable->registerCell<CartCell>("CartCell");
        cartTable->setDataSource(this);
        calendarView->setCurrentPage(ui::calendar::startOfDay({2024, 5, 1}), false);
    }
    int numberOfRows(ui::TableView&, int) override { return static_cast<int>(cart.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override
    {
        auto cell = table.dequeue<CartCell>("CartCell", path);
        cell->textLabel().setText(cart[static_cast<std::size_t>(path.row)]);
        cell->deleteButton->setTitle("Quitar");
        cell->deleteButton->removeAllTargets();
        cell->deleteButton->addTarget(ui::ControlEvent::touchUpInside, [this, path](ui::Control&) {
            log.push_back("remove " + std::to_string(path.row));
        });
        return cell;
    }
    int numberOfComponents(ui::PickerView&) override { return 1; }
    int numberOfRows(ui::PickerView&, int) override { return 3; }
    std::optional<std::string> pickerTitleForRow(ui::PickerView&, int row, int) override
    {
        return std::vector<std::string>{"S", "M", "L"}[static_cast<std::size_t>(row)];
    }
    void pickerDidSelectRow(ui::PickerView& picker, int row, int component) override
    {
        sizeField->setText(picker.rowTitle(row, component));
    }
    void imagePickerDidFinishPicking(ui::ImagePickerController& picker, const ui::ImagePickerResult& result) override
    {
        logo = result.originalImage;
        picker.dismiss(true);
    }
};

class ConsoleTest : public uitest::KitTest {
protected:
    std::shared_ptr<Form> form = std::make_shared<Form>();
    std::shared_ptr<ui::Window> window;
    ui::ConsoleDriver driver;
    void SetUp() override
    {
        uitest::KitTest::SetUp();
        window = show(form);
    }
    std::string run(const std::string& line)
    {
        auto result = driver.execute(line);
        EXPECT_TRUE(result.ok) << line << ": " << result.output;
        return result.output;
    }
    std::string refuse(const std::string& line)
    {
        auto result = driver.execute(line);
        EXPECT_FALSE(result.ok) << line;
        return result.output;
    }
};

TEST_F(ConsoleTest, ShowPrintsTheVisibleIdentifiedViewsRowsAndAlert)
{
    run("type nameField Bar Pepe");
    run("tap sendButton");
    // The open alert comes first: it is what stands in front, and what must be answered.
    EXPECT_EQ(run("show"), "Alerta «Enviar»\n"
                           "  mensaje «¿Enviar el pedido?»\n"
                           "  botón 0 «Cancelar» [cancelar]\n"
                           "  botón 1 «Enviar»\n"
                           "Pantalla (anonymous namespace)::Form\n"
                           "  TextField nameField «Bar Pepe» [editando]\n"
                           "  TextField sizeField\n"
                           "  Button sendButton «Enviar»\n"
                           "  Table cartTable\n"
                           "    sección 0\n"
                           "      0.0 «Camiseta»\n"
                           "        Button deleteButton «Quitar»\n"
                           "      0.1 «Delantal»\n"
                           "        Button deleteButton «Quitar»\n"
                           "  Calendar calendarView «mayo 2024»\n");
}

TEST_F(ConsoleTest, CommandsThatCannotBeCarriedOutSayWhy)
{
    struct Case {
        std::string line;
        std::string reason;
    };
    form->sendButton->setEnabled(false);
    form->nameField->setKeyboardType(ui::KeyboardType::numberPad);
    for (auto& [line, reason] : std::vector<Case>{{"tap nothing", "no hay ninguna vista «nothing»"},
             {"type nameField 12a", "el teclado numérico de «nameField» no tiene la tecla «a»"},
             {"tap hiddenButton", "«hiddenButton» está oculto"}, {"tap sendButton", "«sendButton» está desactivado"},
             {"toggle nameField", "no es un interruptor"}, {"alert Aceptar", "no hay ninguna alerta abierta"},
             {"select cartTable 0 9", "no tiene la fila 0.9"}, {"back", "no hay botón para volver"},
             {"date nameField 20-05-2024", "no es un calendario"}, {"image /tmp/x.png", "no hay ningún selector"},
             {"tap deleteButton@0", "no es ID@SECCIÓN.FILA"}, {"frobnicate x", "orden desconocida «frobnicate»"}}) {
        auto why = refuse(line);
        EXPECT_NE(why.find(reason), std::string::npos) << line << " → " << why;
    }
}

// A command that is none names the nearest ones: those it starts, those a letter or two away.
TEST_F(ConsoleTest, AnUnknownCommandNamesTheNearestOnes)
{
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"tpa x", "orden desconocida «tpa»; ¿quería decir tap? (help las muestra todas)"},
        {"sho", "orden desconocida «sho»; ¿quería decir show? (help las muestra todas)"},
        {"expct x", "orden desconocida «expct»; ¿quería decir expect? (help las muestra todas)"},
        {"expect-fil x", "orden desconocida «expect-fil»; ¿quería decir expect-file? (help las muestra todas)"},
        {"onlin", "orden desconocida «onlin»; ¿quería decir online? (help las muestra todas)"},
        {"frobnicate x", "orden desconocida «frobnicate» (help las muestra todas)"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(refuse(test.line), test.said) << test.line;
    EXPECT_EQ(refuse("help tpa"), "orden desconocida «tpa»; ¿quería decir tap? (help las muestra todas)");
}

// So does a view's ID that is none on the screen: the screen's nearest, a row's included.
TEST_F(ConsoleTest, AMistypedViewNamesTheNearestOnTheScreen)
{
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"tap sendButon", "no hay ninguna vista «sendButon» en Form; ¿quería decir sendButton?"},
        {"tap sned", "no hay ninguna vista «sned» en Form"},
        {"type sizeFeild 1", "no hay ninguna vista «sizeFeild» en Form; ¿quería decir sizeField?"},
        {"tap nameFeld", "no hay ninguna vista «nameFeld» en Form; ¿quería decir nameField?"},
        {"show cart", "no hay ninguna vista «cart» en Form; ¿quería decir cartTable?"},
        {"tap deleteButon@0.0", "ninguna fila 0.0 tiene «deleteButon»; ¿quería decir deleteButton@0.0?"},
        {"tap deleteButton@0.2", "ninguna fila 0.2 tiene «deleteButton»; ¿quería decir deleteButton@0.0 o deleteButton@0.1?"},
        {"tap frobnicate", "no hay ninguna vista «frobnicate» en Form"},
    };
    for (const auto& test : cases) {
        std::string said = test.said;
        if (const std::size_t screen = said.find(" en Form"); screen != std::string::npos)
            said.replace(screen + 4, 4, form->className());
        EXPECT_EQ(refuse(test.line), said) << test.line;
    }
}

// help with a command describes that one; help is laid out for the terminal's width, no word broken.
TEST_F(ConsoleTest, HelpDescribesOneCommandAndFitsTheTerminal)
{
    EXPECT_EQ(run("help tap"), "uso: tap ID — toca la vista: un botón, una celda, un interruptor o un campo de texto\n");
    EXPECT_EQ(run("help ?"), run("help help"));
    const std::string wide = ui::ConsoleDriver::help(100);
    for (const std::size_t width : {40u, 60u, 80u, 100u}) {
        const std::string help = ui::ConsoleDriver::help(width);
        std::istringstream lines(help);
        std::string words;
        for (std::string line; std::getline(lines, line);) {
            // Only a word longer than its room passes the edge, alone on its line.
            const bool oneWord = line.find(' ', line.find_first_not_of(' ')) == std::string::npos;
            EXPECT_TRUE(foundation::terminalColumns(line) <= width || oneWord) << width << ": " << line;
            words += " " + line;
        }
        // The same words as at 100 columns, in the same order: only the breaks moved.
        std::istringstream these(words);
        std::istringstream those(wide);
        std::vector<std::string> laid;
        std::vector<std::string> reference;
        for (std::string word; these >> word;)
            laid.push_back(word);
        for (std::string word; those >> word;)
            reference.push_back(word);
        EXPECT_EQ(laid, reference) << width;
    }
    // Beside the editing keys, those that end or stop the application.
    for (const char* key : {"Ctrl-D", "Ctrl-C", "Ctrl-\\", "Ctrl-Z", "fg"})
        EXPECT_NE(wide.find(key), std::string::npos) << key;
}

// Tab offers the commands for the first word, then the IDs a command takes for the views on the
// screen, those inside a row with the row's place; hidden views are not offered.
TEST_F(ConsoleTest, TabOffersCommandsAndTheIdsOnTheScreen)
{
    const auto offered = [&](const std::string& line) { return driver.completions(line); };
    const auto has = [](const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    for (const std::string line : {"", "ta", "help ", "help s"}) {
        EXPECT_TRUE(has(offered(line), "tap")) << line;
        EXPECT_TRUE(has(offered(line), "expect-file")) << line;
    }
    for (const std::string line : {"tap ", "show na", "select cart"}) {
        const auto ids = offered(line);
        for (const char* id : {"nameField", "sendButton", "cartTable", "deleteButton@0.0", "deleteButton@0.1", "calendarView"})
            EXPECT_TRUE(has(ids, id)) << line << " " << id;
        EXPECT_FALSE(has(ids, "hiddenButton")) << line;
        EXPECT_FALSE(has(ids, "deleteButton")) << line;
    }
    EXPECT_TRUE(offered("wait ").empty());
    EXPECT_TRUE(offered("tap nameField ").empty());
}

class Pages : public ui::CarouselDataSource {
public:
    int numberOfItems(ui::Carousel&) override { return 3; }
    std::shared_ptr<ui::View> viewForItem(ui::Carousel&, int, std::shared_ptr<ui::View>) override
    {
        return std::make_shared<ui::View>();
    }
};

// A finger cannot reach what a veil covers, whichever way the console touches it; the refusal
// names the veil and what it says.
TEST_F(ConsoleTest, EveryWayOfTouchingRefusesWhatAVeilCovers)
{
    auto paper = form->view().add<ui::Switch>("paperSwitch");
    Pages pages;
    auto styles = form->view().add<ui::Carousel>("styleCarousel");
    styles->setDataSource(&pages);
    styles->reloadData();
    auto cover = form->view().add<ui::View>("coverView");
    cover->setFrame(form->view().bounds());
    cover->add<ui::Label>("coverLabel")->setText("Enviando pedido");
    const std::string refusal = "está cubierto por «coverView», que dice «Enviando pedido»";
    for (const char* line : {"tap sendButton", "type nameField Bar", "clear nameField", "tap nameField", "toggle paperSwitch",
             "select cartTable 0 0", "tap deleteButton@0.1", "swipe cartTable 0 0 Eliminar", "move cartTable 0 0 0 1",
             "carousel styleCarousel 1", "select styleCarousel 0 2", "drag sendButton 0 10", "date calendarView 20-05-2024"}) {
        const std::string why = refuse(line);
        EXPECT_NE(why.find(refusal), std::string::npos) << line << " → " << why;
    }
    EXPECT_EQ(form->log, Log{});
    EXPECT_FALSE(paper->isOn());
    EXPECT_EQ(styles->currentItemIndex(), 0);
    EXPECT_FALSE(form->calendarView->selectedDate());

    // Gone the veil, the touches arrive; every view without interaction says so alike.
    cover->setHidden(true);
    run("toggle paperSwitch");
    run("carousel styleCarousel 1");
    EXPECT_TRUE(paper->isOn());
    styles->setUserInteractionEnabled(false);
    EXPECT_NE(refuse("carousel styleCarousel 2").find("«styleCarousel» no admite toques (oculto, transparente o sin interacción)"),
        std::string::npos);
}

TEST_F(ConsoleTest, BackTakesTheScreensOwnWayOutOrNamesItsButtons)
{
    EXPECT_NE(refuse("back").find("no hay botón para volver en (anonymous namespace)::Form; sus botones: «sendButton»"),
        std::string::npos);

    auto close = form->view().add<ui::Button>("closeButton");
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { form->log.push_back("close"); });
    auto help = form->view().add<ui::View>("helpView");
    help->setFrame(form->view().bounds());
    auto closeHelp = help->add<ui::Button>("closeHelpButton");
    closeHelp->addTarget(ui::ControlEvent::touchUpInside, [&](ui::Control&) { help->setHidden(true); });
    // The help covers the screen: its own close comes first, then the screen's.
    EXPECT_EQ(run("back"), "vuelve con «closeHelpButton»");
    EXPECT_EQ(run("back"), "vuelve con «closeButton»");
    EXPECT_EQ(form->log, Log{"close"});

    auto veil = form->view().add<ui::View>("veilOverAll");
    veil->setFrame(form->view().bounds());
    EXPECT_NE(refuse("back").find("«closeButton» está cubierto por «veilOverAll»"), std::string::npos);
}

// A date picker in place of the keyboard covers the screen: back cancels it and leaves the form.
TEST_F(ConsoleTest, BackClosesTheKeyboardsOwnPanelFirst)
{
    form->view().add<ui::Button>("exitButton")->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) {
        form->log.push_back("exit");
    });
    auto toolbar = std::make_shared<ui::View>("dateToolbar");
    auto cancel = toolbar->add<ui::Button>("cancelDateButton");
    cancel->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) {
        form->log.push_back("cancel");
        form->nameField->resignFirstResponder();
    });
    form->nameField->setInputView(std::make_shared<ui::DatePicker>());
    form->nameField->setInputAccessoryView(toolbar);
    run("tap nameField");
    EXPECT_EQ(run("back"), "vuelve con «cancelDateButton»");
    EXPECT_EQ(run("back"), "vuelve con «exitButton»");
    EXPECT_EQ(form->log, (Log{"cancel", "exit"}));
}

// A way out that takes its screen, and so itself, away (a preview's close) is not touched after.
TEST_F(ConsoleTest, BackNamesAWayOutThatTookItselfAway)
{
    form->view().add<ui::Button>("exitButton")->addTarget(ui::ControlEvent::touchUpInside, [](ui::Control& sender) {
        sender.removeFromSuperview();
    });
    EXPECT_EQ(run("back"), "vuelve con «exitButton»");
    EXPECT_EQ(form->view().viewWithIdentifier("exitButton"), nullptr);
}

// A token's value is hidden whole, as far as the application's URL parser reads it: up to the next
// "&" or the end of the address, whatever characters it holds.
TEST_F(ConsoleTest, TokensInAddressesAreHiddenLikeSecureText)
{
    struct Case {
        std::string line;
        std::string shown;
    };
    for (auto& [line, shown] : std::vector<Case>{
             {"open-url velko://login?login=demo@velko.test&token=abc!SECRETPART*xyz",
                 "open-url velko://login?login=demo@velko.test&token=••••••••••••••••••"},
             {"open-url velko://login?token=añil(1)'x'&login=demo", "open-url velko://login?token=••••••••••&login=demo"},
             // The parser keeps a fragment in the last value.
             {"open-url velko://login?login=demo&token=5b0f#x&y", "open-url velko://login?login=demo&token=••••••&y"},
             {"open-url velko://login?&&token=5b0f&&t=9&&", "open-url velko://login?&&token=••••&&t=•&&"},
             // Only whole parameters: a name that merely ends in t, or a t= outside a query, is none.
             {"open-url velko://login?account=x&tt=y&t=z", "open-url velko://login?account=x&tt=y&t=•"},
             {"open-url velko://login?token=", "open-url velko://login?token="},
             // The address is all of open-url's argument, blanks included.
             {"open-url velko://login?token=SEC RETC", "open-url velko://login?token=••••••••"},
             // Text typed into a field is no address: it shows as typed, as the field shows it.
             {"type nameField sort=x t=y", "type nameField sort=x t=y"},
             {"type nameField a?t=visible", "type nameField a?t=visible"},
         })
        EXPECT_EQ(driver.transcript(line), shown) << line;
    run("type nameField a?t=visible");
    run("expect TextField nameField «a?t=visible»");

    // Where the console quotes an address, the value ends at the closing mark.
    auto page = form->view().add<ui::WebView>("previewWebView");
    page->load("https://example.test/menu?x=7&t=a1»b2&h=100200");
    EXPECT_NE(run("show").find("«https://example.test/menu?x=7&t=•••••&h=100200»"), std::string::npos);
    page->load("https://example.test/menu?x=7&t=a1»b2");
    EXPECT_NE(run("show").find("«https://example.test/menu?x=7&t=•••••»\n"), std::string::npos);
    EXPECT_NE(refuse("open-url velko://login?token=5b0f*").find("«velko://login?token=•••••»"), std::string::npos);
}

TEST_F(ConsoleTest, MissingExtraOrMalformedArgumentsAnswerWithTheCommandsOwnUsage)
{
    struct Case {
        std::string line;
        std::string form;
    };
    const std::string help = run("help");
    EXPECT_EQ(run("?"), help);
    EXPECT_NE(help.find("ID@SECCIÓN.FILA"), std::string::npos);
    for (auto& [line, form] : std::vector<Case>{{"tap", "tap ID"}, {"tap sendButton now", "tap ID"},
             {"show all now", "show [ID]"}, {"help tap now", "help [ORDEN]"}, {"wait 5000", "wait [SEGUNDOS]"}, {"wait soon", "wait [SEGUNDOS]"},
             {"pick sizePicker x", "pick ID [COMPONENTE] FILA"}, {"pick sizePicker 0 1 2", "pick ID [COMPONENTE] FILA"},
             {"select cartTable 0", "select ID SECCIÓN FILA"}, {"select cartTable 0 one", "select ID SECCIÓN FILA"},
             {"move cartTable 0 0 1", "move ID SECCIÓN FILA SECCIÓN FILA"}, {"carousel cartTable x", "carousel ID ÍNDICE"},
             {"date calendarView 31-02-2024", "date ID dd-MM-yyyy"}, {"type nameField", "type ID TEXTO"},
             {"swipe cartTable 0 1", "swipe ID SECCIÓN FILA ACCIÓN"}, {"alert", "alert BOTÓN|NÚMERO"},
             {"open-url", "open-url DIRECCIÓN"}, {"open-url velko://a b", "open-url DIRECCIÓN"},
             {"offline now", "offline"}, {"expect-file ../x", "expect-file RUTA"}, {"expect", "expect TEXTO"}}) {
        const std::string why = refuse(line);
        EXPECT_EQ(why.rfind("uso: " + form + " — ", 0), 0u) << line << " → " << why;
        EXPECT_NE(help.find("\n  " + form + "  "), std::string::npos) << form << " is not in help";
    }
    // The limit of wait is stated where the user meets it.
    EXPECT_NE(refuse("wait 5000").find("de 0 a 3600"), std::string::npos);
}

TEST_F(ConsoleTest, AlertsAreAnsweredByTitleOrByTheNumberShowPrints)
{
    run("tap sendButton");
    EXPECT_NE(refuse("alert 2").find("no tiene el botón 2; los tiene del 0 al 1"), std::string::npos);
    run("alert 1");
    run("tap sendButton");
    run("alert Cancelar");
    EXPECT_EQ(form->log, (Log{"alert Enviar", "alert Cancelar"}));
}

TEST_F(ConsoleTest, TheTranscriptShowsSecureTextAsDots)
{
    form->sizeField->setSecureTextEntry(true);
    EXPECT_EQ(driver.transcript("type sizeField velko-demo"), "type sizeField ••••••••••");
    EXPECT_EQ(driver.transcript("  type nameField Bar Pepe "), "type nameField Bar Pepe");
    EXPECT_EQ(driver.transcript("type nothing secreto"), "type nothing secreto");

    auto alert = std::make_shared<ui::AlertController>("Clave", std::nullopt);
    alert->addTextField([](ui::TextField& field) { field.setSecureTextEntry(true); });
    alert->addAction(ui::AlertAction("Aceptar"));
    ASSERT_TRUE(form->present(alert, true));
    EXPECT_EQ(driver.transcript("alert-type añil"), "alert-type ••••");
    run("alert-type añil");
    EXPECT_EQ(alert->textFields().front()->text(), "añil");
}

// A filter that takes the letters a to z and A to Z, the digits and the space, as «Guardar como»'s
// name does; and, as a formatter does, writes "0" itself for "o".
class NameFilter : public ui::TextFieldDelegate {
public:
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range, const std::string& replacement) override
    {
        if (replacement == "o") {
            field.setText(field.text() + "0");
            return false;
        }
        return replacement.empty() || (replacement.size() == 1 && (std::isalnum(static_cast<unsigned char>(replacement[0])) || replacement == " "));
    }
};

// On the phone a key the filter refuses does not appear; at the console the line says which
// (each once, in the order typed, with how many times when more than once), and the field keeps
// what it took.
TEST_F(ConsoleTest, TypedCharactersAFieldRefusesAreNamed)
{
    NameFilter filter;
    form->nameField->setDelegate(&filter);
    form->sizeField->setDelegate(&filter);
    form->sizeField->setSecureTextEntry(true);
    form->sizeField->setInputView(nullptr);
    struct Case {
        std::string line;
        std::string said;
    };
    for (const auto& [line, said] : std::vector<Case>{
             {"type nameField Mañana café", "«nameField» no admite «ñ», «é»: no se escribieron"},
             {"type nameField ñ-ñ!", "«nameField» no admite «ñ» (2 veces), «-», «!»: no se escribieron"},
             {"type nameField x\ty", "«nameField» no admite «\\t»: no se escribió"},
             {"type nameField  do 2", ""},
             {"type sizeField añ", "«sizeField» no admite «•»: no se escribió"}})
        EXPECT_EQ(run(line), said) << line;
    EXPECT_EQ(form->nameField->text(), "Maana cafxyd0 2");
    EXPECT_EQ(form->sizeField->text(), "a");

    auto alert = std::make_shared<ui::AlertController>("Guardar como", "Nombre:");
    alert->addTextField([&](ui::TextField& field) { field.setDelegate(&filter); });
    alert->addAction(ui::AlertAction("Guardar"));
    ASSERT_TRUE(form->present(alert, true));
    EXPECT_EQ(run("alert-type Mañana café"), "el campo de la alerta no admite «ñ», «é»: no se escribieron");
    EXPECT_EQ(run("alert-type ñ"), "el campo de la alerta no admite «ñ»: no se escribió");
    EXPECT_EQ(alert->textFields().front()->text(), "Maana caf");
    alert->textFields().front()->setDelegate(nullptr);
    form->nameField->setDelegate(nullptr);
    form->sizeField->setDelegate(nullptr);
}

// Digits and one comma, four characters at most, as a price field whose filter says why it
// refuses a key.
class PriceFilter : public ui::TextFieldDelegate {
public:
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range, const std::string& replacement) override
    {
        const std::string candidate = field.text() + replacement;
        // Refused without a word: the character's.
        if (replacement == "-")
            return false;
        if (candidate.find_first_not_of("0123456789,") != std::string::npos)
            return text::KeyRefusal::character;
        if (std::count(candidate.begin(), candidate.end(), ',') > 1)
            return text::KeyRefusal::secondDecimalSeparator;
        if (candidate.size() > 4)
            return text::KeyRefusal::full;
        return true;
    }
};

// A refused key is said with why: a character the field never takes, the field full, a second
// decimal separator, each reason once with its keys and how many were dropped; and a field the phone
// shows no keyboard for says where its value comes from.
TEST_F(ConsoleTest, ARefusedKeySaysWhy)
{
    PriceFilter filter;
    form->nameField->setDelegate(&filter);
    struct Case {
        std::string line;
        std::string said;
    };
    for (const auto& [line, said] : std::vector<Case>{
             {"type nameField 1,2,3", "«nameField» ya tiene separador decimal: no se escribió «,»"},
             {"type nameField 45", "«nameField» está lleno (4 caracteres): no se escribieron «4», «5»"},
             // Every key dropped is counted, a key typed twice too.
             {"type nameField 66", "«nameField» está lleno (4 caracteres): no se escribieron «6» (2 veces)"},
             {"clear nameField", ""},
             {"type nameField 1,x,23456,", "«nameField» no admite «x»: no se escribió; ya tiene separador decimal: no se escribieron «,» (2 veces); "
                                           "está lleno (4 caracteres): no se escribieron «4», «5», «6»"},
             {"clear nameField", ""},
             // Each key's own reason: none is left over from the key before.
             {"type nameField 1,,-2", "«nameField» ya tiene separador decimal: no se escribió «,»; no admite «-»: no se escribió"},
             {"clear nameField", ""},
             {"type nameField 5", ""}})
        EXPECT_EQ(run(line), said) << line;
    EXPECT_EQ(form->nameField->text(), "5");
    form->nameField->setDelegate(nullptr);

    EXPECT_EQ(refuse("type sizeField M"), "«sizeField» no tiene teclado: se rellena con «sizePicker»");
    auto dates = std::make_shared<ui::DatePicker>();
    dates->setIdentifier("dayPicker");
    form->nameField->setInputView(dates);
    EXPECT_EQ(refuse("type nameField 1"), "«nameField» no tiene teclado: su fecha se elige en «dayPicker» (date dayPicker dd-MM-yyyy)");
    EXPECT_EQ(form->nameField->text(), "5");
    // With a bar of buttons above the picker, one of them writes the date in the field: the answer
    // and the picker's own name them all, to be followed to the letter.
    auto bar = std::make_shared<ui::View>("dayToolbar");
    bar->setFrame({0, 0, 320, 44});
    bar->add<ui::Button>("cancelDayButton")->setTitle("Cancelar");
    bar->add<ui::Button>("doneDayButton")->setTitle("Hecho");
    form->nameField->setInputAccessoryView(bar);
    const std::string buttons = "al tocar el botón que la confirma en la barra de encima (Cancelar: tap cancelDayButton; Hecho: tap doneDayButton)";
    EXPECT_EQ(refuse("type nameField 1"), "«nameField» no tiene teclado: su fecha se elige en «dayPicker» (date dayPicker dd-MM-yyyy) y pasa al campo " + buttons);
    EXPECT_EQ(run("date dayPicker 01-12-2024"), "«dayPicker» muestra 01-12-2024; «nameField» la toma " + buttons);
    form->nameField->setInputAccessoryView(nullptr);
    form->nameField->setInputView(nullptr);
}

// The way to the delegate's background and foreground paths; in the background nothing on the
// screen takes a touch.
TEST_F(ConsoleTest, TheApplicationGoesToTheBackgroundAndComesBack)
{
    class Delegate : public ui::ApplicationDelegate {
    public:
        Log events;
        void didEnterBackground() override { events.push_back("background"); }
        void willEnterForeground() override { events.push_back("foreground"); }
    };
    auto delegate = std::make_shared<Delegate>();
    ui::Application::shared().launch(delegate);
    window->makeKeyAndVisible();
    EXPECT_NE(refuse("foreground").find("ya está en primer plano"), std::string::npos);

    run("background");
    EXPECT_EQ(ui::Application::shared().state(), ui::Application::State::background);
    EXPECT_NE(refuse("background").find("ya está en segundo plano"), std::string::npos);
    EXPECT_NE(refuse("type nameField Bar").find("la aplicación está en segundo plano"), std::string::npos);
    EXPECT_NE(run("show").find("TextField nameField"), std::string::npos);

    run("foreground");
    run("type nameField Bar");
    EXPECT_EQ(delegate->events, (Log{"background", "foreground"}));
    const std::string help = run("help");
    for (const char* line : {"\n  background ", "\n  foreground ", "para todas sus peticiones"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

TEST_F(ConsoleTest, OpenUrlDeliversTheAddressAsTheSystemDoes)
{
    EXPECT_NE(refuse("open-url velko://login?login=a&token=b").find("no atiende"), std::string::npos);
    class Delegate : public ui::ApplicationDelegate {
    public:
        std::vector<std::string> opened;
        bool openURL(const std::string& url) override
        {
            opened.push_back(url);
            return true;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    ui::Application::shared().launch(delegate);
    run("open-url velko://login?login=demo@velko.test&token=5b0f");
    EXPECT_EQ(delegate->opened, (std::vector<std::string>{"velko://login?login=demo@velko.test&token=5b0f"}));
}

// What runConsole prints on standard output and standard error, and its exit status.
struct ConsoleRun {
    int status = 0;
    std::string out;
    std::string error;
};

ConsoleRun runWithOptions(std::vector<std::string> arguments, const ui::ApplicationDelegateFactory& makeDelegate = nullptr)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    std::ostringstream out;
    std::ostringstream error;
    auto* savedOut = std::cout.rdbuf(out.rdbuf());
    auto* savedError = std::cerr.rdbuf(error.rdbuf());
    const int status = ui::runConsole(static_cast<int>(argv.size()), argv.data(), makeDelegate);
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedError);
    return {status, out.str(), error.str()};
}

TEST_F(ConsoleTest, HelpDescribesEachOptionAndAnUnknownOneIsNamed)
{
    const ConsoleRun help = runWithOptions({"/opt/velko/bin/velko", "--help"});
    EXPECT_EQ(help.status, 0);
    const std::string synopsis = "uso: velko [--home CARPETA] [--config PLIST] [--script FICHERO] [--offline]\n";
    EXPECT_EQ(help.out.rfind(synopsis, 0), 0u) << help.out;
    for (const char* option :
        {"\n  --home CARPETA ", "\n  --config PLIST ", "\n  --script FICHERO ", "\n  --offline ", "\n  --help "})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const ConsoleRun unknown = runWithOptions({"velko", "--home", "/tmp/x", "--ofline"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.error.rfind("velko: opción desconocida «--ofline»\nuso: velko [--home", 0), 0u) << unknown.error;
    // A value that is missing, is the next option, or is empty is refused: none is taken for the
    // option left out (the default device folder, standard input, the bundle's configuration).
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    for (const auto& [arguments, line] : std::vector<Case>{
             {{"velko", "--script"}, "velko: --script necesita un valor"},
             {{"velko", "--home", "--offline"}, "velko: --home necesita un valor"},
             {{"velko", "--offline", "--config", "--script", "a.velko"}, "velko: --config necesita un valor"},
             {{"velko", "--home", ""}, "velko: el valor de --home está vacío"},
             {{"velko", "--script", "", "--offline"}, "velko: el valor de --script está vacío"},
             {{"velko", "--config", ""}, "velko: el valor de --config está vacío"}}) {
        const ConsoleRun refused = runWithOptions(arguments);
        EXPECT_EQ(refused.status, 2) << line;
        EXPECT_EQ(refused.error.rfind(line + "\nuso: velko [--home", 0), 0u) << refused.error;
        EXPECT_EQ(refused.out, "") << line;
    }
}

TEST_F(ConsoleTest, TheScreenIsShownWhenTheApplicationStarts)
{
    class Launcher : public ui::ApplicationDelegate {
    public:
        bool didFinishLaunching() override
        {
            auto start = std::make_shared<ui::ViewController>();
            start->view().add<ui::Button>("loginButton")->setTitle("Entrar");
            window->setRootViewController(start);
            return true;
        }
    };
    testsupport::TemporaryFolder folder;
    const auto script = folder.path() / "quit.velko";
    std::ofstream(script) << "quit\n";
    const ConsoleRun run = runWithOptions({"velko", "--home", folder.path().string(), "--script", script.string()},
        [](const ui::ConsoleOptions&) { return std::make_shared<Launcher>(); });
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.out.rfind("Pantalla ui::ViewController\n  Button loginButton «Entrar»\n> quit\n", 0), 0u) << run.out;
}

// A script saved with a UTF-8 byte-order mark runs from its first line: the mark is no part of it.
TEST_F(ConsoleTest, AScriptsByteOrderMarkIsNoPartOfItsFirstCommand)
{
    class Launcher : public ui::ApplicationDelegate {
    public:
        int taps = 0;
        bool didFinishLaunching() override
        {
            auto start = std::make_shared<ui::ViewController>();
            start->view().add<ui::Button>("loginButton")->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { ++taps; });
            window->setRootViewController(start);
            return true;
        }
    };
    testsupport::TemporaryFolder folder;
    const auto script = folder.path() / "marked.velko";
    std::ofstream(script) << "\xEF\xBB\xBFtap loginButton\nquit\n";
    auto launcher = std::make_shared<Launcher>();
    const ConsoleRun run = runWithOptions({"velko", "--home", folder.path().string(), "--script", script.string()},
        [&](const ui::ConsoleOptions&) { return launcher; });
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.out.find("\n> tap loginButton\n> quit\n"), std::string::npos) << run.out;
    EXPECT_EQ(launcher->taps, 1);
}

// An address the application opens is printed with its token values as dots, the whole value
// whatever it holds.
TEST_F(ConsoleTest, AnOpenedAddressIsPrintedWithoutItsTokens)
{
    class Opener : public ui::ApplicationDelegate {
    public:
        bool didFinishLaunching() override
        {
            window->setRootViewController(std::make_shared<ui::ViewController>());
            ui::Application::shared().openURL("https://example.test/menu?t=SEC RETC&h=1");
            return true;
        }
    };
    testsupport::TemporaryFolder folder;
    const auto script = folder.path() / "quit.velko";
    std::ofstream(script) << "quit\n";
    const ConsoleRun run = runWithOptions({"velko", "--home", folder.path().string(), "--script", script.string()},
        [](const ui::ConsoleOptions&) { return std::make_shared<Opener>(); });
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.out.find("Se abre la dirección https://example.test/menu?t=••••••••&h=1 (en un guion solo se anota)\n"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("RETC"), std::string::npos) << run.out;
}

TEST_F(ConsoleTest, ExpectationsCheckTheScreenTheDeviceFolderAndTheOpenedAddresses)
{
    run("type nameField Bar Pepe");
    run("expect TextField nameField «Bar Pepe»");
    EXPECT_NE(refuse("expect Bar Paco").find("no aparece «Bar Paco» en la pantalla:\nPantalla"), std::string::npos);
    run("expect-not Bar Paco");
    refuse("expect-not Bar Pepe");

    testsupport::TemporaryFolder home;
    foundation::setDeviceHome(home.path());
    std::filesystem::create_directories(foundation::deviceHome() / "Documents");
    std::ofstream(foundation::deviceHome() / "Documents" / "temporalBrochure") << "{}";
    run("expect-file Documents/temporalBrochure");
    run("expect-no-file Documents/otro");
    refuse("expect-no-file Documents/temporalBrochure");
    for (const char* outside : {"expect-file /etc/passwd", "expect-file ../x", "expect-file"})
        EXPECT_NE(refuse(outside).find("uso:"), std::string::npos) << outside;

    ui::Application::shared().openURL("https://example.test/preview/12.pdf");
    run("expect-opened /preview/12.pdf");
    refuse("expect-opened /preview/13.pdf");

    std::vector<bool> switched;
    ui::ConsoleDriver::networkSwitch = [&](bool offline) { switched.push_back(offline); };
    run("offline");
    run("online");
    ui::ConsoleDriver::networkSwitch = nullptr;
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));

    std::vector<bool> routes;
    ui::ConsoleDriver::routeSwitch = [&](bool withoutRoute) { routes.push_back(withoutRoute); };
    run("no-route");
    run("route");
    ui::ConsoleDriver::routeSwitch = nullptr;
    EXPECT_EQ(routes, (std::vector<bool>{true, false}));
    EXPECT_NE(refuse("route").find("no puede cambiar el camino"), std::string::npos);
}

TEST_F(ConsoleTest, AnAlertBlocksTheScreenUntilAnsweredByTitle)
{
    run("tap sendButton");
    EXPECT_NE(refuse("tap sendButton").find("hay una alerta abierta"), std::string::npos);
    EXPECT_NE(refuse("alert Aceptar").find("«Cancelar», «Enviar»"), std::string::npos);
    run("alert Enviar");
    EXPECT_EQ(form->log, (Log{"alert Enviar"}));
    run("tap sendButton");
    run("alert Cancelar");
    EXPECT_EQ(form->log.back(), "alert Cancelar");
}

TEST_F(ConsoleTest, CellViewsInputViewsAndCalendarsAreReachable)
{
    run("tap deleteButton@0.1");
    EXPECT_EQ(form->log, (Log{"remove 1"}));
    refuse("tap deleteButton@0.7");
    refuse("pick sizePicker 1");  // the picker shows only while its field is edited
    run("tap sizeField");
    run("pick sizePicker 2");
    EXPECT_EQ(form->sizeField->text(), "L");
    refuse("pick sizePicker 3");
    run("date calendarView 20-05-2024");
    EXPECT_EQ(ui::calendar::formatDay(*form->calendarView->selectedDate()), "20-05-2024");
}

TEST_F(ConsoleTest, AProgressBarShowsItsColourOnceItHasOne)
{
    auto bar = form->view().add<ui::ProgressView>("progressBar");
    bar->setProgress(0.25f);
    run("expect ProgressView progressBar «25 %»");
    run("expect-not color #");
    bar->setProgressTintColor(ui::Color {0.3, 1.0, 0.53, 1.0});
    run("expect ProgressView progressBar «25 %» [color #4DFF87]");
}

// A button that shows only a picture is named by what a screen reader says of it; the picture
// stays among its state words.
TEST_F(ConsoleTest, APictureButtonIsNamedByItsAccessibilityLabel)
{
    auto logo = form->view().add<ui::Button>("logoButton");
    logo->setImage(ui::Image::named("logo-off"));
    logo->setImage(ui::Image::named("logo-on"), ui::ControlState::selected);
    run("expect Button logoButton «asset logo-off»");
    logo->setAccessibilityLabel("Álamo");
    logo->setSelected(true);
    run("expect Button logoButton «Álamo» [imagen asset logo-on, seleccionado]");
    logo->setTitle("Elegir");
    run("expect Button logoButton «Elegir» [seleccionado]");
}

TEST_F(ConsoleTest, DragPansTheFirstViewThatHasAPanGesture)
{
    std::vector<std::pair<ui::GestureState, ui::Point>> heard;
    auto badge = form->view().add<ui::View>("badge");
    auto handle = badge->add<ui::ImageView>("handle");
    handle->setUserInteractionEnabled(true);
    badge->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& recognizer) {
        auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
        heard.emplace_back(pan.state(), pan.translationInView(nullptr));
    }));
    run("drag handle 0 -60");
    const std::vector<std::pair<ui::GestureState, ui::Point>> expected{
        {ui::GestureState::began, {0, 0}}, {ui::GestureState::changed, {0, -30}}, {ui::GestureState::ended, {0, -60}}};
    EXPECT_EQ(heard, expected);
    EXPECT_NE(refuse("drag sendButton 0 -60").find("no se puede arrastrar"), std::string::npos);
    refuse("drag handle arriba -60");
    handle->setUserInteractionEnabled(false);
    refuse("drag handle 0 -60");
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ConsoleTest, ImagePickerAnswersWithTheFileAsPng)
{
    testsupport::TemporaryFolder folder;
    auto path = folder.path() / "logo.ppm";
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n2 1\n255\n";
        out.write("\xff\x00\x00\x00\xff\x00", 6);
    }
    std::ofstream(folder.path() / "notes.txt") << "no es una imagen";
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setDelegate(form.get());
    ASSERT_TRUE(form->present(picker, true));
    EXPECT_NE(refuse("image " + (folder.path() / "notes.txt").string()).find("no se puede leer"), std::string::npos);
    run("image " + path.string());
    ASSERT_TRUE(form->logo);
    auto png = form->logo->pngData();
    ASSERT_TRUE(png);
    EXPECT_EQ(png->substr(1, 3), "PNG");
    EXPECT_EQ(form->logo->size(), (ui::Size{2, 1}));
    EXPECT_EQ(form->presentedViewController(), nullptr);
}

}

namespace {

class Photos : public ui::CarouselDataSource {
public:
    int numberOfItems(ui::Carousel&) override { return 3; }
    std::shared_ptr<ui::View> viewForItem(ui::Carousel&, int index, std::shared_ptr<ui::View>) override
    {
        auto item = std::make_shared<ui::View>();
        item->add<ui::Label>("styleName")->setText(std::vector<std::string>{"Clásico", "Moderno", "Pizarra"}[static_cast<std::size_t>(index)]);
        return item;
    }
};

}

// The rows a picker offers and the items of a carousel are listed, and `show ID` shows one view.
TEST_F(ConsoleTest, ShowListsPickerRowsAndCarouselItemsAndShowsOneView)
{
    Photos photos;
    auto styles = form->view().add<ui::Carousel>("styleCarousel");
    styles->setDataSource(&photos);
    styles->reloadData();
    run("carousel styleCarousel 1");
    EXPECT_EQ(run("show styleCarousel"), "Carousel styleCarousel «elemento 2 de 3»\n"
                                         "  0\n"
                                         "    Label styleName «Clásico»\n"
                                         "  1 [actual]\n"
                                         "    Label styleName «Moderno»\n"
                                         "  2\n"
                                         "    Label styleName «Pizarra»\n");
    run("tap sizeField");
    run("pick sizePicker 1");
    const std::string picker = run("show sizePicker");
    EXPECT_NE(picker.find("sizePicker «M»\n  fila 0 «S»\n  fila 1 «M» [elegida]\n  fila 2 «L»\n"), std::string::npos) << picker;
    EXPECT_NE(run("show").find("  fila 2 «L»\n"), std::string::npos);
    EXPECT_NE(refuse("show nothing").find("no hay ninguna vista «nothing»"), std::string::npos);
}

// Text from outside (the server, a field) never acts on the terminal: its control characters are
// shown escaped, wherever the console shows it.
TEST_F(ConsoleTest, ControlCharactersInShownTextAreEscaped)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Bar \x1b[31mRojo\x1b[0m", "«Bar \\e[31mRojo\\e[0m»"},
        {"a\tb\rc\a\x7f", "«a\\tb\\rc\\x07\\x7F»"},
        {"CSI \xc2\x9b" "2J y ñ", "«CSI \\u009B2J y ñ»"},
        {"dos\nlíneas", "«dos\nlíneas»"},
    };
    for (const auto& test : cases) {
        form->nameField->setText(test.text);
        EXPECT_EQ(run("show nameField"), "TextField nameField " + test.shown + "\n") << test.text;
    }
    ui::AlertPresenter::show(*form, "Aviso\x1b]0;título\a", "Hola\x1b[2J", "Aceptar", std::nullopt, {}, nullptr);
    const std::string shown = run("show");
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    EXPECT_NE(shown.find("Alerta «Aviso\\e]0;título\\x07»\n  mensaje «Hola\\e[2J»"), std::string::npos) << shown;
    // Every command but alert names the alert in the way, back as well.
    EXPECT_NE(refuse("back").find("hay una alerta abierta («Aviso\\e]0;título\\x07»)"), std::string::npos);
}

namespace {

// Standard input as a pipe that holds `lines` and then ends, for a session run in this process.
class PipedInput {
public:
    explicit PipedInput(const std::string& lines)
    {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe(ends), 0);
        EXPECT_EQ(::write(ends[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        ::close(ends[1]);
        saved_ = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
    }
    ~PipedInput()
    {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_ = -1;
};

// Output that does something once a text has been written to it.
class WatchedOutput : public std::stringbuf {
public:
    WatchedOutput(std::string awaited, std::function<void()> then) : awaited_(std::move(awaited)), then_(std::move(then)) {}

protected:
    int sync() override
    {
        if (then_ && str().find(awaited_) != std::string::npos)
            std::exchange(then_, nullptr)();
        return 0;
    }

private:
    std::string awaited_;
    std::function<void()> then_;
};

// A session of the console in this process, on a pipe that holds `lines`, with the application
// `delegate`; once `awaited` has been written to its output, `then` runs.
struct PipedSession {
    int status = -1;
    std::string transcript;
    std::string error;
};

PipedSession runPipedSession(const std::string& lines, const std::shared_ptr<ui::ApplicationDelegate>& delegate,
    const std::string& awaited, std::function<void()> then)
{
    testsupport::TemporaryFolder folder;
    WatchedOutput out(awaited, std::move(then));
    auto* savedOut = std::cout.rdbuf(&out);
    std::ostringstream error;
    auto* savedError = std::cerr.rdbuf(error.rdbuf());
    PipedSession session;
    {
        PipedInput input(lines);
        std::vector<std::string> arguments = {"velko", "--home", folder.path().string()};
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        session.status = ui::runConsole(static_cast<int>(argv.size()), argv.data(), [&](const ui::ConsoleOptions&) { return delegate; });
    }
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedError);
    session.transcript = out.str();
    session.error = error.str();
    return session;
}

// An application whose buttons open alerts: at once, or when a reply comes from another thread
// after the command; going to the background starts a request that is still on its way when the
// console ends, and whose reply waits for the console to say it waits.
class Shop : public ui::ApplicationDelegate {
public:
    Log log;
    std::atomic<bool> replyMayCome = false;
    std::thread reply;

    ~Shop() override
    {
        // Should the console never have said that it waits, the reply still ends.
        replyMayCome = true;
        if (reply.joinable())
            reply.join();
    }
    bool didFinishLaunching() override
    {
        auto screen = std::make_shared<ui::ViewController>();
        auto* host = screen.get();
        auto order = screen->view().add<ui::Button>("makeOrderButton");
        order->addTarget(ui::ControlEvent::touchUpInside, [host](ui::Control&) {
            ui::AlertPresenter::show(*host, "Éxito", "Pedido realizado correctamente.", "Aceptar", std::nullopt, {}, nullptr);
        });
        auto save = screen->view().add<ui::Button>("saveOrderButton");
        save->addTarget(ui::ControlEvent::touchUpInside, [host](ui::Control&) {
            dispatch::global().async([host] {
                dispatch::main().async([host] {
                    ui::AlertPresenter::show(*host, "Pedido guardado", "Sincronizado", "Aceptar", std::nullopt, {}, nullptr);
                });
            });
        });
        window->setRootViewController(screen);
        return true;
    }
    void didEnterBackground() override
    {
        log.push_back("background");
        auto inFlight = std::make_shared<dispatch::ExternalWork>();
        reply = std::thread([this, inFlight]() mutable {
            while (!replyMayCome)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            dispatch::main().async([this] { log.push_back("reply"); });
            inFlight.reset();
        });
    }
    void willTerminate() override { log.push_back("terminate"); }
};

}

// From a pipe every alert that opens is printed once under its command, whether the command
// opened it or a reply did; the end of the input goes to the background first, as a phone is
// closed, and waits, saying so, for what is on its way.
TEST_F(ConsoleTest, ASessionShowsEachAlertAndEndsAsAPhoneIsClosed)
{
    auto shop = std::make_shared<Shop>();
    const PipedSession session = runPipedSession("tap makeOrderButton\nalert Aceptar\ntap saveOrderButton\nshow\nalert Aceptar\n",
        shop, "Esperando a que termine", [&] { shop->replyMayCome = true; });
    const std::string& transcript = session.transcript;
    EXPECT_EQ(session.status, 0) << session.error;
    EXPECT_NE(transcript.find("> tap makeOrderButton\nAlerta «Éxito»\n  mensaje «Pedido realizado correctamente.»\n"), std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("> tap saveOrderButton\nAlerta «Pedido guardado»\n"), std::string::npos) << transcript;
    // What show printed is not printed again.
    const std::size_t shown = transcript.find("> show\nAlerta «Pedido guardado»");
    EXPECT_NE(shown, std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("Alerta «Pedido guardado»", shown + 30), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("Esperando a que termine lo que va camino del servidor (Ctrl-C para salir ya; si sale, lo que se "
                              "guardaba en la nube se buscará en sus pedidos al abrir la aplicación, antes de enviarlo de nuevo, "
                              "y un envío sin respuesta se le preguntará)\n"),
        std::string::npos)
        << transcript;
    EXPECT_EQ(shop->log, (Log{"background", "reply", "terminate"}));
}

namespace {

// An application whose button asks for something that is answered a moment later by an alert,
// while another request stays on its way until the console has printed that alert.
class Courier : public ui::ApplicationDelegate {
public:
    std::atomic<bool> alertPrinted = false;
    std::thread otherRequest;

    ~Courier() override
    {
        alertPrinted = true;
        if (otherRequest.joinable())
            otherRequest.join();
    }
    bool didFinishLaunching() override
    {
        auto screen = std::make_shared<ui::ViewController>();
        auto* host = screen.get();
        auto send = screen->view().add<ui::Button>("sendButton");
        send->addTarget(ui::ControlEvent::touchUpInside, [this, host](ui::Control&) {
            dispatch::main().asyncAfter(std::chrono::milliseconds(200), [this, host] {
                auto inFlight = std::make_shared<dispatch::ExternalWork>();
                otherRequest = std::thread([this, inFlight]() mutable {
                    while (!alertPrinted)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    inFlight.reset();
                });
                ui::AlertPresenter::show(*host, "Respuesta", "Pedido realizado correctamente.", "Aceptar", std::nullopt, {}, nullptr);
            });
        });
        window->setRootViewController(screen);
        return true;
    }
};

}

// An alert that opens during wait, while another request is still on its way, is printed when it
// opens, not when the wait ends.
TEST_F(ConsoleTest, AnAlertThatOpensDuringWaitIsPrintedWhenItOpens)
{
    auto courier = std::make_shared<Courier>();
    const PipedSession session = runPipedSession("tap sendButton\nwait 5\n", courier, "Alerta «Respuesta»",
        [&] { courier->alertPrinted = true; });
    const std::string& transcript = session.transcript;
    EXPECT_EQ(session.status, 0) << session.error;
    EXPECT_NE(transcript.find("> wait 5\nAlerta «Respuesta»\n"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("la espera terminó con trabajo pendiente"), std::string::npos) << transcript;
}
