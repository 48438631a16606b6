#pragma once
// The products module's screens as the editor shows them: made from the storyboard "Brochures",
// on a visible window, with the fixture catalogue, a fresh shared draft and a console to drive them.
#include <memory>
#include <string>

#include "app/AppTestSupport.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/products/BrochureProductsScenes.h"
#include "brochure/products/ProductsFixture.h"
#include "platform/ui/Console.h"

namespace products_fixture {

class ScreenTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        apptest::ShellTest::SetUp();
        AppSingleton::shared().applicationInformation = catalogue();
        openMenu(BrochureType::beer);
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        registerBrochureProductsScenes();
    }

    void TearDown() override
    {
        window.reset();
        AppSingleton::shared().applicationInformation.reset();
        AppSingleton::shared().actualSection.reset();
        apptest::ShellTest::TearDown();
    }

    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& identifier)
    {
        auto screen = ui::Storyboard::named("Brochures").instantiate<Screen>(identifier);
        EXPECT_TRUE(screen) << identifier;
        window = show(screen);
        dispatch::runUntilIdle();
        return screen;
    }

    // Runs a console command that must succeed.
    std::string run(const std::string& line)
    {
        auto result = console.execute(line);
        EXPECT_TRUE(result.ok) << line << ": " << result.output;
        return result.output;
    }

    bool shows(const std::string& text) { return console.show().find(text) != std::string::npos; }

    std::shared_ptr<BrochureIntermediateData> draft() const { return BrochureIntermediateData::shared(); }

    ui::ConsoleDriver console;
    std::shared_ptr<ui::Window> window;
};

}
