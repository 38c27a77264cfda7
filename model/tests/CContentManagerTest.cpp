/*
 * Drives the content manager through ContentTestBench, which supplies fake picture files, a log
 * manager, the map's marker manager and a recording listener. A typical test describes files in
 * bench.files, adds a log, calls AddFiles and compares list order, match status and recorded
 * calls. The recorded texts read "Added position id", "DataChanged position reason", "MatchingEnd
 * reason" and "AddEnd bits", where the bits join the outcomes of the whole add. Two tests near the
 * end call static helpers and need no bench.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "cartela/MapResult.h"
#include "foundation/XpDateTime.h"
#include "model/IContentAddMonitor.h"
#include "model/IContentReader.h"
#include "model/ShellMessages.h"
#include "model/tests/support/ContentTestBench.h"
#include "model/tests/support/Gate.h"

using contenttest::ContentTestBench;
using contenttest::Day;
using contenttest::FakeFileSpec;

namespace
{

using Strings = std::vector<std::string>;

// The latitude expected at a point of the test log, counted in minutes from its start at 10:00:
// 10:02 gives 3502.
constexpr double kLatitudeAt(int minute)
{
    return 3500.0 + minute;
}

// The default day, 5 March 2008, is the day of the test logs; another day puts the file out of
// their reach.
FakeFileSpec At(int hour, int minute, int second, int day = 5)
{
    FakeFileSpec spec;
    spec.captureTime = Day(2008, 3, day, hour, minute, second);
    return spec;
}

class ContentManagerTest : public ::testing::Test
{
protected:
    ContentTestBench bench;
};

// One log from 10:00 to 10:04 UTC; capture times are local with bias 0.
TEST_F(ContentManagerTest, AddFilesMatchesEachFileAtOnceAndReportsEveryOutcome)
{
    // Five points, one a minute, so far.jpg lies fifteen days after the log while before.jpg is an
    // hour early.
    bench.AddLog(bench.WriteLog("a.log", 10, 0, 5));
    bench.files.Add(L"/p/exact.jpg", At(10, 2, 0));
    bench.files.Add(L"/p/before.jpg", At(9, 0, 0));
    bench.files.Add(L"/p/far.jpg", At(10, 0, 0, 20));
    FakeFileSpec unreadable;
    unreadable.readResult = kContentReadNoCaptureTime;
    bench.files.Add(L"/p/broken.jpg", unreadable);
    // A file that is there but is no picture (one that is not there is told apart).
    const std::string text = bench.folder.Path("none.txt");
    std::ofstream(text) << "text";

    // Seven paths go in and three are listed. The text file, the untimed file, the repeated path
    // and the empty one are left out without stopping the add.
    bench.contents->AddFiles({L"/p/exact.jpg", L"/p/before.jpg", L"/p/far.jpg", L"/p/broken.jpg",
                              XpString(XpStringA(text.c_str())), L"/p/exact.jpg", L""});

    ASSERT_EQ(3, bench.contents->GetCount());
    EXPECT_EQ("/p/before.jpg /p/exact.jpg /p/far.jpg", bench.Paths());
    const Strings calls = bench.Calls();
    ASSERT_EQ(5u, calls.size());
    EXPECT_EQ("AddBegin", calls[0]);
    // Reported positions are those at the moment of insertion: exact.jpg enters an empty list at
    // 0, then before.jpg also enters at 0 and pushes it to 1. The ids are therefore looked up by
    // final position.
    EXPECT_EQ("Added 0 " + std::to_string(bench.contents->GetId(1)), calls[1]);
    EXPECT_EQ("Added 0 " + std::to_string(bench.contents->GetId(0)), calls[2]);
    EXPECT_EQ("Added 2 " + std::to_string(bench.contents->GetId(2)), calls[3]);
    // In this add 0x01 comes from the repeated path, 0x02 from the untimed file, 0x04 from
    // far.jpg, 0x08 from the text file and 0x10 from the empty path. The bit 0x04 does not mean a
    // refusal: far.jpg is listed, just without a position.
    EXPECT_EQ("AddEnd " + std::to_string(0x01 | 0x02 | 0x04 | 0x08 | 0x10), calls[4]);

    const struct
    {
        int position;
        int status;
        double latitude;
    } expected[] = {{0, ContentData::kLogFirstPoint, kLatitudeAt(0)},
                    {1, ContentData::kExactPoint, kLatitudeAt(2)},
                    {2, ContentData::kNoPosition, 0.0}};
    for (const auto& c : expected)
    {
        ContentData* data = bench.DataOf(c.position);
        EXPECT_EQ(c.status, data->status) << c.position;
        // matchedPoint can be read even when nothing matched; its latitude is then 0, so the
        // status has to be asked to tell this from a real place on the equator.
        EXPECT_DOUBLE_EQ(c.latitude, data->matchedPoint->position.latitude) << c.position;
        EXPECT_EQ(c.status == ContentData::kNoPosition, data->GetMatchedLogPath().IsEmpty())
            << c.position;
    }
    // The marker of a content without a position is not placed at 0 N 0 E.
    GeoPosition assigned;
    ASSERT_NE(nullptr, bench.MarkerOf(2));
    bench.MarkerOf(2)->GetAssignedPosition(&assigned);
    EXPECT_FALSE(assigned.IsValid());
    bench.MarkerOf(1)->GetAssignedPosition(&assigned);
    EXPECT_DOUBLE_EQ(kLatitudeAt(2), assigned.latitude);
}

// "The same path, or the same file": what the disk says is one file is listed once,
// whatever names reach it, and two files stay two even when their names differ only in
// case (this file system tells them apart).
TEST_F(ContentManagerTest, TheSameFileIsListedOnceWhateverNameReachesIt)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(bench.folder.Path("dup"));
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    const auto write = [](const fs::path& path) { std::ofstream(path) << path.string(); };
    write(root / "a" / "IMG.JPG");
    write(root / "a" / "img.jpg");
    write(root / "b" / "IMG.JPG");
    // A hard link has no target to resolve, so comparing resolved paths would take it for another
    // file; it can be recognised only by the identity of the file on disk.
    fs::create_hard_link(root / "a" / "IMG.JPG", root / "b" / "hard.JPG");
    fs::create_symlink(root / "a" / "IMG.JPG", root / "b" / "link.JPG");
    fs::create_directory_symlink(root / "a", root / "c");

    const struct
    {
        fs::path path;
        bool listed;
    } cases[] = {
        {root / "a" / "IMG.JPG", true},   {root / "a" / "IMG.JPG", false}, // the same path again
        {root / "a" / "img.jpg", true},   // another file whose name differs in case
        {root / "b" / "hard.JPG", false}, // a hard link
        {root / "b" / "link.JPG", false}, // a symbolic link to the file
        {root / "c" / "IMG.JPG", false},  // through a linked folder
        {root / "b" / "IMG.JPG", true},   // another file of the same name elsewhere
    };
    std::vector<XpString> paths;
    for (const auto& c : cases)
    {
        // Each name is made readable, so a repeat that slipped through would appear in the list
        // instead of being refused for another reason.
        bench.files.Add(c.path.wstring(), At(10, 0, 0));
        paths.emplace_back(c.path.wstring().c_str());
    }
    bench.contents->AddFiles(paths);
    std::string expected;
    // The rows marked as listed already stand in the order the sorted list must have, so the
    // expected text comes straight from the table.
    for (const auto& c : cases)
    {
        if (c.listed)
        {
            expected += (expected.empty() ? "" : " ") + c.path.string();
        }
    }
    std::string listed;
    for (int i = 0; i < bench.contents->GetCount(); ++i)
    {
        listed += (listed.empty() ? "" : " ") +
                  std::string(bench.DataOf(i)->GetPath().ToNarrow().GetString());
    }
    // Equal times: ordered by path ignoring case, the first added of equals first.
    EXPECT_EQ(expected, listed);
    // Four of the seven names repeat a listed file, which gives 0x01; no log is loaded, so the
    // three listed ones give 0x04.
    EXPECT_EQ("AddEnd " + std::to_string(0x01 | 0x04), bench.Calls().back());
    // The objects of refused names must be gone, if any were made: three listed files, three
    // living fakes.
    EXPECT_EQ(3, bench.files.Alive());

    // A later add still knows the listed files; once removed, a file may come back.
    bench.contents->AddFiles({XpString((root / "b" / "link.JPG").wstring().c_str())});
    EXPECT_EQ("AddEnd 1", bench.Calls().back());
    // Takes out a/IMG.JPG at position 0. The name hard.JPG leads to that same file, so it now
    // counts as new and brings the list back to three.
    bench.contents->RemoveContents(0, 0);
    bench.contents->AddFiles({XpString((root / "b" / "hard.JPG").wstring().c_str())});
    EXPECT_EQ("AddEnd 4", bench.Calls().back());
    EXPECT_EQ(3, bench.contents->GetCount());
}

// Many files are listed in runs; the listeners must still be able to build the list by
// inserting each reported (position, id) in turn, as they would for files added alone.
TEST_F(ContentManagerTest, ALargeAddReportsEachFileAsIfListedAlone)
{
    // A fixed seed repeats the same capture times on every run, so a failure can be reproduced.
    std::mt19937 random(4711);
    const auto addBatch = [&](const std::string& prefix, int count)
    {
        std::vector<XpString> paths;
        for (int i = 0; i < count; ++i)
        {
            const std::wstring path =
                L"/p/" + std::wstring(prefix.begin(), prefix.end()) + std::to_wstring(i) + L".jpg";
            // Few distinct times, so many files tie and are ordered by path.
            bench.files.Add(path, At(10, static_cast<int>(random() % 30), 0));
            paths.emplace_back(path.c_str());
            // Repeats the paths numbered 7, 57, 107 and so on, which makes 1 repeat in the batch
            // of 40 and 22 in the batch of 1100. They must be dropped without shifting the
            // reported positions.
            if (i % 50 == 7)
            {
                paths.emplace_back(path.c_str());
            }
        }
        bench.contents->AddFiles(paths);
    };
    // The small batch fills the list first, so the files of the large one have to be merged
    // between existing entries as well as with each other.
    addBatch("x", 40);
    addBatch("y", 1100);

    std::vector<int> replayed;
    int added = 0;
    for (const std::string& call : bench.listener.Calls())
    {
        std::istringstream words(call);
        std::string what;
        int position = -1;
        int id = -1;
        words >> what >> position >> id;
        if (what == "Added")
        {
            ASSERT_GE(position, 0);
            // A position equal to the size means appending; a larger one would make the insert
            // below undefined, so the test stops here.
            ASSERT_LE(position, static_cast<int>(replayed.size()));
            replayed.insert(replayed.begin() + position, id);
            ++added;
        }
    }
    ASSERT_EQ(1140, bench.contents->GetCount());
    EXPECT_EQ(1140, added);
    for (int i = 0; i < bench.contents->GetCount(); ++i)
    {
        // Replaying the reports gives the same ids in the same places as the manager's own list,
        // so a listener that mirrors the list stays in step.
        ASSERT_EQ(bench.contents->GetId(i), replayed[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(i, bench.contents->GetIndex(replayed[static_cast<std::size_t>(i)]));
        if (i > 0)
        {
            const ContentData* before = bench.DataOf(i - 1);
            const ContentData* after = bench.DataOf(i);
            // Neighbours must differ in time or, at equal times, in path. Strict comparison also
            // catches a repeat that was listed after all.
            ASSERT_TRUE(before->captureTime < after->captureTime ||
                        (before->captureTime == after->captureTime && before->path < after->path))
                << i;
        }
    }
    EXPECT_EQ("AddEnd " + std::to_string(0x01 | 0x04), bench.Calls().back());
}

// A log that arrives while read files wait to be listed: the pass it starts does not see
// them, so the add asks for another once they are listed.
TEST_F(ContentManagerTest, ALogAddedWhileFilesWaitToBeListedStillPlacesThem)
{
    bench.files.Add(L"/p/a.jpg", At(10, 1, 0));
    bench.files.Add(L"/p/b.jpg", At(10, 2, 0));
    const XpString log = bench.WriteLog("a.log", 10, 0, 5);
    bench.contents->SetContentFileMaker(
        [this, &log](const XpString& path, int kind)
        {
            // When b.jpg is made, a.jpg has already been read. The count check adds the log once,
            // even if the maker is asked for b.jpg again.
            if (path == XpString(L"/p/b.jpg") && bench.logs.GetCount() == 0)
            {
                bench.AddLog(log);
            }
            return bench.files.Make(path, kind);
        });
    bench.contents->AddFiles({L"/p/a.jpg", L"/p/b.jpg"});
    ASSERT_EQ(2, bench.contents->GetCount());
    // Both capture times fall on log points, so an exact match shows that the log reached files
    // that were listed after it arrived.
    EXPECT_EQ(ContentData::kExactPoint, bench.DataOf(0)->status);
    EXPECT_EQ(ContentData::kExactPoint, bench.DataOf(1)->status);
}

// A monitor that stops the add: what was read so far stays listed, the end is reported.
TEST_F(ContentManagerTest, AnAddStoppedByItsMonitorKeepsWhatWasListed)
{
    class StopAfter : public IContentAddMonitor
    {
    public:
        bool OnContentFileDone(int done, int total) override
        {
            seen.push_back(std::to_string(done) + "/" + std::to_string(total));
            // False ends the add. The third file is already done when the monitor refuses, so
            // three files stay, not two.
            return done < 3;
        }
        std::vector<std::string> seen;
    } monitor;
    std::vector<XpString> paths;
    for (int i = 0; i < 6; ++i)
    {
        const std::wstring path = L"/p/" + std::to_wstring(i) + L".jpg";
        // Each file is one minute earlier than the one before, so the list must turn the order of
        // the add around.
        bench.files.Add(path, At(10, 5 - i, 0));
        paths.emplace_back(path.c_str());
    }
    bench.contents->AddFilesWithMonitor(paths, &monitor);
    EXPECT_EQ((std::vector<std::string>{"1/6", "2/6", "3/6"}), monitor.seen);
    EXPECT_EQ("/p/2.jpg /p/1.jpg /p/0.jpg", bench.Paths());
    // Only the missing position is reported: the stop itself sets no bit of its own.
    EXPECT_EQ("AddEnd 4", bench.Calls().back());
    // No living fakes remain for the three paths after the stop.
    EXPECT_EQ(3, bench.files.Alive());
}

// Every file the add leaves out is told with its name and its own reason, in the order
// of the add, so that the user can be told which of many it was.
TEST_F(ContentManagerTest, RefusedFilesAreToldByNameAndReason)
{
    namespace fs = std::filesystem;
    const std::string folder = bench.folder.Path("Trip");
    fs::create_directories(folder);
    const std::string missing = bench.folder.Path("gone.jpg");
    const std::string notes = bench.folder.Path("notes.txt");
    std::ofstream(notes) << "not a picture";
    FakeFileSpec noTime;
    noTime.readResult = kContentReadNoCaptureTime;
    bench.files.Add(L"/p/untimed.jpg", noTime);
    bench.files.Add(L"/p/ok.jpg", At(10, 2, 0));
    const auto wide = [](const std::string& path) { return XpString(XpStringA(path.c_str())); };

    // The good file stands among the bad ones, so its success must not break the order of the
    // refusals.
    bench.contents->AddFiles(
        {wide(folder), L"/p/ok.jpg", wide(missing), wide(notes), L"/p/untimed.jpg"});

    EXPECT_EQ("/p/ok.jpg", bench.Paths());
    // Each entry is the path followed by its reason in decimal: 64 for the folder, 32 for the
    // missing file, 8 for the text file and 2 for the untimed one.
    EXPECT_EQ((Strings{folder + " 64", missing + " 32", notes + " 8", "/p/untimed.jpg 2"}),
              bench.listener.Refused());
    // The final bits join those four reasons with 0x04, which ok.jpg adds because there is no log
    // to place it.
    EXPECT_EQ("AddEnd " + std::to_string(0x02 | 0x04 | 0x08 | 0x20 | 0x40), bench.Calls().back());
}

// The map numbers at most 65,535 pictures in a run (its ids keep the kind in their high
// half). Past that the add says so for every file left out, without reading them.
TEST_F(ContentManagerTest, PicturesBeyondTheMapsNumberingAreRefusedAsOverTheLimit)
{
    constexpr int kLimit = 65535;
    std::vector<XpString> paths;
    // Three paths more than the limit, so the numbers 65535, 65536 and 65537 are the ones left
    // over.
    for (int i = 0; i < kLimit + 3; ++i)
    {
        const std::wstring path = L"/p/" + std::to_wstring(i) + L".jpg";
        // The seconds repeat every 60 files, which keeps the times valid and leaves many files to
        // be ordered by path.
        bench.files.Add(path, At(10, 2, i % 60));
        paths.emplace_back(path.c_str());
    }
    bench.contents->AddFiles(paths);

    EXPECT_EQ(kLimit, bench.contents->GetCount());
    const Strings refused = bench.listener.Refused();
    ASSERT_EQ(3u, refused.size());
    // Numbering starts at 0, so 65535 is the first path past the limit; 256 is 0x100 in decimal.
    EXPECT_EQ("/p/65535.jpg 256", refused[0]);
    EXPECT_EQ("/p/65537.jpg 256", refused[2]);
    EXPECT_EQ("AddEnd " + std::to_string(0x04 | 0x100), bench.Calls().back());
}

// The map's own marker manager, except that it refuses the markers of chosen pictures
// (by capture second) with a chosen result, as the map does when one creation fails.
class RefusingMarkers : public Cartela::Map::Marker::IMarkerManager
{
public:
    using IMarker = Cartela::Map::Marker::IMarker;
    using IMarkerManagerEvent = Cartela::Map::Marker::IMarkerManagerEvent;

    explicit RefusingMarkers(IMarkerManager& map) : map_(map) {}

    // Maps the second of a capture time to the result CreateMarker returns for it. Seconds that
    // are not in the map go through to the real manager.
    std::map<int, int32_t> refuseAtSecond;

    int32_t AddListener(IMarkerManagerEvent* l) override { return map_.AddListener(l); }
    int32_t RemoveListener(IMarkerManagerEvent* l) override { return map_.RemoveListener(l); }
    int32_t CreateMarker(IMarker** marker, MarkerCreateInfo* info, const GeoPosition* position,
                         int32_t logTrackId) override
    {
        // The manager is told no path here, so the capture time in the marker's file position
        // serves to recognise the picture.
        XpDateTime time(info->filePosition.time);
        const auto refused = refuseAtSecond.find(time.GetSecond());
        if (refused != refuseAtSecond.end())
            return refused->second;
        return map_.CreateMarker(marker, info, position, logTrackId);
    }
    int32_t RemoveAllMarkers() override { return map_.RemoveAllMarkers(); }
    int32_t RemoveMarker(IMarker* marker) override { return map_.RemoveMarker(marker); }
    int32_t RemoveMarkerById(int32_t id) override { return map_.RemoveMarkerById(id); }
    int32_t SelectMarker(int32_t id, bool scroll) override { return map_.SelectMarker(id, scroll); }
    int32_t GetCount(int32_t* count) override { return map_.GetCount(count); }
    int32_t GetAt(uint32_t index, IMarker** marker) override { return map_.GetAt(index, marker); }
    int32_t Find(int32_t id, IMarker** marker) override { return map_.Find(id, marker); }
    int32_t SetLogTrack(int32_t markerId, int32_t logTrackId) override
    {
        return map_.SetLogTrack(markerId, logTrackId);
    }
    int32_t SetMarkerTimes(double time) override { return map_.SetMarkerTimes(time); }
    int32_t ShowCurrentMarker(int32_t markerId, bool show) override
    {
        return map_.ShowCurrentMarker(markerId, show);
    }
    int32_t SetScope(const GeoPosition* northWest, const GeoPosition* southEast) override
    {
        return map_.SetScope(northWest, southEast);
    }
    int32_t RefreshMarker(int32_t id, int32_t ignored) override
    {
        return map_.RefreshMarker(id, ignored);
    }

private:
    IMarkerManager& map_;
};

// A marker the map could not make is not a map out of numbers: that picture is named
// with its own reason and the add goes on with the rest, whatever the map's failure.
TEST_F(ContentManagerTest, APictureWhoseMarkerFailsIsNamedAndTheRestAreStillAdded)
{
    // Wraps the bench's manager, so the markers that are not refused are real ones.
    RefusingMarkers refusing(*bench.markers);
    // Two different failures, which must both end in the same reason for the picture.
    refusing.refuseAtSecond = {{1, Cartela::Map::kMapFail}, {3, Cartela::Map::kMapOutOfMemory}};
    bench.contents->SetMarkerManager(nullptr);
    bench.contents->SetMarkerManager(&refusing);
    std::vector<XpString> paths;
    for (int i = 0; i < 5; ++i)
    {
        const std::wstring path = L"/p/" + std::to_wstring(i) + L".jpg";
        // The file number becomes the capture second, so /p/1.jpg and /p/3.jpg are the ones
        // refused above.
        bench.files.Add(path, At(10, 2, i));
        paths.emplace_back(path.c_str());
    }

    bench.contents->AddFiles(paths);

    EXPECT_EQ("/p/0.jpg /p/2.jpg /p/4.jpg", bench.Paths());
    // 512 is 0x200 in decimal. Files 2 and 4 are listed after a failure, so neither refusal ended
    // the add.
    EXPECT_EQ((Strings{"/p/1.jpg 512", "/p/3.jpg 512"}), bench.listener.Refused());
    EXPECT_EQ("AddEnd " + std::to_string(0x04 | 0x200), bench.Calls().back());
    // `refusing` ends with this body while the bench lives until the fixture goes, so the contents
    // must let go of it before then.
    bench.contents->SetMarkerManager(nullptr);
    bench.contents->SetMarkerManager(bench.markers);
}

TEST_F(ContentManagerTest, EqualCaptureTimesAreOrderedByPathIgnoringCase)
{
    for (const wchar_t* path : {L"/p/b.jpg", L"/p/C.jpg", L"/p/A.jpg", L"/p/early.jpg"})
    {
        bench.files.Add(path, At(12, 0, 0));
    }
    // Describes early.jpg a second time, now an hour earlier. At 12:00 it would sort behind C.jpg,
    // so its first place below shows that time comes before path.
    bench.files.Add(L"/p/early.jpg", At(11, 0, 0));
    bench.contents->AddFiles({L"/p/b.jpg", L"/p/C.jpg", L"/p/A.jpg", L"/p/early.jpg"});
    // A comparison by character code would put C.jpg before b.jpg, since capitals have the lower
    // codes.
    EXPECT_EQ("/p/early.jpg /p/A.jpg /p/b.jpg /p/C.jpg", bench.Paths());
}

TEST_F(ContentManagerTest, AMovieWhoseThumbnailCompanionHasNoTimeIsListedAsAMovie)
{
    FakeFileSpec spec = At(10, 0, 0);
    spec.thmWithoutTime = true;
    bench.files.Add(L"/p/m.avi", spec);
    bench.contents->AddFiles({L"/p/m.avi"});
    ASSERT_EQ(1, bench.contents->GetCount());
    // The file is asked for as kind 0 first and, when that yields no time, again as kind 2.
    EXPECT_EQ("0 2", bench.files.KindsAsked());
    // One living fake means that the object of the first attempt was released when the second took
    // its place.
    EXPECT_EQ(1, bench.files.Alive());
}

// Without the map library there are no markers and no tracks, but logs and pictures are
// still listed, matched, selected and removed.
TEST_F(ContentManagerTest, WithoutTheMapLibraryLogsAndFilesAreStillListedAndMatched)
{
    // Both managers are taken away before anything is added, so logs and contents are created
    // without a map from the start.
    bench.contents->SetMarkerManager(nullptr);
    bench.logs.SetLogTrackManager(nullptr);
    const XpString log = bench.WriteLog("a.log", 10, 0, 5);
    bench.AddLog(log);
    // The second add of the same log must be recognised without a track to compare: the count
    // stays 1.
    bench.AddLog(log);
    ASSERT_EQ(1, bench.logs.GetCount());
    const int logId = bench.logs.GetLogAt(0, nullptr, false, nullptr)->GetId();
    // -1 would mean no id. Without the map, logs and contents still need ids of their own, and
    // those of two contents must differ.
    EXPECT_NE(-1, logId);

    bench.files.Add(L"/p/a.jpg", At(10, 2, 0));
    bench.files.Add(L"/p/b.jpg", At(10, 3, 0));
    bench.contents->AddFiles({L"/p/a.jpg", L"/p/b.jpg"});
    ASSERT_EQ(2, bench.contents->GetCount());
    // 0 is the result of an add in which each file was listed and found its position.
    EXPECT_EQ("AddEnd 0", bench.Calls().back());
    EXPECT_NE(-1, bench.contents->GetId(0));
    EXPECT_NE(bench.contents->GetId(0), bench.contents->GetId(1));
    for (int position : {0, 1})
    {
        ContentData* data = bench.DataOf(position);
        EXPECT_EQ(ContentData::kExactPoint, data->status) << position;
        // Position 0 was taken at 10:02 and position 1 at 10:03, hence the 2 that is added.
        EXPECT_DOUBLE_EQ(kLatitudeAt(2 + position), data->matchedPoint->position.latitude)
            << position;
        EXPECT_EQ(log, data->GetMatchedLogPath()) << position;
    }

    bench.contents->SelectContent(1, true);
    EXPECT_EQ(bench.contents->GetContentAt(1), bench.contents->GetSelectedContent());
    // Mode 3 empties the whole list, whatever the second argument says: here it is 0, elsewhere
    // -1.
    bench.contents->RemoveContents(3, 0);
    EXPECT_EQ(0, bench.contents->GetCount());
    EXPECT_EQ(0, bench.logs.RemoveLogAt(0, false));
    EXPECT_EQ(0, bench.logs.GetCount());
}

// No stored format limits a picture's path: only the system's own limit counts.
TEST_F(ContentManagerTest, PicturesOnLongPathsAreListed)
{
    // 508 characters in all (3 + 250 + 1 + 250 + 4), built from two parts because file systems
    // commonly limit a single name to 255 bytes.
    const std::wstring longPath =
        L"/p/" + std::wstring(250, L'a') + L"/" + std::wstring(250, L'b') + L".jpg";
    // The name alone fills the capacity, so the folder and the extension push the path past it.
    const std::wstring tooLong = L"/p/" + std::wstring(ContentData::kPathCapacity, L'c') + L".jpg";
    bench.files.Add(longPath.c_str(), At(10, 0, 0));
    bench.files.Add(tooLong.c_str(), At(10, 0, 0));
    bench.contents->AddFiles({longPath.c_str(), tooLong.c_str()});
    ASSERT_EQ(1, bench.contents->GetCount());
    EXPECT_EQ(XpString(longPath.c_str()), bench.DataOf(0)->GetPath());
    // The path over the capacity is reported with 0x02, like an unreadable file; 0x04 comes from
    // the listed one, which has no log.
    EXPECT_EQ("AddEnd " + std::to_string(0x02 | 0x04), bench.Calls().back());
}

TEST_F(ContentManagerTest, LogChangesRematchEveryContentAndMoveItsMarker)
{
    bench.files.Add(L"/p/a.jpg", At(10, 1, 0));
    // Half-way between the points at 10:03 and 10:04, so the position has to be interpolated:
    // (3503 + 3504) / 2 = 3503.5.
    bench.files.Add(L"/p/b.jpg", At(10, 3, 30));
    bench.contents->AddFiles({L"/p/a.jpg", L"/p/b.jpg"});
    ASSERT_EQ(ContentData::kNoPosition, bench.DataOf(0)->status);
    // Remembers how many calls were made so far, so that the comparison below sees only those
    // caused by the log.
    const std::size_t before = bench.Calls().size();

    bench.AddLog(bench.WriteLog("a.log", 10, 0, 5));

    EXPECT_EQ(ContentData::kExactPoint, bench.DataOf(0)->status);
    EXPECT_EQ(ContentData::kInterpolated, bench.DataOf(1)->status);
    EXPECT_DOUBLE_EQ(3503.5, bench.DataOf(1)->matchedPoint->position.latitude);
    const Strings calls = bench.Calls();
    // Each content is reported with its position and the reason, here 0 for an added log, and a
    // single MatchingEnd closes the pass.
    EXPECT_EQ((Strings{"DataChanged 0 0", "DataChanged 1 0", "MatchingEnd 0"}),
              Strings(calls.begin() + static_cast<long>(before), calls.end()));
    GeoPosition assigned;
    bench.MarkerOf(1)->GetAssignedPosition(&assigned);
    EXPECT_DOUBLE_EQ(3503.5, assigned.latitude);
    // Starts at a value that is no result, so the check fails if GetStatus leaves it alone.
    int32_t status = -1;
    bench.MarkerOf(1)->GetStatus(&status, false);
    EXPECT_EQ(ContentData::kInterpolated, status);

    // A change of a log's data that asks for it rematches with reason 5.
    LogChange change;
    // The flag is what asks for the rematch.
    change.flag = 1;
    bench.contents->OnLogDataChanged(&change);
    EXPECT_EQ("MatchingEnd 5", bench.Calls().back());

    // Removing the last log leaves every content without a position.
    ASSERT_EQ(0, bench.logs.RemoveLogAt(0, false));
    EXPECT_EQ(ContentData::kNoPosition, bench.DataOf(0)->status);
    EXPECT_EQ(ContentData::kNoPosition, bench.DataOf(1)->status);
    EXPECT_EQ("MatchingEnd 2", bench.Calls().back());
    bench.MarkerOf(1)->GetAssignedPosition(&assigned);
    // The marker has to lose its place too, or the map would go on showing the picture where the
    // removed log had put it.
    EXPECT_FALSE(assigned.IsValid());
}

TEST_F(ContentManagerTest, ALogThatCannotBeReadIsReportedOnceAndTheContentsGetNoPosition)
{
    // Registered as the log database does, without loading its points.
    const XpString log = bench.WriteLog("gone.log", 10, 0, 5);
    LogHeader record;
    ASSERT_TRUE(record.SetPath(log));
    // The record's times cover the pictures taken at 10:01, so the matcher picks this log and has
    // to open its file.
    record.startTime = Day(2008, 3, 5, 10, 0, 0);
    record.endTime = Day(2008, 3, 5, 10, 4, 0);
    bench.logs.AddLogFromRecord(&record, false, nullptr);
    ASSERT_EQ(1, bench.logs.GetCount());
    // Deleted after registering, so the log is known but its points can no longer be loaded.
    ASSERT_EQ(0, std::remove(log.ToNarrow().GetString()));
    for (const wchar_t* path : {L"/p/a.jpg", L"/p/b.jpg", L"/p/c.jpg"})
    {
        bench.files.Add(path, At(10, 1, 0));
    }
    bench.contents->AddFiles({L"/p/a.jpg", L"/p/b.jpg", L"/p/c.jpg"});

    ASSERT_EQ(3, bench.contents->GetCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ContentData::kNoPosition, bench.DataOf(i)->status) << i;
    }
    // The first file met the failure; the others find no readable log any more.
    EXPECT_EQ("AddEnd " + std::to_string(0x80 | 0x04), bench.Calls().back());
    EXPECT_EQ(1, bench.contents->GetPendingMessages().GetQueuedCount());
    // A pass tries the log again without a second message.
    bench.contents->RequestMatching(CContentManager::kReasonTimeShift);
    EXPECT_EQ(1, bench.contents->GetPendingMessages().GetQueuedCount());

    ShellMessageRecorder& shell = GetShellMessageRecorder();
    // The recorder is shared by the whole process, so messages left by earlier tests have to go
    // before this one counts its own.
    shell.Clear();
    bench.contents->ShowPendingMessages();
    const std::vector<ShellMessageRecorder::ErrorMessage> shown = shell.GetErrorMessages();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(IShellMessages::kErrorLogFileMissing, shown[0].errorCode);
    // The message carries the bare file name, not the full path that was registered.
    EXPECT_EQ(L"gone.log", std::wstring(shown[0].argument.GetString()));
    // The busy flag must be down again when the messages have been handed over, with one request
    // to show the queue.
    EXPECT_FALSE(shell.IsMessageQueueBusy());
    EXPECT_EQ(1, shell.GetQueuedShowCount());
    EXPECT_EQ(0, bench.contents->GetPendingMessages().GetQueuedCount());
}

TEST_F(ContentManagerTest, APositionSetByHandSurvivesAPassWhileTheMarkerShowsTheMatch)
{
    bench.AddLog(bench.WriteLog("a.log", 10, 0, 5));
    bench.files.Add(L"/p/a.jpg", At(10, 1, 0));
    bench.contents->AddFiles({L"/p/a.jpg"});
    MarkerPositionEvent drag;
    drag.markerId = bench.contents->GetId(0);
    // Longitude comes first, then latitude, both signed: 0.25 west and 12.5 south.
    drag.position = GeoPosition(-0.25, -12.5);
    drag.positionKind = 2;
    const int page = 0;
    bench.contents->OnPositionChanged(&page, &drag);

    ContentData* data = bench.DataOf(0);
    EXPECT_EQ(1, data->setByHand);
    // The stored position splits the sign off: west and south are flags, and the numbers beside
    // them are positive.
    EXPECT_EQ(1, data->matchedPoint->position.west);
    EXPECT_DOUBLE_EQ(0.25, data->matchedPoint->position.longitude);
    EXPECT_EQ(1, data->matchedPoint->position.south);
    // Reason 6 marks a change made by hand; it concerns one content and starts no pass.
    EXPECT_EQ("DataChanged 0 6", bench.Calls().back());

    bench.contents->RequestMatching(CContentManager::kReasonTimeShift);
    data = bench.DataOf(0);
    EXPECT_EQ(ContentData::kExactPoint, data->status);
    // The pass updates the status to the log's match but leaves the hand-set coordinates in the
    // data, where 0.25 and 12.5 are still found.
    EXPECT_DOUBLE_EQ(0.25, data->matchedPoint->position.longitude);
    EXPECT_DOUBLE_EQ(12.5, data->matchedPoint->position.latitude);
    GeoPosition assigned;
    bench.MarkerOf(0)->GetAssignedPosition(&assigned);
    // The marker does follow the pass: it is assigned 3501, the log's point for 10:01. Data and
    // marker differ on purpose from here on.
    EXPECT_DOUBLE_EQ(kLatitudeAt(1), assigned.latitude);
}

TEST_F(ContentManagerTest, SelectNextAndPreviousStepThroughTheListAndStopAtTheEnds)
{
    for (int i = 0; i < 3; ++i)
    {
        bench.files.Add(L"/p/" + std::to_wstring(i) + L".jpg", At(10, i, 0));
    }
    bench.contents->AddFiles({L"/p/0.jpg", L"/p/1.jpg", L"/p/2.jpg"});
    // The rows build on each other, since each step starts from the selection the row before left
    // behind. `returned` and `selected` are positions in the list.
    const struct
    {
        bool forward;
        int returned;
        bool another;
        int selected;
    } steps[] = {
        {true, 0, true, 0},  // nothing selected: the first
        {true, 0, true, 1},  // returns the current one, selects the next
        {true, 1, false, 2}, // the new one is the last
        {true, 2, false, 2}, // at the end: stays
        {false, 2, true, 1}, {false, 1, false, 0}, {false, 0, false, 0},
    };
    for (const auto& s : steps)
    {
        // Starts with the opposite of the expected answer, so a call that does not write the flag
        // fails the check.
        bool another = !s.another;
        IContentFile* returned = s.forward ? bench.contents->SelectNext(&another)
                                           : bench.contents->SelectPrevious(&another);
        EXPECT_EQ(bench.contents->GetContentAt(s.returned), returned);
        EXPECT_EQ(s.another, another);
        EXPECT_EQ(bench.contents->GetContentAt(s.selected), bench.contents->GetSelectedContent());
    }
    bool another = true;
    bench.contents->RemoveContents(3, -1);
    // With the list empty there is nothing to return, and the flag must still be written: it was
    // set to true above.
    EXPECT_EQ(nullptr, bench.contents->SelectNext(&another));
    EXPECT_FALSE(another);
}

TEST_F(ContentManagerTest, RemovalsTakeTheRightContentsAndEmptyingResetsTheList)
{
    bench.AddLog(bench.WriteLog("a.log", 10, 0, 5));
    FakeFileSpec tagged = At(10, 1, 0);
    // A position stored in the file itself. The picture also matches the log at 10:01, so it tells
    // the removal modes apart.
    tagged.fileLatitude = 3000.0;
    tagged.fileLongitude = -600.0;
    bench.files.Add(L"/p/tagged.jpg", tagged);
    bench.files.Add(L"/p/matched.jpg", At(10, 2, 0));
    // Twenty days after the log, so this one ends up without a position.
    bench.files.Add(L"/p/nowhere.jpg", At(10, 0, 0, 25));
    bench.contents->AddFiles({L"/p/tagged.jpg", L"/p/matched.jpg", L"/p/nowhere.jpg"});
    ASSERT_EQ(3, bench.contents->GetCount());
    MarkerCreateInfo info;
    bench.MarkerOf(0)->GetInfo(&info);
    // The marker gets the file's position with its sign, not the one matched from the log.
    EXPECT_DOUBLE_EQ(3000.0, info.filePosition.latitude);
    EXPECT_DOUBLE_EQ(-600.0, info.filePosition.longitude);

    // Mode 1 takes the contents without a position, here nowhere.jpg.
    bench.contents->RemoveContents(1, -1);
    EXPECT_EQ("/p/tagged.jpg /p/matched.jpg", bench.Paths());
    // Mode 2 takes the contents whose file already carries a position, here tagged.jpg; a match
    // from the log alone is not enough.
    bench.contents->RemoveContents(2, -1);
    EXPECT_EQ("/p/matched.jpg", bench.Paths());
    int32_t count = -1;
    bench.markers->GetCount(&count);
    // The markers of the two removed contents must have left the map with them.
    EXPECT_EQ(1, count);

    bench.files.Add(L"/p/more.jpg", At(10, 3, 0));
    bench.contents->AddFiles({L"/p/more.jpg"});
    // A selection is set so that the emptying below also has to clear it.
    bench.contents->SelectContent(1, true);
    const std::size_t before = bench.Calls().size();
    bench.contents->RemoveContents(3, -1);
    const Strings calls = bench.Calls();
    // The contents go from the front, so the second is also reported at position 0. SetEmpty
    // follows RemoveEnd, after the list has reached zero.
    EXPECT_EQ((Strings{"RemoveBegin 3", "Removed 0", "Removed 0", "RemoveEnd 3", "SetEmpty"}),
              Strings(calls.begin() + static_cast<long>(before), calls.end()));
    EXPECT_EQ(nullptr, bench.contents->GetSelectedContent());
    EXPECT_EQ(0, bench.files.Alive());
    GeoPosition northWest;
    GeoPosition southEast;
    bench.contents->GetBounds(&northWest, &southEast);
    // Without contents there is no area to show, so the corner must come back invalid and not at 0
    // N 0 E.
    EXPECT_FALSE(northWest.IsValid());
}

TEST(ContentManagerStatic, GpsTagsBecomeSignedArcMinutes)
{
    // The values are three fractions for degrees, minutes and seconds. 35 degrees, 30 minutes and
    // 30000/1000 seconds give 2100 + 30 + 0.5 = 2130.5, and S or W turns the sign. The degree
    // value 4000000000 does not fit a signed 32-bit number, so it would turn negative if it were
    // read as one.
    const struct
    {
        uint32_t values[6];
        char reference;
        double expected;
    } cases[] = {
        {{35, 1, 30, 1, 30000, 1000}, 'N', 35 * 60 + 30 + 0.5},
        {{35, 1, 30, 1, 30000, 1000}, 'S', -(35 * 60 + 30 + 0.5)},
        {{139, 1, 45, 1, 7, 0}, 'W', -(139 * 60 + 45)}, // a seconds denominator of 0 counts nothing
        {{4000000000u, 1, 0, 1, 0, 1}, 'E', 4000000000.0 * 60},
    };
    for (const auto& c : cases)
    {
        XpGPSRational3 value;
        value.Set(c.values[0], c.values[1], c.values[2], c.values[3], c.values[4], c.values[5]);
        XpGPSRef reference;
        reference.Set(c.reference);
        double result = 0.0;
        CContentManager::GpsTagToArcMinutes(value, reference, &result);
        EXPECT_DOUBLE_EQ(c.expected, result) << c.reference;
    }
    double untouched = 7.0;
    // An unset tag must leave the result alone, so a caller has to give it a value beforehand.
    CContentManager::GpsTagToArcMinutes(XpGPSRational3(), XpGPSRef(), &untouched);
    EXPECT_EQ(7.0, untouched);
}

TEST(ContentManagerStatic, AddingMinutesAndSecondsCarriesIntoTheNextYear)
{
    // The first row carries through every field up to the year. The second crosses the leap day:
    // 23:30:00 plus 59:59 is 00:29:59 on 1 March.
    const struct
    {
        int from[6];
        int minutes;
        int seconds;
        int to[6];
    } cases[] = {
        {{2008, 12, 31, 23, 59, 45}, 0, 30, {2009, 1, 1, 0, 0, 15}},
        {{2008, 2, 29, 23, 30, 0}, 59, 59, {2008, 3, 1, 0, 29, 59}},
        {{2008, 3, 5, 10, 0, 0}, 5, 0, {2008, 3, 5, 10, 5, 0}},
    };
    for (const auto& c : cases)
    {
        XpDateTime time(c.from[0], c.from[1], c.from[2], c.from[3], c.from[4], c.from[5]);
        CContentManager::AddMinutesSeconds(&time, c.minutes, c.seconds);
        EXPECT_EQ(XpDateTime(c.to[0], c.to[1], c.to[2], c.to[3], c.to[4], c.to[5]).GetDays(),
                  time.GetDays())
            << c.from[0] << "-" << c.from[1] << "-" << c.from[2];
    }
}

TEST_F(ContentManagerTest, TheTimeFineTuneShiftsFromTheTimeAsReadAndRematches)
{
    bench.AddLog(bench.WriteLog("a.log", 10, 0, 5));
    bench.files.Add(L"/p/a.jpg", At(10, 1, 0));
    bench.contents->AddFiles({L"/p/a.jpg"});
    // The log has points at 10:00 to 10:04 and the picture was taken at 10:01. Each row is
    // measured from that time, not from the row before, and direction 0 ignores its 9 minutes and
    // 9 seconds and restores the time as read.
    const struct
    {
        int direction;
        int minutes;
        int seconds;
        double expected;
        int status;
    } shifts[] = {
        {1, 2, 0, Day(2008, 3, 5, 10, 3, 0), ContentData::kExactPoint},
        {1, 0, 30, Day(2008, 3, 5, 10, 1, 30), ContentData::kInterpolated}, // not 10:03:30
        {-1, 1, 0, Day(2008, 3, 5, 10, 0, 0), ContentData::kExactPoint},
        {0, 9, 9, Day(2008, 3, 5, 10, 1, 0), ContentData::kExactPoint},
    };
    for (const auto& s : shifts)
    {
        bench.contents->OnTimeFinetune(s.direction, s.minutes, s.seconds);
        EXPECT_EQ(s.direction, bench.contents->GetFinetuneMode());
        // Compared with a small tolerance, because a shifted time is a floating-point sum and need
        // not equal the directly built one to the last bit.
        EXPECT_NEAR(s.expected, bench.DataOf(0)->captureTime, 1e-9)
            << s.direction << " " << s.minutes;
        // The status proves that the pass used the shifted time: 10:01:30 lies between two points,
        // the other three times fall on one.
        EXPECT_EQ(s.status, bench.DataOf(0)->status) << s.direction << " " << s.minutes;
        EXPECT_EQ("MatchingEnd 4", bench.Calls().back());
    }
}

} // namespace
