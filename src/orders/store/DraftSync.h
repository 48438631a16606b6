#pragma once
// How far the server is with a stored draft, and what moves that: one table, (state, event) ->
// next state and what follows from it, which the one owner of the drafts' cloud links
// (DraftCloudLinks) carries out for every draft it knows. The owner holds each draft's state and
// does, for each event, what its cell says and nothing else; nothing else works a state out. A
// stop is no event of the table for an upload: a start reads each draft afresh from what the
// device holds (stateAtStart). A send to print that a stop left on its way is one: the start reads
// it from the device's note, and it ends the way that cell says.
#include <chrono>
#include <cstddef>
#include <string_view>

#include "network/NetworkError.h"
#include "orders/store/DraftKinds.h"

enum class DraftSyncState {
    pending,              // the server holds no version of it, or an older one: a run takes it
    sending,              // an upload of the saved version is on its way
    sendingOutdated,      // an upload is on its way, and a newer version was saved since
    unanswered,           // an upload of the saved version left and no answer came (or the process
                          // stopped with it on its way): the server may hold a cloud draft it made.
                          // Nothing uploads the draft until a list of the user's cloud drafts shows
                          // that cloud draft, which it takes as its own, or shows that it made none
    unansweredOutdated,   // the same, and a newer version was saved since
    synchronised,         // the server holds the saved version, and the file its number
    unrecorded,           // the server holds the saved version; the disk refused its number, which
                          // the device keeps aside (across restarts) until a write succeeds
    unrecordedUntilStop,  // the same, but the disk refused the note kept aside too: the number lives
                          // in memory, and a stop forgets it
    deletedWhileSending,  // gone while an upload was on its way, or while what one that got no
                          // answer made was unknown: the cloud draft it made goes too
    removing,             // the user deleted it and its file stayed (the disk kept it, or a stop came
                          // before it went): no upload takes it, the cloud draft an upload on its way
                          // makes goes, and the next start removes the file
    localOnly,            // the server held its saved version, and that cloud draft went from
                          // elsewhere (replaced or deleted from another device, or by a delete whose
                          // note a stop lost): a draft of the device only, its number gone, which
                          // its file says, and which nothing uploads until the user saves it again
    deleted,              // the file is gone (another order saved afresh under its name is another
                          // draft); the owner forgets it, and nothing moves it
};

enum class DraftSyncEvent {
    saved,               // a new version was saved over the file
    uploadBegan,
    replyWithNumber,     // the server took the upload and numbered its cloud draft
    refused,             // the server answered and refused it (a logo too large, say)
    failed,              // an error status, or the request never left the device
    noReply,             // the request left and no answer came
    fileDeleted,
    numberNotWritten,    // the disk refused a number; the device keeps it aside
    numberNotKept,       // the disk refused a number and the note kept aside too
    numberWritten,       // a number the disk refused earlier went in
    cloudDraftDeleted,   // the user deleted the cloud draft the draft's number names
    cloudDraftGoneElsewhere,   // the cloud draft the draft's number names went from elsewhere
    // A send to print that carries the cloud draft's number (a cloud copy sent from its editor, or
    // kept in the outbox from there) may make that cloud draft the order it places.
    printSendLeft,       // its request is about to leave: the device's note says so first
    printSendRefused,    // answered with a refusal, or it never left: the order is as it was
    printSendPlaced,     // the server placed it
    printSendUnanswered, // it left and no answer came, or one that could not be read
    printSendStopped,    // the process stopped with it on its way (read at the next start)
    // The user deleted the draft (with its cloud draft, whose delete the device noted before it left)
    // and its file stays: the disk kept it, or the process stopped first (read at the next start).
    userDeleted,
    // A list of the user's cloud drafts, after an upload of the draft got no answer:
    cloudDraftFound,     // holds the cloud draft that upload made, whose number the draft takes
    noCloudDraftMade,    // asked long enough after it left, holds none it may have made
};

inline constexpr std::size_t draftSyncStateCount = static_cast<std::size_t>(DraftSyncState::deleted) + 1;
// The states the table moves: all but deleted, which is where a draft ends.
inline constexpr std::size_t movingDraftSyncStateCount = draftSyncStateCount - 1;
inline constexpr std::size_t draftSyncEventCount = static_cast<std::size_t>(DraftSyncEvent::noCloudDraftMade) + 1;

// What follows from an event, besides the draft's next state, in the order the owner does it.
namespace draftsync {
enum Consequence : unsigned {
    none = 0,
    // The reply's number goes into the file as it is now (only while the file still names the
    // number it named when the upload took it); a file found gone was deleted on the way, which
    // happened first; a refusal of the disk keeps it aside, which is the next event.
    writeNumber = 1u << 0,
    // The editors hear that the draft's number changed, the reply's or none.
    tellEditors = 1u << 1,
    // The cloud draft the draft's number names is no more, or may be the placed order: the number
    // leaves the file, and what is kept aside of it. For a draft that becomes localOnly, the file
    // says that its cloud draft went from elsewhere, which a start reads as localOnly.
    clearNumber = 1u << 2,
    // A number kept aside for the draft is owed no more (it was for an earlier version, or is in).
    dropOwedNumber = 1u << 3,
    // The cloud draft the reply made goes: its draft was deleted on the way. A delete the device
    // owes, noted and sent at once.
    deleteRepliedCloudDraft = 1u << 4,
    // The uploads of the file waiting for their turn go no more.
    dropWaitingUploads = 1u << 5,
    // The owner forgets the draft, once no upload of it is on its way.
    forget = 1u << 6,
    // No road leads here: it is logged, and the draft stays as it is.
    cannotHappen = 1u << 7,
    // The user kept the draft after all (saved a new version over it): its file is to go no more.
    dropRemoval = 1u << 8,
    // The upload on its way leaves no more: no attempt of its request that has not left the device
    // yet (one waiting for the network, the login, or a retry) leaves; one already on its way is
    // answered. Stopped, it ends as an upload that never left.
    stopUpload = 1u << 9,
    // The draft is deleted: the cloud draft that an upload of it which is on its way, or got no
    // answer, made is deleted once its answer or a list shows it, also after a restart.
    deleteWhatUnansweredMade = 1u << 10,
};
}

struct DraftSyncCell {
    DraftSyncState next = DraftSyncState::deleted;
    unsigned consequences = draftsync::none;

    bool has(draftsync::Consequence consequence) const { return (consequences & consequence) != 0; }
};

// `state` is not deleted.
const DraftSyncCell& draftSyncCell(DraftSyncState state, DraftSyncEvent event);
DraftSyncState nextDraftSyncState(DraftSyncState state, DraftSyncEvent event);
// Where a draft stands when a start reads it: the server holds its saved version when the file
// carries a number given for that version (synchronised), or the device's note keeps one the disk
// refused (unrecorded); an upload that got no answer is looked for first (unanswered); a file that
// says the cloud draft of its saved version went from elsewhere is the device's own (localOnly);
// else it is behind. A number a send to print may have used up counts
// for neither. A stop forgets what only memory held: an upload on its way, a number nothing could
// keep.
// An upload the device's note says got no answer (or was on its way at a stop) carried the saved
// version, or an older one.
enum class UnansweredAtStart { none, savedVersion, olderVersion };
DraftSyncState stateAtStart(bool numberForSavedVersion, bool notedNumberForSavedVersion, bool cloudDraftWentElsewhere,
    UnansweredAtStart unanswered = UnansweredAtStart::none);

// A run takes the draft: the server is behind on it and no upload of it is on its way.
bool runTakes(DraftSyncState state);
// An upload of the draft may begin once none is on its way: the server is behind on it, and the user
// has not deleted it.
bool uploadMayBegin(DraftSyncState state);
// The server holds the version saved in the file.
bool serverHoldsSavedVersion(DraftSyncState state);
// An upload of the draft is on its way.
bool isSending(DraftSyncState state);
// An upload of the draft left and got no answer: what it made is looked for before another leaves.
bool uploadAnswerUnknown(DraftSyncState state);
// The number the draft names may yet give way to the one an upload brings: one is on its way, or
// got no answer.
bool numberMayBeReplaced(DraftSyncState state);

// The event of an upload that ended with `error`.
DraftSyncEvent uploadFailureEvent(const NetworkError& error);
// A request about a cloud draft (an update, a delete) answered 404: the server has no such draft as
// the request named (deleted, replaced by an update, or another user's), which is no more. Only
// where the request is known to be about a draft is a 404 read so.
bool answeredNoSuchCloudDraft(const NetworkError& error);

std::string_view describe(DraftSyncState state);
std::string_view describe(DraftSyncEvent event);

// How long the background task waits before it tries again after runs that got nothing through:
// one minute after the first, doubling, at most fifteen. VELKO_TEST_SYNC_RETRY_SECONDS shortens the
// first wait for the end-to-end tests (the longest stays fifteen times it).
std::chrono::milliseconds firstRetryDelay();
std::chrono::milliseconds retryDelay(int runsWithoutProgress);
