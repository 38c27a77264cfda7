/*
 * Runs real downloads from a local HTTP server into a fresh temporary folder and checks the file,
 * the status and the listener's calls together. The fixture connects before each test, so a test
 * only sets a route and calls Fetch, which blocks until the download has ended. Tests that need
 * something to happen during a transfer use a route that the server holds, and a second thread.
 * FilesLeft shows whether a temporary file stayed behind.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/LoopbackHttpServer.h"
#include "wirelane/DownloadItem.h"
#include "wirelane/IConnector.h"
#include "wirelane/IDownloadEvent.h"
#include "wirelane/IDownloader.h"
#include "wirelane/WirelaneCodes.h"
#include "wirelane/WirelaneMgr.h"

namespace fs = std::filesystem;

namespace
{

// Needs no lock: the calls arrive on the thread that runs StartDownload, which is the test's own.
class EventLog : public IDownloadEvent
{
public:
    void OnProgress(int32_t value, int32_t, bool* cancel) override
    {
        progress.push_back(value);
        // The default of -1 turns cancelling off; otherwise the first value at or above cancelAt
        // aborts.
        if (cancelAt >= 0 && value >= cancelAt)
            *cancel = true;
    }
    void OnNotify(int32_t) override {}
    void QueryCancel(int32_t, bool* cancel) override { *cancel = false; }
    void OnComplete() override { ++completions; }
    void OnError(int32_t code) override { errors.push_back(code); }

    std::vector<int32_t> progress;
    std::vector<int32_t> errors;
    int completions = 0;
    int cancelAt = -1;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is 1792
    // + 1, which leaves 1. A lost or swapped block therefore shows up in the comparison.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class DownloaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "wirelane-XXXXXX";
        // mkdtemp replaces the X characters in place, so the string holds the real folder name
        // only after this call.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder_ = pattern;
        connector_ = WirelaneMgr::CreateConnector();
        ASSERT_TRUE(connector_->Connect(ConnectSettings{L"http", L"127.0.0.1", server_.Port()}));
        downloader_ = connector_->CreateDownloader();
    }
    void TearDown() override
    {
        server_.Stop();
        // The downloader belongs to the connector, so its pointer must not be used after this.
        connector_->Release();
        fs::remove_all(folder_);
    }

    bool Fetch(const std::wstring& remote, const fs::path& local)
    {
        // The item can be a local variable because StartDownload returns only when the download is
        // over.
        DownloadItem item{&events_, remote, local.wstring()};
        return downloader_->StartDownload(&item);
    }

    // Nothing but the expected files: no temporary file is left behind.
    std::vector<std::string> FilesLeft()
    {
        std::vector<std::string> names;
        // Folders are left out, so those created for a target do not count as leftovers.
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), folder_).string());
        return names;
    }

    LoopbackHttpServer server_;
    IConnector* connector_ = nullptr;
    IDownloader* downloader_ = nullptr;
    EventLog events_;
    fs::path folder_;
};

TEST_F(DownloaderTest, StoresTheBytesInNewFoldersAndReportsProgress)
{
    const std::string body = Pattern(1 << 20);
    server_.SetRoute("/templates/js/map.js", LoopbackRoute{200, body});
    ASSERT_TRUE(Fetch(L"/templates/js/map.js", folder_ / "Update" / "js" / "map.js"));
    EXPECT_EQ(WIRELANE_STATUS_FINISHED, downloader_->GetStatus());
    EXPECT_EQ(body, ReadFile(folder_ / "Update" / "js" / "map.js"));
    EXPECT_EQ(1, events_.completions);
    EXPECT_TRUE(events_.errors.empty());
    ASSERT_FALSE(events_.progress.empty());
    // The received amount only grows and equal values are skipped, so the percentages must rise up
    // to 100.
    EXPECT_TRUE(std::is_sorted(events_.progress.begin(), events_.progress.end()));
    EXPECT_EQ(100, events_.progress.back());
    for (const fs::path& made : {folder_ / "Update", folder_ / "Update" / "js" / "map.js"})
        EXPECT_EQ(0u, static_cast<unsigned>(fs::status(made).permissions()) & 0022u)
            << made << " must be writable by its owner only";
}

// Each failure keeps the earlier file as it was and leaves no partial file.
TEST_F(DownloaderTest, FailuresReportTheirCodeAndKeepTheEarlierFile)
{
    struct Case
    {
        const char* why;
        LoopbackRoute route;
        int32_t code;
    };
    const Case cases[] = {
        {"missing file", LoopbackRoute{404, "gone"}, WIRELANE_E_HTTP},
        {"server error", LoopbackRoute{500, "oops"}, WIRELANE_E_HTTP},
        {"redirect not followed", LoopbackRoute{302, ""}, WIRELANE_E_HTTP},
        {"closed before the end", LoopbackRoute{200, Pattern(4096), -1, 1000}, WIRELANE_E_TRANSFER},
        {"huge announced size", LoopbackRoute{200, Pattern(100), int64_t(1) << 40},
         WIRELANE_E_TOO_LARGE},
    };
    const fs::path target = folder_ / "page.html";
    // The temporary stream is closed at the end of this statement, so the old page is in the file
    // before the first download.
    std::ofstream(target) << "old page";
    for (const Case& c : cases)
    {
        // The log is shared by all cases; emptied here, it must hold exactly one code after each.
        events_.errors.clear();
        server_.SetRoute("/page.html", c.route);
        EXPECT_FALSE(Fetch(L"/page.html", target)) << c.why;
        EXPECT_EQ(WIRELANE_STATUS_FAILED, downloader_->GetStatus()) << c.why;
        EXPECT_EQ(std::vector<int32_t>{c.code}, events_.errors) << c.why;
        EXPECT_EQ("old page", ReadFile(target)) << c.why;
        EXPECT_EQ(std::vector<std::string>{"page.html"}, FilesLeft()) << c.why;
    }
    EXPECT_EQ(0, events_.completions);
}

TEST_F(DownloaderTest, ObjectPathIsEscapedSoItCannotAddAQuery)
{
    // The route is set under the escaped form, so the download succeeds only if the request
    // carries the path that way. An unescaped question mark would ask for "/a b" with a query.
    server_.SetRoute("/a%20b%3Fx%3D1", LoopbackRoute{200, "escaped"});
    ASSERT_TRUE(Fetch(L"/a b?x=1", folder_ / "f"));
    EXPECT_EQ("escaped", ReadFile(folder_ / "f"));
    // Without a leading slash UrlOf refuses the path before a file is opened.
    EXPECT_FALSE(Fetch(L"relative", folder_ / "g"));
    EXPECT_EQ(std::vector<int32_t>{WIRELANE_E_ADDRESS}, events_.errors);
}

TEST_F(DownloaderTest, ListenerCanAbortTheTransfer)
{
    server_.SetRoute("/big", LoopbackRoute{200, Pattern(1 << 20), -1, -1, true});
    // Zero percent does not reach this, so the abort comes after part of the body has arrived.
    events_.cancelAt = 1;
    // Fetch blocks this thread, so another one has to let the server go on. Until the join, only
    // non-fatal checks may be used: leaving the test with a joinable thread would end the program.
    std::thread releaser(
        [this]
        {
            server_.WaitUntilHeld();
            server_.ReleaseHold();
        });
    EXPECT_FALSE(Fetch(L"/big", folder_ / "big"));
    releaser.join();
    EXPECT_EQ(WIRELANE_STATUS_CANCELLED, downloader_->GetStatus());
    // Cancelling is not an error, so the listener gets no code.
    EXPECT_TRUE(events_.errors.empty());
    EXPECT_TRUE(FilesLeft().empty());
}

TEST_F(DownloaderTest, CancelFromAnotherThreadStopsThisAndLaterDownloads)
{
    server_.SetRoute("/big", LoopbackRoute{200, Pattern(1 << 20), -1, -1, true});
    server_.SetRoute("/small", LoopbackRoute{200, "small"});
    std::thread canceller(
        [this]
        {
            // Cancelling only once the server holds the response ensures that a transfer is
            // running. libcurl calls the progress callback even while no data moves, and that is
            // where the flag is noticed.
            if (server_.WaitUntilHeld())
                downloader_->Cancel();
        });
    EXPECT_FALSE(Fetch(L"/big", folder_ / "big"));
    canceller.join();
    // Released only after Fetch has returned, so the download cannot end by completing instead.
    server_.ReleaseHold();
    EXPECT_EQ(WIRELANE_STATUS_CANCELLED, downloader_->GetStatus());
    // The route itself would succeed; the download fails because the cancel flag stays set.
    EXPECT_FALSE(Fetch(L"/small", folder_ / "small"));
    EXPECT_TRUE(FilesLeft().empty());
}

TEST_F(DownloaderTest, NoDownloadOutsideASession)
{
    // The route exists, so the failure can only come from the ended session.
    server_.SetRoute("/f", LoopbackRoute{200, "x"});
    connector_->Disconnect();
    EXPECT_FALSE(Fetch(L"/f", folder_ / "f"));
    EXPECT_EQ(std::vector<int32_t>{WIRELANE_E_NOT_CONNECTED}, events_.errors);
    EXPECT_TRUE(server_.Requests().empty());
}

} // namespace
