#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"
#include "foundation/XpFileFault.h"
#include "foundation/XpFileOperation.h"
#include "model/CLogManager.h"
#include "model/CMachingStrategy.h"
#include "model/tests/support/FakeLogTrackManager.h"
#include "model/tests/support/InlineEventHandler.h"
#include "model/tests/support/NmeaLogWriter.h"
#include "model/tests/support/RecordingImportSink.h"
#include "model/tests/support/RecordingLogListener.h"

using logtest::Fix;
using logtest::TempFolder;
using logtest::Wide;

namespace
{

// Track ids as the map hands them out: 2 << 16 | n.
int Id(int n)
{
    return 2 << 16 | n;
}

// Puts a space before each id so that the result can follow the word ids directly: Ids({1, 2}) is
// " 131073 131074", and an empty list adds nothing.
std::string Ids(std::initializer_list<int> numbers)
{
    std::string text;
    for (int n : numbers)
    {
        text += " " + std::to_string(Id(n));
    }
    return text;
}

// Writes a header and then one fix per minute: LogText(8, 0, 3) has fixes at 8:00, 8:01 and 8:02.
// Minutes are not carried into the hour, so firstMinute + fixes may not exceed 60.
std::string LogText(int hour, int firstMinute, int fixes)
{
    std::string text = std::string(logtest::kHeaderTq3) + "\n";
    for (int i = 0; i < fixes; ++i)
    {
        Fix fix;
        fix.hour = hour;
        fix.minute = firstMinute + i;
        fix.second = 0;
        text += logtest::FixGroup(fix);
    }
    return text;
}

// Reads in binary so that line endings compare exactly as stored. A file that cannot be opened
// gives an empty string, so a test that expects "" does not prove that the file exists.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Notes the logs the strategy was offered.
class RecordingStrategy : public CMachingStrategy
{
public:
    ILogContent* ChooseLog(const std::vector<ILogContent*>& logs, double captureTime,
                           IMatchingMonitor* monitor, bool* cancelled) override
    {
        // Cleared on each call, so offered describes the latest pass only; the real strategy still
        // makes the choice.
        offered.clear();
        for (ILogContent* log : logs)
        {
            offered.push_back(log->GetId());
        }
        return CMachingStrategy::ChooseLog(logs, captureTime, monitor, cancelled);
    }
    std::vector<int> offered;
};

class LogManagerTest : public ::testing::Test
{
protected:
    // The point cache, the load flags and the event handler are set through the class, not the
    // object, so they are shared by all tests in the process and have to be put in a known state
    // each time.
    void SetUp() override
    {
        CLogContent::EnablePointCache();
        DBManager::ResetLoadFlags();
        CLogManager::SetLogEventHandler(&handler);
        Wire(manager, listener);
        manager.SetImportFileNotify(&sink);
    }

    // The shared event handler pointer refers to a member of this fixture and must be cleared
    // before that member is gone.
    void TearDown() override
    {
        manager.SetLogTrackManager(nullptr);
        CLogManager::SetLogEventHandler(nullptr);
        DBManager::ResetLoadFlags();
    }

    // Used for a second manager too, which then shares the strategy and the tracks but reports to
    // a listener of its own.
    void Wire(CLogManager& target, RecordingLogListener& heard)
    {
        target.SetStrategy(&strategy);
        target.SetLogTrackManager(&tracks);
        target.AddLogContentEvent(&heard);
    }

    // Takes the number of fixes before the first minute, the reverse of LogText, so that most
    // callers can leave both out.
    XpString WriteLog(const std::string& name, int hour, int fixes = 3, int firstMinute = 0)
    {
        return folder.Write(name, LogText(hour, firstMinute, fixes));
    }

    // Adds each file on its own, so ids follow the order of the arguments.
    void AddEach(std::initializer_list<XpString> paths, int bias = 0)
    {
        for (const XpString& path : paths)
        {
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_EQ(S_OK, manager.AddLogs({path}, bias, 0x0A));
        }
    }

    // This window saves the list with old.log; a second window on the same file loads
    // it, adds b.log and saves.
    void SaveFromTwoWindows(CLogManager& other, RecordingLogListener& heard)
    {
        AddEach({WriteLog("old.log", 7)});
        const XpString database = Wide(folder.Path("logdb"));
        ASSERT_EQ(S_OK, manager.OpenLogDB(database.GetString()));
        // The database has to be open before it can be saved, and saved before the second manager
        // can load old.log from it.
        ASSERT_EQ(0, manager.SaveLogDB());
        Wire(other, heard);
        ASSERT_EQ(S_OK, other.OpenLogDB(database.GetString()));
        ASSERT_EQ(0, other.LoadLogDB(nullptr));
        ASSERT_EQ(S_OK, other.AddLogs({WriteLog("b.log", 9)}, 0, 0x0A));
        // From here on the stored list holds old.log and b.log, while manager still knows only
        // old.log.
        ASSERT_EQ(0, other.SaveLogDB());
    }

    // The start is limited to the number of calls, so a first beyond the end gives an empty list
    // instead of an invalid range.
    std::vector<std::string> CallsSince(std::size_t first)
    {
        std::vector<std::string> calls = listener.Calls();
        return std::vector<std::string>(
            calls.begin() + static_cast<long>(std::min(first, calls.size())), calls.end());
    }

    // Not limited as in CallsSince: first must be a size taken earlier from this same list.
    std::vector<std::string> ShowCallsSince(std::size_t first)
    {
        return std::vector<std::string>(tracks.showCalls.begin() + static_cast<long>(first),
                                        tracks.showCalls.end());
    }

    // Returns the bare file name, or an empty string when there is no log at the position.
    std::string PathAt(int position)
    {
        ILogContent* log = manager.GetLogAt(position, nullptr, false, nullptr);
        return log == nullptr
                   ? ""
                   : std::filesystem::path(log->GetHeader()->GetPath().ToNarrow().GetString())
                         .filename();
    }

    TempFolder folder;
    InlineEventHandler handler;
    logtest::FakeLogTrackManager tracks;
    RecordingStrategy strategy;
    RecordingLogListener listener;
    RecordingImportSink sink;
    // Declared last and therefore destroyed first, while the tracks, strategy and listeners it
    // points to still exist.
    CLogManager manager;
};

TEST_F(LogManagerTest, LogsTakeTheirPlaceByStartTime)
{
    const XpString late = WriteLog("late.log", 12);
    const XpString early = WriteLog("early.log", 8);
    const XpString middle = WriteLog("middle.log", 10);
    // Starts with middle.log: it goes after it.
    const XpString sameStart = WriteLog("same-start.log", 10);
    ASSERT_EQ(S_OK, manager.AddLogs({late, early, middle, sameStart}, -540, 0x0A));

    // Each position is the place at the moment of insertion. late.log goes to 0, early.log before
    // it to 0, middle.log between them to 1, and same-start.log behind middle.log to 2, which
    // pushes late.log to 3.
    EXPECT_EQ((std::vector<std::string>{"ValidateCount 1", "SetUpdate 1 ids" + Ids({1, 2, 3, 4}) +
                                                               " positions 0 0 1 2 flags 0"}),
              listener.Calls());
    EXPECT_EQ("early.log", PathAt(0));
    EXPECT_EQ("middle.log", PathAt(1));
    EXPECT_EQ("same-start.log", PathAt(2));
    EXPECT_EQ("late.log", PathAt(3));
    EXPECT_EQ(0x0A, manager.GetLogAt(0, nullptr, false, nullptr)->GetHeader()->flags);
    EXPECT_EQ(-540, manager.GetLogAt(0, nullptr, false, nullptr)->GetHeader()->bias);
    EXPECT_EQ(std::vector<std::string>{"LogsAdded 0"}, sink.Calls());
    EXPECT_EQ(4, manager.GetValidLogCount());
}

TEST_F(LogManagerTest, AddingTheSameFileAgainReplacesTheLog)
{
    const XpString path = WriteLog("a.log", 8);
    AddEach({path});
    const std::size_t before = listener.Calls().size();
    AddEach({path});

    EXPECT_EQ(1, manager.GetCount());
    // The replacement is a new log with a track of its own, so it has id 2, and the track with id
    // 1 is removed.
    EXPECT_EQ(Id(2), manager.GetLogAt(0, nullptr, false, nullptr)->GetId());
    EXPECT_EQ(std::vector<std::string>{"SetUpdate 1 ids" + Ids({2}) + " positions 0 flags 0"},
              CallsSince(before));
    EXPECT_EQ(std::vector<int>{Id(1)}, tracks.removedIds);
    EXPECT_EQ(1, manager.GetValidLogCount());
}

// The same file again is the same log, maybe longer: what the user set for it stays, so
// its pictures keep matching as they did.
TEST_F(LogManagerTest, AddingTheSameFileAgainKeepsTheLogsTimeZoneAndName)
{
    const XpString path = WriteLog("a.log", 8, 2);
    AddEach({path}, -540);
    // A fine-tune reaches matched logs only, so without this the bias would stay at -540.
    tracks.Track(Id(1))->SetMatched(true);
    manager.OnTimeZoneFinetune(0, -600);
    // Works on a copy of the current header, so that only the name changes and the bias of -600
    // goes back as it was.
    LogHeader details = *manager.GetLogAt(0, nullptr, false, nullptr)->GetHeader();
    details.SetName(L"Walk to the lake");
    manager.SetLogData(0, &details, false);
    // The logger went on logging.
    WriteLog("a.log", 8, 3);
    // Passes -540 once more: the value given when adding may not win over the -600 set since.
    AddEach({path}, -540);

    ASSERT_EQ(1, manager.GetCount());
    const LogHeader* header = manager.GetLogAt(0, nullptr, false, nullptr)->GetHeader();
    EXPECT_EQ(-600, header->bias);
    EXPECT_STREQ(L"Walk to the lake", header->name);
    EXPECT_EQ(-600, tracks.Track(Id(2))->GetTimeOffset());
    // The end is now 8:02, the third fix, which shows that the file was read again although the
    // user's settings were kept.
    EXPECT_DOUBLE_EQ(XpDateTime(2008, 3, 5, 8, 2, 0).GetDays(), header->endTime);
}

TEST_F(LogManagerTest, AddingNothingUsableFailsWithoutAChange)
{
    const XpString notALog = folder.Write("notes.log", "shopping list\n");
    // At 274 characters the name is longer than the 255 bytes common file systems allow, so this
    // file cannot exist on them.
    const XpString tooLong = Wide(folder.Path(std::string(270, 'x') + ".log"));
    EXPECT_EQ(E_FAIL,
              manager.AddLogs({notALog, Wide(folder.Path("missing.log")), tooLong}, 0, 0x0A));
    EXPECT_EQ(0, manager.GetCount());
    EXPECT_EQ(std::vector<std::string>{"ValidateCount 0"}, listener.Calls());
    // Each refused file is named, so that the user learns which and its copy can go.
    EXPECT_EQ(
        (std::vector<std::string>{"Result 3 notes.log 0", "Result 3 missing.log 0",
                                  "Result 3 " + std::string(270, 'x') + ".log 0", "LogsAdded 1"}),
        sink.Calls());
}

TEST_F(LogManagerTest, RemovingTheLastLogEmptiesTheList)
{
    AddEach({WriteLog("a.log", 8)});
    // Selected first, to see that removing the log also clears the selection. No Selected call is
    // expected for that.
    manager.SelectLog(Id(1));
    const std::size_t before = listener.Calls().size();
    EXPECT_EQ(0, manager.RemoveLogAt(0, false));

    EXPECT_EQ((std::vector<std::string>{
                  "SetUpdate 2 ids" + Ids({1}) + " positions 0 flags 0", "ValidateCount 0",
                  "SetUpdate 4 ids" + Ids({1}) + " positions 0 flags 0", "SetEmpty"}),
              CallsSince(before));
    EXPECT_EQ(-1, manager.GetSelectedId());
    EXPECT_EQ(nullptr, tracks.Track(Id(1)));
    // Removing an id that is no longer listed counts as success.
    EXPECT_EQ(0, manager.RemoveLog(Id(1), false));
}

TEST_F(LogManagerTest, RemovingTheOnlyLoadedLogLoadsAnotherFirst)
{
    AddEach({WriteLog("a.log", 8)});
    LogHeader record;
    record.SetPath(Wide(WriteLog("b.log", 9).ToNarrow().GetString()));
    record.startTime = XpDateTime(2008, 3, 5, 9, 0, 0).GetDays();
    // A log added from a record is listed without its points being read, so the count of valid
    // logs stays at 1.
    manager.AddLogFromRecord(&record, false, nullptr);
    ASSERT_EQ(1, manager.GetValidLogCount());
    const std::size_t before = listener.Calls().size();
    // Without a.log no listed log would have its points loaded, so the manager has to read b.log
    // before it lets a.log go.
    EXPECT_EQ(0, manager.RemoveLog(Id(1), false));

    EXPECT_EQ(1, manager.GetValidLogCount());
    EXPECT_EQ((std::vector<std::string>{"SetUpdate 2 ids" + Ids({1}) + " positions 0 flags 0",
                                        "SetUpdate 3 ids" + Ids({1}) + " positions 0 flags 0"}),
              CallsSince(before));
    EXPECT_GT(tracks.Track(Id(2))->PointCount(), 0);
}

TEST_F(LogManagerTest, ALogWhoseFileCannotBeRecycledStaysAndNothingIsAnnounced)
{
    AddEach({WriteLog("a.log", 8)});
    const std::size_t before = listener.Calls().size();
    // Moving a file to the trash fails with EIO for as long as this object lives. The file goes
    // first, so the log has to stay listed when that fails.
    XpFileFault noTrash(XpFileCall::Trash, EIO);
    EXPECT_EQ(XP_E_DELETE_FAILED, manager.RemoveLog(Id(1), true));
    EXPECT_EQ(1, manager.GetCount());
    EXPECT_TRUE(CallsSince(before).empty());
    EXPECT_TRUE(XpFileOperation::FileExists(Wide(folder.Path("a.log"))));
}

TEST_F(LogManagerTest, SteppingTheSelectionStopsAtBothEnds)
{
    AddEach({WriteLog("a.log", 8), WriteLog("b.log", 9), WriteLog("c.log", 10)});
    struct Step
    {
        bool next;
        int position;
        bool moved;
    };
    // Nothing is selected at first, so the first step forward lands on position 0. At 2 and at 0 a
    // further step keeps the position and reports that nothing moved.
    const Step steps[] = {{true, 0, true},  {true, 1, true},  {true, 2, true},  {true, 2, false},
                          {false, 1, true}, {false, 0, true}, {false, 0, false}};
    for (const Step& step : steps)
    {
        // Starts as the opposite of the expected value, so the call must set it for the check to
        // pass.
        bool moved = !step.moved;
        ILogContent* log =
            step.next ? manager.SelectNextLog(&moved) : manager.SelectPreviousLog(&moved);
        ASSERT_NE(nullptr, log);
        EXPECT_EQ(step.position, manager.GetSelectedIndex());
        EXPECT_EQ(step.moved, moved);
        EXPECT_EQ(log->GetId(), tracks.selectedId);
    }
}

TEST_F(LogManagerTest, TheUsersSelectionOnTheMapSelectsTheLog)
{
    AddEach({WriteLog("a.log", 8), WriteLog("b.log", 9)});
    const std::size_t before = listener.Calls().size();
    tracks.Track(Id(2))->UserSelects(true);
    EXPECT_EQ(Id(2), manager.GetSelectedId());
    EXPECT_EQ(-1, tracks.selectedId) << "the map made that selection itself";
    // Log 1 was not the selected one, so deselecting it changes nothing and tells nobody. That is
    // why three user actions give only two Selected calls.
    tracks.Track(Id(1))->UserSelects(false);
    EXPECT_EQ(Id(2), manager.GetSelectedId());
    tracks.Track(Id(2))->UserSelects(false);
    EXPECT_EQ(-1, manager.GetSelectedId());
    EXPECT_EQ((std::vector<std::string>{"Selected " + std::to_string(Id(2)) + "@1 1",
                                        "Selected -1@-1 1"}),
              CallsSince(before));
}

TEST_F(LogManagerTest, TheStrategyGetsLogsByLocalStartThenIdAndNoBrokenOnes)
{
    // Both logs start at the same time, so only the id can decide their order.
    const std::string text = LogText(10, 0, 3);
    AddEach({folder.Write("x.log", text), folder.Write("y.log", text)});
    LogHeader record;
    record.SetPath(Wide(folder.Path("gone.log")));
    // An hour earlier than the others: if it counted, it would be offered first.
    record.startTime = XpDateTime(2008, 3, 5, 9, 0, 0).GetDays();
    manager.AddLogFromRecord(&record, false, nullptr);
    bool ok = true;
    // Tries to read the file that does not exist, after which the log is known to be broken.
    manager.GetLogAt(0, nullptr, true, &ok);
    // Matching log 2 makes the sort put it first in the list, so an offer of 1 before 2 cannot
    // just be the list order.
    ASSERT_FALSE(ok);
    // The list order no longer follows the ids.
    tracks.Track(Id(2))->SetMatched(true);
    manager.SortLogs();
    ASSERT_EQ(Id(2), manager.GetLogAt(0, nullptr, false, nullptr)->GetId());

    bool cancelled = false;
    manager.ChooseLogForTime(XpDateTime(2008, 3, 5, 10, 1, 0).GetDays(), nullptr, &cancelled);
    EXPECT_EQ((std::vector<int>{Id(1), Id(2)}), strategy.offered);
}

TEST_F(LogManagerTest, WithoutPicturesTheLastFiveLogsWithPointsAreShown)
{
    for (int hour = 1; hour <= 7; ++hour)
    {
        // One log per hour, so ids 1 to 7 also run in order of start time.
        AddEach({WriteLog("log" + std::to_string(hour) + ".log", hour)});
    }
    std::size_t before = tracks.showCalls.size();
    const int fits = tracks.fits;
    manager.RefreshTracks(0);
    // The five latest are 7 down to 3, and the two earliest are hidden.
    EXPECT_EQ((std::vector<std::string>{"show 7,6,5,4,3 fit", "hide 2,1"}), ShowCallsSince(before));
    EXPECT_EQ(fits + 1, tracks.fits);

    // A log that cannot be read is hidden and leaves its place to another.
    LogHeader record;
    record.SetPath(Wide(folder.Path("gone.log")));
    // Placed between logs 6 and 7, so it would belong to the last five and push out log 3. As its
    // file cannot be read, log 3 stays visible and id 8 is hidden instead.
    record.startTime = XpDateTime(2008, 3, 5, 6, 30, 0).GetDays();
    manager.AddLogFromRecord(&record, false, nullptr);
    before = tracks.showCalls.size();
    manager.RefreshTracks(0);
    EXPECT_EQ((std::vector<std::string>{"show 7,6,5,4,3 fit", "hide 8,2,1"}),
              ShowCallsSince(before));
}

TEST_F(LogManagerTest, AMatchingPassShowsTheMatchedTrackAndTellsTheFirstMatchedPosition)
{
    AddEach({WriteLog("a.log", 8), WriteLog("b.log", 9), WriteLog("c.log", 10)});
    manager.SelectLog(Id(3));
    std::size_t before = tracks.showCalls.size();
    const std::size_t heard = listener.Calls().size();
    tracks.Track(Id(2))->SetMatched(true);
    EXPECT_EQ(1, manager.GetMatchedLogCount());
    // The selected log 3 is neither shown nor hidden at this point; it follows at the end of the
    // pass.
    EXPECT_EQ((std::vector<std::string>{"show 2", "hide 1"}), ShowCallsSince(before));

    before = tracks.showCalls.size();
    manager.OnContentMatchingEnd(0);
    EXPECT_EQ((std::vector<std::string>{"show 2 fit", "hide 1", "show 3"}), ShowCallsSince(before));
    EXPECT_EQ(
        (std::vector<std::string>{"Matched " + std::to_string(Id(2)) + "@1 1", "MatchingEnd 1 1"}),
        CallsSince(heard));

    const std::size_t later = listener.Calls().size();
    // An end reported with a value other than 0 sends nothing to the listener, not even
    // MatchingEnd.
    manager.OnContentMatchingEnd(1);
    EXPECT_TRUE(CallsSince(later).empty());

    tracks.Track(Id(2))->SetMatched(false);
    EXPECT_EQ(0, manager.GetMatchedLogCount());
}

TEST_F(LogManagerTest, ATimeZoneFineTuneChangesOnlyMatchedLogsThatDiffer)
{
    AddEach({WriteLog("a.log", 8), WriteLog("b.log", 9)});
    tracks.Track(Id(1))->SetMatched(true);
    const std::size_t heard = listener.Calls().size();
    // Drops what adding the logs has posted, so that only the posts of the fine-tune are compared.
    handler.postedToPool.clear();
    manager.OnTimeZoneFinetune(0, -540);
    // Each changed log is announced by id and position, followed by one closing call with -1 for
    // both. Log 2 is not matched and keeps its bias of 0.
    EXPECT_EQ((std::vector<std::string>{"DataChanged " + std::to_string(Id(1)) + " 0 0",
                                        "DataChanged -1 -1 1"}),
              CallsSince(heard));
    EXPECT_EQ((std::vector<bool>{false, true}), handler.postedToPool);
    EXPECT_EQ(-540, manager.GetLog(Id(1), nullptr, false, nullptr)->GetHeader()->bias);
    EXPECT_EQ(0, manager.GetLog(Id(2), nullptr, false, nullptr)->GetHeader()->bias);

    const std::size_t later = listener.Calls().size();
    // The matched log already has -540, so nothing differs and even the closing call is left out.
    manager.OnTimeZoneFinetune(0, -540);
    EXPECT_TRUE(CallsSince(later).empty());
}

TEST_F(LogManagerTest, TheDatabaseBringsTheListBackAtTheNextStart)
{
    AddEach({WriteLog("a.log", 8), WriteLog("b.log", 9)}, -540);
    const XpString database = Wide(folder.Path("logdb"));
    ASSERT_EQ(S_OK, manager.OpenLogDB(database.GetString()));
    ASSERT_EQ(0, manager.SaveLogDB());
    const std::string stored = ReadBytes(folder.Path("logdb"));
    // Finding the text at 0 means that the file begins with it. The fraction .3333 is 8/24 of a
    // day, the 8:00 start of a.log.
    EXPECT_EQ(0u, stored.find("\"10\",\"" + folder.Path("a.log") + "\",\"\",\"39512.33333333333"));

    RecordingLogListener heard;
    CLogManager next;
    Wire(next, heard);
    ASSERT_EQ(S_OK, next.OpenLogDB(database.GetString()));
    unsigned count = 0;
    EXPECT_EQ(0, next.LoadLogDB(&count));
    EXPECT_EQ(2u, count);
    ASSERT_EQ(2, next.GetCount());
    // The logs were added with flags 0x0A, but only 0x02 comes back from the stored list.
    EXPECT_EQ(2, next.GetLogAt(0, nullptr, false, nullptr)->GetHeader()->flags);
    EXPECT_EQ(-540, next.GetLogAt(1, nullptr, false, nullptr)->GetHeader()->bias);
    EXPECT_EQ(2, next.GetValidLogCount());
    // The new manager shares the track manager, which has already given out 1 and 2, so the loaded
    // logs get 3 and 4.
    EXPECT_EQ("SetUpdate 7 ids" + Ids({3, 4}) + " positions 0 1 flags 0", heard.Calls().back());
    next.SetLogTrackManager(nullptr);
}

// Logs on paths past the old 260-character limit are listed and remembered; a path the
// log database cannot store is refused by name, never skipped silently.
TEST_F(LogManagerTest, LongLogPathsAreKeptAndOnesTooLongToStoreAreNamed)
{
    // The two folders alone make 301 characters, past the old limit, while each single name stays
    // below the 255 that file systems commonly allow.
    const std::string deep = std::string(200, 'd') + "/" + std::string(100, 'e');
    std::filesystem::create_directories(folder.Path(deep));
    const XpString longPath = folder.Write(deep + "/walk.log", LogText(8, 0, 3));
    ASSERT_GT(longPath.GetLength(), 300);
    const std::string deeper = deep + "/" + std::string(200, 'f') + "/" + std::string(100, 'g');
    std::filesystem::create_directories(folder.Path(deeper));
    const XpString tooLong = folder.Write(deeper + "/ride.log", LogText(9, 0, 3));
    ASSERT_GT(tooLong.GetLength(), DBManager::kMaxEscapedPath);

    EXPECT_EQ(S_OK, manager.AddLogs({longPath, tooLong}, 0, 0x0A));
    ASSERT_EQ(1, manager.GetCount());
    EXPECT_EQ(longPath, manager.GetLogAt(0, nullptr, false, nullptr)->GetHeader()->GetPath());
    EXPECT_NE(nullptr, manager.FindLogByPath(longPath.GetString()));
    // Readable but too long to store gives result 5, where an unusable file gives 3. LogsAdded is
    // still 0 because the other log was accepted.
    EXPECT_EQ((std::vector<std::string>{"Result 5 ride.log 0", "LogsAdded 0"}), sink.Calls());

    const XpString database = Wide(folder.Path("logdb"));
    ASSERT_EQ(S_OK, manager.OpenLogDB(database.GetString()));
    ASSERT_EQ(0, manager.SaveLogDB());
    RecordingLogListener heard;
    CLogManager next;
    Wire(next, heard);
    ASSERT_EQ(S_OK, next.OpenLogDB(database.GetString()));
    EXPECT_EQ(0, next.LoadLogDB(nullptr));
    ASSERT_EQ(1, next.GetCount());
    EXPECT_EQ(longPath, next.GetLogAt(0, nullptr, false, nullptr)->GetHeader()->GetPath());
    next.SetLogTrackManager(nullptr);
}

// Two windows started on the same list each add a log and save: neither save may drop
// the other's record, while a log one of them removed stays removed.
TEST_F(LogManagerTest, TwoWindowsSavingTheListKeepEachOthersLogs)
{
    RecordingLogListener heard;
    CLogManager other;
    SaveFromTwoWindows(other, heard);

    ASSERT_EQ(S_OK, manager.AddLogs({WriteLog("a.log", 8)}, 0, 0x0A));
    // old.log starts at 7:00 and a.log at 8:00, so position 0 is old.log.
    ASSERT_EQ(0, manager.RemoveLogAt(0, false)); // old.log, the earliest
    // This manager never loaded b.log, so the save has to take it over from the file: stored
    // old.log and b.log, plus a.log, minus the removed old.log, leaves a.log and b.log.
    ASSERT_EQ(0, manager.SaveLogDB());
    const std::string stored = ReadBytes(folder.Path("logdb"));
    EXPECT_NE(stored.find(folder.Path("a.log")), std::string::npos) << stored;
    EXPECT_NE(stored.find(folder.Path("b.log")), std::string::npos) << stored;
    EXPECT_EQ(stored.find(folder.Path("old.log")), std::string::npos) << stored;
    other.SetLogTrackManager(nullptr);
}

// A save that cannot read the stored list again may not replace it: it would drop the
// logs another window added. The next save that reads it keeps them.
TEST_F(LogManagerTest, ASaveThatCannotReadTheStoredListLeavesIt)
{
    RecordingLogListener heard;
    CLogManager other;
    SaveFromTwoWindows(other, heard);
    const std::string stored = ReadBytes(folder.Path("logdb"));

    ASSERT_EQ(S_OK, manager.AddLogs({WriteLog("a.log", 8)}, 0, 0x0A));
    // Both ways of failing to read count: the file does not open, or it opens and reading it
    // fails.
    for (XpFileCall call : {XpFileCall::Open, XpFileCall::Read})
    {
        // Applies to paths containing /logdb and ends with each pass of the loop, so the save
        // after the loop can read the list again.
        XpFileFault once(call, call == XpFileCall::Open ? EMFILE : EIO, L"/logdb");
        testing::internal::CaptureStderr();
        EXPECT_EQ(E_FAIL, manager.SaveLogDB());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be saved"),
                  std::string::npos);
        // Compares every byte: the file must be untouched, not merely still hold the same logs.
        EXPECT_EQ(stored, ReadBytes(folder.Path("logdb")));
    }
    ASSERT_EQ(0, manager.SaveLogDB());
    const std::string saved = ReadBytes(folder.Path("logdb"));
    EXPECT_NE(saved.find(folder.Path("a.log")), std::string::npos) << saved;
    EXPECT_NE(saved.find(folder.Path("b.log")), std::string::npos) << saved;
    other.SetLogTrackManager(nullptr);
}

// Lines of the stored list that do not read are dropped by the next save, so the file
// holding them is kept aside first: "logdb.bad", then "logdb.bad-2", ...
TEST_F(LogManagerTest, LinesASaveDropsAreKeptAside)
{
    AddEach({WriteLog("a.log", 8)});
    const XpString database = Wide(folder.Path("logdb"));
    ASSERT_EQ(S_OK, manager.OpenLogDB(database.GetString()));
    ASSERT_EQ(0, manager.SaveLogDB());
    const std::string good = ReadBytes(folder.Path("logdb"));
    // Two kinds of line that do not read: a record cut short and one of 1200 characters. The good
    // record before them has to survive both.
    const std::string damaged[] = {good + "\"10\",broken\n", good + std::string(1200, 'x') + "\n"};
    for (const std::string& text : damaged)
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the save reads it.
        std::ofstream(folder.Path("logdb"), std::ios::binary) << text;
        ASSERT_EQ(0, manager.SaveLogDB());
        EXPECT_EQ(good, ReadBytes(folder.Path("logdb")));
    }
    // A save of a list that reads whole keeps nothing aside.
    ASSERT_EQ(0, manager.SaveLogDB());
    EXPECT_EQ(damaged[0], ReadBytes(folder.Path("logdb.bad")));
    EXPECT_EQ(damaged[1], ReadBytes(folder.Path("logdb.bad-2")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("logdb.bad-3")));
}

TEST_F(LogManagerTest, ALoadReportsMissingFilesAndAnEmptyDatabase)
{
    AddEach({WriteLog("a.log", 8)});
    const XpString database = Wide(folder.Path("logdb"));
    ASSERT_EQ(S_OK, manager.OpenLogDB(database.GetString()));
    ASSERT_EQ(0, manager.SaveLogDB());
    // Removed after the save, so the stored list names a file that is no longer there.
    std::remove(folder.Path("a.log").c_str());

    RecordingLogListener heard;
    CLogManager next;
    Wire(next, heard);
    ASSERT_EQ(S_OK, next.OpenLogDB(database.GetString()));
    EXPECT_EQ(1, next.LoadLogDB(nullptr));
    EXPECT_EQ((std::vector<std::string>{"SetUpdate 7 ids positions flags 3", "ValidateCount 0"}),
              heard.Calls());
    ASSERT_EQ(0, next.SaveLogDB());
    // The log that could not be found is not listed, so the next save leaves an empty file.
    EXPECT_EQ("", ReadBytes(folder.Path("logdb")));
    next.SetLogTrackManager(nullptr);
}

TEST_F(LogManagerTest, ACancelledLoadPostsNothingAndLaterSavesWriteNothing)
{
    AddEach({WriteLog("a.log", 8)});
    const XpString database = Wide(folder.Path("logdb"));
    ASSERT_EQ(S_OK, manager.OpenLogDB(database.GetString()));
    ASSERT_EQ(0, manager.SaveLogDB());
    const std::string stored = ReadBytes(folder.Path("logdb"));

    RecordingLogListener heard;
    CLogManager next;
    Wire(next, heard);
    ASSERT_EQ(S_OK, next.OpenLogDB(database.GetString()));
    // Cancelled before the load begins: the request is kept and the load that follows obeys it.
    next.CancelLoadLogDB();
    EXPECT_EQ(0, next.LoadLogDB(nullptr));
    EXPECT_TRUE(heard.Calls().empty());
    EXPECT_FALSE(DBManager::MayRewrite());
    // The save reports success without writing. This manager's list is empty after the cancelled
    // load, and storing it would wipe out the saved logs.
    EXPECT_EQ(0, next.SaveLogDB());
    EXPECT_EQ(stored, ReadBytes(folder.Path("logdb")));
    next.SetLogTrackManager(nullptr);
}

TEST_F(LogManagerTest, AFailedSaveKeepsTheStoredListAndSaysSo)
{
    AddEach({WriteLog("a.log", 8)});
    const XpString database = Wide(folder.Path("logdb"));
    ASSERT_EQ(S_OK, manager.OpenLogDB(database.GetString()));
    ASSERT_EQ(0, manager.SaveLogDB());
    const std::string stored = ReadBytes(folder.Path("logdb"));
    AddEach({WriteLog("b.log", 9)});
    {
        // Aimed at a path other than logdb: the new list goes to a file with this prefix first, so
        // a full disk never touches the stored list.
        XpFileFault diskFull(XpFileCall::Write, ENOSPC, L"/.trailmark-");
        testing::internal::CaptureStderr();
        EXPECT_EQ(E_FAIL, manager.SaveLogDB());
        // The interface says only that it failed; the diagnostic output says why.
        char why[80];
        // Builds the expected text from the error constant, so the check holds whatever its
        // numeric value is.
        std::snprintf(why, sizeof why, "could not be saved (error 0x%X)",
                      static_cast<unsigned>(XP_E_DISK_FULL));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(why), std::string::npos);
    }
    EXPECT_EQ(stored, ReadBytes(folder.Path("logdb")));
}

// Adds two logs that follow each other, a.log from 8:00 to 8:02 and b.log from 9:00 to 9:01, at
// positions 0 and 1 with ids 1 and 2. Tests compare the files against textA and textB, so these
// must remain exactly what was written.
class LogMergeTest : public LogManagerTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because AddEach needs the manager already wired.
        LogManagerTest::SetUp();
        textA = LogText(8, 0, 3);
        // Forces the merge to put in a line break of its own; otherwise the last sentence of a.log
        // and the first of b.log would run together.
        textA.pop_back(); // no final line break
        textB = LogText(9, 0, 2);
        pathA = folder.Write("a.log", textA);
        pathB = folder.Write("b.log", textB);
        AddEach({pathA, pathB});
    }

    // Leaves out the first line, the header, since a merged file keeps only the one from the
    // earlier log.
    std::string BodyOfB() const { return textB.substr(textB.find('\n') + 1); }

    // The log picked first (at position picked; 0 is the earlier log, a.log) keeps its
    // name, flags, bias and file, whichever log is earlier; the points run in time order.
    void CheckMerge(int picked, const char* keptFile, const char* goneFile)
    {
        LogHeader details = *manager.GetLogAt(picked, nullptr, false, nullptr)->GetHeader();
        ASSERT_TRUE(details.SetName(XpString(L"Ridge walk")));
        // Flags and bias are set to values the other log does not have, so the merged header shows
        // which log they came from.
        details.flags = 0x02;
        details.bias = -540;
        manager.SetLogData(picked, &details, false);
        // Both times are read before the merge, since afterwards only one log is left to ask.
        const double startOfA =
            manager.GetLogAt(0, nullptr, false, nullptr)->GetHeader()->startTime;
        const double endOfB = manager.GetLogAt(1, nullptr, false, nullptr)->GetHeader()->endTime;
        const int other = 1 - picked;
        // Ids are one higher than positions here, and the two ids add up to 3: picking position 1
        // gives id 2 for the picked log and 3 - 2 = 1 for the other.
        const int pickedId = picked + 1;
        const std::size_t before = listener.Calls().size();
        ASSERT_EQ(0, manager.MergeLogs(picked, other));

        // The same content is expected for either choice of picked: a.log is the earlier one and
        // always comes first, and only the file that receives the result changes.
        EXPECT_EQ(textA + "\r\n" + BodyOfB(), ReadBytes(folder.Path(keptFile)));
        // Both originals stay available as .bak files, including that of the log whose own file is
        // gone.
        EXPECT_EQ(textA, ReadBytes(folder.Path("a.bak")));
        EXPECT_EQ(textB, ReadBytes(folder.Path("b.bak")));
        EXPECT_FALSE(std::filesystem::exists(folder.Path(goneFile)));
        ASSERT_EQ(1, manager.GetCount());
        const LogHeader* merged = manager.GetLogAt(0, nullptr, false, nullptr)->GetHeader();
        EXPECT_EQ(Wide(folder.Path(keptFile)), merged->GetPath());
        EXPECT_EQ(XpString(L"Ridge walk"), merged->GetName());
        EXPECT_EQ(0x02, merged->flags);
        EXPECT_EQ(-540, merged->bias);
        EXPECT_DOUBLE_EQ(startOfA, merged->startTime);
        EXPECT_DOUBLE_EQ(endOfB, merged->endTime);
        const std::vector<std::string> calls = CallsSince(before);
        ASSERT_EQ(2u, calls.size());
        EXPECT_EQ("SetUpdate 5 ids" + Ids({pickedId, 3 - pickedId}) + " positions " +
                      std::to_string(picked) + " " + std::to_string(other) + " flags 0",
                  calls[0]);
        EXPECT_EQ(1, manager.GetValidLogCount());
    }

    std::string textA;
    std::string textB;
    XpString pathA;
    XpString pathB;
};

TEST_F(LogMergeTest, ThePickedLaterLogKeepsItsDetailsAndItsPointsGoLast)
{
    CheckMerge(1, "b.log", "a.log");
}

TEST_F(LogMergeTest, ThePickedEarlierLogKeepsItsDetailsAndItsPointsGoFirst)
{
    CheckMerge(0, "a.log", "b.log");
}

TEST_F(LogMergeTest, OverlappingLogsAreNotMerged)
{
    // A single fix at 8:01, inside the span of a.log. It sorts between a.log and b.log, so
    // position 1 in the merge below is c.log with id 3.
    const XpString inside = folder.Write("c.log", LogText(8, 1, 1));
    AddEach({inside});
    const std::size_t before = listener.Calls().size();
    EXPECT_EQ(1, manager.MergeLogs(0, 1));
    EXPECT_EQ(3, manager.GetCount());
    EXPECT_EQ(textA, ReadBytes(folder.Path("a.log")));
    // The refused merge is announced with the same kind of update as a successful one, so the
    // listener cannot tell them apart by that call alone.
    EXPECT_EQ(std::vector<std::string>{"SetUpdate 5 ids" + Ids({1, 3}) + " positions 0 1 flags 0"},
              CallsSince(before));
}

TEST_F(LogMergeTest, AFailedJoinLeavesBothFilesAndNoTemporaryFile)
{
    {
        // Lets only writes to paths containing .GPS fail, which is where the joined text goes
        // before it replaces anything.
        XpFileFault diskFull(XpFileCall::Write, ENOSPC, L".GPS");
        EXPECT_EQ(1, manager.MergeLogs(0, 1));
    }
    EXPECT_EQ(2, manager.GetCount());
    EXPECT_EQ(textA, ReadBytes(folder.Path("a.log")));
    EXPECT_EQ(textB, ReadBytes(folder.Path("b.log")));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
    {
        ++entries;
    }
    // Just a.log and b.log: neither the unfinished joined file nor a .bak copy may be left behind.
    EXPECT_EQ(2, entries);
}

} // namespace
