#pragma once
// The plain controls and views: Control, Button, Switch, Label, ImageView, ProgressView,
// StackView, ScrollView, WebView, PageControl, ActivityIndicatorView.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <map>

namespace ui {

enum class ControlEvent : unsigned {
    touchDown = 1u << 0,
    touchUpInside = 1u << 6,
    valueChanged = 1u << 12,
    primaryActionTriggered = 1u << 13,
    editingDidBegin = 1u << 16,
    editingChanged = 1u << 17,
    editingDidEnd = 1u << 18,
    editingDidEndOnExit = 1u << 19,
};

// Control states as bits; `normal` is 0.
enum class ControlState : unsigned { normal = 0, highlighted = 1, disabled = 2, selected = 4 };
inline ControlState operator|(ControlState a, ControlState b)
{
    return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

struct Font {
    std::string name;   // empty: the system font
    double size = 17;
    bool bold = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class TextAlignment { natural, left, center, right, justified };

// The colour and font a view draws its text with.
class TextStyle {
public:
    const std::optional<Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<Color> color) { textColor_ = color; }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }

private:
    std::optional<Color> textColor_;
    Font font_;
};

class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    std::string kind() const override { return "Control"; }
    std::vector<std::string> consoleState() const override;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    ControlState state() const;

    // Target-action: every action registered for the event runs, in the order added.
    void addTarget(ControlEvent event, Action action);
    void removeAllTargets();
    bool hasTargets(ControlEvent event) const;
    void sendActions(ControlEvent event);

private:
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    std::vector<std::pair<ControlEvent, Action>> actions_;
};

// Why a finger cannot work the view, or nothing when it can: hidden, transparent or without
// interaction up to the root; covered by a view in front of it (named, with the texts it shows,
// which say why where the screen says it); or a disabled control.
std::optional<std::string> touchRefusal(const View& view);

class Label : public View, public TextStyle {
public:
    std::string kind() const override { return "Label"; }
    std::string consoleValue() const override { return text_; }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines) { numberOfLines_ = lines; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; }

private:
    std::string text_;
    TextAlignment alignment_ = TextAlignment::natural;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
};

class Button : public Control {
public:
    Button();
    std::string kind() const override { return "Button"; }
    // The title; without one, the accessibility label, with the picture among the state words; else
    // the picture.
    std::string consoleValue() const override;
    std::vector<std::string> consoleState() const override;

    // Titles, title colours and images per state; a state without its own value shows the
    // normal state's.
    void setTitle(std::optional<std::string> title, ControlState state = ControlState::normal);
    std::optional<std::string> title(ControlState state = ControlState::normal) const;
    std::string currentTitle() const;
    void setTitleColor(std::optional<Color> color, ControlState state = ControlState::normal);
    std::optional<Color> titleColor(ControlState state = ControlState::normal) const;
    std::optional<Color> currentTitleColor() const;
    void setImage(std::optional<Image> image, ControlState state = ControlState::normal);
    std::optional<Image> image(ControlState state = ControlState::normal) const;
    std::optional<Image> currentImage() const;
    void setBackgroundImage(std::optional<Image> image, ControlState state = ControlState::normal);
    std::optional<Image> backgroundImage(ControlState state = ControlState::normal) const;
    // The cache key of the remote image the image cache was asked to show in the normal state;
    // the console names it while the image has not arrived.
    const std::optional<std::string>& requestedImageKey() const { return requestedImageKey_; }
    void setRequestedImageKey(std::optional<std::string> key) { requestedImageKey_ = std::move(key); }
    // The label that shows the current title (font, alignment).
    Label& titleLabel() { return *titleLabel_; }

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<unsigned, T>& values, ControlState state);
    void refreshTitle();
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Image> images_;
    std::map<unsigned, Image> backgroundImages_;
    std::optional<std::string> requestedImageKey_;
    std::shared_ptr<Label> titleLabel_;
};

class Switch : public Control {
public:
    std::string kind() const override { return "Switch"; }
    std::string consoleValue() const override { return on_ ? "sí" : "no"; }
    bool isOn() const { return on_; }
    // Programmatic changes send no action; the user's toggle sends valueChanged.
    void setOn(bool on, bool animated = false);
    const std::optional<Color>& onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<Color> color) { onTint_ = color; }

private:
    bool on_ = false;
    std::optional<Color> onTint_;
};

class ImageView : public View {
public:
    ImageView() { setUserInteractionEnabled(false); }
    std::string kind() const override { return "ImageView"; }
    std::string consoleValue() const override;

    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }
    const std::optional<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::optional<Image> image) { highlightedImage_ = std::move(image); }
    // The cache key of the remote image the image cache was asked to show; the console names it
    // while the image has not arrived.
    const std::optional<std::string>& requestedImageKey() const { return requestedImageKey_; }
    void setRequestedImageKey(std::optional<std::string> key) { requestedImageKey_ = std::move(key); }

private:
    std::optional<Image> image_;
    std::optional<Image> highlightedImage_;
    std::optional<std::string> requestedImageKey_;
};

class ProgressView : public View {
public:
    std::string kind() const override { return "ProgressView"; }
    std::string consoleValue() const override;
    // The bar's colour, "color #RRGGBB", once one is set.
    std::vector<std::string> consoleState() const override;
    float progress() const { return progress_; }
    // Clamped to 0...1.
    void setProgress(float progress, bool animated = false);
    const std::optional<Color>& progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<Color> color) { progressTint_ = color; }

private:
    float progress_ = 0;
    std::optional<Color> progressTint_;
};

class ActivityIndicatorView : public View {
public:
    std::string kind() const override { return "ActivityIndicator"; }
    std::string consoleValue() const override { return animating_ ? "girando" : ""; }
    void startAnimating() { animating_ = true; if (hidesWhenStopped_) setHidden(false); }
    void stopAnimating() { animating_ = false; if (hidesWhenStopped_) setHidden(true); }
    bool isAnimating() const { return animating_; }
    void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }

private:
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

enum class LayoutAxis { horizontal, vertical };

// Arranged subviews are also subviews; a hidden arranged view takes no room. A subview removed
// from the stack view is no longer arranged.
class StackView : public View {
public:
    std::string kind() const override { return "StackView"; }

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    void addArrangedSubview(std::shared_ptr<View> view);
    void insertArrangedSubview(std::shared_ptr<View> view, std::size_t index);
    // Stops arranging the view; it stays a subview, as the platform does.
    void removeArrangedSubview(const View& view);
    // The arranged subviews that take room: the ones not hidden.
    std::vector<View*> visibleArrangedSubviews() const;
    LayoutAxis axis() const { return axis_; }
    void setAxis(LayoutAxis axis) { axis_ = axis; }
    double spacing() const { return spacing_; }
    void setSpacing(double spacing) { spacing_ = spacing; }
    // Frames of the visible arranged subviews along the axis, in order, each keeping its size;
    // an arranged stack takes its content's length along its own axis.
    void layoutSubviews() override;
    // What the visible arranged subviews take along the axis, with the spacing between them.
    double contentLength() const;

protected:
    // A view removed from its stack is no longer arranged, as on the platform.
    void willRemoveSubview(View& subview) override { removeArrangedSubview(subview); }

private:
    std::vector<std::shared_ptr<View>> arranged_;
    LayoutAxis axis_ = LayoutAxis::horizontal;
    double spacing_ = 0;
};

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
public:
    // A scroll view shows its content through its frame only, as on the device.
    ScrollView() { setClipsToBounds(true); }
    std::string kind() const override { return "ScrollView"; }
    Rect bounds() const override { return {contentOffset_, frame().size}; }

    const Point& contentOffset() const { return contentOffset_; }
    // Moves the content; the delegate hears didScroll (and, when animated, the end of the
    // scrolling animation).
    void setContentOffset(Point offset, bool animated = false);
    const Size& contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets insets);
    const EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets insets) { indicatorInsets_ = insets; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    // How quickly a flick comes to rest; a plain value here, as nothing moves by itself.
    static constexpr double normalDecelerationRate = 0.998;
    static constexpr double fastDecelerationRate = 0.99;
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }
    // Scrolls the least needed to show the rectangle (content coordinates), as the platform does.
    void scrollRectToVisible(const Rect& rect, bool animated);
    // The last rectangle asked for by scrollRectToVisible, for tests.
    const std::optional<Rect>& lastRectScrolledToVisible() const { return lastRectScrolled_; }
    // A drag by the user that ends at `offset`: willEndDragging may change the target.
    void simulateDrag(Point offset, Point velocity = {});

    ScrollViewDelegate* scrollDelegate() const { return scrollDelegate_; }
    void setScrollDelegate(ScrollViewDelegate* delegate) { scrollDelegate_ = delegate; }

private:
    Point contentOffset_;
    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    double decelerationRate_ = normalDecelerationRate;
    std::optional<Rect> lastRectScrolled_;
    ScrollViewDelegate* scrollDelegate_ = nullptr;
};

class WebView;

class WebViewNavigationDelegate {
public:
    virtual ~WebViewNavigationDelegate() = default;
    virtual void webViewDidStartNavigation(WebView&) {}
    virtual void webViewDidFinishNavigation(WebView&) {}
    virtual void webViewDidFailNavigation(WebView&, const std::string& /*error*/) {}
};

// Loads nothing: it records each request; the delegate hears start and finish on the main
// queue, as after a real load.
class WebView : public View {
public:
    ~WebView() override;
    std::string kind() const override { return "WebView"; }
    // The address loaded, its token values as dots, as a secure field shows its text.
    std::string consoleValue() const override;

    void load(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL = {});
    void loadData(const std::string& data, const std::string& mimeType, const std::string& baseURL = {});
    void stopLoading() { loading_ = false; }
    void reload();
    const std::string& url() const { return url_; }
    bool isLoading() const { return loading_; }
    struct Load {
        std::string url;
        std::string html;  // for loadHTMLString and loadData
        std::string mimeType;
    };
    const std::vector<Load>& loads() const { return loads_; }

    WebViewNavigationDelegate* navigationDelegate() const { return delegate_; }
    void setNavigationDelegate(WebViewNavigationDelegate* delegate) { delegate_ = delegate; }

private:
    void startLoad(Load load);
    std::string url_;
    bool loading_ = false;
    std::vector<Load> loads_;
    WebViewNavigationDelegate* delegate_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class PageControl : public Control {
public:
    std::string kind() const override { return "PageControl"; }
    std::string consoleValue() const override;
    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages) { pages_ = pages; }
    int currentPage() const { return current_; }
    void setCurrentPage(int page) { current_ = page; }

private:
    int pages_ = 0;
    int current_ = 0;
};

}
