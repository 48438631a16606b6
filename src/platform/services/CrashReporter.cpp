/*
 * Holds a started flag, a user identifier and a count of test crashes in memory behind one mutex.
 * Nothing is sent or saved, and no call requires start to have run first.
 */
#include "platform/services/CrashReporter.h"

#include <iostream>
#include <mutex>

namespace services {

struct CrashReporter::State {
    mutable std::mutex mutex;
    bool started = false;
    std::optional<std::string> userIdentifier;
    int crashRequests = 0;
};

CrashReporter::CrashReporter() : state_(std::make_shared<State>()) {}

CrashReporter& CrashReporter::shared()
{
    static CrashReporter* reporter = new CrashReporter();
    return *reporter;
}

void CrashReporter::start()
{
    std::lock_guard lock(state_->mutex);
    state_->started = true;
}

bool CrashReporter::isStarted() const
{
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

void CrashReporter::setUserIdentifier(std::string identifier)
{
    std::lock_guard lock(state_->mutex);
    state_->userIdentifier = std::move(identifier);
}

std::optional<std::string> CrashReporter::userIdentifier() const
{
    std::lock_guard lock(state_->mutex);
    return state_->userIdentifier;
}

void CrashReporter::crash()
{
    {
        // The lock covers only the count, so a slow terminal does not hold up other callers.
        std::lock_guard lock(state_->mutex);
        ++state_->crashRequests;
    }
    std::cerr << "Se pidió un cierre de prueba; la aplicación sigue en marcha" << std::endl;
}

int CrashReporter::crashRequests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->crashRequests;
}

void CrashReporter::resetForTesting()
{
    // Back to not started, no user identifier and a count of zero.
    state_ = std::make_shared<State>();
}

}
