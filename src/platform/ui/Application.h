#pragma once
// Window, Application and its delegate: the root screen, key windows, openURL, orientation and
// the lifecycle events (launch, background, foreground, terminate, open URL).
#include "platform/ui/ViewController.h"

namespace ui {

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;
    std::string kind() const override { return "Window"; }

    ViewController* rootViewController() const { return root_.get(); }
    const std::shared_ptr<ViewController>& rootViewControllerPointer() const { return root_; }
    // Replaces the root without animation; lifecycle callbacks in the documented order when
    // the window is visible.
    void setRootViewController(std::shared_ptr<ViewController> screen);
    // Makes this the key window of the application and shows it.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }
    void setHidden(bool hidden) override;
    // The screen the user sees on top: following presented screens and navigation tops.
    ViewController* topViewController() const;

private:
    void setVisible(bool visible);
    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // The window the application creates at launch; the delegate may replace it.
    std::shared_ptr<Window> window;

    virtual bool didFinishLaunching() { return true; }
    virtual void willResignActive() {}
    virtual void didBecomeActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
    virtual bool openURL(const std::string& /*url*/) { return false; }
    virtual unsigned supportedInterfaceOrientations(Window*) { return orientationMask::all; }
};

class Application {
public:
    static Application& shared();

    ApplicationDelegate* delegate() const { return delegate_.get(); }
    // Launch: makes the window (with the initial screen of `mainStoryboard`, when it has one),
    // hands it to the delegate, calls didFinishLaunching, shows the window, then didBecomeActive.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, const std::string& mainStoryboard = {});
    void enterBackground();
    void enterForeground();
    void terminate();
    // An address opened through the application's URL scheme.
    bool openIncomingURL(const std::string& url);

    enum class State { notRunning, active, inactive, background };
    State state() const { return state_; }

    Window* keyWindow() const;
    std::vector<Window*> windows() const;
    // The top screen of the key window.
    ViewController* topViewController() const;

    // Hands http, https, mailto and tel addresses to the desktop (xdg-open, without a shell);
    // refuses others. The completion (on the main queue) says whether it was handed over: to the
    // opener, or, without one, to the user told to open it by hand.
    bool canOpenURL(const std::string& url) const;
    void openURL(const std::string& url, const std::function<void(bool)>& completion = {});
    // Tests and scripts: record opened addresses instead of handing them to the desktop.
    void setRecordOpenedURLsOnly(bool recordOnly) { recordOnly_ = recordOnly; }
    // Where the user is told, on the main queue, which address is opened and when no program
    // could open it (the console prints it); nobody is told when unset. The line holds the
    // address, which comes apart too (the console hides its tokens).
    using OpenURLReport = std::function<void(const std::string& line, const std::string& address)>;
    void setOpenURLReport(OpenURLReport report) { openURLReport_ = std::move(report); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    unsigned supportedInterfaceOrientations(Window* window) const;
    void attemptRotationToDeviceOrientation();
    int rotationRequests() const { return rotationRequests_; }
    StatusBarStyle statusBarStyle() const;
    InterfaceOrientation statusBarOrientation() const;

    // Drops windows, delegate, recorded addresses, the address report and the first responder
    // (tests).
    void resetForTesting();

private:
    friend class Window;
    void registerWindow(const std::shared_ptr<Window>& window);
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    State state_ = State::notRunning;
    bool recordOnly_ = false;
    OpenURLReport openURLReport_;
    std::vector<std::string> openedURLs_;
    int rotationRequests_ = 0;
};

inline constexpr const char* deviceOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";
// Posted on the default centre once the delegate has heard didEnterBackground.
inline constexpr const char* applicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";

class Device {
public:
    static Device& current();
    InterfaceOrientation orientation() const { return orientation_; }
    // Posts DeviceOrientationDidChangeNotification when the orientation changes.
    void setOrientation(InterfaceOrientation orientation);
    bool isPad() const { return true; }

private:
    InterfaceOrientation orientation_ = InterfaceOrientation::portrait;
};

}
