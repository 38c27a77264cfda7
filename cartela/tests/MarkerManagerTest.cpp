/*
 * These GoogleTest cases drive the marker manager and its markers, then compare two records: the
 * calls made to the page and the events that reached the log. Page calls are compared straight
 * after the triggering call, while queued events need a flush of the event thread first. Removal
 * events are the exception, arriving on the calling thread. Both records accumulate, so a test
 * that wants just the effect of one step clears them beforehand. The expected texts print ids in
 * decimal, so 0x10000 appears as 65536.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "cartela/CMapManager.h"
#include "cartela/CMarkerManager.h"
#include "cartela/IFCommand.h"
#include "cartela/IMarker.h"
#include "cartela/MapResult.h"
#include "support/EngineRig.h"
#include "support/EventLog.h"

namespace
{

using Cartela::Map::Marker::IMarker;
using CartelaTest::EngineRig;
using CartelaTest::EventLog;
using Texts = std::vector<std::string>;

// The expected texts spell these coordinates out, (8340,2130) here and (8130,2080) for the next
// one, so changing a constant means changing those strings too.
const GeoPosition kTokyo(8340, 2130);
const GeoPosition kOsaka(8130, 2080);

class MarkerManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { rig.Markers().AddListener(&log); }
    void TearDown() override { rig.Markers().RemoveListener(&log); }

    // The log joins the marker's listeners after creation, but the creation event still reaches it
    // through the manager subscription made in SetUp. The selection test passes a real track id in
    // place of -1.
    IMarker* Create(const GeoPosition& position, int32_t status = 2, int32_t trackId = -1)
    {
        IMarker* marker = rig.CreateMarker(position, status, trackId);
        marker->AddListener(&log);
        return marker;
    }

    // What the event thread delivered, once it has caught up.
    Texts Delivered()
    {
        // The flush must come before the read, or events still queued would be absent from the
        // result. The texts stay in the log until Clear is called.
        rig.Flush();
        return log.Texts();
    }

    // Declared first so that it outlives the engine, whose event thread may still be
    // delivering to it while the fixture is taken down.
    EventLog log;
    EngineRig rig;
};

TEST_F(MarkerManagerTest, IdsCountUpAndTheHiddenCurrentMarkerTakesTheSecond)
{
    MarkerCreateInfo info;
    info.status = 2;
    IMarker* first = nullptr;
    ASSERT_EQ(rig.Markers().CreateMarker(&first, &info, &kTokyo, -1), 0);
    // CreateMarker writes the new id back into the caller's info, which is why the same struct can
    // be reused for the second marker below.
    EXPECT_EQ(info.id, 0x10000);
    MarkerCreateInfo kept;
    first->GetInfo(&kept);
    EXPECT_EQ(kept.id, 0x10000);

    IMarker* second = nullptr;
    rig.Markers().CreateMarker(&second, &info, &kOsaka, -1);
    // The hidden current marker took 0x10001 (65537) in between, yet it is neither counted nor
    // announced with a creation event.
    EXPECT_EQ(info.id, 0x10002);
    int32_t count = 0;
    rig.Markers().GetCount(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Delivered(), (Texts{"MarkerCreated 65536", "MarkerCreated 65538"}));
}

TEST_F(MarkerManagerTest, AMarkerWithoutPositionStatusStaysOffThePageUntilPlacedAgain)
{
    IMarker* marker = Create(kTokyo, 4);
    EXPECT_TRUE(rig.Page().Calls().empty());

    marker->SetStatus(2);
    // A status change alone sends the new status and does not add the marker, even though status 2
    // would have placed it at creation. The refresh below is what adds it.
    EXPECT_EQ(rig.Page().Calls(), Texts{"ChangeMarkerStatus 65536 2"});
    int32_t previous = 0;
    marker->GetStatus(&previous, true);
    EXPECT_EQ(previous, 4);

    EXPECT_EQ(rig.Markers().RefreshMarker(0x10000, 1), 0);
    EXPECT_TRUE(rig.Page().Called("AddMarker 65536 (8340,2130) current=0"));
    EXPECT_EQ(rig.Markers().RefreshMarker(0x10009, 1), Cartela::Map::kMapFail);
}

TEST_F(MarkerManagerTest, NothingHappensWhileThePageHasNotLoaded)
{
    rig.Page().SetLoaded(false);
    IMarker* marker = Create(kTokyo);
    rig.Markers().RefreshMarker(0x10000, 1);
    marker->RevertPosition(1);
    EXPECT_TRUE(rig.Page().Calls().empty());
}

TEST_F(MarkerManagerTest, SettingTheAssignedPositionAgainChangesNothing)
{
    IMarker* marker = Create(kTokyo);
    // Waiting before clearing matters: a creation event still in the queue would otherwise land in
    // the emptied log and break the comparison below.
    Delivered();
    log.Clear();
    rig.Page().ClearCalls();
    marker->SetPosition(&kTokyo);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(rig.Page().Calls().empty());

    marker->SetPosition(&kOsaka);
    EXPECT_EQ(rig.Page().Calls(), Texts{"MoveMarker 65536 (8130,2080)"});
    EXPECT_EQ(Delivered(), Texts{"PositionChanged 65536 kind=1 (8130,2080)"});
}

TEST_F(MarkerManagerTest, AfterADragTheMatchIsOnlyRememberedUntilReverted)
{
    IMarker* marker = Create(kTokyo);
    auto& inner = static_cast<Cartela::Map::Marker::CMarkerManager&>(rig.Markers());
    // Just the address is used: it stands for the view that did the dragging and must come back as
    // the event's sender.
    const int view = 0;
    const GeoPosition dropped(8000, 2000);
    inner.MoveMarker(&view, 0x10000, &dropped);
    rig.Flush();
    const std::vector<EventLog::Entry> entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().text, "PositionChanged 65536 kind=2 (8000,2000)");
    EXPECT_EQ(entries.back().sender, &view);

    log.Clear();
    rig.Page().ClearCalls();
    // The marker was dragged, so its position kind is now 2. Assigning Osaka updates what
    // GetAssignedPosition returns but leaves the marker where it was dropped.
    marker->SetPosition(&kOsaka);
    GeoPosition assigned;
    marker->GetAssignedPosition(&assigned);
    EXPECT_EQ(assigned, kOsaka);
    EXPECT_TRUE(rig.Page().Calls().empty());

    marker->RevertPosition(5);
    // Because the log was cleared before SetPosition, this covers both the silent assignment and
    // the revert to kind 5, which has no effect.
    EXPECT_TRUE(Delivered().empty());

    marker->RevertPosition(1);
    // Reverting goes to the latest assigned position, Osaka, and not to Tokyo where the marker was
    // created.
    EXPECT_TRUE(rig.Page().Called("MoveMarker 65536 (8130,2080)"));
    EXPECT_EQ(Delivered(), Texts{"PositionChanged 65536 kind=1 (8130,2080)"});
    MarkerCreateInfo info;
    marker->GetInfo(&info);
    EXPECT_EQ(info.positionKind, 1);
}

TEST_F(MarkerManagerTest, SelectingAnUnknownIdDeselectsTheMarkerAndItsTrack)
{
    auto* track = rig.CreateTrack(3);
    int32_t trackId = 0;
    track->GetId(&trackId);
    track->AddListener(&log);
    Create(kTokyo, 2, trackId);
    Delivered();
    log.Clear();

    rig.Markers().SelectMarker(0x10000, true);
    // The track is reported before its marker. The last number of the marker event follows the
    // flag given to SelectMarker, while the track event carries 0 although true was passed.
    EXPECT_EQ(Delivered(), (Texts{"TrackSelected 131072 1 0", "MarkerSelected 65536 1 1"}));
    log.Clear();
    rig.Markers().SelectMarker(-1, false);
    // The track's relation deselects its selected marker as well.
    EXPECT_EQ(Delivered(), (Texts{"TrackSelected 131072 0 0", "MarkerSelected 65536 0 0",
                                  "MarkerSelected 65536 0 0"}));
}

TEST_F(MarkerManagerTest, RemovingTheLastMarkerReportsBothRemovalsOnTheCallingThreadBeforeReturning)
{
    Create(kTokyo);
    Create(kOsaka);
    // Both creation events must be out of the queue before the log is cleared, or they could
    // appear among the three entries expected below.
    rig.Flush();
    log.Clear();
    EXPECT_EQ(rig.Markers().RemoveMarkerById(0x10000), 0);
    // The id is already gone, so the second attempt returns 1 and adds no entry to the log.
    EXPECT_EQ(rig.Markers().RemoveMarkerById(0x10000), 1);
    EXPECT_EQ(rig.Markers().RemoveMarkerById(0x10002), 0);
    // The log is read without a flush on purpose: the entries can be relied on here because
    // removal delivers them before it returns.
    const std::vector<EventLog::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "MarkerRemoved 65536");
    EXPECT_EQ(entries[1].text, "MarkerRemoved 65538");
    EXPECT_EQ(entries[2].text, "AllMarkersRemoved");
    for (const EventLog::Entry& entry : entries)
        EXPECT_EQ(entry.thread, std::this_thread::get_id());
    int32_t count = -1;
    rig.Markers().GetCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(rig.Page().Called("RemoveMarker 65536 current=0"));
}

TEST_F(MarkerManagerTest, ShowCurrentMarkerPointsAtTheGivenMarker)
{
    EXPECT_EQ(rig.Markers().ShowCurrentMarker(0x10000, true), 1);
    MarkerCreateInfo info;
    info.status = 2;
    // The file position differs from the creation position so that the expected calls show which
    // one is used: the current marker appears at Osaka, not Tokyo.
    info.filePosition = TimedGeoPosition(kOsaka, 45000.0);
    IMarker* marker = nullptr;
    rig.Markers().CreateMarker(&marker, &info, &kTokyo, -1);
    rig.Page().ClearCalls();
    rig.Page().SetOutsideScope(true);

    EXPECT_EQ(rig.Markers().ShowCurrentMarker(0x10000, true), 0);
    // The current marker is taken off the page and added again at its new place. With the page
    // reporting the position as out of scope, the scope is then adjusted with that one point as
    // both arguments.
    EXPECT_EQ(rig.Page().Calls(),
              (Texts{"RemoveMarker 65537 current=1", "AddMarker 65537 (8130,2080) current=1",
                     "AdjustScope (8130,2080) (8130,2080)"}));
    EXPECT_EQ(rig.Markers().ShowCurrentMarker(0x10005, true), 1);
    rig.Page().ClearCalls();
    rig.Markers().RemoveMarkerById(0x10000);
    // Removing the marker that the current marker points at also hides the current marker. The
    // comparison is exact, so both hide calls are part of the expectation.
    EXPECT_EQ(rig.Page().Calls(),
              (Texts{"RemoveMarker 65536 current=0", "ShowMarker 65537 0", "ShowMarker 65537 0"}));
}

// Events about a marker that is removed before they run must still find it alive.
TEST_F(MarkerManagerTest, QueuedEventsKeepARemovedMarkerAlive)
{
    std::promise<void> entered;
    std::promise<void> open;
    // This command parks the event thread: it signals that it has started, then blocks until the
    // test opens it, so events posted meanwhile pile up behind it.
    struct Gate : Cartela::Map::IFCommand
    {
        Gate(std::promise<void>& in, std::shared_future<void> go) : entered(in), open(std::move(go))
        {
        }
        int32_t Execute() override
        {
            entered.set_value();
            open.wait();
            return 0;
        }
        // Held by reference, so the test's promise has to outlive the command's run. The final
        // flush in Delivered ensures that.
        std::promise<void>& entered;
        std::shared_future<void> open;
    };
    rig.Engine().GetEventHandler().Post(new Gate(entered, open.get_future().share()), 0);
    // Without this wait the test could go on before the event thread is held.
    entered.get_future().wait();

    IMarker* marker = Create(kTokyo);
    marker->SetPosition(&kOsaka);
    rig.Markers().SelectMarker(0x10000, false);
    rig.Markers().RemoveAllMarkers();
    // The gate has to open before Delivered is called, since the flush waits for a thread that is
    // still blocked in the command.
    open.set_value();
    // Removal is reported directly on the calling thread, so its two events precede the creation,
    // move and selection events that were queued earlier but held back by the gate.
    EXPECT_EQ(Delivered(),
              (Texts{"MarkerRemoved 65536", "AllMarkersRemoved", "MarkerCreated 65536",
                     "PositionChanged 65536 kind=1 (8130,2080)", "MarkerSelected 65536 1 0"}));
}

TEST(MarkerIdsTest, CreationIsRefusedOnceEveryIdHasBeenHandedOut)
{
    Cartela::Map::Marker::CMarkerManager markers;
    Cartela::Map::MapView::CMapManager page; // never created: its page never loads
    markers.SetMapManager(&page);
    MarkerCreateInfo info;
    IMarker* marker = nullptr;
    // The first creation also takes an id for the hidden current marker.
    for (int i = 0; i < 0xFFFF; ++i)
    {
        ASSERT_EQ(markers.CreateMarker(&marker, &info, &kTokyo, -1), 0);
        markers.RemoveMarker(marker);
    }
    // Ids 0x10000 to 0x1FFFF make 65536. The hidden marker uses 0x10001, leaving 65535 for the
    // loop: the first pass gets 0x10000, the second 0x10002 and the last 0x1FFFF. Removing a
    // marker does not free its id for reuse.
    EXPECT_EQ(info.id, 0x1FFFF);
    // Resetting the id lets the last check show that a refused creation leaves info.id unwritten.
    // The marker pointer, in contrast, is overwritten with null.
    info.id = 0;
    // Told apart from a marker that could not be made: no later creation can succeed.
    EXPECT_EQ(markers.CreateMarker(&marker, &info, &kTokyo, -1), Cartela::Map::kMapIdsUsedUp);
    EXPECT_EQ(marker, nullptr);
    EXPECT_EQ(info.id, 0);
}

} // namespace
