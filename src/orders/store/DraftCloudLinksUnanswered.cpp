// The uploads that left and got no answer: noted before each attempt leaves, and, once no answer
// came, looked for in the user's list before their drafts go again. The server takes no key that
// would tell a repeated upload from a new one, so a repeat sent blindly makes a second cloud draft.
#include <algorithm>
#include <iostream>

#include "network/NetworkManager.h"
#include "orders/store/DraftCloudLinksCore.h"
#include "platform/json/JsonCoding.h"

using namespace draftcloud;

namespace {

// What the links read of the user's list: each order's number, kind, state and what tells a cloud
// draft apart. The orders screen reads the list whole; keys no table names are ignored.
struct ListedOrders {
    struct Brochure {
        std::int64_t id = 0;
        BrochureType typeId = BrochureType::beer;
        std::optional<std::string> pdv;
        OrderState stateId = OrderState::withoutConfirm;
        std::optional<std::string> filename;
    };
    struct Textile {
        std::int64_t id = 0;
        ApplicationType applicationType = ApplicationType::textil;
        std::optional<std::string> pdv;
        std::optional<std::string> pold;
        OrderState stateId = OrderState::withoutConfirm;
        std::optional<std::string> filename;
    };
    std::optional<std::vector<Brochure>> orders;
    std::optional<std::vector<Textile>> textileOrders;
};

// The same bar as a list writes it: the same code where both have one (a drink menu's list gives
// none); else the same establishment, capitals and blanks aside.
bool sameBar(const OrderedBar& listed, const OrderedBar& sent)
{
    // The code decides alone when both sides have one: "A1" against "B2" is a different bar even
    // if the names are equal. The name counts only when a code is absent on at least one side.
    const OrderedBar listedBar = writtenBar(listed);
    const OrderedBar sentBar = writtenBar(sent);
    if (listedBar.pold && sentBar.pold)
        return listedBar.pold == sentBar.pold;
    // The code is left out on both sides here; kept on one side only, it would make two equal
    // names compare as different bars.
    return writtenBar({ std::nullopt, listed.name }) == writtenBar({ std::nullopt, sent.name });
}

}

template <>
struct json::Codable<ListedOrders> {
    static void describe(json::Table<ListedOrders>& t)
    {
        t.optional("pedidos", &ListedOrders::orders);
        t.optional("pedidos_textil", &ListedOrders::textileOrders);
    }
};

template <>
struct json::Codable<ListedOrders::Brochure> {
    static void describe(json::Table<ListedOrders::Brochure>& t)
    {
        t.required("id", &ListedOrders::Brochure::id);
        t.required("tipoId", &ListedOrders::Brochure::typeId);
        t.optional("pdv", &ListedOrders::Brochure::pdv);
        t.required("estadoId", &ListedOrders::Brochure::stateId);
        t.optional("name_archive_tablet", &ListedOrders::Brochure::filename);
    }
};

template <>
struct json::Codable<ListedOrders::Textile> {
    static void describe(json::Table<ListedOrders::Textile>& t)
    {
        t.required("id", &ListedOrders::Textile::id);
        t.required("application_type_id", &ListedOrders::Textile::applicationType);
        t.optional("pdv", &ListedOrders::Textile::pdv);
        t.optional("pold", &ListedOrders::Textile::pold);
        t.required("estadoId", &ListedOrders::Textile::stateId);
        t.optional("name_archive_tablet", &ListedOrders::Textile::filename);
    }
};

// ---- Core ----

Sent DraftCloudLinks::Core::sentOf(const Upload& upload)
{
    // Reads the numbers and the account as leaveLocked last set them, so what is noted matches the
    // request only once the upload has settled what it goes with.
    return { upload.draft_, upload.sentWith_, upload.takenFrom_, upload.account_ };
}

void DraftCloudLinks::Core::knownLocked(DraftKind kind, std::int64_t number)
{
    // A kind not seen before starts at 0, and the mark only rises: after 40, a 35 leaves it at 40.
    std::int64_t& highest = highestKnown[kind];
    highest = std::max(highest, number);
}

// Runs as the request's own check, through requestMayLeave, before each attempt; false holds the
// attempt back. It takes the mutex itself, while the methods named Locked expect their caller to
// hold it.
bool DraftCloudLinks::Core::uploadLeaves(const Upload& upload)
{
    std::lock_guard lock(mutex);
    const auto found = links.find(keyOf(upload.draft_.kind, upload.draft_.fileName, upload.draft_.version.identity));
    if (found == links.end() || !found->second.uploading || found->second.uploading->id != upload.id_ || found->second.uploading->stopped)
        return false;
    const std::chrono::system_clock::time_point leftAt = clock();
    // A repeated attempt keeps its one entry, and only leftAt moves. The mark in above must stay
    // that of the first attempt, since any attempt may have made the cloud draft: if the first
    // left above 50 and made 51, a mark raised to 51 would hide it from the search.
    if (const auto noted = std::ranges::find(unanswered, upload.id_, &draftcloud::Unanswered::upload); noted != unanswered.end()) {
        // Noted when it first left: it goes again even when the note cannot say when.
        noted->leftAt = leftAt;
        writeNoteLocked();
        return true;
    }
    // Whatever the upload makes gets a number higher than those already known, so this mark
    // separates old cloud drafts from its own: with 120 known, only 121 and up are candidates.
    // With none known, 0 lets every positive number through.
    const auto highest = highestKnown.find(upload.draft_.kind);
    unanswered.push_back(draftcloud::Unanswered {
        .sent = sentOf(upload),
        .above = highest == highestKnown.end() ? 0 : highest->second,
        .leftAt = leftAt,
        .upload = upload.id_,
        .draftDeleted = false,
        .seenMade = std::nullopt });
    if (writeNoteLocked())
        return true;
    // Unnoted, a stop on its way would leave the next start blind to what it made.
    unanswered.pop_back();
    std::clog << "The upload of " << upload.draft_.fileName << " does not leave: the device cannot note it" << std::endl;
    return false;
}

// Called by replied and failed with the mutex held. An upload without an entry never got past
// uploadLeaves, so there is nothing to end. noteChanged asks the caller to write the note,
// together with its other changes.
void DraftCloudLinks::Core::uploadEndedLocked(const Upload& upload, bool unansweredEnd, bool& noteChanged)
{
    const auto noted = std::ranges::find(unanswered, upload.id_, &draftcloud::Unanswered::upload);
    if (noted == unanswered.end())
        return;
    // Upload 0 marks an entry with nothing on its way any more. Only such entries are settled by
    // unansweredListedLocked and counted by unansweredUploads.
    if (unansweredEnd) {
        // The note holds it already; a list decides now.
        noted->upload = 0;
        return;
    }
    // The server's answer or a definite failure leaves nothing to look for in a list.
    unanswered.erase(noted);
    noteChanged = true;
}

// The entry is marked, not erased: the upload may still have made a cloud draft, which has to be
// found before its deletion can be owed. The identity is compared too, so that another draft under
// the same file name keeps its own entry.
void DraftCloudLinks::Core::unansweredDraftDeletedLocked(const Link& link, bool& noteChanged)
{
    for (draftcloud::Unanswered& each : unanswered) {
        const UploadOf& draft = each.sent.draft;
        if (!each.draftDeleted && draft.kind == link.kind && draft.fileName == link.fileName && draft.version.identity == link.identity) {
            each.draftDeleted = true;
            noteChanged = true;
        }
    }
}

// Tells how a stored draft stands against its unanswered upload. If revision 5 left, a file still
// at 5 gives savedVersion and one saved since, at 6, gives olderVersion. A file that has a number
// and records server revision 5 or later was answered, so its entry is dropped and the result is
// none.
UnansweredAtStart DraftCloudLinks::Core::unansweredAtStartLocked(DraftKind kind, const std::string& fileName, const DraftHeader& header)
{
    const auto noted = std::ranges::find_if(unanswered, [&](const draftcloud::Unanswered& each) {
        const UploadOf& draft = each.sent.draft;
        return each.upload == 0 && !each.draftDeleted && draft.kind == kind && draft.fileName == fileName
            && draft.version.identity == header.identity;
    });
    if (noted == unanswered.end())
        return UnansweredAtStart::none;
    // Its answer reached the file after all (the note could not forget it before the stop).
    if (header.cloud.serverRevision && *header.cloud.serverRevision >= noted->sent.draft.version.revision && header.number) {
        unanswered.erase(noted);
        writeNoteLocked();
        return UnansweredAtStart::none;
    }
    return header.revision == noted->sent.draft.version.revision ? UnansweredAtStart::savedVersion : UnansweredAtStart::olderVersion;
}

// The links must already hold the stored drafts when this runs: an entry without a link counts as
// a deleted draft's, and a cloud draft found for it later can be deleted on the server.
void DraftCloudLinks::Core::unansweredOfGoneDraftsLocked()
{
    bool noteChanged = false;
    for (draftcloud::Unanswered& each : unanswered) {
        const UploadOf& draft = each.sent.draft;
        if (!each.draftDeleted && !links.contains(keyOf(draft.kind, draft.fileName, draft.version.identity))) {
            each.draftDeleted = true;
            noteChanged = true;
        }
    }
    if (noteChanged)
        writeNoteLocked();
}

// Goes through the entries once, with the mutex held. An entry ends when a matching cloud draft is
// found, or when a whole list asked for late enough shows none; otherwise it waits for another
// list. Server work and callbacks are gathered in after for the caller to finish.
DraftCloudLinks::Looked DraftCloudLinks::Core::unansweredListedLocked(const CloudDraftsListed& listed, After& after)
{
    Looked looked { .asked = true, .numbered = false, .settled = false };
    // Raising the marks first hides nothing from the search below, because each entry is compared
    // with the mark it stored when it left.
    for (const ListedCloudDraft& each : listed.cloudDrafts)
        knownLocked(each.kind, each.number);
    // The numbers the stored drafts name, read once, when a list is to be searched.
    std::optional<std::set<CloudDraft>> named;
    // A number that a stored draft names, or that is owed to one, already has its draft and cannot
    // be what a lost upload made. Collecting them reads the header of every stored draft, so it
    // waits until an entry really is to be searched for.
    const auto namedLocked = [&] {
        named.emplace();
        for (const DraftKind kind : draftKinds) {
            const auto files = withDraftDocument(kind,
                [&]<class Document>(std::type_identity<Document>) { return store.listFiles<Document>(Folder::draft); });
            for (const StoredOrderFileInfo& file : files.value_or(std::vector<StoredOrderFileInfo> {})) {
                if (const std::optional<DraftHeader> header = readHeader(store, kind, file.fileName); header && header->number)
                    named->insert({ kind, *header->number });
            }
        }
        for (const auto& [key, link] : links) {
            if (link.owed)
                named->insert({ link.kind, link.owed->number });
        }
    };
    // Keeps two entries from claiming one cloud draft. If two alike uploads both left above 50 and
    // the list shows 51 and 52, the first entry takes the lowest, 51, and the second is left with
    // 52.
    std::set<CloudDraft> taken;
    bool noteChanged = false;
    for (auto each = unanswered.begin(); each != unanswered.end();) {
        const Sent& sent = each->sent;
        const DraftKind kind = sent.draft.kind;
        // Only its user's list holds what it made.
        if (!listed.kinds.contains(kind) || (sent.account && (!listed.account || !isSameAccount(*sent.account, *listed.account)))) {
            ++each;
            continue;
        }
        if (!named)
            namedLocked();
        std::optional<std::int64_t> made;
        for (const ListedCloudDraft& cloudDraft : listed.cloudDrafts) {
            const CloudDraft candidate { kind, cloudDraft.number };
            // A candidate must be of the same kind, section, name and bar, be newer than the
            // entry's mark, differ from the number the upload went with, and belong to no other
            // draft or entry.
            if (cloudDraft.kind != kind || cloudDraft.number <= each->above || cloudDraft.number == sent.sentWith
                || !(cloudDraft.section == sent.draft.section) || cloudDraft.marks.name != sent.draft.marks.name
                || !sameBar(cloudDraft.marks.bar, sent.draft.marks.bar) || taken.contains(candidate) || named->contains(candidate)
                || noMoreLocked(candidate))
                continue;
            if (!made || cloudDraft.number < *made)
                made = cloudDraft.number;
        }
        // Still on its way: its answer brings the number, and until then no list shows what it made
        // apart from its draft.
        if (each->upload != 0) {
            // Set afresh by each list, also back to none, for awaitedByItsDraft to read. The claim
            // in taken still counts, so that a later entry cannot settle on this number.
            each->seenMade = made;
            if (made)
                taken.insert({ kind, *made });
            ++each;
            continue;
        }
        // A missing cloud draft proves something only in a whole list, asked for once the server
        // has had time to finish. With a request timeout of 30 s the wait is 60 s: a list asked
        // for 45 s after the last attempt left keeps the entry, one at 60 s settles it. A match
        // needs no such wait.
        const bool noneMade = !made && listed.whole && listed.askedAt >= each->leftAt + answerWait();
        if (!made && !noneMade) {
            ++each;
            continue;
        }
        // sent refers into the entry, so it must not be used after the erase; settled takes its
        // place. The erase already gives the next entry, so this path has no increment.
        const draftcloud::Unanswered settled = std::move(*each);
        each = unanswered.erase(each);
        noteChanged = true;
        looked.settled = true;
        if (made)
            taken.insert({ kind, *made });

        const std::string key = keyOf(kind, settled.sent.draft.fileName, settled.sent.draft.version.identity);
        const auto found = links.find(key);
        const Event event = made ? Event::cloudDraftFound : Event::noCloudDraftMade;
        // The list may come when the draft has moved on to a state where this event has no
        // meaning; then the link is left as it is.
        if (found != links.end() && !found->second.forgotten && !draftSyncCell(found->second.state, event).has(draftsync::cannotHappen)) {
            EventContext context { made, &settled.sent };
            if (made) {
                ++changes;
                // Recorded as replied does when an answer arrives: the number the upload went with
                // now leads to the new one.
                if (settled.sent.sentWith)
                    replacedBy[*settled.sent.sentWith] = *made;
            }
            apply(found->second, event, context, after, noteChanged);
            // Needs both a found number and a recording that reports it written; once true, later
            // entries cannot turn it off.
            looked.numbered = looked.numbered || (made && context.recorded.written);
            forgetIfToldLocked(key);
        } else if (made && settled.draftDeleted) {
            // Its draft went before this start read it: what it made goes too.
            oweDeletionLocked(*made, settled.sent.draft.section, settled.sent.account, settled.sent.draft.fileName, true, after);
        }
    }
    if (noteChanged)
        writeNoteLocked();
    return looked;
}

// ---- DraftCloudLinks ----

DraftCloudLinks::Looked DraftCloudLinks::unansweredUploadsListed(const CloudDraftsListed& listed)
{
    Core::After after;
    Looked looked;
    {
        std::lock_guard lock(core_->mutex);
        core_->ensureDeviceLocked();
        looked = core_->unansweredListedLocked(listed, after);
    }
    // The gathered work runs only after the lock's scope has closed, as in the other methods that
    // fill an After.
    core_->finish(after);
    return looked;
}

// done is called on every path shown here: at once, before this returns, if there is no session or
// nothing to look for, and otherwise from the request's reply or error.
void DraftCloudLinks::lookForUnansweredUploads(std::function<void(Looked)> done)
{
    const std::optional<ServerAccount> account = core_->network.accessTokenAccount();
    if (!account || !core_->network.hasAccessToken() || !unansweredUploads().now) {
        done({});
        return;
    }
    // Taken before the request leaves, so the list is at least as new as this time. The time of
    // the reply would make an upload look as if it had waited longer than it had.
    const std::chrono::system_clock::time_point askedAt = now();
    // Whole, as the orders screen asks for it unsearched: every order and cloud draft of the user.
    core_->network.getOrderList<ListedOrders>(std::string(), std::string(), 0, 0, 0, true,
        [weak = std::weak_ptr<Core>(core_), account = *account, askedAt, done](const ListedOrders& reply) {
            // The reply can come after the links are gone; the weak pointer does not keep them
            // alive for it, and done still hears that the list was asked for.
            const auto core = weak.lock();
            if (!core) {
                done({ .asked = true, .numbered = false, .settled = false });
                return;
            }
            Core::After after;
            Looked looked;
            {
                std::lock_guard lock(core->mutex);
                core->ensureDeviceLocked();
                looked = core->unansweredListedLocked(CloudDraftsListed::of(reply, account, true, askedAt), after);
            }
            core->finish(after);
            // The mutex is free by now, so done may call back into the links.
            done(looked);
        },
        [done](const NetworkError&, const ServerMessages&) { done({ .asked = true, .numbered = false, .settled = false }); });
}

// True while an upload is still on its way and the latest list searched showed this number as its
// likely result: the cloud draft then belongs to that draft, though the file does not name it yet.
bool DraftCloudLinks::awaitedByItsDraft(DraftKind kind, std::int64_t number) const
{
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    return std::ranges::any_of(core_->unanswered, [&](const draftcloud::Unanswered& each) {
        return each.upload != 0 && each.sent.draft.kind == kind && each.seenMade == number;
    });
}

DraftCloudLinks::UnansweredUploads DraftCloudLinks::unansweredUploads() const
{
    const std::optional<ServerAccount> account = core_->network.accessTokenAccount();
    UnansweredUploads waiting;
    std::lock_guard lock(core_->mutex);
    core_->ensureDeviceLocked();
    for (const draftcloud::Unanswered& each : core_->unanswered) {
        if (each.upload != 0)
            continue;
        // An entry with no account can be searched for in any user's list, so it counts as now.
        // Without a session, entries that have an account all fall under forOtherUsers.
        if (!each.sent.account || (account && isSameAccount(*each.sent.account, *account)))
            waiting.now = true;
        else
            waiting.forOtherUsers = true;
    }
    return waiting;
}

std::chrono::milliseconds DraftCloudLinks::answerWait()
{
    // Twice the time a request waits for its answer, which leaves the server a margin after the
    // device has given up.
    return 2 * std::chrono::duration_cast<std::chrono::milliseconds>(NetworkManager::defaultSessionConfiguration().timeoutIntervalForRequest);
}

// The clock that also stamps leftAt in uploadLeaves, so that the two times can be compared.
std::chrono::system_clock::time_point DraftCloudLinks::now() const
{
    return core_->clock();
}
