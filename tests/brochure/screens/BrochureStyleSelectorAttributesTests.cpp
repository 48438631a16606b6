#include "brochure/screens/StyleSectionFixture.h"

#include "ui/AttributesTableViewCell.h"

namespace {

using style_fixture::StyleTest;
using Value = SaveBrochuresOrder::Menu::MenuStyleAttribute;

std::vector<std::tuple<std::int64_t, std::int64_t, std::optional<std::string>, std::optional<std::int64_t>>> values(
    const BrochureIntermediateData& draft)
{
    std::vector<std::tuple<std::int64_t, std::int64_t, std::optional<std::string>, std::optional<std::int64_t>>> shown;
    for (const Value& value : draft.choicesOf(BrochureType::beer).styleAttributes.value_or(std::vector<Value>{}))
        shown.emplace_back(value.attributeId, value.menuStyleId, value.value, value.valueListId);
    return shown;
}

class AttributeTest : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        chooseBrand(101);   // the style with attributes comes first
    }
};

TEST_F(AttributeTest, SettlingOnAStyleStartsItsValuesEmptyAndShowsItsRows)
{
    auto& screen = open();
    EXPECT_TRUE(screen.attributeTableStackView->isHidden());
    run("carousel detailedCarousel 0");
    EXPECT_FALSE(screen.attributeTableStackView->isHidden());
    EXPECT_EQ(screen.attributeTableTitleLabel->text(), "Personaliza la portada de tu Carta de cervezas");
    // Text, list, image and decimal rows: 68 + 114 + 68 + 68.
    EXPECT_EQ(screen.attributesConstrains->constant(), 318);
    EXPECT_EQ(screen.attributeTable->numberOfRows(0), 4);
    // The list row shows its first value by position and the draft keeps it at once.
    EXPECT_TRUE(shows("PickerView elementPickerView «Azul»"));
    const auto expected = std::vector<std::tuple<std::int64_t, std::int64_t, std::optional<std::string>, std::optional<std::int64_t>>>{
        {61, 21, "", std::nullopt}, {62, 21, "", 72}, {63, 21, "", std::nullopt}, {66, 21, "", std::nullopt}};
    EXPECT_EQ(values(*draft()), expected);
}

TEST_F(AttributeTest, EnteredValuesStayWithTheirStyleUntilAnotherIsChosen)
{
    open();
    run("carousel detailedCarousel 0");
    run("type inputTextField@0.0 Bar Pepe\\n");
    run("pick elementPickerView@0.1 2");
    run("type inputTextField@0.3 12,50\\n");
    auto stored = values(*draft());
    EXPECT_EQ(std::get<2>(stored[0]), "Bar Pepe");
    EXPECT_EQ(std::get<3>(stored[1]), 73);
    EXPECT_EQ(std::get<2>(stored[3]), "12,50");

    // Settling again on the stored style keeps them; the table shows them.
    run("carousel detailedCarousel 0");
    EXPECT_EQ(values(*draft()), stored);
    EXPECT_TRUE(shows("TextField inputTextField «Bar Pepe»"));
    EXPECT_TRUE(shows("PickerView elementPickerView «Verde»"));

    // A new visit shows them at once, before any swipe, and keeps them.
    auto& again = open();
    EXPECT_FALSE(again.attributeTableStackView->isHidden());
    EXPECT_EQ(again.attributesConstrains->constant(), 318);
    EXPECT_TRUE(shows("TextField inputTextField «Bar Pepe»"));
    EXPECT_TRUE(shows("PickerView elementPickerView «Verde»"));
    run("carousel detailedCarousel 0");
    EXPECT_EQ(values(*draft()), stored);

    // Another style and back: the values start anew.
    run("carousel detailedCarousel 1");
    EXPECT_EQ(values(*draft()).size(), 1u);
    run("carousel detailedCarousel 0");
    EXPECT_EQ(std::get<2>(values(*draft())[0]), "");
    EXPECT_FALSE(again.attributeTableStackView->isHidden());
}

TEST_F(AttributeTest, EmptyingATextStoresNoValueAndTheCountFieldsAreNoAttributes)
{
    open();
    run("carousel detailedCarousel 0");
    run("type inputTextField@0.0 Bar\\n");
    run("clear inputTextField@0.0");
    run("type numberBrochuresTextField 5\\n");
    EXPECT_EQ(std::get<2>(values(*draft())[0]), std::nullopt);
    for (const auto& value : values(*draft()))
        EXPECT_NE(std::get<2>(value), "5");
}

TEST_F(AttributeTest, ADecimalAttributeGetsTheDecimalKeyboardExceptOnTheFirstRow)
{
    auto& screen = open();
    run("carousel detailedCarousel 0");
    run("tap inputTextField@0.3");
    auto* decimal = dynamic_cast<AttributesTableViewCell*>(screen.attributeTable->cellForRow({0, 3}));
    ASSERT_TRUE(decimal);
    EXPECT_EQ(decimal->inputTextField->keyboardType(), ui::KeyboardType::decimalPad);
    run("tap inputTextField@0.0");
    EXPECT_EQ(screen.activeTextInput.get(), dynamic_cast<AttributesTableViewCell*>(screen.attributeTable->cellForRow({0, 0}))->inputTextField.get());

    // The same attribute first in its style keeps the keyboard it has.
    brochures().styles[0].attributesList = {style_fixture::attribute(66, "Precio del menú", 3)};
    auto& first = open();
    run("carousel detailedCarousel 0");
    run("tap inputTextField@0.0");
    auto* cell = dynamic_cast<AttributesTableViewCell*>(first.attributeTable->cellForRow({0, 0}));
    EXPECT_EQ(cell->inputTextField->keyboardType(), ui::KeyboardType::defaultType);
}

TEST_F(AttributeTest, AStyleWithoutAttributesLeavesTheValuesAndTheHiddenTable)
{
    draft()->selectedBrands.clear();
    brochures().styles[2].attributesList.clear();   // "Moderno", first without chosen brands
    draft()->choicesOf(BrochureType::beer).styleAttributes = std::vector<Value>{{61, 21, "Bar", std::nullopt}};
    auto& screen = open();
    run("carousel detailedCarousel 0");
    EXPECT_TRUE(screen.attributeTableStackView->isHidden());
    EXPECT_EQ(values(*draft()).size(), 1u);
    EXPECT_EQ(beerChoices().style, 23);
}

// Settling on a digital style compares with the stored digital style, so the printed style's
// values survive the digital section and the reverse.
TEST_F(AttributeTest, PrintedAndDigitalStylesKeepTheirOwnValues)
{
    open();
    run("carousel detailedCarousel 0");
    run("type inputTextField@0.0 Bar Pepe\\n");

    open(true);
    run("carousel detailedCarousel 0");
    run("type inputTextField@0.0 Hola\\n");
    const auto both = values(*draft());
    ASSERT_EQ(both.size(), 5u);
    EXPECT_EQ(both[0], std::make_tuple(std::int64_t{61}, std::int64_t{21}, std::optional<std::string>("Bar Pepe"), std::optional<std::int64_t>()));
    EXPECT_EQ(both[4], std::make_tuple(std::int64_t{65}, std::int64_t{22}, std::optional<std::string>("Hola"), std::optional<std::int64_t>()));

    // Back in the printed section the stored style opens with its values.
    open();
    run("carousel detailedCarousel 0");
    EXPECT_TRUE(shows("TextField inputTextField «Bar Pepe»"));
    EXPECT_EQ(values(*draft()), both);
}

// A style stored by a copy, without a settle, has no values yet: its table waits for the settle,
// which starts them, so that what the user types there is kept.
TEST_F(AttributeTest, AStoredStyleWithoutValuesGetsThemWhenItSettles)
{
    beerChoices().style = 21;
    draft()->choicesOf(BrochureType::beer).styleAttributes = std::vector<Value>{{65, 22, "Hola", std::nullopt}};
    draft()->choicesOf(BrochureType::beer).styleDigital = 22;
    auto& screen = open();
    EXPECT_TRUE(screen.attributeTableStackView->isHidden());
    run("carousel detailedCarousel 0");
    EXPECT_FALSE(screen.attributeTableStackView->isHidden());
    run("type inputTextField@0.0 Bar Pepe\\n");
    const auto stored = values(*draft());
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0], std::make_tuple(std::int64_t{65}, std::int64_t{22}, std::optional<std::string>("Hola"), std::optional<std::int64_t>()));
    EXPECT_EQ(stored[1], std::make_tuple(std::int64_t{61}, std::int64_t{21}, std::optional<std::string>("Bar Pepe"), std::optional<std::int64_t>()));
}

// A carousel of one style cannot be turned, so it never settles: that style is settled as shown.
TEST_F(AttributeTest, AnOnlyStyleShowsItsTableWithoutASettleAndKeepsItsCoverBrands)
{
    brochures().styles.erase(brochures().styles.begin() + 2);   // the printed beer menu keeps "Clásico" alone
    auto& screen = open();
    ASSERT_EQ(styleIds(screen), std::vector<std::int64_t>{21});
    EXPECT_FALSE(screen.attributeTableStackView->isHidden());
    EXPECT_EQ(beerChoices().style, 21);
    ASSERT_EQ(values(*draft()).size(), 4u);
    run("type inputTextField@0.0 Bar Pepe\n");
    beerChoices().logos = BrochureIntermediateData::LogoIdentifiers{51, 52, 51, 1, 2, 3};

    // Shown again, it keeps what was typed and its cover brands.
    open();
    EXPECT_TRUE(shows("TextField inputTextField «Bar Pepe»"));
    EXPECT_EQ(std::get<2>(values(*draft())[0]), "Bar Pepe");
    EXPECT_TRUE(beerChoices().logos.has_value());
}

TEST_F(AttributeTest, TextBeingTypedIsStoredWhenTheContainerAsksForTheCopy)
{
    auto& screen = open();
    run("carousel detailedCarousel 0");
    run("type inputTextField@0.0 Bar Pe");
    screen.saveToDraft();
    EXPECT_EQ(std::get<2>(values(*draft())[0]), "Bar Pe");
}

}
