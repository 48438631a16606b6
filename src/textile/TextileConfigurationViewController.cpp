/*
 * Runs a form whose fields come from one table and whose contents travel to and from the shared
 * textile draft. The collection callbacks index the list from sortedTypographies by row, so that
 * order links a cell, a tap and the draft's selection. The code lookup and the device location
 * answer later: each raises the veil, holds the screen weakly and lowers the veil once it has a
 * result. A found customer goes through the draft and back into the fields, while an accepted
 * location goes into the fields alone and reaches the draft when the form is saved.
 */
#include "textile/TextileConfigurationViewController.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/AppSingleton.h"
#include "brochure/document/Customer.h"
#include "network/NetworkManager.h"
#include "platform/ui/Alert.h"
#include "textile/SelectableTextCollectionViewCell.h"
#include "textile/data/TextileIntermediateData.h"
#include "ui/Presenters.h"

namespace {

// One row of the table loadView walks. The pointer to member tells the loop which outlet receives
// the new field, so an input is added by one row here and its outlet in the class.
struct FieldSpec {
    const char* identifier;
    const char* placeholder;
    ui::Outlet<ui::TextField> TextileConfigurationViewController::*outlet;
    ui::KeyboardType keyboard;
};

// The inputs in Return order: each one's tag is its place here plus one.
constexpr FieldSpec fieldSpecs[] = {
    {"poldTextField", "Código Norvato", &TextileConfigurationViewController::poldTextField, ui::KeyboardType::defaultType},
    {"establishmentNameTextField", "Nombre del establecimiento", &TextileConfigurationViewController::establishmentNameTextField,
        ui::KeyboardType::defaultType},
    {"contactNameTextField", "Persona de contacto", &TextileConfigurationViewController::contactNameTextField,
        ui::KeyboardType::defaultType},
    {"contactEmailTextField", "Email de contacto", &TextileConfigurationViewController::contactEmailTextField,
        ui::KeyboardType::emailAddress},
    {"contactTelephoneTextField", "Teléfono de contacto", &TextileConfigurationViewController::contactTelephoneTextField,
        ui::KeyboardType::phonePad},
    {"provinceTextField", "Provincia", &TextileConfigurationViewController::provinceTextField, ui::KeyboardType::defaultType},
    {"municipalityTextField", "Municipio", &TextileConfigurationViewController::municipalityTextField, ui::KeyboardType::defaultType},
    {"postalCodeTextField", "Código postal", &TextileConfigurationViewController::postalCodeTextField, ui::KeyboardType::numberPad},
    {"customTextTextField", "Texto a mostrar", &TextileConfigurationViewController::customTextTextField, ui::KeyboardType::defaultType},
};

// Nothing means the key is absent, which callers must tell apart from a value that is present but
// empty.
std::optional<std::string> addressValue(const std::map<std::string, std::string>& address, const char* key)
{
    const auto found = address.find(key);
    if (found == address.end())
        return std::nullopt;
    return found->second;
}

}

TextileConfigurationViewController::TextileConfigurationViewController()
    : TextileConfigurationViewController(NetworkManager::shared())
{
}

// The manager is held by reference, so it must outlive the screen.
TextileConfigurationViewController::TextileConfigurationViewController(NetworkManager& networkManager)
    : networkManager_(networkManager)
{
}

// Sorts a fresh copy on each call and leaves the catalogue's order alone. The stable sort matters
// beyond looks: rows are matched between separate calls, so equal positions must come out in the
// same order each time. Without a catalogue the list is empty and the collection has no items.
std::vector<Textile::Typography> TextileConfigurationViewController::sortedTypographies() const
{
    const auto& information = AppSingleton::shared().applicationInformation;
    if (!information || !information->textile)
        return {};
    std::vector<Textile::Typography> typographies = information->textile->typographies;
    std::stable_sort(typographies.begin(), typographies.end(),
        [](const Textile::Typography& a, const Textile::Typography& b) { return a.position < b.position; });
    return typographies;
}

// ---- Views ----

void TextileConfigurationViewController::loadView()
{
    ViewController::loadView();
    const ui::Rect bounds = view().bounds();
    // Leaves a margin of 20 on both sides.
    const double width = bounds.size.width - 40;

    auto scroll = view().add<ui::ScrollView>("scrollView");
    scroll->setFrame(bounds);
    scrollView = scroll;
    double y = 20;

    auto caption = scroll->add<ui::Label>("poldLabel");
    caption->setFrame({20, y, width, 24});
    poldLabel = caption;
    y += 28;
    // Tags run from 1 to 9 over the table, in the order Return follows.
    int tag = 1;
    for (const FieldSpec& spec : fieldSpecs) {
        auto field = scroll->add<ui::TextField>(spec.identifier);
        field->setPlaceholder(spec.placeholder);
        field->setKeyboardType(spec.keyboard);
        field->setTag(tag++);
        // The code field gives up 130 for the search button. With bounds 768 wide, width is 728:
        // the field runs from 20 to 618 and the button from 638 to 748, which is also the right
        // edge of the full-width fields.
        field->setFrame({20, y, spec.outlet == &TextileConfigurationViewController::poldTextField ? width - 130 : width, 40});
        this->*spec.outlet = field;
        y += 48;
        if (spec.outlet == &TextileConfigurationViewController::poldTextField) {
            auto search = scroll->add<ui::Button>("searchPOLDCodeButton");
            search->setTitle("Buscar");
            // y has already moved on to the next row, so taking the 48 back puts the button level
            // with the code field.
            search->setFrame({width - 90, y - 48, 110, 40});
            search->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { searchPOLDCodeAction(); });
            auto avise = scroll->add<ui::Label>("poldAviseLabel");
            avise->setNumberOfLines(0);
            avise->setFrame({20, y, width, 48});
            poldAviseLabel = avise;
            y += 56;
        }
        if (spec.outlet == &TextileConfigurationViewController::postalCodeTextField) {
            auto locate = scroll->add<ui::Button>("locateButton");
            locate->setTitle("Usar mi ubicación");
            locate->setFrame({20, y, width, 40});
            locate->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { locateDeviceAndFillFields(); });
            y += 48;
        }
    }

    auto typographies = scroll->add<ui::CollectionView>("fontCollectionView");
    // The height starts at zero, here and in the constraint below. It is worked out in
    // viewDidLoad, from the number of typographies.
    typographies->setFrame({20, y, width, 0});
    fontCollectionView = typographies;
    auto height = std::make_shared<ui::LayoutConstraint>("fontCollectionViewHeightConstraint", 0.0);
    view().addConstraint(height);
    fontCollectionViewHeightConstraint = height;

    // Added last so that it lies over the form. The menu screen later points this outlet at its
    // own veil.
    auto veil = view().add<ui::View>("veilView");
    veil->setFrame(bounds);
    veil->setHidden(true);
    veilView = veil;
}

void TextileConfigurationViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    fontCollectionView->setAllowsMultipleSelection(false);
    fontCollectionView->registerCell<SelectableTextCollectionViewCell>(std::string(SelectableTextCollectionViewCell::cellReuseIdentifier));
    fontCollectionView->setDataSource(this);
    fontCollectionView->setDelegate(this);

    // Three typographies a row, each a ninth of the screen high.
    ui::FlowLayout& layout = fontCollectionView->layout();
    // Three items leave two gaps between them: a width of 728 with a spacing of 10 gives (728 -
    // 20) / 3 = 236.
    const double itemWidth = (fontCollectionView->frame().size.width - 2 * layout.minimumInteritemSpacing) / 3;
    const double itemHeight = view().frame().size.height / 9;
    layout.itemSize = {itemWidth, itemHeight};
    // The count becomes a double so that the division below keeps its fraction for ceil: 7
    // typographies give 2.33 and so 3 rows, where whole numbers would give 2 and cut off the last
    // one. Three rows need two line spacings.
    const auto count = static_cast<double>(sortedTypographies().size());
    const double rows = std::ceil(count / 3);
    // Without typographies the collection takes no room.
    const double height = rows > 0 ? rows * itemHeight + (rows - 1) * layout.minimumLineSpacing : 0;
    // The height goes to both the constraint and the frame; the two must stay equal.
    fontCollectionViewHeightConstraint->setConstant(height);
    ui::Rect frame = fontCollectionView->frame();
    frame.size.height = height;
    fontCollectionView->setFrame(frame);

    // As delegate the screen gets Return and the edits of these fields. The text to print is set
    // apart because customerFields leaves it out.
    for (ui::TextField* field : customerFields())
        field->setDelegate(this);
    customTextTextField->setDelegate(this);

    // A login result without the flag asks for no real code.
    const auto& loginResult = AppSingleton::shared().loginResult;
    if (loginResult && loginResult->customerCodeRequired.value_or(false)) {
        poldLabel->setText("Código Norvato*");
        poldAviseLabel->setText("Si no introduces el código Norvato REAL del PdV, los datos del cliente y de sus pedidos no se volcarán "
                                "correctamente provocando errores. Por favor, asegúrate antes de cursar el pedido.");
    } else {
        poldLabel->setText("Código Norvato");
        poldAviseLabel->setText("Si no conoces el código Norvato, no lo informes.");
    }
}

// The menu also calls this directly after a reset, so filling here is what clears the form when
// the draft has been replaced.
void TextileConfigurationViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    fillFormFromDraft();
}

void TextileConfigurationViewController::viewWillDisappear(bool animated)
{
    FormKeyboardViewController::viewWillDisappear(animated);
    saveFormToDraft();
}

// The fields that describe the customer, without the text to print. The pointers belong to the
// outlets' views, so they are for immediate use and not for keeping.
std::vector<ui::TextField*> TextileConfigurationViewController::customerFields() const
{
    return {poldTextField.get(), establishmentNameTextField.get(), contactNameTextField.get(), contactEmailTextField.get(),
        contactTelephoneTextField.get(), provinceTextField.get(), municipalityTextField.get(), postalCodeTextField.get()};
}

// ---- Draft exchange ----

void TextileConfigurationViewController::fillFormFromDraft()
{
    // The draft is held in a local while customer refers to a member inside it.
    const auto draft = TextileIntermediateData::shared();
    const std::optional<SaveTextileOrder::Customer>& customer = draft->customer;
    // A missing value empties its field instead of leaving it, so a fill replaces whatever was
    // typed. Anything worth keeping must be in the draft first, as applyFoundCustomer does with
    // the text to print.
    const auto show = [](ui::TextField& field, const std::optional<std::string>& value) { field.setText(value.value_or("")); };
    show(*poldTextField, customer ? customer->pold : std::nullopt);
    show(*establishmentNameTextField, customer ? customer->name : std::nullopt);
    show(*contactNameTextField, customer ? customer->contactName : std::nullopt);
    show(*contactEmailTextField, customer ? customer->email : std::nullopt);
    show(*contactTelephoneTextField, customer ? customer->telephone : std::nullopt);
    show(*provinceTextField, customer ? customer->placeProvinceName : std::nullopt);
    show(*municipalityTextField, customer ? customer->placeLocality : std::nullopt);
    show(*postalCodeTextField, customer ? customer->placePostalCode : std::nullopt);
    show(*customTextTextField, draft->customizedText);
    // The previews follow the text just filled in.
    reloadTypographies();
    selectDraftTypography();
}

void TextileConfigurationViewController::saveFormToDraft()
{
    const auto draft = TextileIntermediateData::shared();
    const std::optional<SaveTextileOrder::Customer> previous = draft->customer;
    // Starts from a blank customer, so identifiers not copied over below are dropped. Fields left
    // empty are stored as empty strings, not as missing values.
    SaveTextileOrder::Customer customer;
    customer.pold = poldTextField->text();
    customer.name = establishmentNameTextField->text();
    customer.contactName = contactNameTextField->text();
    customer.email = contactEmailTextField->text();
    customer.telephone = contactTelephoneTextField->text();
    customer.placeProvinceName = provinceTextField->text();
    customer.placeLocality = municipalityTextField->text();
    customer.placePostalCode = postalCodeTextField->text();
    // The looked-up bar stays only while its code does: another code is another bar, with a place
    // of its own.
    if (previous && previous->pold.value_or("") == customer.pold) {
        // With "123" in the draft and still in the field, the three identifiers stay; with "124"
        // typed they are lost. A draft customer without a code counts as having an empty one, so
        // it matches an empty field.
        customer.id = previous->id;
        customer.placeLocalityId = previous->placeLocalityId;
        customer.placeProvinceId = previous->placeProvinceId;
    }
    draft->setCustomer(customer);
    draft->customizedText = customTextTextField->text();
}

// Marks the draft's typography in the collection by turning its identifier into a row of the
// sorted list. Nothing is marked when the draft has no valid selection or the catalogue no longer
// holds it. It has to run after a reload, which clears the marks.
void TextileConfigurationViewController::selectDraftTypography()
{
    const std::optional<std::int64_t> typography = TextileIntermediateData::shared()->validSelectedTypography();
    if (!typography)
        return;
    const std::vector<Textile::Typography> typographies = sortedTypographies();
    const auto found = std::find_if(typographies.begin(), typographies.end(),
        [&](const Textile::Typography& entry) { return entry.identifier == *typography; });
    if (found == typographies.end())
        return;
    const int row = static_cast<int>(found - typographies.begin());
    fontCollectionView->selectItem(ui::IndexPath{0, row}, false, ui::ScrollPosition::centeredVertically);
}

// ---- Inputs ----

bool TextileConfigurationViewController::textFieldShouldReturn(ui::TextField& field)
{
    // The screen deals with Return itself by moving the focus, hence the false.
    focusNextField(*this, field);
    return false;
}

text::KeyAnswer TextileConfigurationViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range,
    const std::string& replacement)
{
    return customTextChanged(field, range, replacement);
}

// Answers whether the field should apply the edit itself. The other fields get true and change as
// usual. The text to print gets false, because its new text is already set here and would
// otherwise be entered twice. If the range cannot be replaced the text stays as it was, and the
// previews are still reloaded.
bool TextileConfigurationViewController::customTextChanged(ui::TextField& field, text::Range range, const std::string& replacement)
{
    if (&field != customTextTextField.get())
        return true;
    // The screen applies the change itself so that every typography previews the new text at once.
    if (const std::optional<std::string> changed = text::replacingRange(field.text(), range, replacement))
        field.setText(*changed);
    reloadTypographies();
    selectDraftTypography();
    return false;
}

// ---- Typographies ----

void TextileConfigurationViewController::reloadTypographies()
{
    // A reload forgets the selection, as the platform's does: the draft's typography is selected again.
    fontCollectionView->reloadData();
    for (const ui::IndexPath& selected : fontCollectionView->indexPathsForSelectedItems())
        fontCollectionView->deselectItem(selected, false);
}

int TextileConfigurationViewController::numberOfItems(ui::CollectionView&, int)
{
    // Must count the same list that cellForItem and didSelectItem index.
    return static_cast<int>(sortedTypographies().size());
}

std::shared_ptr<ui::CollectionViewCell> TextileConfigurationViewController::cellForItem(ui::CollectionView& collection,
    ui::IndexPath indexPath)
{
    const std::vector<Textile::Typography> typographies = sortedTypographies();
    auto cell = collection.dequeue<SelectableTextCollectionViewCell>(std::string(SelectableTextCollectionViewCell::cellReuseIdentifier),
        indexPath);
    // With no cell, or a row outside the list, the result goes back without a text or font being
    // set.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(typographies.size()))
        return cell;
    const Textile::Typography& typography = typographies[static_cast<std::size_t>(indexPath.row)];
    // Read from the field and not from the draft, which does not follow each keystroke. With
    // nothing typed, the font's own name serves as the sample.
    const std::string& typed = customTextTextField->text();
    cell->label->setText(typed.empty() ? typography.postScriptName : typed);
    cell->setFontName(typography.postScriptName);
    return cell;
}

void TextileConfigurationViewController::didSelectItem(ui::CollectionView&, ui::IndexPath indexPath)
{
    // The tap carries a row, but the draft stores the identifier, so the choice does not depend on
    // the sorting. A row outside the list is ignored.
    const std::vector<Textile::Typography> typographies = sortedTypographies();
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(typographies.size()))
        return;
    if (!TextileIntermediateData::shared()->selectTypography(typographies[static_cast<std::size_t>(indexPath.row)].identifier))
        showMessage("Error", "No se ha podido seleccionar la tipografía.");
}

// ---- Customer lookup ----

void TextileConfigurationViewController::searchPOLDCodeAction()
{
    searchCustomerByCode();
}

// Looks up the typed code on the server. The veil goes up first, so each way out has to bring it
// down: the two early returns do so here, the success handler after applying the answer, and the
// failure path by handing the veil to handleServerError.
void TextileConfigurationViewController::searchCustomerByCode()
{
    veilView->setHidden(false);
    view().endEditing(true);
    const std::string code = poldTextField->text();
    if (code.empty()) {
        veilView->setHidden(true);
        showMessage("Atención", "Debe introducir un código pold.");
        return;
    }
    if (!NetworkManager::isConnectedToNetwork()) {
        veilView->setHidden(true);
        showMessage("Atención", "Es necesario conexión a internet");
        return;
    }
    // The answer may come after the screen has gone. The handlers hold it weakly and do nothing if
    // it no longer exists.
    std::weak_ptr<TextileConfigurationViewController> weak = weakSelf();
    networkManager_.getCustomerDataFromPoldCode<Customer>(
        code,
        [weak](const std::vector<Customer>& customers) {
            auto self = weak.lock();
            if (!self)
                return;
            if (customers.empty())
                self->showMessage("Atención", "El cliente introducido no existe");
            else
                self->applyFoundCustomer(customers);
            // Lowered last, whether a customer was found or not.
            self->veilView->setHidden(true);
        },
        [weak](const NetworkError& error, const ServerMessages& messages) {
            if (auto self = weak.lock())
                handleServerError(*self, self->veilView.lock(), error, messages, true, "Error al recuperar cliente");
        });
}

// Needs at least one customer, which searchCustomerByCode checks before calling. If the server
// sends several, the first is used.
void TextileConfigurationViewController::applyFoundCustomer(const std::vector<Customer>& customers)
{
    const Customer& found = customers.front();
    SaveTextileOrder::Customer customer;
    customer.id = found.id;
    customer.name = found.name;
    // The contact may be missing in the answer; the draft then gets an empty string.
    customer.contactName = found.contact.value_or("");
    customer.email = found.email;
    customer.telephone = found.telephone;
    // This is the server's code and not the typed one. The refill shows it in the field, so a
    // later saveFormToDraft finds the two equal and keeps the identifiers set here.
    customer.pold = found.pold;
    customer.placePostalCode = found.placePostalCode;
    customer.placeLocality = found.placeLocality;
    customer.placeLocalityId = found.placeLocalityId;
    customer.placeProvinceId = found.placeProvinceId;
    customer.placeProvinceName = found.placeProvinceName;
    const auto draft = TextileIntermediateData::shared();
    draft->setCustomer(customer);
    // The refill must not take back the text to print typed since the form was shown.
    draft->customizedText = customTextTextField->text();
    // Comes after the draft is complete, since it overwrites the fields from it.
    fillFormFromDraft();
}

// ---- Location ----

void TextileConfigurationViewController::locateDeviceAndFillFields()
{
    locateDeviceAndFill();
}

void TextileConfigurationViewController::locateDeviceAndFill()
{
    veilView->setHidden(false);
    // Made at the first request and kept for later ones; only the handler is set anew each time.
    if (!locationManager)
        locationManager = std::make_unique<ReverseLocationManager>();
    // The screen owns the manager and the manager owns the handler, so a strong pointer here would
    // close a circle and keep all three alive.
    std::weak_ptr<TextileConfigurationViewController> weak = weakSelf();
    locationManager->onReverseHandler = [weak](std::optional<services::Placemark> placemark, std::optional<services::LocationError> error) {
        if (auto self = weak.lock())
            self->applyLocation(std::move(placemark), std::move(error));
    };
    // The handler is in place before the start, so no answer can be missed. When the start is
    // refused this branch lowers the veil; otherwise applyLocation does.
    if (!locationManager->startReverseLocation()) {
        veilView->setHidden(true);
        showMessage(std::nullopt, "No se puede utilizar la ubicación, está deshabilitada.");
    }
}

void TextileConfigurationViewController::applyLocation(std::optional<services::Placemark> placemark,
    std::optional<services::LocationError> error)
{
    // Lowered before the checks, so an error, an empty answer and a found place all free the form.
    veilView->setHidden(true);
    if (error) {
        showMessage("Error", "No se ha podido obtener la localización. Habilite los permisos de ubicación para la app.");
        return;
    }
    if (!placemark)
        return;
    const auto address = placemark->addressDictionary();
    // Joins the parts that exist, in the order of the keys. "28001" and "Madrid" without a state
    // read "28001, Madrid", as a comma is added only once there is text before it.
    std::string message;
    for (const char* key : {"ZIP", "State", "City"}) {
        if (const auto value = addressValue(address, key))
            message += (message.empty() ? "" : ", ") + *value;
    }
    std::weak_ptr<TextileConfigurationViewController> weak = weakSelf();
    // The fields change only after the user agrees. The question outlives this call, so its
    // handler carries a copy of the placemark.
    ui::AlertPresenter::show(*this, "¿Desea utilizar la siguiente ubicación?", message, "Sí", std::nullopt, {"No"},
        [weak, place = *placemark](ui::AlertController& alert, const ui::AlertAction&, int index) {
            auto self = weak.lock();
            // "Sí" is passed as the cancel button and "No" as an ordinary one, so here the cancel
            // index means consent.
            if (self && index == alert.cancelButtonIndex())
                self->applyPlacemark(place);
        });
}

// Changes just the fields; the draft gets the place when the form is next saved.
void TextileConfigurationViewController::applyPlacemark(const services::Placemark& placemark)
{
    // A value the address lacks leaves its field as it was.
    const auto address = placemark.addressDictionary();
    if (const auto zip = addressValue(address, "ZIP"))
        postalCodeTextField->setText(*zip);
    if (const auto state = addressValue(address, "State"))
        provinceTextField->setText(*state);
    if (const auto city = addressValue(address, "City"))
        municipalityTextField->setText(*city);
}
