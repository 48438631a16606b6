#pragma once
// Inside DraftCloudLinks: what it remembers of each draft and what it owes, behind one lock. Its
// parts live apart: the memory of the drafts and what the store tells (DraftCloudLinksMemory.cpp),
// the uploads (DraftCloudLinksUploads.cpp), and what is owed (DraftCloudLinksOwed.cpp); the note on
// the device is DraftCloudLinksNote. A write whose outcome moves a draft (its number into the file,
// the note) is made under the lock, so that the draft and what the owner remembers of it never part;
// so is a read that decides whether the owner remembers a draft at all, since the store tells of a
// delete under no lock of ours. The note's file work itself is DraftCloudLinksNote's.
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

#include "orders/store/DraftCloudLinks.h"
#include "orders/store/DraftCloudLinksNote.h"

namespace draftcloud {

using Folder = OrderDiskManager::DirectoryName;
using State = DraftSyncState;
using Event = DraftSyncEvent;
using FileIdentity = DraftCloudLinks::FileIdentity;

DraftKind kindOf(const SectionIdentifier& section);
template <class Document>
constexpr DraftKind kindOfDocument()
{
    return std::is_same_v<Document, SaveTextileOrder> ? DraftKind::textile : DraftKind::brochure;
}

// The document type of a kind, for what reads and writes the file.
template <class Function>
auto withDocumentType(DraftKind kind, Function&& function)
{
    if (kind == DraftKind::textile)
        return function(std::type_identity<SaveTextileOrder> {});
    return function(std::type_identity<SaveBrochuresOrder> {});
}

// A draft's file as the links need it.
struct DraftHeader {
    FileIdentity identity;
    std::int64_t revision = 0;
    std::optional<std::int64_t> serverRevision;
    std::optional<std::int64_t> number;
    std::optional<OrderKey> key;
};

template <class Document>
DraftHeader headerOf(const OrderDiskManager::StoredDocument<Document>& stored)
{
    return { stored.fileIdentity, stored.revision, stored.serverRevision, stored.document.orderIdentifier, orderKeyOf(stored.document) };
}

// The kind of the server's orders of a draft kind, as the send states link them.
std::string_view serverKindOf(DraftKind kind);

// Reads the file; none when it is gone or cannot be read.
std::optional<DraftHeader> readHeader(const OrderDiskManager& store, DraftKind kind, std::string_view fileName);

// A file without an identity is told apart by its place.
std::string keyOf(DraftKind kind, std::string_view fileName, const FileIdentity& identity);

// A number the disk refused: it goes into the file once the disk takes it.
struct OwedNumber {
    std::int64_t number = 0;
    std::int64_t serverRevision = 0;   // the version the server holds with it
    bool keptAside = false;            // in the device's note, which outlives the process
};

struct InFlight {
    std::uint64_t id = 0;
    OrderDiskManager::FileVersion version;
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
};

struct OwedDeletion {
    std::int64_t number = 0;
    SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };
    bool sending = false;
    // The server refused the session of the token this one counted (401): it waits for a newer.
    std::optional<std::uint64_t> refusedWithToken;
    bool kept = false;       // in the device's note, which outlives the process
    std::string fileName;    // of the draft whose delete it is, when known: what the user is told
    bool told = false;       // that the device could not note it
};

}

struct DraftCloudLinks::Core : std::enable_shared_from_this<Core> {
    using Link = draftcloud::Link;
    using DraftHeader = draftcloud::DraftHeader;
    // Steps that run once the lock is given up: starting uploads, telling listeners, sending.
    using After = std::vector<std::function<void()>>;

    Core(NetworkManager& networkManager, const OrderDiskManager& orderStore)
        : network(networkManager)
        , store(orderStore)
    {
    }

    NetworkManager& network;
    const OrderDiskManager& store;

    mutable std::mutex mutex;
    // The device folder whose drafts the memory stands for (tests change it between cases).
    std::filesystem::path device;
    bool loaded = false;
    std::map<std::string, Link> links;
    // Numbers the note kept, until their drafts are read.
    std::map<std::string, std::pair<DraftKind, draftcloud::OwedNumber>> owedFromNote;
    std::vector<draftcloud::OwedDeletion> deletions;
    // Cloud drafts an update replaced, by the number they had.
    std::map<std::int64_t, std::int64_t> replacedBy;
    // Cloud drafts the user deleted, or a send to print made placed orders, by kind.
    std::set<std::pair<DraftKind, std::int64_t>> gone;
    // Those a send to print made placed orders: never deleted.
    std::set<std::pair<DraftKind, std::int64_t>> placed;
    std::optional<RecordProblem> problem;
    bool problemTold = false;
    // Why the note could not be written last.
    std::string noteNotWrittenCause;
    std::function<void()> owedListener;
    std::map<std::string, std::function<void(const NumberChange&)>> numberListeners;
    std::uint64_t uploadsMade = 0;
    std::uint64_t uploadsBegun = 0;
    std::uint64_t changes = 0;

    std::filesystem::path notePath() const { return device / recordFileName; }

    // ---- Memory (DraftCloudLinksMemory.cpp) ----

    // Forgets what it held of another device folder, and reads this one's note the first time.
    void ensureDeviceLocked();
    void readNoteLocked();
    // Writes the note; true when the device holds every owed number in it now. A note that cannot
    // be read is never written over.
    bool writeNoteLocked();
    // The link of the file of that name as it is now, read from it the first time; none when the
    // file is gone. `header`: the file as the caller just read it; none reads it now.
    Link* adoptLocked(DraftKind kind, const std::string& fileName, std::optional<DraftHeader> header);
    Link* linkOf(const UploadOf& draft);
    void move(Link& link, draftcloud::Event event) { link.state = nextDraftSyncState(link.state, event); }
    // The number the draft carries as the device knows it.
    static std::optional<std::int64_t> knownNumber(const std::optional<std::int64_t>& inFile, const Link& link);
    void dropOwedNumber(Link& link, bool& noteChanged);
    // What the store tells of a draft saved over or deleted.
    void changed(const OrderDiskManager::Change& change);
    void finish(After& after);
    // Tells the listeners of `change` once the lock is given up.
    void tellNumberLocked(NumberChange change, After& after);

    // ---- Uploads (DraftCloudLinksUploads.cpp) ----

    UploadHandle beginLocked(Link& link, const UploadOf& draft);
    // The upload of the link is over: the next one waiting for its turn begins, on the main loop.
    void endUploadLocked(const std::string& key, After& after);
    UploadHandle beginUpload(const UploadOf& draft);
    void queueUpload(const UploadOf& draft, std::function<void(UploadHandle)> start);
    ReplyRecorded replied(Upload& upload, std::int64_t number);
    // The number into the file as it is now; moves the link by the reply and by what the disk did.
    ReplyRecorded writeReplyLocked(Link& link, const Upload& upload, std::int64_t number, After& after);
    draftcloud::State failed(Upload& upload, draftcloud::Event event);
    std::optional<std::int64_t> numberToSendWith(Upload& upload);

    // ---- What is owed (DraftCloudLinksOwed.cpp) ----

    void tellOwedLocked(After& after);
    // Owes the delete of the cloud draft `number` (never of one a send placed), and sends it now or
    // leaves it to the next run; true when the note holds it.
    bool oweDeletionLocked(std::int64_t number, const SectionIdentifier& section, const std::string& fileName, bool sendNow,
        After& after);
    // Whether the deletion may be sent with the session there is now.
    bool maySendLocked(const draftcloud::OwedDeletion& deletion) const;
    // Sends one owed deletion; `done` says whether it was settled.
    void sendDeletion(std::int64_t number, const SectionIdentifier& section, std::function<void(bool settled)> done);
    void deletionAnswered(std::int64_t number, DeletionOutcome outcome);
};
