/*
 * Checks the log track manager together with markers and a recorded page: numbering, encoding,
 * selection, matching, removal and what is shown. Most events are queued for the event thread, so
 * a test acts, flushes the queue through Delivered and compares the texts in the log; time offsets
 * and removals are heard on the calling thread and need no flush. Page calls are compared
 * separately, as they show what was drawn and not what was reported. In the texts ids are decimal:
 * 0x20000 is 131072.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "cartela/CLogTrackManager.h"
#include "cartela/CMapManager.h"
#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackPointSet.h"
#include "cartela/IMarker.h"
#include "cartela/MapResult.h"
#include "support/EngineRig.h"
#include "support/EventLog.h"

namespace
{

using Cartela::Map::LogTrack::ILogTrack;
using Cartela::Map::Marker::IMarker;
using CartelaTest::EngineRig;
using CartelaTest::EventLog;
using Texts = std::vector<std::string>;

const GeoPosition kTokyo(8340, 2130);

class LogTrackManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { rig.Tracks().AddListener(&log); }
    void TearDown() override { rig.Tracks().RemoveListener(&log); }

    // The fixture's log listens to the manager from SetUp. It joins the track as well, because
    // matches, selections and offsets are reported by the track itself.
    ILogTrack* Create(int points)
    {
        ILogTrack* track = rig.CreateTrack(points);
        track->AddListener(&log);
        return track;
    }

    // Returns everything since the last Clear, not only what is new. Without the flush the list
    // could miss events that are still queued.
    Texts Delivered()
    {
        rig.Flush();
        return log.Texts();
    }

    // Declared first so that it outlives the engine, whose event thread may still be
    // delivering to it while the fixture is taken down.
    EventLog log;
    EngineRig rig;
};

TEST_F(LogTrackManagerTest, CreationNumbersTracksAndRefusesNullArguments)
{
    ILogTrack* track = nullptr;
    int reserved = 0;
    const std::wstring name = L"Tokyo walk";
    EXPECT_EQ(rig.Tracks().CreateLogTrack(&track, nullptr, 0, &name), 1);
    EXPECT_EQ(track, nullptr);
    EXPECT_EQ(rig.Tracks().CreateLogTrack(nullptr, &reserved, 0, &name), 1);

    ASSERT_EQ(rig.Tracks().CreateLogTrack(&track, &reserved, -540, &name), 0);
    int32_t id = 0;
    track->GetId(&id);
    // Track ids start at 2 << 16, and the two refused calls above have not used one up.
    EXPECT_EQ(id, 0x20000);
    EXPECT_EQ(track->GetId(nullptr), Cartela::Map::kMapFail);
    EXPECT_EQ(track->GetTimeOffset(), -540);
    LogTrackInfo info;
    track->GetInfo(&info);
    EXPECT_EQ(info.name, name);
    EXPECT_TRUE(info.encodedPoints.empty());

    ILogTrack* second = nullptr;
    rig.Tracks().CreateLogTrack(&second, &reserved, 0, nullptr);
    second->GetId(&id);
    EXPECT_EQ(id, 0x20001);
    int32_t count = 0;
    rig.Tracks().GetCount(&count);
    EXPECT_EQ(count, 2);
    // Just two creations are reported: a refused one posts no event.
    EXPECT_EQ(Delivered(), (Texts{"TrackCreated 131072", "TrackCreated 131073"}));
}

TEST_F(LogTrackManagerTest, TheEncodingIsMadeOnceAtTheFirstNotify)
{
    ILogTrack* track = Create(0);
    const GeoPosition a(8340, 2130);
    const GeoPosition b(8400, 2190);
    track->GetPointSet()->AddPoint(1.0, &a, false);
    LogTrackInfo info;
    track->GetInfo(&info);
    // Adding a point without the notify flag stores it but does not encode the track yet.
    EXPECT_TRUE(info.encodedPoints.empty());

    track->GetPointSet()->AddPoint(2.0, &b, true);
    track->GetInfo(&info);
    const std::wstring first = info.encodedPoints;
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(info.end.time, 2.0);

    const GeoPosition c(8500, 2300);
    track->GetPointSet()->AddPoint(3.0, &c, true);
    track->GetInfo(&info);
    // The third point comes after the encoding was made, so both the text and the end time of 2.0
    // stay as they were.
    EXPECT_EQ(info.encodedPoints, first);
    EXPECT_EQ(info.end.time, 2.0);
}

TEST_F(LogTrackManagerTest, TimeOffsetListenersSeeOldAndNewBeforeTheValueChanges)
{
    ILogTrack* track = Create(0);
    // Reads the offset from inside the callback, which is the only moment that shows whether the
    // stored value changes before or after the listeners are told.
    struct Peeker : EventLog
    {
        void OnTimeOffsetChanged(const void* sender, int32_t oldOffset, int32_t newOffset) override
        {
            seenDuringCall = track->GetTimeOffset();
            EventLog::OnTimeOffsetChanged(sender, oldOffset, newOffset);
        }
        ILogTrack* track = nullptr;
        int32_t seenDuringCall = 0;
    } peeker;
    peeker.track = track;
    track->AddListener(&peeker);
    // Setting the value it already has is no change and calls nobody.
    track->SetTimeOffset(0);
    EXPECT_TRUE(peeker.Texts().empty());
    track->SetTimeOffset(-540);
    EXPECT_EQ(peeker.Texts(), Texts{"TimeOffsetChanged 0 -540"});
    EXPECT_EQ(peeker.seenDuringCall, 0);
    EXPECT_EQ(peeker.Entries()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(track->GetTimeOffset(), -540);
    // The peeker is a local object while the track lives as long as the rig, so it has to leave
    // before the test returns.
    track->RemoveListener(&peeker);
}

TEST_F(LogTrackManagerTest, SelectingTheSelectedTrackRepeatsOnlyWithScroll)
{
    Create(3);
    auto& inner = static_cast<Cartela::Map::LogTrack::CLogTrackManager&>(rig.Tracks());
    rig.Tracks().SelectLogTrack(0x20000);
    // The same track again without scrolling adds no event, whereas the call after it asks for a
    // scroll and is reported. That is why three selections give two entries.
    inner.SetLogTrackSelection(nullptr, 0x20000, true, false);
    rig.Tracks().SelectLogTrack(0x20000);
    EXPECT_EQ(Delivered(), (Texts{"TrackCreated 131072", "TrackSelected 131072 1 1",
                                  "TrackSelected 131072 1 1"}));
    // Selecting put the track on the page (it has points).
    EXPECT_TRUE(rig.Page().Called("AddLogTrack 131072"));
}

TEST_F(LogTrackManagerTest, ATrackWithoutPointsCannotBeSelectedOntoThePage)
{
    Create(0);
    rig.Tracks().SelectLogTrack(0x20000);
    // Neither a selection event nor a page call follows, since there is nothing to draw.
    EXPECT_EQ(Delivered(), Texts{"TrackCreated 131072"});
    EXPECT_TRUE(rig.Page().Calls().empty());
}

TEST_F(LogTrackManagerTest, FirstMarkerDrawsTheTrackAndReportsItMatchedLastOneReportsUnmatched)
{
    Create(3);
    IMarker* marker = rig.CreateMarker(kTokyo, 2, 0x20000);
    // Only the first marker turns the track into a matched one, so this second one adds no further
    // "Matched" entry.
    IMarker* second = rig.CreateMarker(kTokyo, 2, 0x20000);
    EXPECT_TRUE(rig.Page().Called("AddLogTrack 131072"));
    rig.Markers().RemoveMarker(marker);
    rig.Markers().SetLogTrack(0x10002, -1);
    EXPECT_EQ(Delivered(), (Texts{"TrackCreated 131072", "Matched 131072 1", "Matched 131072 0"}));
    EXPECT_FALSE(rig.Page().Called("RemoveLogTrack 131072"));
    (void)second;
}

TEST_F(LogTrackManagerTest, RemovingATrackLeavesItsMarkersWithoutTrack)
{
    ILogTrack* track = Create(3);
    IMarker* marker = rig.CreateMarker(kTokyo, 2, 0x20000);
    std::vector<IMarker*> linked;
    track->GetMarkers(linked);
    EXPECT_EQ(linked, std::vector<IMarker*>{marker});
    EXPECT_TRUE(track->HasMarkers());

    // Flushed before the log is cleared, or events from the setup could still arrive and be taken
    // for results of the removal.
    rig.Flush();
    log.Clear();
    EXPECT_EQ(rig.Tracks().RemoveLogTrackById(0x20000), 0);
    EXPECT_EQ(rig.Tracks().RemoveLogTrackById(0x20000), 1);
    // Read without a flush: the removal is reported before RemoveLogTrackById returns, and the
    // failed second attempt reports nothing.
    EXPECT_EQ(log.Texts(), Texts{"TrackRemoved 131072"});
    int32_t count = -1;
    rig.Markers().GetCount(&count);
    EXPECT_EQ(count, 1);

    // The marker follows a new track without being unlinked from the old one.
    Create(3);
    // The new track has id 0x20001, as the removed one's id is not used again. The marker has no
    // track left to leave, so no "Matched 131072 0" is expected.
    EXPECT_EQ(rig.Markers().SetLogTrack(0x10000, 0x20001), 0);
    // No marker has this id, so the call fails and leaves the track's links alone.
    EXPECT_EQ(rig.Markers().SetLogTrack(0x10009, 0x20001), Cartela::Map::kMapFail);
    EXPECT_EQ(Delivered(),
              (Texts{"TrackRemoved 131072", "TrackCreated 131073", "Matched 131073 1"}));
}

TEST_F(LogTrackManagerTest, AMarkerMovedToAnotherTrackTakesItsMatchAndSelectionAlong)
{
    ILogTrack* from = Create(3);
    ILogTrack* to = Create(3);
    IMarker* marker = rig.CreateMarker(kTokyo, 2, 0x20000);
    rig.Markers().SelectMarker(0x10000, false);
    rig.Flush();
    log.Clear();

    EXPECT_EQ(rig.Markers().SetLogTrack(0x10000, 0x20001), 0);
    std::vector<IMarker*> linked;
    from->GetMarkers(linked);
    EXPECT_TRUE(linked.empty());
    to->GetMarkers(linked);
    EXPECT_EQ(linked, std::vector<IMarker*>{marker});
    // The new track is matched and, since its marker is selected, becomes the selected
    // track; the old one is deselected and reports its last marker gone.
    const Texts delivered = Delivered();
    // The order matters: the new track is matched before the old one loses its last marker, and
    // the old one is deselected before the new one is selected.
    const Texts expected{"Matched 131073 1", "Matched 131072 0", "TrackSelected 131072 0 0",
                         "TrackSelected 131073 1 0"};
    EXPECT_EQ(delivered, expected);
}

TEST_F(LogTrackManagerTest, ShowLogTracksFailsBeforeLoadAndFitsTheBoxOfTheShownTracks)
{
    ILogTrack* first = Create(3); // (8340,2130) .. (8342,2132)
    ILogTrack* second = Create(0);
    const GeoPosition far(8300, 2200);
    second->GetPointSet()->AddPoint(1.0, &far, true);

    rig.Page().SetLoaded(false);
    // Refused as a whole while the page is not loaded: not even the first track is sent.
    EXPECT_EQ(rig.Tracks().ShowLogTracks({0x20000}, true, true), Cartela::Map::kMapFail);
    EXPECT_TRUE(rig.Page().Calls().empty());

    rig.Page().SetLoaded(true);
    // The unknown id 0x20005 is skipped without failing the call. The box spans both tracks:
    // longitudes 8300 to 8342 and latitudes 2130 to 2200, given as the corner with the smallest
    // longitude and largest latitude, then the opposite one.
    EXPECT_EQ(rig.Tracks().ShowLogTracks({0x20000, 0x20005, 0x20001}, true, true), 0);
    EXPECT_EQ(rig.Page().Calls(), (Texts{"AddLogTrack 131072", "AddLogTrack 131073",
                                         "AdjustScope (8300,2200) (8342,2130)"}));
    rig.Page().ClearCalls();
    EXPECT_EQ(rig.Tracks().ShowLogTracks({0x20001}, false, false), 0);
    EXPECT_EQ(rig.Tracks().ShowLogTracks({0x20001}, false, false), 0);
    EXPECT_EQ(rig.Tracks().ShowLogTracks({0x20001, 0x20000}, true, false), 0);
    rig.Tracks().FitScopeToTracks();
    // Four requests give three page calls: hiding a hidden track and showing a shown one send
    // nothing. A track that was drawn once is shown again by ShowLogTrack, not added anew.
    EXPECT_EQ(rig.Page().Calls(), (Texts{"ShowLogTrack 131073 0", "ShowLogTrack 131073 1",
                                         "SetScope (8300,2200) (8342,2130)"}));
    (void)first;
}

TEST(LogTrackIdsTest, CreationIsRefusedOnceEveryIdHasBeenHandedOut)
{
    Cartela::Map::LogTrack::CLogTrackManager tracks;
    Cartela::Map::MapView::CMapManager page; // never created: its page never loads
    tracks.SetMapManager(&page);
    ILogTrack* track = nullptr;
    int reserved = 0;
    // Ids have 16 bits to count in, so 0x10000 creations use up 0x20000 to 0x2FFFF. Each track is
    // removed at once, which shows that removal gives no id back.
    for (int i = 0; i < 0x10000; ++i)
    {
        ASSERT_EQ(tracks.CreateLogTrack(&track, &reserved, 0, nullptr), 0);
        tracks.RemoveLogTrack(track);
    }
    EXPECT_EQ(tracks.CreateLogTrack(&track, &reserved, 0, nullptr), 1);
    // Before the refused call the pointer still held the last removed track, so null here means
    // that the call cleared it.
    EXPECT_EQ(track, nullptr);
}

} // namespace
