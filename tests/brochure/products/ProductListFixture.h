/*
 * Opens the products screen and reads its brand rows, headers and format tiles for the tests.
 * openList has to come before the reading helpers, while chooseCustomerPriorities changes the
 * draft and belongs before it. fillNewBrand only fills the form, and leaves saving to the test.
 */
#pragma once
// The products section as the editor shows it, with helpers to read its rows and fill its new-brand form.
#include "brochure/products/BrochureProductListViewController.h"
#include "brochure/SelectableHighlightableElement.h"
#include "brochure/products/BrandSelectorCell.h"
#include "brochure/products/ScreenFixture.h"

namespace products_fixture {

using ProductListScreen = BrochureProductListViewController;

class ProductListTest : public ScreenTest {
protected:
    ProductListScreen& openList()
    {
        screen = open<ProductListScreen>(ProductListScreen::storyboardIdentifier);
        return *screen;
    }

    // Reads the screen's own list, in its order and after filtering, not the table cells.
    std::vector<std::int64_t> shownBrands() const
    {
        std::vector<std::int64_t> ids;
        for (const auto& brand : *screen->brandsList)
            ids.push_back(brand->id);
        return ids;
    }

    BrandSelectorCell& row(int section)
    {
        // Each brand is a section with a single row, so the section number alone finds its cell.
        auto* cell = dynamic_cast<BrandSelectorCell*>(screen->brandsTableView->cellForRow({section, 0}));
        EXPECT_NE(cell, nullptr) << section;
        return *cell;
    }

    static std::vector<SelectableHighlightableElement*> tiles(ui::StackView& stack)
    {
        std::vector<SelectableHighlightableElement*> found;
        for (const auto& view : stack.arrangedSubviews())
            found.push_back(dynamic_cast<SelectableHighlightableElement*>(view.get()));
        return found;
    }

    std::string headerText(int section)
    {
        auto* header = dynamic_cast<ui::TableViewCell*>(screen->brandsTableView->headerView(section));
        return header ? header->textLabel().text() : "(sin cabecera)";
    }

    void chooseCustomerPriorities(std::vector<std::int64_t> brands)
    {
        // Replaces the draft's whole customer, so anything set on it earlier is lost.
        Customer customer;
        customer.priorityBrandIdentifiers = std::move(brands);
        draft()->customerInformation = customer;
    }

    // Fills the new-brand form: segment, typology and taste rows, optional sub-typology and age rows.
    void fillNewBrand(const std::string& name, int segment, int typology, int taste, int subTypology = 0, int age = 0)
    {
        run("tap addNewBrandButton");
        run("clear brandNameTextField");
        // As a keyboard types it, blanks included.
        EXPECT_FALSE(ui::userType(*screen->brandNameTextField, name));
        // The arguments are picker rows, not catalogue identifiers; an age or sub-typology left
        // out selects row 0.
        screen->brandSegmentPicker->userSelect(segment, 0);
        screen->brandTypologyPicker->userSelect(typology, 0);
        screen->brandTastePicker->userSelect(taste, 0);
        screen->brandSubTipologyPicker->userSelect(subTypology, 0);
        screen->brandAgePicker->userSelect(age, 0);
    }

    std::shared_ptr<ProductListScreen> screen;
};

}
