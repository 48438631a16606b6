/*
 * Keeps the push tokens and a weakly held delegate in one State behind a mutex. Getters and
 * setters copy under the lock, and the delegate hears a registration token in a block posted to
 * the main loop after the lock is released, so it may call back into the object.
 */
#include "platform/services/PushMessaging.h"

#include <mutex>

#include "platform/dispatch/Dispatch.h"

namespace services {

struct PushMessaging::State {
    mutable std::mutex mutex;
    bool configured = false;
    std::weak_ptr<PushMessagingDelegate> delegate;
    std::optional<std::string> platformToken;
    std::optional<std::string> registrationToken;
};

PushMessaging::PushMessaging() : state_(std::make_shared<State>()) {}

// Created on first use and never destroyed, so a block that runs while the program ends can still
// use it.
PushMessaging& PushMessaging::shared()
{
    static PushMessaging* messaging = new PushMessaging();
    return *messaging;
}

void PushMessaging::configure()
{
    std::lock_guard lock(state_->mutex);
    state_->configured = true;
}

bool PushMessaging::isConfigured() const
{
    std::lock_guard lock(state_->mutex);
    return state_->configured;
}

// Storing the delegate and reading the token form one locked step, as in receiveRegistrationToken.
// Whichever of the two comes second sees what the other stored, so the order of the calls does not
// lose a token.
void PushMessaging::setDelegate(std::weak_ptr<PushMessagingDelegate> delegate)
{
    std::optional<std::string> token;
    {
        std::lock_guard lock(state_->mutex);
        state_->delegate = delegate;
        token = state_->registrationToken;
    }
    if (token) {
        dispatch::main().async([delegate, token = *token] {
            // The delegate may have gone since the block was posted; the token is then not
            // announced but stays readable.
            if (auto current = delegate.lock())
                current->didReceiveRegistrationToken(PushMessaging::shared(), token);
        });
    }
}

void PushMessaging::setPlatformNotificationToken(std::string bytes)
{
    std::lock_guard lock(state_->mutex);
    state_->platformToken = std::move(bytes);
}

std::optional<std::string> PushMessaging::platformNotificationToken() const
{
    std::lock_guard lock(state_->mutex);
    return state_->platformToken;
}

void PushMessaging::receiveRegistrationToken(std::string token)
{
    std::weak_ptr<PushMessagingDelegate> delegate;
    {
        std::lock_guard lock(state_->mutex);
        state_->registrationToken = token;
        delegate = state_->delegate;
    }
    dispatch::main().async([delegate, token = std::move(token)] {
        if (auto current = delegate.lock())
            current->didReceiveRegistrationToken(PushMessaging::shared(), token);
    });
}

std::optional<std::string> PushMessaging::registrationToken() const
{
    std::lock_guard lock(state_->mutex);
    return state_->registrationToken;
}

void PushMessaging::resetForTesting()
{
    state_ = std::make_shared<State>();
}

}
