/*
 * Runs the model's commands against a bench with one fake content and a log list, and checks their
 * effects on both. Most tests execute a command directly through Run, which also deletes it; the
 * last one posts commands to a real dispatcher, which then owns them. Gates make the threaded
 * cases repeatable by holding a load or signalling that a command has run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "model/CCommand_AddLog.h"
#include "model/CCommand_LoadThumbnail.h"
#include "model/CCommand_ReadFromDB.h"
#include "model/CCommand_SelectLog.h"
#include "model/CCommand_UpdateTemplate.h"
#include "model/CEventHandlerManager.h"
#include "model/ITemplateUpdate.h"
#include "model/ThumbnailMonitorSet.h"
#include "model/tests/support/ContentTestBench.h"
#include "model/tests/support/Gate.h"

using contenttest::ContentTestBench;
using contenttest::Day;
using contenttest::FakeFileSpec;

namespace
{

// Records the reported ids in order and without a lock, so a test that loads on another thread
// reads them after the join.
class HeardThumbnails : public IThumbnailMonitor
{
public:
    void OnThumbnailLoaded(int contentId) override { ids.push_back(contentId); }
    std::vector<int> ids;
};

class CountingUpdate : public ITemplateUpdate
{
public:
    void StartTemplateUpdate() override
    {
        // Counts before opening the gate, so whoever waits on ran finds the run already counted.
        ++runs;
        ran.Open();
    }
    std::atomic<int> runs{0};
    Gate ran;
};

class CommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        monitors.Add(&heard);
        FakeFileSpec spec;
        spec.captureTime = Day(2008, 3, 5, 10, 0, 0);
        // Called by the fake file while it loads. It does nothing until a test sets holdLoad; then
        // it announces the load and blocks until release is opened.
        spec.duringLoad = [this]
        {
            if (holdLoad)
            {
                loading.Open();
                release.Wait();
            }
        };
        bench.files.Add(L"/p/a.jpg", spec);
        bench.contents->AddFiles({L"/p/a.jpg"});
        ASSERT_EQ(1, bench.contents->GetCount());
    }

    // Takes ownership: the command is deleted on return, so a pointer passed here must not be used
    // again.
    int Run(IFCommand* command)
    {
        std::unique_ptr<IFCommand> owned(command);
        EXPECT_NE(nullptr, command);
        return command->Execute();
    }

    ContentTestBench bench;
    ThumbnailMonitorSet monitors;
    HeardThumbnails heard;
    std::atomic<bool> holdLoad{false};
    Gate loading;
    Gate release;
};

TEST_F(CommandsTest, LoadThumbnailLoadsListedContentsAndAlwaysTellsTheMonitors)
{
    const int id = bench.contents->GetId(0);
    const ThumbnailRequest request{0, 0, 160, 120};
    EXPECT_EQ(0, Run(CCommand_LoadThumbnail::Create(&monitors, bench.contents.get(), id, request)));
    // An id that is not in the list loads nothing, yet the command returns 0 and the monitors
    // still hear of it.
    EXPECT_EQ(0, Run(CCommand_LoadThumbnail::Create(&monitors, bench.contents.get(), id + 1000,
                                                    request)));
    EXPECT_EQ((std::vector<int>{id, id + 1000}), heard.ids);
    EXPECT_EQ(kThumbnailFailed, bench.contents->GetContentAt(0)->GetLoadState());
}

TEST(LoadThumbnailRouting, MoviesReadThroughTheThumbnailChildGoToTheSerialHandler)
{
    // The last case shows that a format id of 0 goes to the pool as well.
    const struct
    {
        int formatId;
        bool pool;
    } cases[] = {{0x20021104, false},
                 {0x20031102, false},
                 {0x20021101, true},
                 {0x10000101, true},
                 {0, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.pool, CCommand_LoadThumbnail::GoesToPool(c.formatId)) << std::hex << c.formatId;
    }
}

// A content removed while its thumbnail loads goes only once the load has ended.
TEST_F(CommandsTest, AContentRemovedDuringItsThumbnailLoadOutlivesTheLoad)
{
    const int id = bench.contents->GetId(0);
    holdLoad = true;
    IFCommand* command =
        CCommand_LoadThumbnail::Create(&monitors, bench.contents.get(), id, ThumbnailRequest{});
    std::thread worker([&] { Run(command); });
    // Waits until the load is really under way, so the removal below falls in the middle of it.
    loading.Wait();
    bench.contents->RemoveContents(0, 0);
    EXPECT_EQ(0, bench.contents->GetCount());
    // The list is already empty, but the object lives on because the blocked load still uses it.
    EXPECT_EQ(1, bench.files.Alive());
    release.Open();
    worker.join();
    EXPECT_EQ(0, bench.files.Alive());
    EXPECT_EQ(std::vector<int>{id}, heard.ids);
}

TEST_F(CommandsTest, LogCommandsReachTheLogList)
{
    const XpString log = bench.WriteLog("a.log", 10, 0, 3);
    EXPECT_EQ(0, Run(CCommand_AddLog::Create(&bench.logs, {log}, 0, 10)));
    ASSERT_EQ(1, bench.logs.GetCount());
    int id = -1;
    bench.logs.GetLogAt(0, &id, false, nullptr);
    EXPECT_EQ(0, Run(CCommand_SelectLog::Create(&bench.logs, id)));
    EXPECT_EQ(id, bench.logs.GetSelectedId());
    // The log list asked the content list for a pass: the content is matched now.
    EXPECT_EQ(ContentData::kExactPoint, bench.DataOf(0)->status);
}

TEST_F(CommandsTest, ReadFromDBDoesNotLoadWhatCouldNotBeOpened)
{
    // The parent folders do not exist, so the database cannot be opened; the command reports a
    // negative result.
    const XpString missing = logtest::Wide(bench.folder.Path("no/such/folder/logdb"));
    const int result = Run(CCommand_ReadFromDB::Create(&bench.logs, missing));
    EXPECT_LT(result, 0);
    EXPECT_EQ(0, bench.logs.GetCount());
}

// Posted commands belong to the dispatcher: each runs once and is deleted, also when it
// is still queued as the dispatcher stops (the leak checker watches the rest).
TEST_F(CommandsTest, PostedCommandsRunOnceAndAreDeletedByTheDispatcher)
{
    // Declared before the dispatcher and so destroyed after it, since queued commands hold a
    // pointer to it.
    CountingUpdate update;
    CEventHandlerManager dispatcher;
    dispatcher.Start();
    ASSERT_TRUE(dispatcher.Post(CCommand_UpdateTemplate::Create(&update), true));
    update.ran.Wait();
    // Stop follows at once, so some of these may still be queued then; id -1 matches no log worth
    // selecting.
    for (int i = 0; i < 20; ++i)
    {
        dispatcher.Post(CCommand_SelectLog::Create(&bench.logs, -1), false);
    }
    dispatcher.Stop();
    EXPECT_EQ(1, update.runs.load());
    // After Stop, Post refuses the command and ownership stays with the caller, hence the delete.
    IFCommand* refused = CCommand_UpdateTemplate::Create(&update);
    EXPECT_FALSE(dispatcher.Post(refused, true));
    delete refused;
}

} // namespace
