// The uploads of the stored drafts: one of a file at a time, the others waiting for their turn in
// order, and each reply's number into the draft as it is when the reply comes.
#include <algorithm>

#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinksCore.h"
#include "platform/dispatch/Dispatch.h"

using namespace draftcloud;

DraftCloudLinks::UploadHandle DraftCloudLinks::Core::beginLocked(Link& link, const UploadOf& draft, After& after)
{
    link.uploading = InFlight { ++uploadsMade, draft.version };
    link.lastTried = ++uploadsBegun;
    EventContext context;
    bool noteChanged = false;
    apply(link, Event::uploadBegan, context, after, noteChanged);
    // An order taken before the newest save is an outdated version from the start.
    if (draft.version.revision < link.revision)
        apply(link, Event::saved, context, after, noteChanged);
    link.revision = std::max(link.revision, draft.version.revision);
    if (noteChanged)
        writeNoteLocked();
    UploadHandle handle(new Upload(weak_from_this(), draft, link.uploading->id));
    handle->account_ = network.accessTokenAccount();
    return handle;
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
        if (!uploadMayBegin(link.state) || next.draft.version.identity != link.identity) {
            after.push_back([start = std::move(next.start)] { dispatch::main().async([start] { start(nullptr); }); });
            continue;
        }
        UploadHandle handle = beginLocked(link, next.draft, after);
        after.push_back([start = std::move(next.start), handle] { dispatch::main().async([start, handle] { start(handle); }); });
        return;
    }
    forgetIfToldLocked(key);
}

DraftCloudLinks::UploadHandle DraftCloudLinks::Core::beginUpload(const UploadOf& draft, bool& behindAnother)
{
    After after;
    UploadHandle handle;
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        Link* link = adoptLocked(draft.kind, draft.fileName, std::nullopt);
        if (!link || link->identity != draft.version.identity)
            return nullptr;
        behindAnother = link->uploading.has_value();
        if (link->uploading || !uploadMayBegin(link->state))
            return nullptr;
        handle = beginLocked(*link, draft, after);
    }
    finish(after);
    return handle;
}

void DraftCloudLinks::Core::queueUpload(const UploadOf& draft, std::function<void(UploadHandle)> start)
{
    UploadHandle handle;
    After after;
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        Link* link = adoptLocked(draft.kind, draft.fileName, std::nullopt);
        if (link && link->identity == draft.version.identity) {
            if (link->uploading) {
                link->waiting.push_back({ draft, std::move(start) });
                return;
            }
            if (uploadMayBegin(link->state))
                handle = beginLocked(*link, draft, after);
        }
    }
    finish(after);
    start(handle);
}

ReplyRecorded DraftCloudLinks::Core::replied(Upload& upload, std::int64_t number)
{
    After after;
    const Sent sent = sentOf(upload);
    EventContext context { number, &sent };
    {
        std::lock_guard lock(mutex);
        bool noteChanged = false;
        uploadEndedLocked(upload, false, noteChanged);
        knownLocked(upload.draft_.kind, number);
        Link* link = linkOf(upload.draft_);
        if (!link || !link->uploading || link->uploading->id != upload.id_) {
            if (noteChanged)
                writeNoteLocked();
            return context.recorded;
        }
        ++changes;
        if (upload.sentWith_ && *upload.sentWith_ != number)
            replacedBy[*upload.sentWith_] = number;
        apply(*link, Event::replyWithNumber, context, after, noteChanged);
        if (noteChanged)
            writeNoteLocked();
        context.recorded.state = link->state;
        endUploadLocked(keyOf(upload.draft_.kind, upload.draft_.fileName, upload.draft_.version.identity), after);
    }
    finish(after);
    return context.recorded;
}

bool DraftCloudLinks::Core::writeReplyLocked(Link& link, EventContext& context, bool& noteChanged)
{
    const Sent& upload = *context.reply;
    const std::int64_t number = *context.number;
    const std::optional<ServerAccount>& account = upload.account;
    bool sameFile = false;
    bool linked = false;
    std::optional<std::pair<std::string_view, OrderKey>> serverOrderOf;
    const OrderDiskManager::Update update = withDraftDocument(link.kind, [&]<class Document>(std::type_identity<Document>) {
        return store.updateKeepingVersion<Document>(link.fileName, Folder::draft,
            [&](OrderDiskManager::StoredDocument<Document>& current) {
                sameFile = current.fileIdentity == link.identity;
                if (const std::optional<OrderKey> key = orderKeyOf(current.document); sameFile && key)
                    serverOrderOf.emplace(StoredOrderKind<Document>::serverKind, *key);
                // A save since that changed the number the draft named when the upload took it
                // unlinked the file from the cloud draft the upload went for.
                linked = sameFile && knownNumber(current.document.orderIdentifier, link) == upload.takenFrom;
                if (!linked)
                    return false;
                current.document.orderIdentifier = number;
                current.cloud = OrderDiskManager::CloudRecord { .serverRevision = upload.draft.version.revision, .owner = account };
                return true;
            });
    });
    if (!update.found || !sameFile)
        return false;
    // Whatever the file keeps, the server's order this upload made or updated is the draft's
    // order from now on.
    if (serverOrderOf)
        OrderSendStates::shared().linkServerOrder(serverOrderOf->first, number, serverOrderOf->second, upload.sentWith);
    if (account)
        ownLocked({ link.kind, number }, *account, OwnerToldBy::itsDraft);
    context.recorded.written = {};
    if (!linked)
        return true;
    context.heard = NumberChange { link.kind, link.fileName, upload.sentWith, number };
    if (update.written) {
        // The number went in: one kept aside for the draft is owed no more.
        dropOwedNumber(link, noteChanged);
        if (ownedInFileLocked(link, account ? std::optional(number) : std::nullopt))
            noteChanged = true;
        return true;
    }
    context.recorded.written = update.written;
    context.numberRefused = true;
    return true;
}

void DraftCloudLinks::Core::keepReplyAsideLocked(Link& link, EventContext& context, After& after, bool& noteChanged)
{
    link.owed = OwedNumber { *context.number, context.reply->draft.version.revision, context.reply->account, false };
    const bool kept = writeNoteLocked();
    context.recorded.keptAside = kept;
    context.numberRefused = false;
    apply(link, kept ? Event::numberNotWritten : Event::numberNotKept, context, after, noteChanged);
    tellOwedLocked(after);
}

State DraftCloudLinks::Core::failed(Upload& upload, Event event, CloudDraftAnswer answer)
{
    After after;
    State state = State::deleted;
    {
        std::lock_guard lock(mutex);
        bool noteChanged = false;
        uploadEndedLocked(upload, event == Event::noReply, noteChanged);
        Link* link = linkOf(upload.draft_);
        if (!link || !link->uploading || link->uploading->id != upload.id_) {
            if (noteChanged)
                writeNoteLocked();
            return state;
        }
        EventContext context;
        apply(*link, event, context, after, noteChanged);
        if (noteChanged)
            writeNoteLocked();
        // The cloud draft it went with is no more: its number leaves every copy, this draft's too,
        // which goes as a new cloud draft next.
        if (answer == CloudDraftAnswer::noSuchCloudDraft && upload.sentWith_)
            moveDeletionLocked({ link->kind, *upload.sentWith_ }, CloudDeleteEvent::goneElsewhere, after);
        state = link->state;
        endUploadLocked(keyOf(upload.draft_.kind, upload.draft_.fileName, upload.draft_.version.identity), after);
    }
    finish(after);
    return state;
}

bool DraftCloudLinks::Core::stopped(const Upload& upload) const
{
    std::lock_guard lock(mutex);
    const auto found = links.find(keyOf(upload.draft_.kind, upload.draft_.fileName, upload.draft_.version.identity));
    return found == links.end() || !found->second.uploading || found->second.uploading->id != upload.id_
        || found->second.uploading->stopped;
}

DraftCloudLinks::Leaving DraftCloudLinks::Core::leave(Upload& upload)
{
    std::lock_guard lock(mutex);
    Link* link = linkOf(upload.draft_);
    const std::optional<DraftHeader> header = readHeader(store, upload.draft_.kind, upload.draft_.fileName);
    if (link && header && header->identity == link->identity)
        return leaveLocked(upload, header->number, *link);
    return Leaving { upload.sentWith_, WaitsFor::nobody };
}

DraftCloudLinks::Leaving DraftCloudLinks::Core::leaveLocked(Upload& upload, const std::optional<std::int64_t>& inFile, const Link& link)
{
    // Never one a send to print may have used up: the order goes as a new cloud draft, whose number
    // takes the place of the one the draft named.
    upload.takenFrom_ = knownNumber(inFile, link);
    upload.sentWith_ = liveNumber(inFile, link);
    // The request leaves now, with the session there is; an update of another user's cloud draft
    // goes with that user's only.
    upload.account_ = network.accessTokenAccount();
    Leaving leaving { upload.sentWith_, WaitsFor::nobody };
    if (upload.sentWith_ && !ownersSessionLocked({ link.kind, *upload.sentWith_ }))
        leaving.waits = ownerLocked({ link.kind, *upload.sentWith_ }) ? WaitsFor::itsUser : WaitsFor::itsUserToBeKnown;
    return leaving;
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
    const auto core = core_.lock();
    return !core || core->stopped(*this);
}

MayLeave DraftCloudLinks::requestMayLeave(const UploadHandle& upload)
{
    if (!upload)
        return MayLeave::always();
    // Weakly: the request's check must not keep an upload its callers let go.
    // Each attempt is noted before it leaves: should no answer come, what it made is found first.
    return MayLeave([weak = std::weak_ptr<Upload>(upload)] {
        const UploadHandle held = weak.lock();
        const auto core = held ? held->core_.lock() : nullptr;
        return core && core->uploadLeaves(*held);
    });
}

DraftCloudLinks::Leaving DraftCloudLinks::Upload::leave()
{
    auto core = core_.lock();
    if (!core)
        return Leaving { sentWith_, WaitsFor::nobody };
    const Leaving leaving = core->leave(*this);
    // It never leaves: its draft waits for its user.
    if (leaving.waitsForItsUser())
        end(Event::failed);
    return leaving;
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
    // It went with a number: the 404 is about that cloud draft.
    const bool noSuchCloudDraft = sentWith_ && answeredNoSuchCloudDraft(error);
    return end(uploadFailureEvent(error), noSuchCloudDraft ? CloudDraftAnswer::noSuchCloudDraft : CloudDraftAnswer::none);
}

DraftSyncState DraftCloudLinks::Upload::endedWithoutNumber()
{
    return end(Event::failed);
}

DraftSyncState DraftCloudLinks::Upload::end(DraftSyncEvent event, CloudDraftAnswer answer)
{
    auto core = core_.lock();
    if (ended_ || !core)
        return State::deleted;
    ended_ = true;
    return core->failed(*this, event, answer);
}
