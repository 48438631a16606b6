#include "orders/store/DraftSync.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

using namespace draftsync;
using State = DraftSyncState;
using Event = DraftSyncEvent;
using Cell = DraftSyncCell;

constexpr State P = State::pending;
constexpr State S = State::sending;
constexpr State O = State::sendingOutdated;
constexpr State Y = State::synchronised;
constexpr State U = State::unrecorded;
constexpr State V = State::unrecordedUntilStop;
constexpr State D = State::deleted;
constexpr State W = State::deletedWhileSending;
constexpr State R = State::removing;
constexpr State L = State::localOnly;

constexpr unsigned X = cannotHappen;
constexpr unsigned WN = writeNumber;
constexpr unsigned TE = tellEditors;
constexpr unsigned CN = clearNumber;
constexpr unsigned DO = dropOwedNumber;
constexpr unsigned DR = deleteRepliedCloudDraft;
constexpr unsigned DW = dropWaitingUploads;
constexpr unsigned F = forget;
constexpr unsigned KR = dropRemoval;

// One row per state that moves, one column per event, in the orders of the enumerations.
constexpr Cell transitions[movingDraftSyncStateCount][draftSyncEventCount] = {
    // Columns: saved, uploadBegan, replyWithNumber, refused, failed, noReply, fileDeleted,
    // numberNotWritten, numberNotKept, numberWritten, cloudDraftDeleted, cloudDraftGoneElsewhere,
    // printSendLeft, printSendRefused, printSendPlaced, printSendUnanswered, printSendStopped,
    // userDeleted.
    // A number kept aside for an older version may go in, or be refused again; it counts for nothing
    // now. A version the user saved goes as a new cloud draft, whatever became of the one it named.
    /* P */ { { P, DO | KR }, { S }, { P, X }, { P, X }, { P, X }, { P, X }, { D, DO | DW | F }, { P }, { P }, { P, DO },
        { P, CN | TE }, { P, CN | TE }, { P }, { P }, { P, CN | TE }, { P, CN | TE }, { P, CN | TE }, { R, DO | DW } },
    // The upload on its way brings the number of the cloud draft that replaces one deleted or used up.
    /* S */ { { O, DO | KR }, { S, X }, { Y, WN | TE }, { P }, { P }, { P }, { W, DO | DW }, { S }, { S }, { S, DO },
        { S }, { S }, { S }, { S }, { S }, { S }, { S, X }, { R, DO | DW } },
    /* O */ { { O, DO | KR }, { O, X }, { P, WN | TE }, { P }, { P }, { P }, { W, DO | DW }, { O, X }, { O, X }, { O, X },
        { O }, { O }, { O }, { O }, { O }, { O }, { O, X }, { R, DO | DW } },
    // Its cloud draft gone from elsewhere, the draft stays the device's own: it never comes back by
    // itself.
    /* Y */ { { P, KR }, { Y, X }, { Y, X }, { Y, X }, { Y, X }, { Y, X }, { D, DW | F }, { U }, { V }, { Y, X },
        { P, CN | TE }, { L, CN | TE }, { Y }, { Y }, { P, CN | TE }, { P, CN | TE }, { P, CN | TE }, { R, DO | DW } },
    /* U */ { { P, DO | KR }, { U, X }, { U, X }, { U, X }, { U, X }, { U, X }, { D, DO | DW | F }, { U }, { U, X }, { Y, DO },
        { P, CN | TE }, { L, CN | TE }, { U }, { U }, { P, CN | TE }, { P, CN | TE }, { P, CN | TE }, { R, DO | DW } },
    // A start never finds a number that only memory held.
    /* V */ { { P, DO | KR }, { V, X }, { V, X }, { V, X }, { V, X }, { V, X }, { D, DO | DW | F }, { U }, { V }, { Y, DO },
        { P, CN | TE }, { L, CN | TE }, { V }, { V }, { P, CN | TE }, { P, CN | TE }, { V, X }, { R, DO | DW } },
    // The number of a gone file's upload is never written; the cloud draft it made goes too. No
    // stored draft names anything any more.
    /* W */ { { W, X }, { W, X }, { D, DR | F }, { D, F }, { D, F }, { D, F }, { W, X }, { W, X }, { W, X }, { W, X },
        { W, X }, { W, X }, { W, X }, { W, X }, { W, X }, { W, X }, { W, X }, { W, X } },
    // Nothing uploads it and nothing is owed for it; the reply of an upload that was on its way is
    // written nowhere, and the cloud draft it made goes as for a draft deleted on the way. A start
    // settles the sends to print a stop left before it reads the drafts the user deleted, and a list
    // leaves them alone.
    /* R */ { { P, KR }, { R, X }, { R, DR }, { R }, { R }, { R }, { D, DW | F }, { R, X }, { R, X }, { R, X },
        { R, CN | TE }, { R, X }, { R }, { R }, { R, CN | TE }, { R, CN | TE }, { R, X }, { R } },
    // Kept by the user it is uploaded as a new cloud draft; nothing else moves it. It names no cloud
    // draft, and no upload of it is on its way: nothing about one reaches it. The user deletes it as
    // the local draft it is, with no cloud draft to take along.
    /* L */ { { P }, { L, X }, { L, X }, { L, X }, { L, X }, { L, X }, { D, DW | F }, { L, X }, { L, X }, { L, X },
        { L, X }, { L, X }, { L, X }, { L, X }, { L, X }, { L, X }, { L, X }, { L, X } },
};

// A cell left out of the table reads as { deleted, none }, which no cell is: every way to deleted
// forgets the draft.
constexpr bool everyCellIsWritten()
{
    for (const auto& row : transitions) {
        for (const Cell& cell : row) {
            if (cell.next == D && cell.consequences == none)
                return false;
        }
    }
    return true;
}
// The owner forgets a draft where it ends, and only there.
constexpr bool forgetsWhereItEnds()
{
    for (const auto& row : transitions) {
        for (const Cell& cell : row) {
            if ((cell.consequences & X) != 0)
                continue;
            if ((cell.next == D) != ((cell.consequences & F) != 0))
                return false;
        }
    }
    return true;
}
static_assert(std::size(transitions) == movingDraftSyncStateCount && std::size(transitions[0]) == draftSyncEventCount);
static_assert(everyCellIsWritten(), "every state meets every event in the table");
static_assert(forgetsWhereItEnds(), "every way to deleted forgets the draft, and no other");

constexpr std::string_view stateNames[] = { "pending", "sending", "sendingOutdated", "synchronised", "unrecorded",
    "unrecordedUntilStop", "deletedWhileSending", "removing", "localOnly", "deleted" };
constexpr std::string_view eventNames[] = { "saved", "uploadBegan", "replyWithNumber", "refused", "failed", "noReply",
    "fileDeleted", "numberNotWritten", "numberNotKept", "numberWritten", "cloudDraftDeleted", "cloudDraftGoneElsewhere",
    "printSendLeft", "printSendRefused", "printSendPlaced", "printSendUnanswered", "printSendStopped", "userDeleted" };
static_assert(std::size(stateNames) == draftSyncStateCount && std::size(eventNames) == draftSyncEventCount);

}

const DraftSyncCell& draftSyncCell(DraftSyncState state, DraftSyncEvent event)
{
    // Where a draft ends nothing moves it: its own cell says so.
    static constexpr Cell ended { D, X };
    if (state == D)
        return ended;
    return transitions[static_cast<std::size_t>(state)][static_cast<std::size_t>(event)];
}

DraftSyncState nextDraftSyncState(DraftSyncState state, DraftSyncEvent event)
{
    return draftSyncCell(state, event).next;
}

DraftSyncState stateAtStart(bool numberForSavedVersion, bool notedNumberForSavedVersion, bool savedVersionHeldWithoutNumber)
{
    if (notedNumberForSavedVersion)
        return State::unrecorded;
    if (numberForSavedVersion)
        return State::synchronised;
    return savedVersionHeldWithoutNumber ? State::localOnly : State::pending;
}

bool runTakes(DraftSyncState state)
{
    return state == State::pending;
}

bool uploadMayBegin(DraftSyncState state)
{
    return state == State::pending || state == State::sending || state == State::sendingOutdated;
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

std::string_view describe(DraftSyncState state)
{
    return stateNames[static_cast<std::size_t>(state)];
}

std::string_view describe(DraftSyncEvent event)
{
    return eventNames[static_cast<std::size_t>(event)];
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
