// The log pane's logger detection and import bookkeeping, with volumes described by the
// test: which mounted volume is the logger, what it offers, what arrivals start, and
// which messages an import collects.
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "app/CLogFormView.h"
#include "app/tests/support/PaneTestWx.h"
#include "foundation/XpError.h"
#include "foundation/XpUtf8.h"
#include "foundation/tests/support/XpTestFolder.h"
#include "model/ImportError.h"
#include "model/ImportFileResult.h"
#include "shell/CMessageQueue.h"

namespace fs = std::filesystem;

namespace
{

// Builds the pane's string type from UTF-8 path text, passing the decoded length explicitly. The
// checks go the other way with XpUtf8::Encode, so a path can be compared in either form.
XpString Wide(const std::string& text)
{
    const std::wstring wide = XpUtf8::Decode(text);
    return XpString(wide.c_str(), static_cast<int>(wide.size()));
}

// Answers every box at once, so that no test waits on a window.
class NoBoxes : public IMessageBoxPresenter
{
public:
    // Answers No whatever buttons the box offers, so a question put to the user is always
    // declined. The count lets a test tell how many boxes came up, and a test with several cases
    // sets it back to 0 itself.
    MessageBoxAnswer Present(const MessageBoxRequest&) override
    {
        ++shown;
        return MessageBoxAnswer::No;
    }
    int shown = 0;
};

// The ids a mounted volume reports. With idsReadable false the probe's id query fails, as for a
// drive that cannot be asked, even if the ids stored here are the logger's.
struct FakeVolume
{
    int vendorId = 0;
    int productId = 0;
    bool idsReadable = true;
};

// Fixture whose volumes exist only in volumes_ and as folders under the test's own folder. The
// probe given to a pane reads these members at each call, so a volume mounted or a free space
// changed after the pane was made is still seen. The probe holds a pointer to the fixture, so
// panes have to go before it does.
class LogPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PANE_REQUIRE_WX();
        CMessageQueue::SetPresenter(&boxes_);
        base_ = temp_.Native();
        frame_ = new wxFrame(nullptr, wxID_ANY, "log pane");
        frame_->Show();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp ended early, so the frame may never have been
        // made.
        if (frame_ != nullptr)
            frame_->Destroy();
        // Destroying a top-level window only schedules its deletion. Pumping the events lets it
        // and its panes go now, while the members the probe reads still exist.
        if (pane_test::WxEnvironment::Ready())
            pane_test::Pump();
        CMessageQueue::DiscardAll();
        // The presenter is a member of this fixture, so the queue must let go of it before the
        // fixture is destroyed.
        CMessageQueue::SetPresenter(nullptr);
    }
    // A mounted volume; its folder is made under the test's folder.
    std::string Mount(const std::string& name, FakeVolume volume)
    {
        const std::string root = base_ + "/" + name;
        fs::create_directories(root);
        // The map is sorted by path, so volumes are listed in path order and not in the order of
        // the Mount calls. Mounting the same name again replaces the volume's description.
        volumes_[root] = volume;
        return root;
    }
    // Builds the three answers the pane needs about volumes: which roots are ready, the ids of a
    // root, and the free space. All are lambdas over the fixture's members.
    CLogFormView::VolumeProbe Probe()
    {
        CLogFormView::VolumeProbe probe;
        probe.readyRoots = [this]
        {
            std::vector<XpString> roots;
            for (const auto& [root, volume] : volumes_)
                roots.push_back(Wide(root));
            return roots;
        };
        probe.deviceIds = [this](const XpString& root, int* vendorId, int* productId)
        {
            // The keys are UTF-8 while the pane passes wide text, so the root is encoded before
            // the lookup. A root that is not mounted fails like one with unreadable ids, and the
            // caller's two values stay untouched.
            const auto found = volumes_.find(XpUtf8::Encode(root.View()));
            if (found == volumes_.end() || !found->second.idsReadable)
                return false;
            *vendorId = found->second.vendorId;
            *productId = found->second.productId;
            return true;
        };
        // Gives the same space for every root. The total is fixed at 1000, so available_ counts in
        // thousandths: 100 means 10 % free and 99 means 9.9 %.
        probe.space =
            [this](const XpString&, unsigned long long* available, unsigned long long* total)
        {
            *available = available_;
            *total = 1000;
            return true;
        };
        return probe;
    }
    // The frame is the pane's parent and deletes it with itself, so a test needs to call Destroy
    // only when the pane must go earlier.
    CLogFormView* MakePane() { return new CLogFormView(frame_, 1141, nullptr, Probe()); }
    // Creates the file with one short line, making its folders first because an ofstream does not
    // create them. An existing file is truncated.
    static void Touch(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "$GPRMC\n";
    }

    XpTestFolder temp_;
    std::string base_;
    wxFrame* frame_ = nullptr;
    std::map<std::string, FakeVolume> volumes_;
    unsigned long long available_ = 500;
    NoBoxes boxes_;
};

// Leaves idsReadable at its default of true, so this volume is recognised as a logger.
constexpr FakeVolume kLogger{CLogFormView::kDefaultVendorId, CLogFormView::kDefaultProductId1};

// The import dialogs as a user who cancels everything; records what was asked.
class FakeImportUi : public ILogImportUi
{
public:
    // Returns false for a cancelled dialog and leaves both output values as the caller set them.
    bool RunImportDialog(const XpString&, bool*, int*) override
    {
        ++importAsked;
        return false;
    }
    bool IsImportDialogOpen() override { return importOpen; }
    // Only counts the request. It does not clear importOpen, so the dialog still reports itself
    // open afterwards unless the test changes that.
    void CloseImportDialog() override { ++closed; }
    bool RunNoLoggerDialog() override
    {
        ++noLoggerAsked;
        return false;
    }
    void RunAddLogs() override {}
    void RunProgressDialog() override {}
    void CloseProgressDialog() override {}
    void PostProgress(int) override {}
    void PostFileCount(int, int) override {}

    bool importOpen = false;
    int importAsked = 0;
    int noLoggerAsked = 0;
    int closed = 0;
};

// Both ids have to match: the right vendor with an unknown product, or the right product with
// another vendor, is refused. The last row has the right ids but cannot be read, and is refused
// too.
TEST_F(LogPane, RecognisesTheLoggerByVendorAndProductId)
{
    struct Case
    {
        FakeVolume volume;
        bool logger;
    } cases[] = {
        {{CLogFormView::kDefaultVendorId, CLogFormView::kDefaultProductId1}, true},
        {{CLogFormView::kDefaultVendorId, CLogFormView::kDefaultProductId2}, true},
        {{CLogFormView::kDefaultVendorId, 0x7777}, false},
        {{0x1111, CLogFormView::kDefaultProductId1}, false},
        {{CLogFormView::kDefaultVendorId, CLogFormView::kDefaultProductId1, false}, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string root = Mount("v" + std::to_string(n++), c.volume);
        CLogFormView* pane = MakePane();
        EXPECT_EQ(pane->IsLoggerDrive(Wide(root)), c.logger) << root;
        // The pane must hold the drive as its logger exactly when it was recognised, so a refused
        // drive must not be remembered.
        EXPECT_EQ(pane->GetLoggerDrive() == Wide(root), c.logger);
        pane->Destroy();
        // Unmounts the volume for the next case, leaving its folder on disk. The counter in the
        // name gives each case a fresh root, v0 to v4.
        volumes_.clear();
    }
}

// The three roots are listed as 0plain, a, b, whatever the order of the calls below. The search
// has to pass over the first, which is no logger, and stop at a without going on to b.
TEST_F(LogPane, TheFirstLoggerInMountOrderWins)
{
    Mount("b", kLogger);
    Mount("a", kLogger);
    Mount("0plain", {0x1111, 1});
    CLogFormView* pane = MakePane();
    EXPECT_TRUE(pane->FindLoggerDrive());
    EXPECT_EQ(XpUtf8::Encode(pane->GetLoggerDrive().View()), base_ + "/a");
}

// The folder name and the extension match in any case, here Gps and .LOG. Left out are the text
// file, the folder that is merely named like a log, and the log lying outside the GPS folder.
TEST_F(LogPane, OnlyLogFilesInTheGpsFolderAreImported)
{
    const std::string root = Mount("logger", kLogger);
    Touch(root + "/Gps/LOG0001.LOG");
    Touch(root + "/Gps/b.log");
    Touch(root + "/Gps/notes.txt");
    fs::create_directories(root + "/Gps/folder.log");
    Touch(root + "/other.log");
    CLogFormView* pane = MakePane();
    ASSERT_TRUE(pane->FindLoggerDrive());
    EXPECT_TRUE(pane->HasLoggerLogs());
    std::vector<XpString> logs;
    EXPECT_TRUE(pane->CollectLoggerLogs(&logs));
    ASSERT_EQ(logs.size(), 2u);
    // The upper-case name comes first because L sorts before b by character code; an order that
    // ignored case would put b.log first.
    EXPECT_EQ(XpUtf8::Encode(logs[0].View()), root + "/Gps/LOG0001.LOG");
    EXPECT_EQ(XpUtf8::Encode(logs[1].View()), root + "/Gps/b.log");
}

// The only entry with a log's extension is a folder, so the logger is found but counts as empty.
TEST_F(LogPane, ALoggerWithoutLogFilesHasNoLogs)
{
    const std::string root = Mount("logger", kLogger);
    fs::create_directories(root + "/GPS/only.log");
    CLogFormView* pane = MakePane();
    ASSERT_TRUE(pane->FindLoggerDrive());
    EXPECT_FALSE(pane->HasLoggerLogs());
}

TEST_F(LogPane, ALoggerArrivingOnAnotherThreadArmsTheTimerAndRemovalWithdrawsIt)
{
    CLogFormView* pane = MakePane();
    const std::string plain = Mount("plain", {0x1111, 1});
    // Joining at once means the arrival has been reported before any event is pumped. What remains
    // is the part handed to the window's own thread, which runs in the pump.
    std::thread([pane, plain] { pane->OnVolumeArrival(Wide(plain)); }).join();
    pane_test::Pump();
    EXPECT_FALSE(pane->IsArrivalTimerRunning()) << "not a logger";

    const std::string root = Mount("logger", kLogger);
    std::thread([pane, root] { pane->OnVolumeArrival(Wide(root)); }).join();
    // The timer is armed on the window's thread, so the test waits for it. The check for the plain
    // volume can only pump for a while and see that nothing happened.
    ASSERT_TRUE(pane_test::PumpUntil([pane] { return pane->IsArrivalTimerRunning(); }));
    EXPECT_EQ(XpUtf8::Encode(pane->GetLoggerDrive().View()), root);

    std::thread([pane, root] { pane->OnVolumeRemoval(Wide(root)); }).join();
    EXPECT_TRUE(pane_test::PumpUntil([pane] { return !pane->IsArrivalTimerRunning(); }));
}

TEST_F(LogPane, AnArrivalQueuedForAPaneThatIsGoneIsDropped)
{
    CLogFormView* pane = MakePane();
    const std::string root = Mount("logger", kLogger);
    std::thread([pane, root] { pane->OnVolumeArrival(Wide(root)); }).join();
    // A child window is deleted at once by Destroy, and no event has been pumped since the
    // arrival, so the arrival is still queued when its pane goes.
    pane->Destroy();
    // The queued arrival must not reach the freed pane (the sanitizer build would see it).
    pane_test::Pump();
    SUCCEED();
}

// A type without a message of its own, here 9, maps to 0. The results are then reported from
// another thread, as well as from this one, into the same pending list.
TEST_F(LogPane, ImportMessagesAreCollectedOncePerCode)
{
    CLogFormView* pane = MakePane();
    struct Result
    {
        int type;
        int expectedCode;
    } results[] = {{1, 17}, {2, 26}, {3, 7}, {4, 25}, {5, 30}, {9, 0}};
    for (const Result& r : results)
        EXPECT_EQ(CLogFormView::ErrorIdOfResult(r.type), r.expectedCode) << r.type;

    ImportFileResult missing;
    missing.code = ImportFileResult::kMissing;
    missing.fileName = L"a.log";
    std::thread(
        [&]
        {
            pane->OnFileResult(&missing);
            missing.fileName = L"b.log";
            // The second missing file has the same code, 26, as the first, so it adds nothing and
            // the entry keeps the name a.log.
            pane->OnFileResult(&missing);
        })
        .join();
    auto pending = pane->GetPendingMessages();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].first, 26);
    EXPECT_EQ(pending[0].second, XpString(L"a.log"));

    // A per-file error that does not stop the copy only adds its message.
    ImportError error;
    error.code = 0x8001;
    error.fileName = L"c.log";
    pane->OnImportError(&error);
    pending = pane->GetPendingMessages();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1].first, 25);

    // A first result starts a new list.
    missing.flag = 1;
    // The flagged result clears the two entries collected so far and then adds its own, which
    // leaves one.
    pane->OnFileResult(&missing);
    EXPECT_EQ(pane->GetPendingMessages().size(), 1u);
}

// Two or more entries with code 7 become one entry with code 31, their names joined by line
// breaks, at the place of the first. A single one keeps code 7, and other codes keep their order.
TEST(LogPaneMessages, EveryRefusedLogIsNamedInOneMessage)
{
    using Messages = std::vector<std::pair<int, XpString>>;
    const struct
    {
        const char* what;
        Messages pending;
        Messages shown;
    } cases[] = {
        {"one refused log", {{7, L"a.log"}}, {{7, L"a.log"}}},
        {"two refused logs around another error",
         {{7, L"a.log"}, {26, L"m.log"}, {7, L"b.log"}},
         {{31, L"a.log\nb.log"}, {26, L"m.log"}}},
        {"refused without a name", {{7, L""}}, {{7, L""}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLogFormView::MessagesToShow(c.pending), c.shown) << c.what;
}

// Code 7 is the exception to one message per code, since each refused log keeps its own entry. The
// name is cut from its folder, and the third result repeats the first, so two entries remain.
TEST_F(LogPane, RefusedLogsAreCollectedByNameAndTheUnnamedNoticeAddsNothing)
{
    CLogFormView* pane = MakePane();
    ImportFileResult refused;
    refused.code = ImportFileResult::kNotALog;
    for (const wchar_t* path :
         {L"/media/LOGGER/GPS/a.log", L"/home/u/Trailmark/Log/b.log", L"/media/LOGGER/GPS/a.log"})
    {
        refused.fileName = path;
        pane->OnFileResult(&refused);
    }
    pane->OnLogsAdded(true);
    const std::vector<std::pair<int, XpString>> expected = {{7, L"a.log"}, {7, L"b.log"}};
    EXPECT_EQ(pane->GetPendingMessages(), expected);
    pane_test::Pump();
}

// The message carries the folder that could not be written and not the file name given in the
// error. Only the end of the path is fixed, so the check looks for a part of it.
TEST_F(LogPane, AccessDeniedNamesTheUserLogFolder)
{
    CLogFormView* pane = MakePane();
    ImportError error;
    error.code = XP_E_ACCESS_DENIED;
    error.fileName = L"x.log";
    pane->OnImportError(&error);
    const auto pending = pane->GetPendingMessages();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].first, 28);
    const std::string folder = XpUtf8::Encode(pending[0].second.View());
    EXPECT_NE(folder.find("Trailmark/Log"), std::string::npos) << folder;
    pane_test::Pump();
}

TEST_F(LogPane, LittleFreeSpaceOnTheLoggerAsksOnceAndNoKeepsTheLogs)
{
    const std::string root = Mount("logger", kLogger);
    Touch(root + "/GPS/a.log");
    struct Case
    {
        unsigned long long available;
        int questions;
    } cases[] = {{100, 0}, {99, 1}};
    // The limit is a strict one: exactly a tenth free, 100 of 1000, asks nothing, and 99 asks
    // once. The box is answered No, so the log must still be there in both cases.
    for (const Case& c : cases)
    {
        CLogFormView* pane = MakePane();
        available_ = c.available;
        boxes_.shown = 0;
        pane->CheckFreeSpace();
        pane_test::Pump();
        EXPECT_EQ(boxes_.shown, c.questions) << c.available << " of 1000 free";
        EXPECT_TRUE(fs::exists(root + "/GPS/a.log"));
        pane->Destroy();
        CMessageQueue::DiscardAll();
    }
}

// Deletion follows the same rule as the import: a log file in any letter case goes, while another
// kind of file and a folder named like a log stay.
TEST_F(LogPane, DeletingTheLoggerLogsLeavesFoldersAndOtherFiles)
{
    const std::string root = Mount("logger", kLogger);
    Touch(root + "/GPS/a.LOG");
    Touch(root + "/GPS/keep.txt");
    fs::create_directories(root + "/GPS/dir.log");
    CLogFormView* pane = MakePane();
    ASSERT_TRUE(pane->FindLoggerDrive());
    pane->DeleteLoggerLogs(0, 0);
    EXPECT_FALSE(fs::exists(root + "/GPS/a.LOG"));
    EXPECT_TRUE(fs::exists(root + "/GPS/keep.txt"));
    EXPECT_TRUE(fs::is_directory(root + "/GPS/dir.log"));
}

// Calls the removal handler directly on the window's thread, so its effect can be checked without
// pumping. Removing the other card must also leave the remembered logger in place.
TEST_F(LogPane, RemovingTheLoggerClosesTheOpenImportDialogAndAnotherDriveDoesNot)
{
    CLogFormView* pane = MakePane();
    FakeImportUi ui;
    pane->SetImportUi(&ui);
    const std::string other = Mount("card", {0x1111, 1});
    const std::string root = Mount("logger", kLogger);
    ASSERT_TRUE(pane->FindLoggerDrive());
    ui.importOpen = true;

    pane->HandleRemoval(Wide(other));
    EXPECT_EQ(ui.closed, 0);
    EXPECT_EQ(XpUtf8::Encode(pane->GetLoggerDrive().View()), root);
    pane->HandleRemoval(Wide(root));
    EXPECT_EQ(ui.closed, 1);
    EXPECT_TRUE(pane->GetLoggerDrive().IsEmpty());
}

TEST_F(LogPane, AnImportOfferSaysNoLoggerOnlyWhenNoneWithLogsIsThere)
{
    const struct
    {
        const char* what;
        bool mounted;
        bool logs;
        int noLoggerAsked;
        int importAsked;
    } cases[] = {
        {"no logger", false, false, 1, 0},
        {"logger without logs", true, false, 1, 0},
        {"logger with logs", true, true, 0, 1},
    };
    for (const auto& test : cases)
    {
        volumes_.clear();
        // The pane is made before anything is mounted, so the logger has to be found after
        // construction. A logger without logs gets the same dialog as no logger at all.
        CLogFormView* pane = MakePane();
        FakeImportUi ui;
        pane->SetImportUi(&ui);
        if (test.mounted)
        {
            const std::string root = Mount(std::string("logger-") + test.what, kLogger);
            if (test.logs)
                Touch(root + "/GPS/TRK0001.log");
        }
        pane->OnImportRequest(0);
        EXPECT_EQ(ui.noLoggerAsked, test.noLoggerAsked) << test.what;
        EXPECT_EQ(ui.importAsked, test.importAsked) << test.what;
        pane->Destroy();
    }
}

// Started with a logger on the command line and an empty log database, the arrival timer
// and the start-up offer both ask for the logger's import; on a busy machine either may
// come first. Whatever the order, and whatever the user answers, it is offered once; a
// request the user made, and the next arrival, are asked again.
TEST_F(LogPane, TheLoggerImportIsOfferedOnceWhicheverAskerComesFirst)
{
    const struct
    {
        const char* order;
        bool timerFirst;
    } cases[] = {{"start-up offer first", false}, {"arrival timer first", true}};
    for (const auto& test : cases)
    {
        volumes_.clear();
        const std::string root = Mount(std::string("logger-") + test.order, kLogger);
        Touch(root + "/GPS/TRK0001.log");
        CLogFormView* pane = MakePane();
        FakeImportUi ui;
        pane->SetImportUi(&ui);
        pane->StartAutoImport(Wide(root));
        if (test.timerFirst)
        {
            // Waits for the timer to make the offer, then plays the start-up request, which must
            // find the offer already made and ask nothing.
            ASSERT_TRUE(pane_test::PumpUntil([&] { return ui.importAsked == 1; })) << test.order;
            pane->OnImportRequest(0);
        }
        else
        {
            // No event has been pumped since the timer was armed, so it cannot have fired yet and
            // this request is surely the first.
            pane->OnImportRequest(0);
            EXPECT_EQ(ui.importAsked, 1) << test.order;
            // The timer's own turn, once the cancelled offer is gone.
            ASSERT_TRUE(pane_test::PumpUntil([&] { return !pane->IsArrivalTimerRunning(); }))
                << test.order;
        }
        // Gives a wrongly repeated offer time to appear before the count is checked.
        pane_test::Pump();
        EXPECT_EQ(ui.importAsked, 1) << test.order;

        // From here each step asks once more: the user's own request makes it 2, and a new arrival
        // of the same drive makes it 3.
        pane->OnImportRequest(CLogFormView::kImportPromptRequest);
        EXPECT_EQ(ui.importAsked, 2) << test.order;
        pane->HandleArrival(Wide(root));
        ASSERT_TRUE(pane_test::PumpUntil([&] { return ui.importAsked == 3; })) << test.order;
        pane->Destroy();
    }
}

} // namespace
