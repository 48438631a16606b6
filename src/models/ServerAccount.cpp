/*
 * Reduces a typed login to a comparable e-mail on construction, then decides whether two accounts
 * are one.
 */
#include "models/ServerAccount.h"

#include "platform/text/CharacterSet.h"
#include "platform/text/Text.h"

namespace {

// The e-mail as the rule reads it: without blanks or line breaks around it, case-folded.
std::string accountEmail(std::string_view login)
{
    static const text::CharacterSet blanks = text::CharacterSet::whitespaces().united(text::CharacterSet::characters("\n\r\v\f"));
    // Normalising comes last, so an accented letter typed as one code point or as letter plus
    // accent gives equal text.
    return text::normalizedNFC(text::caseFolded(text::trimming(login, blanks)));
}

}

ServerAccount::ServerAccount(std::string_view login)
    : ServerAccount(login, std::nullopt)
{
}

ServerAccount::ServerAccount(std::string_view login, std::optional<std::int64_t> serverIdentifier)
    : email(accountEmail(login))
    , identifier(serverIdentifier)
{
}

bool isSameAccount(const ServerAccount& a, const ServerAccount& b)
{
    // With one identifier missing, 7 against none, the e-mails decide.
    if (a.identifier && b.identifier)
        return *a.identifier == *b.identifier;
    return a.email == b.email;
}
