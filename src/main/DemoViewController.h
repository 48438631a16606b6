/*
 * Declares a controller that serves as its own text-field delegate, table data source and table
 * delegate, so the form's callbacks arrive at one object, along with the application delegate that
 * installs it.
 */
#pragma once
// A small form that shows the console driver at work until the application shell replaces it.
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"

class DemoViewController : public ui::ViewController,
                           public ui::TextFieldDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
public:
    // The outlets are filled by loadView, so the methods that use them must not run before the
    // view is loaded.
    ui::Outlet<ui::Label> titleLabel;
    ui::Outlet<ui::TextField> emailTextField;
    ui::Outlet<ui::TextField> passwordTextField;
    ui::Outlet<ui::Switch> rememberSwitch;
    ui::Outlet<ui::Button> loginButton;
    ui::Outlet<ui::Label> statusLabel;
    ui::Outlet<ui::TableView> optionsTable;

    void loadView() override;
    void viewDidLoad() override;

    void loginAction();

    bool textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void commitEditingStyle(ui::TableView& table, ui::CellEditingStyle style, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    // The sole source of the table's rows: a row number is an index into this vector, so each
    // change here must be matched by one in the table. Deletions last only as long as the
    // controller.
    std::vector<std::string> options_{"Cartas", "Carteles", "Textil"};
};

// The demonstration's application delegate: the form is the window's root.
class DemoApplicationDelegate : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching() override;
};
