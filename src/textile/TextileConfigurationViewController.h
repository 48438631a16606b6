#pragma once
// The first section of the textile section: the bar the textiles are for (the Norvato code, which
// can be looked up on the server, the establishment, a contact with e-mail and telephone, and the
// place, which the device's position can fill), the text to print and its typography. The form
// fills itself from the shared draft each time it is shown and writes itself back each time it
// leaves the screen; a lookup and a typography tap go to the draft at once.
#include <memory>
#include <optional>
#include <vector>

#include "models/Textile.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/CollectionView.h"
#include "textile/TextileScreen.h"
#include "ui/FormKeyboardViewController.h"
#include "ui/ReverseLocationManager.h"

class NetworkManager;
struct Customer;

class TextileConfigurationViewController : public TextileScreen<TextileConfigurationViewController, FormKeyboardViewController>,
                                           public ui::CollectionViewDataSource,
                                           public ui::CollectionViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "TextileConfigurationViewController";

    // The shared server client.
    TextileConfigurationViewController();
    explicit TextileConfigurationViewController(NetworkManager& networkManager);

    ui::Outlet<ui::TextField> poldTextField;
    ui::Outlet<ui::Label> poldLabel;
    ui::Outlet<ui::Label> poldAviseLabel;
    ui::Outlet<ui::TextField> establishmentNameTextField;
    ui::Outlet<ui::TextField> contactNameTextField;
    ui::Outlet<ui::TextField> contactEmailTextField;
    ui::Outlet<ui::TextField> contactTelephoneTextField;
    ui::Outlet<ui::TextField> provinceTextField;
    ui::Outlet<ui::TextField> municipalityTextField;
    ui::Outlet<ui::TextField> postalCodeTextField;
    ui::Outlet<ui::TextField> customTextTextField;
    ui::Outlet<ui::CollectionView> fontCollectionView;
    ui::Outlet<ui::LayoutConstraint> fontCollectionViewHeightConstraint;
    ui::Outlet<ui::View> veilView;
    std::unique_ptr<ReverseLocationManager> locationManager;

    // The catalogue's typographies by position (equal positions keep the catalogue's order).
    std::vector<Textile::Typography> sortedTypographies() const;

    // ---- Actions ----
    void searchPOLDCodeAction();
    void locateDeviceAndFillFields();

    // ---- Operations ----
    void fillFormFromDraft();
    void saveFormToDraft();
    void selectDraftTypography();
    void searchCustomerByCode();
    void locateDeviceAndFill();
    bool customTextChanged(ui::TextField& field, text::Range range, const std::string& replacement);
    void applyFoundCustomer(const std::vector<Customer>& customers);
    void applyLocation(std::optional<services::Placemark> placemark, std::optional<services::LocationError> error);
    void applyPlacemark(const services::Placemark& placemark);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;

    int numberOfItems(ui::CollectionView& collection, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    void didSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;

private:
    void reloadTypographies();
    std::vector<ui::TextField*> customerFields() const;

    NetworkManager& networkManager_;
};
