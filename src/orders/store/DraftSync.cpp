#include "orders/store/DraftSync.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

using State = DraftSyncState;
using Event = DraftSyncEvent;

constexpr State P = State::pending;
constexpr State S = State::sending;
constexpr State O = State::sendingOutdated;
constexpr State Y = State::synchronised;
constexpr State U = State::unrecorded;
constexpr State V = State::unrecordedUntilStop;
constexpr State D = State::deleted;
constexpr State W = State::deletedWhileSending;

// One row per state that moves, one column per event, in the orders of the enumerations. An event
// that cannot reach a state (an answer with no upload on its way) leaves it as it is.
constexpr std::array<std::array<State, draftSyncEventCount>, movingDraftSyncStateCount> transitions { {
    //          saved upload reply refused failed noReply deleted notWritten notKept written cloudDeleted
    /* P */ { { P, S, P, P, P, P, D, P, P, P, P } },
    // The upload on its way brings the number of the cloud draft that replaces a deleted one.
    /* S */ { { O, S, Y, P, P, P, W, S, S, S, S } },
    /* O */ { { O, O, P, P, P, P, W, O, O, O, O } },
    /* Y */ { { P, Y, Y, Y, Y, Y, D, U, V, Y, P } },
    /* U */ { { P, U, U, U, U, U, D, U, U, Y, P } },
    /* V */ { { P, V, V, V, V, V, D, U, V, Y, P } },
    // The number of a gone file's upload is never written.
    /* W */ { { W, W, D, D, D, D, W, W, W, W, W } },
} };

}

DraftSyncState nextDraftSyncState(DraftSyncState state, DraftSyncEvent event)
{
    if (state == State::deleted)
        return state;
    return transitions[static_cast<std::size_t>(state)][static_cast<std::size_t>(event)];
}

DraftSyncState stateAtStart(bool numberForSavedVersion, bool notedNumberForSavedVersion)
{
    if (notedNumberForSavedVersion)
        return State::unrecorded;
    return numberForSavedVersion ? State::synchronised : State::pending;
}

bool runTakes(DraftSyncState state)
{
    return state == State::pending;
}

bool serverHoldsSavedVersion(DraftSyncState state)
{
    return state == State::synchronised || state == State::unrecorded || state == State::unrecordedUntilStop;
}

bool isSending(DraftSyncState state)
{
    return state == State::sending || state == State::sendingOutdated || state == State::deletedWhileSending;
}

DraftSyncEvent uploadFailureEvent(const NetworkError& error)
{
    switch (sendOutcome(error)) {
    case SendOutcome::unanswered:
        return Event::noReply;
    case SendOutcome::notSent:
        return Event::failed;
    case SendOutcome::answered:
        break;
    }
    const auto* request = std::get_if<RequestError>(&error);
    const bool clientError = request && request->kind == RequestError::Kind::status && request->code >= 400 && request->code < 500;
    return isRefusal(error) || clientError ? Event::refused : Event::failed;
}

DeletionOutcome deletionOutcome(const NetworkError* error)
{
    if (!error)
        return DeletionOutcome::settled;
    const auto* request = std::get_if<RequestError>(error);
    if (request && request->kind == RequestError::Kind::status) {
        if (request->code == 404)
            return DeletionOutcome::settled;
        if (request->code == 401)
            return DeletionOutcome::waitsForLogin;
    }
    return DeletionOutcome::stillOwed;
}

std::string_view describe(DraftSyncState state)
{
    constexpr std::array<std::string_view, draftSyncStateCount> names { "pending", "sending", "sendingOutdated", "synchronised",
        "unrecorded", "unrecordedUntilStop", "deletedWhileSending", "deleted" };
    return names[static_cast<std::size_t>(state)];
}

std::string_view describe(DraftSyncEvent event)
{
    constexpr std::array<std::string_view, draftSyncEventCount> names { "saved", "uploadBegan", "replyWithNumber", "refused",
        "failed", "noReply", "fileDeleted", "numberNotWritten", "numberNotKept", "numberWritten", "cloudDraftDeleted" };
    return names[static_cast<std::size_t>(event)];
}

std::chrono::milliseconds firstRetryDelay()
{
    static const std::chrono::milliseconds delay = [] {
        if (const char* seconds = std::getenv("VELKO_TEST_SYNC_RETRY_SECONDS")) {
            char* end = nullptr;
            const long value = std::strtol(seconds, &end, 10);
            if (end != seconds && *end == '\0' && value > 0 && value <= 60)
                return std::chrono::milliseconds(std::chrono::seconds(value));
        }
        return std::chrono::milliseconds(std::chrono::minutes(1));
    }();
    return delay;
}

std::chrono::milliseconds retryDelay(int runsWithoutProgress)
{
    const std::chrono::milliseconds first = firstRetryDelay();
    const std::chrono::milliseconds longest = first * 15;
    std::chrono::milliseconds delay = first;
    for (int run = 1; run < runsWithoutProgress && delay < longest; ++run)
        delay *= 2;
    return std::min(delay, longest);
}
