/*
 * Fills the screen with a web view and loads urlToView into it once, when the view has loaded; an
 * address set later is not shown.
 */
#include "ui/ActivationDetailViewController.h"

void ActivationDetailViewController::loadView()
{
    ViewController::loadView();
    auto web = view().add<ui::WebView>("webView");
    web->setFrame(view().bounds());
    webView = web;
    // It covers the whole screen: the way back is its own.
    auto close = view().add<ui::Button>("closeButton");
    close->setTitle("Cerrar");
    close->setFrame({20, 20, 100, 40});
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismiss(true); });
}

void ActivationDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Without an address the page stays blank, but the close button still works.
    if (urlToView && webView)
        webView->load(urlToView->absoluteString());
}
