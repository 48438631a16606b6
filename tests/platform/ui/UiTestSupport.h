/*
 * Clears the kit's process-wide state around each test and gives tests a visible window and
 * screens that write their callbacks as strings. A test shows a root screen, drives it, and
 * compares the log with the expected order. The log belongs to the test and the screens only refer
 * to it, so callbacks of several screens interleave in one vector in the order they ran.
 */
#pragma once
// Shared by the kit's tests: a clean application per test and screens that log their lifecycle.
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

namespace uitest {

using Log = std::vector<std::string>;

class KitTest : public testing::Test {
protected:
    // Resetting on both sides keeps out state left by code that ran without this fixture, and
    // leaves none behind for it.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        ui::Application::shared().resetForTesting();
        ui::Application::shared().setRecordOpenedURLsOnly(true);
        ui::Storyboard::removeAllScenes();
        ui::AlertController::clearHistory();
        ui::AnimationLog::clear();
        dispatch::resetForTesting();
    }

    // A visible key window with the screen as root.
    std::shared_ptr<ui::Window> show(std::shared_ptr<ui::ViewController> root)
    {
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        return window;
    }
};

// Logs "name.callback" for every lifecycle callback.
class LoggingScreen : public ui::ViewController {
public:
    LoggingScreen(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + ".viewDidLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".viewWillAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".viewDidAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ".viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".viewDidDisappear"); }
    void viewWillLayoutSubviews() override { log_.push_back(name_ + ".viewWillLayoutSubviews"); }
    void viewDidLayoutSubviews() override { log_.push_back(name_ + ".viewDidLayoutSubviews"); }
    void willMoveToParent(ui::ViewController* parent) override
    {
        // Only the presence of a parent is logged, not which one, so "container" stands for any
        // non-null parent.
        log_.push_back(name_ + ".willMoveToParent(" + (parent ? "container" : "none") + ")");
    }
    void didMoveToParent(ui::ViewController* parent) override
    {
        log_.push_back(name_ + ".didMoveToParent(" + (parent ? "container" : "none") + ")");
    }
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any&) override
    {
        log_.push_back(name_ + ".prepareForSegue(" + segue.identifier() + ")");
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    // Held by reference, so the log must outlive the screen; tests declare it before the screens.
    Log& log_;
};

// The entries of the log that mention any of the words, in order.
inline Log only(const Log& log, std::initializer_list<std::string> words)
{
    // Matching is case-sensitive: "Appear" keeps "A.viewDidAppear" but not "A.viewDidDisappear",
    // so tests that want both pass both words.
    Log kept;
    for (auto& entry : log)
        for (auto& word : words)
            if (entry.find(word) != std::string::npos) {
                kept.push_back(entry);
                // An entry that matches several words is still kept once.
                break;
            }
    return kept;
}

}
