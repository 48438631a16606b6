#include <gtest/gtest.h>

#include <ostream>

#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DeviceHome.h"
#include "orders/store/KeepNamedDraft.h"
#include "orders/store/NamedDrafts.h"
#include "orders/store/SyncTestFixture.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/json/Date.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;

SaveBrochuresOrder menuOf(const OrderIdentity& identity, BrochureType kind = BrochureType::chalkboard, std::string pold = "100400")
{
    SaveBrochuresOrder order;
    order.menu.orderType = kind;
    order.menu.customer.pold = std::move(pold);
    order.menu.customer.name = "Taberna";
    setOrderIdentity(order, identity);
    return order;
}

// An order's identity once it names its bar and kind, as an editor's does.
OrderIdentity orderFor(BrochureType kind = BrochureType::chalkboard, std::string pold = "100400")
{
    OrderIdentity identity;
    identity.setKind(*orderKindOf(menuOf(identity, kind)));
    identity.setBar({ std::move(pold), "Taberna" });
    return identity;
}

enum class Outcome { editors, files, deliberateCopy };

// The order the editor's draft `kept` is once kept as `name`, over whatever file of that name is
// stored, by an editor that holds the named draft `heldName` and no cloud draft.
OrderIdentity identityKeptAs(const OrderDiskManager& store, const OrderIdentity& editor, const SaveBrochuresOrder& kept,
    std::string_view name, const std::optional<std::string>& heldName)
{
    return keptDraftAs(OrderSendStates::shared(), store, editor, kept, name, heldName, KeptOverFound { .file = storedOrderKeptOver(store, kept, name) })
        .identity;
}

struct KeptAsCase {
    const char* what;
    std::optional<std::string> heldName;
    enum class File { none, editorsOrder, anotherOrder, anotherOrderOfAnotherKind } file;
    Outcome outcome;
};

void PrintTo(const KeptAsCase& row, std::ostream* out)
{
    *out << row.what;
}

// Which order the editor's draft is once kept as "A", by the name the editor holds and the file
// already kept as "A".
const KeptAsCase keptAsCases[] = {
    { "UnderTheHeldName", "A", KeptAsCase::File::none, Outcome::editors },
    { "ByAnEditorThatHoldsNoName", std::nullopt, KeptAsCase::File::none, Outcome::editors },
    { "UnderANewName", "B", KeptAsCase::File::none, Outcome::deliberateCopy },
    { "OverAFileWithTheEditorsOrder", "B", KeptAsCase::File::editorsOrder, Outcome::editors },
    { "OverAnotherOrdersFile", "B", KeptAsCase::File::anotherOrder, Outcome::files },
    { "OverAnotherOrdersFileUnderTheHeldName", "A", KeptAsCase::File::anotherOrder, Outcome::files },
    { "OverAnotherOrdersFileByAnEditorThatHoldsNoName", std::nullopt, KeptAsCase::File::anotherOrder, Outcome::files },
    { "OverAFileOfAnotherKind", "B", KeptAsCase::File::anotherOrderOfAnotherKind, Outcome::files },
};

class IdentityKeptAsTest : public ::testing::TestWithParam<KeptAsCase> {
protected:
    testsupport::DeviceHome home;
    OrderDiskManager store;
};

TEST_P(IdentityKeptAsTest, IsTheFilesOrderOverAFileAndACopyOnlyUnderANameNoFileHolds)
{
    const KeptAsCase& row = GetParam();
    const OrderIdentity editor = orderFor();
    const SaveBrochuresOrder kept = menuOf(editor);
    std::optional<OrderIdentity> file;
    if (row.file == KeptAsCase::File::editorsOrder)
        file = editor;
    else if (row.file == KeptAsCase::File::anotherOrder)
        file = orderFor();
    else if (row.file == KeptAsCase::File::anotherOrderOfAnotherKind)
        file = orderFor(BrochureType::wineA4);
    if (file) {
        file->copy = makeOrderCopy();   // kept from another editing copy
        const BrochureType kind = row.file == KeptAsCase::File::anotherOrderOfAnotherKind ? BrochureType::wineA4 : BrochureType::chalkboard;
        ASSERT_TRUE(store.saveNew("A", menuOf(*file, kind), Folder::draft));
    }

    const OrderIdentity identity = identityKeptAs(store, editor, kept, "A", row.heldName);
    SaveBrochuresOrder written = kept;
    setOrderIdentity(written, identity);
    switch (row.outcome) {
    case Outcome::editors:
        EXPECT_EQ(identity, editor);
        break;
    case Outcome::files: {
        // The file's order, as the kept kind of document: the file's copy, its draft's key for the kind.
        OrderIdentity asKept = *file;
        asKept.setKind(*orderKindOf(kept));
        EXPECT_EQ(orderKeyOf(written), asKept.key);
        EXPECT_NE(orderKeyOf(written), orderKeyOf(kept));
        EXPECT_EQ(identity.copy, file->copy);
        EXPECT_EQ(identity.bar, file->bar);
        break;
    }
    case Outcome::deliberateCopy:
        EXPECT_NE(orderKeyOf(written), orderKeyOf(kept));
        EXPECT_NE(identity.copy, editor.copy);
        EXPECT_EQ(identity.bar, editor.bar);
        EXPECT_EQ(orderKindOf(written), orderKindOf(kept));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(NamedDrafts, IdentityKeptAsTest, ::testing::ValuesIn(keptAsCases),
    [](const ::testing::TestParamInfo<KeptAsCase>& info) { return std::string(info.param.what); });

// Kept over the file of another bar's order, the draft is that file's draft for the bar it names now:
// the key the file's draft had for that bar, which the questions of that bar's sends know.
TEST(IdentityKeptAs, OverAnotherBarsFileIsThatDraftsOrderForTheKeptBar)
{
    testsupport::DeviceHome home;
    OrderDiskManager store;
    OrderIdentity file = orderFor(BrochureType::chalkboard, "100200");
    file.setBar({ "100400", "Taberna" });
    const OrderKey forTheKeptBar = file.key;
    file.setBar({ "100200", "Taberna" });
    ASSERT_TRUE(store.saveNew("A", menuOf(file, BrochureType::chalkboard, "100200"), Folder::draft));

    const SaveBrochuresOrder kept = menuOf(orderFor());
    const OrderIdentity identity = identityKeptAs(store, orderFor(), kept, "A", std::optional<std::string>("B"));
    EXPECT_EQ(identity.key, forTheKeptBar);
    EXPECT_EQ(identity.bar->pold, "100400");
}


// A record of sends that cannot be read (here a folder stands in its place) says nothing of the
// editor's sends: keeping takes that for an open send, and the kept draft stays the editor's order,
// over another order's file too.
TEST(IdentityKeptAs, AnUnreadableRecordOfSendsCountsAsAnOpenSend)
{
    testsupport::DeviceHome home;
    OrderDiskManager store;
    const OrderIdentity editor = orderFor();
    const OrderIdentity file = orderFor();
    ASSERT_TRUE(store.saveNew("A", menuOf(file), Folder::draft));
    ASSERT_EQ(identityKeptAs(store, editor, menuOf(editor), "A", std::nullopt).key, file.key);

    std::filesystem::create_directory(foundation::documentsDirectory() / OrderSendStates::fileName);
    ASSERT_TRUE(OrderSendStates::shared().ownSendsOf(editor.key, OrderContent<SaveBrochuresOrder>::digestForm).problem);
    EXPECT_EQ(identityKeptAs(store, editor, menuOf(editor), "A", std::nullopt), editor);
}

// The table decides every case as the rule says, each cell by exactly one of its clauses.
TEST(KeptDraftTable, NeverCutsAnOpenSendTakesAFilesOrderOrMakesACopyOnlyOtherwiseAndKeepsOneCloudDraftAName)
{
    constexpr KeptOrderSends everySends[] = { KeptOrderSends::noneOpen, KeptOrderSends::open };
    constexpr KeptName everyName[] = { KeptName::own, KeptName::sameInTheCloud, KeptName::sameInTheNewerCloudDraft, KeptName::other };
    constexpr KeptOverFile everyFile[] = { KeptOverFile::none, KeptOverFile::sameOrder, KeptOverFile::sameOrderInTheCloud,
        KeptOverFile::anotherOrder, KeptOverFile::anotherOrderInTheCloud };
    for (const KeptOrderSends editors : everySends) {
        for (const KeptName name : everyName) {
            for (const KeptOverFile file : everyFile) {
                SCOPED_TRACE(testing::Message() << "sends " << static_cast<int>(editors) << ", name " << static_cast<int>(name) << ", file "
                                                << static_cast<int>(file));
                const bool open = editors == KeptOrderSends::open;
                const bool another = file == KeptOverFile::anotherOrder || file == KeptOverFile::anotherOrderInTheCloud;
                const bool filesInTheCloud = file == KeptOverFile::sameOrderInTheCloud || file == KeptOverFile::anotherOrderInTheCloud;
                KeptDraft expected;
                // The editor's cloud draft kept under its own name, over a file whose cloud draft it
                // replaced: that one. Else over a file that names a cloud draft, that one: one name,
                // one cloud draft. Else the one the editor holds, kept under its own name, also over
                // a file that names none.
                if (name == KeptName::sameInTheNewerCloudDraft)
                    expected.cloudDraft = KeptCloudDraft::editors;
                else if (filesInTheCloud)
                    expected.cloudDraft = KeptCloudDraft::files;
                else if (name == KeptName::sameInTheCloud)
                    expected.cloudDraft = KeptCloudDraft::editors;
                // Waiting in the outbox, or maybe placed unseen: the kept draft stays that order, over
                // any file and under any name (an order placed and seen asks by what it held). So
                // does the editor's cloud draft kept where it updates it: the draft is that cloud
                // draft's order.
                if (!open && another && expected.cloudDraft != KeptCloudDraft::editors)
                    expected.order = KeptAs::files;   // kept back over another order's draft, whatever its sends
                else if (!open && file == KeptOverFile::none && name == KeptName::other)
                    expected.order = KeptAs::deliberateCopy;   // a new name no file holds
                EXPECT_EQ(keptDraft(editors, name, file), expected);
            }
        }
    }
}

// How the sends of an order stand, as the record of sends and the outbox keep them.
enum class Sends { none, waiting, unanswered, placedUnseen, placedSeen };

struct KeptWithSends {
    const char* what;
    Sends editors;
    std::optional<std::string> heldName;
    KeptAsCase::File file;
    Sends files;
    Outcome outcome;
};

void PrintTo(const KeptWithSends& row, std::ostream* out)
{
    *out << row.what;
}

// A chalkboard for 100400 kept as "A" by an editor whose order, and the order of the file kept
// over, stand as each row says.
const KeptWithSends keptWithSendsCases[] = {
    { "UnansweredFreshOrderOverAnotherOrdersFile", Sends::unanswered, std::nullopt, KeptAsCase::File::anotherOrder, Sends::none, Outcome::editors },
    { "UnansweredOverAnotherOrdersPlacedFile", Sends::unanswered, std::nullopt, KeptAsCase::File::anotherOrder, Sends::placedSeen, Outcome::editors },
    { "UnansweredOverTheFileOfItsHeldName", Sends::unanswered, "A", KeptAsCase::File::anotherOrder, Sends::placedSeen, Outcome::editors },
    { "UnansweredOverAnotherOrdersUnansweredFile", Sends::unanswered, "B", KeptAsCase::File::anotherOrder, Sends::unanswered, Outcome::editors },
    { "UnansweredUnderANewName", Sends::unanswered, "B", KeptAsCase::File::none, Sends::none, Outcome::editors },
    { "PlacedUnseenOverAnotherOrdersFile", Sends::placedUnseen, "B", KeptAsCase::File::anotherOrder, Sends::none, Outcome::editors },
    { "WaitingInTheOutboxOverAnotherOrdersFile", Sends::waiting, std::nullopt, KeptAsCase::File::anotherOrder, Sends::waiting, Outcome::editors },
    { "WaitingInTheOutboxUnderANewName", Sends::waiting, "B", KeptAsCase::File::none, Sends::none, Outcome::editors },
    { "KeptBackOverAnUnansweredOrdersFile", Sends::none, "B", KeptAsCase::File::anotherOrder, Sends::unanswered, Outcome::files },
    { "KeptBackOverAnOrderWaitingInTheOutbox", Sends::none, "B", KeptAsCase::File::anotherOrder, Sends::waiting, Outcome::files },
    { "PlacedAndSeenOverAnotherOrdersUnansweredFile", Sends::placedSeen, "B", KeptAsCase::File::anotherOrder, Sends::unanswered, Outcome::files },
    { "PlacedAndSeenUnderANewName", Sends::placedSeen, "B", KeptAsCase::File::none, Sends::none, Outcome::deliberateCopy },
};

class IdentityKeptWithSendsTest : public ::testing::TestWithParam<KeptWithSends> {
protected:
    // The order's sends as the row says: a send noted and ended in the record, a success shown, or
    // a file kept in the outbox.
    void send(const OrderIdentity& order, Sends sends)
    {
        OrderSendStates& record = OrderSendStates::shared();
        const SaveBrochuresOrder menu = menuOf(order);
        const json::Date time = json::Date::fromTimePoint(std::chrono::system_clock::now());
        const SendId id = makeSendId();
        switch (sends) {
        case Sends::none:
            return;
        case Sends::waiting:
            ASSERT_TRUE(store.saveNewUnsent(std::optional(menu), Folder::outbox).result);
            return;
        case Sends::unanswered:
        case Sends::placedUnseen:
        case Sends::placedSeen:
            ASSERT_FALSE(record.beginSend(order.key, id, time, orderDigestOf(menu)));
            ASSERT_FALSE(record.settleSend(order.key, id, time, sends == Sends::unanswered ? SendEnd::noReply : SendEnd::placed));
            if (sends == Sends::placedSeen)
                record.successShown(order.key, id, OrderContent<SaveBrochuresOrder>::digestForm, { orderDigestOf(menu) });
            return;
        }
    }

    testsupport::DeviceHome home;
    OrderDiskManager store;
};

TEST_P(IdentityKeptWithSendsTest, StaysTheEditorsOrderWhileASendOfItIsOpen)
{
    const KeptWithSends& row = GetParam();
    const OrderIdentity editor = orderFor();
    std::optional<OrderIdentity> file;
    if (row.file == KeptAsCase::File::anotherOrder) {
        file = orderFor();
        ASSERT_TRUE(store.saveNew("A", menuOf(*file), Folder::draft));
        send(*file, row.files);
    }
    send(editor, row.editors);

    const OrderIdentity identity = identityKeptAs(store, editor, menuOf(editor), "A", row.heldName);
    switch (row.outcome) {
    case Outcome::editors:
        EXPECT_EQ(identity, editor);
        break;
    case Outcome::files:
        EXPECT_EQ(identity.key, file->key);
        EXPECT_EQ(identity.copy, file->copy);
        break;
    case Outcome::deliberateCopy:
        EXPECT_NE(identity.key, editor.key);
        EXPECT_NE(identity.copy, editor.copy);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(NamedDrafts, IdentityKeptWithSendsTest, ::testing::ValuesIn(keptWithSendsCases),
    [](const ::testing::TestParamInfo<KeptWithSends>& info) { return std::string(info.param.what); });

// An editor's order whose send got no answer, kept over the synchronised draft "Luna" of another
// order: the file holds the editor's order, which the editor keeps, and updates Luna's cloud draft.
class KeepNamedDraftTest : public testsupport::OrderSyncTest { };

TEST_F(KeepNamedDraftTest, AnUnansweredOrderKeptOverAnotherOrdersFileStaysItsOrderAndTakesTheFilesCloudDraft)
{
    struct Editor {
        OrderIdentity orderIdentity;
        std::optional<std::string> heldDraftName;
        std::optional<std::int64_t> orderIdentifier;
    } editor;
    const OrderIdentity luna = orderFor();
    ASSERT_TRUE(store.saveNew("Luna", menuOf(luna), Folder::draft));
    ASSERT_TRUE(numberStoredDocument<SaveBrochuresOrder>(store, "Luna.vdo", Folder::draft, 61, "ana@velko.test"));
    editor.orderIdentity = orderFor();
    const SaveBrochuresOrder kept = menuOf(editor.orderIdentity);
    const json::Date time = json::Date::fromTimePoint(std::chrono::system_clock::now());
    const SendId id = makeSendId();
    ASSERT_FALSE(OrderSendStates::shared().beginSend(editor.orderIdentity.key, id, time, orderDigestOf(kept)));
    ASSERT_FALSE(OrderSendStates::shared().settleSend(editor.orderIdentity.key, id, time, SendEnd::noReply));
    const OrderIdentity sent = editor.orderIdentity;

    ASSERT_TRUE(keepNamedDraft(OrderSendStates::shared(), links, editor, kept, "Luna", true));
    EXPECT_EQ(editor.orderIdentity, sent);
    EXPECT_EQ(editor.heldDraftName, "Luna");
    EXPECT_EQ(editor.orderIdentifier, 61);
    const auto stored = store.load<SaveBrochuresOrder>("Luna.vdo", Folder::draft);
    ASSERT_TRUE(stored);
    EXPECT_EQ(orderKeyOf(*stored), sent.key);
    EXPECT_EQ(stored->orderIdentifier, 61);
}
}
