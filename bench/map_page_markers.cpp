// bench-libs: cartela_internal foundation
//
// The map page in a real browser view with 1,000, 4,000 and 10,000 markers placed through
// the map library, as an add of that many pictures places them, and one camera-time step
// that moves every marker. For each it prints the time until the page shows every marker
// and the program and its web processes are idle, and the CPU time the web processes and
// the program spent. Needs a display (run it under xvfb-run).
//
//   map_page_markers [--page FOLDER] [--unbatched] [counts...]
//     --page       the map page's folder (default: Template in the program folder beside
//                  this program's folder); a copy is used, its tiles pointed nowhere
//     --unbatched  every page call its own evaluation, as the page was driven before

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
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
#include "cartela/IMarkerManager.h"
#include "cartela/MapResult.h"
#include "cartela/view/CWxWebPane.h"

namespace
{

namespace fs = std::filesystem;
using namespace Cartela::Map;
using Clock = std::chrono::steady_clock;

wxGUIEventLoop* g_loop = nullptr;

bool PumpUntil(const std::function<bool()>& done, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (Clock::now() > end)
            return false;
        g_loop->DispatchTimeout(5);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// CPU seconds (user + system) of a process from /proc; 0 when it is gone.
double ProcessCpu(int pid, int* parent)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    std::vector<std::string> values;
    while (fields >> field)
        values.push_back(field);
    if (values.size() < 13)
        return 0;
    if (parent != nullptr)
        *parent = std::atoi(values[1].c_str());
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (std::atof(values[11].c_str()) + std::atof(values[12].c_str())) / ticks;
}

// The CPU seconds of every process started below this one (the browser's web and network
// processes), and of this one.
struct CpuTimes
{
    double web = 0;
    double program = 0;
};

// The processes started below this one (the browser's web and network processes), found
// once per measurement: reading every process of a busy machine costs CPU of its own.
std::vector<int> Descendants()
{
    std::map<int, int> parents;
    for (const auto& entry : fs::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        int parent = 0;
        const int pid = std::atoi(name.c_str());
        ProcessCpu(pid, &parent);
        parents[pid] = parent;
    }
    std::vector<int> found;
    const int self = getpid();
    for (const auto& [pid, parent] : parents)
    {
        for (int up = parent; up > 1; up = parents.count(up) ? parents[up] : 0)
        {
            if (up == self)
            {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

std::vector<int> g_webProcesses;

CpuTimes ReadCpu()
{
    CpuTimes times;
    times.program = ProcessCpu(getpid(), nullptr);
    for (int pid : g_webProcesses)
        times.web += ProcessCpu(pid, nullptr);
    return times;
}

// Waits until neither the program nor its web processes use the CPU for a while; the
// time from start to the last activity seen.
double WaitForIdle(Clock::time_point start, double limit)
{
    constexpr double kQuietSeconds = 1.0;
    constexpr double kQuietCpu = 0.02;
    CpuTimes last = ReadCpu();
    Clock::time_point lastBusy = Clock::now();
    Clock::time_point sample = Clock::now();
    while (Seconds(lastBusy) < kQuietSeconds && Seconds(start) < limit)
    {
        PumpUntil([] { return false; }, 0.1);
        if (Seconds(sample) < 0.25)
            continue;
        const CpuTimes now = ReadCpu();
        if (now.web - last.web + now.program - last.program > kQuietCpu)
            lastBusy = Clock::now();
        last = now;
        sample = Clock::now();
    }
    return std::chrono::duration<double>(lastBusy - start).count();
}

fs::path MakePageFolder(const fs::path& from, const fs::path& to)
{
    fs::copy(from, to, fs::copy_options::recursive);
    std::ofstream(to / "Guide.html") << "<!DOCTYPE html><title>Map guide</title>";
    std::ofstream(to / "cartela-config.js", std::ios::trunc)
        << "window.CARTELA_CONFIG = { tileUrl: \"http://127.0.0.1:9/{z}/{x}/{y}.png\" };\n";
    return to / "cartela.html";
}

class LoadListener : public MapView::IMapViewEvent
{
public:
    void OnLoadComplete(const void*, int32_t result) override { loaded = result == kMapOk; }
    void OnConnectResult(const void*, int32_t) override {}
    void OnNavigate(const void*, int32_t) override {}
    void OnZoomChanged(const void*, int32_t) override {}
    void OnScopeChanged(const void*, int32_t, const GeoPosition*, const GeoPosition*) override {}
    std::atomic<bool> loaded{false};
};

class Bench
{
public:
    Bench(const fs::path& page, bool batched) : page_(page), batched_(batched) {}

    bool Open()
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "map", wxDefaultPosition, wxSize(1000, 700));
        panel_ = new wxPanel(frame_);
        frame_->Show();
        engine_ = new CMapEngine();
        void* out = nullptr;
        engine_->GetManager(IMapEngine::kMapManager, &out);
        map_ = static_cast<MapView::IMapManager*>(out);
        engine_->GetManager(IMapEngine::kMarkerManager, &out);
        markers_ = static_cast<Marker::IMarkerManager*>(out);
        engine_->GetManager(IMapEngine::kLogTrackManager, &out);
        tracks_ = static_cast<LogTrack::ILogTrackManager*>(out);
        map_->AddListener(&listener_);
        MapView::MapViewParams params;
        params.parent = panel_;
        params.owner = frame_;
        params.rectangle = {0, 0, 980, 680};
        params.guidePage = (page_.parent_path() / "Guide.html").wstring();
        if (map_->Create(&params) != kMapOk)
            return false;
        const std::wstring pages[2] = {page_.wstring(), L""};
        if (map_->Navigate(pages, 2) != kMapOk || map_->ShowView(2) != kMapOk)
            return false;
        if (!PumpUntil([this] { return listener_.loaded.load(); }, 60))
            return false;
        auto* pane = static_cast<MapView::CWxWebPane*>(engine_->GetMapManager().MapView().Pane());
        pane->SetBatching(batched_);
        web_ = pane->GetWebView();
        return true;
    }

    void Close()
    {
        engine_->Shutdown();
        engine_->Release();
        frame_->Destroy();
        PumpUntil([] { return false; }, 0.5);
    }

    // One log's track and a marker per picture along it, 2 s apart on a walk.
    void PlacePictures(int count)
    {
        LogTrack::ILogTrack* track = nullptr;
        const std::wstring name = L"trip";
        int32_t dummy = 0;
        tracks_->CreateLogTrack(&track, &dummy, 0, &name);
        for (int i = 0; i < count; ++i)
        {
            const GeoPosition point = Along(i, 0);
            track->GetPointSet()->AddPoint(45000.0 + i / 43200.0, &point, i == count - 1);
        }
        int32_t trackId = 0;
        track->GetId(&trackId);
        tracks_->ShowLogTracks({trackId}, true, true);
        for (int i = 0; i < count; ++i)
        {
            MarkerCreateInfo info;
            info.status = 2;
            Marker::IMarker* marker = nullptr;
            const GeoPosition where = Along(i, 0);
            markers_->CreateMarker(&marker, &info, &where, -1);
            placed_.push_back(marker);
        }
    }

    // A camera-time step: every picture one fix further along the walk.
    void StepCameraTime(int step)
    {
        for (size_t i = 0; i < placed_.size(); ++i)
        {
            const GeoPosition where = Along(static_cast<int>(i), step);
            placed_[i]->SetPosition(&where);
        }
    }

    // The number of markers the page holds, -1 when it does not answer.
    int MarkersOnPage()
    {
        long count = -1;
        Evaluate("Object.keys(JSON.parse(cartelaState()).markers).length").ToLong(&count);
        return static_cast<int>(count);
    }

    // Whether the page shows the marker of the last picture where the step put it.
    bool LastMarkerAt(int step)
    {
        int32_t id = 0;
        placed_.back()->GetId(&id);
        double lat = 0;
        const GeoPosition expected = Along(static_cast<int>(placed_.size()) - 1, step);
        return Evaluate(wxString::Format("JSON.parse(cartelaState()).markers['%d'].lat", id))
                   .ToCDouble(&lat) &&
               std::abs(lat * 60 - expected.latitude) < 1e-6;
    }

private:
    // The result of a script in the page as text; empty when it failed.
    wxString Evaluate(const wxString& script)
    {
        int tag = 0;
        bool done = false;
        wxString result;
        auto take = [&](wxWebViewEvent& event)
        {
            if (event.GetClientData() != &tag)
            {
                event.Skip();
                return;
            }
            done = true;
            if (!event.IsError())
                result = event.GetString();
        };
        web_->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, take);
        web_->RunScriptAsync(script, &tag);
        PumpUntil([&] { return done; }, 60);
        web_->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, take);
        return result;
    }

    static GeoPosition Along(int i, int step)
    {
        const double t = i + step;
        return GeoPosition(8385.0 + t * 0.0011, 2139.0 + t * 0.0007);
    }

    fs::path page_;
    bool batched_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    CMapEngine* engine_ = nullptr;
    MapView::IMapManager* map_ = nullptr;
    Marker::IMarkerManager* markers_ = nullptr;
    LogTrack::ILogTrackManager* tracks_ = nullptr;
    std::vector<Marker::IMarker*> placed_;
    LoadListener listener_;
    wxWebView* web_ = nullptr;
};

struct Figures
{
    double idle = 0;
    double webCpu = 0;
    double programCpu = 0;
};

void Print(const char* what, int count, const Figures& f)
{
    std::printf("%-22s %6d markers: idle after %6.2f s, page CPU %6.2f s, program CPU %6.2f s\n",
                what, count, f.idle, f.webCpu, f.programCpu);
    std::fflush(stdout);
}

int Run(const fs::path& page, bool batched, int count)
{
    Bench bench(page, batched);
    if (!bench.Open())
    {
        std::fprintf(stderr, "the map page did not load\n");
        return 1;
    }
    g_webProcesses = Descendants();
    WaitForIdle(Clock::now(), 30);

    CpuTimes before = ReadCpu();
    Clock::time_point start = Clock::now();
    bench.PlacePictures(count);
    if (!PumpUntil([&] { return bench.MarkersOnPage() == count; }, 600))
        std::fprintf(stderr, "the page did not show %d markers\n", count);
    Figures placed;
    placed.idle = WaitForIdle(start, 600);
    CpuTimes after = ReadCpu();
    placed.webCpu = after.web - before.web;
    placed.programCpu = after.program - before.program;
    Print("place", count, placed);

    before = ReadCpu();
    start = Clock::now();
    bench.StepCameraTime(1);
    if (!PumpUntil([&] { return bench.LastMarkerAt(1); }, 600))
        std::fprintf(stderr, "the page did not show the step\n");
    Figures stepped;
    stepped.idle = WaitForIdle(start, 600);
    after = ReadCpu();
    stepped.webCpu = after.web - before.web;
    stepped.programCpu = after.program - before.program;
    Print("camera-time step", count, stepped);
    bench.Close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::printf("map_page_markers: needs a display (run it under xvfb-run)\n");
        return 0;
    }
    fs::path pageFolder =
        fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "Template";
    bool batched = true;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--page" && i + 1 < argc)
            pageFolder = argv[++i];
        else if (arg == "--unbatched")
            batched = false;
        else
            counts.push_back(std::atoi(arg.c_str()));
    }
    if (counts.empty())
        counts = {1000, 4000, 10000};

    wxApp::SetInstance(new wxApp());
    int argcWx = 1;
    if (!wxEntryStart(argcWx, argv) || !wxTheApp->CallOnInit())
        return 2;
    delete wxLog::SetActiveTarget(new wxLogStderr());
    char pattern[] = "/tmp/trailmark-map-page-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path page = MakePageFolder(pageFolder, fs::path(pattern) / "page");
    std::printf("map page %s, page calls %s\n", pageFolder.c_str(),
                batched ? "gathered per burst" : "one evaluation each");
    int result = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        g_loop = &loop;
        for (int count : counts)
            result |= Run(page, batched, count);
        g_loop = nullptr;
    }
    fs::remove_all(pattern);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
