#include "cartela/view/CWxWebPane.h"

#include <cstdio>
#include <memory>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "cartela/IWebPaneClient.h"
#include "cartela/PageScript.h"

namespace Cartela::Map::MapView
{

namespace
{

CWxWebPane::OutsideOpener& Opener()
{
    static CWxWebPane::OutsideOpener opener;
    return opener;
}

bool IsWebAddress(const wxString& address)
{
    const wxString lower = address.Lower();
    return lower.StartsWith(wxS("http://")) || lower.StartsWith(wxS("https://")) ||
           lower.StartsWith(wxS("mailto:"));
}

} // namespace

void CWxWebPane::SetOutsideOpener(OutsideOpener opener)
{
    Opener() = std::move(opener);
}

std::unique_ptr<IWebPane> CreateBrowserPane(IWebPaneClient& client)
{
    return std::make_unique<CWxWebPane>(client);
}

const char* const CWxWebPane::kErrorReporter = R"js((function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.cartela) { return; }
  function report(text) { try { handlers.cartela.postMessage("script-error: " + text); } catch (e) {} }
  window.addEventListener("error", function (e) {
    report((e.message || "error") + " (" + (e.filename || location.href) + ":" + (e.lineno || 0) + ")");
  });
  window.addEventListener("unhandledrejection", function (e) { report("unhandled rejection: " + e.reason); });
  var original = console.error;
  console.error = function () {
    report(Array.prototype.map.call(arguments, String).join(" "));
    return original.apply(console, arguments);
  };
})();)js";

CWxWebPane::CWxWebPane(IWebPaneClient& client) : client_(client)
{
    relay_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FlushScripts(); });
}

CWxWebPane::~CWxWebPane()
{
    flushTimer_.Stop();
    Destroy();
}

// wx's default log target answers a script error with a modal box; the map page runs
// unattended, so errors go to the standard error stream instead.
void CWxWebPane::UseQuietLog()
{
    if (dynamic_cast<wxLogGui*>(wxLog::GetActiveTarget()) != nullptr)
        delete wxLog::SetActiveTarget(new wxLogStderr());
}

bool CWxWebPane::Create(wxWindow* parent, const MapRect& rectangle, Kind kind)
{
    if (parent == nullptr || !wxIsMainThread() || web_)
        return false;
    UseQuietLog();
    wxWebView* web = wxWebView::New(
        parent, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(rectangle.left, rectangle.top),
        wxSize(rectangle.right - rectangle.left, rectangle.bottom - rectangle.top));
    if (web == nullptr)
        return false;
    web_ = web;
    kind_ = kind;
    if (kind == Kind::MapPage)
    {
        web->EnableContextMenu(false);
        web->Bind(wxEVT_SET_FOCUS, &CWxWebPane::OnFocusChange, this);
        web->Bind(wxEVT_KILL_FOCUS, &CWxWebPane::OnFocusChange, this);
        web->Bind(wxEVT_CHAR_HOOK, &CWxWebPane::OnMapKey, this);
    }
    web->AddScriptMessageHandler(kMessageChannel);
    // A broken page must be visible somewhere: its script errors go to the error output.
    web->AddUserScript(kErrorReporter, wxWEBVIEW_INJECT_AT_DOCUMENT_START);
    web->Bind(wxEVT_WEBVIEW_NAVIGATING, &CWxWebPane::OnNavigating, this);
    web->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CWxWebPane::OnScriptMessage, this);
    // Results of page calls are not used; a call that failed is reported. The counter is
    // shared, since a parked view outlives this pane.
    web->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT,
              [pending = pendingScripts_, web](wxWebViewEvent& event)
              {
                  event.Skip();
                  if (event.IsError())
                      ReportScriptError(event.GetString());
                  if (event.GetClientData() != pending.get() || *pending == 0)
                      return;
                  if (--*pending == 0 && web->GetParent() == ParkingWindow())
                      web->CallAfter([web] { web->Destroy(); });
              });
    web->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CWxWebPane::OnNewWindow, this);
    web->Bind(wxEVT_DESTROY, &CWxWebPane::OnViewDestroy, this);
    // The view would go with its parent window: with results still to come it is parked
    // instead (see Park).
    parent_ = parent;
    parent->Bind(wxEVT_DESTROY, &CWxWebPane::OnParentDestroy, this);
    shown_.store(web->IsShown());
    hasWindow_.store(true);
    return true;
}

// The focus that Tab gives the view stays on wxWebView's own window, around the browser:
// the page itself never has it. The page is told, so that the map shows where the
// keyboard is, and the map's keys are handed to it (OnMapKey).
void CWxWebPane::OnFocusChange(wxFocusEvent& event)
{
    event.Skip();
    const bool has = event.GetEventType() == wxEVT_SET_FOCUS;
    RunScript(PageScript::CallSource("OnKeyboardFocus", {PageScript::FlagText(has)}));
}

// The keys of the map's own keyboard handling: the arrows pan, + and - zoom. Every other
// key goes on to the window (Tab leaves the page, Enter and Escape reach the dialog).
void CWxWebPane::OnMapKey(wxKeyEvent& event)
{
    const int modifiers = event.GetModifiers() & ~wxMOD_SHIFT;
    const wchar_t* key = nullptr;
    switch (modifiers == wxMOD_NONE ? event.GetKeyCode() : WXK_NONE)
    {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        key = L"left";
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        key = L"right";
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        key = L"up";
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        key = L"down";
        break;
    case '+':
    case '=':
    case WXK_ADD:
    case WXK_NUMPAD_ADD:
        key = L"in";
        break;
    case '-':
    case '_':
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT:
        key = L"out";
        break;
    default:
        break;
    }
    if (key == nullptr)
    {
        event.Skip();
        return;
    }
    RunScript(PageScript::CallSource("OnMapKey", {key}));
}

wxString CWxWebPane::ToAddress(const std::wstring& address)
{
    const wxString text(address);
    if (text.Find(wxS("://")) != wxNOT_FOUND || text.StartsWith(wxS("about:")))
        return text;
    return wxFileName::FileNameToURL(wxFileName(text));
}

void CWxWebPane::Load(const std::wstring& address)
{
    const wxString url = ToAddress(address);
    OnUiThread(
        [this, url]
        {
            if (!web_)
                return;
            // Calls made for the page that is going run in it, not in the next one.
            FlushScripts();
            expectedAddress_ = WithoutFragment(url);
            web_->LoadURL(url);
        });
}

void CWxWebPane::OnNavigating(wxWebViewEvent& event)
{
    const wxString target = WithoutFragment(event.GetURL());
    if (!expectedAddress_.empty() && target == expectedAddress_)
    {
        pageAddress_ = target;
        expectedAddress_.clear();
        return;
    }
    // The blank page the browser starts with, and the page itself (its own reload).
    if (pageAddress_.empty() ? target == wxWebViewDefaultURLStr : target == pageAddress_)
        return;
    if (kind_ == Kind::GuidePage && !pageAddress_.empty() && FollowGuideLink(event.GetURL()))
        return;
    event.Veto();
}

// A page never opens windows of its own; a link of the guide page that asks for one
// goes to the user's browser.
void CWxWebPane::OnNewWindow(wxWebViewEvent& event)
{
    if (kind_ == Kind::GuidePage && !pageAddress_.empty())
        FollowGuideLink(event.GetURL());
}

bool CWxWebPane::FollowGuideLink(const wxString& address)
{
    if (IsWebAddress(address))
    {
        if (Opener())
            Opener()(address);
        else
            wxLaunchDefaultBrowser(address);
        return false;
    }
    // Pages beside the guide page belong to it; any other file (a dropped one) does not.
    const wxString folder = pageAddress_.BeforeLast(wxS('/')) + wxS("/");
    const wxString target = WithoutFragment(address);
    return target.StartsWith(folder) && target.Find(wxS("/..")) == wxNOT_FOUND &&
           target.AfterLast(wxS('/')).Lower().EndsWith(wxS(".html"));
}

void CWxWebPane::OnScriptMessage(wxWebViewEvent& event)
{
    // The browser does not tell the channels apart (the handler name comes empty), so
    // error reports carry a prefix that no page notification ("http://app@...") has.
    const wxString text = event.GetString();
    wxString error;
    if (text.StartsWith(kErrorPrefix, &error))
    {
        ReportScriptError(error);
        return;
    }
    client_.OnPageMessage(event.GetString().ToStdWstring());
}

void CWxWebPane::ReportScriptError(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    std::fprintf(stderr, "trailmark: page script error: %s\n", bytes.data());
}

wxString CWxWebPane::WithoutFragment(const wxString& address)
{
    return address.BeforeFirst(wxS('#'));
}

void CWxWebPane::Show(bool show)
{
    shown_.store(show);
    OnUiThread(
        [this, show]
        {
            if (web_)
                web_->Show(show);
        });
}

void CWxWebPane::Move(const MapRect& rectangle)
{
    OnUiThread(
        [this, rectangle]
        {
            if (web_)
                web_->SetSize(rectangle.left, rectangle.top, rectangle.right - rectangle.left,
                              rectangle.bottom - rectangle.top);
        });
}

void CWxWebPane::Refresh()
{
    OnUiThread(
        [this]
        {
            if (web_)
                web_->Refresh();
        });
}

void CWxWebPane::RunScript(const std::string& script)
{
    // A call from another thread takes its place among the UI thread's work when it
    // arrives there, as every call always did: the library's queued commands and these
    // calls keep their order (a marker removed by a queued command and placed again).
    if (!wxIsMainThread())
    {
        relay_.CallAfter([this, script] { RunScript(script); });
        return;
    }
    if (!batch_.Add(script))
        return;
    if (batching_.load())
        ScheduleFlush();
    else
        FlushScripts();
}

// At the end of the current burst of UI work, or once the interval since the last
// evaluation has passed.
void CWxWebPane::ScheduleFlush()
{
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - lastFlush_)
                           .count();
    if (since >= kFlushIntervalMs)
        relay_.CallAfter([this] { FlushScripts(); });
    else if (!flushTimer_.IsRunning())
        flushTimer_.StartOnce(static_cast<int>(kFlushIntervalMs - since));
}

void CWxWebPane::FlushScripts()
{
    flushTimer_.Stop();
    const std::string script = batch_.Take();
    if (script.empty() || !web_)
        return;
    lastFlush_ = std::chrono::steady_clock::now();
    ++*pendingScripts_;
    web_->RunScriptAsync(wxString::FromUTF8(script), pendingScripts_.get());
}

bool CWxWebPane::RunScriptForResult(const wxString& script, void* clientData)
{
    if (!web_)
        return false;
    FlushScripts();
    web_->RunScriptAsync(script, clientData);
    return true;
}

void CWxWebPane::RequestWake()
{
    relay_.CallAfter([this] { client_.OnWake(); });
}

// The browser hands a script's result to the view that ran it, also when that view has
// been destroyed meanwhile, which then runs freed code. A view whose results are still to
// come is therefore moved, hidden, to a window of its own that is never destroyed, and
// destroyed there once the last result is in (about a millisecond later).
wxWindow* CWxWebPane::ParkingWindow()
{
    static wxWindow* parking = nullptr;
    if (parking == nullptr)
        parking = new wxFrame(nullptr, wxID_ANY, wxS("parked views"));
    return parking;
}

// Everything of the view that calls into this pane; the view may outlive it.
void CWxWebPane::Unbind(wxWebView* web)
{
    web->Unbind(wxEVT_WEBVIEW_NAVIGATING, &CWxWebPane::OnNavigating, this);
    web->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CWxWebPane::OnNewWindow, this);
    web->Unbind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CWxWebPane::OnScriptMessage, this);
    web->Unbind(wxEVT_DESTROY, &CWxWebPane::OnViewDestroy, this);
}

bool CWxWebPane::Park(wxWebView* web)
{
    if (*pendingScripts_ == 0)
        return false;
    Unbind(web);
    web->Hide();
    web->Reparent(ParkingWindow());
    web_ = nullptr;
    hasWindow_.store(false);
    return true;
}

void CWxWebPane::OnViewDestroy(wxWindowDestroyEvent& event)
{
    if (event.GetEventObject() == web_.get())
        hasWindow_.store(false);
    event.Skip();
}

void CWxWebPane::OnParentDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != parent_)
        return;
    parent_ = nullptr;
    if (wxWebView* web = web_.get())
        Park(web);
}

void CWxWebPane::Destroy()
{
    // Calls made before the view goes run as they would have without the batch.
    if (wxIsMainThread())
        FlushScripts();
    hasWindow_.store(false);
    if (wxWindow* parent = parent_.get())
        parent->Unbind(wxEVT_DESTROY, &CWxWebPane::OnParentDestroy, this);
    parent_ = nullptr;
    if (wxWebView* web = web_.get())
    {
        if (!Park(web))
        {
            Unbind(web);
            web->Destroy();
        }
    }
    web_ = nullptr;
}

void CWxWebPane::OnUiThread(std::function<void()> work)
{
    if (wxIsMainThread())
        work();
    else
        relay_.CallAfter(std::move(work));
}

} // namespace Cartela::Map::MapView
