/*
 * Drives the textile order draft through its public calls and compares the outcome exactly,
 * against the small catalogue the fixture installs. The path followed is that of an order: a
 * garment is chosen step by step, units go into the cart, the draft is validated and turned into a
 * document, and a stored document is loaded back. Refusals show as false or nullopt, so most tests
 * pair a refused call with a check that the draft did not change. The draft looks up the catalogue
 * and the open section in AppSingleton, which is why some tests edit that singleton halfway.
 */
#include "textile/data/TextileFixture.h"

#include "common/JSONCoders.h"

namespace {

using namespace textile_fixture;
using Draft = TextileIntermediateData;
using Units = Draft::UnitsBySize;
using OrderRequestType = NetworkManager::OrderRequestType;

// Adds a ready draft and two helpers that flatten order lines and cart sizes into plain pairs, so
// that one comparison checks identifiers, quantities and their order together.
class DraftTest : public TextileTest {
protected:
    // A draft that validates: a customer, a text, a typography and ten units of Álamo.
    static Draft& completeDraft()
    {
        // This is the shared draft itself, not a copy: a second call in the same test works on
        // whatever the first one left there.
        Draft& d = draft();
        d.customer = validCustomer();
        d.customizedText = "Equipo Sol";
        d.selectTypography(roboto);
        // Ten is exactly the fixture's minimum order amount, so the cart passes with nothing to
        // spare.
        d.addToCart(10, alamoBlackM);
        return d;
    }

    static std::vector<std::pair<std::int64_t, std::uint64_t>> lines(const SaveTextileOrder& document)
    {
        std::vector<std::pair<std::int64_t, std::uint64_t>> result;
        for (const auto& line : document.orderInformation.orderLines)
            result.emplace_back(line.textileId, line.quantity);
        return result;
    }

    // The pairs keep the order of the entry's sizes, which is what the sorting test looks at.
    static std::vector<std::pair<std::int64_t, std::uint64_t>> units(const Draft::CartItem& entry)
    {
        std::vector<std::pair<std::int64_t, std::uint64_t>> result;
        for (const auto& size : entry.units)
            result.emplace_back(size.sizeIdentifier, size.quantity);
        return result;
    }
};

TEST_F(DraftTest, AFreshDraftListsItsProblemsInOrder)
{
    const std::vector<std::string> expected{"El cliente no es válido", "Debe rellenar el texto a mostrar",
        "El carrito debe contener al menos 10 artículos.", "Seleccione una tipografía válida"};
    // Comparing whole vectors pins the order of the messages as well as their text.
    EXPECT_EQ(draft().validate(), expected);
    EXPECT_TRUE(completeDraft().validate().empty());
}

TEST_F(DraftTest, CustomerChecksCountOnlyPresenceAndEmptiness)
{
    struct Case {
        const char* what;
        std::function<void(SaveTextileOrder::Customer&)> change;
        std::vector<std::string> expected;
    };
    // Absent and empty differ by field: an absent name or contact passes while an empty one is
    // refused, whereas a missing code or e-mail is a problem in itself. That is why the
    // "everything empty" case sets name and contact to "" after resetting the customer; left
    // absent, they would add no message.
    const Case cases[] = {
        {"name and contact absent", [](auto& c) { c.name.reset(); c.contactName.reset(); }, {}},
        {"empty name", [](auto& c) { c.name = ""; }, {"Debe rellenar primero el nombre del establecimiento."}},
        {"empty contact", [](auto& c) { c.contactName = ""; }, {"Debe introducir un nombre de contacto."}},
        {"no code", [](auto& c) { c.pold.reset(); }, {"Debe rellenar primero el código Norvato."}},
        {"no e-mail, empty telephone", [](auto& c) { c.email.reset(); c.telephone = ""; },
            {"Debe introducir un email.", "Debe introducir un teléfono."}},
        {"everything empty", [](auto& c) { c = {}; c.name = ""; c.contactName = ""; },
            {"Debe rellenar primero el código Norvato.", "Debe rellenar primero el nombre del establecimiento.",
                "Debe introducir un nombre de contacto.", "Debe introducir un email.", "Debe introducir un teléfono."}},
        {"not an e-mail address", [](auto& c) { c.email = "x"; }, {}},
    };
    for (const Case& test : cases) {
        Draft& d = completeDraft();
        SaveTextileOrder::Customer customer = validCustomer();
        test.change(customer);
        d.customer = customer;
        EXPECT_EQ(d.validate(), test.expected) << test.what;
        // The next case starts from a new draft. The reference d belongs to the one replaced here,
        // so it must not be used after this line.
        TextileIntermediateData::setShared(std::make_shared<Draft>());
    }
}

TEST_F(DraftTest, TextLengthCountsWhatTheUserSeesAndTheCartCountsAllUnits)
{
    Draft& d = completeDraft();
    d.customizedText = "Cervecería Ñandú 2024";   // 21 characters
    // The 20 in the message is the catalogue's maximum for the text, not a constant of the draft.
    EXPECT_EQ(d.validate(), std::vector<std::string>{"El texto a mostrar debe de tener una longitud máxima de 20"});
    d.customizedText = "Cervecería Ñandú 202";    // 20, accented letters counted once
    EXPECT_TRUE(d.validate().empty());
    // Combining accents count once as well.
    d.customizedText = "Cafe\xCC\x81 Cafe\xCC\x81 Cafe\xCC\x81 Cafe";
    // The text has 19 visible characters but 22 code points and 25 bytes, so counting either of
    // the latter would wrongly exceed 20.
    EXPECT_TRUE(d.validate().empty());

    d.order.clear();
    d.addToCart(4, alamoBlackM);
    d.addToCart(5, alamoWhiteL);
    // 4 + 5 = 9 units, one short. The sum runs over both colours, and the single black S added
    // next brings it to 10.
    EXPECT_EQ(d.validate(), std::vector<std::string>{"El carrito debe contener al menos 10 artículos."});
    d.addToCart(1, alamoBlackS);
    EXPECT_TRUE(d.validate().empty());

    // Units too many to add up still count as enough, never as few.
    d.addToCart(std::numeric_limits<std::uint64_t>::max(), alamoBlackL);
    // A plain 64-bit sum would wrap here: the 10 units already in the cart plus the largest value
    // give 9, which is below the minimum.
    EXPECT_TRUE(d.validate().empty());
}

TEST_F(DraftTest, WithoutCatalogueEveryChoiceIsRefusedAndLimitsDoNotApply)
{
    Draft& d = completeDraft();
    AppSingleton::shared().applicationInformation.reset();
    // Customer and text still pass. The typography identifier is still stored in the draft, but it
    // counts as valid only while the catalogue lists it.
    EXPECT_EQ(d.validate(), std::vector<std::string>{"Seleccione una tipografía válida"});
    EXPECT_FALSE(d.selectBrand(alamo));
    EXPECT_FALSE(d.selectTypography(roboto));
    EXPECT_FALSE(d.addToCart(1, alamoBlackM));
    // The cart entry is still in the draft; without articles to resolve it the answer is nullopt,
    // not an empty list.
    EXPECT_EQ(d.cartItems(), std::nullopt);
    EXPECT_EQ(d.makeSaveRequest(OrderRequestType::saveCloud, false), std::nullopt);
}

// Brand, then type with gender, then colour, then sizes: a choice is accepted only if an article
// matches it together with the choices before it.
TEST_F(DraftTest, TheSelectionIsAChainEachStepClearingWhatDependsOnIt)
{
    Draft& d = draft();
    EXPECT_FALSE(d.selectFormatAndGender(Draft::FormatAndGender{tshirt, unisex}));   // no brand yet
    EXPECT_FALSE(d.selectColor(black));
    // The catalogue has this brand as a product, but no textile article carries it, and that is
    // enough to refuse it.
    EXPECT_FALSE(d.selectBrand(noTextile));
    ASSERT_TRUE(d.selectBrand(alamo));
    // Both identifiers exist in the catalogue, yet no article of this brand is a T-shirt for
    // women.
    EXPECT_FALSE(d.selectFormatAndGender(Draft::FormatAndGender{tshirt, women}));
    ASSERT_TRUE(d.selectFormatAndGender(Draft::FormatAndGender{tshirt, unisex}));
    // Red exists for this brand, but on the apron alone.
    EXPECT_FALSE(d.selectColor(red));
    ASSERT_TRUE(d.selectColor(black));
    ASSERT_TRUE(d.setQuantity(3, sizeM));
    EXPECT_FALSE(d.setQuantity(3, 999));

    // A new pair keeps the working units but clears the colour.
    ASSERT_TRUE(d.selectFormatAndGender(Draft::FormatAndGender{apron, women}));
    EXPECT_EQ(d.validSelectedColor(), std::nullopt);
    EXPECT_EQ(d.selectedSizes, (Units{{sizeM, 3}}));
    // A colour empties them.
    ASSERT_TRUE(d.selectColor(red));
    EXPECT_TRUE(d.selectedSizes.empty());

    // A brand the catalogue lacks changes nothing; the same brand again clears the rest.
    d.setQuantity(2, sizeM);
    EXPECT_FALSE(d.selectBrand(noTextile));
    EXPECT_EQ(d.validSelectedBrand(), alamo);
    EXPECT_EQ(d.validSelectedColor(), red);
    ASSERT_TRUE(d.selectBrand(alamo));
    EXPECT_EQ(d.validSelectedFormatAndGender(), std::nullopt);
    EXPECT_EQ(d.validSelectedColor(), std::nullopt);
    EXPECT_TRUE(d.selectedSizes.empty());

    // Clearing a step clears that field only.
    d.selectFormatAndGender(Draft::FormatAndGender{tshirt, unisex});
    d.selectColor(white);
    ASSERT_TRUE(d.selectBrand(std::nullopt));
    EXPECT_EQ(d.validSelectedBrand(), std::nullopt);
    // The stored identifiers survive, while the validSelected calls check the chain from the brand
    // down. White is therefore still stored and yet not valid until a brand is chosen again.
    EXPECT_EQ(d.selectedFormatAndGenderIdentifier, (Draft::FormatAndGender{tshirt, unisex}));
    EXPECT_EQ(d.selectedColorIdentifier, white);
    EXPECT_EQ(d.validSelectedColor(), std::nullopt);
}

TEST_F(DraftTest, ARefreshedCatalogueTakesEffectAtOnce)
{
    Draft& d = draft();
    d.selectBrand(alamo);
    d.selectFormatAndGender(Draft::FormatAndGender{tshirt, unisex});
    d.selectColor(white);
    d.selectTypography(lobster);
    d.addToCart(2, alamoWhiteM);

    auto& items = AppSingleton::shared().applicationInformation->textile->items;
    // White M is 2^32 + 701, so a comparison cut to 32 bits would remove black S instead.
    std::erase_if(items, [](const Textile::Item& item) { return item.identifier == alamoWhiteM; });
    // Lobster is the last typography in the fixture's list, so this removes the one just selected.
    AppSingleton::shared().applicationInformation->textile->typographies.pop_back();
    EXPECT_EQ(d.validSelectedColor(), white);   // white L is still there
    // One entry without an article makes the whole cart unknown, and the request is refused with
    // it rather than sent with a line less.
    EXPECT_EQ(d.cartItems(), std::nullopt);
    EXPECT_EQ(d.makeSaveRequest(OrderRequestType::saveCloud, false), std::nullopt);
    EXPECT_EQ(d.validSelectedTypography(), std::nullopt);
    std::erase_if(items, [](const Textile::Item& item) { return item.identifier == alamoWhiteL; });
    EXPECT_EQ(d.validSelectedColor(), std::nullopt);
}

TEST_F(DraftTest, TheCartKeepsOneBrandAndReplacesTheUnitsOfASize)
{
    Draft& d = draft();
    ASSERT_TRUE(d.addToCart(3, alamoBlackM));
    ASSERT_TRUE(d.addToCart(5, alamoBlackM));
    ASSERT_TRUE(d.addToCart(2, alamoBlackS));
    ASSERT_TRUE(d.addToCart(1, alamoWhiteL));
    EXPECT_FALSE(d.addToCart(1, riberaBlackM));
    EXPECT_FALSE(d.addToCart(1, 9999));
    // Sizes of one garment and colour share an entry, in the order they were first set. M holds 5,
    // not 3 + 5, because a second call replaces the units.
    const std::vector<Draft::CartEntry> expected{
        {{alamo, tshirt, unisex, black}, {{sizeM, 5}, {sizeS, 2}}},
        {{alamo, tshirt, unisex, white}, {{sizeL, 1}}},
    };
    EXPECT_EQ(d.order, expected);

    // 0 removes the size, and the entry with its last size.
    ASSERT_TRUE(d.addToCart(0, alamoWhiteL));
    ASSERT_TRUE(d.addToCart(0, alamoBlackM));
    EXPECT_EQ(d.order, (std::vector<Draft::CartEntry>{{{alamo, tshirt, unisex, black}, {{sizeS, 2}}}}));
    ASSERT_TRUE(d.addToCart(0, alamoApronRedM));   // nothing to remove
    EXPECT_EQ(d.order.size(), 1u);

    // Removal by article: any size of the entry's brand, type, model and colour.
    Textile::Item article = item(alamoBlackL, 0, alamo, tshirt, unisex, black, sizeL, false);
    // Size L was not in the cart, which holds S alone by now; the size of the article plays no
    // part in the match.
    EXPECT_TRUE(d.removeFromCart(article));
    EXPECT_FALSE(d.removeFromCart(article));
    EXPECT_TRUE(d.order.empty());
    // With the cart empty there is no brand left to conflict with, so the brand refused earlier is
    // accepted.
    EXPECT_TRUE(d.addToCart(1, riberaBlackM));
}

TEST_F(DraftTest, CartItemsSortSizesByCatalogueWhileTheDocumentKeepsTheOrderTheyWereSet)
{
    Draft& d = completeDraft();
    d.order.clear();
    d.addToCart(4, alamoBlackL);
    d.addToCart(3, alamoBlackS);
    d.addToCart(2, alamoBlackM);
    // 4 + 3 + 2 + 1 gives the minimum of 10, which the validated request below needs.
    d.addToCart(1, alamoApronRedM);
    const auto cart = d.cartItems();
    ASSERT_TRUE(cart);
    ASSERT_EQ(cart->size(), 2u);
    EXPECT_EQ((*cart)[0].item.identifier, alamoBlackS);   // the first article of the entry, whatever its size
    EXPECT_EQ(units((*cart)[0]), (std::vector<std::pair<std::int64_t, std::uint64_t>>{{sizeS, 3}, {sizeM, 2}, {sizeL, 4}}));
    EXPECT_EQ((*cart)[1].item.identifier, alamoApronRedM);

    const auto document = d.makeSaveRequest(OrderRequestType::sendToPrint, true);
    ASSERT_TRUE(document);
    // One line per size, with the article found from the entry's garment and that size, in the
    // order L, S, M in which they were added.
    EXPECT_EQ(lines(*document),
        (std::vector<std::pair<std::int64_t, std::uint64_t>>{{alamoBlackL, 4}, {alamoBlackS, 3}, {alamoBlackM, 2}, {alamoApronRedM, 1}}));
    EXPECT_EQ(document->save, OrderRequestType::sendToPrint);
    EXPECT_EQ(document->orderInformation.applicationType, ApplicationType::textil);
    EXPECT_EQ(document->orderInformation.typographyId, roboto);
    EXPECT_EQ(document->orderInformation.message, "Equipo Sol");
    EXPECT_EQ(document->customer, validCustomer());
}

TEST_F(DraftTest, TheRequestIsRefusedWhenItCannotBeRight)
{
    Draft& d = draft();
    // The draft is still empty, so validation has messages to report; the cloud save below accepts
    // the same unfinished state.
    EXPECT_EQ(d.makeSaveRequest(OrderRequestType::sendToPrint, true), std::nullopt);   // not valid
    // Without customer it carries an empty name and contact only, and the file name and number.
    d.filename = "Camisetas";
    d.orderIdentifier = 88;
    const auto cloud = d.makeSaveRequest(OrderRequestType::saveCloud, false);
    ASSERT_TRUE(cloud);
    SaveTextileOrder::Customer nobody;
    nobody.name = "";
    nobody.contactName = "";
    EXPECT_EQ(cloud->customer, nobody);
    EXPECT_EQ(cloud->orderInformation.message, "");
    EXPECT_EQ(cloud->filename, "Camisetas");
    EXPECT_EQ(cloud->orderIdentifier, 88);
    EXPECT_EQ(cloud->syncState, std::nullopt);
    const auto encoded = makeJSONEncoder().encode(*cloud);
    ASSERT_TRUE(encoded);
    // The exact text shows that absent members are left out of the JSON altogether, while the
    // empty name and contact are written.
    EXPECT_NE(encoded->find(R"("customer":{"name":"","contact":""},)"), std::string::npos) << *encoded;

    // No open module: no application type to order under.
    AppSingleton::shared().actualApplicationType.reset();
    EXPECT_EQ(d.makeSaveRequest(OrderRequestType::saveCloud, false), std::nullopt);
}

TEST_F(DraftTest, LoadRebuildsTheCartFromTheLinesTakesTheOrderNumberAndKeepsTheChoice)
{
    Draft& d = draft();
    d.selectBrand(ribera);
    d.orderIdentifier = 5;
    SaveTextileOrder document;
    document.orderInformation.message = "";
    document.orderInformation.typographyId = lobster;
    document.orderInformation.orderComment = "Urgente";
    // The black lines are not adjacent, one article is unknown and black M comes twice, so
    // grouping, skipping and duplicates are checked by a single load.
    document.orderInformation.orderLines = {{alamoBlackM, 2}, {alamoWhiteL, 3}, {9999, 7}, {alamoBlackS, 1}, {alamoBlackM, 4}};
    document.customer = validCustomer();
    document.filename = "Pedido Sol";
    document.orderIdentifier = 321;
    d.load(document);

    // Entries follow the first line of each garment. The unknown article is dropped, and both
    // lines of M stay in the entry unmerged.
    const std::vector<Draft::CartEntry> expected{
        {{alamo, tshirt, unisex, black}, {{sizeM, 2}, {sizeS, 1}, {sizeM, 4}}},
        {{alamo, tshirt, unisex, white}, {{sizeL, 3}}},
    };
    EXPECT_EQ(d.order, expected);
    EXPECT_EQ(d.customizedText, "");
    EXPECT_EQ(d.typographyIdentifier, lobster);
    EXPECT_EQ(d.orderComment, "Urgente");
    EXPECT_EQ(d.customer, validCustomer());
    EXPECT_EQ(d.filename, "Pedido Sol");
    // The server's number comes along: a send updates the cloud draft instead of adding an order.
    EXPECT_EQ(d.orderIdentifier, 321);
    const auto request = d.makeSaveRequest(OrderRequestType::saveCloud, false);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->orderIdentifier, 321);
    // The cart now holds another brand, but loading leaves the selection alone.
    EXPECT_EQ(d.validSelectedBrand(), ribera);
    // A size listed twice keeps its later units when shown.
    d.selectBrand(alamo);
    d.selectFormatAndGender(Draft::FormatAndGender{tshirt, unisex});
    EXPECT_EQ(d.unitsBySizeForSelection(false), (Units{{sizeM, 4}, {sizeS, 1}}));
}

TEST_F(DraftTest, AfterLoadingTwoBrandsNothingCanBeAddedUntilOneIsGone)
{
    Draft& d = draft();
    SaveTextileOrder document;
    document.orderInformation.orderLines = {{alamoBlackM, 2}, {riberaBlackM, 3}};
    d.load(document);
    // Loading accepts a mixed cart as it comes. The one-brand rule then refuses additions of
    // either brand, since each conflicts with the other's entry.
    EXPECT_FALSE(d.addToCart(1, alamoBlackS));
    EXPECT_FALSE(d.addToCart(1, riberaBlackM));
    ASSERT_TRUE(d.removeFromCart(item(riberaBlackM, 0, ribera, tshirt, unisex, black, sizeM, true)));
    EXPECT_TRUE(d.addToCart(1, alamoBlackS));
}

TEST_F(DraftTest, UnitsForTheSelectionPreferTheCartEntryOfTheSameGarment)
{
    Draft& d = draft();
    EXPECT_EQ(d.unitsBySizeForSelection(false), std::nullopt);
    d.selectBrand(alamo);
    EXPECT_EQ(d.unitsBySizeForSelection(true), std::nullopt);
    d.selectFormatAndGender(Draft::FormatAndGender{tshirt, unisex});
    d.selectColor(white);
    d.setQuantity(6, sizeL);
    EXPECT_EQ(d.unitsBySizeForSelection(false), (Units{{sizeL, 6}}));

    // A black T-shirt in the cart is shown for the white one too; the working units stay apart.
    d.addToCart(2, alamoBlackS);
    // The entry is matched by brand, type and gender without the colour.
    EXPECT_EQ(d.unitsBySizeForSelection(false), (Units{{sizeS, 2}}));
    EXPECT_EQ(d.unitsBySizeForSelection(true), (Units{{sizeL, 6}}));
    // A cart the catalogue no longer matches falls back to the working units.
    d.order.push_back({{alamo, tshirt, unisex, red}, {{sizeS, 1}}});
    // Red T-shirts do not exist, so the whole cart fails to resolve, the valid black entry
    // included.
    EXPECT_EQ(d.unitsBySizeForSelection(false), (Units{{sizeL, 6}}));
    // A working size the catalogue lacks makes the units unknown.
    d.selectedSizes[999] = 1;
    // The size was written straight into the map, because setQuantity refuses a size the catalogue
    // does not have.
    EXPECT_EQ(d.unitsBySizeForSelection(true), std::nullopt);
}

TEST_F(DraftTest, StoredColoursAndTypographiesAreCheckedAgainstTheCatalogue)
{
    Draft& d = draft();
    EXPECT_EQ(d.storedColor(alamo, tshirt, unisex), std::nullopt);
    // The colour must exist on an article of that very brand, type and gender.
    EXPECT_FALSE(d.setStoredColor(red, alamo, tshirt, unisex));
    ASSERT_TRUE(d.setStoredColor(white, alamo, tshirt, unisex));
    EXPECT_EQ(d.storedColor(alamo, tshirt, unisex), white);
    EXPECT_EQ(d.storedColor(alamo, apron, women), std::nullopt);
    EXPECT_EQ(d.storedColor(ribera, apron, women), std::nullopt);

    EXPECT_FALSE(d.selectTypography(999));
    EXPECT_EQ(d.typographyIdentifier, std::nullopt);
    ASSERT_TRUE(d.selectTypography(lobster));
    EXPECT_FALSE(d.selectTypography(999));
    // A refused typography leaves the earlier choice in place rather than clearing it.
    EXPECT_EQ(d.validSelectedTypography(), lobster);
}

TEST_F(DraftTest, OpeningAnOrderForEditingUsesTheOrdersOwnKind)
{
    // Holding the pointer keeps the old draft alive, so the identity checks below cannot be fooled
    // by a reused address.
    auto old = TextileIntermediateData::shared();
    old->customizedText = "Antes";
    SaveTextileOrder document;
    document.orderInformation.applicationType = ApplicationType::textilWine;
    document.orderInformation.message = "Bodega";
    document.orderInformation.orderLines = {{bodegaApronRedM, 12}};
    // The staff textile section is open at this point; the kind to open comes from the document.
    TextileIntermediateData::openForEditing(document);

    EXPECT_NE(TextileIntermediateData::shared(), old);
    EXPECT_EQ(draft().customizedText, "Bodega");
    EXPECT_EQ(AppSingleton::shared().actualSection, SectionIdentifier(SectionIdentifier::Textile{ApplicationType::textilWine}));
    EXPECT_EQ(AppSingleton::shared().actualApplicationType, ApplicationType::textilWine);
    const auto again = draft().makeSaveRequest(OrderRequestType::saveCloud, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->orderInformation.applicationType, ApplicationType::textilWine);
    // The line resolves only among the wine articles, which shows that the new draft works under
    // the kind just opened.
    EXPECT_EQ(lines(*again), (std::vector<std::pair<std::int64_t, std::uint64_t>>{{bodegaApronRedM, 12}}));
    // The staff textiles' own draft is still theirs.
    openSection(ApplicationType::textil);
    EXPECT_EQ(TextileIntermediateData::shared(), old);
}

}
