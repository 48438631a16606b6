#include "platform/ui/UiTestSupport.h"

namespace {

using uitest::Log;
using uitest::LoggingScreen;

class ApplicationTest : public uitest::KitTest {};

class LifecycleDelegate : public ui::ApplicationDelegate {
public:
    Log& log;
    explicit LifecycleDelegate(Log& l) : log(l) {}
    bool didFinishLaunching() override
    {
        log.push_back("launch");
        window->setRootViewController(std::make_shared<LoggingScreen>("root", log));
        return true;
    }
    void willResignActive() override { log.push_back("resign"); }
    void didBecomeActive() override { log.push_back("active"); }
    void didEnterBackground() override { log.push_back("background"); }
    void willEnterForeground() override { log.push_back("foreground"); }
    void willTerminate() override { log.push_back("terminate"); }
    bool openURL(const std::string& url) override
    {
        log.push_back("open " + url);
        return true;
    }
    unsigned supportedInterfaceOrientations(ui::Window*) override { return ui::orientationMask::portrait; }
};

TEST_F(ApplicationTest, ApplicationEventsReachTheDelegateInOrder)
{
    Log log;
    auto& application = ui::Application::shared();
    application.launch(std::make_shared<LifecycleDelegate>(log));
    application.enterBackground();
    application.enterForeground();
    application.openIncomingURL("velko://login?login=a&token=b");
    application.terminate();
    EXPECT_EQ(uitest::only(log, {"launch", "active", "resign", "background", "foreground", "open", "terminate",
                                    "root.viewDidAppear"}),
        (Log{"launch", "root.viewDidAppear", "active", "resign", "background", "foreground", "active",
            "open velko://login?login=a&token=b", "terminate"}));
    EXPECT_EQ(application.supportedInterfaceOrientations(application.keyWindow()), ui::orientationMask::portrait);
}

TEST_F(ApplicationTest, OpenURLHandsOverOnlyWebMailAndPhoneAddresses)
{
    auto& application = ui::Application::shared();
    std::vector<bool> answers;
    for (const char* url : {"https://example.com/a", "mailto:x@y.es", "tel:+34600000000", "file:///etc/passwd",
             "javascript:alert(1)", "-https://x"})
        application.openURL(url, [&](bool opened) { answers.push_back(opened); });
    dispatch::runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(application.openedURLs(),
        (std::vector<std::string>{"https://example.com/a", "mailto:x@y.es", "tel:+34600000000"}));
}

}
