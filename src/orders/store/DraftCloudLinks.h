#pragma once
// The one owner of what the device knows of the stored drafts' cloud drafts, for drink menus and
// textile orders alike, keyed by each draft's file (its place and its identity). It holds where each
// draft stands with the server and moves it only by the table of DraftSync.h, doing what each cell
// says; it owns the uploads of the drafts, on their way and waiting, so that one draft never goes
// twice at once; it writes every reply's number into its draft, and is the one way a number reaches
// the editors' drafts, which listen to it; it hears of the cloud drafts that are no more (deleted)
// or that a send to print may have used up; and it keeps, on the device (Documents/"draftCloudLinks",
// owner-only), what outlives a stop: numbers the disk refused, cloud drafts to delete, and cloud
// drafts a send to print used up or may be using, the last written before the send's request
// leaves. Memory holds only what is on its way in this run.
//
// Every path that uploads a stored draft (the background task, the sync manager, the send screens)
// gets a handle from it; the handle's outcome (or dropping the handle) ends the upload, and its
// request asks the handle before each attempt leaves (requestMayLeave). Every send to print of a
// stored or edited order goes through printSendLeaves. The store tells it of every save and delete
// of a draft, so a delete drops the uploads of that file that wait for their turn and stops the one
// whose request has not left yet (waiting for the network, the login or a retry).
//
// An upload that left and got no answer (past the time-out, a lost connection, a gateway's 502 or
// 504, the process stopped on the way) may have made a cloud draft: the server keeps no key to tell a
// repeat from a new request. Its draft's file is noted before each attempt leaves; without an
// answer, nothing uploads the draft again until a list of the user's cloud drafts shows the one it
// made (its name, kind and bar, numbered above every number of its kind the device knew as it left,
// no other draft's), which the draft takes as its own, or, asked long enough after it left, shows
// none (unansweredUploadsListed). Until then the draft waits on the device, also across a restart.
//
// Every cloud draft is one user's: the user whose upload made it, or whose whole list held it when
// it was opened from the cloud. A request about it (an update, a delete, a send to print that
// carries its number) goes only with that user's session (NetworkManager::sessionMayGoFor); under
// another user's it waits for that user's login, or the draft it would carry the number of is the
// other user's new draft.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "brochure/document/SaveBrochuresOrder.h"
#include "common/Enumerations.h"
#include "network/MayLeave.h"
#include "network/NetworkError.h"
#include "orders/store/DraftKinds.h"
#include "orders/store/DraftSync.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderDiskManager.h"
#include "textile/document/SaveTextileOrder.h"

class NetworkManager;

// What tells a cloud draft of the user's list from another of its kind: the name its draft was kept
// under ("name_archive_tablet") and its bar (the establishment, "pdv", with its code where the list
// gives one).
struct CloudDraftMarks {
    std::optional<std::string> name;
    OrderedBar bar;
};

// A reply's number for an upload of a stored draft, and where it left the draft.
struct ReplyRecorded {
    StoreResult written;      // no_such_file_or_directory when the draft is gone
    DraftSyncState state = DraftSyncState::synchronised;
    bool keptAside = false;   // the disk refused the number, and the device keeps it aside across restarts
};

// What an upload that ended without a number learned of the cloud draft it went with: nothing, or
// that the server has no such cloud draft (answeredNoSuchCloudDraft).
enum class CloudDraftAnswer { none, noSuchCloudDraft };

// Why the device's note of the drafts' cloud links could not say what it must: it cannot be read
// (it is never written over), or the disk refused the write (`error`).
struct NoteFailure {
    bool unreadable = false;
    std::error_code error;
};

class DraftCloudLinks {
public:
    static constexpr std::string_view recordFileName = "draftCloudLinks";

    using FileIdentity = OrderDiskManager::FileIdentity;
    using FileVersion = OrderDiskManager::FileVersion;

    // The shared network client and order store; kept for the life of the process.
    static DraftCloudLinks& shared();
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Follows `store`'s drafts from now on, and reads what an earlier run left owed. `clock` tells
    // when requests leave (the system's; tests give their own).
    DraftCloudLinks(NetworkManager& networkManager, const OrderDiskManager& store, Clock clock = {});
    ~DraftCloudLinks();
    DraftCloudLinks(const DraftCloudLinks&) = delete;
    DraftCloudLinks& operator=(const DraftCloudLinks&) = delete;

    const OrderDiskManager& store() const;

    // ---- Where a draft stands (any thread) ----

    // A draft of the drafts folder: its kind and its file name with the extension.
    struct DraftFile {
        DraftKind kind;
        std::string fileName;
    };
    // The draft the file of that name holds now.
    DraftSyncState state(const DraftFile& draft) const;
    // The draft of that file, which may be gone.
    DraftSyncState state(const DraftFile& draft, const FileIdentity& identity) const;

    // A draft as the device knows it: its file, with a number the disk refused, and where it stands.
    template <class Document>
    struct Linked {
        OrderDiskManager::StoredDocument<Document> stored;
        DraftSyncState state;
    };
    template <class Document>
    std::optional<Linked<Document>> load(std::string_view fileName) const;

    // Counts every number that went into a draft or left it (a reply, a deleted cloud draft): what
    // was read of the drafts before it changed may pair them with the wrong cloud drafts.
    std::uint64_t changes() const;

    // An outbox order as the device knows it: without the number of a cloud draft that another
    // order's send to print may have used up. None when the file is gone or cannot be read.
    template <class Document>
    std::optional<OrderDiskManager::StoredDocument<Document>> loadOutboxOrder(std::string_view fileName) const;

    // The number of the cloud draft that holds the version saved in the file, when the server holds it.
    std::optional<std::int64_t> heldCloudDraft(const DraftFile& draft) const;
    // The server's whole list of the orders and cloud drafts of `account`, the user whose session it
    // was asked with, answered a list that left when changes() was `changesAtRequest`: `listed` holds,
    // by kind, the numbers of each kind whose list the answer holds (an answer without a kind's list,
    // absent or null, tells nothing of that kind's cloud drafts). Of the stored drafts `named` (those
    // that name a cloud draft): one whose cloud draft the device knows no owner of is that user's when
    // the list holds it, which its file says from then on; one of that user's, or of nobody known,
    // whose number names none of its kind's has no cloud draft any more: replaced or deleted from
    // another device, or by a delete whose note was lost while the application was stopped. Its number
    // leaves every copy, and the draft stays on the device as a draft of its own (localOnly), which
    // nothing uploads until the user keeps it again (a version saved since the server held it goes as
    // a new cloud draft): the cloud draft never comes back from this device by itself.
    struct ListHeard {
        bool cloudDraftsGone = false;   // a stored draft's cloud draft is no more
        bool ownersLearned = false;     // whose a cloud draft is, which the device did not know
    };
    ListHeard serverListed(const ServerAccount& account, const std::map<DraftKind, std::set<std::int64_t>>& listed,
        const std::vector<DraftFile>& named, std::uint64_t changesAtRequest);

    // A cloud draft a "Guardar como" may keep, and whose it is (none where the device does not know).
    struct KeptCloudDraft {
        std::int64_t number = 0;
        std::optional<ServerAccount> owner;
    };
    // The cloud draft the stored draft `fileName` names, when it holds the order `order` (the order a
    // draft kept over it takes for its kind and bar): a draft made into another kind of document, or
    // switched to another bar, is another order, and another cloud draft. Never one a send to print
    // may have used up, one deleted, or one whose delete the device owes.
    template <class Document>
    std::optional<KeptCloudDraft> cloudDraftOfStoredDraft(std::string_view fileName, const OrderKey& order) const;
    // The cloud draft `number` an editor holds, when a "Guardar como" of the editor's order `order`
    // may keep it (under the name it holds: see keptDraftTable): `order` is that cloud draft's own
    // order (not made into another kind of document, nor switched to another bar), it is one (not used
    // up, deleted or owed a delete), and it is the logged-in user's: another user's, or one whose owner
    // the device does not know, kept by this user is this user's new draft.
    template <class Document>
    std::optional<KeptCloudDraft> cloudDraftEditorMayKeep(const std::optional<std::int64_t>& number, const OrderKey& order) const;
    // The cloud draft that `number` is now: updates replace a cloud draft with another.
    std::int64_t currentCloudDraft(std::int64_t number) const;
    // A list of the user's orders answered (whole or searched), holding, by kind, the cloud drafts
    // `listed`. What the device saw listed, and when, it keeps for this run.
    void cloudDraftsListed(const std::map<DraftKind, std::set<std::int64_t>>& listed);
    // Whether the device saw the cloud draft `number` listed since it last saw `since` listed (in the
    // same list or a later one of this run), or has seen no list of `since` in this run, which says
    // nothing. A cloud draft a stored draft names that it has not seen since is, as far as the
    // device can tell, one an update from elsewhere replaced by `since`.
    template <class Document>
    bool listedSince(std::int64_t number, std::int64_t since) const;
    // The whole list of the user `account` held the cloud draft, opened from it for editing: it is that
    // user's. The device keeps that (its note, as far as its memory goes) for the copies that name it
    // without saying whose it is: an editor, its autosave, a draft kept from it on the device.
    void openedFromTheCloud(std::int64_t number, const SectionIdentifier& section, const ServerAccount& account);

    // ---- Uploads ----

    class Upload;
    using UploadHandle = std::shared_ptr<Upload>;
    struct UploadOf {
        DraftKind kind = DraftKind::brochure;
        std::string fileName;      // in the drafts folder, with its extension
        FileVersion version;       // of the file when the order was taken from it
        SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };   // to delete what it makes
        CloudDraftMarks marks;     // of the cloud draft it makes: to find it, when no answer comes
    };
    // The upload of `document`, the version `version` of the stored draft `fileName`.
    template <class Document>
    static UploadOf uploadOf(std::string fileName, FileVersion version, const Document& document)
    {
        return { draftKindOf<Document>(), std::move(fileName), std::move(version), cloudSectionOf(document),
            { document.filename, orderedBarOf(document) } };
    }
    // An upload of the draft waits for its turn.
    bool hasWaitingUpload(const DraftFile& draft) const;
    // How an upload leaves, decided as its request is about to leave: with the number of the cloud
    // draft the draft names now as the device knows it (an earlier upload may have brought it; none,
    // for a new cloud draft, when a send to print may have used it up), or not at all when that cloud
    // draft is another user's, whose session alone updates it, or one whose user the device does not
    // know yet (a draft of an earlier version): the draft waits on the device. The background task
    // sends a drink menu once its user logs in, or once that user's list in «Pedidos» holds its
    // cloud draft; a textile order goes when its user keeps it again.
    enum class WaitsFor { nobody, itsUser, itsUserToBeKnown };
    struct Leaving {
        std::optional<std::int64_t> number;
        WaitsFor waits = WaitsFor::nobody;

        bool waitsForItsUser() const { return waits != WaitsFor::nobody; }
    };
    struct BegunUpload {
        UploadHandle upload;   // none when it waits for its user, or may not begin now
        Leaving leaving;
        // None because an upload of the file is on its way: this version goes once that one ended.
        bool behindAnotherUpload = false;
        // None because an upload of the file got no answer: this version goes once a list showed
        // what that one made.
        bool answerUnknown = false;
    };
    // Begins the upload and takes the number it leaves with. No upload when one of the file is on
    // its way, or the file is gone or another, or the server holds its version already, or it waits
    // for its user.
    BegunUpload beginUpload(const UploadOf& upload);
    // `start` runs with a handle once the upload of the file before it has ended (at once when
    // there is none), on the main loop; with none when the file has gone meanwhile or the server
    // holds its version by then.
    void queueUpload(const UploadOf& upload, std::function<void(UploadHandle)> start);
    // What the upload's request asks before each attempt leaves the device (any thread): false once
    // a delete of its draft stopped it, so that the attempt is withheld and the upload ends as one
    // that never left. An attempt already on its way is answered, and the cloud draft it makes is
    // deleted at once. Holds the upload weakly. No upload (an order that is no stored draft) has
    // nothing to ask: it may always leave.
    static MayLeave requestMayLeave(const UploadHandle& upload);

    // What a run of the background task takes: the drink menus the server is behind on, with no
    // upload on their way, least recently tried first, at most `most`, each with its handle and the
    // order as the device knows it. `moreLeft`: others still to go, or on their way.
    struct Taken {
        UploadHandle upload;
        SaveBrochuresOrder order;
    };
    struct Batch {
        std::vector<Taken> drafts;
        bool moreLeft = false;
        // Drafts whose update of another user's cloud draft waits for that user's login.
        bool waitForTheirUsers = false;
    };
    Batch takeBrochureDrafts(std::size_t most);

    // ---- Uploads that got no answer ----

    // A cloud draft of a list of the user's orders.
    struct ListedCloudDraft {
        DraftKind kind = DraftKind::brochure;
        std::int64_t number = 0;
        SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };
        CloudDraftMarks marks;
    };
    // A list of the user's orders, answered.
    struct CloudDraftsListed {
        std::optional<ServerAccount> account;   // whose session asked for it, when there was one
        std::set<DraftKind> kinds;          // the kinds whose lists the answer holds
        std::vector<ListedCloudDraft> cloudDrafts;   // of those kinds
        bool whole = false;                 // unsearched: it holds every cloud draft of the user's
        std::chrono::system_clock::time_point askedAt;   // when its request left (now())

        // The cloud drafts of a list answer (the orders screen's reading of it, or the links' own):
        // its drink menus ("pedidos", each of its kind of menu) and its textile orders
        // ("pedidos_textil", each of its application type).
        template <class List>
        static CloudDraftsListed of(const List& answer, std::optional<ServerAccount> account, bool whole,
            std::chrono::system_clock::time_point askedAt)
        {
            CloudDraftsListed listed { .account = std::move(account), .kinds = {}, .cloudDrafts = {}, .whole = whole, .askedAt = askedAt };
            listed.add(DraftKind::brochure, answer.orders,
                [](const auto& order) { return SectionIdentifier(SectionIdentifier::Brochure { order.typeId }); });
            listed.add(DraftKind::textile, answer.textileOrders,
                [](const auto& order) { return SectionIdentifier(SectionIdentifier::Textile { order.applicationType }); });
            return listed;
        }

        // One kind's records of the answer, when it holds that kind's list: its cloud drafts (state
        // `cloud`), each with its name, bar ("pdv", and "pold" where the record has it) and section.
        template <class Order, class SectionOf>
        void add(DraftKind kind, const std::optional<std::vector<Order>>& orders, SectionOf sectionOf)
        {
            if (!orders)
                return;
            kinds.insert(kind);
            for (const Order& order : *orders) {
                if (order.stateId != OrderState::cloud)
                    continue;
                std::optional<std::string> pold;
                if constexpr (requires { order.pold; })
                    pold = order.pold;
                cloudDrafts.push_back({ kind, order.id, sectionOf(order), { order.filename, { pold, order.pdv.value_or("") } } });
            }
        }
    };
    struct Looked {
        bool asked = false;      // a list was asked for
        bool numbered = false;   // a draft took the cloud draft its upload made
        bool settled = false;    // an upload that got no answer waits no more
    };
    // What the list shows of the uploads of `listed.account` that got no answer. The cloud draft one
    // made is the list's cloud draft of its kind and section, under its name, for its bar, numbered
    // above every number of its kind the device knew when it left and other than the one it went
    // with, named by no stored draft and deleted or used up by no request of the device's; of several,
    // the lowest number (two uploads of one name take them in the order they left). Its draft takes
    // it as the reply's number (a draft deleted since has it deleted). A whole list asked at least
    // answerWait() after the upload last left that shows none says it made none: the draft goes
    // again as it is. Any other list decides nothing. The device's note says so at once.
    Looked unansweredUploadsListed(const CloudDraftsListed& listed);
    // A cloud draft the last list showed an upload of the device still on its way made: its answer
    // brings the number to its draft, and no list shows it apart meanwhile.
    bool awaitedByItsDraft(DraftKind kind, std::int64_t number) const;
    // Main loop: asks the server's whole list for the uploads of the user logged in that got no
    // answer, and reads it as above; `done` runs once on the main loop (at once when none waits, or
    // nobody is logged in).
    void lookForUnansweredUploads(std::function<void(Looked)> done);
    // Uploads that got no answer and wait for a list: of the user logged in, and of other users, whose
    // own sessions alone may ask.
    struct UnansweredUploads {
        bool now = false;
        bool forOtherUsers = false;
    };
    UnansweredUploads unansweredUploads() const;
    // How long after an upload left a whole list that does not show what it made says it made none:
    // two request time-outs, so that a server still at it when the device gave up has stored it.
    static std::chrono::milliseconds answerWait();
    // The clock the links tell when a request left by.
    std::chrono::system_clock::time_point now() const;

    // ---- What the editors hear ----

    // A stored draft's number as the owner has just set it: a reply's number went into the draft
    // `fileName` (or waits to, when the disk refused it) in place of `from`; or a cloud draft that
    // is no more (deleted, or used up by a send to print) left every draft that named it
    // (`fileName` empty, `to` none). An editor's draft stands for one stored draft by its file
    // name: it takes the change when it is that draft (any, for an empty name) and carries `from`.
    struct NumberChange {
        DraftKind kind = DraftKind::brochure;
        std::string fileName;   // with its extension
        std::optional<std::int64_t> from;
        std::optional<std::int64_t> to;
    };
    // Whether an editor's draft, stored as `name` (without extension) and carrying `number`, takes it.
    static bool takes(const NumberChange& change, DraftKind kind, const std::optional<std::string>& name,
        const std::optional<std::int64_t>& number);
    // Told each change, on the main loop, after the draft's file has it. One listener per `who`:
    // a second one of the same name takes the place of the first.
    void listenToNumbers(const std::string& who, std::function<void(const NumberChange&)> listener);

    // ---- What is owed ----

    // Writes the numbers the disk refused earlier into their files, where the disk takes them now.
    void writeOwedNumbers();
    // Numbers still to write, or cloud drafts still to delete that may go now (or are on their way).
    bool owesWork() const;
    // Cloud drafts still to delete that may not go with the session there is: another user's, or
    // one whose delete the server refused for the session (401). They go once another token is set
    // (the next login), the first with their user's.
    bool deletionsWaitForLogin() const;
    // Main loop: sends again the deletions owed that are not on their way and may go with the
    // session there is; `done` runs once every one has been answered, saying whether any was
    // settled and whether any was sent. Only the server deleting the draft, or having no such draft
    // (404), settles a deletion; a refused session waits for the next login; anything else leaves it
    // owed.
    void retryOwedDeletions(std::function<void(bool anyDeleted, bool anySent)> done);
    // Told (on the main loop) whenever something new is owed, so that a run comes for it.
    void whenWorkIsOwed(std::function<void()> listener);

    // The device deleted the cloud draft of that kind and number, or owes its delete (on its way,
    // refused, or waiting for its user's session): a list that still holds it lists it nowhere, so
    // that it is never opened and kept again as a new cloud draft.
    bool deletedByTheDevice(DraftKind kind, std::int64_t number) const;
    // The server deleted the cloud draft `number`, or has no such draft: a draft whose number names it
    // is linked to nothing in the cloud any more, and nothing is left to delete.
    void cloudDraftDeleted(std::int64_t number, const SectionIdentifier& section);
    // The user deleted the stored draft `fileName` whose cloud draft `number` the server holds, and
    // the server could not be asked (no network, no answer came, or the cloud draft is another
    // user's): the delete of that cloud draft is owed, with the session of the user whose upload made
    // it (the user logged in now, when the device never knew), and the runs send it once that session
    // may. True when the device's note holds it; else it lives only while the process does.
    struct OwedDelete {
        bool kept = false;
        NoteFailure cause;   // why the note could not hold it
    };
    OwedDelete oweCloudDelete(std::int64_t number, const SectionIdentifier& section, const std::string& fileName);
    // The user deletes the stored draft `draft` as the draft of the device its row showed (the
    // server is behind on it, or could not be asked): what it stands for in the cloud goes with it.
    // Before its file goes, the device's note owes the delete of the cloud draft the file names, and
    // of one whose number the disk refused to write over it (each one of the device's that no send to
    // print may have used up), with the file to go, so that a stop before it went is finished at the
    // next start. Once the store tells of the delete, the uploads of it waiting for their turn never
    // leave, and the cloud draft the reply of one on its way makes is deleted at once. None when the
    // draft names no such cloud draft; else the caller deletes the file, and a file the disk keeps is
    // draftNotRemoved.
    std::optional<OwedDelete> userDeletesDraft(const DraftFile& draft);

    // The user's delete of the cloud draft `number` (the orders screen), with its stored draft `draft`
    // when the row has one.
    struct UserDelete {
        std::int64_t number = 0;
        SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };
        std::optional<DraftFile> draft;
    };
    enum class UserDeleteEnd {
        deleted,        // the server deleted it, or has no such draft: its number is no copy's any more
        mayBeUsedUp,    // a send to print may have made it the order it placed: it is never deleted
        anotherUsers,   // another user's: nothing left; its delete is owed for that user's session,
                        // and the draft's file is still to go
        notNoted,       // the device could not note it before it left (`noteFailure`): nothing left
        notDeleted,     // answered without deleting it, or it never left (`error`): all is as it was
        unanswered,     // it left and no answer came (`error`): the server may have deleted it; its
                        // delete is owed, and the draft's file is still to go
    };
    struct UserDeleteOutcome {
        UserDeleteEnd end = UserDeleteEnd::deleted;
        std::optional<NetworkError> error;
        ServerMessages messages;
        // Why the note could not hold it: it did not leave (notNoted), or the delete owed lives only
        // while the process does (anotherUsers).
        std::optional<NoteFailure> noteFailure;
    };
    // Main loop. Sends the user's delete, with the session of the user whose cloud draft it is only
    // (under another's it is owed for that user's). Before it leaves the device's note says so: its
    // delete owed, and the draft's file to go; a stop before the answer is then finished at the next
    // start (the file goes, the delete is sent again), and meanwhile no copy carries the number.
    // `done` runs once on the main loop with how it ended (at once when nothing left). Whatever is
    // owed of it then is owed here: the caller only deletes the draft's file.
    void deleteCloudDraft(const UserDelete& request, std::function<void(const UserDeleteOutcome&)> done);
    // The user deleted the stored draft with its cloud draft, and the disk kept its file: nothing
    // uploads it any more, and the next start removes it.
    void draftNotRemoved(const DraftFile& draft);

    // ---- Sends to print ----

    // A send to print of an order that names a cloud draft (a cloud copy sent from its editor, or
    // kept in the outbox from there) may make that cloud draft the order it places. From before its
    // request leaves the device's note says so, with the order it is; from then on no delete names
    // that number, no upload carries it, and no other order's send does, unless the send is answered
    // with a refusal (or never left): the order is as it was. Any other end, a stop on the way
    // included, uses the cloud draft up: its number leaves every stored draft that names it, every
    // other order kept in the outbox and the editors, each a local draft or a new order from then
    // on. Only the same order, sent again, carries it again: it is the same request. Another user's
    // cloud draft is never carried, nor one whose owner the device does not know (but by that same
    // order sent again): the send is this user's new order.
    class PrintSend;
    struct PrintSendNoted;
    // Main loop, before the request leaves. `sent` is the document the request carries: the number
    // of a cloud draft another order's send may have used up, or of another user's (or of nobody
    // known), leaves it (it goes as a new order). An order that names no cloud draft then gets a send that does nothing.
    // When the note cannot say so the request must not leave: `notNoted` says why.
    template <class Document>
    PrintSendNoted printSendLeaves(Document& sent);
    // A send to print may have used the cloud draft `number` up, or may be using it now: nothing
    // deletes it.
    bool mayBeUsedUp(std::int64_t number, const SectionIdentifier& section) const;

    // Why the device's note of what is owed could not serve: it could not be read or decoded, and was
    // kept aside (the record of sends stands in for it); or even that failed, and it stays as it is,
    // and nothing is written over it. None when it serves.
    struct RecordProblem {
        std::error_code error;           // why it could not be read, or kept aside
        std::filesystem::path setAside;  // where it was kept
        bool unreadable = false;         // it could not be read (else decoded)
    };
    std::optional<RecordProblem> recordProblem() const;
    // The same, the first time it is asked for only: the user is told once.
    std::optional<RecordProblem> recordProblemToTell();

    struct Core;

private:
    PrintSendNoted printSendLeaves(DraftKind kind, std::optional<std::int64_t>& number, const std::optional<OrderKey>& order);
    std::optional<KeptCloudDraft> cloudDraftOfStoredDraft(DraftKind kind, std::string_view fileName, const OrderKey& order) const;
    std::optional<KeptCloudDraft> cloudDraftEditorMayKeep(DraftKind kind, const std::optional<std::int64_t>& number, const OrderKey& order) const;
    std::optional<std::int64_t> outboxNumber(DraftKind kind, const std::optional<std::int64_t>& number, const std::optional<OrderKey>& order) const;
    bool listedSince(DraftKind kind, std::int64_t number, std::int64_t since) const;

    std::shared_ptr<Core> core_;
    int observer_ = -1;
};

// One send to print, from before its request leaves to its end, which the placing send it belongs
// to gives it (ui/OrderPlacement.h). A default one names no cloud draft: ending it does nothing.
// Copies end the same send, once. One never ended (the process ending) stays on its way in the note,
// which the next start reads as stopped.
class DraftCloudLinks::PrintSend {
public:
    PrintSend() = default;

    // The end of the send, as the record of sends took it: unless it cannot have placed the order,
    // the cloud draft is used up.
    void ended(SendEnd end) const;

private:
    friend class DraftCloudLinks;
    struct Send;
    explicit PrintSend(std::shared_ptr<Send> send);

    std::shared_ptr<Send> send_;
};

struct DraftCloudLinks::PrintSendNoted {
    PrintSend send;
    std::optional<NoteFailure> notNoted;   // why the note could not say so
};

template <class Document>
DraftCloudLinks::PrintSendNoted DraftCloudLinks::printSendLeaves(Document& sent)
{
    return printSendLeaves(draftKindOf<Document>(), sent.orderIdentifier, orderKeyOf(sent));
}

template <class Document>
std::optional<OrderDiskManager::StoredDocument<Document>> DraftCloudLinks::loadOutboxOrder(std::string_view fileName) const
{
    std::optional<OrderDiskManager::StoredDocument<Document>> stored
        = store().template loadWithIdentity<Document>(fileName, OrderDiskManager::DirectoryName::outbox);
    if (stored)
        stored->document.orderIdentifier = outboxNumber(draftKindOf<Document>(), stored->document.orderIdentifier, orderKeyOf(stored->document));
    return stored;
}

template <class Document>
std::optional<DraftCloudLinks::KeptCloudDraft> DraftCloudLinks::cloudDraftOfStoredDraft(std::string_view fileName, const OrderKey& order) const
{
    return cloudDraftOfStoredDraft(draftKindOf<Document>(), fileName, order);
}

template <class Document>
bool DraftCloudLinks::listedSince(std::int64_t number, std::int64_t since) const
{
    return listedSince(draftKindOf<Document>(), number, since);
}

template <class Document>
std::optional<DraftCloudLinks::KeptCloudDraft> DraftCloudLinks::cloudDraftEditorMayKeep(const std::optional<std::int64_t>& number,
    const OrderKey& order) const
{
    return cloudDraftEditorMayKeep(draftKindOf<Document>(), number, order);
}

// One upload of a stored draft. Its outcome ends it; a handle dropped without one ends it as an
// upload that never left. Either way the next upload of the file waiting for its turn starts.
class DraftCloudLinks::Upload {
public:
    ~Upload();
    Upload(const Upload&) = delete;
    Upload& operator=(const Upload&) = delete;

    const UploadOf& draft() const { return draft_; }
    // Its draft was deleted before the request left (a delete stopped it), or it is over: it has
    // nothing to send. Any thread.
    bool draftDeleted() const;
    // Main loop, as the request is about to leave (again, when it waited since it began): how it
    // leaves, taken anew (see Leaving). One that waits for its user ends here, as one that never left.
    Leaving leave();

    // Main loop. The server's number into the draft as it is now: only while it is the file the
    // upload was made from and still carries the number the upload went with; a draft deleted on
    // the way has the cloud draft made for it deleted.
    ReplyRecorded replied(std::int64_t number);
    // Main loop. The upload ended without a number: failed, or answered without one. Returns where
    // the draft stands. The server having no such cloud draft as the one it went with (404) is no
    // failure of the network: that cloud draft is no more, replaced or deleted from elsewhere, and the
    // draft goes as a new cloud draft next.
    DraftSyncState failed(const NetworkError& error);
    DraftSyncState endedWithoutNumber();

private:
    friend class DraftCloudLinks;
    friend struct DraftCloudLinks::Core;
    Upload(std::weak_ptr<Core> core, UploadOf draft, std::uint64_t id);
    DraftSyncState end(DraftSyncEvent event, CloudDraftAnswer answer = CloudDraftAnswer::none);

    std::weak_ptr<Core> core_;
    UploadOf draft_;
    std::uint64_t id_;
    std::optional<std::int64_t> sentWith_;
    // The number the draft named when the upload took it: the reply's goes in only while the file
    // names it still, also when it went without it (a send to print may have used it up).
    std::optional<std::int64_t> takenFrom_;
    // The user whose session the request leaves with: the cloud draft it makes is that user's, and
    // only that session deletes it, whoever is logged in when the answer comes.
    std::optional<ServerAccount> account_;
    bool ended_ = false;
};
