/*
 * Tests small reusable interface pieces, for the most part apart from each other. The snapping
 * tests share one horizontal collection whose fixed geometry makes each expected offset easy to
 * work out. The rounded views are built bare, so the tests set frames and call layoutSubviews by
 * hand. Only the dismissal needs a window and the main loop, because it closes a screen that was
 * really presented.
 */
#include <unordered_map>

#include "app/AppTestSupport.h"
#include "ui/AttributesTableViewCell.h"
#include "ui/CellImageCarousel.h"
#include "ui/DismissSegue.h"
#include "ui/PickerRowLabel.h"
#include "ui/ReusableCell.h"
#include "ui/RoundedUIButton.h"
#include "ui/RoundedUITextField.h"
#include "ui/RoundedUIView.h"
#include "ui/SelectableCircleUIView.h"
#include "ui/SharedNibs.h"
#include "ui/SnappingCollectionViewLayout.h"
#include "ui/TripleTuple.h"
#include "ui/ViewBorder.h"

namespace {

class Items : public ui::CollectionViewDataSource {
public:
    // Five items, each 100 wide with a gap of 10, start at 0, 110, 220, 330 and 440.
    int numberOfItems(ui::CollectionView&, int) override { return 5; }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, ui::IndexPath at) override
    {
        return view.dequeueReusableCell(reuseIdentifier<CellImageCarousel>(), at);
    }
};

class SnappingTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        apptest::ShellTest::SetUp();
        collection->setFrame({0, 0, 100, 100});
        // Must come before the reload, because cellForItem dequeues by this same identifier.
        collection->registerCell<CellImageCarousel>(reuseIdentifier<CellImageCarousel>());
        collection->setDataSource(&items);
        ui::FlowLayout flow;
        flow.itemSize = {100, 100};
        flow.minimumLineSpacing = 10;
        flow.scrollDirection = ui::ScrollDirection::horizontal;
        // The flow is complete before the layout is installed, and the reload comes last, so the
        // items are placed with these sizes.
        layout.flowLayout = flow;
        layout.install(*collection);
        collection->reloadData();
    }

    // Declared before the collection so that it is destroyed after it; the collection was given
    // only its address.
    Items items;
    std::shared_ptr<ui::CollectionView> collection = std::make_shared<ui::CollectionView>();
    SnappingCollectionViewLayout layout;
};

TEST_F(SnappingTest, ScrollingComesToRestOnTheNearestLeadingEdgeWithTiesToTheEarlierItem)
{
    // Confirms the step of 100 + 10 on which the offsets below rest.
    ASSERT_EQ(collection->frameForItem({0, 1})->origin.x, 110);
    struct Case {
        double proposed;
        double resting;
    };
    // The edges around these offsets are 0, 110 and 220. From 150 the distances are 40 and 70, so
    // it rests at 110; from 170 they are 60 and 50, so it goes on to 220; 165 is 55 from both and
    // falls back to 110. A negative offset ends at 0. The vertical 7 passes through, and the {3,
    // 0} doesn't alter the choice.
    for (auto [proposed, resting] : {Case{150, 110}, Case{170, 220}, Case{165, 110}, Case{0, 0}, Case{-20, 0}})
        EXPECT_EQ(layout.targetContentOffset({proposed, 7}, {3, 0}), ui::Point({resting, 7})) << proposed;

    // A drag by the user goes through the same rule.
    collection->simulateDrag({170, 0});
    EXPECT_EQ(collection->contentOffset().x, 220);

    // Never installed on a collection, so it has no items to measure: the proposed offset comes
    // back as it was and both queries are empty.
    SnappingCollectionViewLayout detached;
    EXPECT_EQ(detached.targetContentOffset({150, 0}, {}), ui::Point({150, 0}));
    EXPECT_FALSE(detached.leadingItemRow());
    EXPECT_FALSE(detached.centredItemIndex());
}

TEST_F(SnappingTest, CurrentItemQueries)
{
    // Item 1 starts exactly at the left edge, and the middle of the view, 110 + 50 = 160, lies
    // within it.
    collection->setContentOffset({110, 0});
    EXPECT_EQ(layout.leadingItemRow(), 1);
    EXPECT_EQ(layout.centredItemIndex(), 1);
    collection->setContentOffset({50, 0});  // the middle lies in the gap after the first item
    EXPECT_EQ(layout.centredItemIndex(), 0);
    // The left edge is now in the gap between 100 and 110. The leading query gives nothing there,
    // whereas the centred one above settled for the item before the gap.
    collection->setContentOffset({105, 0});
    EXPECT_FALSE(layout.leadingItemRow());
}

TEST(ReusableViewsTest, RoundedViewsTakeTheirLookOnEveryLayout)
{
    RoundedUIView thick;
    thick.setBorderWidth(3);
    thick.layoutSubviews();
    EXPECT_EQ(thick.borderWidth(), 3);
    EXPECT_EQ(thick.cornerRadius(), 22.5);
    // With no width set, the layout falls back to a border of 1.
    RoundedUIView plain;
    plain.layoutSubviews();
    EXPECT_EQ(plain.borderWidth(), 1.0);

    RoundedUIButton button;
    button.setFrame({0, 0, 120, 44});
    button.layoutSubviews();
    EXPECT_EQ(button.cornerRadius(), 22);
    // The radius is half the height, 44 / 2 = 22 and then 30 / 2 = 15, so it has to be worked out
    // again on each layout and not just once.
    button.setFrame({0, 0, 120, 30});
    button.layoutSubviews();
    EXPECT_EQ(button.cornerRadius(), 15);
    EXPECT_EQ(button.titleEdgeInsets, ui::EdgeInsets({5, 20, 5, 20}));

    RoundedUITextField field;
    // The text is inset by 10 on both sides: 200 wide gives 10 to 190. Editing uses the same
    // rectangle, so the text doesn't jump when typing begins.
    const ui::Rect text = field.textRect({0, 0, 200, 40});
    EXPECT_EQ(text.minX(), 10);
    EXPECT_EQ(text.maxX(), 190);
    EXPECT_EQ(field.editingRect({0, 0, 200, 40}), text);
}

TEST(ReusableViewsTest, BorderAndRingColoursReadClearWhenUnset)
{
    ui::View view;
    EXPECT_EQ(borderColor(view), ui::Color::clear());

    // Comes before instantiate, which looks the nib up by its name.
    registerSharedNibs();
    auto circle = ui::Nib::instantiate<SelectableCircleUIView>(SelectableCircleUIView::nibName);
    ASSERT_NE(circle, nullptr);
    circle->setRingColor(ui::Color::white());
    EXPECT_EQ(circle->ringColor(), ui::Color::white());
    // An unset colour reads back as clear, so callers of ringColor needn't handle a missing value.
    circle->setRingColor(std::nullopt);
    EXPECT_EQ(circle->ringColor(), ui::Color::clear());
    // Both views are square, so half the side makes a circle: 30 gives 15 and 24 gives 12. The
    // inner one leaves a ring of 3 all round, as 3 + 24 + 3 = 30.
    circle->ringView->setFrame({0, 0, 30, 30});
    circle->backCircleView->setFrame({3, 3, 24, 24});
    circle->roundCorners();
    EXPECT_EQ(circle->ringView->cornerRadius(), 15);
    EXPECT_EQ(circle->backCircleView->cornerRadius(), 12);
}

TEST(ReusableViewsTest, APickerRowLabelIsReusedAsItComes)
{
    auto made = pickerRowLabel(nullptr, "Premium", 17, true);
    EXPECT_EQ(made->text(), "Premium");
    EXPECT_EQ(made->font(), (ui::Font {"Montserrat-Regular", 17}));
    EXPECT_EQ(made->textColor(), ui::Color::white());
    EXPECT_EQ(made->textAlignment(), ui::TextAlignment::center);
    EXPECT_TRUE(made->adjustsFontSizeToFitWidth());
    made->setTextColor(ui::Color::black());
    auto reused = pickerRowLabel(made, "Clásico", 19);
    EXPECT_EQ(reused, made);
    EXPECT_EQ(reused->text(), "Clásico");
    EXPECT_EQ(reused->textColor(), ui::Color::black()) << "a recycled label keeps its look";
    // A view that is no label can't be reused, so a new label is made in its place.
    EXPECT_NE(pickerRowLabel(std::make_shared<ui::View>(), "Vacío", 19), nullptr);
    EXPECT_FALSE(pickerRowLabel(std::make_shared<ui::View>(), "Vacío", 19)->adjustsFontSizeToFitWidth());
}

TEST(ReusableViewsTest, TripleTupleIsAKeyOverAllThreeValues)
{
    std::unordered_map<TripleTuple<int>, std::string> cart;
    cart[{1, 2, 3}] = "M";
    // The same three numbers in another order must be a separate key, while the third write
    // replaces "M". Three writes therefore leave two entries.
    cart[{1, 3, 2}] = "L";
    cart[{1, 2, 3}] = "XL";
    EXPECT_EQ(cart.size(), 2u);
    EXPECT_EQ((cart[{1, 2, 3}]), "XL");
}

TEST(ReusableViewsTest, AttributeTypeChoosesItsCell)
{
    // Only 2 and 9 have cells of their own; the other types tried, 0 included, share the plain
    // one.
    for (auto [type, identifier] : {std::pair<std::int64_t, std::string_view>{2, "imageAttributeCell"},
             {9, "pickerAttributeCell"}, {1, "attributeCell"}, {3, "attributeCell"}, {0, "attributeCell"}})
        EXPECT_EQ(attributeCellReuseIdentifier(type), identifier) << type;
}

class DismissSegueTest : public apptest::ShellTest { };

TEST_F(DismissSegueTest, ClosesThePresentedSourceAndShowsNothing)
{
    auto root = std::make_shared<ui::ViewController>();
    auto window = show(root);
    auto presented = std::make_shared<ui::ViewController>();
    // Declared on the presented screen, since the segue closes its source and not a destination.
    presented->declareSegue(DismissSegue::declaration("closeSegue"));
    ASSERT_TRUE(root->present(presented, false));
    EXPECT_TRUE(presented->performSegue("closeSegue"));
    dispatch::runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(window->topViewController(), root.get());

    // Not presented by anything: nothing happens.
    auto alone = std::make_shared<ui::ViewController>();
    alone->declareSegue(DismissSegue::declaration("closeSegue"));
    // Still reports success, although there is nothing to close.
    EXPECT_TRUE(alone->performSegue("closeSegue"));
}

}
