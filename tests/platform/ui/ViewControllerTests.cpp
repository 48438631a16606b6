/*
 * Checks the order of lifecycle callbacks, and the resulting parent, presenter and view links, as
 * screens become window roots, are pushed, presented, embedded, unwound to or paged. Most tests
 * build logging screens over one local log, show a root, clear the log to drop the setup entries,
 * act, and compare. Results are read straight after the call, animated or not, so these
 * transitions and their completions are expected to finish before the call returns. The last test
 * covers ownership in a stack view and needs no window.
 */
#include "platform/ui/UiTestSupport.h"

namespace {

using uitest::Log;
using uitest::LoggingScreen;

class LifecycleTest : public uitest::KitTest {};

TEST_F(LifecycleTest, WindowRootLoadsOnceAndAppearsInPlatformOrder)
{
    Log log;
    auto screen = std::make_shared<LoggingScreen>("A", log);
    auto window = show(screen);
    // Asking for the view again after it has loaded must not load it twice; the expected log holds
    // a single viewDidLoad.
    screen->view();
    EXPECT_EQ(log, (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewWillLayoutSubviews", "A.viewDidLayoutSubviews",
                       "A.viewDidAppear"}));
    EXPECT_TRUE(screen->isOnScreen());
}

TEST_F(LifecycleTest, PushAndPopInterleaveTheTwoScreens)
{
    Log log;
    auto a = std::make_shared<LoggingScreen>("A", log);
    auto navigation = std::make_shared<ui::NavigationController>(a);
    auto window = show(navigation);
    // Showing the navigation already logged A's own loading and appearance, which would otherwise
    // precede the push entries.
    log.clear();

    auto b = std::make_shared<LoggingScreen>("B", log);
    navigation->pushViewController(b, true);
    // The parent callbacks bracket the push: willMoveToParent comes before B even loads,
    // didMoveToParent after both screens have finished their appearance changes.
    EXPECT_EQ(uitest::only(log, {"Appear", "Disappear", "Load", "Layout", "Parent"}),
        (Log{"B.willMoveToParent(container)", "B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
            "B.viewWillLayoutSubviews", "B.viewDidLayoutSubviews", "A.viewDidDisappear", "B.viewDidAppear",
            "B.didMoveToParent(container)"}));
    EXPECT_EQ(window->topViewController(), b.get());

    log.clear();
    navigation->popViewController(true);
    // Compared unfiltered, so B must not load again or lay out here. A is laid out a second time,
    // between its viewWillAppear and viewDidAppear, because its view returns to the hierarchy.
    EXPECT_EQ(log, (Log{"B.willMoveToParent(none)", "B.viewWillDisappear", "A.viewWillAppear",
                       "A.viewWillLayoutSubviews", "A.viewDidLayoutSubviews", "B.viewDidDisappear",
                       "A.viewDidAppear", "B.didMoveToParent(none)"}));
    EXPECT_EQ(b->parent(), nullptr);
    // The popped screen's views leave the navigation with it.
    EXPECT_FALSE(b->view().isDescendantOf(navigation->view()));
    // Only the view of the visible screen is hosted, so the count is 1 however deep the stack was.
    EXPECT_EQ(navigation->view().subviews().size(), 1u);

    auto c = std::make_shared<LoggingScreen>("C", log);
    navigation->pushViewController(b, false);
    navigation->pushViewController(c, false);
    // Removes B and C in one step; C was the visible one, so its view is the one that could be
    // left behind.
    navigation->popToRootViewController(false);
    EXPECT_FALSE(c->view().isDescendantOf(navigation->view()));
    navigation->pushViewController(b, false);
    // Replaces the whole stack [A, B] with [C], a screen popped earlier. This drops the root A as
    // well, which popping cannot do, so both old views are checked.
    navigation->setViewControllers({c}, false);
    EXPECT_FALSE(b->view().isDescendantOf(navigation->view()));
    EXPECT_FALSE(a->view().isDescendantOf(navigation->view()));
    EXPECT_EQ(navigation->view().subviews().size(), 1u);
}

TEST_F(LifecycleTest, OnlyAFullScreenModalHidesItsPresenter)
{
    struct Case {
        ui::ModalPresentationStyle style;
        bool presenterDisappears;
    };
    // Each style gets its own log, screens and window. The flag says whether A should receive
    // disappearance callbacks: only for fullScreen, since the other two styles leave the presenter
    // in place.
    for (auto [style, disappears] : {Case{ui::ModalPresentationStyle::automatic, false},
             Case{ui::ModalPresentationStyle::overFullScreen, false}, Case{ui::ModalPresentationStyle::fullScreen, true}}) {
        Log log;
        auto a = std::make_shared<LoggingScreen>("A", log);
        auto window = show(a);
        auto m = std::make_shared<LoggingScreen>("M", log);
        m->modalPresentationStyle = style;
        log.clear();
        bool completed = false;
        ASSERT_TRUE(a->present(m, true, [&] { completed = true; }));
        EXPECT_TRUE(completed);
        EXPECT_EQ(a->presentedViewController(), m.get());
        EXPECT_EQ(m->presentingViewController(), a.get());
        // M loads before any appearance callback. With fullScreen the two screens then interleave,
        // will before did and the outgoing one first; otherwise A gets no entries at all.
        Log expected = disappears
            ? Log{"M.viewDidLoad", "A.viewWillDisappear", "M.viewWillAppear", "A.viewDidDisappear", "M.viewDidAppear"}
            : Log{"M.viewDidLoad", "M.viewWillAppear", "M.viewDidAppear"};
        EXPECT_EQ(uitest::only(log, {"Appear", "Disappear", "Load"}), expected);

        log.clear();
        // The completion writes to the same log, so its position is tested too: it must come after
        // the last appearance callback, including A's when A returns.
        m->dismiss(true, [&] { log.push_back("completion"); });
        expected = disappears ? Log{"M.viewWillDisappear", "A.viewWillAppear", "M.viewDidDisappear", "A.viewDidAppear", "completion"}
                              : Log{"M.viewWillDisappear", "M.viewDidDisappear", "completion"};
        EXPECT_EQ(uitest::only(log, {"Appear", "Disappear", "completion"}), expected);
        EXPECT_EQ(a->presentedViewController(), nullptr);
    }
}

TEST_F(LifecycleTest, PresentingTwiceOrOffScreenIsRefused)
{
    Log log;
    auto a = std::make_shared<LoggingScreen>("A", log);
    auto offScreen = std::make_shared<LoggingScreen>("O", log);
    bool completed = false;
    // Refused because the presenter is in no window yet. The completion shares its flag with the
    // refused call below, so one check at the end shows that neither ran.
    EXPECT_FALSE(offScreen->present(std::make_shared<LoggingScreen>("X", log), false, [&] { completed = true; }));
    auto window = show(a);
    EXPECT_TRUE(a->present(std::make_shared<LoggingScreen>("M", log), false));
    // A is already presenting M, and a screen presents one other at a time; the second request
    // returns false instead of replacing M.
    EXPECT_FALSE(a->present(std::make_shared<LoggingScreen>("N", log), false, [&] { completed = true; }));
    EXPECT_FALSE(completed);
}

// A container that swaps its child as the section screens of the editors do.
class Container : public LoggingScreen {
public:
    using LoggingScreen::LoggingScreen;
    // The embedded child, or null before the first embed, in which case the removal steps are
    // skipped.
    std::shared_ptr<ui::ViewController> active;
    void embed(std::shared_ptr<ui::ViewController> next)
    {
        // Keeps the old child alive through its removal, since the next line gives up the member's
        // share of it.
        auto previous = active;
        active = next;
        if (previous) {
            // The two halves of the parent handshake are split. On removal the container announces
            // willMoveToParent(nullptr) itself and removeFromParent reports didMoveToParent; on
            // adding, addChild reports willMoveToParent and the container must call
            // didMoveToParent at the end. Calling the other half as well would log it twice.
            previous->willMoveToParent(nullptr);
            previous->view().removeFromSuperview();
            previous->removeFromParent();
        }
        addChild(next);
        // The first access to view() loads the child, so viewDidLoad follows willMoveToParent and
        // comes before any appearance callback.
        next->view().setFrame(view().bounds());
        view().addSubview(next->viewPointer());
        next->didMoveToParent(this);
    }
};

TEST_F(LifecycleTest, SwappingAChildOnScreenMakesItDisappearAndTheNewOneAppear)
{
    Log log;
    auto container = std::make_shared<Container>("C", log);
    // The container is in no window yet, so this embed causes no appearance callbacks; they wait
    // until the container is shown.
    container->embed(std::make_shared<LoggingScreen>("first", log));
    auto window = show(container);
    // The child embedded before the container appeared appears with it.
    EXPECT_EQ(uitest::only(log, {"Appear"}),
        (Log{"C.viewWillAppear", "first.viewWillAppear", "C.viewDidAppear", "first.viewDidAppear"}));

    log.clear();
    container->embed(std::make_shared<LoggingScreen>("second", log));
    // With the container on screen, taking the old view out and putting the new one in drive the
    // appearance callbacks. The old child is completely gone before the new one is even told of
    // its parent, so unlike a push the two do not interleave.
    EXPECT_EQ(log, (Log{"first.willMoveToParent(none)", "first.viewWillDisappear", "first.viewDidDisappear",
                       "first.didMoveToParent(none)", "second.willMoveToParent(container)", "second.viewDidLoad",
                       "second.viewWillAppear", "second.viewWillLayoutSubviews", "second.viewDidLayoutSubviews",
                       "second.viewDidAppear", "second.didMoveToParent(container)"}));
}

TEST_F(LifecycleTest, UnwindFindsTheActionDownThePresentingChainAndReturnsThere)
{
    Log log;
    auto home = std::make_shared<LoggingScreen>("home", log);
    auto list = std::make_shared<LoggingScreen>("list", log);
    std::string received;
    // Declared on a screen that is in the middle of the navigation stack and presents nothing, so
    // the search has to look inside the containers along the presenting chain.
    list->declareUnwindAction("unwindToList", [&](ui::StoryboardSegue& segue) {
        received = static_cast<LoggingScreen&>(segue.source()).name();
        log.push_back("list.unwindToList");
    });
    auto navigation = std::make_shared<ui::NavigationController>(home);
    auto window = show(navigation);
    navigation->pushViewController(list, false);
    navigation->pushViewController(std::make_shared<LoggingScreen>("detail", log), false);

    auto editor = std::make_shared<LoggingScreen>("editor", log);
    editor->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    auto editorNavigation = std::make_shared<ui::NavigationController>(editor);
    editorNavigation->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    // From here the way back from "date" leads through "editor" in its own navigation, then to the
    // stack home, list, detail. Unwinding must dismiss two modals and pop one screen.
    ASSERT_TRUE(navigation->topViewController()->present(editorNavigation, false));
    auto dateScreen = std::make_shared<LoggingScreen>("date", log);
    dateScreen->declareSegue(ui::SegueDeclaration::unwind("unwindSegue", "unwindToList"));
    ASSERT_TRUE(editor->present(dateScreen, false));

    log.clear();
    ASSERT_TRUE(dateScreen->performSegue("unwindSegue", std::any{}));
    EXPECT_EQ(received, "date");
    // The action runs after prepareForSegue but before the target has appeared, so it can pass
    // data that the target shows on its return.
    EXPECT_EQ(uitest::only(log, {"prepareForSegue", "unwindToList", "list.viewDidAppear"}),
        (Log{"date.prepareForSegue(unwindSegue)", "list.unwindToList", "list.viewDidAppear"}));
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(window->topViewController(), list.get());
    // Detail is popped; home and list remain.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(LifecycleTest, SeguesComeFromTheStoryboardAndPassThroughPrepare)
{
    Log log;
    // The factories capture the local log by reference; the fixture's reset unregisters them
    // before the next test could call them with the log gone.
    ui::Storyboard::registerScene("Main", "Detail", [&] { return std::make_shared<LoggingScreen>("detail", log); });
    ui::Storyboard::registerScene("Main", "Child", [&] { return std::make_shared<LoggingScreen>("child", log); });
    auto source = std::make_shared<LoggingScreen>("source", log);
    source->declareSegue(ui::SegueDeclaration::show("showDetail", ui::scene("Main", "Detail")));
    source->declareSegue(ui::SegueDeclaration::embed("embedChild", ui::scene("Main", "Child"), ""));
    auto navigation = std::make_shared<ui::NavigationController>(source);
    auto window = show(navigation);
    // The embed runs while the view loads, before viewDidLoad.
    EXPECT_EQ(uitest::only(log, {"prepareForSegue", "source.viewDidLoad"}),
        (Log{"source.prepareForSegue(embedChild)", "source.viewDidLoad"}));
    ASSERT_EQ(source->children().size(), 1u);
    EXPECT_TRUE(source->children().front()->isOnScreen());

    // Showing from inside a navigation pushes, so the stack grows from 1 to 2.
    EXPECT_TRUE(source->performSegue("showDetail", std::any{}));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // The factory never sets an identifier, so it has to come from the scene's registration.
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "Detail");
    // An undeclared segue reports false and an unregistered scene yields null; neither throws.
    EXPECT_FALSE(source->performSegue("missing", std::any{}));
    EXPECT_EQ(ui::Storyboard("Main").instantiateViewController("Nope"), nullptr);
}

TEST_F(LifecycleTest, RootReplacementCrossFadeIsRecorded)
{
    Log log;
    auto window = show(std::make_shared<LoggingScreen>("old", log));
    auto next = std::make_shared<LoggingScreen>("new", log);
    // Taken before the root changes, since afterwards the window would show the new screen. Laid
    // over the new root, it hides the switch until the animation fades and enlarges it.
    auto snapshot = window->snapshotView(true);
    next->view().addSubview(snapshot);
    window->setRootViewController(next);
    ui::View::animate(1.0, [&] {
        snapshot->setAlpha(0);
        snapshot->setTransform(ui::Transform::scale(1.5, 1.5, 1.5));
    }, [&](bool) { snapshot->removeFromSuperview(); });

    auto* record = ui::AnimationLog::last();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->duration, 1.0);
    ASSERT_NE(record->find("alpha", snapshot.get()), nullptr);
    // The record keeps the end value of each property, here alpha 0. It is a variant, so std::get
    // throws if the stored type differs.
    EXPECT_EQ(std::get<double>(record->find("alpha", snapshot.get())->value), 0.0);
    EXPECT_EQ(std::get<ui::Transform>(record->find("transform")->value), ui::Transform::scale(1.5, 1.5, 1.5));
    // The completion has already removed the snapshot, though the recorded duration is one second.
    EXPECT_EQ(snapshot->superview(), nullptr);
    EXPECT_EQ(uitest::only(log, {"old.viewDidDisappear", "new.viewDidAppear"}),
        (Log{"old.viewDidDisappear", "new.viewDidAppear"}));
}

class Pager : public ui::PageViewController, public ui::PageViewControllerDataSource {
public:
    // Owns the pages; the data source methods hand out plain pointers into it. It must be filled
    // before the view loads, because viewDidLoad takes front(), which is undefined on an empty
    // vector.
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    ui::ViewController* pageBefore(ui::PageViewController&, ui::ViewController& page) override { return step(page, -1); }
    ui::ViewController* pageAfter(ui::PageViewController&, ui::ViewController& page) override { return step(page, 1); }
    int presentationCount(ui::PageViewController&) override { return static_cast<int>(pages.size()); }
    void viewDidLoad() override
    {
        setDataSource(this);
        setViewControllers({pages.front()}, ui::PageNavigationDirection::forward, true);
    }

private:
    // Finds the page by address and moves by one without wrapping. With three pages, stepping -1
    // from the first gives -1 and +1 from the last gives 3, both null; +1 from the second gives 2,
    // the last page. The index stays signed until the range check, so -1 cannot turn into a huge
    // unsigned value. A page not in the list also gives null.
    ui::ViewController* step(ui::ViewController& page, int by)
    {
        auto at = std::find_if(pages.begin(), pages.end(), [&](auto& p) { return p.get() == &page; });
        if (at == pages.end())
            return nullptr;
        auto index = (at - pages.begin()) + by;
        return index < 0 || index >= static_cast<long>(pages.size()) ? nullptr : pages[static_cast<std::size_t>(index)].get();
    }
};

TEST_F(LifecycleTest, PagesTurnWithoutWrapping)
{
    Log log;
    auto pager = std::make_shared<Pager>();
    for (auto name : {"style", "data", "modules"})
        pager->pages.push_back(std::make_shared<LoggingScreen>(name, log));
    auto window = show(pager);
    EXPECT_EQ(pager->currentPage(), pager->pages[0].get());
    // Null from the data source means there is no page on that side, so the turn is refused and
    // the current page stays.
    EXPECT_FALSE(pager->userGoBack());
    EXPECT_TRUE(pager->userGoForward());
    EXPECT_TRUE(pager->userGoForward());
    EXPECT_FALSE(pager->userGoForward());
    EXPECT_EQ(pager->currentPage(), pager->pages[2].get());
    ASSERT_NE(pager->pageControl(), nullptr);
    // The count comes from presentationCount, while the current index must follow the user's
    // turns.
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(pager->pageControl()->currentPage(), 2);
    // Two turns give two groups of four entries after the first page's appearance; the refused
    // turns at either end leave no trace.
    EXPECT_EQ(uitest::only(log, {"Appear", "Disappear"}),
        (Log{"style.viewWillAppear", "style.viewDidAppear", "style.viewWillDisappear", "data.viewWillAppear",
            "style.viewDidDisappear", "data.viewDidAppear", "data.viewWillDisappear", "modules.viewWillAppear",
            "data.viewDidDisappear", "modules.viewDidAppear"}));
}

}

// As on the platform, a view taken out of its stack is no longer arranged and dies with its last owner.
TEST(StackViewTest, RemovingAnArrangedViewFromItsStackStopsArrangingIt)
{
    ui::StackView stack;
    auto first = std::make_shared<ui::View>("first");
    auto second = std::make_shared<ui::View>("second");
    stack.addArrangedSubview(first);
    stack.addArrangedSubview(second);
    // Watches the view without owning it. Once the test drops its own pointer, the view can expire
    // only if the stack has let go of it both as a subview and as an arranged view.
    std::weak_ptr<ui::View> gone = first;
    first->removeFromSuperview();
    first.reset();
    EXPECT_TRUE(gone.expired());
    ASSERT_EQ(stack.arrangedSubviews().size(), 1u);
    EXPECT_EQ(stack.arrangedSubviews().front(), second);
    EXPECT_EQ(stack.subviews().size(), 1u);
}
