/*
 * Holds the process-wide keychain behind a mutex and creates the Secret Service one when current()
 * finds none installed.
 */
#include "platform/keychain/Keychain.h"

#include "platform/keychain/SecretServiceKeychain.h"

#include <mutex>

namespace keychain {

namespace {

std::mutex currentMutex;
std::shared_ptr<Keychain> installed;

}

std::shared_ptr<Keychain> current()
{
    std::lock_guard lock(currentMutex);
    if (!installed)
        installed = std::make_shared<SecretServiceKeychain>();
    // Callers share ownership, so a keychain replaced by setCurrent lives until its last user lets
    // go.
    return installed;
}

void setCurrent(std::shared_ptr<Keychain> keychain)
{
    std::lock_guard lock(currentMutex);
    installed = std::move(keychain);
}

}
