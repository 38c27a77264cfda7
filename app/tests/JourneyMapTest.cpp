// The map in the running program: logs imported and photos added through the main
// window's own buttons show as tracks and markers on the map page, also after a restart;
// the camera-time and time-zone panels of the map pane move the matches and the markers;
// a dragged marker sets a position by hand; the save writes the positions into the
// photos. The map page follows the network going down and up, and the pages' script
// errors reach the error output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include <wx/button.h>
#include <wx/webview.h>

#include "app/CContentFormView.h"
#include "app/CLogFormView.h"
#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "cartela/view/CWxWebPane.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/ILogDataProvider.h"
#include "shell/AppMessageEvent.h"
#include "shell/KfDirectSliderCtrl.h"
#include "shell/XfStrings.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"
#include "ui/CDlgTimeFinetune.h"
#include "ui/CDlgTimeZoneFinetune.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/DlgLogManage.h"
#include "ui/DlgOverwrite.h"
#include "ui/TimeZoneChoices.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyMapTest", WxTestEnvironment::WxChecks::LeaveToWx));

using journey::LogFix;

// Two logs of ten minutes, a fix every ten seconds, each fix 0.0001 degrees further
// north and east: log A from 10:00:00 UTC at 35.0/139.0, log B from 12:00:00 at
// 35.1/139.1.
constexpr double kStep = 0.0001;
const LogFix kStartA{2024, 5, 6, 10, 0, 0, 35.0, 139.0};
const LogFix kStartB{2024, 5, 6, 12, 0, 0, 35.1, 139.1};

// A photo: its camera time, and its match before and after the camera clock is moved
// on by five minutes (status, and the fix index it lies at, halves for interpolation).
struct PhotoCase
{
    const char* name;
    const char* cameraTime;
    int statusBefore;
    double fixBefore;
    int statusAfter;
    double fixAfter;
    bool logB;
};
// Status: 0 first point of a later log, 1 last point of an earlier one, 2 at a fix,
// 3 between two fixes.
const PhotoCase kPhotos[] = {
    {"P1.JPG", "2024:05:06 10:02:05", 3, 12.5, 3, 42.5, false}, // inside A both times
    {"P2.JPG", "2024:05:06 10:07:05", 3, 42.5, 1, 60, false},   // runs past A's end
    {"P3.JPG", "2024:05:06 12:04:35", 3, 27.5, 3, 57.5, true},  // inside B both times
    {"P4.JPG", "2024:05:06 12:08:05", 3, 48.5, 1, 60, true},    // runs past B's end
    {"P5.JPG", "2024:05:06 09:58:00", 0, 0, 2, 18, false},      // before A, then on a fix
};

std::string Path(const std::filesystem::path& path)
{
    return path.string();
}
XpString Wide(const std::filesystem::path& path)
{
    return XpString(XpStringA(path.string().c_str()));
}

double Latitude(const PhotoCase& photo, double fix)
{
    return (photo.logB ? kStartB : kStartA).latitude + fix * kStep;
}
double Longitude(const PhotoCase& photo, double fix)
{
    return (photo.logB ? kStartB : kStartA).longitude + fix * kStep;
}

// Clicks a button of the main window as the user does, once it can be clicked (the
// window is busy for a moment after an import, for one).
void Click(wxWindow* root, int id)
{
    wxWindow* button = root->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return button->IsEnabled(); }))
        << "button " << id << " is disabled";
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

template <typename Window> Window* Find(wxWindow* root)
{
    if (auto* found = dynamic_cast<Window*>(root))
        return found;
    for (wxWindow* child : root->GetChildren())
    {
        if (Window* found = Find<Window>(child))
            return found;
    }
    return nullptr;
}

// What the map page holds: marker positions by id, and the number of tracks.
struct PageState
{
    std::map<int, std::pair<double, double>> markers;
    int tracks = 0;
};

// Reads the page's own account of itself (cartelaState) without a JSON library: every
// marker entry is "id":{"lat":..,"lng":..., every track entry "id":{"name":.
bool ReadPage(wxWebView* page, PageState* state)
{
    wxString json;
    if (!JourneyHarness::RunPageScript(page, "cartelaState()", &json))
        return false;
    const std::string text = json.utf8_string();
    const size_t tracksAt = text.find("\"tracks\":");
    const std::string markers = text.substr(0, tracksAt);
    for (size_t at = markers.find("\"lat\":"); at != std::string::npos;
         at = markers.find("\"lat\":", at + 1))
    {
        const size_t idEnd = markers.rfind("\":{", at);
        const size_t idStart = markers.rfind('"', idEnd - 1);
        const int id = std::stoi(markers.substr(idStart + 1, idEnd - idStart - 1));
        const double lat = std::stod(markers.substr(at + 6));
        const double lng = std::stod(markers.substr(markers.find("\"lng\":", at) + 6));
        state->markers[id] = {lat, lng};
    }
    const std::string tracks = text.substr(tracksAt);
    for (size_t at = tracks.find("\"name\":"); at != std::string::npos;
         at = tracks.find("\"name\":", at + 1))
        ++state->tracks;
    return true;
}

double Degrees(const XpGPSRational3& value)
{
    uint32_t n[3] = {}, d[3] = {};
    if (!value.Get(&n[0], &d[0], &n[1], &d[1], &n[2], &d[2]) || d[0] == 0 || d[1] == 0 || d[2] == 0)
        return NAN;
    return double(n[0]) / d[0] + double(n[1]) / d[1] / 60.0 + double(n[2]) / d[2] / 3600.0;
}

class JourneyMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override { DlgFileOpenSave::SetProgramChooserForTest({}); }

    // The files the user picks: two logs and five photos in the home folder.
    void WriteInputs()
    {
        const std::filesystem::path logs = program_.Home() / "logs";
        const std::filesystem::path photos = program_.Home() / "photos";
        std::filesystem::create_directories(logs);
        std::filesystem::create_directories(photos);
        ASSERT_TRUE(journey::WriteFile(Path(logs / "A.log"), journey::GpsLogText(journey::Walk(
                                                                 kStartA, 61, 10, kStep, kStep))));
        ASSERT_TRUE(journey::WriteFile(Path(logs / "B.log"), journey::GpsLogText(journey::Walk(
                                                                 kStartB, 61, 10, kStep, kStep))));
        logFiles_ = {Wide(logs / "A.log"), Wide(logs / "B.log")};
        for (const PhotoCase& photo : kPhotos)
        {
            ASSERT_TRUE(journey::WriteFile(Path(photos / photo.name),
                                           journey::JpegPhoto(photo.cameraTime)));
            photoFiles_.push_back(Wide(photos / photo.name));
        }
    }

    // Add logs in the log pane, then the photos with the content pane's add button; each
    // file dialog answered with the files.
    void ImportLogsAndAddPhotos()
    {
        DlgMurexMain* dialog = program_.Dialog();
        Click(dialog, DlgMurexMain::kLogListButtonId);
        auto* panel = Find<DlgLogManage>(dialog->GetPane(DlgMurexMain::kLogPane));
        ASSERT_NE(panel, nullptr);
        panel->SetFileChooser([this](const XpString&) { return logFiles_; });
        Click(panel, DlgLogManage::kIdAdd);
        ILogDataProvider* logs = program_.Model()->GetLogManager();
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 2; }))
            << logs->GetCount();

        DlgFileOpenSave::SetProgramChooserForTest([this](const XpString&, const XpString&)
                                                  { return photoFiles_; });
        Click(dialog->GetPane(DlgMurexMain::kContentPane), CContentFormView::kAddButtonId);
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return Contents()->GetCount() == 5; }));
    }

    // The save button, the question answered "into the photos themselves"; the written
    // photos leave the list.
    void SaveIntoThePhotos()
    {
        auto* contentPane =
            dynamic_cast<CContentFormView*>(program_.Dialog()->GetPane(DlgMurexMain::kContentPane));
        ASSERT_NE(contentPane, nullptr);
        CContentFormView::Dialogs dialogs = CContentFormView::DefaultDialogs();
        dialogs.overwrite = [](wxWindow*, bool) { return kOverwriteInPlace; };
        contentPane->SetDialogs(dialogs);
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program_.Dialog()->IsSaveEnabled(); }));
        Click(program_.Dialog(), DlgMurexMain::kSaveButtonId);
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return Contents()->GetCount() == 0; }));
    }

    IContentProvider* Contents() { return program_.Model()->GetContentManager(); }
    // The list keeps its own order (by capture time): photos are found by their file.
    int PositionOf(int photo)
    {
        for (int i = 0; i < Contents()->GetCount(); ++i)
        {
            const ContentData* data = Contents()->GetContentDataAt(i);
            if (data != nullptr && data->GetPath() == photoFiles_[size_t(photo)])
                return i;
        }
        return -1;
    }
    const ContentData* Photo(int photo)
    {
        const int position = PositionOf(photo);
        return position < 0 ? nullptr : Contents()->GetContentDataAt(position);
    }

    std::string Statuses()
    {
        std::string text;
        for (int i = 0; i < 5; ++i)
        {
            const ContentData* data = Photo(i);
            text += std::to_string(data != nullptr ? data->status : -9) + " ";
        }
        return text;
    }

    bool StatusesAre(bool after)
    {
        for (int i = 0; i < 5; ++i)
        {
            const ContentData* data = Photo(i);
            const int expected = after ? kPhotos[i].statusAfter : kPhotos[i].statusBefore;
            if (data == nullptr || data->status != expected)
                return false;
        }
        return true;
    }

    // Waits until the page shows five markers at the expected places and both tracks.
    void ExpectPageShows(bool after)
    {
        PageState page;
        const bool shown = JourneyHarness::PumpUntil(
            [&]
            {
                page = PageState();
                if (!ReadPage(program_.MapPageView(), &page) || page.markers.size() != 5 ||
                    page.tracks != 2)
                    return false;
                for (int i = 0; i < 5; ++i)
                {
                    const auto found = page.markers.find(Contents()->GetId(PositionOf(i)));
                    const double fix = after ? kPhotos[i].fixAfter : kPhotos[i].fixBefore;
                    if (found == page.markers.end() ||
                        std::fabs(found->second.first - Latitude(kPhotos[i], fix)) > 1e-6 ||
                        std::fabs(found->second.second - Longitude(kPhotos[i], fix)) > 1e-6)
                        return false;
                }
                return true;
            });
        EXPECT_TRUE(shown) << "page: " << page.markers.size() << " markers, " << page.tracks
                           << " tracks";
        EXPECT_EQ(page.tracks, program_.Model()->GetLogManager()->GetCount());
    }

    JourneyHarness program_;
    std::vector<XpString> logFiles_;
    std::vector<XpString> photoFiles_;
};

TEST_F(JourneyMap, LogsAndPhotosOnTheMapCameraTimeMovesTheMatchesAndTheSaveWritesThem)
{
    WriteInputs();
    ASSERT_TRUE(program_.Start());
    CMapFormView* pane = program_.MapPane();
    ASSERT_NE(pane, nullptr);
    // No update server: the shipped map page is loaded at once.
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return pane->GetPageState() == kMapPageLoaded; }))
        << "page state " << pane->GetPageState();
    ASSERT_NO_FATAL_FAILURE(ImportLogsAndAddPhotos());
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return StatusesAre(false); })) << Statuses();
    ASSERT_NE(program_.MapPageView(), nullptr);
    EXPECT_TRUE(program_.MapPageView()->IsShown());
    ExpectPageShows(false);

    // Correction -> camera time, the slider to its right end: five minutes later.
    wxCommandEvent menu(wxEVT_MENU, CMapFormView::kTimeMenuItem);
    pane->GetEventHandler()->ProcessEvent(menu);
    CDlgTimeFinetune* panel = pane->GetTimePanel();
    ASSERT_TRUE(panel->IsShown());
    panel->HandleScroll(KfDirectSliderCtrl::kThumbTrack, CDlgTimeFinetune::kLimitSeconds, false);
    panel->HandleScroll(KfDirectSliderCtrl::kEndTrack, 0, false);
    EXPECT_EQ(panel->GetOffset(), 300);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return StatusesAre(true); })) << Statuses();
    ExpectPageShows(true);

    ASSERT_NO_FATAL_FAILURE(SaveIntoThePhotos());

    XpImageIoJpeg reader;
    for (size_t i = 0; i < photoFiles_.size(); ++i)
    {
        XpGPSInfo gps;
        ASSERT_EQ(reader.ReadGPSInfo(photoFiles_[i], gps), XP_S_OK) << kPhotos[i].name;
        EXPECT_NEAR(Degrees(gps.GPSLatitude), Latitude(kPhotos[i], kPhotos[i].fixAfter), 1e-5)
            << kPhotos[i].name;
        EXPECT_NEAR(Degrees(gps.GPSLongitude), Longitude(kPhotos[i], kPhotos[i].fixAfter), 1e-5)
            << kPhotos[i].name;
    }
}

TEST_F(JourneyMap, TheMapPageFollowsTheNetworkGoingUpAndDown)
{
    JourneyHarness::Options options;
    options.online = false;
    ASSERT_TRUE(program_.Start(options));
    CMapFormView* pane = program_.MapPane();
    ASSERT_NE(pane, nullptr);
    // Offline at start: the guide page, and the map page is not asked for.
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&]
        {
            wxWebView* guide = program_.PageView(wxS("Guide.html"));
            return guide != nullptr && guide->IsShown();
        }));
    EXPECT_EQ(pane->GetPageState(), kMapPageOffline);
    EXPECT_EQ(program_.MapPageView(), nullptr);
    EXPECT_TRUE(program_.Connector().IsMonitoring());

    // The network comes: the map page loads, without a template update.
    program_.Connector().SetOnline(true);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return pane->GetPageState() == kMapPageLoaded; }));
    ASSERT_NE(program_.MapPageView(), nullptr);
    // Without logs the guide page stays in front.
    EXPECT_TRUE(program_.PageView(wxS("Guide.html"))->IsShown());

    // A log arrives: the map page comes to the front, and stays there when the network
    // goes, since it has loaded.
    const std::filesystem::path log = program_.Home() / "A.log";
    ASSERT_TRUE(journey::WriteFile(
        Path(log), journey::GpsLogText(journey::Walk(kStartA, 10, 10, kStep, kStep))));
    Click(program_.Dialog(), DlgMurexMain::kLogListButtonId);
    auto* panel = Find<DlgLogManage>(program_.Dialog()->GetPane(DlgMurexMain::kLogPane));
    ASSERT_NE(panel, nullptr);
    panel->SetFileChooser([&](const XpString&) { return std::vector<XpString>{Wide(log)}; });
    Click(panel, DlgLogManage::kIdAdd);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program_.MapPageView()->IsShown(); }));
    program_.Connector().SetOnline(false);
    JourneyHarness::Pump(200);
    EXPECT_TRUE(program_.MapPageView()->IsShown());
    program_.Connector().SetOnline(true);
    JourneyHarness::Pump(200);
    EXPECT_EQ(pane->GetPageState(), kMapPageLoaded);
}

// The map page comes up while its tile server cannot be reached: its tiles fail. When the
// connection comes, the tiles are there, the page asks for them again and shows them
// without the user moving the map. The page is the per-user copy of the templates,
// pointed at a folder of tiles that is empty at first.
TEST_F(JourneyMap, TilesThatFailedComeWhenTheConnectionDoes)
{
    const std::filesystem::path store =
        program_.Root() / "data" / "Vemo Corporation" / "Lumenade" / "Trailkit" / "Template";
    std::filesystem::create_directories(store);
    std::filesystem::copy(JourneyHarness::ProgramFolder() / "Template", store,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path tiles = program_.Root() / "tiles";
    ASSERT_TRUE(journey::WriteFile(Path(store / "cartela-config.js"),
                                   "window.CARTELA_CONFIG = { tileUrl: \"file://" + Path(tiles) +
                                       "/{z}/{x}/{y}.png\" };\n"));
    ASSERT_TRUE(program_.Start());
    CMapFormView* pane = program_.MapPane();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return pane->GetPageState() == kMapPageLoaded; }));
    // A log brings the map page to the front.
    const std::filesystem::path log = program_.Home() / "A.log";
    ASSERT_TRUE(journey::WriteFile(
        Path(log), journey::GpsLogText(journey::Walk(kStartA, 10, 10, kStep, kStep))));
    Click(program_.Dialog(), DlgMurexMain::kLogListButtonId);
    auto* panel = Find<DlgLogManage>(program_.Dialog()->GetPane(DlgMurexMain::kLogPane));
    ASSERT_NE(panel, nullptr);
    panel->SetFileChooser([&](const XpString&) { return std::vector<XpString>{Wide(log)}; });
    Click(panel, DlgLogManage::kIdAdd);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program_.MapPageView()->IsShown(); }));

    // The addresses of the tiles the map shows, none of them loaded.
    const auto tileCount = [&](const char* which)
    {
        wxString count;
        JourneyHarness::RunPageScript(program_.MapPageView(),
                                      wxString("JSON.parse(cartelaState()).") + which, &count);
        return wxAtoi(count);
    };
    // The view has moved to the track and every tile it asked for has failed.
    const auto settled = [&]
    {
        wxString answer;
        return JourneyHarness::RunPageScript(
                   program_.MapPageView(),
                   "(function () { var s = JSON.parse(cartelaState());"
                   " return s.zoom > 10 && s.failedTiles > 0 &&"
                   " s.failedTiles === document.querySelectorAll('img.leaflet-tile').length; })()",
                   &answer) &&
               answer == "true";
    };
    ASSERT_TRUE(JourneyHarness::PumpUntil(settled));
    program_.Connector().SetOnline(false);
    wxString addresses;
    ASSERT_TRUE(JourneyHarness::RunPageScript(
        program_.MapPageView(),
        "Array.prototype.map.call(document.querySelectorAll('img.leaflet-tile'),"
        " function (tile) { return tile.getAttribute('src'); }).join(' ')",
        &addresses));
    // The network comes back with the tiles.
    std::istringstream in(addresses.utf8_string());
    int written = 0;
    for (std::string address; in >> address;)
    {
        ASSERT_EQ(address.rfind("file://", 0), 0u) << address;
        const std::filesystem::path tile = address.substr(7);
        std::filesystem::create_directories(tile.parent_path());
        ASSERT_TRUE(journey::WriteFile(
            Path(tile), journey::ReadFile(Path(JourneyHarness::ProgramFolder() / "Template" /
                                               "leaflet" / "images" / "layers.png"))));
        ++written;
    }
    ASSERT_GT(written, 0);
    program_.Connector().SetOnline(true);
    EXPECT_TRUE(JourneyHarness::PumpUntil(
        [&] { return tileCount("loadedTiles") >= written && tileCount("failedTiles") == 0; }))
        << tileCount("loadedTiles") << " of " << written << " tiles shown";
}

// What a page's scripts get wrong shows on the program's error output, for the guide
// page and the map page alike.
TEST_F(JourneyMap, ScriptErrorsOfThePagesReachTheErrorOutput)
{
    ASSERT_TRUE(program_.Start());
    CMapFormView* pane = program_.MapPane();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return pane->GetPageState() == kMapPageLoaded; }));
    wxWebView* guide = program_.PageView(wxS("Guide.html"));
    ASSERT_NE(guide, nullptr);
    // The error reports the pages send, seen on their way to the program, tell when all
    // three have come, however long the browser takes.
    std::vector<wxString> reports;
    auto record = [&](wxWebViewEvent& event)
    {
        if (event.GetString().StartsWith(Cartela::Map::MapView::CWxWebPane::kErrorPrefix))
            reports.push_back(event.GetString());
        event.Skip();
    };
    auto reported = [&](const char* what)
    {
        return std::any_of(reports.begin(), reports.end(),
                           [&](const wxString& report) { return report.Contains(what); });
    };
    testing::internal::CaptureStderr();
    for (wxWebView* page : {guide, program_.MapPageView()})
    {
        page->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, record);
        page->RunScriptAsync("setTimeout(function () { throw new Error('page broke'); }, 0);");
    }
    // A page function that fails inside the map library's script.
    program_.MapPageView()->RunScriptAsync(
        "cartelaInvoke('OnAdjustMapViewScope', ['x', 'y', 'z', 'w']);");
    const bool allCame = JourneyHarness::PumpUntil(
        [&] {
            return reported("Guide.html") && reported("cartela.html") &&
                   reported("OnAdjustMapViewScope");
        });
    for (wxWebView* page : {guide, program_.MapPageView()})
        page->Unbind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, record);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(allCame) << errors;
    // The browser hides the text of errors thrown outside a page's own files, not where
    // they come from.
    EXPECT_NE(errors.find("page script error: Script error. (file://"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Guide.html"), std::string::npos) << errors;
    EXPECT_NE(errors.find("cartela.html"), std::string::npos) << errors;
    EXPECT_NE(errors.find("page script error: OnAdjustMapViewScope: Error"), std::string::npos)
        << errors;
}

// Logs kept in the log database from the last run: the map page comes up with their
// tracks and the matched photos' markers, never a blank pane.
TEST_F(JourneyMap, ARestartWithLogsShowsTheMapWithTheirTracks)
{
    WriteInputs();
    ASSERT_TRUE(program_.Start());
    ASSERT_NO_FATAL_FAILURE(ImportLogsAndAddPhotos());
    program_.Stop();

    JourneyHarness::Options options;
    options.startupFiles = photoFiles_;
    ASSERT_TRUE(program_.Start(options));
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return program_.MapPageView() != nullptr && program_.MapPageView()->IsShown(); }));
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return Contents()->GetCount() == 5 && StatusesAre(false); }))
        << Statuses();
    ExpectPageShows(false);
}

// What the map page shows of a start with photos on the command line: how many markers,
// how many of them lie outside the visible area, the visible area's size in degrees and
// the ids of the tracks on show.
struct PageView
{
    int markers = 0;
    int outside = 0;
    double latitudeSpan = 360;
    double longitudeSpan = 360;
    std::string shownTracks;
};

bool ReadView(wxWebView* page, PageView* view)
{
    const wxString script =
        "(function () {"
        "  var s = JSON.parse(cartelaState()), b = s.bounds, out = 0, shown = [];"
        "  Object.keys(s.markers).forEach(function (id) {"
        "    var m = s.markers[id];"
        "    if (!(m.lat >= b.south && m.lat <= b.north && m.lng >= b.west && m.lng <= b.east))"
        "      out++;"
        "  });"
        "  Object.keys(s.tracks).forEach(function (id) {"
        "    if (s.tracks[id].visible) shown.push(id);"
        "  });"
        "  return [Object.keys(s.markers).length, out, b.north - b.south, b.east - b.west,"
        "          shown.sort().join('+')].join(' ');"
        "})()";
    wxString answer;
    if (!JourneyHarness::RunPageScript(page, script, &answer))
        return false;
    std::istringstream in(answer.utf8_string());
    in >> view->markers >> view->outside >> view->latitudeSpan >> view->longitudeSpan;
    in >> view->shownTracks;
    return !in.fail() || in.eof();
}

// Photos named on the command line of a start with two logs kept from the last run, all
// of them taken during log A: once they are listed and matched, A's track is on show and
// the view has moved from the whole world to the photos and the track.
TEST_F(JourneyMap, AStartWithPhotosShowsTheirTrackAndMovesTheViewToThem)
{
    WriteInputs();
    ASSERT_TRUE(program_.Start());
    ASSERT_NO_FATAL_FAILURE(ImportLogsAndAddPhotos());
    program_.Stop();

    JourneyHarness::Options options;
    options.arguments = {photoFiles_[0], photoFiles_[1]};
    ASSERT_TRUE(program_.Start(options));
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&]
        {
            return Contents()->GetCount() == 2 && Photo(0) != nullptr && Photo(1) != nullptr &&
                   Photo(0)->status == kPhotos[0].statusBefore &&
                   Photo(1)->status == kPhotos[1].statusBefore;
        }))
        << Statuses();
    // The logs are listed by their start: A first.
    int logA = -1;
    ASSERT_NE(program_.Model()->GetLogManager()->GetLogAt(0, &logA, false, nullptr), nullptr);
    PageView view;
    const bool fitted = JourneyHarness::PumpUntil(
        [&]
        {
            view = PageView();
            return ReadView(program_.MapPageView(), &view) && view.markers == 2 &&
                   view.outside == 0 && view.latitudeSpan < 1 && view.longitudeSpan < 1 &&
                   view.shownTracks == std::to_string(logA);
        });
    EXPECT_TRUE(fitted) << view.markers << " markers, " << view.outside << " outside, view "
                        << view.latitudeSpan << " x " << view.longitudeSpan
                        << " degrees, tracks shown: '" << view.shownTracks << "', log A is "
                        << logA;
}

// Correction -> time zone: the logs' bias moves every match; UTC = local + bias, so with
// -60 the logs run from 11:00 and 13:00 local time and every photo falls before or
// between them. Back at bias 0 the matches are as before.
TEST_F(JourneyMap, TheTimeZonePanelMovesTheMatches)
{
    WriteInputs();
    ASSERT_TRUE(program_.Start());
    ASSERT_NO_FATAL_FAILURE(ImportLogsAndAddPhotos());
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return StatusesAre(false); })) << Statuses();

    wxCommandEvent menu(wxEVT_MENU, CMapFormView::kTimeZoneMenuItem);
    program_.MapPane()->GetEventHandler()->ProcessEvent(menu);
    CDlgTimeZoneFinetune* panel = program_.MapPane()->GetTimeZonePanel();
    ASSERT_TRUE(panel->IsShown());
    const std::vector<int> biases = TimeZoneChoices::ZoneBiases();
    const auto at = [&](int bias)
    { return int(std::find(biases.begin(), biases.end(), bias) - biases.begin()); };
    ASSERT_LT(size_t(at(-60)), biases.size());

    panel->ChooseZone(at(-60));
    // P1, P2, P5 before log A; P3 nearer A's end (54:35) than B's start (55:25); P4 nearer
    // B's start.
    const std::vector<int> expected = {0, 0, 1, 0, 0};
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&]
        {
            for (int i = 0; i < 5; ++i)
            {
                if (Photo(i) == nullptr || Photo(i)->status != expected[size_t(i)])
                    return false;
            }
            return true;
        }))
        << Statuses();

    panel->ChooseZone(at(0));
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return StatusesAre(false); })) << Statuses();
    ExpectPageShows(false);
}

// A marker dragged on the map page gives its photo a position set by hand, which the
// save writes into the photo.
TEST_F(JourneyMap, ADraggedMarkerSetsThePositionByHandAndTheSaveWritesIt)
{
    WriteInputs();
    ASSERT_TRUE(program_.Start());
    CMapFormView* pane = program_.MapPane();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return pane->GetPageState() == kMapPageLoaded; }));
    ASSERT_NO_FATAL_FAILURE(ImportLogsAndAddPhotos());
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return StatusesAre(false); })) << Statuses();
    ExpectPageShows(false);

    // What the page posts when the user lets go of a dragged marker (arc-minutes).
    const int id = Contents()->GetId(PositionOf(0));
    const wxString drop = wxString::Format("window.webkit.messageHandlers.cartela.postMessage("
                                           "'http://app@moveendmarkernotify@%d@%s@%s/');",
                                           id, "2130", "8370"); // 35.5 N, 139.5 E
    ASSERT_TRUE(JourneyHarness::RunPageScript(program_.MapPageView(), drop, nullptr));
    ASSERT_TRUE(
        JourneyHarness::PumpUntil([&] { return Photo(0) != nullptr && Photo(0)->setByHand == 1; }));

    ASSERT_NO_FATAL_FAILURE(SaveIntoThePhotos());

    XpGPSInfo gps;
    ASSERT_EQ(XpImageIoJpeg().ReadGPSInfo(photoFiles_[0], gps), XP_S_OK);
    EXPECT_NEAR(Degrees(gps.GPSLatitude), 35.5, 1e-5);
    EXPECT_NEAR(Degrees(gps.GPSLongitude), 139.5, 1e-5);
}

// An update that ended with a bad server address: the guide page, and the user is told.
TEST_F(JourneyMap, ABadUpdateAddressShowsTheGuideAndSaysSo)
{
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return program_.MapPane()->GetPageState() == kMapPageLoaded; }));
    const XpString message = XfGetString(L"Strings/Update/FailedGetServerURL");
    ASSERT_FALSE(message.IsEmpty());
    // What the update's end posts for result 35.
    AppMessageEvent report(DlgMurexMain::kStartupReport, DlgMurexMain::kStartupBadServerAddress, 0);
    program_.Dialog()->GetEventHandler()->ProcessEvent(report);
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&]
        {
            wxWebView* guide = program_.PageView(wxS("Guide.html"));
            return guide != nullptr && guide->IsShown();
        }));
    ASSERT_FALSE(program_.Boxes().texts.empty());
    EXPECT_EQ(program_.Boxes().texts.back(), message);
}

} // namespace

// A start with a thousand photos on the command line, all taken during a log kept from
// the last run. They are listed in runs, each run matched and given its markers before it
// is listed; the map page may load at any point of that (at start, or when the network
// comes while the photos are being added). Once it is there it shows a marker for each
// photo and the log's track.
struct ManyPhotosCase
{
    const char* name;
    bool onlineAtStart;
};

class JourneyMapManyPhotos : public JourneyMap, public ::testing::WithParamInterface<ManyPhotosCase>
{
};

TEST_P(JourneyMapManyPhotos, EveryMatchedPhotoGetsItsMarkerOnThePage)
{
    constexpr int kCount = 1000;
    const std::filesystem::path logs = program_.Home() / "logs";
    const std::filesystem::path photos = program_.Home() / "photos";
    std::filesystem::create_directories(logs);
    std::filesystem::create_directories(photos);
    // Twenty minutes of log; a photo every second inside it.
    ASSERT_TRUE(journey::WriteFile(
        Path(logs / "A.log"), journey::GpsLogText(journey::Walk(kStartA, 121, 10, kStep, kStep))));
    logFiles_ = {Wide(logs / "A.log")};
    for (int i = 0; i < kCount; ++i)
    {
        char cameraTime[32];
        std::snprintf(cameraTime, sizeof cameraTime, "2024:05:06 10:%02d:%02d", 1 + i / 60, i % 60);
        const std::filesystem::path photo = photos / ("P" + std::to_string(i) + ".JPG");
        ASSERT_TRUE(journey::WriteFile(Path(photo), journey::JpegPhoto(cameraTime)));
        photoFiles_.push_back(Wide(photo));
    }
    ASSERT_TRUE(program_.Start());
    Click(program_.Dialog(), DlgMurexMain::kLogListButtonId);
    auto* panel = Find<DlgLogManage>(program_.Dialog()->GetPane(DlgMurexMain::kLogPane));
    ASSERT_NE(panel, nullptr);
    panel->SetFileChooser([this](const XpString&) { return logFiles_; });
    Click(panel, DlgLogManage::kIdAdd);
    ILogDataProvider* logsProvider = program_.Model()->GetLogManager();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logsProvider->GetCount() == 1; }));
    program_.Stop();

    JourneyHarness::Options options;
    options.online = GetParam().onlineAtStart;
    options.startupFiles = photoFiles_;
    ASSERT_TRUE(program_.Start(options));
    if (!GetParam().onlineAtStart)
    {
        // The first run is listed: the network comes while the rest is being added.
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return Contents()->GetCount() > 0; }));
        program_.Connector().SetOnline(true);
    }
    const auto allMatched = [&]
    {
        if (Contents()->GetCount() != kCount)
            return false;
        for (int i = 0; i < kCount; ++i)
        {
            const ContentData* data = Contents()->GetContentDataAt(i);
            if (data == nullptr || (data->status != 2 && data->status != 3))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(JourneyHarness::PumpUntil(allMatched)) << Contents()->GetCount() << " listed";
    CMapFormView* pane = program_.MapPane();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return pane->GetPageState() == kMapPageLoaded; }));

    PageState page;
    const bool shown = JourneyHarness::PumpUntil(
        [&]
        {
            page = PageState();
            return ReadPage(program_.MapPageView(), &page) &&
                   page.markers.size() == size_t(kCount) && page.tracks == 1;
        });
    EXPECT_TRUE(shown) << "page: " << page.markers.size() << " markers of " << kCount << ", "
                       << page.tracks << " tracks";
    for (int i = 0; i < kCount && shown; ++i)
        EXPECT_EQ(page.markers.count(Contents()->GetId(i)), 1u) << "photo " << i;
}

const ManyPhotosCase kManyPhotosCases[] = {
    {"OnlineAtStart", true},
    {"NetworkComesDuringTheAdd", false},
};

INSTANTIATE_TEST_SUITE_P(Starts, JourneyMapManyPhotos, ::testing::ValuesIn(kManyPhotosCases),
                         [](const auto& info) { return std::string(info.param.name); });
