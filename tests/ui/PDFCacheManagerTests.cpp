/*
 * Runs the PDF cache against an HTTP server on the loopback address, checking what look-ups answer
 * and what reaches the folder. A look-up answers with the local copy if there is one and with the
 * remote address otherwise, and starts a download that serves later look-ups. Tests drain the
 * dispatch queue to let downloads end, and count the server's requests to see how many were made.
 * Trimming is tested apart, on files the test makes itself.
 */
#include "support/RefusingAddress.h"
#include "ui/PDFCacheManager.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include <httplib.h>

#include "app/AppTestSupport.h"
#include "platform/foundation/DeviceFolders.h"
#include "support/HttpServer.h"

namespace {

// Serves "/docs/..." with a body naming the path, "/held/..." the same once `held` is open,
// "/missing/..." as a 404 error page.
class DocumentServer {
public:
    DocumentServer()
    {
        server_.Get("/docs/.*", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests;
            response.set_content("%PDF " + request.path, "application/pdf");
        });
        server_.Get("/held/.*", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests;
            held.waitUntilOpen();
            response.set_content("%PDF " + request.path, "application/pdf");
        });
        server_.Get("/missing/.*", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            // The error comes with a body, so a cache that ignored the status would store this
            // page as a document.
            response.status = 404;
            response.set_content("<html>Not found</html>", "text/html");
        });
        server_.set_keep_alive_max_count(1);  // no idle connection to wait for when stopping
        // The system picks a free port, and url() needs its number, so binding comes before
        // serving starts.
        port_ = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::make_unique<testsupport::ServingThread>(server_);
    }
    // A held document goes at once, before the serving thread waits for its handler.
    ~DocumentServer() { held.open(); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Raised by the server's handler threads and read by the test's, hence atomic.
    std::atomic<int> requests{0};
    testsupport::Gate held;

private:
    httplib::Server server_;
    int port_ = 0;
    // Last: its end stops the server and waits for every handler, before what they use goes.
    std::unique_ptr<testsupport::ServingThread> serving_;
};

class PDFCacheManagerTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        apptest::ShellTest::SetUp();
        // Without the folder a look-up gives nothing, so it has to exist before a test asks for a
        // file.
        cache.createCacheFolder();
    }
    std::filesystem::path folder() const { return foundation::cachesDirectory() / "PDFCache"; }
    std::filesystem::path cachedFile(const std::string& address) const
    {
        return folder() / PDFCacheManager::cacheFileName(address);
    }
    // No answer counts as not local too, so a false result alone does not prove that the remote
    // address was given.
    static bool isLocal(const std::optional<foundation::URL>& answer) { return answer && answer->scheme() == "file"; }

    // The limit is given in units of 1024 * 1024 bytes: 1024 of them make the 1,073,741,824 bytes
    // the trim test expects.
    PDFCacheManager cache{"PDFCache", 1024};
    // Declared after the cache and so destroyed before it: the handlers have ended by the time the
    // cache goes.
    DocumentServer server;
};

TEST_F(PDFCacheManagerTest, FirstLookUpAnswersTheRemoteAddressAndTheNextOneTheLocalCopy)
{
    const std::string address = server.url("/docs/guia.pdf?zona=3");
    const auto first = cache.file(address);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->absoluteString(), address);
    dispatch::runUntilIdle();
    EXPECT_EQ(server.requests, 1);
    // The server's request.path leaves out the query, so the body lacks "?zona=3" although the
    // address asked for has it.
    EXPECT_EQ(testsupport::readFile(cachedFile(address)), "%PDF /docs/guia.pdf");

    const auto second = cache.file(address);
    ASSERT_TRUE(isLocal(second));
    EXPECT_NE(second->path().find(PDFCacheManager::cacheFileName(address)), std::string::npos);
    dispatch::runUntilIdle();
    EXPECT_EQ(server.requests, 2);  // each look-up refreshes the copy
}

TEST_F(PDFCacheManagerTest, LookUpsDuringARunningDownloadStartNoSecondOne)
{
    // The download cannot end before the three look-ups are done.
    const std::string address = server.url("/held/actividad.pdf");
    EXPECT_FALSE(isLocal(cache.file(address)));
    EXPECT_FALSE(isLocal(cache.file(address)));
    EXPECT_FALSE(isLocal(cache.file(address)));
    server.held.open();
    dispatch::runUntilIdle();
    EXPECT_EQ(server.requests, 1);
    EXPECT_TRUE(isLocal(cache.file(address)));
    // The look-up just made started a refresh of its own, which has to end before the fixture
    // goes.
    dispatch::runUntilIdle();
}

TEST_F(PDFCacheManagerTest, AddressesSharingTheirLastComponentKeepTheirOwnDocuments)
{
    const std::string first = server.url("/docs/a/precios.pdf");
    const std::string second = server.url("/docs/b/precios.pdf");
    cache.file(first);
    cache.file(second);
    dispatch::runUntilIdle();
    // Both addresses end in precios.pdf; names taken from that component alone would make the
    // second document overwrite the first.
    EXPECT_NE(cachedFile(first), cachedFile(second));
    EXPECT_EQ(testsupport::readFile(cachedFile(first)), "%PDF /docs/a/precios.pdf");
    EXPECT_EQ(testsupport::readFile(cachedFile(second)), "%PDF /docs/b/precios.pdf");
}

TEST_F(PDFCacheManagerTest, FailedDownloadsStoreNothingAndLookUpsKeepAnsweringTheRemoteAddress)
{
    // An error page, and a port where nothing listens.
    const std::string errorPage = server.url("/missing/guia.pdf");
    const std::string refused = testsupport::refusingURL() + "/docs/x.pdf";
    for (const auto& address : {errorPage, refused}) {
        EXPECT_EQ(cache.file(address)->absoluteString(), address);
        dispatch::runUntilIdle();
        EXPECT_FALSE(std::filesystem::exists(cachedFile(address))) << address;
        EXPECT_EQ(cache.file(address)->absoluteString(), address);
        dispatch::runUntilIdle();
    }
    // Looks at the whole folder, which also rules out partial files left under another name.
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

TEST_F(PDFCacheManagerTest, NoFolderOrNoAddressGivesNothingAndDownloadsNothing)
{
    EXPECT_FALSE(cache.file("no es una dirección"));
    std::filesystem::remove_all(folder());
    // The address is a good one this time, so only the missing folder can keep the download from
    // starting.
    EXPECT_FALSE(cache.file(server.url("/docs/guia.pdf")));
    dispatch::runUntilIdle();
    EXPECT_EQ(server.requests, 0);
}

TEST_F(PDFCacheManagerTest, TrimRemovesTheLeastRecentlyAccessedFileOnlyAboveTheLimit)
{
    // Sparse files: their sizes count in full without taking the disk.
    const auto make = [&](const std::string& name, std::uintmax_t size, long accessedSecondsAgo) {
        const auto path = folder() / name;
        std::ofstream(path).close();
        std::filesystem::resize_file(path, size);
        // Sets the access time alone; UTIME_OMIT leaves the modification time as it is, so the
        // ages given here exist only as access times.
        const struct timespec times[2] = {{time(nullptr) - accessedSecondsAgo, 0}, {0, UTIME_OMIT}};
        // A failed assertion leaves only the lambda, and the test goes on after it.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const std::uintmax_t half = 512ull * 1024 * 1024;
    make("older", half, 300);
    make("newer", half, 100);
    ASSERT_EQ(cache.limitInBytes(), 1'073'741'824u);

    cache.trimCache();  // exactly at the limit
    EXPECT_TRUE(std::filesystem::exists(folder() / "older"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "newer"));

    // The total becomes 1,073,741,825 bytes, and removing this file brings it back to exactly the
    // limit.
    make("oldest", 1, 900);
    cache.trimCache();  // one byte over: only the oldest goes, however small
    EXPECT_FALSE(std::filesystem::exists(folder() / "oldest"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "older"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "newer"));

    // Three halves make 1.5 times the limit. The file accessed 300 seconds ago goes before those
    // of 100 and 0, which leaves two halves.
    make("extra", half, 0);
    cache.trimCache();  // one file per trim, even when still over the limit
    EXPECT_FALSE(std::filesystem::exists(folder() / "older"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "newer"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "extra"));
}

}
