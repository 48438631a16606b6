/*
 * Checks the page that lists a sheet's modules: loading, moving, deleting, adding and editing
 * rows, the text each row shows, and saving the sheet as a draft file. openModules() loads a
 * sheet, optionally with the name of the file it came from, and that name decides whether saving
 * creates a file or writes over one. Row changes live in the page's modulesList and are compared
 * through listed(); they reach the held sheet when the page is left or saved. Additions and edits
 * pass through the module editor, so these tests cover the handover between both screens too.
 */
#include "sellingsheet/SheetScreenFixture.h"

#include "platform/foundation/FileIO.h"
#include "sellingsheet/ModifySingleModuleViewController.h"
#include "sellingsheet/ModulesManagementController.h"

namespace {

using sheettest::module;
using sheettest::litreFormat;
using sheettest::validSheet;
using Item = SellingSheetOrder::Item;

class ModuleListTest : public sheettest::SheetScreenTest {
protected:
    // Leave the file name out for a sheet not yet stored; with a name, saving targets that draft
    // file.
    ModulesManagementController& openModules(SellingSheetOrder sheet, std::optional<std::string> filename = std::nullopt)
    {
        openEditor(std::move(sheet), std::move(filename));
        run("carousel orderSheetFatherController 2");
        return page<ModulesManagementController>();
    }

    // Looks the page up on each call, so the helpers below need no reference kept from
    // openModules(), which some tests ignore.
    ModulesManagementController& modules() { return page<ModulesManagementController>(); }

    // Each module as promotion code:identifier:position, in row order.
    std::vector<std::string> listed()
    {
        // A module without a code gives an empty first part: ":5:4" is identifier 5 at position 4.
        std::vector<std::string> entries;
        for (const Item& item : modules().modulesList.value())
            entries.push_back(item.promotionCode.value_or("") + ":" + std::to_string(item.identifier) + ":" + std::to_string(item.position));
        return entries;
    }

    // Works for module rows only. The placeholder of an empty list is another kind of cell, so the
    // cast fails and the helper throws instead of returning a null reference.
    SingleModuleTableViewCell& row(int index)
    {
        auto* cell = dynamic_cast<SingleModuleTableViewCell*>(modules().modulesListTableView->cellForRow({0, index}));
        if (!cell)
            throw std::logic_error("no module row there");
        return *cell;
    }

    // Adds a module through the editor: three boxes of the second format, no second bottle.
    void addModule(const std::string& price)
    {
        // The steps rely on a new module starting with the second bottle switched on, so a single
        // toggle turns it off. The price is passed as typed text, with a decimal comma if needed.
        run("tap newModuleButton");
        run("carousel leftBottleCarousel 1");
        run("type leftBottleBoxNumber 3");
        run("toggle secondaryBottleSwitch");
        run("type modulePriceTextField " + price);
        run("tap saveButton");
    }

    static std::vector<std::string> alerts() { return ui::AlertController::history(); }
};

TEST_F(ModuleListTest, AnEmptySheetShowsAFixedPlaceholderThatTheFirstModuleReplaces)
{
    ModulesManagementController& screen = openModules(validSheet("Bar Sol"));
    ui::TableView& table = *screen.modulesListTableView;
    EXPECT_TRUE(table.isEditing());
    // The table has one row although the list is empty: the placeholder. Row counts alone cannot
    // tell it from a single module, hence the cast on the cell.
    EXPECT_EQ(table.numberOfRows(0), 1);
    EXPECT_FALSE(dynamic_cast<SingleModuleTableViewCell*>(table.cellForRow({0, 0})));
    EXPECT_TRUE(table.swipeActionTitles({0, 0}).empty());
    EXPECT_FALSE(table.userMoveRow({0, 0}, {0, 0}) == std::nullopt);

    addModule("45,5");
    // Still one row, now a real module: the placeholder gave way instead of staying above or below
    // it.
    EXPECT_EQ(table.numberOfRows(0), 1);
    EXPECT_EQ(listed(), std::vector<std::string>{":1:1"});
    EXPECT_EQ(row(0).firstBottleContentLabel->text(), "3 - Álamo Tostada Tercio 33cl");

    // Removing the last module has to bring the placeholder back, so the list is empty while the
    // table keeps one row.
    run("swipe modulesListTableView 0 0 Eliminar");
    EXPECT_TRUE(screen.modulesList->empty());
    EXPECT_EQ(table.numberOfRows(0), 1);
    EXPECT_FALSE(dynamic_cast<SingleModuleTableViewCell*>(table.cellForRow({0, 0})));
}

TEST_F(ModuleListTest, ModulesAreOrderedByPositionAndNumberedAgainWhenLoaded)
{
    SellingSheetOrder sheet = validSheet("Bar Sol");
    // Positions 5, 2, 2 and 9 load as M8, M9, M7, M3; the two with position 2 keep the order they
    // had. Identifiers then become 1 to 4 and positions 0 to 3, while the codes stay and show
    // where each module came from.
    sheet.items = {module(7, 5, 1031, 1, 10), module(8, 2, 1031, 1, 10), module(9, 2, 1031, 1, 10), module(3, 9, 1031, 1, 10)};
    openModules(sheet);
    EXPECT_EQ(listed(), (std::vector<std::string>{"M8:1:0", "M9:2:1", "M7:3:2", "M3:4:3"}));
    EXPECT_EQ(row(1).editButton->tag(), 2);

    // Moving renumbers positions only; deleting renumbers nothing.
    run("move modulesListTableView 0 0 0 2");
    // M8 went from row 0 to row 2 and still has identifier 1; only the last number of each entry
    // follows the new order.
    EXPECT_EQ(listed(), (std::vector<std::string>{"M9:2:0", "M7:3:1", "M8:1:2", "M3:4:3"}));
    run("swipe modulesListTableView 0 1 Eliminar");
    // Deleting M7 leaves a gap, positions 0, 2 and 3, which stays until the sheet is loaded again.
    EXPECT_EQ(listed(), (std::vector<std::string>{"M9:2:0", "M8:1:2", "M3:4:3"}));

    // Leaving the page hands the rows to the sheet as they stand.
    run("carousel orderSheetFatherController 1");
    ASSERT_EQ(held().items.size(), 3u);
    // The helper derives the code from the identifier and would give M1, but the module was
    // renumbered from 8 to 1 and kept its code, so M8 is put back by hand.
    Item expected = module(1, 2, 1031, 1, 10);
    expected.promotionCode = "M8";
    EXPECT_EQ(held().items[1], expected);
}

TEST_F(ModuleListTest, AnEditedModuleKeepsItsPlaceAndANewOneGoesLast)
{
    SellingSheetOrder sheet = validSheet("Bar Sol");
    // Identifiers run from 1 to 5 and positions from 0 to 4, already in the form loading would
    // give them, so renumbering changes nothing here.
    for (std::int64_t index = 0; index < 5; ++index)
        sheet.items.push_back(module(index + 1, index, 1031, 1, 10));
    ModulesManagementController& screen = openModules(sheet);
    // Deleting the last row leaves identifiers 1 to 4 without a gap and frees 5 for the new module
    // further down.
    run("swipe modulesListTableView 0 4 Eliminar");

    run("tap editButton@0.2");
    auto* editor = dynamic_cast<ModifySingleModuleViewController*>(window->topViewController());
    ASSERT_TRUE(editor);
    // The editor must receive the module of the tapped row, index 2, which has identifier 3.
    EXPECT_EQ(editor->module, module(3, 2, 1031, 1, 10));
    run("clear leftBottleBoxNumber");
    run("type leftBottleBoxNumber 6");
    run("tap saveButton");
    EXPECT_EQ(listed(), (std::vector<std::string>{"M1:1:0", "M2:2:1", "M3:3:2", "M4:4:3"}));
    EXPECT_EQ(screen.modulesList->at(2).productBox1, 6);
    EXPECT_EQ(row(2).firstBottleContentLabel->text(), "6 - Álamo Tostada Tercio 33cl");
    // Both must be empty after the save; a value left here would still point to a module whose
    // editing has ended.
    EXPECT_FALSE(screen.modifyingModule.has_value());
    EXPECT_FALSE(screen.modifyingModuleIdentifier.has_value());

    // Cancelled, the editor changes nothing.
    run("tap editButton@0.0");
    run("tap dismissButton");
    EXPECT_EQ(listed(), (std::vector<std::string>{"M1:1:0", "M2:2:1", "M3:3:2", "M4:4:3"}));

    run("tap newModuleButton");
    editor = dynamic_cast<ModifySingleModuleViewController*>(window->topViewController());
    ASSERT_TRUE(editor);
    // Four modules remain, so the new one is number 5 in the title and takes identifier 5.
    EXPECT_EQ(editor->identifierToUse, 5);
    EXPECT_EQ(editor->moduleNumber, 5);
    EXPECT_EQ(editor->moduleTitleLabel->text(), "Módulo 5");
    // Dismissing uses up no number: the module added next still gets identifier 5, at position 4.
    run("tap dismissButton");
    addModule("12");
    EXPECT_EQ(listed().back(), ":5:4");
    EXPECT_EQ(modules().modulesListTableView->numberOfRows(0), 5);
}

TEST_F(ModuleListTest, EachRowShowsItsBottlesAndPrices)
{
    // One module with the texts its row must show. secondShown is separate from second because a
    // row can show the second bottle's area with an empty label.
    struct Case {
        Item item;
        std::string first, second;
        bool secondShown;
        std::string price, perBottle;
    };
    // Per-bottle prices divide by boxes times box size, 24 for 1031 and 12 for the litre: the
    // first is 45,5 / (3 x 24 + 2 x 12), or 0,47. The third shows "-" because of the keg, whereas
    // the module editor leaves a format without box size out of the sum. The sixth has a second
    // format but no count, so its area is visible, its label empty, and the price is 24 / 48. An
    // unknown first format, as in the last, gets a fixed text and no per-bottle price.
    const Case cases[] = {
        {module(1, 0, 1031, 3, 45.5, litreFormat, 2), "3 - Álamo Tostada Tercio 33cl", "2 - Álamo Tostada Litro 1L", true, "45,50\u00a0€", "0,47\u00a0€"},
        {module(2, 1, 1001, 3, 30), "3 - Álamo Especial Caña 20cl", "", false, "30,00\u00a0€", "-"},
        {module(3, 2, 1031, 1, 24, 1033, 2), "1 - Álamo Tostada Tercio 33cl", "2 - Álamo Tostada Barril 30L", true, "24,00\u00a0€", "-"},
        {module(4, 3, 1031, 1, 24, 1001, 1), "1 - Álamo Tostada Tercio 33cl", "1 - Álamo Especial Caña 20cl", true, "24,00\u00a0€", "-"},
        // A second format that is not offered, or has no boxes, counts for nothing.
        {module(5, 4, 1031, 1, 24, 1002, 1), "1 - Álamo Tostada Tercio 33cl", "", false, "24,00\u00a0€", "1,00\u00a0€"},
        {module(6, 5, 1031, 2, 24, litreFormat), "2 - Álamo Tostada Tercio 33cl", "", true, "24,00\u00a0€", "0,50\u00a0€"},
        {module(7, 6, 9999, 2, 24), "2 - Formato no disponible", "", false, "24,00\u00a0€", "-"},
    };
    SellingSheetOrder sheet = validSheet("Bar Sol");
    for (const Case& c : cases)
        sheet.items.push_back(c.item);
    openModules(sheet);
    for (int index = 0; index < static_cast<int>(std::size(cases)); ++index) {
        const Case& c = cases[index];
        SingleModuleTableViewCell& cell = row(index);
        // Adds the case's index to a failure message, since the checks below are the same lines
        // for all cases.
        SCOPED_TRACE(index);
        EXPECT_EQ(cell.moduleNumberLabel->text(), c.item.promotionCode.value_or(""));
        EXPECT_EQ(cell.firstBottleContentLabel->text(), c.first);
        EXPECT_EQ(cell.secondBottleContentLabel->text(), c.second);
        EXPECT_EQ(cell.secondBottleStack->isHidden(), !c.secondShown);
        EXPECT_EQ(cell.modulePriceLabel->text(), c.price);
        EXPECT_EQ(cell.bottlePriceLabel->text(), c.perBottle);
        EXPECT_TRUE(cell.showsReorderControl());
    }
}

// Title and name are both empty and must be reported in one alert. The check comes before storing,
// so no draft file may appear.
TEST_F(ModuleListTest, SaveChecksTheSheetFirst)
{
    SellingSheetOrder sheet = validSheet("");
    sheet.title = "";
    openModules(sheet);
    run("tap saveButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | El título está vacío.\nEl nombre de la hoja está vacío.\n | OK"});
    run("alert OK");
    EXPECT_TRUE(editorIsOpen());
    EXPECT_TRUE(draftFiles().empty());
}

TEST_F(ModuleListTest, ANewSheetIsStoredUnderANewNameAndAnOldOneOverItsFile)
{
    SellingSheetOrder sheet = validSheet("Bar Sol");
    // Set to false so that the "save":true found later in the file can only come from saving.
    sheet.save = false;
    sheet.items = {module(1, 0, 1031, 2, 20)};
    openModules(sheet);
    addModule("12");
    run("tap saveButton");
    EXPECT_FALSE(editorIsOpen());
    const std::vector<std::string> files = draftFiles();
    ASSERT_EQ(files.size(), 1u);
    // The name depends on the clock, so only its length is compared with a sample of the same
    // pattern: 23 characters with the extension.
    EXPECT_EQ(files[0].size(), std::string("2024-03-05-17-42-09.vdo").size()) << files[0];
    const auto stored = store->load<SellingSheetOrder>(files[0], Folder::draft);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->items.size(), 2u);
    // Reads the raw text, to check what was written on disk rather than what load() makes of it.
    const std::string text = *foundation::readFile(store->ordersDirectoryURL() / "draft_orders" / "SellingSheetOrder" / files[0]);
    EXPECT_NE(text.find(R"("save":true)"), std::string::npos);
    // The held sheet keeps its own "save"; the name of the new file is not remembered.
    EXPECT_EQ(held().save, false);
    EXPECT_FALSE(StyleSingleton::shared().orderFilename.has_value());

    SellingSheetOrder edited = *stored;
    edited.title = "Otra oferta";
    // Passing the file name this time makes the save go over the stored file; the list of drafts
    // must stay the same while the content changes.
    openModules(edited, files[0]);
    run("swipe modulesListTableView 0 0 Eliminar");
    run("tap saveButton");
    EXPECT_FALSE(editorIsOpen());
    EXPECT_EQ(draftFiles(), files);
    const auto rewritten = store->load<SellingSheetOrder>(files[0], Folder::draft);
    EXPECT_EQ(rewritten->title, "Otra oferta");
    EXPECT_EQ(rewritten->items.size(), 1u);
}

TEST_F(ModuleListTest, ASheetThatCannotBeStoredKeepsTheEditorOpen)
{
    // No draft with this name exists, so writing over it fails. The save must not fall back to
    // creating a file, and the editor stays open with the sheet still held, so the work can be
    // saved again.
    openModules(validSheet("Bar Sol"), "borrado.vdo");
    run("tap saveButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No se ha podido guardar la hoja en el dispositivo. | OK"});
    run("alert OK");
    EXPECT_TRUE(editorIsOpen());
    EXPECT_TRUE(draftFiles().empty());
    EXPECT_EQ(held().orderName, "Bar Sol");
}

}
