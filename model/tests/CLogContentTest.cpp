/*
 * Checks how a log object loads its file a single time, answers position lookups from the points
 * and passes them on to its map track. The fixture joins a real parser and a real matching
 * strategy to a fake track that records what it receives, with log files written to a temporary
 * folder. Lookups use local time and the files hold their own: the bias of -540 minutes turns a
 * lookup at 10:00 into 1:00 in the log. Output variables start with values the call should not
 * produce, so a test can tell written from untouched.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackPointSet.h"
#include "foundation/XpDateTime.h"
#include "foundation/XpFileFault.h"
#include "model/CLogContent.h"
#include "model/CLogVer1CommonParser.h"
#include "model/CMachingStrategy.h"
#include "model/tests/support/NmeaLogWriter.h"

using Cartela::Map::LogTrack::ILogTrack;
using Cartela::Map::LogTrack::ILogTrackEvent;
using Cartela::Map::LogTrack::ILogTrackPointSet;

namespace
{

// Keeps a copy of each point and counts the calls that ask for a redraw. One notify together with
// lastNotified being true proves that the only redraw came with the final point.
class RecordingPointSet : public ILogTrackPointSet
{
public:
    int32_t AddPoint(double time, const GeoPosition* position, bool notify) override
    {
        times.push_back(time);
        positions.push_back(*position);
        notifies += notify ? 1 : 0;
        lastNotified = notify;
        return 0;
    }
    std::vector<double> times;
    std::vector<GeoPosition> positions;
    int notifies = 0;
    bool lastNotified = false;
};

class FakeTrack : public ILogTrack
{
public:
    int32_t AddListener(ILogTrackEvent*) override { return 0; }
    int32_t RemoveListener(ILogTrackEvent*) override { return 0; }
    ILogTrackPointSet* GetPointSet() override { return &pointSet; }
    int32_t SetTimeOffset(int32_t) override { return 0; }
    int32_t GetTimeOffset() override { return 0; }
    // The shift binds tighter than the or, so the id is 131072 + 7 = 131079.
    int32_t GetId(int32_t* id) override
    {
        *id = 2 << 16 | 7;
        return 0;
    }
    int32_t SetName(const std::wstring*) override { return 0; }
    int32_t GetInfo(LogTrackInfo*) override { return 0; }
    int32_t GetMarkers(std::vector<Cartela::Map::Marker::IMarker*>&) override { return 0; }
    bool HasMarkers() override { return hasMarkers; }

    RecordingPointSet pointSet;
    bool hasMarkers = false;
};

// Counts how often the log file is opened, failing nothing.
class OpenCounter : public IXpFileFaultHook
{
public:
    // The hook is installed for as long as the object lives, so create the counter before the
    // first access that should count.
    explicit OpenCounter(std::string part) : part_(std::move(part))
    {
        XpInstallFileFaultHook(this);
    }
    ~OpenCounter() override { XpRemoveFileFaultHook(this); }
    int ErrnoFor(XpFileCall call, const char* path) override
    {
        // Only opens whose path contains part_ count, which keeps other files out of the total.
        if (call == XpFileCall::Open && std::strstr(path, part_.c_str()) != nullptr)
        {
            ++opens;
        }
        return 0;
    }
    // Atomic because the concurrent test may open the file from several threads.
    std::atomic<int> opens{0};

private:
    std::string part_;
};

// Gives a time on one fixed day as a number of days, the unit in which headers and points are
// compared.
double At(int hour, int minute, int second)
{
    return XpDateTime(2008, 3, 5, hour, minute, second).GetDays();
}

// Three fixes ten seconds apart from 1:00:00, moving south. The units are ten-thousandths: second
// 20 gives -(21000000 + 200000) = -21200000, which the tests read back as -2120.0.
std::string ThreeFixes()
{
    std::string content = std::string(logtest::kHeaderTq3) + "\n";
    for (int second : {0, 10, 20})
    {
        logtest::Fix fix;
        fix.hour = 1;
        fix.minute = 0;
        fix.second = second;
        fix.latitudeUnits = -(21000000 + second * 10000); // south
        fix.longitudeUnits = 83000000;
        content += logtest::FixGroup(fix);
    }
    return content;
}

class LogContentTest : public testing::Test
{
protected:
    // Runs before any log is created, so every test here works with the point cache on.
    void SetUp() override { CLogContent::EnablePointCache(); }

    // The header times are deliberately a minute wider than the fixes, 0:59 to 1:01, so a test can
    // see whether loading replaced them. The log gets plain pointers to the fixture's strategy and
    // track, which outlive it because the log is local to the test.
    std::unique_ptr<CLogContent> MakeLog(const XpString& path, ILogVersionParser* reader)
    {
        LogHeader header;
        header.SetPath(path);
        header.startTime = At(0, 59, 0);
        header.endTime = At(1, 1, 0);
        header.bias = -540;
        auto log = std::make_unique<CLogContent>(reader, header);
        log->SetStrategy(&strategy);
        log->SetTrack(&track);
        return log;
    }

    logtest::TempFolder folder;
    CLogVer1CommonParser reader;
    CMachingStrategy strategy;
    FakeTrack track;
};

TEST_F(LogContentTest, FirstLocateLoadsShowsAndLocates)
{
    auto log = MakeLog(folder.Write("a.log", ThreeFixes()), &reader);
    EXPECT_EQ(log->GetId(), 2 << 16 | 7);
    EXPECT_EQ(log->GetFormatVersion(), 2);

    GPSLogPoint point;
    int status = -1;
    bool cancelled = true;
    // 10:00:05 is 1:00:05 in the log, halfway between the first two fixes, so latitudes -2100 and
    // -2110 give -2105.
    ASSERT_EQ(log->LocatePosition(At(10, 0, 5), &point, &status, nullptr, &cancelled), kLogReadOk);
    EXPECT_EQ(status, kMatchBetween);
    EXPECT_NEAR(point.position.SignedLatitude(), -2105.0, 1e-9);

    // The track got every point with signed coordinates, and one redraw at the end.
    ASSERT_EQ(track.pointSet.positions.size(), 3u);
    EXPECT_DOUBLE_EQ(track.pointSet.positions[2].latitude, -2120.0);
    EXPECT_DOUBLE_EQ(track.pointSet.positions[2].longitude, 8300.0);
    EXPECT_EQ(track.pointSet.times[0], At(1, 0, 0));
    EXPECT_EQ(track.pointSet.notifies, 1);
    EXPECT_TRUE(track.pointSet.lastNotified);

    // The points replace the times from the file check.
    EXPECT_EQ(log->GetHeader()->startTime, At(1, 0, 0));
    EXPECT_EQ(log->GetHeader()->endTime, At(1, 0, 20));

    bool loaded = false;
    bool hasPoints = false;
    log->GetLoadState(&loaded, &hasPoints);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(hasPoints);
}

TEST_F(LogContentTest, VanishedFileFailsOnceAndForAll)
{
    // Installed before the log is used, so the very first open is counted.
    OpenCounter counter("vanished.log");
    auto log = MakeLog(logtest::Wide(folder.Path("vanished.log")), &reader);
    GPSLogPoint point;
    int status = -1;
    bool cancelled = false;
    EXPECT_EQ(log->LocatePosition(At(10, 0, 0), &point, &status, nullptr, &cancelled),
              kLogReadNoFile);
    EXPECT_EQ(status, -1);
    folder.Write("vanished.log", ThreeFixes()); // back again: the log stays failed
    EXPECT_EQ(log->LocatePosition(At(10, 0, 0), &point, &status, nullptr, &cancelled),
              kLogReadNoFile);
    // Starts true, so the false below must have been written by the call.
    bool ok = true;
    log->LoadAndShowPoints(&ok);
    EXPECT_FALSE(ok);
    // Two locates and one load add up to a single open: the failure is remembered, not retried.
    EXPECT_EQ(counter.opens.load(), 1);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(track.pointSet.positions.empty());
}

TEST_F(LogContentTest, BrokenLogDropsItsPoints)
{
    // The first half is valid, so three points have been read when the blank line stops the
    // parser. The checks below show that these do not survive as a partial result.
    const XpString path = folder.Write("broken.log", ThreeFixes() + "\n" + ThreeFixes());
    auto log = MakeLog(path, &reader);
    bool ok = true;
    testing::internal::CaptureStderr();
    log->LoadAndShowPoints(&ok);
    // The header and three groups of seven lines: the blank line is line 23.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "trailmark: the log " + std::string(path.ToNarrow().GetString()) +
                  " cannot be read: line 23 holds no known sentence\n");
    EXPECT_FALSE(ok);
    bool loaded = false;
    bool hasPoints = true;
    log->GetLoadState(&loaded, &hasPoints);
    // Loaded means that the attempt is over, not that it succeeded; hasPoints tells the two apart.
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(hasPoints);
    EXPECT_TRUE(track.pointSet.positions.empty());
    int status = -1;
    GPSLogPoint point;
    EXPECT_EQ(log->LocatePosition(At(10, 0, 0), &point, &status, nullptr, nullptr),
              kLogReadNotALog);
    EXPECT_EQ(status, -1);
}

TEST_F(LogContentTest, HeaderOnlyLogLeavesEverythingAlone)
{
    auto log = MakeLog(folder.Write("empty.log", std::string(logtest::kHeaderTq3) + "\n"), &reader);
    GPSLogPoint point;
    // A marker value that must still be there after a locate that finds nothing.
    point.altitude = -1.0;
    int status = -1;
    EXPECT_EQ(log->LocatePosition(At(10, 0, 0), &point, &status, nullptr, nullptr), kLogReadOk);
    EXPECT_EQ(status, kMatchNone); // the strategy found no points
    EXPECT_EQ(point.altitude, -1.0);
    EXPECT_EQ(log->GetHeader()->startTime, At(0, 59, 0));
    EXPECT_EQ(log->GetHeader()->endTime, At(1, 1, 0));
    // Once loaded without points, a locate no longer reaches the strategy.
    status = -1;
    EXPECT_EQ(log->LocatePosition(At(10, 0, 0), &point, &status, nullptr, nullptr), kLogReadOk);
    EXPECT_EQ(status, -1);
}

TEST_F(LogContentTest, LogWithoutReader)
{
    // A null reader is allowed: the version is then 0 and each locate fails with kLogReadNotALog,
    // leaving status alone.
    auto log = MakeLog(folder.Write("a.log", ThreeFixes()), nullptr);
    EXPECT_EQ(log->GetFormatVersion(), 0);
    int status = -1;
    GPSLogPoint point;
    EXPECT_EQ(log->LocatePosition(At(10, 0, 0), &point, &status, nullptr, nullptr),
              kLogReadNotALog);
    EXPECT_EQ(log->LocatePosition(At(10, 0, 0), &point, &status, nullptr, nullptr),
              kLogReadNotALog);
    EXPECT_EQ(status, -1);
}

TEST_F(LogContentTest, ConcurrentLocatesReadTheFileOnce)
{
    OpenCounter counter("shared.log");
    auto log = MakeLog(folder.Write("shared.log", ThreeFixes()), &reader);
    constexpr int kThreads = 8;
    // Sized up front so that each thread writes its own element and no lock is needed.
    std::vector<int> results(kThreads, -1);
    std::vector<int> statuses(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                GPSLogPoint point;
                results[i] =
                    log->LocatePosition(At(10, 0, 10), &point, &statuses[i], nullptr, nullptr);
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(results[i], kLogReadOk);
        // 10:00:10 is 1:00:10 in the log, the time of the second fix, hence an exact match.
        EXPECT_EQ(statuses[i], kMatchExact);
    }
    EXPECT_EQ(counter.opens.load(), 1);
}

TEST_F(LogContentTest, MatchedContentsComeFromTheTrack)
{
    auto log = MakeLog(folder.Write("a.log", ThreeFixes()), &reader);
    EXPECT_FALSE(log->HasMatchedContents());
    // Changed after the first query: the answer has to follow the track and may not be remembered.
    track.hasMarkers = true;
    EXPECT_TRUE(log->HasMatchedContents());
}

TEST_F(LogContentTest, LoadingIntoAnotherListLeavesTheCacheToLocate)
{
    auto log = MakeLog(folder.Write("a.log", ThreeFixes()), &reader);
    std::vector<GPSLogPoint> mine;
    // Fills the caller's list only. The log's own points must still load afterwards, or the locate
    // below would have nothing to match.
    ASSERT_EQ(log->LoadPoints(&mine), kLogReadOk);
    EXPECT_EQ(mine.size(), 3u);
    bool ok = false;
    log->LoadAndShowPoints(&ok);
    EXPECT_TRUE(ok);
    int status = -1;
    GPSLogPoint point;
    EXPECT_EQ(log->LocatePosition(At(10, 0, 20), &point, &status, nullptr, nullptr), kLogReadOk);
    EXPECT_EQ(status, kMatchExact);
}

} // namespace
