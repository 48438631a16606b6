/*
 * Runs the life of screens: loading views, nesting screens in parents, presenting them modally,
 * and moving between them by navigation stack, pages, segues and unwinds. Moves made on screen go
 * through transitionAppearance, which sends the "will" callbacks, swaps the views and then sends
 * the "did" callbacks. Modal links are kept on the outermost parent of a screen, so questions
 * about them first climb to that root. Owners hold shared pointers to children and presented
 * screens, while the links back are raw and cleared by hand. Scenes and nibs come from
 * process-wide registries, which must be filled before anything is instantiated from them.
 */
#include "platform/ui/ViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

#include <deque>
#include <iostream>

#include <cxxabi.h>

namespace ui {

extern int automaticAppearanceSuppressed;

namespace {

// Raises the counter for the length of a scope and lowers it again even when an exception leaves
// that scope. A count lets guards nest: two of them take it from 0 to 2, and the end of the inner
// one leaves 1, so the outer scope stays suppressed. Copying is deleted because a copy would lower
// the count without having raised it.
struct SuppressAutomaticAppearance {
    SuppressAutomaticAppearance() { ++automaticAppearanceSuppressed; }
    ~SuppressAutomaticAppearance() { --automaticAppearanceSuppressed; }
    SuppressAutomaticAppearance(const SuppressAutomaticAppearance&) = delete;
    SuppressAutomaticAppearance& operator=(const SuppressAutomaticAppearance&) = delete;
};

// Climbs to the outermost parent; a screen without a parent is its own root. The const_cast lets
// the const getters share this walk with the code that changes the links.
ViewController* presentationRoot(const ViewController* screen)
{
    auto* current = const_cast<ViewController*>(screen);
    while (current->parent())
        current = current->parent();
    return current;
}

void warn(const std::string& message)
{
    std::clog << "ui: " << message << std::endl;
}

// Gives the caller a share in the ownership, to be held in a local while callbacks run that might
// drop the last other owner. The result is null for a null screen and also for one that no
// shared_ptr owns.
std::shared_ptr<ViewController> keep(ViewController* screen)
{
    return screen ? screen->weak_from_this().lock() : nullptr;
}

// An alert that opens while another alert is open waits until that one is answered, so that
// nothing an alert tells is lost; one at a time, in the order they opened.
struct WaitingAlert {
    // Weak, like the presenter below, so that a queued alert keeps neither its window nor its
    // screen alive.
    std::weak_ptr<View> window;
    std::weak_ptr<ViewController> presenter;
    // Strong, because a queued alert is not yet anyone's presented_ and would otherwise die as
    // soon as its caller let go of it.
    std::shared_ptr<ViewController> alert;
    bool animated = false;
    std::function<void()> completion;
};

std::deque<WaitingAlert>& waitingAlerts()
{
    // Built on first use, so it does not depend on the order of static initialisation. One queue
    // serves all windows, and each entry remembers its own.
    static std::deque<WaitingAlert> waiting;
    return waiting;
}

// The first waiting alert comes, over whatever stands on top of its screen's window, once no alert
// is open there. A screen that went away leaves its alert to the window's root screen.
void presentWaitingAlert()
{
    auto& waiting = waitingAlerts();
    // Entries without a live window or a screen to present from are dropped and the next is tried.
    // At most one alert is presented in a call; its own dismissal schedules the following one.
    while (!waiting.empty()) {
        auto window = std::dynamic_pointer_cast<Window>(waiting.front().window.lock());
        if (!window) {
            waiting.pop_front();
            continue;
        }
        auto presenter = waiting.front().presenter.lock();
        // The original presenter is used only while its view is still in the same window.
        // isViewLoaded is asked first because view() would load a view just to answer the
        // question.
        ViewController* from = presenter && presenter->isViewLoaded() && presenter->view().window() == window.get()
            ? presenter.get()
            : window->rootViewController();
        if (!from) {
            waiting.pop_front();
            continue;
        }
        ViewController* top = &topPresented(*from);
        // Leaves the entry at the front of the queue, so a later call can still show it.
        if (!window->isVisible() || dynamic_cast<AlertController*>(top))
            return;
        // Taken out of the queue before presenting, since present runs the completion, and that
        // may itself change the queue.
        WaitingAlert next = std::move(waiting.front());
        waiting.pop_front();
        top->present(std::move(next.alert), next.animated, next.completion);
        return;
    }
}

}

ViewController& topPresented(ViewController& screen)
{
    // Follows the modal chain to its end: if A presents B and B presents C, the answer is C. With
    // nothing presented it is the screen passed in, not its root.
    ViewController* top = &screen;
    while (ViewController* presented = top->presentedViewController())
        top = presented;
    return *top;
}

// Either side may be null: a modal that does not cover its presenter passes no `from`, so the
// presenter gets no disappearance callbacks. The swap runs between the "will" and "did" calls,
// when both screens have been told what is coming.
void transitionAppearance(ViewController* from, ViewController* to, bool animated, const std::function<void()>& swapViews)
{
    // Both are held to the end, because the callbacks or the swap may release their last other
    // owner.
    auto keepFrom = keep(from);
    auto keepTo = keep(to);
    if (to)
        to->loadViewIfNeeded();
    // Read before beginAppearance changes the appearance state. A target that was on screen all
    // along, such as a presenter under a partial modal, is not laid out again.
    bool toAppears = to && !to->isOnScreen();
    if (from)
        from->beginAppearance(false, animated);
    if (to)
        to->beginAppearance(true, animated);
    {
        // The begin and end calls around the swap deliver the callbacks by hand, so the counter is
        // raised while views are added and removed.
        SuppressAutomaticAppearance suppress;
        if (swapViews)
            swapViews();
    }
    // Comes after the swap, which sets the frame, and before endAppearance, so viewDidAppear finds
    // a laid out view.
    if (toAppears)
        to->layout();
    if (from)
        from->endAppearance(animated);
    if (to)
        to->endAppearance(animated);
}

// --- ViewController -----------------------------------------------------------------------

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // The view, the children and the presented screen may have other owners and outlive this one,
    // so their raw links back are cleared. Each is checked first because it may already point to
    // another screen.
    if (view_ && view_->owner_ == this)
        view_->owner_ = nullptr;
    for (auto& child : children_)
        if (child->parent_ == this)
            child->parent_ = nullptr;
    if (presented_ && presented_->presenting_ == this)
        presented_->presenting_ = nullptr;
}

View& ViewController::view()
{
    loadViewIfNeeded();
    return *view_;
}

std::shared_ptr<View> ViewController::viewPointer()
{
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded()
{
    // The flag stops a load from starting again while loadView or the embed segues below ask for
    // the view.
    if (view_ || loadingView_)
        return;
    loadingView_ = true;
    loadView();
    // Covers an override of loadView that set no view, so that view() has something to return.
    if (!view_) {
        auto view = std::make_shared<View>();
        view->setFrame(Screen::mainBounds());
        setView(view);
    }
    // Embedded screens go in before viewDidLoad, which can therefore count on finding them as
    // children.
    runEmbedSegues();
    loadingView_ = false;
    viewDidLoad();
}

void ViewController::loadView()
{
    auto view = std::make_shared<View>();
    view->setFrame(Screen::mainBounds());
    setView(view);
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // The old view gives up its link first, unless another screen has taken it over; layout uses
    // that link to tell where one screen's views end.
    if (view_ && view_->owner_ == this)
        view_->owner_ = nullptr;
    view_ = std::move(view);
    if (view_)
        view_->owner_ = this;
}

std::vector<ViewController*> ViewController::visibleChildren() const
{
    std::vector<ViewController*> visible;
    if (!view_)
        return visible;
    // Reads view_ directly, so asking which children are visible never loads a child's view. A
    // child whose view is not somewhere under this one gets no appearance or layout calls from
    // here.
    for (auto& child : children_)
        if (child->view_ && child->view_->isDescendantOf(*view_))
            visible.push_back(child.get());
    return visible;
}

void ViewController::beginAppearance(bool appearing, bool animated)
{
    // A repeated call in the same direction stops here and does not reach the children, so no
    // callback is sent twice. Turning round halfway is allowed: a screen still appearing can go
    // straight to disappearing.
    if (appearing) {
        if (appearance_ == Appearance::appearing || appearance_ == Appearance::appeared)
            return;
        loadViewIfNeeded();
        // Must come before visibleChildren is asked below: a navigation controller puts its top
        // screen's view in place here, and without it that screen would not count as visible.
        prepareContentForAppearance();
        appearance_ = Appearance::appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappearing || appearance_ == Appearance::disappeared)
            return;
        appearance_ = Appearance::disappearing;
        viewWillDisappear(animated);
    }
    for (auto* child : visibleChildren())
        child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool animated)
{
    // Only a state left by beginAppearance can be completed. A call without a matching begin does
    // nothing, here or in the children.
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(animated);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    for (auto* child : visibleChildren())
        child->endAppearance(animated);
}

namespace {
// Stops at any subview that belongs to another screen. ViewController::layout reaches those
// through visibleChildren, so each screen's views are laid out between its own "will" and "did"
// layout callbacks.
void layoutTree(View& view)
{
    view.layoutSubviews();
    // Taken after layoutSubviews, so views it has just added are included, and as a copy, so later
    // changes to the list do not disturb the loop.
    auto subviews = view.subviews();
    for (auto& subview : subviews)
        if (!subview->owningViewController())
            layoutTree(*subview);
}
}

void ViewController::layout()
{
    if (!view_)
        return;
    auto keepAlive = keep(this);
    viewWillLayoutSubviews();
    layoutTree(*view_);
    viewDidLayoutSubviews();
    for (auto* child : visibleChildren())
        child->layout();
}

std::string ViewController::className() const
{
    // typeid on the object itself gives the most derived class, so a subclass is reported by its
    // own name. The demangled text is allocated with malloc and has to be freed; when demangling
    // fails, the mangled name is used.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

void ViewController::addChild(std::shared_ptr<ViewController> child)
{
    if (!child || child.get() == this || child->parent_ == this)
        return;
    // Leaving the old parent first keeps a screen in one children_ list at a time.
    if (child->parent_)
        child->removeFromParent();
    // Only the "will" half is sent here. The caller sends didMoveToParent once the child's view is
    // in place. Removal is the mirror image: the caller sends willMoveToParent(nullptr) and
    // removeFromParent sends the "did" half.
    child->willMoveToParent(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParent()
{
    if (!parent_)
        return;
    // The parent's list may hold the last reference, and erasing it would destroy this object
    // while the method still runs.
    auto keepAlive = keep(this);
    auto& siblings = parent_->children_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; }),
        siblings.end());
    parent_ = nullptr;
    didMoveToParent(nullptr);
}

NavigationController* ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller does not find itself, and the nearest
    // enclosing one wins.
    for (auto* current = parent_; current; current = current->parent_)
        if (auto* navigation = dynamic_cast<NavigationController*>(current))
            return navigation;
    return nullptr;
}

ViewController* ViewController::presentedViewController() const
{
    // The link sits on the root, so a child deep inside a navigation stack gets the same answer as
    // the controller around it.
    return presentationRoot(this)->presented_.get();
}

ViewController* ViewController::presentingViewController() const
{
    return presentationRoot(this)->presenting_;
}

bool ViewController::present(std::shared_ptr<ViewController> screen, bool animated, const std::function<void()>& completion)
{
    if (!screen)
        return false;
    auto* presenter = presentationRoot(this);
    if (presenter->presented_) {
        Window* window = presenter->view_ ? presenter->view_->window() : nullptr;
        // Only an alert that meets another alert on top is queued; any other screen is refused
        // while something is presented. True is returned for a queued alert too, and its
        // completion runs when it is finally shown.
        if (window && dynamic_cast<AlertController*>(screen.get()) && dynamic_cast<AlertController*>(&topPresented(*presenter))) {
            waitingAlerts().push_back({window->weak_from_this(), weak_from_this(), std::move(screen), animated, completion});
            return true;
        }
        warn(className() + " ya presenta " + presenter->presented_->className() + "; no se presenta "
            + screen->className());
        return false;
    }
    Window* window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (!window || !window->isVisible()) {
        warn(className() + " no está en una ventana visible; no se presenta " + screen->className());
        return false;
    }
    // A screen that is nested, already presented or the presenter itself is refused, since a
    // second link would leave it with two places in the hierarchy or make the chain a loop.
    if (screen->parent_ || screen->presenting_ || screen.get() == presenter)
        return false;
    auto keepPresenter = keep(presenter);
    // Both links are set before the view loads, so viewDidLoad can already ask who presents the
    // screen.
    presenter->presented_ = screen;
    screen->presenting_ = presenter;
    // Only a full-screen modal hides what is below it, so only then does the presenter go through
    // disappearance.
    bool fullScreen = screen->modalPresentationStyle == ModalPresentationStyle::fullScreen;
    screen->loadViewIfNeeded();
    transitionAppearance(fullScreen ? presenter : nullptr, screen.get(), animated, [&] {
        screen->view_->setFrame(window->bounds());
        // Goes into the window itself rather than the presenter's view, so it is not a descendant
        // of that view.
        window->addSubview(screen->view_);
    });
    if (completion)
        completion();
    return true;
}

void ViewController::dismiss(bool animated, const std::function<void()>& completion)
{
    // An alert still waiting to be shown goes without ever being shown.
    auto& waiting = waitingAlerts();
    if (const auto found = std::find_if(waiting.begin(), waiting.end(), [&](const WaitingAlert& entry) { return entry.alert.get() == this; });
        found != waiting.end()) {
        // Erased before the completion runs, so the completion may itself change the queue.
        waiting.erase(found);
        if (completion)
            completion();
        return;
    }
    auto* root = presentationRoot(this);
    // A screen that presents something dismisses what is above it; otherwise it dismisses itself.
    // With A presenting B and B presenting C, A drops B and C, while both B and C drop only C.
    ViewController* presenter = root->presented_ ? root : root->presenting_;
    if (!presenter || !presenter->presented_)
        return;
    auto keepPresenter = keep(presenter);
    // Collected from the lowest to the topmost. The shared pointers keep the screens alive while
    // the links between them are cut below.
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto screen = presenter->presented_; screen; screen = screen->presented_)
        chain.push_back(screen);
    // Screens under the top one leave without a transition of their own; the presenter
    // reappears only when it had disappeared (a full-screen modal).
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        chain[i]->beginAppearance(false, false);
        chain[i]->endAppearance(false);
    }
    // The swap is empty because the views come off only afterwards, so viewDidDisappear still
    // finds the view and the modal links in place.
    transitionAppearance(chain.back().get(), presenter, animated, [] {});
    {
        SuppressAutomaticAppearance suppress;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->view_)
                (*it)->view_->removeFromSuperview();
            (*it)->presenting_ = nullptr;
            (*it)->presented_.reset();
        }
    }
    // Released before the completion runs, so the completion can present a new screen from the
    // same presenter.
    presenter->presented_.reset();
    if (completion)
        completion();
    // After what answering this one does (an answer may ask the next question at once).
    if (!waiting.empty())
        dispatch::main().async(presentWaitingAlert);
}

void ViewController::show(std::shared_ptr<ViewController> screen, const std::any&)
{
    if (!screen)
        return;
    // A navigation controller pushes onto itself, any other screen onto the nearest one around it,
    // and a screen outside any navigation is presented modally.
    if (auto* navigation = dynamic_cast<NavigationController*>(this))
        navigation->pushViewController(std::move(screen), true);
    else if (auto* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
    else
        present(std::move(screen), true);
}

void ViewController::declareSegue(SegueDeclaration declaration)
{
    auto identifier = declaration.identifier;
    // A second declaration with the same identifier replaces the first.
    segues_[identifier] = std::move(declaration);
}

void ViewController::declareUnwindAction(const std::string& name, std::function<void(StoryboardSegue&)> action)
{
    unwindActions_[name] = std::move(action);
}

bool ViewController::triggerSegue(const std::string& identifier, const std::any& sender)
{
    // Only this entry point asks shouldPerformSegue; a direct call to performSegue skips the
    // question.
    if (!shouldPerformSegue(identifier, sender))
        return false;
    return performSegue(identifier, sender);
}

bool ViewController::performSegue(const std::string& identifier, const std::any& sender)
{
    auto found = segues_.find(identifier);
    if (found == segues_.end()) {
        warn(className() + " no tiene la transición «" + identifier + "»");
        return false;
    }
    // A copy, so that declaring segues from a callback cannot change the one being performed.
    auto declaration = found->second;
    auto keepSelf = keep(this);
    // An unwind has no factory: its destination is searched for among the existing screens.
    if (declaration.kind == SegueKind::unwind)
        return performUnwind(declaration, sender);
    auto destination = declaration.destination ? declaration.destination() : nullptr;
    if (!destination) {
        warn("la transición «" + identifier + "» no tiene destino");
        return false;
    }
    StoryboardSegue segue(identifier, *this, destination);
    // Runs before the destination is shown or embedded, so data handed over here is there when its
    // view appears.
    prepareForSegue(segue, sender);
    switch (declaration.kind) {
    case SegueKind::show:
        show(destination, sender);
        return true;
    case SegueKind::present:
        // The automatic style leaves whatever the destination has set for itself.
        if (declaration.presentationStyle != ModalPresentationStyle::automatic)
            destination->modalPresentationStyle = declaration.presentationStyle;
        return present(destination, declaration.animated);
    case SegueKind::embed: {
        View* container = declaration.containerIdentifier.empty() ? &view()
                                                                  : view().viewWithIdentifier(declaration.containerIdentifier);
        if (!container)
            return false;
        addChild(destination);
        destination->view().setFrame(container->bounds());
        container->addSubview(destination->viewPointer());
        destination->didMoveToParent(this);
        return true;
    }
    case SegueKind::custom:
        if (declaration.perform)
            declaration.perform(segue);
        return true;
    case SegueKind::unwind:
        break;
    }
    return false;
}

void ViewController::runEmbedSegues()
{
    // Iterates over a copy, since prepareForSegue may declare further segues. An embed without a
    // destination or container is reported and skipped, and the others still run.
    auto declarations = segues_;
    for (auto& [identifier, declaration] : declarations) {
        if (declaration.kind != SegueKind::embed)
            continue;
        auto destination = declaration.destination ? declaration.destination() : nullptr;
        View* container = declaration.containerIdentifier.empty() ? view_.get()
                                                                  : view_->viewWithIdentifier(declaration.containerIdentifier);
        if (!destination || !container) {
            warn("la transición incrustada «" + identifier + "» no tiene destino o contenedor");
            continue;
        }
        StoryboardSegue segue(identifier, *this, destination);
        prepareForSegue(segue, {});
        addChild(destination);
        destination->view().setFrame(container->bounds());
        container->addSubview(destination->viewPointer());
        destination->didMoveToParent(this);
    }
}

namespace {

void addSubtree(ViewController* screen, std::vector<ViewController*>& out)
{
    // Lists the contents before their container and the latest first. For a navigation stack of A
    // and B, where B has a child C, the order is C, B, A and then the navigation controller.
    if (auto* navigation = dynamic_cast<NavigationController*>(screen)) {
        auto& stack = navigation->viewControllers();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            addSubtree(it->get(), out);
    } else {
        auto& children = screen->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            addSubtree(it->get(), out);
    }
    out.push_back(screen);
}

// The screens an unwind from `source` may reach, nearest first.
std::vector<ViewController*> unwindCandidates(ViewController* source)
{
    std::vector<ViewController*> out;
    ViewController* child = source;
    for (ViewController* parent = source->parent(); parent; child = parent, parent = parent->parent()) {
        if (auto* navigation = dynamic_cast<NavigationController*>(parent)) {
            auto& stack = navigation->viewControllers();
            // A reverse iterator made from this position starts at the entry just below. From C in
            // a stack of A, B, C the walk gives B, then A, then the navigation controller, and
            // leaves out C itself.
            auto at = std::find_if(stack.begin(), stack.end(), [&](auto& s) { return s.get() == child; });
            for (auto it = std::make_reverse_iterator(at); it != stack.rend(); ++it)
                addSubtree(it->get(), out);
        } else {
            auto& children = parent->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (it->get() != child)
                    addSubtree(it->get(), out);
        }
        out.push_back(parent);
    }
    // Screens below a modal come after all the parents, so a match inside the current modal wins
    // over one beneath it.
    for (ViewController* presenter = source->presentingViewController(); presenter;
         presenter = presenter->presentingViewController())
        addSubtree(presenter, out);
    return out;
}

}

bool ViewController::performUnwind(const SegueDeclaration& declaration, const std::any& sender)
{
    ViewController* destination = nullptr;
    for (auto* candidate : unwindCandidates(this)) {
        if (candidate->hasUnwindAction(declaration.unwindAction)) {
            destination = candidate;
            break;
        }
    }
    if (!destination) {
        warn("ninguna pantalla anterior ofrece «" + declaration.unwindAction + "»");
        return false;
    }
    auto keepDestination = keep(destination);
    StoryboardSegue segue(declaration.identifier, *this, keepDestination);
    prepareForSegue(segue, sender);
    // The action runs before anything is dismissed or popped, so the source is still in place and
    // can be read. It is copied so that it may replace its own entry while it runs.
    auto action = destination->unwindActions_[declaration.unwindAction];
    if (action)
        action(segue);
    // Modals above the destination go first, and then the stack is popped down to it.
    auto* destinationRoot = presentationRoot(destination);
    if (destinationRoot->presented_)
        destinationRoot->dismiss(declaration.animated);
    if (auto* navigation = destination->navigationController()) {
        ViewController* entry = destination;
        // The destination may be nested inside a stack entry, and only entries can be popped to.
        // If it is a child of A, and A is on the stack, this climbs to A.
        while (entry->parent_ && entry->parent_ != navigation)
            entry = entry->parent_;
        if (navigation->topViewController() != entry)
            navigation->popToViewController(*entry, declaration.animated);
    }
    return true;
}

// --- NavigationController -----------------------------------------------------------------

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    // Each entry is held twice: children_ keeps the parent link and stack_ the order. A pop leaves
    // stack_ at once but children_ only after the transition.
    if (root) {
        addChild(root);
        stack_.push_back(std::move(root));
    }
}

void NavigationController::loadView()
{
    ViewController::loadView();
}

void NavigationController::install(ViewController* screen)
{
    // Without a loaded view there is nothing to do yet; prepareContentForAppearance installs the
    // top screen later.
    if (!screen || !isViewLoaded())
        return;
    auto& container = view();
    // The children, not the stack: a screen being popped has left the stack but its view is still here.
    for (auto& entry : children_)
        if (entry.get() != screen && entry->view_ && entry->view_->superview() == &container)
            entry->view_->removeFromSuperview();
    screen->view().setFrame(container.bounds());
    if (screen->view_->superview() != &container)
        container.addSubview(screen->view_);
}

void NavigationController::prepareContentForAppearance()
{
    // beginAppearance tells the top screen about its appearance straight afterwards, so the
    // counter is raised while its view goes in.
    SuppressAutomaticAppearance suppress;
    install(topViewController());
}

std::vector<ViewController*> NavigationController::visibleChildren() const
{
    auto* top = topViewController();
    if (top && top->view_ && view_ && top->view_->isDescendantOf(*view_))
        return {top};
    return {};
}

ViewController* NavigationController::visibleViewController() const
{
    auto* top = topViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController();
    return top;
}

bool NavigationController::shouldAutorotate() const
{
    auto* top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

unsigned NavigationController::supportedInterfaceOrientations() const
{
    auto* top = topViewController();
    return top ? top->supportedInterfaceOrientations() : orientationMask::all;
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> screen, bool animated)
{
    // A screen can be on the stack only once; pushing it again is ignored.
    if (!screen || std::find(stack_.begin(), stack_.end(), screen) != stack_.end())
        return;
    auto keepSelf = keep(this);
    ViewController* from = topViewController();
    addChild(screen);
    stack_.push_back(screen);
    // On screen the change is a full transition; with the view merely loaded it is a silent swap;
    // otherwise it waits until the controller first appears.
    if (isOnScreen())
        transitionAppearance(from, screen.get(), animated, [&] { install(screen.get()); });
    else if (isViewLoaded()) {
        SuppressAutomaticAppearance suppress;
        install(screen.get());
    }
    screen->didMoveToParent(this);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    // The last remaining screen is never popped.
    if (stack_.size() <= 1)
        return nullptr;
    auto keepSelf = keep(this);
    auto top = stack_.back();
    // Leaves the stack now, so topViewController already gives the screen to return to. It stays
    // in children_ until after the transition, where install finds its view and takes it out.
    stack_.pop_back();
    ViewController* to = topViewController();
    top->willMoveToParent(nullptr);
    if (isOnScreen())
        transitionAppearance(top.get(), to, animated, [&] { install(to); });
    else if (isViewLoaded()) {
        SuppressAutomaticAppearance suppress;
        install(to);
    }
    top->removeFromParent();
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(ViewController& screen, bool animated)
{
    auto at = std::find_if(stack_.begin(), stack_.end(), [&](auto& s) { return s.get() == &screen; });
    // Nothing is popped when the screen is not on the stack or is already on top.
    if (at == stack_.end() || at + 1 == stack_.end())
        return {};
    auto keepSelf = keep(this);
    std::vector<std::shared_ptr<ViewController>> popped(at + 1, stack_.end());
    stack_.erase(at + 1, stack_.end());
    // Only the old top was visible, so only it gets a disappearance. Popping A, B, C, D to B gives
    // C and D, and the transition runs from D to B.
    ViewController* from = popped.back().get();
    for (auto& entry : popped)
        entry->willMoveToParent(nullptr);
    if (isOnScreen())
        transitionAppearance(from, &screen, animated, [&] { install(&screen); });
    else if (isViewLoaded()) {
        SuppressAutomaticAppearance suppress;
        install(&screen);
    }
    for (auto& entry : popped)
        entry->removeFromParent();
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (stack_.empty())
        return {};
    return popToViewController(*stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> screens, bool animated)
{
    replaceStack(std::move(screens), animated);
}

void NavigationController::replaceStack(std::vector<std::shared_ptr<ViewController>> screens, bool animated)
{
    screens.erase(std::remove(screens.begin(), screens.end(), nullptr), screens.end());
    auto keepSelf = keep(this);
    auto old = stack_;
    ViewController* from = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    // Entries in both lists keep their parent and get no move callbacks. Going from A, B, C to A,
    // D, the screens B and C leave, D arrives and A is untouched.
    for (auto& entry : old)
        if (std::find(screens.begin(), screens.end(), entry) == screens.end())
            leaving.push_back(entry);
    for (auto& entry : leaving)
        entry->willMoveToParent(nullptr);
    std::vector<std::shared_ptr<ViewController>> arriving;
    for (auto& entry : screens)
        if (std::find(old.begin(), old.end(), entry) == old.end())
            arriving.push_back(entry);
    for (auto& entry : arriving)
        addChild(entry);
    stack_ = screens;
    ViewController* to = topViewController();
    // With the same screen on top, only hidden entries change and no transition is needed.
    if (from != to) {
        if (isOnScreen())
            transitionAppearance(from, to, animated, [&] { install(to); });
        else if (isViewLoaded()) {
            SuppressAutomaticAppearance suppress;
            install(to);
        }
    }
    for (auto& entry : leaving)
        entry->removeFromParent();
    for (auto& entry : arriving)
        entry->didMoveToParent(this);
}

// --- PageViewController -------------------------------------------------------------------

void PageViewController::loadView()
{
    ViewController::loadView();
    pagesView_ = std::make_shared<ScrollView>();
    pagesView_->setFrame(view().bounds());
    pagesView_->setPagingEnabled(true);
    view().addSubview(pagesView_);
}

std::vector<ViewController*> PageViewController::visibleChildren() const
{
    if (current_ && current_->view_ && view_ && current_->view_->isDescendantOf(*view_))
        return {current_.get()};
    return {};
}

std::vector<ViewController*> PageViewController::viewControllers() const
{
    if (!current_)
        return {};
    return {current_.get()};
}

void PageViewController::showPage(std::shared_ptr<ViewController> page, bool animated)
{
    if (!page || page == current_)
        return;
    auto keepSelf = keep(this);
    // pagesView_ is created in loadView, and the swap below needs it.
    loadViewIfNeeded();
    // Holds the old page after current_ moves on, so it can still take part in the transition and
    // be removed from its parent at the end.
    auto previous = current_;
    if (previous)
        previous->willMoveToParent(nullptr);
    addChild(page);
    current_ = page;
    // Shared by both branches, so the views change in the same way with and without a transition.
    auto swap = [&] {
        if (previous && previous->view_)
            previous->view_->removeFromSuperview();
        page->view().setFrame(pagesView_->bounds());
        pagesView_->addSubview(page->viewPointer());
    };
    if (isOnScreen())
        transitionAppearance(previous.get(), page.get(), animated, swap);
    else {
        SuppressAutomaticAppearance suppress;
        swap();
    }
    if (previous)
        previous->removeFromParent();
    page->didMoveToParent(this);
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
    PageNavigationDirection, bool animated, const std::function<void(bool)>& completion)
{
    if (pages.empty() || !pages.front())
        return;
    // One page is shown at a time, so only the first of the list is used.
    showPage(pages.front(), animated);
    int count = dataSource_ ? dataSource_->presentationCount(*this) : 0;
    if (count > 0) {
        if (!pageControl_) {
            pageControl_ = std::make_shared<PageControl>();
            // A strip 37 high along the bottom edge: in a view 667 high it starts at 630.
            pageControl_->setFrame({0, view().bounds().size.height - 37, view().bounds().size.width, 37});
            view().addSubview(pageControl_);
        }
        pageControl_->setNumberOfPages(count);
        // The index is held within the pages: with a count of 3, an index of 5 becomes 2 and -1
        // becomes 0. The check for a positive count keeps the upper bound from falling below 0.
        pageControl_->setCurrentPage(std::clamp(dataSource_->presentationIndex(*this), 0, count - 1));
    }
    if (completion)
        completion(true);
}

bool PageViewController::userMove(bool forward)
{
    if (!dataSource_ || !current_)
        return false;
    ViewController* next = forward ? dataSource_->pageAfter(*this, *current_) : dataSource_->pageBefore(*this, *current_);
    // The data source hands back a raw pointer, so the page is held from here on. A null page, as
    // at either end, means no move.
    auto page = keep(next);
    if (!page)
        return false;
    auto previous = current_;
    if (delegate_)
        delegate_->willTransitionTo(*this, *page);
    showPage(page, true);
    // Steps the indicator by one instead of asking the data source again, and stops at the ends:
    // with 3 pages, going forward from 2 stays at 2.
    if (pageControl_ && pageControl_->numberOfPages() > 0)
        pageControl_->setCurrentPage(
            std::clamp(pageControl_->currentPage() + (forward ? 1 : -1), 0, pageControl_->numberOfPages() - 1));
    if (delegate_)
        delegate_->didFinishAnimating(*this, true, *previous, true);
    return true;
}

bool PageViewController::userGoForward()
{
    return userMove(true);
}

bool PageViewController::userGoBack()
{
    return userMove(false);
}

// --- Storyboard and interface files -------------------------------------------------------

namespace {
std::map<std::pair<std::string, std::string>, ScreenFactory>& scenes()
{
    static std::map<std::pair<std::string, std::string>, ScreenFactory> registry;
    return registry;
}

std::map<std::string, std::string>& initialScenes()
{
    static std::map<std::string, std::string> registry;
    return registry;
}

std::map<std::string, Nib::Factory>& nibs()
{
    static std::map<std::string, Nib::Factory> registry;
    return registry;
}
}

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier, ScreenFactory factory)
{
    // Registering the same pair again replaces the earlier factory.
    scenes()[{storyboard, identifier}] = std::move(factory);
}

void Storyboard::setInitialScene(const std::string& storyboard, const std::string& identifier)
{
    initialScenes()[storyboard] = identifier;
}

void Storyboard::removeAllScenes()
{
    scenes().clear();
    initialScenes().clear();
}

bool Storyboard::hasScene(const std::string& identifier) const
{
    return scenes().count({name_, identifier}) != 0;
}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(const std::string& identifier) const
{
    auto found = scenes().find({name_, identifier});
    // An empty factory is treated like an unregistered scene.
    if (found == scenes().end() || !found->second) {
        warn("el storyboard «" + name_ + "» no tiene la pantalla «" + identifier + "»");
        return nullptr;
    }
    auto screen = found->second();
    if (screen) {
        // Set after the factory has returned, so the screen's constructor cannot read these names
        // yet.
        screen->storyboardName_ = name_;
        screen->storyboardIdentifier_ = identifier;
    }
    return screen;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const
{
    auto found = initialScenes().find(name_);
    if (found == initialScenes().end())
        return nullptr;
    return instantiateViewController(found->second);
}

ScreenFactory scene(std::string storyboard, std::string identifier)
{
    // The scene is looked up at each call, not here, so a segue may name a scene that is
    // registered later, and each call runs the scene's factory again.
    return [storyboard = std::move(storyboard), identifier = std::move(identifier)] {
        return Storyboard(storyboard).instantiateViewController(identifier);
    };
}

void Nib::registerNib(const std::string& name, Factory factory)
{
    nibs()[name] = std::move(factory);
}

std::shared_ptr<View> Nib::instantiate(const std::string& name)
{
    auto found = nibs().find(name);
    // An unknown nib gives null without a warning, unlike an unknown scene, so the caller has to
    // check.
    if (found == nibs().end() || !found->second)
        return nullptr;
    return found->second();
}

}
