/*
 * Runs the application's life cycle and works out which screen the user sees on top. Launch
 * creates a window, hands it to the delegate and makes the delegate's window key unless it is
 * already visible; later state changes are passed to the delegate as they happen. A window owns
 * its root screen and ties appearance transitions to root and visibility changes, while the
 * application holds its windows weakly, so the delegate or another owner must keep them alive.
 * Outgoing addresses are filtered by scheme, then recorded or given to a child process, and the
 * completion comes back on the main queue.
 */
#include "platform/ui/Application.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"

#include <cctype>
#include <iostream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; openURL passes it on so that the opener inherits
// the environment.
extern char** environ;

namespace ui {

extern int automaticAppearanceSuppressed;

// --- Window -------------------------------------------------------------------------------

Window::Window() : Window(Screen::mainBounds()) {}

Window::Window(const Rect& frame)
{
    setFrame(frame);
}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> screen)
{
    if (screen == root_)
        return;
    // This copy keeps the old screen alive until the transition is over, although root_ is
    // overwritten halfway through the swap.
    auto old = root_;
    // Loading comes before the swap, so the new screen's loading code runs while the old root is
    // still in place.
    if (screen)
        screen->loadViewIfNeeded();
    auto swap = [&] {
        if (old) {
            // What the old root presented goes with it.
            for (auto* presented = old->presentedViewController(); presented; presented = presented->presentedViewController())
                if (presented->isViewLoaded())
                    presented->view().removeFromSuperview();
            if (old->isViewLoaded() && old->view().superview() == this)
                old->view().removeFromSuperview();
        }
        root_ = screen;
        if (screen) {
            screen->view().setFrame(bounds());
            insertSubview(screen->viewPointer(), 0);
        }
    };
    if (visible_) {
        transitionAppearance(old.get(), screen.get(), false, swap);
    } else {
        // A window not on show swaps without an appearance transition. The counter, unlike a flag,
        // lets suppressions nest, and it has to come down again as soon as the swap is done.
        ++automaticAppearanceSuppressed;
        swap();
        --automaticAppearanceSuppressed;
    }
}

// The window must already be owned by a shared_ptr, since shared_from_this throws otherwise;
// calling this from a constructor cannot work.
void Window::makeKeyAndVisible()
{
    Application::shared().registerWindow(std::static_pointer_cast<Window>(shared_from_this()));
    Application::shared().keyWindow_ = std::static_pointer_cast<Window>(shared_from_this());
    setVisible(true);
}

bool Window::isKeyWindow() const
{
    return Application::shared().keyWindow() == this;
}

void Window::setHidden(bool hidden)
{
    View::setHidden(hidden);
    setVisible(!hidden);
}

// Repeating the current value runs no second transition. Without a root just the flag changes, and
// a root set later gets its transition from setRootViewController.
void Window::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (!root_)
        return;
    if (visible)
        transitionAppearance(nullptr, root_.get(), false, {});
    else
        transitionAppearance(root_.get(), nullptr, false, {});
}

// Descends one screen per round and answers null when there is no root. For a navigation
// controller that presents an alert, the alert wins over the navigation top, because the presented
// screen is checked before the containers.
ViewController* Window::topViewController() const
{
    ViewController* screen = root_.get();
    while (screen) {
        if (auto* presented = screen->presentedViewController(); presented && presented != screen
            && presented->presentingViewController() == screen) {
            // Followed at once because this very screen is the presenter; a presented screen that
            // names another presenter is left until the containers have been followed down.
            screen = presented;
            continue;
        }
        if (auto* navigation = dynamic_cast<NavigationController*>(screen); navigation && navigation->topViewController()) {
            screen = navigation->topViewController();
            continue;
        }
        if (auto* pager = dynamic_cast<PageViewController*>(screen); pager && pager->currentPage()) {
            screen = pager->currentPage();
            continue;
        }
        // A screen inside a container presents through the container.
        if (auto* presented = screen->presentedViewController(); presented && presented->presentingViewController() != screen) {
            screen = presented;
            continue;
        }
        break;
    }
    return screen;
}

// --- Application --------------------------------------------------------------------------

Application& Application::shared()
{
    static Application application;
    return application;
}

void Application::registerWindow(const std::shared_ptr<Window>& window)
{
    // Expired entries and an earlier entry for this window go first, so windows() lists it once,
    // with the latest registration last.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                       [&](auto& w) { return w.expired() || w.lock() == window; }),
        windows_.end());
    windows_.push_back(window);
}

// Without a delegate nothing is launched and the state stays as it was. A false answer from
// didFinishLaunching does not stop the launch: the window is still shown, the state becomes active
// and the answer is merely passed back.
bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const std::string& mainStoryboard)
{
    delegate_ = std::move(delegate);
    if (!delegate_)
        return false;
    state_ = State::inactive;
    auto window = std::make_shared<Window>();
    registerWindow(window);
    delegate_->window = window;
    if (!mainStoryboard.empty())
        if (auto initial = Storyboard(mainStoryboard).instantiateInitialViewController())
            window->setRootViewController(initial);
    bool launched = delegate_->didFinishLaunching();
    // Read again from the delegate, which may have replaced or cleared the window. One it has
    // already made visible is left alone, so it becomes key only if the delegate did that too.
    if (delegate_->window && !delegate_->window->isVisible())
        delegate_->window->makeKeyAndVisible();
    state_ = State::active;
    delegate_->didBecomeActive();
    return launched;
}

// The state changes before each callback, so a delegate that reads it sees inactive in
// willResignActive and background in didEnterBackground. A second call while in the background
// does nothing.
void Application::enterBackground()
{
    if (!delegate_ || state_ == State::background || state_ == State::notRunning)
        return;
    state_ = State::inactive;
    delegate_->willResignActive();
    state_ = State::background;
    delegate_->didEnterBackground();
    foundation::NotificationCenter::defaultCenter().post(applicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    if (!delegate_ || state_ != State::background)
        return;
    state_ = State::inactive;
    delegate_->willEnterForeground();
    state_ = State::active;
    delegate_->didBecomeActive();
}

// During willTerminate the state is still the previous one; notRunning afterwards makes a repeated
// call do nothing.
void Application::terminate()
{
    if (!delegate_ || state_ == State::notRunning)
        return;
    delegate_->willTerminate();
    state_ = State::notRunning;
}

bool Application::openIncomingURL(const std::string& url)
{
    return delegate_ && delegate_->openURL(url);
}

// The temporary strong reference ends here, so the pointer is valid just as long as someone else
// owns the window.
Window* Application::keyWindow() const
{
    return keyWindow_.lock().get();
}

std::vector<Window*> Application::windows() const
{
    std::vector<Window*> alive;
    for (auto& window : windows_)
        if (auto locked = window.lock())
            alive.push_back(locked.get());
    return alive;
}

ViewController* Application::topViewController() const
{
    auto* window = keyWindow();
    return window ? window->topViewController() : nullptr;
}

namespace {
std::string schemeOf(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}
}

bool Application::canOpenURL(const std::string& url) const
{
    auto scheme = schemeOf(url);
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would read as -61 and pass for a
    // control character.
    bool control = std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    return !control && (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel");
}

void Application::openURL(const std::string& url, const std::function<void(bool)>& completion)
{
    auto report = [this, &url](const std::string& line) {
        if (openURLReport_)
            openURLReport_(line, url);
    };
    bool opened = false;
    if (!canOpenURL(url)) {
        std::clog << "ui: no se abre la dirección (esquema no admitido)" << std::endl;
    } else if (recordOnly_) {
        openedURLs_.push_back(url);
        report("Se abre la dirección " + url + " (en un guion solo se anota)");
        opened = true;
    } else {
        openedURLs_.push_back(url);
        // Handed to the desktop without a shell: the address is one argument. The opener and
        // what it starts neither read the console nor write into it.
        std::string program = "xdg-open";
        // Spawning wants writable char pointers, so local strings hold the text; they must outlive
        // the posix_spawnp call.
        std::string argument = url;
        char* argv[] = {program.data(), argument.data(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "xdg-open", &files, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&files);
        // posix_spawnp returns an error number instead of setting errno. Zero means the opener was
        // started, not that it could open the address; a later failure reaches the report but no
        // longer changes the completion.
        opened = spawned == 0;
        if (opened) {
            report("Se abre la dirección " + url);
            // The wait reaps the child and can block for as long as the opener runs, so it is kept
            // off the main queue. The block copies url because the caller's string may be gone by
            // then.
            dispatch::global(dispatch::QualityOfService::utility).async([this, pid, url] {
                int status = 0;
                waitpid(pid, &status, 0);
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    return;
                dispatch::main().async([this, url] {
                    if (openURLReport_)
                        openURLReport_("xdg-open no pudo abrir la dirección; ábrela tú: " + url, url);
                });
            });
        } else if (openURLReport_) {
            // The user opens it by hand, as the line says: the application has handed it over.
            report("No hay ningún programa para abrir direcciones (falta xdg-open); ábrela tú: " + url);
            opened = true;
        }
    }
    // Refusals take this route too, so the caller hears the result after openURL has returned, in
    // every case.
    if (completion)
        dispatch::main().async([completion, opened] { completion(opened); });
}

unsigned Application::supportedInterfaceOrientations(Window* window) const
{
    return delegate_ ? delegate_->supportedInterfaceOrientations(window) : orientationMask::all;
}

void Application::attemptRotationToDeviceOrientation()
{
    ++rotationRequests_;
}

StatusBarStyle Application::statusBarStyle() const
{
    auto* top = topViewController();
    return top ? top->preferredStatusBarStyle() : StatusBarStyle::defaultStyle;
}

InterfaceOrientation Application::statusBarOrientation() const
{
    auto orientation = Device::current().orientation();
    unsigned mask = supportedInterfaceOrientations(keyWindow());
    // The enum value is the bit's place in the mask: an orientation with value 3 tests bit 8. One
    // the mask lacks, or unknown, falls back to portrait.
    unsigned bit = 1u << static_cast<unsigned>(orientation);
    if (orientation != InterfaceOrientation::unknown && (mask & bit))
        return orientation;
    return InterfaceOrientation::portrait;
}

void Application::resetForTesting()
{
    // Editing ends first, while the delegate and its window still exist for the responder's
    // callbacks. The record-only setting survives the reset.
    if (auto* responder = currentFirstResponder())
        responder->endEditing(true);
    delegate_.reset();
    windows_.clear();
    keyWindow_.reset();
    state_ = State::notRunning;
    openedURLs_.clear();
    openURLReport_ = nullptr;
    rotationRequests_ = 0;
}

// --- Device -------------------------------------------------------------------------------

Device& Device::current()
{
    static Device device;
    return device;
}

void Device::setOrientation(InterfaceOrientation orientation)
{
    if (orientation == orientation_)
        return;
    // Stored before posting, so observers that ask the device get the new orientation.
    orientation_ = orientation;
    foundation::NotificationCenter::defaultCenter().post(deviceOrientationDidChangeNotification);
}

}
