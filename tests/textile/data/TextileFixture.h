#pragma once
// A small textile catalogue, an open textile section and a fresh shared draft for every test.
//
// Brands: 102 "Ribera" (position 1), 101 "Álamo" (position 2), 103 "Sin textil" (no article),
// 104 "Bodega" (wine textiles only).
// Articles of Álamo: T-shirt (601) unisex (611) in black (621) S, M, L and white M, L; apron (602)
// for women (612) in red (623) M. Ribera: T-shirt unisex black M. Bodega: apron, women, red, M, for
// the wine textile section (21).
// White, size L and the first white article have identifiers beyond 32 bits, as the catalogue's
// may: cut to 32 bits they would be black, size S and the first black article.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/RefusingAddress.h"
#include "app/AppSingleton.h"
#include "models/ApplicationInformation.h"
#include "platform/foundation/DeviceFolders.h"
#include "support/TestSupport.h"
#include "textile/data/TextileIntermediateData.h"

namespace textile_fixture {

enum : std::int64_t {
    alamo = 101,
    ribera = 102,
    noTextile = 103,
    bodega = 104,
    tshirt = 601,
    apron = 602,
    unisex = 611,
    women = 612,
    black = 621,
    white = (std::int64_t{1} << 32) + 621,
    red = 623,
    sizeS = 631,
    sizeM = 632,
    sizeL = (std::int64_t{1} << 32) + 631,
    roboto = 641,
    lobster = 642,
    // Articles.
    alamoBlackS = 701,
    alamoBlackM = 702,
    alamoBlackL = 703,
    alamoWhiteM = (std::int64_t{1} << 32) + 701,
    alamoWhiteL = 705,
    alamoApronRedM = 711,
    riberaBlackM = 721,
    bodegaApronRedM = 731,
};

inline Textile::Item item(std::int64_t identifier, std::int64_t position, std::int64_t brand, std::int64_t type,
    std::int64_t gender, std::int64_t color, std::int64_t size, bool isDefault, ApplicationType applicationType = ApplicationType::textil)
{
    Textile::Item item;
    item.identifier = identifier;
    item.applicationFather = applicationType == ApplicationType::textil ? ApplicationFather::textil : ApplicationFather::textilWine;
    item.applicationType = applicationType;
    item.position = position;
    item.brandIdentifier = brand;
    item.typeIdentifier = type;
    item.genderIdentifier = gender;
    item.colorIdentifier = color;
    item.sizeIdentifier = size;
    item.isDefault = isDefault;
    item.image.cacheKey = "textil-" + std::to_string(identifier);
    item.image.downloadURL = *foundation::URL::parse(testsupport::refusingURL() + "/cdn/textil-" + std::to_string(identifier) + ".png");
    item.image.downloadType = 1;
    return item;
}

inline Product brand(std::int64_t id, std::string name, std::int64_t position)
{
    Product product;
    product.id = id;
    product.name = std::move(name);
    product.position = position;
    HashedResource logo;
    logo.cacheKey = "brand-" + std::to_string(id);
    logo.downloadURL = *foundation::URL::parse(testsupport::refusingURL() + "/cdn/brand-" + std::to_string(id) + ".png");
    product.image = logo;
    return product;
}

inline Textile textileSection()
{
    Textile textile;
    textile.validations.minimumOrderAmount = 10;
    textile.validations.maximumNumberOfCharactersForMessage = 20;
    textile.types = {{tshirt, 1, "Camiseta", 1, 50}, {apron, 2, "Delantal", 1, 50}};
    textile.genders = {{unisex, 1, "Unisex"}, {women, 2, "Mujer"}};
    textile.colors = {{black, 2, "Negro", "#000000"}, {white, 1, "Blanco", "#FFFFFF"}, {red, 3, "Rojo", "#CC0000"}};
    textile.sizes = {{sizeL, 3, "Grande", "L"}, {sizeS, 1, "Pequeña", "S"}, {sizeM, 2, "Mediana", "M"}};
    Textile::Typography robotoFont;
    robotoFont.identifier = roboto;
    robotoFont.position = 2;
    robotoFont.postScriptName = "Roboto-Bold";
    robotoFont.filename = "Roboto-Bold.ttf";
    robotoFont.fontURL = *foundation::URL::parse(testsupport::refusingURL() + "/cdn/fonts/Roboto-Bold.ttf");
    robotoFont.mimetype = "font/ttf";
    Textile::Typography lobsterFont = robotoFont;
    lobsterFont.identifier = lobster;
    lobsterFont.position = 1;
    lobsterFont.postScriptName = "Lobster-Regular";
    lobsterFont.filename = "Lobster-Regular.ttf";
    textile.typographies = {robotoFont, lobsterFont};
    textile.items = {
        item(alamoBlackS, 1, alamo, tshirt, unisex, black, sizeS, true),
        item(alamoBlackM, 2, alamo, tshirt, unisex, black, sizeM, false),
        item(alamoBlackL, 3, alamo, tshirt, unisex, black, sizeL, false),
        item(alamoWhiteM, 4, alamo, tshirt, unisex, white, sizeM, false),
        item(alamoWhiteL, 5, alamo, tshirt, unisex, white, sizeL, false),
        item(alamoApronRedM, 6, alamo, apron, women, red, sizeM, true),
        item(riberaBlackM, 1, ribera, tshirt, unisex, black, sizeM, true),
        item(bodegaApronRedM, 1, bodega, apron, women, red, sizeM, true, ApplicationType::textilWine),
    };
    return textile;
}

inline ApplicationInformation catalogue()
{
    ApplicationInformation information;
    information.products = {brand(alamo, "Álamo", 2), brand(ribera, "Ribera", 1), brand(noTextile, "Sin textil", 3),
        brand(bodega, "Bodega", 4)};
    information.textile = textileSection();
    return information;
}

// A customer the validation accepts.
inline SaveTextileOrder::Customer validCustomer()
{
    SaveTextileOrder::Customer customer;
    customer.pold = "100200";
    customer.name = "Bar El Sol";
    customer.contactName = "Lucía";
    customer.email = "elsol@example.test";
    customer.telephone = "954000001";
    return customer;
}

// New drafts for both textile kinds (each keeps its own); the open section stays.
inline void replaceDrafts()
{
    auto& type = AppSingleton::shared().actualApplicationType;
    const auto open = type;
    for (const ApplicationType kind : {ApplicationType::textil, ApplicationType::textilWine}) {
        type = kind;
        TextileIntermediateData::setShared(std::make_shared<TextileIntermediateData>());
    }
    type = open;
}

// The catalogue above, the textile section of `type` open, a new draft and a temporary device.
class TextileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        foundation::setDeviceHome(device.path());
        AppSingleton& singleton = AppSingleton::shared();
        singleton.applicationInformation = catalogue();
        openSection(ApplicationType::textil);
        replaceDrafts();
    }

    void TearDown() override
    {
        AppSingleton& singleton = AppSingleton::shared();
        singleton.applicationInformation.reset();
        singleton.actualSection.reset();
        singleton.actualApplicationType.reset();
        replaceDrafts();
    }

    static void openSection(ApplicationType type)
    {
        AppSingleton& singleton = AppSingleton::shared();
        singleton.actualSection = SectionIdentifier::Textile{type};
        singleton.actualApplicationType = type;
    }

    static TextileIntermediateData& draft() { return *TextileIntermediateData::shared(); }

    testsupport::TemporaryFolder device;
};

}
