/*
 * Keeps the map pane in step with the logs, the pictures, the map page and the connection: it lays
 * out header, map frame, overlay strip and footer, fills the footer texts, switches the buttons
 * and chooses between the map and the guide view. Events come in through the listener methods,
 * which copy their arguments and hand a lambda to OnUi, so the shared state changes on the UI
 * thread. SetProviders has to run before CreateMapWindow and LoadMapPage, which both report false
 * without a map manager. From then on pageState_, online_, lastLoadResult_ and mapLoaded_ decide
 * whether the page is requested again and whether an event may bring up the map.
 */
#include "app/CMapFormView.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>
#include <wx/weakref.h>

#include "app/CTemplateUpdate.h"
#include "cartela/IMapManager.h"
#include "cartela/MapResult.h"
#include "foundation/XpDateTime.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "foundation/XpSpecialFolder.h"
#include "model/IContentProvider.h"
#include "model/ILogContent.h"
#include "model/ILogDataProvider.h"
#include "model/LogHeader.h"
#include "model/ShellMessages.h"
#include "shell/AppMessageEvent.h"
#include "shell/CLayerWindow.h"
#include "shell/CMenuButton.h"
#include "shell/CStaticEx.h"
#include "shell/CWindowRegistry.h"
#include "shell/IMainDialogServices.h"
#include "shell/KfThemePixmapButton.h"
#include "shell/LayoutMetrics.h"
#include "shell/XfStrings.h"
#include "ui/CDlgTimeFinetune.h"
#include "ui/CDlgTimeZoneFinetune.h"
#include "wirelane/IConnector.h"

using Cartela::Map::kMapOk;
using Cartela::Map::MapView::IMapManager;
using Cartela::Map::MapView::MapRect;
using Cartela::Map::MapView::MapViewParams;

namespace
{
// LayoutMetrics entries of the pane and the values they take when measured here.
enum Metric
{
    kOverlayHeight = 24,
    kHeaderHeight = 35,
    kPreviousLeft = 36,
    kPreviousTop = 37,
    kNextLeft = 38,
    kNextTop = 39,
    kCorrectionRight = 40,
    kCorrectionTop = 41,
    kFooterHeight = 42,
    kFooterLeft = 43,
};
// The names index the metrics table and are not sizes themselves: kFooterHeight is entry 42, and
// the value stored there is 44. CaptureLayout writes the pairs before the first layout reads them.
constexpr struct
{
    int index;
    int value;
} kMeasured[] = {{kOverlayHeight, 24},  {kHeaderHeight, 32}, {kPreviousLeft, 8},
                 {kPreviousTop, 4},     {kNextLeft, 40},     {kNextTop, 4},
                 {kCorrectionRight, 8}, {kCorrectionTop, 4}, {kFooterHeight, 44},
                 {kFooterLeft, 8}};
constexpr unsigned kFooterFormat = 0x48820;
constexpr int kErrorLogMissing = 26;
constexpr int kErrorLogUnreadable = 29;
// Key numbers of the captions in column order: column 0 reads Strings/LogListHeader/1, columns 1
// and 2 read numbers 3 and 4.
constexpr int kFooterLabels[3] = {1, 3, 4};

XpString LogHeaderKey(int number)
{
    return XpString(L"Strings/LogListHeader/") + XpString(std::to_wstring(number).c_str());
}
} // namespace

// The order matters: InitButtons and ClearLogInfo use the windows made by CreateControls without
// null tests, and so does the layout run by OnSize. The event handlers are therefore bound last.
CMapFormView::CMapFormView(wxWindow* parent, wxWindowID id, IMainDialogServices* services,
                           IConnector* connector)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      services_(services), connector_(connector)
{
    SetBackgroundColour(*wxWHITE);
    CreateControls();
    InitButtons();
    ClearLogInfo();
    // The panels belong to the pane: hidden until the correction menu opens them, and
    // destroyed with it.
    timePanel_ = new CDlgTimeFinetune(this);
    zonePanel_ = new CDlgTimeZoneFinetune(this);
    if (connector_ != nullptr)
        connector_->AddListener(this);
    Bind(wxEVT_SIZE, &CMapFormView::OnSize, this);
    Bind(wxEVT_PAINT, &CMapFormView::OnPaint, this);
    Bind(EVT_APP_MESSAGE, &CMapFormView::OnAppMessage, this);
    Bind(wxEVT_CHAR_HOOK, &CMapFormView::OnCharHook, this);
    // Button clicks and menu choices share one handler, which tells them apart by id alone, so the
    // ids of buttons and menu items must not overlap.
    Bind(wxEVT_BUTTON, &CMapFormView::OnButton, this);
    Bind(wxEVT_MENU, &CMapFormView::OnButton, this);
}

CMapFormView::~CMapFormView()
{
    // Listeners go first, so no thread reaches a half-destroyed pane.
    if (connector_ != nullptr)
        connector_->RemoveListener(this);
    // The three provider pointers stay null when SetProviders was not called or was given nulls,
    // hence a test for each.
    if (mapManager_ != nullptr)
        mapManager_->RemoveListener(this);
    if (contentProvider_ != nullptr)
        contentProvider_->RemoveContentEvent(this);
    if (logProvider_ != nullptr)
        logProvider_->RemoveLogContentEvent(this);
}

void CMapFormView::CreateControls()
{
    headerBar_ = new wxWindow(this, kHeaderBar);
    headerBar_->SetBackgroundColour(wxColour(0x40, 0x40, 0x40));
    footerBar_ = new wxWindow(this, kFooterBar);
    footerBar_->SetBackgroundColour(*wxWHITE);
    // The bars are only painted: Tab passes them by.
    headerBar_->DisableFocusFromKeyboard();
    footerBar_->DisableFocusFromKeyboard();
    mapFrame_ = new wxPanel(this, kMapFrame);
    previousLog_ =
        new KfThemePixmapButton(this, kPreviousLog, wxString(), wxDefaultPosition, wxSize(28, 24));
    nextLog_ =
        new KfThemePixmapButton(this, kNextLog, wxString(), wxDefaultPosition, wxSize(28, 24));
    correction_ =
        new CMenuButton(this, kCorrection, wxString(), wxDefaultPosition, wxSize(120, 24));
    // The ids are computed, so the enumerators must stay consecutive: kNameLabel + k gives 1135 to
    // 1137 and kNameValue + k gives 1179 to 1181, for name, start and end.
    for (int k = 0; k < 3; ++k)
    {
        labels_[k] = new CStaticEx(this, kNameLabel + k);
        values_[k] = new CStaticEx(this, kNameValue + k);
        values_[k]->SetDrawFormat(kFooterFormat);
        values_[k]->SetBkColor(0xFFFFFF);
        values_[k]->SetOwnerDraw(true);
    }
    overlay_ = new CLayerWindow(this, kOverlay);
    overlay_->Hide();
}

void CMapFormView::InitButtons()
{
    correction_->SetMode(2);
    // A chosen item comes back as a wxEVT_MENU event with this id; OnButton passes it on to
    // OpenFinetunePanel.
    correction_->AddMenuItem(XfGetString(L"Strings/Main/CorrectionMenu/0").GetString(),
                             kTimeMenuItem);
    correction_->AddMenuItem(XfGetString(L"Strings/Main/CorrectionMenu/1").GetString(),
                             kTimeZoneMenuItem);
    correction_->SetLabel(XfGetString(L"Strings/Main/CorrectionMenu/MenuName").GetString());
    // All three buttons start disabled, as no log is known yet. UpdateLogButtons enables the
    // arrows; a matched log or the end of a matching run enables the correction menu.
    correction_->Disable();
    nextLog_->LoadBitmap(147);
    previousLog_->LoadBitmap(148);
    nextLog_->Disable();
    previousLog_->Disable();
}

void CMapFormView::SetProviders(IMapManager* mapManager, ILogDataProvider* logProvider,
                                IContentProvider* contentProvider)
{
    // All three pointers are stored before the first registration, so a callback that arrives at
    // once already finds them. Call this once per pane: it does not unregister from providers set
    // earlier.
    mapManager_ = mapManager;
    logProvider_ = logProvider;
    contentProvider_ = contentProvider;
    if (mapManager_ != nullptr)
        mapManager_->AddListener(this);
    if (logProvider_ != nullptr)
        logProvider_->AddLogContentEvent(this);
    if (contentProvider_ != nullptr)
        contentProvider_->AddContentEvent(this);
}

void CMapFormView::SetFinetuneMonitors(ITimeFinetuneMonitor* timeMonitor,
                                       ITimeZoneFinetuneMonitor* zoneMonitor)
{
    // The monitors are kept as well as handed on, because OpenFinetunePanel sets them again each
    // time it opens a panel.
    timeMonitor_ = timeMonitor;
    zoneMonitor_ = zoneMonitor;
    timePanel_->SetMonitor(timeMonitor_);
    zonePanel_->SetMonitor(zoneMonitor_);
}

bool CMapFormView::CreateMapWindow(const std::wstring& mapPage, const std::wstring& guidePage,
                                   const std::wstring& reservedText, const std::wstring& pageTexts)
{
    if (mapManager_ == nullptr)
        return false;
    // One pixel is left free on each side. GetRight and GetBottom are inclusive, so 1 is added to
    // give exclusive edges: a client width of 300 deflates to left 1 and right 298, and the
    // rectangle runs from 1 to 299, which is 298 pixels.
    const wxRect client = mapFrame_->GetClientRect().Deflate(1);
    MapViewParams params;
    params.parent = mapFrame_;
    params.owner = GetParent();
    params.rectangle =
        MapRect{client.GetLeft(), client.GetTop(), client.GetRight() + 1, client.GetBottom() + 1};
    params.mapPage = mapPage;
    params.guidePage = guidePage;
    params.reservedText = reservedText;
    params.pageTexts = pageTexts;
    params.reserved = 0;
    return mapManager_->Create(&params) == kMapOk;
}

bool CMapFormView::LoadMapPage(const std::wstring texts[2])
{
    if (connector_ != nullptr && connector_->GetStatus() == CONNECT_STATE_CONNECTED &&
        mapManager_ != nullptr)
    {
        // A program that starts online hears no connection event; without this the map
        // would never be shown for logs that are read after the page has loaded.
        online_ = true;
        // Set before the request, so that the outcome written by OnLoadComplete always comes after
        // it and is not overwritten.
        pageState_ = kMapPageLoading;
        mapManager_->Navigate(texts, 2);
        return true;
    }
    // Offline, the page state is left as it was; OnConnected requests the page later only if that
    // state is failed or offline.
    ShowStatus(XfGetString(L"Strings/NetworkStatus/013ServerCommunicationFailure").GetString(),
               true, 0);
    if (mapManager_ != nullptr)
        mapManager_->ShowView(kGuideView);
    // This does not take the message away at once: the overlay gets the delay of 10000 ms, so the
    // text stays readable for ten seconds while the guide is already on show.
    ShowStatus(nullptr, false, kStatusHoldMs);
    return false;
}

// delayMs counts only when show is false. A negative delay becomes 0, because the cast to unsigned
// would turn -1 into a wait of more than four billion milliseconds.
void CMapFormView::ShowStatus(const wchar_t* text, bool show, int delayMs)
{
    if (overlay_ == nullptr)
        return;
    if (show)
        overlay_->ShowText(text, 0);
    else
        overlay_->ShowText(nullptr, static_cast<unsigned>(delayMs < 0 ? 0 : delayMs));
}

void CMapFormView::EnableAll(bool enable)
{
    // The panels are dialogs and thus top-level windows; disabling the pane does not reach them,
    // so each is switched by itself.
    timePanel_->Enable(enable);
    zonePanel_->Enable(enable);
    Enable(enable);
}

bool CMapFormView::LoadPanelPlacement(XpRegistry* key)
{
    // Both results are taken before they are combined. Written as one && expression, a failed time
    // panel would keep the zone panel from being restored.
    const bool time = timePanel_->LoadPlacement(key);
    const bool zone = zonePanel_->LoadPlacement(key);
    return time && zone;
}

void CMapFormView::SavePanelPlacement(XpRegistry* key)
{
    timePanel_->SavePlacement(key);
    zonePanel_->SavePlacement(key);
}

void CMapFormView::OpenFinetunePanel(int menuItem)
{
    wxDialog* panel = nullptr;
    if (menuItem == kTimeMenuItem)
    {
        timePanel_->SetMonitor(timeMonitor_);
        panel = timePanel_;
    }
    else if (menuItem == kTimeZoneMenuItem)
    {
        zonePanel_->SetMonitor(zoneMonitor_);
        panel = zonePanel_;
    }
    if (panel == nullptr)
        return;
    panel->Show();
    // The menu that chose the panel gives the focus back to its button as it closes;
    // the panel comes to the front after that, not under the main window.
    wxWeakRef<wxDialog> shown(panel);
    // The panel can be closed or destroyed before the queued call runs. The weak reference turns
    // null on destruction, and the IsShown test covers a panel hidden in the meantime.
    CallAfter(
        [shown]
        {
            if (!shown || !shown->IsShown())
                return;
            shown->Raise();
            shown->SetFocus();
        });
}

bool CMapFormView::HasEnabledNavControl() const
{
    return previousLog_->IsEnabled() || nextLog_->IsEnabled() || correction_->IsEnabled();
}

// The pane's stops, forwards: the page on show (the map or the guide), then the buttons
// that can take the focus.
std::vector<wxWindow*> CMapFormView::FocusStops() const
{
    std::vector<wxWindow*> stops;
    // Only the first child that is shown and enabled counts, so the page gives one stop at most.
    // With the guide on show and the previous arrow disabled, the list is guide, next, correction.
    // FocusEntryControl and OnCharHook rely on this order.
    for (wxWindow* child : mapFrame_->GetChildren())
    {
        if (child->IsShown() && child->IsEnabled())
        {
            stops.push_back(child);
            break;
        }
    }
    const std::initializer_list<wxWindow*> buttons = {previousLog_, nextLog_, correction_};
    for (wxWindow* button : buttons)
        if (button->IsShown() && button->IsEnabled())
            stops.push_back(button);
    return stops;
}

bool CMapFormView::FocusEntryControl(bool fromEnd)
{
    const std::vector<wxWindow*> stops = FocusStops();
    if (stops.empty())
        return false;
    wxWeakRef<wxWindow> target(fromEnd ? stops.back() : stops.front());
    // The focus moves only after the current event has been handled, so true means that a stop was
    // found, not that it already has the focus. The weak reference covers a window destroyed
    // before then.
    CallAfter(
        [target]
        {
            if (target)
                target->SetFocus();
        });
    return true;
}

XpString CMapFormView::LogDisplayName(const wchar_t* name, const wchar_t* path)
{
    // An empty name counts as missing, and a null path is treated as an empty one. With no name
    // and a path ending in track01.log, the footer shows track01.
    if (name != nullptr && name[0] != L'\0')
        return XpString(name);
    return XpPathGetFileTitle(XpPathGetFileName(path != nullptr ? XpString(path) : XpString()));
}

void CMapFormView::ClearLogInfo()
{
    // Sets the captions as well as the placeholders. ShowLogInfo changes only the values, so the
    // call in the constructor is what first gives the captions their text.
    for (int k = 0; k < 3; ++k)
    {
        labels_[k]->SetText(XfGetString(LogHeaderKey(kFooterLabels[k])).GetString());
        values_[k]->SetText(XfGetString(L"GPSList/unknown").GetString());
    }
}

void CMapFormView::ShowLogInfo(ILogContent* log)
{
    // Without a log or header the footer keeps its old texts; a caller that wants the placeholders
    // must call ClearLogInfo.
    LogHeader* header = log != nullptr ? log->GetHeader() : nullptr;
    if (header == nullptr)
        return;
    // The bias counts in minutes; it moves the times by a fraction of a day.
    values_[0]->SetText(LogDisplayName(header->name, header->path).GetString());
    values_[1]->SetText(XpDateTime(header->GetLocalStart()).Format(0, 2, false).GetString());
    values_[2]->SetText(XpDateTime(header->GetLocalEnd()).Format(0, 2, false).GetString());
}

void CMapFormView::UpdateLogButtons()
{
    if (logProvider_ == nullptr)
        return;
    const int count = logProvider_->GetCount();
    const int selected = logProvider_->GetSelectedIndex();
    const int id = logProvider_->GetSelectedId();
    // The focus follows the arrows only when the user is stepping through the logs with
    // them; selecting a picture must leave it in the picture list.
    const wxWindow* focus = FindFocus();
    // Determined before any button is switched, because disabling the focused arrow can take the
    // focus away from it.
    const bool stepping = focus != nullptr && (focus == nextLog_ || focus == previousLog_);
    // An id of -1 means that no log is selected. With three logs, index 0 enables only next, index
    // 1 enables both and index 2 only previous; with fewer than two there is nowhere to step.
    if (id == -1 || count < 2)
    {
        nextLog_->Disable();
        previousLog_->Disable();
    }
    else if (selected == count - 1)
    {
        nextLog_->Disable();
        previousLog_->Enable();
        // At either end the arrow just used goes dead, so the focus passes to the one that still
        // works. In the middle both stay enabled and the focus can remain where it is.
        if (stepping)
            previousLog_->SetFocus();
    }
    else if (selected == 0)
    {
        nextLog_->Enable();
        previousLog_->Disable();
        if (stepping)
            nextLog_->SetFocus();
    }
    else
    {
        nextLog_->Enable();
        previousLog_->Enable();
    }
}

// Works in two passes: it first fetches the neighbouring log to report a missing or unreadable
// file, then has the provider make the selection. An error does not stop the step, and queued
// messages are shown only after buttons and footer match the new selection.
void CMapFormView::StepLog(bool next)
{
    if (logProvider_ == nullptr)
        return;
    SetMessageQueueBusy(true);
    const int position = logProvider_->GetSelectedIndex() + (next ? 1 : -1);
    bool loaded = false;
    ILogContent* log = logProvider_->GetLogAt(position, nullptr, true, &loaded);
    LogHeader* header = log != nullptr ? log->GetHeader() : nullptr;
    if (header != nullptr)
    {
        // The file is tested first, so a log whose file is gone is reported as missing (26);
        // unreadable (29) is left for a file that exists but did not load.
        const XpString path(header->path);
        if (!XpGetPathStatus(path).IsFile())
            ShowErrorMessage(kErrorLogMissing, XpPathGetFileName(path), this);
        else if (!loaded)
            ShowErrorMessage(kErrorLogUnreadable, XpPathGetFileName(path), this);
    }
    bool moved = false;
    ILogContent* selected =
        next ? logProvider_->SelectNextLog(&moved) : logProvider_->SelectPreviousLog(&moved);
    UpdateLogButtons();
    ShowLogInfo(selected);
    SetMessageQueueBusy(false);
    ShowQueuedMessages();
}

bool CMapFormView::HasLog() const
{
    return logProvider_ != nullptr && logProvider_->GetCount() > 0;
}

// Counts the matched logs, not the listed ones: three logs of which one matches give 1 here, while
// HasLog is true for all three. The content events use this number for the correction button, and
// HasLog for the map view.
int CMapFormView::ValidLogCount() const
{
    return logProvider_ != nullptr ? logProvider_->GetMatchedLogCount() : 0;
}

void CMapFormView::ShowMapIfLogs()
{
    if (mapManager_ != nullptr && HasLog())
        mapManager_->ShowView(kMapView);
}

void CMapFormView::HideFinetunePanels()
{
    // The panels are hidden and not destroyed, since they are created once and the pane keeps
    // using the same two pointers.
    timePanel_->Hide();
    zonePanel_->Hide();
    correction_->Disable();
}

// The work may run after the listener call has returned, so a lambda passed here must capture
// copies and not the caller's pointers.
void CMapFormView::OnUi(std::function<void()> work)
{
    CWindowRegistry::RunOnUi(this, std::move(work));
}

// --- listeners (any thread) -------------------------------------------------------------

void CMapFormView::OnLogSelected(const LogRef* log, bool flag)
{
    // Copied on the calling thread; a null log becomes a default LogRef, so the lambda needs no
    // null test.
    const LogRef ref = log != nullptr ? *log : LogRef{};
    OnUi(
        [this, ref, flag]
        {
            if (flag && logProvider_ != nullptr)
            {
                ILogContent* content = logProvider_->GetLog(ref.id, nullptr, false, nullptr);
                UpdateLogButtons();
                ShowLogInfo(content);
            }
            // Runs after the block above on purpose: a position of -1 clears the footer even if
            // flag was set and texts were just written.
            if (ref.position == -1 || !flag)
                ClearLogInfo();
        });
}

// Keeps a running tally that cannot fall below zero. Reaching zero does not disable the correction
// button here; OnContentRemoveEnd and OnContentMatchingEnd decide that from the provider's own
// count.
void CMapFormView::OnLogMatched(const LogRef*, bool matched)
{
    OnUi(
        [this, matched]
        {
            if (matched)
            {
                ++matchedLogs_;
                correction_->Enable();
            }
            else if (matchedLogs_ != 0)
            {
                --matchedLogs_;
            }
        });
}

void CMapFormView::OnLogDataChanged(const LogChange* change)
{
    const int id = change != nullptr ? change->id : -1;
    OnUi(
        [this, id]
        {
            // The selection is compared when the work runs, not when the event came in, so a
            // change to a log that is no longer selected does not overwrite the footer.
            if (logProvider_ == nullptr || id == -1 || logProvider_->GetSelectedId() != id)
                return;
            ILogContent* content = logProvider_->GetLog(id, nullptr, false, nullptr);
            UpdateLogButtons();
            ShowLogInfo(content);
        });
}

void CMapFormView::OnLogSetUpdate(const LogSetChange* change)
{
    const int kind = change != nullptr ? change->kind : LogSetChange::kNone;
    OnUi(
        [this, kind]
        {
            if (kind == LogSetChange::kAdded || kind == LogSetChange::kDatabaseLoaded)
            {
                UpdateLogButtons();
                // New logs bring up the map only if the last page load succeeded and the
                // connection is up; otherwise the current view stays.
                if (lastLoadResult_ == kMapOk && online_ && mapManager_ != nullptr)
                    mapManager_->ShowView(kMapView);
            }
            else if (kind == LogSetChange::kMergeEnded)
            {
                // A merge can leave logs behind, so the footer is cleared only when none remain;
                // the arrows are worked out again in both cases.
                if (!HasLog())
                    ClearLogInfo();
                UpdateLogButtons();
            }
        });
}

void CMapFormView::OnLogSetEmpty()
{
    OnUi(
        [this]
        {
            ClearLogInfo();
            if (mapManager_ != nullptr)
                mapManager_->ShowView(kGuideView);
            // The panels have different types, so both are cast to wxDialog pointers to share one
            // list. Close sends a close event that lets a panel run its own closing code, which
            // Hide would not do.
            for (wxDialog* panel :
                 {static_cast<wxDialog*>(timePanel_), static_cast<wxDialog*>(zonePanel_)})
            {
                if (panel->IsShown())
                    panel->Close();
            }
            correction_->Disable();
            nextLog_->Disable();
            previousLog_->Disable();
            zonePanel_->LoadDefaultBias();
            matchedLogs_ = 0;
        });
}

void CMapFormView::OnLogValidateCountChanged(int count)
{
    OnUi(
        [this, count]
        {
            if (mapManager_ == nullptr)
                return;
            // Zero always leads to the guide. Any other count shows the map only once a page has
            // loaded; mapLoaded_ turns true with the first success and stays true.
            if (count == 0)
                mapManager_->ShowView(kGuideView);
            else if (mapLoaded_)
                mapManager_->ShowView(kMapView);
        });
}

void CMapFormView::OnLogMatchingEnd(int, int) {}

void CMapFormView::OnLoadComplete(const void*, int32_t result)
{
    OnUi(
        [this, result]
        {
            // Recorded for failures too, since OnLogSetUpdate and OnDisconnected consult it later.
            lastLoadResult_ = result;
            if (result != kMapOk)
            {
                // The failed state is what makes OnConnected request the page again.
                pageState_ = kMapPageFailed;
                ShowStatus(
                    XfGetString(L"Strings/NetworkStatus/013ServerCommunicationFailure").GetString(),
                    true, 0);
                if (mapManager_ != nullptr)
                    mapManager_->ShowView(kGuideView);
                ShowStatus(nullptr, false, kStatusHoldMs);
                return;
            }
            pageState_ = kMapPageLoaded;
            beforeFirstLoad_ = false;
            mapLoaded_ = true;
            // Sends the map manager its rectangle once more through Move, now that the page is
            // there.
            LayoutMapFrame();
            // Without logs the view is left as it is; OnLogSetUpdate shows the map when the first
            // ones arrive.
            if (HasLog())
            {
                mapManager_->ShowView(kMapView);
                if (contentProvider_ != nullptr)
                    contentProvider_->RefreshMarkers();
            }
        });
}

void CMapFormView::OnContentAddEnd(int)
{
    // WM_APP+49 to the time panel: its controls come alive once pictures are listed.
    OnUi(
        [this]
        {
            if (contentProvider_ != nullptr && contentProvider_->GetCount() > 0)
                timePanel_->PostEnableControls();
        });
}

void CMapFormView::OnContentSetEmpty()
{
    OnUi(
        [this]
        {
            // The guide returns only when the logs are gone as well; a log without pictures still
            // has a track to keep on the map.
            if (!HasLog() && mapManager_ != nullptr)
                mapManager_->ShowView(kGuideView);
            matchedLogs_ = 0;
            // Hidden and shown again, the frame repaints what a closed window left on it.
            mapFrame_->Hide();
            mapFrame_->Show();
            timePanel_->Reset();
        });
}

void CMapFormView::OnContentRemoveEnd(int)
{
    OnUi(
        [this]
        {
            // The provider's count replaces the running tally of OnLogMatched, so the two agree
            // again after a removal.
            matchedLogs_ = ValidLogCount();
            if (matchedLogs_ == 0)
                HideFinetunePanels();
        });
}

void CMapFormView::OnContentMatchingEnd(int)
{
    OnUi(
        [this]
        {
            // Goes by the provider's count and leaves matchedLogs_ untouched.
            if (ValidLogCount() != 0)
                correction_->Enable();
            else
                HideFinetunePanels();
        });
}

// The page state picks the action. A loaded page is shown and redrawn, and a failed or offline one
// is requested again. In the initial or loading state only online_ changes, because the request is
// still to come from LoadMapPage or is already under way.
void CMapFormView::OnConnected(int32_t)
{
    OnUi(
        [this]
        {
            online_ = true;
            if (pageState_ == kMapPageLoaded)
            {
                ShowStatus(nullptr, false, 0);
                ShowMapIfLogs();
                // The map drawn while the network was away lacks the tiles it could not
                // fetch: drawn again, it asks for them.
                if (mapManager_ != nullptr)
                    mapManager_->Redraw();
            }
            else if (pageState_ == kMapPageFailed || pageState_ == kMapPageOffline)
            {
                // Marked as loading first, so a second connection event before the answer does not
                // send another request.
                pageState_ = kMapPageLoading;
                if (mapManager_ != nullptr)
                {
                    // With the page's command texts, as after an update: a page loaded on a
                    // reconnection would otherwise show its built-in texts.
                    const std::wstring pages[2] = {std::wstring(BuildMapPagePath().View()),
                                                   CTemplateUpdate::BuildCommandList()};
                    mapManager_->Navigate(pages, 2);
                }
            }
        });
}

void CMapFormView::OnDisconnected(int32_t)
{
    OnUi(
        [this]
        {
            online_ = false;
            // A page that loaded well stays in view while offline. pageState_ is not touched
            // either, so OnConnected finds it loaded and only redraws.
            if (lastLoadResult_ != kMapOk && mapManager_ != nullptr)
                mapManager_->ShowView(kGuideView);
        });
}

XpString CMapFormView::BuildMapPagePath()
{
    XpString store = XpGetSpecialFolderPath(false, XP_FOLDER_APPDATA);
    for (const wchar_t* level :
         {L"Vemo Corporation", L"Lumenade", L"Trailkit", L"Template", L"cartela.html"})
        store = XpPathCombine(store, level);
    if (XpGetPathStatus(store).IsFile())
        return store;
    const XpString beside = XpPathCombine(XpGetSpecialFolderPath(false, XP_FOLDER_PROGRAM_FOLDER),
                                          L"Template/cartela.html");
    // If neither file exists, the store path is returned all the same, so a caller can get a path
    // to a file that is not there.
    return XpGetPathStatus(beside).IsFile() ? beside : store;
}

// --- window events (UI thread) -----------------------------------------------------------

void CMapFormView::CaptureLayout()
{
    // A negative value marks an entry not yet set. The header height stands for the whole table:
    // once it is set, none of the entries is written again.
    if (LayoutMetrics::Get(kHeaderHeight) >= 0)
        return;
    for (const auto& entry : kMeasured)
        LayoutMetrics::Set(entry.index, entry.value);
}

void CMapFormView::OnSize(wxSizeEvent& event)
{
    // Skipping lets the base class handle the size event too.
    event.Skip();
    Layout(event.GetSize());
}

void CMapFormView::Layout(const wxSize& size)
{
    const int cx = size.GetWidth();
    const int cy = size.GetHeight();
    // An empty size would give the children useless positions, so the last layout stays until a
    // real size arrives.
    if (cx <= 0 || cy <= 0)
        return;
    CaptureLayout();
    // Header and footer come before the map frame, because LayoutMapFrame reads its limits from
    // the rectangles of the two bars.
    LayoutHeader(cx);
    LayoutFooter(cx, cy);
    LayoutMapFrame();
    Refresh();
}

void CMapFormView::LayoutHeader(int cx)
{
    headerBar_->SetSize(0, 0, cx, LayoutMetrics::Get(kHeaderHeight));
    previousLog_->Move(LayoutMetrics::Get(kPreviousLeft), LayoutMetrics::Get(kPreviousTop));
    nextLog_->Move(LayoutMetrics::Get(kNextLeft), LayoutMetrics::Get(kNextTop));
    // Aligned to the right edge: with a pane 800 wide, a margin of 8 and a button of 120, the left
    // edge is 800 - 8 - 120 = 672.
    correction_->Move(cx - LayoutMetrics::Get(kCorrectionRight) - correction_->GetSize().GetWidth(),
                      LayoutMetrics::Get(kCorrectionTop));
    // The bar is painted behind the buttons; keep the buttons above it.
    previousLog_->Raise();
    nextLog_->Raise();
    correction_->Raise();
}

void CMapFormView::LayoutFooter(int cx, int cy)
{
    const int footerHeight = LayoutMetrics::Get(kFooterHeight);
    const int footerTop = cy - footerHeight;
    footerBar_->SetSize(0, footerTop, cx, footerHeight);
    // Captions first, then values, so k % 3 is the column and k / 3 the row. For a pane of 900 by
    // 600 the footer starts at 556; item 4 with height 16 gets left 300 + 8 = 308, top 22 + 556 +
    // 3 = 581 and width 270.
    CStaticEx* grid[6] = {labels_[0], labels_[1], labels_[2], values_[0], values_[1], values_[2]};
    for (int k = 0; k < 6; ++k)
    {
        const int h = grid[k]->GetBestSize().GetHeight();
        const int left = (k % 3) * (cx / 3) + LayoutMetrics::Get(kFooterLeft);
        const int top = (footerHeight / 2) * (k / 3) + footerTop + (footerHeight / 2 - h) / 2;
        grid[k]->SetSize(left, top, (cx / 10) * 3, h);
        grid[k]->Raise();
    }
}

void CMapFormView::LayoutMapFrame()
{
    const wxRect header = headerBar_->GetRect();
    const wxRect footer = footerBar_->GetRect();
    // The frame overlaps each bar by one pixel row. With a header of 32 and a footer at 556, top
    // is 31 and bottom 557, a height of 526. When the overlay strip of 24 is reserved, bottom is
    // 533, the overlay gets 23 rows and the frame 502.
    const int top = header.GetBottom() + 1 - 1;
    int bottom = footer.GetTop() + 1;
    // Goes by the flag that OnAppMessage keeps, not by the window's visibility. The flag starts
    // false, so the strip is reserved until the overlay first reports itself hidden.
    if (!overlayHidden_)
    {
        bottom -= LayoutMetrics::Get(kOverlayHeight);
        overlay_->SetSize(0, bottom, header.GetWidth(), std::max(0, footer.GetTop() - bottom));
        overlay_->Raise();
    }
    // In a very low pane bottom can lie above top; the height is then held at 0, as wxWidgets
    // gives negative sizes a meaning of their own.
    mapFrame_->SetSize(0, top, header.GetWidth(), std::max(0, bottom - top));
    if (mapManager_ != nullptr)
    {
        // The same rectangle as in CreateMapWindow, relative to the frame; the two must stay alike
        // or the map jumps at the first resize.
        const wxRect client = mapFrame_->GetClientRect().Deflate(1);
        const MapRect rect{client.GetLeft(), client.GetTop(), client.GetRight() + 1,
                           client.GetBottom() + 1};
        mapManager_->Move(&rect);
    }
}

void CMapFormView::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create this object even when it draws little, or the area stays
    // marked for repainting and the event keeps coming.
    wxPaintDC dc(this);
    // Until the map page shows, the area under the header is plain white.
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int top = headerBar_->GetRect().GetBottom() + 1;
    dc.DrawRectangle(0, top, GetClientSize().GetWidth(), GetClientSize().GetHeight() - top);
}

void CMapFormView::OnAppMessage(AppMessageEvent& event)
{
    if (event.GetMessage() != CLayerWindow::kShownMessage)
    {
        event.Skip();
        return;
    }
    // An lParam of 1 reports the overlay as shown and reserves its strip; any other value gives
    // the strip back to the map, so the frame is laid out again at once.
    overlayHidden_ = event.GetLParam() != 1;
    LayoutMapFrame();
    event.SetResult(0);
}

void CMapFormView::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case kNextLog:
        StepLog(true);
        break;
    case kPreviousLog:
        StepLog(false);
        break;
    case kTimeMenuItem:
    case kTimeZoneMenuItem:
        OpenFinetunePanel(event.GetId());
        break;
    default:
        event.Skip();
        break;
    }
}

void CMapFormView::OnCharHook(wxKeyEvent& event)
{
    const wxWindow* focus = wxWindow::FindFocus();
    switch (event.GetKeyCode())
    {
    case WXK_TAB:
    {
        // Tab and Shift+Tab go from stop to stop inside the pane and leave it from its
        // last or first stop; the toolkit's own order would also stop at windows that
        // are only drawn (the splitter below the pane).
        const bool backward = event.ShiftDown();
        const std::vector<wxWindow*> stops = FocusStops();
        // Climbs from the focused window through its parents, so the focus on a window deep inside
        // the map page still counts as the page's stop.
        const auto at =
            std::find_if(stops.begin(), stops.end(),
                         [focus](const wxWindow* stop)
                         {
                             for (const wxWindow* w = focus; w != nullptr; w = w->GetParent())
                                 if (w == stop)
                                     return true;
                             return false;
                         });
        // The focus is on none of the stops, so Tab keeps its normal handling.
        if (at == stops.end())
        {
            event.Skip();
            return;
        }
        // With the stops map, previous and correction, Tab leaves from correction and Shift+Tab
        // from map. This test also keeps the iterator steps further down inside the list.
        const bool leaving = backward ? at == stops.begin() : at + 1 == stops.end();
        if (leaving)
        {
            // The 0 is this pane's view number in the main window, which then picks where the
            // focus goes next.
            if (services_ != nullptr)
                services_->MoveFocus(0, backward);
            return;
        }
        (backward ? *(at - 1) : *(at + 1))->SetFocus();
        return;
    }
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter acts on the button that has the focus, so that it never steps the other way.
        if (focus == previousLog_ && previousLog_->IsEnabled())
            StepLog(false);
        else if (focus == nextLog_ && nextLog_->IsEnabled())
            StepLog(true);
        else
            break;
        return;
    // Returning without Skip consumes the key, so Escape reaches neither the focused control nor
    // the main window.
    case WXK_ESCAPE:
        return;
    default:
        break;
    }
    event.Skip();
}
