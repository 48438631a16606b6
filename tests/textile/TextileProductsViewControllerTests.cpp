/*
 * Drives the products section of the textile order as a user would, through text commands that
 * tap, type, select and drag. Each test then compares three things that must agree: the views on
 * screen, the shared draft behind draft(), and the alerts shown. The usual path is to open the
 * menu and the section, choose a brand, which brings a garment and a colour with it, type units by
 * size, and add them to the cart. The draft outlives the screen, so leaving and returning can be
 * tested, and the fixture replaces it around each test.
 */
#include "textile/TextileScreenFixture.h"

#include "ui/CellImageCarousel.h"
#include "ui/NamedImageView.h"
#include "ui/SelectableCircleUIView.h"

namespace {

using namespace textile_fixture;
using Units = TextileIntermediateData::UnitsBySize;

// The helpers turn the view tree into short strings, so that one comparison checks content, order
// and marking together.
class ProductsTest : public TextileScreenTest {
protected:
    // Builds a new root, window and menu on each call, so a reference kept from an earlier call
    // must not be used afterwards.
    TextileProductsViewController& openProducts()
    {
        openMenu();
        run("tap productsSectionButton");
        return products();
    }

    // Looks the screen up in the menu each time, so it fits only while the products section is on
    // display. After a change of section, call it again instead of keeping the old reference.
    TextileProductsViewController& products() { return section<TextileProductsViewController>(); }

    // Chooses Álamo: the T-shirt comes first, in black (its default article).
    void chooseAlamo() { run("select brandsCarousel 0 2"); }

    // The size rows as "code=units", top to bottom.
    std::vector<std::string> sizeRows()
    {
        std::vector<std::string> rows;
        for (const auto& view : products().itemUnitsStackView->arrangedSubviews()) {
            auto* row = dynamic_cast<ui::StackView*>(view.get());
            // Arranged views that are not stacks are no size rows and are left out of the result.
            if (!row)
                continue;
            // Relies on the row's layout: first the code label, then a column whose second view is
            // the units field. Rearranging the row in the screen means changing these indexes.
            auto* code = dynamic_cast<ui::Label*>(row->arrangedSubviews()[0].get());
            auto* column = dynamic_cast<ui::StackView*>(row->arrangedSubviews()[1].get());
            auto* field = dynamic_cast<ui::TextField*>(column->arrangedSubviews()[1].get());
            rows.push_back(code->text() + "=" + field->text());
        }
        return rows;
    }

    // The colour circles as their identifiers, the ringed one marked with "*".
    std::vector<std::string> colorCircles()
    {
        std::vector<std::string> circles;
        for (const auto& view : products().itemColorsStackView->arrangedSubviews()) {
            auto* circle = dynamic_cast<SelectableCircleUIView*>(view.get());
            // The ring is what marks the choice on screen, so this reads the view and not the
            // draft; the tests check the draft separately.
            circles.push_back(circle->identifier() + (circle->ringView->isHidden() ? "" : "*"));
        }
        return circles;
    }

    std::string formatCaption()
    {
        auto* named = dynamic_cast<NamedImageView*>(products().formatsAndGenderCarousel->currentItemView());
        return named ? named->cardLabel->text() : "<none>";
    }

    std::string formatPicture()
    {
        auto* named = dynamic_cast<NamedImageView*>(products().formatsAndGenderCarousel->currentItemView());
        return named && named->cardImage->image() ? named->cardImage->image()->cacheKey() : "<none>";
    }

    // Replaces the units of one size and adds to the cart, along with anything typed before in the
    // other rows. The field already shows a count, hence the clearing. Adding a new article shows
    // no alert, but changing one in the cart or adding a second brand does, and the caller must
    // then dismiss it.
    void setUnits(const std::string& code, const std::string& units)
    {
        run("clear unitsTextField" + code);
        run("type unitsTextField" + code + " " + units);
        run("tap addToShoppingCartButton");   // ends the editing first
    }
};

TEST_F(ProductsTest, BrandsAreThoseOfTheOpenSectionByPositionAfterTheNoBrandItem)
{
    TextileProductsViewController& screen = openProducts();
    // Stops the test here on a mismatch, since the next lines index the list.
    ASSERT_EQ(screen.availableBrands.size(), 2u);
    EXPECT_EQ(screen.availableBrands[0].id, ribera);
    EXPECT_EQ(screen.availableBrands[1].id, alamo);
    // Two brands plus the no-brand item. A brand's carousel position is therefore its index in
    // availableBrands plus one: Álamo, at index 1, is item 2 in chooseAlamo.
    EXPECT_EQ(screen.brandsCarousel->numberOfItems(), 3);
    EXPECT_EQ(screen.brandsCarousel->currentItemIndex(), 0);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (ui::View* part : {static_cast<ui::View*>(screen.formatsAndGenderCarousel.get()), screen.selectedItemMarkerView.get(),
             static_cast<ui::View*>(screen.itemColorsStackView.get()), static_cast<ui::View*>(screen.itemUnitsStackView.get())})
        EXPECT_TRUE(part->isHidden());
    for (const auto& part : *screen.shoppingCartViews)
        EXPECT_TRUE(part->isHidden());
    run("tap closeButton");

    // With no articles there are no brands, and only the no-brand item is left. The section is
    // opened anew to read the changed catalogue, so screen is not used from here on.
    AppSingleton::shared().applicationInformation->textile->items.clear();
    openProducts();
    EXPECT_EQ(products().brandsCarousel->numberOfItems(), 1);
    EXPECT_TRUE(products().formatsAndGenderCarousel->isHidden());
}

TEST_F(ProductsTest, ABrandChoosesItsFirstGarmentAndItsColour)
{
    TextileProductsViewController& screen = openProducts();
    chooseAlamo();
    EXPECT_EQ(draft().validSelectedBrand(), alamo);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(draft().validSelectedFormatAndGender(), (TextileIntermediateData::FormatAndGender{tshirt, unisex}));
    EXPECT_EQ(draft().validSelectedColor(), black);
    EXPECT_FALSE(screen.formatsAndGenderCarousel->isHidden());
    // One entry per default garment: the T-shirt and the apron.
    EXPECT_EQ(screen.formatsAndGenderCarousel->numberOfItems(), 2);
    EXPECT_EQ(formatCaption(), "Unisex");
    EXPECT_EQ(formatPicture(), "textil-701");
    EXPECT_EQ(colorCircles(), (std::vector<std::string>{"colorBlanco", "colorNegro*"}));
    EXPECT_EQ(sizeRows(), (std::vector<std::string>{"S=0", "M=0", "L=0"}));

    run("select formatsAndGenderCarousel 0 1");
    // The apron differs from the T-shirt in gender, colour and sizes, so a value left over from
    // the first garment would show in one of these checks.
    EXPECT_EQ(draft().validSelectedFormatAndGender(), (TextileIntermediateData::FormatAndGender{apron, women}));
    EXPECT_EQ(draft().validSelectedColor(), red);
    EXPECT_EQ(formatCaption(), "Mujer");
    EXPECT_EQ(sizeRows(), (std::vector<std::string>{"M=0"}));

    // The no-brand item hides the choice and forgets the brand's articles.
    run("select brandsCarousel 0 0");
    EXPECT_EQ(draft().validSelectedBrand(), std::nullopt);
    EXPECT_TRUE(screen.availableItems.empty());
    EXPECT_TRUE(screen.formatsAndGenderCarousel->isHidden());
    EXPECT_TRUE(screen.itemUnitsStackView->isHidden());

    // Dragging the carousel chooses too.
    run("carousel brandsCarousel 1");
    EXPECT_EQ(draft().validSelectedBrand(), ribera);
}

TEST_F(ProductsTest, UnitsFieldsStoreWholeCountsAndRefuseTheRest)
{
    TextileProductsViewController& screen = openProducts();
    chooseAlamo();
    // Each case gives the typed text, then the text shown and the units stored once editing ends.
    // The twenty nines exceed the largest 64-bit count, 18446744073709551615, and end as 0 like
    // text that is no number. "7,9" stays on screen as typed while 7 is stored.
    const std::pair<std::string, std::pair<std::string, std::uint64_t>> cases[] = {
        {"12", {"12", 12}},
        {"", {"0", 0}},
        {"abc", {"0", 0}},
        {"-5", {"0", 0}},
        {"99999999999999999999", {"0", 0}},
        {"7,9", {"7,9", 7}},
    };
    // Typed on a hardware keyboard: the number pad has only the digits.
    for (const auto& [typed, expected] : cases) {
        run("clear unitsTextFieldM");
        auto* field = screen.view().find<ui::TextField>("unitsTextFieldM");
        if (!typed.empty()) {
            EXPECT_FALSE(ui::userType(*field, typed, ui::KeySource::hardwareKeyboard));
        }
        // Ending the edit is what settles the text and stores the units, so the checks must come
        // after it.
        screen.view().endEditing(true);
        EXPECT_EQ(field->text(), expected.first) << typed;
        EXPECT_EQ(draft().selectedSizes[sizeM], expected.second) << typed;
    }
}

TEST_F(ProductsTest, AColourTapIsRememberedAndTheRowsFollowIt)
{
    TextileProductsViewController& screen = openProducts();
    chooseAlamo();
    run("clear unitsTextFieldS");
    run("type unitsTextFieldS 5");
    // The 5 typed for black S has not been added to the cart. The checks below show that it does
    // not pass to white, which has no S.
    run("tap colorBlanco");
    EXPECT_EQ(draft().validSelectedColor(), white);
    EXPECT_EQ(draft().storedColor(alamo, tshirt, unisex), white);
    EXPECT_EQ(colorCircles(), (std::vector<std::string>{"colorBlanco*", "colorNegro"}));
    EXPECT_EQ(formatPicture(), "textil-" + std::to_string(alamoWhiteM));
    // White comes in M and L only, and nothing is ordered for it yet.
    EXPECT_EQ(sizeRows(), (std::vector<std::string>{"M=0", "L=0"}));
    EXPECT_EQ(draft().unitsBySizeForSelection(true), Units{});
    // The refusal confirms that the units typed for black do not count as a choice for white.
    run("tap addToShoppingCartButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | No hay tallas elegidas. | Aceptar"});
    run("alert Aceptar");

    // The remembered colour comes back with the garment.
    run("select formatsAndGenderCarousel 0 1");
    run("select formatsAndGenderCarousel 0 0");
    // Black is the default colour, so white here can only come from the remembered choice.
    EXPECT_EQ(draft().validSelectedColor(), white);
    EXPECT_EQ(colorCircles(), (std::vector<std::string>{"colorBlanco*", "colorNegro"}));
    EXPECT_EQ(screen.formatsAndGenderCarousel->currentItemIndex(), 0);
}

TEST_F(ProductsTest, ReturningToTheScreenPutsTheChoiceBackAsItWas)
{
    openProducts();
    chooseAlamo();
    run("tap colorBlanco");
    setUnits("L", "3");
    run("clear unitsTextFieldM");
    run("type unitsTextFieldM 2");
    // Leaves with L 3 in the cart and M 2 only typed, so that the return has to bring back both
    // kinds of units.
    run("tap sendSectionButton");
    run("tap productsSectionButton");

    TextileProductsViewController& screen = products();
    EXPECT_EQ(screen.brandsCarousel->currentItemIndex(), 2);
    EXPECT_EQ(screen.formatsAndGenderCarousel->currentItemIndex(), 0);
    EXPECT_EQ(colorCircles(), (std::vector<std::string>{"colorBlanco*", "colorNegro"}));
    // The rows show the article's cart entry with what was typed since over it: nothing typed is
    // lost by leaving, and only typed sizes are working units.
    EXPECT_EQ(sizeRows(), (std::vector<std::string>{"M=2", "L=3"}));
    EXPECT_EQ(draft().unitsBySizeForSelection(true), (Units{{sizeL, 3}, {sizeM, 2}}));
    EXPECT_FALSE(screen.formatsAndGenderCarousel->isHidden());

    // A choice that is no longer valid starts again from the no-brand item.
    draft().selectedColorIdentifier = red;
    // The T-shirt comes in white and black only, which makes red impossible for it. Leaving and
    // returning makes the screen take up the altered draft.
    run("tap sendSectionButton");
    run("tap productsSectionButton");
    EXPECT_EQ(products().brandsCarousel->currentItemIndex(), 0);
    EXPECT_TRUE(products().formatsAndGenderCarousel->isHidden());
}

TEST_F(ProductsTest, ChangingOneSizeOfAColourKeepsItsOtherSizesAndTheOtherColour)
{
    openProducts();
    chooseAlamo();
    setUnits("S", "6");
    run("tap colorBlanco");
    run("clear unitsTextFieldM");
    run("type unitsTextFieldM 4");
    // This one add takes both rows, so white enters the cart with M 4 and L 2.
    setUnits("L", "2");
    run("tap colorNegro");
    EXPECT_EQ(sizeRows(), (std::vector<std::string>{"S=6", "M=0", "L=0"}));

    // Back on white, the rows show white's own units; changing L alone leaves M as it was.
    run("tap colorBlanco");
    EXPECT_EQ(sizeRows(), (std::vector<std::string>{"M=4", "L=2"}));
    setUnits("L", "3");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Éxito | Cantidad modificada correctamente. | Aceptar"});
    run("alert Aceptar");
    // The entries keep the order in which they were first added; changing white's L from 2 to 3
    // alters its entry in place.
    const std::vector<TextileIntermediateData::CartEntry> expected{
        {{alamo, tshirt, unisex, black}, {{sizeS, 6}}},
        {{alamo, tshirt, unisex, white}, {{sizeM, 4}, {sizeL, 3}}},
    };
    EXPECT_EQ(draft().order, expected);

    // Coming back to the screen shows the same, and an add without a change writes nothing.
    run("tap sendSectionButton");
    run("tap productsSectionButton");
    EXPECT_EQ(sizeRows(), (std::vector<std::string>{"M=4", "L=3"}));
    // An add without changes still shows an alert, which has to be dismissed before the drag
    // below.
    run("tap addToShoppingCartButton");
    run("alert Aceptar");
    EXPECT_EQ(draft().order, expected);

    // The white picture stands for the white article, whatever the size of its identifier.
    run("drag imageView@0.1 0 -200");
    run("alert Sí");
    // Removing a picture takes out the article's whole entry, here both M and L, and leaves black
    // alone.
    EXPECT_EQ(draft().order, std::vector<TextileIntermediateData::CartEntry>{expected.front()});
}

TEST_F(ProductsTest, AddingChecksTheChoiceInOrderAndKeepsOneBrand)
{
    TextileProductsViewController& screen = openProducts();
    run("tap addToShoppingCartButton");
    // alerts() gives what has appeared since it was last read, so each comparison covers just the
    // step before it.
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | No has seleccionado ninguna marca todavía. | Aceptar"});
    run("alert Aceptar");
    chooseAlamo();
    run("tap addToShoppingCartButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | No hay tallas elegidas. | Aceptar"});
    run("alert Aceptar");

    setUnits("M", "4");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(draft().order, (std::vector<TextileIntermediateData::CartEntry>{{{alamo, tshirt, unisex, black}, {{sizeM, 4}}}}));
    EXPECT_EQ(screen.shoppingCartCollectionView->numberOfItems(0), 1);
    for (const auto& part : *screen.shoppingCartViews)
        EXPECT_FALSE(part->isHidden());

    // The same article again: each size given replaces its units; 0 takes a size out.
    run("clear unitsTextFieldS");
    run("type unitsTextFieldS 2");
    setUnits("M", "0");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Éxito | Cantidad modificada correctamente. | Aceptar"});
    run("alert Aceptar");
    // One add both merged and removed: M 4 became S 2, because S was given as 2 and M as 0.
    EXPECT_EQ(draft().order, (std::vector<TextileIntermediateData::CartEntry>{{{alamo, tshirt, unisex, black}, {{sizeS, 2}}}}));

    run("select formatsAndGenderCarousel 0 1");
    setUnits("M", "3");
    // Another garment of the same brand becomes an entry of its own.
    EXPECT_EQ(screen.shoppingCartCollectionView->numberOfItems(0), 2);

    run("select brandsCarousel 0 1");
    setUnits("M", "1");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | El pedido solamente puede ser de una marca. | Aceptar"});
    run("alert Aceptar");
    // The refused add leaves the two Álamo entries as they were.
    EXPECT_EQ(draft().order.size(), 2u);
}

TEST_F(ProductsTest, ACartPictureIsRemovedByDraggingItUpMoreThanHalfItsHeight)
{
    TextileProductsViewController& screen = openProducts();
    chooseAlamo();
    setUnits("M", "4");
    run("select formatsAndGenderCarousel 0 1");
    setUnits("M", "3");
    ASSERT_EQ(screen.shoppingCartCollectionView->numberOfItems(0), 2);
    // Item 1 is the apron, added second. The pointer is borrowed from the cell, so it is used only
    // while that entry is still in the cart.
    auto* picture = dynamic_cast<CellImageCarousel*>(screen.shoppingCartCollectionView->cellForItem({0, 1}))->imageView.get();
    EXPECT_EQ(picture->tag(), alamoApronRedM);
    // The drags are derived from the real height. For 100, the first goes to -49, just short of
    // half, and the later one to -100, well past it.
    const double height = picture->frame().size.height;
    ASSERT_GT(height, 0);

    // Less than half: it springs back. Downwards: it does not move.
    run("drag imageView@0.1 0 " + std::to_string(static_cast<int>(-height / 2) + 1));
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(picture->transform().isIdentity());
    run("drag imageView@0.1 0 80");
    EXPECT_TRUE(alerts().empty());

    run("drag imageView@0.1 0 " + std::to_string(static_cast<int>(-height)));
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | ¿Desea borrar el ítem? | No, Sí"});
    // The picture is back in place while the question is still open, so answering "No" has nothing
    // to undo on screen.
    EXPECT_TRUE(picture->transform().isIdentity());
    run("alert No");
    EXPECT_EQ(draft().order.size(), 2u);

    run("drag imageView@0.1 0 -200");
    run("alert Sí");
    EXPECT_EQ(draft().order.size(), 1u);
    EXPECT_EQ(screen.shoppingCartCollectionView->numberOfItems(0), 1);
    // With the apron gone, the T-shirt at item 0 is the last entry, and removing it must hide the
    // cart's views again.
    run("drag imageView@0.0 0 -200");
    run("alert Sí");
    EXPECT_TRUE(draft().order.empty());
    for (const auto& part : *screen.shoppingCartViews)
        EXPECT_TRUE(part->isHidden());
}

TEST_F(ProductsTest, TappingTheCartExplainsHowToRemove)
{
    openProducts();
    chooseAlamo();
    setUnits("M", "4");
    run("tap imageView@0.0");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Deslice hacia arriba para eliminar el elemento. | Aceptar"});
    run("alert Aceptar");
    run("tap shoppingCartCollectionView");
    // A tap on the collection itself gives one alert, like the tap on a picture; the earlier one
    // was already read.
    EXPECT_EQ(alerts().size(), 1u);
}

}
