#pragma once
// The products section of the textile section. The upper part chooses one article: the brand in a
// carousel that begins with a no-brand item, the garment type and model in a carousel of pictures
// captioned with the model, the colour in a row of circles, and the units of each size in a column
// of rows. The lower part is the cart: the add button and a row of article pictures, one per cart
// entry, each of which is removed by dragging it upwards. Every choice goes at once into the shared
// draft, which checks it against the catalogue; the screen keeps only lists taken from the catalogue.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "models/Product.h"
#include "models/Textile.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "textile/data/TextileIntermediateData.h"
#include "textile/TextileScreen.h"
#include "ui/FormKeyboardViewController.h"

struct HashedResource;
class NamedImageView;

class TextileProductsViewController : public TextileScreen<TextileProductsViewController, FormKeyboardViewController>,
                                      public ui::CarouselDataSource,
                                      public ui::CarouselDelegate,
                                      public ui::CollectionViewDataSource,
                                      public ui::CollectionViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "TextileProductListViewController";
    static constexpr const char* cartCellReuseIdentifier = "ImageCollectionViewCell";
    // The most units one size takes: the largest whole number a units field reads exactly.
    static constexpr std::uint64_t maximumUnits = 9007199254740991ULL;

    ui::Outlet<ui::Carousel> brandsCarousel;
    ui::Outlet<ui::View> selectedItemMarkerView;
    ui::Outlet<ui::Carousel> formatsAndGenderCarousel;
    // Its last arranged view is a fixed view; the size rows go before it.
    ui::Outlet<ui::StackView> itemUnitsStackView;
    ui::Outlet<ui::StackView> itemColorsStackView;
    ui::Outlet<ui::Button> addToShoppingCartButton;
    ui::Outlet<ui::CollectionView> shoppingCartCollectionView;
    // Shown only while the cart holds something.
    std::optional<ui::OutletCollection<ui::View>> shoppingCartViews;
    std::vector<Product> availableBrands;
    std::vector<Textile::Item> availableItems;   // of the chosen brand

    // The default articles of `availableItems` of the open section's kind.
    std::vector<Textile::Item> defaultItems() const;
    void showColorsAndSizes(std::int64_t itemIdentifier);
    void updateVisibility();

    // ---- Actions ----
    void colorIsSelectedAction(ui::GestureRecognizer& sender);
    void addToCart();
    void cartElementDeleteAttemptAction(ui::GestureRecognizer& sender);
    void cartElementPanAction(ui::GestureRecognizer& sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void textFieldDidEndEditing(ui::TextField& field) override;

    // Both carousels.
    int numberOfItems(ui::Carousel& carousel) override;
    std::shared_ptr<ui::View> viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView) override;
    double carouselValueForOption(ui::Carousel& carousel, ui::CarouselOption option, double defaultValue) override;
    void carouselCurrentItemIndexDidChange(ui::Carousel& carousel) override;
    void carouselDidSelectItem(ui::Carousel& carousel, int index) override;

    // The cart.
    int numberOfItems(ui::CollectionView& collection, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    void didSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;

private:
    std::vector<Textile::Item> itemsForBrand(std::optional<std::int64_t> brand) const;
    void restoreDraftChoice();
    void selectCarouselItem(ui::Carousel& carousel, int index);
    void reloadColorCircles(const std::set<std::int64_t>& colors, std::optional<std::int64_t> selectedColor);
    void makeColorCircle(std::int64_t color, const std::string& colorString, const std::string& name,
        std::optional<std::int64_t> selectedColor);
    void reloadSizeRows(const std::set<std::int64_t>& sizes);
    void makeSizeRow(std::int64_t size, const std::string& code, std::uint64_t units);
    std::shared_ptr<ui::View> makeFormatItemView();
    void setCardImage(const HashedResource& image, NamedImageView& view);
    void showCartDeleteHint();
    void deleteCartEntry(const TextileIntermediateData::CartItem& entry, int index);

    // While the screen itself reloads or scrolls a carousel, the carousel's reports are not the user's choice.
    bool movingCarousels_ = false;
};
