#pragma once
// How far the server is with a stored draft, and what moves that: one table, (state, event) ->
// next state, which the one owner of the drafts' cloud links (DraftCloudLinks) follows for every
// draft it knows. The owner holds each draft's state; nothing else works one out. Two things are no
// events of the table: a stop, since a start reads each draft afresh from what the device holds
// (stateAtStart), and what happens to a deleted draft, which the owner forgets.
#include <chrono>
#include <cstddef>
#include <string_view>

#include "network/NetworkError.h"

// The kinds of stored draft that have a cloud draft.
enum class DraftKind { brochure, textile };

enum class DraftSyncState {
    pending,              // the server holds no version of it, or an older one: a run takes it
    sending,              // an upload of the saved version is on its way
    sendingOutdated,      // an upload is on its way, and a newer version was saved since
    synchronised,         // the server holds the saved version, and the file its number
    unrecorded,           // the server holds the saved version; the disk refused its number, which
                          // the device keeps aside (across restarts) until a write succeeds
    unrecordedUntilStop,  // the same, but the disk refused the note kept aside too: the number lives
                          // in memory, and a stop forgets it
    deletedWhileSending,  // gone while an upload was on its way: the cloud draft it makes goes too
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
    cloudDraftDeleted,   // the cloud draft the draft's number names is no more: the user deleted
                         // it, or a send to print made it the order it placed
};

inline constexpr std::size_t draftSyncStateCount = 8;
// The states the table moves: all but deleted, which is where a draft ends.
inline constexpr std::size_t movingDraftSyncStateCount = 7;
inline constexpr std::size_t draftSyncEventCount = 11;

// `state` is not deleted.
DraftSyncState nextDraftSyncState(DraftSyncState state, DraftSyncEvent event);
// Where a draft stands when a start reads it: the server holds its saved version when the file
// carries a number given for that version (synchronised), or the device's note keeps one the disk
// refused (unrecorded); else it is behind. A stop forgets what only memory held: an upload on its
// way, a number nothing could keep.
DraftSyncState stateAtStart(bool numberForSavedVersion, bool notedNumberForSavedVersion);

// A run takes the draft: the server is behind on it and no upload of it is on its way.
bool runTakes(DraftSyncState state);
// The server holds the version saved in the file.
bool serverHoldsSavedVersion(DraftSyncState state);
// An upload of the draft is on its way.
bool isSending(DraftSyncState state);

// The event of an upload that ended with `error`.
DraftSyncEvent uploadFailureEvent(const NetworkError& error);

// How a cloud draft's delete that the device owes ended: settled by the server deleting it or having
// no such draft (404); waiting for the next login when the server refused the session (401); else
// still owed, sent again with the runs' growing wait (another refusal, 429, 5xx, a reply that could
// not be read, no answer, no way to the server). `error` is none for a success.
enum class DeletionOutcome { settled, waitsForLogin, stillOwed };
DeletionOutcome deletionOutcome(const NetworkError* error);

std::string_view describe(DraftSyncState state);
std::string_view describe(DraftSyncEvent event);

// How long the background task waits before it tries again after runs that got nothing through:
// one minute after the first, doubling, at most fifteen. VELKO_TEST_SYNC_RETRY_SECONDS shortens the
// first wait for the end-to-end tests (the longest stays fifteen times it).
std::chrono::milliseconds firstRetryDelay();
std::chrono::milliseconds retryDelay(int runsWithoutProgress);
