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
constexpr State N = State::unanswered;
constexpr State M = State::unansweredOutdated;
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
constexpr unsigned SU = stopUpload;
constexpr unsigned UG = deleteWhatUnansweredMade;

// One state's cells, one for each event, named after it.
struct Row {
    Cell saved, uploadBegan, replyWithNumber, refused, failed, noReply, fileDeleted, numberNotWritten, numberNotKept, numberWritten,
        cloudDraftDeleted, cloudDraftGoneElsewhere, printSendLeft, printSendRefused, printSendPlaced, printSendUnanswered,
        printSendStopped, userDeleted, cloudDraftFound, noCloudDraftMade;
};
static_assert(sizeof(Row) == draftSyncEventCount * sizeof(Cell), "one cell for every event");

constexpr Cell Row::*cellOf(Event event)
{
    switch (event) {
    case Event::saved:
        return &Row::saved;
    case Event::uploadBegan:
        return &Row::uploadBegan;
    case Event::replyWithNumber:
        return &Row::replyWithNumber;
    case Event::refused:
        return &Row::refused;
    case Event::failed:
        return &Row::failed;
    case Event::noReply:
        return &Row::noReply;
    case Event::fileDeleted:
        return &Row::fileDeleted;
    case Event::numberNotWritten:
        return &Row::numberNotWritten;
    case Event::numberNotKept:
        return &Row::numberNotKept;
    case Event::numberWritten:
        return &Row::numberWritten;
    case Event::cloudDraftDeleted:
        return &Row::cloudDraftDeleted;
    case Event::cloudDraftGoneElsewhere:
        return &Row::cloudDraftGoneElsewhere;
    case Event::printSendLeft:
        return &Row::printSendLeft;
    case Event::printSendRefused:
        return &Row::printSendRefused;
    case Event::printSendPlaced:
        return &Row::printSendPlaced;
    case Event::printSendUnanswered:
        return &Row::printSendUnanswered;
    case Event::printSendStopped:
        return &Row::printSendStopped;
    case Event::userDeleted:
        return &Row::userDeleted;
    case Event::cloudDraftFound:
        return &Row::cloudDraftFound;
    case Event::noCloudDraftMade:
        return &Row::noCloudDraftMade;
    }
    return nullptr;
}

// One row for each state that moves, named after it.
struct Table {
    Row pending, sending, sendingOutdated, unanswered, unansweredOutdated, synchronised, unrecorded, unrecordedUntilStop, deletedWhileSending,
        removing, localOnly;
};
static_assert(sizeof(Table) == movingDraftSyncStateCount * sizeof(Row), "one row for every state that moves");

// None for deleted, which no row moves.
constexpr const Row Table::*rowOf(State state)
{
    switch (state) {
    case State::pending:
        return &Table::pending;
    case State::sending:
        return &Table::sending;
    case State::sendingOutdated:
        return &Table::sendingOutdated;
    case State::unanswered:
        return &Table::unanswered;
    case State::unansweredOutdated:
        return &Table::unansweredOutdated;
    case State::synchronised:
        return &Table::synchronised;
    case State::unrecorded:
        return &Table::unrecorded;
    case State::unrecordedUntilStop:
        return &Table::unrecordedUntilStop;
    case State::deletedWhileSending:
        return &Table::deletedWhileSending;
    case State::removing:
        return &Table::removing;
    case State::localOnly:
        return &Table::localOnly;
    case State::deleted:
        break;
    }
    return nullptr;
}

// Each name stands for its own event and its own state.
constexpr bool namesAreOneToOne()
{
    for (std::size_t a = 0; a < draftSyncEventCount; ++a) {
        for (std::size_t b = a + 1; b < draftSyncEventCount; ++b) {
            if (cellOf(static_cast<Event>(a)) == cellOf(static_cast<Event>(b)))
                return false;
        }
    }
    for (std::size_t a = 0; a < movingDraftSyncStateCount; ++a) {
        if (!rowOf(static_cast<State>(a)))
            return false;
        for (std::size_t b = a + 1; b < movingDraftSyncStateCount; ++b) {
            if (rowOf(static_cast<State>(a)) == rowOf(static_cast<State>(b)))
                return false;
        }
    }
    return !rowOf(State::deleted);
}
static_assert(namesAreOneToOne(), "every event and every state that moves has its own cell and row");

constexpr Table transitions {
    // A number kept aside for an older version may go in, or be refused again; it counts for nothing
    // now. A version the user saved goes as a new cloud draft, whatever became of the one it named.
    .pending = { .saved = { P, DO | KR }, .uploadBegan = { S }, .replyWithNumber = { P, X }, .refused = { P, X }, .failed = { P, X },
        .noReply = { P, X }, .fileDeleted = { D, DO | DW | F }, .numberNotWritten = { P }, .numberNotKept = { P },
        .numberWritten = { P, DO }, .cloudDraftDeleted = { P, CN | TE }, .cloudDraftGoneElsewhere = { P, CN | TE },
        .printSendLeft = { P }, .printSendRefused = { P }, .printSendPlaced = { P, CN | TE }, .printSendUnanswered = { P, CN | TE },
        .printSendStopped = { P, CN | TE }, .userDeleted = { R, DO | DW }, .cloudDraftFound = { P, X }, .noCloudDraftMade = { P, X } },
    // The upload on its way brings the number of the cloud draft that replaces one deleted or used up.
    // Deleted, the draft's upload goes no more unless it has left. With no answer, the cloud draft
    // it may have made is looked for before anything else goes.
    .sending = { .saved = { O, DO | KR }, .uploadBegan = { S, X }, .replyWithNumber = { Y, WN | TE }, .refused = { P }, .failed = { P },
        .noReply = { N }, .fileDeleted = { W, DO | DW | SU | UG }, .numberNotWritten = { S }, .numberNotKept = { S },
        .numberWritten = { S, DO }, .cloudDraftDeleted = { S }, .cloudDraftGoneElsewhere = { S }, .printSendLeft = { S },
        .printSendRefused = { S }, .printSendPlaced = { S }, .printSendUnanswered = { S }, .printSendStopped = { S, X },
        .userDeleted = { R, DO | DW | SU | UG }, .cloudDraftFound = { S, X }, .noCloudDraftMade = { S, X } },
    .sendingOutdated = { .saved = { O, DO | KR }, .uploadBegan = { O, X }, .replyWithNumber = { P, WN | TE }, .refused = { P },
        .failed = { P }, .noReply = { M }, .fileDeleted = { W, DO | DW | SU | UG }, .numberNotWritten = { O, X }, .numberNotKept = { O, X },
        .numberWritten = { O, X }, .cloudDraftDeleted = { O }, .cloudDraftGoneElsewhere = { O }, .printSendLeft = { O },
        .printSendRefused = { O }, .printSendPlaced = { O }, .printSendUnanswered = { O }, .printSendStopped = { O, X },
        .userDeleted = { R, DO | DW | SU | UG }, .cloudDraftFound = { O, X }, .noCloudDraftMade = { O, X } },
    // As while its upload was on its way, but nothing is: the cloud draft a list shows it made is
    // the draft's, as a reply's would have been, and the next upload updates it. A start finds it
    // from the device's note, which held the upload before it left.
    .unanswered = { .saved = { M, DO | KR }, .uploadBegan = { N, X }, .replyWithNumber = { N, X }, .refused = { N, X },
        .failed = { N, X }, .noReply = { N, X }, .fileDeleted = { W, DO | DW | UG }, .numberNotWritten = { N, X },
        .numberNotKept = { N, X }, .numberWritten = { N, DO }, .cloudDraftDeleted = { N }, .cloudDraftGoneElsewhere = { N },
        .printSendLeft = { N }, .printSendRefused = { N }, .printSendPlaced = { N }, .printSendUnanswered = { N },
        .printSendStopped = { N }, .userDeleted = { R, DO | DW | UG }, .cloudDraftFound = { Y, WN | TE }, .noCloudDraftMade = { P } },
    .unansweredOutdated = { .saved = { M, DO | KR }, .uploadBegan = { M, X }, .replyWithNumber = { M, X }, .refused = { M, X },
        .failed = { M, X }, .noReply = { M, X }, .fileDeleted = { W, DO | DW | UG }, .numberNotWritten = { M, X },
        .numberNotKept = { M, X }, .numberWritten = { M, X }, .cloudDraftDeleted = { M }, .cloudDraftGoneElsewhere = { M },
        .printSendLeft = { M }, .printSendRefused = { M }, .printSendPlaced = { M }, .printSendUnanswered = { M },
        .printSendStopped = { M }, .userDeleted = { R, DO | DW | UG }, .cloudDraftFound = { P, WN | TE }, .noCloudDraftMade = { P } },
    // Its cloud draft gone from elsewhere, the draft stays the device's own: it never comes back by
    // itself.
    .synchronised = { .saved = { P, KR }, .uploadBegan = { Y, X }, .replyWithNumber = { Y, X }, .refused = { Y, X }, .failed = { Y, X },
        .noReply = { Y, X }, .fileDeleted = { D, DW | F }, .numberNotWritten = { U }, .numberNotKept = { V }, .numberWritten = { Y, X },
        .cloudDraftDeleted = { P, CN | TE }, .cloudDraftGoneElsewhere = { L, CN | TE }, .printSendLeft = { Y }, .printSendRefused = { Y },
        .printSendPlaced = { P, CN | TE }, .printSendUnanswered = { P, CN | TE }, .printSendStopped = { P, CN | TE },
        .userDeleted = { R, DO | DW }, .cloudDraftFound = { Y, X }, .noCloudDraftMade = { Y, X } },
    .unrecorded = { .saved = { P, DO | KR }, .uploadBegan = { U, X }, .replyWithNumber = { U, X }, .refused = { U, X }, .failed = { U, X },
        .noReply = { U, X }, .fileDeleted = { D, DO | DW | F }, .numberNotWritten = { U }, .numberNotKept = { U, X },
        .numberWritten = { Y, DO }, .cloudDraftDeleted = { P, CN | TE }, .cloudDraftGoneElsewhere = { L, CN | TE },
        .printSendLeft = { U }, .printSendRefused = { U }, .printSendPlaced = { P, CN | TE }, .printSendUnanswered = { P, CN | TE },
        .printSendStopped = { P, CN | TE }, .userDeleted = { R, DO | DW }, .cloudDraftFound = { U, X }, .noCloudDraftMade = { U, X } },
    // A start never finds a number that only memory held.
    .unrecordedUntilStop = { .saved = { P, DO | KR }, .uploadBegan = { V, X }, .replyWithNumber = { V, X }, .refused = { V, X },
        .failed = { V, X }, .noReply = { V, X }, .fileDeleted = { D, DO | DW | F }, .numberNotWritten = { U }, .numberNotKept = { V },
        .numberWritten = { Y, DO }, .cloudDraftDeleted = { P, CN | TE }, .cloudDraftGoneElsewhere = { L, CN | TE },
        .printSendLeft = { V }, .printSendRefused = { V }, .printSendPlaced = { P, CN | TE }, .printSendUnanswered = { P, CN | TE },
        .printSendStopped = { V, X }, .userDeleted = { R, DO | DW }, .cloudDraftFound = { V, X }, .noCloudDraftMade = { V, X } },
    // The number of a gone file's upload is never written; the cloud draft it made goes too, whether
    // its reply or a list shows it. No stored draft names anything any more.
    .deletedWhileSending = { .saved = { W, X }, .uploadBegan = { W, X }, .replyWithNumber = { D, DR | F }, .refused = { D, F },
        .failed = { D, F }, .noReply = { D, F }, .fileDeleted = { W, X }, .numberNotWritten = { W, X }, .numberNotKept = { W, X },
        .numberWritten = { W, X }, .cloudDraftDeleted = { W, X }, .cloudDraftGoneElsewhere = { W, X }, .printSendLeft = { W, X },
        .printSendRefused = { W, X }, .printSendPlaced = { W, X }, .printSendUnanswered = { W, X }, .printSendStopped = { W, X },
        .userDeleted = { W, X }, .cloudDraftFound = { D, DR | F }, .noCloudDraftMade = { D, F } },
    // Nothing uploads it and nothing is owed for it; the reply of an upload that was on its way is
    // written nowhere, and the cloud draft it made goes as for a draft deleted on the way, as does one
    // a list shows an upload that got no answer made. A start settles the sends to print a stop left
    // before it reads the drafts the user deleted, and a list leaves them alone.
    .removing = { .saved = { P, KR }, .uploadBegan = { R, X }, .replyWithNumber = { R, DR }, .refused = { R }, .failed = { R },
        .noReply = { R }, .fileDeleted = { D, DW | F }, .numberNotWritten = { R, X }, .numberNotKept = { R, X }, .numberWritten = { R, X },
        .cloudDraftDeleted = { R, CN | TE }, .cloudDraftGoneElsewhere = { R, X }, .printSendLeft = { R }, .printSendRefused = { R },
        .printSendPlaced = { R, CN | TE }, .printSendUnanswered = { R, CN | TE }, .printSendStopped = { R, X }, .userDeleted = { R },
        .cloudDraftFound = { R, DR }, .noCloudDraftMade = { R } },
    // Kept by the user it is uploaded: as a new cloud draft, or as an update of the cloud draft the
    // editor held (which the save writes into it); nothing else moves it. It names no cloud draft,
    // and no upload of it is on its way: nothing about one reaches it. The user deletes it as the
    // local draft it is, with no cloud draft to take along.
    .localOnly = { .saved = { P }, .uploadBegan = { L, X }, .replyWithNumber = { L, X }, .refused = { L, X }, .failed = { L, X },
        .noReply = { L, X }, .fileDeleted = { D, DW | F }, .numberNotWritten = { L, X }, .numberNotKept = { L, X },
        .numberWritten = { L, X }, .cloudDraftDeleted = { L, X }, .cloudDraftGoneElsewhere = { L, X }, .printSendLeft = { L, X },
        .printSendRefused = { L, X }, .printSendPlaced = { L, X }, .printSendUnanswered = { L, X }, .printSendStopped = { L, X },
        .userDeleted = { L, X }, .cloudDraftFound = { L, X }, .noCloudDraftMade = { L, X } },
};

constexpr const Cell& cellIn(State state, Event event)
{
    return (transitions.*rowOf(state)).*cellOf(event);
}


// Every cell, in the orders of the enumerations.
template <class Check>
constexpr bool everyCell(Check check)
{
    for (std::size_t state = 0; state < movingDraftSyncStateCount; ++state) {
        for (std::size_t event = 0; event < draftSyncEventCount; ++event) {
            if (!check(cellIn(static_cast<State>(state), static_cast<Event>(event))))
                return false;
        }
    }
    return true;
}
// A cell left out of the table reads as { deleted, none }, which no cell is: every way to deleted
// forgets the draft.
static_assert(everyCell([](const Cell& cell) { return cell.next != D || cell.consequences != none; }),
    "every state meets every event in the table");
// The owner forgets a draft where it ends, and only there.
static_assert(everyCell([](const Cell& cell) { return (cell.consequences & X) != 0 || (cell.next == D) == ((cell.consequences & F) != 0); }),
    "every way to deleted forgets the draft, and no other");
// Every delete of a draft whose upload is on its way stops that upload, and nothing else stops one.
static_assert([] {
    for (std::size_t state = 0; state < movingDraftSyncStateCount; ++state) {
        for (std::size_t event = 0; event < draftSyncEventCount; ++event) {
            const bool uploading = static_cast<State>(state) == S || static_cast<State>(state) == O;
            const bool deleted = static_cast<Event>(event) == Event::fileDeleted || static_cast<Event>(event) == Event::userDeleted;
            if (((cellIn(static_cast<State>(state), static_cast<Event>(event)).consequences & SU) != 0) != (uploading && deleted))
                return false;
        }
    }
    return true;
}(), "a delete stops the upload of its draft on its way");
// Every delete of a draft whose upload is on its way, or got no answer, leaves the cloud draft that
// upload made to be deleted; nothing else does.
static_assert([] {
    for (std::size_t state = 0; state < movingDraftSyncStateCount; ++state) {
        for (std::size_t event = 0; event < draftSyncEventCount; ++event) {
            const State from = static_cast<State>(state);
            const bool answerAwaited = from == S || from == O || from == N || from == M;
            const bool deleted = static_cast<Event>(event) == Event::fileDeleted || static_cast<Event>(event) == Event::userDeleted;
            if (((cellIn(from, static_cast<Event>(event)).consequences & UG) != 0) != (answerAwaited && deleted))
                return false;
        }
    }
    return true;
}(), "a delete leaves what an upload of its draft made to be deleted");
// Only what a list shows of an upload that got no answer ends the wait for it, besides a delete of
// the draft: a save keeps it waiting, as the newer version.
static_assert([] {
    for (std::size_t event = 0; event < draftSyncEventCount; ++event) {
        for (const State from : { N, M }) {
            const Cell& cell = cellIn(from, static_cast<Event>(event));
            const Event each = static_cast<Event>(event);
            const bool moves = each == Event::cloudDraftFound || each == Event::noCloudDraftMade || each == Event::fileDeleted
                || each == Event::userDeleted;
            if ((cell.next != N && cell.next != M) != moves)
                return false;
        }
    }
    return true;
}(), "a draft whose upload got no answer waits for a list");

constexpr std::string_view stateNames[] = { "pending", "sending", "sendingOutdated", "unanswered", "unansweredOutdated", "synchronised",
    "unrecorded", "unrecordedUntilStop", "deletedWhileSending", "removing", "localOnly", "deleted" };
constexpr std::string_view eventNames[] = { "saved", "uploadBegan", "replyWithNumber", "refused", "failed", "noReply",
    "fileDeleted", "numberNotWritten", "numberNotKept", "numberWritten", "cloudDraftDeleted", "cloudDraftGoneElsewhere",
    "printSendLeft", "printSendRefused", "printSendPlaced", "printSendUnanswered", "printSendStopped", "userDeleted", "cloudDraftFound",
    "noCloudDraftMade" };
static_assert(std::size(stateNames) == draftSyncStateCount && std::size(eventNames) == draftSyncEventCount);

}

const DraftSyncCell& draftSyncCell(DraftSyncState state, DraftSyncEvent event)
{
    // Where a draft ends nothing moves it: its own cell says so.
    static constexpr Cell ended { D, X };
    if (state == D)
        return ended;
    return cellIn(state, event);
}

DraftSyncState nextDraftSyncState(DraftSyncState state, DraftSyncEvent event)
{
    return draftSyncCell(state, event).next;
}

DraftSyncState stateAtStart(bool numberForSavedVersion, bool notedNumberForSavedVersion, bool cloudDraftWentElsewhere,
    UnansweredAtStart unanswered)
{
    if (notedNumberForSavedVersion)
        return State::unrecorded;
    if (numberForSavedVersion)
        return State::synchronised;
    switch (unanswered) {
    case UnansweredAtStart::savedVersion:
        return State::unanswered;
    case UnansweredAtStart::olderVersion:
        return State::unansweredOutdated;
    case UnansweredAtStart::none:
        break;
    }
    return cloudDraftWentElsewhere ? State::localOnly : State::pending;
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

bool uploadAnswerUnknown(DraftSyncState state)
{
    return state == State::unanswered || state == State::unansweredOutdated;
}

bool numberMayBeReplaced(DraftSyncState state)
{
    return isSending(state) || uploadAnswerUnknown(state);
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

bool answeredNoSuchCloudDraft(const NetworkError& error)
{
    const auto* request = std::get_if<RequestError>(&error);
    return request && request->kind == RequestError::Kind::status && request->code == 404;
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
