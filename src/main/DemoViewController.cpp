/*
 * Builds a login form with an options table and reports what the user does in a status label.
 * loadView creates the controls and fills the outlets; viewDidLoad then configures them and names
 * the controller as delegate and data source, so it depends on loadView having run. From then on
 * control arrives through callbacks, with the table's rows drawn from options_. Login only shows
 * alerts and sets the label; no credentials are sent.
 */
#include "main/DemoViewController.h"

#include "platform/ui/Application.h"

void DemoViewController::loadView()
{
    auto root = std::make_shared<ui::View>();
    root->setFrame(ui::Screen::mainBounds());
    setView(root);
    titleLabel = root->add<ui::Label>("titleLabel");
    emailTextField = root->add<ui::TextField>("emailTextField");
    passwordTextField = root->add<ui::TextField>("passwordTextField");
    rememberSwitch = root->add<ui::Switch>("rememberSwitch");
    loginButton = root->add<ui::Button>("loginButton");
    statusLabel = root->add<ui::Label>("statusLabel");
    optionsTable = root->add<ui::TableView>("optionsTable");
}

void DemoViewController::viewDidLoad()
{
    titleLabel->setText("Acceso de demostración");
    emailTextField->setPlaceholder("Correo electrónico");
    emailTextField->setKeyboardType(ui::KeyboardType::emailAddress);
    emailTextField->setDelegate(this);
    // The tags give the order of the Return key: from 1 textFieldShouldReturn moves to the
    // password field at 2, and from there it looks for 3, which no control here is given, so the
    // keyboard is dismissed.
    emailTextField->setTag(1);
    passwordTextField->setPlaceholder("Contraseña");
    passwordTextField->setSecureTextEntry(true);
    passwordTextField->setDelegate(this);
    passwordTextField->setTag(2);
    loginButton->setTitle("Entrar");
    loginButton->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { loginAction(); });
    rememberSwitch->addTarget(ui::ControlEvent::valueChanged, [this](ui::Control&) {
        statusLabel->setText(rememberSwitch->isOn() ? "Se recordará el acceso" : "No se recordará el acceso");
    });
    // The identifier must equal the one cellForRow dequeues with.
    optionsTable->registerCell<ui::TableViewCell>("OptionCell");
    optionsTable->setDataSource(this);
    optionsTable->setDelegate(this);
}

void DemoViewController::loginAction()
{
    view().endEditing(true);
    if (emailTextField->text().empty() || passwordTextField->text().empty()) {
        ui::AlertPresenter::show(*this, "Error", "Introduzca el correo y la contraseña.", "Aceptar", std::nullopt, {});
        return;
    }
    ui::AlertPresenter::show(*this, "Entrar", "¿Entrar como " + emailTextField->text() + "?", "Cancelar", std::nullopt,
        {"Entrar"}, [this](ui::AlertController& alert, const ui::AlertAction&, int index) {
            // The address is read again when the alert is answered, not kept from when the
            // question was shown.
            statusLabel->setText(index == alert.cancelButtonIndex() ? "Acceso cancelado"
                                                                    : "Hola, " + emailTextField->text());
        });
}

bool DemoViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range, const std::string& replacement)
{
    // An address has no spaces: the keystroke is refused, as the app's filters do.
    return &field != emailTextField.get() || replacement.find(' ') == std::string::npos;
}

bool DemoViewController::textFieldShouldReturn(ui::TextField& field)
{
    auto* next = view().viewWithTag(field.tag() + 1);
    if (next && next->acceptsTextInput())
        return next->becomeFirstResponder();
    field.resignFirstResponder();
    return false;
}

int DemoViewController::numberOfRows(ui::TableView&, int)
{
    return static_cast<int>(options_.size());
}

std::shared_ptr<ui::TableViewCell> DemoViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    auto cell = table.dequeueReusableCell("OptionCell", indexPath);
    cell->textLabel().setText(options_[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void DemoViewController::commitEditingStyle(ui::TableView& table, ui::CellEditingStyle style, ui::IndexPath indexPath)
{
    if (style != ui::CellEditingStyle::remove)
        return;
    // The option goes before the row, because the table may ask numberOfRows during the deletion
    // and must find the reduced count. Deleting row 1 of the initial three leaves "Cartas" and
    // "Textil".
    options_.erase(options_.begin() + indexPath.row);
    table.deleteRows({indexPath});
}

void DemoViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath)
{
    statusLabel->setText("Elegido: " + options_[static_cast<std::size_t>(indexPath.row)]);
}

bool DemoApplicationDelegate::didFinishLaunching()
{
    window->setRootViewController(std::make_shared<DemoViewController>());
    return true;
}
