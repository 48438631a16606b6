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

bool DraftCloudLinks::Core::oweDeletionLocked(std::int64_t number, const SectionIdentifier& section, const std::optional<std::string>& account,
    const std::string& fileName, bool sendNow, After& after)
{
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return true;
    const CloudDraft cloudDraft { *kind, number };
    if (mayBeUsedUpLocked(cloudDraft))
        return true;
    // Owed already (the user's delete that got no answer): it stays as it is.
    if (const auto owed = std::ranges::find(deletions, cloudDraft, &OwedDeletion::cloudDraft); owed != deletions.end()) {
        owed->userRequest = false;
        if (!sendNow)
            tellOwedLocked(after);
        return owed->kept;
    }
    made.insert(cloudDraft);
    deletions.push_back({ cloudDraft, section, sendNow, std::nullopt, account, false, fileName, false, false });
    const bool kept = writeNoteLocked();
    if (sendNow)
        after.push_back([self = shared_from_this(), cloudDraft, section] { self->sendDeletion(cloudDraft, section, [](bool) {}); });
    else
        tellOwedLocked(after);
    return kept;
}

bool DraftCloudLinks::Core::deletionOwedLocked(const CloudDraft& cloudDraft) const
{
    return std::ranges::find(deletions, cloudDraft, &OwedDeletion::cloudDraft) != deletions.end();
}

std::optional<std::string> DraftCloudLinks::Core::accountOfLocked(const CloudDraft& cloudDraft) const
{
    if (const auto found = cloudAccounts.find(cloudDraft); found != cloudAccounts.end())
        return found->second;
    return network.accessTokenAccount();
}

bool DraftCloudLinks::Core::maySendLocked(const OwedDeletion& deletion) const
{
    // Only with the session of the user whose draft it was; never while a send to print may be
    // making it the order it places.
    if (deletion.sending || mayBeUsedUpLocked(deletion.cloudDraft))
        return false;
    if (deletion.account && network.accessTokenAccount() != deletion.account)
        return false;
    return !deletion.refusedWithToken || network.accessTokenGeneration() > *deletion.refusedWithToken;
}

bool DraftCloudLinks::Core::dropDeletionsLocked(const CloudDraft& cloudDraft)
{
    const bool dropped
        = std::erase_if(deletions, [&](const OwedDeletion& deletion) { return deletion.cloudDraft == cloudDraft && !deletion.sending; }) > 0;
    if (std::ranges::none_of(deletions, [&](const OwedDeletion& deletion) { return deletion.cloudDraft == cloudDraft; }))
        made.erase(cloudDraft);
    return dropped;
}

void DraftCloudLinks::Core::sendDeletion(const CloudDraft& cloudDraft, const SectionIdentifier& section, std::function<void(bool settled)> done)
{
    std::weak_ptr<Core> weak = shared_from_this();
    network.deleteOrder(cloudDraft.second, section,
        [weak, cloudDraft, done] {
            if (auto self = weak.lock())
                self->deletionAnswered(cloudDraft, DeletionOutcome::settled);
            done(true);
        },
        [weak, cloudDraft, done](const NetworkError& error, const ServerMessages&) {
            const DeletionOutcome outcome = deletionOutcome(&error);
            if (auto self = weak.lock())
                self->deletionAnswered(cloudDraft, outcome);
            done(outcome == DeletionOutcome::settled);
        });
}

void DraftCloudLinks::Core::deletionAnswered(const CloudDraft& cloudDraft, DeletionOutcome outcome)
{
    After after;
    {
        std::lock_guard lock(mutex);
        const auto found = std::ranges::find(deletions, cloudDraft, &OwedDeletion::cloudDraft);
        if (found == deletions.end())
            return;
        switch (outcome) {
        case DeletionOutcome::settled: {
            OrderSendStates::shared().forgetServerOrder(serverKindOf(cloudDraft.first), cloudDraft.second);
            deletions.erase(found);
            // Its number leaves every copy that may still name it.
            usedUpLocked(cloudDraft, Event::cloudDraftDeleted, after, true);
            break;
        }
        case DeletionOutcome::waitsForLogin:
            found->refusedWithToken = network.accessTokenGeneration();
            [[fallthrough]];
        case DeletionOutcome::stillOwed:
            found->sending = false;
            tellOwedLocked(after);
            // The delete stays owed where a stop would forget it: the user is told, once.
            if (!found->kept && !found->told) {
                found->told = true;
                after.push_back([notice = makeCloudDeleteNotKeptNotification(found->fileName, noteFailure)]() mutable {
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
    Core::After after;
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
            const OrderDiskManager::Update update = withDraftDocument(link.kind, [&]<class Document>(std::type_identity<Document>) {
                return core_->store.updateKeepingVersion<Document>(link.fileName, Folder::draft,
                    [&](OrderDiskManager::StoredDocument<Document>& current) {
                        // A file that took a number of its own owes nothing.
                        if (current.fileIdentity != link.identity
                            || (current.document.orderIdentifier && *current.document.orderIdentifier != owed.number))
                            return false;
                        current.document.orderIdentifier = owed.number;
                        return true;
                    },
                    owed.serverRevision, owed.account);
            });
            if (!update.changed || update.written) {
                core_->dropOwedNumber(link, noteChanged);
                if (update.written) {
                    EventContext context;
                    core_->apply(link, Event::numberWritten, context, after, noteChanged);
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
        for (Link* link : refused) {
            EventContext context;
            core_->apply(*link, link->owed->keptAside ? Event::numberNotWritten : Event::numberNotKept, context, after, noteChanged);
        }
    }
    core_->finish(after);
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
    std::vector<std::pair<CloudDraft, SectionIdentifier>> sending;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        for (OwedDeletion& deletion : core_->deletions) {
            if (!core_->maySendLocked(deletion))
                continue;
            deletion.sending = true;
            sending.emplace_back(deletion.cloudDraft, deletion.section);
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
    for (const auto& [cloudDraft, section] : sending) {
        core_->sendDeletion(cloudDraft, section, [answers](bool settled) {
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
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return;
    // A deleted cloud draft is no order of the device's any more.
    OrderSendStates::shared().forgetServerOrder(serverKindOf(*kind), number);
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        const CloudDraft cloudDraft { *kind, number };
        // Nothing is left to delete; a delete of it on its way finds nothing when it comes.
        std::erase_if(core_->deletions, [&](const OwedDeletion& deletion) { return deletion.cloudDraft == cloudDraft; });
        core_->made.erase(cloudDraft);
        // Its number leaves every stored draft and outbox order that names it, and the editors.
        core_->usedUpLocked(cloudDraft, Event::cloudDraftDeleted, after, true);
    }
    core_->finish(after);
}

std::optional<NoteFailure> DraftCloudLinks::cloudDeleteLeaves(std::int64_t number, const SectionIdentifier& section,
    const std::optional<DraftFile>& draft)
{
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return std::nullopt;
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    const CloudDraft cloudDraft { *kind, number };
    // One a send to print may have used up is never deleted, and one deleted already owes nothing.
    if (core_->mayBeUsedUpLocked(cloudDraft))
        return std::nullopt;
    const auto found = std::ranges::find(core_->deletions, cloudDraft, &OwedDeletion::cloudDraft);
    const bool added = found == core_->deletions.end();
    if (added) {
        // It goes with the session there is now.
        core_->deletions.push_back({ cloudDraft, section, true, std::nullopt, core_->network.accessTokenAccount(), false,
            draft ? draft->fileName : std::string(), false, true });
    } else {
        found->sending = true;
    }
    const bool madeBefore = !core_->made.insert(cloudDraft).second;
    Link* link = nullptr;
    std::optional<std::int64_t> removalBefore;
    if (draft) {
        if (const std::optional<DraftHeader> header = readHeader(core_->store, draft->kind, draft->fileName)) {
            link = core_->adoptLocked(draft->kind, draft->fileName, header);
            removalBefore = link->removal;
            link->removal = header->revision;
        }
    }
    if (core_->writeNoteLocked())
        return std::nullopt;
    // Nothing of it could be noted: it does not leave, and all stays as it was.
    if (added)
        core_->deletions.pop_back();
    else
        found->sending = false;
    if (!madeBefore)
        core_->made.erase(cloudDraft);
    if (link)
        link->removal = removalBefore;
    return core_->noteFailure;
}

void DraftCloudLinks::cloudDeleteRefused(std::int64_t number, const SectionIdentifier& section, const std::optional<DraftFile>& draft)
{
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return;
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        const CloudDraft cloudDraft { *kind, number };
        const auto found = std::ranges::find(core_->deletions, cloudDraft, &OwedDeletion::cloudDraft);
        if (found != core_->deletions.end()) {
            if (found->userRequest) {
                core_->deletions.erase(found);
                core_->dropDeletionsLocked(cloudDraft);
            } else {
                // Owed from before (a delete that got no answer): the server may have deleted it.
                found->sending = false;
                core_->tellOwedLocked(after);
            }
        }
        // The user's draft is as it was.
        if (draft) {
            if (const std::optional<DraftHeader> header = readHeader(core_->store, draft->kind, draft->fileName))
                core_->adoptLocked(draft->kind, draft->fileName, header)->removal.reset();
        }
        core_->writeNoteLocked();
    }
    core_->finish(after);
}

void DraftCloudLinks::cloudDeleteUnanswered(std::int64_t number, const SectionIdentifier& section)
{
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return;
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        const auto found = std::ranges::find(core_->deletions, CloudDraft { *kind, number }, &OwedDeletion::cloudDraft);
        if (found == core_->deletions.end())
            return;
        // Owed from now on; the runs send it once the user has chosen how to go on.
        found->sending = false;
        found->userRequest = false;
    }
    core_->finish(after);
}

void DraftCloudLinks::draftNotRemoved(const DraftFile& draft)
{
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        const std::optional<DraftHeader> header = readHeader(core_->store, draft.kind, draft.fileName);
        if (!header)
            return;
        Link* link = core_->adoptLocked(draft.kind, draft.fileName, header);
        if (!link->removal)
            link->removal = header->revision;
        EventContext context;
        bool noteChanged = false;
        core_->apply(*link, Event::userDeleted, context, after, noteChanged);
        core_->writeNoteLocked();
    }
    core_->finish(after);
}

DraftCloudLinks::OwedDelete DraftCloudLinks::oweCloudDelete(std::int64_t number, const SectionIdentifier& section,
    const std::string& fileName)
{
    Core::After after;
    OwedDelete owed;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        const std::optional<DraftKind> kind = draftKindOf(section);
        const std::optional<std::string> account = kind ? core_->accountOfLocked({ *kind, number }) : std::nullopt;
        owed.kept = core_->oweDeletionLocked(number, section, account, fileName, false, after);
        if (!owed.kept) {
            owed.cause = core_->noteFailure;
            // The caller tells the user.
            core_->deletions.back().told = true;
        }
    }
    core_->finish(after);
    return owed;
}

