/*
 * Keeps a tree of views and answers questions about it: where a view lies in its window, what
 * covers it, which screens it carries in or out, and who has the text focus. Superviews own their
 * subviews through shared pointers, while the links upward are raw and are set and cleared
 * together with the list. One animation state and one weak first-responder slot serve the whole
 * process, without locks. Property setters store their value at once and report it to the
 * innermost open animation block. Hit testing arranges the stack views first, then works out touch
 * points, then walks the tree back to front.
 */
#include "platform/ui/View.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <cstdlib>
#include <iostream>

namespace ui {

namespace {

// Finished blocks go to records in the order they end. open is a stack, since a block may start
// another one, and withoutAnimation counts nested calls that switch recording off.
struct AnimationState {
    std::vector<AnimationRecord> records;
    std::vector<AnimationRecord> open;
    int withoutAnimation = 0;
};

AnimationState& animationState()
{
    static AnimationState state;
    return state;
}

// A weak slot, so focus does not keep a view alive: once the view is destroyed, lock() yields null
// and there is no first responder.
std::weak_ptr<View>& firstResponderSlot()
{
    static std::weak_ptr<View> slot;
    return slot;
}

Rect mainScreenBounds{0, 0, 768, 1024};

// Appearance of child screens whose views join or leave a visible window. Screens whose
// transitions the kit runs itself (roots, pushes, presentations) are handled there.
void forEachOutermostScreen(View& view, const std::function<void(ViewController&)>& action)
{
    // The walk stops at the first screen on each branch; screens nested deeper are left to that
    // one.
    if (auto* owner = view.owningViewController()) {
        action(*owner);
        return;
    }
    // A copy, so the loop stays valid if the action adds or removes subviews.
    auto subviews = view.subviews();
    for (auto& subview : subviews)
        forEachOutermostScreen(*subview, action);
}

bool inVisibleWindow(const View& view)
{
    auto* window = view.window();
    return window && window->isVisible();
}

void postKeyboard(const char* name)
{
    foundation::Notification notification;
    notification.name = name;
    notification.userInfo[keyboardFrameEndKey] = keyboardFrame();
    foundation::NotificationCenter::defaultCenter().post(notification);
}

}

// While this is not zero, adding and removing views runs no appearance callbacks; the tree itself
// changes as usual.
int automaticAppearanceSuppressed = 0;

void abortOnMissingOutlet()
{
    std::clog << "ui: se usó un outlet sin conectar" << std::endl;
    std::abort();
}

// --- View ---------------------------------------------------------------------------------

View::View() = default;

View::View(std::string identifier) : identifier_(std::move(identifier)) {}

// Subviews and recognizers may outlive this view through other shared pointers, so their raw
// back-pointers are cleared here.
View::~View()
{
    for (auto& subview : subviews_)
        subview->superview_ = nullptr;
    for (auto& gesture : gestures_)
        gesture->view_ = nullptr;
}

void View::setHidden(bool hidden)
{
    hidden_ = hidden;
    recordAnimatedChange("hidden", hidden);
}

void View::setAlpha(double alpha)
{
    alpha_ = alpha;
    recordAnimatedChange("alpha", alpha);
}

// Clearing the colour is stored but not recorded, because AnimatedValue has no alternative for "no
// colour".
void View::setBackgroundColor(std::optional<Color> color)
{
    backgroundColor_ = color;
    if (color)
        recordAnimatedChange("backgroundColor", *color);
}

void View::setTransform(const Transform& transform)
{
    transform_ = transform;
    recordAnimatedChange("transform", transform);
}

// Only a new size marks the layout as stale; a plain move leaves the subviews' own coordinates
// valid.
void View::setFrame(const Rect& frame)
{
    if (frame.size != frame_.size)
        needsLayout_ = true;
    frame_ = frame;
    recordAnimatedChange("frame", frame);
}

Point View::center() const
{
    return {frame_.origin.x + frame_.size.width / 2, frame_.origin.y + frame_.size.height / 2};
}

// Goes through the virtual setFrame, so overrides run and the log shows a "frame" change. With
// size 100 x 40, a centre of (60, 50) gives the origin (10, 30).
void View::setCenter(Point center)
{
    setFrame({{center.x - frame_.size.width / 2, center.y - frame_.size.height / 2}, frame_.size});
}

namespace {
// Adds up frame origins on the way to the root, taking off each superview's bounds origin, which
// is how a scroll offset counts. A view at y 300 in a scroll view at y 100 scrolled by 250 gives
// 300 - 250 + 100 = 150. The root's own frame origin is left out.
Point originInWindow(const View* view)
{
    Point point;
    for (const View* current = view; current && current->superview(); current = current->superview()) {
        auto bounds = current->superview()->bounds();
        point.x += current->frame().origin.x - bounds.origin.x;
        point.y += current->frame().origin.y - bounds.origin.y;
    }
    return point;
}
}

// Converts through the root's coordinates, so both views must hang from the same root for the
// result to mean anything. Only origins are used; transforms play no part.
Point View::convert(Point point, const View* target) const
{
    Point mine = originInWindow(this);
    auto bounds = this->bounds();
    Point absolute{point.x - bounds.origin.x + mine.x, point.y - bounds.origin.y + mine.y};
    if (!target)
        return absolute;
    Point theirs = originInWindow(target);
    auto targetBounds = target->bounds();
    return {absolute.x - theirs.x + targetBounds.origin.x, absolute.y - theirs.y + targetBounds.origin.y};
}

Rect View::convert(const Rect& rect, const View* target) const
{
    return {convert(rect.origin, target), rect.size};
}

// Sets the back-pointer only. The caller must change the subviews_ list in the same operation, or
// the two directions disagree.
void View::attach(View* superview)
{
    superview_ = superview;
}

void View::detach()
{
    superview_ = nullptr;
}

void View::addSubview(std::shared_ptr<View> view)
{
    insertSubview(std::move(view), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    // Inserting a view into itself or into its own descendant would make a cycle, and the loops
    // that climb to the root would not end.
    if (!view || view.get() == this || isDescendantOf(*view))
        return;
    if (view->superview_ == this) {
        // Moving within the same superview keeps the view in the window.
        auto found = std::find(subviews_.begin(), subviews_.end(), view);
        auto position = static_cast<std::size_t>(found - subviews_.begin());
        subviews_.erase(found);
        // Erasing shifts later views down by one. In [A, B, C], moving A to index 2 becomes index
        // 1 after the erase and gives [B, A, C]: A lands just before C, which was at 2.
        if (position < index)
            --index;
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
        return;
    }
    // The old superview is left first, with its hooks and disappearance callbacks; the shared
    // pointer in the parameter keeps the view alive in between.
    if (view->superview_)
        view->removeFromSuperview();
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    view->attach(this);
    // Runs after attach, so the screens can already reach their window. Screens without a parent
    // are skipped, and so are those already on screen, which would otherwise appear twice.
    if (!automaticAppearanceSuppressed && inVisibleWindow(*this)) {
        forEachOutermostScreen(*view, [](ViewController& screen) {
            if (screen.parent() && !screen.isOnScreen()) {
                screen.beginAppearance(true, false);
                screen.layout();
                screen.endAppearance(false);
            }
        });
    }
}

// The last subview is the frontmost. The view never leaves its superview here, so no appearance
// callbacks or removal hooks run.
void View::bringSubviewToFront(const View& view)
{
    auto found = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == &view; });
    if (found == subviews_.end())
        return;
    // The copy holds the view while the list briefly does not, and outlasts the iterator that the
    // erase invalidates.
    auto keep = *found;
    subviews_.erase(found);
    subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View& view)
{
    auto found = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == &view; });
    if (found == subviews_.end())
        return;
    auto keep = *found;
    subviews_.erase(found);
    subviews_.insert(subviews_.begin(), keep);
}

void View::removeFromSuperview()
{
    View* superview = superview_;
    if (!superview)
        return;
    // The superview's list may hold the last reference; without this one the erase below could
    // destroy the view before detach() runs.
    auto keep = shared_from_this();
    // Read before anything is unlinked, since the window is found by climbing the superviews.
    bool visible = inVisibleWindow(*this);
    if (visible) {
        // Focus inside the subtree ends by force, so a veto cannot leave the first responder in a
        // view that has left the window.
        if (auto* responder = currentFirstResponder(); responder && (responder == this || responder->isDescendantOf(*this)))
            endEditing(true);
        if (!automaticAppearanceSuppressed) {
            forEachOutermostScreen(*this, [](ViewController& screen) {
                if (screen.parent() && screen.isOnScreen()) {
                    screen.beginAppearance(false, false);
                    screen.endAppearance(false);
                }
            });
        }
    }
    // Both hooks run while the view is still linked to its superview, whether or not the window is
    // visible.
    willLeaveWindow();
    superview->willRemoveSubview(*this);
    auto& siblings = superview->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    detach();
}

bool View::isDescendantOf(const View& ancestor) const
{
    for (const View* current = superview_; current; current = current->superview_)
        if (current == &ancestor)
            return true;
    return false;
}

// Climbs to the root, which may be the view itself; the cast yields null when the root is not a
// Window.
Window* View::window() const
{
    const View* current = this;
    while (current->superview_)
        current = current->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(current));
}

// Tags start at 0, so a search for 0 stops at the first view that was never tagged, often this
// one.
View* View::viewWithTag(std::int64_t tag)
{
    if (tag_ == tag)
        return this;
    for (auto& subview : subviews_)
        if (auto* found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

View* View::viewWithIdentifier(const std::string& identifier)
{
    if (identifier_ == identifier)
        return this;
    for (auto& subview : subviews_)
        if (auto* found = subview->viewWithIdentifier(identifier))
            return found;
    return nullptr;
}

bool View::isShown() const
{
    for (const View* current = this; current; current = current->superview_)
        if (current->hidden_ || current->alpha_ <= 0)
            return false;
    return true;
}

bool View::isInteractive() const
{
    for (const View* current = this; current; current = current->superview_)
        if (current->hidden_ || current->alpha_ <= 0 || !current->userInteractionEnabled_)
            return false;
    return true;
}

// --- Hit testing ----------------------------------------------------------------------------

namespace {

bool isEmpty(const Rect& rect)
{
    return rect.size.width <= 0 || rect.size.height <= 0;
}

// Clamps each axis. In a rectangle spanning x 0 to 100, a point at 130 becomes 99.5. The inner max
// keeps the upper limit from falling below the lower one when a side is shorter than half a unit,
// as std::clamp requires.
Point nearestPoint(const Rect& rect, Point point)
{
    // Just inside the far edges, which a rectangle does not hold.
    constexpr double inside = 0.5;
    return {std::clamp(point.x, rect.minX(), std::max(rect.minX(), rect.maxX() - inside)),
        std::clamp(point.y, rect.minY(), std::max(rect.minY(), rect.maxY() - inside))};
}

Point centreOf(const Rect& rect)
{
    return {rect.minX() + rect.size.width / 2, rect.minY() + rect.size.height / 2};
}

// Starting from the bounds cancels the view's own scroll offset, so a scroll view yields its frame
// on the window and not its content.
Rect inWindow(const View& view)
{
    return view.convert(view.bounds(), nullptr);
}

// Clips the visible part of a view to an area; what lies wholly outside it becomes the area's
// nearest point.
Rect clipTo(const Rect& visible, const Rect& area)
{
    const double minX = std::max(visible.minX(), area.minX());
    const double minY = std::max(visible.minY(), area.minY());
    // For x 80 to 140 in an area 0 to 100 the cut is 80 to 100, with its centre at 90. For x 120
    // to 160 the width comes out as -20, so the result is a rectangle without size at 99.5. A cut
    // that merely touches the far edge also ends there, as its centre is not inside the area.
    const Rect cut{minX, minY, std::min(visible.maxX(), area.maxX()) - minX, std::min(visible.maxY(), area.maxY()) - minY};
    if (cut.size.width >= 0 && cut.size.height >= 0 && area.contains(centreOf(cut)))
        return cut;
    return {nearestPoint(area, centreOf(visible)), Size{}};
}

// An empty frame does not clip, as it would otherwise shut out whatever the view holds.
bool clips(const View& view)
{
    return view.clipsToBounds() && !isEmpty(view.frame());
}

// Where the finger lands on the target, as seen from the other views. A view inside the same
// scroll view as the target scrolls along with it, so that scroll view does not clip the point
// for it; the window does not scroll and clips it for every view outside the target's scroll views.
class TouchPoints {
public:
    explicit TouchPoints(const View& target)
    {
        // The root is kept apart from the clipping ancestors: the loop skips it, and its frame is
        // applied once at the end.
        const View* root = &target;
        while (root->superview())
            root = root->superview();
        Rect visible = inWindow(target);
        // points_[0] is the unclipped centre, and each clipping ancestor adds one more, so points_
        // is one longer than scrolls_.
        points_.push_back(centreOf(visible));
        for (const View* clip = target.superview(); clip; clip = clip->superview()) {
            if (clip == root || !clips(*clip))
                continue;
            scrolls_.push_back(clip);
            visible = clipTo(visible, inWindow(*clip));
            points_.push_back(centreOf(visible));
        }
        // Only the last point, the one for views outside all the clipping ancestors, is cut to the
        // root. With no such ancestor that is points_[0].
        if (!isEmpty(root->frame()))
            points_.back() = centreOf(clipTo(visible, inWindow(*root)));
    }

    // Finds the innermost clipping ancestor of the target that also contains the view. With
    // scrolls_ holding an inner and an outer one, a view inside the outer alone gets points_[1],
    // and one outside both gets points_[2]. A scroll view does not count as inside itself.
    Point seenFrom(const View& view) const
    {
        std::size_t outside = 0;
        while (outside < scrolls_.size() && !view.isDescendantOf(*scrolls_[outside]))
            ++outside;
        return points_[outside];
    }
    Point visible() const { return points_.back(); }

private:
    std::vector<const View*> scrolls_;   // the target's clipping ancestors, innermost first
    std::vector<Point> points_;          // points_[k]: clipped by the first k of them
};

// points is built from target, so it must stay declared after it. The touch points are fixed at
// construction; frames changed later are not seen.
struct HitTest {
    const View& target;
    TouchPoints points{target};
    bool passed = false;
    View* front = nullptr;

    bool holdsPoint(const View& view) const
    {
        return !isEmpty(view.frame()) && inWindow(view).contains(points.seenFrom(view));
    }

    // Front to back is the order of a depth-first walk: whatever comes after the target's own
    // subtree lies in front of it.
    void walk(View& view)
    {
        // Returning here keeps the target's descendants out of the test. Its ancestors are visited
        // before passed is set, so they cannot become front either.
        if (&view == &target) {
            passed = true;
            return;
        }
        if (view.isHidden() || view.alpha() <= 0 || !view.isUserInteractionEnabled())
            return;
        const bool holds = holdsPoint(view);
        // Later hits overwrite earlier ones, which leaves the frontmost view at the end.
        if (passed && holds)
            front = &view;
        // A clipping view on the way to the target is entered even when it misses the point;
        // otherwise passed would not be set and nothing would count as covering.
        const bool holdsTarget = target.isDescendantOf(view);
        // What a scroll view holds is seen, and touched, only through its frame.
        if (clips(view) && !holds && !holdsTarget)
            return;
        for (const auto& subview : std::vector(view.subviews())) {
            // Where subviews lie side by side, as in a carousel, only the branch leading to the
            // target is followed, so its neighbours do not cover it.
            const bool towardsTarget = subview.get() == &target || target.isDescendantOf(*subview);
            if (holdsTarget && !towardsTarget && !view.stacksSubviews())
                continue;
            walk(*subview);
        }
    }
};

}

Point View::touchPoint() const
{
    return TouchPoints(*this).visible();
}

namespace {

// The device lays its stack views out before every frame, so a touch always meets them arranged.
void arrangeStacks(View& view)
{
    if (view.isHidden())
        return;
    // A stack is arranged before its subviews are visited, so a nested stack comes after the one
    // that holds it.
    if (auto* stack = dynamic_cast<StackView*>(&view))
        stack->layoutSubviews();
    for (const auto& subview : view.subviews())
        arrangeStacks(*subview);
}

}

// Although const, this lays out the stack views of the whole tree. That must come before the
// HitTest is built, because its points are taken from the frames.
View* View::coveringView() const
{
    View* root = const_cast<View*>(this);
    while (root->superview_)
        root = root->superview_;
    arrangeStacks(*root);
    HitTest test{*this};
    test.walk(*root);
    // With a label on a veil over this view, the walk ends on the label. The veil holds the point
    // and is no ancestor of this view, so it is taken instead; the climb stops below the first
    // common ancestor.
    View* covering = test.front;
    // The veil rather than the label on it: every ancestor that is not one of this view's lies
    // in front of it too.
    while (covering && covering->superview_ && !isDescendantOf(*covering->superview_) && test.holdsPoint(*covering->superview_))
        covering = covering->superview_;
    return covering;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    recognizer->view_ = this;
    gestures_.push_back(std::move(recognizer));
}

// The back-pointer is cleared before the erase, which may destroy the recognizer.
void View::removeGestureRecognizer(const GestureRecognizer& recognizer)
{
    auto found = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& g) { return g.get() == &recognizer; });
    if (found == gestures_.end())
        return;
    (*found)->view_ = nullptr;
    gestures_.erase(found);
}

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint)
{
    if (constraint)
        constraints_.push_back(std::move(constraint));
}

void View::removeConstraint(const LayoutConstraint& constraint)
{
    std::erase_if(constraints_, [&](const auto& held) { return held.get() == &constraint; });
}

bool View::isFirstResponder() const
{
    return firstResponderSlot().lock().get() == this;
}

// The pointer returned does not own the view and is good only while something else holds it.
View* currentFirstResponder()
{
    return firstResponderSlot().lock().get();
}

// The new view is asked first, then the current one; a refusal from either leaves the slot as it
// was.
bool View::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    // The slot is weak, so a view that no shared pointer owns could not be kept in it.
    if (!canBecomeFirstResponder() || weak_from_this().expired())
        return false;
    if (!shouldBeginEditing())
        return false;
    if (auto current = firstResponderSlot().lock()) {
        if (!current->shouldEndEditing())
            return false;
        // Cleared before the hook, so didEndEditing already finds the old view without focus. No
        // hide notification is posted during a handover, only the show below.
        firstResponderSlot().reset();
        current->didEndEditing();
    }
    firstResponderSlot() = weak_from_this();
    didBeginEditing();
    postKeyboard(keyboardDidShowNotification);
    return true;
}

// True means the view does not hold the focus afterwards, so a view that never had it also returns
// true.
bool View::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (!shouldEndEditing())
        return false;
    firstResponderSlot().reset();
    didEndEditing();
    postKeyboard(keyboardDidHideNotification);
    return true;
}

bool View::endEditing(bool force)
{
    // The shared pointer keeps the responder alive while its hooks run.
    auto current = firstResponderSlot().lock();
    if (!current || !(current.get() == this || current->isDescendantOf(*this)))
        return true;
    if (!force)
        return current->resignFirstResponder();
    // The forced path bypasses both shouldEndEditing and any override of resignFirstResponder.
    firstResponderSlot().reset();
    current->didEndEditing();
    postKeyboard(keyboardDidHideNotification);
    return true;
}

void View::layoutIfNeeded()
{
    // A screen's root view hands the whole pass to its controller, so the screen's layout
    // callbacks take part.
    if (owner_) {
        owner_->layout();
        return;
    }
    layoutSubviews();
    needsLayout_ = false;
    // Copied in case layout changes the subviews. Those that are root views of other screens are
    // skipped, leaving their layout to their own controllers.
    auto subviews = subviews_;
    for (auto& subview : subviews)
        if (!subview->owner_)
            subview->layoutIfNeeded();
}

// Fields are written directly, not through the setters, so a snapshot taken inside an animation
// block records nothing. The identifier is not copied, so a search by name does not find the copy,
// and with interaction off it covers no view.
std::shared_ptr<View> View::snapshotView(bool) const
{
    auto snapshot = std::make_shared<View>();
    snapshot->frame_ = {{0, 0}, frame_.size};
    snapshot->alpha_ = alpha_;
    snapshot->backgroundColor_ = backgroundColor_;
    snapshot->transform_ = transform_;
    snapshot->cornerRadius_ = cornerRadius_;
    snapshot->userInteractionEnabled_ = false;
    return snapshot;
}

void View::recordAnimatedChange(const std::string& property, AnimatedValue value)
{
    auto& state = animationState();
    // Changes outside a block, or under performWithoutAnimation, take effect but leave no record.
    if (state.open.empty() || state.withoutAnimation > 0)
        return;
    state.open.back().changes.push_back({weak_from_this(), identifier_, property, std::move(value)});
}

void View::animate(double duration, const std::function<void()>& animations, const std::function<void(bool)>& completion)
{
    animate(duration, 0, 0, animations, completion);
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
    const std::function<void(bool)>& completion)
{
    auto& state = animationState();
    // Nested blocks each get an entry here, and a change goes to the innermost. The inner block
    // ends first, so its record comes before the outer one's.
    state.open.push_back({duration, delay, options, {}});
    if (animations)
        animations();
    state.records.push_back(std::move(state.open.back()));
    state.open.pop_back();
    // The block is already closed, so changes made by the completion are not part of it; inside an
    // outer block they go to that one.
    if (completion)
        completion(true);
}

// A counter and not a flag, so leaving an inner call does not switch recording back on for the
// outer. A block animated inside still adds its record, but without changes.
void View::performWithoutAnimation(const std::function<void()>& changes)
{
    auto& state = animationState();
    ++state.withoutAnimation;
    if (changes)
        changes();
    --state.withoutAnimation;
}

// --- Animation log ------------------------------------------------------------------------

const AnimatedChange* AnimationRecord::find(const std::string& property, const View* view) const
{
    // Searched from the back, so the last value set wins. When a view is given, changes whose view
    // is gone or was never set do not match.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (it->property == property && (!view || it->view.lock().get() == view))
            return &*it;
    return nullptr;
}

const std::vector<AnimationRecord>& AnimationLog::records()
{
    return animationState().records;
}

// Points into the log, so it is good only until the next block ends or the log is cleared.
const AnimationRecord* AnimationLog::last()
{
    auto& records = animationState().records;
    return records.empty() ? nullptr : &records.back();
}

void AnimationLog::clear()
{
    animationState().records.clear();
}

// Follows the same rules as recordAnimatedChange, for callers that are not views or that name
// their own property.
void AnimationLog::recordChange(const std::string& identifier, const std::string& property, AnimatedValue value,
    std::weak_ptr<View> view)
{
    auto& state = animationState();
    if (state.open.empty() || state.withoutAnimation > 0)
        return;
    state.open.back().changes.push_back({std::move(view), identifier, property, std::move(value)});
}

bool AnimationLog::isAnimating()
{
    return !animationState().open.empty();
}

void LayoutConstraint::setConstant(double constant)
{
    constant_ = constant;
    AnimationLog::recordChange(identifier_, "constant", constant);
}

// --- Gestures -----------------------------------------------------------------------------

void GestureRecognizer::fire(GestureState state)
{
    // Stored before the action runs, so the action reads the new state from the recognizer it is
    // given.
    state_ = state;
    if (action_)
        action_(*this);
}

// location_ is kept in the coordinates of the recognizer's own view. A null view returns it
// unconverted, unlike convert, where null means the window.
Point GestureRecognizer::locationInView(const View* view) const
{
    if (!view_ || !view || view == view_)
        return location_;
    return view_->convert(location_, view);
}

void TapGestureRecognizer::simulateTap(std::optional<Point> location)
{
    if (!isEnabled())
        return;
    // Without a given point a 100 x 40 view is tapped at (50, 20). A recognizer on no view keeps
    // its earlier location but still fires.
    if (view_)
        location_ = location.value_or(Point{view_->frame().size.width / 2, view_->frame().size.height / 2});
    fire(GestureState::ended);
}

Point PanGestureRecognizer::translationInView(const View*) const
{
    return translation_;
}

// Holds until the next step of simulatePan, which overwrites it.
void PanGestureRecognizer::setTranslation(Point translation, const View*)
{
    translation_ = translation;
}

Point PanGestureRecognizer::velocityInView(const View*) const
{
    return {};
}

// Each entry is the translation as it stands at that step, not an increment. Three entries fire
// began, changed, ended; two fire began, ended; a single one fires both began and ended with the
// same translation.
void PanGestureRecognizer::simulatePan(const std::vector<Point>& translations)
{
    if (!isEnabled() || translations.empty())
        return;
    for (std::size_t i = 0; i < translations.size(); ++i) {
        translation_ = translations[i];
        if (i == 0)
            fire(GestureState::began);
        if (i + 1 == translations.size())
            fire(GestureState::ended);
        else if (i > 0)
            fire(GestureState::changed);
    }
}

Rect Screen::mainBounds()
{
    return mainScreenBounds;
}

void Screen::setMainBounds(const Rect& bounds)
{
    mainScreenBounds = bounds;
}

// Worked out from the current screen at each call: 768 x 1024 gives a strip at y 704, 768 wide and
// 320 high.
Rect keyboardFrame()
{
    auto screen = Screen::mainBounds();
    return {0, screen.size.height - 320, screen.size.width, 320};
}

}
