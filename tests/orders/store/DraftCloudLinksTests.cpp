#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/SyncTestFixture.h"
#include "platform/foundation/FileIO.h"

namespace {

using testsupport::deleteOrderPath;
using Folder = OrderDiskManager::DirectoryName;
namespace fs = std::filesystem;

class DraftCloudLinksTest : public testsupport::OrderSyncTest {
protected:
    static fs::path note() { return foundation::documentsDirectory() / DraftCloudLinks::recordFileName; }

    // A drink menu deleted while its upload was on its way: the reply that comes then has the
    // links delete the cloud draft `number` it made.
    void deleteWhileUploading(const std::string& name, std::int64_t number)
    {
        storeDraft(name);
        DraftCloudLinks::UploadHandle upload = links.beginUpload({ DraftKind::brochure, name + ".vdo",
            store.loadWithIdentity<SaveBrochuresOrder>(name + ".vdo", Folder::draft)->version(), SectionIdentifier::Brochure { BrochureType::beer } });
        ASSERT_TRUE(upload);
        ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>(name + ".vdo", Folder::draft));
        EXPECT_EQ(upload->replied(number).state, DraftSyncState::deleted);
        ASSERT_TRUE(dispatch::runUntilIdle());
    }

    // Sends the deletions owed once more and waits for their answers.
    static void retry(DraftCloudLinks& owner)
    {
        bool answered = false;
        owner.retryOwedDeletions([&](bool, bool) { answered = true; });
        ASSERT_TRUE(dispatch::runUntil([&] { return answered; }));
    }
};

// A cloud-draft delete the server does not answer is kept on the device, owner-only, and a new start
// sends it again, as many times as it takes: only an answer (done, or no such draft) ends it.
TEST_F(DraftCloudLinksTest, ACloudDeleteOwedIsKeptAcrossRestartsUntilTheServerAnswers)
{
    server.reply("DELETE", deleteOrderPath, 500, "{}");
    deleteWhileUploading("Alfa", 61);
    EXPECT_TRUE(links.owesWork());
    struct stat status { };
    ASSERT_EQ(::stat(note().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_TRUE(restarted.owesWork());
    retry(restarted);
    EXPECT_TRUE(restarted.owesWork());
    server.reply("DELETE", deleteOrderPath, 404, R"({"msg":"El borrador no existe o ya se eliminó."})");
    retry(restarted);
    EXPECT_FALSE(restarted.owesWork());
    EXPECT_FALSE(fs::exists(note()));

    const auto deletions = server.requestsTo(deleteOrderPath);
    ASSERT_EQ(deletions.size(), 3u);
    for (const auto& deletion : deletions)
        EXPECT_NE(deletion.body.find("\"id\":61"), std::string::npos) << deletion.body;
}

// A note that cannot serve never fails open: one that cannot be decoded is kept aside (and a new
// one starts beside it), and one that cannot be read is never written over, whatever is owed
// meanwhile. Either way the owner says why, for the user to be told (on the orders screen).
TEST_F(DraftCloudLinksTest, ANoteThatCannotServeIsKeptAndToldNeverWrittenOver)
{
    std::ofstream(note()) << R"({"numbers":[)";
    {
        OrderDiskManager restartedStore;
        DraftCloudLinks damaged(network, restartedStore);
        const auto problem = damaged.recordProblem();
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->setAside, fs::path(note().string() + ".ilegible"));
        EXPECT_EQ(testsupport::readFile(problem->setAside), R"({"numbers":[)");
    }

    server.reply("DELETE", deleteOrderPath, 500, "{}");
    deleteWhileUploading("Alfa", 62);
    const std::string owed = testsupport::readFile(note());
    OrderDiskManager restartedStore;
    foundation::simulateReadFailure(std::make_error_code(std::errc::io_error));
    DraftCloudLinks unreadable(network, restartedStore);
    foundation::simulateReadFailure({});
    const auto problem = unreadable.recordProblem();
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->setAside.empty());
    EXPECT_EQ(problem->error, std::errc::io_error);
    storeDraft("Beta");
    auto upload = unreadable.beginUpload({ DraftKind::brochure, "Beta.vdo",
        restartedStore.loadWithIdentity<SaveBrochuresOrder>("Beta.vdo", Folder::draft)->version(), SectionIdentifier::Brochure { BrochureType::beer } });
    ASSERT_TRUE(upload);
    ASSERT_TRUE(restartedStore.deleteStoredOrderFile<SaveBrochuresOrder>("Beta.vdo", Folder::draft));
    upload->replied(63);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(unreadable.owesWork());
    EXPECT_EQ(testsupport::readFile(note()), owed);
}

// Every number the uploads of a stored draft received is the draft's order: a cloud draft a later
// save left behind too, also when the disk refused the number. The number of an upload whose draft
// was deleted and saved afresh under its name is no order of the new one.
TEST_F(DraftCloudLinksTest, EveryNumberADraftsUploadsReceivedIsThatDraftsOrder)
{
    const auto keyOfServerOrder = [](std::int64_t number) { return OrderSendStates::shared().orderKeyOfServerOrder(brochureServerKind, number); };
    const auto upload = [&] {
        return links.beginUpload({ DraftKind::brochure, "Uno.vdo", store.loadWithIdentity<SaveBrochuresOrder>("Uno.vdo", Folder::draft)->version(),
            SectionIdentifier::Brochure { BrochureType::beer } });
    };
    SaveBrochuresOrder order;
    setOrderIdentity(order, OrderIdentity {});
    const OrderKey key = *orderKeyOf(order);
    ASSERT_TRUE(store.saveNew("Uno", order, Folder::draft));
    DraftCloudLinks::UploadHandle first = upload();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->replied(61).written);
    first.reset();
    // "Guardar como" again over the same name: saved without the number, uploaded as a new cloud draft.
    ASSERT_TRUE(store.overwrite(order, "Uno.vdo", Folder::draft));
    DraftCloudLinks::UploadHandle second = upload();
    ASSERT_TRUE(second);
    {
        testsupport::FileSizeLimit full(16);
        EXPECT_FALSE(second->replied(62).written);
    }
    second.reset();
    EXPECT_EQ(keyOfServerOrder(61), key);
    EXPECT_EQ(keyOfServerOrder(62), key);
    EXPECT_EQ(OrderSendStates().orderKeyOfServerOrder(brochureServerKind, 61), key);

    ASSERT_TRUE(store.overwrite(order, "Uno.vdo", Folder::draft));
    DraftCloudLinks::UploadHandle third = upload();
    ASSERT_TRUE(third);
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Uno.vdo", Folder::draft));
    ASSERT_TRUE(store.saveNew("Uno", SaveBrochuresOrder {}, Folder::draft));
    third->replied(63);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(keyOfServerOrder(63), serverOrderKey(brochureServerKind, 63));
}

}
