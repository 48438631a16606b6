/*
 * Checks that a constraint shared by two views can be taken off one alone, and works out when a
 * touch on a button is refused. The hit tests start from Covered, a button with a veil over it,
 * and then move, hide or re-parent views. coveringView answers which view lies over the button's
 * touch point; touchRefusal turns that, or the button's own state, into a Spanish sentence. The
 * last test puts a presented screen in the veil's place.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewConstraintTest, ARemovedConstraintLeavesOnlyThatView)
{
    ui::View first;
    ui::View second;
    auto kept = std::make_shared<ui::LayoutConstraint>("kept", 1);
    // Both views hold this same object, so taking it off first must leave second with its one
    // entry.
    auto shared = std::make_shared<ui::LayoutConstraint>("height", 10, 2);
    first.addConstraint(kept);
    first.addConstraint(shared);
    second.addConstraint(shared);
    first.removeConstraint(*shared);
    first.removeConstraint(ui::LayoutConstraint("height", 10, 2));   // not held: nothing changes
    ASSERT_EQ(first.constraints().size(), 1u);
    EXPECT_EQ(first.constraints().front(), kept);
    EXPECT_EQ(second.constraints().size(), 1u);
}


// A button on a 400 × 400 root and, after it, a veil.
struct Covered {
    // These pointers keep the button and the veil alive and at hand while a case moves them to
    // another parent.
    std::shared_ptr<ui::View> root = std::make_shared<ui::View>();
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::View> veil;
    Covered()
    {
        root->setFrame({0, 0, 400, 400});
        button = root->add<ui::Button>("sendButton");
        button->setFrame({10, 10, 100, 40});
        // Added after the button and so in front of it. The touch aims at the button's centre: (10
        // + 100/2, 10 + 40/2) = (60, 30).
        veil = root->add<ui::View>("veilView");
        veil->setFrame({0, 0, 400, 400});
    }
};

TEST(HitTestTest, OnlyAShownInteractiveViewInFrontOverThePointCovers)
{
    struct Case {
        const char* name;
        // Changes what sets the case apart from the basic scene, where the veil covers. The veil
        // 60 wide ends exactly at the centre's x = 60, so a frame's right edge does not count as
        // part of it.
        std::function<void(Covered&)> arrange;
        bool covered;
    } cases[] = {
        {"a sibling veil over the button", [](Covered&) {}, true},
        {"a hidden veil", [](Covered& c) { c.veil->setHidden(true); }, false},
        {"a transparent veil", [](Covered& c) { c.veil->setAlpha(0); }, false},
        {"a veil without interaction", [](Covered& c) { c.veil->setUserInteractionEnabled(false); }, false},
        {"a veil below the button", [](Covered& c) { c.veil->setFrame({0, 200, 400, 200}); }, false},
        {"a veil over the button's edge but not its centre", [](Covered& c) { c.veil->setFrame({0, 0, 60, 400}); }, false},
        {"a veil with an empty frame", [](Covered& c) { c.veil->setFrame({0, 0, 400, 0}); }, false},
        {"a veil behind the button", [](Covered& c) { c.root->sendSubviewToBack(*c.veil); }, false},
        {"a veil inside a hidden panel", [](Covered& c) {
             auto panel = c.root->add<ui::View>("panel");
             panel->addSubview(c.veil);
             panel->setHidden(true);
         }, false},
        {"a veil inside a panel without interaction", [](Covered& c) {
             auto panel = c.root->add<ui::View>("panel");
             panel->addSubview(c.veil);
             panel->setUserInteractionEnabled(false);
         }, false},
        {"the button's own label", [](Covered& c) {
             c.button->addSubview(c.veil);
             c.veil->setFrame({0, 0, 100, 40});
         }, false},
        {"a container of the button", [](Covered& c) {
             c.veil->addSubview(c.button);
             // Frames are relative to the parent. The veil starts at (0, 0), so the button keeps
             // its place on the root.
             c.button->setFrame({10, 10, 100, 40});
         }, false},
        {"a veil in front of the button's container", [](Covered& c) {
             // Added last, the container would lie in front of the veil, which therefore has to be
             // brought forward again. The veil then covers the button although it is a sibling of
             // the container, not of the button.
             auto container = c.root->add<ui::View>("container");
             container->addSubview(c.button);
             c.root->bringSubviewToFront(*c.veil);
         }, true},
    };
    for (const Case& each : cases) {
        Covered c;
        each.arrange(c);
        // An expected false would also pass here if some other view covered the button. The next
        // check closes that gap, since touchRefusal must then give no reason at all.
        EXPECT_EQ(c.button->coveringView() == c.veil.get(), each.covered) << each.name;
        EXPECT_EQ(ui::touchRefusal(*c.button).has_value(), each.covered) << each.name;
    }
}

// The finger lands on what the scroll view shows: a button scrolled out of sight is reached where
// the scroll view is, so a veil over the scroll view alone covers it.
TEST(HitTestTest, TheTouchPointIsClippedToWhatTheScrollViewShows)
{
    Covered c;
    auto scroll = c.root->add<ui::ScrollView>("scrollView");
    scroll->setFrame({0, 100, 400, 100});
    scroll->setContentSize({400, 1000});
    scroll->addSubview(c.button);
    c.button->setFrame({10, 500, 100, 40});
    c.veil->setFrame({0, 100, 400, 100});
    c.root->bringSubviewToFront(*c.veil);
    // On the root the button starts at 100 + 500 = 600, while the scroll view shows 100 to 200, so
    // the point is pulled to half a point inside the lower edge.
    EXPECT_EQ(c.button->touchPoint().y, 199.5);
    EXPECT_EQ(c.button->coveringView(), c.veil.get());
    scroll->setContentOffset({0, 480});
    // Now the button starts at 100 + 500 - 480 = 120 and is wholly in view, so the point is its
    // plain centre.
    EXPECT_EQ(c.button->touchPoint(), (ui::Point{60, 140}));
    // Overlaps the button's lower part, 150 to 160, but not its centre at 140.
    c.veil->setFrame({0, 150, 400, 50});
    EXPECT_EQ(c.button->coveringView(), nullptr);

    // What scrolls along with the button covers it only where it lies over the button itself.
    c.veil->setHidden(true);
    scroll->setContentOffset({0, 0});
    auto calendar = scroll->add<ui::View>("calendarView");
    // On the root this reaches over the clipped point at 199.5, but inside the content it spans 50
    // to 200 and the button's centre is at 520. Moved to 490 to 590 it covers, even though both
    // are scrolled out of sight.
    calendar->setFrame({0, 50, 400, 150});
    EXPECT_EQ(c.button->coveringView(), nullptr);
    calendar->setFrame({0, 490, 400, 100});
    EXPECT_EQ(c.button->coveringView(), calendar.get());
}

TEST(HitTestTest, ThePanelIsNamedRatherThanItsLabelAndItSaysWhy)
{
    Covered c;
    auto message = c.veil->add<ui::Label>("messageLabel");
    // Lies in front of the veil over the same area, yet the veil is reported; the label only
    // supplies the words after «que dice».
    message->setFrame({0, 0, 400, 400});
    message->setText("Actualizando información");
    EXPECT_EQ(c.button->coveringView(), c.veil.get());
    EXPECT_EQ(ui::touchRefusal(*c.button), "«sendButton» está cubierto por «veilView», que dice «Actualizando información»");

    // Without an identifier: the nearest identified view around it, else its kind.
    c.veil->setIdentifier("");
    auto panel = c.root->add<ui::View>("notificationsView");
    panel->addSubview(c.veil);
    EXPECT_EQ(ui::touchRefusal(*c.button), "«sendButton» está cubierto por «notificationsView», que dice «Actualizando información»");
    panel->setIdentifier("");
    EXPECT_EQ(ui::touchRefusal(*c.button), "«sendButton» está cubierto por «View», que dice «Actualizando información»");

    // Covered, then hidden or disabled: each refusal says its own reason.
    c.veil->setHidden(true);
    c.button->setEnabled(false);
    EXPECT_EQ(ui::touchRefusal(*c.button), "«sendButton» está desactivado");
    // The button is still disabled here, so being hidden is told ahead of being disabled.
    c.button->setHidden(true);
    EXPECT_EQ(ui::touchRefusal(*c.button), "«sendButton» no admite toques (oculto, transparente o sin interacción)");
}

class OneButtonEach : public ui::CarouselDataSource {
public:
    int numberOfItems(ui::Carousel&) override { return 3; }
    std::shared_ptr<ui::View> viewForItem(ui::Carousel&, int index, std::shared_ptr<ui::View>) override
    {
        // Builds a new view on each call and ignores the one offered for reuse. The index in the
        // identifier lets a test find one item's button.
        auto item = std::make_shared<ui::View>();
        item->setFrame({0, 0, 200, 200});
        item->add<ui::Button>("itemButton" + std::to_string(index))->setFrame({50, 50, 100, 100});
        return item;
    }
};

// The items of a carousel turn beside each other: the later ones do not lie over the earlier.
TEST(HitTestTest, ACarouselsItemsDoNotCoverEachOther)
{
    Covered c;
    c.veil->setHidden(true);
    OneButtonEach items;
    auto carousel = c.root->add<ui::Carousel>("carousel");
    carousel->setFrame({0, 0, 200, 200});
    carousel->setDataSource(&items);
    carousel->reloadData();
    EXPECT_EQ(ui::touchRefusal(*carousel->viewWithIdentifier("itemButton0")), std::nullopt);
    // Over another view, the carousel covers it as any view does.
    EXPECT_EQ(c.button->coveringView(), carousel.get());
}

class Presented : public uitest::KitTest {};

TEST_F(Presented, APresentedScreenCoversTheOneUnderIt)
{
    auto below = std::make_shared<ui::ViewController>();
    auto window = show(below);
    auto button = below->view().add<ui::Button>("sendButton");
    button->setFrame({10, 10, 100, 40});
    // Reachable at first, so the later refusal can only come from presenting the other screen.
    EXPECT_EQ(ui::touchRefusal(*button), std::nullopt);
    auto above = std::make_shared<ui::ViewController>();
    ASSERT_TRUE(below->present(above, false));
    EXPECT_EQ(ui::touchRefusal(*button), "«sendButton» está cubierto por la pantalla " + above->className());
}

}
