#pragma once
// How far the server is with a stored draft: whether a cloud draft holds the version of it saved
// on the device, and what moves that. The store keeps beside each file which version of its
// content it is (every save counts one more) and which version the server holds, once a reply's
// number went in; the uploads on their way are known to the background task (BrochuresSyncTask).
// "Synchronised" is read from these, never set by hand. The moves are one table, which the store
// (a reply's number) and the uploads (what a run takes, what an answer leaves) both read.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "network/NetworkError.h"

enum class DraftSyncState {
    pending,              // the server holds no version of it, or an older one: a run takes it
    sending,              // an upload of the saved version is on its way
    sendingOutdated,      // an upload is on its way, and a newer version was saved since
    synchronised,         // the server holds the saved version, and the file its number
    unrecorded,           // the server holds the saved version; the disk refused its number, which
                          // lives in memory until a write succeeds
    deleted,              // the file is gone, or another order was saved afresh under its name
    deletedWhileSending,  // gone while an upload was on its way: the cloud draft it makes goes too
};

enum class DraftSyncEvent {
    saved,             // the user saved a version over the file
    uploadBegan,
    replyWithNumber,   // the server took the upload and numbered its cloud draft
    refused,           // the server answered and refused it (a logo too large, say)
    failed,            // an error status, or the request never left the device
    noReply,           // the request left and no answer came
    fileDeleted,
    numberNotWritten,  // the disk refused the reply's number
    numberWritten,     // a number the disk refused earlier went in
    processStopped,    // the application stopped: the next start reads what the files hold
};

inline constexpr std::size_t draftSyncStateCount = 7;
inline constexpr std::size_t draftSyncEventCount = 10;

DraftSyncState nextDraftSyncState(DraftSyncState state, DraftSyncEvent event);

// A run takes the draft: the server is behind on it and no upload of it is on its way.
bool runTakes(DraftSyncState state);
// Something a later run still has to do for the draft: send it, or write its number.
bool needsAnotherRun(DraftSyncState state);

// What a stored file alone says, with no upload on its way: `revision` the version saved,
// `serverRevision` the version whose number went in, `numberInMemory` when that number is one the
// disk refused.
DraftSyncState storedDraftSyncState(bool hasNumber, std::int64_t revision, std::optional<std::int64_t> serverRevision,
    bool numberInMemory);

// The event of an upload that ended with `error`.
DraftSyncEvent uploadFailureEvent(const NetworkError& error);

std::string_view describe(DraftSyncState state);
std::string_view describe(DraftSyncEvent event);

// How long the background task waits before it tries again after runs that got nothing through:
// one minute after the first, doubling, at most fifteen. For tests only, VELKO_TEST_RETRY_DELAY
// (read once) gives the first wait in seconds, 1 to 59, and the others grow from it alike.
inline constexpr std::chrono::minutes firstRetryDelay{1};
inline constexpr std::chrono::minutes longestRetryDelay{15};
std::chrono::seconds retryDelay(int runsWithoutProgress);
