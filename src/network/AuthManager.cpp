#include "network/AuthManager.h"

#include "common/JSONCoders.h"
#include "network/NetworkConfiguration.h"
#include "network/RequestBody.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/json/JsonCoding.h"
#include "platform/keychain/Keychain.h"

void json::Codable<AuthCredentials>::describe(json::Table<AuthCredentials>& table)
{
    table.required("password", &AuthCredentials::password);
    table.required("token", &AuthCredentials::token);
}

JSON_INSTANTIATE(AuthCredentials)

namespace {

// A record of two texts always encodes.
std::string encoded(const AuthCredentials& credentials)
{
    return toJSONData(credentials).value_or(std::string());
}

}

AuthManager& AuthManager::shared()
{
    static AuthManager manager([] { return NetworkConfiguration::shared().activeBaseURL(); });
    return manager;
}

AuthManager::AuthManager(std::function<std::string()> server)
    : server_(std::move(server))
{
}

AuthCredentials AuthManager::saveCredentials(const std::string& account, const AuthCredentials& credentials) const
{
    keychain::current()->add(keychain::InternetPassword{server_(), account, encoded(credentials)});
    return credentials;
}

AuthCredentials AuthManager::updateCredentials(const std::string& account, const AuthCredentials& credentials) const
{
    keychain::current()->update(keychain::Query{server_(), std::nullopt}, account, encoded(credentials));
    return credentials;
}

std::optional<std::pair<std::string, AuthCredentials>> AuthManager::loadCredentials() const
{
    const keychain::Lookup lookup = keychain::current()->find(keychain::Query{server_(), std::nullopt});
    if (lookup.status != keychain::Status::success || !lookup.item)
        return std::nullopt;
    json::Result<AuthCredentials> credentials = makeJSONDecoder().decode<AuthCredentials>(lookup.item->data);
    if (!credentials)
        return std::nullopt;
    return std::pair{lookup.item->account, std::move(credentials.value())};
}

void AuthManager::deleteCredentials() const
{
    keychain::current()->remove(keychain::Query{server_(), std::nullopt});
    foundation::UserDefaults::standard().setBool(loadIntoInitialViewControllerKey, false);
}

void AuthManager::clearCredentials(const std::string& account) const
{
    keychain::current()->update(keychain::Query{server_(), std::nullopt}, account, encoded(AuthCredentials{}));
    foundation::UserDefaults::standard().setBool(loadIntoInitialViewControllerKey, false);
}
