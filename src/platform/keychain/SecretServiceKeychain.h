#pragma once
// The desktop's Secret Service through libsecret, with a schema of our own whose attributes
// are "server" and "account"; the data is the item's secret.
#include "platform/keychain/Keychain.h"

namespace keychain {

class SecretServiceKeychain final : public Keychain {
public:
    static constexpr const char* schemaName = "org.velko.InternetPassword";

    Status add(const InternetPassword& item) override;
    Status update(const Query& query, const std::string& account, const std::string& data) override;
    Lookup find(const Query& query) override;
    Status remove(const Query& query) override;
};

}
