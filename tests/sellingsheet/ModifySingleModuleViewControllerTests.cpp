/*
 * Exercises the editor for one module of a selling sheet: choosing up to two bottle formats on
 * carousels, typing box counts and a price, and saving the result into the module list.
 * openModuleEditor() goes through the list page, by the new-module button or a row's edit button,
 * so the editor gets its data the way it does in use. Live results are read from the editor's own
 * labels and fields, refusals from the alert history, and saved modules from listed(). Format
 * choices are given as carousel indexes, which depend on the order checked by the first test.
 */
#include "sellingsheet/SheetScreenFixture.h"

#include <numbers>

#include "sellingsheet/ModifySingleModuleViewController.h"
#include "sellingsheet/ModulesManagementController.h"

namespace {

using sheettest::module;
using sheettest::litreFormat;
using sheettest::validSheet;
using Item = SellingSheetOrder::Item;

// Tests get the editor by reference and must stop using it once a successful save has closed it;
// after that, listed() shows the outcome.
class ModuleEditorTest : public sheettest::SheetScreenTest {
protected:
    // The editor opened from the module list: on a new module, or on the sheet's row `row`.
    ModifySingleModuleViewController& openModuleEditor(std::vector<Item> items = {}, std::optional<int> row = std::nullopt)
    {
        // The base sheet is valid apart from its modules, so whatever goes wrong in a test comes
        // from the module being edited.
        SellingSheetOrder sheet = validSheet("Bar Sol");
        sheet.items = std::move(items);
        openEditor(sheet);
        run("carousel orderSheetFatherController 2");
        run(row ? "tap editButton@0." + std::to_string(*row) : std::string("tap newModuleButton"));
        auto* editor = dynamic_cast<ModifySingleModuleViewController*>(window->topViewController());
        // Throwing ends the test here; gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        if (!editor)
            throw std::logic_error("the module editor did not open");
        return *editor;
    }

    std::vector<Item> listed() { return page<ModulesManagementController>().modulesList.value(); }
    // The history keeps growing during a test, so a test that compares it twice has to clear it in
    // between.
    static std::vector<std::string> alerts() { return ui::AlertController::history(); }
};

TEST_F(ModuleEditorTest, OffersTheSheetFormatsInPositionOrderOnTwoRotaryCarousels)
{
    ModifySingleModuleViewController& editor = openModuleEditor();
    std::vector<std::int64_t> formats;
    for (const auto& format : editor.productList)
        formats.push_back(format.id);
    // These ids fix the carousel indexes used by the other tests: 0 is 1001, 1 is 1031, 2 is 1033
    // and 3 is litreFormat.
    EXPECT_EQ(formats, (std::vector<std::int64_t>{1001, 1031, 1033, litreFormat}));
    EXPECT_EQ(editor.moduleTitleLabel->text(), "Módulo 1");
    for (auto* carousel : {&editor.leftBottleCarousel, &editor.rightBottleCarousel}) {
        EXPECT_EQ((*carousel)->type(), ui::CarouselType::rotary);
        EXPECT_EQ((*carousel)->numberOfItems(), 4);
        EXPECT_EQ((*carousel)->valueForOption(ui::CarouselOption::visibleItems), 3);
        // Three visible items spread over an arc of pi, half a circle.
        EXPECT_EQ((*carousel)->valueForOption(ui::CarouselOption::arc), std::numbers::pi);
        EXPECT_EQ((*carousel)->valueForOption(ui::CarouselOption::fadeMinAlpha), 0.6);
    }
    EXPECT_TRUE(editor.secondaryBottleSwitch->isOn());
    EXPECT_EQ(editor.leftBottleFormatLabel->text(), "24 x Caña 20cl");
    EXPECT_EQ(editor.leftBottleBrandLabel->text(), "Álamo Especial");
    run("carousel rightBottleCarousel 2");
    // The keg has a box size of 0, a case the price calculation has to handle without dividing by
    // it.
    EXPECT_EQ(editor.rightBottleFormatLabel->text(), "0 x Barril 30L");
    EXPECT_EQ(editor.rightBottleBrandLabel->text(), "Álamo Tostada");
}

// The figure is the module price divided by the bottles in both formats, where bottles are boxes
// times box size. It shows "-" when a chosen format is not sold by the bottle or no bottles are
// counted.
TEST_F(ModuleEditorTest, ThePricePerBottleFollowsWhatIsTyped)
{
    ModifySingleModuleViewController& editor = openModuleEditor();
    const auto perBottle = [&] { return editor.pricePerBottleTextField->text(); };
    run("type modulePriceTextField 48");
    run("type leftBottleBoxNumber 2");
    EXPECT_EQ(perBottle(), "-");  // the first format is not sold by the bottle
    // Format 1 has 24 bottles to a box: 48 / (2 x 24) = 1.
    run("carousel leftBottleCarousel 1");
    // Secondary on with no boxes typed: the primary bottles alone.
    EXPECT_EQ(perBottle(), "1");
    run("carousel rightBottleCarousel 3");
    run("type rightBottleBoxNumber 2");
    // The litre format has 12 to a box, so 48 / (2 x 24 + 2 x 12) = 48 / 72, rounded to 0,67.
    EXPECT_EQ(perBottle(), "0,67");
    // One format not sold by the bottle is enough to blank the result, even though the primary one
    // could be priced alone.
    run("carousel rightBottleCarousel 0");
    EXPECT_EQ(perBottle(), "-");
    run("carousel rightBottleCarousel 2");
    EXPECT_EQ(perBottle(), "1");  // no box size: left out
    // Back to the blanking format on purpose: switching the second bottle off must take it out of
    // the sum and bring 1 back.
    run("carousel rightBottleCarousel 0");
    run("toggle secondaryBottleSwitch");
    EXPECT_EQ(perBottle(), "1");
    for (const auto& view : *editor.viewsToDisable) {
        EXPECT_EQ(view->alpha(), 0.6);
        EXPECT_FALSE(view->isUserInteractionEnabled());
    }
    // The field has to be cleared first, since typing would turn 2 into 20. With zero boxes there
    // is nothing to divide by, so "-" appears.
    run("clear leftBottleBoxNumber");
    run("type leftBottleBoxNumber 0");
    EXPECT_EQ(perBottle(), "-");
}

TEST_F(ModuleEditorTest, TypingIsFilteredByField)
{
    ModifySingleModuleViewController& editor = openModuleEditor();
    // The letters come from a hardware keyboard: the pads have none.
    const auto keys = ui::KeySource::hardwareKeyboard;
    // The call reports false because part of the text was refused, but the accepted characters
    // still go in: a count drops the letter and the comma, leaving 125, while the price below
    // keeps its comma.
    EXPECT_FALSE(ui::userType(*editor.leftBottleBoxNumber, "1a2,5", keys));
    EXPECT_EQ(editor.leftBottleBoxNumber->text(), "125");
    EXPECT_FALSE(ui::userType(*editor.rightBottleBoxNumber, "x7", keys));
    EXPECT_EQ(editor.rightBottleBoxNumber->text(), "7");
    EXPECT_FALSE(ui::userType(*editor.modulePriceTextField, "1a2,5b", keys));
    EXPECT_EQ(editor.modulePriceTextField->text(), "12,5");
    run("type moduleReferenceTextField Promo-1 ñ");
    EXPECT_EQ(editor.moduleReferenceTextField->text(), "Promo-1 ñ");
    // The per-bottle field is a result, so typing into it must leave its text as it was.
    const std::string shown = editor.pricePerBottleTextField->text();
    run("type pricePerBottleTextField 9");
    EXPECT_EQ(editor.pricePerBottleTextField->text(), shown);
}

// All faults come in one alert, one per line, in the order primary count, secondary count, price.
// Zero and an empty field are both wrong.
TEST_F(ModuleEditorTest, WrongCountsAndPriceAreReportedTogether)
{
    ModifySingleModuleViewController& editor = openModuleEditor();
    run("type leftBottleBoxNumber 0");
    run("tap saveButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{
                            "Información | El número de cajas primario no es correcto.\nEl número de cajas secundario no es correcto.\n"
                            "El precio del módulo no es correcto. | OK"});
    run("alert OK");
    EXPECT_EQ(window->topViewController(), &editor);

    ui::AlertController::clearHistory();
    // With the second bottle off, its empty count is no longer checked and its line drops out of
    // the message.
    run("toggle secondaryBottleSwitch");
    run("type modulePriceTextField 0");
    run("tap saveButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{
                            "Información | El número de cajas primario no es correcto.\nEl precio del módulo no es correcto. | OK"});
    run("alert OK");
    EXPECT_TRUE(listed().empty());
}

TEST_F(ModuleEditorTest, ACountTooLongToReadExactlyIsWrongNotRounded)
{
    openModuleEditor();
    run("carousel leftBottleCarousel 1");
    // Seventeen nines lie above 2^53, about 9.0e15, so a double would round them to
    // 100000000000000000. The count must be refused instead of stored as a different number.
    run("type leftBottleBoxNumber 99999999999999999");
    // The second bottle is off and the price is valid, which leaves the count as the only possible
    // fault in the alert.
    run("toggle secondaryBottleSwitch");
    run("type modulePriceTextField 45");
    run("tap saveButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Información | El número de cajas primario no es correcto. | OK"});
    run("alert OK");
    EXPECT_TRUE(listed().empty());
}

TEST_F(ModuleEditorTest, ASwitchedOffSecondBottleIsLeftOutEvenAfterAnAttemptWithIt)
{
    ModifySingleModuleViewController& editor = openModuleEditor();
    run("carousel leftBottleCarousel 1");
    run("type leftBottleBoxNumber 3");
    run("carousel rightBottleCarousel 3");
    run("type modulePriceTextField 45,5");
    run("tap saveButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Información | El número de cajas secundario no es correcto. | OK"});
    run("alert OK");
    // The refused save has already copied the second format into the editor. The next save must go
    // by the switch, not by this leftover.
    EXPECT_EQ(editor.secondaryBottleIdentifier, litreFormat);

    run("toggle secondaryBottleSwitch");
    run("type moduleReferenceTextField VER-1");
    run("tap saveButton");
    // Both second-bottle fields are empty, the format as well as its count.
    EXPECT_EQ(listed(), std::vector<Item>{(Item{1, "VER-1", 1, 1031, 3, std::nullopt, std::nullopt, 45.5})});
}

TEST_F(ModuleEditorTest, AnEditedModuleOpensAsItWasAndComesBackChanged)
{
    // The second module, at row 1, has both formats filled in, so every control has something to
    // restore.
    ModifySingleModuleViewController& editor = openModuleEditor({module(1, 0, 1031, 2, 10), module(2, 1, 1031, 3, 45.5, litreFormat, 2)}, 1);
    EXPECT_EQ(editor.moduleTitleLabel->text(), "Módulo 2");
    EXPECT_EQ(editor.moduleReferenceTextField->text(), "M2");
    EXPECT_EQ(editor.modulePriceTextField->text(), "45,5");
    EXPECT_EQ(editor.leftBottleCarousel->currentItemIndex(), 1);
    EXPECT_EQ(editor.leftBottleBoxNumber->text(), "3");
    EXPECT_EQ(editor.rightBottleCarousel->currentItemIndex(), 3);
    EXPECT_EQ(editor.rightBottleBoxNumber->text(), "2");
    EXPECT_TRUE(editor.secondaryBottleSwitch->isOn());
    // 45,5 / (3 x 24 + 2 x 12) = 45,5 / 96, shown as 0,47.
    EXPECT_EQ(editor.pricePerBottleTextField->text(), "0,47");

    run("clear modulePriceTextField");
    run("type modulePriceTextField 50");
    run("tap saveButton");
    // Only the price differs from the module passed in; identifier, reference and position stay
    // the same.
    EXPECT_EQ(listed()[1], (Item{2, "M2", 1, 1031, 3, litreFormat, 2, 50}));
}

// The module's price is typed money, read by the one rule: what is not clearly an amount is
// refused with its reason and the price shown before stays.
TEST_F(ModuleEditorTest, ThePriceIsReadAsTypedMoneyAndARefusalKeepsTheEarlierOne)
{
    ModifySingleModuleViewController& editor = openModuleEditor({module(1, 0, 1031, 2, 45.5)}, 0);
    // Each entry pairs the typed text with its reason: an unclear separator, an amount over the
    // maximum, and a text too long to be an amount. The last message quotes just the first 24 of
    // its 400 digits.
    const std::pair<std::string, std::string> refused[] = {
        {"2.500", "«2.500» no deja claro si el punto separa los miles o los decimales. Escriba los decimales con coma, por ejemplo 2,50."},
        {"9999999", "«9999999» supera el máximo de 9999,99\u00a0€."},
        {std::string(400, '9'), "«" + std::string(24, '9') + "…» es demasiado largo para ser un importe."},
    };
    for (const auto& [typed, reason] : refused) {
        ui::AlertController::clearHistory();
        run("clear modulePriceTextField");
        // The trailing Return ends the entry, and that is when the amount is read and the alert
        // raised.
        run("type modulePriceTextField " + typed + "\\n");
        EXPECT_EQ(alerts(), std::vector<std::string>{"Importe no válido | " + reason + "\nSe mantiene el importe anterior. | Aceptar"});
        run("alert Aceptar");
        EXPECT_EQ(editor.modulePriceTextField->text(), "45,5") << typed;
    }
    run("clear modulePriceTextField");
    // A point followed by one digit cannot be a thousands separator, so 2.5 is accepted where
    // 2.500 was not. Per bottle that is 2,5 / 48, shown as 0,05.
    run("type modulePriceTextField 2.5\\n");
    EXPECT_EQ(editor.pricePerBottleTextField->text(), "0,05");
    run("tap saveButton");
    EXPECT_EQ(listed()[0].price, 2.5);
}

TEST_F(ModuleEditorTest, AModuleWhoseSecondFormatIsGoneOpensWithTheSwitchOff)
{
    // Format 1002 is not among the formats offered, so the carousel has no item for it. The second
    // bottle is treated as off despite its one box, and the price is 10 / (2 x 24), or 0,21.
    ModifySingleModuleViewController& editor = openModuleEditor({module(1, 0, 1031, 2, 10, 1002, 1)}, 0);
    EXPECT_FALSE(editor.secondaryBottleSwitch->isOn());
    EXPECT_EQ(editor.rightBottleCarousel->alpha(), 0.6);
    EXPECT_FALSE(editor.rightBottleCarousel->isUserInteractionEnabled());
    EXPECT_EQ(editor.pricePerBottleTextField->text(), "0,21");
}

}
