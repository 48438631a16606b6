#include "ui/WebPreviewViewController.h"

void WebPreviewViewController::loadView()
{
    ViewController::loadView();
    auto web = view().add<ui::WebView>("webView");
    web->setFrame(view().bounds());
    webView = web;
    auto close = view().add<ui::Button>("closeButton");
    close->setTitle("Cerrar");
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismissSceneAction(); });
}

void WebPreviewViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Loaded again each time: the document may have changed while another screen covered it.
    if (previewUrl && webView)
        webView->load(previewUrl->absoluteString());
}

void WebPreviewViewController::dismissSceneAction()
{
    dismiss(true);
}
