#include "brochure/screens/StyleSectionFixture.h"

#include "brochure/screens/BrochureImagePreviewViewController.h"
#include "brochure/screens/ImageStyleCell.h"

namespace {

using style_fixture::StyleTest;

TEST_F(StyleTest, OffersTheKindsStylesOfItsFamilyWithPreferredOnesFirst)
{
    // Without chosen brands: the beer styles of the beer family or of none, by position.
    EXPECT_EQ(styleIds(open()), (std::vector<std::int64_t>{23, 21}));

    // Brand 101 chosen: the style recommended for it comes first, with its badges.
    chooseBrand(101);
    auto& screen = open();
    EXPECT_EQ(styleIds(screen), (std::vector<std::int64_t>{21, 23}));
    EXPECT_EQ(screen.selectedAndTotalNumberOfStylesLabel->text(), "1/2");
    EXPECT_TRUE(shows("Carousel detailedCarousel «elemento 1 de 2»"));
    EXPECT_TRUE(shows("Style styleItemView «Clásico»"));
    EXPECT_TRUE(shows("ImageView styleImageView «clave estilo-21-portada (sin descargar)»"));
    EXPECT_TRUE(shows("ImageView preferredBadgeImageView «asset preferente_big»"));
    auto* first = dynamic_cast<ImageStyleCell*>(screen.miniatureCollection->cellForItem({0, 0}));
    auto* second = dynamic_cast<ImageStyleCell*>(screen.miniatureCollection->cellForItem({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->styleImageCellButton->requestedImageKey(), "estilo-21-mini");
    EXPECT_FALSE(first->capImageView->isHidden());
    EXPECT_TRUE(second->capImageView->isHidden());

    // The digital section offers the digital styles.
    EXPECT_EQ(styleIds(open(true)), (std::vector<std::int64_t>{22, 26}));
}

TEST_F(StyleTest, AChalkboardWithAChosenFormatOffersThatFormatsStylesOnly)
{
    AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure{BrochureType::chalkboard});
    const std::pair<std::optional<std::int64_t>, std::vector<std::int64_t>> cases[] = {
        {41, {32}},
        {std::nullopt, {31, 32, 33}},
        {99, {31, 32, 33}},   // a format the catalogue does not list filters nothing
    };
    for (const auto& [format, expected] : cases) {
        draft()->selectedFormatIdentifier = format;
        EXPECT_EQ(styleIds(open()), expected);
    }
}

TEST_F(StyleTest, PagingCountsAndEveryStyleComesToTheFrontShowingItsCover)
{
    auto& screen = open();
    run("carousel detailedCarousel 1");
    EXPECT_EQ(screen.selectedAndTotalNumberOfStylesLabel->text(), "2/2");
    EXPECT_TRUE(shows("elemento 2 de 2"));

    run("tap flipStyleButton");
    EXPECT_TRUE(shows("ImageView styleImageView «clave estilo-21-trasera (sin descargar)»"));
    // The zoom shows the side in front, over the whole screen, and closes with a tap.
    run("tap zoomStyleButton");
    auto* preview = dynamic_cast<BrochureImagePreviewViewController*>(host->presentedViewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->imageToShow->cacheKey, "estilo-21-trasera");
    EXPECT_TRUE(shows("Pantalla BrochureImagePreviewViewController"));
    EXPECT_TRUE(shows("Button imageButton «clave estilo-21-trasera (sin descargar)»"));
    EXPECT_TRUE(preview->prefersStatusBarHidden());
    run("tap imageButton");
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_EQ(screen.selectedAndTotalNumberOfStylesLabel->text(), "2/2");

    run("tap flipStyleButton");
    EXPECT_TRUE(shows("clave estilo-21-portada"));
    run("tap flipStyleButton");
    // Away and back: the style comes back showing its cover.
    run("carousel detailedCarousel 0");
    run("select miniatureCollection 0 1");
    EXPECT_EQ(screen.detailedCarousel->currentItemIndex(), 1);
    EXPECT_TRUE(shows("clave estilo-21-portada"));
}

TEST_F(StyleTest, TheBannerShowsOnRequestOnlyWhenAStyleIsPreferredAndClosesForGood)
{
    std::vector<std::string> heard;
    foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::PreferredBrandsBannerClosed,
        [&](const foundation::Notification& notification) { heard.push_back(notification.name); });

    auto& plain = open();
    EXPECT_TRUE(plain.preferredBrandWarningBannerView->isHidden());

    chooseBrand(101);
    auto& screen = open();
    EXPECT_FALSE(screen.preferredBrandWarningBannerView->isHidden());
    run("tap bannerCloseButton");
    EXPECT_TRUE(screen.preferredBrandWarningBannerView->isHidden());
    EXPECT_EQ(heard, std::vector<std::string>{NotificationName::PreferredBrandsBannerClosed});

    // A screen that has left hears no more requests.
    const auto keep = host->active;
    host->embed(nullptr);
    foundation::NotificationCenter::defaultCenter().post(NotificationName::ShowPreferredBrandsBanner);
    EXPECT_TRUE(screen.preferredBrandWarningBannerView->isHidden());
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// The style the user settles on is the kind's when the section is left; one turned away and back
// is a change undone, which keeps the cover brands; a look stores nothing.
TEST_F(StyleTest, TheStyleSettledOnIsStoredWhenLeftAndATurnUndoneKeepsTheCoverBrands)
{
    draft()->chooseStyle(BrochureType::beer, StyleSide::printed, 21);
    ASSERT_TRUE(draft()->setSelectedLogos(BrochureType::beer, 51, 52, 51, 1, 2, 3));
    const BrochureIntermediateData::KindChoices chosen = beerChoices();
    auto& screen = open();
    EXPECT_EQ(screen.detailedCarousel->currentItemIndex(), 1);
    run("carousel detailedCarousel 0");
    run("carousel detailedCarousel 1");
    screen.saveToDraft();
    EXPECT_EQ(beerChoices(), chosen);

    auto& again = open();
    run("carousel detailedCarousel 0");
    EXPECT_EQ(beerChoices().style, 21) << "stored when the section is left";
    again.saveToDraft();
    EXPECT_EQ(beerChoices().style, 23);
    EXPECT_FALSE(beerChoices().logos.has_value());

    // The digital section stores the digital style and leaves the printed one alone.
    auto& digital = open(true);
    run("carousel detailedCarousel 1");
    digital.saveToDraft();
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).styleDigital, 26);
    EXPECT_EQ(beerChoices().style, 23);
    // Written once: a copy asked again writes nothing the user did not change since.
    draft()->chooseStyle(BrochureType::beer, StyleSide::online, 22);
    digital.saveToDraft();
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).styleDigital, 22);
}

// A stored style the catalogue dropped is refused by the send, not replaced: the section opens on
// the first, a look keeps the choice, and a tap on a miniature, the one in front too, chooses.
TEST_F(StyleTest, AStoredStyleTheCatalogueDropsStaysRefusedUntilTheUserChooses)
{
    draft()->chooseStyle(BrochureType::beer, StyleSide::printed, 77);
    auto& screen = open();
    // No style in front: the one the menu holds is refused, and no other is shown as if it went.
    EXPECT_EQ(screen.detailedCarousel->currentItemIndex(), -1);
    EXPECT_TRUE(shows("Carousel detailedCarousel «vacío»"));
    EXPECT_TRUE(shows("Label selectedAndTotalNumberOfStylesLabel «0/"));
    screen.saveToDraft();
    EXPECT_EQ(beerChoices().style, 77);
    EXPECT_FALSE(draft()->validChoicesOf(BrochureType::beer).style);
    run("select miniatureCollection 0 0");
    screen.saveToDraft();
    EXPECT_EQ(beerChoices().style, 23);
}

TEST_F(StyleTest, AKindWithoutStylesHasNoCurrentStyleAndNothingBreaks)
{
    AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure{BrochureType::wineA4});
    draft()->chooseStyle(BrochureType::wineA4, StyleSide::printed, 21);
    auto& screen = open();
    EXPECT_EQ(screen.detailedCarousel->currentItemIndex(), -1);
    EXPECT_TRUE(shows("Carousel detailedCarousel «vacío»"));
    run("tap flipStyleButton");
    run("tap zoomStyleButton");
    auto* preview = dynamic_cast<BrochureImagePreviewViewController*>(host->presentedViewController());
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->imageToShow.has_value());
    run("tap imageButton");
    screen.saveToDraft();
    EXPECT_EQ(draft()->choicesOf(BrochureType::wineA4).style, 21);
    EXPECT_TRUE(screen.logosOfCurrentStyle().empty());
    EXPECT_TRUE(screen.attributesOfCurrentStyle().empty());
}

TEST_F(StyleTest, TheVeilCoversASectionTheMenuDoesNotInclude)
{
    struct Case {
        bool digital;
        bool includeDigital;
        bool includePaper;
        bool allowDigitalPdf;
        bool veiled;
    };
    const Case cases[] = {
        {true, false, true, false, true},
        {true, true, false, false, false},
        {false, true, false, false, true},
        {false, true, true, false, false},
        {false, false, false, true, false},
    };
    for (const auto& c : cases) {
        draft()->includeDigitalBrochure = c.includeDigital;
        draft()->includePaperBrochure = c.includePaper;
        parametersOf(BrochureType::beer).allowDigitalPdf = c.allowDigitalPdf;
        const BrochureIntermediateData::KindChoices before = beerChoices();
        auto& screen = open(c.digital);
        EXPECT_EQ(screen.veilView->isHidden(), !c.veiled);
        // Veiled or not, a section looked at and left writes nothing.
        screen.saveToDraft();
        EXPECT_EQ(beerChoices(), before);
        // Nothing under the veil takes a touch, and the refusal says which option is missing.
        const auto flip = console.execute("tap flipStyleButton");
        EXPECT_EQ(flip.ok, !c.veiled);
        if (c.veiled) {
            const std::string why = c.digital
                ? "«flipStyleButton» está cubierto por «veilView», que dice «Para elegir el estilo online, active “Solicitar Carta Online” en “Datos del local”.»"
                : "«flipStyleButton» está cubierto por «veilView», que dice «Para elegir el estilo, active “Solicitar Carta Impresa en papel (no recomendado)” en “Datos del local”.»";
            EXPECT_EQ(flip.output, why);
            EXPECT_FALSE(console.execute("carousel detailedCarousel 1").ok);
        }
    }
}

TEST_F(StyleTest, ItemAndMiniatureSizesWithoutPicturesInMemory)
{
    auto& screen = open();
    const ui::Size strip = screen.miniatureCollection->bounds().size;
    EXPECT_EQ(screen.thumbnailSize(), (ui::Size{(strip.width - 40) / 5, strip.height}));
    EXPECT_EQ(screen.miniatureCollection->layout().itemSize, screen.thumbnailSize());
    const ui::Size item{strip.width, screen.detailedCarousel->bounds().size.height};
    EXPECT_EQ(*screen.initialSize, item);
    EXPECT_EQ(screen.detailedCarousel->itemView(0)->frame().size, item);

    // Landscape: new items take the size divided by 1.8.
    ui::Device::current().setOrientation(ui::InterfaceOrientation::landscapeRight);
    auto& turned = open();
    EXPECT_EQ(turned.detailedCarousel->itemView(0)->frame().size, (ui::Size{item.width / 1.8, item.height / 1.8}));
}

}
