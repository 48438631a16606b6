#pragma once
// Whose a session is, and so whose a cloud draft is: the account as the server knows it. The
// login reply's user identifier ("id", LoginResult::userIdentifier) where the server gave one; else
// the e-mail the user logged in with, blanks around it aside and compared without case, as a server
// whose logins ignore capitals reads it (a phone's keyboard capitalises the address; it is the same
// account). What was written with the typed text alone (a draft's file, the device's note, by an
// earlier version) reads as the account of that e-mail.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ServerAccount {
    ServerAccount() = default;
    // The account of a login typed as `login`, of which the server told nothing else.
    ServerAccount(std::string_view login);
    ServerAccount(const char* login)
        : ServerAccount(std::string_view(login))
    {
    }
    ServerAccount(const std::string& login)
        : ServerAccount(std::string_view(login))
    {
    }
    ServerAccount(std::string_view login, std::optional<std::int64_t> identifier);

    // The e-mail as the rule reads it: without blanks around, case-folded.
    std::string email;
    // The login reply's "id"; none where the server gave none, or the writer did not know it.
    std::optional<std::int64_t> identifier;

    // The same value, written the same (not the rule: see isSameAccount).
    friend bool operator==(const ServerAccount&, const ServerAccount&) = default;
};

// The rule: two accounts that both carry the server's identifier are one exactly when the
// identifiers are; otherwise when their e-mails are.
bool isSameAccount(const ServerAccount& a, const ServerAccount& b);
