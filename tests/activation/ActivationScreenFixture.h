#pragma once
// The activation screens' tests: a small activation catalogue, a loopback server that answers the
// quota, the request and the address search, the module's scenes registered with a client of that
// server, and the brand screen pushed as the home screen pushes it, driven as the console drives it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/RefusingAddress.h"
#include "activation/ActivationElementsSelectionViewController.h"
#include "activation/ActivationScenes.h"
#include "activation/ActivationsBrandSelectionViewController.h"
#include "activation/ActivationsSelectionViewController.h"
#include "activation/ActivationsSendViewController.h"
#include "app/ConsoleUser.h"
#include "app/LoginServerFixture.h"
#include "platform/json/JsonCoding.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/PickerView.h"

namespace activationtest {

using Definition = ActivationsInformation::Definition;
using Item = ActivationInformation::Item;

inline Item item(std::int64_t id, std::string name, bool required, bool withPicture = true)
{
    Item element;
    element.id = id;
    element.name = std::move(name);
    element.required = required;
    if (withPicture) {
        ActivationInformation::ImageInfo picture;
        picture.image.cacheKey = "item-" + std::to_string(id);
        picture.image.downloadURL = *foundation::URL::parse(testsupport::refusingURL() + "/cdn/item-" + std::to_string(id) + ".png");
        element.imagesList.push_back(picture);
    }
    return element;
}

inline ActivationAttribute attribute(std::int64_t id, std::int64_t typeId, std::string name, bool required,
    std::optional<std::string> regex = std::nullopt)
{
    return ActivationAttribute{id, typeId, id, std::move(name), "", required, std::move(regex)};
}

inline HashedResource picture(const std::string& key)
{
    HashedResource resource;
    resource.cacheKey = key;
    resource.downloadURL = *foundation::URL::parse(testsupport::refusingURL() + "/cdn/" + key + ".png");
    return resource;
}

inline ActivationInformation activation(std::int64_t id, std::int64_t quota, std::int64_t made)
{
    ActivationInformation information;
    information.id = id;
    information.name = "Activación " + std::to_string(id);
    information.description = "Descripción " + std::to_string(id);
    information.imageOn = picture("on-" + std::to_string(id));
    information.imageOff = picture("off-" + std::to_string(id));
    information.imageX = 100;
    information.imageY = 50;
    information.imageWidth = 90;
    information.imageHeight = 60;
    information.imageRotate = 0;
    information.quotaX = 80;
    information.quotaY = 10;
    information.quotaW = 30;
    information.quotaH = 30;
    information.quotaSize = 11;
    information.quota = quota;
    information.numberMade = made;
    return information;
}

// The concert: three elements (the waiter required), three fields, three days of notice, relations.
inline ActivationInformation concert()
{
    ActivationInformation concert = activation(511, 2, 0);
    concert.color = "#ABCDEF";
    concert.imageBackground = picture("fondo-511");
    concert.detailsPDF = foundation::URL::parse(testsupport::refusingURL() + "/docs/concierto.pdf");
    concert.antelationDays = 3;
    concert.canBeRelatedWithAnotherActivations = true;
    concert.itemsList = {item(531, "Altavoz", false), item(532, "Camarero", true), item(533, "Barril", false, false)};
    concert.attributesList = {attribute(521, 4, "Asistentes", true, "^[0-9]{2,3}$"), attribute(522, 3, "Litros", false),
        attribute(523, 1, "Notas", false)};
    return concert;
}

// Each brand in its own place, as the catalogue lays them out side by side.
inline Definition definition(std::int64_t id, std::vector<ActivationInformation> activations, int x)
{
    Definition brand;
    brand.id = id;
    brand.name = "Marca " + std::to_string(id);
    brand.imageLogo = picture("logo-" + std::to_string(id));
    brand.imageX = x;
    brand.imageY = 120;
    brand.imageWidth = 200;
    brand.imageHeight = 80;
    brand.imageRotate = 90;
    brand.activationsList = std::move(activations);
    return brand;
}

// Identifiers beyond 32 bits, as the catalogue's are: cut to 32 bits they would be 501 and 511.
inline constexpr std::int64_t terraceDefinition = (std::int64_t{1} << 32) + 501;
inline constexpr std::int64_t tastingActivation = (std::int64_t{1} << 32) + 511;

// 501: the concert and a spent tasting; terraceDefinition: one terrace party; 503: nothing.
inline ApplicationInformation catalogue()
{
    ActivationInformation tasting = activation(tastingActivation, 2, 2);
    tasting.imageX = 250;
    ActivationsInformation section;
    section.definitionsList = {definition(501, {concert(), tasting}, 40), definition(terraceDefinition, {activation(513, 3, 1)}, 280),
        definition(503, {}, 520)};
    ApplicationInformation information;
    information.activations = section;
    return information;
}

class ActivationScreenTest : public apptest::LoginServerTest, protected apptest::ConsoleUser {
protected:
    void SetUp() override
    {
        LoginServerTest::SetUp();
        services::ImageCache::shared().resetForTesting();
        registerActivationScenes(manager);
        AppSingleton::shared().applicationInformation = catalogue();
        server.reply("GET", "/activationUserQuota", 200, R"({"activations":[{"id":511,"quota":2,"number_made":0}]})");
    }

    void TearDown() override
    {
        dispatch::runUntilIdle();
        window.reset();
        LoginServerTest::TearDown();
    }

    // The brand screen pushed over a plain screen, as the home screen pushes it.
    ActivationsBrandSelectionViewController& openBrands()
    {
        auto brands = ui::Storyboard("Main").instantiate<ActivationsBrandSelectionViewController>(
            ActivationsBrandSelectionViewController::storyboardIdentifier);
        navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window = show(navigation);
        navigation->pushViewController(brands, false);
        dispatch::runUntilIdle();
        return *brands;
    }

    // The elements of an activation, presented over a plain screen as the choice presents them.
    ActivationElementsSelectionViewController& openElements(ActivationInformation chosen)
    {
        auto root = std::make_shared<ui::ViewController>();
        window = show(root);
        auto elements = ui::Storyboard("Main").instantiate<ActivationElementsSelectionViewController>(
            ActivationElementsSelectionViewController::storyboardIdentifier);
        elements->selectedActivation = std::move(chosen);
        elements->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        EXPECT_TRUE(root->present(elements, false));
        dispatch::runUntilIdle();
        alerts();
        return *elements;
    }

    // The request form of the concert, reached from its elements, with the clock on `today`.
    ActivationsSendViewController& openForm(ActivationInformation chosen = concert())
    {
        ActivationElementsSelectionViewController& elements = openElements(std::move(chosen));
        if (elements.presentedViewController())
            run("alert Aceptar");   // no quota left
        run("tap nextButton");
        dispatch::runUntilIdle();
        auto* form = dynamic_cast<ActivationsSendViewController*>(topScreen());
        EXPECT_NE(form, nullptr);
        form->currentDate = [this] { return today; };
        return *form;
    }

    // The screen on top, under any alert.
    ui::ViewController* topScreen() const
    {
        ui::ViewController* screen = window->rootViewController();
        while (screen->presentedViewController() && !dynamic_cast<ui::AlertController*>(screen->presentedViewController()))
            screen = screen->presentedViewController();
        if (auto* stack = dynamic_cast<ui::NavigationController*>(screen))
            return stack->topViewController();
        return screen;
    }

    // The JSON bodies of the activation requests the server received.
    std::vector<std::string> sentRequests() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : server.requestsTo("/activationOrderURL"))
            bodies.push_back(request.body);
        return bodies;
    }

    // The member at the path of a JSON body, written compactly; "<absent>" when there is none.
    static std::string member(const std::string& body, std::initializer_list<const char*> path)
    {
        auto document = json::parseObject(body);
        if (!document)
            return "<not an object>";
        std::optional<json::Value> value = document->root();
        for (const char* key : path) {
            value = value->member(key);
            if (!value)
                return "<absent>";
        }
        return json::write(*value, json::Output::compact);
    }

    // Noon on a fixed day, so that the date rules do not depend on the day the tests run.
    std::chrono::system_clock::time_point today =
        ui::calendar::settingTime(ui::calendar::startOfDay(ui::calendar::Day{2031, 3, 10}), 12, 0);
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

}
