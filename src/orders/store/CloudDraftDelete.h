#pragma once
// How far the delete of one of the device's cloud drafts has gone, and what moves it: one table,
// (state, event) -> next state and what follows from it, which the one owner of the drafts' cloud
// links (DraftCloudLinks) carries out for every delete it holds, in one place; nothing else works a
// delete's state out. A cloud draft has at most one delete. Whether an owed delete may be sent now
// (with the session of the user whose cloud draft it is, never while a send to print may be placing
// it) is a guard of the owner's, not a state: a delete that may not go waits, owed, for the next run.
#include <cstddef>
#include <string_view>

#include "network/NetworkError.h"

enum class CloudDeleteState {
    none,            // no delete of the cloud draft: where every delete ends, forgotten
    leaving,         // the user's delete from the orders screen, noted on the device, on its way
    owed,            // to send: the runs send it with the session of the user whose cloud draft it is
    sending,         // an owed delete on its way (a run's, or the user's again)
    waitsForLogin,   // the server refused the session it went with (401): it waits for a newer one
};

enum class CloudDeleteEvent {
    userDeleteLeft,   // the user's delete from the orders screen leaves (its note written first)
    owed,             // the device owes it: a delete that could not leave or got no answer, or the cloud
                      // draft an upload made for a draft deleted on its way
    sent,             // a run sends it, with the session it may go with
    deleted,          // answered: deleted, or no such draft (404)
    notDeleted,       // answered without deleting it, or the request never left
    sessionRefused,   // answered 401
    unanswered,       // the request left and no answer came
    usedUp,           // a send to print may have made the cloud draft the order it places
    // The cloud draft is no more, and not by a delete of the device's: replaced or deleted from
    // elsewhere (the user's whole list no longer holds it, or the server had no such draft for an
    // upload that named it).
    goneElsewhere,
};

inline constexpr std::size_t cloudDeleteStateCount = static_cast<std::size_t>(CloudDeleteState::waitsForLogin) + 1;
inline constexpr std::size_t cloudDeleteEventCount = static_cast<std::size_t>(CloudDeleteEvent::goneElsewhere) + 1;

// What follows from an event, besides the delete's next state, in the order the owner does it.
namespace clouddelete {
enum Consequence : unsigned {
    none = 0,
    // The cloud draft is no more: its number leaves every copy that names it, and the editors.
    cloudDraftGone = 1u << 0,
    // A run comes for it.
    callRun = 1u << 1,
    // It stays owed where a stop would forget it (the device could not note it): the user is told, once.
    tellNotKept = 1u << 2,
    // No road leads here: it is logged, and the delete stays as it is.
    cannotHappen = 1u << 3,
    // The device's note holds the delete before it leaves: when the note cannot, the delete stays as
    // it was and does not leave.
    noteFirst = 1u << 4,
    // The user's delete was answered without deleting: the stored draft it was to take with it is the
    // user's again (its file is to go no more).
    draftKept = 1u << 5,
    // The cloud draft went from elsewhere: its number leaves every copy that names it, and the
    // editors; a stored draft the server held is a draft of the device only.
    cloudDraftGoneElsewhere = 1u << 6,
};
}

struct CloudDeleteCell {
    CloudDeleteState next = CloudDeleteState::none;
    unsigned consequences = clouddelete::none;

    bool has(clouddelete::Consequence consequence) const { return (consequences & consequence) != 0; }
};

const CloudDeleteCell& cloudDeleteCell(CloudDeleteState state, CloudDeleteEvent event);

// The event of an answer to a delete: `error` is none for a success; a 404 (no such draft) deleted it
// as well. A request that left and got no answer (past the time-out, a connection lost, a gateway's
// 502 or 504, a reply that could not be read) is unanswered; one that never left did not delete it.
CloudDeleteEvent cloudDeleteAnswer(const NetworkError* error);

std::string_view describe(CloudDeleteState state);
std::string_view describe(CloudDeleteEvent event);
