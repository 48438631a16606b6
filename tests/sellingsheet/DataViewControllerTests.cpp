/*
 * Drives the sheet editor's data page through text commands and checks both directions of its
 * binding: what a held sheet puts in the controls, and what the controls put back in the sheet. A
 * test passes a sheet to openForm(), which opens the editor and turns its carousel to page 1, then
 * acts through run() and reads the outcome from held(). Text and switches are read back after
 * leave(), because changing page is what writes them. Chosen dates and logos are in the held sheet
 * as soon as their picker closes, so those tests look at it without leaving.
 */
#include "sellingsheet/SheetScreenFixture.h"

#include <stb_image_write.h>

#include <fstream>

#include "app/HomeScreenFixture.h"
#include "platform/foundation/Base64.h"
#include "platform/text/DateFormatter.h"
#include "sellingsheet/DataViewController.h"
#include "ui/DateSelectorViewController.h"

namespace {

using sheettest::validSheet;

// Encodes a tiny picture in memory, so the logo test has a genuine JPEG without needing a file
// beside it.
std::string jpegPicture()
{
    // Twelve bytes: 2 x 2 pixels with 3 channels each, matching the width, height and channel
    // arguments below.
    const unsigned char pixels[] = {200, 30, 30, 200, 30, 30, 200, 30, 30, 200, 30, 30};
    std::string bytes;
    // stb may hand over its output in several pieces, so the callback appends to the string;
    // assigning would keep the last piece only.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size)); },
        &bytes, 2, 2, 3, pixels, 90);
    return bytes;
}

class DataFormTest : public sheettest::SheetScreenTest {
protected:
    // The returned form stays in use after leave() and comeBack(), so a test can open it once and
    // look at it again after changing page.
    DataViewController& openForm(SellingSheetOrder sheet)
    {
        openEditor(std::move(sheet));
        run("carousel orderSheetFatherController 1");
        return page<DataViewController>();
    }

    // Leaving the page for the module list writes the form into the sheet.
    void leave() { run("carousel orderSheetFatherController 2"); }
    // Showing the page again fills the form from the sheet held at that moment, so a test can swap
    // the held sheet first and see the new one displayed.
    void comeBack() { run("carousel orderSheetFatherController 1"); }
};

TEST_F(DataFormTest, ANewSheetShowsAnEmptyForm)
{
    DataViewController& form = openForm(SellingSheetOrder::emptySheet());
    for (auto* field : {&form.sheetNameTextField, &form.titleTextField, &form.subtitleTextField, &form.freeTextField,
             &form.emailTextField1, &form.emailTextField2, &form.emailTextField3})
        EXPECT_EQ((*field)->text(), "");
    for (auto* control : {&form.logotypeSwitch, &form.taxesIncludedWarningSwitch, &form.modulePerPage})
        EXPECT_FALSE((*control)->isOn());
    EXPECT_EQ(form.startingDate->currentTitle(), "--/--/--");
    EXPECT_EQ(form.endingDate->currentTitle(), "--/--/--");
    EXPECT_FALSE(form.imageView->image().has_value());
    EXPECT_TRUE(form.deleteLogo->isHidden());
}

// Absent and empty differ here: subtitle and third address start as nullopt, show as "", and come
// back as "" once the page is left.
TEST_F(DataFormTest, TheFormShowsTheSheetAndWritesItBackWhenLeft)
{
    SellingSheetOrder sheet = validSheet("Bar Sol");
    sheet.subtitle.reset();
    sheet.freeText = "Hasta fin de existencias";
    sheet.emailToSend3.reset();
    sheet.isZUZLogoIncluded = true;
    sheet.fromDate = "2024-06-01";
    sheet.toDate = "2024-06-30";
    DataViewController& form = openForm(sheet);
    EXPECT_EQ(form.sheetNameTextField->text(), "Bar Sol");
    EXPECT_EQ(form.subtitleTextField->text(), "");
    EXPECT_EQ(form.freeTextField->text(), "Hasta fin de existencias");
    EXPECT_TRUE(form.logotypeSwitch->isOn());
    // Dates are held as year-month-day and shown as day/month/year, so 2024-06-01 reads
    // 01/06/2024. The held form has to come back unchanged at the end.
    EXPECT_EQ(form.startingDate->currentTitle(), "01/06/2024");
    EXPECT_EQ(form.endingDate->currentTitle(), "30/06/2024");

    // Typing adds to what the field already holds, hence "Ofertas de verano" below; the quotes
    // keep the leading space in the command.
    run("type titleTextField \" de verano\"");
    run("type emailTextField2 otro@bar.test");
    run("toggle taxesIncludedWarningSwitch");
    run("toggle modulePerPage");
    run("toggle logotypeSwitch");
    leave();
    const SellingSheetOrder& written = held();
    EXPECT_EQ(written.title, "Ofertas de verano");
    EXPECT_EQ(written.subtitle, "");
    EXPECT_EQ(written.emailToSend2, "otro@bar.test");
    EXPECT_EQ(written.emailToSend3, "");
    EXPECT_TRUE(written.areTaxesIncluded);
    EXPECT_TRUE(written.showOneModulePerPage);
    EXPECT_FALSE(written.isZUZLogoIncluded);
    EXPECT_EQ(written.fromDate, "2024-06-01");
    EXPECT_EQ(written.toDate, "2024-06-30");
}

// Covers the selector's two ways out: selectDateButton stores the picked day, while
// dismissDateButton empties the stored date instead of keeping the old one.
TEST_F(DataFormTest, DatesAreChosenShownAndClearedThroughTheSelector)
{
    SellingSheetOrder sheet = validSheet("Bar Sol");
    sheet.toDate = "2024-06-30";
    DataViewController& form = openForm(sheet);

    run("tap startingDate");
    auto* selector = dynamic_cast<DateSelectorViewController*>(window->topViewController());
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->identifier, 1);
    EXPECT_FALSE(selector->dateToEdit.has_value());
    // The command takes the day first: 05-03-2024 is 5 March, held as 2024-03-05.
    run("date mainDatePicker 05-03-2024");
    run("tap selectDateButton");
    EXPECT_EQ(held().fromDate, "2024-03-05");
    EXPECT_EQ(form.startingDate->currentTitle(), "05/03/2024");

    run("tap endingDate");
    // The pointer is fetched again because the second tap opens the selector anew; the one from
    // the first tap must not be reused.
    selector = dynamic_cast<DateSelectorViewController*>(window->topViewController());
    ASSERT_TRUE(selector && selector->dateToEdit);
    EXPECT_EQ(text::DateFormatter("yyyy-MM-dd").string(*selector->dateToEdit), "2024-06-30");
    run("tap dismissDateButton");
    EXPECT_EQ(held().toDate, "");
    EXPECT_EQ(form.endingDate->currentTitle(), "--/--/--");
}

// Picking a date must not bring up the logo's delete button as a side effect when the sheet has no
// logo.
TEST_F(DataFormTest, ASheetWithoutLogoOffersNoRemovalAfterADate)
{
    DataViewController& form = openForm(SellingSheetOrder::emptySheet());
    run("tap startingDate");
    run("date mainDatePicker 05-03-2024");
    run("tap selectDateButton");
    EXPECT_TRUE(form.deleteLogo->isHidden());
}

TEST_F(DataFormTest, ADateThatCannotBeShownIsKept)
{
    SellingSheetOrder sheet = validSheet("Bar Sol");
    // Day-first text does not match the held year-month-day form, so the button falls back to its
    // placeholder. Leaving must not take that placeholder for a cleared date and wipe the value.
    sheet.fromDate = "01-06-2024";
    DataViewController& form = openForm(sheet);
    EXPECT_EQ(form.startingDate->currentTitle(), "--/--/--");
    leave();
    EXPECT_EQ(held().fromDate, "01-06-2024");
}

TEST_F(DataFormTest, ALogoIsShownFromItsDataAddressAndStoredAgainAsPNG)
{
    const std::string jpeg = jpegPicture();
    ASSERT_FALSE(jpeg.empty());
    SellingSheetOrder sheet = validSheet("Bar Sol");
    sheet.distributionLogo = "data:image/jpeg;base64," + foundation::base64Encode(jpeg);
    DataViewController& form = openForm(sheet);
    ASSERT_TRUE(form.imageView->image());
    EXPECT_FALSE(form.deleteLogo->isHidden());
    leave();
    const std::string& stored = held().distributionLogo.value();
    ASSERT_EQ(stored.rfind("data:image/png;base64,", 0), 0u) << stored;
    // The prefix "data:image/png;base64," is 22 characters long, so the encoded picture starts at
    // index 22.
    const auto png = foundation::base64Decode(std::string_view(stored).substr(22));
    ASSERT_TRUE(png);
    // A PNG begins with one non-text byte followed by the letters PNG, which is why the comparison
    // starts at index 1.
    EXPECT_EQ(png->substr(1, 3), "PNG");

    // What cannot be read shows nothing and stays as it was.
    for (const std::string& broken :
        std::vector<std::string>{"sin coma", "data:image/png;base64,@@@@", "data:image/png;base64," + foundation::base64Encode("texto")}) {
        // The three values fail at different stages: no comma to split at, characters outside the
        // base64 alphabet, and valid base64 whose bytes are no picture.
        sheet.distributionLogo = broken;
        // The sheet is replaced while another page is showing, so comeBack() has to load this
        // value and leave() has to write it back untouched.
        StyleSingleton::shared().editingOrder = sheet;
        comeBack();
        EXPECT_FALSE(form.imageView->image().has_value()) << broken;
        leave();
        EXPECT_EQ(held().distributionLogo, broken);
    }
}

TEST_F(DataFormTest, ALogoIsPickedFromThePhotosAndRemoved)
{
    const std::filesystem::path picture = device.path() / "logo.png";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the picker opens it.
    std::ofstream(picture, std::ios::binary) << apptest::tinyPNG();
    DataViewController& form = openForm(validSheet("Bar Sol"));

    run("tap selectLogoButton");
    run("image " + picture.string());
    // The picker hands the picture over as PNG; the sheet carries exactly those bytes.
    const std::string png = ui::Image::fromFile(picture)->pngData().value();
    EXPECT_EQ(held().distributionLogo, "data:image/png;base64," + foundation::base64Encode(png));
    EXPECT_TRUE(form.imageView->image().has_value());
    EXPECT_FALSE(form.deleteLogo->isHidden());
    EXPECT_EQ(window->topViewController(), &form);

    run("tap deleteLogo");
    EXPECT_FALSE(held().distributionLogo.has_value());
    EXPECT_FALSE(form.imageView->image().has_value());
    EXPECT_TRUE(form.deleteLogo->isHidden());
    // Leaving with no picture has to keep the logo absent, unlike the text fields, which turn an
    // absent value into an empty string.
    leave();
    EXPECT_FALSE(held().distributionLogo.has_value());
}

TEST_F(DataFormTest, ReturnMovesToTheNextFieldAndLeavesTheLastOne)
{
    DataViewController& form = openForm(validSheet("Bar Sol"));
    // The escaped \\n reaches the command as a typed Return, which moves the focus on and adds
    // nothing to the text.
    run("type sheetNameTextField \" Norte\\n\"");
    EXPECT_TRUE(form.titleTextField->isFirstResponder());
    run("type emailTextField3 c@bar.test\\n");
    EXPECT_EQ(ui::currentFirstResponder(), nullptr);
    EXPECT_EQ(form.sheetNameTextField->text(), "Bar Sol Norte");
}

}
