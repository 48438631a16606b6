/*
 * Builds a date picker with two buttons, each of which settles `newDate` and then performs the one
 * unwind segue declared in the constructor. Since both buttons leave by the same segue, `newDate`
 * alone tells the outcomes apart: a value after "Aceptar", none after "Borrar fecha".
 */
#include "ui/DateSelectorViewController.h"

DateSelectorViewController::DateSelectorViewController()
{
    ui::SegueDeclaration unwind;
    unwind.identifier = unwindSegueIdentifier;
    unwind.kind = ui::SegueKind::unwind;
    unwind.unwindAction = unwindActionName;
    declareSegue(std::move(unwind));
}

void DateSelectorViewController::loadView()
{
    ViewController::loadView();
    auto picker = view().add<ui::DatePicker>("mainDatePicker");
    picker->setMode(ui::DatePickerMode::date);
    mainDatePicker = picker;
    auto select = view().add<ui::Button>("selectDateButton");
    select->setTitle("Aceptar");
    select->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { selectDateAction(); });
    auto clear = view().add<ui::Button>("dismissDateButton");
    clear->setTitle("Borrar fecha");
    clear->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismissDateAction(); });
}

void DateSelectorViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Runs at each appearance, so a date picked but not accepted gives way to `dateToEdit` again.
    // Without one the picker keeps the date it has.
    if (dateToEdit && mainDatePicker)
        mainDatePicker->setDate(*dateToEdit, false);
}

void DateSelectorViewController::selectDateAction()
{
    newDate = mainDatePicker->date();
    performSegue(unwindSegueIdentifier, this);
}

void DateSelectorViewController::dismissDateAction()
{
    newDate.reset();
    performSegue(unwindSegueIdentifier, this);
}
