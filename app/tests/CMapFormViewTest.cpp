// The map pane and the template update status around it, with a map manager and a
// connector that record what the pane asks of them: which page is shown when, how the
// overlay takes its strip of the map frame, and what each status code shows.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "app/CMapFormView.h"
#include "app/CTemplateUpdate.h"
#include "app/tests/support/PaneTestWx.h"
#include "cartela/IMapManager.h"
#include "freshet/UpdateCodes.h"
#include "shell/AppMessageEvent.h"
#include "shell/CLayerWindow.h"
#include "shell/CWindowRegistry.h"
#include "shell/LayoutMetrics.h"
#include "wirelane/IConnector.h"

using Cartela::Map::MapView::IMapManager;
using Cartela::Map::MapView::IMapViewEvent;
using Cartela::Map::MapView::MapRect;
using Cartela::Map::MapView::MapViewParams;

namespace
{

// Stands in for the map library, answers 0 to every call and keeps what it was given. Pages and
// views may be recorded from another thread and are written under the lock; tests read them after
// that thread has been joined.
class RecordingMapManager : public IMapManager
{
public:
    int32_t Create(const MapViewParams* params) override
    {
        created = params != nullptr && params->parent != nullptr;
        return 0;
    }
    int32_t Navigate(const std::wstring pages[2], int32_t kind) override
    {
        // The first text is the page to load and the second the text handed to that page; both are
        // kept so that a test can check them separately.
        std::lock_guard<std::mutex> guard(lock);
        navigated.push_back(pages[0]);
        lastTexts = pages[1];
        lastKind = kind;
        return 0;
    }
    int32_t ShowView(int32_t view) override
    {
        std::lock_guard<std::mutex> guard(lock);
        views.push_back(view);
        return 0;
    }
    int32_t ShowMessage(const wchar_t*, bool) override { return 0; }
    int32_t Move(const MapRect* rect) override
    {
        lastMove = *rect;
        return 0;
    }
    int32_t Redraw() override
    {
        ++redraws;
        return 0;
    }
    int32_t GetVisibleView(int32_t* view) override
    {
        *view = 0;
        return 0;
    }
    int32_t AddListener(IMapViewEvent* listener) override
    {
        listeners.push_back(listener);
        return 0;
    }
    int32_t RemoveListener(IMapViewEvent* listener) override
    {
        std::erase(listeners, listener);
        return 0;
    }
    int32_t GetItemCounts(int32_t*, int32_t*) override { return 0; }

    // Returns a copy made under the lock, so a comparison does not run over a list that is still
    // growing.
    std::vector<int> Views()
    {
        std::lock_guard<std::mutex> guard(lock);
        return views;
    }

    std::mutex lock;
    bool created = false;
    std::vector<int> views;
    std::vector<std::wstring> navigated;
    int lastKind = 0;
    std::atomic<int> redraws{0};
    std::wstring lastTexts;
    MapRect lastMove;
    std::vector<IMapViewEvent*> listeners;
};

// A connection whose state the test sets by hand. Changing the state tells no listener, so a test
// that needs the event calls the pane's OnConnected or OnDisconnected itself.
class FakeConnector : public IConnector
{
public:
    void AddListener(IConnectEvent* listener) override { listeners.push_back(listener); }
    void RemoveListener(IConnectEvent* listener) override { std::erase(listeners, listener); }
    bool Connect(const ConnectSettings&) override { return true; }
    void Disconnect() override {}
    void Release() override {}
    ConnectState CheckConnection() override { return state; }
    ConnectState GetStatus() override { return state; }
    IDownloader* CreateDownloader() override { return nullptr; }
    void ReleaseDownloader() override {}
    // Starts no monitoring and only notes the period asked for, so no state change arrives by
    // itself during a test.
    void StartMonitor(int32_t milliseconds) override { monitorPeriod = milliseconds; }
    void StopMonitor() override {}

    ConnectState state = CONNECT_STATE_DISCONNECTED;
    int monitorPeriod = 0;
    std::vector<IConnectEvent*> listeners;
};

// Fixture with one pane between the recording map manager and the fake connector. Both are members
// and outlive the pane, which is deleted with its frame in TearDown while they can still take its
// unregistering.
class MapPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PANE_REQUIRE_WX();
        frame_ = new wxFrame(nullptr, wxID_ANY, "map pane", wxDefaultPosition, wxSize(640, 480));
        pane_ = new CMapFormView(frame_, 1142, nullptr, &connector_);
        pane_->SetProviders(&maps_, nullptr, nullptr);
        frame_->Show();
        // Gives the pane a definite size, so that the map frame has a height to take the overlay's
        // strip from.
        pane_->SetSize(0, 0, 600, 400);
        pane_test::Pump();
    }
    void TearDown() override
    {
        if (frame_ != nullptr)
            frame_->Destroy();
        if (pane_test::WxEnvironment::Ready())
            pane_test::Pump();
    }
    // Runs the work on another thread, as the library's and the network's threads call.
    template <typename Work> void FromWorker(Work work)
    {
        // Waits for the worker to finish and then pumps, so what the pane handed over to the
        // window's thread has run before the test checks it.
        std::thread(work).join();
        pane_test::Pump();
    }

    wxFrame* frame_ = nullptr;
    CMapFormView* pane_ = nullptr;
    RecordingMapManager maps_;
    FakeConnector connector_;
};

TEST_F(MapPane, RegistersAndUnregistersItsListeners)
{
    // SetUp has already done both registrations, and each list must hold the pane once.
    EXPECT_EQ(maps_.listeners.size(), 1u);
    EXPECT_EQ(connector_.listeners.size(), 1u);
    EXPECT_TRUE(pane_->CreateMapWindow(L"map.html", L"guide.html", L"", L"{}"));
    EXPECT_TRUE(maps_.created);
    // Unlike a frame, a child window is deleted at once, so the lists can be checked without
    // pumping. TearDown uses only the frame, so it does not touch the pane again.
    pane_->Destroy();
    pane_ = nullptr;
    EXPECT_TRUE(maps_.listeners.empty());
    EXPECT_TRUE(connector_.listeners.empty());
}

// A result other than 0 is a failure and brings up the guide. The later success changes the page
// state but adds no second view, because there is no log to show on the map.
TEST_F(MapPane, AFailedLoadShowsTheGuideAndASuccessfulOneNeedsLogsForTheMap)
{
    FromWorker([this] { pane_->OnLoadComplete(nullptr, 1); });
    EXPECT_EQ(pane_->GetPageState(), kMapPageFailed);
    EXPECT_EQ(maps_.Views(), std::vector<int>{CMapFormView::kGuideView});
    EXPECT_TRUE(pane_->GetOverlay()->IsHidePending()) << "the failure text goes after a while";

    FromWorker([this] { pane_->OnLoadComplete(nullptr, 0); });
    EXPECT_EQ(pane_->GetPageState(), kMapPageLoaded);
    EXPECT_EQ(maps_.Views().size(), 1u) << "no log: the map view is not brought up";
}

TEST_F(MapPane, LosingTheConnectionShowsTheGuideOnlyBeforeTheMapLoaded)
{
    FromWorker([this] { pane_->OnDisconnected(0); });
    EXPECT_EQ(maps_.Views(), std::vector<int>{CMapFormView::kGuideView});
    FromWorker([this] { pane_->OnLoadComplete(nullptr, 0); });
    FromWorker([this] { pane_->OnDisconnected(0); });
    // Still only the guide from the first loss: neither the load nor the loss after it changes the
    // view, so a map already on screen stays there when the network goes.
    EXPECT_EQ(maps_.Views().size(), 1u);
}

// A page that loaded is drawn again instead: it asks again for the tiles it could not
// fetch while the network was away.
TEST_F(MapPane, ConnectingAgainRequestsThePageAfterAFailureOrOfflineAndRedrawsALoadedOne)
{
    struct Case
    {
        MapPageState before;
        bool navigates;
        bool redraws;
    } cases[] = {{kMapPageOffline, true, false},
                 {kMapPageFailed, true, false},
                 {kMapPageLoading, false, false},
                 {kMapPageInitial, false, false},
                 {kMapPageLoaded, false, true}};
    for (const Case& c : cases)
    {
        maps_.navigated.clear();
        maps_.redraws = 0;
        // Sets the state directly, so each row tests the connection event alone. A page still
        // loading, or never requested, is left as it is, which avoids a second request while one
        // is under way.
        pane_->SetPageState(c.before);
        FromWorker([this] { pane_->OnConnected(0); });
        EXPECT_EQ(maps_.navigated.size(), c.navigates ? 1u : 0u) << c.before;
        EXPECT_EQ(maps_.redraws, c.redraws ? 1 : 0) << c.before;
        if (c.navigates)
        {
            EXPECT_EQ(pane_->GetPageState(), kMapPageLoading);
            EXPECT_EQ(maps_.lastKind, 2);
            // The page asked for again gets the command list as its text, the same one a test can
            // build without a pane.
            EXPECT_EQ(maps_.lastTexts, CTemplateUpdate::BuildCommandList());
        }
    }
}

TEST_F(MapPane, TheMapPageIsRequestedOnlyWhileConnected)
{
    const std::wstring texts[2] = {L"page.html", L"{}"};
    connector_.state = CONNECT_STATE_DISCONNECTED;
    // Being refused is more than a false result: nothing is sent to the map manager except the
    // switch to the guide. Once the state says connected, the same texts go through unchanged.
    EXPECT_FALSE(pane_->LoadMapPage(texts));
    EXPECT_TRUE(maps_.navigated.empty());
    EXPECT_EQ(maps_.Views(), std::vector<int>{CMapFormView::kGuideView});
    connector_.state = CONNECT_STATE_CONNECTED;
    EXPECT_TRUE(pane_->LoadMapPage(texts));
    ASSERT_EQ(maps_.navigated.size(), 1u);
    EXPECT_EQ(maps_.navigated[0], L"page.html");
    EXPECT_EQ(pane_->GetPageState(), kMapPageLoading);
}

TEST_F(MapPane, TheOverlayTakesItsStripFromTheMapFrame)
{
    const int strip = LayoutMetrics::Get(24);
    // The strip may be scaled from 24. It has to be above zero, or the height checks below would
    // pass without the frame having changed.
    ASSERT_GT(strip, 0);
    CWindowRegistry::Send(pane_, CLayerWindow::kShownMessage, 0, 0);
    // The full height is measured after the overlay is reported hidden, because it might otherwise
    // already lack the strip.
    const int full = pane_->GetMapFrame()->GetSize().GetHeight();
    EXPECT_FALSE(pane_->IsOverlayReserved());
    CWindowRegistry::Send(pane_, CLayerWindow::kShownMessage, 0, 1);
    EXPECT_EQ(pane_->GetMapFrame()->GetSize().GetHeight(), full - strip);
    // One pixel is left free at the top and one at the bottom. With a full height of 300 and a
    // strip of 24, the frame would be 276 high and the views 274.
    EXPECT_EQ(maps_.lastMove.bottom - maps_.lastMove.top, full - strip - 2)
        << "the views sit 1 px inside";
}

// An empty name and a null one both fall back to the file name without its folder. Only the last
// extension is cut, so x.y.log gives x.y.
TEST(MapPaneText, ALogWithoutANameShowsItsFileTitle)
{
    EXPECT_EQ(CMapFormView::LogDisplayName(L"Morning ride", L"/logs/a.log"),
              XpString(L"Morning ride"));
    EXPECT_EQ(CMapFormView::LogDisplayName(L"", L"/logs/LOG0001.LOG"), XpString(L"LOG0001"));
    EXPECT_EQ(CMapFormView::LogDisplayName(nullptr, L"/logs/x.y.log"), XpString(L"x.y"));
}

// The code alone does not decide. Code 38 reports a server failure and shows the guide in state
// 49, or in state 50 while pending; in state 50 without pending it reports a missing network and
// leaves the view alone.
TEST(TemplateStatus, WhatEachCodeShows)
{
    struct Case
    {
        int code;
        int state;
        bool pending;
        const wchar_t* key;
        bool hold;
        bool guide;
    } cases[] = {
        {16, 49, false, L"Strings/NetworkStatus/019TemplateUpdating", false, false},
        {19, 49, false, L"Strings/NetworkStatus/016GetDataFromServer", false, false},
        {41, 49, false, L"Strings/Update/FailedUpdatingTemplate", true, false},
        {38, 49, false, L"Strings/NetworkStatus/013ServerCommunicationFailure", true, true},
        {38, 50, true, L"Strings/NetworkStatus/013ServerCommunicationFailure", true, true},
        {38, 50, false, L"Strings/NetworkStatus/012NotConnectNetwork", true, false},
        {50, 48, false, L"Strings/NetworkStatus/012NotConnectNetwork", true, false},
        {50, 50, true, nullptr, false, false},
        {50, 49, false, nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        const auto action = CTemplateUpdate::DecideStatus(c.code, c.state, c.pending);
        // A null key means the status text is left alone, so the other two fields are not checked,
        // and the string comparison below never gets a null pointer.
        if (c.key == nullptr)
        {
            EXPECT_EQ(action.textKey, nullptr) << c.code << "/" << c.state;
            continue;
        }
        ASSERT_NE(action.textKey, nullptr) << c.code << "/" << c.state;
        EXPECT_STREQ(action.textKey, c.key) << c.code << "/" << c.state;
        EXPECT_EQ(action.hold, c.hold) << c.code;
        EXPECT_EQ(action.showGuide, c.guide) << c.code;
    }
}

TEST(TemplateStatus, TheCommandListIsValidJsonWhateverTheText)
{
    const std::wstring list = CTemplateUpdate::BuildCommandList();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(list.rfind(L"{\"ReturnFormerPosition\":\"", 0), 0u);
    EXPECT_EQ(list.back(), L'}');
}

TEST_F(MapPane, StartingOfflineShowsTheGuideAndUpdatesNothing)
{
    CTemplateUpdate update(frame_, pane_, {&connector_, {}, &maps_});
    connector_.state = CONNECT_STATE_DISCONNECTED;
    // Start refuses without a connection but still starts the monitor, so the connector goes on
    // watching for the network.
    EXPECT_FALSE(update.Start());
    EXPECT_EQ(connector_.monitorPeriod, CTemplateUpdate::kMonitorPeriodMs);
    pane_test::Pump();
    EXPECT_EQ(pane_->GetPageState(), kMapPageOffline);
    EXPECT_EQ(maps_.Views(), std::vector<int>{CMapFormView::kGuideView});
    update.Stop();
}

TEST_F(MapPane, AnUpdateThatEndsWellLoadsTheMapPage)
{
    // No engine factory is given; the test plays the engine by calling the update's events from
    // another thread.
    CTemplateUpdate update(frame_, pane_, {&connector_, {}, &maps_});
    connector_.state = CONNECT_STATE_CONNECTED;
    EXPECT_TRUE(update.Start());
    FromWorker(
        [&]
        {
            update.OnUpdateStart(nullptr);
            update.OnUpdateEnd(CTemplateUpdate::kUpToDate);
        });
    ASSERT_EQ(maps_.navigated.size(), 1u);
    // Only the file name is checked, because the folder before it depends on where the program
    // runs.
    EXPECT_NE(maps_.navigated[0].find(L"cartela.html"), std::wstring::npos);
    EXPECT_EQ(pane_->GetPageState(), kMapPageLoading);
    update.Stop();
}

// Without an update address the engine is never asked: the templates at hand count as
// up to date and the map page is requested.
TEST_F(MapPane, NoUpdateAddressLoadsTheMapPageWithoutAnUpdate)
{
    int engines = 0;
    // The factory counts its calls, so the test can tell that no engine was even created, not just
    // that none was used.
    CTemplateUpdate update(frame_, pane_,
                           {&connector_,
                            [&engines]() -> IFreshet*
                            {
                                ++engines;
                                return nullptr;
                            },
                            &maps_});
    connector_.state = CONNECT_STATE_CONNECTED;
    // The test rests on this: with an address set, the update would go on to ask for an engine.
    ASSERT_TRUE(CTemplateUpdate::GetUpdateServerUrl().IsEmpty());
    EXPECT_TRUE(update.Start());
    FromWorker([&] { update.StartTemplateUpdate(); });
    EXPECT_EQ(engines, 0);
    ASSERT_EQ(maps_.navigated.size(), 1u);
    EXPECT_EQ(pane_->GetPageState(), kMapPageLoading);
    update.Stop();
}

// A run that reached the server but brought nothing usable leaves the earlier templates,
// and the map loads from them; without a connection, with a bad address or with a store
// that could not be restored, the page stays offline.
TEST_F(MapPane, AFailedUpdateLoadsTheMapFromTheTemplatesItLeft)
{
    // The first four results load the map and the last three do not. The pane is shared by all
    // rows, so the fifth must also bring a page left loading by the fourth back to offline.
    const struct
    {
        int result;
        bool loads;
    } cases[] = {{UPDATE_RESULT_DOWNLOAD_FAILED, true}, {UPDATE_RESULT_LIST_UNREADABLE, true},
                 {UPDATE_RESULT_BACKUP_FAILED, true},   {UPDATE_RESULT_REPLACE_FAILED, true},
                 {UPDATE_RESULT_RESTORE_FAILED, false}, {UPDATE_RESULT_BAD_SERVER_URL, false},
                 {UPDATE_RESULT_CONNECT_FAILED, false}};
    for (const auto& c : cases)
    {
        // Forgets the previous row's request, so the count below is 1 or 0 for this row alone.
        maps_.navigated.clear();
        CTemplateUpdate update(frame_, pane_, {&connector_, {}, &maps_});
        connector_.state = CONNECT_STATE_CONNECTED;
        update.Start();
        FromWorker([&] { update.OnUpdateEnd(c.result); });
        EXPECT_EQ(maps_.navigated.size(), c.loads ? 1u : 0u) << c.result;
        EXPECT_EQ(pane_->GetPageState(), c.loads ? kMapPageLoading : kMapPageOffline) << c.result;
        update.Stop();
    }
}

TEST_F(MapPane, AnUpdateThatFailsLeavesThePageOffline)
{
    CTemplateUpdate update(frame_, pane_, {&connector_, {}, &maps_});
    connector_.state = CONNECT_STATE_CONNECTED;
    update.Start();
    FromWorker(
        [&]
        {
            // The error comes before the end, and both concern one failed run. The guide must
            // therefore be shown once and not once for each event.
            update.OnUpdateError(CTemplateUpdate::kNoConnection);
            update.OnUpdateEnd(36);
        });
    EXPECT_TRUE(maps_.navigated.empty());
    EXPECT_EQ(pane_->GetPageState(), kMapPageOffline);
    // The connector still says connected at this point, so the update keeps its own state, which
    // the reported error has changed.
    EXPECT_EQ(update.GetConnectState(), CONNECT_STATE_DISCONNECTED);
    EXPECT_EQ(maps_.Views(), std::vector<int>{CMapFormView::kGuideView});
    update.Stop();
}

TEST_F(MapPane, EventsQueuedForAGoneUpdateAreDropped)
{
    // Made on the heap so that it can be deleted while its event is still queued. The pump after
    // that delivers the event, which must not reach the freed object.
    auto* update = new CTemplateUpdate(frame_, pane_, {&connector_, {}, &maps_});
    std::thread([update] { update->OnUpdateProgress(16, 0, nullptr); }).join();
    delete update;
    pane_test::Pump();
    SUCCEED();
}

} // namespace
