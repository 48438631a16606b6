/*
 * Carries out the state changes of the controls and plain views and words them, in Spanish, for
 * the console. A setter stores the new value first and then refreshes what depends on it or tells
 * the delegate, so a callback that reads the view back finds the new state. Buttons keep their
 * values per state bits and resolve them through one lookup. Progress, scroll offset and inset
 * setters also report to the animation log. Web loads finish later, in a block on the main queue,
 * so that block checks that its view and its request still stand.
 */
#include "platform/ui/Controls.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ConsoleLine.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

// --- Touches ------------------------------------------------------------------------------

namespace {

std::string inGuillemets(const std::string& text)
{
    return "«" + text + "»";
}

// The covering view by its identifier, else by the nearest identified view around it that is not
// around the covered one too, else by its kind; a screen by its class.
std::string coverName(const View& cover, const View& covered)
{
    // The climb stops at the first ancestor that also holds the covered view, since that name
    // would not tell the two apart. With a button and a panel "aviso" side by side in a root, a
    // nameless veil inside the panel is reported as «aviso», and the root is not considered.
    for (const View* view = &cover; view && !covered.isDescendantOf(*view); view = view->superview()) {
        if (!view->identifier().empty())
            return inGuillemets(view->identifier());
        // At one level the identifier wins over the screen's class, because it is tested first.
        if (auto* screen = view->owningViewController())
            return "la pantalla " + screen->className();
    }
    return inGuillemets(cover.kind());
}

// What a panel says, without the rows of its lists.
void collectTexts(const View& view, std::string& texts)
{
    // Returning here drops the whole subtree, so a visible label inside a hidden or fully
    // transparent panel is not quoted either. Views derived from ScrollView are skipped too, as
    // the cast accepts them.
    if (view.isHidden() || view.alpha() <= 0 || dynamic_cast<const ScrollView*>(&view))
        return;
    // Texts gather depth first in one shared string, and the separator goes in only when something
    // is already there: "Espere" and "Cargando" become "Espere · Cargando".
    if (auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty())
        texts += (texts.empty() ? "" : " · ") + label->text();
    for (const auto& subview : view.subviews())
        collectTexts(*subview, texts);
}

}

// The checks run from the widest reason to the narrowest and the first that holds is returned, so
// a disabled control under a veil is reported as covered, not as disabled. An empty optional means
// the touch can go ahead.
std::optional<std::string> touchRefusal(const View& view)
{
    const std::string name = inGuillemets(view.identifier());
    if (!view.isInteractive())
        return name + " no admite toques (oculto, transparente o sin interacción)";
    if (const View* cover = view.coveringView()) {
        std::string refusal = name + " está cubierto por " + coverName(*cover, view);
        // A whole screen in front says too much; a veil or a panel says why it is there.
        std::string texts;
        // Texts are gathered only when the cover itself has no owning screen; otherwise they stay
        // empty and the plain refusal is returned.
        if (!cover->owningViewController())
            collectTexts(*cover, texts);
        return texts.empty() ? refusal : refusal + ", que dice " + inGuillemets(texts);
    }
    if (auto* control = dynamic_cast<const Control*>(&view); control && !control->isEnabled())
        return name + " está desactivado";
    return std::nullopt;
}

// --- Control ------------------------------------------------------------------------------

std::vector<std::string> Control::consoleState() const
{
    std::vector<std::string> words;
    if (!enabled_)
        words.push_back("desactivado");
    if (selected_)
        words.push_back("seleccionado");
    return words;
}

// Combines the flags into one value, which may match no single enumerator: disabled (2) and
// selected (4) give 6. Button uses these bits as the keys of its maps.
ControlState Control::state() const
{
    unsigned bits = 0;
    if (highlighted_)
        bits |= static_cast<unsigned>(ControlState::highlighted);
    if (!enabled_)
        bits |= static_cast<unsigned>(ControlState::disabled);
    if (selected_)
        bits |= static_cast<unsigned>(ControlState::selected);
    return static_cast<ControlState>(bits);
}

void Control::addTarget(ControlEvent event, Action action)
{
    actions_.emplace_back(event, std::move(action));
}

void Control::removeAllTargets()
{
    actions_.clear();
}

// Compares the whole event value, as sendActions does, so events joined with a bitwise or would
// match neither of their parts. An empty action still counts here although sendActions skips it.
bool Control::hasTargets(ControlEvent event) const
{
    return std::any_of(actions_.begin(), actions_.end(), [&](auto& entry) { return entry.first == event; });
}

void Control::sendActions(ControlEvent event)
{
    // Actions may add or remove targets, or release the control: run a copy on a kept control.
    auto keep = weak_from_this().lock();
    // The copy fixes what runs for this event: an action added meanwhile waits for the next one,
    // and an action removed meanwhile still runs now. Looping over the member itself would leave
    // the iterators dangling when an action changes the list.
    auto actions = actions_;
    for (auto& [registered, action] : actions)
        if (registered == event && action)
            action(*this);
}

// --- Button -------------------------------------------------------------------------------

Button::Button() : titleLabel_(std::make_shared<Label>())
{
    titleLabel_->setUserInteractionEnabled(false);
}

// Tries the exact bits, then selected alone if that bit is set, then normal. Highlighted and
// selected (5) looks for 5, 4 and 0, while highlighted and disabled (3) looks for 3 and then 0.
// The result is empty when none of them has a value.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, ControlState state)
{
    auto bits = static_cast<unsigned>(state);
    if (auto found = values.find(bits); found != values.end())
        return found->second;
    // Highlighted while selected falls back to selected before normal.
    if (bits & static_cast<unsigned>(ControlState::selected)) {
        if (auto found = values.find(static_cast<unsigned>(ControlState::selected)); found != values.end())
            return found->second;
    }
    if (auto found = values.find(0); found != values.end())
        return found->second;
    return std::nullopt;
}

namespace {

// An image that has not arrived yet is named by the key it was asked for.
std::string describeImage(const std::optional<Image>& image, const std::optional<std::string>& requestedKey)
{
    // An image already set wins over the requested key, so the key shows only while there is
    // nothing to draw. With neither, the text is empty and the callers choose what to say.
    if (image)
        return image->describe();
    if (requestedKey)
        return "clave " + *requestedKey + " (sin descargar)";
    return {};
}

}

std::string Button::consoleValue() const
{
    auto title = currentTitle();
    if (!title.empty())
        return title;
    if (accessibilityLabel())
        return *accessibilityLabel();
    return describeImage(currentImage(), requestedImageKey_);
}

std::vector<std::string> Button::consoleState() const
{
    std::vector<std::string> words = Control::consoleState();
    // A picture named by its label still tells which of its pictures shows (on or off).
    if (currentTitle().empty() && accessibilityLabel()) {
        if (const std::string picture = describeImage(currentImage(), requestedImageKey_); !picture.empty())
            words.insert(words.begin(), "imagen " + picture);
    }
    return words;
}

void Button::setTitle(std::optional<std::string> title, ControlState state)
{
    // No title removes the entry, and the state falls back through lookup again. An empty string
    // is kept as a value of its own and hides the normal title in that state.
    if (title)
        titles_[static_cast<unsigned>(state)] = std::move(*title);
    else
        titles_.erase(static_cast<unsigned>(state));
    refreshTitle();
}

std::optional<std::string> Button::title(ControlState state) const
{
    return lookup(titles_, state);
}

std::string Button::currentTitle() const
{
    // A button without a usable title gives an empty string, which consoleValue and consoleState
    // take as the sign to use the label or the picture.
    return lookup(titles_, this->state()).value_or("");
}

void Button::setTitleColor(std::optional<Color> color, ControlState state)
{
    if (color)
        titleColors_[static_cast<unsigned>(state)] = *color;
    else
        titleColors_.erase(static_cast<unsigned>(state));
    refreshTitle();
}

std::optional<Color> Button::titleColor(ControlState state) const
{
    return lookup(titleColors_, state);
}

std::optional<Color> Button::currentTitleColor() const
{
    return lookup(titleColors_, state());
}

// Unlike the title setters, this needs no refresh: the label shows no image, and currentImage
// looks the picture up each time it is asked. The background images work the same way.
void Button::setImage(std::optional<Image> image, ControlState state)
{
    if (image)
        images_[static_cast<unsigned>(state)] = std::move(*image);
    else
        images_.erase(static_cast<unsigned>(state));
}

std::optional<Image> Button::image(ControlState state) const
{
    return lookup(images_, state);
}

std::optional<Image> Button::currentImage() const
{
    return lookup(images_, state());
}

void Button::setBackgroundImage(std::optional<Image> image, ControlState state)
{
    if (image)
        backgroundImages_[static_cast<unsigned>(state)] = std::move(*image);
    else
        backgroundImages_.erase(static_cast<unsigned>(state));
}

std::optional<Image> Button::backgroundImage(ControlState state) const
{
    return lookup(backgroundImages_, state);
}

void Button::setEnabled(bool enabled)
{
    // The base must store the flag first, because refreshTitle resolves the title and colour from
    // state(). In the opposite order the label would keep the text of the previous state. The same
    // holds in setSelected.
    Control::setEnabled(enabled);
    refreshTitle();
}

void Button::setSelected(bool selected)
{
    Control::setSelected(selected);
    refreshTitle();
}

// Copies the title and colour for the current state into the label, overwriting text or colour set
// directly through titleLabel(). Font and alignment are left as they are.
void Button::refreshTitle()
{
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
}

// --- Switch, image view, progress ---------------------------------------------------------

void Switch::setOn(bool on, bool)
{
    on_ = on;
}

std::string ImageView::consoleValue() const
{
    auto described = describeImage(image_, requestedImageKey_);
    return described.empty() ? "sin imagen" : described;
}

std::string ProgressView::consoleValue() const
{
    char text[16];
    // Rounds to the nearest whole percent, so 0.5 reads "50 %". The doubled sign in the format
    // prints one. Progress is kept within 0 and 1, so the text is at most "100 %" and fits the
    // buffer.
    std::snprintf(text, sizeof text, "%d %%", static_cast<int>(std::lround(progress_ * 100)));
    return text;
}

std::vector<std::string> ProgressView::consoleState() const
{
    if (!progressTint_)
        return {};
    // Clamping before scaling keeps each component within two hex digits. Red 1, green 0.5 and
    // blue 0 become 255, 128 and 0, written #FF8000.
    const auto component = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", component(progressTint_->red), component(progressTint_->green),
        component(progressTint_->blue));
    return {std::string("color ") + text};
}

void ProgressView::setProgress(float progress, bool)
{
    // The log receives the clamped value, so asking for 1.2 records 1.
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    AnimationLog::recordChange(identifier(), "progress", static_cast<double>(progress_), weak_from_this());
}

// --- Stack view ---------------------------------------------------------------------------

void StackView::addArrangedSubview(std::shared_ptr<View> view)
{
    // The size is read before a view that is already arranged gets taken out;
    // insertArrangedSubview then limits the index, so the view still ends up last.
    insertArrangedSubview(std::move(view), arranged_.size());
}

void StackView::insertArrangedSubview(std::shared_ptr<View> view, std::size_t index)
{
    if (!view)
        return;
    // Removing the view first keeps it from being arranged twice and makes the index count in the
    // list without it. Moving A to index 2 in A, B, C leaves B, C, which gives B, C, A.
    arranged_.erase(std::remove(arranged_.begin(), arranged_.end(), view), arranged_.end());
    index = std::min(index, arranged_.size());
    arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(index), view);
    // A view that is already a subview is not added again; only its arranged order changes.
    if (view->superview() != this)
        addSubview(view);
    setNeedsLayout();
}

void StackView::removeArrangedSubview(const View& view)
{
    // Matches by address, and does nothing to the list when the view is not arranged. That lets
    // willRemoveSubview call it for any subview.
    arranged_.erase(std::remove_if(arranged_.begin(), arranged_.end(), [&](auto& v) { return v.get() == &view; }),
        arranged_.end());
    setNeedsLayout();
}

std::vector<View*> StackView::visibleArrangedSubviews() const
{
    std::vector<View*> visible;
    for (auto& view : arranged_)
        if (!view->isHidden())
            visible.push_back(view.get());
    return visible;
}

double StackView::contentLength() const
{
    double length = 0;
    const auto visible = visibleArrangedSubviews();
    for (View* view : visible) {
        auto* stack = dynamic_cast<StackView*>(view);
        // A nested stack along the same axis counts by its content, since its frame may not have
        // been laid out yet. Its length fills both dimensions so that the next line can pick
        // either one. A nested stack along the other axis counts by its frame.
        const Size size = stack && stack->axis_ == axis_ ? Size{stack->contentLength(), stack->contentLength()} : view->frame().size;
        length += axis_ == LayoutAxis::horizontal ? size.width : size.height;
    }
    // Spacing goes between views, not after the last: widths 10, 20 and 30 with spacing 5 give 70.
    // The empty case is handled apart because size() - 1 is unsigned and would wrap around.
    return visible.empty() ? 0 : length + spacing_ * static_cast<double>(visible.size() - 1);
}

void StackView::layoutSubviews()
{
    double position = 0;
    for (View* view : visibleArrangedSubviews()) {
        Rect frame = view->frame();
        // A stack inside a stack is as long as what it arranges, as on the device.
        if (auto* stack = dynamic_cast<StackView*>(view)) {
            // The inner stack's own axis decides which side is adjusted, whatever the axis of the
            // outer one. This comes before placing, since the next position depends on the
            // adjusted size.
            if (stack->axis_ == LayoutAxis::horizontal)
                frame.size.width = stack->contentLength();
            else
                frame.size.height = stack->contentLength();
        }
        // Each view starts where the previous one ended plus the spacing: widths 40 and 60 with
        // spacing 8 start at 0 and 48. The other coordinate is set to 0.
        if (axis_ == LayoutAxis::horizontal) {
            frame.origin = {position, 0};
            position += frame.size.width + spacing_;
        } else {
            frame.origin = {0, position};
            position += frame.size.height + spacing_;
        }
        if (frame != view->frame())
            view->setFrame(frame);
    }
}

// --- Scroll view --------------------------------------------------------------------------

void ScrollView::setContentOffset(Point offset, bool animated)
{
    // The offset is taken as given, without limiting it to the content size. Nothing moves over
    // time, so an animated change reports its end within this same call, after didScroll.
    contentOffset_ = offset;
    AnimationLog::recordChange(identifier(), "contentOffset", offset, weak_from_this());
    if (scrollDelegate_) {
        scrollDelegate_->scrollViewDidScroll(*this);
        if (animated)
            scrollDelegate_->scrollViewDidEndScrollingAnimation(*this);
    }
}

void ScrollView::setContentInset(EdgeInsets insets)
{
    contentInset_ = insets;
    AnimationLog::recordChange(identifier(), "contentInset", insets, weak_from_this());
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    lastRectScrolled_ = rect;
    // The bounds start at the current content offset, so this rectangle is in content coordinates
    // like the one asked for. The insets then reduce its size.
    Rect visible = bounds();
    visible.size.height -= contentInset_.bottom + contentInset_.top;
    visible.size.width -= contentInset_.left + contentInset_.right;
    Point offset = contentOffset_;
    // The far edge is handled first and the near edge second, so a rectangle too large to fit ends
    // up showing its start. With no insets, offset 0 and height 100, a rectangle from 150 to 180
    // scrolls to 80. One from 150 to 300 would go to 200 and is then pulled back to 150.
    if (rect.maxY() > visible.maxY())
        offset.y += rect.maxY() - visible.maxY();
    if (rect.minY() < offset.y)
        offset.y = rect.minY();
    if (rect.maxX() > visible.maxX())
        offset.x += rect.maxX() - visible.maxX();
    if (rect.minX() < offset.x)
        offset.x = rect.minX();
    // A rectangle already in view causes no delegate call and no log entry.
    if (offset != contentOffset_)
        setContentOffset(offset, animated);
}

void ScrollView::simulateDrag(Point offset, Point velocity)
{
    Point target = offset;
    // The delegate gets the target by reference and may replace it, for instance to settle on a
    // page, so it must be asked before the offset is stored. Without a delegate the drag ends at
    // the given offset.
    if (scrollDelegate_)
        scrollDelegate_->scrollViewWillEndDragging(*this, velocity, target);
    contentOffset_ = target;
    if (scrollDelegate_) {
        scrollDelegate_->scrollViewDidScroll(*this);
        scrollDelegate_->scrollViewDidEndDecelerating(*this);
    }
}

// --- Web view -----------------------------------------------------------------------------

WebView::~WebView()
{
    *alive_ = false;
}

std::string WebView::consoleValue() const
{
    return console::hideTokens(url_);
}

void WebView::load(const std::string& url)
{
    startLoad({url, {}, {}});
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    startLoad({baseURL, html, "text/html"});
}

void WebView::loadData(const std::string& data, const std::string& mimeType, const std::string& baseURL)
{
    startLoad({baseURL, data, mimeType});
}

void WebView::reload()
{
    // Repeats the latest request, HTML or data included, and records it as a new load. With no
    // earlier load it does nothing.
    if (!loads_.empty())
        startLoad(loads_.back());
}

void WebView::startLoad(Load load)
{
    // The address is copied before the load is moved into the list. For HTML and data it is the
    // base address.
    url_ = load.url;
    loads_.push_back(std::move(load));
    loading_ = true;
    std::weak_ptr<bool> alive = alive_;
    // The list only grows, so its size identifies this load. After two loads in a row, the first
    // block holds 1, finds 2 and leaves; only the second reports.
    auto count = loads_.size();
    dispatch::main().async([this, alive, count] {
        // The alive check must come first, because the others read members of a view that may be
        // gone. A stopLoading before the block runs clears loading_, and then the delegate hears
        // nothing.
        if (alive.expired() || loads_.size() != count || !loading_)
            return;
        if (delegate_)
            delegate_->webViewDidStartNavigation(*this);
        // The start callback may have released the web view, so this is checked again before
        // touching a member.
        if (alive.expired())
            return;
        loading_ = false;
        if (delegate_)
            delegate_->webViewDidFinishNavigation(*this);
    });
}

std::string PageControl::consoleValue() const
{
    // Pages count from 0 and are shown from 1: page 0 of 3 reads "página 1 de 3".
    return "página " + std::to_string(current_ + 1) + " de " + std::to_string(pages_);
}

}
