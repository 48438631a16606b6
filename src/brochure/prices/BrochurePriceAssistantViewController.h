#pragma once
// The server's price guidance for one format, laid out: brand and format, the column and row
// titles, the recommended prices of up to five rows ("-" where the server has none) and, per row,
// the brochure number that ends each row of the answer. It only shows what it is handed.
#include <optional>

#include "brochure/prices/PriceRecommendationResponse.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"

class BrochurePriceAssistantViewController : public ui::ViewController {
public:
    static constexpr const char* storyboardName = "Brochures";
    static constexpr const char* storyboardIdentifier = "BrochurePriceAssistantViewController";

    ui::Outlet<ui::Label> brandLabel;
    ui::Outlet<ui::Label> formatLabel;
    ui::OutletCollection<ui::Label> rows0;
    ui::OutletCollection<ui::Label> rows1;
    ui::OutletCollection<ui::Label> rows2;
    ui::OutletCollection<ui::Label> rows3;
    ui::OutletCollection<ui::Label> rows4;
    ui::OutletCollection<ui::Label> columns;
    ui::OutletCollection<ui::Label> prices0;
    ui::OutletCollection<ui::Label> prices1;
    ui::OutletCollection<ui::Label> prices2;
    ui::OutletCollection<ui::Label> prices3;
    ui::OutletCollection<ui::Label> prices4;
    ui::OutletCollection<ui::Label> brochureNumbers;
    // Set by the opener while it prepares the segue.
    std::optional<PriceRecommendationResponse> data;

    void sortOutletCollectionsByTag();
    void fillTable();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
