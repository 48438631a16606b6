/*
 * Builds a network configuration by hand, without a property list, for tests that talk to a local
 * server. As a path repeats its key, a recorded request tells which endpoint was called.
 */
#pragma once
// The loopback server of the tests, and a server configuration whose every endpoint is on it.
#include "network/NetworkConfiguration.h"
#include "support/LoopbackServer.h"

namespace testsupport {

// A configuration whose every path is "/" followed by its key, on the given base address.
inline NetworkConfiguration configurationFor(const std::string& base, bool development = true)
{
    // Fields are assigned one by one, so an endpoint added to the configuration needs a line here
    // as well.
    NetworkConfiguration configuration;
    auto& urls = configuration.urls;
    urls.IsDevelopment = development;
    // The given base goes to the side that the switch selects and the other side gets a fixed
    // loopback address, so a request built from the wrong base goes elsewhere.
    urls.baseURLDev = development ? base : "http://127.0.0.1:9";
    urls.baseURLPro = development ? "http://127.0.0.1:9" : base;
    // The slash belongs to the path because endpoint() joins base and path without adding one.
    urls.firstTimeUserURL = "/firstTimeUserURL";
    urls.forgotPasswordURL = "/forgotPasswordURL";
    urls.loginURL = "/loginURL";
    urls.getCustomerDataFromPoldCodeURL = "/getCustomerDataFromPoldCodeURL";
    urls.appInformationURL = "/appInformationURL";
    urls.priceRecommendationURL = "/priceRecommendationURL";
    urls.searchMapsURL = "/searchMapsURL";
    urls.profileInformationURL = "/profileInformationURL";
    urls.sellingSheetOrderListURL = "/sellingSheetOrderListURL";
    urls.sellingSheetOrderSendURL = "/sellingSheetOrderSendURL";
    urls.sellingSheetOrderDeleteURL = "/sellingSheetOrderDeleteURL";
    urls.promotionOrderSendURL = "/promotionOrderSendURL";
    urls.saveOrderURL = "/saveOrderURL";
    urls.retrieveBrochureOrderListURL = "/retrieveBrochureOrderListURL";
    urls.retrieveBrochureOrderURL = "/retrieveBrochureOrderURL";
    urls.activationOrderURL = "/activationOrderURL";
    urls.activationUserQuota = "/activationUserQuota";
    urls.sendRawOrder = "/sendRawOrder";
    urls.createTextileOrder = "/createTextileOrder";
    urls.retrieveTextileOrder = "/retrieveTextileOrder";
    urls.deleteOrder = "/deleteOrder";
    urls.userInformation = "/userInformation";
    urls.menuMantelOnline = "/menuMantelOnline";
    urls.claimOrder = "/claimOrder";
    urls.demandBrandQr = "/demandBrandQr";
    return configuration;
}

}
