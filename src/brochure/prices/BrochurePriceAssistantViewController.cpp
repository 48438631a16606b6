#include "brochure/prices/BrochurePriceAssistantViewController.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr int rowTitlesPerBlock = 4;
constexpr int pricesPerRow = 3;
constexpr int numberedRows = 5;

// A collection of `count` labels, tagged in order, added to a new horizontal stack.
ui::OutletCollection<ui::Label> addLabels(ui::StackView& parent, const std::string& name, int count)
{
    auto line = std::make_shared<ui::StackView>();
    line->setIdentifier(name + "StackView");
    line->setAxis(ui::LayoutAxis::horizontal);
    line->setSpacing(8);
    parent.addArrangedSubview(line);
    ui::OutletCollection<ui::Label> labels;
    for (int index = 0; index < count; ++index) {
        auto label = std::make_shared<ui::Label>();
        label->setIdentifier(name + "_" + std::to_string(index));
        label->setTag(index + 1);
        line->addArrangedSubview(label);
        labels.emplace_back(label);
    }
    return labels;
}

template <class Count>
std::size_t smaller(std::size_t a, Count b)
{
    return std::min(a, static_cast<std::size_t>(b));
}

}

void BrochurePriceAssistantViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();
    auto content = root.add<ui::StackView>("priceAssistantStackView");
    content->setAxis(ui::LayoutAxis::vertical);
    content->setSpacing(10);
    content->setFrame({20, 20, bounds.size.width - 40, bounds.size.height - 40});
    auto brand = std::make_shared<ui::Label>();
    brand->setIdentifier("brandLabel");
    content->addArrangedSubview(brand);
    brandLabel = brand;
    auto format = std::make_shared<ui::Label>();
    format->setIdentifier("formatLabel");
    content->addArrangedSubview(format);
    formatLabel = format;

    columns = addLabels(*content, "columns", pricesPerRow);
    const std::array<ui::OutletCollection<ui::Label>*, numberedRows> titles{&rows0, &rows1, &rows2, &rows3, &rows4};
    const std::array<ui::OutletCollection<ui::Label>*, numberedRows> prices{&prices0, &prices1, &prices2, &prices3, &prices4};
    for (std::size_t block = 0; block < titles.size(); ++block) {
        *titles[block] = addLabels(*content, "rows" + std::to_string(block), rowTitlesPerBlock);
        *prices[block] = addLabels(*content, "prices" + std::to_string(block), pricesPerRow);
    }
    brochureNumbers = addLabels(*content, "brochureNumbers", numberedRows);

    // The way back of a presented sheet.
    auto close = std::make_shared<ui::Button>();
    close->setIdentifier("closeButton");
    close->setTitle("Cerrar");
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismiss(true); });
    content->addArrangedSubview(close);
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

    if (answer.files.size() >= 2) {
        for (auto* block : {&rows0, &rows1, &rows2, &rows3, &rows4}) {
            for (std::size_t k = 0; k < smaller(answer.files.size() - 1, block->size()); ++k)
                (*block)[k]->setText(answer.files[k]);
        }
    }
    for (std::size_t j = 0; j < smaller(answer.columns.size(), columns.size()); ++j)
        columns[j]->setText(answer.columns[j]);
    for (std::size_t k = 0; k < smaller(brochureNumbers.size(), answer.table.size()); ++k) {
        if (answer.table[k].empty())
            continue;
        brochureNumbers[k]->setText(answer.table[k].back().value_or(""));
    }
    const std::array<ui::OutletCollection<ui::Label>*, numberedRows> prices{&prices0, &prices1, &prices2, &prices3, &prices4};
    for (std::size_t k = 0; k < smaller(answer.table.size(), prices.size()); ++k) {
        const auto& row = answer.table[k];
        ui::OutletCollection<ui::Label>& labels = *prices[k];
        for (std::size_t j = 0; j < smaller(row.size(), labels.size()); ++j)
            labels[j]->setText(row[j].value_or("-"));
    }
}
