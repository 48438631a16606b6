// What the stored drafts owe the cloud: numbers the disk refused, written once it takes them, and
// cloud drafts to delete, sent until the server answers.
#include <algorithm>
#include <iostream>

#include "network/NetworkManager.h"
#include "orders/store/DraftCloudLinksCore.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/LocalOrderNotifications.h"
#include "platform/dispatch/Dispatch.h"

using namespace draftcloud;

void DraftCloudLinks::Core::tellOwedLocked(After& after)
{
    if (owedListener)
        after.push_back([listener = owedListener] { dispatch::main().async(listener); });
}

bool DraftCloudLinks::Core::oweDeletionLocked(std::int64_t number, const SectionIdentifier& section, const std::string& fileName,
    bool sendNow, After& after)
{
    if (placed.contains({ kindOf(section), number }))
        return true;
    deletions.push_back({ number, section, sendNow, std::nullopt, false, fileName, false });
    const bool kept = writeNoteLocked();
    if (sendNow)
        after.push_back([self = shared_from_this(), number, section] { self->sendDeletion(number, section, [](bool) {}); });
    else
        tellOwedLocked(after);
    return kept;
}

bool DraftCloudLinks::Core::maySendLocked(const OwedDeletion& deletion) const
{
    return !deletion.sending && (!deletion.refusedWithToken || network.accessTokenGeneration() > *deletion.refusedWithToken);
}

void DraftCloudLinks::Core::sendDeletion(std::int64_t number, const SectionIdentifier& section, std::function<void(bool settled)> done)
{
    std::weak_ptr<Core> weak = shared_from_this();
    network.deleteOrder(number, section,
        [weak, number, done] {
            if (auto self = weak.lock())
                self->deletionAnswered(number, DeletionOutcome::settled);
            done(true);
        },
        [weak, number, done](const NetworkError& error, const ServerMessages&) {
            const DeletionOutcome outcome = deletionOutcome(&error);
            if (auto self = weak.lock())
                self->deletionAnswered(number, outcome);
            done(outcome == DeletionOutcome::settled);
        });
}

void DraftCloudLinks::Core::deletionAnswered(std::int64_t number, DeletionOutcome outcome)
{
    After after;
    {
        std::lock_guard lock(mutex);
        const auto found = std::ranges::find(deletions, number, &OwedDeletion::number);
        if (found == deletions.end())
            return;
        switch (outcome) {
        case DeletionOutcome::settled:
            OrderSendStates::shared().forgetServerOrder(serverKindOf(found->section), number);
            deletions.erase(found);
            writeNoteLocked();
            break;
        case DeletionOutcome::waitsForLogin:
            found->refusedWithToken = network.accessTokenGeneration();
            [[fallthrough]];
        case DeletionOutcome::stillOwed:
            found->sending = false;
            tellOwedLocked(after);
            // The delete stays owed where a stop would forget it: the user is told, once.
            if (!found->kept && !found->told) {
                found->told = true;
                after.push_back([notice = makeCloudDeleteNotKeptNotification(found->fileName, noteNotWrittenCause)]() mutable {
                    postLocalNotificationIfAuthorized(services::UserNotificationCenter::current(), std::move(notice));
                });
            }
            break;
        }
    }
    finish(after);
}

// ---- DraftCloudLinks ----

void DraftCloudLinks::writeOwedNumbers()
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    bool noteChanged = false;
    std::vector<Link*> refused;
    for (auto& entry : core_->links) {
        // Named, not a structured binding: the lambda below captures it.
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
    // One on its way counts: it may fail.
    if (std::ranges::any_of(core_->deletions, [&](const OwedDeletion& deletion) { return deletion.sending || core_->maySendLocked(deletion); }))
        return true;
    return std::ranges::any_of(core_->links, [](const auto& entry) { return entry.second.owed.has_value(); });
}

bool DraftCloudLinks::deletionsWaitForLogin() const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    return std::ranges::any_of(core_->deletions, [&](const OwedDeletion& deletion) { return !deletion.sending && !core_->maySendLocked(deletion); });
}

void DraftCloudLinks::retryOwedDeletions(std::function<void(bool anyDeleted, bool anySent)> done)
{
    std::vector<std::pair<std::int64_t, SectionIdentifier>> sending;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        for (OwedDeletion& deletion : core_->deletions) {
            if (!core_->maySendLocked(deletion))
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
        core_->sendDeletion(number, section, [answers](bool settled) {
            answers->anyDeleted = answers->anyDeleted || settled;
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
    cloudDraftGone(number, section, false);
}

DraftCloudLinks::OwedDelete DraftCloudLinks::oweCloudDelete(std::int64_t number, const SectionIdentifier& section,
    const std::string& fileName)
{
    Core::After after;
    OwedDelete owed;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        owed.kept = core_->oweDeletionLocked(number, section, fileName, false, after);
        if (!owed.kept) {
            owed.cause = core_->noteNotWrittenCause;
            // The caller tells the user.
            core_->deletions.back().told = true;
        }
    }
    core_->finish(after);
    return owed;
}

bool DraftCloudLinks::wasPlaced(std::int64_t number, const SectionIdentifier& section) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    return core_->placed.contains({ kindOf(section), number });
}

void DraftCloudLinks::cloudDraftGone(std::int64_t number, const SectionIdentifier& section, bool placed)
{
    // A deleted cloud draft is no order of the device's any more; a placed one stays the order of
    // the draft it was, which a stale list may still offer to edit.
    if (!placed)
        OrderSendStates::shared().forgetServerOrder(serverKindOf(section), number);
    const DraftKind kind = kindOf(section);
    const OrderDiskManager& store = core_->store;
    std::vector<std::string> fileNames;
    withDocumentType(kind, [&]<class Document>(std::type_identity<Document>) {
        for (const StoredOrderFileInfo& file : store.listFiles<Document>(Folder::draft).value_or(std::vector<StoredOrderFileInfo> {}))
            fileNames.push_back(file.fileName);
        return 0;
    });
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        core_->gone.insert({ kind, number });
        if (placed)
            core_->placed.insert({ kind, number });
        ++core_->changes;
        bool noteChanged = false;
        if (std::erase_if(core_->deletions, [&](const OwedDeletion& deletion) {
                return deletion.number == number && kindOf(deletion.section) == kind && !deletion.sending;
            }))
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
                    std::clog << "The number of a cloud draft that is no more stays in " << fileName << ": "
                              << update.written.error.message() << std::endl;
            }
            core_->move(*link, Event::cloudDraftDeleted);
        }
        if (noteChanged)
            core_->writeNoteLocked();
        core_->tellNumberLocked({ kind, {}, number, std::nullopt }, after);
    }
    core_->finish(after);
}
