#include "platform/ui/UiTestSupport.h"
#include "platform/ui/CalendarView.h"
#include "platform/ui/Console.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/TableView.h"
#include "support/TestSupport.h"

#include <fstream>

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
    EXPECT_EQ(run("show"), "Pantalla (anonymous namespace)::Form\n"
                           "  TextField nameField «Bar Pepe» [editando]\n"
                           "  TextField sizeField\n"
                           "  Button sendButton «Enviar»\n"
                           "  Table cartTable\n"
                           "    sección 0\n"
                           "      0.0 «Camiseta»\n"
                           "        Button deleteButton «Quitar»\n"
                           "      0.1 «Delantal»\n"
                           "        Button deleteButton «Quitar»\n"
                           "  Calendar calendarView «mayo 2024»\n"
                           "Alerta «Enviar»\n"
                           "  mensaje «¿Enviar el pedido?»\n"
                           "  botón 0 «Cancelar» [cancelar]\n"
                           "  botón 1 «Enviar»\n");
}

TEST_F(ConsoleTest, CommandsThatCannotBeCarriedOutSayWhy)
{
    struct Case {
        std::string line;
        std::string reason;
    };
    form->sendButton->setEnabled(false);
    for (auto& [line, reason] : std::vector<Case>{{"tap nothing", "no hay ninguna vista «nothing»"},
             {"tap hiddenButton", "«hiddenButton» está oculto"}, {"tap sendButton", "«sendButton» está desactivado"},
             {"toggle nameField", "no es un interruptor"}, {"alert Aceptar", "no hay ninguna alerta abierta"},
             {"select cartTable 0 9", "no tiene la fila 0.9"}, {"back", "no hay botón para volver"},
             {"date calendarView 31-02-2024", "no es una fecha"}, {"image /tmp/x.png", "no hay ningún selector"},
             {"frobnicate x", "orden desconocida"}}) {
        auto why = refuse(line);
        EXPECT_NE(why.find(reason), std::string::npos) << line << " → " << why;
    }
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
