/*
 * Builds the poster order form and collects what the user enters. loadView creates the views, and
 * setupForm then fits them to the poster the chooser has handed over. Tables and pickers call back
 * into this object, which keeps the formats switched on in switchValues by type and the attribute
 * values in attributesToSend by attribute id. Controls in the rows carry their row number as tag,
 * which leads back to the format or attribute. While a picture is chosen, imageViewCurrent
 * remembers its target, and viewWillAppear brings the buttons around it up to date.
 */
#include "promotion/PromotionViewController.h"

#include <algorithm>
#include <iostream>

#include "app/AppSingleton.h"
#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "platform/services/ImageCache.h"
#include "ui/AttributesTableViewCell.h"
#include "ui/FormatTableViewCell.h"
#include "ui/ImageAttributeTableViewCell.h"
#include "ui/PickerAttributeTableViewCell.h"
#include "ui/Presenters.h"
#include "ui/PromotionImagePreviewViewController.h"
#include "ui/RoundedUIButton.h"
#include "ui/RoundedUITextField.h"
#include "ui/WebPreviewViewController.h"
#include "ui/ImageDataAddress.h"

namespace {

const ui::Color white{1, 1, 1, 1};
constexpr int emailFieldCount = 3;
// E-mail fields are tagged apart from the attribute rows, whose tags are their row numbers.
constexpr int firstEmailTag = 1001;
constexpr double datePickerHeight = 216;
constexpr double dateToolbarHeight = 44;

template <class T>
std::shared_ptr<T> addView(ui::View& parent, const std::string& identifier, ui::Rect frame)
{
    auto view = parent.add<T>(identifier);
    view->setFrame(frame);
    return view;
}

std::shared_ptr<ui::Button> addButton(ui::View& parent, const std::string& identifier, const std::string& title, ui::Rect frame,
    std::function<void(ui::Control&)> action)
{
    auto button = addView<ui::Button>(parent, identifier, frame);
    button->setTitle(title);
    button->addTarget(ui::ControlEvent::touchUpInside, std::move(action));
    return button;
}

// A row of the vertical form: a plain view of the form's width and the given height.
std::shared_ptr<ui::View> formRow(ui::StackView& form, double height, const std::string& identifier = {})
{
    auto row = std::make_shared<ui::View>(identifier);
    // The width is read once, here, so the form needs its frame before rows are added to it.
    row->setFrame({0, 0, form.frame().size.width, height});
    form.addArrangedSubview(row);
    return row;
}

void setHeight(ui::View& view, double height)
{
    ui::Rect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

// Switches the four controls of one picture block together; null ones are skipped. The attach
// button and its label share a flag. With a picture the callers pass false, true, false, and
// without one true, false, true, so either the picture with its remove button shows or the offer
// to attach one.
void showControls(ui::View* image, ui::View* attachButton, ui::View* attachLabel, ui::View* removeButton, bool imageHidden,
    bool attachHidden, bool removeHidden)
{
    if (image)
        image->setHidden(imageHidden);
    if (attachButton)
        attachButton->setHidden(attachHidden);
    if (attachLabel)
        attachLabel->setHidden(attachHidden);
    if (removeButton)
        removeButton->setHidden(removeHidden);
}

}

PromotionViewController::PromotionViewController()
    : PromotionViewController(NetworkManager::shared())
{
}

// Declares the two segues the form opens itself: the poster picture and the web preview. Each has
// its destination made by a lambda, without a storyboard scene.
PromotionViewController::PromotionViewController(NetworkManager& networkManager)
    : networkManager_(networkManager)
{
    declareSegue(ui::SegueDeclaration::present(promotionImageSegue, [] { return std::make_shared<PromotionImagePreviewViewController>(); },
        ui::ModalPresentationStyle::fullScreen));
    declareSegue(ui::SegueDeclaration::present(previewPromotionSegue, [] { return std::make_shared<WebPreviewViewController>(); },
        ui::ModalPresentationStyle::fullScreen));
}

// For callbacks that must not keep the form alive. The form has to be owned by a shared_ptr, as
// the registered scene makes it; otherwise shared_from_this throws std::bad_weak_ptr.
std::weak_ptr<PromotionViewController> PromotionViewController::weakSelf()
{
    return std::static_pointer_cast<PromotionViewController>(shared_from_this());
}

// ---- Views ----

void PromotionViewController::loadView()
{
    ViewController::loadView();
    const ui::Rect bounds = view().bounds();
    const double width = bounds.size.width;
    // Leaves a margin of 20 on each side; the form starts at x = 20 with this width.
    const double inner = width - 40;

    addButton(view(), "exitButton", "Cerrar", {width - 120, 10, 100, 40}, [this](ui::Control&) { exitButtonAction(); });

    auto scroll = addView<ui::ScrollView>(view(), "scrollView", {0, 60, width, bounds.size.height - 60});
    scrollView = scroll;
    // The height stays 0 until setupForm has sized the tables and can measure where the last row
    // ends.
    auto form = addView<ui::StackView>(*scroll, "formStackView", {20, 0, inner, 0});
    form->setAxis(ui::LayoutAxis::vertical);
    form->setSpacing(12);

    auto poster = formRow(*form, 300);
    promotionImageView = addView<ui::ImageView>(*poster, "promotionImageView", {0, 0, inner, 300});
    promotionImageView->setContentMode(ui::ContentMode::scaleAspectFit);
    // An untitled button with the picture's frame, added after it so that it lies on top: a tap on
    // the poster opens the larger view.
    addButton(*poster, "promotionImageButton", "", {0, 0, inner, 300},
        [this](ui::Control&) { triggerSegue(promotionImageSegue, this); });
    auto language = formRow(*form, 120);
    languagePickerView = addView<ui::PickerView>(*language, "languagePickerView", {0, 0, inner, 120});

    // The number of rows depends on the poster, which loadView does not look at, so table and
    // constraint start at height 0 and setupForm sets both.
    auto formatRows = addView<ui::TableView>(*form, "formatTable", {0, 0, inner, 0});
    formatRows->setRowHeight(formatRowHeight);
    form->addArrangedSubview(formatRows);
    formatTable = formatRows;
    auto formatHeight = std::make_shared<ui::LayoutConstraint>("constraintHeightTableFormat", 0.0);
    view().addConstraint(formatHeight);
    constraintHeightTableFormat = formatHeight;

    // The logo block comes before the attribute rows, whose picture controls share its names.
    auto logoBlock = addView<ui::StackView>(*form, "imageLogoStackView", {0, 0, inner, logoBlockHeight});
    form->addArrangedSubview(logoBlock);
    imageLogoStackView = logoBlock;
    auto logoView = addView<ui::View>(*logoBlock, "imageLogoView", {0, 0, inner, logoBlockHeight});
    logoBlock->addArrangedSubview(logoView);
    imageLogoView = logoView;
    addView<ui::Label>(*logoView, "logoTitleLabel", {0, 0, inner, 24})->setText("Logotipo del establecimiento");
    attachLogoImageButton = addButton(*logoView, "attachLogoImageButton", "Adjuntar logotipo", {0, 30, 180, 40},
        [this](ui::Control& sender) { searchLogoInGallery(static_cast<ui::Button&>(sender)); });
    attachLogoLabel = addView<ui::Label>(*logoView, "attachLogoLabel", {190, 30, inner - 190, 40});
    attachLogoLabel->setText("Adjunta el logotipo del establecimiento");
    imageLogo = addView<ui::ImageView>(*logoView, "imageLogo", {0, 30, 120, 120});
    imageLogo->setContentMode(ui::ContentMode::scaleAspectFit);
    // The block starts without a logo: picture and remove button hidden, attach button and label
    // visible.
    imageLogo->setHidden(true);
    removeImageLogoButton = addButton(*logoView, "removeImageLogoButton", "Quitar logotipo", {130, 30, 150, 40},
        [this](ui::Control& sender) { removeImageButtonAction(static_cast<ui::Button&>(sender)); });
    removeImageLogoButton->setHidden(true);

    auto attributeRows = addView<ui::TableView>(*form, "attributeTable", {0, 0, inner, 0});
    form->addArrangedSubview(attributeRows);
    attributeTable = attributeRows;
    auto attributesHeight = std::make_shared<ui::LayoutConstraint>("attributesConstrains", 0.0);
    view().addConstraint(attributesHeight);
    attributesConstrains = attributesHeight;

    auto customer = formRow(*form, 200);
    poldLabel = addView<ui::Label>(*customer, "poldLabel", {0, 0, inner, 24});
    poldTextField = addView<ui::TextField>(*customer, "poldTextField", {0, 28, inner - 130, 40});
    poldTextField->setPlaceholder("Código Norvato");
    poldTextField->addTarget(ui::ControlEvent::editingChanged, [this](ui::Control&) { changeValueCustomer(); });
    addButton(*customer, "searchPOLDCodeButton", "Buscar", {inner - 120, 28, 120, 40}, [this](ui::Control&) { searchPOLDCodeAction(); });
    poldAviseLabel = addView<ui::Label>(*customer, "poldAviseLabel", {0, 72, inner, 72});
    poldAviseLabel->setNumberOfLines(0);
    establishmentNameTextField = addView<ui::TextField>(*customer, "establishmentNameTextField", {0, 150, inner, 40});
    establishmentNameTextField->setPlaceholder("Nombre del establecimiento");

    auto period = addView<ui::StackView>(*form, "vigenciaStackView", {0, 0, inner, 200});
    period->setAxis(ui::LayoutAxis::vertical);
    form->addArrangedSubview(period);
    vigenciaStackView = period;
    auto menuRow = formRow(*period, 40);
    addView<ui::Label>(*menuRow, "showMenuLabel", {0, 0, inner - 70, 40})->setText("Mostrar en la carta online");
    showMenuSwitch = addView<ui::Switch>(*menuRow, "showMenuSwitch", {inner - 60, 0, 60, 40});
    showMenuSwitch->setOn(true);
    showMenuSwitch->addTarget(ui::ControlEvent::valueChanged, [this](ui::Control&) { clickShowMenuSwitch(); });
    auto datesRow = formRow(*period, 40);
    dateFromTextView = addView<RoundedUITextField>(*datesRow, "dateFromTextView", {0, 0, inner / 2 - 5, 40});
    dateFromTextView->setPlaceholder("Desde (dd-mm-aaaa)");
    dateToTextView = addView<RoundedUITextField>(*datesRow, "dateToTextView", {inner / 2 + 5, 0, inner / 2 - 5, 40});
    dateToTextView->setPlaceholder("Hasta (dd-mm-aaaa)");
    auto daysRow = formRow(*period, 40);
    configureDaysButton = addView<RoundedUIButton>(*daysRow, "configureDaysButton", {0, 0, inner, 40});
    configureDaysButton->setTitle("Configurar días");
    configureDaysButton->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { configureDays(); });

    auto emails = formRow(*form, 48.0 * emailFieldCount);
    // The fields sit 48 apart at y = 0, 48 and 96, are named emailTextField1 to emailTextField3
    // and carry the tags 1001 to 1003, by which isEmailField knows them.
    for (int index = 0; index < emailFieldCount; ++index) {
        auto field = addView<ui::TextField>(*emails, "emailTextField" + std::to_string(index + 1), {0, 48.0 * index, inner, 40});
        field->setPlaceholder("Email");
        field->setKeyboardType(ui::KeyboardType::emailAddress);
        field->setTag(firstEmailTag + index);
        emailTextFieldList.emplace_back(field);
    }
    auto comment = formRow(*form, 100);
    freeTextForSupport = addView<ui::TextView>(*comment, "freeTextForSupport", {0, 0, inner, 100});

    auto buttons = formRow(*form, 44);
    auto preview = addButton(*buttons, "previewButton", "Previsualizar", {0, 0, inner / 2 - 5, 44},
        [this](ui::Control& sender) { comprobateAndSendAction(sender); });
    // Both buttons call the same handler and pass themselves as sender; this one has tag 0 and the
    // send button tag 1.
    preview->setTag(0);
    auto send = addButton(*buttons, "sendButton", "Enviar", {inner / 2 + 5, 0, inner / 2 - 5, 44},
        [this](ui::Control& sender) { comprobateAndSendAction(sender); });
    send->setTag(1);

    // The veil covers the whole form; the days panel lies above it.
    auto veil = addView<ui::View>(view(), "veloView", bounds);
    veil->setBackgroundColor(ui::Color{0, 0, 0, 0.5});
    veloView = veil;
    veloActivityIndicator = addView<ui::ActivityIndicatorView>(*veil, "veloActivityIndicator", {width / 2 - 20, bounds.size.height / 2 - 20, 40, 40});
    veloActivityIndicator->setHidesWhenStopped(false);
    // The indicator turns from the start and is never hidden by stopping; whether it is seen
    // depends on the veil behind it and on showDaysPanel.
    veloActivityIndicator->startAnimating();

    auto days = addView<ui::View>(view(), "visualizationDaysView", {20, 100, inner, 460});
    visualizationDaysView = days;
    messageConfigurationDaysLabel = addView<ui::Label>(*days, "messageConfigurationDaysLabel", {10, 10, inner - 20, 80});
    messageConfigurationDaysLabel->setNumberOfLines(0);
    const char* dayNames[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    // Must keep the order of dayNames, as one index serves both: index 0 is Monday and
    // showPromotionDay1Switch, index 6 is Sunday and showPromotionDay7Switch.
    ui::Outlet<ui::Switch>* daySwitchOutlets[] = {&showPromotionDay1Switch, &showPromotionDay2Switch, &showPromotionDay3Switch,
        &showPromotionDay4Switch, &showPromotionDay5Switch, &showPromotionDay6Switch, &showPromotionDay7Switch};
    for (int day = 0; day < 7; ++day) {
        // The last day, index 6, starts at 100 + 264 = 364 and ends at 404, just above the closing
        // button at 410.
        const double y = 100 + 44.0 * day;
        const std::string number = std::to_string(day + 1);
        addView<ui::Label>(*days, "dayLabel" + number, {10, y, inner - 90, 40})->setText(dayNames[day]);
        auto daySwitch = addView<ui::Switch>(*days, "showPromotionDay" + number + "Switch", {inner - 70, y, 60, 40});
        // Every day starts switched on, so a user who never opens the panel leaves all seven
        // chosen.
        daySwitch->setOn(true);
        *daySwitchOutlets[day] = daySwitch;
    }
    addButton(*days, "closeConfigureDaysButton", "Aceptar", {10, 410, inner - 20, 40}, [this](ui::Control&) { closeConfigureDays(); });
}

void PromotionViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    setupForm();
}

// Brings the controls around the last handled picture in line with whether it now holds an image;
// picking a picture sets only the image and relies on this. The reference is weak, so a cell that
// has gone in the meantime is skipped.
void PromotionViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    if (const auto current = imageViewCurrent.lock()) {
        const bool hasImage = current->image().has_value();
        updateImageControls(*current, !hasImage, hasImage, !hasImage);
    }
    loadPromotionImage();
}

// Fits the views to the poster, and the order matters. The logo attributes are split off first,
// because the row count and the table heights depend on what is left. Cells are registered before
// the tables get their data source. The form is measured at the very end, when each block has its
// final height.
void PromotionViewController::setupForm()
{
    const auto& information = AppSingleton::shared().applicationInformation;
    if (information)
        validations = information->validations;
    veloView->setHidden(true);
    visualizationDaysView->setHidden(true);
    messageConfigurationDaysLabel->setText(
        "Días en los que se mostrará la promoción (para adaptarnos al horario de hostelería los días empiezan y terminan a las "
        + (validations ? validations->promotionHourDayInit : std::string()) + " de la mañana)");

    removeLogoAttributes();
    imageLogoStackView->setHidden(!hasLogo_);

    const std::size_t formatCount = formats ? formats->size() : 0;
    // One row height per format: three formats at a row height of 50 give 150, and no formats give
    // 0. The constant is then copied into the table's frame.
    constraintHeightTableFormat->setConstant(formatTable->rowHeight() * static_cast<double>(formatCount));
    setHeight(*formatTable, constraintHeightTableFormat->constant());
    // Uses the function heightForRow also calls for a single row, with the same logo block height,
    // so that the table and its rows are measured by one rule.
    attributesConstrains->setConstant(attributeTableHeight(attributeRows(), imageLogoStackView->frame().size.height));
    setHeight(*attributeTable, attributesConstrains->constant());

    // An unset flag counts as false. The display period is then hidden and its date fields get no
    // pickers.
    vigenciaStackView->setHidden(!showMenuOnline.value_or(false));
    if (showMenuOnline.value_or(false)) {
        installDatePicker(*dateFromTextView, "From", [this] { cancelActionFrom(); }, [this] { doneActionFrom(); });
        installDatePicker(*dateToTextView, "To", [this] { cancelActionTo(); }, [this] { doneActionTo(); });
    }

    const auto& loginResult = AppSingleton::shared().loginResult;
    // Without a login result, or with the flag unset, the code counts as optional: no asterisk and
    // the milder note.
    if (loginResult && loginResult->customerCodeRequired.value_or(false)) {
        poldLabel->setText("Código Norvato*");
        poldAviseLabel->setText("Si no introduces el código Norvato REAL del PdV, los datos del cliente y de sus cartas no se volcarán "
                                "correctamente provocando errores. Por favor, asegúrate antes de cursar el pedido.");
    } else {
        poldLabel->setText("Código Norvato");
        poldAviseLabel->setText("Si no conoces el código Norvato, no lo informes.");
    }

    // The casts give all entries one type, which the braced list needs for its element type to be
    // deduced.
    for (ui::TextField* field : {poldTextField.get(), establishmentNameTextField.get(), static_cast<ui::TextField*>(dateFromTextView.get()),
             static_cast<ui::TextField*>(dateToTextView.get())})
        field->setDelegate(this);
    for (const auto& field : emailTextFieldList)
        field->setDelegate(this);
    freeTextForSupport->setDelegate(this);

    registerAttributeCells(*formatTable);
    registerAttributeCells(*attributeTable);
    for (ui::TableView* table : {formatTable.get(), attributeTable.get()}) {
        table->setDataSource(this);
        table->setDelegate(this);
    }
    languagePickerView->setDataSource(this);
    languagePickerView->setDelegate(this);
    languagePickerView->reloadAllComponents();
    // The picker starts on the language whose picture the form shows, so that what is seen is
    // what is ordered.
    if (languagesList && promotionImageResource) {
        // Finds the language by comparing pictures: a match at the third language selects row 2.
        // Without a match the picker is left as it stands after loading.
        const auto shown = std::find_if(languagesList->begin(), languagesList->end(),
            [&](const Posters::Promotion::Language& language) { return language.image == *promotionImageResource; });
        if (shown != languagesList->end())
            languagePickerView->selectRow(static_cast<int>(shown - languagesList->begin()), 0);
    }

    // The layout has to run first, as it places the rows that are measured next. A last row at y =
    // 1200 with height 44 makes the form 1244 high and the scrolled content 1284, with 40 to spare
    // below.
    if (auto* form = scrollView->find<ui::StackView>("formStackView")) {
        form->layoutSubviews();
        const ui::Rect last = form->arrangedSubviews().back()->frame();
        setHeight(*form, last.origin.y + last.size.height);
        scrollView->setContentSize({view().frame().size.width, form->frame().size.height + 40});
    }
}

// Runs on each appearance and after a change of language; without a picture it clears the view
// instead of leaving the former one.
void PromotionViewController::loadPromotionImage()
{
    if (!promotionImageResource) {
        promotionImageView->setImage(std::nullopt);
        return;
    }
    services::ImageCache::shared().setImage(*promotionImageView,
        services::ImageResource{promotionImageResource->cacheKey, promotionImageResource->downloadURL.absoluteString()});
}

void PromotionViewController::removeLogoAttributes()
{
    // The leading "::" calls the free function; without it the name would mean this method, which
    // takes no arguments.
    const PosterAttributes split = ::removeLogoAttributes(attributesPromo.value_or(std::vector<Attribute>{}));
    // An absent list stays absent; only an existing one is replaced by the remaining rows.
    if (attributesPromo)
        attributesPromo = split.rows;
    hasLogo_ = split.hasLogo;
}

// Returns a reference in either case, to the poster's list or to a static empty one, so callers
// need no check for an absent list. It must not be kept across a change of attributesPromo.
const std::vector<Attribute>& PromotionViewController::attributeRows() const
{
    static const std::vector<Attribute> none;
    return attributesPromo ? *attributesPromo : none;
}

// The one place where a row number or tag becomes an attribute. The range is checked before the
// cast to an unsigned type, so a negative row gives null and not a huge index. The pointer leads
// into attributesPromo and ends with it.
const Attribute* PromotionViewController::attributeAt(std::int64_t row) const
{
    const std::vector<Attribute>& rows = attributeRows();
    if (row < 0 || row >= static_cast<std::int64_t>(rows.size()))
        return nullptr;
    return &rows[static_cast<std::size_t>(row)];
}

ImageAttributeTableViewCell* PromotionViewController::imageCellAt(std::int64_t row) const
{
    // A row with an attribute lies within the table, whose rows an int counts.
    if (!attributeAt(row))
        return nullptr;
    // A row showing a text field or a picker fails the cast and gives null, so callers get either
    // a picture cell or nothing.
    return dynamic_cast<ImageAttributeTableViewCell*>(attributeTable->cellForRow({0, static_cast<int>(row)}));
}

// The tag alone does not prove that a view belongs to a row: poldTextField shares this delegate
// but is given no row number. Only views inside the attribute table are therefore looked up, and
// all others give null.
const Attribute* PromotionViewController::attributeOfRowView(ui::View& view)
{
    if (!attributeTable || !view.isDescendantOf(*attributeTable))
        return nullptr;
    return attributeAt(view.tag());
}

void PromotionViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() == promotionImageSegue) {
        if (auto* preview = segue.destinationAs<PromotionImagePreviewViewController>())
            preview->imageToShow = promotionImageResource;
    } else if (segue.identifier() == previewPromotionSegue) {
        if (auto* preview = segue.destinationAs<WebPreviewViewController>())
            preview->previewUrl = previewUrl;
        // The address is good for one preview; clearing it keeps a later segue from showing the
        // former one.
        previewUrl.reset();
    }
}

// ---- Formats, display period and days ----

void PromotionViewController::exitButtonAction()
{
    dismiss(true);
}

// The switch's tag is its row, but the value is kept under the format's type. With types 7 and 9
// in the list, the switch in row 1 sets the entry of 9. Formats of the same type would share one
// entry.
void PromotionViewController::switchValueChanged(ui::Switch& sender)
{
    if (!formats || sender.tag() < 0 || sender.tag() >= static_cast<int>(formats->size()))
        return;
    switchValues[(*formats)[static_cast<std::size_t>(sender.tag())].typeId] = sender.isOn();
}

void PromotionViewController::clickShowMenuSwitch()
{
    updateDateFieldsEnabled();
}

// Only enables or dims the two dates and the days button. Dates already entered stay in their
// fields while the switch is off.
void PromotionViewController::updateDateFieldsEnabled()
{
    const bool enabled = showMenuSwitch->isOn();
    for (ui::Control* control : {static_cast<ui::Control*>(dateFromTextView.get()), static_cast<ui::Control*>(dateToTextView.get()),
             static_cast<ui::Control*>(configureDaysButton.get())}) {
        control->setEnabled(enabled);
        control->setAlpha(enabled ? 1.0 : 0.5);
    }
}

void PromotionViewController::configureDays()
{
    showDaysPanel(true);
}

void PromotionViewController::closeConfigureDays()
{
    showDaysPanel(false);
}

// The days panel borrows the veil that otherwise carries the activity indicator. The indicator is
// hidden while the panel is open and made visible again on closing, ready for the veil's next use.
void PromotionViewController::showDaysPanel(bool show)
{
    veloView->setHidden(!show);
    visualizationDaysView->setHidden(!show);
    veloActivityIndicator->setHidden(show);
}

// In day order, Monday at index 0; the pointers belong to the views and are not to be kept beyond
// them.
std::vector<ui::Switch*> PromotionViewController::daySwitches() const
{
    return {showPromotionDay1Switch.get(), showPromotionDay2Switch.get(), showPromotionDay3Switch.get(), showPromotionDay4Switch.get(),
        showPromotionDay5Switch.get(), showPromotionDay6Switch.get(), showPromotionDay7Switch.get()};
}

// Makes a date picker stand in for the keyboard, with a bar of two buttons above it. The picker is
// not stored in a member: finishDateEditing gets it back from the field's input view. The name,
// "From" or "To", only keeps the identifiers of the two sets apart.
void PromotionViewController::installDatePicker(RoundedUITextField& field, const std::string& name, std::function<void()> cancel,
    std::function<void()> done)
{
    const double width = ui::Screen::mainBounds().size.width;
    auto picker = std::make_shared<ui::DatePicker>();
    picker->setIdentifier("date" + name + "Picker");
    picker->setMode(ui::DatePickerMode::date);
    picker->setFrame({0, 0, width, datePickerHeight});
    field.setInputView(picker);

    auto toolbar = std::make_shared<ui::View>("date" + name + "Toolbar");
    toolbar->setFrame({0, 0, width, dateToolbarHeight});
    addButton(*toolbar, "cancel" + name + "Button", "Cancelar", {8, 0, 100, dateToolbarHeight},
        [cancel = std::move(cancel)](ui::Control&) { cancel(); });
    addButton(*toolbar, "done" + name + "Button", "Hecho", {width - 108, 0, 100, dateToolbarHeight},
        [done = std::move(done)](ui::Control&) { done(); });
    field.setInputAccessoryView(toolbar);
}

// Ends the editing of a date either way. Done writes the picker's date into the field; cancel
// empties the field, even if it held a date before. The text is set before editing ends, so the
// end-of-editing callbacks already see the final value.
void PromotionViewController::finishDateEditing(RoundedUITextField& field, bool keepPickedDate)
{
    if (keepPickedDate) {
        if (auto* picker = dynamic_cast<ui::DatePicker*>(field.inputView().get())) {
            text::DateFormatter& formatter = AppFormatter::shared().genericDateFormatter;
            // The formatter is shared, so its pattern is set right before use and not assumed from
            // an earlier call.
            formatter.setDateFormat("dd-MM-yyyy");
            field.setText(formatter.string(picker->date()));
        }
    } else {
        field.setText("");
    }
    view().endEditing(true);
}

void PromotionViewController::cancelActionFrom()
{
    finishDateEditing(*dateFromTextView, false);
}

void PromotionViewController::cancelActionTo()
{
    finishDateEditing(*dateToTextView, false);
}

void PromotionViewController::doneActionFrom()
{
    finishDateEditing(*dateFromTextView, true);
}

void PromotionViewController::doneActionTo()
{
    finishDateEditing(*dateToTextView, true);
}

// ---- Tables ----

int PromotionViewController::numberOfRows(ui::TableView& table, int)
{
    if (&table == formatTable.get())
        return static_cast<int>(formats ? formats->size() : 0);
    return static_cast<int>(attributeRows().size());
}

// Format rows all have the table's own height. An attribute row is measured as a list of one, and
// a row without an attribute falls back to the table's height.
double PromotionViewController::heightForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    if (&table == formatTable.get())
        return table.rowHeight();
    const Attribute* attribute = attributeAt(indexPath.row);
    return attribute ? attributeTableHeight({*attribute}, imageLogoStackView->frame().size.height) : table.rowHeight();
}

std::shared_ptr<ui::TableViewCell> PromotionViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    const int row = indexPath.row;
    if (&table == formatTable.get()) {
        auto cell = table.dequeue<FormatTableViewCell>(std::string(FormatTableViewCell::cellReuseIdentifier), indexPath);
        if (!cell || !formats || row < 0 || row >= static_cast<int>(formats->size()))
            return cell;
        const Posters::Promotion::Support& format = (*formats)[static_cast<std::size_t>(row)];
        cell->nameLabel->setText(format.typeName);
        cell->isSelectedSwitch->setTag(row);
        // The switch is set from the stored value, not from what the reused cell last showed; a
        // type without an entry is off.
        const auto chosen = switchValues.find(format.typeId);
        cell->isSelectedSwitch->setOn(chosen != switchValues.end() && chosen->second);
        // A reused cell still has the target of its earlier use. Without this, one change would
        // call switchValueChanged several times.
        cell->isSelectedSwitch->removeAllTargets();
        cell->isSelectedSwitch->addTarget(ui::ControlEvent::valueChanged,
            [this](ui::Control& sender) { switchValueChanged(static_cast<ui::Switch&>(sender)); });
        return cell;
    }

    const Attribute* attribute = attributeAt(row);
    // A row past the attributes still gets a cell, a plain one that is left unfilled.
    if (!attribute)
        return table.dequeueReusableCell(std::string(AttributesTableViewCell::cellReuseIdentifier), indexPath);
    const std::string reuseIdentifier(attributeCellReuseIdentifier(attribute->typeId));
    if (attribute->typeId == posterAttributeType::image) {
        auto cell = table.dequeue<ImageAttributeTableViewCell>(reuseIdentifier, indexPath);
        cell->nameLabel->setText(attribute->name);
        // All four views need the row: the buttons find their cell by it, and the picture finds
        // its attribute by it once an image has been picked.
        for (ui::View* view : {static_cast<ui::View*>(cell->imageLogo.get()), static_cast<ui::View*>(cell->removeImageLogoButton.get()),
                 static_cast<ui::View*>(cell->attachLogoImageButton.get()), static_cast<ui::View*>(cell->attachLogoLabel.get())})
            view->setTag(row);
        cell->attachLogoImageButton->setTitle("Adjuntar imagen");
        cell->attachLogoLabel->setText("Adjunta una imagen");
        cell->removeImageLogoButton->setTitle("Quitar imagen");
        cell->attachLogoImageButton->removeAllTargets();
        cell->attachLogoImageButton->addTarget(ui::ControlEvent::touchUpInside,
            [this](ui::Control& sender) { searchLogoInGallery(static_cast<ui::Button&>(sender)); });
        // As with the format switches, old targets go first, so that one tap runs the action once.
        cell->removeImageLogoButton->removeAllTargets();
        cell->removeImageLogoButton->addTarget(ui::ControlEvent::touchUpInside,
            [this](ui::Control& sender) { removeImageButtonAction(static_cast<ui::Button&>(sender)); });
        const bool hasImage = cell->imageLogo->image().has_value();
        showControls(cell->imageLogo.get(), cell->attachLogoImageButton.get(), cell->attachLogoLabel.get(), cell->removeImageLogoButton.get(),
            !hasImage, hasImage, !hasImage);
        return cell;
    }
    if (attribute->typeId == posterAttributeType::list) {
        auto cell = table.dequeue<PickerAttributeTableViewCell>(reuseIdentifier, indexPath);
        cell->nameLabel->setText(attribute->name);
        // Must be filled before the picker reloads, because its row count and titles are read from
        // here. The order is kept per attribute, so a chosen row number means the same value
        // later.
        sortedValues_[attribute->id] = attribute->sortedValues();
        cell->elementPickerView->setTag(row);
        cell->elementPickerView->setDataSource(this);
        cell->elementPickerView->setDelegate(this);
        cell->elementPickerView->reloadAllComponents();
        cell->elementPickerView->selectRow(0, 0);
        // The row shows its first value, and that is the attribute's value until another is chosen.
        if (const auto& values = sortedValues_[attribute->id]; !values.empty())
            attributesToSend[attribute->id] = values.front().value;
        return cell;
    }
    auto cell = table.dequeue<AttributesTableViewCell>(reuseIdentifier, indexPath);
    cell->nameLabel->setText(attribute->name);
    cell->inputTextField->setTag(row);
    cell->inputTextField->setDelegate(this);
    // The table may reuse or rebuild the cell, so the typed text comes back from attributesToSend;
    // an attribute without an entry shows an empty field.
    const auto value = attributesToSend.find(attribute->id);
    cell->inputTextField->setText(value == attributesToSend.end() ? std::string() : value->second);
    return cell;
}

// ---- Pickers ----

int PromotionViewController::numberOfComponents(ui::PickerView&)
{
    return 1;
}

int PromotionViewController::numberOfRows(ui::PickerView& picker, int)
{
    if (&picker == languagePickerView.get())
        return static_cast<int>(languagesList ? languagesList->size() : 0);
    const Attribute* attribute = attributeAt(picker.tag());
    // For an attribute whose values have not been sorted yet, the look-up creates an empty list
    // and the picker has no rows.
    return attribute ? static_cast<int>(sortedValues_[attribute->id].size()) : 0;
}

// Serves the language picker and the pickers in the rows, told apart by address and then by tag. A
// fitting label is reused and only its text changes; a row out of range gets an empty text.
std::shared_ptr<ui::View> PromotionViewController::pickerViewForRow(ui::PickerView& picker, int row, int,
    std::shared_ptr<ui::View> reusingView)
{
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setFont(ui::Font{"Montserrat-Regular", 19});
        label->setTextColor(white);
        label->setTextAlignment(ui::TextAlignment::center);
    }
    std::string title;
    if (&picker == languagePickerView.get()) {
        if (languagesList && row >= 0 && row < static_cast<int>(languagesList->size()))
            title = (*languagesList)[static_cast<std::size_t>(row)].name;
    } else if (const Attribute* attribute = attributeAt(picker.tag())) {
        const auto& values = sortedValues_[attribute->id];
        if (row >= 0 && row < static_cast<int>(values.size()))
            title = values[static_cast<std::size_t>(row)].value;
    }
    label->setText(title);
    return label;
}

// Choosing a language swaps the poster picture for that language's own. In an attribute row the
// choice is stored as the value's text, not as its position, and replaces the first value that
// cellForRow put there.
void PromotionViewController::pickerDidSelectRow(ui::PickerView& picker, int row, int)
{
    if (&picker == languagePickerView.get()) {
        if (!languagesList || row < 0 || row >= static_cast<int>(languagesList->size()))
            return;
        promotionImageResource = (*languagesList)[static_cast<std::size_t>(row)].image;
        loadPromotionImage();
        return;
    }
    const Attribute* attribute = attributeAt(picker.tag());
    if (!attribute)
        return;
    const auto& values = sortedValues_[attribute->id];
    if (row >= 0 && row < static_cast<int>(values.size()))
        attributesToSend[attribute->id] = values[static_cast<std::size_t>(row)].value;
}

// ---- Text input ----

bool PromotionViewController::isEmailField(const ui::TextField& field) const
{
    // Compares tags, not addresses, so the tags from 1001 on must stay reserved for these fields.
    return std::any_of(emailTextFieldList.begin(), emailTextFieldList.end(),
        [&](const ui::Outlet<ui::TextField>& email) { return email->tag() == field.tag(); });
}

bool PromotionViewController::isDateField(const ui::TextField& field) const
{
    return &field == dateFromTextView.get() || &field == dateToTextView.get();
}

// The keyboard is set at each start of editing because a reused cell may have served a price
// before and a plain text now. E-mail fields keep the keyboard given in loadView.
void PromotionViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidBeginEditing(field);
    if (isEmailField(field))
        return;
    if (const Attribute* attribute = attributeOfRowView(field))
        field.setKeyboardType(attribute->typeId == posterAttributeType::price ? ui::KeyboardType::decimalPad : ui::KeyboardType::defaultType);
}

// Decides on each change of text. Date fields refuse all typing, and every other field accepts it
// except a price row, where the resulting text is judged by priceTextRefusal with the attribute's
// maximum length.
text::KeyAnswer PromotionViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement)
{
    // The dates come from their pickers, which stand in for the keyboard.
    if (isDateField(field))
        return false;
    if (isEmailField(field))
        return true;
    const Attribute* attribute = attributeOfRowView(field);
    if (!attribute || attribute->typeId != posterAttributeType::price)
        return true;
    const std::int64_t maxLength = attribute->maxLength;
    return shouldChangeText(field.text(), range, replacement,
        [maxLength](const std::string& candidate) { return priceTextRefusal(candidate, maxLength); });
}

// Attribute texts reach attributesToSend here, at the end of editing and not with each key, so a
// field still being edited has not stored its last change. Fields outside the attribute table,
// such as the customer's code, store nothing here.
void PromotionViewController::textFieldDidEndEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidEndEditing(field);
    if (isEmailField(field))
        return;
    const Attribute* attribute = attributeOfRowView(field);
    if (!attribute)
        return;
    // A price is kept, shown and sent with a decimal comma, as the server reads it ("2.5" is
    // "2,5"); one that is no amount stays as typed for the check to name.
    if (attribute->typeId == posterAttributeType::price) {
        // The result holds a string only when the text is an amount; the field is then rewritten
        // before its text is stored below, so that shown and stored text agree.
        const auto amount = AppFormatter::typedAmountText(field.text(), AppFormatter::maximumPrice);
        if (const std::string* text = std::get_if<std::string>(&amount))
            field.setText(*text);
    }
    attributesToSend[attribute->id] = field.text();
}

bool PromotionViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Return moves on to the next field; the false below keeps the field from handling the key
    // itself.
    focusNextField(*this, field);
    return false;
}

// ---- Pictures ----

void PromotionViewController::searchLogoInGallery(ui::Button& sender)
{
    openLogoPicker(sender);
}

// Notes which picture the choice is meant for before the gallery opens, since the picker's
// callback does not say. The establishment's logo is known by its own button, a picture row by the
// tag of the tapped one. The picker is created on first use and kept for later ones.
void PromotionViewController::openLogoPicker(ui::Button& sender)
{
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::photoLibrary)) {
        std::clog << "Can't open the gallery" << std::endl;
        return;
    }
    if (&sender == attachLogoImageButton.get()) {
        imageViewCurrent = imageLogo.lock();
    } else if (auto* cell = imageCellAt(sender.tag())) {
        imageViewCurrent = cell->imageLogo.lock();
    }
    if (!imagePicker)
        imagePicker = std::make_shared<ui::ImagePickerController>();
    imagePicker->setDelegate(this);
    imagePicker->allowsEditing = false;
    imagePicker->sourceType = ui::ImagePickerSourceType::photoLibrary;
    imagePicker->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    present(imagePicker, true);
}

// Puts the chosen image into the remembered view. If that view has gone or no image came back,
// nothing changes, but the picker closes all the same. The establishment's logo stays only in its
// view, while a row's picture is also stored as text under its attribute.
void PromotionViewController::imagePickerDidFinishPicking(ui::ImagePickerController& picker, const ui::ImagePickerResult& result)
{
    if (const auto current = imageViewCurrent.lock(); current && result.originalImage) {
        current->setImage(result.originalImage);
        if (current.get() != imageLogo.get()) {
            if (const Attribute* attribute = attributeOfRowView(*current)) {
                // If the picture cannot be encoded, the attribute's former entry is erased, so
                // that an earlier picture is not kept under the new one.
                if (const std::optional<std::string> data = pngDataAddress(*result.originalImage))
                    attributesToSend[attribute->id] = *data;
                else
                    attributesToSend.erase(attribute->id);
            }
        }
    }
    picker.dismiss(true);
}

// Leaves the image and the stored values as they were.
void PromotionViewController::imagePickerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismiss(true);
}

void PromotionViewController::updateImageControls(ui::ImageView& imageView, bool imageHidden, bool attachHidden, bool removeHidden)
{
    if (&imageView == imageLogo.get()) {
        showControls(imageLogo.get(), attachLogoImageButton.get(), attachLogoLabel.get(), removeImageLogoButton.get(), imageHidden,
            attachHidden, removeHidden);
        return;
    }
    auto* cell = imageCellAt(imageView.tag());
    // The tag only names a row, and that row may by now be shown by another cell. The controls are
    // switched only if the cell really holds this picture.
    if (!cell || cell->imageLogo.get() != &imageView)
        return;
    showControls(cell->imageLogo.get(), cell->attachLogoImageButton.get(), cell->attachLogoLabel.get(), cell->removeImageLogoButton.get(),
        imageHidden, attachHidden, removeHidden);
}

void PromotionViewController::removeImageButtonAction(ui::Button& sender)
{
    removeLogo(sender);
}

// Removes the picture next to the tapped button. For a row the attribute's value becomes an empty
// text, which replaces the stored picture; the logo has no entry there, so emptying its view is
// enough.
void PromotionViewController::removeLogo(ui::Button& sender)
{
    if (&sender == removeImageLogoButton.get()) {
        imageViewCurrent = imageLogo.lock();
    } else if (auto* cell = imageCellAt(sender.tag())) {
        imageViewCurrent = cell->imageLogo.lock();
        if (const Attribute* attribute = attributeAt(sender.tag()))
            attributesToSend[attribute->id] = "";
    }
    const auto current = imageViewCurrent.lock();
    if (!current)
        return;
    current->setImage(std::nullopt);
    // The form stays on screen here, so the controls are switched at once: picture and remove
    // button hidden, the attach offer shown again.
    updateImageControls(*current, true, false, true);
}
