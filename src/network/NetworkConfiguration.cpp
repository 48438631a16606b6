#include "network/NetworkConfiguration.h"

#include <pugixml.hpp>

#include <array>
#include <iostream>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileIO.h"

namespace {

using Paths = NetworkConfiguration::ServerURLs;

// The 27 text keys in the file's order; `IsDevelopment` comes before them.
const std::array<std::pair<const char*, std::string Paths::*>, 27> textKeys{{
    {"baseURLDev", &Paths::baseURLDev},
    {"baseURLPro", &Paths::baseURLPro},
    {"firstTimeUserURL", &Paths::firstTimeUserURL},
    {"forgotPasswordURL", &Paths::forgotPasswordURL},
    {"loginURL", &Paths::loginURL},
    {"getCustomerDataFromPoldCodeURL", &Paths::getCustomerDataFromPoldCodeURL},
    {"appInformationURL", &Paths::appInformationURL},
    {"priceRecommendationURL", &Paths::priceRecommendationURL},
    {"searchMapsURL", &Paths::searchMapsURL},
    {"profileInformationURL", &Paths::profileInformationURL},
    {"sellingSheetOrderListURL", &Paths::sellingSheetOrderListURL},
    {"sellingSheetOrderSendURL", &Paths::sellingSheetOrderSendURL},
    {"sellingSheetOrderDeleteURL", &Paths::sellingSheetOrderDeleteURL},
    {"promotionOrderSendURL", &Paths::promotionOrderSendURL},
    {"saveOrderURL", &Paths::saveOrderURL},
    {"retrieveBrochureOrderListURL", &Paths::retrieveBrochureOrderListURL},
    {"retrieveBrochureOrderURL", &Paths::retrieveBrochureOrderURL},
    {"activationOrderURL", &Paths::activationOrderURL},
    {"activationUserQuota", &Paths::activationUserQuota},
    {"sendRawOrder", &Paths::sendRawOrder},
    {"createTextileOrder", &Paths::createTextileOrder},
    {"retrieveTextileOrder", &Paths::retrieveTextileOrder},
    {"deleteOrder", &Paths::deleteOrder},
    {"userInformation", &Paths::userInformation},
    {"menuMantelOnline", &Paths::menuMantelOnline},
    {"claimOrder", &Paths::claimOrder},
    {"demandBrandQr", &Paths::demandBrandQr},
}};

// The value element that follows <key>name</key> in a property-list dictionary; the first
// occurrence wins, as the platform's decoder reads it.
pugi::xml_node valueForKey(const pugi::xml_node& dictionary, const char* name) {
    for (pugi::xml_node node = dictionary.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || std::string_view(node.name()) != "key") continue;
        if (std::string_view(node.child_value()) != name) continue;
        pugi::xml_node value = node.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        return value;
    }
    return {};
}

// A <string> element's text, entities already resolved by the parser; <string/> is "".
std::optional<std::string> stringValue(const pugi::xml_node& node) {
    if (!node || std::string_view(node.name()) != "string") return std::nullopt;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) return std::nullopt;
    }
    return std::string(node.text().get());
}

NetworkConfigurationResult decode(const pugi::xml_document& document) {
    const pugi::xml_node plist = document.child("plist");
    if (!plist) return std::string("the root element is not <plist>");
    pugi::xml_node root = plist.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    if (!root || std::string_view(root.name()) != "dict") return std::string("the root is not a dictionary");

    const pugi::xml_node urls = valueForKey(root, "urls");
    if (!urls) return std::string("key \"urls\" is missing");
    if (std::string_view(urls.name()) != "dict") return std::string("\"urls\" is not a dictionary");

    NetworkConfiguration configuration;
    const pugi::xml_node development = valueForKey(urls, "IsDevelopment");
    if (!development) return std::string("urls.IsDevelopment is missing");
    const std::string_view flag = development.name();
    if (flag == "true") {
        configuration.urls.IsDevelopment = true;
    } else if (flag == "false") {
        configuration.urls.IsDevelopment = false;
    } else {
        return std::string("urls.IsDevelopment is not a Boolean");
    }

    for (const auto& [key, member] : textKeys) {
        const pugi::xml_node value = valueForKey(urls, key);
        if (!value) return "urls." + std::string(key) + " is missing";
        std::optional<std::string> text = stringValue(value);
        if (!text) return "urls." + std::string(key) + " is not a string";
        configuration.urls.*member = std::move(*text);
    }
    return configuration;
}

std::mutex configurationFileMutex;
std::optional<std::filesystem::path> configurationFile;

[[noreturn]] void fatal(const std::string& reason) {
    std::clog << "Fatal error: NetworkConfiguration: " << reason << std::endl;
    std::abort();
}

NetworkConfiguration loadSharedConfiguration() {
    std::optional<std::filesystem::path> file;
    {
        std::lock_guard lock(configurationFileMutex);
        file = configurationFile;
    }
    if (!file) file = foundation::Bundle::main().pathForResource("NetworkConfiguration", "plist");
    if (!file) fatal("the bundle has no resource NetworkConfiguration.plist");
    NetworkConfigurationResult result = loadNetworkConfiguration(*file);
    if (auto* reason = std::get_if<std::string>(&result)) fatal(*reason);
    return std::get<NetworkConfiguration>(std::move(result));
}

}  // namespace

const std::string& NetworkConfiguration::activeBaseURL() const {
    return urls.IsDevelopment ? urls.baseURLDev : urls.baseURLPro;
}

std::string NetworkConfiguration::endpoint(const std::string& path) const {
    return activeBaseURL() + path;
}

const NetworkConfiguration& NetworkConfiguration::shared() {
    static const NetworkConfiguration configuration = loadSharedConfiguration();
    return configuration;
}

NetworkConfigurationResult parseNetworkConfiguration(const std::string& propertyList) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(propertyList.data(), propertyList.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) return std::string("not a property list: ") + parsed.description();
    return decode(document);
}

NetworkConfigurationResult loadNetworkConfiguration(const std::filesystem::path& file) {
    const std::optional<std::string> contents = foundation::readFile(file);
    if (!contents) return "cannot read " + file.string();
    return parseNetworkConfiguration(*contents);
}

void setNetworkConfigurationFile(const std::filesystem::path& file) {
    std::lock_guard lock(configurationFileMutex);
    configurationFile = file;
}
