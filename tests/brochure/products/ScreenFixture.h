#pragma once
// The products module's screens as the editor shows them: made from the storyboard "Brochures",
// on a visible window, with the fixture catalogue, a fresh shared draft and a console to drive them.
#include <memory>
#include <string>

#include "app/AppTestSupport.h"
#include "app/ConsoleUser.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/EditorTestSupport.h"
#include "brochure/products/BrochureProductsScenes.h"
#include "brochure/products/ProductsFixture.h"

namespace products_fixture {

class ScreenTest : public apptest::ShellTest, protected apptest::ConsoleUser {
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
        if (screen)
            editor_test::openAsTheEditorDoes(*screen);
        window = show(screen);
        dispatch::runUntilIdle();
        return screen;
    }

    bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }

    std::shared_ptr<BrochureIntermediateData> draft() const { return BrochureIntermediateData::shared(); }

    std::shared_ptr<ui::Window> window;
};

}
