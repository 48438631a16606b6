#pragma once
// The remembered login: one internet-password item whose server is the active base address,
// whose account is the user name and whose data is the JSON of AuthCredentials. There is never
// more than one item per server, whatever its account.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/json/Json.h"

struct AuthCredentials {
    std::string password;
    std::string token;

    friend bool operator==(const AuthCredentials&, const AuthCredentials&) = default;
};

class AuthManager {
public:
    static AuthManager& shared();

    // `server` gives the item's server at each call; the shared instance reads the process-wide
    // configuration's active base address.
    explicit AuthManager(std::function<std::string()> server);

    // Keychain failures are not reported to the caller; a failed read counts as nothing stored.
    AuthCredentials saveCredentials(const std::string& account, const AuthCredentials& credentials) const;
    AuthCredentials updateCredentials(const std::string& account, const AuthCredentials& credentials) const;
    std::optional<std::pair<std::string, AuthCredentials>> loadCredentials() const;
    // The stored credentials when they can log in again: with a password. "Cerrar sesión" leaves
    // the account with an empty one, for the login screen to fill in, and a token login keeps none.
    std::optional<std::pair<std::string, AuthCredentials>> rememberedLogin() const;
    // Both also set "loadIntoInitialViewController" to false.
    void deleteCredentials() const;
    void clearCredentials(const std::string& account) const;

    static constexpr const char* loadIntoInitialViewControllerKey = "loadIntoInitialViewController";

private:
    void updateItem(const std::string& account, const std::string& data) const;

    std::function<std::string()> server_;
};

template <> struct json::Codable<AuthCredentials> { static void describe(json::Table<AuthCredentials>& table); };
