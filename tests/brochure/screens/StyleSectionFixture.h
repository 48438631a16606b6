/*
 * Fills the catalogue that the section fixture starts with, so that tests of the cover-style
 * section have something to filter, sort and preselect. Small builders make attributes, styles and
 * brand QRs from a few values, and SetUp puts them, with logos, chalkboard formats, prices and
 * limits, straight into the shared AppSingleton and the shared draft. A test can adjust that state
 * through the helpers and calls open(), which sets the printed or digital flag before the screen
 * is built.
 */
#pragma once
// The cover-style section over a catalogue with styles of several kinds and families, logos,
// brand QR material and attributes.
#include "brochure/screens/SectionFixture.h"

#include "brochure/screens/BrochureStyleSelectorViewController.h"
#include "common/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"

namespace style_fixture {

using section_fixture::picture;

// Type 9 is the list kind, whose values are the choices to pick from; the other attributes here
// leave values empty. maxLength is 30 whatever the type.
inline Attribute attribute(std::int64_t id, std::string name, std::int64_t type, std::vector<Attribute::SortableElement> values = {})
{
    Attribute attribute;
    attribute.id = id;
    attribute.name = std::move(name);
    attribute.typeId = type;
    attribute.maxLength = 30;
    attribute.values = std::move(values);
    return attribute;
}

// A kind of 100 marks an online style, and no father means the style suits every family. The
// picture keys come from the id: style 21 gets estilo-21-portada, estilo-21-trasera and
// estilo-21-mini.
inline Brochures::Style style(std::int64_t id, std::string name, std::int64_t position, std::int64_t kind,
    std::optional<ApplicationFather> father)
{
    Brochures::Style style;
    style.id = id;
    style.name = std::move(name);
    style.position = position;
    style.typeId = kind;
    style.applicationFather = father;
    const std::string key = "estilo-" + std::to_string(id);
    style.firstImage = picture(key + "-portada");
    style.secondImage = picture(key + "-trasera");
    style.thumbImage = picture(key + "-mini");
    return style;
}

inline Brochures::BrandQr brandQr(std::int64_t id, std::string name, std::int64_t position, ApplicationFather father)
{
    Brochures::BrandQr qr;
    qr.id = id;
    qr.name = std::move(name);
    qr.position = position;
    qr.applicationFather = father;
    qr.image = picture("qr-" + std::to_string(id));
    qr.imageTaco = picture("qr-" + std::to_string(id) + "-taco");
    return qr;
}

class StyleTest : public section_fixture::SectionTest {
protected:
    void SetUp() override
    {
        // The base must run first: it replaces the whole catalogue and the draft, so anything
        // added earlier would be lost, and brochures() needs that catalogue to exist.
        SectionTest::SetUp();
        auto classic = style(21, "Clásico", 2, 1, ApplicationFather::orderBeer);
        // 59 matches no logo in the list below, which holds just 51 and 52, so one reference stays
        // unresolved.
        classic.logotypeIdentifiers = {51, 52, 59};
        classic.preferredBrands = {101};
        classic.attributesList = {attribute(61, "Nombre del local", 1),
            attribute(62, "Color", 9, {{71, "Rojo", 2}, {72, "Azul", 1}, {73, "Verde", 3}}), attribute(63, "Logotipo", 2),
            attribute(66, "Precio del menú", 3)};
        auto modern = style(23, "Moderno", 1, 1, std::nullopt);
        modern.attributesList = {attribute(64, "Lema", 1)};
        auto digital = style(22, "Digital", 1, 100, ApplicationFather::orderBeer);
        digital.attributesList = {attribute(65, "Mensaje", 1)};
        // The format given is a format's typeId, not its id; slate 33 has none and so matches
        // neither format.
        auto slate = [](std::int64_t id, std::int64_t position, std::optional<std::int64_t> format) {
            auto chalkboard = style(id, "Pizarra " + std::to_string(id), position, 5, std::nullopt);
            chalkboard.blackboardFormatTypeId = format;
            return chalkboard;
        };
        // Not listed in position order. The wine style has position 0, so it would come first if
        // the family were ignored; among the other styles of kind 1, 23 (position 1) precedes 21
        // (position 2) by position alone.
        brochures().styles = {classic, style(24, "Vino", 0, 1, ApplicationFather::orderWine), modern,
            style(25, "Bebidas", 1, 2, std::nullopt), digital, style(26, "Digital oscuro", 2, 100, std::nullopt),
            slate(31, 1, 7), slate(32, 2, 8), slate(33, 3, std::nullopt)};
        Brochures::Logo alamo{51, 1, 101, "Álamo", 3, picture("logo-51")};
        Brochures::Logo pino{52, 1, 103, "Pino", 1, picture("logo-52")};
        brochures().logos = {alamo, pino};
        // The same trap as with the styles: 57 has the lowest position but is of the wine family,
        // so a beer menu starts with 56, then 55.
        brochures().brandQrs = {brandQr(55, "QR Álamo", 2, ApplicationFather::orderBeer),
            brandQr(56, "QR Pino", 1, ApplicationFather::orderBeer), brandQr(57, "QR Vino", 0, ApplicationFather::orderWine)};
        // The draft selects a format by id while styles refer to it by typeId: choosing 40 leads
        // to typeId 7 and so to slate 31, choosing 41 to slate 32.
        Brochures::BlackBoardFormat large;
        large.id = 40;
        large.typeId = 7;
        Brochures::BlackBoardFormat small;
        small.id = 41;
        small.typeId = 8;
        brochures().blackboardFormats = {large, small};
        brochures().prices = {{PriceType::main, "Barra"}, {PriceType::night, "Noche"}};
        brochures().languages = {Brochures::Language{81, "Inglés", "en", "EN", 1, {}}};
        // Index 0 is the beer menu because catalogue() lists it first; reordering that list would
        // give the second price to another kind.
        brochures().types[0].isSecondBrochuresPriceAllowed = true;
        auto& beer = parametersOf(BrochureType::beer);
        beer.checkUnitsNumber = true;
        beer.minimumOrderQuantity = 10;
        beer.maximumOrderQuantity = 200;
        beer.printSecondPrice = true;
        beer.withTaco = true;
        // Both switches offered: else the online section stays veiled and paper is forced on.
        beer.allowSelectDigitalBrochure = true;
        beer.allowNotSelectPaperBrouchure = true;
        auto& validations = AppSingleton::shared().applicationInformation->validations;
        validations.lstMenuQrTableQuantity = {5, 10, 25};
        validations.lstMenuQrDoorQuantity = {1, 2};
        validations.lstMenuQrTacoQuantity = {4, 8};
        draft()->includePaperBrochure = true;
    }

    // Opens the printed (or digital) style section as the container does, banner request included.
    BrochureStyleSelectorViewController& open(bool digital = false)
    {
        // Set before embed(), which builds, opens and settles the section in one go; a later
        // change would miss all of that.
        AppSingleton::shared().isSectionDigital = digital;
        auto& screen = embed<BrochureStyleSelectorViewController>("BrochureStyleSelectorViewController");
        foundation::NotificationCenter::defaultCenter().post(NotificationName::ShowPreferredBrandsBanner);
        return screen;
    }

    // Keeps the screen's own order, so tests can check sorting as well as filtering. A list not
    // yet set and an empty one both give no ids.
    static std::vector<std::int64_t> styleIds(const BrochureStyleSelectorViewController& screen)
    {
        std::vector<std::int64_t> ids;
        for (const auto& style : screen.brochureStyles.value_or(std::vector<Brochures::Style>{}))
            ids.push_back(style.id);
        return ids;
    }

    // The open section's kind: its printed style, cover brands and counts are its own.
    const BrochureIntermediateData::KindChoices& beerChoices() { return draft()->choicesOf(BrochureType::beer); }

    // Stores the brand with an empty list of formats, and wipes the formats of a brand already
    // chosen.
    void chooseBrand(std::int64_t productId) { draft()->selectedBrands[productId] = {}; }
    // ASSERT_TRUE leaves only this helper when it fails; the calling test runs on with the failure
    // recorded.
    void setLanguage() { ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 81, std::nullopt)); }
};

}
