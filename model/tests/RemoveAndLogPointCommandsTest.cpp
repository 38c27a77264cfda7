// The commands the table of requests offers beside the posted ones: each makes its one
// call on the list it was given.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "model/CCommand_AddLogPoint.h"
#include "model/CCommand_RemoveContent.h"
#include "model/CCommand_RemoveLog.h"
#include "model/CLogContent.h"
#include "model/CLogVer1CommonParser.h"
#include "model/tests/support/ContentTestBench.h"
#include "model/tests/support/FakeLogTrackManager.h"

using contenttest::ContentTestBench;
using contenttest::Day;
using contenttest::FakeFileSpec;

namespace
{

// Takes ownership of the command and deletes it after its single run. A null command is recorded
// as a failure and returns -1, which also fails the caller's comparison with 0. EXPECT is used
// because ASSERT cannot return from a function that has a result.
int RunOnce(IFCommand* command)
{
    std::unique_ptr<IFCommand> owned(command);
    EXPECT_NE(nullptr, command);
    return command != nullptr ? command->Execute() : -1;
}

// The order of the list is asserted first, because the command knows the content only by its
// position: 0 has to mean a.jpg for the remaining b.jpg to prove anything.
TEST(RemoveContentCommand, RemovesTheContentAtItsPosition)
{
    ContentTestBench bench;
    FakeFileSpec early;
    early.captureTime = Day(2008, 3, 5, 10, 0, 0);
    FakeFileSpec late;
    late.captureTime = Day(2008, 3, 5, 11, 0, 0);
    bench.files.Add(L"/p/a.jpg", early);
    bench.files.Add(L"/p/b.jpg", late);
    bench.contents->AddFiles({L"/p/a.jpg", L"/p/b.jpg"});
    ASSERT_EQ("/p/a.jpg /p/b.jpg", bench.Paths());

    EXPECT_EQ(0, RunOnce(CCommand_RemoveContent::Create(bench.contents.get(), 0)));
    EXPECT_EQ("/p/b.jpg", bench.Paths());
}

// Both commands use position 0. Once the first log is gone, the second has moved up into its
// place, so the same position now names deleted.log. Only the last argument differs, and it
// decides whether the file on disk goes too.
TEST(RemoveLogCommand, RemovesTheLogAtItsPositionAndItsFileOnlyWhenAsked)
{
    ContentTestBench bench;
    const XpString kept = bench.WriteLog("kept.log", 10, 0, 3);
    const XpString deleted = bench.WriteLog("deleted.log", 12, 0, 3);
    bench.AddLog(kept);
    bench.AddLog(deleted);
    ASSERT_EQ(2, bench.logs.GetCount());

    EXPECT_EQ(0, RunOnce(CCommand_RemoveLog::Create(&bench.logs, 0, false)));
    ASSERT_EQ(1, bench.logs.GetCount());
    EXPECT_TRUE(std::filesystem::exists(kept.ToNarrow().GetString()));

    EXPECT_EQ(0, RunOnce(CCommand_RemoveLog::Create(&bench.logs, 0, true)));
    EXPECT_EQ(0, bench.logs.GetCount());
    EXPECT_FALSE(std::filesystem::exists(deleted.ToNarrow().GetString()));
}

// The track is attached before the command runs, since it is where the points are expected to
// arrive. The four points it then counts match the 4 given to WriteLog.
TEST(AddLogPointCommand, LoadsTheLogAndHandsItsPointsToTheTrack)
{
    ContentTestBench bench;
    CLogVer1CommonParser reader;
    LogHeader header;
    ASSERT_TRUE(header.SetPath(bench.WriteLog("a.log", 10, 0, 4)));
    CLogContent log(&reader, header);
    logtest::FakeLogTrack track(2 << 16 | 1, 0, L"a");
    log.SetTrack(&track);

    EXPECT_EQ(0, RunOnce(CCommand_AddLogPoint::Create(&log)));
    EXPECT_EQ(4, track.PointCount());
    // Both flags start false, so the true values can only come from GetLoadState.
    bool loaded = false;
    bool hasPoints = false;
    log.GetLoadState(&loaded, &hasPoints);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(hasPoints);
}

} // namespace
