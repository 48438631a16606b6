#pragma once
// The selling-sheet screens' tests: a small catalogue, the module's scenes, a temporary device
// folder with the order store's tree, a server client against a loopback server, and the screen
// under test pushed in a navigation on a visible window, driven as the console drives it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/RefusingAddress.h"
#include "app/LoginServerFixture.h"
#include "common/JSONCoders.h"
#include "models/ApplicationInformation.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Console.h"
#include "sellingsheet/OrderSheetFatherController.h"
#include "sellingsheet/SellingSheetModel.h"
#include "sellingsheet/SellingSheetScenes.h"

namespace sheettest {

inline Product::ProductFormat format(std::int64_t id, std::string icon, std::int64_t position, bool offered, bool isBottle,
    std::optional<std::int64_t> bottlesPerBox)
{
    Product::ProductFormat format;
    format.id = id;
    format.icon = std::move(icon);
    format.position = position;
    format.showOnSellingSheet = offered;
    format.isBottle = isBottle;
    format.bottlesPerBox = bottlesPerBox;
    return format;
}

inline Product product(std::int64_t id, std::string name, std::int64_t position, std::vector<Product::ProductFormat> formats)
{
    Product product;
    product.id = id;
    product.name = std::move(name);
    product.position = position;
    product.productList = std::move(formats);
    return product;
}

inline SellingSheet::Style style(std::int64_t id, std::int64_t position)
{
    SellingSheet::Style style;
    style.id = id;
    style.name = "Estilo " + std::to_string(id);
    style.position = position;
    style.image.cacheKey = "hoja-" + std::to_string(id);
    style.image.downloadURL = *foundation::URL::parse(testsupport::refusingURL() + "/cdn/hoja-" + std::to_string(id) + ".png");
    return style;
}

// The litre's identifier passes 32 bits, as the catalogue's may: cut to 32 bits it is the third's.
inline constexpr std::int64_t litreFormat = (std::int64_t{1} << 32) + 1031;

// Modules offer, in carousel order: 1001 Caña (no bottle), 1031 Tercio (24 bottles), 1033 Barril
// (bottle without a box size), litreFormat Litro (12 bottles). 1002 is not offered.
inline ApplicationInformation catalogue()
{
    ApplicationInformation information;
    information.products = {
        product(101, "Álamo Especial", 3,
            {format(1001, "Caña 20cl", 1, true, false, 24), format(1002, "Botella 33cl", 2, false, true, 24)}),
        product(103, "Álamo Tostada", 2,
            {format(1031, "Tercio 33cl", 1, true, true, 24), format(litreFormat, "Litro 1L", 3, true, true, 12),
                format(1033, "Barril 30L", 2, true, true, std::nullopt)}),
    };
    SellingSheet section;
    section.validations.titleLength = 20;
    section.validations.subtitleLenth = 30;
    section.styles = {style(401, 2), style(402, 1), style(403, 2)};
    information.sellingSheet = section;
    return information;
}

// A sheet that passes the check.
inline SellingSheetOrder validSheet(std::string name)
{
    SellingSheetOrder sheet = SellingSheetOrder::emptySheet();
    sheet.orderName = std::move(name);
    sheet.title = "Ofertas";
    sheet.emailToSend1 = "jefe@bar.test";
    sheet.styleIdentifier = 401;
    return sheet;
}

inline SellingSheetOrder::Item module(std::int64_t identifier, std::int64_t position, std::int64_t format, std::int64_t boxes,
    double price, std::optional<std::int64_t> secondFormat = std::nullopt, std::optional<std::int64_t> secondBoxes = std::nullopt)
{
    return SellingSheetOrder::Item{identifier, "M" + std::to_string(identifier), position, format, boxes, secondFormat, secondBoxes, price};
}

class SheetScreenTest : public apptest::LoginServerTest {
protected:
    using Folder = OrderDiskManager::DirectoryName;

    void SetUp() override
    {
        LoginServerTest::SetUp();
        store.emplace();
        services::ImageCache::shared().resetForTesting();
        AppSingleton::shared().applicationInformation = catalogue();
        registerSellingSheetScenes();
        resetHolder();
    }

    void TearDown() override
    {
        dispatch::runUntilIdle();
        editor.reset();
        window.reset();
        resetHolder();
        LoginServerTest::TearDown();
    }

    static void resetHolder()
    {
        StyleSingleton::shared().editingOrder.reset();
        StyleSingleton::shared().orderFilename.reset();
    }

    // The screen pushed over a plain screen, as the home screen pushes a module.
    template <class Screen>
    Screen& push(std::shared_ptr<Screen> screen)
    {
        auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window = show(navigation);
        navigation->pushViewController(screen, false);
        dispatch::runUntilIdle();
        return *screen;
    }

    void run(const std::string& command)
    {
        const ui::ConsoleDriver::Result result = console.execute(command);
        ASSERT_TRUE(result.ok) << command << ": " << result.output;
    }

    std::string shown() const { return console.show(); }

    std::vector<std::string> draftFiles() const
    {
        std::vector<std::string> names;
        for (const auto& file : store->listFiles<SellingSheetOrder>(Folder::draft).value_or(std::vector<StoredOrderFileInfo>{}))
            names.push_back(file.fileName);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The editor presented full screen over a plain screen, as the list opens it, on the sheet.
    OrderSheetFatherController& openEditor(SellingSheetOrder sheet, std::optional<std::string> filename = std::nullopt)
    {
        StyleSingleton::shared().editingOrder = std::move(sheet);
        StyleSingleton::shared().orderFilename = std::move(filename);
        auto root = std::make_shared<ui::ViewController>();
        window = show(root);
        editor = std::make_shared<OrderSheetFatherController>();
        editor->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        EXPECT_TRUE(root->present(editor, false));
        dispatch::runUntilIdle();
        return *editor;
    }

    // The editor's page of the given type.
    template <class Page>
    Page& page()
    {
        for (const auto& candidate : editor->orderedViewControllers())
            if (auto* found = dynamic_cast<Page*>(candidate.get()))
                return *found;
        throw std::logic_error("the editor has no such page");
    }

    bool editorIsOpen() const { return window && window->rootViewController()->presentedViewController() != nullptr; }

    const SellingSheetOrder& held() const { return StyleSingleton::shared().editingOrder.value(); }

    std::optional<OrderDiskManager> store;
    ui::ConsoleDriver console;
    std::shared_ptr<OrderSheetFatherController> editor;
    std::shared_ptr<ui::Window> window;
};

}
