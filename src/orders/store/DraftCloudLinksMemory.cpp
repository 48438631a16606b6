// What DraftCloudLinks knows of each stored draft: read from its file the first time it is asked
// for, with what the device's note kept, and moved by the table's events, whose cells' consequences
// are carried out here and nowhere else.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <utility>

#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinksCore.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"

namespace draftcloud {

std::optional<DraftHeader> readHeader(const OrderDiskManager& store, DraftKind kind, std::string_view fileName)
{
    return withDraftDocument(kind, [&]<class Document>(std::type_identity<Document>) -> std::optional<DraftHeader> {
        if (auto stored = store.loadWithIdentity<Document>(fileName, Folder::draft))
            return headerOf(*stored);
        return std::nullopt;
    });
}

std::string keyOf(DraftKind kind, std::string_view fileName, const FileIdentity& identity)
{
    // A draft is its file: the file at its place, and the identity that tells it from another file
    // written afresh under its name. Two files that claim one identity (a hand copy, a sync tool's
    // duplicate) are two drafts, each with its own versions.
    std::string key = "file:" + std::string(draftKindName(kind)) + "/" + std::string(fileName);
    if (identity)
        key += "#" + *identity;
    return key;
}

}

using namespace draftcloud;

void DraftCloudLinks::Core::ensureDeviceLocked()
{
    const std::filesystem::path documents = foundation::documentsDirectory();
    if (loaded && documents == device)
        return;
    links.clear();
    owedFromNote.clear();
    deletions.clear();
    spent.clear();
    spentCount = 0;
    unanswered.clear();
    highestKnown.clear();
    owners.clear();
    ownersListed = 0;
    ownedInFiles.clear();
    replacedBy.clear();
    listsHeard = 0;
    lastListed.clear();
    problem.reset();
    problemTold = false;
    device = documents;
    loaded = true;
    readNoteLocked();
    readDraftsLocked();
    unansweredOfGoneDraftsLocked();
}

void DraftCloudLinks::Core::readDraftsLocked()
{
    for (const DraftKind kind : { DraftKind::brochure, DraftKind::textile }) {
        const auto files
            = withDraftDocument(kind, [&]<class Document>(std::type_identity<Document>) { return store.listFiles<Document>(Folder::draft); });
        for (const StoredOrderFileInfo& file : files.value_or(std::vector<StoredOrderFileInfo> {}))
            adoptLocked(kind, file.fileName, std::nullopt);
    }
}

bool DraftCloudLinks::Core::fileSaysLocked(DraftKind kind, const DraftHeader& header, const std::string& fileName)
{
    if (header.number)
        knownLocked(kind, *header.number);
    if (header.number && header.cloud.owner)
        ownLocked({ kind, *header.number }, *header.cloud.owner, OwnerToldBy::itsDraft);
    return ownedInFileLocked(keyOf(kind, fileName, header.identity), kind, header.cloud.owner ? header.number : std::nullopt);
}

bool DraftCloudLinks::Core::ownedInFileLocked(const std::string& key, DraftKind kind, std::optional<std::int64_t> number)
{
    std::optional<CloudDraft> before;
    if (const auto found = ownedInFiles.find(key); found != ownedInFiles.end()) {
        before = found->second;
        ownedInFiles.erase(found);
    }
    const std::optional<CloudDraft> after = number ? std::optional(CloudDraft { kind, *number }) : std::nullopt;
    if (after)
        ownedInFiles[key] = *after;
    // Only an owner a list told is ever in the note.
    const auto listed = [&](const std::optional<CloudDraft>& each) {
        const auto found = each ? owners.find(*each) : owners.end();
        return found != owners.end() && found->second.listed;
    };
    return before != after && (listed(before) || listed(after));
}

bool DraftCloudLinks::Core::ownedInFileLocked(const Link& link, std::optional<std::int64_t> number)
{
    return ownedInFileLocked(keyOf(link.kind, link.fileName, link.identity), link.kind, number);
}

void DraftCloudLinks::Core::readNoteLocked()
{
    const DraftCloudLinksNoteRead read = readDraftCloudLinksNote(notePath());
    // A send to print the note says was on its way was stopped with the process: it may have
    // placed the order.
    std::set<CloudDraft> stopped;
    if (!read.serves()) {
        problem = RecordProblem { .error = read.error, .setAside = read.setAside, .unreadable = read.unreadable };
        usedUpByTheRecordOfSendsLocked(stopped);
        settleSpentAtStartLocked(stopped);
        // A note set aside starts afresh with what the record of sends said.
        if (!spent.empty())
            writeNoteLocked();
        return;
    }
    for (const DraftCloudLinksNote::Spent& entry : read.note.spent) {
        spent[{ entry.kind, entry.number }] = Spent { .onItsWay = 0,
            .usedUp = true,
            .inDrafts = entry.inDrafts || entry.onItsWay,
            .since = ++spentCount,
            .orders = std::set<OrderKey>(entry.orders.begin(), entry.orders.end()),
            .deleted = entry.deleted };
        if (entry.onItsWay)
            stopped.insert({ entry.kind, entry.number });
    }
    // The uploads that got no answer, or were on their way at the stop: each draft waits for a list
    // of what it made before anything uploads it again.
    for (const DraftCloudLinksNote::Upload& upload : read.note.uploads) {
        const UploadOf draft { upload.kind, upload.file, { upload.identity, upload.revision }, upload.section, { upload.name, upload.bar } };
        unanswered.push_back(draftcloud::Unanswered { .sent = { draft, upload.sentWith, upload.takenFrom, upload.account },
            .above = upload.above,
            .leftAt = upload.leftAt,
            .upload = 0,
            .draftDeleted = upload.draftDeleted,
            .seenMade = std::nullopt });
    }
    for (const DraftCloudLinksNote::OwedNumber& number : read.note.numbers) {
        owedFromNote[keyOf(number.kind, number.file, number.identity)]
            = { number.kind, OwedNumber { number.number, number.serverRevision, number.account, true } };
        if (number.account)
            ownLocked({ number.kind, number.number }, *number.account, OwnerToldBy::itsDraft);
        // Read now, so that a run finds it among the links.
        adoptLocked(number.kind, number.file, std::nullopt);
    }
    // Only a cloud draft that an upload of one of the device's drafts made is the device's to
    // delete, and never one a send to print may have used up: a note that names another number (a
    // placed order) is not obeyed. The note says which it made; one of an earlier version did not,
    // and the record of sends does.
    bool notOwed = false;
    for (const DraftCloudLinksNote::Deletion& deletion : read.note.deletions) {
        const std::optional<DraftKind> kind = draftKindOf(deletion.section);
        if (!kind)
            continue;
        const CloudDraft cloudDraft { *kind, deletion.number };
        const std::string_view serverKind = serverKindOf(cloudDraft.first);
        const auto madeByAnUpload = [&](const DraftCloudLinksNote::Made& entry) { return CloudDraft { entry.kind, entry.number } == cloudDraft; };
        const bool madeHere = read.note.made
            ? std::ranges::any_of(*read.note.made, madeByAnUpload)
            : OrderSendStates::shared().orderKeyOfServerOrder(serverKind, deletion.number) != serverOrderKey(serverKind, deletion.number);
        if (!madeHere || mayBeUsedUpLocked(cloudDraft) || deletedLocked(cloudDraft)) {
            std::clog << "The draft cloud links' record names a cloud draft that is not the device's to delete: " << deletion.number
                      << " is not deleted" << std::endl;
            notOwed = true;
            continue;
        }
        // Read as the note says it stands: owed, with the session of its owner.
        if (deletion.account)
            ownLocked(cloudDraft, *deletion.account, OwnerToldBy::itsDraft);
        deletions.push_back(OwedDeletion { .cloudDraft = cloudDraft,
            .section = deletion.section,
            .state = CloudDeleteState::owed,
            .refusedWithToken = 0,
            .kept = true,
            .fileName = {},
            .told = false,
            .draft = std::nullopt });
    }
    // Whose the cloud drafts opened from the lists are, the newest last.
    for (auto owner = read.note.owners.rbegin(); owner != read.note.owners.rend(); ++owner)
        ownLocked({ owner->kind, owner->number }, owner->account, OwnerToldBy::aList);
    const bool spentNamedNoMore = settleSpentAtStartLocked(stopped);
    // The drafts the user deleted whose files stayed (the process stopped before they went, or the
    // disk kept them): nothing uploads them, and their files go once the start is read. A file
    // saved since, or another under the name, is not the one the user deleted.
    bool removalDropped = false;
    for (const DraftCloudLinksNote::Removal& removal : read.note.removals) {
        const std::optional<DraftHeader> header = readHeader(store, removal.kind, removal.file);
        if (!header || header->identity != removal.identity || header->revision > removal.revision) {
            removalDropped = true;
            continue;
        }
        Link* link = adoptLocked(removal.kind, removal.file, header);
        link->removal = removal.revision;
        EventContext context;
        After none;
        bool noteChanged = false;
        apply(*link, Event::userDeleted, context, none, noteChanged);
    }
    // What the note held for files that are gone or took numbers of their own is owed no more; an
    // earlier note's deletions are said to be the device's own from now on.
    if (!owedFromNote.empty() || notOwed || !stopped.empty() || removalDropped || spentNamedNoMore
        || (!read.note.made && !deletions.empty())) {
        owedFromNote.clear();
        writeNoteLocked();
    }
}

bool DraftCloudLinks::Core::writeNoteLocked()
{
    if (problem && problem->setAside.empty()) {
        noteFailure = NoteFailure { true, problem->error };
        return false;
    }
    DraftCloudLinksNote note;
    for (const auto& [key, link] : links) {
        if (link.owed)
            note.numbers.push_back({ link.kind, link.fileName, link.identity, link.owed->number, link.owed->serverRevision, link.owed->account });
        if (link.removal && !link.forgotten)
            note.removals.push_back({ link.kind, link.fileName, link.identity, *link.removal });
    }
    for (const draftcloud::Unanswered& upload : unanswered) {
        const Sent& sent = upload.sent;
        note.uploads.push_back({ sent.draft.kind, sent.draft.fileName, sent.draft.version.identity, sent.draft.version.revision,
            sent.sentWith, sent.takenFrom, sent.account, sent.draft.section, sent.draft.marks.name, sent.draft.marks.bar, upload.above,
            upload.leftAt, upload.draftDeleted });
    }
    // Every delete the device holds is of a cloud draft its uploads made.
    note.made.emplace();
    for (const OwedDeletion& deletion : deletions) {
        note.deletions.push_back({ deletion.cloudDraft.second, deletion.section, ownerLocked(deletion.cloudDraft) });
        note.made->push_back({ deletion.cloudDraft.first, deletion.cloudDraft.second });
    }
    // The owners the lists told that no draft's file says, the newest first.
    std::set<CloudDraft> inFiles;
    for (const auto& [key, cloudDraft] : ownedInFiles)
        inFiles.insert(cloudDraft);
    std::vector<std::pair<CloudDraft, Owner>> listed;
    std::ranges::copy_if(owners, std::back_inserter(listed),
        [&](const auto& entry) { return entry.second.listed && !inFiles.contains(entry.first); });
    std::ranges::sort(listed, [](const auto& a, const auto& b) { return a.second.since > b.second.since; });
    if (listed.size() > listedOwnersMemory)
        listed.resize(listedOwnersMemory);
    for (const auto& [cloudDraft, owner] : listed)
        note.owners.push_back({ cloudDraft.first, cloudDraft.second, owner.account });
    // The used-up cloud drafts no stored order names any more are kept as far as the memory goes, the
    // newest; the others all.
    std::vector<std::pair<CloudDraft, Spent>> kept(spent.begin(), spent.end());
    std::ranges::sort(kept, [](const auto& a, const auto& b) { return a.second.since > b.second.since; });
    std::size_t settled = 0;
    for (const auto& [cloudDraft, entry] : kept) {
        const bool onItsWay = entry.onItsWay > 0 && !entry.usedUp;
        // A deleted one matters across a stop only while a copy may still name it.
        if (entry.deleted && !entry.inDrafts)
            continue;
        if (!onItsWay && !entry.inDrafts && entry.usedUp && ++settled > usedUpMemory)
            continue;
        note.spent.push_back({ cloudDraft.first, cloudDraft.second, entry.onItsWay > 0, entry.inDrafts,
            std::vector<OrderKey>(entry.orders.begin(), entry.orders.end()), entry.deleted });
    }
    if (const foundation::WriteResult written = writeDraftCloudLinksNote(notePath(), note); !written) {
        noteFailure = NoteFailure { false, written.error };
        return false;
    }
    for (auto& [key, link] : links) {
        if (link.owed)
            link.owed->keptAside = true;
    }
    for (OwedDeletion& deletion : deletions)
        deletion.kept = true;
    return true;
}

DraftCloudLinks::Core::Link* DraftCloudLinks::Core::adoptLocked(DraftKind kind, const std::string& fileName, std::optional<DraftHeader> header)
{
    if (!header)
        header = readHeader(store, kind, fileName);
    if (!header)
        return nullptr;
    const std::string key = keyOf(kind, fileName, header->identity);
    if (const auto found = links.find(key); found != links.end()) {
        found->second.revision = std::max(found->second.revision, header->revision);
        found->second.key = header->key;
        fileSaysLocked(kind, *header, fileName);
        return &found->second;
    }
    Link link;
    link.key = header->key;
    link.kind = kind;
    link.fileName = fileName;
    link.identity = header->identity;
    link.revision = header->revision;
    // A number the note kept counts while the file has taken none of its own.
    if (auto noted = owedFromNote.extract(key); noted && !header->number)
        link.owed = noted.mapped().second;
    // A number no copy carries any more counts for nothing, whatever the file still says.
    const auto usedUp = [&](std::int64_t number) { return noMoreLocked({ kind, number }); };
    const bool heldAsSaved = header->cloud.serverRevision == header->revision;
    // A file of an earlier version said its cloud draft went elsewhere only by carrying no number
    // while the server held its saved version.
    const bool wentElsewhere = !link.owed && !header->number && (header->cloud.wentElsewhere || heldAsSaved);
    link.state = stateAtStart(!link.owed && header->number && !usedUp(*header->number) && heldAsSaved,
        link.owed && !usedUp(link.owed->number) && link.owed->serverRevision == header->revision, wentElsewhere,
        unansweredAtStartLocked(kind, fileName, *header));
    if (link.owed)
        knownLocked(kind, link.owed->number);
    fileSaysLocked(kind, *header, fileName);
    return &links.emplace(key, std::move(link)).first->second;
}

DraftCloudLinks::Core::Link* DraftCloudLinks::Core::linkOf(const UploadOf& draft)
{
    const auto found = links.find(keyOf(draft.kind, draft.fileName, draft.version.identity));
    return found == links.end() ? nullptr : &found->second;
}

std::optional<std::int64_t> DraftCloudLinks::Core::knownNumber(const std::optional<std::int64_t>& inFile, const Link& link)
{
    if (inFile)
        return inFile;
    return link.owed ? std::optional(link.owed->number) : std::nullopt;
}

std::optional<std::int64_t> DraftCloudLinks::Core::liveNumber(const std::optional<std::int64_t>& inFile, const Link& link) const
{
    const std::optional<std::int64_t> number = knownNumber(inFile, link);
    if (number && noMoreLocked({ link.kind, *number }))
        return std::nullopt;
    return number;
}

bool DraftCloudLinks::Core::noMoreLocked(const CloudDraft& cloudDraft, const std::optional<OrderKey>& sentBy) const
{
    return mayBeUsedUpLocked(cloudDraft, sentBy) || deletedLocked(cloudDraft) || deletionOwedLocked(cloudDraft);
}

bool DraftCloudLinks::Core::mayBeUsedUpLocked(const CloudDraft& cloudDraft, const std::optional<OrderKey>& sentBy) const
{
    const auto found = spent.find(cloudDraft);
    if (found == spent.end() || found->second.deleted || (!found->second.usedUp && found->second.onItsWay == 0))
        return false;
    return !sentBy || !found->second.orders.contains(*sentBy);
}

bool DraftCloudLinks::Core::deletedLocked(const CloudDraft& cloudDraft) const
{
    const auto found = spent.find(cloudDraft);
    return found != spent.end() && found->second.deleted;
}

void DraftCloudLinks::Core::dropOwedNumber(Link& link, bool& noteChanged)
{
    if (!link.owed)
        return;
    noteChanged = noteChanged || link.owed->keptAside;
    link.owed.reset();
}

bool DraftCloudLinks::Core::clearNumberLocked(Link& link, std::int64_t number, NumberLeaves how)
{
    const OrderDiskManager::Update update = withDraftDocument(link.kind, [&]<class Document>(std::type_identity<Document>) {
        if (how == NumberLeaves::wentElsewhere) {
            // Only the version the links know the server held went with its cloud draft: one saved
            // since is behind. The number may be one the disk refused, which the file never took.
            const OrderDiskManager::Update held = store.updateKeepingVersion<Document>(link.fileName, Folder::draft,
                [&](OrderDiskManager::StoredDocument<Document>& current) {
                    if (current.fileIdentity != link.identity || current.revision != link.revision
                        || (current.document.orderIdentifier && current.document.orderIdentifier != number))
                        return false;
                    current.document.orderIdentifier.reset();
                    current.cloud = OrderDiskManager::CloudRecord { .serverRevision = std::nullopt, .owner = std::nullopt, .wentElsewhere = true };
                    return true;
                });
            if (held.changed || !held.found)
                return held;
        }
        return store.updateKeepingVersion<Document>(link.fileName, Folder::draft, [&](OrderDiskManager::StoredDocument<Document>& current) {
            if (current.fileIdentity != link.identity || current.document.orderIdentifier != number)
                return false;
            current.document.orderIdentifier.reset();
            current.cloud = OrderDiskManager::CloudRecord {};
            return true;
        });
    });
    if (update.changed && !update.written) {
        std::clog << "The number of a cloud draft that is no more stays in " << link.fileName << ": " << update.written.error.message()
                  << std::endl;
        return false;
    }
    if (update.changed)
        ownedInFileLocked(link, std::nullopt);
    return true;
}

void DraftCloudLinks::Core::apply(Link& link, Event event, EventContext& context, After& after, bool& noteChanged)
{
    const DraftSyncCell& cell = draftSyncCell(link.state, event);
    if (cell.has(draftsync::cannotHappen)) {
        std::clog << "The draft " << link.fileName << " met " << describe(event) << " while " << describe(link.state)
                  << ", which no road leads to: it stays as it is" << std::endl;
        return;
    }
    // The reply's number goes in first: a file found gone was deleted on the way, which came first.
    if (cell.has(draftsync::writeNumber) && context.reply && context.number && !writeReplyLocked(link, context, noteChanged)) {
        apply(link, Event::fileDeleted, context, after, noteChanged);
        apply(link, event, context, after, noteChanged);
        return;
    }
    link.state = cell.next;
    if (cell.has(draftsync::dropOwedNumber))
        dropOwedNumber(link, noteChanged);
    if (cell.has(draftsync::dropRemoval) && link.removal) {
        link.removal.reset();
        noteChanged = true;
    }
    if (cell.has(draftsync::clearNumber) && context.number) {
        if (link.owed && link.owed->number == *context.number)
            dropOwedNumber(link, noteChanged);
        if (!clearNumberLocked(link, *context.number, cell.next == State::localOnly ? NumberLeaves::wentElsewhere : NumberLeaves::behind))
            context.numberStays = true;
    }
    if (cell.has(draftsync::tellEditors) && context.heard && !context.editorsTold) {
        tellNumberLocked(*context.heard, after);
        context.editorsTold = true;
    }
    if (cell.has(draftsync::deleteRepliedCloudDraft) && context.reply && context.number) {
        // A draft the user deleted stays deleted: the cloud draft its upload made goes, and so does
        // one an update made in place of another (whose own delete the user's delete owes). The
        // device's own, which a delete owed across a stop must show.
        if (link.key)
            OrderSendStates::shared().linkServerOrder(serverKindOf(link.kind), *context.number, *link.key);
        oweDeletionLocked(*context.number, context.reply->draft.section, context.reply->account, link.fileName, true, after);
    }
    if (cell.has(draftsync::deleteWhatUnansweredMade))
        unansweredDraftDeletedLocked(link, noteChanged);
    if (cell.has(draftsync::stopUpload) && link.uploading)
        link.uploading->stopped = true;
    if (cell.has(draftsync::dropWaitingUploads)) {
        for (Waiting& waiting : link.waiting)
            after.push_back([start = std::move(waiting.start)] { dispatch::main().async([start] { start(nullptr); }); });
        link.waiting.clear();
    }
    if (cell.has(draftsync::forget)) {
        link.forgotten = true;
        noteChanged = noteChanged || link.removal.has_value();
    }
    // The disk refused the number: it is kept aside, which is the next event.
    if (cell.has(draftsync::writeNumber) && context.numberRefused)
        keepReplyAsideLocked(link, context, after, noteChanged);
}

void DraftCloudLinks::Core::forgetIfToldLocked(const std::string& key)
{
    const auto found = links.find(key);
    if (found != links.end() && found->second.forgotten && !found->second.uploading)
        links.erase(found);
}

void DraftCloudLinks::Core::applyToDraftsNaming(DraftKind kind, std::int64_t number, Event event, EventContext& context, After& after,
    bool& noteChanged)
{
    const auto files
        = withDraftDocument(kind, [&]<class Document>(std::type_identity<Document>) { return store.listFiles<Document>(Folder::draft); });
    for (const StoredOrderFileInfo& file : files.value_or(std::vector<StoredOrderFileInfo> {})) {
        const std::optional<DraftHeader> header = readHeader(store, kind, file.fileName);
        Link* link = header ? adoptLocked(kind, file.fileName, header) : nullptr;
        if (!link || knownNumber(header->number, *link) != number)
            continue;
        apply(*link, event, context, after, noteChanged);
        // An upload on its way keeps the number in the file until its reply replaces it.
        if (numberMayBeReplaced(link->state))
            context.numberStays = true;
    }
}

void DraftCloudLinks::Core::changed(const OrderDiskManager::Change& change)
{
    if (change.folder != Folder::draft)
        return;
    const std::optional<DraftKind> kind = draftKindNamed(change.documentKind);
    if (!kind)
        return;
    After after;
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        const std::string fileName(change.fileName);
        const std::string key = keyOf(*kind, change.fileName, change.identity);
        // A draft written may say whose the cloud draft it names is; one deleted says it no more.
        if (change.kind != OrderDiskManager::Change::Kind::deleted) {
            const std::optional<DraftHeader> header = readHeader(store, *kind, fileName);
            if (header && keyOf(*kind, fileName, header->identity) == key && fileSaysLocked(*kind, *header, fileName))
                writeNoteLocked();
        } else if (ownedInFileLocked(key, *kind, std::nullopt)) {
            writeNoteLocked();
        }
        // A draft written afresh is read, the first time it is asked for, as the write left it.
        if (change.kind == OrderDiskManager::Change::Kind::created)
            return;
        const auto found = links.find(key);
        // A draft not read yet reads as the change left it.
        if (found == links.end())
            return;
        Link& link = found->second;
        bool noteChanged = false;
        EventContext context;
        if (change.kind == OrderDiskManager::Change::Kind::saved) {
            // Every save the store tells of is a new version, whatever its revision says: a file put
            // back from an older copy counts its saves again from that copy's. Read before the store
            // told of it (by another thread), the version has not met its save yet either.
            link.revision = change.revision;
            // A new version goes with the number it carries: one the disk refused is not its.
            apply(link, Event::saved, context, after, noteChanged);
        } else {
            apply(link, Event::fileDeleted, context, after, noteChanged);
            // An upload of it on its way keeps it: its reply still has work to do.
            forgetIfToldLocked(key);
        }
        if (noteChanged)
            writeNoteLocked();
    }
    finish(after);
}

void DraftCloudLinks::Core::tellNumberLocked(NumberChange change, After& after)
{
    if (numberListeners.empty())
        return;
    after.push_back([listeners = numberListeners, change = std::move(change)] {
        auto tell = [listeners, change] {
            for (const auto& [who, listener] : listeners)
                listener(change);
        };
        if (dispatch::isMainThread())
            tell();
        else
            dispatch::main().async(tell);
    });
}

void DraftCloudLinks::Core::removeDeletedFiles()
{
    struct Due {
        DraftKind kind;
        std::string fileName;
        FileIdentity identity;
        std::int64_t revision;
    };
    std::vector<Due> due;
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        for (const auto& [key, link] : links) {
            if (link.state == State::removing && link.removal && !link.forgotten)
                due.push_back({ link.kind, link.fileName, link.identity, *link.removal });
        }
    }
    // Outside the lock: the store tells of each delete, and the table forgets the draft.
    for (const Due& each : due) {
        const std::optional<DraftHeader> header = readHeader(store, each.kind, each.fileName);
        if (!header || header->identity != each.identity || header->revision > each.revision)
            continue;
        const bool removed = withDraftDocument(each.kind,
            [&]<class Document>(std::type_identity<Document>) { return store.deleteStoredOrderFile<Document>(each.fileName, Folder::draft); });
        if (!removed)
            std::clog << "The draft " << each.fileName << " the user deleted stays on the device: its file cannot be removed yet" << std::endl;
    }
}

void DraftCloudLinks::Core::finish(After& after)
{
    for (const std::function<void()>& step : after)
        step();
}
