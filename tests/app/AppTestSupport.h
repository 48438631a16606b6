#pragma once
// Shared by the shell's tests: a temporary device folder and a clean kit for every test.
#include <memory>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestSupport.h"

namespace apptest {

class ShellTest : public uitest::KitTest {
protected:
    void SetUp() override
    {
        foundation::setDeviceHome(device.path());
        KitTest::SetUp();
    }

    static ui::AlertController* topAlert(const ui::Window& window)
    {
        return dynamic_cast<ui::AlertController*>(window.topViewController());
    }

    testsupport::TemporaryFolder device;
};

// A shell test with a navigation whose root is a plain screen, for the screen under test to be
// pushed onto.
class NavigationShellTest : public ShellTest {
protected:
    std::shared_ptr<ui::NavigationController> navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
};

}
