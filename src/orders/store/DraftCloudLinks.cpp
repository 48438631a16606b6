#include "orders/store/DraftCloudLinks.h"

#include <algorithm>
#include <iostream>
#include <type_traits>
#include <utility>

#include "network/NetworkManager.h"
#include "orders/sendstates/OrderSendStates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/json/JsonCoding.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;
using State = DraftSyncState;
using Event = DraftSyncEvent;
using FileIdentity = DraftCloudLinks::FileIdentity;

std::string_view typeName(DraftKind kind)
{
    return kind == DraftKind::textile ? StoredOrderKind<SaveTextileOrder>::typeName : StoredOrderKind<SaveBrochuresOrder>::typeName;
}

std::optional<DraftKind> kindNamed(std::string_view name)
{
    for (const DraftKind kind : { DraftKind::brochure, DraftKind::textile }) {
        if (typeName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

DraftKind kindOf(const SectionIdentifier& section)
{
    return section.is<SectionIdentifier::Textile>() ? DraftKind::textile : DraftKind::brochure;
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
};

template <class Document>
DraftHeader headerOf(const OrderDiskManager::StoredDocument<Document>& stored)
{
    return { stored.fileIdentity, stored.revision, stored.serverRevision, stored.document.orderIdentifier };
}

std::optional<DraftHeader> readHeader(const OrderDiskManager& store, DraftKind kind, std::string_view fileName)
{
    return withDocumentType(kind, [&]<class Document>(std::type_identity<Document>) -> std::optional<DraftHeader> {
        if (auto stored = store.loadWithIdentity<Document>(fileName, Folder::draft))
            return headerOf(*stored);
        return std::nullopt;
    });
}

// A file without an identity is told apart by its place.
std::string keyOf(DraftKind kind, std::string_view fileName, const FileIdentity& identity)
{
    if (identity)
        return *identity;
    return "file:" + std::string(typeName(kind)) + "/" + std::string(fileName);
}

// ---- The device's note of what is owed ----

struct StoredOwedNumber {
    std::string kind;
    std::string file;
    std::optional<std::string> identity;
    std::int64_t number = 0;
    std::int64_t serverRevision = 0;
};

struct StoredDeletion {
    std::int64_t id = 0;
    std::optional<BrochureType> brochureType;
    std::optional<ApplicationType> applicationType;
};

struct RecordFile {
    std::vector<StoredOwedNumber> numbers;
    std::vector<StoredDeletion> deletions;
};

}

template <>
struct json::Codable<StoredOwedNumber> {
    static void describe(json::Table<StoredOwedNumber>& t)
    {
        t.required("kind", &StoredOwedNumber::kind);
        t.required("file", &StoredOwedNumber::file);
        t.optional("identity", &StoredOwedNumber::identity);
        t.required("number", &StoredOwedNumber::number);
        t.required("server_revision", &StoredOwedNumber::serverRevision);
    }
};

template <>
struct json::Codable<StoredDeletion> {
    static void describe(json::Table<StoredDeletion>& t)
    {
        t.required("id", &StoredDeletion::id);
        t.optional("brochure_type", &StoredDeletion::brochureType);
        t.optional("application_type", &StoredDeletion::applicationType);
    }
};

template <>
struct json::Codable<RecordFile> {
    static void describe(json::Table<RecordFile>& t)
    {
        t.required("numbers", &RecordFile::numbers);
        t.required("deletions", &RecordFile::deletions);
    }
};

// ---- Messages ----

std::string orderSavedMessage(const ReplyRecorded& recorded)
{
    // A draft deleted meanwhile is not brought back; the server has the order all the same.
    if (recorded.written || recorded.written.error == std::errc::no_such_file_or_directory)
        return "El pedido se encuentra guardado en local y sincronizado";
    return "El pedido " + numberNotRecordedText(recorded);
}

std::string numberNotRecordedText(const ReplyRecorded& recorded)
{
    const std::string told = "ha llegado al servidor, pero el dispositivo no ha podido anotar su número (" + recorded.written.cause() + ")";
    if (recorded.keptAside)
        return told + "; lo anotará en cuanto pueda.";
    return told + "; lo anotará en cuanto pueda mientras la aplicación siga abierta: si se cierra antes, el pedido se subirá de "
                  "nuevo como otro borrador en la nube.";
}

std::string DraftCloudLinks::RecordProblem::message() const
{
    if (!setAside.empty())
        return "El registro de lo que queda por sincronizar (números por anotar, borradores por borrar en la nube) estaba dañado. "
               "Se conserva aparte como «"
            + foundation::nameInDeviceFolder(setAside) + "»; lo que anotaba no se hará por sí solo: revise en Pedidos los borradores que siguen en la nube.";
    return "El registro de lo que queda por sincronizar (números por anotar, borradores por borrar en la nube) no se puede leer ("
        + foundation::readFailureCause(error) + "). Se deja como está, y lo que anota no se hará hasta que se pueda leer.";
}

// ---- The owner's memory ----

namespace {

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
};

struct OwedDeletion {
    std::int64_t number = 0;
    SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };
    bool sending = false;
};

}

struct DraftCloudLinks::Core : std::enable_shared_from_this<Core> {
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
    std::map<std::string, std::pair<DraftKind, OwedNumber>> owedFromNote;
    std::vector<OwedDeletion> deletions;
    // Cloud drafts an update replaced, by the number they had.
    std::map<std::int64_t, std::int64_t> replacedBy;
    // Cloud drafts the user deleted, by kind.
    std::set<std::pair<DraftKind, std::int64_t>> gone;
    std::optional<RecordProblem> problem;
    bool problemTold = false;
    std::function<void()> owedListener;
    std::uint64_t uploadsMade = 0;
    std::uint64_t uploadsBegun = 0;
    std::uint64_t changes = 0;

    std::filesystem::path notePath() const { return device / recordFileName; }

    // ---- Memory ----

    void ensureDeviceLocked()
    {
        const std::filesystem::path documents = foundation::documentsDirectory();
        if (loaded && documents == device)
            return;
        links.clear();
        owedFromNote.clear();
        deletions.clear();
        replacedBy.clear();
        gone.clear();
        problem.reset();
        problemTold = false;
        device = documents;
        loaded = true;
        readNoteLocked();
    }

    void readNoteLocked()
    {
        const std::filesystem::path path = notePath();
        const foundation::ReadResult read = foundation::readRegularFileReporting(path);
        if (!read.contents) {
            if (read.error != std::errc::no_such_file_or_directory) {
                std::clog << "The draft cloud links' record cannot be read: " << read.error.message() << std::endl;
                problem = RecordProblem { read.error, {} };
            }
            return;
        }
        json::Result<RecordFile> decoded = json::decode<RecordFile>(*read.contents);
        if (!decoded) {
            // Kept for whoever looks into it, never written over; a new note starts beside it.
            std::clog << "The draft cloud links' record cannot be decoded: " << decoded.error().describe() << std::endl;
            const foundation::SetAsideResult aside = foundation::setAsideUnreadable(path);
            problem = RecordProblem { aside.error, aside.path };
            return;
        }
        for (const StoredOwedNumber& number : decoded->numbers) {
            const std::optional<DraftKind> kind = kindNamed(number.kind);
            if (!kind || !foundation::isSafePathComponent(number.file))
                continue;
            owedFromNote[keyOf(*kind, number.file, number.identity)]
                = { *kind, OwedNumber { number.number, number.serverRevision, true } };
            // Read now, so that a run finds it among the links.
            adoptLocked(*kind, number.file, std::nullopt);
        }
        for (const StoredDeletion& deletion : decoded->deletions) {
            if (deletion.brochureType)
                deletions.push_back({ deletion.id, SectionIdentifier::Brochure { *deletion.brochureType }, false });
            else if (deletion.applicationType)
                deletions.push_back({ deletion.id, SectionIdentifier::Textile { *deletion.applicationType }, false });
        }
        // What the note held for files that are gone or took numbers of their own is owed no more.
        if (!owedFromNote.empty()) {
            owedFromNote.clear();
            writeNoteLocked();
        }
    }

    // Writes the note; true when the device holds every owed number in it now. A note that cannot
    // be read is never written over.
    bool writeNoteLocked()
    {
        if (problem && problem->setAside.empty())
            return false;
        RecordFile note;
        for (const auto& [key, link] : links) {
            if (link.owed)
                note.numbers.push_back({ std::string(typeName(link.kind)), link.fileName, link.identity, link.owed->number,
                    link.owed->serverRevision });
        }
        for (const OwedDeletion& deletion : deletions) {
            StoredDeletion stored { deletion.number, std::nullopt, std::nullopt };
            if (const auto* brochure = deletion.section.as<SectionIdentifier::Brochure>())
                stored.brochureType = brochure->type;
            else if (const auto* textile = deletion.section.as<SectionIdentifier::Textile>())
                stored.applicationType = textile->type;
            note.deletions.push_back(stored);
        }
        const std::filesystem::path path = notePath();
        if (note.numbers.empty() && note.deletions.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return true;
        }
        const std::optional<std::string> encoded = json::encode(note, json::Output::compact);
        const foundation::WriteResult written
            = encoded ? foundation::writeFileAtomically(path, *encoded) : foundation::WriteResult { std::make_error_code(std::errc::invalid_argument) };
        if (!written) {
            std::clog << "The draft cloud links' record cannot be written: " << written.description() << std::endl;
            return false;
        }
        for (auto& [key, link] : links) {
            if (link.owed)
                link.owed->keptAside = true;
        }
        return true;
    }

    // The link of the file of that name as it is now, read from it the first time; none when the
    // file is gone. `header`: the file as the caller just read it.
    Link* adoptLocked(DraftKind kind, const std::string& fileName, std::optional<DraftHeader> header)
    {
        if (!header)
            header = readHeader(store, kind, fileName);
        if (!header)
            return nullptr;
        const std::string key = keyOf(kind, fileName, header->identity);
        if (const auto found = links.find(key); found != links.end()) {
            found->second.revision = std::max(found->second.revision, header->revision);
            return &found->second;
        }
        Link link;
        link.kind = kind;
        link.fileName = fileName;
        link.identity = header->identity;
        link.revision = header->revision;
        // A number the note kept counts while the file has taken none of its own.
        if (auto noted = owedFromNote.extract(key); noted && !header->number)
            link.owed = noted.mapped().second;
        // What a start reads of the draft: the table's state after a stop.
        if (link.owed)
            link.state = link.owed->serverRevision == header->revision ? State::unrecorded : State::pending;
        else
            link.state = header->number && header->serverRevision == header->revision ? State::synchronised : State::pending;
        return &links.emplace(key, std::move(link)).first->second;
    }

    Link* linkOf(const UploadOf& draft)
    {
        const auto found = links.find(keyOf(draft.kind, draft.fileName, draft.version.identity));
        return found == links.end() ? nullptr : &found->second;
    }

    void move(Link& link, Event event) { link.state = nextDraftSyncState(link.state, event); }

    // The number the draft carries as the device knows it.
    static std::optional<std::int64_t> knownNumber(const std::optional<std::int64_t>& inFile, const Link& link)
    {
        if (inFile)
            return inFile;
        return link.owed ? std::optional(link.owed->number) : std::nullopt;
    }

    void dropOwedNumber(Link& link, bool& noteChanged)
    {
        if (!link.owed)
            return;
        noteChanged = noteChanged || link.owed->keptAside;
        link.owed.reset();
    }

    // ---- Uploads ----

    UploadHandle beginLocked(Link& link, const UploadOf& draft)
    {
        link.uploading = InFlight { ++uploadsMade, draft.version };
        link.lastTried = ++uploadsBegun;
        move(link, Event::uploadBegan);
        // An order taken before the newest save is an outdated version from the start.
        if (draft.version.revision < link.revision)
            move(link, Event::saved);
        link.revision = std::max(link.revision, draft.version.revision);
        return UploadHandle(new Upload(weak_from_this(), draft, link.uploading->id));
    }

    // The upload of the link is over: the next one waiting for its turn begins, on the main loop.
    void endUploadLocked(const std::string& key, After& after)
    {
        const auto found = links.find(key);
        if (found == links.end())
            return;
        Link& link = found->second;
        link.uploading.reset();
        while (!link.waiting.empty()) {
            Waiting next = std::move(link.waiting.front());
            link.waiting.pop_front();
            if (serverHoldsSavedVersion(link.state) || next.draft.version.identity != link.identity) {
                after.push_back([start = std::move(next.start)] { dispatch::main().async([start] { start(nullptr); }); });
                continue;
            }
            UploadHandle handle = beginLocked(link, next.draft);
            after.push_back([start = std::move(next.start), handle] { dispatch::main().async([start, handle] { start(handle); }); });
            return;
        }
        if (link.state == State::deleted)
            links.erase(found);
    }

    UploadHandle beginUpload(const UploadOf& draft)
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        Link* link = adoptLocked(draft.kind, draft.fileName, std::nullopt);
        if (!link || link->identity != draft.version.identity || link->uploading || serverHoldsSavedVersion(link->state))
            return nullptr;
        return beginLocked(*link, draft);
    }

    void queueUpload(const UploadOf& draft, std::function<void(UploadHandle)> start)
    {
        UploadHandle handle;
        {
            std::lock_guard lock(mutex);
            ensureDeviceLocked();
            Link* link = adoptLocked(draft.kind, draft.fileName, std::nullopt);
            if (link && link->identity == draft.version.identity) {
                if (link->uploading) {
                    link->waiting.push_back({ draft, std::move(start) });
                    return;
                }
                if (!serverHoldsSavedVersion(link->state))
                    handle = beginLocked(*link, draft);
            }
        }
        start(handle);
    }

    ReplyRecorded replied(Upload& upload, std::int64_t number)
    {
        After after;
        ReplyRecorded recorded { { std::make_error_code(std::errc::no_such_file_or_directory) }, State::deleted, false };
        {
            std::lock_guard lock(mutex);
            Link* link = linkOf(upload.draft_);
            if (!link || !link->uploading || link->uploading->id != upload.id_)
                return recorded;
            ++changes;
            if (upload.sentWith_ && *upload.sentWith_ != number)
                replacedBy[*upload.sentWith_] = number;
            if (link->state != State::deletedWhileSending)
                recorded = writeReplyLocked(*link, upload, number, after);
            if (link->state == State::deletedWhileSending) {
                // Its draft was deleted on the way: the cloud draft this upload made goes too. One
                // that an update replaced is the user's, as the orders screen lists it, unless the
                // user deleted the one it replaced.
                move(*link, Event::replyWithNumber);
                recorded.state = link->state;
                const bool made = !upload.sentWith_ || gone.contains({ upload.draft_.kind, *upload.sentWith_ });
                if (made)
                    oweDeletionLocked(number, upload.draft_.section, after);
            }
            endUploadLocked(keyOf(upload.draft_.kind, upload.draft_.fileName, upload.draft_.version.identity), after);
        }
        finish(after);
        return recorded;
    }

    // The number into the file as it is now; moves the link by the reply and by what the disk did.
    ReplyRecorded writeReplyLocked(Link& link, const Upload& upload, std::int64_t number, After& after)
    {
        bool sameFile = false;
        bool linked = false;
        std::optional<std::pair<std::string_view, OrderKey>> serverOrderOf;
        const OrderDiskManager::Update update = withDocumentType(link.kind, [&]<class Document>(std::type_identity<Document>) {
            return store.updateKeepingVersion<Document>(link.fileName, Folder::draft,
                [&](OrderDiskManager::StoredDocument<Document>& current) {
                    sameFile = current.fileIdentity == link.identity;
                    if (const std::optional<OrderKey> key = orderKeyOf(current.document); sameFile && key)
                        serverOrderOf.emplace(StoredOrderKind<Document>::serverKind, *key);
                    // A save since that dropped the number the upload went with unlinked the file
                    // from that cloud draft.
                    linked = sameFile && knownNumber(current.document.orderIdentifier, link) == upload.sentWith_;
                    if (!linked)
                        return false;
                    current.document.orderIdentifier = number;
                    return true;
                },
                upload.draft_.version.revision);
        });
        if (!update.found || !sameFile) {
            // Deleted (and perhaps saved afresh) before the store could tell.
            move(link, Event::fileDeleted);
            return { { std::make_error_code(std::errc::no_such_file_or_directory) }, link.state, false };
        }
        // Whatever the file keeps, the server's order this upload made or updated is the draft's
        // order from now on.
        if (serverOrderOf)
            OrderSendStates::shared().linkServerOrder(serverOrderOf->first, number, serverOrderOf->second, upload.sentWith_);
        move(link, Event::replyWithNumber);
        if (!linked)
            return { {}, link.state, false };
        bool noteChanged = false;
        if (update.written) {
            dropOwedNumber(link, noteChanged);
            if (noteChanged)
                writeNoteLocked();
            return { {}, link.state, false };
        }
        link.owed = OwedNumber { number, upload.draft_.version.revision, false };
        const bool kept = writeNoteLocked();
        move(link, kept ? Event::numberNotWritten : Event::numberNotKept);
        tellOwedLocked(after);
        return { update.written, link.state, kept };
    }

    State failed(Upload& upload, Event event)
    {
        After after;
        State state = State::deleted;
        {
            std::lock_guard lock(mutex);
            Link* link = linkOf(upload.draft_);
            if (!link || !link->uploading || link->uploading->id != upload.id_)
                return state;
            move(*link, event);
            state = link->state;
            endUploadLocked(keyOf(upload.draft_.kind, upload.draft_.fileName, upload.draft_.version.identity), after);
        }
        finish(after);
        return state;
    }

    std::optional<std::int64_t> numberToSendWith(Upload& upload)
    {
        std::lock_guard lock(mutex);
        Link* link = linkOf(upload.draft_);
        const std::optional<DraftHeader> header = readHeader(store, upload.draft_.kind, upload.draft_.fileName);
        if (link && header && header->identity == link->identity)
            upload.sentWith_ = knownNumber(header->number, *link);
        return upload.sentWith_;
    }

    // ---- What the store tells ----

    void changed(const OrderDiskManager::Change& change)
    {
        if (change.folder != Folder::draft)
            return;
        const std::optional<DraftKind> kind = kindNamed(change.documentKind);
        if (!kind || change.kind == OrderDiskManager::Change::Kind::created)
            return;
        After after;
        {
            std::lock_guard lock(mutex);
            ensureDeviceLocked();
            const auto found = links.find(keyOf(*kind, change.fileName, change.identity));
            // A draft not read yet reads as the change left it.
            if (found == links.end())
                return;
            Link& link = found->second;
            bool noteChanged = false;
            if (change.kind == OrderDiskManager::Change::Kind::saved) {
                if (change.revision <= link.revision)
                    return;
                link.revision = change.revision;
                move(link, Event::saved);
                // A new version goes with the number it carries: one the disk refused is not its.
                dropOwedNumber(link, noteChanged);
            } else {
                move(link, Event::fileDeleted);
                dropOwedNumber(link, noteChanged);
                // The uploads of the file waiting for their turn go no more.
                for (Waiting& waiting : link.waiting)
                    after.push_back([start = std::move(waiting.start)] { dispatch::main().async([start] { start(nullptr); }); });
                link.waiting.clear();
                if (!link.uploading)
                    links.erase(found);
            }
            if (noteChanged)
                writeNoteLocked();
        }
        finish(after);
    }

    // ---- Owed work ----

    void tellOwedLocked(After& after)
    {
        if (owedListener)
            after.push_back([listener = owedListener] { dispatch::main().async(listener); });
    }

    void oweDeletionLocked(std::int64_t number, const SectionIdentifier& section, After& after)
    {
        deletions.push_back({ number, section, true });
        writeNoteLocked();
        after.push_back([self = shared_from_this(), number, section] {
            self->sendDeletion(number, section, [](bool, bool) {});
        });
    }

    // Sends one owed deletion; `done` says whether it went and whether the server answered at all.
    void sendDeletion(std::int64_t number, const SectionIdentifier& section, std::function<void(bool deleted, bool answered)> done)
    {
        std::weak_ptr<Core> weak = shared_from_this();
        network.deleteOrder(number, section,
            [weak, number, section, done] {
                OrderSendStates::shared().forgetServerOrder(serverKindOf(section), number);
                if (auto self = weak.lock())
                    self->deletionAnswered(number, true);
                done(true, true);
            },
            [weak, number, done](const NetworkError& error, const ServerMessages&) {
                // A server that answered no (no such draft) has nothing to delete.
                const bool answered = uploadFailureEvent(error) == Event::refused;
                if (auto self = weak.lock())
                    self->deletionAnswered(number, answered);
                done(false, answered);
            });
    }

    void deletionAnswered(std::int64_t number, bool settled)
    {
        After after;
        {
            std::lock_guard lock(mutex);
            const auto found = std::ranges::find(deletions, number, &OwedDeletion::number);
            if (found == deletions.end())
                return;
            if (settled) {
                deletions.erase(found);
                writeNoteLocked();
            } else {
                found->sending = false;
                tellOwedLocked(after);
            }
        }
        finish(after);
    }

    void finish(After& after)
    {
        for (const std::function<void()>& step : after)
            step();
    }
};

// ---- DraftCloudLinks ----

DraftCloudLinks& DraftCloudLinks::shared()
{
    // Never destroyed: replies may arrive while the process ends.
    static DraftCloudLinks* instance = new DraftCloudLinks(NetworkManager::shared(), OrderDiskManager::shared());
    return *instance;
}

DraftCloudLinks::DraftCloudLinks(NetworkManager& networkManager, const OrderDiskManager& store)
    : core_(std::make_shared<Core>(networkManager, store))
{
    observer_ = store.addObserver([weak = std::weak_ptr<Core>(core_)](const OrderDiskManager::Change& change) {
        if (auto core = weak.lock())
            core->changed(change);
    });
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
}

DraftCloudLinks::~DraftCloudLinks()
{
    core_->store.removeObserver(observer_);
}

const OrderDiskManager& DraftCloudLinks::store() const
{
    return core_->store;
}

DraftSyncState DraftCloudLinks::state(const DraftFile& draft) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const Link* link = core_->adoptLocked(draft.kind, draft.fileName, std::nullopt);
    return link ? link->state : State::deleted;
}

DraftSyncState DraftCloudLinks::state(const DraftFile& draft, const FileIdentity& identity) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    if (const auto found = core_->links.find(keyOf(draft.kind, draft.fileName, identity)); found != core_->links.end())
        return found->second.state;
    const Link* link = core_->adoptLocked(draft.kind, draft.fileName, std::nullopt);
    return link && link->identity == identity ? link->state : State::deleted;
}

template <class Document>
std::optional<DraftCloudLinks::Linked<Document>> DraftCloudLinks::load(std::string_view fileName) const
{
    std::optional<OrderDiskManager::StoredDocument<Document>> stored = core_->store.loadWithIdentity<Document>(fileName, Folder::draft);
    if (!stored)
        return std::nullopt;
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const DraftKind kind = std::is_same_v<Document, SaveTextileOrder> ? DraftKind::textile : DraftKind::brochure;
    const Link* link = core_->adoptLocked(kind, std::string(fileName), headerOf(*stored));
    stored->document.orderIdentifier = Core::knownNumber(stored->document.orderIdentifier, *link);
    return Linked<Document> { std::move(*stored), link->state };
}

template std::optional<DraftCloudLinks::Linked<SaveBrochuresOrder>> DraftCloudLinks::load(std::string_view) const;
template std::optional<DraftCloudLinks::Linked<SaveTextileOrder>> DraftCloudLinks::load(std::string_view) const;

std::optional<std::int64_t> DraftCloudLinks::heldCloudDraft(const DraftFile& draft) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const std::optional<DraftHeader> header = readHeader(core_->store, draft.kind, draft.fileName);
    const Link* link = header ? core_->adoptLocked(draft.kind, draft.fileName, header) : nullptr;
    if (!link || !serverHoldsSavedVersion(link->state))
        return std::nullopt;
    return Core::knownNumber(header->number, *link);
}

std::uint64_t DraftCloudLinks::changes() const
{
    std::lock_guard lock(core_->mutex);
    return core_->changes;
}

std::int64_t DraftCloudLinks::currentCloudDraft(std::int64_t number) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    // Bounded: a chain of updates is never longer than the updates made.
    for (std::size_t step = 0; step <= core_->replacedBy.size(); ++step) {
        const auto found = core_->replacedBy.find(number);
        if (found == core_->replacedBy.end())
            break;
        number = found->second;
    }
    return number;
}

bool DraftCloudLinks::hasWaitingUpload(const DraftFile& draft) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const Link* link = core_->adoptLocked(draft.kind, draft.fileName, std::nullopt);
    return link && !link->waiting.empty();
}

DraftCloudLinks::UploadHandle DraftCloudLinks::beginUpload(const UploadOf& upload)
{
    return core_->beginUpload(upload);
}

void DraftCloudLinks::queueUpload(const UploadOf& upload, std::function<void(UploadHandle)> start)
{
    core_->queueUpload(upload, std::move(start));
}

DraftCloudLinks::Batch DraftCloudLinks::takeBrochureDrafts(std::size_t most)
{
    Batch batch;
    const OrderDiskManager& store = core_->store;
    const auto files = store.listFiles<SaveBrochuresOrder>(Folder::draft);
    if (!files)
        return batch;

    struct Candidate {
        std::string fileName;
        std::uint64_t lastTried;
    };
    std::vector<Candidate> candidates;
    for (const StoredOrderFileInfo& file : *files) {
        const auto stored = store.loadWithIdentity<SaveBrochuresOrder>(file.fileName, Folder::draft);
        if (!stored)
            continue;
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        const Link* link = core_->adoptLocked(DraftKind::brochure, file.fileName, headerOf(*stored));
        if (runTakes(link->state) && !link->uploading)
            candidates.push_back({ file.fileName, link->lastTried });
        else if (isSending(link->state))
            batch.moreLeft = true;   // it may fail and stay behind
    }
    // A draft the server keeps refusing goes after the others, not first every time.
    std::ranges::stable_sort(candidates, {}, &Candidate::lastTried);

    for (const Candidate& candidate : candidates) {
        if (batch.drafts.size() == most) {
            batch.moreLeft = true;
            break;
        }
        std::lock_guard lock(core_->mutex);
        // Read again: an upload that ended meanwhile has written its number first.
        auto stored = store.loadWithIdentity<SaveBrochuresOrder>(candidate.fileName, Folder::draft);
        Link* link = stored ? core_->adoptLocked(DraftKind::brochure, candidate.fileName, headerOf(*stored)) : nullptr;
        if (!link || !runTakes(link->state) || link->uploading)
            continue;
        SaveBrochuresOrder order = std::move(stored->document);
        order.orderIdentifier = Core::knownNumber(order.orderIdentifier, *link);
        const UploadOf draft { DraftKind::brochure, candidate.fileName, stored->version(),
            SectionIdentifier::Brochure { order.menu.orderType } };
        UploadHandle handle = core_->beginLocked(*link, draft);
        handle->sendsWith(order.orderIdentifier);
        batch.drafts.push_back({ std::move(handle), std::move(order) });
    }
    return batch;
}

void DraftCloudLinks::writeOwedNumbers()
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    bool noteChanged = false;
    std::vector<Link*> refused;
    for (auto& entry : core_->links) {
        // Not a structured binding: the lambdas below capture it, which clang before 16 refuses.
        Link& link = entry.second;
        if (!link.owed)
            continue;
        const OwedNumber owed = *link.owed;
        bool ownNumber = false;
        const OrderDiskManager::Update update = withDocumentType(link.kind, [&]<class Document>(std::type_identity<Document>) {
            return core_->store.updateKeepingVersion<Document>(link.fileName, Folder::draft,
                [&](OrderDiskManager::StoredDocument<Document>& current) {
                    if (current.fileIdentity != link.identity)
                        return false;
                    // A file that took a number of its own owes nothing.
                    ownNumber = current.document.orderIdentifier && *current.document.orderIdentifier != owed.number;
                    if (ownNumber)
                        return false;
                    current.document.orderIdentifier = owed.number;
                    return true;
                },
                owed.serverRevision);
        });
        if (!update.changed || update.written) {
            core_->dropOwedNumber(link, noteChanged);
            if (update.written) {
                core_->move(link, Event::numberWritten);
                ++core_->changes;
            }
            continue;
        }
        refused.push_back(&link);
    }
    // A number the note does not hold yet may go into it now.
    const bool unkept = std::ranges::any_of(refused, [](const Link* link) { return !link->owed->keptAside; });
    if (unkept || noteChanged)
        core_->writeNoteLocked();
    for (Link* link : refused)
        core_->move(*link, link->owed->keptAside ? Event::numberNotWritten : Event::numberNotKept);
}

bool DraftCloudLinks::owesWork() const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    if (!core_->deletions.empty())
        return true;
    return std::ranges::any_of(core_->links, [](const auto& entry) { return entry.second.owed.has_value(); });
}

void DraftCloudLinks::retryOwedDeletions(std::function<void(bool anyDeleted, bool anySent)> done)
{
    std::vector<std::pair<std::int64_t, SectionIdentifier>> sending;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        for (OwedDeletion& deletion : core_->deletions) {
            if (deletion.sending)
                continue;
            deletion.sending = true;
            sending.emplace_back(deletion.number, deletion.section);
        }
    }
    if (sending.empty()) {
        done(false, false);
        return;
    }
    struct Answers {
        std::size_t remaining;
        bool anyDeleted = false;
        std::function<void(bool, bool)> done;
    };
    auto answers = std::make_shared<Answers>(Answers { sending.size(), false, std::move(done) });
    for (const auto& [number, section] : sending) {
        core_->sendDeletion(number, section, [answers](bool deleted, bool) {
            answers->anyDeleted = answers->anyDeleted || deleted;
            if (--answers->remaining == 0)
                answers->done(answers->anyDeleted, true);
        });
    }
}

void DraftCloudLinks::whenWorkIsOwed(std::function<void()> listener)
{
    std::lock_guard lock(core_->mutex);
    core_->owedListener = std::move(listener);
}

void DraftCloudLinks::cloudDraftDeleted(std::int64_t number, const SectionIdentifier& section)
{
    const DraftKind kind = kindOf(section);
    const OrderDiskManager& store = core_->store;
    std::vector<std::string> fileNames;
    withDocumentType(kind, [&]<class Document>(std::type_identity<Document>) {
        for (const StoredOrderFileInfo& file : store.listFiles<Document>(Folder::draft).value_or(std::vector<StoredOrderFileInfo> {}))
            fileNames.push_back(file.fileName);
        return 0;
    });
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        core_->gone.insert({ kind, number });
        ++core_->changes;
        bool noteChanged = false;
        if (std::erase_if(core_->deletions, [&](const OwedDeletion& deletion) { return deletion.number == number && !deletion.sending; }))
            noteChanged = true;
        for (const std::string& fileName : fileNames) {
            const std::optional<DraftHeader> header = readHeader(store, kind, fileName);
            Link* link = header ? core_->adoptLocked(kind, fileName, header) : nullptr;
            if (!link || Core::knownNumber(header->number, *link) != number)
                continue;
            // An upload on its way brings the number of the cloud draft that takes its place.
            if (!isSending(link->state)) {
                if (link->owed && link->owed->number == number)
                    core_->dropOwedNumber(*link, noteChanged);
                const OrderDiskManager::Update update = withDocumentType(kind, [&]<class Document>(std::type_identity<Document>) {
                    return store.updateKeepingVersion<Document>(fileName, Folder::draft,
                        [&](OrderDiskManager::StoredDocument<Document>& current) {
                            if (current.fileIdentity != link->identity || current.document.orderIdentifier != number)
                                return false;
                            current.document.orderIdentifier.reset();
                            return true;
                        },
                        std::nullopt);
                });
                if (update.changed && !update.written)
                    std::clog << "The number of a deleted cloud draft stays in " << fileName << ": " << update.written.error.message()
                              << std::endl;
            }
            core_->move(*link, Event::cloudDraftDeleted);
        }
        if (noteChanged)
            core_->writeNoteLocked();
    }
}

std::optional<DraftCloudLinks::RecordProblem> DraftCloudLinks::recordProblem() const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    return core_->problem;
}

std::optional<DraftCloudLinks::RecordProblem> DraftCloudLinks::recordProblemToTell()
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    if (core_->problemTold)
        return std::nullopt;
    core_->problemTold = true;
    return core_->problem;
}

// ---- Upload ----

DraftCloudLinks::Upload::Upload(std::weak_ptr<Core> core, UploadOf draft, std::uint64_t id)
    : core_(std::move(core))
    , draft_(std::move(draft))
    , id_(id)
{
}

DraftCloudLinks::Upload::~Upload()
{
    end(Event::failed);
}

bool DraftCloudLinks::Upload::draftDeleted() const
{
    auto core = core_.lock();
    if (!core)
        return true;
    std::lock_guard lock(core->mutex);
    const Link* link = core->linkOf(draft_);
    return !link || link->state == State::deletedWhileSending;
}

std::optional<std::int64_t> DraftCloudLinks::Upload::numberToSendWith()
{
    if (auto core = core_.lock())
        return core->numberToSendWith(*this);
    return sentWith_;
}

void DraftCloudLinks::Upload::sendsWith(std::optional<std::int64_t> number)
{
    sentWith_ = number;
}

ReplyRecorded DraftCloudLinks::Upload::replied(std::int64_t number)
{
    auto core = core_.lock();
    if (ended_ || !core)
        return { { std::make_error_code(std::errc::no_such_file_or_directory) }, State::deleted, false };
    ended_ = true;
    return core->replied(*this, number);
}

DraftSyncState DraftCloudLinks::Upload::failed(const NetworkError& error)
{
    return end(uploadFailureEvent(error));
}

DraftSyncState DraftCloudLinks::Upload::endedWithoutNumber()
{
    return end(Event::failed);
}

DraftSyncState DraftCloudLinks::Upload::end(DraftSyncEvent event)
{
    auto core = core_.lock();
    if (ended_ || !core)
        return State::deleted;
    ended_ = true;
    return core->failed(*this, event);
}
