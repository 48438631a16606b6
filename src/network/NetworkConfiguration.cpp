/*
 * Turns an XML property list into the server addresses and endpoint paths, or into a problem that
 * says why it cannot. Reading goes from the file's bytes to a parsed document and then to decode,
 * which stops at the first fault it meets. The shared value takes the same path once, on first
 * access, from the file set beforehand or else from the bundle, and there a problem ends the
 * process. The chosen file is the one changeable global and is guarded by its mutex, so it has to
 * be set before that first access.
 */
#include "network/NetworkConfiguration.h"

#include <pugixml.hpp>

#include <array>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Fatal.h"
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
    // Walks the direct children only, so a key of the same name inside a nested dictionary is not
    // found.
    for (pugi::xml_node node = dictionary.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || std::string_view(node.name()) != "key") continue;
        if (std::string_view(node.child_value()) != name) continue;
        // The whitespace between a key and its value is a text node of its own here, because the
        // parser keeps it. In `<key>urls</key> <dict>` the blank is stepped over and the dict is
        // returned.
        pugi::xml_node value = node.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        return value;
    }
    // An empty node tests false, which callers read as a missing key. A key with no element after
    // it ends the same way.
    return {};
}

// A <string> element's text, entities already resolved by the parser; <string/> is "".
std::optional<std::string> stringValue(const pugi::xml_node& node) {
    // An absent node and an element of another type, such as `<integer>`, both give no value; the
    // caller has already told the absent one apart.
    if (!node || std::string_view(node.name()) != "string") return std::nullopt;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Text with an element nested in it is refused rather than cut down to its first piece.
        if (child.type() == pugi::node_element) return std::nullopt;
    }
    return std::string(node.text().get());
}

// The first text is the English detail, the second the Spanish cause; loadSharedConfiguration puts
// each into its own message.
foundation::Problem problem(std::string detail, std::string cause) {
    return {std::move(detail), std::move(cause)};
}

// Checks from the outside in: plist, root dictionary, urls, the flag, then the text keys. The
// first failure returns at once, so a half-filled configuration never gets out.
NetworkConfigurationResult decode(const pugi::xml_document& document) {
    const pugi::xml_node plist = document.child("plist");
    if (!plist) return problem("the root element is not <plist>", "su raíz no es <plist>");
    // The first child may be whitespace, so the search goes on to the first element.
    pugi::xml_node root = plist.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    if (!root || std::string_view(root.name()) != "dict")
        return problem("the root is not a dictionary", "su raíz no es un diccionario (<dict>)");

    const pugi::xml_node urls = valueForKey(root, "urls");
    if (!urls) return problem("key \"urls\" is missing", "falta la clave urls");
    if (std::string_view(urls.name()) != "dict")
        return problem("\"urls\" is not a dictionary", "urls no es un diccionario (<dict>)");

    NetworkConfiguration configuration;
    const pugi::xml_node development = valueForKey(urls, "IsDevelopment");
    if (!development) return problem("urls.IsDevelopment is missing", "falta la clave urls.IsDevelopment");
    // A property list writes a Boolean as an element named true or false, so the name is compared,
    // not the text. `<string>true</string>` is therefore refused.
    const std::string_view flag = development.name();
    if (flag == "true") {
        configuration.urls.IsDevelopment = true;
    } else if (flag == "false") {
        configuration.urls.IsDevelopment = false;
    } else {
        return problem("urls.IsDevelopment is not a Boolean", "urls.IsDevelopment no es <true/> ni <false/>");
    }

    // Each text key is required, though its text may be empty. A new path needs its field in
    // ServerURLs and its row in the table, whose declared size has to grow with it.
    for (const auto& [key, member] : textKeys) {
        const pugi::xml_node value = valueForKey(urls, key);
        if (!value) return problem("urls." + std::string(key) + " is missing", "falta la clave urls." + std::string(key));
        std::optional<std::string> text = stringValue(value);
        if (!text) return problem("urls." + std::string(key) + " is not a string", "urls." + std::string(key) + " no es un texto (<string>)");
        configuration.urls.*member = std::move(*text);
    }
    return configuration;
}

std::mutex configurationFileMutex;
std::optional<std::filesystem::path> configurationFile;

NetworkConfiguration loadSharedConfiguration() {
    std::optional<std::filesystem::path> file;
    {
        // Held just long enough to copy the path; reading and parsing happen without the lock.
        std::lock_guard lock(configurationFileMutex);
        file = configurationFile;
    }
    // Noted before the bundle's path fills the variable, since afterwards the two origins look
    // alike and the message has to name the right one.
    const bool fromTheBundle = !file;
    if (!file) file = foundation::Bundle::main().pathForResource("NetworkConfiguration", "plist");
    if (!file) {
        const std::filesystem::path resources = foundation::Bundle::main().resourceDirectory();
        foundation::endForGood({"NetworkConfiguration: the bundle has no resource NetworkConfiguration.plist (in " + resources.string() + ")",
            "el paquete no trae su configuración de red: no hay NetworkConfiguration.plist en " + resources.string()});
    }
    NetworkConfigurationResult result = loadNetworkConfiguration(*file);
    if (auto* failure = std::get_if<foundation::Problem>(&result)) {
        foundation::endForGood({"NetworkConfiguration: " + file->string() + ": " + failure->detail,
            "no se puede usar la configuración de red " + std::string(fromTheBundle ? "del paquete, " : "") + file->string() + ": " + failure->cause});
    }
    return std::get<NetworkConfiguration>(std::move(result));
}

}  // namespace

const std::string& NetworkConfiguration::activeBaseURL() const {
    return urls.IsDevelopment ? urls.baseURLDev : urls.baseURLPro;
}

// No slash is put in: a base ending in "api" and the path "login" give "apilogin", so the file's
// values must carry it.
std::string NetworkConfiguration::endpoint(const std::string& path) const {
    return activeBaseURL() + path;
}

const NetworkConfiguration& NetworkConfiguration::shared() {
    // Initialisation of a local static runs once, and threads that arrive meanwhile wait for it,
    // so the file is read a single time.
    static const NetworkConfiguration configuration = loadSharedConfiguration();
    return configuration;
}

NetworkConfigurationResult parseNetworkConfiguration(const std::string& propertyList) {
    pugi::xml_document document;
    // The extra flag keeps text made of blanks alone, so `<string> </string>` gives one space
    // instead of an empty string. load_buffer works on its own copy and leaves the argument as it
    // was.
    const pugi::xml_parse_result parsed =
        document.load_buffer(propertyList.data(), propertyList.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        return problem(std::string("not a property list: ") + parsed.description() + " at byte " + std::to_string(parsed.offset),
            "no es una lista de propiedades en XML");
    }
    return decode(document);
}

NetworkConfigurationResult loadNetworkConfiguration(const std::filesystem::path& file) {
    const foundation::ReadResult read = foundation::readFileReporting(file);
    // The English text takes the system's message for the error, the Spanish one a cause derived
    // from the same error.
    if (!read.contents) return problem("cannot read: " + read.error.message(), foundation::readFailureCause(read.error));
    return parseNetworkConfiguration(*read.contents);
}

void setNetworkConfigurationFile(const std::filesystem::path& file) {
    std::lock_guard lock(configurationFileMutex);
    configurationFile = file;
}
