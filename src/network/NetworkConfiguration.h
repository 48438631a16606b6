#pragma once
// Where the server is and the path of every endpoint on it, read once from the bundle's
// "NetworkConfiguration" property list and never changed afterwards.
#include <filesystem>
#include <string>
#include <variant>

#include "platform/foundation/Fatal.h"

struct NetworkConfiguration {
    struct ServerURLs {
        bool IsDevelopment = false;
        std::string baseURLDev;
        std::string baseURLPro;
        std::string firstTimeUserURL;
        std::string forgotPasswordURL;
        std::string loginURL;
        std::string getCustomerDataFromPoldCodeURL;
        std::string appInformationURL;
        std::string priceRecommendationURL;
        std::string searchMapsURL;
        std::string profileInformationURL;
        std::string sellingSheetOrderListURL;
        std::string sellingSheetOrderSendURL;
        std::string sellingSheetOrderDeleteURL;
        std::string promotionOrderSendURL;
        std::string saveOrderURL;
        std::string retrieveBrochureOrderListURL;
        std::string retrieveBrochureOrderURL;
        std::string activationOrderURL;
        std::string activationUserQuota;
        std::string sendRawOrder;
        std::string createTextileOrder;
        std::string retrieveTextileOrder;
        std::string deleteOrder;
        std::string userInformation;
        std::string menuMantelOnline;
        std::string claimOrder;
        std::string demandBrandQr;

        friend bool operator==(const ServerURLs&, const ServerURLs&) = default;
    };

    ServerURLs urls;

    // `baseURLDev` in development, else `baseURLPro`.
    const std::string& activeBaseURL() const;
    // The active base address followed by the path, joined as they are: nothing added or removed.
    std::string endpoint(const std::string& path) const;

    // The process-wide value: loaded on first access from any thread; a missing or malformed
    // file ends the process there, saying why (foundation::endForGood).
    static const NetworkConfiguration& shared();

    friend bool operator==(const NetworkConfiguration&, const NetworkConfiguration&) = default;
};

using NetworkConfigurationResult = std::variant<NetworkConfiguration, foundation::Problem>;

// Reads a configuration property list, or says why it cannot be used.
NetworkConfigurationResult loadNetworkConfiguration(const std::filesystem::path& file);
NetworkConfigurationResult parseNetworkConfiguration(const std::string& propertyList);

// Makes the process-wide configuration come from this file instead of the bundle's (the console
// driver's --config). Only has an effect before the first access.
void setNetworkConfigurationFile(const std::filesystem::path& file);
