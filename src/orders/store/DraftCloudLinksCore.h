#pragma once
// Inside DraftCloudLinks: what it knows of each draft and of the cloud drafts, behind one lock. Its
// parts live apart: the memory of the drafts, the table's consequences and what the store tells
// (DraftCloudLinksMemory.cpp), the uploads (DraftCloudLinksUploads.cpp), what is owed
// (DraftCloudLinksOwed.cpp) and the sends to print (DraftCloudLinksPrints.cpp); the note on the
// device is DraftCloudLinksNote. A write whose outcome moves a draft (its number into the file, the
// note) is made under the lock, so that the draft and what the owner knows of it never part; so is
// a read that decides whether the owner knows a draft at all, since the store tells of a delete under
// no lock of ours. The note's file work itself is DraftCloudLinksNote's.
//
// What outlives a stop is in the note, written before the request that may change it leaves (a send
// to print) or as soon as it is known (a number the disk refused, a delete owed); memory holds only
// what is on its way in this run: uploads, the cloud drafts this run saw deleted or replaced (which
// only an upload or a list of this run can still name), and this run's sends to print on their way.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "orders/store/CloudDraftDelete.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/DraftCloudLinksNote.h"

namespace draftcloud {

using Folder = OrderDiskManager::DirectoryName;
using State = DraftSyncState;
using Event = DraftSyncEvent;
using FileIdentity = DraftCloudLinks::FileIdentity;
// A cloud draft, by the kind of draft it is of and its number.
using CloudDraft = std::pair<DraftKind, std::int64_t>;

// A draft's file as the links need it.
struct DraftHeader {
    FileIdentity identity;
    std::int64_t revision = 0;
    OrderDiskManager::CloudRecord cloud;
    std::optional<std::int64_t> number;
    std::optional<OrderKey> key;
};

template <class Document>
DraftHeader headerOf(const OrderDiskManager::StoredDocument<Document>& stored)
{
    return { stored.fileIdentity, stored.revision, stored.cloud, stored.document.orderIdentifier, orderKeyOf(stored.document) };
}

// Reads the file; none when it is gone or cannot be read.
std::optional<DraftHeader> readHeader(const OrderDiskManager& store, DraftKind kind, std::string_view fileName);

// A draft's file by its place and its identity, when it has one.
std::string keyOf(DraftKind kind, std::string_view fileName, const FileIdentity& identity);

// A number the disk refused: it goes into the file once the disk takes it.
struct OwedNumber {
    std::int64_t number = 0;
    std::int64_t serverRevision = 0;   // the version the server holds with it
    std::optional<ServerAccount> account;   // whose upload made it
    bool keptAside = false;            // in the device's note, which outlives the process
};

struct InFlight {
    std::uint64_t id = 0;
    OrderDiskManager::FileVersion version;
    // Its draft was deleted: no attempt of its request that has not left yet leaves any more.
    bool stopped = false;
};

struct Waiting {
    DraftCloudLinks::UploadOf draft;
    std::function<void(DraftCloudLinks::UploadHandle)> start;
};

struct Link {
    DraftKind kind = DraftKind::brochure;
    std::string fileName;
    FileIdentity identity;
    State state = State::pending;
    std::int64_t revision = 0;   // the newest version saved that the links know of
    std::optional<InFlight> uploading;
    std::deque<Waiting> waiting;
    std::uint64_t lastTried = 0;   // when its upload last began, counted in uploads; 0: never
    std::optional<OwedNumber> owed;
    std::optional<OrderKey> key;   // the order the draft is, as last read
    // The user deleted the draft as saved in this version (with its cloud draft): its file is to go,
    // which the device's note says, so that a start after a stop removes it.
    std::optional<std::int64_t> removal;
    // The table said to forget it: whoever holds it lets it go once no upload of it is on its way.
    bool forgotten = false;
};

// The delete of one of the device's cloud drafts; at most one a cloud draft. Its state moves only by
// the table of CloudDraftDelete.h, in one place (Core::moveDeletionLocked). Whose session may send it
// is its cloud draft's owner's (Core::owners).
struct OwedDeletion {
    CloudDraft cloudDraft;
    SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };   // of `cloudDraft`'s kind
    CloudDeleteState state = CloudDeleteState::none;
    // waitsForLogin: the server refused the session of the token this one counted (401); a newer goes.
    std::uint64_t refusedWithToken = 0;
    bool kept = false;       // in the device's note, which outlives the process
    std::string fileName;    // of the draft whose delete it is, when known: what the user is told
    bool told = false;       // that the device could not note it
    // The stored draft the user's delete takes with it, whose file is to go.
    std::optional<DraftCloudLinks::DraftFile> draft;

    bool onItsWay() const { return state == CloudDeleteState::leaving || state == CloudDeleteState::sending; }
};

// Who told whose a cloud draft is: a draft's file or a reply of this run (whose upload made it, or
// who kept it), or a list (whose list held it), which nothing else on the device may say.
enum class OwnerToldBy { itsDraft, aList };

// Whose cloud draft it is: the user whose upload made it (its draft's file says so, or the reply of
// this run), or whose whole list held it (when it was opened from the cloud, or named by a draft that
// did not say).
struct Owner {
    ServerAccount account;
    // Told by a list: the note keeps it (the newest, as far as its memory goes).
    bool listed = false;
    std::uint64_t since = 0;
};

// How a number that leaves a draft leaves its file: as a draft the server is behind on, or as one
// whose cloud draft went from elsewhere, which the file then says (localOnly).
enum class NumberLeaves { behind, wentElsewhere };

// How a cloud draft is no more: the server deleted it at the device's request (or told a delete's
// answer so), or it went from elsewhere.
enum class CloudDraftGone { deleted, elsewhere };

// A cloud draft a send to print carried.
struct Spent {
    int onItsWay = 0;        // this run's sends of it on their way
    bool usedUp = false;     // a send ended, or stopped, in a way that may have placed it
    bool inDrafts = false;   // a stored order may still name it: the disk refused to clear it
    std::uint64_t since = 0; // orders the used-up ones, to keep the newest
    // The orders whose sends carried it, which alone may send it again; none known (a note of an
    // earlier version, a start that found the note lost): no order may.
    std::set<OrderKey> orders;
    // No send used it up: the server deleted it, and its number is nobody's. Noted only while a
    // stored order may still name it.
    bool deleted = false;
};

// An upload as its request left: its draft, the number it went with, the number the draft named
// when it was taken, and the user whose session it went with (whose the cloud draft it makes is).
struct Sent {
    DraftCloudLinks::UploadOf draft;
    std::optional<std::int64_t> sentWith;
    std::optional<std::int64_t> takenFrom;
    std::optional<ServerAccount> account;
};

// An upload whose request left the device and got no answer yet: noted before each attempt leaves,
// kept while it is on its way, and after it ended unanswered (or the process stopped), until a list
// shows what it made.
struct Unanswered {
    Sent sent;
    // The highest number of its kind the device knew when it first left: what it made is above.
    std::int64_t above = 0;
    std::chrono::system_clock::time_point leftAt;   // its last attempt
    std::uint64_t upload = 0;   // the upload on its way; 0 once it ended without an answer
    bool draftDeleted = false;  // the user deleted its draft since: what it made goes too
    // On its way, the cloud draft a list showed it made (its answer brings the number): memory only.
    std::optional<std::int64_t> seenMade;
};

// What an event is about, beyond the draft it happens to, and what its consequences did.
struct EventContext {
    explicit EventContext(std::optional<std::int64_t> cloudDraft = std::nullopt, const Sent* answered = nullptr)
        : number(cloudDraft)
        , reply(answered)
    {
    }

    // The cloud draft: the reply's number (or the one a list shows an upload made), the one deleted
    // or a send to print carried.
    std::optional<std::int64_t> number;
    // The upload a reply answers, or whose cloud draft a list shows.
    const Sent* reply = nullptr;
    // What the editors hear when the cell says they do: `number` no more. A reply's is the writing's.
    std::optional<DraftCloudLinks::NumberChange> heard;
    bool editorsTold = false;
    // The disk refused to clear `number` from a draft that names it.
    bool numberStays = false;
    // The disk refused a reply's number, which it was to take (writeNumber).
    bool numberRefused = false;
    // Where a reply's number went (writeNumber).
    ReplyRecorded recorded { { std::make_error_code(std::errc::no_such_file_or_directory) }, DraftSyncState::deleted, false };
};

}

struct DraftCloudLinks::Core : std::enable_shared_from_this<Core> {
    using Link = draftcloud::Link;
    using DraftHeader = draftcloud::DraftHeader;
    using CloudDraft = draftcloud::CloudDraft;
    // Steps that run once the lock is given up: starting uploads, telling listeners, sending.
    using After = std::vector<std::function<void()>>;

    // Used-up cloud drafts kept once no stored draft names them, the newest first; and the owners
    // lists told, the newest first.
    static constexpr std::size_t usedUpMemory = 1000;
    static constexpr std::size_t listedOwnersMemory = 1000;

    Core(NetworkManager& networkManager, const OrderDiskManager& orderStore, DraftCloudLinks::Clock wallClock)
        : network(networkManager)
        , store(orderStore)
        , clock(wallClock ? std::move(wallClock) : DraftCloudLinks::Clock(std::chrono::system_clock::now))
    {
    }

    NetworkManager& network;
    const OrderDiskManager& store;
    const DraftCloudLinks::Clock clock;

    mutable std::mutex mutex;
    // The device folder whose drafts the memory stands for (tests change it between cases).
    std::filesystem::path device;
    bool loaded = false;
    std::map<std::string, Link> links;
    // Numbers the note kept, until their drafts are read.
    std::map<std::string, std::pair<DraftKind, draftcloud::OwedNumber>> owedFromNote;
    // Only the device's own cloud drafts are deleted: those its uploads made (the note says which of
    // those it read are; one of an earlier version did not, and the start checked them).
    std::vector<draftcloud::OwedDeletion> deletions;
    std::map<CloudDraft, draftcloud::Spent> spent;
    // The uploads that got no answer yet, in the order they first left; the note holds them.
    std::vector<draftcloud::Unanswered> unanswered;
    // The highest number of each kind the device has known: its drafts', the replies', the lists'.
    std::map<DraftKind, std::int64_t> highestKnown;
    std::uint64_t spentCount = 0;
    // Whose each cloud draft is, as far as the device knows: a request about it goes with that user's
    // session only, also once its draft's file is gone.
    // The drafts' files say it, read once at the start (readDraftsLocked) and as the store tells of
    // each written; the note, what no file says.
    std::map<CloudDraft, draftcloud::Owner> owners;
    std::uint64_t ownersListed = 0;
    // By the key of a draft's file (keyOf): the cloud draft it names beside whose it is
    // ("server_account"), as last read or written. The note keeps an owner only where none says it.
    std::map<std::string, CloudDraft> ownedInFiles;
    // This run: cloud drafts an update replaced, by the number they had.
    std::map<std::int64_t, std::int64_t> replacedBy;
    // This run: the lists of the user's orders heard, counted, and the last that held each cloud draft.
    std::uint64_t listsHeard = 0;
    std::map<CloudDraft, std::uint64_t> lastListed;
    std::optional<RecordProblem> problem;
    bool problemTold = false;
    // Why the note could not be written last.
    NoteFailure noteFailure;
    std::function<void()> owedListener;
    std::map<std::string, std::function<void(const NumberChange&)>> numberListeners;
    std::uint64_t uploadsMade = 0;
    std::uint64_t uploadsBegun = 0;
    std::uint64_t changes = 0;

    std::filesystem::path notePath() const { return device / recordFileName; }

    // ---- Memory (DraftCloudLinksMemory.cpp) ----

    // Forgets what it held of another device folder, and reads this one's note and drafts the first
    // time.
    void ensureDeviceLocked();
    void readNoteLocked();
    // Every stored draft, once: where each stands, and whose the cloud drafts they name are.
    void readDraftsLocked();
    // The draft's file says `header` of its cloud draft now: whose it is. True when what the note
    // would hold changed.
    bool fileSaysLocked(DraftKind kind, const DraftHeader& header, const std::string& fileName);
    // The draft's file (by its key) names the cloud draft `number` of its kind beside whose it is, or
    // no longer does (none): true when what the note would hold changed.
    bool ownedInFileLocked(const std::string& key, DraftKind kind, std::optional<std::int64_t> number);
    bool ownedInFileLocked(const Link& link, std::optional<std::int64_t> number);
    // The note cannot serve: the record of sends says which cloud drafts a send may have used up, as
    // a stopped one leaves them (see DraftCloudLinksPrints.cpp).
    void usedUpByTheRecordOfSendsLocked(std::set<CloudDraft>& stopped);
    // Writes the note; true when the device holds all of it now. A note that cannot be read is
    // never written over.
    bool writeNoteLocked();
    // The link of the file of that name as it is now, read from it the first time; none when the
    // file is gone. `header`: the file as the caller just read it; none reads it now.
    Link* adoptLocked(DraftKind kind, const std::string& fileName, std::optional<DraftHeader> header);
    Link* linkOf(const UploadOf& draft);
    // The number the draft carries as the device knows it: the file's, else one kept aside.
    static std::optional<std::int64_t> knownNumber(const std::optional<std::int64_t>& inFile, const Link& link);
    // The same, unless it is no cloud draft of the draft's any more: the number an upload carries, a
    // row pairs by and a delete names.
    std::optional<std::int64_t> liveNumber(const std::optional<std::int64_t>& inFile, const Link& link) const;
    // No copy may carry the cloud draft's number any more: a send to print may have used it up (for
    // an order, another order's send), the server deleted it, or its delete is owed or on its way.
    // The one test of it, which everything that names a number reads.
    bool noMoreLocked(const CloudDraft& cloudDraft, const std::optional<OrderKey>& sentBy = std::nullopt) const;
    // Used up: a send to print carried the cloud draft and may have placed it, or is on its way and
    // may be placing it now. For an order (`sentBy`), only by another order's send: its own send,
    // sent again, is the same request. Nothing deletes such a cloud draft.
    bool mayBeUsedUpLocked(const CloudDraft& cloudDraft, const std::optional<OrderKey>& sentBy = std::nullopt) const;
    // The server deleted it, or had no such draft: in this run, or noted while a copy may name it.
    bool deletedLocked(const CloudDraft& cloudDraft) const;
    // Its delete is owed, or on its way.
    bool deletionOwedLocked(const CloudDraft& cloudDraft) const;
    // The event happens to the draft: its state moves by the table, and what its cell says follows.
    // A cell no road leads to is logged, and leaves the draft as it is.
    void apply(Link& link, draftcloud::Event event, draftcloud::EventContext& context, After& after, bool& noteChanged);
    // The link of the key, forgotten when the table said so and no upload of it is on its way.
    void forgetIfToldLocked(const std::string& key);
    // The event happens to every stored draft of the kind whose number is `number`.
    void applyToDraftsNaming(DraftKind kind, std::int64_t number, draftcloud::Event event, draftcloud::EventContext& context,
        After& after, bool& noteChanged);
    // The number leaves the draft's file, when the file still names it; false when the disk refused.
    bool clearNumberLocked(Link& link, std::int64_t number, draftcloud::NumberLeaves how = draftcloud::NumberLeaves::behind);
    void dropOwedNumber(Link& link, bool& noteChanged);
    // What the store tells of a draft saved over or deleted.
    void changed(const OrderDiskManager::Change& change);
    // At a start: the files of the drafts the user deleted that stayed go, where the disk lets them.
    void removeDeletedFiles();
    void finish(After& after);
    // Tells the listeners of `change` once the lock is given up.
    void tellNumberLocked(NumberChange change, After& after);

    // ---- Uploads (DraftCloudLinksUploads.cpp) ----

    UploadHandle beginLocked(Link& link, const UploadOf& draft, After& after);
    // The upload of the link is over: the next one waiting for its turn begins, on the main loop.
    void endUploadLocked(const std::string& key, After& after);
    // None when it may not begin now; `behindAnother`: because one of the file is on its way.
    UploadHandle beginUpload(const UploadOf& draft, bool& behindAnother);
    void queueUpload(const UploadOf& draft, std::function<void(UploadHandle)> start);
    ReplyRecorded replied(Upload& upload, std::int64_t number);
    // writeNumber: the reply's number into the file as it is now. False when the file is found gone
    // (deleted, perhaps saved afresh, before the store could tell): that happened first.
    bool writeReplyLocked(Link& link, draftcloud::EventContext& context, bool& noteChanged);
    // The disk refused the reply's number: it is kept aside, in the note when it can be.
    void keepReplyAsideLocked(Link& link, draftcloud::EventContext& context, After& after, bool& noteChanged);
    // The upload ended without a number, having learned `answer` of the cloud draft it went with.
    draftcloud::State failed(Upload& upload, draftcloud::Event event, CloudDraftAnswer answer);
    // Whether the upload was stopped (stopUpload), or is over: nothing of it is to leave.
    bool stopped(const Upload& upload) const;
    Leaving leave(Upload& upload);
    // The upload takes the number the draft names now (the file's, `inFile`): it goes with it unless
    // it may be used up, and with the session there is only when that is its owner's.
    Leaving leaveLocked(Upload& upload, const std::optional<std::int64_t>& inFile, const Link& link);

    // ---- Uploads that got no answer (DraftCloudLinksUnanswered.cpp) ----

    static draftcloud::Sent sentOf(const Upload& upload);
    // The number is one the device knows of its kind.
    void knownLocked(DraftKind kind, std::int64_t number);
    // The upload's attempt is about to leave (any thread): noted, before it goes. False when it may
    // not: its draft was deleted, it is over, or the note cannot hold it.
    bool uploadLeaves(const Upload& upload);
    // The upload ended: answered (or never left), it waits for nothing; unanswered, for a list.
    void uploadEndedLocked(const Upload& upload, bool unanswered, bool& noteChanged);
    // The draft is deleted: what its uploads that got no answer made goes (deleteWhatUnansweredMade).
    void unansweredDraftDeletedLocked(const Link& link, bool& noteChanged);
    // At a start, once the drafts are read: an upload whose draft is gone has what it made deleted.
    void unansweredOfGoneDraftsLocked();
    DraftCloudLinks::Looked unansweredListedLocked(const DraftCloudLinks::CloudDraftsListed& listed, After& after);
    // How an upload that got no answer, read from the note, leaves its draft's file at a start.
    UnansweredAtStart unansweredAtStartLocked(DraftKind kind, const std::string& fileName, const DraftHeader& header);

    // ---- What is owed (DraftCloudLinksOwed.cpp) ----

    void tellOwedLocked(After& after);
    // The event happens to the delete of the cloud draft: its state moves by the table, and what its
    // cell says follows; nothing else moves a delete. A cloud draft without a delete starts `fresh`
    // when the cell makes one (the user's delete also gives an existing one its draft). False when
    // it did not move: a cell no road leads to (logged; the delete stays as it is), or a delete the
    // note must hold first and cannot (all stays as it was; noteFailure says why).
    bool moveDeletionLocked(const CloudDraft& cloudDraft, CloudDeleteEvent event, After& after,
        const draftcloud::OwedDeletion& fresh = {});
    // The cloud draft is no more: its number leaves every copy. Deleted at the device's request (or
    // told so by a delete's answer), a draft the server held is to upload anew; gone from elsewhere,
    // it stays a draft of the device only.
    void cloudDraftGoneLocked(const CloudDraft& cloudDraft, draftcloud::CloudDraftGone how, After& after);
    // Owes the delete of the cloud draft `number`, which an upload of the device's made (never of
    // one a send to print may have used up, nor of one deleted), with the session of `account`, the
    // user whose upload made it; sends it now when `sendNow` and that session may, else leaves it to
    // the runs. True when the note holds it.
    bool oweDeletionLocked(std::int64_t number, const SectionIdentifier& section, const std::optional<ServerAccount>& account,
        const std::string& fileName, bool sendNow, After& after);
    // Whose the cloud draft is, as the device knows it: what its drafts' files said, or the note (a
    // list, or the user whose delete it owes). Reads nothing.
    std::optional<ServerAccount> ownerLocked(const CloudDraft& cloudDraft) const;
    // The cloud draft is `account`'s, as its file, a reply or a list says.
    void ownLocked(const CloudDraft& cloudDraft, const ServerAccount& account, draftcloud::OwnerToldBy toldBy);
    // A list of `account`'s held the cloud draft, whose owner the device did not know: it is that
    // user's, and the stored draft `link` that names it (if any) says so in its file from now on.
    void learnOwnerLocked(const CloudDraft& cloudDraft, const ServerAccount& account, Link* link);
    // Where the device does not know whose it is, the user who deletes it now is taken to be its
    // owner (a draft of an earlier version, which did not say): the delete about to be owed is that
    // user's, and never goes with the next user's session.
    void ownIfUnknownLocked(const CloudDraft& cloudDraft);
    // A request about the cloud draft may go with the session there is now: its owner's only. One
    // whose owner the device does not know waits until it does (a list of that user's holds it).
    // The one test of it here.
    bool ownersSessionLocked(const CloudDraft& cloudDraft);
    // Whether the deletion may be sent now: owed, with its owner's session, never while a send to
    // print may be placing its cloud draft, and after a refused session only with a newer token.
    bool maySendLocked(const draftcloud::OwedDeletion& deletion);
    // Sends one owed deletion, moved to sending already; `done` says whether it was settled.
    void sendDeletion(const CloudDraft& cloudDraft, const SectionIdentifier& section, std::function<void(bool settled)> done);
    // An answer to a delete of the cloud draft: its delete moves by the table.
    void deletionAnswered(const CloudDraft& cloudDraft, CloudDeleteEvent answer);
    // The stored draft `draft` is to go with the user's delete of its cloud draft (the note says so
    // once written): returns what it was to go as before, to undo it when the delete does not leave.
    std::optional<std::int64_t> removeWithDeleteLocked(const std::optional<DraftFile>& draft, Link*& link);
    // The user's delete was answered without deleting: the draft stays the user's.
    void keepDraftLocked(const std::optional<DraftFile>& draft);
    // The user deletes the stored draft as a draft of the device (DraftCloudLinks::userDeletesDraft).
    std::optional<OwedDelete> userDeletesDraftLocked(const DraftFile& draft, After& after);
    // The user's delete answered: it moves by the table, and `done` hears how it ended.
    void userDeleteAnswered(const UserDelete& request, const NetworkError* error, const ServerMessages& messages,
        const std::function<void(const UserDeleteOutcome&)>& done);

    // ---- Sends to print (DraftCloudLinksPrints.cpp) ----

    // A send of the cloud draft by the order leaves; why not when the note cannot say so.
    std::optional<NoteFailure> printSendLeaves(const CloudDraft& cloudDraft, const std::optional<OrderKey>& order);
    void printSendEnded(const CloudDraft& cloudDraft, draftcloud::Event event);
    // A used-up cloud draft, or one the server deleted: it leaves every stored draft that names it
    // (which meets `event`), the other orders kept in the outbox (every one, for a deleted one), and
    // the editors.
    void usedUpLocked(const CloudDraft& cloudDraft, draftcloud::Event event, After& after, bool deleted = false);
    // The used-up number leaves the outbox orders that name it but those of the orders that sent it;
    // false when the disk refused for one.
    bool clearFromOtherOrdersLocked(const CloudDraft& cloudDraft, const draftcloud::Spent& entry);
    // At a start: what a stop left on its way is used up, and the used-up numbers that stored orders
    // may still name leave them. A fresh process's editors hold none of them.
    // True when a copy names one of them no more, which the note then forgets.
    bool settleSpentAtStartLocked(const std::set<CloudDraft>& stopped);
};
