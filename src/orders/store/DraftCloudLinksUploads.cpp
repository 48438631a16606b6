// The uploads of the stored drafts: one of a file at a time, the others waiting for their turn in
// order, and each reply's number into the draft as it is when the reply comes.
#include <algorithm>

#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinksCore.h"
#include "platform/dispatch/Dispatch.h"

using namespace draftcloud;

DraftCloudLinks::UploadHandle DraftCloudLinks::Core::beginLocked(Link& link, const UploadOf& draft)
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

void DraftCloudLinks::Core::endUploadLocked(const std::string& key, After& after)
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

DraftCloudLinks::UploadHandle DraftCloudLinks::Core::beginUpload(const UploadOf& draft)
{
    std::lock_guard lock(mutex);
    ensureDeviceLocked();
    Link* link = adoptLocked(draft.kind, draft.fileName, std::nullopt);
    if (!link || link->identity != draft.version.identity || link->uploading || serverHoldsSavedVersion(link->state))
        return nullptr;
    return beginLocked(*link, draft);
}

void DraftCloudLinks::Core::queueUpload(const UploadOf& draft, std::function<void(UploadHandle)> start)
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

ReplyRecorded DraftCloudLinks::Core::replied(Upload& upload, std::int64_t number)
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
            if (made) {
                // The device's own, which a delete owed across a stop must show.
                if (link->key)
                    OrderSendStates::shared().linkServerOrder(serverKindOf(link->kind), number, *link->key);
                oweDeletionLocked(number, upload.draft_.section, upload.draft_.fileName, true, after);
            }
        }
        endUploadLocked(keyOf(upload.draft_.kind, upload.draft_.fileName, upload.draft_.version.identity), after);
    }
    finish(after);
    return recorded;
}

ReplyRecorded DraftCloudLinks::Core::writeReplyLocked(Link& link, const Upload& upload, std::int64_t number, After& after)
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
    tellNumberLocked({ link.kind, link.fileName, upload.sentWith_, number }, after);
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

State DraftCloudLinks::Core::failed(Upload& upload, Event event)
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

std::optional<std::int64_t> DraftCloudLinks::Core::numberToSendWith(Upload& upload)
{
    std::lock_guard lock(mutex);
    Link* link = linkOf(upload.draft_);
    const std::optional<DraftHeader> header = readHeader(store, upload.draft_.kind, upload.draft_.fileName);
    if (link && header && header->identity == link->identity)
        upload.sentWith_ = knownNumber(header->number, *link);
    return upload.sentWith_;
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
