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

namespace {

// Makes an outcome that carries only how the delete ended, for the ends decided without an answer
// of the server.
DraftCloudLinks::UserDeleteOutcome endedAs(DraftCloudLinks::UserDeleteEnd end)
{
    DraftCloudLinks::UserDeleteOutcome outcome;
    outcome.end = end;
    return outcome;
}

}

// Copies the listener while the mutex is held, so replacing it later does not touch a call already
// queued. The call itself goes to the main queue once the caller hands after to finish, outside
// the lock.
void DraftCloudLinks::Core::tellOwedLocked(After& after)
{
    if (owedListener)
        after.push_back([listener = owedListener] { dispatch::main().async(listener); });
}

// The one place where an owed deletion changes state. The table cell for the present state and the
// event gives the next state and the consequences; a cloud draft without an entry counts as state
// none, and moving to none erases the entry. Returns false when the event cannot happen in that
// state or when a note that had to come first was not written; the entries are then as they were
// before the call.
bool DraftCloudLinks::Core::moveDeletionLocked(const CloudDraft& cloudDraft, CloudDeleteEvent event, After& after, const OwedDeletion& fresh)
{
    auto found = std::ranges::find(deletions, cloudDraft, &OwedDeletion::cloudDraft);
    const CloudDeleteState from = found == deletions.end() ? CloudDeleteState::none : found->state;
    const CloudDeleteCell& cell = cloudDeleteCell(from, event);
    if (cell.has(clouddelete::cannotHappen)) {
        std::clog << "The delete of the cloud draft " << cloudDraft.second << " met " << describe(event) << " while " << describe(from)
                  << ", which no road leads to: it stays as it is" << std::endl;
        return false;
    }
    // What it was, should the note not take it.
    const std::optional<OwedDeletion> before = found == deletions.end() ? std::nullopt : std::optional(*found);
    // The new entry is taken from fresh, with its state set further down from the cell. The
    // iterator is fetched again because push_back may invalidate the old one, and the key is set
    // here so that callers without a fresh entry need not fill it.
    if (found == deletions.end() && cell.next != CloudDeleteState::none) {
        deletions.push_back(fresh);
        found = std::prev(deletions.end());
        found->cloudDraft = cloudDraft;
    } else if (found != deletions.end() && event == CloudDeleteEvent::userDeleteLeft) {
        // The user's delete takes its own stored draft with it.
        found->draft = fresh.draft;
        // A name already known survives a delete that brings none; the notice to the user needs
        // it.
        if (!fresh.fileName.empty())
            found->fileName = fresh.fileName;
    }
    // What the consequences read once it is forgotten.
    std::optional<DraftFile> draft;
    // With no entry before and none after, this block is skipped, but the consequences below still
    // run: a cloud draft can be gone without its delete ever having been owed.
    if (found != deletions.end()) {
        found->state = cell.next;
        // Remembers which token was refused, so that maySendLocked holds the delete back until a
        // newer one is there.
        if (event == CloudDeleteEvent::sessionRefused)
            found->refusedWithToken = network.accessTokenGeneration();
        // The note is written with the new state already in place, because that is the state it
        // has to hold. If the write fails, the entry returns to its earlier copy, or goes if it
        // was new, and none of the consequences below happen.
        if (cell.has(clouddelete::noteFirst) && !writeNoteLocked()) {
            if (before)
                *found = *before;
            else
                deletions.erase(found);
            return false;
        }
        // At most one notice per entry: told is set at once, and callers that report the failure
        // themselves set it too. The name and the failure are copied into the notice now, as the
        // entry may be gone when it is posted.
        if (cell.has(clouddelete::tellNotKept) && !found->kept && !found->told) {
            found->told = true;
            after.push_back([notice = makeCloudDeleteNotKeptNotification(found->fileName, noteFailure)]() mutable {
                postLocalNotificationIfAuthorized(services::UserNotificationCenter::current(), std::move(notice));
            });
        }
        // Copied before the erase, which leaves found unusable.
        draft = found->draft;
        if (cell.next == CloudDeleteState::none)
            deletions.erase(found);
    }
    if (cell.has(clouddelete::draftKept))
        keepDraftLocked(draft);
    if (cell.has(clouddelete::callRun))
        tellOwedLocked(after);
    if (cell.has(clouddelete::cloudDraftGone))
        cloudDraftGoneLocked(cloudDraft, CloudDraftGone::deleted, after);
    if (cell.has(clouddelete::cloudDraftGoneElsewhere))
        cloudDraftGoneLocked(cloudDraft, CloudDraftGone::elsewhere, after);
    return true;
}

// Clears what the device knows of a cloud draft that no longer exists: its server order, its owner
// and the places that name its number. Needs the mutex held; what must happen outside it is
// collected in after.
void DraftCloudLinks::Core::cloudDraftGoneLocked(const CloudDraft& cloudDraft, CloudDraftGone how, After& after)
{
    // A deleted cloud draft is no order of the device's any more, nor anybody's to ask about.
    OrderSendStates::shared().forgetServerOrder(serverKindOf(cloudDraft.first), cloudDraft.second);
    // Goes before the call below, so nothing run from there finds an owner for a cloud draft that
    // is gone.
    owners.erase(cloudDraft);
    // Its number leaves every stored draft and outbox order that names it, and the editors.
    usedUpLocked(cloudDraft, how == CloudDraftGone::elsewhere ? Event::cloudDraftGoneElsewhere : Event::cloudDraftDeleted, after, true);
}

// Enters a cloud draft among those to delete and returns whether the note holds that. It also
// returns true when there is nothing to owe: a section without a draft kind, a number a send to
// print may have used up, or a cloud draft already deleted. So false means just one thing to the
// callers, a debt that would not survive a restart.
bool DraftCloudLinks::Core::oweDeletionLocked(std::int64_t number, const SectionIdentifier& section, const std::optional<ServerAccount>& account,
    const std::string& fileName, bool sendNow, After& after)
{
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return true;
    const CloudDraft cloudDraft { *kind, number };
    if (mayBeUsedUpLocked(cloudDraft) || deletedLocked(cloudDraft))
        return true;
    // A given account replaces the known owner; without one, the line below falls back to the
    // session's account only if no owner is known.
    if (account)
        ownLocked(cloudDraft, *account, OwnerToldBy::itsDraft);
    ownIfUnknownLocked(cloudDraft);
    // Owed already (the user's delete that got no answer): it stays as it is, noted or not.
    if (deletionOwedLocked(cloudDraft)) {
        // Read before the move, which may change or erase the entry.
        const bool kept = std::ranges::find(deletions, cloudDraft, &OwedDeletion::cloudDraft)->kept;
        moveDeletionLocked(cloudDraft, CloudDeleteEvent::owed, after);
        return kept;
    }
    // The state none here is a placeholder that the move replaces with the one from its cell.
    moveDeletionLocked(cloudDraft, CloudDeleteEvent::owed, after,
        OwedDeletion { .cloudDraft = cloudDraft,
            .section = section,
            .state = CloudDeleteState::none,
            .refusedWithToken = 0,
            .kept = false,
            .fileName = fileName,
            .told = false,
            .draft = std::nullopt });
    // Written after the move, so that the note includes the new entry and its owner.
    const bool kept = writeNoteLocked();
    // Only with the session of the user whose cloud draft it is: under another it waits for theirs.
    const auto owed = std::ranges::find(deletions, cloudDraft, &OwedDeletion::cloudDraft);
    // Marked as sent while the mutex is still held, so that a run starting meanwhile does not send
    // it a second time. The request itself waits in after, and holding self keeps the Core alive
    // until it has been made. It goes even if the note could not be written.
    if (sendNow && owed != deletions.end() && maySendLocked(*owed)) {
        moveDeletionLocked(cloudDraft, CloudDeleteEvent::sent, after);
        after.push_back([self = shared_from_this(), cloudDraft, section] { self->sendDeletion(cloudDraft, section, [](bool) {}); });
    }
    return kept;
}

// An entry in any state counts, also one whose request is on its way.
bool DraftCloudLinks::Core::deletionOwedLocked(const CloudDraft& cloudDraft) const
{
    return std::ranges::find(deletions, cloudDraft, &OwedDeletion::cloudDraft) != deletions.end();
}

// Returns a copy, so the result stays valid when owners changes afterwards.
std::optional<ServerAccount> DraftCloudLinks::Core::ownerLocked(const CloudDraft& cloudDraft) const
{
    if (const auto found = owners.find(cloudDraft); found != owners.end())
        return found->second.account;
    return std::nullopt;
}

// The account is replaced on every call, but listed is only ever switched on here: a later call
// for the draft itself does not undo what a list told.
void DraftCloudLinks::Core::ownLocked(const CloudDraft& cloudDraft, const ServerAccount& account, OwnerToldBy toldBy)
{
    Owner& owner = owners[cloudDraft];
    owner.account = account;
    // Once a list told it, the note keeps it until the cloud draft is no more.
    if (toldBy == OwnerToldBy::aList) {
        owner.listed = true;
        // A running count rather than a time: with ownersListed at 7 this owner gets 8, and one
        // listed again moves ahead of those listed before it.
        owner.since = ++ownersListed;
    }
}

// Records the owner in memory first and then tries to put it into the stored draft as well. A null
// link means that there is no draft file to update.
void DraftCloudLinks::Core::learnOwnerLocked(const CloudDraft& cloudDraft, const ServerAccount& account, Link* link)
{
    // The note keeps it whatever the file takes.
    ownLocked(cloudDraft, account, OwnerToldBy::aList);
    if (!link)
        return;
    const OrderDiskManager::Update update = withDraftDocument(link->kind, [&]<class Document>(std::type_identity<Document>) {
        return store.updateKeepingVersion<Document>(link->fileName, Folder::draft, [&](OrderDiskManager::StoredDocument<Document>& current) {
            // Declines a file that was replaced since the link was made, that names another cloud
            // draft, or that already has an owner, so a recorded owner is never overwritten from
            // here.
            if (current.fileIdentity != link->identity || current.document.orderIdentifier != cloudDraft.second || current.cloud.owner)
                return false;
            current.cloud.owner = account;
            return true;
        });
    });
    if (update.changed && update.written)
        ownedInFileLocked(*link, cloudDraft.second);
    // A failed write is only logged, because the owner recorded in memory above is still there for
    // the note.
    if (update.changed && !update.written)
        std::clog << "Whose the cloud draft of " << link->fileName << " is stays in the note only: " << update.written.error.message()
                  << std::endl;
}

// Takes the logged-in account as the owner when none is known. Without a session nothing is
// recorded, and ownersSessionLocked then answers false until an owner is learnt.
void DraftCloudLinks::Core::ownIfUnknownLocked(const CloudDraft& cloudDraft)
{
    if (owners.contains(cloudDraft))
        return;
    if (std::optional<ServerAccount> session = network.accessTokenAccount())
        ownLocked(cloudDraft, *session, OwnerToldBy::itsDraft);
}

// An unknown owner counts as no: a delete goes out only when it is known whose it is.
bool DraftCloudLinks::Core::ownersSessionLocked(const CloudDraft& cloudDraft)
{
    const std::optional<ServerAccount> owner = ownerLocked(cloudDraft);
    return owner && network.sessionMayGoFor(owner);
}

// Decides whether a delete may leave now: it is owed or waits for a login, no send may have used
// the cloud draft up, and the session fits its owner. One already on its way fails the first test,
// which prevents a double request.
bool DraftCloudLinks::Core::maySendLocked(const OwedDeletion& deletion)
{
    if ((deletion.state != CloudDeleteState::owed && deletion.state != CloudDeleteState::waitsForLogin)
        || mayBeUsedUpLocked(deletion.cloudDraft) || !ownersSessionLocked(deletion.cloudDraft))
        return false;
    // After a refusal the token must be newer than the refused one: refused with generation 4, the
    // delete stays while 4 is current and may go from 5 on.
    return deletion.state == CloudDeleteState::owed || network.accessTokenGeneration() > deletion.refusedWithToken;
}

// Sends the request for an entry the caller has already moved with the sent event. Call it without
// the mutex, which deletionAnswered takes. done gets true when the cloud draft is gone, and runs
// even if the Core no longer exists.
void DraftCloudLinks::Core::sendDeletion(const CloudDraft& cloudDraft, const SectionIdentifier& section, std::function<void(bool settled)> done)
{
    // Held weakly, so that a request still waiting for its answer does not keep the Core alive.
    std::weak_ptr<Core> weak = shared_from_this();
    network.deleteOrder(cloudDraft.second, section,
        [weak, cloudDraft, done] {
            if (auto self = weak.lock())
                self->deletionAnswered(cloudDraft, CloudDeleteEvent::deleted);
            done(true);
        },
        [weak, cloudDraft, done](const NetworkError& error, const ServerMessages&) {
            // An error can still mean that the cloud draft is gone, so the mapped answer decides
            // what done gets, not the mere fact of an error.
            const CloudDeleteEvent answer = cloudDeleteAnswer(&error);
            if (auto self = weak.lock())
                self->deletionAnswered(cloudDraft, answer);
            done(answer == CloudDeleteEvent::deleted);
        });
}

// Applies the answer and writes the note in one locked step, then runs the consequences with the
// mutex released.
void DraftCloudLinks::Core::deletionAnswered(const CloudDraft& cloudDraft, CloudDeleteEvent answer)
{
    After after;
    {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        moveDeletionLocked(cloudDraft, answer, after);
        writeNoteLocked();
    }
    finish(after);
}

// Marks the stored draft's file for removal at its present revision and returns the mark it had
// before, for undoing. An empty result does not tell whether anything was marked; link does, as it
// stays null when there is no draft or its file cannot be read. With no earlier mark and a file at
// revision 3, the mark becomes 3 and the result is empty.
std::optional<std::int64_t> DraftCloudLinks::Core::removeWithDeleteLocked(const std::optional<DraftFile>& draft, Link*& link)
{
    link = nullptr;
    if (!draft)
        return std::nullopt;
    const std::optional<DraftHeader> header = readHeader(store, draft->kind, draft->fileName);
    if (!header)
        return std::nullopt;
    link = adoptLocked(draft->kind, draft->fileName, header);
    return std::exchange(link->removal, header->revision);
}

// Takes back the removal mark, so the file is not removed for a delete that did not go through. A
// file that cannot be read is left alone.
void DraftCloudLinks::Core::keepDraftLocked(const std::optional<DraftFile>& draft)
{
    if (!draft)
        return;
    if (const std::optional<DraftHeader> header = readHeader(store, draft->kind, draft->fileName))
        adoptLocked(draft->kind, draft->fileName, header)->removal.reset();
}

// Owes the deletes for a stored draft the user is deleting. Returns nothing when the file cannot
// be read or no number is left to delete; otherwise kept tells whether the note holds all of them.
// The file must still be there, since numbers, section and revision come from it.
std::optional<DraftCloudLinks::OwedDelete> DraftCloudLinks::Core::userDeletesDraftLocked(const DraftFile& draft, After& after)
{
    // The file as it is now, and the section a delete of its cloud draft names.
    struct Read {
        DraftHeader header;
        SectionIdentifier section;
    };
    const std::optional<Read> read = withDraftDocument(draft.kind, [&]<class Document>(std::type_identity<Document>) -> std::optional<Read> {
        const auto stored = store.loadWithIdentity<Document>(draft.fileName, Folder::draft);
        if (!stored)
            return std::nullopt;
        return Read { headerOf(*stored), cloudSectionOf(stored->document) };
    });
    if (!read)
        return std::nullopt;
    Link* link = adoptLocked(draft.kind, draft.fileName, read->header);
    // The numbers the draft has: its file's, and one the disk refused to write over it (an update's
    // reply). Only those still the draft's: not one a send to print may have used up, one deleted,
    // or one whose delete is owed already.
    std::vector<std::int64_t> numbers;
    // A number found in both places is taken once: a file naming 41 with 57 owed gives two
    // deletes, and 41 in both gives one.
    for (const std::optional<std::int64_t>& each : { read->header.number, link->owed ? std::optional(link->owed->number) : std::nullopt }) {
        if (each && !noMoreLocked({ draft.kind, *each }) && std::ranges::find(numbers, *each) == numbers.end())
            numbers.push_back(*each);
    }
    if (numbers.empty())
        return std::nullopt;
    // Its file is to go: a start after a stop removes it, rather than upload it as a new draft.
    link->removal = read->header.revision;
    OwedDelete owed { .kept = true, .cause = {} };
    // One number that could not be noted does not stop the others; kept turns false and stays so.
    for (const std::int64_t number : numbers) {
        // Noted with the file's removal; a run sends it, once the server can be asked with its
        // owner's session.
        if (oweDeletionLocked(number, read->section, std::nullopt, draft.fileName, false, after))
            continue;
        owed.kept = false;
        owed.cause = noteFailure;
        // The caller tells the user.
        if (const auto found = std::ranges::find(deletions, CloudDraft { draft.kind, number }, &OwedDeletion::cloudDraft);
            found != deletions.end())
            found->told = true;
    }
    return owed;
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
                        current.cloud = OrderDiskManager::CloudRecord { .serverRevision = owed.serverRevision, .owner = owed.account };
                        return true;
                    });
            });
            // The owner counts as being in the file only if the owed number came with an account;
            // otherwise no number is passed.
            if (update.changed && update.written && core_->ownedInFileLocked(link, owed.account ? std::optional(owed.number) : std::nullopt))
                noteChanged = true;
            // A declined update ends the debt just as a written one does, since the file was
            // replaced or has another number. Only an update that was wanted but not written goes
            // on to refused.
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
        // keptAside is read here, after the note's write, and not while the links are walked, so
        // the event follows from the state at the end.
        for (Link* link : refused) {
            EventContext context;
            core_->apply(*link, link->owed->keptAside ? Event::numberNotWritten : Event::numberNotKept, context, after, noteChanged);
        }
    }
    core_->finish(after);
}

// Tells whether a run has something to do: a delete on its way or free to go, or a number still to
// be written into its file.
bool DraftCloudLinks::owesWork() const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    // One on its way counts: it may fail.
    if (std::ranges::any_of(core_->deletions, [&](const OwedDeletion& deletion) { return deletion.onItsWay() || core_->maySendLocked(deletion); }))
        return true;
    return std::ranges::any_of(core_->links, [](const auto& entry) { return entry.second.owed.has_value(); });
}

// True when a delete is neither on its way nor let go by maySendLocked, be it for the owner's
// session, a refused token or a send that may have used the cloud draft up.
bool DraftCloudLinks::deletionsWaitForLogin() const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    return std::ranges::any_of(core_->deletions, [&](const OwedDeletion& deletion) { return !deletion.onItsWay() && !core_->maySendLocked(deletion); });
}

// Sends the deletes that may go now and calls done once, after the last answer; with none to send,
// done runs before this returns. They are chosen and marked under one lock, but sent after it is
// released.
void DraftCloudLinks::retryOwedDeletions(std::function<void(bool anyDeleted, bool anySent)> done)
{
    std::vector<std::pair<CloudDraft, SectionIdentifier>> sending;
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        for (const OwedDeletion& deletion : core_->deletions) {
            if (core_->maySendLocked(deletion))
                sending.emplace_back(deletion.cloudDraft, deletion.section);
        }
        // A loop of its own, because a move may change deletions while the loop above is still
        // walking it.
        for (const auto& [cloudDraft, section] : sending)
            core_->moveDeletionLocked(cloudDraft, CloudDeleteEvent::sent, after);
    }
    core_->finish(after);
    if (sending.empty()) {
        done(false, false);
        return;
    }
    struct Answers {
        std::size_t remaining;
        bool anyDeleted = false;
        std::function<void(bool, bool)> done;
    };
    // The count starts at the full number, so an early answer cannot finish the run while others
    // are still to be sent. With three sent and two of them deleted, it goes from 3 to 0 and done
    // gets true, true.
    auto answers = std::make_shared<Answers>(Answers { sending.size(), false, std::move(done) });
    for (const auto& [cloudDraft, section] : sending) {
        core_->sendDeletion(cloudDraft, section, [answers](bool settled) {
            answers->anyDeleted = answers->anyDeleted || settled;
            if (--answers->remaining == 0)
                answers->done(answers->anyDeleted, true);
        });
    }
}

// There is one listener: a new one replaces the old, and an empty one turns the calls off. It is
// not called for work owed before it was set; owesWork tells of that.
void DraftCloudLinks::whenWorkIsOwed(std::function<void()> listener)
{
    std::lock_guard lock(core_->mutex);
    core_->owedListener = std::move(listener);
}

// For a cloud draft known to be deleted, whether or not its delete was owed here. A section
// without a draft kind is ignored.
void DraftCloudLinks::cloudDraftDeleted(std::int64_t number, const SectionIdentifier& section)
{
    const std::optional<DraftKind> kind = draftKindOf(section);
    if (!kind)
        return;
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        // Nothing is left to delete; a delete of it on its way finds nothing when it comes.
        core_->moveDeletionLocked({ *kind, number }, CloudDeleteEvent::deleted, after);
    }
    core_->finish(after);
}

// Deletes a cloud draft at the user's request. Under the lock it either settles the outcome at
// once, in ended, or notes the delete and lets the request leave afterwards. An outcome in ended
// means that no request is made by this call.
void DraftCloudLinks::deleteCloudDraft(const UserDelete& request, std::function<void(const UserDeleteOutcome&)> done)
{
    const std::optional<DraftKind> kind = draftKindOf(request.section);
    if (!kind) {
        done(endedAs(UserDeleteEnd::notDeleted));
        return;
    }
    const CloudDraft cloudDraft { *kind, request.number };
    std::optional<UserDeleteOutcome> ended;
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        if (core_->mayBeUsedUpLocked(cloudDraft)) {
            ended = endedAs(UserDeleteEnd::mayBeUsedUp);
        } else if (core_->deletedLocked(cloudDraft)) {
            ended = endedAs(UserDeleteEnd::deleted);
        } else {
            // Has to come before the session check below, which refuses a cloud draft without a
            // known owner.
            core_->ownIfUnknownLocked(cloudDraft);
            // The note says so before anything leaves, with the stored draft's file to go.
            Link* link = nullptr;
            // Done before both branches, so that whichever of them writes the note includes the
            // file's removal. The earlier mark is kept for the case that the note fails.
            const std::optional<std::int64_t> removalBefore = core_->removeWithDeleteLocked(request.draft, link);
            const std::string fileName = request.draft ? request.draft->fileName : std::string();
            if (!core_->ownersSessionLocked(cloudDraft)) {
                // Another user's: nothing leaves, and its delete is owed for that user's session.
                ended = endedAs(UserDeleteEnd::anotherUsers);
                if (!core_->oweDeletionLocked(request.number, request.section, std::nullopt, fileName, false, after)) {
                    ended->noteFailure = core_->noteFailure;
                    // The caller tells the user.
                    if (const auto owed = std::ranges::find(core_->deletions, cloudDraft, &OwedDeletion::cloudDraft);
                        owed != core_->deletions.end())
                        owed->told = true;
                }
            } else if (!core_->moveDeletionLocked(cloudDraft, CloudDeleteEvent::userDeleteLeft, after,
                           OwedDeletion { .cloudDraft = cloudDraft,
                               .section = request.section,
                               .state = CloudDeleteState::none,
                               .refusedWithToken = 0,
                               .kept = false,
                               .fileName = fileName,
                               .told = false,
                               .draft = request.draft })) {
                // Nothing of it could be noted: it does not leave, and all stays as it was.
                if (link)
                    link->removal = removalBefore;
                ended = endedAs(UserDeleteEnd::notNoted);
                ended->noteFailure = core_->noteFailure;
            }
        }
    }
    core_->finish(after);
    // Reached with the mutex released and the consequences run, so done may call back into this
    // object.
    if (ended) {
        done(*ended);
        return;
    }
    // If the Core is gone when the answer comes, done is not called, unlike in sendDeletion.
    std::weak_ptr<Core> weak = core_;
    core_->network.deleteOrder(request.number, request.section,
        [weak, request, done] {
            if (auto core = weak.lock())
                core->userDeleteAnswered(request, nullptr, std::nullopt, done);
        },
        [weak, request, done](const NetworkError& error, const ServerMessages& messages) {
            if (auto core = weak.lock())
                core->userDeleteAnswered(request, &error, messages, done);
        });
}

// Settles the user's delete and reports it. A null error means success. The consequences run
// before done, so the caller finds the device's state already up to date.
void DraftCloudLinks::Core::userDeleteAnswered(const UserDelete& request, const NetworkError* error, const ServerMessages& messages,
    const std::function<void(const UserDeleteOutcome&)>& done)
{
    const CloudDeleteEvent answer = cloudDeleteAnswer(error);
    After after;
    if (const std::optional<DraftKind> kind = draftKindOf(request.section)) {
        std::lock_guard lock(mutex);
        ensureDeviceLocked();
        moveDeletionLocked({ *kind, request.number }, answer, after);
        writeNoteLocked();
    }
    finish(after);
    // Starts as not deleted, which stays the end for any answer not named below. The error is
    // copied in whenever there was one, so a delete that ended as deleted may carry an error too.
    UserDeleteOutcome outcome { .end = UserDeleteEnd::notDeleted,
        .error = error ? std::optional(*error) : std::nullopt,
        .messages = messages,
        .noteFailure = std::nullopt };
    if (answer == CloudDeleteEvent::deleted)
        outcome.end = UserDeleteEnd::deleted;
    else if (answer == CloudDeleteEvent::unanswered)
        outcome.end = UserDeleteEnd::unanswered;
    done(outcome);
}

// Call it before the draft's file is removed, because the numbers to delete are read from that
// file.
std::optional<DraftCloudLinks::OwedDelete> DraftCloudLinks::userDeletesDraft(const DraftFile& draft)
{
    Core::After after;
    std::optional<OwedDelete> owed;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        owed = core_->userDeletesDraftLocked(draft, after);
    }
    core_->finish(after);
    return owed;
}

// For a draft the user deleted whose file is still on the disk: notes the removal, so that it is
// not forgotten with the process.
void DraftCloudLinks::draftNotRemoved(const DraftFile& draft)
{
    Core::After after;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        const std::optional<DraftHeader> header = readHeader(core_->store, draft.kind, draft.fileName);
        // Nothing was put into after yet, so returning without finish loses nothing.
        if (!header)
            return;
        Link* link = core_->adoptLocked(draft.kind, draft.fileName, header);
        // A mark already there is kept, since it names the revision the user deleted: with a mark
        // of 3 and a file now at 4, it stays 3.
        if (!link->removal)
            link->removal = header->revision;
        EventContext context;
        bool noteChanged = false;
        core_->apply(*link, Event::userDeleted, context, after, noteChanged);
        core_->writeNoteLocked();
    }
    core_->finish(after);
}

// Owes a delete without sending it; a later run does that. kept is also true when there is nothing
// to owe, and cause is filled only when the note failed.
DraftCloudLinks::OwedDelete DraftCloudLinks::oweCloudDelete(std::int64_t number, const SectionIdentifier& section,
    const std::string& fileName)
{
    Core::After after;
    OwedDelete owed;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        const std::optional<DraftKind> kind = draftKindOf(section);
        owed.kept = core_->oweDeletionLocked(number, section, std::nullopt, fileName, false, after);
        if (!owed.kept && kind) {
            owed.cause = core_->noteFailure;
            // The caller tells the user.
            if (const auto found = std::ranges::find(core_->deletions, CloudDraft { *kind, number }, &OwedDeletion::cloudDraft);
                found != core_->deletions.end())
                found->told = true;
        }
    }
    core_->finish(after);
    return owed;
}
