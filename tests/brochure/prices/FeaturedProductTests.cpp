// The featured-product strip: the candidates, the place rule counted as the products section's help
// says, the default choice, the reminder alert and what the carousel writes to the draft.
#include "brochure/prices/PricesFixture.h"

#include "network/RequestBody.h"

using namespace prices_fixture;

namespace {

const std::string reminder = "Recuerda que has de marcar las referencias que sean nuevas para este cliente.";

class FeaturedProductTest : public PricesTest {
protected:
    // The featured format the beer menu shows and sends, chosen or by default.
    std::optional<std::pair<std::int64_t, std::int64_t>> featured() const
    {
        const auto shown = draft()->featuredAs(BrochureType::beer);
        return shown ? std::optional(std::pair{shown->format, shown->product}) : std::nullopt;
    }
};

TEST_F(FeaturedProductTest, PlaceRuleCountsTheFeaturedPlacesOnce)
{
    // Four brands at most, a featured format takes two more places: up to two brands may be
    // chosen to feature one, as the products section's help tells the user.
    struct Case {
        std::vector<std::pair<std::int64_t, std::int64_t>> formats;
        bool featureFirst;
        std::string information;
        bool locked;
    };
    const Case cases[] = {
        {{{1001, 101}, {2001, 102}}, false, "Seleccione el producto que desee destacar", false},
        {{{1001, 101}, {2001, 102}}, true, "Seleccione el producto que desee destacar", false},
        {{{1001, 101}, {1002, 101}, {2001, 102}}, true, "Seleccione el producto que desee destacar", false},
        {{{1001, 101}, {2001, 102}, {3001, 103}}, false, "Deseleccione al menos 1 marcas para poder destacar uno", true},
        {{{1001, 101}, {2001, 102}, {3001, 103}, {4001, 104}}, true, "Deseleccione al menos 2 marcas para poder destacar uno", true},
    };
    for (const Case& each : cases) {
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        for (auto [formatId, brandId] : each.formats)
            draft()->setFormatSelected(true, formatId, brandId);
        if (each.featureFirst)
            draft()->chooseFeatured(BrochureType::beer,
                BrochureIntermediateData::FeaturedFormat {each.formats.front().second, each.formats.front().first});
        auto& table = openAndAccept();
        EXPECT_EQ(table.informationCarouselLabel->text(), each.information) << each.formats.size();
        // A featured product the brands leave no place for is the user's, and the send refuses it:
        // the carousel stays usable, so that it can be taken away there.
        const bool usable = !each.locked || each.featureFirst;
        EXPECT_EQ(table.productsHighlightableCarousel->isUserInteractionEnabled(), usable);
        EXPECT_EQ(table.productsHighlightableCarousel->alpha(), usable ? 1.0 : 0.25);
        EXPECT_EQ(table.roundedRelView->isHidden(), !each.locked);
        // The lock never takes a featured product away; while it holds, none is featured by default.
        EXPECT_EQ(featured().has_value(), each.featureFirst || !each.locked);
    }
}

TEST_F(FeaturedProductTest, TheDefaultIsTheHighestRankUntilTheUserChoosesAndALookWritesNothing)
{
    select({{1001, 101}, {1002, 101}});
    EXPECT_EQ(featured(), (std::pair<std::int64_t, std::int64_t>{1002, 101})) << "featured before any look";
    const std::string byDefault = "Atención | " + reminder + "\nSe ha seleccionado Álamo - Tercio por defecto. | Aceptar";
    auto& table = open();
    EXPECT_EQ(lastAlert(), byDefault);
    run("alert Aceptar");
    EXPECT_EQ(featured(), (std::pair<std::int64_t, std::int64_t>{1002, 101}));
    EXPECT_FALSE(draft()->choicesOf(BrochureType::beer).featured) << "the look wrote the default";
    EXPECT_NE(draft()->choicesOf(BrochureType::beer).featuredBy, BrochureIntermediateData::FeaturedBy::user);
    EXPECT_EQ(table.brandAndProductHighlightedLabel->text(), "Álamo - Tercio");
    // Seen again, it is still the default, and the screen says so again.
    auto& seen = open();
    EXPECT_EQ(lastAlert(), byDefault);
    run("alert Aceptar");

    // The user takes the featured product away: the next visit does not choose again.
    run("carousel productsHighlightableCarousel 0");
    EXPECT_FALSE(featured());
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).featuredBy, BrochureIntermediateData::FeaturedBy::user);
    EXPECT_EQ(seen.brandAndProductHighlightedLabel->text(), "Sin producto destacado");
    auto& again = open();
    EXPECT_EQ(lastAlert(), "Atención | " + reminder + " | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(again.productsHighlightableCarousel->currentItemIndex(), 0);
    EXPECT_FALSE(featured());
}

TEST_F(FeaturedProductTest, AStoredFeaturedFormatIsShownAndKept)
{
    // Bosque's bottle ranks 0 and would never be a default; Álamo's formats would.
    select({{1001, 101}, {2001, 102}});
    draft()->chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {102, 2001});
    auto& table = openAndAccept();
    EXPECT_EQ(featured(), (std::pair<std::int64_t, std::int64_t>{2001, 102}));
    EXPECT_EQ(table.brandAndProductHighlightedLabel->text(), "Bosque - Botella");
    EXPECT_EQ(table.productsHighlightableCarousel->currentItemIndex(), 2);

    run("carousel productsHighlightableCarousel 1");
    EXPECT_EQ(featured(), (std::pair<std::int64_t, std::int64_t>{1001, 101}));
    EXPECT_EQ(draft()->choicesOf(BrochureType::beer).featuredBy, BrochureIntermediateData::FeaturedBy::user);
}

// A menu kept on this device (under a name, or in the outbox) and read back says «por defecto» only
// of a featured product the user did not choose: the one she chose is hers again. A document that
// cannot say who chose it (a cloud draft, a copy) reads it as kept, a default. No request carries
// what the device records of it.
TEST_F(FeaturedProductTest, AMenuReadBackCallsItsFeaturedProductADefaultOnlyWhereTheUserDidNotChooseIt)
{
    using RequestType = NetworkManager::OrderRequestType;
    select({{1001, 101}, {2001, 102}});
    draft()->chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {102, 2001});
    const struct {
        const char* what;
        RequestType made;
        bool onThisDevice;
    } cases[] = {
        {"kept under a name", RequestType::saveCloud, true},
        {"kept in the outbox", RequestType::sendToPrint, true},
        {"a document without the device's record", RequestType::saveCloud, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const bool onThisDevice = each.onThisDevice;
        SaveBrochuresOrder kept = *draft()->makeOrder(each.made, false, BrochureType::beer);
        EXPECT_EQ(toJSONData(kept).value_or("").find("editor_kinds"), std::string::npos);
        if (!onThisDevice)
            kept.editorOnly.reset();
        auto reopened = std::make_shared<BrochureIntermediateData>();
        reopened->load(kept);
        BrochureIntermediateData::setShared(reopened);
        auto& table = open();
        EXPECT_EQ(lastAlert(), "Atención | " + reminder + (onThisDevice ? "" : "\nSe ha seleccionado Bosque - Botella por defecto.") + " | Aceptar");
        run("alert Aceptar");
        EXPECT_EQ(table.productsHighlightableCarousel->currentItemIndex(), 2);
    }
}

TEST_F(FeaturedProductTest, NoCandidateRankedMeansNoDefault)
{
    select({{2001, 102}});
    auto& table = openAndAccept();
    EXPECT_FALSE(featured());
    EXPECT_NE(draft()->choicesOf(BrochureType::beer).featuredBy, BrochureIntermediateData::FeaturedBy::user);
    EXPECT_EQ(table.productsHighlightableCarousel->currentItemIndex(), 0);
    EXPECT_EQ(table.productsHighlightableCarousel->numberOfItems(), 2);
}

TEST_F(FeaturedProductTest, WithoutFeaturableRowsOrWithoutFeaturingTheStripHides)
{
    select({{2002, 102}});
    auto& table = openAndAccept();
    EXPECT_FALSE(table.withoutHighlightedProductsLabel->isHidden());
    EXPECT_TRUE(table.productsHighlightableCarousel->isHidden());
    EXPECT_TRUE(table.selectorFrameView->isHidden());

    parametersOf(BrochureType::beer).isHighlightable = false;
    select({{1001, 101}});
    auto& plain = open();
    EXPECT_EQ(lastAlert(), "Atención | " + reminder + " | Aceptar");
    run("alert Aceptar");
    EXPECT_TRUE(plain.productsHighlightableCarousel->isHidden());
    EXPECT_TRUE(plain.withoutHighlightedProductsLabel->isHidden());
    EXPECT_FALSE(plain.tableAndBottomCarouselElementsSpacingConstraint->isActive());
    EXPECT_FALSE(plain.trailingProfitAccountButtonConstraint->isActive());
    EXPECT_FALSE(featured());
}

TEST_F(FeaturedProductTest, ALockedCarouselRefusesTheUser)
{
    select({{1001, 101}, {2001, 102}, {3001, 103}});
    openAndAccept();
    auto result = console.execute("carousel productsHighlightableCarousel 0");
    EXPECT_FALSE(result.ok);
}

}
