// The map manager with browser panes that record what they are asked: views, loading,
// the page protocol both ways, and the sinks that keep the page in step.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cartela/CMapEngine.h"
#include "cartela/IFCommand.h"
#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackPointSet.h"
#include "cartela/IMapViewEvent.h"
#include "cartela/MapResult.h"
#include "support/EngineRig.h"
#include "support/FakeWebPane.h"

namespace
{

using namespace Cartela::Map;
using CartelaTest::FakeWebPane;
using Calls = std::vector<std::string>;

class Barrier : public IFCommand
{
public:
    explicit Barrier(std::promise<void>& done) : done_(done) {}
    int32_t Execute() override
    {
        done_.set_value();
        return 0;
    }

private:
    std::promise<void>& done_;
};

class ViewListener : public MapView::IMapViewEvent
{
public:
    void OnLoadComplete(const void* sender, int32_t result) override
    {
        Add(sender, "load " + std::to_string(result));
    }
    void OnConnectResult(const void* sender, int32_t result) override
    {
        Add(sender, "connect " + std::to_string(result));
    }
    void OnNavigate(const void*, int32_t) override {}
    void OnZoomChanged(const void*, int32_t zoom) override
    {
        Add(nullptr, "zoom " + std::to_string(zoom));
    }
    void OnScopeChanged(const void*, int32_t, const GeoPosition*, const GeoPosition*) override {}

    std::vector<std::pair<const void*, std::string>> Heard()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return heard_;
    }

private:
    void Add(const void* sender, const std::string& what)
    {
        std::lock_guard<std::mutex> lock(lock_);
        heard_.emplace_back(sender, what);
    }

    std::mutex lock_;
    std::vector<std::pair<const void*, std::string>> heard_;
};

class MapManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FakeWebPane::Panes().clear();
        engine_ = new CMapEngine();
        manager_ = &engine_->GetMapManager();
        manager_->SetPaneFactory(&FakeWebPane::Make);
        const CartelaTest::EngineManagers managers = CartelaTest::AskManagers(*engine_);
        map_ = managers.map;
        markers_ = managers.markers;
        tracks_ = managers.tracks;
        map_->AddListener(&listener_);
    }

    void TearDown() override
    {
        engine_->Shutdown();
        engine_->Release();
    }

    int32_t CreateViews(wxWindow* parent = FakeWebPane::Parent())
    {
        MapView::MapViewParams params;
        params.parent = parent;
        params.rectangle = {0, 0, 400, 300};
        params.guidePage = L"/guide/Guide.html";
        params.pageTexts = L"{\"ReturnFormerPosition\":\"Back\"}";
        return map_->Create(&params);
    }

    FakeWebPane* MapPane() { return static_cast<FakeWebPane*>(manager_->MapView().Pane()); }
    FakeWebPane* GuidePane() { return static_cast<FakeWebPane*>(manager_->GuideView().Pane()); }

    // Views made, map page asked for and reported loaded, nothing called yet.
    void OpenLoadedPage(int32_t result = 0)
    {
        ASSERT_EQ(CreateViews(), kMapOk);
        const std::wstring pages[2] = {L"/template/cartela.html", L""};
        ASSERT_EQ(map_->Navigate(pages, 2), kMapOk);
        MapPane()->Post(L"http://app@onmapviewloadcompletenotify@" + std::to_wstring(result) +
                        L"/");
        MapPane()->TakeCalls();
    }

    // Runs every event posted so far (twice: events may post events), then the page
    // commands waiting for the view thread, which is this test's thread.
    void Flush()
    {
        for (int round = 0; round < 2; ++round)
        {
            std::promise<void> done;
            engine_->GetEventHandler().Post(new Barrier(done), 0);
            done.get_future().wait();
        }
        manager_->MapView().RunQueuedCommands();
    }

    void RunElsewhere(const std::function<void()>& work) { std::thread(work).join(); }

    CMapEngine* engine_ = nullptr;
    MapView::CMapManager* manager_ = nullptr;
    MapView::IMapManager* map_ = nullptr;
    Marker::IMarkerManager* markers_ = nullptr;
    LogTrack::ILogTrackManager* tracks_ = nullptr;
    ViewListener listener_;
};

TEST_F(MapManagerTest, WithoutAParentWindowThereAreNoViewsToShowOrLoad)
{
    EXPECT_EQ(CreateViews(nullptr), kMapOk);
    EXPECT_FALSE(manager_->MapView().HasWindow());
    EXPECT_FALSE(manager_->GuideView().HasWindow());
    const std::wstring pages[2] = {L"/template/cartela.html", L""};
    EXPECT_EQ(map_->Navigate(pages, 2), kMapFail);
    EXPECT_EQ(map_->ShowView(2), kMapFail);
}

TEST_F(MapManagerTest, NavigateLoadsTheMapPageOnceAndTheGuidePageComesWithCreate)
{
    const std::wstring pages[2] = {L"/template/cartela.html", L"second"};
    // Before Create there is nothing to wait for: refused rather than waiting for ever.
    EXPECT_EQ(map_->Navigate(pages, 2), kMapFail);

    ASSERT_EQ(CreateViews(), kMapOk);
    EXPECT_EQ(GuidePane()->Loads(), std::vector<std::wstring>{L"/guide/Guide.html"});
    EXPECT_EQ(GuidePane()->GetKind(), MapView::IWebPane::Kind::GuidePage);
    EXPECT_EQ(MapPane()->GetKind(), MapView::IWebPane::Kind::MapPage);

    const struct
    {
        int32_t kind;
        int32_t result;
    } kinds[] = {{1, kMapOk}, {3, kMapFail}, {2, kMapOk}};
    for (const auto& c : kinds)
        EXPECT_EQ(map_->Navigate(pages, c.kind), c.result) << c.kind;
    MapPane()->Post(L"http://app@onmapviewloadcompletenotify@0/");
    EXPECT_EQ(map_->Navigate(pages, 2), kMapOk);
    EXPECT_EQ(MapPane()->Loads(), std::vector<std::wstring>{L"/template/cartela.html"});

    int32_t view = -1;
    for (int32_t shown : {2, 1, 2})
    {
        EXPECT_EQ(map_->ShowView(shown), kMapOk);
        map_->GetVisibleView(&view);
        EXPECT_EQ(view, shown);
    }
}

TEST_F(MapManagerTest, PageCommandsWaitForTheLoadReportWhichPassesTheTextsAndTheResult)
{
    ASSERT_EQ(CreateViews(), kMapOk);
    // Before the page has loaded, a command from another thread is dropped unrun.
    RunElsewhere([this] { map_->ShowMessage(L"early", true); });
    Flush();
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{});
    EXPECT_FALSE(manager_->IsPageLoaded());

    // Any result marks the page loaded and reaches the listeners with it.
    MapPane()->Post(L"http://app@onmapviewloadcompletenotify@5/");
    EXPECT_TRUE(manager_->IsPageLoaded());
    EXPECT_EQ(MapPane()->TakeScripts(),
              Calls{"cartelaInvoke(\"OnSetLanguage\",[\"{\\\"ReturnFormerPosition\\\":"
                    "\\\"Back\\\"}\"]);"});
    Flush();
    const auto heard = listener_.Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, static_cast<const void*>(map_));
    EXPECT_EQ(heard[0].second, "load 5");

    // From another thread the command waits for the view thread; on it, it runs at once.
    RunElsewhere([this] { map_->ShowMessage(L"later", true); });
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{});
    Flush();
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{"OnShowInfomation"});
    map_->ShowMessage(nullptr, false);
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{"OnHideInfomation"});
}

TEST_F(MapManagerTest, MoveTellsThePageItsSizeOnlyOnceItHasLoaded)
{
    ASSERT_EQ(CreateViews(), kMapOk);
    const MapView::MapRect rect{10, 20, 410, 320};
    map_->Move(&rect);
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{});

    MapPane()->Post(L"http://app@onmapviewloadcompletenotify@0/");
    MapPane()->TakeCalls();
    map_->Move(&rect);
    EXPECT_EQ(MapPane()->TakeScripts(),
              Calls{"cartelaInvoke(\"OnResizeMapView\",[\"403\",\"303\"]);"});
}

TEST_F(MapManagerTest, AnAreaIsAskedForOnceUntilThePageReportsItsNewArea)
{
    OpenLoadedPage();
    const GeoPosition northWest(8340, 2160);
    const GeoPosition southEast(8400, 2100);
    // Nothing reported yet: every valid box lies outside.
    EXPECT_TRUE(manager_->IsOutsideScope(&northWest, &southEast));

    manager_->AdjustScope(0, &northWest, &southEast);
    manager_->AdjustScope(0, &northWest, &southEast);
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{"OnAdjustMapViewScope"});

    // The report is in degrees: 34.9..36.1 north, 138.9..140.1 east.
    MapPane()->Post(L"http://app@onmapviewscopechangednotify@9@34.9@138.9@36.1@140.1/");
    EXPECT_FALSE(manager_->IsOutsideScope(&northWest, &southEast));
    const GeoPosition farEast(8500, 2100);
    EXPECT_TRUE(manager_->IsOutsideScope(&northWest, &farEast));

    manager_->AdjustScope(0, &northWest, &southEast);
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{"OnAdjustMapViewScope"});
}

TEST_F(MapManagerTest, ProgramChangesReachThePageAndPageChangesAreNotEchoed)
{
    OpenLoadedPage();
    MarkerCreateInfo info;
    info.status = 2;
    Marker::IMarker* first = nullptr;
    Marker::IMarker* second = nullptr;
    const GeoPosition where(8340.25, 2100.5);
    ASSERT_EQ(markers_->CreateMarker(&first, &info, &where, -1), kMapOk);
    const int32_t firstId = info.id;
    ASSERT_EQ(markers_->CreateMarker(&second, &info, &where, -1), kMapOk);
    const int32_t secondId = info.id;
    Flush();
    const Calls placed = MapPane()->TakeCalls();
    EXPECT_EQ(std::count(placed.begin(), placed.end(), "OnCreateMarker"), 2);

    // The user clicks the first marker: the page shows that already.
    MapPane()->Post(L"http://app@selectmarkernotify@" + std::to_wstring(firstId) + L"/");
    Flush();
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{});

    // The program selects the second: the page hears it once, and the first let go.
    markers_->SelectMarker(secondId, true);
    Flush();
    const Calls scripts = MapPane()->TakeScripts();
    const std::string selectSecond =
        "cartelaInvoke(\"OnSelectMarker\",[\"" + std::to_string(secondId) + "\",\"1\",\"1\"]);";
    const std::string releaseFirst =
        "cartelaInvoke(\"OnSelectMarker\",[\"" + std::to_string(firstId) + "\",\"0\",\"0\"]);";
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), selectSecond), 1);
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), releaseFirst), 1);
}

// Pictures matched while the page loads make markers (and link them to their log's
// track) on the program's threads; the page takes each of them once it has loaded, once,
// and what was placed after the load is not sent again.
TEST_F(MapManagerTest, MarkersAndTracksMadeBeforeThePageLoadedReachItOnce)
{
    ASSERT_EQ(CreateViews(), kMapOk);
    const std::wstring pages[2] = {L"/template/cartela.html", L""};
    ASSERT_EQ(map_->Navigate(pages, 2), kMapOk);

    const std::wstring name = L"log";
    const GeoPosition points[] = {{8340, 2100}, {8341, 2101}};
    const auto makeTrack = [&]
    {
        LogTrack::ILogTrack* track = nullptr;
        int32_t reserved = 0;
        EXPECT_EQ(tracks_->CreateLogTrack(&track, &reserved, 0, &name), kMapOk);
        track->GetPointSet()->AddPoint(1.0, &points[0], false);
        track->GetPointSet()->AddPoint(2.0, &points[1], true);
        int32_t id = 0;
        track->GetId(&id);
        return id;
    };
    const int32_t matchedLog = makeTrack();
    makeTrack(); // no picture matches it: the program decides whether it is shown
    const auto makeMarker = [&](int32_t status, int32_t log)
    {
        MarkerCreateInfo info;
        info.status = status;
        Marker::IMarker* marker = nullptr;
        const GeoPosition where(8340.25, 2100.5);
        EXPECT_EQ(markers_->CreateMarker(&marker, &info, &where, log), kMapOk);
    };
    constexpr int kEach = 3;
    for (int i = 0; i < kEach; ++i)
    {
        makeMarker(2, matchedLog);
        RunElsewhere([&] { makeMarker(3, matchedLog); });
    }
    makeMarker(4, -1); // no position: never placed
    Flush();
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{});

    MapPane()->Post(L"http://app@onmapviewloadcompletenotify@0/");
    // Made after the load: placed at once, and only once.
    RunElsewhere([&] { makeMarker(2, matchedLog); });
    Flush();
    const Calls calls = MapPane()->TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "OnCreateMarker"), 2 * kEach + 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "OnCreateLogTrack"), 1);
    int32_t markers = -1;
    int32_t tracks = -1;
    map_->GetItemCounts(&markers, &tracks);
    EXPECT_EQ(markers, 2 * kEach + 1);
    EXPECT_EQ(tracks, 1);
}

TEST_F(MapManagerTest, CountsFollowWhatIsOnThePage)
{
    OpenLoadedPage();
    MarkerCreateInfo info;
    info.status = 2;
    Marker::IMarker* marker = nullptr;
    const GeoPosition where(8340.25, 2100.5);
    ASSERT_EQ(markers_->CreateMarker(&marker, &info, &where, -1), kMapOk);
    const int32_t placedId = info.id;
    info.status = 4; // no position: never placed
    ASSERT_EQ(markers_->CreateMarker(&marker, &info, &where, -1), kMapOk);
    const int32_t unplacedId = info.id;

    LogTrack::ILogTrack* track = nullptr;
    int32_t reserved = 0;
    const std::wstring name = L"log";
    ASSERT_EQ(tracks_->CreateLogTrack(&track, &reserved, 0, &name), kMapOk);
    const GeoPosition points[] = {{8340, 2100}, {8341, 2101}};
    track->GetPointSet()->AddPoint(1.0, &points[0], false);
    track->GetPointSet()->AddPoint(2.0, &points[1], true);
    int32_t trackId = 0;
    track->GetId(&trackId);
    ASSERT_EQ(tracks_->ShowLogTracks({trackId}, true, false), kMapOk);
    Flush();

    int32_t markers = -1;
    int32_t tracks = -1;
    map_->GetItemCounts(&markers, &tracks);
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(tracks, 1);

    // Removing what was never placed leaves the counts alone.
    markers_->RemoveMarkerById(unplacedId);
    map_->GetItemCounts(&markers, nullptr);
    EXPECT_EQ(markers, 1);
    markers_->RemoveMarkerById(placedId);
    map_->GetItemCounts(&markers, nullptr);
    EXPECT_EQ(markers, 0);

    // A track removed on another thread leaves the page on the view thread.
    MapPane()->TakeCalls();
    RunElsewhere([&] { tracks_->RemoveLogTrackById(trackId); });
    map_->GetItemCounts(nullptr, &tracks);
    EXPECT_EQ(tracks, 0);
    EXPECT_EQ(MapPane()->TakeCalls(), Calls{});
    Flush();
    EXPECT_EQ(MapPane()->TakeScripts(),
              Calls{"cartelaInvoke(\"OnDeleteLogTrack\",[\"" + std::to_string(trackId) + "\"]);"});
}

} // namespace
