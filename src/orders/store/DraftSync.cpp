#include "orders/store/DraftSync.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

using State = DraftSyncState;
using Event = DraftSyncEvent;

constexpr State P = State::pending;
constexpr State S = State::sending;
constexpr State O = State::sendingOutdated;
constexpr State Y = State::synchronised;
constexpr State U = State::unrecorded;
constexpr State D = State::deleted;
constexpr State W = State::deletedWhileSending;

// One row per state, one column per event, in the orders of the enumerations. Events that cannot
// reach a state (an answer with no upload on its way) leave it as it is.
constexpr std::array<std::array<State, draftSyncEventCount>, draftSyncStateCount> transitions { {
    //          saved upload reply refused failed noReply deleted notWritten written stopped
    /* P */ { { P, S, P, P, P, P, D, P, P, P } },
    /* S */ { { O, S, Y, P, P, P, W, S, S, P } },
    /* O */ { { O, O, P, P, P, P, W, O, O, P } },
    /* Y */ { { P, S, Y, Y, Y, Y, D, U, Y, Y } },
    // A restart forgets a number the disk refused: the next upload makes a second cloud draft.
    /* U */ { { P, S, U, U, U, U, D, U, Y, P } },
    /* D */ { { D, D, D, D, D, D, D, D, D, D } },
    // The number of a gone file's upload is never written; a stop forgets the cloud draft it made.
    /* W */ { { W, W, D, D, D, D, W, W, W, D } },
} };

}

DraftSyncState nextDraftSyncState(DraftSyncState state, DraftSyncEvent event)
{
    return transitions[static_cast<std::size_t>(state)][static_cast<std::size_t>(event)];
}

bool runTakes(DraftSyncState state)
{
    return state == State::pending;
}

bool needsAnotherRun(DraftSyncState state)
{
    return state == State::pending || state == State::sending || state == State::sendingOutdated || state == State::unrecorded;
}

DraftSyncState storedDraftSyncState(bool hasNumber, std::int64_t revision, std::optional<std::int64_t> serverRevision,
    bool numberInMemory)
{
    if (!hasNumber || serverRevision != revision)
        return State::pending;
    return numberInMemory ? State::unrecorded : State::synchronised;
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

std::string_view describe(DraftSyncState state)
{
    constexpr std::array<std::string_view, draftSyncStateCount> names { "pending", "sending", "sendingOutdated", "synchronised",
        "unrecorded", "deleted", "deletedWhileSending" };
    return names[static_cast<std::size_t>(state)];
}

std::string_view describe(DraftSyncEvent event)
{
    constexpr std::array<std::string_view, draftSyncEventCount> names { "saved", "uploadBegan", "replyWithNumber", "refused",
        "failed", "noReply", "fileDeleted", "numberNotWritten", "numberWritten", "processStopped" };
    return names[static_cast<std::size_t>(event)];
}

std::chrono::seconds retryDelay(int runsWithoutProgress)
{
    // End-to-end tests that must see a retry shorten the wait rather than outwait a minute.
    static const std::chrono::seconds first = [] {
        std::chrono::seconds seconds = firstRetryDelay;
        if (const char* text = std::getenv("VELKO_TEST_RETRY_DELAY")) {
            char* end = nullptr;
            const long shortened = std::strtol(text, &end, 10);
            if (end != text && *end == '\0' && shortened > 0 && shortened < 60)
                seconds = std::chrono::seconds(shortened);
        }
        return seconds;
    }();
    const std::chrono::seconds longest = first * (longestRetryDelay / firstRetryDelay);
    std::chrono::seconds delay = first;
    for (int run = 1; run < runsWithoutProgress && delay < longest; ++run)
        delay *= 2;
    return std::min(delay, longest);
}
