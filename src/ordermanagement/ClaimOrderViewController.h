#pragma once
// A claim about one sent drink menu: a free comment sent to the server, whose answer the user
// acknowledges before going back to the all-orders screen. The all-orders screen fills in the
// order's number and establishment before it shows the screen.
#include <cstdint>
#include <string>

#include "platform/ui/Controls.h"
#include "ui/FormKeyboardViewController.h"

class NetworkManager;
class RoundedUIButton;
class RoundedUITextView;

class ClaimOrderViewController : public FormKeyboardViewController {
public:
    static constexpr const char* storyboardIdentifier = "ClaimOrderViewController";
    static constexpr const char* allOrdersSegueIdentifier = "allOrdersSegueIdentifier";

    // The shared server client.
    ClaimOrderViewController();
    explicit ClaimOrderViewController(NetworkManager& networkManager);

    ui::Outlet<ui::Label> titleLabel;
    ui::Outlet<RoundedUITextView> commentText;
    ui::Outlet<RoundedUIButton> sendClaimButton;
    ui::Outlet<ui::View> veloView;
    std::int64_t orderId = 0;
    std::string customerName;

    // ---- Actions ----
    void sendClaimAction();
    // Back through the navigation, without a claim.
    void closeAction();

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    NetworkManager& networkManager_;
};
