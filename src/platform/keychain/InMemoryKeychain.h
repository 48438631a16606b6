#pragma once
// A keychain that lives only as long as the process, for unit tests.
#include "platform/keychain/Keychain.h"

#include <mutex>
#include <vector>

namespace keychain {

class InMemoryKeychain final : public Keychain {
public:
    Status add(const InternetPassword& item) override;
    Status update(const Query& query, const std::string& account, const std::string& data) override;
    Lookup find(const Query& query) override;
    Status remove(const Query& query) override;

    // Every item, in the order they were added (for tests).
    std::vector<InternetPassword> items() const;

private:
    mutable std::mutex mutex_;
    std::vector<InternetPassword> items_;
};

}
