#include "brochure/screens/StyleSectionFixture.h"

#include "ui/AttributesTableViewCell.h"

namespace {

using style_fixture::StyleTest;
using Value = SaveBrochuresOrder::Menu::MenuStyleAttribute;
using Values = std::vector<std::tuple<std::int64_t, std::int64_t, std::optional<std::string>, std::optional<std::int64_t>>>;

Values values(const std::optional<std::vector<Value>>& list)
{
    Values shown;
    for (const Value& value : list.value_or(std::vector<Value>{}))
        shown.emplace_back(value.attributeId, value.menuStyleId, value.value, value.valueListId);
    return shown;
}

// What the user gave the beer menu's styles.
Values given(const BrochureIntermediateData& draft)
{
    return values(draft.choicesOf(BrochureType::beer).styleAttributes);
}

// What the beer menu sends of them.
Values sent(const BrochureIntermediateData& draft)
{
    return values(draft.validChoicesOf(BrochureType::beer).styleAttributes);
}

class AttributeTest : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        chooseBrand(101);   // the style with attributes comes first
    }
};

// The style in front is settled from the first look: its table shows the values the kind sends,
// each list's first value too, and a look writes none of them.
TEST_F(AttributeTest, TheFrontStylesTableShowsWhatTheKindSendsAndALookWritesNothing)
{
    auto& screen = open();
    EXPECT_FALSE(screen.attributeTableStackView->isHidden());
    EXPECT_EQ(screen.attributeTableTitleLabel->text(), "Personaliza la portada de tu Carta de cervezas");
    // Text, list, image and decimal rows: 68 + 114 + 68 + 68.
    EXPECT_EQ(screen.attributesConstrains->constant(), 318);
    EXPECT_EQ(screen.attributeTable->numberOfRows(0), 4);
    EXPECT_TRUE(shows("PickerView elementPickerView «Azul»"));
    screen.saveToDraft();
    EXPECT_EQ(beerChoices(), BrochureIntermediateData::KindChoices{});
    // Both styles the menu shows: the printed one's, then the online one's.
    EXPECT_EQ(sent(*draft()), (Values{{61, 21, "", std::nullopt}, {62, 21, "", 72}, {63, 21, "", std::nullopt}, {66, 21, "", std::nullopt},
                                  {65, 22, "", std::nullopt}}));
}

// Each style keeps what was given to it: turned away and back, it shows the same values and the
// menu sends the same; another style the user settles on shows its own.
TEST_F(AttributeTest, EachStyleKeepsTheValuesGivenToIt)
{
    auto& screen = open();
    run("type inputTextField@0.0 Bar Pepe\\n");
    run("pick elementPickerView@0.1 2");
    run("type inputTextField@0.3 12,50\\n");
    const Values expected{{61, 21, "Bar Pepe", std::nullopt}, {62, 21, "", 73}, {63, 21, "", std::nullopt}, {66, 21, "12,50", std::nullopt},
        {65, 22, "", std::nullopt}};
    EXPECT_EQ(sent(*draft()), expected);

    run("carousel detailedCarousel 1");
    EXPECT_TRUE(shows("Label nameLabel «Lema»"));
    run("carousel detailedCarousel 0");
    EXPECT_TRUE(shows("TextField inputTextField «Bar Pepe»"));
    EXPECT_TRUE(shows("PickerView elementPickerView «Verde»"));
    screen.saveToDraft();
    EXPECT_EQ(sent(*draft()), expected);

    // A new visit shows them at once.
    auto& again = open();
    EXPECT_FALSE(again.attributeTableStackView->isHidden());
    EXPECT_TRUE(shows("TextField inputTextField «Bar Pepe»"));
    EXPECT_TRUE(shows("PickerView elementPickerView «Verde»"));
}

// A text emptied again is the empty text it showed; the count fields are no attributes.
TEST_F(AttributeTest, AnEmptiedTextIsTheEmptyTextItShowedAndTheCountFieldsAreNoAttributes)
{
    setLanguage();
    open();
    run("type inputTextField@0.0 Bar\\n");
    run("clear inputTextField@0.0");
    run("type numberBrochuresTextField 5\\n");
    EXPECT_EQ(std::get<2>(sent(*draft())[0]), "");
    for (const auto& value : given(*draft()))
        EXPECT_NE(std::get<2>(value), "5");
}

TEST_F(AttributeTest, ADecimalAttributeGetsTheDecimalKeyboardExceptOnTheFirstRow)
{
    auto& screen = open();
    run("tap inputTextField@0.3");
    auto* decimal = dynamic_cast<AttributesTableViewCell*>(screen.attributeTable->cellForRow({0, 3}));
    ASSERT_TRUE(decimal);
    EXPECT_EQ(decimal->inputTextField->keyboardType(), ui::KeyboardType::decimalPad);
    run("tap inputTextField@0.0");
    EXPECT_EQ(screen.activeTextInput.get(), dynamic_cast<AttributesTableViewCell*>(screen.attributeTable->cellForRow({0, 0}))->inputTextField.get());

    // The same attribute first in its style keeps the keyboard it has.
    brochures().styles[0].attributesList = {style_fixture::attribute(66, "Precio del menú", 3)};
    auto& first = open();
    run("tap inputTextField@0.0");
    auto* cell = dynamic_cast<AttributesTableViewCell*>(first.attributeTable->cellForRow({0, 0}));
    EXPECT_EQ(cell->inputTextField->keyboardType(), ui::KeyboardType::defaultType);
}

TEST_F(AttributeTest, AStyleWithoutAttributesLeavesTheValuesAndTheHiddenTable)
{
    draft()->selectedBrands.clear();
    brochures().styles[2].attributesList.clear();   // "Moderno", first without chosen brands
    for (const auto& value : std::vector<Value>{{61, 21, "Bar", std::nullopt}})
        draft()->setStyleAttribute(BrochureType::beer, value);
    auto& screen = open();
    EXPECT_TRUE(screen.attributeTableStackView->isHidden());
    run("carousel detailedCarousel 0");
    screen.saveToDraft();
    EXPECT_TRUE(screen.attributeTableStackView->isHidden());
    EXPECT_EQ(given(*draft()), (Values{{61, 21, "Bar", std::nullopt}}));
    EXPECT_EQ(beerChoices().style, 23) << "the style settled on is the user's";
}

// The printed and the online style each keep their values, whichever section the user was in.
TEST_F(AttributeTest, PrintedAndDigitalStylesKeepTheirOwnValues)
{
    open();
    run("type inputTextField@0.0 Bar Pepe\\n");
    open(true);
    run("type inputTextField@0.0 Hola\\n");
    EXPECT_EQ(given(*draft()), (Values{{61, 21, "Bar Pepe", std::nullopt}, {65, 22, "Hola", std::nullopt}}));

    open();
    EXPECT_TRUE(shows("TextField inputTextField «Bar Pepe»"));
    const Values shown = sent(*draft());
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], std::make_tuple(std::int64_t{61}, std::int64_t{21}, std::optional<std::string>("Bar Pepe"), std::optional<std::int64_t>()));
    EXPECT_EQ(shown[4], std::make_tuple(std::int64_t{65}, std::int64_t{22}, std::optional<std::string>("Hola"), std::optional<std::int64_t>()));
}

// A carousel of one style cannot be turned: that style is settled as it is shown, its table
// shown, and nothing written until the user gives a value.
TEST_F(AttributeTest, AnOnlyStyleShowsItsTableAndKeepsWhatIsTypedThere)
{
    brochures().styles.erase(brochures().styles.begin() + 2);   // the printed beer menu keeps "Clásico" alone
    auto& screen = open();
    ASSERT_EQ(styleIds(screen), std::vector<std::int64_t>{21});
    EXPECT_FALSE(screen.attributeTableStackView->isHidden());
    screen.saveToDraft();
    EXPECT_EQ(beerChoices(), BrochureIntermediateData::KindChoices{});
    run("type inputTextField@0.0 Bar Pepe\n");

    open();
    EXPECT_TRUE(shows("TextField inputTextField «Bar Pepe»"));
    EXPECT_EQ(std::get<2>(sent(*draft())[0]), "Bar Pepe");
}

TEST_F(AttributeTest, TextBeingTypedIsStoredWhenTheContainerAsksForTheCopy)
{
    auto& screen = open();
    run("type inputTextField@0.0 Bar Pe");
    screen.saveToDraft();
    EXPECT_EQ(std::get<2>(sent(*draft())[0]), "Bar Pe");
}

}
