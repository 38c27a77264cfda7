// The map page in a real browser view: loaded through the library, driven through the
// managers, read back through the page's own state, and answering as the user would.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/webview.h>

#include "cartela/CMapEngine.h"
#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackManager.h"
#include "cartela/ILogTrackPointSet.h"
#include "cartela/IMapViewEvent.h"
#include "cartela/IMarker.h"
#include "cartela/IMarkerEvent.h"
#include "cartela/IMarkerManager.h"
#include "cartela/IMarkerManagerEvent.h"
#include "cartela/MapResult.h"
#include "cartela/view/CWxWebPane.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace
{

namespace fs = std::filesystem;
using namespace Cartela::Map;
using namespace std::chrono_literals;

wxGUIEventLoop* g_loop = nullptr;

// How long a wait for the page may take before the test counts as hung: far beyond what
// a slow or busy machine needs, so that only a page that never answers fails on it.
constexpr std::chrono::seconds kHangLimit = 60s;

// Runs the UI thread's events until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = kHangLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        g_loop->DispatchTimeout(20);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

// A copy of the shipped page with Leaflet beside it, pointed at a tile server on the
// loopback address where nothing answers: the page must work without tiles.
fs::path MakePageFolder(const fs::path& folder)
{
    const fs::path source = fs::path(TRAILMARK_SOURCE_DIR) / "resources";
    for (const char* name : {"cartela.html", "cartela.js", "cartela.css"})
        fs::copy_file(source / "Template" / name, folder / name);
    fs::copy_file(source / "Guide_HTML" / "Guide.html", folder / "Guide.html");
    fs::create_directory(folder / "leaflet");
    const fs::path leaflet = "/usr/share/javascript/leaflet";
    for (const char* name : {"leaflet.js", "leaflet.css"})
        fs::copy_file(leaflet / name, folder / "leaflet" / name);
    std::ofstream(folder / "cartela-config.js")
        << "window.CARTELA_CONFIG = { tileUrl: \"http://127.0.0.1:9/{z}/{x}/{y}.png\" };\n";
    return folder;
}

// Hears the map view's and the markers' events, from whichever thread they come.
class Listener : public MapView::IMapViewEvent,
                 public Marker::IMarkerEvent,
                 public Marker::IMarkerManagerEvent
{
public:
    void OnLoadComplete(const void*, int32_t result) override
    {
        Add("load " + std::to_string(result));
    }
    void OnConnectResult(const void*, int32_t result) override
    {
        Add("connect " + std::to_string(result));
    }
    void OnNavigate(const void*, int32_t) override {}
    void OnZoomChanged(const void*, int32_t) override {}
    void OnScopeChanged(const void*, int32_t, const GeoPosition*, const GeoPosition*) override
    {
        Add("scope");
    }
    void OnPositionChanged(const void* sender, const MarkerPositionEvent* e) override
    {
        Add("moved " + std::to_string(e->markerId) + " to " +
            std::to_string(static_cast<int>(e->position.latitude)) + "," +
            std::to_string(static_cast<int>(e->position.longitude)) +
            (sender != nullptr ? " by page" : ""));
    }
    void OnSelected(const void* sender, const MarkerSelectEvent* e) override
    {
        Add((e->selected ? "selected " : "deselected ") + std::to_string(e->markerId) +
            (sender != nullptr ? " by page" : ""));
    }
    void OnMarkerCreated(const void*, Marker::IMarker* marker) override
    {
        marker->AddListener(this);
    }
    void OnMarkerRemoved(const void*, Marker::IMarker*) override {}
    void OnAllMarkersRemoved(const void*) override {}

    bool Heard(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& item : m_heard)
            if (item == what)
                return true;
        return false;
    }

private:
    void Add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_heard.push_back(what);
    }

    std::mutex m_lock;
    std::vector<std::string> m_heard;
};

class MapPageGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = MakePageFolder(m_temp.Native());
        m_frame = new wxFrame(nullptr, wxID_ANY, "map", wxDefaultPosition, wxSize(700, 500));
        m_panel = new wxPanel(m_frame);
        m_frame->Show();

        m_engine = new CMapEngine();
        void* out = nullptr;
        m_engine->GetManager(IMapEngine::kMapManager, &out);
        m_map = static_cast<MapView::IMapManager*>(out);
        m_engine->GetManager(IMapEngine::kMarkerManager, &out);
        m_markers = static_cast<Marker::IMarkerManager*>(out);
        m_engine->GetManager(IMapEngine::kLogTrackManager, &out);
        m_tracks = static_cast<LogTrack::ILogTrackManager*>(out);
        m_map->AddListener(&m_listener);
        m_markers->AddListener(&m_listener);
    }

    void TearDown() override
    {
        m_engine->Shutdown();
        m_engine->Release();
        m_frame->Destroy();
        PumpUntil([] { return false; }, 0s);
    }

    // Creates the views and loads the map page; true once the page reported its load.
    bool OpenMap()
    {
        MapView::MapViewParams params;
        params.parent = m_panel;
        params.owner = m_frame;
        params.rectangle = {0, 0, 600, 400};
        params.guidePage = (m_folder / "Guide.html").wstring();
        params.pageTexts = L"{\"ReturnFormerPosition\":\"Back\"}";
        if (m_map->Create(&params) != kMapOk)
            return false;
        const std::wstring pages[2] = {(m_folder / "cartela.html").wstring(), L""};
        if (m_map->Navigate(pages, 2) != kMapOk || m_map->ShowView(2) != kMapOk)
            return false;
        return PumpUntil([this] { return m_listener.Heard("load 0"); });
    }

    wxWebView* MapWebView()
    {
        auto* pane = static_cast<MapView::CWxWebPane*>(m_engine->GetMapManager().MapView().Pane());
        return pane != nullptr ? pane->GetWebView() : nullptr;
    }

    wxWebView* GuideWebView()
    {
        auto* pane =
            static_cast<MapView::CWxWebPane*>(m_engine->GetMapManager().GuideView().Pane());
        return pane != nullptr ? pane->GetWebView() : nullptr;
    }

    // The result of one script in the map page (or the given view), as text; empty on
    // failure.
    std::string Evaluate(const std::string& script, wxWebView* web = nullptr)
    {
        if (web == nullptr)
            web = MapWebView();
        if (web == nullptr)
            return {};
        static int tag = 0;
        void* mine = &++tag;
        std::string result;
        bool done = false;
        auto take = [&](wxWebViewEvent& event)
        {
            if (event.GetClientData() != mine)
            {
                event.Skip();
                return;
            }
            result = event.IsError() ? std::string() : event.GetString().ToStdString();
            done = true;
        };
        web->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, take);
        web->RunScriptAsync(wxString::FromUTF8(script), mine);
        PumpUntil([&] { return done; });
        web->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, take);
        return result;
    }

    // Polls the page until its state shows what a check wants.
    bool StateShows(const std::function<bool(const std::string&)>& check)
    {
        return PumpUntil([&] { return check(Evaluate("cartelaState()")); });
    }

    XpTestFolder m_temp;
    fs::path m_folder;
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    CMapEngine* m_engine = nullptr;
    MapView::IMapManager* m_map = nullptr;
    Marker::IMarkerManager* m_markers = nullptr;
    LogTrack::ILogTrackManager* m_tracks = nullptr;
    Listener m_listener;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(MapPageGuiTest, MarkersAndTracksPlacedThroughTheLibraryAppearOnThePage)
{
    ASSERT_TRUE(OpenMap());
    int32_t view = 0;
    m_map->GetVisibleView(&view);
    EXPECT_EQ(view, 2);
    // Nothing answers on the tile server's address: the page says so, and works on.
    EXPECT_TRUE(PumpUntil([this] { return m_listener.Heard("connect 1"); }));

    LogTrack::ILogTrack* track = nullptr;
    const std::wstring name = L"Morning \"walk\" </script> @home";
    int32_t dummy = 0;
    ASSERT_EQ(m_tracks->CreateLogTrack(&track, &dummy, 0, &name), kMapOk);
    const GeoPosition points[] = {{8340.25, 2100.5}, {8341.0, 2101.0}, {8342.5, 2100.0}};
    for (size_t i = 0; i < 3; ++i)
        track->GetPointSet()->AddPoint(45000.0 + i, &points[i], i == 2);
    int32_t trackId = 0;
    track->GetId(&trackId);
    ASSERT_EQ(m_tracks->ShowLogTracks({trackId}, true, true), kMapOk);

    MarkerCreateInfo info;
    info.status = 2;
    Marker::IMarker* marker = nullptr;
    const GeoPosition where(8340.25, 2100.5);
    ASSERT_EQ(m_markers->CreateMarker(&marker, &info, &where, -1), kMapOk);
    const std::string id = std::to_string(info.id);

    ASSERT_TRUE(StateShows(
        [&](const std::string& state)
        {
            return Contains(state, "\"" + id + "\":{\"lat\":35.0083333333") &&
                   Contains(state, "\"lng\":139.004166667,\"status\":\"normal\"") &&
                   Contains(state, "\"" + std::to_string(trackId) + "\":{\"name\":") &&
                   Contains(state, "\"points\":3");
        }))
        << Evaluate("cartelaState()");
    // The track's name arrived as the very text it is, quotes and all.
    EXPECT_EQ(Evaluate("JSON.parse(cartelaState()).tracks['" + std::to_string(trackId) + "'].name"),
              "Morning \"walk\" </script> @home");

    // A click and a drag on the page come back as the marker's own events, with the view
    // as sender.
    Evaluate("window.webkit.messageHandlers.cartela.postMessage('http://app@selectmarkernotify@" +
             id + "/')");
    EXPECT_TRUE(PumpUntil([&] { return m_listener.Heard("selected " + id + " by page"); }));
    Evaluate("window.webkit.messageHandlers.cartela.postMessage("
             "'http://app@moveendmarkernotify@" +
             id + "@2110@8350/')");
    // The page sends dropped positions in arc-minutes.
    EXPECT_TRUE(
        PumpUntil([&] { return m_listener.Heard("moved " + id + " to 2110,8350 by page"); }));

    // Removing the marker through the library takes it off the page.
    ASSERT_EQ(m_markers->RemoveMarkerById(info.id), kMapOk);
    EXPECT_TRUE(StateShows([&](const std::string& state)
                           { return !state.empty() && !Contains(state, "\"" + id + "\""); }));
}

TEST_F(MapPageGuiTest, ThePageCannotBeNavigatedAwayAndShowsNoContextMenu)
{
    ASSERT_TRUE(OpenMap());
    EXPECT_FALSE(MapWebView()->IsContextMenuEnabled());
    auto* guide = static_cast<MapView::CWxWebPane*>(m_engine->GetMapManager().GuideView().Pane());
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->GetWebView()->IsContextMenuEnabled());

    // A message is shown as the text it is, never as markup.
    m_map->ShowMessage(L"<img src=x onerror=\"location.href='about:blank'\">", true);
    EXPECT_TRUE(StateShows([](const std::string& state)
                           { return Contains(state, "\"message\":\"<img src=x"); }))
        << Evaluate("cartelaState()");
    EXPECT_EQ(Evaluate("document.querySelectorAll('#message img').length"), "0");

    std::vector<std::string> opened;
    MapView::CWxWebPane::SetOutsideOpener(
        [&](const wxString& address) { return opened.push_back(address.ToStdString()), true; });
    for (const char* away : {"http://app@selectmarkernotify@1", "file:///etc/hostname",
                             "about:blank", "https://example.org/"})
    {
        Evaluate(std::string("location.href = '") + away + "'; 1");
        PumpUntil([] { return false; }, 1s);
        EXPECT_EQ(Evaluate("typeof cartelaState"), "function") << away;
    }
    // The map page's links go nowhere, not even to the user's browser.
    EXPECT_TRUE(opened.empty());
    MapView::CWxWebPane::SetOutsideOpener(nullptr);
}

// The guide page keeps a browser's ways: a web link opens in the user's browser, a page
// beside the guide opens in place, and no other file replaces it.
TEST_F(MapPageGuiTest, GuideLinksOpenInTheUsersBrowser)
{
    std::ofstream(m_folder / "More.html") << "<!DOCTYPE html><title>More help</title>";
    std::vector<std::string> opened;
    MapView::CWxWebPane::SetOutsideOpener(
        [&](const wxString& address) { return opened.push_back(address.ToStdString()), true; });
    ASSERT_TRUE(OpenMap());
    wxWebView* guide = GuideWebView();
    ASSERT_NE(guide, nullptr);
    auto title = [&] { return Evaluate("document.title", guide); };
    ASSERT_TRUE(PumpUntil([&] { return title() == "Map guide"; }));

    const struct
    {
        const char* away;
        bool inBrowser;
    } links[] = {{"https://example.org/help", true}, {"file:///etc/hostname", false}};
    for (const auto& link : links)
    {
        Evaluate(std::string("location.href = '") + link.away + "'; 1", guide);
        // The browser is asked once the page's navigation has been turned down; a link
        // that must go nowhere is watched for a while.
        const bool inBrowser = PumpUntil(
            [&] { return std::find(opened.begin(), opened.end(), link.away) != opened.end(); },
            link.inBrowser ? kHangLimit : 1s);
        EXPECT_EQ(inBrowser, link.inBrowser) << link.away;
        EXPECT_EQ(title(), "Map guide") << link.away;
    }
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/help"});

    Evaluate("location.href = 'More.html'; 1", guide);
    EXPECT_TRUE(PumpUntil([&] { return title() == "More help"; })) << title();
    MapView::CWxWebPane::SetOutsideOpener(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    delete wxLog::SetActiveTarget(new wxLogStderr());
    int result = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        g_loop = &loop;
        result = RUN_ALL_TESTS();
        g_loop = nullptr;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
