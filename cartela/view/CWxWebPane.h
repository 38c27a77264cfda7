#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "cartela/IWebPane.h"
#include "cartela/ScriptBatch.h"

class wxWebView;
class wxWebViewEvent;
class wxFocusEvent;
class wxKeyEvent;

namespace Cartela::Map::MapView
{

// A view's browser: wxWebView on WebKitGTK.
//
// The page speaks to the library only through its script message channel ("cartela"):
// WebKit's address parser rewrites the page's pseudo-addresses before any navigation
// event could see them. Every navigation other than the library's own load of the page
// is vetoed, so neither a link, a script nor a dropped file can replace the page that
// the library trusts. The guide page is an ordinary page: its web links open in the
// user's browser and its own neighbouring pages open in place.
class CWxWebPane : public IWebPane
{
public:
    static constexpr const char* kMessageChannel = "cartela";
    // Page calls that trickle in (a camera-time step moves thousands of markers one by
    // one from a worker) are gathered for at least this long after an evaluation: each
    // evaluation costs the browser a round trip to its web process.
    static constexpr int kFlushIntervalMs = 50;
    // Opens an address in the user's browser; true when it was handed over.
    using OutsideOpener = std::function<bool(const wxString&)>;
    // Script errors of a page come on the same channel behind this prefix, and go to the
    // program's error output.
    static constexpr const char* kErrorPrefix = "script-error: ";
    // Run in every page before its own scripts: uncaught errors, failed promises and
    // console.error are reported.
    static const char* const kErrorReporter;

    explicit CWxWebPane(IWebPaneClient& client);
    ~CWxWebPane() override;

    bool Create(wxWindow* parent, const MapRect& rectangle, Kind kind) override;
    bool HasWindow() const override { return hasWindow_.load(); }
    void Load(const std::wstring& address) override;
    void Show(bool show) override;
    bool IsShown() const override { return shown_.load(); }
    void Move(const MapRect& rectangle) override;
    void Refresh() override;
    // Page calls are gathered and run as one script once the current burst of work on
    // the UI thread is done, in the order they reach the UI thread.
    void RunScript(const std::string& script) override;
    // Runs the gathered page calls now (UI thread only).
    void FlushScripts();
    // A script whose result the caller waits for (wxEVT_WEBVIEW_SCRIPT_RESULT with this
    // client data); the gathered calls run before it, so it sees the page they made.
    // False without a view. UI thread only.
    bool RunScriptForResult(const wxString& script, void* clientData);
    // Off: every page call is its own evaluation, started at once (benchmarks compare).
    void SetBatching(bool batching) { batching_.store(batching); }
    void RequestWake() override;
    void Destroy() override;

    // For tests that read the page's own state back.
    wxWebView* GetWebView() const { return web_.get(); }

    // A file path becomes a file address; an address stays as it is.
    static wxString ToAddress(const std::wstring& address);
    // Process-wide; tests put a recorder here. Null restores the desktop's browser. Stays
    // process-wide: the pane is made inside the map view, out of a test's reach.
    static void SetOutsideOpener(OutsideOpener opener);

private:
    void OnUiThread(std::function<void()> work);
    void ScheduleFlush();
    void OnNavigating(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);
    void OnFocusChange(wxFocusEvent& event);
    void OnMapKey(wxKeyEvent& event);
    // The guide page's own navigations: true when the view may follow the address,
    // else a web address goes to the user's browser.
    bool FollowGuideLink(const wxString& address);
    void OnScriptMessage(wxWebViewEvent& event);
    static wxString WithoutFragment(const wxString& address);
    static void UseQuietLog();
    static void ReportScriptError(const wxString& text);
    static wxWindow* ParkingWindow();
    bool Park(wxWebView* web);
    void Unbind(wxWebView* web);
    void OnViewDestroy(wxWindowDestroyEvent& event);
    void OnParentDestroy(wxWindowDestroyEvent& event);

    IWebPaneClient& client_;
    // Carries work from other threads; pending work goes with it.
    wxEvtHandler relay_;
    wxWeakRef<wxWebView> web_;
    std::atomic<bool> hasWindow_{false};
    std::atomic<bool> shown_{true};
    Kind kind_ = Kind::MapPage;
    // The address the library asked for and has not seen yet; the page's own address.
    wxString expectedAddress_;
    wxString pageAddress_;
    // Scripts of this pane whose results have not come back (UI thread only); shared with
    // the view's result handler, which may outlive the pane.
    std::shared_ptr<int> pendingScripts_ = std::make_shared<int>(0);
    ScriptBatch batch_;
    std::atomic<bool> batching_{true};
    wxTimer flushTimer_{&relay_};
    std::chrono::steady_clock::time_point lastFlush_;
    wxWeakRef<wxWindow> parent_;
};

} // namespace Cartela::Map::MapView
