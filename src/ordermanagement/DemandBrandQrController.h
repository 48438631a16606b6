#pragma once
// A new print of the brand QR material of one sent drink menu: the support (table and door vinyls,
// or wooden pieces when the menu kind offers them), the brand QR item in a carousel, the units of
// each piece from the catalogue's lists and a comment. The all-orders screen fills in the order
// before it shows the screen; the server's answer is acknowledged before going back to it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/Brochures.h"
#include "models/Validations.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/PickerView.h"
#include "ui/FormKeyboardViewController.h"

class NetworkManager;
class RoundedUITextView;

class DemandBrandQrController : public FormKeyboardViewController,
                                public ui::PickerViewDataSource,
                                public ui::PickerViewDelegate,
                                public ui::CarouselDataSource,
                                public ui::CarouselDelegate {
public:
    static constexpr const char* storyboardIdentifier = "DemandBrandQrController";

    // The shared server client.
    DemandBrandQrController();
    explicit DemandBrandQrController(NetworkManager& networkManager);

    ui::Outlet<ui::View> veloView;
    ui::Outlet<ui::Label> titleLabel;
    ui::Outlet<ui::PickerView> brandQrTypePicker;
    ui::Outlet<ui::StackView> brandQrQuantityTableStack;
    ui::Outlet<ui::Label> brandQrQuantityTableLabel;
    ui::Outlet<ui::PickerView> brandQrQuantityTablePicker;
    ui::Outlet<ui::StackView> brandQrQuantityDoorStack;
    ui::Outlet<ui::Label> brandQrQuantityDoorLabel;
    ui::Outlet<ui::PickerView> brandQrQuantityDoorPicker;
    ui::Outlet<ui::StackView> brandQrQuantityTacoStack;
    ui::Outlet<ui::Label> brandQrQuantityTacoLabel;
    ui::Outlet<ui::PickerView> brandQrQuantityTacoPicker;
    ui::Outlet<ui::Carousel> brandQrCarousel;
    ui::Outlet<ui::Carousel> brandQrTacoCarousel;
    ui::Outlet<ui::Label> brandQrCarouselLabel;
    ui::Outlet<RoundedUITextView> commentText;
    std::int64_t orderId = 0;
    std::string customerName;
    std::int64_t brandQrType = 1;
    std::optional<std::int64_t> brandQrId;
    std::int64_t demandBrandQrWowTag = 0;
    std::optional<std::int64_t> orderStateId;
    std::optional<std::string> orderStateName;
    bool canDemandQr = false;
    std::optional<BrochureType> brochureType;
    std::optional<Brochures::Type> infoBrochureType;
    std::optional<Brochures> brochure;
    std::optional<Validations> validations;
    std::string segueAllOrders = "allOrdersByDemandQrSegueIdentifier";
    std::vector<Brochures::BrandQr> unfilteredbrandQrs;
    std::vector<Brochures::BrandQr> brandQrs;

    // ---- Actions ----
    void sendDemandAction();
    // Back through the navigation, without a demand.
    void closeAction();

    // ---- Operations ----
    void configureDemandForm();
    // Row 0 shows the vinyls and their carousel at `vinylIndex`, any other the wooden pieces and
    // theirs at `tacoIndex`.
    void showQrSupport(int row, int vinylIndex, int tacoIndex);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfComponents(ui::PickerView&) override { return 1; }
    int numberOfRows(ui::PickerView& picker, int component) override;
    std::optional<std::string> pickerTitleForRow(ui::PickerView& picker, int row, int component) override;
    std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView& picker, int row, int component,
        std::shared_ptr<ui::View> reusingView) override;
    void pickerDidSelectRow(ui::PickerView& picker, int row, int component) override;

    int numberOfItems(ui::Carousel& carousel) override;
    std::shared_ptr<ui::View> viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView) override;
    void carouselCurrentItemIndexDidChange(ui::Carousel& carousel) override;
    double carouselValueForOption(ui::Carousel& carousel, ui::CarouselOption option, double defaultValue) override;

private:
    bool allowsWoodenPieces() const;
    // The unit count the picker's row stands for: row 0 is none when `zeroRow`, else the list's entries.
    static std::int64_t units(ui::PickerView& picker, const std::vector<std::int64_t>& list, bool zeroRow);
    void showFailure(const std::string& message);

    NetworkManager& networkManager_;
};
