/*
 * Exercises the order store against real files: the fixture sets up a device folder, builds a
 * store inside it, and each test saves small documents through the store, then checks them through
 * its reads or by looking at the disk directly. Damaged, foreign and older files are written
 * behind the store's back. Failed writes come from an injected error, a document that cannot be
 * encoded, or a folder replaced by a plain file. Saving and asking whether a file exists take a
 * bare name, while overwriting, loading and deleting take the file name with ".vdo"; many
 * expectations rest on that difference. Two tests add a second thread, and these must join it
 * before reading what it did.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <sys/stat.h>

#include "brochure/document/SaveBrochuresOrder.h"
#include "network/RequestBody.h"
#include "orders/store/DeviceHome.h"
#include "orders/store/OrderDiskManager.h"
#include "orders/store/StoreTestDocument.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Folder = OrderDiskManager::DirectoryName;

// GoogleTest builds a new fixture object for each test, so the store is constructed again every
// time and the tests can count files from an empty tree.
class OrderDiskManagerTest : public ::testing::Test {
protected:
    // Where the store puts TestSheet documents: its folder is named "SellingSheetOrder". With this
    // path a test can check, damage or remove files without going through the store.
    fs::path sheets(Folder folder = Folder::draft) const
    {
        return store.ordersDirectoryURL() / OrderDiskManager::rawValue(folder) / "SellingSheetOrder";
    }

    // The stream is a temporary, so it is flushed and closed when the statement ends, and the
    // store can read the whole text as soon as this returns. Binary mode keeps the bytes as given.
    static void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // Members are constructed in the order they are declared and destroyed in reverse. Swapping
    // these two would build the store before its device folder is chosen, and take the folder away
    // while the store still exists.
    testsupport::DeviceHome home;   // chosen before the store makes its tree there
    OrderDiskManager store;
};

TEST_F(OrderDiskManagerTest, CreatesTheFolderTreeAndKeepsFilesWhenCreatedAgain)
{
    const fs::path orders = foundation::documentsDirectory() / "orders";
    EXPECT_EQ(store.ordersDirectoryURL(), orders);
    for (const char* folder : { "draft_orders", "outbox_orders" })
        for (const char* kind : { "SellingSheetOrder", "SaveBrochuresOrder", "SaveTextileOrder" })
            EXPECT_TRUE(fs::is_directory(orders / folder / kind)) << folder << "/" << kind;

    ASSERT_TRUE(store.saveNew("kept", TestSheet { "one", 1 }, Folder::outbox));
    // A second store on the same tree meets folders that are already there. It has to accept them
    // and leave their files alone, or each start of the application would lose the stored orders.
    OrderDiskManager again;
    EXPECT_EQ(again.load<TestSheet>("kept.vdo", Folder::outbox), (TestSheet { "one", 1 }));

    // Customers' names and telephones: the tree and every order are the owner's alone.
    auto permissions = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    // The comparison is for equality with 0700. The mask perms::all is 07777, so a single group or
    // other bit, or a set-gid or sticky bit, is enough to fail it.
    for (const fs::path& folder : { orders, orders / "outbox_orders", sheets(Folder::outbox) })
        EXPECT_EQ(permissions(folder), fs::perms::owner_all) << folder;
    EXPECT_EQ(permissions(sheets(Folder::outbox) / "kept.vdo"), fs::perms::owner_read | fs::perms::owner_write);
}

// Two applications on one folder, each storing unsent orders as fast as it can: every order gets
// a file of its own, and none is written over another.
TEST_F(OrderDiskManagerTest, OrdersStoredAtOnceNeverReplaceEachOther)
{
    constexpr int perWriter = 40;
    // A store object of its own on the same folder, so distinct names have to hold between two
    // instances and not just between two calls on one.
    OrderDiskManager other;
    // Each writer fills its own vector, so the names need no lock. A failed ASSERT returns from
    // this lambda alone: that writer stops early, and the counts below then fail as well.
    auto storeAll = [](const OrderDiskManager& writer, const std::string& who, std::vector<std::string>& names) {
        for (int index = 0; index < perWriter; ++index) {
            const auto stored = writer.saveNewUnsent(std::optional(TestSheet { who + std::to_string(index), index }), Folder::outbox);
            ASSERT_TRUE(stored.result) << stored.result.cause();
            names.push_back(stored.name);
        }
    };
    std::vector<std::string> first;
    std::vector<std::string> second;
    std::thread writer([&] { storeAll(other, "b", second); });
    storeAll(store, "a", first);
    // The other thread writes to "second" until it ends, so nothing may read that vector or count
    // the files before this join.
    writer.join();

    std::set<std::string> titles;
    const auto files = store.listFiles<TestSheet>(Folder::outbox);
    // Titles are read back from the files' contents: a0 to a39 and b0 to b39 make 80. An order
    // written over by another would take its title with it and leave the set smaller.
    for (const StoredOrderFileInfo& file : *files)
        titles.insert(store.load<TestSheet>(file.fileName, Folder::outbox)->title);
    EXPECT_EQ(titles.size(), 2u * perWriter);
    std::set<std::string> names(first.begin(), first.end());
    names.insert(second.begin(), second.end());
    // A set drops duplicates, so if both writers were ever given the same name there would be at
    // most 79 here.
    EXPECT_EQ(names.size(), 2u * perWriter);
    // The folder starts empty, so whichever order comes first takes the plain name without a
    // number.
    EXPECT_TRUE(names.contains("Sin enviar"));
}

// A number going in changes the file's content, not its version: the file stays the file it was
// (its identity, the time it was first written), and says which version the server holds.
TEST_F(OrderDiskManagerTest, AnUpdateKeepsTheVersionAndSaysWhatTheServerHolds)
{
    SaveBrochuresOrder order;
    order.filename = "Bar Sol";
    ASSERT_TRUE(store.saveNew("Bar Sol", order, Folder::draft));
    // The first save makes version 1 and this overwrite makes version 2, so the check below tells
    // a counted revision from a constant one.
    ASSERT_TRUE(store.overwrite(order, "Bar Sol.vdo", Folder::draft));
    const auto before = store.loadWithIdentity<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft);
    ASSERT_TRUE(before && before->fileIdentity);
    EXPECT_EQ(before->revision, 2);
    // Saving alone leaves the server's record at its default; only the update below fills it.
    EXPECT_EQ(before->cloud, OrderDiskManager::CloudRecord {});

    // The call to updateKeepingVersion names no document type, so the signature of this
    // std::function is what tells it to read a SaveBrochuresOrder. The function edits the document
    // in place, and returning true asks for it to be written.
    const std::function<bool(OrderDiskManager::StoredDocument<SaveBrochuresOrder>&)> number = [](auto& current) {
        current.document.orderIdentifier = 31;
        // The revision noted here is the one the file already has, 2, so it must still be 2 after
        // the write for the record to describe this file.
        current.cloud = { .serverRevision = 2, .owner = ServerAccount("ana@velko.test", 7) };
        return true;
    };
    const OrderDiskManager::Update update = store.updateKeepingVersion(std::string_view("Bar Sol.vdo"), Folder::draft, number);
    EXPECT_TRUE(update.found && update.changed && update.written);
    const auto after = store.loadWithIdentity<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft);
    EXPECT_EQ(after->document.orderIdentifier, 31);
    // The content is different now, yet the version compares equal to the one read before. An
    // ordinary overwrite would have raised the revision to 3.
    EXPECT_EQ(after->version(), before->version());
    EXPECT_EQ(after->cloud, (OrderDiskManager::CloudRecord { .serverRevision = 2, .owner = ServerAccount("ana@velko.test", 7) }));
    EXPECT_EQ(after->created, before->created);
    // An earlier version wrote the owner's e-mail alone, as typed: it reads as that account.
    const std::filesystem::path path = store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Bar Sol.vdo";
    // An unreadable file gives an empty text, which then fails the search below with a message
    // instead of ending the test on an empty optional.
    std::string text = foundation::readFile(path).value_or("");
    const std::string written = R"("server_account":"ana@velko.test","server_account_id":7)";
    // This has to stop the test when the text is absent: replacing at npos would throw
    // out_of_range. It also pins the exact form in which the store writes the two fields.
    ASSERT_NE(text.find(written), std::string::npos) << text;
    // The account number goes, and the address gains a leading space and capitals. What is read
    // back must equal the account made from the plain lower-case address with no number.
    text.replace(text.find(written), written.size(), R"("server_account":" Ana@Velko.TEST")");
    ASSERT_TRUE(foundation::writeFileAtomically(path, text));
    EXPECT_EQ(store.loadWithIdentity<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft)->cloud.owner, ServerAccount("ana@velko.test"));
    // The store's record is the store's: documents never read it and no request body carries it.
    EXPECT_EQ(toJSONData(after->document)->find("file_identity"), std::string::npos);

    // A change that asks for nothing writes nothing; a missing file is not brought back.
    const std::function<bool(OrderDiskManager::StoredDocument<SaveBrochuresOrder>&)> nothing = [](auto&) { return false; };
    // The function returns false, so the update finds the file but reports no change, and the
    // server revision read next is still the 2 stored earlier.
    EXPECT_FALSE(store.updateKeepingVersion(std::string_view("Bar Sol.vdo"), Folder::draft, nothing).changed);
    EXPECT_EQ(store.loadWithIdentity<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft)->cloud.serverRevision, 2);
    // The same function that changed the first file is never given a document here, as there is
    // none to read. The check after it makes sure that no file was created in trying.
    EXPECT_FALSE(store.updateKeepingVersion(std::string_view("Otro.vdo"), Folder::draft, number).found);
    EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>("Otro", Folder::draft));
}

// An update reads the file and writes it under the store's one lock: a save of a newer version made
// meanwhile, on another thread, waits for it and is never undone by the older document it read.
TEST_F(OrderDiskManagerTest, AnUpdateNeverUndoesASaveMadeWhileItIsWritten)
{
    ASSERT_TRUE(store.saveNew("Alfa", HeldOrder { "primera", std::nullopt }, Folder::draft));

    std::mutex mutex;
    std::condition_variable changed;
    bool read = false;
    bool saving = false;
    // Atomic because both threads may read a HeldOrder and so enter the hook. The exchange lets
    // just the first one through to the waiting part; later reads return at once and cannot block
    // the save.
    std::atomic<bool> holding = true;
    // Stops the update halfway: it has read the old document and not yet written the new one. It
    // announces that with "read", then waits for "saving", which the main thread sets just before
    // its own save.
    HeldOrder::whileRead = [&] {
        if (!holding.exchange(false))
            return;
        std::unique_lock lock(mutex);
        read = true;
        changed.notify_all();
        // The wait is bounded, so a main thread that never answers makes the test go on and not
        // hang.
        changed.wait_for(lock, dispatch::defaultWait(), [&] { return saving; });
    };
    // Reads "primera" and gives it a number. Had the save below landed between that read and this
    // write, "primera" would come back over "segunda".
    std::thread updater([&] {
        const std::function<bool(OrderDiskManager::StoredDocument<HeldOrder>&)> number = [](auto& current) {
            current.document.orderIdentifier = 77;
            return true;
        };
        store.updateKeepingVersion(std::string_view("Alfa.vdo"), Folder::draft, number);
    });
    {
        std::unique_lock lock(mutex);
        // Going on before the update has read the file would let the save finish first, and the
        // test would no longer cover the overlap it is meant for.
        EXPECT_TRUE(changed.wait_for(lock, dispatch::defaultWait(), [&] { return read; }));
        // Set under the mutex that the hook's wait uses, so the change cannot slip in between its
        // check and its sleep and be missed.
        saving = true;
    }
    changed.notify_all();
    // The updater is released but may not have written yet. Under one lock this save comes after
    // the whole update, so "segunda" has to be what remains.
    const StoreResult saved = store.overwrite(HeldOrder { "segunda", std::nullopt }, "Alfa.vdo", Folder::draft);
    updater.join();
    // The hook is static and holds references to this test's local variables, so it must be
    // cleared before they go. Clearing it after the join means the updater can no longer be inside
    // it.
    HeldOrder::whileRead = nullptr;

    EXPECT_TRUE(saved);
    // A new store reads the file, so the answer comes from the disk and not from anything the
    // first store might remember.
    EXPECT_EQ(OrderDiskManager().load<HeldOrder>("Alfa.vdo", Folder::draft)->title, "segunda");
}

// Every write replaces the file, and the file system's creation date with it: the store keeps the
// time the file was first written, which later saves and numbers leave as it is. A file written
// before that time was kept keeps the date the file system gave it.
TEST_F(OrderDiskManagerTest, AFileKeepsTheTimeItWasFirstWritten)
{
    // The creation date as the listing gives it. A folder that cannot be listed and a file that is
    // not in it both come out as nullopt, which the caller asserts on.
    const auto listedCreation = [&](const std::string& fileName) {
        std::optional<std::chrono::system_clock::time_point> date;
        for (const StoredOrderFileInfo& file : store.listFiles<HeldOrder>(Folder::draft).value_or(std::vector<StoredOrderFileInfo> {})) {
            if (file.fileName == fileName)
                date = file.creationDate;
        }
        return date;
    };
    const auto before = std::chrono::system_clock::now();
    ASSERT_TRUE(store.saveNew("Alfa", HeldOrder { "primera", std::nullopt }, Folder::draft));
    const auto created = store.loadWithIdentity<HeldOrder>("Alfa.vdo", Folder::draft)->created;
    ASSERT_TRUE(created);
    // The stored time must keep the clock's precision: cut to whole seconds on its way to the
    // disk, it would usually fall before "before".
    EXPECT_GE(*created, before);
    EXPECT_LE(*created, std::chrono::system_clock::now());
    ASSERT_TRUE(store.overwrite(HeldOrder { "segunda", std::nullopt }, "Alfa.vdo", Folder::draft));
    EXPECT_EQ(store.loadWithIdentity<HeldOrder>("Alfa.vdo", Folder::draft)->created, created);

    const fs::path old = store.ordersDirectoryURL() / "draft_orders" / "SaveTextileOrder" / "Vieja.vdo";
    // Only the document's own field, with none of the store's record, as a file from before that
    // record would look.
    writeText(old, R"({"title":"vieja"})");
    // Taken before the overwrite, because that write puts a new file in place and the file
    // system's own date for the old one is lost with it.
    const auto fileSystemDate = listedCreation("Vieja.vdo");
    ASSERT_TRUE(fileSystemDate);
    // Nothing is recorded in the file, and reading does not fill the gap. The date appears in the
    // file's record once the overwrite below has carried it over.
    EXPECT_EQ(store.loadWithIdentity<HeldOrder>("Vieja.vdo", Folder::draft)->created, std::nullopt);
    ASSERT_TRUE(store.overwrite(HeldOrder { "nueva", std::nullopt }, "Vieja.vdo", Folder::draft));
    EXPECT_EQ(store.loadWithIdentity<HeldOrder>("Vieja.vdo", Folder::draft)->created, fileSystemDate);
}

TEST_F(OrderDiskManagerTest, AFailedWriteIsToldWithItsCause)
{
    // Lack of space and a read-only file system have words of their own. The other two errors add
    // nothing the user could act on, so the sentence stays as it was given.
    const struct {
        StoreResult result;
        const char* message;
    } cases[] = {
        { { std::make_error_code(std::errc::no_space_on_device) }, "Su pedido no se ha podido guardar: sin espacio en el dispositivo." },
        { { std::make_error_code(std::errc::read_only_file_system) }, "Su pedido no se ha podido guardar: carpeta de solo lectura." },
        { { std::make_error_code(std::errc::invalid_argument) }, "Su pedido no se ha podido guardar." },
        { { std::make_error_code(std::errc::no_such_file_or_directory) }, "Su pedido no se ha podido guardar." },
    };
    // The cause goes in before the final full stop: "guardar." becomes "guardar: carpeta de solo
    // lectura."
    for (const auto& testCase : cases)
        EXPECT_EQ(notStoredMessage("Su pedido no se ha podido guardar.", testCase.result), testCase.message);
    // A sentence given without its full stop must come out the same, so callers may write either
    // form.
    EXPECT_EQ(notStoredMessage("Su pedido no se ha podido guardar", cases[0].result), cases[0].message);

    // From the disk itself.
    testsupport::WriteFailure readOnly(std::errc::read_only_file_system);
    EXPECT_EQ(store.saveNewUnsent(std::optional(TestSheet { "x", 1 }), Folder::outbox).result.cause(), "carpeta de solo lectura");
}

// A store whose folders cannot be made (a device folder on a read-only disk, or one the user may
// not write) tells that cause, not that a folder is missing.
TEST_F(OrderDiskManagerTest, AFolderThatCannotBeMadeIsTheCause)
{
    const struct {
        std::errc error;
        const char* message;
    } cases[] = {
        { std::errc::read_only_file_system, "Su pedido no se ha podido guardar: carpeta de solo lectura." },
        { std::errc::permission_denied, "Su pedido no se ha podido guardar: la carpeta del dispositivo no permite escribir (permisos)." },
    };
    for (const auto& testCase : cases) {
        // The fixture's store has already made its tree. Removing it forces the save to make the
        // folders again, so the injected error strikes there and not at the order file.
        fs::remove_all(home.folder.path() / "Documents");
        // Declared inside the loop, so that each case's error ends with its own turn and the next
        // one starts clear of it.
        testsupport::WriteFailure refused(testCase.error);
        const StoreResult saved = store.saveNew("Bar Sol", TestSheet { "x", 1 }, Folder::draft);
        EXPECT_EQ(saved.error, testCase.error);
        EXPECT_EQ(notStoredMessage("Su pedido no se ha podido guardar", saved), testCase.message);
    }
}

TEST_F(OrderDiskManagerTest, DirectoryNamesHaveTheirRawValues)
{
    // These strings are folder names on the disk. With a different one, the store would look in a
    // new folder and leave the orders already stored behind in the old one.
    EXPECT_EQ(OrderDiskManager::rawValue(Folder::draft), "draft_orders");
    EXPECT_EQ(OrderDiskManager::rawValue(Folder::outbox), "outbox_orders");
    EXPECT_EQ(OrderDiskManager::directoryNameFromRawValue("outbox_orders"), Folder::outbox);
    // The match is exact, capitals included, and an unknown name gives nullopt instead of a
    // default folder.
    EXPECT_EQ(OrderDiskManager::directoryNameFromRawValue("Outbox_orders"), std::nullopt);
}

TEST_F(OrderDiskManagerTest, SaveNewWritesOnlyWhenTheNameIsFree)
{
    EXPECT_FALSE(store.fileExists<TestSheet>("Sin enviar", Folder::outbox));
    ASSERT_TRUE(store.saveNew("Sin enviar", TestSheet { "first", 1 }, Folder::outbox));
    EXPECT_TRUE(fs::exists(sheets(Folder::outbox) / "Sin enviar.vdo"));
    EXPECT_TRUE(store.fileExists<TestSheet>("Sin enviar", Folder::outbox));
    EXPECT_FALSE(store.fileExists<TestSheet>("Sin enviar", Folder::draft));

    // A taken name is refused and not replaced: the first document must still be there afterwards.
    // Replacing is left to overwrite.
    EXPECT_FALSE(store.saveNew("Sin enviar", TestSheet { "second", 2 }, Folder::outbox));
    EXPECT_EQ(store.load<TestSheet>("Sin enviar.vdo", Folder::outbox), (TestSheet { "first", 1 }));
}

TEST_F(OrderDiskManagerTest, OverwriteReplacesOnlyAnExistingFileNamedWithItsExtension)
{
    ASSERT_TRUE(store.saveNew("Sin enviar", TestSheet { "old", 1 }, Folder::draft));

    // The extension is not added for the caller. A bare name is refused even though "Sin
    // enviar.vdo" exists, and no file without an extension appears.
    EXPECT_FALSE(store.overwrite(TestSheet { "new", 2 }, "Sin enviar", Folder::draft));
    EXPECT_FALSE(fs::exists(sheets() / "Sin enviar"));
    EXPECT_FALSE(store.overwrite(TestSheet { "new", 2 }, "Other.vdo", Folder::draft));
    EXPECT_FALSE(fs::exists(sheets() / "Other.vdo"));

    EXPECT_TRUE(store.overwrite(TestSheet { "new", 2 }, "Sin enviar.vdo", Folder::draft));
    EXPECT_EQ(store.load<TestSheet>("Sin enviar.vdo", Folder::draft), (TestSheet { "new", 2 }));
}

TEST_F(OrderDiskManagerTest, AFailedWriteAnswersFalseAndKeepsTheStoredDocument)
{
    ASSERT_TRUE(store.saveNew("kept", TestSheet { "old", 1 }, Folder::draft));
    // The raw bytes are kept for comparison, so a change to the store's own record in the file
    // would show as well as one to the document.
    const std::string before = testsupport::readFile(sheets() / "kept.vdo");

    // A document that cannot be encoded.
    EXPECT_FALSE(store.overwrite(TestSheet { "new", 2, NAN }, "kept.vdo", Folder::draft));
    // JSON has no way to write NaN, so encoding fails. That must happen before the stored file is
    // touched, and a new name must not leave an empty or partial file behind.
    EXPECT_FALSE(store.saveNew("fresh", TestSheet { "new", 2, NAN }, Folder::draft));
    EXPECT_EQ(testsupport::readFile(sheets() / "kept.vdo"), before);
    EXPECT_FALSE(fs::exists(sheets() / "fresh.vdo"));

    // A folder that cannot be written: the kind's folder is a plain file.
    fs::remove_all(sheets(Folder::outbox));
    // With a plain file where the folder should be, the store can neither create the folder nor
    // put an order in it.
    writeText(sheets(Folder::outbox), "not a folder");
    EXPECT_FALSE(store.saveNew("any", TestSheet { "new", 2 }, Folder::outbox));

    // No temporary file is left behind.
    std::set<std::string> names;
    // Looks at every entry and not through listFiles, which shows only ".vdo" files and would hide
    // a leftover temporary one.
    for (const auto& entry : fs::directory_iterator(sheets()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string> { "kept.vdo" });
}

TEST_F(OrderDiskManagerTest, LoadReadsOnlyWholeValidDocumentsOfTheKind)
{
    ASSERT_TRUE(store.saveNew("good", TestSheet { "título", 7 }, Folder::draft));
    // Three kinds of damage: text cut in the middle of a string, valid JSON without the fields a
    // TestSheet needs, and a file of no bytes.
    writeText(sheets() / "broken.vdo", "{\"title\": \"cut");
    writeText(sheets() / "other.vdo", "{\"name\": 3}");
    writeText(sheets() / "empty.vdo", "");

    EXPECT_EQ(store.load<TestSheet>("good.vdo", Folder::draft), (TestSheet { "título", 7 }));
    // The damaged files, a missing one and a name without its extension all give the same nullopt,
    // so a caller cannot tell from load why there is no document.
    for (const char* fileName : { "broken.vdo", "other.vdo", "empty.vdo", "missing.vdo", "good" })
        EXPECT_EQ(store.load<TestSheet>(fileName, Folder::draft), std::nullopt) << fileName;
    EXPECT_EQ(store.load<TestSheet>("good.vdo", Folder::outbox), std::nullopt);
}

TEST_F(OrderDiskManagerTest, ABrochureOrderStoredWithASyncStateReadsBackWithoutOne)
{
    SaveBrochuresOrder order;
    order.filename = "Bar Sol";
    order.orderIdentifier = 4512;
    order.syncState = OrderSyncState::synced;
    ASSERT_TRUE(store.saveNew("Bar Sol", order, Folder::draft));
    EXPECT_TRUE(fs::exists(store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Bar Sol.vdo"));

    const auto loaded = store.load<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft);
    ASSERT_TRUE(loaded.has_value());
    // The sync state is dropped between save and load, while the order number saved beside it
    // survives.
    EXPECT_EQ(loaded->syncState, std::nullopt);
    EXPECT_EQ(loaded->filename, "Bar Sol");
    EXPECT_EQ(loaded->orderIdentifier, 4512);
    // Another kind's folder is another place.
    EXPECT_FALSE(store.fileExists<TestSheet>("Bar Sol", Folder::draft));
}

TEST_F(OrderDiskManagerTest, ListsEveryFileWithTheExactExtensionAndItsDates)
{
    // Five seconds of slack, because "broken.vdo" carries no recorded time and its date comes from
    // the file system, whose stamps can be coarser than the clock.
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(5);
    ASSERT_TRUE(store.saveNew("Sin enviar", TestSheet { "a", 1 }, Folder::outbox));
    // Listing goes by the name and does not parse the content, so a file that load would refuse is
    // still listed.
    writeText(sheets(Folder::outbox) / "broken.vdo", "not json");
    // None of these counts: the extension must be exactly ".vdo" in lower case, at the very end,
    // and with a name before it.
    for (const char* skipped : { "upper.VDO", "notes.txt", "vdo", ".vdo", "old.vdo.tmp", "mixed.Vdo" })
        writeText(sheets(Folder::outbox) / skipped, "{}");

    const auto files = store.listFiles<TestSheet>(Folder::outbox);
    ASSERT_TRUE(files.has_value());
    std::set<std::string> names;
    for (const StoredOrderFileInfo& file : *files) {
        names.insert(file.fileName);
        EXPECT_EQ(file.directory, Folder::outbox);
        EXPECT_GE(file.creationDate, before);
        EXPECT_GE(file.modificationDate, file.creationDate - std::chrono::seconds(1));
        EXPECT_LE(file.modificationDate, std::chrono::system_clock::now() + std::chrono::seconds(5));
    }
    EXPECT_EQ(names, (std::set<std::string> { "Sin enviar.vdo", "broken.vdo" }));

    // An empty folder gives an empty list, a missing folder gives nullopt. Callers can therefore
    // tell "no orders" from "could not look".
    EXPECT_EQ(store.listFiles<TestSheet>(Folder::draft), std::vector<StoredOrderFileInfo> {});
    fs::remove_all(sheets(Folder::draft));
    EXPECT_EQ(store.listFiles<TestSheet>(Folder::draft), std::nullopt);
}

TEST_F(OrderDiskManagerTest, RefusesNamesThatAreNotOnePlainPathComponent)
{
    // A file one level up that a path built from the name could reach.
    const fs::path outside = sheets().parent_path() / "escape.vdo";
    writeText(outside, "{\"title\":\"outside\"}");

    // The explicit length 5 keeps the zero byte inside the string; without it the text would end
    // at "nul", which is a plain name. The other entries cover the empty name, dots, separators
    // and control characters.
    for (const std::string& name : std::vector<std::string> { "", ".", "..", "../escape", "a/b", "line\nbreak", std::string("nul\0x", 5), "del\x7f" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.saveNew(name, TestSheet { "x", 1 }, Folder::draft));
        EXPECT_FALSE(store.fileExists<TestSheet>(name, Folder::draft));
        EXPECT_FALSE(store.overwrite(TestSheet { "x", 1 }, name, Folder::draft));
        EXPECT_EQ(store.load<TestSheet>(name, Folder::draft), std::nullopt);
        EXPECT_FALSE(store.deleteStoredOrderFile<TestSheet>(name, Folder::draft));
    }
    // In the loop the names have no extension, which is reason enough for overwrite to refuse
    // them. With ".vdo" the path leads to a file that really exists, so only the check of the name
    // can stop it.
    EXPECT_FALSE(store.overwrite(TestSheet { "x", 1 }, "../escape.vdo", Folder::draft));
    EXPECT_FALSE(store.deleteStoredOrderFile<TestSheet>("../escape.vdo", Folder::draft));
    EXPECT_EQ(testsupport::readFile(outside), "{\"title\":\"outside\"}");
    EXPECT_TRUE(fs::is_directory(sheets()));
    // Counts the raw entries: none of the refused saves left anything in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(sheets()), fs::directory_iterator()), 0);
}

TEST_F(OrderDiskManagerTest, DeletesOnlyAFileThatIsThere)
{
    ASSERT_TRUE(store.saveNew("gone", TestSheet { "a", 1 }, Folder::draft));
    EXPECT_FALSE(store.deleteStoredOrderFile<TestSheet>("gone.vdo", Folder::outbox));
    // Like overwrite, deleting wants the whole file name, and the folder has to be the one that
    // holds the file, as the line before shows.
    EXPECT_FALSE(store.deleteStoredOrderFile<TestSheet>("gone", Folder::draft));
    EXPECT_TRUE(store.deleteStoredOrderFile<TestSheet>("gone.vdo", Folder::draft));
    EXPECT_FALSE(fs::exists(sheets() / "gone.vdo"));
    EXPECT_FALSE(store.deleteStoredOrderFile<TestSheet>("gone.vdo", Folder::draft));
}

// Only regular files are orders: a folder, a link or a pipe named like one is not listed, read
// or deleted, and a link never leads a read outside the store.
TEST_F(OrderDiskManagerTest, OnlyRegularFilesAreOrders)
{
    testsupport::TemporaryFolder elsewhere;
    writeText(elsewhere.path() / "ajeno.json", "{\"title\":\"ajeno\",\"number\":9}");
    ASSERT_TRUE(store.saveNew("propio", TestSheet { "propio", 1 }, Folder::draft));
    fs::create_directory(sheets() / "Carpeta.vdo");
    // The target holds a valid TestSheet, so load can refuse this entry only because it is a link,
    // not because of its content.
    fs::create_symlink(elsewhere.path() / "ajeno.json", sheets() / "Enlace.vdo");
    // A link to a genuine order in the same folder is refused too; otherwise one order would be
    // listed twice under two names.
    fs::create_symlink(sheets() / "propio.vdo", sheets() / "Interno.vdo");
    // Opening a pipe for reading normally blocks until something writes to it, so a store that
    // opened it like a file would hang here.
    ASSERT_EQ(::mkfifo((sheets() / "Tubo.vdo").c_str(), 0600), 0);

    const auto files = store.listFiles<TestSheet>(Folder::draft);
    ASSERT_TRUE(files);
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(files->size(), 1u);
    EXPECT_EQ(files->front().fileName, "propio.vdo");
    for (const char* name : { "Carpeta.vdo", "Enlace.vdo", "Interno.vdo", "Tubo.vdo" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(store.load<TestSheet>(name, Folder::draft), std::nullopt);
        EXPECT_FALSE(store.deleteStoredOrderFile<TestSheet>(name, Folder::draft));
        // symlink_status looks at the link itself and not at its target, so this notices a deleted
        // link even while the file it pointed to remains.
        EXPECT_TRUE(fs::exists(fs::symlink_status(sheets() / name)));
    }
    EXPECT_TRUE(fs::is_directory(sheets() / "Carpeta.vdo"));
    EXPECT_EQ(testsupport::readFile(elsewhere.path() / "ajeno.json"), "{\"title\":\"ajeno\",\"number\":9}");
}

// The temporary file of a write does not lengthen the name: every name the store accepts is written.
TEST_F(OrderDiskManagerTest, TheLongestAcceptedNamesAreWritten)
{
    // The longest is 251 because ".vdo" adds 4 bytes: 251 + 4 = 255. A suffix for the temporary
    // file on top of that would already be too long.
    for (const std::size_t length : { 230, 240, 251 }) {
        const std::string name(length, 'n');
        EXPECT_TRUE(store.saveNew(name, TestSheet { "largo", 1 }, Folder::draft)) << length;
        EXPECT_EQ(store.load<TestSheet>(name + ".vdo", Folder::draft), (TestSheet { "largo", 1 })) << length;
    }
    // Its file name would pass the file system's 255 bytes: refused with that cause, which the
    // user is told, for a name one past the longest and for one far past it.
    for (const std::size_t length : { 252, 360 }) {
        const StoreResult saved = store.saveNew(std::string(length, 'n'), TestSheet { "largo", 1 }, Folder::draft);
        EXPECT_EQ(saved.error, std::errc::filename_too_long) << length;
        EXPECT_EQ(notStoredMessage("Su pedido no se ha podido guardar", saved),
            "Su pedido no se ha podido guardar: el nombre es demasiado largo para un nombre de fichero (caben 251 caracteres; "
            "una letra con tilde o una ñ ocupa dos).") << length;
        EXPECT_FALSE(store.fileExists<TestSheet>(std::string(length, 'n'), Folder::draft));
    }
    EXPECT_EQ(OrderDiskManager::checkName(std::string(251, 'n')).error, std::error_code());
    // This name is both too long and made of separators. The forbidden character is reported
    // first, as shortening the name would not make it valid.
    EXPECT_EQ(OrderDiskManager::checkName(std::string(300, '/')).error, std::errc::invalid_argument);
    // Just the three accepted lengths are there; the two refused saves added no file.
    EXPECT_EQ(store.listFiles<TestSheet>(Folder::draft)->size(), 3u);
}

TEST_F(OrderDiskManagerTest, UnsentOrdersTakeTheFirstFreeNumber)
{
    struct Case {
        std::vector<std::string> present;
        std::string expected;
    };
    // The search starts at the plain name and stops at the first gap. With "Sin enviar" and "Sin
    // enviar(2)" present, the plain name is taken and (1) is free, so (1) is the answer and not
    // (3).
    const Case cases[] = {
        { {}, "Sin enviar" },
        { { "Sin enviar" }, "Sin enviar(1)" },
        { { "Sin enviar", "Sin enviar(1)" }, "Sin enviar(2)" },
        { { "Sin enviar", "Sin enviar(2)" }, "Sin enviar(1)" },
        { { "Sin enviar(1)" }, "Sin enviar" },
        { { "Sin enviar", "Sin enviar(1)", "Sin enviar(2)", "Sin enviar(4)" }, "Sin enviar(3)" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.expected);
        // Emptied and made again on each turn, so that only the names in "present" are taken and
        // nothing remains from the case before.
        fs::remove_all(sheets(Folder::outbox));
        fs::create_directories(sheets(Folder::outbox));
        for (const std::string& name : testCase.present)
            ASSERT_TRUE(store.saveNew(name, TestSheet { name, 1 }, Folder::outbox));
        const std::string name = store.freeUnsentOrderName<TestSheet>(Folder::outbox);
        EXPECT_EQ(name, testCase.expected);
        // The name returned must be one that saveNew really accepts, and saveNew refuses a name in
        // use.
        EXPECT_TRUE(store.saveNew(name, TestSheet { name, 1 }, Folder::outbox));
    }
    // Each folder and kind counts on its own.
    EXPECT_EQ(store.freeUnsentOrderName<TestSheet>(Folder::draft), "Sin enviar");
    EXPECT_EQ(store.freeUnsentOrderName<SaveBrochuresOrder>(Folder::outbox), "Sin enviar");
}

TEST_F(OrderDiskManagerTest, AnyNameTakesTheFirstFreeNumber)
{
    const std::string base = "2024-03-05-17-42-09";
    // Asking does not reserve the name: the first turn of the loop asks again and gets the same
    // one. It counts as taken only once an order is saved under it.
    EXPECT_EQ(store.freeOrderName<TestSheet>(base, Folder::draft), base);
    for (const char* expected : { "2024-03-05-17-42-09", "2024-03-05-17-42-09(1)", "2024-03-05-17-42-09(2)" }) {
        const std::string name = store.freeOrderName<TestSheet>(base, Folder::draft);
        EXPECT_EQ(name, expected);
        ASSERT_TRUE(store.saveNew(name, TestSheet { name, 1 }, Folder::draft));
    }
    // Anything at the path counts as taken, not only a readable order file.
    fs::create_directory(sheets() / "2024-03-05-17-42-10.vdo");
    EXPECT_EQ(store.freeOrderName<TestSheet>("2024-03-05-17-42-10", Folder::draft), "2024-03-05-17-42-10(1)");
}

}
