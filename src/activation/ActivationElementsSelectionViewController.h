#pragma once
// The third step of an activation request: the activation's description over its background, a
// strip with one picture per element and the list of its elements, all selected at first; the
// optional ones can be unselected. It warns when no quota is left, opens the details document and
// goes on to the request form, which hands back what it holds when the user comes back.
#include <optional>
#include <vector>

#include "activation/ActivationOrder.h"
#include "activation/ActivationRequestRules.h"
#include "platform/foundation/URL.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/PortraitScreen.h"

class ActivationElementsSelectionViewController : public PortraitScreen<ui::ViewController>,
                                                  public ui::CollectionViewDataSource,
                                                  public ui::CollectionViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "ActivationElementsSelectionViewController";
    static constexpr const char* showSendSceneSegue = "showSendSceneIdentifier";
    static constexpr const char* showDetailSceneSegue = "showDetailSceneIdentifier";
    static constexpr const char* unwindActionName = "unwindToDataView";
    static constexpr const char* imageCellIdentifier = "ImageCollectionViewCellIdentifier";

    ActivationElementsSelectionViewController();

    ui::Outlet<ui::ImageView> selectedBackgroundImageView;
    ui::Outlet<ui::CollectionView> imagesCollectionView;
    ui::Outlet<ui::CollectionView> itemsCollectionView;
    ui::Outlet<ui::TextView> informationLabel;
    ui::Outlet<ui::Button> detailButton;
    std::optional<ActivationsInformation::Definition> selectedBrandActivation;
    std::optional<ActivationInformation> selectedActivation;
    std::optional<std::vector<bool>> selectedItems;
    std::optional<ActivationOrder> extraOrderInformation;
    AttributeValues attributesToSend;
    bool isDateBlocked = false;

    void goToPreviousSceneWithWarning();
    void goToNextScene();
    void unwindToDataView(ui::StoryboardSegue& segue);
    std::optional<foundation::URL> showDetailPDF();

    int numberOfItems(ui::CollectionView& collection, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    void didSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    void didDeselectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    bool shouldDeselectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

private:
    const std::vector<ActivationInformation::Item>& items() const;
};
