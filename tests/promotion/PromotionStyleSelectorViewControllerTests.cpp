/*
 * Checks the screen where a poster is chosen: a grid of pictures narrowed by a type carousel and a
 * brand carousel, a title that depends on the current section, and the way into a poster's form
 * and back. Tests open the chooser, move the carousels through console commands and compare the
 * grid by the cache keys of its pictures. The section and the catalogue are read from the shared
 * AppSingleton, so a test that changes them does so before opening the screen.
 */
#include "promotion/PromotionScreenFixture.h"
#include "ui/CellImageCarousel.h"

namespace {

using namespace postertest;

class ChooserTest : public PosterScreenTest {
protected:
    // The cache keys of the grid's pictures, in grid order.
    std::vector<std::string> gridPictures()
    {
        // Pictures arrive through the dispatch queue, so it is drained before the cells are read.
        dispatch::runUntilIdle();
        std::vector<std::string> keys;
        ui::CollectionView& grid = *chooser->collectionPromotionImages;
        for (int item = 0; item < grid.numberOfItems(0); ++item) {
            auto* cell = dynamic_cast<CellImageCarousel*>(grid.cellForItem({0, item}));
            // A cell of another class or without a picture still adds an entry, so positions and
            // the count stay right and the gap shows in the failed comparison.
            keys.push_back(cell && cell->imageView->image() ? cell->imageView->image()->cacheKey() : "<sin imagen>");
        }
        return keys;
    }
};

TEST_F(ChooserTest, EveryPosterByPositionWhileBothCarouselsShowAll)
{
    PromotionStyleSelectorViewController& screen = openChooser();
    // Poster 303 comes first, so the order follows the posters' positions and not their numbers.
    EXPECT_EQ(gridPictures(), (std::vector<std::string>{"cartel-303-es", "cartel-301-es", "cartel-302-es"}));
    EXPECT_EQ(screen.collectionPromotionImages->cellForItem({0, 0})->reuseIdentifier(), "collectionViewCell");

    // Only what the posters use is offered, by position, after the "all" item.
    EXPECT_EQ(screen.typeCarousel->numberOfItems(), 3);
    EXPECT_EQ(screen.brandCarousel->numberOfItems(), 3);
    const std::string outline = shown();
    EXPECT_NE(outline.find("Label clasificacionTodos «Todos»"), std::string::npos) << outline;
    EXPECT_NE(outline.find("ImageView todaslasmarcas «asset todaslasmarcas»"), std::string::npos) << outline;
    EXPECT_EQ(outline.find("Sin carteles"), std::string::npos);

    // A brand without a logo is its name; one with a logo its picture.
    run("carousel brandCarousel 1");
    EXPECT_NE(shown().find("Label marcaRibera «Ribera»"), std::string::npos) << shown();
    run("carousel brandCarousel 2");
    // The logo is a picture and needs the queue to run before it shows; the brand name above is
    // there at once.
    dispatch::runUntilIdle();
    EXPECT_NE(shown().find("ImageView marcaÁlamo «clave marca-alamo"), std::string::npos) << shown();

    for (ui::Carousel* carousel : {screen.typeCarousel.get(), screen.brandCarousel.get()}) {
        EXPECT_EQ(carousel->type(), ui::CarouselType::linear);
        EXPECT_EQ(carousel->valueForOption(ui::CarouselOption::wrap), 1.0);
        EXPECT_EQ(carousel->valueForOption(ui::CarouselOption::visibleItems), 3.0);
        EXPECT_EQ(carousel->valueForOption(ui::CarouselOption::spacing), 1.25);
    }
    // Three columns and two rows fill the grid.
    const ui::FlowLayout& layout = screen.collectionPromotionImages->layout();
    const ui::Size grid = screen.collectionPromotionImages->frame().size;
    // Three columns leave two gaps and two rows leave one. With a spacing of 10, a grid 620 wide
    // and 410 high would give items of (620 - 20) / 3 = 200 by (410 - 10) / 2 = 200.
    EXPECT_DOUBLE_EQ(layout.itemSize.width, (grid.width - 2 * layout.minimumInteritemSpacing) / 3);
    EXPECT_DOUBLE_EQ(layout.itemSize.height, (grid.height - layout.minimumLineSpacing) / 2);
}

TEST_F(ChooserTest, ItsOwnButtonLeavesItUnderANavigationWithoutBar)
{
    openChooser();
    auto* navigation = chooser->navigationController();
    ASSERT_TRUE(navigation);
    navigation->setNavigationBarHidden(true);
    run("tap backButton");
    dispatch::runUntilIdle();
    // One controller left means the chooser was popped and the one beneath it remains.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ChooserTest, TheCarouselsNarrowTheGridTogether)
{
    // The two choices are combined, and item 0 of either carousel lifts its condition. Type 2
    // leaves 303; adding brand 1 leaves nothing; type 0 with brand 1 leaves 302; type 1 with brand
    // 1 is empty again; type 1 with brand 0 leaves 301.
    openChooser();
    run("carousel typeCarousel 2");
    EXPECT_EQ(gridPictures(), std::vector<std::string>{"cartel-303-es"});
    run("carousel brandCarousel 1");
    EXPECT_TRUE(gridPictures().empty());
    // A poster without a classification shows only under "Todos".
    run("carousel typeCarousel 0");
    EXPECT_EQ(gridPictures(), std::vector<std::string>{"cartel-302-es"});
    run("carousel typeCarousel 1");
    EXPECT_TRUE(gridPictures().empty());
    run("carousel brandCarousel 0");
    EXPECT_EQ(gridPictures(), std::vector<std::string>{"cartel-301-es"});
}

TEST_F(ChooserTest, TheTitleNamesTheKindOfPoster)
{
    // A selling sheet and no section at all fall back to the same general title.
    const struct {
        std::optional<SectionIdentifier> section;
        const char* title;
    } cases[] = {
        {SectionIdentifier::Promotion{PromotionType::carteleria}, "Cartelería promocional"},
        {SectionIdentifier::Promotion{PromotionType::promotion}, "Promociones"},
        {SectionIdentifier::Promotion{PromotionType::carteleriaVino}, "Carteleria vinos"},
        {SectionIdentifier::SellingSheet{}, "Cartelería"},
        {std::nullopt, "Cartelería"},
    };
    for (const auto& c : cases) {
        AppSingleton::shared().actualSection = c.section;
        PromotionStyleSelectorViewController& screen = openChooser();
        EXPECT_EQ(screen.titleLabel->text(), c.title);
        // The kind changes nothing else.
        EXPECT_EQ(gridPictures().size(), 3u);
    }
}

TEST_F(ChooserTest, ATappedPosterOpensItsFormAndTheFilterStaysForTheWayBack)
{
    openChooser();
    // The filter makes 301 the first item, although it is second in the full grid. The tap on item
    // 0 therefore has to be resolved against the filtered list, or the form of 303 would open.
    run("carousel typeCarousel 1");
    run("select collectionPromotionImages 0 0");
    PromotionViewController& opened = form();
    EXPECT_EQ(opened.promotionIdentifier, fullPoster);
    EXPECT_EQ(opened.showMenuOnline, true);
    EXPECT_EQ(opened.promotionImageResource->cacheKey, "cartel-301-es");
    ASSERT_TRUE(opened.languagesList && opened.formats && opened.attributesPromo);
    EXPECT_EQ(opened.languagesList->size(), 2u);
    EXPECT_EQ(opened.formats->size(), 3u);
    // The form takes its logo attribute out.
    EXPECT_EQ(opened.attributesPromo->size(), 4u);
    EXPECT_EQ(chooser->promotionIdentifier, fullPoster);

    run("tap exitButton");
    dispatch::runUntilIdle();
    EXPECT_EQ(chooser->presentedViewController(), nullptr);
    // Closing the form must not rebuild the carousels: the chosen type and the narrowed grid are
    // both still in place.
    EXPECT_EQ(chooser->typeCarousel->currentItemIndex(), 1);
    EXPECT_EQ(gridPictures(), std::vector<std::string>{"cartel-301-es"});
}

TEST_F(ChooserTest, WithoutPostersInTheCatalogueTheGridIsEmpty)
{
    // The catalogue is removed before the chooser opens. With no posters, the carousels are left
    // with just their "all" item.
    AppSingleton::shared().applicationInformation->promotion.reset();
    PromotionStyleSelectorViewController& screen = openChooser();
    EXPECT_TRUE(gridPictures().empty());
    EXPECT_EQ(screen.brandCarousel->numberOfItems(), 1);
    EXPECT_EQ(screen.typeCarousel->numberOfItems(), 1);
}

}
