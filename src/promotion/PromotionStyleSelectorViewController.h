/*
 * Holds the chooser's state in three groups: the full and the filtered list of posters, the lists
 * behind the carousels, and a copy of the tapped poster. The lists are filled by the constructor
 * and viewDidLoad, the copy by selectPromotion just before the segue. Grid rows are positions in
 * the filtered list, while carousel positions are one higher than those in their lists.
 */
#pragma once
// The poster module's first screen: every poster of the catalogue in a grid of pictures, narrowed
// by two carousels (classification and brand, each starting with an "all" item); a tap on a poster
// opens its order form.
#include <optional>
#include <vector>

#include "models/Posters.h"
#include "models/Product.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "promotion/PromotionCatalogue.h"

// One object serves the grid and both carousels, so the carousel callbacks tell the two apart by
// the address of the carousel passed in.
class PromotionStyleSelectorViewController : public ui::ViewController,
                                             public ui::CollectionViewDataSource,
                                             public ui::CollectionViewDelegate,
                                             public ui::CarouselDataSource,
                                             public ui::CarouselDelegate {
public:
    static constexpr const char* storyboardIdentifier = "PromotionStyleSelectorViewController";
    static constexpr const char* carteleriaSegue = "carteleriaSegue";
    static constexpr const char* gridCellReuseIdentifier = "collectionViewCell";

    PromotionStyleSelectorViewController();

    ui::Outlet<ui::CollectionView> collectionPromotionImages;
    ui::Outlet<ui::Carousel> typeCarousel;
    ui::Outlet<ui::Carousel> brandCarousel;
    ui::Outlet<ui::Label> titleLabel;
    // Unset until viewDidLoad; an unset list counts as empty, leaving just the "all" item.
    std::optional<std::vector<Posters::Classification>> classifications;
    std::optional<std::vector<Product>> brandList;
    // What the grid shows now; filterPromotions replaces it as a whole.
    std::vector<PromotionSummary> visiblePromotions;
    // The base of every filtering, copied from visiblePromotions in viewDidLoad and not narrowed
    // afterwards.
    std::optional<std::vector<PromotionSummary>> unfilteredPromotions;
    // The tapped poster, handed to the form.
    std::optional<std::int64_t> promotionIdentifier;
    std::optional<bool> showMenuOnline;
    std::optional<HashedResource> promotionImageResource;
    std::optional<std::vector<Posters::Promotion::Language>> promotionLanguages;
    std::optional<std::vector<Posters::Promotion::Support>> promotionFormats;
    std::optional<std::vector<Attribute>> promotionAttributes;

    // ---- Operations ----
    void filterPromotions();
    // The index is a position in visiblePromotions; one out of range is ignored.
    void selectPromotion(int index);
    // Back to the screen that opened the chooser.
    void closeAction();

    void loadView() override;
    void viewDidLoad() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    // The grid.
    int numberOfItems(ui::CollectionView& collection, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    void didSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;

    // Both carousels.
    int numberOfItems(ui::Carousel& carousel) override;
    // `reusingView` may be null or of another kind than the item needs; a new view is made then.
    std::shared_ptr<ui::View> viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView) override;
    double carouselValueForOption(ui::Carousel& carousel, ui::CarouselOption option, double defaultValue) override;
    void carouselCurrentItemIndexDidChange(ui::Carousel& carousel) override;

private:
    std::shared_ptr<ui::View> brandItemView(ui::Carousel& carousel, int index, const std::shared_ptr<ui::View>& reusingView);
    std::shared_ptr<ui::View> classificationItemView(ui::Carousel& carousel, int index, const std::shared_ptr<ui::View>& reusingView);
};
