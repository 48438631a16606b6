#pragma once
// The view tree of the kit. Views are owned by their superview (and by whoever else holds a
// shared pointer); screens reach them through weak outlets. Every view may carry an
// identifier: an outlet's identifier is its outlet name, and the console finds views by it.
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class View;
class ViewController;
class Window;
class GestureRecognizer;
class LayoutConstraint;

// --- Recorded animations -------------------------------------------------------------------

using AnimatedValue = std::variant<double, bool, Color, Rect, Transform, Point, EdgeInsets>;

struct AnimatedChange {
    std::weak_ptr<View> view;   // empty for a constraint
    std::string identifier;     // the view's or the constraint's
    std::string property;       // "alpha", "hidden", "frame", "transform", "backgroundColor", "constant", ...
    AnimatedValue value;        // the end value
};

struct AnimationRecord {
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    std::vector<AnimatedChange> changes;

    // The last end value recorded for a property, of the given view when one is given.
    const AnimatedChange* find(const std::string& property, const View* view = nullptr) const;
};

namespace animationOptions {
inline constexpr unsigned curveEaseInOut = 0;
inline constexpr unsigned curveEaseIn = 1u << 16;
inline constexpr unsigned curveEaseOut = 2u << 16;
inline constexpr unsigned curveLinear = 3u << 16;
inline constexpr unsigned transitionFlipFromLeft = 1u << 20;
inline constexpr unsigned transitionFlipFromRight = 2u << 20;
inline constexpr unsigned transitionCrossDissolve = 5u << 20;
}

class AnimationLog {
public:
    static const std::vector<AnimationRecord>& records();
    static const AnimationRecord* last();
    static void clear();
    // Used by other kit classes that animate on their own (scroll views, carousels).
    static void recordChange(const std::string& identifier, const std::string& property, AnimatedValue value,
        std::weak_ptr<View> view = {});
    static bool isAnimating();
};

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center, top, bottom, left, right };

class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(std::string identifier);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // What the console prints for the view: its kind, its text or value, and extra state words.
    virtual std::string kind() const { return "View"; }
    virtual std::string consoleValue() const { return {}; }
    virtual std::vector<std::string> consoleState() const { return {}; }

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    // 64 bits, as on the device: screens keep catalogue identifiers in tags.
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color) { tintColor_ = color; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    const std::optional<Color>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> color) { borderColor_ = color; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    const Transform& transform() const { return transform_; }
    void setTransform(const Transform& transform);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    // What a screen reader says of the view, where its text does not say it (a picture's name).
    const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::optional<std::string> label) { accessibilityLabel_ = std::move(label); }

    // Geometry is a plain value: nothing lays views out but the screens themselves.
    const Rect& frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    // Bounds: origin (0, 0) except for scroll views, whose origin is the content offset.
    virtual Rect bounds() const { return {{0, 0}, frame_.size}; }
    Point center() const;
    void setCenter(Point center);
    // Converts a rectangle in this view's coordinates to `target`'s (nullptr: the window's).
    Rect convert(const Rect& rect, const View* target) const;
    Point convert(Point point, const View* target) const;

    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void bringSubviewToFront(const View& view);
    void sendSubviewToBack(const View& view);
    void removeFromSuperview();
    bool isDescendantOf(const View& ancestor) const;
    // The window at the root of the tree, or nullptr when the view is not in one.
    Window* window() const;

    // Makes a view of type T with the identifier, adds it and returns it.
    template <class T = View>
    std::shared_ptr<T> add(std::string identifier = {})
    {
        auto view = std::make_shared<T>();
        view->setIdentifier(std::move(identifier));
        addSubview(view);
        return view;
    }

    // Depth first, this view included.
    View* viewWithTag(std::int64_t tag);
    View* viewWithIdentifier(const std::string& identifier);
    template <class T>
    T* find(const std::string& identifier) { return dynamic_cast<T*>(viewWithIdentifier(identifier)); }

    // Not hidden and alpha above 0, up to the root.
    bool isShown() const;
    // Shown, with interaction enabled up to the root; it takes touches unless a view covers it.
    bool isInteractive() const;

    // Hit testing, as on the device. A finger aimed at a view lands on its touch point: the
    // centre of the part of its frame that the window and its clipping ancestors (scroll views)
    // leave visible, or the nearest visible point when none is. The touch goes to the frontmost
    // shown, interactive view under that point, so the view is covered by any view in front of
    // it (later in the window's tree, and not the view, an ancestor or a descendant) that is
    // shown, has interaction enabled up to the root and whose non-empty frame holds the point.
    // A view with an empty frame covers nothing; a carousel's items lie side by side; what a
    // scroll view holds covers only through its frame, and for the views that scroll along with
    // the target the point is where the user scrolls the target to: its unclipped centre.
    Point touchPoint() const;
    // The outermost covering view (the veil rather than the label on it), or nullptr.
    View* coveringView() const;
    // Whether a later subview lies over an earlier one where their frames meet.
    virtual bool stacksSubviews() const { return true; }

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
    // Takes the constraint off the view; one the view does not hold changes nothing.
    void removeConstraint(const LayoutConstraint& constraint);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }

    // Responder chain: only text inputs become first responder.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool acceptsTextInput() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Makes the first responder inside this view resign; with `force` its veto is ignored.
    bool endEditing(bool force);

    // Layout hooks: layoutIfNeeded runs layoutSubviews (and the owning screen's will/did
    // layout callbacks) on this view and its subviews.
    virtual void layoutSubviews() {}
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();

    // A plain copy of the view's look (frame, alpha, colour, transform), without subviews.
    std::shared_ptr<View> snapshotView(bool afterScreenUpdates = true) const;

    // The screen whose root view this is.
    ViewController* owningViewController() const { return owner_; }

    // Animations complete at once: the block runs, its changes are recorded with the
    // duration, then the completion runs with true.
    static void animate(double duration, const std::function<void()>& animations,
        const std::function<void(bool)>& completion = {});
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
        const std::function<void(bool)>& completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);

protected:
    // Hooks of the responder chain, run by becomeFirstResponder and resignFirstResponder.
    virtual bool shouldBeginEditing() { return true; }
    virtual void didBeginEditing() {}
    virtual bool shouldEndEditing() { return true; }
    virtual void didEndEditing() {}
    // A property change of this view, recorded when it happens inside an animation block.
    void recordAnimatedChange(const std::string& property, AnimatedValue value);
    // A subview is about to leave this view.
    virtual void willRemoveSubview(View& /*subview*/) {}
    virtual void willLeaveWindow() {}

private:
    friend class ViewController;
    friend class Window;
    void attach(View* superview);
    void detach();

    std::string identifier_;
    std::int64_t tag_ = 0;
    bool hidden_ = false;
    double alpha_ = 1;
    bool userInteractionEnabled_ = true;
    std::optional<Color> backgroundColor_;
    std::optional<Color> tintColor_;
    std::optional<std::string> accessibilityLabel_;
    double borderWidth_ = 0;
    std::optional<Color> borderColor_;
    double cornerRadius_ = 0;
    bool clipsToBounds_ = false;
    Transform transform_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    Rect frame_;
    bool needsLayout_ = true;
    View* superview_ = nullptr;
    ViewController* owner_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
};

// A weak reference to a view (or constraint) that the tree owns: the outlet of a screen.
template <class T>
class Outlet {
public:
    Outlet() = default;
    template <class U>
    Outlet(const std::shared_ptr<U>& target) : target_(target) {}

    T* get() const { return target_.lock().get(); }
    std::shared_ptr<T> lock() const { return target_.lock(); }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return !target_.expired(); }

private:
    T* checked() const
    {
        T* target = get();
        if (!target)
            outletMissing();
        return target;
    }
    [[noreturn]] static void outletMissing();
    std::weak_ptr<T> target_;
};

[[noreturn]] void abortOnMissingOutlet();
template <class T>
void Outlet<T>::outletMissing() { abortOnMissingOutlet(); }

template <class T>
using OutletCollection = std::vector<Outlet<T>>;

// The collection in ascending tag order (stable), the order the screens rely on.
template <class T>
OutletCollection<T> sortedByTag(OutletCollection<T> collection)
{
    std::stable_sort(collection.begin(), collection.end(),
        [](const Outlet<T>& a, const Outlet<T>& b) { return a->tag() < b->tag(); });
    return collection;
}

// A layout constraint reduced to what screens read and write.
class LayoutConstraint {
public:
    LayoutConstraint() = default;
    LayoutConstraint(std::string identifier, double constant, double multiplier = 1)
        : identifier_(std::move(identifier)), constant_(constant), multiplier_(multiplier) {}

    const std::string& identifier() const { return identifier_; }
    double constant() const { return constant_; }
    void setConstant(double constant);
    double multiplier() const { return multiplier_; }
    void setMultiplier(double multiplier) { multiplier_ = multiplier; }
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }
    float priority() const { return priority_; }
    void setPriority(float priority) { priority_ = priority; }

private:
    std::string identifier_;
    double constant_ = 0;
    double multiplier_ = 1;
    bool active_ = true;
    float priority_ = 1000;
};

// --- Gestures -------------------------------------------------------------------------------

enum class GestureState { possible, began, changed, ended, cancelled, failed };

class GestureRecognizer {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    explicit GestureRecognizer(Action action) : action_(std::move(action)) {}
    virtual ~GestureRecognizer() = default;

    View* view() const { return view_; }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    Point locationInView(const View* view) const;

protected:
    friend class View;
    void fire(GestureState state);
    View* view_ = nullptr;
    Point location_;

private:
    Action action_;
    GestureState state_ = GestureState::possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;
    // A tap at a point of the view (its centre by default): the action runs once, ended.
    void simulateTap(std::optional<Point> location = std::nullopt);
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;
    // A drag through the given translations: began at the first, changed for the middle
    // ones, ended at the last.
    void simulatePan(const std::vector<Point>& translations);

private:
    Point translation_;
};

// The device's screen.
class Screen {
public:
    static Rect mainBounds();
    static void setMainBounds(const Rect& bounds);
    static double scale() { return 2; }
};

}
