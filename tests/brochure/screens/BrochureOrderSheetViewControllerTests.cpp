#include "brochure/screens/SectionFixture.h"

#include "brochure/screens/BrandLogoCell.h"
#include "brochure/screens/BrochureOrderSheetViewController.h"

namespace {

using section_fixture::picture;

class OrderSheetTest : public section_fixture::SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        // Sheets out of position order; the first carries brand 103 twice and an unknown brand.
        brochures().orderSheets = {{41, 2, "Comandero A5", "COM-A5", picture("comandero-41"), {103, 999, 101, 103}},
            {42, 1, "Comandero A4", "COM-A4", picture("comandero-42"), {102}},
            {43, 3, "Comandero mini", "COM-MINI", picture("comandero-43"), {999}}};
        parametersOf(BrochureType::beer).numberOfOrderSheetsToSend = 2;
        draft()->selectedBrands = {{101, {1001}}};
    }

    BrochureOrderSheetViewController& open()
    {
        return embed<BrochureOrderSheetViewController>("BrochureOrderSheetViewController");
    }

    static std::vector<std::pair<std::int64_t, bool>> logos(const BrochureOrderSheetViewController& screen)
    {
        std::vector<std::pair<std::int64_t, bool>> shown;
        for (const auto& entry : screen.availableBrands().value_or(std::vector<BrochureOrderSheetViewController::AvailableBrand>{}))
            shown.emplace_back(entry.brand.id, entry.isSelected);
        return shown;
    }
};

// The sheet is the choice of the kind the section was opened as: a beer menu's stays as the user made
// it there, and the kind's own comes back when the section opens again.
TEST_F(OrderSheetTest, TheSheetIsTheChoiceOfTheKindTheSectionIsOpenedAs)
{
    brochures().types.push_back(section_fixture::menuKind(BrochureType::flyer, ApplicationFather::orderBeer, "Hoja única"));
    brochures().types.push_back(
        section_fixture::menuKind(BrochureType::wineTripticoSmall, ApplicationFather::orderWine, "Tríptico de vinos"));
    draft()->chooseOrderSheet(BrochureType::beer, 42);
    for (const BrochureType kind : {BrochureType::flyer, BrochureType::wineTripticoSmall}) {
        SCOPED_TRACE(rawValue(kind));
        AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure{kind});
        parametersOf(kind).numberOfOrderSheetsToSend = 3;
        open();
        EXPECT_TRUE(shows("Carousel carousel «elemento 1 de 4»")) << "the beer menu's sheet is not this kind's";
        run("carousel carousel 3");
        EXPECT_EQ(draft()->choicesOf(kind).orderSheet, 43);
        EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, 42);
        EXPECT_TRUE(shows("Label numberOrderBrochuresToSend «Se enviarán 3 unidades»"));
        open();
        EXPECT_TRUE(shows("Carousel carousel «elemento 4 de 4»"));
    }
}

TEST_F(OrderSheetTest, TheSheetTheCarouselSettlesOnGoesIntoTheDraftWithItsUnitsAndLogos)
{
    auto& screen = open();
    ASSERT_EQ(screen.carousel->numberOfItems(), 4);
    EXPECT_TRUE(shows("Label mainLabel «SIN COMANDERO»"));

    run("carousel carousel 2");
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, 41);
    EXPECT_TRUE(shows("Carousel carousel «elemento 3 de 4»"));
    EXPECT_TRUE(shows("Label cardLabel «Comandero A5 (COM-A5)»"));
    EXPECT_TRUE(shows("ImageView cardImage «clave comandero-41 (sin descargar)»"));
    EXPECT_TRUE(shows("Label numberOrderBrochuresToSend «Se enviarán 2 unidades»"));
    // Brands by position, each once; the menu includes 101 (green) and not 103 (red).
    EXPECT_EQ(logos(screen), (std::vector<std::pair<std::int64_t, bool>>{{103, false}, {101, true}}));
    EXPECT_TRUE(shows("0.0 «marco rojo: la carta no incluye la marca»"));
    EXPECT_TRUE(shows("0.1 «marco verde: la carta incluye la marca»"));
    EXPECT_TRUE(shows("ImageView imageCell «clave marca-101 (sin descargar)»"));
    EXPECT_TRUE(screen.noBrandAvailableLabel->isHidden());
    // A logo informs only.
    run("select brandLogosCollection 0 1");
    EXPECT_TRUE(screen.brandLogosCollection->indexPathsForSelectedItems().empty());

    // A brand without a logo gets no picture, even in a cell that showed one.
    run("carousel carousel 1");
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, 42);
    EXPECT_EQ(logos(screen), (std::vector<std::pair<std::int64_t, bool>>{{102, false}}));
    EXPECT_EQ(screen.brandLogosCollection->numberOfItems(0), 1);
    EXPECT_TRUE(shows("ImageView imageCell «sin imagen»"));

    // A sheet whose brands the catalogue does not know shows the empty-list label.
    run("carousel carousel 3");
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, 43);
    EXPECT_TRUE(logos(screen).empty());
    EXPECT_FALSE(screen.noBrandAvailableLabel->isHidden());
    EXPECT_FALSE(screen.numberOrderBrochuresToSend->isHidden());

    // Back to no sheet: the draft has none, the units are hidden and the logos gone.
    run("carousel carousel 0");
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, std::nullopt);
    EXPECT_TRUE(screen.numberOrderBrochuresToSend->isHidden());
    EXPECT_TRUE(logos(screen).empty());
    EXPECT_FALSE(screen.noBrandAvailableLabel->isHidden());
}

// A logo is green only where the open kind's own menu includes the brand: a beer brand the beer
// menu chose is not in a wine menu, whose sheet frames it red.
TEST_F(OrderSheetTest, ALogoIsGreenOnlyForABrandOfTheOpenKindsOwnMenu)
{
    auto& products = AppSingleton::shared().applicationInformation->products;
    for (auto& product : products)
        if (product.id == 102)
            product.applicationFather = ApplicationFather::orderWine;
    draft()->selectedBrands = {{101, {1001}}, {102, {1002}}};
    AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure{BrochureType::wineA4});
    auto& screen = open();
    run("carousel carousel 2");
    EXPECT_EQ(logos(screen), (std::vector<std::pair<std::int64_t, bool>>{{103, false}, {101, false}}));
    run("carousel carousel 1");
    EXPECT_EQ(logos(screen), (std::vector<std::pair<std::int64_t, bool>>{{102, true}}));
}

// The stored sheet comes back as it was chosen: its units and its logos, never the label that
// says it carries no logos.
TEST_F(OrderSheetTest, AppearingMovesToTheStoredSheetWithoutTouchingTheDraft)
{
    draft()->chooseOrderSheet(BrochureType::beer, 41);
    auto& screen = open();
    EXPECT_EQ(screen.carousel->currentItemIndex(), 2);
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, 41);
    EXPECT_TRUE(shows("Label numberOrderBrochuresToSend «Se enviarán 2 unidades»"));
    EXPECT_EQ(logos(screen), (std::vector<std::pair<std::int64_t, bool>>{{103, false}, {101, true}}));
    EXPECT_TRUE(screen.noBrandAvailableLabel->isHidden());

    // A sheet the catalogue no longer lists opens on no sheet and stays until the user settles.
    draft()->chooseOrderSheet(BrochureType::beer, 77);
    auto& again = open();
    EXPECT_EQ(again.carousel->currentItemIndex(), 0);
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, 77);
    again.saveToDraft();
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, 77);
    run("carousel carousel 0");
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, std::nullopt);
}

TEST_F(OrderSheetTest, WithoutSheetsOnlyNoSheetIsOfferedAndZeroUnitsAreShownAsTheyAre)
{
    brochures().orderSheets.clear();
    draft()->chooseOrderSheet(BrochureType::beer, 41);
    auto& screen = open();
    EXPECT_EQ(screen.carousel->numberOfItems(), 1);
    run("carousel carousel 0");
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).orderSheet, std::nullopt);

    brochures().orderSheets = {{44, 1, "Comandero", "C", picture("c"), {}}};
    parametersOf(BrochureType::beer).numberOfOrderSheetsToSend = 0;
    auto& zero = open();
    run("carousel carousel 1");
    EXPECT_EQ(zero.numberOrderBrochuresToSend->text(), "Se enviarán 0 unidades");
}

TEST_F(OrderSheetTest, HeightsAndNewSheetViewsFollowTheOrientation)
{
    auto& screen = open();
    EXPECT_EQ(screen.heightBrandsConstraint->constant(), 260);
    EXPECT_EQ(screen.heightCarouselConstraint->constant(), 480);
    const double carouselWidth = screen.carousel->frame().size.width;
    EXPECT_EQ(screen.carousel->itemView(1)->frame().size, (ui::Size{carouselWidth * 0.37, 480}));

    ui::Device::current().setOrientation(ui::InterfaceOrientation::landscapeLeft);
    EXPECT_EQ(screen.heightBrandsConstraint->constant(), 170);
    EXPECT_EQ(screen.heightCarouselConstraint->constant(), 380);
    // The reload keeps the sheet views it had; newly built ones take the landscape size.
    EXPECT_EQ(screen.carousel->itemView(1)->frame().size, (ui::Size{carouselWidth * 0.37, 480}));
    auto& landscape = open();
    EXPECT_EQ(landscape.carousel->itemView(2)->frame().size, (ui::Size{landscape.view().bounds().size.width * 0.185, 380}));

    // The logos: five to a row, two rows in view, in whole points.
    run("carousel carousel 2");
    const ui::Size collection = landscape.brandLogosCollection->frame().size;
    EXPECT_EQ(landscape.sizeForItem(*landscape.brandLogosCollection, {0, 0}),
        (ui::Size{std::floor(collection.width / 5), std::floor(collection.height * 0.5)}));

    // A screen that has left no longer hears the device turn.
    const auto keep = host->active;
    host->embed(nullptr);
    ui::Device::current().setOrientation(ui::InterfaceOrientation::portrait);
    EXPECT_EQ(landscape.heightCarouselConstraint->constant(), 380);
}

}
