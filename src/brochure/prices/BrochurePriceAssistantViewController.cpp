/*
 * Builds a sheet of labels in code and fills it from the recommendation in `data`: brand, format,
 * column headings, five blocks of row titles and prices, and a line of closing numbers. Loading
 * creates the labels, viewDidLoad then puts every collection in tag order, and each appearance
 * writes the texts again. Texts are matched to labels by position alone, so a collection's order
 * must follow the order of the answer's lists.
 */
#include "brochure/prices/BrochurePriceAssistantViewController.h"

#include <algorithm>
#include <array>
#include <string>

#include "brochure/prices/PriceLayout.h"

namespace {

constexpr int rowTitlesPerBlock = 4;
constexpr int pricesPerRow = 3;
// Also the length of the pointer arrays below: raised without adding members to their lists, it
// would leave null pointers at the end, which the loops dereference.
constexpr int numberedRows = 5;

// A collection of `count` labels, tagged in order, in a line of their own.
ui::OutletCollection<ui::Label> addLabels(ui::StackView& parent, const std::string& name, int count)
{
    auto line = price_layout::addGroup(parent, name + "StackView", ui::LayoutAxis::horizontal);
    ui::OutletCollection<ui::Label> labels;
    for (int index = 0; index < count; ++index) {
        auto label = price_layout::addArranged<ui::Label>(*line, name + "_" + std::to_string(index));
        // Tags start at 1, so sorting by tag gives back the order of creation: tag 1 is index 0.
        label->setTag(index + 1);
        labels.emplace_back(label);
    }
    return labels;
}

// The cast gives std::min two arguments of one type; `b` must not be negative, or it would turn
// into a huge bound.
template <class Count>
std::size_t smaller(std::size_t a, Count b)
{
    return std::min(a, static_cast<std::size_t>(b));
}

}

void BrochurePriceAssistantViewController::loadView()
{
    ViewController::loadView();
    auto content = price_layout::addContentStack(view(), "priceAssistantStackView");
    brandLabel = price_layout::addArranged<ui::Label>(*content, "brandLabel");
    formatLabel = price_layout::addArranged<ui::Label>(*content, "formatLabel");
    columns = addLabels(*content, "columns", pricesPerRow);
    const std::array<ui::OutletCollection<ui::Label>*, numberedRows> titles{&rows0, &rows1, &rows2, &rows3, &rows4};
    const std::array<ui::OutletCollection<ui::Label>*, numberedRows> prices{&prices0, &prices1, &prices2, &prices3, &prices4};
    for (std::size_t block = 0; block < titles.size(); ++block) {
        *titles[block] = addLabels(*content, "rows" + std::to_string(block), rowTitlesPerBlock);
        *prices[block] = addLabels(*content, "prices" + std::to_string(block), pricesPerRow);
    }
    brochureNumbers = addLabels(*content, "brochureNumbers", numberedRows);
    // The way back of a presented sheet.
    price_layout::addButton(*content, "closeButton", "Cerrar", [this] { dismiss(true); });
}

void BrochurePriceAssistantViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    sortOutletCollectionsByTag();
}

void BrochurePriceAssistantViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    fillTable();
}

void BrochurePriceAssistantViewController::sortOutletCollectionsByTag()
{
    // Pointers let the loop replace the members themselves; a new collection has to be listed here
    // too.
    for (auto* collection : {&columns, &brochureNumbers, &prices0, &prices1, &prices2, &prices3, &prices4, &rows0, &rows1, &rows2, &rows3, &rows4})
        *collection = ui::sortedByTag(std::move(*collection));
}

void BrochurePriceAssistantViewController::fillTable()
{
    if (!data)
        return;
    const PriceRecommendationResponse& answer = *data;
    brandLabel->setText(answer.brandName.value_or(""));
    formatLabel->setText(answer.productName.value_or(""));

    // The last entry of `files` gets no row title: five entries fill four labels. The check also
    // keeps `size() - 1` from wrapping round on an empty list.
    if (answer.files.size() >= 2) {
        for (auto* block : {&rows0, &rows1, &rows2, &rows3, &rows4}) {
            for (std::size_t k = 0; k < smaller(answer.files.size() - 1, block->size()); ++k)
                (*block)[k]->setText(answer.files[k]);
        }
    }
    for (std::size_t j = 0; j < smaller(answer.columns.size(), columns.size()); ++j)
        columns[j]->setText(answer.columns[j]);
    for (std::size_t k = 0; k < smaller(brochureNumbers.size(), answer.table.size()); ++k) {
        // back() needs at least one cell.
        if (answer.table[k].empty())
            continue;
        // A row's last cell is its number: of four cells, the first three go to the price labels
        // and the fourth here.
        brochureNumbers[k]->setText(answer.table[k].back().value_or(""));
    }
    const std::array<ui::OutletCollection<ui::Label>*, numberedRows> prices{&prices0, &prices1, &prices2, &prices3, &prices4};
    for (std::size_t k = 0; k < smaller(answer.table.size(), prices.size()); ++k) {
        const auto& row = answer.table[k];
        ui::OutletCollection<ui::Label>& labels = *prices[k];
        // A null price shows as a dash, while labels beyond the row's end keep the text they had.
        for (std::size_t j = 0; j < smaller(row.size(), labels.size()); ++j)
            labels[j]->setText(row[j].value_or("-"));
    }
}
