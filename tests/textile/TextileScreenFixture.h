#pragma once
// The textile screens' tests: the small catalogue of TextileFixture.h, the textile section open, a
// loopback server with its own client, the textile scenes registered with that client, and the
// menu shown as the home screen presents it.
#include <memory>
#include <string>
#include <vector>

#include "app/HomeScreenFixture.h"
#include "app/ConsoleUser.h"
#include "app/LoginServerFixture.h"
#include "orders/store/DraftCloudLinks.h"
#include "platform/services/ImageCache.h"
#include "textile/TextileConfigurationViewController.h"
#include "textile/data/TextileFixture.h"
#include "textile/TextileMenuViewController.h"
#include "textile/TextileProductsViewController.h"
#include "textile/TextileScenes.h"
#include "textile/TextileSendingViewController.h"
#include "ui/SharedNibs.h"

namespace textile_fixture {

class TextileScreenTest : public apptest::LoginServerTest, protected apptest::ConsoleUser {
protected:
    void SetUp() override
    {
        LoginServerTest::SetUp();
        services::ImageCache::shared().resetForTesting();
        registerSharedNibs();
        registerTextileScenes(manager);
        AppSingleton::shared().applicationInformation = servedCatalogue();
        LoginResult login;
        login.customerCodeRequired = false;
        AppSingleton::shared().loginResult = login;
        openSection(ApplicationType::textil);
        replaceDrafts();
        TextileIntermediateData::followNumbersOf(DraftCloudLinks::shared());
    }

    void TearDown() override
    {
        dispatch::runUntilIdle();
        menu.reset();
        window.reset();
        replaceDrafts();
        LoginServerTest::TearDown();
    }

    // The catalogue, its pictures served by the loopback server.
    ApplicationInformation servedCatalogue()
    {
        ApplicationInformation information = catalogue();
        const auto serve = [this](HashedResource& image) {
            const std::string path = "/cdn/" + image.cacheKey + ".png";
            image.downloadURL = *foundation::URL::parse(server.baseURL() + path);
            server.reply("GET", path, 200, apptest::tinyPNG(), "image/png");
        };
        for (Product& product : information.products)
            serve(*product.image);
        for (Textile::Item& item : information.textile->items)
            serve(item.image);
        return information;
    }

    static void openSection(ApplicationType type)
    {
        AppSingleton::shared().actualSection = SectionIdentifier::Textile{type};
        AppSingleton::shared().actualApplicationType = type;
    }

    static TextileIntermediateData& draft() { return *TextileIntermediateData::shared(); }

    // The menu, presented by a root screen as the home screen's segue does.
    TextileMenuViewController& openMenu()
    {
        root = std::make_shared<ui::ViewController>();
        window = show(root);
        menu = std::make_shared<TextileMenuViewController>();
        EXPECT_TRUE(root->present(menu, true));
        dispatch::runUntilIdle();
        return *menu;
    }

    // The section screen on display, of the expected kind.
    template <class Screen>
    Screen& section()
    {
        auto* screen = dynamic_cast<Screen*>(menu->activeViewController.get());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<TextileMenuViewController> menu;
    std::shared_ptr<ui::Window> window;
};

}
