#pragma once
// The products section of the drink-menu editor: the beer brands the open menu kind may show, one
// block per brand with its formats as tiles, the brand counter with its bar, the filter bar, and
// the form for a brand of the user's own. Every tap on a tile goes straight to the shared draft;
// the limits are shown, never enforced. The editor's container makes a new one on every visit.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brochure/SelectHighlightCheckerDelegate.h"
#include "brochure/BrochureSection.h"
#include "brochure/SerializeAutoSave.h"
#include "brochure/products/BrochureBrands.h"
#include "brochure/products/PriorityBrandSelectorView.h"
#include "models/Brochures.h"
#include "platform/ui/TableView.h"
#include "ui/FormKeyboardViewController.h"
#include "ui/RoundedUITextField.h"

class BrochureIntermediateData;

class BrochureProductListViewController : public FormKeyboardViewController,
                                           public BrochureSection,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public ui::PickerViewDataSource,
                                          public ui::PickerViewDelegate,
                                          public SelectHighlightCheckerDelegate,
                                          public PriorityFilterDelegate,
                                          public SerializeAutoSave {
public:
    static constexpr const char* storyboardIdentifier = "BrochureProductListViewController";
    static constexpr const char* categoryHeaderIdentifier = "BeerCategoryHeader";

    ui::Outlet<ui::ProgressView> progressBar;
    ui::Outlet<PriorityBrandSelectorView> priorityBrandsFilter;
    ui::Outlet<ui::StackView> priorityBrandsStack1;
    ui::Outlet<ui::StackView> priorityBrandsStack2;
    ui::Outlet<ui::StackView> propertyStack;
    ui::Outlet<ui::StackView> newBrandStack;
    ui::Outlet<ui::PickerView> brandTypologyPicker;
    ui::Outlet<ui::PickerView> brandAgePicker;
    ui::Outlet<ui::PickerView> brandSubTipologyPicker;
    ui::Outlet<ui::PickerView> brandTastePicker;
    ui::Outlet<ui::PickerView> brandSegmentPicker;
    ui::Outlet<RoundedUITextField> brandNameTextField;
    ui::Outlet<ui::TextView> brandDescriptionTextView;
    ui::Outlet<ui::TableView> brandsTableView;
    ui::Outlet<ui::Label> informationLabel;
    ui::Outlet<ui::Label> minimumProductsSelectedLabel;
    ui::Outlet<ui::Label> maximumBrandsSelectedLabel;
    ui::Outlet<ui::Label> currentProductsSelectedLabel;
    ui::Outlet<ui::Label> setOfBrandsChoicesLabel;
    ui::OutletCollection<ui::View> elementsToHideOnChalkboard;
    ui::Outlet<ui::View> veloView;
    ui::Outlet<ui::ActivityIndicatorView> veloActivityIndicator;
    ui::Outlet<ui::View> formAddNewBrandView;

    // Taken again at load and at every appearance: the container may replace the shared draft.
    std::shared_ptr<BrochureIntermediateData> actualOrder;
    std::optional<Brochures> brochure;
    std::optional<Brochures::Type> informationBrochureType;
    // Every brand of the menu kind, and the ones the filter bar lets through, in display order.
    std::optional<BrandList> unfilteredBrandsList;
    std::optional<BrandList> brandsList;
    // One pair per entry of brandsList: the largest correction factors of the brand's two tile rows.
    std::vector<std::pair<double, double>> brandRowHeightsProportions;
    std::optional<std::set<std::int64_t>> userPriorityBrands;
    std::optional<std::int64_t> minimumNumberOfProducts;
    std::optional<std::int64_t> maximumNumberOfBrands;
    std::optional<std::int64_t> currentNumberOfSelections;
    // Chalkboards: the numbers of brands the chosen chalkboard format allows.
    std::vector<std::int64_t> numberOfFormatsToSelect;
    // Working list of the count: the formats found selected for the brand being looked at.
    std::vector<std::int64_t> brandsSelectedList;
    std::optional<std::vector<Brochures::BrandProperty>> brandPropertyList;
    std::optional<std::vector<Brochures::BrandTaste>> brandTasteList;
    std::optional<std::vector<Brochures::BrandTipology>> brandTypologyList;
    std::optional<std::vector<Brochures::BrandSubTipology>> brandSubTypologyList;
    std::optional<std::vector<Brochures::BrandAge>> brandAgeList;
    std::optional<std::vector<Brochures::ProductType>> productTypeList;
    std::optional<std::vector<Brochures::BrandSegment>> brandSegmentList;
    const std::string unselectedString = "Sin selección";

    // ---- Actions ----
    void searchTextFieldEditingChanged();
    void addNewBrandBtn();
    void closeFormNewBrandBtn();
    void createNewBrandBtn();

    // ---- Operations ----
    void setupProductList();
    // Counts the chosen brands (filters aside) and colours the bar.
    void refreshSelectionCounters();
    // The new-brand form's submission.
    void addNewBrand();
    // The height of the brand row of the section; stores the brand's pair of row maxima.
    double rowHeightProportions(ui::IndexPath indexPath);

    void applyFilter() override;
    void saveToDraft() override;
    bool setFormatSelected(bool selected, std::int64_t formatId, std::int64_t brandId) override;
    std::optional<bool> isFormatSelected(std::int64_t formatId, std::int64_t brandId) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    int numberOfSections(ui::TableView&) override;
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::View> viewForHeader(ui::TableView& table, int section) override;
    double heightForHeader(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath indexPath) override;

    int numberOfComponents(ui::PickerView&) override { return 1; }
    int numberOfRows(ui::PickerView& picker, int component) override;
    std::optional<std::string> pickerTitleForRow(ui::PickerView& picker, int row, int component) override;
    std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView& picker, int row, int component,
        std::shared_ptr<ui::View> reusingView) override;

private:
    void resetRowHeights();
    std::array<ui::PickerView*, 5> newBrandPickers() const;
    bool isChalkboard() const;
    void applyChalkboardRule();
    void showAlertLater(const std::string& title, const std::string& message);
    std::weak_ptr<BrochureProductListViewController> weakSelf();
};
