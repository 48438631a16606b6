#pragma once
// Screens: ViewController with its lifecycle, containment, modal presentation and segues;
// NavigationController; PageViewController; the Storyboard registry.
//
// Lifecycle order, fixed for every transition from screen A to screen B (push, pop,
// setViewControllers, window root replacement, full-screen present and dismiss):
//   B.viewDidLoad (once, on first access of B's view), A.viewWillDisappear,
//   B.viewWillAppear, B.viewWillLayoutSubviews, B.viewDidLayoutSubviews,
//   A.viewDidDisappear, B.viewDidAppear.
// A modal that is not full screen (the default `automatic` style is a sheet) leaves the
// presenter on screen: the presenter gets no callbacks, on present or dismiss.
// A screen's appearance reaches its children whose views are in its view: a navigation
// controller's top screen, a page controller's page, embedded children. Adding a child's
// view to a view on screen makes the child appear; removing it makes it disappear.
#include "platform/ui/Controls.h"

#include <any>
#include <map>

namespace ui {

class NavigationController;
class StoryboardSegue;

enum class ModalPresentationStyle { automatic, fullScreen, pageSheet, formSheet, overFullScreen, overCurrentContext, popover };
enum class StatusBarStyle { defaultStyle, lightContent, darkContent };

enum class SegueKind { show, present, embed, unwind, custom };

using ScreenFactory = std::function<std::shared_ptr<ViewController>()>;

// What a source screen declares for one segue identifier.
struct SegueDeclaration {
    std::string identifier;
    SegueKind kind = SegueKind::show;
    ScreenFactory destination;          // show, present, embed, custom
    std::string unwindAction;           // unwind: the action searched for in the presenting chain
    std::string containerIdentifier;    // embed: the identifier of the container view
    ModalPresentationStyle presentationStyle = ModalPresentationStyle::automatic;  // present
    bool animated = true;
    std::function<void(StoryboardSegue&)> perform;  // custom

    static SegueDeclaration show(std::string identifier, ScreenFactory destination)
    {
        return make(std::move(identifier), SegueKind::show, std::move(destination));
    }
    static SegueDeclaration present(std::string identifier, ScreenFactory destination,
        ModalPresentationStyle style = ModalPresentationStyle::automatic, bool animated = true)
    {
        auto declaration = make(std::move(identifier), SegueKind::present, std::move(destination));
        declaration.presentationStyle = style;
        declaration.animated = animated;
        return declaration;
    }
    static SegueDeclaration embed(std::string identifier, ScreenFactory destination, std::string containerIdentifier)
    {
        auto declaration = make(std::move(identifier), SegueKind::embed, std::move(destination));
        declaration.containerIdentifier = std::move(containerIdentifier);
        return declaration;
    }
    static SegueDeclaration unwind(std::string identifier, std::string unwindAction, bool animated = true)
    {
        auto declaration = make(std::move(identifier), SegueKind::unwind, {});
        declaration.unwindAction = std::move(unwindAction);
        declaration.animated = animated;
        return declaration;
    }
    static SegueDeclaration custom(std::string identifier, ScreenFactory destination,
        std::function<void(StoryboardSegue&)> perform)
    {
        auto declaration = make(std::move(identifier), SegueKind::custom, std::move(destination));
        declaration.perform = std::move(perform);
        return declaration;
    }

private:
    static SegueDeclaration make(std::string identifier, SegueKind kind, ScreenFactory destination)
    {
        SegueDeclaration declaration;
        declaration.identifier = std::move(identifier);
        declaration.kind = kind;
        declaration.destination = std::move(destination);
        return declaration;
    }
};

class StoryboardSegue {
public:
    StoryboardSegue(std::string identifier, ViewController& source, std::shared_ptr<ViewController> destination)
        : identifier_(std::move(identifier)), source_(&source), destination_(std::move(destination)) {}
    const std::string& identifier() const { return identifier_; }
    ViewController& source() const { return *source_; }
    ViewController* destination() const { return destination_.get(); }
    const std::shared_ptr<ViewController>& destinationPointer() const { return destination_; }
    template <class T>
    T* destinationAs() const { return dynamic_cast<T*>(destination_.get()); }

private:
    std::string identifier_;
    ViewController* source_;
    std::shared_ptr<ViewController> destination_;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The root view; the first access runs loadView, the embed segues, then viewDidLoad.
    View& view();
    std::shared_ptr<View> viewPointer();
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();
    // Builds the screen's views; the default makes an empty view the size of the screen.
    virtual void loadView();
    void setView(std::shared_ptr<View> view);

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void willMoveToParent(ViewController* /*parent*/) {}
    virtual void didMoveToParent(ViewController* /*parent*/) {}
    // Between viewWillAppear and viewDidDisappear.
    bool isOnScreen() const { return appearance_ == Appearance::appearing || appearance_ == Appearance::appeared; }

    std::string title;
    const std::string& storyboardName() const { return storyboardName_; }
    const std::string& storyboardIdentifier() const { return storyboardIdentifier_; }

    // Containment. addChild calls willMoveToParent(this); the container adds the child's view
    // and then calls didMoveToParent. removeFromParent calls didMoveToParent(nullptr).
    void addChild(std::shared_ptr<ViewController> child);
    void removeFromParent();
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    ViewController* parent() const { return parent_; }
    NavigationController* navigationController() const;

    // Modal presentation. A screen that presents already, or is not in a window, refuses
    // (the console is told) and the completion does not run.
    bool present(std::shared_ptr<ViewController> screen, bool animated, const std::function<void()>& completion = {});
    // Dismisses what this screen presents; called on a presented screen, dismisses itself.
    void dismiss(bool animated, const std::function<void()>& completion = {});
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::automatic;
    bool isModalInPresentation = false;

    // Segues, declared per source screen (usually in the constructor).
    void declareSegue(SegueDeclaration declaration);
    // An unwind action this screen offers to unwind segues (by name).
    void declareUnwindAction(const std::string& name, std::function<void(StoryboardSegue&)> action);
    bool hasUnwindAction(const std::string& name) const { return unwindActions_.count(name) != 0; }
    // Runs the declared segue: the destination, prepareForSegue, then the transition (show
    // pushes in a navigation stack, else presents). An unwind searches the presenting chain
    // (the screens below in navigation stacks, containers, presenters) for a screen offering
    // the action, calls prepareForSegue, the action, then dismisses and pops down to it.
    // As on the platform, performSegue does not ask shouldPerformSegue.
    bool performSegue(const std::string& identifier, const std::any& sender = {});
    // A segue a control starts: asks shouldPerformSegue first.
    bool triggerSegue(const std::string& identifier, const std::any& sender = {});
    virtual bool shouldPerformSegue(const std::string& /*identifier*/, const std::any& /*sender*/) { return true; }
    virtual void prepareForSegue(StoryboardSegue& /*segue*/, const std::any& /*sender*/) {}

    // Shows the screen: pushed in a navigation stack, else presented.
    void show(std::shared_ptr<ViewController> screen, const std::any& sender = {});

    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return orientationMask::all; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const
    {
        return InterfaceOrientation::portrait;
    }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::defaultStyle; }

    // The screens shown inside this one, for the appearance callbacks: by default the
    // children whose views lie in this screen's view.
    virtual std::vector<ViewController*> visibleChildren() const;
    // The class name the console prints.
    std::string className() const;

    // Fires the appearance callbacks of this screen and its visible children.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance(bool animated);
    void layout();

protected:
    // Containers install the view of the screen they show before it appears.
    virtual void prepareContentForAppearance() {}

private:
    friend class Storyboard;
    friend class Window;
    friend class NavigationController;
    friend class PageViewController;
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    void runEmbedSegues();
    bool performUnwind(const SegueDeclaration& declaration, const std::any& sender);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    Appearance appearance_ = Appearance::disappeared;
    std::string storyboardName_;
    std::string storyboardIdentifier_;
    std::vector<std::shared_ptr<ViewController>> children_;
    ViewController* parent_ = nullptr;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    std::map<std::string, SegueDeclaration> segues_;
    std::map<std::string, std::function<void(StoryboardSegue&)>> unwindActions_;
};

// Runs a transition between two screens in the documented order; either may be null.
void transitionAppearance(ViewController* from, ViewController* to, bool animated, const std::function<void()>& swapViews);
// The screen on top of what `screen` presents, and what that presents in turn; `screen` itself when
// it presents nothing.
ViewController& topPresented(ViewController& screen);

class NavigationController : public ViewController {
public:
    NavigationController() = default;
    explicit NavigationController(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The presented screen of the top screen, else the top screen.
    ViewController* visibleViewController() const;
    void pushViewController(std::shared_ptr<ViewController> screen, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(ViewController& screen, bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> screens, bool animated);
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false) { (void)animated; navigationBarHidden_ = hidden; }

    void loadView() override;
    std::vector<ViewController*> visibleChildren() const override;
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;

protected:
    void prepareContentForAppearance() override;

private:
    void install(ViewController* screen);
    void replaceStack(std::vector<std::shared_ptr<ViewController>> screens, bool animated);
    std::vector<std::shared_ptr<ViewController>> stack_;
    bool navigationBarHidden_ = false;
};

class PageViewController;

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual ViewController* pageBefore(PageViewController&, ViewController& page) = 0;
    virtual ViewController* pageAfter(PageViewController&, ViewController& page) = 0;
    // A page indicator is shown when the count is above 0.
    virtual int presentationCount(PageViewController&) { return 0; }
    virtual int presentationIndex(PageViewController&) { return 0; }
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void willTransitionTo(PageViewController&, ViewController& /*page*/) {}
    virtual void didFinishAnimating(PageViewController&, bool /*finished*/, ViewController& /*previous*/,
        bool /*completed*/) {}
};

enum class PageNavigationDirection { forward, reverse };

// Its view holds a ScrollView (the pages) and, with a page count, a PageControl.
class PageViewController : public ViewController {
public:
    PageViewControllerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(PageViewControllerDataSource* dataSource) { dataSource_ = dataSource; }
    PageViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PageViewControllerDelegate* delegate) { delegate_ = delegate; }

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> pages, PageNavigationDirection direction,
        bool animated, const std::function<void(bool)>& completion = {});
    std::vector<ViewController*> viewControllers() const;
    ViewController* currentPage() const { return current_.get(); }
    // The user's swipe to the next or previous page; false when the data source has none.
    bool userGoForward();
    bool userGoBack();
    // The page indicator, when a page count was given.
    PageControl* pageControl() const { return pageControl_.get(); }

    void loadView() override;
    std::vector<ViewController*> visibleChildren() const override;

private:
    bool userMove(bool forward);
    void showPage(std::shared_ptr<ViewController> page, bool animated);
    PageViewControllerDataSource* dataSource_ = nullptr;
    PageViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<ViewController> current_;
    std::shared_ptr<ScrollView> pagesView_;
    std::shared_ptr<PageControl> pageControl_;
};

// Screens by storyboard name and identifier, made by registered factories.
class Storyboard {
public:
    explicit Storyboard(std::string name) : name_(std::move(name)) {}
    static Storyboard named(std::string name) { return Storyboard(std::move(name)); }

    static void registerScene(const std::string& storyboard, const std::string& identifier, ScreenFactory factory);
    template <class T>
    static void registerScene(const std::string& storyboard, const std::string& identifier)
    {
        registerScene(storyboard, identifier, [] { return std::make_shared<T>(); });
    }
    static void setInitialScene(const std::string& storyboard, const std::string& identifier);
    static void removeAllScenes();

    const std::string& name() const { return name_; }
    // nullptr (and a console warning) when the storyboard has no such screen.
    std::shared_ptr<ViewController> instantiateViewController(const std::string& identifier) const;
    template <class T>
    std::shared_ptr<T> instantiate(const std::string& identifier) const
    {
        return std::dynamic_pointer_cast<T>(instantiateViewController(identifier));
    }
    std::shared_ptr<ViewController> instantiateInitialViewController() const;
    bool hasScene(const std::string& identifier) const;

private:
    std::string name_;
};

// A factory for segue destinations: the scene of a storyboard.
ScreenFactory scene(std::string storyboard, std::string identifier);

// Views loaded from interface files named after their class.
class Nib {
public:
    using Factory = std::function<std::shared_ptr<View>()>;
    static void registerNib(const std::string& name, Factory factory);
    // nullptr when no interface file has the name.
    static std::shared_ptr<View> instantiate(const std::string& name);
    template <class T>
    static std::shared_ptr<T> instantiate(const std::string& name)
    {
        return std::dynamic_pointer_cast<T>(instantiate(name));
    }
};

}
