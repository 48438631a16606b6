/*
 * Runs the request form: calendar, times, free texts, and a table of customer fields and catalogue
 * attributes, all on one scroll view. setUp fills it from the chosen activation and from
 * orderToSend, which it creates empty when none was handed in; the cells read that order, so it
 * must exist before rows are built. Finished table edits go back to orderToSend or, for
 * attributes, to attributesToSend, and cells are filled from there again. A field's tag tells
 * which value it edits, so rows, tags and customerRows have to stay in step.
 */
#include "activation/ActivationsSendViewController.h"

#include "activation/ActivationElementsSelectionViewController.h"
#include "activation/ActivationImages.h"
#include "activation/ActivationScreens.h"
#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "network/NetworkManager.h"
#include "ui/Presenters.h"

namespace {

// Shared by both cell kinds and by the table's height. A cell holds a caption 24 high and a
// control 32 high, which together end at 56.
constexpr double rowHeight = 60;

// What one fixed text row shows. Which customer value it edits is decided by the row number, in
// cellForRow and in textFieldDidEndEditing.
struct CustomerRow {
    const char* caption;
    ui::KeyboardType keyboard;
};

// Rows 0 to 4; the row number is the field's tag.
constexpr CustomerRow customerRows[] = {
    {"Nombre del establecimiento*", ui::KeyboardType::asciiCapable},
    {"Código Norvato*", ui::KeyboardType::numberPad},
    {"Nombre del contacto", ui::KeyboardType::asciiCapable},
    {"Email", ui::KeyboardType::emailAddress},
    {"Teléfono", ui::KeyboardType::numberPad},
};

// The tags of the two customer rows that accept whole numbers only. They must match the places in
// customerRows: 1 is its second entry, 4 its fifth.
constexpr int norvatoCodeTag = 1;
constexpr int telephoneTag = 4;

// Chosen by the same rule that judges the typed text, so the keys offered fit the input accepted.
ui::KeyboardType attributeKeyboard(std::int64_t typeId)
{
    switch (attributeInput(typeId)) {
    case FieldInput::integer: return ui::KeyboardType::numberPad;
    case FieldInput::decimal: return ui::KeyboardType::decimalPad;
    case FieldInput::anything: break;
    }
    return ui::KeyboardType::asciiCapable;
}

std::shared_ptr<ui::Label> addCaption(ui::View& parent, const char* identifier, const char* text, ui::Rect frame)
{
    auto label = parent.add<ui::Label>(identifier);
    label->setText(text);
    label->setFrame(frame);
    return label;
}

}

FormTableViewCell::FormTableViewCell()
{
    setFrame({0, 0, 700, rowHeight});
    auto label = contentView().add<ui::Label>("fieldLabel");
    label->setFrame({10, 0, 680, 24});
    fieldLabel = label;
    auto field = contentView().add<ui::TextField>("fieldContentTextField");
    field->setFrame({10, 24, 680, 32});
    fieldContentTextField = field;
}

// Laid out like the text cell, with a button in place of the field: the address is asked for by a
// touch and not typed in the row.
AddressTableViewCell::AddressTableViewCell()
{
    setFrame({0, 0, 700, rowHeight});
    auto label = contentView().add<ui::Label>("fieldLabel");
    label->setFrame({10, 0, 680, 24});
    fieldLabel = label;
    auto button = contentView().add<ui::Button>("addressButton");
    button->setFrame({10, 24, 680, 32});
    addressButton = button;
}

ActivationsSendViewController::ActivationsSendViewController()
    : ActivationsSendViewController(NetworkManager::shared())
{
}

ActivationsSendViewController::ActivationsSendViewController(NetworkManager& networkManager)
    : networkManager_(networkManager)
{
    // Going back unwinds to the elements screen that is already open instead of opening another
    // one.
    declareSegue(ui::SegueDeclaration::unwind(unwindSegue, ActivationElementsSelectionViewController::unwindActionName));
}

// For callbacks that may outlive the screen. shared_from_this needs a screen already owned by a
// shared_ptr, so this cannot be called from the constructor.
std::weak_ptr<ActivationsSendViewController> ActivationsSendViewController::weakSelf()
{
    return std::static_pointer_cast<ActivationsSendViewController>(shared_from_this());
}

// ---- Views ----

void ActivationsSendViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();
    const double width = bounds.size.width - 40;
    // Two columns with a gap of 20 between them. On a screen 1024 wide, width is 984 and half is
    // 482, so the right column runs from 522 to 1004 and leaves the same margin of 20 as on the
    // left.
    const double half = width / 2 - 10;

    auto background = root.add<ui::ImageView>("selectedBackgroundImageView");
    background->setFrame(bounds);
    selectedBackgroundImageView = background;

    auto scroll = root.add<ui::ScrollView>("scrollView");
    scroll->setFrame(bounds);
    scrollView = scroll;

    addActionButton(*scroll, "backButton", "Volver", {20, 20, 100, 40}, [this] { backButton(); });

    // Runs down the page: each block is placed at `y`, which then grows by the block's height and
    // a gap. A block inserted here with its own step moves all those below it.
    double y = 70;
    dateLabel = addCaption(*scroll, "dateLabel", "Fecha de la fiesta", {20, y, half, 24});
    auto year = scroll->add<ui::Label>("yearLabel");
    year->setFrame({20 + half + 20, y, half, 24});
    yearLabel = year;
    y += 28;
    auto calendar = scroll->add<ui::CalendarView>("calendarView");
    calendar->setFrame({20, y, width, 300});
    calendar->setDelegate(this);
    calendarView = calendar;
    y += 310;

    // Each time has a caption button and a value button; all four open the time picker.
    const auto timeButton = [&](const char* identifier, const char* title, double x, double top) {
        auto button = scroll->add<ui::Button>(identifier);
        button->setTitle(title);
        button->setFrame({x, top, half, 36});
        button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { showTimeBtn(sender); });
        return button;
    };
    startTimeTitleButton = timeButton("startTimeTitleButton", "Hora de inicio", 20, y);
    endTimeTitleButton = timeButton("endTimeTitleButton", "Hora de fin", 40 + half, y);
    y += 40;
    startTimeButton = timeButton("startTimeButton", noTimeTitle, 20, y);
    endTimeButton = timeButton("endTimeButton", noTimeTitle, 40 + half, y);
    y += 50;

    stewardLabel = addCaption(*scroll, "stewardLabel", "Azafata preferida", {20, y, width, 24});
    y += 28;
    auto steward = scroll->add<ui::TextField>("stewardTextField");
    steward->setFrame({20, y, width, 36});
    // Out of the table's run of tags, so that Return never walks into it.
    steward->setTag(100);
    steward->setDelegate(this);
    stewardTextField = steward;
    y += 46;
    localInformationLabel = addCaption(*scroll, "localInformationLabel", "Información del local", {20, y, width, 24});
    y += 28;
    auto local = scroll->add<ui::TextView>("localInformationTextField");
    local->setFrame({20, y, width, 80});
    local->setDelegate(this);
    localInformationTextField = local;
    y += 90;
    commentaryLabel = addCaption(*scroll, "commentaryLabel", "Comentarios", {20, y, width, 24});
    y += 28;
    auto comment = scroll->add<ui::TextView>("commentaryTextView");
    comment->setFrame({20, y, width, 80});
    comment->setDelegate(this);
    commentaryTextView = comment;
    y += 90;

    auto table = scroll->add<ui::TableView>("attributesTableView");
    // A provisional height for the fixed rows. The attributes are not known yet; layOutTable sets
    // the final height and moves the send button, created at the table's top, below it.
    table->setFrame({20, y, width, rowHeight * fixedRows});
    // Each new cell's field reports to this screen, which tells the fields apart by the tag that
    // cellForRow sets.
    table->registerCell(FormTableViewCell::cellReuseIdentifier, [this] {
        auto cell = std::make_shared<FormTableViewCell>();
        cell->fieldContentTextField->setDelegate(this);
        return cell;
    });
    table->registerCell(AddressTableViewCell::cellReuseIdentifier, [this] {
        auto cell = std::make_shared<AddressTableViewCell>();
        cell->addressButton->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { retrieveUserForLocation(); });
        return cell;
    });
    table->setDataSource(this);
    table->setDelegate(this);
    attributesTableView = table;

    sendButton = addActionButton(*scroll, "sendButton", "Enviar", {20, y, width, 50}, [this] { sendActivationOrder(); });
    // Added to the root after the scroll view, so it covers the whole form and does not scroll
    // away with it.
    veilView = addVeil(root, "veilView");
}

void ActivationsSendViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    setUp();
}

void ActivationsSendViewController::setVeilHidden(bool hidden)
{
    if (veilView)
        veilView->setHidden(hidden);
}

// The formatter is built at the first call and then reused, as the year is shown again at each
// change of calendar page.
void ActivationsSendViewController::showYear(Date date)
{
    if (!formatter)
        formatter.emplace("yyyy");
    yearLabel->setText(formatter->string(date));
}

void ActivationsSendViewController::setUp()
{
    setVeilHidden(true);

    ui::CalendarAppearance& appearance = calendarView->appearance();
    const ui::Font font{"Montserrat-Regular", 17};
    appearance.titleFont = font;
    appearance.weekdayFont = font;
    appearance.subtitleFont = font;
    appearance.headerTitleFont = font;
    appearance.headerCapitalized = true;
    appearance.weekdayCapitalized = false;
    calendarView->setLocale("es_ES");
    // With a blocked date the calendar still shows its day but takes no touches.
    calendarView->setUserInteractionEnabled(!isDateblocked);

    const Date now = currentDate();
    showYear(now);
    calendarView->setCurrentPage(now, false);

    if (selectedActivation)
        attributesList = selectedActivation->attributesList;
    // Comes after the attribute list is set, because the table's height follows from its length.
    layOutTable();
    // An order handed in is shown again and not replaced, so what was entered earlier comes back;
    // a missing one is created for the cells and the edits to use.
    if (!orderToSend)
        orderToSend = emptyActivationOrder();
    else
        fillFormFromOrder();

    if (selectedActivation && selectedActivation->imageBackground)
        loadActivationImage(*selectedBackgroundImageView, selectedActivation->imageBackground);

    // Without a catalogue colour the captions and time buttons keep their own.
    if (const auto color = selectedActivation ? textColor(*selectedActivation) : std::nullopt) {
        for (const auto* label : {&dateLabel, &stewardLabel, &commentaryLabel, &localInformationLabel})
            (*label)->setTextColor(*color);
        for (const auto* button : {&startTimeTitleButton, &endTimeTitleButton, &startTimeButton, &endTimeButton})
            (*button)->setTitleColor(*color, ui::ControlState::normal);
    }

    if (selectedActivation) {
        previousDays = selectedActivation->antelationDays;
        // With no quota left the form can still be filled in, but the send button does not
        // respond.
        if (!hasQuotaLeft(*selectedActivation))
            sendButton->setEnabled(false);
    }
}

// Makes the table as tall as all its rows, so the page scrolls and not the table inside it. The
// send button follows 20 below, and the content ends 20 below the button. Each attribute adds one
// row of 60, so three of them push the button down by 180. It has to run again whenever the number
// of rows changes.
void ActivationsSendViewController::layOutTable()
{
    ui::Rect table = attributesTableView->frame();
    table.size.height = rowHeight * numberOfRows(*attributesTableView, 0);
    attributesTableView->setFrame(table);
    ui::Rect send = sendButton->frame();
    send.origin.y = table.maxY() + 20;
    sendButton->setFrame(send);
    scrollView->setContentSize({view().bounds().size.width, send.maxY() + 20});
}

// Restores the parts outside the table; the cells read the customer and the attributes themselves.
// An empty date or hour is skipped, so a time button keeps noTimeTitle, while absent texts become
// empty fields.
void ActivationsSendViewController::fillFormFromOrder()
{
    const ActivationOrder::ActivationInfo& info = orderToSend->activationInfo;
    if (!info.dateEvent.empty()) {
        text::DateFormatter& dates = AppFormatter::shared().genericDateFormatter;
        // The formatter is shared, so its format is set right before use and not taken as left by
        // someone else. A date that does not parse selects no day.
        dates.setDateFormat("dd-MM-yyyy");
        if (const auto day = dates.date(info.dateEvent))
            calendarView->selectDate(*day, true);
    }
    if (!info.hourTo.empty())
        endTimeButton->setTitle(info.hourTo, ui::ControlState::normal);
    if (!info.hourFrom.empty())
        startTimeButton->setTitle(info.hourFrom, ui::ControlState::normal);
    stewardTextField->setText(info.favoriteSteward.value_or(""));
    localInformationTextField->setText(info.localInformation.value_or(""));
    commentaryTextView->setText(info.comment.value_or(""));
}

void ActivationsSendViewController::backButton()
{
    // Collected first, because performSegue leaves this screen.
    collectFormData();
    performSegue(unwindSegue, this);
}

void ActivationsSendViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != unwindSegue)
        return;
    // The figures a send updated travel back with the activation.
    if (auto* elements = segue.destinationAs<ActivationElementsSelectionViewController>())
        elements->selectedActivation = selectedActivation;
}

// ---- The table ----

int ActivationsSendViewController::numberOfRows(ui::TableView&, int)
{
    return fixedRows + static_cast<int>(attributesList.size());
}

// Rows before locationRow are customer texts, that row is the address button, and those from
// fixedRows on are the attributes in list order. A dequeued cell may have served another row, so a
// text cell gets its caption, colour, keyboard, tag and text anew each time.
std::shared_ptr<ui::TableViewCell> ActivationsSendViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    const auto color = selectedActivation ? textColor(*selectedActivation) : std::nullopt;
    const int row = indexPath.row;
    if (row == locationRow) {
        auto cell = table.dequeue<AddressTableViewCell>(AddressTableViewCell::cellReuseIdentifier, indexPath);
        cell->fieldLabel->setText("Ubicación*");
        cell->fieldLabel->setTextColor(color);
        // A non-empty locationString takes precedence; otherwise the order's own address is shown.
        cell->addressButton->setTitle(locationString.empty() ? orderToSend->customer.fullAddress : locationString);
        return cell;
    }
    auto cell = table.dequeue<FormTableViewCell>(FormTableViewCell::cellReuseIdentifier, indexPath);
    ui::TextField& field = *cell->fieldContentTextField;
    cell->fieldLabel->setTextColor(color);
    if (row < locationRow) {
        const ActivationOrder::CustomerActivation& customer = orderToSend->customer;
        cell->fieldLabel->setText(customerRows[row].caption);
        field.setKeyboardType(customerRows[row].keyboard);
        field.setTag(row);
        switch (row) {
        case 0: field.setText(customer.name); break;
        case 1:
            // A missing code gives an empty field and not a 0.
            field.setText(customer.norvatoCode ? AppFormatter::shared().integerFormatter.string(*customer.norvatoCode) : std::string());
            break;
        case 2: field.setText(customer.contact.value_or("")); break;
        case 3: field.setText(customer.email.value_or("")); break;
        default: field.setText(customer.telephone.value_or("")); break;
        }
        return cell;
    }
    const ActivationAttribute& attribute = attributesList.at(static_cast<std::size_t>(row - fixedRows));
    cell->fieldLabel->setText(attribute.required ? attribute.name + "*" : attribute.name);
    field.setKeyboardType(attributeKeyboard(attribute.typeId));
    // Attribute tags count from firstAttributeTag, and attributeForTag takes the same offset off
    // again: the third attribute gets firstAttributeTag + 2 and comes back as index 2.
    field.setTag(row - fixedRows + firstAttributeTag);
    const auto value = attributesToSend.find(attribute.id);
    field.setText(value == attributesToSend.end() ? std::string() : shownAttributeValue(attribute.typeId, value->second));
    return cell;
}

// ---- Entering values ----

const ActivationAttribute* ActivationsSendViewController::attributeForTag(std::int64_t tag) const
{
    // The lower bound is checked before the cast, since a negative difference would wrap to a huge
    // unsigned number. The pointer returned leads into attributesList and holds only until that
    // list changes.
    if (tag < firstAttributeTag || static_cast<std::size_t>(tag - firstAttributeTag) >= attributesList.size())
        return nullptr;
    return &attributesList[static_cast<std::size_t>(tag - firstAttributeTag)];
}

void ActivationsSendViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    // Set before the base class handler runs, so that the handler already finds the value for this
    // field: false for the steward's, true for the table's.
    useScrollView = &field != stewardTextField.get();
    FormKeyboardViewController::textFieldDidBeginEditing(field);
}

void ActivationsSendViewController::textViewDidBeginEditing(ui::TextView& textView)
{
    useScrollView = false;
    FormKeyboardViewController::textViewDidBeginEditing(textView);
}

text::KeyAnswer ActivationsSendViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range,
    const std::string& replacement)
{
    // The steward's name is free text. The field is recognised by its address, before any tag is
    // looked at.
    if (&field == stewardTextField.get())
        return true;
    FieldInput input = FieldInput::anything;
    // The code and the telephone take whole numbers and attributes follow their type; the
    // remaining customer fields keep `anything`.
    if (field.tag() == norvatoCodeTag || field.tag() == telephoneTag)
        input = FieldInput::integer;
    else if (const ActivationAttribute* attribute = attributeForTag(field.tag()))
        input = attributeInput(attribute->typeId);
    // The rule judges the text as it would stand after the edit, not just the new keys: a 5 typed
    // after 12 is judged as 125. That is how a second decimal separator can be noticed.
    return shouldChangeText(field.text(), range, replacement,
        [input](const std::string& candidate) { return inputRefusal(input, candidate); });
}

void ActivationsSendViewController::textFieldDidEndEditing(ui::TextField& field)
{
    // The steward's text is no customer or attribute value and is not stored here; without an
    // order there is nothing to write to.
    if (&field == stewardTextField.get() || !orderToSend)
        return;
    ActivationOrder::CustomerActivation& customer = orderToSend->customer;
    const std::string& text = field.text();
    // Another bar's request is another order.
    const auto barOf = [](const ActivationOrder::CustomerActivation& each) {
        return OrderedBar{each.norvatoCode ? std::optional(std::to_string(*each.norvatoCode)) : std::nullopt, each.name};
    };
    // Taken before the switch changes the customer, because setBar compares the new bar with the
    // old one. Name and code together make the bar, so an edit of either reports both.
    const OrderedBar before = barOf(customer);
    switch (field.tag()) {
    case 0:
        customer.name = text;
        orderToSend->orderIdentity.setBar(barOf(customer), before);
        return;
    case norvatoCodeTag:
        customer.norvatoCode = AppFormatter::wholeNumberValue(text);
        orderToSend->orderIdentity.setBar(barOf(customer), before);
        return;
    case 2: customer.contact = text; return;
    case 3: customer.email = text; return;
    case telephoneTag: customer.telephone = text; return;
    default: break;
    }
    // Tags that are no customer row are looked up among the attributes; one that fits neither is
    // ignored.
    const ActivationAttribute* attribute = attributeForTag(field.tag());
    if (!attribute)
        return;
    const std::string value = storedAttributeValue(attribute->typeId, text);
    // Stored before the format check, so the entry is kept whatever the check finds. The check
    // gets the text as typed: a decimal 2,5 is stored as 2.5 but checked as 2,5.
    attributesToSend[attribute->id] = value;
    if (attribute->fieldValidation)
        checkAttributeFormat(*attribute, text);
}

bool ActivationsSendViewController::textFieldShouldReturn(ui::TextField& field)
{
    return focusNextField(*this, field);
}

void ActivationsSendViewController::calendarCurrentPageDidChange(ui::CalendarView& calendar)
{
    // The year follows the page on view and not the selected day, so turning from December to
    // January raises it by one.
    showYear(calendar.currentPage());
}
