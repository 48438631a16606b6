#pragma once
// Shared by the shell's tests: a temporary device folder and a clean kit for every test.
#include <memory>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "support/TestSupport.h"

namespace apptest {

class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        foundation::setDeviceHome(device.path());
        reset();
    }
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

    static ui::AlertController* topAlert(const ui::Window& window)
    {
        return dynamic_cast<ui::AlertController*>(window.topViewController());
    }

    testsupport::TemporaryFolder device;
};

}
