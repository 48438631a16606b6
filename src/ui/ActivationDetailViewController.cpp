#include "ui/ActivationDetailViewController.h"

void ActivationDetailViewController::loadView()
{
    ViewController::loadView();
    auto web = view().add<ui::WebView>("webView");
    web->setFrame(view().bounds());
    webView = web;
}

void ActivationDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (urlToView && webView)
        webView->load(urlToView->absoluteString());
}
