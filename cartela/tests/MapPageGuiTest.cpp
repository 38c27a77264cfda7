// The map page in a real browser view: loaded through the library, driven through the
// managers, read back through the page's own state, and answering as the user would.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
#include "cartela/PageScript.h"
#include "cartela/view/CWxWebPane.h"
#include "foundation/tests/support/XpTestFolder.h"
#include "support/EngineRig.h"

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

    bool Heard(const std::string& what) { return HeardStart(what, true); }
    // Anything heard that begins with this text.
    bool HeardStart(const std::string& start, bool whole = false)
    {
        std::lock_guard<std::mutex> lock(lock_);
        for (const auto& item : heard_)
            if (whole ? item == start : item.rfind(start, 0) == 0)
                return true;
        return false;
    }

private:
    void Add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(lock_);
        heard_.push_back(what);
    }

    std::mutex lock_;
    std::vector<std::string> heard_;
};

class MapPageGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = MakePageFolder(temp_.Native());
        frame_ = new wxFrame(nullptr, wxID_ANY, "map", wxDefaultPosition, wxSize(700, 500));
        panel_ = new wxPanel(frame_);
        frame_->Show();

        engine_ = new CMapEngine();
        const CartelaTest::EngineManagers managers = CartelaTest::AskManagers(*engine_);
        map_ = managers.map;
        markers_ = managers.markers;
        tracks_ = managers.tracks;
        map_->AddListener(&listener_);
        markers_->AddListener(&listener_);
    }

    void TearDown() override
    {
        engine_->Shutdown();
        engine_->Release();
        frame_->Destroy();
        PumpUntil([] { return false; }, 0s);
    }

    // Creates the views and loads the map page; true once the page reported its load.
    bool OpenMap()
    {
        MapView::MapViewParams params;
        params.parent = panel_;
        params.owner = frame_;
        params.rectangle = {0, 0, 600, 400};
        params.guidePage = (folder_ / "Guide.html").wstring();
        params.pageTexts = L"{\"ReturnFormerPosition\":\"Back\"}";
        if (map_->Create(&params) != kMapOk)
            return false;
        const std::wstring pages[2] = {(folder_ / "cartela.html").wstring(), L""};
        if (map_->Navigate(pages, 2) != kMapOk || map_->ShowView(2) != kMapOk)
            return false;
        return PumpUntil([this] { return listener_.Heard("load 0"); });
    }

    wxWebView* MapWebView()
    {
        auto* pane = static_cast<MapView::CWxWebPane*>(engine_->GetMapManager().MapView().Pane());
        return pane != nullptr ? pane->GetWebView() : nullptr;
    }

    MapView::CWxWebPane* MapPane()
    {
        return static_cast<MapView::CWxWebPane*>(engine_->GetMapManager().MapView().Pane());
    }

    // A page call as the library makes it, gathered with the others.
    void Call(const char* name, const std::vector<std::wstring>& arguments)
    {
        MapPane()->RunScript(MapView::PageScript::CallSource(name, arguments));
    }

    // The mouse as the user moves it over the page: an event of the given type at a point
    // of the window, sent to whatever lies there; a press, move or release comes after its
    // pointer event, as the browser sends them.
    void Mouse(const std::string& type, int x, int y, int button = 0)
    {
        const std::string init =
            "{ bubbles: true, cancelable: true, view: window, button: " + std::to_string(button) +
            ", clientX: " + std::to_string(x) + ", clientY: " + std::to_string(y) + " }";
        std::string events = "new MouseEvent('" + type + "', " + init + ")";
        if (type.rfind("mouse", 0) == 0)
        {
            const std::string pointer =
                "{ bubbles: true, cancelable: true, view: window, pointerId: 1, isPrimary: "
                "true, pointerType: 'mouse', button: " +
                std::to_string(type == "mousemove" ? -1 : button) +
                ", buttons: " + (type == "mouseup" ? "0" : "1") +
                ", clientX: " + std::to_string(x) + ", clientY: " + std::to_string(y) + " }";
            events =
                "new PointerEvent('pointer" + type.substr(5) + "', " + pointer + "), " + events;
        }
        Evaluate("(function () { var target = document.elementFromPoint(" + std::to_string(x) +
                 ", " + std::to_string(y) + ") || document.body; [" + events +
                 "].forEach(function (e) { target.dispatchEvent(e); }); return 1; })()");
    }

    // Where the page draws a marker ({x, y} in window coordinates); false when it is not
    // shown.
    bool MarkerPoint(int32_t id, int* x, int* y)
    {
        const std::string json = Evaluate("cartelaMarkerPoint('" + std::to_string(id) + "')");
        double px = 0;
        double py = 0;
        if (std::sscanf(json.c_str(), "{\"x\":%lf,\"y\":%lf", &px, &py) != 2)
            return false;
        *x = static_cast<int>(px + 0.5);
        *y = static_cast<int>(py + 0.5);
        return true;
    }

    wxWebView* GuideWebView()
    {
        auto* pane = static_cast<MapView::CWxWebPane*>(engine_->GetMapManager().GuideView().Pane());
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

    XpTestFolder temp_;
    fs::path folder_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    CMapEngine* engine_ = nullptr;
    MapView::IMapManager* map_ = nullptr;
    Marker::IMarkerManager* markers_ = nullptr;
    LogTrack::ILogTrackManager* tracks_ = nullptr;
    Listener listener_;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(MapPageGuiTest, MarkersAndTracksPlacedThroughTheLibraryAppearOnThePage)
{
    ASSERT_TRUE(OpenMap());
    int32_t view = 0;
    map_->GetVisibleView(&view);
    EXPECT_EQ(view, 2);
    // Nothing answers on the tile server's address: the page says so, and works on.
    EXPECT_TRUE(PumpUntil([this] { return listener_.Heard("connect 1"); }));

    LogTrack::ILogTrack* track = nullptr;
    const std::wstring name = L"Morning \"walk\" </script> @home";
    int32_t dummy = 0;
    ASSERT_EQ(tracks_->CreateLogTrack(&track, &dummy, 0, &name), kMapOk);
    const GeoPosition points[] = {{8340.25, 2100.5}, {8341.0, 2101.0}, {8342.5, 2100.0}};
    for (size_t i = 0; i < 3; ++i)
        track->GetPointSet()->AddPoint(45000.0 + i, &points[i], i == 2);
    int32_t trackId = 0;
    track->GetId(&trackId);
    ASSERT_EQ(tracks_->ShowLogTracks({trackId}, true, true), kMapOk);

    MarkerCreateInfo info;
    info.status = 2;
    Marker::IMarker* marker = nullptr;
    const GeoPosition where(8340.25, 2100.5);
    ASSERT_EQ(markers_->CreateMarker(&marker, &info, &where, -1), kMapOk);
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
    EXPECT_TRUE(PumpUntil([&] { return listener_.Heard("selected " + id + " by page"); }));
    Evaluate("window.webkit.messageHandlers.cartela.postMessage("
             "'http://app@moveendmarkernotify@" +
             id + "@2110@8350/')");
    // The page sends dropped positions in arc-minutes.
    EXPECT_TRUE(
        PumpUntil([&] { return listener_.Heard("moved " + id + " to 2110,8350 by page"); }));

    // Removing the marker through the library takes it off the page.
    ASSERT_EQ(markers_->RemoveMarkerById(info.id), kMapOk);
    EXPECT_TRUE(StateShows([&](const std::string& state)
                           { return !state.empty() && !Contains(state, "\"" + id + "\""); }));
}

// Calls gathered for one evaluation run in the order they were made, and a script that
// wants the page's answer sees all of them, though none was run when it was asked.
TEST_F(MapPageGuiTest, GatheredCallsRunInOrderBeforeAScriptThatWantsAnAnswer)
{
    ASSERT_TRUE(OpenMap());
    Call("OnCreateMarker", {L"7", L"35", L"139", L"normal", L"0"});
    Call("OnMoveMarker", {L"7", L"36", L"140"});
    Call("OnDeleteMarker", {L"7"});
    Call("OnCreateMarker", {L"8", L"35", L"139", L"normal", L"0"});
    Call("OnMoveMarker", {L"8", L"36.5", L"140.5"});
    Call("OnChangeMarkerStatus", {L"8", L"out"});
    Call("OnCreateMarker", {L"9", L"35", L"139", L"normal", L"0"});
    Call("OnShowMarker", {L"9", L"0"});

    int tag = 0;
    std::string state;
    auto take = [&](wxWebViewEvent& event)
    {
        if (event.GetClientData() != &tag)
        {
            event.Skip();
            return;
        }
        state = event.IsError() ? "error" : event.GetString().ToStdString();
    };
    wxWebView* web = MapWebView();
    web->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, take);
    ASSERT_TRUE(MapPane()->RunScriptForResult("cartelaState()", &tag));
    PumpUntil([&] { return !state.empty(); }, 10s);
    web->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, take);

    EXPECT_FALSE(Contains(state, "\"7\":")) << state;
    EXPECT_TRUE(Contains(state, "\"8\":{\"lat\":36.5,\"lng\":140.5,\"status\":\"out\"")) << state;
    EXPECT_TRUE(Contains(state, "\"9\":{\"lat\":35,\"lng\":139,\"status\":\"normal\",\"current\":"
                                "false,\"visible\":false"))
        << state;
}

// The markers are drawn, not made of page elements; a press, a drag and a right click on
// one answer as before: selected, moved (in arc-minutes), the command popup.
TEST_F(MapPageGuiTest, MarkersAnswerClicksDragsAndTheContextMenu)
{
    ASSERT_TRUE(OpenMap());
    Call("OnAdjustMapViewScope", {L"34.9", L"138.9", L"35.1", L"139.1"});
    int32_t ids[2] = {};
    const GeoPosition places[2] = {{8340.0, 2100.0}, {8343.0, 2103.0}};
    for (int i = 0; i < 2; ++i)
    {
        MarkerCreateInfo info;
        info.status = 2;
        Marker::IMarker* marker = nullptr;
        ASSERT_EQ(markers_->CreateMarker(&marker, &info, &places[i], -1), kMapOk);
        ids[i] = info.id;
    }
    // The current position (34.95 N, 138.95 E), placed by the page call alone.
    Call("OnCreateMarker", {L"99", L"34.95", L"138.95", L"normal", L"1"});
    const std::string a = std::to_string(ids[0]);
    const std::string b = std::to_string(ids[1]);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(
        PumpUntil([&] { return MarkerPoint(ids[0], &x, &y) && MarkerPoint(99, &x, &y); }, 20s));
    ASSERT_TRUE(MarkerPoint(ids[0], &x, &y));
    EXPECT_EQ(Evaluate("document.querySelectorAll('.leaflet-marker-icon').length"), "0");

    // A press and release in place selects.
    Mouse("mousedown", x, y);
    Mouse("mouseup", x, y);
    Mouse("click", x, y);
    EXPECT_TRUE(PumpUntil([&] { return listener_.Heard("selected " + a + " by page"); }));

    // A drag moves the marker and reports where it was let go (arc-minutes); the map
    // stays where it was.
    const std::string other = Evaluate("cartelaMarkerPoint('" + b + "')");
    Mouse("mousedown", x, y);
    Mouse("mousemove", x + 20, y - 15);
    Mouse("mousemove", x + 40, y - 30);
    Mouse("mouseup", x + 40, y - 30);
    // What was reported is where the page now shows it.
    const std::string dropped =
        Evaluate("(function () { var m = JSON.parse(cartelaState()).markers['" + a +
                 "']; return Math.trunc(m.lat * 60) + ',' + Math.trunc(m.lng * 60); })()");
    EXPECT_NE(dropped, "2100,8340");
    EXPECT_TRUE(
        PumpUntil([&] { return listener_.Heard("moved " + a + " to " + dropped + " by page"); }))
        << dropped;
    EXPECT_EQ(Evaluate("cartelaMarkerPoint('" + b + "')"), other);
    int movedX = 0;
    int movedY = 0;
    ASSERT_TRUE(MarkerPoint(ids[0], &movedX, &movedY));
    EXPECT_NEAR(movedX, x + 40, 1);
    EXPECT_NEAR(movedY, y - 30, 1);

    // The current position stays where it is.
    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(MarkerPoint(99, &cx, &cy));
    Mouse("mousedown", cx, cy);
    Mouse("mousemove", cx + 40, cy + 40);
    Mouse("mouseup", cx + 40, cy + 40);
    int stayX = 0;
    int stayY = 0;
    ASSERT_TRUE(MarkerPoint(99, &stayX, &stayY));
    EXPECT_EQ(stayX, cx);
    EXPECT_EQ(stayY, cy);

    // The right button opens the marker's command in the page's language.
    int ox = 0;
    int oy = 0;
    ASSERT_TRUE(MarkerPoint(ids[1], &ox, &oy));
    Mouse("contextmenu", ox, oy, 2);
    EXPECT_EQ(Evaluate("document.querySelector('.cartela-command').textContent"), "Back");

    // Beside every marker the map is the map: nothing is selected.
    Mouse("mousedown", ox + 60, oy + 60);
    Mouse("mouseup", ox + 60, oy + 60);
    PumpUntil([] { return false; }, 1s);
    EXPECT_FALSE(listener_.HeardStart("selected " + b));
}

TEST_F(MapPageGuiTest, ThePageCannotBeNavigatedAwayAndShowsNoContextMenu)
{
    ASSERT_TRUE(OpenMap());
    EXPECT_FALSE(MapWebView()->IsContextMenuEnabled());
    auto* guide = static_cast<MapView::CWxWebPane*>(engine_->GetMapManager().GuideView().Pane());
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->GetWebView()->IsContextMenuEnabled());

    // A message is shown as the text it is, never as markup.
    map_->ShowMessage(L"<img src=x onerror=\"location.href='about:blank'\">", true);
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
    std::ofstream(folder_ / "More.html") << "<!DOCTYPE html><title>More help</title>";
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

// One picture is selected at a time, whichever way: a selection made on the page and then
// confirmed by the program (as the program's model does) leaves one ring, on that marker,
// though the deselection of the marker before came from the page and is not echoed.
TEST_F(MapPageGuiTest, OneSelectedMarkerWhereverTheSelectionWasMade)
{
    ASSERT_TRUE(OpenMap());
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i)
    {
        MarkerCreateInfo info;
        info.status = 2;
        Marker::IMarker* marker = nullptr;
        const GeoPosition where(8340.0 + i, 2100.0 + i);
        ASSERT_EQ(markers_->CreateMarker(&marker, &info, &where, -1), kMapOk);
        ids.push_back(std::to_string(info.id));
    }
    // The ids of the markers the page shows selected, in id order.
    auto selected = [&]
    {
        return Evaluate("(function () { var m = JSON.parse(cartelaState()).markers;"
                        " return Object.keys(m).filter(function (id) { return m[id].selected; })"
                        ".sort().join(' '); })()");
    };
    markers_->SelectMarker(std::stoi(ids[0]), false);
    ASSERT_TRUE(PumpUntil([&] { return selected() == ids[0]; })) << selected();

    Evaluate("window.webkit.messageHandlers.cartela.postMessage('http://app@selectmarkernotify@" +
             ids[1] + "/')");
    ASSERT_TRUE(PumpUntil([&] { return listener_.Heard("selected " + ids[1] + " by page"); }));
    markers_->SelectMarker(std::stoi(ids[1]), false);
    EXPECT_TRUE(PumpUntil([&] { return selected() == ids[1]; })) << selected();

    // Nothing selected: no ring at all.
    markers_->SelectMarker(-1, false);
    EXPECT_TRUE(PumpUntil([&] { return selected().empty(); })) << selected();
}

// A tile image of one pixel.
std::string TilePng()
{
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x38, 0x71, 0xe7, 0x04, 0x00, 0x04, 0xdc, 0x02, 0x6d, 0x23, 0x66, 0xc0,
        0xca, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

void WriteTile(const fs::path& path)
{
    std::ofstream(path, std::ios::binary) << TilePng();
}

// Points the page at tiles in a folder of the test, empty at first.
fs::path UseTileFolder(const fs::path& pageFolder)
{
    const fs::path tiles = pageFolder / "tiles";
    std::ofstream(pageFolder / "cartela-config.js")
        << "window.CARTELA_CONFIG = { tileUrl: \"file://" << tiles.string()
        << "/{z}/{x}/{y}.png\" };\n";
    return tiles;
}

// Tiles that could not be fetched (the network came late, or the server was away) are
// asked for again when the program draws the map again (it does when the connection
// comes) and when the map is shown again; before that they stay missing.
struct TileRetryCase
{
    const char* name;
    std::function<void(MapView::IMapManager&)> retry;
};

class MapPageTileRetry : public MapPageGuiTest, public testing::WithParamInterface<TileRetryCase>
{
};

TEST_P(MapPageTileRetry, FailedTilesAreAskedForAgain)
{
    // Tiles from a folder that is empty at first; the page's connection test asks for
    // the tile 0/0/0, which never comes, so only the program's request brings the others.
    const fs::path tiles = UseTileFolder(folder_);
    ASSERT_TRUE(OpenMap());
    auto tileCounts = [&](const char* which)
    { return std::atoi(Evaluate(std::string("JSON.parse(cartelaState()).") + which).c_str()); };
    ASSERT_TRUE(PumpUntil([&] { return tileCounts("failedTiles") > 0; }));
    ASSERT_TRUE(PumpUntil([&] { return listener_.Heard("connect 1"); }));

    // The tiles are there now; the map still shows none of them.
    const int zoom = std::atoi(Evaluate("JSON.parse(cartelaState()).zoom").c_str());
    ASSERT_GT(zoom, 0);
    for (int x = 0; x < (1 << zoom); ++x)
    {
        fs::create_directories(tiles / std::to_string(zoom) / std::to_string(x));
        for (int y = 0; y < (1 << zoom); ++y)
            WriteTile(tiles / std::to_string(zoom) / std::to_string(x) /
                      (std::to_string(y) + ".png"));
    }
    PumpUntil([] { return false; }, 1s);
    EXPECT_EQ(tileCounts("loadedTiles"), 0);

    GetParam().retry(*map_);
    EXPECT_TRUE(
        PumpUntil([&] { return tileCounts("loadedTiles") > 0 && tileCounts("failedTiles") == 0; }))
        << tileCounts("loadedTiles") << " tiles shown, " << tileCounts("failedTiles")
        << " still missing";
}

const TileRetryCase kTileRetryCases[] = {
    {"TheProgramDrawsTheMapAgain", [](MapView::IMapManager& map) { map.Redraw(); }},
    {"TheMapIsShownAgain",
     [](MapView::IMapManager& map)
     {
         map.ShowView(1);
         PumpUntil([] { return false; }, 1s);

         map.ShowView(2);
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, MapPageTileRetry, testing::ValuesIn(kTileRetryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A tile server on the loopback address whose answers the test decides: no tiles at
// first; then no tiles, and the first few requests held until the test lets them fail;
// then the tiles (held requests still fail when let go). The page's connection test is
// never answered, so that only the program's retries bring tiles. One thread per
// connection; all are joined when the server goes.
class HeldTileServer
{
public:
    static constexpr int kHeld = 3;
    enum class Phase
    {
        Missing,
        Hold,
        Serve
    };

    HeldTileServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(listener_, 64) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~HeldTileServer()
    {
        Release();
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        for (std::thread& connection : connections_)
            connection.join();
    }

    int Port() const { return port_; }
    void SetPhase(Phase phase)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        phase_ = phase;
    }
    // Lets the held requests fail.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    int Held()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    int Served()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return served_;
    }

private:
    void Accept()
    {
        for (;;)
        {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            std::lock_guard<std::mutex> lock(mutex_);
            connections_.emplace_back([this, connection] { Answer(connection); });
        }
    }
    void Answer(int connection)
    {
        char request[4096];
        const ssize_t size = ::recv(connection, request, sizeof request - 1, 0);
        if (size > 0)
        {
            request[size] = '\0';
            std::unique_lock<std::mutex> lock(mutex_);
            const bool probe = std::strstr(request, "probe=") != nullptr;
            const bool serve = !probe && phase_ == Phase::Serve;
            if (!probe && phase_ == Phase::Hold && held_ < kHeld && !released_)
            {
                ++held_;
                changed_.wait(lock, [&] { return released_; });
            }
            served_ += serve ? 1 : 0;
            lock.unlock();
            Send(connection, serve ? "200 OK" : "404 Not Found", serve ? TilePng() : "");
        }
        ::close(connection);
    }
    static void Send(int connection, const char* status, const std::string& body)
    {
        const std::string reply = std::string("HTTP/1.1 ") + status +
                                  "\r\nContent-Type: image/png\r\nCache-Control: no-store\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> connections_;
    Phase phase_ = Phase::Missing;
    int held_ = 0;
    int served_ = 0;
    bool released_ = false;
};

// The tiles are asked for again (the program draws the map) and, while some of those
// requests are still on their way, once more (the connection came). The requests that
// fail after the second retry missed it: they are asked for at once, and their tiles
// show without another redraw.
TEST_F(MapPageGuiTest, TilesStillOnTheirWayWhenTheyAreRetriedAreAskedForAgain)
{
    HeldTileServer server;
    ASSERT_NE(server.Port(), 0);
    std::ofstream(folder_ / "cartela-config.js")
        << "window.CARTELA_CONFIG = { tileUrl: \"http://127.0.0.1:" << server.Port()
        << "/{z}/{x}/{y}.png\" };\n";
    ASSERT_TRUE(OpenMap());
    auto state = [&](const char* which)
    { return std::atoi(Evaluate(std::string("JSON.parse(cartelaState()).") + which).c_str()); };
    // All but `held` tiles of the view have failed.
    const auto failedBut = [&](int held)
    {
        return Evaluate("(function () { var n = JSON.parse(cartelaState()).failedTiles;"
                        " return String(n > 0 && n + " +
                        std::to_string(held) +
                        " === document.querySelectorAll('img.leaflet-tile').length); })()") ==
               "true";
    };
    ASSERT_TRUE(PumpUntil([&] { return failedBut(0); }));
    ASSERT_GT(state("failedTiles"), HeldTileServer::kHeld);

    server.SetPhase(HeldTileServer::Phase::Hold);
    map_->Redraw();
    ASSERT_TRUE(PumpUntil(
        [&]
        { return server.Held() == HeldTileServer::kHeld && failedBut(HeldTileServer::kHeld); }));
    server.SetPhase(HeldTileServer::Phase::Serve);
    map_->Redraw();
    // A tile served shows that the second retry has run.
    ASSERT_TRUE(PumpUntil([&] { return server.Served() > 0; }));

    server.Release();
    EXPECT_TRUE(PumpUntil([&] { return state("loadedTiles") > 0 && state("failedTiles") == 0; }))
        << state("loadedTiles") << " tiles shown, " << state("failedTiles") << " still missing";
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
