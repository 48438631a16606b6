/*
 * Checks the poster's form on its own, before anything is sent: which blocks and rows a poster
 * brings, the language picker, format switches, attribute fields, dates, display days and attached
 * pictures. Tests work the controls through console commands, then read the screen's fields, its
 * stored values in switchValues and attributesToSend, or the order that makeOrder builds from
 * them. A typed attribute is stored when its editing ends, so tests end editing before reading it.
 * In console names, a suffix such as @0.3 picks section 0, row 3 of a table.
 */
#include "promotion/PromotionScreenFixture.h"

#include "platform/foundation/FileIO.h"
#include "ui/AttributesTableViewCell.h"
#include "ui/FormatTableViewCell.h"
#include "ui/PickerAttributeTableViewCell.h"
#include "ui/ImageAttributeTableViewCell.h"
#include "ui/PromotionImagePreviewViewController.h"
#include "ui/RoundedUIButton.h"
#include "ui/RoundedUITextField.h"
#include "ui/ImageDataAddress.h"

namespace {

using namespace postertest;

class PosterFormScreenTest : public PosterScreenTest {
protected:
    // Finds the attribute row that holds a picture. A row of another kind throws, which fails the
    // test with a message instead of dereferencing a null pointer.
    ImageAttributeTableViewCell& imageRowCell()
    {
        auto* cell = dynamic_cast<ImageAttributeTableViewCell*>(form().attributeTable->cellForRow({0, imageRow}));
        if (!cell)
            throw std::logic_error("no picture row");
        return *cell;
    }

    // A picture file the image picker can be given.
    std::string pictureFile()
    {
        // The file is written inside the test device's directory, and its path is what the
        // console's image command is given.
        const std::filesystem::path file = device.path() / "foto.png";
        foundation::writeFileAtomically(file, apptest::tinyPNG());
        return file.string();
    }
};

TEST_F(PosterFormScreenTest, SetUpFollowsThePoster)
{
    PromotionViewController& screen = openForm();
    EXPECT_TRUE(screen.veloView->isHidden());
    EXPECT_TRUE(screen.visualizationDaysView->isHidden());
    EXPECT_EQ(screen.messageConfigurationDaysLabel->text(),
        "Días en los que se mostrará la promoción (para adaptarnos al horario de hostelería los días empiezan y terminan a las 6:00 "
        "de la mañana)");
    // The logo attribute is the logo block; the other attributes are rows of their kind.
    EXPECT_FALSE(screen.imageLogoStackView->isHidden());
    ASSERT_EQ(screen.attributeTable->numberOfRows(0), 4);
    // In row order: text, price, list and picture. The first two share one cell class and differ
    // in keyboard and accepted characters.
    const char* kinds[] = {"attributeCell", "attributeCell", "pickerAttributeCell", "imageAttributeCell"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(screen.attributeTable->cellForRow({0, row})->reuseIdentifier(), kinds[row]);
    // The table is given the sum of its row heights, and the picture row is the tallest: a logo
    // block plus 68. A new kind of row has to add its own height here.
    EXPECT_DOUBLE_EQ(screen.attributesConstrains->constant(), 68 + 68 + 114 + (PromotionViewController::logoBlockHeight + 68));
    EXPECT_DOUBLE_EQ(screen.constraintHeightTableFormat->constant(), 3 * screen.formatTable->rowHeight());
    EXPECT_EQ(screen.formatTable->cellForRow({0, 2})->reuseIdentifier(), "formateCell");
    EXPECT_NE(shown().find("Label nameLabel «Cartel A3»"), std::string::npos);
    EXPECT_FALSE(screen.vigenciaStackView->isHidden());
    // Without customerCodeRequired the label has no asterisk and the advice is the short one; the
    // next test covers the other pair of texts.
    EXPECT_EQ(screen.poldLabel->text(), "Código Norvato");
    EXPECT_EQ(screen.poldAviseLabel->text(), "Si no conoces el código Norvato, no lo informes.");
    EXPECT_EQ(screen.promotionImageView->image()->cacheKey(), "cartel-301-es");
}

TEST_F(PosterFormScreenTest, APosterWithoutLogoOrDisplayPeriodHidesThem)
{
    // Set before the form opens, because the label and the advice under it depend on it.
    AppSingleton::shared().loginResult->customerCodeRequired = true;
    PromotionViewController& screen = openForm(2);
    EXPECT_TRUE(screen.imageLogoStackView->isHidden());
    EXPECT_TRUE(screen.vigenciaStackView->isHidden());
    EXPECT_EQ(screen.attributeTable->numberOfRows(0), 0);
    EXPECT_EQ(screen.poldLabel->text(), "Código Norvato*");
    EXPECT_EQ(screen.poldAviseLabel->text(),
        "Si no introduces el código Norvato REAL del PdV, los datos del cliente y de sus cartas no se volcarán correctamente provocando "
        "errores. Por favor, asegúrate antes de cursar el pedido.");
    // The dates stay empty.
    EXPECT_EQ(screen.makeOrder(true).dateFrom, "");
}

TEST_F(PosterFormScreenTest, TheLanguagePickerStartsOnTheShownPictureAndChangesIt)
{
    PromotionViewController& screen = openForm();
    // English is row 0, yet the picker starts on row 1, matching the Spanish picture already on
    // screen.
    EXPECT_EQ(screen.languagePickerView->selectedRow(0), 1);
    EXPECT_EQ(screen.languagePickerView->rowTitle(0, 0), "Inglés");
    auto row = std::dynamic_pointer_cast<ui::Label>(screen.languagePickerView->viewForRow(1, 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->font(), (ui::Font{"Montserrat-Regular", 19}));
    EXPECT_EQ(row->textAlignment(), ui::TextAlignment::center);

    run("pick languagePickerView 0");
    dispatch::runUntilIdle();
    EXPECT_EQ(screen.promotionImageResource->cacheKey, "cartel-301-en");
    EXPECT_EQ(screen.promotionImageView->image()->cacheKey(), "cartel-301-en");
    // The switch puts one support in the order; without it the front() call below would read from
    // an empty list.
    run("toggle isSelectedSwitch@0.2");
    run("type establishmentNameTextField Bar");
    EXPECT_EQ(screen.makeOrder(true).supports.front().languageId, english);

    // The poster's picture full screen.
    run("tap promotionImageButton");
    auto* preview = dynamic_cast<PromotionImagePreviewViewController*>(screen.presentedViewController());
    ASSERT_NE(preview, nullptr);
    // The full-screen view takes the picture of the language picked last, not the one the form
    // opened with.
    EXPECT_EQ(preview->imageToShow->cacheKey, "cartel-301-en");
}

TEST_F(PosterFormScreenTest, FormatsOfOneSupportTypeShareTheirChoice)
{
    PromotionViewController& screen = openForm();
    // Choices are kept by support type, not by row: rows 0 and 1 both write key 1, and row 2
    // writes key 2. Row 0 sets key 1 to true, then row 1 goes on and off, so key 1 ends false. The
    // last switch touched decides.
    run("toggle isSelectedSwitch@0.0");
    EXPECT_EQ(screen.switchValues, (std::map<std::int64_t, bool>{{1, true}}));
    run("toggle isSelectedSwitch@0.2");
    run("toggle isSelectedSwitch@0.1");
    run("toggle isSelectedSwitch@0.1");
    EXPECT_EQ(screen.switchValues, (std::map<std::int64_t, bool>{{1, false}, {2, true}}));
}

TEST_F(PosterFormScreenTest, PriceAndTextFieldsTakeWhatTheirKindAllows)
{
    PromotionViewController& screen = openForm();
    auto& price = *dynamic_cast<AttributesTableViewCell&>(*screen.attributeTable->cellForRow({0, priceRow})).inputTextField;
    // The letter comes from a hardware keyboard: the decimal pad has none.
    EXPECT_FALSE(ui::userType(price, "12,5a", ui::KeySource::hardwareKeyboard));
    EXPECT_EQ(price.text(), "12,5");
    EXPECT_EQ(price.keyboardType(), ui::KeyboardType::decimalPad);
    // Typing appends: 12,50 would be the amount after one zero, and the second makes 12,500, which
    // fills the six characters the field allows.
    run("type inputTextField@0.1 00");
    EXPECT_EQ(price.text(), "12,500");
    // A key the field takes, refused because the field is full, is said so; so is a second comma.
    EXPECT_EQ(console.execute("type inputTextField@0.1 1").output, "«inputTextField@0.1» está lleno (6 caracteres): no se escribió «1»");
    EXPECT_EQ(price.text(), "12,500");
    run("clear inputTextField@0.1");
    EXPECT_EQ(price.text(), "");
    // Four characters would still fit in the field, so the reason given is the second separator
    // and not the length.
    EXPECT_EQ(console.execute("type inputTextField@0.1 1,5,").output, "«inputTextField@0.1» ya tiene separador decimal: no se escribió «,»");
    EXPECT_EQ(price.text(), "1,5");
    run("clear inputTextField@0.1");

    // A text attribute takes any length, whatever its limit.
    run("type inputTextField@0.0 Un titular bastante más largo que diez");
    auto& text = *dynamic_cast<AttributesTableViewCell&>(*screen.attributeTable->cellForRow({0, textRow})).inputTextField;
    EXPECT_EQ(text.keyboardType(), ui::KeyboardType::defaultType);
    run("type inputTextField@0.1 3\n");
    // Each attribute field keeps its text once editing ends; a price left empty is sent empty.
    screen.view().endEditing(true);
    EXPECT_EQ(screen.attributesToSend.at(textAttribute), "Un titular bastante más largo que diez");
    EXPECT_EQ(screen.attributesToSend.at(priceAttribute), "3");

    // An amount typed with a point is kept, shown and sent with the decimal comma; one that is
    // no amount stays as typed, for the check to name.
    for (const auto& [typed, kept] : {std::pair{"2.5", "2,5"}, {"12.50", "12,50"}, {"2.500", "2.500"}}) {
        run("clear inputTextField@0.1");
        run(std::string("type inputTextField@0.1 ") + typed);
        screen.view().endEditing(true);
        EXPECT_EQ(price.text(), kept);
        EXPECT_EQ(screen.attributesToSend.at(priceAttribute), kept);
    }
}

TEST_F(PosterFormScreenTest, AListRowTakesItsFirstValueByPositionUntilAnotherIsChosen)
{
    PromotionViewController& screen = openForm();
    // The value is stored as soon as the form opens, without touching the picker, so a list
    // attribute is sent even if the user ignores it. Row 0 is Mediano, ahead of Pequeño and
    // Grande.
    EXPECT_EQ(screen.attributesToSend.at(listAttribute), "Mediano");
    run("pick elementPickerView@0.2 2");
    EXPECT_EQ(screen.attributesToSend.at(listAttribute), "Grande");
    auto picker = dynamic_cast<PickerAttributeTableViewCell&>(*screen.attributeTable->cellForRow({0, listRow})).elementPickerView;
    EXPECT_EQ(picker->rowTitle(1, 0), "Pequeño");
}

TEST_F(PosterFormScreenTest, DatesComeFromTheirPickers)
{
    PromotionViewController& screen = openForm();
    run("tap dateFromTextView");
    EXPECT_NE(shown().find("Teclado de «dateFromTextView»"), std::string::npos) << shown();
    // This only moves the picker; the field takes the date when the done button is tapped.
    run("date dateFromPicker 31-12-2024");
    run("tap doneFromButton");
    EXPECT_EQ(screen.dateFromTextView->text(), "31-12-2024");
    EXPECT_EQ(ui::currentFirstResponder(), nullptr);
    // Nothing is typed into a date: the console says where it comes from, and which buttons take it
    // into the field.
    const ui::ConsoleDriver::Result typed = console.execute("type dateFromTextView 1");
    EXPECT_FALSE(typed.ok);
    EXPECT_EQ(typed.output, "«dateFromTextView» no tiene teclado: su fecha se elige en «dateFromPicker» (date dateFromPicker dd-MM-yyyy) "
                            "y pasa al campo al tocar el botón que la confirma en la barra de encima (Cancelar: tap cancelFromButton; "
                            "Hecho: tap doneFromButton)");
    EXPECT_EQ(screen.dateFromTextView->text(), "31-12-2024");
    // Cancelling empties the field, even though it already held a confirmed date.
    run("tap cancelFromButton");
    EXPECT_EQ(screen.dateFromTextView->text(), "");

    run("tap dateToTextView");
    run("date dateToPicker 06-01-2025");
    run("tap doneToButton");
    // The field shows day first, while the order carries year first: 06-01-2025 is 6 January and
    // becomes 2025-01-06.
    EXPECT_EQ(screen.makeOrder(true).dateTo, "2025-01-06");
    auto* picker = dynamic_cast<ui::DatePicker*>(screen.dateToTextView->inputView().get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->mode(), ui::DatePickerMode::date);
    EXPECT_DOUBLE_EQ(picker->frame().size.height, 216);
    EXPECT_DOUBLE_EQ(screen.dateToTextView->inputAccessoryView()->frame().size.height, 44);
}

TEST_F(PosterFormScreenTest, TheShowMenuSwitchEnablesTheDatesAndDays)
{
    PromotionViewController& screen = openForm();
    run("toggle showMenuSwitch");
    // The casts to the common base are needed because a braced list must have a single element
    // type, and these controls differ in class.
    for (ui::Control* control : {static_cast<ui::Control*>(screen.dateFromTextView.get()),
             static_cast<ui::Control*>(screen.dateToTextView.get()), static_cast<ui::Control*>(screen.configureDaysButton.get())}) {
        EXPECT_FALSE(control->isEnabled());
        EXPECT_DOUBLE_EQ(control->alpha(), 0.5);
    }
    // The console refuses to tap a disabled control, so the days panel cannot be opened from here.
    EXPECT_FALSE(console.execute("tap configureDaysButton").ok);
    EXPECT_FALSE(screen.makeOrder(true).showMenu);
    run("toggle showMenuSwitch");
    EXPECT_TRUE(screen.dateFromTextView->isEnabled());
    EXPECT_DOUBLE_EQ(screen.configureDaysButton->alpha(), 1.0);

    run("tap configureDaysButton");
    EXPECT_FALSE(screen.veloView->isHidden());
    EXPECT_FALSE(screen.visualizationDaysView->isHidden());
    // The days panel borrows the veil used while waiting for the server. Its spinner is hidden
    // while the panel is open and has to return on closing, or the next wait would show a bare
    // veil.
    EXPECT_TRUE(screen.veloActivityIndicator->isHidden());
    // The days start switched on, so one toggle turns day 7 off while day 6 stays on in the order.
    run("toggle showPromotionDay7Switch");
    run("tap closeConfigureDaysButton");
    EXPECT_TRUE(screen.veloView->isHidden());
    EXPECT_TRUE(screen.visualizationDaysView->isHidden());
    EXPECT_FALSE(screen.veloActivityIndicator->isHidden());
    const PromotionOrder order = screen.makeOrder(true);
    EXPECT_TRUE(order.showPromotionDay6);
    EXPECT_FALSE(order.showPromotionDay7);
}

TEST_F(PosterFormScreenTest, PicturesAreAttachedAndRemoved)
{
    PromotionViewController& screen = openForm();
    const std::string file = pictureFile();
    // An image attribute never touched sends nothing.
    EXPECT_EQ(screen.attributesToSend.count(imageAttribute), 0u);

    // With the row suffix the command reaches the picture attribute; the same name without it,
    // further down, is the logo block.
    run("tap attachLogoImageButton@0.3");
    ASSERT_NE(dynamic_cast<ui::ImagePickerController*>(screen.presentedViewController()), nullptr);
    EXPECT_EQ(screen.imagePicker->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    EXPECT_FALSE(screen.imagePicker->allowsEditing);
    run("image " + file);
    // The chosen picture is taken in through the queue, so the picker is gone and the row updated
    // only after this.
    dispatch::runUntilIdle();
    EXPECT_EQ(screen.presentedViewController(), nullptr);
    ImageAttributeTableViewCell& row = imageRowCell();
    EXPECT_FALSE(row.imageLogo->isHidden());
    EXPECT_FALSE(row.removeImageLogoButton->isHidden());
    EXPECT_TRUE(row.attachLogoImageButton->isHidden());
    EXPECT_TRUE(row.attachLogoLabel->isHidden());
    // What is stored is the PNG data address of the very picture on show, so the row and the value
    // sent cannot differ.
    EXPECT_EQ(screen.attributesToSend.at(imageAttribute), *pngDataAddress(*row.imageLogo->image()));

    // The logo block works alike; its picture travels only with an order to print.
    run("tap attachLogoImageButton");
    run("image " + file);
    dispatch::runUntilIdle();
    EXPECT_FALSE(screen.imageLogo->isHidden());
    EXPECT_TRUE(screen.attachLogoImageButton->isHidden());
    EXPECT_EQ(screen.makeOrder(true).imageLogo, pngDataAddress(*screen.imageLogo->image()));
    // A preview, made with false, leaves the logo out even though one is attached.
    EXPECT_EQ(screen.makeOrder(false).imageLogo, "");
    // The picture row still shows its own picture.
    EXPECT_FALSE(row.imageLogo->isHidden());

    run("tap removeImageLogoButton@0.3");
    EXPECT_TRUE(row.imageLogo->isHidden());
    EXPECT_FALSE(row.attachLogoImageButton->isHidden());
    // Removing a picture stores an empty text, unlike a row never touched, which has no entry at
    // all.
    EXPECT_EQ(screen.attributesToSend.at(imageAttribute), "");
    run("tap removeImageLogoButton");
    EXPECT_FALSE(screen.imageLogo->image());
    EXPECT_TRUE(screen.removeImageLogoButton->isHidden());
    EXPECT_FALSE(screen.attachLogoLabel->isHidden());
    EXPECT_EQ(screen.makeOrder(true).imageLogo, "");

    // Cancelling the picker changes nothing.
    run("tap attachLogoImageButton");
    // Going back closes the picker without a choice. The logo was removed just above, so a picture
    // appearing here could only come from the cancelled picker.
    run("back");
    dispatch::runUntilIdle();
    EXPECT_EQ(screen.presentedViewController(), nullptr);
    EXPECT_FALSE(screen.imageLogo->image());
}

TEST_F(PosterFormScreenTest, TheExitButtonClosesTheForm)
{
    openForm();
    run("tap exitButton");
    dispatch::runUntilIdle();
    // The chooser is what presents the form, so having nothing presented means the form is closed.
    EXPECT_EQ(chooser->presentedViewController(), nullptr);
}

}
