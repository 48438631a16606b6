// What DraftCloudLinks remembers of each stored draft: read from its file the first time it is
// asked for, with what the device's note kept, and moved by what the store tells of saves and
// deletes.
#include <algorithm>
#include <iostream>

#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinksCore.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"

namespace draftcloud {

DraftKind kindOf(const SectionIdentifier& section)
{
    return section.is<SectionIdentifier::Textile>() ? DraftKind::textile : DraftKind::brochure;
}

std::string_view serverKindOf(DraftKind kind)
{
    return kind == DraftKind::textile ? StoredOrderKind<SaveTextileOrder>::serverKind : StoredOrderKind<SaveBrochuresOrder>::serverKind;
}

std::optional<DraftHeader> readHeader(const OrderDiskManager& store, DraftKind kind, std::string_view fileName)
{
    return withDocumentType(kind, [&]<class Document>(std::type_identity<Document>) -> std::optional<DraftHeader> {
        if (auto stored = store.loadWithIdentity<Document>(fileName, Folder::draft))
            return headerOf(*stored);
        return std::nullopt;
    });
}

std::string keyOf(DraftKind kind, std::string_view fileName, const FileIdentity& identity)
{
    if (identity)
        return *identity;
    return "file:" + std::string(draftKindName(kind)) + "/" + std::string(fileName);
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
    replacedBy.clear();
    gone.clear();
    placed.clear();
    problem.reset();
    problemTold = false;
    device = documents;
    loaded = true;
    readNoteLocked();
}

void DraftCloudLinks::Core::readNoteLocked()
{
    const DraftCloudLinksNoteRead read = readDraftCloudLinksNote(notePath());
    if (!read.serves()) {
        problem = RecordProblem { read.error, read.setAside };
        return;
    }
    for (const DraftCloudLinksNote::OwedNumber& number : read.note.numbers) {
        owedFromNote[keyOf(number.kind, number.file, number.identity)]
            = { number.kind, OwedNumber { number.number, number.serverRevision, true } };
        // Read now, so that a run finds it among the links.
        adoptLocked(number.kind, number.file, std::nullopt);
    }
    // Only a cloud draft that an upload of one of the device's drafts made is the device's to delete:
    // a note that names another number (a placed order) is not obeyed.
    bool notOwed = false;
    for (const DraftCloudLinksNote::Deletion& deletion : read.note.deletions) {
        const std::string_view kind = serverKindOf(kindOf(deletion.section));
        if (OrderSendStates::shared().orderKeyOfServerOrder(kind, deletion.number) == serverOrderKey(kind, deletion.number)) {
            std::clog << "The draft cloud links' record names a cloud draft no upload of this device made: " << deletion.number
                      << " is not deleted" << std::endl;
            notOwed = true;
            continue;
        }
        deletions.push_back({ deletion.number, deletion.section, false, std::nullopt, true, {}, false });
    }
    // What the note held for files that are gone or took numbers of their own is owed no more.
    if (!owedFromNote.empty() || notOwed) {
        owedFromNote.clear();
        writeNoteLocked();
    }
}

bool DraftCloudLinks::Core::writeNoteLocked()
{
    if (problem && problem->setAside.empty()) {
        noteNotWrittenCause = "no se puede leer el registro de lo que queda por sincronizar";
        return false;
    }
    DraftCloudLinksNote note;
    for (const auto& [key, link] : links) {
        if (link.owed)
            note.numbers.push_back({ link.kind, link.fileName, link.identity, link.owed->number, link.owed->serverRevision });
    }
    for (const OwedDeletion& deletion : deletions)
        note.deletions.push_back({ deletion.number, deletion.section });
    if (const foundation::WriteResult written = writeDraftCloudLinksNote(notePath(), note); !written) {
        noteNotWrittenCause = written.cause();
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
    link.state = stateAtStart(!link.owed && header->number && header->serverRevision == header->revision,
        link.owed && link.owed->serverRevision == header->revision);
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

void DraftCloudLinks::Core::dropOwedNumber(Link& link, bool& noteChanged)
{
    if (!link.owed)
        return;
    noteChanged = noteChanged || link.owed->keptAside;
    link.owed.reset();
}

void DraftCloudLinks::Core::changed(const OrderDiskManager::Change& change)
{
    if (change.folder != Folder::draft)
        return;
    const std::optional<DraftKind> kind = draftKindNamed(change.documentKind);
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
            // Forgotten, unless an upload of it is on its way: its reply still has work to do.
            if (link.state == State::deleted)
                links.erase(found);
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

void DraftCloudLinks::Core::finish(After& after)
{
    for (const std::function<void()>& step : after)
        step();
}
