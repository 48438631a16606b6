#pragma once
// The module editor: a primary bottle format and its boxes, optionally a secondary one, a
// promotion code and the module's price, with the price per bottle worked out as the user types.
// Opened by the module list with a module to edit, or with the number and identifier of a new
// one; hands the finished module back through its unwind segue.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/Product.h"
#include "platform/ui/Carousel.h"
#include "sellingsheet/SellingSheetModel.h"
#include "ui/FormKeyboardViewController.h"
#include "ui/PortraitScreen.h"

class AppFormatter;

class ModifySingleModuleViewController : public PortraitScreen<FormKeyboardViewController>, public ui::CarouselDataSource, public ui::CarouselDelegate {
public:
    static constexpr const char* unwindSegue = "unwindToModuleManagementIdentifier";
    // Text field tags: what each one accepts.
    static constexpr int primaryBoxesTag = 1;
    static constexpr int priceTag = 2;
    static constexpr int secondaryBoxesTag = 11;
    static constexpr int promotionCodeTag = 21;

    // Reads the catalogue's formats once, here.
    ModifySingleModuleViewController();

    ui::Outlet<ui::Label> moduleTitleLabel;
    ui::Outlet<ui::Carousel> leftBottleCarousel;
    ui::Outlet<ui::Label> leftBottleBrandLabel;
    ui::Outlet<ui::Label> leftBottleFormatLabel;
    ui::Outlet<ui::Carousel> rightBottleCarousel;
    ui::Outlet<ui::Label> rightBottleBrandLabel;
    ui::Outlet<ui::Label> rightBottleFormatLabel;
    ui::Outlet<ui::TextField> modulePriceTextField;
    ui::Outlet<ui::TextField> pricePerBottleTextField;
    ui::Outlet<ui::TextField> leftBottleBoxNumber;
    ui::Outlet<ui::TextField> rightBottleBoxNumber;
    ui::Outlet<ui::Switch> secondaryBottleSwitch;
    ui::Outlet<ui::TextField> moduleReferenceTextField;
    std::optional<ui::OutletCollection<ui::View>> viewsToDisable;
    std::vector<Product> brandList;
    std::vector<Product::ProductFormat> productList;
    AppFormatter& formatter;
    std::optional<SellingSheetOrder::Item> module;
    std::optional<std::int64_t> moduleNumber;
    std::optional<std::int64_t> identifierToUse;
    std::optional<std::int64_t> numberOfSecondaryBoxes;
    std::optional<std::int64_t> numberOfPrimaryBoxes;
    std::optional<double> modulePrice;
    std::optional<std::int64_t> secondaryBottleIdentifier;

    void textDidChange();
    void secondaryElementsActivationAction();
    void dismissAction();
    void saveChangesAndDismissAction();
    void updatePricePerBottle();
    void updateSecondaryElements();
    void showModule();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    int numberOfItems(ui::Carousel&) override { return static_cast<int>(productList.size()); }
    std::shared_ptr<ui::View> viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView) override;
    void carouselCurrentItemIndexDidChange(ui::Carousel& carousel) override;
    double carouselValueForOption(ui::Carousel&, ui::CarouselOption option, double defaultValue) override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    // The module price as the formatter reads typed money; nothing when it refuses it.
    std::optional<double> typedPrice() const;
    // The format a carousel shows now, if any.
    const Product::ProductFormat* currentFormat(const ui::Carousel& carousel) const;
    void showFormatLabels(ui::Carousel& carousel);
    std::optional<int> indexOfFormat(std::int64_t identifier) const;

    // What the price field showed when its editing began: a refused amount gives way to it.
    std::string priceTextBeforeEditing_;
};
