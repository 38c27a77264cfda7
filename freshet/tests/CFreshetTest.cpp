/*
 * Runs the whole update engine against a loopback HTTP server and a template store on disk. Each
 * test sets the routes and the installed set, starts a run, then compares the recorded event
 * sequence and a snapshot of the template folder with what is expected. Failures come from bad
 * routes, small limits, cancels and injected rename errors; the recurring rule is that the
 * installed set is either replaced whole or left exactly as it was. Runs that must be interrupted
 * go on a second thread, which is joined before the results are read.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include "foundation/XpFileFault.h"
#include "freshet/CFreshet.h"
#include "freshet/UpdateCodes.h"
#include "support/LoopbackHttpServer.h"
#include "support/UpdateFixture.h"
#include "wirelane/IConnector.h"
#include "wirelane/WirelaneMgr.h"

namespace
{

using Events = std::vector<std::string>;

// Phase 19 does not appear here even though transfers are reported during a run; the recorder
// counts those apart, in TransferReports, because their number is not fixed.
const Events kFullRun = {"start", "phase 16", "phase 17", "phase 18", "phase 20", "end 32"};

// Builds a list in the shape the reader expects, each key element followed at once by its value.
// An empty version leaves the whole pair out, which gives a list without a version rather than one
// with an empty version.
std::string ListXml(const std::string& version, const std::vector<std::string>& files)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                      "<key>title</key><string>Map templates</string>\n";
    if (!version.empty())
        xml += "<key>version</key><string>" + version + "</string>\n";
    for (const std::string& file : files)
        xml += "<key>downloadurl</key><string>" + file + "</string>\n";
    return xml + "</dict></plist>\n";
}

class CFreshetTest : public TemplateStoreTest
{
protected:
    void SetUp() override
    {
        TemplateStoreTest::SetUp();
        connector_ = WirelaneMgr::CreateConnector();
        ASSERT_NE(nullptr, connector_);
        engine_ = new CFreshet();
        engine_->AddListener(&recorder_);
    }
    void TearDown() override
    {
        server_.Stop();
        // A test may have released the engine itself and set the pointer to null. The engine goes
        // before the connector, which its runs are given to work with.
        if (engine_ != nullptr)
            engine_->Release();
        connector_->Release();
        TemplateStoreTest::TearDown();
    }

    std::wstring Url() const
    {
        return L"http://127.0.0.1:" + std::to_wstring(server_.Port()) + L"/templates/";
    }

    // The new set the server offers: version 1.0.1.0, a page and a script.
    void ServeNewTemplates(const std::string& version = "1.0.1.0")
    {
        // The listed paths start with a slash and are taken below the folder of the address:
        // "/js/cartela.js" is fetched from "/templates/js/cartela.js".
        server_.SetRoute("/templates/TemplateFileList.xml",
                         LoopbackRoute{200, ListXml(version, {"/cartela.html", "/js/cartela.js"})});
        server_.SetRoute("/templates/cartela.html", LoopbackRoute{200, "<html>new page</html>"});
        server_.SetRoute("/templates/js/cartela.js", LoopbackRoute{200, "// new script"});
    }

    FolderSnapshot NewTemplates(const std::string& version = "1.0.1.0")
    {
        // Version.txt is not a file the server offers; the run writes it from the version in the
        // list. The list itself must not be among the installed files.
        return {{"cartela.html", "<html>new page</html>"},
                {"js/cartela.js", "// new script"},
                {"Version.txt", version}};
    }

    int32_t Run() { return engine_->StartUpdate(Url(), connector_); }

    void ExpectWorkFoldersCleared()
    {
        // Checks that neither the download folder nor the backup folder outlives a run, and that
        // the list did not end up among the templates.
        EXPECT_FALSE(fs::exists(Base() / "Update"));
        EXPECT_FALSE(fs::exists(Base() / "Backup"));
        EXPECT_FALSE(fs::exists(Templates() / "TemplateFileList.xml"));
    }

    // One run that must end in a download failure with the templates as they were.
    void ExpectDownloadFailureKeeps(CFreshet& engine, const FolderSnapshot& before, const char* why)
    {
        EventRecorder recorder;
        engine.AddListener(&recorder);
        EXPECT_EQ(0, engine.StartUpdate(Url(), connector_)) << why;
        EXPECT_EQ(std::vector<int32_t>{UPDATE_RESULT_DOWNLOAD_FAILED}, recorder.Ends()) << why;
        EXPECT_EQ(before, Snapshot(Templates())) << why;
        ExpectWorkFoldersCleared();
        // The engine belongs to the caller and may run again, so the local recorder has to be
        // taken off before it goes out of scope.
        engine.RemoveListener(&recorder);
    }

    LoopbackHttpServer server_;
    IConnector* connector_ = nullptr;
    // Null once a test has released the engine itself; TearDown releases it otherwise.
    CFreshet* engine_ = nullptr;
    EventRecorder recorder_;
};

TEST_F(CFreshetTest, InstallsTheListedFilesWhenNoVersionIsInstalled)
{
    ServeNewTemplates();
    EXPECT_EQ(0, Run());
    EXPECT_EQ(kFullRun, recorder_.Events());
    EXPECT_GT(recorder_.TransferReports(), 0);
    EXPECT_EQ(NewTemplates(), Snapshot(Templates()));
    ExpectWorkFoldersCleared();
    const auto permissions = static_cast<unsigned>(fs::status(Templates()).permissions());
    EXPECT_EQ(0u, permissions & 0022u) << "only the owner may change what the map view runs";
}

TEST_F(CFreshetTest, ReplacesOlderTemplatesWhole)
{
    // 1.0.0.10 is 1000010, below 1.0.1.0 (1000100).
    InstallTemplates("1.0.0.10");
    // This file is in the old set but not in the new list, so the snapshot below fails if the new
    // files are merely copied over the old ones.
    WriteFile(Templates() / "retired.js", "no longer listed");
    ServeNewTemplates();
    EXPECT_EQ(0, Run());
    EXPECT_EQ(kFullRun, recorder_.Events());
    EXPECT_EQ(NewTemplates(), Snapshot(Templates()));
    EXPECT_EQ("1.0.1.0", ReadFile(Templates() / "Version.txt"));
    ExpectWorkFoldersCleared();
}

TEST_F(CFreshetTest, VersionNotNewerEndsUpToDateAfterTheListOnly)
{
    struct Case
    {
        const char* local;
        const char* remote;
    };
    for (const Case& c :
         {Case{"1.0.0.2", "1.0.0.2"}, Case{"1.2", "1.2.0.0"}, Case{"2.0.0.0", "1.9.99.99"}})
    {
        InstallTemplates(c.local);
        const FolderSnapshot before = Snapshot(Templates());
        ServeNewTemplates(c.remote);
        CFreshet engine;
        EventRecorder recorder;
        engine.AddListener(&recorder);
        const size_t requestsBefore = server_.Requests().size();
        EXPECT_EQ(0, engine.StartUpdate(Url(), connector_));
        EXPECT_EQ((Events{"start", "phase 16", "phase 17", "end 33"}), recorder.Events())
            << c.local;
        // Exactly one more request means that the list was fetched and no template after it.
        EXPECT_EQ(requestsBefore + 1, server_.Requests().size()) << c.local;
        EXPECT_EQ(before, Snapshot(Templates())) << c.local;
        ExpectWorkFoldersCleared();
    }
}

TEST_F(CFreshetTest, RunAfterAnUpToDateRunReportsUpdated)
{
    InstallTemplates("1.0.1.0");
    ServeNewTemplates("1.0.1.0");
    EXPECT_EQ(0, Run());
    ServeNewTemplates("1.0.2.0");
    EXPECT_EQ(0, Run());
    EXPECT_EQ((std::vector<int32_t>{UPDATE_RESULT_UP_TO_DATE, UPDATE_RESULT_UPDATED}),
              recorder_.Ends());
    EXPECT_EQ(NewTemplates("1.0.2.0"), Snapshot(Templates()));
}

// A download that fails leaves the installed templates byte for byte as they were.
TEST_F(CFreshetTest, FailedDownloadsKeepTheTemplates)
{
    struct Case
    {
        const char* why;
        const char* path;
        LoopbackRoute route;
    };
    const Case cases[] = {
        {"list missing", "/templates/TemplateFileList.xml", LoopbackRoute{404, "no"}},
        {"second file missing", "/templates/js/cartela.js", LoopbackRoute{404, "no"}},
        {"server closes early", "/templates/js/cartela.js",
         LoopbackRoute{200, std::string(5000, 'x'), -1, 100}},
        {"huge file", "/templates/cartela.html", LoopbackRoute{200, "x", int64_t(1) << 40}},
    };
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    for (const Case& c : cases)
    {
        // Serving the full set again first undoes the route that the previous case spoiled, so
        // each case has one fault only.
        ServeNewTemplates();
        server_.SetRoute(c.path, c.route);
        CFreshet engine;
        ExpectDownloadFailureKeeps(engine, before, c.why);
    }
}

// A list may name too many files or too many bytes: the run fails cleanly, and the
// templates and the disk stay as they were.
TEST_F(CFreshetTest, ARunPastItsLimitsFailsAndKeepsTheTemplates)
{
    struct Case
    {
        const char* why;
        size_t maxFiles;
        int64_t maxBytes;
    };
    // The first case lists two files against a limit of one, with ample bytes. In the second the
    // page has 21 bytes and the script 13, each below 30, so a check of single files would not
    // notice that the limit is passed.
    const Case cases[] = {
        {"too many files", 1, int64_t(1) << 20},
        {"too many bytes", 100, 30}, // the page and the script are 34 bytes together
    };
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    for (const Case& c : cases)
    {
        ServeNewTemplates();
        CFreshet engine;
        engine.SetRunLimits(c.maxFiles, c.maxBytes);
        ExpectDownloadFailureKeeps(engine, before, c.why);
    }
}

// Lists that cannot be trusted or read end the run before any template is fetched.
TEST_F(CFreshetTest, UnusableListsEndWithoutTouchingAnything)
{
    struct Case
    {
        const char* why;
        std::string list;
    };
    // One unacceptable path spoils the whole list, even after a good one as in "climbs out".
    // "climbs out later" hides the climb behind a real folder name, and "/" names no file at all.
    const Case cases[] = {
        {"not XML", "<plist><dict><key>version</key>"},
        {"no files", ListXml("1.0.1.0", {})},
        {"no version", ListXml("", {"/cartela.html"})},
        {"climbs out", ListXml("1.0.1.0", {"/cartela.html", "/../../evil.js"})},
        {"climbs out later", ListXml("1.0.1.0", {"/js/../../../evil.js"})},
        {"absolute", ListXml("1.0.1.0", {"//tmp/evil.js"})},
        {"no leading slash", ListXml("1.0.1.0", {"evil.js"})},
        {"backslash", ListXml("1.0.1.0", {"/..\\evil.js"})},
        {"the folder itself", ListXml("1.0.1.0", {"/"})},
    };
    InstallTemplates();
    // The snapshot covers the root and not just the template folder, so a file written beside the
    // store by a climbing path would show up as a difference.
    const FolderSnapshot before = Snapshot(root_);
    for (const Case& c : cases)
    {
        server_.SetRoute("/templates/TemplateFileList.xml", LoopbackRoute{200, c.list});
        CFreshet engine;
        EventRecorder recorder;
        engine.AddListener(&recorder);
        const size_t requestsBefore = server_.Requests().size();
        EXPECT_EQ(0, engine.StartUpdate(Url(), connector_)) << c.why;
        // The run ends after phase 17, so no template download begins; error 39 is the category
        // for trouble in the list phases.
        EXPECT_EQ((Events{"start", "phase 16", "phase 17", "error 39", "end 40"}),
                  recorder.Events())
            << c.why;
        EXPECT_EQ(requestsBefore + 1, server_.Requests().size()) << c.why;
        EXPECT_EQ(before, Snapshot(root_)) << c.why;
    }
}

// Only a set that holds the map page and every file the page loads may replace the
// installed one; a list naming part of a set would leave the map without its page.
TEST_F(CFreshetTest, ASetWithoutTheMapPageFilesIsRefused)
{
    struct Case
    {
        const char* why;
        std::vector<std::string> files;
        std::string page;
        bool installed;
    };
    // The page mixes references that must be in the set with some that need not be. The style
    // sheet has a query, "?v=2", which must be ignored to match "/cartela.css"; the "#top" anchor
    // and the https image point outside the set and must not block it.
    const std::string loadsEverything =
        "<link rel=\"stylesheet\" href=\"cartela.css?v=2\"><script src='leaflet/leaflet.js'>"
        "</script><a href=\"#top\"></a><img src=\"https://tiles.example/a.png\">";
    // The last two cases each leave out a different file, and the reference to it is the one
    // written in an unusual way: without quotes in the fourth, with mixed case and spaces around
    // the equals sign in the fifth. A scan that overlooks that spelling would install an
    // incomplete set.
    const Case cases[] = {
        {"one file, not the page", {"/js/cartela.js"}, "", false},
        {"the page without its style sheet",
         {"/cartela.html", "/leaflet/leaflet.js"},
         loadsEverything,
         false},
        {"the page and what it loads",
         {"/cartela.html", "/cartela.css", "/leaflet/leaflet.js"},
         loadsEverything,
         true},
        {"unquoted and upper case references to files not in the set",
         {"/cartela.html", "/cartela.css"},
         "<LINK REL=stylesheet HREF=cartela.css><script src=leaflet/leaflet.js></script>",
         false},
        {"an upper case reference to a file not in the set",
         {"/cartela.html", "/leaflet/leaflet.js"},
         "<script src=leaflet/leaflet.js></script><Link Href = 'cartela.css'>",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        InstallTemplates();
        const FolderSnapshot before = Snapshot(Templates());
        server_.SetRoute("/templates/TemplateFileList.xml",
                         LoopbackRoute{200, ListXml("1.0.1.0", c.files)});
        server_.SetRoute("/templates/cartela.html", LoopbackRoute{200, c.page});
        // These files are served whether listed or not, so no download can fail and a refusal can
        // only come from the check of the set.
        for (const char* file : {"/templates/js/cartela.js", "/templates/cartela.css",
                                 "/templates/leaflet/leaflet.js"})
            server_.SetRoute(file, LoopbackRoute{200, "// part of the set"});
        CFreshet engine;
        EventRecorder recorder;
        engine.AddListener(&recorder);
        EXPECT_EQ(0, engine.StartUpdate(Url(), connector_));
        if (c.installed)
        {
            EXPECT_EQ(kFullRun, recorder.Events());
            EXPECT_EQ("1.0.1.0", ReadFile(Templates() / "Version.txt"));
        }
        else
        {
            // The set is judged after its files have arrived, so the error has the template
            // category 41, while the result is still 40, the same as for an unreadable list.
            EXPECT_EQ((Events{"start", "phase 16", "phase 17", "phase 18", "error 41", "end 40"}),
                      recorder.Events());
            EXPECT_EQ(before, Snapshot(Templates()));
        }
        ExpectWorkFoldersCleared();
    }
}

// Files that a killed run left in the work folder, whole or half downloaded, are not
// installed with the next run's set.
TEST_F(CFreshetTest, LeftoversOfAKilledRunAreNotInstalled)
{
    InstallTemplates();
    WriteFile(Base() / "Update" / ".cartela.js.part-k1ll3d", "half a scr");
    // A whole file from an earlier list is harder to notice than a partial one, and it lies in the
    // js folder, which the new set uses too. The work folder therefore has to be emptied before
    // the downloads.
    WriteFile(Base() / "Update" / "js" / "retired.js", "from the set before");
    ServeNewTemplates();
    EXPECT_EQ(0, Run());
    EXPECT_EQ(kFullRun, recorder_.Events());
    EXPECT_EQ(NewTemplates(), Snapshot(Templates()));
    ExpectWorkFoldersCleared();
}

// A server that sends two bytes now and then never stalls a transfer long enough for it
// to give up: the run's time limit ends it as a failed download, the templates stay, and
// the same engine runs again.
TEST_F(CFreshetTest, ATricklingServerIsCutOffAtTheTimeLimit)
{
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    ServeNewTemplates();
    LoopbackRoute trickle{200, std::string(4096, 't'), -1, -1, true};
    trickle.trickleBytes = 2;
    server_.SetRoute("/templates/js/cartela.js", trickle);
    engine_->SetTimeLimit(1);
    std::promise<void> ended;
    // The run has its own thread so that this one can stop waiting for it; the promise is
    // fulfilled only once Run has returned.
    std::thread run(
        [this, &ended]
        {
            Run();
            ended.set_value();
        });
    // Only a hung run meets this outer limit; the time limit ends a working one long before.
    const bool endedByItself =
        ended.get_future().wait_for(std::chrono::seconds(45)) == std::future_status::ready;
    // Letting the server go before the join gives a run that is still waiting on it the chance to
    // end, so that the test fails instead of hanging.
    server_.ReleaseHold();
    run.join();
    ASSERT_TRUE(endedByItself) << "the run outlived its time limit";
    // The time limit shows as a communication error (38) followed by a failed download (34), not
    // as a cancel, which would end with 32.
    EXPECT_EQ((Events{"start", "phase 16", "phase 17", "phase 18", "error 38", "end 34"}),
              recorder_.Events());
    EXPECT_EQ(before, Snapshot(Templates()));
    ExpectWorkFoldersCleared();

    // Replaces the trickling route; the one second limit still applies to this run, which has its
    // own full second.
    ServeNewTemplates();
    EXPECT_EQ(0, Run());
    EXPECT_EQ(NewTemplates(), Snapshot(Templates()));
}

TEST_F(CFreshetTest, CancelDuringTheDownloadsKeepsTheTemplates)
{
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    ServeNewTemplates();
    server_.SetRoute("/templates/js/cartela.js",
                     LoopbackRoute{200, std::string(1 << 20, 's'), -1, -1, true});
    std::thread run([this] { Run(); });
    // Waiting for the held response makes sure that the cancel lands in the middle of a transfer.
    // A cancel that came before the run had started would not stop it.
    ASSERT_TRUE(server_.WaitUntilHeld());
    engine_->Cancel();
    server_.ReleaseHold();
    run.join();
    engine_->Wait();
    // A cancelled run also reports 32, so the result alone does not tell whether anything was
    // installed; the snapshot does.
    EXPECT_EQ(std::vector<int32_t>{UPDATE_RESULT_UPDATED}, recorder_.Ends());
    EXPECT_EQ(before, Snapshot(Templates()));
    ExpectWorkFoldersCleared();
}

// A listener that cancels as the replacement begins (the program closing at that moment).
class CancelOnReplace : public EventRecorder
{
public:
    void OnUpdateProgress(int32_t phase, int32_t value, bool* cancelFlag) override
    {
        // The base class records the event first, so this listener can be compared with the
        // expected sequence as well.
        EventRecorder::OnUpdateProgress(phase, value, cancelFlag);
        if (phase == UPDATE_PHASE_REPLACE_FILES)
            *cancelFlag = true;
    }
};

TEST_F(CFreshetTest, CancelAsTheReplacementBeginsKeepsTheTemplates)
{
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    ServeNewTemplates();
    CancelOnReplace canceller;
    engine_->AddListener(&canceller);
    EXPECT_EQ(0, Run());
    // The events are those of a full installation, although nothing was replaced. The engine must
    // therefore look at the flag again after announcing phase 20 and before it moves a folder.
    EXPECT_EQ(kFullRun, canceller.Events());
    EXPECT_EQ(before, Snapshot(Templates()));
    ExpectWorkFoldersCleared();
}

TEST_F(CFreshetTest, FailedBackupStillInstallsTheNewSet)
{
    InstallTemplates();
    ServeNewTemplates();
    {
        // Renames that involve the backup folder fail with EIO while this object lives; the inner
        // block ends the fault before the results are checked.
        XpFileFault noBackup(XpFileCall::Rename, EIO, L"Trailkit/Backup");
        EXPECT_EQ(0, Run());
    }
    // A lost backup is reported as error 41 and result 42 but does not stop the run, so the new
    // set is in place afterwards.
    EXPECT_EQ(
        (Events{"start", "phase 16", "phase 17", "phase 18", "phase 20", "error 41", "end 42"}),
        recorder_.Events());
    EXPECT_EQ(NewTemplates(), Snapshot(Templates()));
    ExpectWorkFoldersCleared();
}

TEST_F(CFreshetTest, FailedReplacementRestoresTheTemplatesExactly)
{
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    ServeNewTemplates();
    {
        XpFileFault noReplace(XpFileCall::Rename, EIO, L"Trailkit/Update");
        EXPECT_EQ(0, Run());
    }
    // Here the backup works and moving in the new set fails, so the engine has to undo its own
    // step; 43 says that the earlier templates are back.
    EXPECT_EQ(std::vector<int32_t>{UPDATE_RESULT_REPLACE_FAILED}, recorder_.Ends());
    EXPECT_EQ(before, Snapshot(Templates()));
    ExpectWorkFoldersCleared();
}

TEST_F(CFreshetTest, FailedBackupAndReplacementKeepTheTemplates)
{
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    ServeNewTemplates();
    {
        XpFileFault noBackup(XpFileCall::Rename, EIO, L"Trailkit/Backup");
        XpFileFault noReplace(XpFileCall::Rename, EIO, L"Trailkit/Update");
        EXPECT_EQ(0, Run());
    }
    // With both steps failing there is no backup to restore from, yet the result is 43 and not 45,
    // because the installed templates are still in place.
    EXPECT_EQ(std::vector<int32_t>{UPDATE_RESULT_REPLACE_FAILED}, recorder_.Ends());
    EXPECT_EQ(before, Snapshot(Templates()));
}

TEST_F(CFreshetTest, FailedRestoreKeepsTheBackupForTheNextRun)
{
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    ServeNewTemplates();
    {
        XpFileFault noReplace(XpFileCall::Rename, EIO, L"Trailkit/Update");
        // The backup itself has to succeed in this test, as the check of the Backup folder below
        // shows, so this fault is given the extra argument 1 to spare that first rename and hit
        // the later restore.
        XpFileFault noRestore(XpFileCall::Rename, EIO, L"Trailkit/Backup", 1);
        EXPECT_EQ(0, Run());
    }
    EXPECT_EQ(std::vector<int32_t>{UPDATE_RESULT_RESTORE_FAILED}, recorder_.Ends());
    // After a failed restore the Backup folder holds the only copy of the templates, so this run
    // must not clear it away as it does after other runs.
    EXPECT_EQ(before, Snapshot(Base() / "Backup"));
    // The next engine puts them back before anything else.
    engine_->Release();
    // Keeps TearDown from releasing the engine a second time.
    engine_ = nullptr;
    CFreshet next;
    // This offer must not be installed, so the templates found after the run can only be those put
    // back from the backup.
    ServeNewTemplates("1.0.0.2");
    EXPECT_EQ(0, next.StartUpdate(Url(), connector_));
    EXPECT_EQ(before, Snapshot(Templates()));
    ExpectWorkFoldersCleared();
}

TEST_F(CFreshetTest, UnusableAddressOrServerEndsTheRunAtOnce)
{
    struct Case
    {
        std::wstring url;
        Events events;
    };
    // Port 99999 is above 65535, the highest there is, so that address is refused as malformed
    // (35). The last address is well formed but nothing listens there, which gives 50. The start
    // and end events arrive in both situations, with no phase between them.
    const Case cases[] = {
        {L"", {"start", "error 35", "end 35"}},
        {L"ftp://127.0.0.1/templates/", {"start", "error 35", "end 35"}},
        {L"http://127.0.0.1:99999/templates/", {"start", "error 35", "end 35"}},
        {L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::UnusedPort()) + L"/templates/",
         {"start", "error 50", "end 50"}},
    };
    InstallTemplates();
    const FolderSnapshot before = Snapshot(Templates());
    for (const Case& c : cases)
    {
        CFreshet engine;
        EventRecorder recorder;
        engine.AddListener(&recorder);
        EXPECT_EQ(1, engine.StartUpdate(c.url, connector_));
        EXPECT_EQ(c.events, recorder.Events());
        EXPECT_EQ(before, Snapshot(Templates()));
    }
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(CFreshetTest, IdleEngineAnswersAtOnce)
{
    engine_->Cancel();
    engine_->Wait();
    // Without a connector the call returns 0 before it reports anything, so not even a start event
    // is recorded.
    EXPECT_EQ(0, engine_->StartUpdate(Url(), nullptr));
    EXPECT_TRUE(recorder_.Events().empty());
    // A cancel outside a run does not stop the next one.
    ServeNewTemplates();
    EXPECT_EQ(0, Run());
    EXPECT_EQ(kFullRun, recorder_.Events());
}

TEST_F(CFreshetTest, RemovedListenerHearsNothing)
{
    ServeNewTemplates();
    // SetUp has already added this recorder. After a second add, a single remove must still
    // silence it, and the null listener must not disturb the run.
    engine_->AddListener(&recorder_);
    engine_->AddListener(nullptr);
    engine_->RemoveListener(&recorder_);
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(recorder_.Events().empty());
}

} // namespace
