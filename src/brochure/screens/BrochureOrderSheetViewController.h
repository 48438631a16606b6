#pragma once
// The order-sheet section of the drink-menu editor: a carousel of the catalogue's order sheets
// headed by "SIN COMANDERO" (no sheet). The sheet the carousel settles on goes into the draft at
// once; the screen then shows how many units of it are sent and the brand logos it carries,
// framed by whether the menu includes each brand.
#include <optional>
#include <utility>
#include <vector>

#include "brochure/BrochureSection.h"
#include "brochure/SerializeAutoSave.h"
#include "models/Product.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "ui/RoundedUIView.h"

namespace foundation {
struct Notification;
}

class BrochureOrderSheetViewController : public ui::ViewController,
                                         public BrochureSection,
                                         public SerializeAutoSave,
                                         public ui::CarouselDataSource,
                                         public ui::CarouselDelegate,
                                         public ui::CollectionViewDataSource,
                                         public ui::CollectionViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "BrochureOrderSheetViewController";

    struct AvailableBrand {
        bool isSelected = false;   // the menu includes the brand
        Product brand;
    };

    ~BrochureOrderSheetViewController() override;

    ui::Outlet<ui::Carousel> carousel;
    ui::Outlet<ui::Label> numberOrderBrochuresToSend;
    ui::Outlet<RoundedUIView> selectedOrderSheetFrame;
    ui::Outlet<ui::CollectionView> brandLogosCollection;
    ui::Outlet<ui::Label> noBrandAvailableLabel;
    ui::Outlet<ui::LayoutConstraint> heightBrandsConstraint;
    ui::Outlet<ui::LayoutConstraint> heightCarouselConstraint;

    const std::optional<std::vector<AvailableBrand>>& availableBrands() const { return availableBrands_; }
    // Shows the label of an empty list exactly when the list is empty, and reloads the logos.
    void setAvailableBrands(std::optional<std::vector<AvailableBrand>> brands);

    // ---- Operations ----
    void selectedOrderSheetIndex();
    void orderSheetChanged(ui::Carousel& carousel);
    void updateUnitsToSendLabel();
    void adjustHeightsToOrientation();
    void deviceOrientationDidChange(const foundation::Notification& notification);

    // Every choice is in the draft already.
    void saveToDraft() override {}

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    int numberOfItems(ui::Carousel& carousel) override;
    std::shared_ptr<ui::View> viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView) override;
    double carouselValueForOption(ui::Carousel& carousel, ui::CarouselOption option, double defaultValue) override;
    void carouselCurrentItemIndexDidChange(ui::Carousel& carousel) override;
    void carouselDidEndScrollingAnimation(ui::Carousel& carousel) override;

    int numberOfItems(ui::CollectionView& collection, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    bool shouldSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;

private:
    // The units to send and the brand logos of the sheet at that place of the sorted list, framed
    // by whether the menu has each brand.
    void showSheetDetails(std::size_t place);

    std::optional<std::vector<AvailableBrand>> availableBrands_;
};
