/*
 * Brings the application to a known state and offers the steps that lead to each poster screen.
 * SetUp builds on the login fixture, then fills AppSingleton with the catalogue and the open
 * section; openChooser builds the navigation, and openForm goes on from there to a poster's form.
 * Building the catalogue also registers the reply for each picture, through served. chooser and
 * window hold the screens until TearDown, while veilPosts gathers the veil notifications.
 */
#pragma once
// The poster screens' tests: a small poster catalogue whose pictures a loopback server serves, the
// module's scenes registered with a client of that server, a poster section open, and the chooser
// pushed as the home screen pushes it, driven as the console drives it.
//
// Brands: 101 "Álamo" (position 2, with a logo), 102 "Ribera" (position 1, no logo), 103 "Sin
// carteles" (no poster). Classifications: 2 "Verano", 3 "Navidad", 4 "Sin carteles".
// Posters in grid order: 303 (Álamo, Navidad), 301 (Álamo, Verano, the full form), 302 (Ribera,
// no classification, no display period, no attributes).
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "app/HomeScreenFixture.h"
#include "app/ConsoleUser.h"
#include "app/LoginServerFixture.h"
#include "common/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ImageCache.h"
#include "promotion/PromotionScenes.h"
#include "promotion/PromotionStyleSelectorViewController.h"
#include "promotion/PromotionViewController.h"

namespace postertest {

// Unscoped and 64 bits wide, so the names go straight into id fields without a cast.
enum : std::int64_t {
    alamo = 101,
    ribera = 102,
    noPosters = 103,
    summer = 2,
    christmas = 3,
    unusedClassification = 4,
    fullPoster = 301,
    plainPoster = 302,
    christmasPoster = 303,
    english = 81,
    spanish = 82,
    textAttribute = 71,
    priceAttribute = 72,
    listAttribute = 73,
    logoAttribute = 74,
    imageAttribute = 75,
};

// Row numbers of the full poster's attribute table (its logo attribute has no row).
enum : int { textRow = 0, priceRow = 1, listRow = 2, imageRow = 3 };

// PosterScreenTest itself registers no reply for these two paths; served answers for pictures
// only.
inline constexpr const char* customersPath = "/getCustomerDataFromPoldCodeURL";
inline constexpr const char* uploadPath = "/promotionOrderSendURL";

inline Attribute attribute(std::int64_t id, std::string name, std::int64_t typeId, std::int64_t maxLength,
    std::vector<Attribute::SortableElement> values = {})
{
    Attribute made;
    made.id = id;
    made.name = std::move(name);
    made.typeId = typeId;
    made.maxLength = maxLength;
    made.values = std::move(values);
    return made;
}

class PosterScreenTest : public apptest::LoginServerTest, protected apptest::ConsoleUser {
protected:
    void SetUp() override
    {
        // Has to come first: catalogue() below asks the server for its base URL and registers
        // replies on it.
        LoginServerTest::SetUp();
        // The cache is shared and these tests reuse the same keys, so a picture left by an earlier
        // test could take the place of a download.
        services::ImageCache::shared().resetForTesting();
        registerPromotionScenes(manager);
        AppSingleton::shared().applicationInformation = catalogue();
        LoginResult login;
        login.customerCodeRequired = false;
        AppSingleton::shared().loginResult = login;
        AppSingleton::shared().actualSection = SectionIdentifier::Promotion{PromotionType::carteleria};
        AppSingleton::shared().actualApplicationType = ApplicationType::promotion;
        // The block captures this, so TearDown has to remove the observer before the fixture is
        // destroyed.
        foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::VisibilityVeilView,
            [this](const foundation::Notification& notification) {
                const auto found = notification.userInfo.find("show");
                // The pointer form of any_cast gives null for another type instead of throwing, so
                // a missing "show", or one that is no bool, is recorded as false.
                const bool* show = found == notification.userInfo.end() ? nullptr : std::any_cast<bool>(&found->second);
                veilPosts.push_back(show && *show);
            });
    }

    void TearDown() override
    {
        // Lets queued work run while the screens, the observer and the server still exist; only
        // then are they taken down, the base fixture last.
        dispatch::runUntilIdle();
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        chooser.reset();
        window.reset();
        LoginServerTest::TearDown();
    }

    // A picture the loopback server sends.
    HashedResource served(const std::string& key)
    {
        // The key names both the cache entry and the file: cartel-301-en is served at
        // /cdn/cartel-301-en.png.
        const std::string path = "/cdn/" + key + ".png";
        server.reply("GET", path, 200, apptest::tinyPNG(), "image/png");
        HashedResource image;
        image.cacheKey = key;
        image.downloadURL = *foundation::URL::parse(server.baseURL() + path);
        return image;
    }

    Posters::Promotion::Language language(std::int64_t id, std::string name, bool isDefault, const std::string& key)
    {
        return Posters::Promotion::Language{id, std::move(name), isDefault, served(key)};
    }

    ApplicationInformation catalogue()
    {
        ApplicationInformation information;
        information.validations.promotionHourDayInit = "6:00";
        Product alamoProduct;
        alamoProduct.id = alamo;
        alamoProduct.name = "Álamo";
        alamoProduct.position = 2;
        alamoProduct.image = served("marca-alamo");
        Product riberaProduct;
        riberaProduct.id = ribera;
        riberaProduct.name = "Ribera";
        riberaProduct.position = 1;
        // Copied from Ribera, so it has no logo either. Its position 0 would put it first if
        // brands without posters were shown.
        Product unused = riberaProduct;
        unused.id = noPosters;
        unused.name = "Sin carteles";
        unused.position = 0;
        information.products = {alamoProduct, riberaProduct, unused};

        Posters posters;
        posters.classifications = {{summer, 1, "Verano"}, {christmas, 2, "Navidad"}, {unusedClassification, 0, "Sin carteles"}};
        Posters::Promotion full;
        full.id = fullPoster;
        full.brandId = alamo;
        full.classificationIdentifier = summer;
        full.position = 1;
        full.showMenuOnline = true;
        // The default language stands second, so that picking the default differs from picking the
        // first.
        full.languages = {language(english, "Inglés", false, "cartel-301-en"), language(spanish, "Castellano", true, "cartel-301-es")};
        // Two formats of one support type.
        full.supports = {{311, 1, "Póster A2", 1}, {312, 1, "Póster A2 brillo", 2}, {313, 2, "Cartel A3", 3}};
        // Two of the list's values share position 1. The logo stands fourth, ahead of the picture,
        // which is why the picture's row is 3 and not 4.
        full.attributes = {
            attribute(textAttribute, "Titular", 1, 10),
            attribute(priceAttribute, "Precio", 3, 6),
            attribute(listAttribute, "Tamaño", 9, 0, {{731, "Grande", 2}, {732, "Mediano", 1}, {733, "Pequeño", 1}}),
            attribute(logoAttribute, "Logotipo", 8, 0),
            attribute(imageAttribute, "Foto", 2, 0),
        };
        Posters::Promotion plain;
        plain.id = plainPoster;
        plain.brandId = ribera;
        plain.position = 1;
        plain.showMenuOnline = false;
        plain.languages = {language(91, "Castellano", true, "cartel-302-es")};
        plain.supports = {{321, 1, "Póster A2", 1}};
        // The copy keeps plain's single format, its lack of attributes and its showMenuOnline of
        // false.
        Posters::Promotion christmasOne = plain;
        christmasOne.id = christmasPoster;
        christmasOne.brandId = alamo;
        christmasOne.classificationIdentifier = christmas;
        // Puts this poster first in the grid, though it is last in the catalogue. The other two
        // tie at 1 and keep their catalogue order, full before plain.
        christmasOne.position = 0;
        christmasOne.languages = {language(93, "Castellano", true, "cartel-303-es")};
        posters.promotions = {full, plain, christmasOne};
        information.promotion = posters;
        return information;
    }

    // The chooser pushed over a plain screen, as the home screen's segue does.
    PromotionStyleSelectorViewController& openChooser()
    {
        auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window = show(navigation);
        // Relies on the scenes that SetUp registered. The member keeps the chooser alive, so the
        // reference returned below holds until TearDown.
        chooser = ui::Storyboard("Main").instantiate<PromotionStyleSelectorViewController>(
            PromotionStyleSelectorViewController::storyboardIdentifier);
        navigation->pushViewController(chooser, false);
        dispatch::runUntilIdle();
        return *chooser;
    }

    // The form of the grid's item, opened from the chooser.
    PromotionViewController& openForm(int item = 1)
    {
        openChooser();
        // Item 0 is poster 303, 1 is 301 with the full form, and 2 is 302.
        run("select collectionPromotionImages 0 " + std::to_string(item));
        dispatch::runUntilIdle();
        return form();
    }

    PromotionViewController& form()
    {
        // Needs openChooser to have run. The cast gives null both when nothing is presented and
        // when another screen is, and the throw turns either into a failed test; gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        auto* presented = dynamic_cast<PromotionViewController*>(chooser->presentedViewController());
        if (!presented)
            throw std::logic_error("the poster form is not open");
        return *presented;
    }

    std::shared_ptr<PromotionStyleSelectorViewController> chooser;
    std::shared_ptr<ui::Window> window;
    // One entry for each notification, in the order received. No helper clears it, so a test that
    // cares about one step has to note the size beforehand or clear it.
    std::vector<bool> veilPosts;
};

}
