#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <set>
#include <sstream>
#include <variant>

#include "orders/store/DraftCloudLinksNote.h"
#include "orders/store/SyncTestFixture.h"
#include "platform/net/Session.h"

namespace {

using State = DraftSyncState;
using Event = DraftSyncEvent;
using Folder = OrderDiskManager::DirectoryName;

// A reply that comes while the disk refuses the draft's number, but takes the note of it kept aside
// (reply then numberNotWritten), or refuses that too (reply then numberNotKept): one step each.
enum class FullDisk { draftOnly, everything };
struct ReplyOnAFullDisk {
    FullDisk full;
};
// The upload begins while the device has no network, and its request waits for it (uploadBegan);
// then the network comes back. An upload a delete stopped ends there as one that never left
// (failed); one it did not stop leaves, and is answered by a later step.
struct UploadWaitsForTheNetwork {};
struct NetworkBack {};
using Step = std::variant<Event, ReplyOnAFullDisk, UploadWaitsForTheNetwork, NetworkBack>;

// One walk through the table: the draft "Uno" is brought to `from` by the steps the application
// takes, then each step happens to it as it happens in the application, through the cloud links;
// after each, where the links say the draft stands is what the rules say. A stop is no event of the
// table (see the sync's consequences tests and the restarts of the background task's).
struct Walk {
    State from;
    std::vector<Step> steps;
};

constexpr ReplyOnAFullDisk draftRefused { FullDisk::draftOnly };
constexpr ReplyOnAFullDisk nothingFits { FullDisk::everything };
constexpr UploadWaitsForTheNetwork offlineUpload;
constexpr NetworkBack networkBack;

std::ostream& operator<<(std::ostream& out, const Walk& walk)
{
    out << describe(walk.from);
    for (const Step& step : walk.steps) {
        if (const Event* event = std::get_if<Event>(&step))
            out << " → " << describe(*event);
        else if (const auto* full = std::get_if<ReplyOnAFullDisk>(&step))
            out << " → reply on a full disk (" << (full->full == FullDisk::draftOnly ? "draft" : "all") << ")";
        else if (std::holds_alternative<UploadWaitsForTheNetwork>(step))
            out << " → upload without network";
        else
            out << " → network back";
    }
    return out;
}

const Walk walks[] = {
    { State::pending, { Event::saved } },
    { State::pending, { Event::uploadBegan } },
    { State::pending, { Event::fileDeleted } },
    // A draft whose newer version took the number of an older upload's reply.
    { State::sendingOutdated, { Event::replyWithNumber, Event::cloudDraftDeleted } },
    // A draft whose newer version owes the number of an older upload's reply.
    { State::sendingOutdated, { draftRefused, Event::numberNotWritten, Event::numberWritten } },
    { State::sendingOutdated, { nothingFits, Event::numberNotKept } },
    { State::sendingOutdated, { draftRefused, Event::uploadBegan, Event::numberNotWritten, Event::numberWritten } },
    { State::sendingOutdated, { nothingFits, Event::uploadBegan, Event::numberNotKept } },
    { State::sendingOutdated, { Event::replyWithNumber, Event::uploadBegan, Event::cloudDraftDeleted, Event::replyWithNumber } },
    { State::sending, { Event::saved } },
    { State::sending, { Event::replyWithNumber } },
    { State::sending, { Event::refused } },
    { State::sending, { Event::failed } },
    { State::sending, { Event::noReply } },
    { State::sending, { Event::fileDeleted } },
    { State::sending, { draftRefused } },
    { State::sending, { nothingFits } },
    { State::sendingOutdated, { Event::saved } },
    { State::sendingOutdated, { Event::replyWithNumber } },
    { State::sendingOutdated, { Event::refused } },
    { State::sendingOutdated, { Event::failed } },
    { State::sendingOutdated, { Event::noReply } },
    { State::sendingOutdated, { Event::fileDeleted } },
    { State::sendingOutdated, { Event::replyWithNumber, Event::uploadBegan, Event::saved, Event::cloudDraftDeleted } },
    { State::synchronised, { Event::saved } },
    { State::synchronised, { Event::fileDeleted } },
    { State::synchronised, { Event::cloudDraftDeleted } },
    { State::unrecorded, { Event::saved } },
    { State::unrecorded, { Event::fileDeleted } },
    { State::unrecorded, { Event::numberNotWritten } },
    { State::unrecorded, { Event::numberWritten } },
    { State::unrecorded, { Event::cloudDraftDeleted } },
    { State::unrecordedUntilStop, { Event::saved } },
    { State::unrecordedUntilStop, { Event::fileDeleted } },
    { State::unrecordedUntilStop, { Event::numberNotKept } },
    { State::unrecordedUntilStop, { Event::numberNotWritten } },
    { State::unrecordedUntilStop, { Event::numberWritten } },
    { State::unrecordedUntilStop, { Event::cloudDraftDeleted } },
    { State::deletedWhileSending, { Event::replyWithNumber } },
    { State::deletedWhileSending, { Event::refused } },
    { State::deletedWhileSending, { Event::failed } },
    { State::deletedWhileSending, { Event::noReply } },
    // A send to print of the draft's cloud draft: refused, the draft is as it was; placed, or with no
    // answer, or stopped on its way, the draft is a local one (the last step of a walk: a restart).
    { State::synchronised, { Event::printSendLeft, Event::printSendRefused, Event::printSendLeft, Event::printSendUnanswered } },
    { State::synchronised, { Event::printSendLeft, Event::printSendPlaced } },
    { State::synchronised, { Event::printSendLeft, Event::printSendStopped } },
    { State::unrecorded, { Event::printSendLeft, Event::printSendRefused, Event::printSendLeft, Event::printSendUnanswered } },
    { State::unrecorded, { Event::printSendLeft, Event::printSendPlaced } },
    { State::unrecorded, { Event::printSendLeft, Event::printSendStopped } },
    { State::unrecordedUntilStop, { Event::printSendLeft, Event::printSendRefused, Event::printSendLeft, Event::printSendUnanswered } },
    { State::unrecordedUntilStop, { Event::printSendLeft, Event::printSendPlaced } },
    // A draft whose number is an older version's.
    { State::sendingOutdated, { Event::replyWithNumber, Event::printSendLeft, Event::printSendRefused, Event::printSendLeft,
                                  Event::printSendUnanswered } },
    { State::sendingOutdated, { Event::replyWithNumber, Event::printSendLeft, Event::printSendPlaced } },
    { State::sendingOutdated, { Event::replyWithNumber, Event::printSendLeft, Event::printSendStopped } },
    // A draft whose upload carries the number of the cloud draft a send to print carries too.
    { State::synchronised, { Event::saved, Event::uploadBegan, Event::printSendLeft, Event::printSendRefused, Event::printSendLeft,
                               Event::printSendUnanswered, Event::replyWithNumber } },
    { State::synchronised, { Event::saved, Event::uploadBegan, Event::printSendLeft, Event::saved, Event::printSendPlaced,
                               Event::printSendLeft, Event::printSendRefused, Event::printSendLeft, Event::printSendUnanswered } },
    { State::synchronised, { Event::saved, Event::uploadBegan, Event::printSendLeft, Event::printSendPlaced, Event::replyWithNumber } },
    // A draft whose upload leaves while a send to print carries its number: it goes without it, and
    // its reply's number takes that one's place in the file, whatever the send's end.
    { State::synchronised, { Event::saved, Event::printSendLeft, Event::uploadBegan, Event::replyWithNumber, Event::printSendRefused } },
    { State::synchronised, { Event::saved, Event::printSendLeft, Event::uploadBegan, Event::printSendRefused, Event::replyWithNumber } },
    { State::synchronised, { Event::saved, Event::printSendLeft, Event::uploadBegan, Event::printSendPlaced, Event::replyWithNumber } },
    // The user deleted the draft and the disk kept its file: nothing uploads it, an upload on its way
    // is answered into nothing (its cloud draft goes), and it ends when its file goes, unless the
    // user saves it again.
    { State::pending, { Event::userDeleted, Event::saved, Event::uploadBegan } },
    { State::pending, { Event::userDeleted, Event::fileDeleted } },
    { State::sending, { Event::userDeleted, Event::replyWithNumber } },
    { State::sending, { Event::userDeleted, Event::refused } },
    { State::sending, { Event::userDeleted, Event::failed } },
    { State::sending, { Event::userDeleted, Event::noReply } },
    { State::sendingOutdated, { Event::userDeleted, Event::userDeleted } },
    { State::synchronised, { Event::userDeleted, Event::cloudDraftDeleted } },
    { State::synchronised, { Event::userDeleted, Event::printSendLeft, Event::printSendRefused, Event::printSendLeft,
                               Event::printSendPlaced, Event::printSendLeft, Event::printSendUnanswered } },
    { State::unrecorded, { Event::userDeleted } },
    { State::unrecordedUntilStop, { Event::userDeleted } },
    // Deleted while its upload waits for the network, the draft's upload leaves no more: nothing
    // reaches the server when the network is back, and the upload ends as one that never left. Not
    // deleted, it leaves then.
    { State::pending, { offlineUpload, Event::fileDeleted, networkBack } },
    { State::pending, { offlineUpload, Event::userDeleted, networkBack } },
    { State::synchronised, { Event::saved, offlineUpload, Event::saved, Event::fileDeleted, networkBack } },
    { State::synchronised, { Event::saved, offlineUpload, Event::saved, Event::userDeleted, networkBack } },
    { State::pending, { offlineUpload, networkBack, Event::replyWithNumber } },
    // Its cloud draft gone from elsewhere (the user's whole list no longer holds it): a draft the
    // server held is the device's own, which nothing uploads until the user saves it again; a version
    // the user saved goes as a new cloud draft; an upload on its way brings the number that takes its
    // place.
    { State::synchronised, { Event::cloudDraftGoneElsewhere, Event::saved, Event::uploadBegan, Event::replyWithNumber } },
    { State::synchronised, { Event::cloudDraftGoneElsewhere, Event::fileDeleted } },
    { State::unrecorded, { Event::cloudDraftGoneElsewhere } },
    { State::unrecordedUntilStop, { Event::cloudDraftGoneElsewhere } },
    { State::sendingOutdated, { Event::replyWithNumber, Event::cloudDraftGoneElsewhere, Event::uploadBegan } },
    { State::synchronised, { Event::saved, Event::uploadBegan, Event::cloudDraftGoneElsewhere, Event::replyWithNumber } },
    { State::sendingOutdated, { Event::cloudDraftGoneElsewhere, Event::replyWithNumber } },
    // An upload that got no answer: nothing uploads the draft until a list shows the cloud draft it
    // made, which the draft takes as a reply's number, or, asked long enough after, shows none.
    // Meanwhile the draft keeps the number it named; a stop keeps it waiting.
    { State::unanswered, { Event::cloudDraftFound } },
    { State::unanswered, { Event::noCloudDraftMade, Event::uploadBegan } },
    { State::unanswered, { Event::saved, Event::cloudDraftFound, Event::uploadBegan } },
    { State::unanswered, { Event::saved, Event::saved, Event::noCloudDraftMade } },
    { State::unanswered, { Event::fileDeleted, Event::cloudDraftFound } },
    { State::unanswered, { Event::fileDeleted, Event::noCloudDraftMade } },
    { State::unanswered, { Event::userDeleted, Event::cloudDraftFound, Event::noCloudDraftMade } },
    { State::unansweredOutdated, { Event::fileDeleted } },
    { State::unansweredOutdated, { Event::userDeleted } },
    { State::sendingOutdated, { draftRefused, Event::uploadBegan, Event::noReply, Event::numberWritten, Event::cloudDraftFound } },
    { State::synchronised, { Event::saved, Event::uploadBegan, Event::noReply, Event::cloudDraftDeleted, Event::cloudDraftGoneElsewhere,
                               Event::cloudDraftFound } },
    { State::synchronised, { Event::saved, Event::uploadBegan, Event::saved, Event::noReply, Event::cloudDraftDeleted,
                               Event::cloudDraftGoneElsewhere, Event::noCloudDraftMade } },
    { State::synchronised, { Event::saved, Event::uploadBegan, Event::noReply, Event::printSendLeft, Event::printSendRefused,
                               Event::printSendLeft, Event::printSendPlaced, Event::printSendLeft, Event::printSendUnanswered,
                               Event::printSendLeft, Event::printSendStopped, Event::cloudDraftFound } },
    { State::synchronised, { Event::saved, Event::uploadBegan, Event::saved, Event::noReply, Event::printSendLeft, Event::printSendRefused,
                               Event::printSendLeft, Event::printSendPlaced, Event::printSendLeft, Event::printSendUnanswered,
                               Event::printSendLeft, Event::printSendStopped, Event::noCloudDraftMade } },
};

// What cannot happen to a draft in the state: an answer with no upload on its way; a second upload
// of a draft that has one, or an upload of a draft the server holds (the links refuse it); a number
// to write where none is owed (a new version drops the one owed, and the server holding the saved
// version with its number in the file owes none); a note to keep for a number already kept; anything
// but an upload's end to a file that is gone. The table says so, and leaves the state as it is.
// What a list shows of an upload that got no answer reaches only a draft one of whose uploads got
// none; a draft that waits for it has no upload on its way, and owes no number of its own version.
const std::pair<State, std::vector<Event>> cannotHappen[] = {
    { State::pending, { Event::replyWithNumber, Event::refused, Event::failed, Event::noReply, Event::cloudDraftFound,
                          Event::noCloudDraftMade } },
    { State::sending, { Event::uploadBegan, Event::cloudDraftFound, Event::noCloudDraftMade } },
    { State::sendingOutdated, { Event::uploadBegan, Event::numberNotWritten, Event::numberNotKept, Event::numberWritten,
                                  Event::cloudDraftFound, Event::noCloudDraftMade } },
    { State::unanswered, { Event::uploadBegan, Event::replyWithNumber, Event::refused, Event::failed, Event::noReply,
                             Event::numberNotWritten, Event::numberNotKept } },
    { State::unansweredOutdated, { Event::uploadBegan, Event::replyWithNumber, Event::refused, Event::failed, Event::noReply,
                                     Event::numberNotWritten, Event::numberNotKept, Event::numberWritten } },
    { State::synchronised, { Event::uploadBegan, Event::replyWithNumber, Event::refused, Event::failed, Event::noReply,
                               Event::numberWritten, Event::cloudDraftFound, Event::noCloudDraftMade } },
    { State::unrecorded, { Event::uploadBegan, Event::replyWithNumber, Event::refused, Event::failed, Event::noReply,
                             Event::numberNotKept, Event::cloudDraftFound, Event::noCloudDraftMade } },
    { State::unrecordedUntilStop, { Event::uploadBegan, Event::replyWithNumber, Event::refused, Event::failed, Event::noReply,
                                      Event::cloudDraftFound, Event::noCloudDraftMade } },
    { State::deletedWhileSending, { Event::saved, Event::uploadBegan, Event::fileDeleted, Event::numberNotWritten,
                                      Event::numberNotKept, Event::numberWritten, Event::cloudDraftDeleted,
                                      Event::cloudDraftGoneElsewhere, Event::printSendLeft,
                                      Event::printSendRefused, Event::printSendPlaced, Event::printSendUnanswered,
                                      Event::printSendStopped, Event::userDeleted } },
    // A start settles the sends to print a stop left before it reads the drafts the user deleted. A
    // list leaves a draft the user deleted alone.
    { State::removing, { Event::uploadBegan, Event::numberNotWritten, Event::numberNotKept, Event::numberWritten,
                           Event::cloudDraftGoneElsewhere, Event::printSendStopped } },
    // A draft of the device only names no cloud draft and has no upload on its way.
    { State::localOnly, { Event::uploadBegan, Event::replyWithNumber, Event::refused, Event::failed, Event::noReply,
                            Event::numberNotWritten, Event::numberNotKept, Event::numberWritten, Event::cloudDraftDeleted,
                            Event::cloudDraftGoneElsewhere, Event::printSendLeft, Event::printSendRefused, Event::printSendPlaced,
                            Event::printSendUnanswered, Event::printSendStopped, Event::userDeleted, Event::cloudDraftFound,
                            Event::noCloudDraftMade } },
};
// A stop is read at the next start, which finds no upload on its way and no number only memory held.
const Event stopped = Event::printSendStopped;
const std::pair<State, Event> cannotHappenAtAStart[] = {
    { State::sending, stopped }, { State::sendingOutdated, stopped }, { State::unrecordedUntilStop, stopped } };

// The rules of a draft's sync, stated apart from the table that carries them out. A cell that cannot
// happen falls under them too: it changes nothing.
State ruleFor(State from, Event event)
{
    const bool uploading = from == State::sending || from == State::sendingOutdated;
    const bool answerAwaited = from == State::unanswered || from == State::unansweredOutdated;
    const bool serverHolds = from == State::synchronised || from == State::unrecorded || from == State::unrecordedUntilStop;
    const bool uploadEnds = event == Event::replyWithNumber || event == Event::refused || event == Event::failed || event == Event::noReply;
    const bool listShows = event == Event::cloudDraftFound || event == Event::noCloudDraftMade;
    // The upload of a draft deleted on its way ends, whether its answer or a list shows what it made.
    if (from == State::deletedWhileSending)
        return uploadEnds || listShows ? State::deleted : from;
    // A draft the user deleted waits for its file to go, unless saved again; so does a draft of the
    // device only, which its user keeps or deletes.
    if (from == State::removing || from == State::localOnly)
        return event == Event::fileDeleted ? State::deleted : event == Event::saved ? State::pending : from;
    // An upload that got no answer is as one on its way until a list shows what it made (the cloud
    // draft it made is the draft's, as a reply's would be), or the draft goes.
    if (answerAwaited) {
        switch (event) {
        case Event::saved:
            return State::unansweredOutdated;
        case Event::fileDeleted:
            return State::deletedWhileSending;
        case Event::userDeleted:
            return State::removing;
        case Event::cloudDraftFound:
            return from == State::unanswered ? State::synchronised : State::pending;
        case Event::noCloudDraftMade:
            return State::pending;
        default:
            return from;
        }
    }
    if (listShows)
        return from;
    switch (event) {
    case Event::fileDeleted:
        return uploading ? State::deletedWhileSending : State::deleted;
    // A new version puts the server behind.
    case Event::saved:
        return uploading ? State::sendingOutdated : State::pending;
    // Only a draft the server is behind on, with no upload on its way, is uploaded.
    case Event::uploadBegan:
        return from == State::pending ? State::sending : from;
    // Only a numbered answer to the version in the file synchronises it; any other end of an upload
    // leaves the server behind.
    case Event::replyWithNumber:
        return from == State::sending ? State::synchronised : uploading ? State::pending : from;
    case Event::refused:
    case Event::failed:
        return uploading ? State::pending : from;
    // With no answer, the server may hold what it sent.
    case Event::noReply:
        return from == State::sending ? State::unanswered : from == State::sendingOutdated ? State::unansweredOutdated : from;
    // The number of a version the server holds: kept aside on the device, in memory only, or written.
    // (A number owed for an older version changes nothing of the newer one.)
    case Event::numberNotWritten:
        return serverHolds ? State::unrecorded : from;
    case Event::numberNotKept:
        return from == State::synchronised ? State::unrecordedUntilStop : from;
    case Event::numberWritten:
        return serverHolds ? State::synchronised : from;
    // The server holds the draft no more; an upload on its way brings the number of the cloud draft
    // that takes its place.
    case Event::cloudDraftDeleted:
        return serverHolds ? State::pending : from;
    // Gone from elsewhere, it never comes back from this device by itself.
    case Event::cloudDraftGoneElsewhere:
        return serverHolds ? State::localOnly : from;
    // A send to print of the cloud draft changes nothing while on its way, or when refused; placed, or
    // perhaps, the server holds the draft no more, as when it is deleted.
    case Event::printSendLeft:
    case Event::printSendRefused:
        return from;
    case Event::printSendPlaced:
    case Event::printSendUnanswered:
        return serverHolds ? State::pending : from;
    // Read at a start, which never finds a number that only memory held.
    case Event::printSendStopped:
        return serverHolds && from != State::unrecordedUntilStop ? State::pending : from;
    case Event::userDeleted:
        return State::removing;
    case Event::cloudDraftFound:
    case Event::noCloudDraftMade:
        break;
    }
    return from;
}

// What follows from the steps besides the state, as the rules say: the number the draft's file
// carries, the number the device keeps aside for it and whether its note holds that one, the cloud
// drafts the note says a send to print carries, and what the editors heard. Stated apart from the
// cells that carry it out.
struct Consequences {
    State state;
    std::optional<std::int64_t> inFile;
    std::optional<std::int64_t> owed;
    bool owedNoted = false;
    std::set<std::int64_t> notedSends;
    std::vector<std::string> heard;

    // What the rules keep track of: the number the upload on its way went with, and the cloud drafts
    // of the sends to print, on their way (in order) and used up.
    std::optional<std::int64_t> sentWith;
    std::deque<std::int64_t> printing;
    std::set<std::int64_t> usedUp;
    // The cloud drafts the server deleted, and those of them the note keeps: a draft whose upload was
    // on its way still named it.
    std::set<std::int64_t> deleted;
    std::set<std::int64_t> deletedNoted;
    // The uploads the server received; and an upload whose request waits for the network, and
    // whether a delete of its draft stopped it.
    std::size_t uploadsReceived = 0;
    bool uploadWaits = false;
    bool uploadStopped = false;

    // An upload on its way, or one that got no answer, may bring the number that replaces the one
    // the draft names.
    static bool awaitsAnAnswer(State from)
    {
        return from == State::sending || from == State::sendingOutdated || from == State::unanswered || from == State::unansweredOutdated;
    }
    // No copy carries the number any more.
    bool mayBeUsedUp(std::int64_t number) const
    {
        return usedUp.contains(number) || deleted.contains(number) || std::ranges::find(printing, number) != printing.end();
    }
    void hear(std::optional<std::int64_t> from, std::optional<std::int64_t> to)
    {
        const auto text = [](std::optional<std::int64_t> number) { return number ? std::to_string(*number) : std::string("ninguno"); };
        heard.push_back(text(from) + " → " + text(to));
    }
    // The cloud draft is no more the draft's: it leaves the file and what is kept aside, when the
    // server held the draft's version (an upload on its way brings the number that takes its place).
    void numberLeaves(std::int64_t number, State from)
    {
        if (awaitsAnAnswer(from) || from == State::deletedWhileSending)
            return;
        if (inFile == number)
            inFile.reset();
        if (owed == number) {
            owed.reset();
            owedNoted = false;
        }
    }
    void noteSends()
    {
        notedSends = usedUp;
        notedSends.insert(printing.begin(), printing.end());
        notedSends.insert(deletedNoted.begin(), deletedNoted.end());
    }
};

// `event` happens; `number` is a reply's (the next) or the cloud draft the others name (the last).
// `diskFull`: the disk refuses a reply's number.
void follow(Consequences& now, Event event, std::int64_t number, bool diskFull)
{
    const State from = now.state;
    switch (event) {
    case Event::saved:
        // A new version goes with the number the file carries; one kept aside is not its.
        now.owed.reset();
        now.owedNoted = false;
        break;
    case Event::uploadBegan: {
        const std::optional<std::int64_t> named = now.inFile ? now.inFile : now.owed;
        now.sentWith = named && !now.mayBeUsedUp(*named) ? named : std::nullopt;
        // Its request is noted before it leaves, and with it a number kept aside that only memory held.
        now.owedNoted = now.owed.has_value();
        break;
    }
    case Event::cloudDraftFound:
    case Event::replyWithNumber:
        // The cloud draft the reply of a draft the user deleted made goes at once (the server here
        // answers its delete), and the editors hear so; so does the one a list shows an upload of it
        // that got no answer made.
        if (from == State::removing || (from == State::deletedWhileSending && event == Event::cloudDraftFound)) {
            now.hear(number, std::nullopt);
            now.deleted.insert(number);
        }
        if (Consequences::awaitsAnAnswer(from)) {
            if (diskFull) {
                now.owed = number;
            } else {
                now.inFile = number;
                now.owed.reset();
                now.owedNoted = false;
            }
            now.hear(now.sentWith, number);
        }
        now.sentWith.reset();
        break;
    case Event::refused:
    case Event::failed:
        now.sentWith.reset();
        break;
    // What it went with stays: what a list shows it made takes its place.
    case Event::noReply:
    case Event::noCloudDraftMade:
        break;
    case Event::fileDeleted:
        now.inFile.reset();
        now.owed.reset();
        now.owedNoted = false;
        now.uploadStopped = now.uploadStopped || now.uploadWaits;
        break;
    case Event::numberNotWritten:
        now.owedNoted = now.owed.has_value();
        break;
    case Event::numberNotKept:
        break;
    case Event::numberWritten:
        if (now.owed)
            now.inFile = now.owed;
        now.owed.reset();
        now.owedNoted = false;
        break;
    case Event::cloudDraftGoneElsewhere:
        // A list leaves a draft with an upload on its way alone (or one that got no answer): its
        // reply, or the list that shows what it made, brings the number.
        if (Consequences::awaitsAnAnswer(from))
            break;
        [[fallthrough]];
    case Event::cloudDraftDeleted:
        now.numberLeaves(number, from);
        now.hear(number, std::nullopt);
        now.deleted.insert(number);
        if (Consequences::awaitsAnAnswer(from))
            now.deletedNoted.insert(number);
        break;
    case Event::userDeleted:
        // Nothing is owed for a draft the user deleted.
        now.owed.reset();
        now.owedNoted = false;
        now.uploadStopped = now.uploadStopped || now.uploadWaits;
        break;
    case Event::printSendLeft:
        now.printing.push_back(number);
        break;
    case Event::printSendRefused:
        now.printing.pop_front();
        break;
    case Event::printSendPlaced:
    case Event::printSendUnanswered: {
        const std::int64_t used = now.printing.front();
        now.printing.pop_front();
        now.usedUp.insert(used);
        now.numberLeaves(used, from);
        now.hear(used, std::nullopt);
        break;
    }
    case Event::printSendStopped:
        // The next start finds them used up; a fresh process's editors hold none of them.
        for (const std::int64_t used : now.printing) {
            now.usedUp.insert(used);
            now.numberLeaves(used, from);
        }
        now.printing.clear();
        break;
    }
    // A send to print writes the note, and with it a number kept aside that only memory held.
    if (event >= Event::printSendLeft && now.owed)
        now.owedNoted = true;
    now.noteSends();
    now.state = ruleFor(from, event);
}

// The events a step is, in order, for a draft in `from`.
std::vector<Event> eventsOf(const Step& step, State from)
{
    if (const Event* event = std::get_if<Event>(&step))
        return { *event };
    if (std::holds_alternative<UploadWaitsForTheNetwork>(step))
        return { Event::uploadBegan };
    // The upload of a draft deleted meanwhile was stopped: it ends as one that never left.
    if (std::holds_alternative<NetworkBack>(step)) {
        if (from == State::deletedWhileSending || from == State::removing)
            return { Event::failed };
        return {};
    }
    const FullDisk full = std::get<ReplyOnAFullDisk>(step).full;
    return { Event::replyWithNumber, full == FullDisk::draftOnly ? Event::numberNotWritten : Event::numberNotKept };
}

// The uploads the server receives by the step: an upload that begins with the network reaches it,
// one that waits for it reaches it once it is back, unless a delete stopped it.
void followUploads(Consequences& now, const Step& step)
{
    if (const Event* event = std::get_if<Event>(&step); event && *event == Event::uploadBegan)
        ++now.uploadsReceived;
    if (std::holds_alternative<UploadWaitsForTheNetwork>(step))
        now.uploadWaits = true;
    if (std::holds_alternative<NetworkBack>(step)) {
        if (now.uploadWaits && !now.uploadStopped)
            ++now.uploadsReceived;
        now.uploadWaits = false;
        now.uploadStopped = false;
    }
}

TEST(DraftSyncTable, EveryCellFollowsTheRules)
{
    for (std::size_t state = 0; state < movingDraftSyncStateCount; ++state) {
        for (std::size_t event = 0; event < draftSyncEventCount; ++event) {
            const State from = static_cast<State>(state);
            const Event happened = static_cast<Event>(event);
            EXPECT_EQ(describe(nextDraftSyncState(from, happened)), describe(ruleFor(from, happened)))
                << describe(from) << " × " << describe(happened);
        }
    }
}

// Every cell of the table is walked, or cannot happen and changes nothing.
TEST(DraftSyncTable, EveryTransitionIsWalkedOrCannotHappen)
{
    std::set<std::pair<State, Event>> walked;
    for (const Walk& walk : walks) {
        State state = walk.from;
        for (const Step& step : walk.steps) {
            for (const Event event : eventsOf(step, state)) {
                walked.insert({ state, event });
                state = ruleFor(state, event);
            }
        }
    }
    std::set<std::pair<State, Event>> impossible(std::begin(cannotHappenAtAStart), std::end(cannotHappenAtAStart));
    for (const auto& [state, events] : cannotHappen) {
        for (const Event event : events)
            impossible.insert({ state, event });
    }
    for (const auto& [state, event] : impossible) {
        EXPECT_FALSE(walked.contains({ state, event })) << describe(state) << " " << describe(event);
        EXPECT_EQ(nextDraftSyncState(state, event), state) << describe(state) << " " << describe(event);
        walked.insert({ state, event });
    }
    EXPECT_EQ(walked.size(), movingDraftSyncStateCount * draftSyncEventCount);
    // The table says which cells cannot happen, and no other.
    for (std::size_t state = 0; state < movingDraftSyncStateCount; ++state) {
        for (std::size_t event = 0; event < draftSyncEventCount; ++event) {
            const std::pair cell { static_cast<State>(state), static_cast<Event>(event) };
            EXPECT_EQ(draftSyncCell(cell.first, cell.second).has(draftsync::cannotHappen), impossible.contains(cell))
                << describe(cell.first) << " × " << describe(cell.second);
        }
    }
}

class DraftSyncWalk : public testsupport::OrderSyncTest, public ::testing::WithParamInterface<Walk> {
protected:
    static constexpr const char* name = "Uno";
    static constexpr const char* fileName = "Uno.vdo";
    static constexpr std::int64_t firstNumber = 1001;

    DraftSyncWalk()
    {
        EXPECT_TRUE(syncTask.registerBackgroundTasks());
        // Every upload waits until the walk answers it.
        holdReply(name);
        listenTo(links);
    }

    // What the editors hear from the links. The fixture's end lets held uploads answer after this
    // class's members are gone.
    void listenTo(DraftCloudLinks& told)
    {
        told.listenToNumbers("walk", [heard = heard](const DraftCloudLinks::NumberChange& change) {
            Consequences each;
            each.hear(change.from, change.to);
            heard->push_back(each.heard.front());
        });
    }

    // The steps that bring a new draft to `state`.
    void bringTo(State state)
    {
        switch (state) {
        case State::pending:
            storeDraft(name);
            identity = store.loadWithIdentity<SaveBrochuresOrder>(fileName, Folder::draft)->fileIdentity;
            return;
        case State::sending:
            bringTo(State::pending);
            return happen(Event::uploadBegan);
        case State::sendingOutdated:
            bringTo(State::sending);
            return happen(Event::saved);
        case State::unanswered:
            bringTo(State::sending);
            return happen(Event::noReply);
        case State::unansweredOutdated:
            bringTo(State::sendingOutdated);
            return happen(Event::noReply);
        case State::synchronised:
            bringTo(State::sending);
            return happen(Event::replyWithNumber);
        case State::unrecorded:
            bringTo(State::sending);
            return replyOnAFullDisk(FullDisk::draftOnly);
        case State::unrecordedUntilStop:
            bringTo(State::sending);
            return replyOnAFullDisk(FullDisk::everything);
        case State::deleted:
            bringTo(State::pending);
            return happen(Event::fileDeleted);
        case State::deletedWhileSending:
            bringTo(State::sending);
            return happen(Event::fileDeleted);
        case State::removing:
            bringTo(State::synchronised);
            return happen(Event::userDeleted);
        case State::localOnly:
            bringTo(State::synchronised);
            return happen(Event::cloudDraftGoneElsewhere);
        }
    }

    // Without network the sync manager queues the draft's upload, whose request waits for it.
    void uploadWithoutNetwork()
    {
        const std::size_t waitingBefore = net::requestsWaitingForNetworkForTesting();
        net::setForcedOffline(true);
        BrochureIntermediateData::shared()->fileName = name;
        BrochureIntermediateData::shared()->heldDraftName = name;
        syncManager->startBrochureSync();
        ASSERT_TRUE(dispatch::runUntil([&] { return net::requestsWaitingForNetworkForTesting() > waitingBefore; }));
        scheduler().cancelAllTaskRequests();
    }

    // The request that waited leaves, and the server holds its answer; or it ends at once, never
    // having left, and so does the sync.
    void networkComesBack()
    {
        const std::size_t before = server.requestsTo(testsupport::saveOrderPath).size();
        net::setForcedOffline(false);
        ASSERT_TRUE(dispatch::runUntil([&] {
            return server.requestsTo(testsupport::saveOrderPath).size() > before
                || services::ApplicationBackgroundTasks::shared().activeTaskNames().empty();
        }));
        scheduler().cancelAllTaskRequests();
    }

    void happen(Event event)
    {
        switch (event) {
        case Event::saved: {
            // A new version, with the number the file carries.
            SaveBrochuresOrder newer = draftDocument(name, store.load<SaveBrochuresOrder>(fileName, Folder::draft)->orderIdentifier);
            newer.menu.customer.contact = "versión " + std::to_string(++versions);
            ASSERT_TRUE(store.overwrite(newer, fileName, Folder::draft));
            break;
        }
        case Event::uploadBegan: {
            // The sync manager queues the draft's upload, and its request reaches the server.
            const std::size_t before = server.requestsTo(testsupport::saveOrderPath).size();
            BrochureIntermediateData::shared()->fileName = name;
            BrochureIntermediateData::shared()->heldDraftName = name;
            syncManager->startBrochureSync();
            ASSERT_TRUE(dispatch::runUntil([&] { return server.requestsTo(testsupport::saveOrderPath).size() > before; }));
            break;
        }
        case Event::replyWithNumber:
            answer(R"({"order_id":)" + std::to_string(nextNumber++) + "}", 200);
            break;
        case Event::refused:
            answer("{}", 422);
            break;
        case Event::failed:
            answer("{}", 500);
            break;
        case Event::noReply:
            answer("{}", 504);
            break;
        case Event::fileDeleted:
            ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>(fileName, Folder::draft));
            break;
        case Event::numberNotWritten: {
            testsupport::FileSizeLimit full(draftFileLimit());
            links.writeOwedNumbers();
            break;
        }
        case Event::numberNotKept: {
            testsupport::FileSizeLimit full(16);
            links.writeOwedNumbers();
            break;
        }
        case Event::numberWritten:
            links.writeOwedNumbers();
            break;
        case Event::cloudDraftDeleted:
            links.cloudDraftDeleted(nextNumber - 1, SectionIdentifier::Brochure { BrochureType::beer });
            break;
        case Event::cloudDraftGoneElsewhere:
            // The user's whole list holds no cloud draft of the draft (a list leaves one with an upload
            // on its way alone: its reply brings the number).
            links.serverListed("ana@velko.test", { { DraftKind::brochure, {} } }, { { DraftKind::brochure, fileName } }, links.changes());
            break;
        case Event::printSendLeft: {
            // A send to print of the drink menu whose number is the draft's cloud draft's, always of
            // the same order (another's would go without the number once it may be used up).
            SaveBrochuresOrder sent = draftDocument(name, nextNumber - 1);
            setOrderIdentity(sent, printedOrder);
            DraftCloudLinks::PrintSendNoted noted = links.printSendLeaves(sent);
            ASSERT_FALSE(noted.notNoted);
            printing.push_back(std::move(noted.send));
            break;
        }
        case Event::printSendRefused:
            endPrintSend(SendEnd::refused);
            break;
        case Event::printSendPlaced:
            endPrintSend(SendEnd::placed);
            break;
        case Event::printSendUnanswered:
            endPrintSend(SendEnd::noReply);
            break;
        case Event::printSendStopped:
            // The process stops with the send on its way; the next start reads the device.
            restartedStore.emplace();
            restarted.emplace(network, *restartedStore);
            listenTo(*restarted);
            break;
        case Event::userDeleted:
            // Deleted from the orders screen with its cloud draft, and the disk kept the file.
            links.draftNotRemoved({ DraftKind::brochure, fileName });
            break;
        case Event::cloudDraftFound:
        case Event::noCloudDraftMade:
            listShowsWhatTheUploadMade(event == Event::cloudDraftFound);
            break;
        }
        // Each walk makes its own launches.
        scheduler().cancelAllTaskRequests();
    }

    // The user's list after the upload got no answer: the cloud draft it made, as the device's note
    // tells it (its name, bar and kind, numbered above all it knew); or, asked long enough after it
    // left, no cloud draft at all. The links of a restart read it when there was one.
    void listShowsWhatTheUploadMade(bool made)
    {
        DraftCloudLinks& reading = restarted ? *restarted : links;
        DraftCloudLinks::CloudDraftsListed listed { .account = ServerAccount("ana@velko.test"),
            .kinds = { DraftKind::brochure },
            .cloudDrafts = {},
            .whole = !made,
            .askedAt = reading.now() + (made ? std::chrono::milliseconds(0) : DraftCloudLinks::answerWait()) };
        if (made) {
            const DraftCloudLinksNoteRead note = readDraftCloudLinksNote(foundation::documentsDirectory() / DraftCloudLinks::recordFileName);
            const auto sent = std::ranges::find(note.note.uploads, std::string(fileName), &DraftCloudLinksNote::Upload::file);
            ASSERT_NE(sent, note.note.uploads.end()) << "the note holds the upload that got no answer";
            listed.cloudDrafts.push_back({ DraftKind::brochure, nextNumber++, sent->section, { sent->name, sent->bar } });
        }
        reading.unansweredUploadsListed(listed);
        ASSERT_TRUE(dispatch::runUntilIdle());
    }

    // Smaller than the draft with its number, larger than the note of what is owed.
    std::uintmax_t draftFileLimit() const
    {
        const std::uintmax_t size = std::filesystem::file_size(store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / fileName);
        EXPECT_GT(size, 400u) << "the note of a number must fit where the draft does not";
        return size;
    }

    void answer(const std::string& body, int status)
    {
        replyWith(name, body);
        if (status != 200)
            failFor(name, status);
        gate.open(name);
        ASSERT_TRUE(dispatch::runUntil([&] { return !isSending(observed()); }));
        // A draft the user deleted is not sending, whatever upload is on its way: its answer is awaited.
        if (observed() == State::removing) {
            ASSERT_TRUE(dispatch::runUntilIdle());
        }
        gate.close(name);
        stopFailing();
    }

    void replyOnAFullDisk(FullDisk full)
    {
        testsupport::FileSizeLimit limit(full == FullDisk::draftOnly ? draftFileLimit() : 16);
        happen(Event::replyWithNumber);
    }

    void endPrintSend(SendEnd end)
    {
        ASSERT_FALSE(printing.empty());
        printing.front().ended(end);
        printing.pop_front();
    }

    State observed() const
    {
        return (restarted ? *restarted : links).state({ DraftKind::brochure, fileName }, identity);
    }

    // What the device holds of the draft, beside where it stands.
    Consequences held() const
    {
        Consequences now;
        now.state = observed();
        if (const auto stored = store.load<SaveBrochuresOrder>(fileName, Folder::draft))
            now.inFile = stored->orderIdentifier;
        now.uploadsReceived = server.requestsTo(testsupport::saveOrderPath).size();
        const DraftCloudLinksNoteRead note = readDraftCloudLinksNote(foundation::documentsDirectory() / DraftCloudLinks::recordFileName);
        for (const DraftCloudLinksNote::OwedNumber& owed : note.note.numbers) {
            if (owed.file == fileName) {
                now.owed = owed.number;
                now.owedNoted = true;
            }
        }
        for (const DraftCloudLinksNote::Spent& spent : note.note.spent)
            now.notedSends.insert(spent.number);
        // A number only memory keeps aside shows as the one the draft carries.
        if (!now.owed && !now.inFile) {
            if (const auto linked = (restarted ? *restarted : links).load<SaveBrochuresOrder>(fileName))
                now.owed = linked->stored.document.orderIdentifier;
        }
        now.heard = *heard;
        return now;
    }

    // Compares what the rules say with what the device holds; an owed number only the note shows.
    void expectHeld(const Consequences& expected, const std::string& after) const
    {
        const Consequences actual = held();
        // Compared by name, which a failure shows.
        EXPECT_EQ(describe(actual.state), describe(expected.state)) << "after " << after;
        EXPECT_EQ(actual.inFile, expected.inFile) << "the file's number after " << after;
        EXPECT_EQ(actual.owedNoted, expected.owedNoted) << "the note's number after " << after;
        if (expected.owedNoted) {
            EXPECT_EQ(actual.owed, expected.owed) << "the note's number after " << after;
        }
        EXPECT_EQ(actual.notedSends, expected.notedSends) << "the note's sends to print after " << after;
        EXPECT_EQ(actual.heard, expected.heard) << "what the editors heard after " << after;
        EXPECT_EQ(actual.uploadsReceived, expected.uploadsReceived) << "the uploads the server received after " << after;
        // The number an upload would go with, a row pairs by and a delete names.
        if (const auto linked = (restarted ? *restarted : links).load<SaveBrochuresOrder>(fileName)) {
            const std::optional<std::int64_t> known = expected.inFile ? expected.inFile : expected.owed;
            EXPECT_EQ(linked->stored.document.orderIdentifier, known && !expected.mayBeUsedUp(*known) ? known : std::nullopt)
                << "the number the device knows after " << after;
        }
    }

    OrderDiskManager::FileIdentity identity;
    std::int64_t nextNumber = firstNumber;
    int versions = 0;
    std::deque<DraftCloudLinks::PrintSend> printing;
    std::optional<OrderDiskManager> restartedStore;
    std::optional<DraftCloudLinks> restarted;
    std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
    const OrderIdentity printedOrder;
};

TEST_P(DraftSyncWalk, WhereTheDraftStandsAndWhatFollowsIsWhatTheRulesSay)
{
    const Walk& walk = GetParam();
    bringTo(walk.from);
    ASSERT_EQ(describe(observed()), describe(walk.from)) << "the walk's start";
    // The start as the device holds it; from then on, each step as the rules say.
    Consequences expected = held();
    expected.heard.clear();
    heard->clear();
    for (const Step& step : walk.steps) {
        const std::vector<Event> events = eventsOf(step, expected.state);
        std::ostringstream stepName;
        stepName << Walk { expected.state, { step } };
        SCOPED_TRACE(stepName.str());
        const bool diskFull = std::holds_alternative<ReplyOnAFullDisk>(step);
        const bool numbered = !events.empty() && (events.front() == Event::replyWithNumber || events.front() == Event::cloudDraftFound);
        const std::int64_t number = numbered ? nextNumber : nextNumber - 1;
        if (const auto* full = std::get_if<ReplyOnAFullDisk>(&step))
            replyOnAFullDisk(full->full);
        else if (std::holds_alternative<UploadWaitsForTheNetwork>(step))
            uploadWithoutNetwork();
        else if (std::holds_alternative<NetworkBack>(step))
            networkComesBack();
        else
            happen(std::get<Event>(step));
        for (const Event event : events)
            follow(expected, event, number, diskFull);
        followUploads(expected, step);
        expectHeld(expected, stepName.str());
    }
}

INSTANTIATE_TEST_SUITE_P(Transitions, DraftSyncWalk, ::testing::ValuesIn(walks));

}
