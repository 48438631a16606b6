#pragma once
// The editor's first page: the catalogue's sheet styles as a row of full-width pictures that
// snaps to one at a time, with previous and next buttons and a position/count counter. The style
// centred when the page goes away becomes the edited sheet's style; close abandons the edit.
#include <optional>
#include <vector>

#include "models/HashedResource.h"
#include "models/SellingSheet.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "ui/PortraitScreen.h"
#include "ui/SnappingCollectionViewLayout.h"

// One style picture: a button that shows the image and opens it full screen.
class ImageCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "imageCellId";

    ImageCell();

    ui::Outlet<ui::Button> imageView;

    void configure(const HashedResource& image, std::optional<int> tag);
};

class StyleSelectorOrderSheet : public PortraitScreen<ui::ViewController>, public ui::CollectionViewDataSource, public ui::ScrollViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "carouselController";
    static constexpr const char* previewStyleSegue = "previewStyle";

    StyleSelectorOrderSheet();

    ui::Outlet<ui::Label> imagenCount;
    ui::Outlet<ui::Button> rightButton;
    ui::Outlet<ui::Button> leftButton;
    ui::Outlet<ui::CollectionView> collectionImage;
    std::optional<HashedResource> imageToPreview;

    // Read from the catalogue on every use: the styles by position (ties in catalogue order) and
    // their pictures in the same order.
    std::vector<SellingSheet::Style> sortedStyles() const;
    std::vector<HashedResource> styleImages() const;

    void updatePageControls();
    void rightButtonAction();
    void leftButtonAction();
    void doPreviewCell(const ui::Control& sender);
    void dismissButtonOrderList();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    int numberOfItems(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { updatePageControls(); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { updatePageControls(); }

private:
    void scrollToStyle(int index);
    SnappingCollectionViewLayout layout_;
};
