#include "orders/store/CloudDraftDelete.h"

#include <array>
#include <variant>

#include "orders/store/DraftSync.h"

namespace {

using namespace clouddelete;
using State = CloudDeleteState;
using Event = CloudDeleteEvent;
using Cell = CloudDeleteCell;

constexpr State N = State::none;
constexpr State L = State::leaving;
constexpr State O = State::owed;
constexpr State S = State::sending;
constexpr State W = State::waitsForLogin;

constexpr unsigned X = cannotHappen;
constexpr unsigned G = cloudDraftGone;
constexpr unsigned R = callRun;
constexpr unsigned T = tellNotKept;
constexpr unsigned F = noteFirst;
constexpr unsigned K = draftKept;
constexpr unsigned E = cloudDraftGoneElsewhere;

// One row per state, one column per event, in the orders of the enumerations.
constexpr Cell transitions[cloudDeleteStateCount][cloudDeleteEventCount] = {
    // Columns: userDeleteLeft, owed, sent, deleted, notDeleted, sessionRefused, unanswered, usedUp,
    // goneElsewhere.
    // Nothing is on its way: the other answers are those of a delete settled meanwhile, and end
    // nothing. The server saying the draft is deleted is heard whenever it comes.
    /* N */ { { L, F }, { O, R }, { N, X }, { N, G }, { N }, { N }, { N }, { N }, { N, E } },
    // The user's own delete: an answer that deletes nothing leaves the draft as it was and nothing
    // owed; no answer leaves it owed, sent once the user has chosen how to go on. Owed meanwhile (the
    // cloud draft an upload made), it is an owed delete on its way.
    /* L */ { { L, X }, { S }, { L, X }, { N, G }, { N, K }, { N, K }, { O }, { L }, { N, E } },
    // A send to print that may be placing it: nothing deletes it.
    /* O */ { { S, F }, { O, R }, { S }, { N, G }, { O, X }, { O, X }, { O, X }, { N }, { N, E } },
    // Only the server deleting it settles it; anything else leaves it owed, and a refused session
    // waits for the next login. The user's delete may join a run's on its way.
    /* S */ { { S, F }, { S }, { S, X }, { N, G }, { O, R | T | K }, { W, R | T | K }, { O, R | T }, { S }, { N, E } },
    /* W */ { { S, F }, { W }, { S }, { N, G }, { W, X }, { W, X }, { W, X }, { N }, { N, E } },
};

static_assert(std::size(transitions) == cloudDeleteStateCount && std::size(transitions[0]) == cloudDeleteEventCount);

// The cloud draft is gone only once the server has said so, by an answer or otherwise; only the
// user's delete is noted before it leaves.
constexpr bool goneOnlyWhenTheServerSaysSo()
{
    for (std::size_t state = 0; state < cloudDeleteStateCount; ++state) {
        for (std::size_t event = 0; event < cloudDeleteEventCount; ++event) {
            const Cell& cell = transitions[state][event];
            if ((cell.consequences & G) != 0 && event != static_cast<std::size_t>(Event::deleted))
                return false;
            if ((cell.consequences & E) != 0 && event != static_cast<std::size_t>(Event::goneElsewhere))
                return false;
            if ((cell.consequences & F) != 0 && event != static_cast<std::size_t>(Event::userDeleteLeft))
                return false;
            if ((cell.consequences & (G | E)) != 0 && cell.next != N)
                return false;
        }
    }
    return true;
}
static_assert(goneOnlyWhenTheServerSaysSo(), "a cloud draft is gone only once the server has said so, and its delete with it");

constexpr std::string_view stateNames[] = { "none", "leaving", "owed", "sending", "waitsForLogin" };
constexpr std::string_view eventNames[] = { "userDeleteLeft", "owed", "sent", "deleted", "notDeleted", "sessionRefused", "unanswered",
    "usedUp", "goneElsewhere" };
static_assert(std::size(stateNames) == cloudDeleteStateCount && std::size(eventNames) == cloudDeleteEventCount);

}

const CloudDeleteCell& cloudDeleteCell(CloudDeleteState state, CloudDeleteEvent event)
{
    return transitions[static_cast<std::size_t>(state)][static_cast<std::size_t>(event)];
}

CloudDeleteEvent cloudDeleteAnswer(const NetworkError* error)
{
    if (!error)
        return Event::deleted;
    const auto* request = std::get_if<RequestError>(error);
    if (answeredNoSuchCloudDraft(*error))
        return Event::deleted;
    if (request && request->kind == RequestError::Kind::status && refusesTheSession(request->code))
        return Event::sessionRefused;
    return sendOutcome(*error) == SendOutcome::unanswered ? Event::unanswered : Event::notDeleted;
}

std::string_view describe(CloudDeleteState state)
{
    return stateNames[static_cast<std::size_t>(state)];
}

std::string_view describe(CloudDeleteEvent event)
{
    return eventNames[static_cast<std::size_t>(event)];
}
