#pragma once
// Shows a server document (an order, poster or price-guidance PDF) full screen. The presenting
// screen sets `previewUrl` while preparing the segue; the document loads on every appearance.
#include <optional>

#include "platform/foundation/URL.h"
#include "platform/ui/ViewController.h"

class WebPreviewViewController : public ui::ViewController {
public:
    ui::Outlet<ui::WebView> webView;
    std::optional<foundation::URL> previewUrl;

    void dismissSceneAction();

    void loadView() override;
    void viewDidAppear(bool animated) override;
};
