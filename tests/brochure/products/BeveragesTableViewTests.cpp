#include "brochure/products/BeveragesTableView.h"

#include "brochure/products/DrinkListFixture.h"

namespace {

using namespace products_fixture;
using Screen = DrinkListScreen;

TEST_F(DrinkListTest, PricesAndDescriptionsGoToTheDraftsRecords)
{
    draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace);
    Screen& list = openList();
    EXPECT_EQ(list.firstPriceLabel->text(), "PVP Recomendado Estándar");
    EXPECT_FALSE(list.secondPriceLabel->isHidden());
    EXPECT_EQ(list.secondPriceLabel->text(), "PVP Recomendado Terraza");
    chooseRefrescosCola();
    run("select availableProductsTableView 0 0");   // Limón
    run("select availableCategoriesTableView 0 0");
    run("select availableProductsTableView 0 0");   // Solo
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->tag(), 102);
    EXPECT_EQ(chosenRow(1, 0).secondaryPriceCurrencyTextField->tag(), 103);
    EXPECT_EQ(chosenRow(0, 0).secondaryPriceCurrencyTextField->tag(), 101);

    run("clear firstPriceCurrencyTextField@1.0");
    // Keys that make no number, from a hardware keyboard (the decimal pad has none), are refused.
    EXPECT_FALSE(ui::userType(*chosenRow(1, 0).firstPriceCurrencyTextField, "3,5€x\n", ui::KeySource::hardwareKeyboard));
    EXPECT_EQ(record(101)->price1, std::optional<double>(3.5));
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->text(), "3,50\u00a0€");
    EXPECT_TRUE(chosenRow(1, 0).secondaryPriceCurrencyTextField->isFirstResponder()) << "Return walks to the next price";
    run("type secondaryPriceCurrencyTextField@1.0 4\\n");
    EXPECT_TRUE(chosenRow(1, 1).firstPriceCurrencyTextField->isFirstResponder());
    EXPECT_EQ(record(101)->price2, std::optional<double>(4));
    run("type descriptionTextField@1.0 Bien fría\\n");
    EXPECT_EQ(record(101)->description, std::optional<std::string>("Bien fría"));

    // An emptied price keeps the stored one, and the field stays empty when edited again.
    run("clear firstPriceCurrencyTextField@1.0");
    run("type descriptionTextField@1.0 \\n");
    EXPECT_EQ(record(101)->price1, std::optional<double>(3.5));
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->text(), "");
    run("tap firstPriceCurrencyTextField@1.0");
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->text(), "");

    auto* header = dynamic_cast<BeveragesTableViewCellHeader*>(list.selectedProductsTable->headerView(1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->descriptionTextField->text(), "");
    EXPECT_FALSE(ui::userType(*header->descriptionTextField, "Con y sin gas\n"));
    header->descriptionTextField->resignFirstResponder();
    EXPECT_EQ(header->category->identifier, 1);
    EXPECT_EQ(draft()->beverageCategoryInformation.front()->identifier, 1);
    EXPECT_EQ(draft()->beverageCategoryInformation.front()->description, std::optional<std::string>("Con y sin gas"));
    list.selectedProductsTable->reloadData();
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->text(), "3,50\u00a0€");

    // A kind without a second price shows none; the user's type stays for the next kind.
    openMenu(BrochureType::chalkboard);
    Screen& withoutSecondPrice = openList();
    EXPECT_TRUE(withoutSecondPrice.secondPriceLabel->isHidden());
    EXPECT_EQ(draft()->selectedSecondPriceType(BrochureType::beer), PriceType::terrace);
}

// Drinks read typed money as the price table does: a point before one or two digits is a decimal
// point, and what is not clearly an amount is refused with its reason while the price stays.
TEST_F(DrinkListTest, TypedPricesFollowTheOneRuleForMoney)
{
    openList();
    chooseRefrescosCola();
    const std::string refusal = "Importe no válido | ";
    const std::string kept = "\nSe mantiene el importe anterior. | Aceptar";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"2.5", std::nullopt},
        {"2.500", "«2.500» no deja claro si el punto separa los miles o los decimales. Escriba los decimales con coma, por ejemplo 2,50."},
        {"9999999", "«9999999» supera el máximo de 9999,99\u00a0€."},
        {std::string(400, '9'), "«" + std::string(24, '9') + "…» es demasiado largo para ser un importe."},
    };
    for (const auto& [typed, reason] : cases) {
        run("clear firstPriceCurrencyTextField@0.0");
        run("type firstPriceCurrencyTextField@0.0 " + typed + "\\n");
        EXPECT_EQ(record(101)->price1, std::optional<double>(2.5)) << typed;
        EXPECT_EQ(chosenRow(0, 0).firstPriceCurrencyTextField->text(), "2,50\u00a0€") << typed;
        EXPECT_EQ(alerts(), reason ? std::vector<std::string>{refusal + *reason + kept} : std::vector<std::string>{}) << typed;
        if (reason)
            run("alert Aceptar");
    }
}

}
