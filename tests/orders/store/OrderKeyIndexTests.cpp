// The store's index of order keys: the copies of an order found through it are those a read of
// every stored file finds, whatever wrote, changed or removed the files, the store or anything
// else, across restarts and with the index's own file missing or damaged; and a use reads only the
// files changed since the last.
#include "orders/store/OrderCopies.h"
#include "orders/store/OrderKeyIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

#include "orders/store/DeviceHome.h"
#include "platform/foundation/FileIO.h"

namespace {

namespace fs = std::filesystem;
using Folder = OrderDiskManager::DirectoryName;
using namespace std::chrono_literals;

// The copies as a read of every stored file finds them, in one order.
std::vector<OrderDigest> everyFileRead(const OrderDiskManager& store, const OrderKey& key)
{
    std::vector<OrderDigest> copies;
    const auto addFrom = [&]<class Document>(std::type_identity<Document>, Folder folder) {
        for (const StoredOrderFileInfo& file : store.listFiles<Document>(folder).value_or(std::vector<StoredOrderFileInfo> {})) {
            if (const std::optional<Document> stored = store.load<Document>(file.fileName, folder))
                addStoredCopy(*stored, key, copies);
        }
    };
    for (const Folder folder : OrderDiskManager::allDirectoryNames) {
        addFrom(std::type_identity<SaveBrochuresOrder> {}, folder);
        addFrom(std::type_identity<SaveTextileOrder> {}, folder);
    }
    std::ranges::sort(copies);
    return copies;
}

std::vector<OrderDigest> foundThroughTheIndex(const OrderDiskManager& store, const OrderKey& key)
{
    std::vector<OrderDigest> copies = storedCopiesOf(store, key);
    std::ranges::sort(copies);
    return copies;
}

template <class Document>
void giveKey(Document& document, const OrderKey& key)
{
    OrderIdentity identity;
    identity.key = key;
    setOrderIdentity(document, identity);
}

// A drink menu or a textile order of the order `key`; `variant` changes what it holds, not its size.
SaveBrochuresOrder menu(const OrderKey& key, int variant)
{
    SaveBrochuresOrder order;
    order.menu.customer.name = "Bar " + std::to_string(variant % 10);
    giveKey(order, key);
    return order;
}

SaveTextileOrder textiles(const OrderKey& key, int variant)
{
    SaveTextileOrder order;
    order.orderInformation.message = "Feria " + std::to_string(variant % 10);
    giveKey(order, key);
    return order;
}

class OrderKeyIndexTest : public ::testing::Test {
protected:
    void SetUp() override { order_key_index::forgetForTesting(); }
    void TearDown() override
    {
        foundation::simulateReadFailure({});
        foundation::simulateWriteFailure({});
        if (marginBefore_)
            order_key_index::setRecentChangeMarginForTesting(*marginBefore_);
        order_key_index::forgetForTesting();
    }

    // The device as the next process finds it.
    static void restart() { order_key_index::forgetForTesting(); }

    fs::path folderOf(std::string_view kind, Folder folder) const
    {
        return store.ordersDirectoryURL() / OrderDiskManager::rawValue(folder) / kind;
    }
    fs::path indexFile() const { return order_key_index::indexFile(store.ordersDirectoryURL()); }

    static void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }
    static std::string readText(const fs::path& path)
    {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }

    template <class Document>
    static std::string encoded(const Document& document)
    {
        return makeJSONEncoder().encode(document).value();
    }

    // Files old enough for their times to tell any later change, which a test must then make
    // change those times.
    void trustFileTimesAtOnce() { marginBefore_ = order_key_index::setRecentChangeMarginForTesting(0ns); }

    std::optional<std::chrono::nanoseconds> marginBefore_;
    testsupport::DeviceHome home;
    OrderDiskManager store;
};

// Random steps over a few names, orders, both kinds and both folders: the store's writes and
// deletes, files written, rewritten in place, renamed, damaged or removed behind its back, a
// folder replaced, or a parent of the folders moved away and copied back, reads or writes failing for a while, restarts with the index's file kept,
// removed or damaged and files changed before the next look. After each step every order's copies
// found through the index are those a read of every file finds.
TEST_F(OrderKeyIndexTest, FindsTheCopiesAReadOfEveryFileFinds)
{
    const std::vector<OrderKey> keys { makeOrderKey(), makeOrderKey(), makeOrderKey() };
    const std::vector<std::string> names { "A", "B", "C" };
    const std::string_view kinds[] = { "SaveBrochuresOrder", "SaveTextileOrder" };
    std::mt19937 random(20'240'517);
    const auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    const auto anyFolder = [&] { return OrderDiskManager::allDirectoryNames[pick(2)]; };
    const auto anyKey = [&]() -> const OrderKey& { return keys[pick(keys.size())]; };
    const auto anyFile = [&](fs::path& path) {
        path = folderOf(kinds[pick(2)], anyFolder()) / (names[pick(names.size())] + ".vdo");
        return fs::exists(path);
    };
    std::ostringstream steps;

    // A change of the files that the store does not make.
    const auto changeBehindItsBack = [&] {
        fs::path path;
        switch (pick(6)) {
        case 0: {   // written, or rewritten in place, as either kind
            anyFile(path);
            const int variant = static_cast<int>(pick(10));
            writeText(path, pick(2) == 0 ? encoded(menu(anyKey(), variant)) : encoded(textiles(anyKey(), variant)));
            steps << "written in place " << path << "\n";
            break;
        }
        case 1:
            if (anyFile(path)) {
                writeText(path, pick(2) == 0 ? "{" : "");
                steps << "damaged " << path << "\n";
            }
            break;
        case 2: {   // renamed, over another or into the other folder
            fs::path to;
            if (anyFile(path)) {
                anyFile(to);
                fs::rename(path, to);
                steps << "renamed " << path << " to " << to << "\n";
            }
            break;
        }
        case 3:
            if (anyFile(path)) {
                fs::remove(path);
                steps << "removed " << path << "\n";
            }
            break;
        case 4: {   // the device's Documents, or the orders' tree, moved away and copied back
            const fs::path folder = pick(2) == 0 ? store.ordersDirectoryURL() : store.ordersDirectoryURL().parent_path();
            const fs::path aside = folder.string() + ".aside";
            fs::rename(folder, aside);
            fs::copy(aside, folder, fs::copy_options::recursive);
            fs::remove_all(aside);
            steps << "tree replaced " << folder << "\n";
            break;
        }
        default: {   // a folder replaced by another that holds one of its files
            const fs::path folder = folderOf(kinds[pick(2)], anyFolder());
            const fs::path aside = folder.string() + ".aside";
            fs::rename(folder, aside);
            fs::create_directory(folder);
            for (const auto& entry : fs::directory_iterator(aside)) {
                fs::copy_file(entry.path(), folder / entry.path().filename());
                break;
            }
            fs::remove_all(aside);
            steps << "folder replaced " << folder << "\n";
            break;
        }
        }
    };

    for (int step = 0; step < 300; ++step) {
        steps << step << ": ";
        switch (pick(8)) {
        case 0: {
            const std::string& name = names[pick(names.size())];
            const Folder folder = anyFolder();
            const bool kept
                = pick(2) == 0 ? bool(store.saveNew(name, menu(anyKey(), step), folder)) : bool(store.saveNew(name, textiles(anyKey(), step), folder));
            steps << "saveNew " << name << (kept ? "" : " (not kept)") << "\n";
            break;
        }
        case 1: {   // another order over a file
            const std::string fileName = names[pick(names.size())] + ".vdo";
            const Folder folder = anyFolder();
            const bool kept = pick(2) == 0 ? bool(store.overwrite(menu(anyKey(), step), fileName, folder))
                                           : bool(store.overwrite(textiles(anyKey(), step), fileName, folder));
            steps << "overwrite " << fileName << (kept ? "" : " (not kept)") << "\n";
            break;
        }
        case 2: {
            const std::string fileName = names[pick(names.size())] + ".vdo";
            const Folder folder = anyFolder();
            const bool deleted = pick(2) == 0 ? store.deleteStoredOrderFile<SaveBrochuresOrder>(fileName, folder)
                                              : store.deleteStoredOrderFile<SaveTextileOrder>(fileName, folder);
            steps << "delete " << fileName << (deleted ? "" : " (none)") << "\n";
            break;
        }
        case 3:
        case 4:
            changeBehindItsBack();
            break;
        case 5: {
            const bool failing = pick(2) == 0;
            foundation::simulateReadFailure(failing ? std::make_error_code(std::errc::io_error) : std::error_code {});
            steps << "reads " << (failing ? "fail" : "work") << "\n";
            break;
        }
        case 6: {   // the index's file among them
            const bool failing = pick(3) == 0;
            foundation::simulateWriteFailure(failing ? std::make_error_code(std::errc::no_space_on_device) : std::error_code {});
            steps << "writes " << (failing ? "fail" : "work") << "\n";
            break;
        }
        default: {   // the index's file kept, removed, damaged or cut short; files changed meanwhile
            const std::size_t how = pick(4);
            if (how == 1)
                fs::remove(indexFile());
            if (how == 2)
                writeText(indexFile(), "{\"form\":1,\"folders\":[{\"folder\":");
            if (how == 3 && fs::exists(indexFile()))
                fs::resize_file(indexFile(), fs::file_size(indexFile()) / 2);
            restart();
            steps << "restart (index file " << how << ")\n";
            for (std::size_t changes = pick(3); changes > 0; --changes)
                changeBehindItsBack();
            break;
        }
        }
        for (const OrderKey& key : keys)
            ASSERT_EQ(foundThroughTheIndex(store, key), everyFileRead(store, key)) << "order " << (&key - keys.data()) << " after:\n" << steps.str();
    }
}

// A use reads only what changed: the first, every file; each later one, the files the store or
// anyone else wrote since; the next process, the files changed while none was watching; with the
// index's file missing or damaged, every file again. The index's file is the owner's alone.
TEST_F(OrderKeyIndexTest, ReadsOnlyTheFilesChangedSince)
{
    trustFileTimesAtOnce();
    std::vector<OrderKey> keys;
    for (int number = 0; number < 20; ++number) {
        keys.push_back(makeOrderKey());
        ASSERT_TRUE(store.saveNew("Carta " + std::to_string(number), menu(keys.back(), number), Folder::draft));
    }
    const OrderKey textileOrder = makeOrderKey();
    ASSERT_TRUE(store.saveNew("Sin enviar", textiles(textileOrder, 1), Folder::outbox));
    ASSERT_TRUE(store.saveNew("Camisetas", textiles(textileOrder, 2), Folder::draft));
    EXPECT_EQ(indexStoredCopies(store), 22u);
    EXPECT_EQ(indexStoredCopies(store), 0u);
    EXPECT_EQ(fs::status(indexFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(foundThroughTheIndex(store, textileOrder), everyFileRead(store, textileOrder));
    EXPECT_EQ(foundThroughTheIndex(store, textileOrder).size(), 2u);

    // The store's writes and deletes, and a file written beside it.
    const OrderKey behind = makeOrderKey();
    ASSERT_TRUE(store.saveNew("Nueva", menu(keys[0], 9), Folder::draft));
    ASSERT_TRUE(store.overwrite(menu(keys[2], 1), "Carta 1.vdo", Folder::draft));
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Carta 3.vdo", Folder::draft));
    writeText(folderOf("SaveBrochuresOrder", Folder::outbox) / "Copia.vdo", encoded(menu(behind, 4)));
    EXPECT_EQ(indexStoredCopies(store), 3u);
    for (const OrderKey& key : { keys[0], keys[1], keys[2], keys[3], behind })
        EXPECT_EQ(foundThroughTheIndex(store, key), everyFileRead(store, key));
    EXPECT_EQ(foundThroughTheIndex(store, keys[0]).size(), 2u);
    EXPECT_TRUE(foundThroughTheIndex(store, keys[1]).empty());
    EXPECT_EQ(foundThroughTheIndex(store, behind).size(), 1u);

    // The next process: what changed since the index's file was written, then nothing.
    restart();
    EXPECT_EQ(indexStoredCopies(store), 3u);
    restart();
    EXPECT_EQ(indexStoredCopies(store), 0u);

    // Rewritten to the same size while no process watched: its modification time tells.
    restart();
    const fs::path sixth = folderOf("SaveBrochuresOrder", Folder::draft) / "Carta 6.vdo";
    const auto modified = fs::last_write_time(sixth);
    std::string content = readText(sixth);
    const std::size_t place = content.find(keys[6]);
    ASSERT_NE(place, std::string::npos);
    ASSERT_EQ(behind.size(), keys[6].size());
    content.replace(place, keys[6].size(), behind);
    writeText(sixth, content);
    fs::last_write_time(sixth, modified + 1h);
    EXPECT_EQ(indexStoredCopies(store), 1u);
    EXPECT_EQ(foundThroughTheIndex(store, behind).size(), 2u);
    EXPECT_TRUE(foundThroughTheIndex(store, keys[6]).empty());

    // Rewritten to another size while no process watched.
    restart();
    SaveBrochuresOrder rewritten = menu(behind, 2);
    rewritten.menu.customer.name = "Bar de otro tamaño";
    writeText(folderOf("SaveBrochuresOrder", Folder::draft) / "Carta 5.vdo", encoded(rewritten));
    EXPECT_EQ(indexStoredCopies(store), 1u);
    EXPECT_EQ(foundThroughTheIndex(store, behind).size(), 3u);
    EXPECT_TRUE(foundThroughTheIndex(store, keys[5]).empty());

    const struct {
        const char* index;
        std::function<void()> make;
    } lost[] = {
        { "missing", [&] { fs::remove(indexFile()); } },
        { "damaged", [&] { writeText(indexFile(), "{\"form\":1,\"folders\":[{\"fold"); } },
        { "of another form", [&] { writeText(indexFile(), "{\"form\":0,\"folders\":[]}"); } },
    };
    for (const auto& each : lost) {
        SCOPED_TRACE(each.index);
        each.make();
        restart();
        EXPECT_EQ(indexStoredCopies(store), 23u);
        EXPECT_EQ(foundThroughTheIndex(store, behind).size(), 3u);
        restart();
        EXPECT_EQ(indexStoredCopies(store), 0u);
    }
}

// The device's Documents moved away and copied back while the application runs (a backup or sync
// tool's `mv Documents Documents.old && cp -a Documents.old Documents`): the system tells the
// folders watched nothing of it, nor of what is written in the copy; the index reads the copy whole
// at its next use, and follows it from then on.
TEST_F(OrderKeyIndexTest, AFolderTreeReplacedUnderAParentIsReadWhole)
{
    const OrderKey first = makeOrderKey();
    const OrderKey second = makeOrderKey();
    ASSERT_TRUE(store.saveNew("A", menu(first, 1), Folder::draft));
    ASSERT_TRUE(store.saveNew("Sin enviar", textiles(first, 1), Folder::outbox));
    EXPECT_EQ(foundThroughTheIndex(store, first).size(), 2u);

    const fs::path documents = store.ordersDirectoryURL().parent_path();
    fs::rename(documents, documents.string() + ".old");
    fs::copy(documents.string() + ".old", documents, fs::copy_options::recursive);
    ASSERT_TRUE(store.overwrite(menu(second, 2), "A.vdo", Folder::draft));
    EXPECT_EQ(foundThroughTheIndex(store, second), everyFileRead(store, second));
    EXPECT_EQ(foundThroughTheIndex(store, second).size(), 1u);
    EXPECT_EQ(foundThroughTheIndex(store, first), everyFileRead(store, first));

    // Followed from then on: a change in the copy is read, and the old tree is nobody's.
    ASSERT_TRUE(store.overwrite(textiles(second, 3), "Sin enviar.vdo", Folder::outbox));
    writeText(fs::path(documents.string() + ".old") / "orders" / "draft_orders" / "SaveBrochuresOrder" / "B.vdo", encoded(menu(first, 4)));
    EXPECT_EQ(foundThroughTheIndex(store, second).size(), 2u);
    EXPECT_TRUE(foundThroughTheIndex(store, first).empty());
    EXPECT_EQ(indexStoredCopies(store), 0u);
}

// A file deleted, by the store or behind its back, leaves the index: its copies are no more, and the
// index's file, written again by the next process's check, no longer names it.
TEST_F(OrderKeyIndexTest, ADeletedFileLeavesTheIndexAndItsFile)
{
    const OrderKey kept = makeOrderKey();
    const OrderKey deleted = makeOrderKey();
    for (int number = 0; number < 10; ++number)
        ASSERT_TRUE(store.saveNew("Carta " + std::to_string(number), menu(number < 5 ? kept : deleted, number), Folder::draft));
    EXPECT_EQ(foundThroughTheIndex(store, deleted).size(), 5u);
    const std::uintmax_t whole = fs::file_size(indexFile());
    for (int number = 5; number < 10; ++number) {
        const std::string fileName = "Carta " + std::to_string(number) + ".vdo";
        if (number % 2 == 0)
            ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>(fileName, Folder::draft));
        else
            fs::remove(folderOf("SaveBrochuresOrder", Folder::draft) / fileName);
    }
    // The index itself names them no more: a copy read through it would be refused as gone anyway.
    const order_key_index::Folder drafts[] = { store.indexedFolder<SaveBrochuresOrder>(Folder::draft) };
    EXPECT_TRUE(order_key_index::filesOf(store.ordersDirectoryURL(), drafts, deleted).empty());
    EXPECT_TRUE(foundThroughTheIndex(store, deleted).empty());
    EXPECT_EQ(foundThroughTheIndex(store, kept).size(), 5u);
    restart();
    EXPECT_TRUE(foundThroughTheIndex(store, deleted).empty());
    const std::string written = readText(indexFile());
    EXPECT_EQ(written.find("Carta 7.vdo"), std::string::npos);
    EXPECT_EQ(written.find(deleted), std::string::npos);
    EXPECT_NE(written.find(kept), std::string::npos);
    EXPECT_LT(fs::file_size(indexFile()), whole);
}

// A file rewritten in place within the tick of the file system's clock keeps the times, the size and
// the inode it had when the index read it: nothing the file system says tells the change. Such a
// file, changed too close to its reading, is read again at the next use, with the margin the
// application runs with. The index's file here says what such a reading leaves: the file as it is
// now, read a moment after its last change, under the order it held before.
TEST_F(OrderKeyIndexTest, AFileChangedWithinTheClocksTickOfItsReadingIsReadAgain)
{
    const OrderKey before = makeOrderKey();
    const OrderKey after = makeOrderKey();
    ASSERT_EQ(before.size(), after.size());
    ASSERT_TRUE(store.saveNew("Carta", menu(before, 1), Folder::draft));
    EXPECT_EQ(foundThroughTheIndex(store, before).size(), 1u);
    const fs::path file = folderOf("SaveBrochuresOrder", Folder::draft) / "Carta.vdo";
    std::string content = readText(file);
    content.replace(content.find(before), before.size(), after);
    {
        std::fstream inPlace(file, std::ios::in | std::ios::out | std::ios::binary);
        inPlace << content;
    }
    struct statx status { };
    ASSERT_EQ(::statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &status), 0);
    const auto nanoseconds = [](const struct statx_timestamp& stamp) {
        return static_cast<std::int64_t>(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec;
    };
    const std::int64_t changed = nanoseconds(status.stx_ctime);
    std::ostringstream index;
    index << R"({"form":1,"folders":[{"folder":"draft_orders/SaveBrochuresOrder","files":[{"name":"Carta.vdo","inode":)"
          << status.stx_ino << R"(,"size":)" << status.stx_size << R"(,"modified":)" << nanoseconds(status.stx_mtime)
          << R"(,"changed":)" << changed << R"(,"checked":)" << changed + 1'000'000 << R"(,"key":")" << before << R"("}]}]})";
    writeText(indexFile(), index.str());
    restart();
    EXPECT_EQ(foundThroughTheIndex(store, after), everyFileRead(store, after));
    EXPECT_EQ(foundThroughTheIndex(store, after).size(), 1u);
    EXPECT_TRUE(foundThroughTheIndex(store, before).empty());
}

// A file that could not be read is read again at the next use, not indexed as holding no order.
TEST_F(OrderKeyIndexTest, AFileThatCouldNotBeReadIsReadAgain)
{
    const OrderKey key = makeOrderKey();
    foundation::simulateReadFailure(std::make_error_code(std::errc::io_error));
    ASSERT_TRUE(store.saveNew("Carta", menu(key, 1), Folder::draft));
    EXPECT_TRUE(storedCopiesOf(store, key).empty());
    foundation::simulateReadFailure({});
    EXPECT_EQ(storedCopiesOf(store, key).size(), 1u);
}

}
