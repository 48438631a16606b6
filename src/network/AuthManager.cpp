/*
 * Keeps the login of the active server in the keychain, with the password and token encoded as
 * JSON. Saving adds an item only when none exists, while updating and clearing go through
 * updateItem to change an existing one. Reading decodes the item, and rememberedLogin narrows the
 * result to logins with a password. The server is asked for again in each operation, so a change
 * of base address switches to another item.
 */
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
    // The lambda postpones reading the configuration until an operation runs; storing the address
    // here would fix the first one for the whole process.
    static AuthManager manager([] { return NetworkConfiguration::shared().activeBaseURL(); });
    return manager;
}

AuthManager::AuthManager(std::function<std::string()> server)
    : server_(std::move(server))
{
}

AuthCredentials AuthManager::saveCredentials(const std::string& account, const AuthCredentials& credentials) const
{
    // One item per server: while one is stored, whatever its account, a save leaves it as it was.
    const std::string server = server_();
    std::shared_ptr<keychain::Keychain> store = keychain::current();
    // Only a definite "not found" leads to an add; any other failure of the search leaves the
    // keychain untouched.
    if (store->find(keychain::Query{server}).status == keychain::Status::itemNotFound)
        store->add(keychain::InternetPassword{server, account, encoded(credentials)});
    // Returns what was passed in, even when an item already stored was kept, so the result does
    // not show what the keychain holds.
    return credentials;
}

AuthCredentials AuthManager::updateCredentials(const std::string& account, const AuthCredentials& credentials) const
{
    updateItem(account, encoded(credentials));
    return credentials;
}

std::optional<std::pair<std::string, AuthCredentials>> AuthManager::loadCredentials() const
{
    // No account is given in the query, because the caller learns the account from the item found.
    const keychain::Lookup lookup = keychain::current()->find(keychain::Query{server_(), std::nullopt});
    if (lookup.status != keychain::Status::success || !lookup.item)
        return std::nullopt;
    // Data that does not decode counts as no stored login, like a failed lookup.
    json::Result<AuthCredentials> credentials = makeJSONDecoder().decode<AuthCredentials>(lookup.item->data);
    if (!credentials)
        return std::nullopt;
    return std::pair{lookup.item->account, std::move(credentials.value())};
}

std::optional<std::pair<std::string, AuthCredentials>> AuthManager::rememberedLogin() const
{
    std::optional<std::pair<std::string, AuthCredentials>> stored = loadCredentials();
    // Filters out a cleared login, whose account is still stored; loadCredentials still returns
    // it.
    if (stored && stored->second.password.empty())
        return std::nullopt;
    return stored;
}

void AuthManager::deleteCredentials() const
{
    keychain::current()->remove(keychain::Query{server_(), std::nullopt});
    foundation::UserDefaults::standard().setBool(loadIntoInitialViewControllerKey, false);
}

void AuthManager::clearCredentials(const std::string& account) const
{
    // Overwrites password and token with empty texts instead of removing the item, so the account
    // name stays available.
    updateItem(account, encoded(AuthCredentials{}));
    foundation::UserDefaults::standard().setBool(loadIntoInitialViewControllerKey, false);
}

// Replaces account and data of the server's item. An add happens only after a duplicate status and
// a successful removal, so with no item stored, an update creates none.
void AuthManager::updateItem(const std::string& account, const std::string& data) const
{
    const keychain::Query query{server_()};
    std::shared_ptr<keychain::Keychain> store = keychain::current();
    // Several items for the server (an earlier version saved one per account) cannot all take one
    // account: they give way to a single item.
    if (store->update(query, account, data) == keychain::Status::duplicateItem && store->remove(query) == keychain::Status::success)
        store->add(keychain::InternetPassword{query.server, account, data});
}
