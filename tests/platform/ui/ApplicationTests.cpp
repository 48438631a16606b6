/*
 * Drives the shared ui::Application through launch, background, foreground, an incoming address
 * and termination, then through opening outgoing addresses. The delegate and its root screen write
 * to one Log, so a single comparison fixes the order of events across both. Outgoing addresses are
 * checked by the bool given to the completion, by the recorded list and by the lines sent to the
 * report callback. The last test swaps PATH for a temporary folder, which lets it decide whether
 * xdg-open exists and how it ends.
 */
#include "platform/ui/UiTestSupport.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using uitest::Log;
using uitest::LoggingScreen;

class ApplicationTest : public uitest::KitTest {};

class LifecycleDelegate : public ui::ApplicationDelegate {
public:
    // Held by reference, so the Log must outlive the delegate that the shared application is
    // given.
    Log& log;
    explicit LifecycleDelegate(Log& l) : log(l) {}
    bool didFinishLaunching() override
    {
        log.push_back("launch");
        // The screen gets the same log, which is what lets root.viewDidAppear be ordered against
        // the delegate's own entries.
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
    // The first three answer true and are recorded; the rest answer false and leave no entry. The
    // last one shows that a leading hyphen is enough for an https address to be refused.
    for (const char* url : {"https://example.com/a", "mailto:x@y.es", "tel:+34600000000", "file:///etc/passwd",
             "javascript:alert(1)", "-https://x"})
        application.openURL(url, [&](bool opened) { answers.push_back(opened); });
    dispatch::runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(application.openedURLs(),
        (std::vector<std::string>{"https://example.com/a", "mailto:x@y.es", "tel:+34600000000"}));
}


// Programs are looked up only in the folder while the value lives.
class ProgramsOnlyIn {
public:
    // getenv returns null when PATH is unset, and a std::string cannot be built from null, hence
    // the fallback.
    explicit ProgramsOnlyIn(const std::filesystem::path& folder) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        // The final 1 replaces an existing value. setenv copies the text, so the folder argument
        // need not outlive this call.
        setenv("PATH", folder.c_str(), 1);
    }
    ~ProgramsOnlyIn() { setenv("PATH", saved_.c_str(), 1); }
    // A copy would write PATH back a second time when it is destroyed.
    ProgramsOnlyIn(const ProgramsOnlyIn&) = delete;
    ProgramsOnlyIn& operator=(const ProgramsOnlyIn&) = delete;

private:
    std::string saved_;
};

TEST_F(ApplicationTest, TheUserIsToldOfEachOpenedAddressAndWhenNothingCouldOpenIt)
{
    auto& application = ui::Application::shared();
    std::vector<std::string> told;
    application.setOpenURLReport([&](const std::string& line, const std::string&) { told.push_back(line); });
    application.openURL("https://example.com/a");
    EXPECT_EQ(told, (std::vector<std::string>{"Se abre la dirección https://example.com/a (en un guion solo se anota)"}));

    // Outside a script the address goes to xdg-open: first there is none, then it fails. Without
    // one, the user told to open it has it: the screen must not say it could not be opened.
    testsupport::TemporaryFolder programs;
    // Declared after the folder and so destroyed before it: PATH is restored while the folder
    // still exists.
    ProgramsOnlyIn path(programs.path());
    application.setRecordOpenedURLsOnly(false);
    told.clear();
    std::vector<bool> answers;
    application.openURL("https://example.com/b", [&](bool opened) { answers.push_back(opened); });
    dispatch::runUntilIdle();
    EXPECT_EQ(told, (std::vector<std::string>{
                        "No hay ningún programa para abrir direcciones (falta xdg-open); ábrela tú: https://example.com/b"}));
    // With nobody to tell, nothing was handed over.
    application.setOpenURLReport(nullptr);
    application.openURL("https://example.com/b", [&](bool opened) { answers.push_back(opened); });
    dispatch::runUntilIdle();
    // The program is missing both times. With a report set the completion gets true; with none it
    // gets false.
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    application.setOpenURLReport([&](const std::string& line, const std::string&) { told.push_back(line); });

    const auto opener = programs.path() / "xdg-open";
    // The temporary stream closes the file at the end of this statement, before it is made
    // executable and run. Exit status 4 stands for an opener that starts but fails.
    std::ofstream(opener) << "#!/bin/sh\nexit 4\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    told.clear();
    application.openURL("https://example.com/c");
    // The second line depends on the script having run and failed, so the loop turns until it
    // arrives; the assert stops the test before the lists are compared if it does not.
    ASSERT_TRUE(dispatch::runUntil([&] { return told.size() == 2; }));
    EXPECT_EQ(told, (std::vector<std::string>{"Se abre la dirección https://example.com/c",
                        "xdg-open no pudo abrir la dirección; ábrela tú: https://example.com/c"}));
}
}
