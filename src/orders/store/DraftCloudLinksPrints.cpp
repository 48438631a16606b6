// The sends to print that carry a cloud draft's number: noted on the device before their request
// leaves, with the order they are, and ended by how they ended, a stop on the way included.
#include <charconv>
#include <iostream>

#include "brochure/document/BrochureAutosaveFile.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinksCore.h"

using namespace draftcloud;

namespace {

// The drink-menu editor restored from its autosave holds that cloud draft: a deleted one's number must
// not come back with it after a stop.
bool autosaveNames(const CloudDraft& cloudDraft)
{
    return cloudDraft.first == DraftKind::brochure && cloudDraftOfAutosave() == cloudDraft.second;
}

}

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

std::optional<NoteFailure> DraftCloudLinks::Core::printSendLeaves(const CloudDraft& cloudDraft, const std::optional<OrderKey>& order)
{
    After after;
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        // The drafts that name it are read before it is on its way: they stand as they are until it ends.
        EventContext context { cloudDraft.second };
        bool noteChanged = false;
        applyToDraftsNaming(cloudDraft.first, cloudDraft.second, Event::printSendLeft, context, after, noteChanged);
        Spent& entry = spent[cloudDraft];
        if (entry.since == 0)
            entry.since = ++spentCount;
        ++entry.onItsWay;
        const bool newOrder = order && entry.orders.insert(*order).second;
        if (!writeNoteLocked()) {
            if (newOrder)
                entry.orders.erase(*order);
            if (--entry.onItsWay == 0 && !entry.usedUp)
                spent.erase(cloudDraft);
            return noteFailure;
        }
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
            if (deletionOwedLocked(cloudDraft))
                tellOwedLocked(after);
            writeNoteLocked();
        }
    }
    finish(after);
}

void DraftCloudLinks::Core::usedUpLocked(const CloudDraft& cloudDraft, Event event, After& after, bool deleted)
{
    Spent& entry = spent[cloudDraft];
    // One a send to print may have placed stays that send's, whatever became of the cloud draft.
    entry.deleted = entry.deleted || (deleted && !entry.usedUp && entry.onItsWay == 0);
    entry.usedUp = true;
    entry.since = ++spentCount;
    ++changes;
    // Nothing is left to delete (one on its way excepted, whose answer ends it).
    moveDeletionLocked(cloudDraft, CloudDeleteEvent::usedUp, after);
    bool noteChanged = true;
    EventContext context { cloudDraft.second };
    context.heard = NumberChange { cloudDraft.first, {}, cloudDraft.second, std::nullopt };
    applyToDraftsNaming(cloudDraft.first, cloudDraft.second, event, context, after, noteChanged);
    // An editor's draft may name it with no stored draft that does (the draft sent from it was
    // opened from the cloud).
    if (!context.editorsTold)
        tellNumberLocked(*context.heard, after);
    const bool outboxStays = !clearFromOtherOrdersLocked(cloudDraft, entry);
    entry.inDrafts = context.numberStays || outboxStays || (entry.deleted && autosaveNames(cloudDraft));
    writeNoteLocked();
}

bool DraftCloudLinks::Core::clearFromOtherOrdersLocked(const CloudDraft& cloudDraft, const Spent& entry)
{
    bool cleared = true;
    withDraftDocument(cloudDraft.first, [&]<class Document>(std::type_identity<Document>) {
        for (const StoredOrderFileInfo& file : store.listFiles<Document>(Folder::outbox).value_or(std::vector<StoredOrderFileInfo> {})) {
            const OrderDiskManager::Update update = store.updateKeepingVersion<Document>(file.fileName, Folder::outbox,
                [&](OrderDiskManager::StoredDocument<Document>& current) {
                    const std::optional<OrderKey> key = orderKeyOf(current.document);
                    if (current.document.orderIdentifier != cloudDraft.second || (key && entry.orders.contains(*key)))
                        return false;
                    current.document.orderIdentifier.reset();
                    current.cloud = OrderDiskManager::CloudRecord {};
                    return true;
                });
            if (update.changed && !update.written) {
                std::clog << "The number of a used-up cloud draft stays in the outbox order " << file.fileName << ": "
                          << update.written.error.message() << std::endl;
                cleared = false;
            }
        }
    });
    return cleared;
}

bool DraftCloudLinks::Core::settleSpentAtStartLocked(const std::set<CloudDraft>& stopped)
{
    bool namedNoMore = false;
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
        entry.inDrafts = context.numberStays || !clearFromOtherOrdersLocked(cloudDraft, entry) || (entry.deleted && autosaveNames(cloudDraft));
        namedNoMore = namedNoMore || !entry.inDrafts;
    }
    return namedNoMore;
}

void DraftCloudLinks::Core::usedUpByTheRecordOfSendsLocked(std::set<CloudDraft>& stopped)
{
    // Without the note, the record of sends says which cloud drafts a send may have made the order
    // it placed (one stopped on its way included). Nothing deletes those, and their numbers leave
    // every copy but the order's own, as a stopped send leaves them: failing closed, a cloud draft
    // may stay unused in the cloud.
    OrderSendStates& record = OrderSendStates::shared();
    const auto usedUp = [&](const CloudDraft& cloudDraft, const OrderKey& key) {
        Spent& entry = spent[cloudDraft];
        entry.usedUp = true;
        entry.inDrafts = true;
        entry.since = ++spentCount;
        entry.orders.insert(key);
        stopped.insert(cloudDraft);
    };
    // The cloud drafts the sends carried, whichever copy of whichever order, for whichever bar.
    for (const OrderSendStates::CarriedCloudDraft& carried : record.cloudDraftsSendsMayHavePlaced()) {
        for (const DraftKind kind : draftKinds) {
            const std::string prefix = std::string(serverKindOf(kind)) + ":";
            if (!carried.serverOrder.starts_with(prefix))
                continue;
            std::int64_t number = 0;
            const char* first = carried.serverOrder.data() + prefix.size();
            const char* last = carried.serverOrder.data() + carried.serverOrder.size();
            if (const auto [end, error] = std::from_chars(first, last, number); error == std::errc() && end == last)
                usedUp({ kind, number }, carried.key);
        }
    }
    // A record of an earlier version did not note them: the stored orders whose own sends may have
    // placed them say so, a draft by the order its number is linked to, an outbox order by its own.
    for (const DraftKind kind : draftKinds) {
        withDraftDocument(kind, [&]<class Document>(std::type_identity<Document>) {
            const std::string_view serverKind = serverKindOf(kind);
            for (const Folder folder : { Folder::draft, Folder::outbox }) {
                for (const StoredOrderFileInfo& file : store.listFiles<Document>(folder).value_or(std::vector<StoredOrderFileInfo> {})) {
                    const std::optional<Document> document = store.load<Document>(file.fileName, folder);
                    if (!document || !document->orderIdentifier)
                        continue;
                    const std::int64_t number = *document->orderIdentifier;
                    const std::optional<OrderKey> key
                        = folder == Folder::draft ? std::optional(record.orderKeyOfServerOrder(serverKind, number)) : orderKeyOf(*document);
                    if (!key || *key == serverOrderKey(serverKind, number))
                        continue;
                    const OrderSendStates::Reading reading = record.stateOf(*key);
                    // A send of this run on its way is told beside the state, which may say nothing yet.
                    if (!reading.problem && (!reading.state || (reading.state->question == SendQuestion::none && !reading.state->inFlight)))
                        continue;
                    usedUp({ kind, number }, *key);
                }
            }
        });
    }
}

// ---- DraftCloudLinks ----

DraftCloudLinks::PrintSendNoted DraftCloudLinks::printSendLeaves(DraftKind kind, std::optional<std::int64_t>& number,
    const std::optional<OrderKey>& order)
{
    if (!number)
        return {};
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        // Another order's send may have made it the order it placed, or the server deleted it (or
        // is deleting it), or it is another user's, or one whose owner the device does not know:
        // this one is a new order. Only the order whose own send carried it already carries it
        // again, whoever's it is not known: that is the same request again.
        const CloudDraft cloudDraft { kind, *number };
        const auto carried = core_->spent.find(cloudDraft);
        const bool sentAgain = order && carried != core_->spent.end() && carried->second.orders.contains(*order);
        if (core_->noMoreLocked(cloudDraft, order)
            || !(core_->ownersSessionLocked(cloudDraft) || (sentAgain && !core_->ownerLocked(cloudDraft))))
            number.reset();
    }
    if (!number)
        return {};
    if (std::optional<NoteFailure> failure = core_->printSendLeaves({ kind, *number }, order))
        return { PrintSend(), *failure };
    auto send = std::make_shared<PrintSend::Send>();
    send->core = core_;
    send->cloudDraft = { kind, *number };
    return { PrintSend(std::move(send)), std::nullopt };
}

bool DraftCloudLinks::mayBeUsedUp(std::int64_t number, const SectionIdentifier& section) const
{
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return false;
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    return core_->mayBeUsedUpLocked({ *kind, number });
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
