#include "orders/store/CloudDraftDelete.h"

#include <array>
#include <variant>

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

// One row per state, one column per event, in the orders of the enumerations.
constexpr Cell transitions[cloudDeleteStateCount][cloudDeleteEventCount] = {
    // Columns: userDeleteLeft, owed, sent, deleted, notDeleted, sessionRefused, unanswered, usedUp.
    // Nothing is on its way: an answer finds no delete to end.
    /* N */ { { L }, { O, R }, { N, X }, { N, X }, { N, X }, { N, X }, { N, X }, { N } },
    // The user's own delete: an answer that deletes nothing leaves the draft as it was and nothing
    // owed; no answer leaves it owed, sent once the user has chosen how to go on. Owed meanwhile (the
    // cloud draft an upload made), it is an owed delete on its way.
    /* L */ { { L, X }, { S }, { L, X }, { N, G }, { N }, { N }, { O }, { L } },
    // A send to print that may be placing it: nothing deletes it.
    /* O */ { { S }, { O, R }, { S }, { O, X }, { O, X }, { O, X }, { O, X }, { N } },
    // Only the server deleting it settles it; anything else leaves it owed, and a refused session
    // waits for the next login.
    /* S */ { { S }, { S }, { S, X }, { N, G }, { O, R | T }, { W, R | T }, { O, R | T }, { S } },
    /* W */ { { S }, { W }, { S }, { W, X }, { W, X }, { W, X }, { W, X }, { N } },
};

static_assert(std::size(transitions) == cloudDeleteStateCount && std::size(transitions[0]) == cloudDeleteEventCount);

// Only a delete the server answered deleted makes the cloud draft gone, and only a delete on its way
// is answered.
constexpr bool goneOnlyWhenDeleted()
{
    for (std::size_t state = 0; state < cloudDeleteStateCount; ++state) {
        for (std::size_t event = 0; event < cloudDeleteEventCount; ++event) {
            const Cell& cell = transitions[state][event];
            const bool onItsWay = state == static_cast<std::size_t>(L) || state == static_cast<std::size_t>(S);
            if ((cell.consequences & G) != 0 && (event != static_cast<std::size_t>(Event::deleted) || !onItsWay))
                return false;
        }
    }
    return true;
}
static_assert(goneOnlyWhenDeleted(), "a cloud draft is gone only once the server has deleted it");

constexpr std::string_view stateNames[] = { "none", "leaving", "owed", "sending", "waitsForLogin" };
constexpr std::string_view eventNames[] = { "userDeleteLeft", "owed", "sent", "deleted", "notDeleted", "sessionRefused", "unanswered",
    "usedUp" };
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
    if (request && request->kind == RequestError::Kind::status) {
        if (request->code == 404)
            return Event::deleted;
        if (refusesTheSession(request->code))
            return Event::sessionRefused;
    }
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
