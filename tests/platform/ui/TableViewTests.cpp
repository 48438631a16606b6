/*
 * Drives a table view through reloads, batch updates, selection, swipes and moves, and checks both
 * what it shows and what it asks of its source. One object is data source and delegate: it holds
 * the texts by section and logs the table's calls as short strings, so a test can compare their
 * exact order. The fixture registers the cell class and connects that object before a test loads
 * the table. Edits follow one rule throughout: the source's rows change first, then the table is
 * told, and the two must agree on the counts.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/TableView.h"

namespace {

using uitest::Log;

// Counts its trips through the reuse pool, so a test can tell a recycled cell from a new one.
class CountingCell : public ui::TableViewCell {
public:
    int reuses = 0;
    void prepareForReuse() override { ++reuses; }
};

// A table source over sections of texts that logs what the table asks.
class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::vector<std::string>> rows;
    Log log;
    // From and to of each move, in the order the table reported them.
    std::vector<std::pair<ui::IndexPath, ui::IndexPath>> moves;
    // While this is empty the table offers its own delete action; once set, these actions replace
    // it.
    std::optional<ui::SwipeActionsConfiguration> swipe;

    int numberOfSections(ui::TableView&) override
    {
        log.push_back("sections");
        return static_cast<int>(rows.size());
    }
    int numberOfRows(ui::TableView&, int section) override
    {
        log.push_back("rows " + std::to_string(section));
        return static_cast<int>(rows[static_cast<std::size_t>(section)].size());
    }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override
    {
        log.push_back("cell " + name(path));
        // Needs the registration of "Cell" made in SetUp, which also decides the cell's class.
        auto cell = table.dequeueReusableCell("Cell", path);
        cell->textLabel().setText(rows[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)]);
        return cell;
    }
    double heightForRow(ui::TableView&, ui::IndexPath path) override
    {
        log.push_back("height " + name(path));
        return 44;
    }
    double heightForHeader(ui::TableView&, int section) override
    {
        log.push_back("headerHeight " + std::to_string(section));
        return 20;
    }
    std::shared_ptr<ui::View> viewForHeader(ui::TableView&, int section) override
    {
        log.push_back("header " + std::to_string(section));
        // No view, yet the 20 points given by heightForHeader still count in the layout, as the
        // row rectangle checked below shows.
        return nullptr;
    }
    void willDisplayCell(ui::TableView&, ui::TableViewCell&, ui::IndexPath path) override
    {
        log.push_back("display " + name(path));
    }
    bool canMoveRow(ui::TableView&, ui::IndexPath) override { return true; }
    void moveRow(ui::TableView&, ui::IndexPath from, ui::IndexPath to) override
    {
        moves.emplace_back(from, to);
        auto& source = rows[static_cast<std::size_t>(from.section)];
        auto text = source[static_cast<std::size_t>(from.row)];
        // The text was copied out before this erase, and the destination index applies to the rows
        // as they stand after it. Moving 0.0 to 1.1 turns {a, b}, {c} into {b}, {c, a}.
        source.erase(source.begin() + from.row);
        auto& target = rows[static_cast<std::size_t>(to.section)];
        target.insert(target.begin() + to.row, text);
    }
    void commitEditingStyle(ui::TableView& table, ui::CellEditingStyle, ui::IndexPath path) override
    {
        log.push_back("commit " + name(path));
        auto& section = rows[static_cast<std::size_t>(path.section)];
        // The row leaves the source before deleteRows is called. In the other order the table
        // would find a count that does not match the deletion and fall back to a full reload.
        section.erase(section.begin() + path.row);
        table.deleteRows({path});
    }
    void didSelectRow(ui::TableView&, ui::IndexPath path) override { log.push_back("select " + name(path)); }
    void didDeselectRow(ui::TableView&, ui::IndexPath path) override { log.push_back("deselect " + name(path)); }
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActions(ui::TableView&, ui::IndexPath) override
    {
        return swipe;
    }

    // Section and row joined by a dot: section 1, row 0 is logged as "1.0".
    static std::string name(ui::IndexPath path) { return std::to_string(path.section) + "." + std::to_string(path.row); }
};

struct TableFixture : uitest::KitTest {
    // Declared before the table, so it outlives the table that holds its address.
    Source source;
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>();

    void SetUp() override
    {
        uitest::KitTest::SetUp();
        table->registerCell<CountingCell>("Cell");
        source.rows = {{"a", "b"}, {"c"}};
        table->setDataSource(&source);
        table->setDelegate(&source);
    }
    std::vector<std::string> texts()
    {
        std::vector<std::string> shown;
        // Section by section, top to bottom, so the expected lists below run across section
        // borders.
        for (auto* cell : table->visibleCells())
            shown.push_back(cell->textLabel().text());
        return shown;
    }
};

using TableTest = TableFixture;

TEST_F(TableTest, ReloadAsksCountsThenHeightsThenCellsInDocumentedOrder)
{
    table->reloadData();
    EXPECT_EQ(source.log, (Log{"sections", "rows 0", "rows 1", "headerHeight 0", "height 0.0", "height 0.1",
                              "headerHeight 1", "height 1.0", "header 0", "cell 0.0", "display 0.0", "cell 0.1",
                              "display 0.1", "header 1", "cell 1.0", "display 1.0"}));
    // First header 20, two rows of 44 making 88, second header 20: the row starts at 128. The
    // width is 0 because the table was given no frame.
    EXPECT_EQ(table->rectForRow({1, 0}), ui::Rect(0, 20 + 88 + 20, 0, 44));
}

TEST_F(TableTest, CellsAreReusedAfterPrepareForReuse)
{
    table->reloadData();
    auto* first = table->cellForRow({0, 0});
    // Three rows again, now in one section, so the three cells of the first load are enough for
    // the second.
    source.rows = {{"x", "y", "z"}};
    table->reloadData();
    EXPECT_EQ(texts(), (std::vector<std::string>{"x", "y", "z"}));
    int reused = 0;
    bool firstReused = false;
    for (auto* cell : table->visibleCells()) {
        // The cast holds because SetUp registered CountingCell under the one identifier the source
        // dequeues.
        reused += static_cast<CountingCell*>(cell)->reuses;
        firstReused = firstReused || cell == first;
    }
    EXPECT_EQ(reused, 3);  // every pooled cell went through prepareForReuse once
    EXPECT_TRUE(firstReused);
}

TEST_F(TableTest, BatchUpdatesAskOnlyForNewRows)
{
    table->reloadData();
    auto* kept = table->cellForRow({0, 1});
    source.log.clear();
    // Deletions name rows as they were before the batch and insertions as they are after it: 0.0
    // was "a", and 0.1 is "new" once "b" has moved up.
    table->performBatchUpdates([&] {
        source.rows[0].erase(source.rows[0].begin());
        source.rows[0].push_back("new");
        table->deleteRows({{0, 0}});
        table->insertRows({{0, 1}});
    });
    // Heights and displays are filtered out. Counts are asked again to check the batch against the
    // source, but the one cell requested is that of the inserted row.
    EXPECT_EQ(uitest::only(source.log, {"cell", "sections", "rows"}), (Log{"sections", "rows 0", "rows 1", "cell 0.1"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"b", "new", "c"}));
    // The same cell object serves "b" at its new position, so it was moved and not rebuilt.
    EXPECT_EQ(table->cellForRow({0, 0}), kept);
}

TEST_F(TableTest, AnUpdateThatDoesNotMatchTheSourceReloadsEverything)
{
    table->reloadData();
    source.rows[0].push_back("extra");
    // Two rows less one should leave 1, but the source reports 3.
    table->deleteRows({{0, 0}});  // claims one row fewer while the source has one more
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "extra", "c"}));
}

TEST_F(TableTest, SelectionFollowsTheUser)
{
    table->reloadData();
    // The user actions return an optional text: empty when the action went through, otherwise the
    // reason it was refused.
    EXPECT_FALSE(table->userSelectRow({0, 0}));
    EXPECT_FALSE(table->userSelectRow({1, 0}));
    EXPECT_EQ(uitest::only(source.log, {"select"}), (Log{"select 0.0", "deselect 0.0", "select 1.0"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{1, 0}));
    // Section 5 does not exist, which is answered with a reason and not with an access out of
    // range.
    EXPECT_TRUE(table->userSelectRow({5, 0}).has_value());
    table->setAllowsSelection(false);
    EXPECT_TRUE(table->userSelectRow({0, 0}).has_value());
}

TEST_F(TableTest, SwipeOffersDeleteByDefaultAndTheDelegatesActionsOtherwise)
{
    table->reloadData();
    EXPECT_EQ(table->swipeActionTitles({0, 0}), (std::vector<std::string>{"Eliminar"}));
    // The default action goes through commitEditingStyle, which removes "a" from the source and
    // then from the table.
    EXPECT_FALSE(table->userSwipe({0, 0}, "Eliminar"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"b", "c"}));

    std::string ran;
    ui::ContextualAction claim;
    claim.title = "Reclamar";
    claim.handler = [&](ui::ContextualAction& action, ui::View&, std::function<void(bool)> done) {
        ran = action.title;
        done(true);
    };
    source.swipe = ui::SwipeActionsConfiguration{{claim}, false};
    EXPECT_FALSE(table->userSwipe({0, 0}, "Reclamar"));
    EXPECT_EQ(ran, "Reclamar");
    // With the delegate's actions in place the default title is refused, and the reason lists what
    // can be chosen instead.
    auto refused = table->userSwipe({0, 0}, "Eliminar");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("«Reclamar»"), std::string::npos);
}

TEST_F(TableTest, MovingRowsNeedsEditingAndTellsTheSource)
{
    table->reloadData();
    // Refused outside editing mode, even though canMoveRow allows the row; the single recorded
    // move below confirms that the source never heard of this attempt.
    EXPECT_TRUE(table->userMoveRow({0, 0}, {1, 1}).has_value());
    table->setEditing(true);
    EXPECT_FALSE(table->userMoveRow({0, 0}, {1, 1}));
    EXPECT_EQ(source.moves.size(), 1u);
    EXPECT_EQ(texts(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(source.rows, (std::vector<std::vector<std::string>>{{"b"}, {"c", "a"}}));
}

}
