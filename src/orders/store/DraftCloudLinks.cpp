/*
 * Answers how far the server is behind on the drafts stored on the device, which cloud draft each
 * one names and whose it is, and hands out the uploads. The state is in one Core: most methods
 * take its mutex, call ensureDeviceLocked, then have adoptLocked find the link of a draft by kind
 * and file name. The number in a draft file may have been replaced or be gone since it was
 * written, so it goes through liveNumber or leaveLocked before it is used. What follows from a
 * change is gathered in an After under the lock and carried out by finish once the lock is
 * released. Whoever asks the server for a list reads changes() first and passes it to serverListed
 * with the answer.
 */
#include "orders/store/DraftCloudLinks.h"

#include <algorithm>

#include "network/NetworkManager.h"
#include "orders/store/DraftCloudLinksCore.h"

using namespace draftcloud;

// ---- DraftCloudLinks ----

DraftCloudLinks& DraftCloudLinks::shared()
{
    // Never destroyed: replies may arrive while the process ends.
    static DraftCloudLinks* instance = new DraftCloudLinks(NetworkManager::shared(), OrderDiskManager::shared());
    return *instance;
}

DraftCloudLinks::DraftCloudLinks(NetworkManager& networkManager, const OrderDiskManager& store, Clock clock)
    : core_(std::make_shared<Core>(networkManager, store, std::move(clock)))
{
    // The store's observer holds the core weakly: it neither keeps the core alive nor touches it
    // once it is gone.
    observer_ = store.addObserver([weak = std::weak_ptr<Core>(core_)](const OrderDiskManager::Change& change) {
        if (auto core = weak.lock())
            core->changed(change);
    });
    {
        // The block ends the lock before removeDeletedFiles, which is called without it.
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
    }
    // What the user deleted before a stop goes now.
    core_->removeDeletedFiles();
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
    // No header is at hand here, so adoptLocked gets none; a draft it finds no link for counts as
    // deleted.
    const Link* link = core_->adoptLocked(draft.kind, draft.fileName, std::nullopt);
    return link ? link->state : State::deleted;
}

// Tells the state of one particular file, not of whatever now has its name. If the caller asks for
// identity A and the name now belongs to identity B, the answer is deleted, unless a link for A is
// still in the map.
DraftSyncState DraftCloudLinks::state(const DraftFile& draft, const FileIdentity& identity) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    if (const auto found = core_->links.find(keyOf(draft.kind, draft.fileName, identity)); found != core_->links.end())
        return found->second.state;
    const Link* link = core_->adoptLocked(draft.kind, draft.fileName, std::nullopt);
    // The link adopted is that of the file now under the name, so its state counts only when the
    // identity is the one asked for.
    return link && link->identity == identity ? link->state : State::deleted;
}

template <class Document>
std::optional<DraftCloudLinks::Linked<Document>> DraftCloudLinks::load(std::string_view fileName) const
{
    std::optional<OrderDiskManager::StoredDocument<Document>> stored = core_->store.loadWithIdentity<Document>(fileName, Folder::draft);
    if (!stored)
        return std::nullopt;
    // The file is read before the lock is taken; the link is then adopted with the header of that
    // same read, so that document and state belong together.
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const Link* link = core_->adoptLocked(draftKindOf<Document>(), std::string(fileName), headerOf(*stored));
    // The caller gets the number that holds now, which may differ from the one in the file, or
    // none.
    stored->document.orderIdentifier = core_->liveNumber(stored->document.orderIdentifier, *link);
    return Linked<Document> { std::move(*stored), link->state };
}

// The template is defined in this source file, so each document type other sources load must be
// instantiated here, or they do not link.
template std::optional<DraftCloudLinks::Linked<SaveBrochuresOrder>> DraftCloudLinks::load(std::string_view) const;
template std::optional<DraftCloudLinks::Linked<SaveTextileOrder>> DraftCloudLinks::load(std::string_view) const;

std::optional<std::int64_t> DraftCloudLinks::heldCloudDraft(const DraftFile& draft) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const std::optional<DraftHeader> header = readHeader(core_->store, draft.kind, draft.fileName);
    const Link* link = header ? core_->adoptLocked(draft.kind, draft.fileName, header) : nullptr;
    // A file that cannot be read gives no header and so no link, which is why the header may be
    // used freely below. A draft with changes the server has not got is not held, even when it
    // names a cloud draft.
    if (!link || !serverHoldsSavedVersion(link->state))
        return std::nullopt;
    return core_->liveNumber(header->number, *link);
}

// Compares the answer of one account's lists with the drafts in `named`. It learns whose a cloud
// draft is when the list holds it, and finds the ones that are gone when it does not.
// `changesAtRequest` must be the value changes() gave before the request left: with 7 then and 8
// now, owners are still learned but no cloud draft is taken for gone.
DraftCloudLinks::ListHeard DraftCloudLinks::serverListed(const ServerAccount& account, const std::map<DraftKind, std::set<std::int64_t>>& listed,
    const std::vector<DraftFile>& named, std::uint64_t changesAtRequest)
{
    Core::After after;
    // A set, since two drafts may name the same cloud draft, which must be reported gone once.
    std::set<CloudDraft> gone;
    bool learned = false;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        // A number that went into a draft since the list left may be newer than the list.
        const bool asNewAsTheDrafts = core_->changes == changesAtRequest;
        for (const DraftFile& draft : named) {
            // Only a kind whose list the answer holds tells anything of its cloud drafts.
            const auto listedOfKind = listed.find(draft.kind);
            if (listedOfKind == listed.end())
                continue;
            const std::optional<DraftHeader> header = readHeader(core_->store, draft.kind, draft.fileName);
            Link* link = header ? core_->adoptLocked(draft.kind, draft.fileName, header) : nullptr;
            // Not while an upload of it is on its way, whose reply may bring the number that replaces it.
            if (!link || numberMayBeReplaced(link->state) || link->state == State::removing || link->uploading)
                continue;
            const std::optional<std::int64_t> number = core_->liveNumber(header->number, *link);
            if (!number)
                continue;
            const CloudDraft cloudDraft { draft.kind, *number };
            const std::optional<ServerAccount> owner = core_->ownerLocked(cloudDraft);
            if (listedOfKind->second.contains(*number)) {
                // An owner already known is kept; a list only fills in a missing one.
                if (!owner) {
                    core_->learnOwnerLocked(cloudDraft, account, link);
                    learned = true;
                }
            } else if (asNewAsTheDrafts && (!owner || isSameAccount(*owner, account))) {
                // Only the list of the user whose cloud draft it was tells; of one whose user nothing
                // says (a draft of an earlier version), the list of the user who uses the device: it
                // would hold it, were it that user's, and no list may ever hold it again.
                gone.insert(cloudDraft);
            }
        }
        // A delete owed from a note that did not say whose: the list that holds its cloud draft does.
        for (const OwedDeletion& deletion : core_->deletions) {
            const auto listedOfKind = listed.find(deletion.cloudDraft.first);
            if (!core_->ownerLocked(deletion.cloudDraft) && listedOfKind != listed.end()
                && listedOfKind->second.contains(deletion.cloudDraft.second)) {
                core_->learnOwnerLocked(deletion.cloudDraft, account, nullptr);
                learned = true;
            }
        }
        // Done after both loops, so that no link changes while the drafts are still being
        // compared. The delete table takes this event to `none` from every state, so a delete
        // still owed for the cloud draft ends here too.
        for (const CloudDraft& cloudDraft : gone)
            core_->moveDeletionLocked(cloudDraft, CloudDeleteEvent::goneElsewhere, after);
        // One write for all the owners learned, and none when there is nothing new.
        if (learned)
            core_->writeNoteLocked();
    }
    // Runs with the mutex released, as the block above has ended.
    core_->finish(after);
    return { .cloudDraftsGone = !gone.empty(), .ownersLearned = learned };
}

std::optional<DraftCloudLinks::KeptCloudDraft> DraftCloudLinks::cloudDraftOfStoredDraft(DraftKind kind, std::string_view fileName,
    const OrderKey& order) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const std::optional<DraftHeader> header = readHeader(core_->store, kind, fileName);
    // The name may have gone to another order since the caller last looked; that order's cloud
    // draft must not be handed out for this one.
    if (!header || header->key != order)
        return std::nullopt;
    const Link* link = core_->adoptLocked(kind, std::string(fileName), header);
    const std::optional<std::int64_t> number = link ? core_->liveNumber(header->number, *link) : std::nullopt;
    if (!number)
        return std::nullopt;
    // The owner may be none, when nothing has told yet whose cloud draft it is.
    return KeptCloudDraft { *number, core_->ownerLocked({ kind, *number }) };
}

std::optional<DraftCloudLinks::KeptCloudDraft> DraftCloudLinks::cloudDraftEditorMayKeep(DraftKind kind,
    const std::optional<std::int64_t>& number, const OrderKey& order) const
{
    if (!number)
        return std::nullopt;
    // Only the cloud draft's own order keeps it: the draft made into another kind, or switched to
    // another bar, is another order, and another cloud draft.
    if (OrderSendStates::shared().orderKeyOfServerOrder(serverKindOf(kind), *number) != order)
        return std::nullopt;
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const CloudDraft cloudDraft { kind, *number };
    // Another user's cloud draft, kept by this user, is this user's new draft.
    if (core_->noMoreLocked(cloudDraft) || !core_->ownersSessionLocked(cloudDraft))
        return std::nullopt;
    return KeptCloudDraft { *number, core_->ownerLocked(cloudDraft) };
}

void DraftCloudLinks::openedFromTheCloud(std::int64_t number, const SectionIdentifier& section, const ServerAccount& account)
{
    // Sections that have no kind of draft are ignored.
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return;
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const CloudDraft cloudDraft { *kind, number };
    // An editor may open from a list older than the delete; a cloud draft that is no more gets no
    // owner again.
    if (core_->noMoreLocked(cloudDraft))
        return;
    core_->ownLocked(cloudDraft, account, OwnerToldBy::aList);
    core_->writeNoteLocked();
}

bool DraftCloudLinks::deletedByTheDevice(DraftKind kind, std::int64_t number) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    // A delete still owed counts as well, so the draft is treated as deleted before the server has
    // confirmed it.
    return core_->deletedLocked({ kind, number }) || core_->deletionOwedLocked({ kind, number });
}

// Gives the number back unchanged, or none when the cloud draft is no more. It does not follow
// replacements, as currentCloudDraft does.
std::optional<std::int64_t> DraftCloudLinks::outboxNumber(DraftKind kind, const std::optional<std::int64_t>& number,
    const std::optional<OrderKey>& order) const
{
    if (!number)
        return std::nullopt;
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    return core_->noMoreLocked({ kind, *number }, order) ? std::nullopt : number;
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
        // With 12 replaced by 15 and 15 by 19, asking for 12 steps to 15, then to 19, finds no
        // further entry and returns 19. A number that was never replaced comes back as it is.
        const auto found = core_->replacedBy.find(number);
        if (found == core_->replacedBy.end())
            break;
        number = found->second;
    }
    return number;
}

void DraftCloudLinks::cloudDraftsListed(const std::map<DraftKind, std::set<std::int64_t>>& listed)
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    // Raised before use, so a listed number carries at least 1 and 0 is left to mean "never
    // listed" in listedSince. Numbers missing from this answer keep the mark of the last list that
    // held them.
    const std::uint64_t list = ++core_->listsHeard;
    for (const auto& [kind, numbers] : listed) {
        for (const std::int64_t number : numbers) {
            core_->lastListed[{ kind, number }] = list;
            core_->knownLocked(kind, number);
        }
    }
}

// Tells whether `number` was in the last list that held `since`, or in a later one. If `since` was
// last in list 5, a number last seen in list 3, or never, gives false, and one seen in list 5 or 6
// gives true.
bool DraftCloudLinks::listedSince(DraftKind kind, std::int64_t number, std::int64_t since) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const auto listedLast = [&](std::int64_t each) {
        const auto found = core_->lastListed.find({ kind, each });
        return found == core_->lastListed.end() ? std::uint64_t { 0 } : found->second;
    };
    const std::uint64_t sinceList = listedLast(since);
    // When `since` was never listed there is nothing to measure against, and the answer is true.
    return sinceList == 0 || listedLast(number) >= sinceList;
}

bool DraftCloudLinks::hasWaitingUpload(const DraftFile& draft) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const Link* link = core_->adoptLocked(draft.kind, draft.fileName, std::nullopt);
    return link && !link->waiting.empty();
}

// Ends in one of four ways: an upload to send, one behind another upload of the draft, one whose
// earlier answer is unknown, or one that waits for its user. No lock is held here, because state()
// takes the mutex itself.
DraftCloudLinks::BegunUpload DraftCloudLinks::beginUpload(const UploadOf& upload)
{
    BegunUpload begun;
    begun.upload = core_->beginUpload(upload, begun.behindAnotherUpload);
    if (!begun.upload && !begun.behindAnotherUpload)
        begun.answerUnknown = uploadAnswerUnknown(state({ upload.kind, upload.fileName }, upload.version.identity));
    // An upload that must wait for its user is dropped again, so the caller finds no handle, and
    // `leaving` says why.
    if (begun.upload) {
        begun.leaving = begun.upload->leave();
        if (begun.leaving.waitsForItsUser())
            begun.upload.reset();
    }
    return begun;
}

void DraftCloudLinks::queueUpload(const UploadOf& upload, std::function<void(UploadHandle)> start)
{
    core_->queueUpload(upload, std::move(start));
}

// Works in two passes: the first picks the drafts that may go, the second reads each again and
// begins its upload. The lock is taken for one file at a time, so other callers get their turn
// between files. It reads the whole drafts folder, so the sync task calls it off the main loop.
DraftCloudLinks::Batch DraftCloudLinks::takeBrochureDrafts(std::size_t most)
{
    Batch batch;
    const OrderDiskManager& store = core_->store;
    const auto files = store.listFiles<SaveBrochuresOrder>(Folder::draft);
    if (!files)
        return batch;

    struct Candidate {
        std::string fileName;
        // Orders the candidates, the lowest first; equal values keep the order of the folder.
        // Marks of 0, 7 and 0 give the first, the third, then the second.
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
        // An update of another user's cloud draft waits for that user's session.
        const std::optional<std::int64_t> number = core_->liveNumber(stored->document.orderIdentifier, *link);
        // The order of the cases matters: another user's draft is noted first, so it never becomes
        // a candidate, and one already uploading falls through to the last case.
        if (runTakes(link->state) && number && !core_->ownersSessionLocked({ DraftKind::brochure, *number }))
            batch.waitForTheirUsers = true;
        else if (runTakes(link->state) && !link->uploading)
            candidates.push_back({ file.fileName, link->lastTried });
        else if (numberMayBeReplaced(link->state))
            batch.moreLeft = true;   // it may fail and stay behind
    }
    // A draft the server keeps refusing goes after the others, not first every time.
    std::ranges::stable_sort(candidates, {}, &Candidate::lastTried);

    Core::After after;
    // Dropped once the lock is given up, each ends as an upload that never left.
    std::vector<UploadHandle> waiting;
    for (const Candidate& candidate : candidates) {
        // Only drafts put in the batch count towards `most`. With `most` at 2 and three candidates
        // that can go, two are taken and the third sets moreLeft. That third one is not read again
        // first, so moreLeft may call for a run that finds nothing to do.
        if (batch.drafts.size() == most) {
            batch.moreLeft = true;
            break;
        }
        // Taken before the file is read, unlike in the first pass, so that the link cannot change
        // between the check and the begin.
        std::lock_guard lock(core_->mutex);
        // Read again: an upload that ended meanwhile has written its number first.
        auto stored = store.loadWithIdentity<SaveBrochuresOrder>(candidate.fileName, Folder::draft);
        Link* link = stored ? core_->adoptLocked(DraftKind::brochure, candidate.fileName, headerOf(*stored)) : nullptr;
        if (!link || !runTakes(link->state) || link->uploading)
            continue;
        SaveBrochuresOrder order = std::move(stored->document);
        const UploadOf draft = uploadOf(candidate.fileName, stored->version(), order);
        UploadHandle handle = core_->beginLocked(*link, draft, after);
        // Needs the handle beginLocked has just made, and settles the number the upload goes with.
        // Whose session may send it is asked again here, since that may have changed since the
        // first pass.
        const Leaving leaving = core_->leaveLocked(*handle, order.orderIdentifier, *link);
        if (leaving.waitsForItsUser()) {
            batch.waitForTheirUsers = true;
            waiting.push_back(std::move(handle));
            continue;
        }
        // The upload carries the number settled on leaving, not the one read from the file.
        order.orderIdentifier = leaving.number;
        batch.drafts.push_back({ std::move(handle), std::move(order) });
    }
    // Outside the lock, and before the waiting handles are dropped.
    core_->finish(after);
    waiting.clear();
    return batch;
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
    // Set under the same lock that reads it, so two callers asking at once cannot both be given
    // the problem. recordProblem leaves the flag alone and can be asked repeatedly.
    core_->problemTold = true;
    return core_->problem;
}

// Tells whether an open document is the one a number change is about.
bool DraftCloudLinks::takes(const NumberChange& change, DraftKind kind, const std::optional<std::string>& name,
    const std::optional<std::int64_t>& number)
{
    // Two missing numbers are equal, so a change from none fits a document that has no number yet.
    if (change.kind != kind || number != change.from)
        return false;
    // A change without a file name fits by kind and number alone. Otherwise the name, which comes
    // without its extension, must give the file name once a dot and the extension are added; a
    // document without a name does not match.
    return change.fileName.empty() || (name && *name + "." + std::string(OrderDiskManager::fileExtension) == change.fileName);
}

void DraftCloudLinks::listenToNumbers(const std::string& who, std::function<void(const NumberChange&)> listener)
{
    std::lock_guard lock(core_->mutex);
    // One listener for each `who`: registering again under the same name replaces the earlier one.
    core_->numberListeners[who] = std::move(listener);
}
