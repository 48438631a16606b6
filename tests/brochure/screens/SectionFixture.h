#pragma once
// The drink-menu editor's sections as the container shows them: a small catalogue, a fresh
// draft, an open menu kind, a temporary device folder, and a host screen that embeds one
// section by child containment (and exchanges it) inside a visible window.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/EditorTestSupport.h"
#include "brochure/screens/BrochureStyleScenes.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/Console.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/NamedImageView.h"

namespace section_fixture {

inline HashedResource picture(const std::string& key)
{
    HashedResource resource;
    resource.cacheKey = key;
    return resource;
}

inline Product brand(std::int64_t id, std::string name, std::int64_t position, bool withLogo)
{
    Product product;
    product.id = id;
    product.name = std::move(name);
    product.position = position;
    product.withLogo = withLogo;
    if (withLogo)
        product.image = picture("marca-" + std::to_string(id));
    return product;
}

inline Brochures::Type menuKind(BrochureType id, ApplicationFather father, std::string name)
{
    Brochures::Type type;
    type.id = id;
    type.applicationFather = father;
    type.name = std::move(name);
    type.parameters = Brochures::Type::Parameters{};
    return type;
}

// Brands 101 (position 3), 102 (position 1, no logo) and 103 (position 2); a beer menu, a
// chalkboard, a table linen and a wine menu; no styles or sheets (each test adds its own).
inline ApplicationInformation catalogue()
{
    ApplicationInformation information;
    information.products = {brand(101, "Álamo", 3, true), brand(102, "Roble", 1, false), brand(103, "Pino", 2, true)};
    Brochures brochures;
    brochures.types = {menuKind(BrochureType::beer, ApplicationFather::orderBeer, "Carta de cervezas"),
        menuKind(BrochureType::chalkboard, ApplicationFather::orderBeer, "Pizarra"),
        menuKind(BrochureType::mantel, ApplicationFather::orderBeer, "Mantel"),
        menuKind(BrochureType::wineA4, ApplicationFather::orderWine, "Carta de vinos")};
    information.brochures = brochures;
    return information;
}

class SectionTest : public uitest::KitTest {
protected:
    using Host = editor_test::SectionHost;

    void SetUp() override
    {
        KitTest::SetUp();
        foundation::setDeviceHome(device.path());
        services::ImageCache::shared().resetForTesting();
        auto& app = AppSingleton::shared();
        app.applicationInformation = catalogue();
        app.actualSection = SectionIdentifier(SectionIdentifier::Brochure{BrochureType::beer});
        app.isSectionDigital = false;
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        registerBrochureStyleScenes();
        NamedImageView::registerNib();
        host = std::make_shared<Host>();
        window = show(host);
    }

    void TearDown() override
    {
        ui::Device::current().setOrientation(ui::InterfaceOrientation::portrait);
        host->embed(nullptr);
        window.reset();
        host.reset();
        auto& app = AppSingleton::shared();
        app.applicationInformation.reset();
        app.actualSection.reset();
        app.isSectionDigital = false;
        dispatch::runUntilIdle();
        services::ImageCache::shared().resetForTesting();
        KitTest::TearDown();
    }

    Brochures& brochures() { return *AppSingleton::shared().applicationInformation->brochures; }
    Brochures::Type::Parameters& parametersOf(BrochureType kind)
    {
        for (auto& type : brochures().types)
            if (type.id == kind)
                return *type.parameters;
        throw std::logic_error("no such menu kind");
    }
    std::shared_ptr<BrochureIntermediateData> draft() const { return BrochureIntermediateData::shared(); }

    // Instantiates the section from the storyboard, as the container does, and embeds it.
    template <class Section>
    Section& embed(const std::string& identifier)
    {
        auto section = ui::Storyboard::named("Brochures").instantiate<Section>(identifier);
        EXPECT_TRUE(section) << identifier;
        if (section)
            editor_test::openAsTheEditorDoes(*section);
        host->embed(section);
        dispatch::runUntilIdle();
        return *section;
    }

    // Runs a console command and expects it to work.
    void run(const std::string& command)
    {
        auto result = console.execute(command);
        EXPECT_TRUE(result.ok) << command << ": " << result.output;
    }
    bool shows(const std::string& text) const { return console.show().find(text) != std::string::npos; }

    testsupport::TemporaryFolder device;
    std::shared_ptr<Host> host;
    std::shared_ptr<ui::Window> window;
    ui::ConsoleDriver console;
};

}
