// The sends to print that carry a cloud draft's number: noted on the device before their request
// leaves, and ended by how they ended, a stop on the way included.
#include "orders/store/DraftCloudLinksCore.h"

using namespace draftcloud;

struct DraftCloudLinks::PrintSend::Send {
    std::weak_ptr<Core> core;
    CloudDraft cloudDraft;
    bool ended = false;

    void end(Event event)
    {
        if (ended)
            return;
        ended = true;
        if (auto owner = core.lock())
            owner->printSendEnded(cloudDraft, event);
    }
};

std::optional<std::string> DraftCloudLinks::Core::printSendLeaves(const CloudDraft& cloudDraft)
{
    After after;
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        Spent& entry = spent[cloudDraft];
        if (entry.since == 0)
            entry.since = ++spentCount;
        ++entry.onItsWay;
        if (!writeNoteLocked()) {
            if (--entry.onItsWay == 0 && !entry.usedUp)
                spent.erase(cloudDraft);
            return noteNotWrittenCause;
        }
        EventContext context { cloudDraft.second };
        bool noteChanged = false;
        applyToDraftsNaming(cloudDraft.first, cloudDraft.second, Event::printSendLeft, context, after, noteChanged);
        if (noteChanged)
            writeNoteLocked();
    }
    finish(after);
    return std::nullopt;
}

void DraftCloudLinks::Core::printSendEnded(const CloudDraft& cloudDraft, Event event)
{
    After after;
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        const auto found = spent.find(cloudDraft);
        if (found == spent.end())
            return;
        if (found->second.onItsWay > 0)
            --found->second.onItsWay;
        if (event != Event::printSendRefused) {
            usedUpLocked(cloudDraft, event, after);
        } else {
            // The order is as it was: the cloud draft is the drafts' again, and its deletes may go.
            EventContext context { cloudDraft.second };
            bool noteChanged = false;
            applyToDraftsNaming(cloudDraft.first, cloudDraft.second, event, context, after, noteChanged);
            if (found->second.onItsWay == 0 && !found->second.usedUp)
                spent.erase(found);
            if (std::ranges::any_of(deletions, [&](const OwedDeletion& deletion) {
                    return CloudDraft { draftKindOf(deletion.section), deletion.number } == cloudDraft;
                }))
                tellOwedLocked(after);
            writeNoteLocked();
        }
    }
    finish(after);
}

void DraftCloudLinks::Core::usedUpLocked(const CloudDraft& cloudDraft, Event event, After& after)
{
    Spent& entry = spent[cloudDraft];
    entry.usedUp = true;
    entry.since = ++spentCount;
    // An upload on its way that named it brings the number of the cloud draft that takes its place.
    gone.insert(cloudDraft);
    ++changes;
    bool noteChanged = dropDeletionsLocked(cloudDraft);
    EventContext context { cloudDraft.second };
    context.heard = NumberChange { cloudDraft.first, {}, cloudDraft.second, std::nullopt };
    applyToDraftsNaming(cloudDraft.first, cloudDraft.second, event, context, after, noteChanged);
    // An editor's draft may name it with no stored draft that does (the draft sent from it was
    // opened from the cloud).
    if (!context.editorsTold)
        tellNumberLocked(*context.heard, after);
    spent[cloudDraft].inDrafts = context.numberStays;
    writeNoteLocked();
}

void DraftCloudLinks::Core::settleSpentAtStartLocked(const std::set<CloudDraft>& stopped)
{
    for (auto& [cloudDraft, entry] : spent) {
        if (!entry.inDrafts)
            continue;
        EventContext context { cloudDraft.second };
        context.editorsTold = true;
        After none;
        bool noteChanged = false;
        if (stopped.contains(cloudDraft)) {
            applyToDraftsNaming(cloudDraft.first, cloudDraft.second, Event::printSendStopped, context, none, noteChanged);
        } else {
            // Used up in an earlier run, whose write the disk refused: the number leaves the drafts
            // that still name it now, as it should have then.
            const auto files = withDraftDocument(cloudDraft.first,
                [&]<class Document>(std::type_identity<Document>) { return store.listFiles<Document>(Folder::draft); });
            for (const StoredOrderFileInfo& file : files.value_or(std::vector<StoredOrderFileInfo> {})) {
                const std::optional<DraftHeader> header = readHeader(store, cloudDraft.first, file.fileName);
                Link* link = header ? adoptLocked(cloudDraft.first, file.fileName, header) : nullptr;
                if (link && knownNumber(header->number, *link) == cloudDraft.second && !clearNumberLocked(*link, cloudDraft.second))
                    context.numberStays = true;
            }
        }
        entry.inDrafts = context.numberStays;
    }
}

// ---- DraftCloudLinks ----

DraftCloudLinks::PrintSendNoted DraftCloudLinks::printSendLeaves(DraftKind kind, std::int64_t number)
{
    if (std::optional<std::string> cause = core_->printSendLeaves({ kind, number }))
        return { PrintSend(), "No se ha podido anotar en el dispositivo que este envío puede gastar el borrador en la nube del pedido ("
                + *cause + "), así que el pedido no ha salido." };
    auto send = std::make_shared<PrintSend::Send>();
    send->core = core_;
    send->cloudDraft = { kind, number };
    return { PrintSend(std::move(send)), std::nullopt };
}

bool DraftCloudLinks::mayBeUsedUp(std::int64_t number, const SectionIdentifier& section) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    return core_->spentLocked(draftKindOf(section), number);
}

// ---- PrintSend ----

DraftCloudLinks::PrintSend::PrintSend(std::shared_ptr<Send> send)
    : send_(std::move(send))
{
}

void DraftCloudLinks::PrintSend::ended(SendEnd end) const
{
    if (!send_)
        return;
    if (!mayHavePlaced(end))
        send_->end(Event::printSendRefused);
    else if (end == SendEnd::placed)
        send_->end(Event::printSendPlaced);
    else if (end == SendEnd::processStopped)
        send_->end(Event::printSendStopped);
    else
        send_->end(Event::printSendUnanswered);
}
