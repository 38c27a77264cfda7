#pragma once
// The map pane of the main window (view 0): hosts the map library's map and guide views
// inside its map frame, shows the selected log in a header and footer, steps to the
// previous or next log, carries the correction drop-down and the status overlay on which
// the main window reports network and update status.
//
// Created by the main dialog as CMapFormView(dialog, 1142, services, connector), then
// SetProviders(mapManager, logProvider, contentProvider), which registers the pane's
// listeners with the three providers (and with the connector at construction), then
// CreateMapWindow with the page paths. The dialog must destroy the pane before the model
// that owns the providers.
//
// The listener slots are called on the library's and the model's threads; they copy what
// they got and carry it out on the UI thread, where everything else of the pane runs.
#include <string>

#include <vector>

#include <wx/panel.h>

#include "app/MapPageState.h"
#include "cartela/IMapViewEvent.h"
#include "foundation/XpString.h"
#include "model/IContentEvent.h"
#include "model/ILogContentEvent.h"
#include "shell/CWindowRegistration.h"
#include "wirelane/IConnectEvent.h"

class CDlgTimeFinetune;
class CDlgTimeZoneFinetune;
class CLayerWindow;
class CMenuButton;
class CStaticEx;
class IConnector;
class IContentProvider;
class ILogContent;
class ILogDataProvider;
class IMainDialogServices;
class ITimeFinetuneMonitor;
class ITimeZoneFinetuneMonitor;
class KfThemePixmapButton;
class XpRegistry;
class AppMessageEvent;
namespace Cartela::Map::MapView
{
class IMapManager;
}

class CMapFormView : public wxPanel,
                     public ILogContentEvent,
                     public Cartela::Map::MapView::IMapViewEvent,
                     public IContentEvent,
                     public IConnectEvent
{
public:
    enum ControlId
    {
        kHeaderBar = 1055,
        kFooterBar = 1056,
        kMapFrame = 1117,
        kNextLog = 1133,
        kPreviousLog = 1134,
        kNameLabel = 1135,
        kStartLabel = 1136,
        kEndLabel = 1137,
        kCorrection = 1145,
        kTimeMenuItem = 1159,
        kTimeZoneMenuItem = 1160,
        kNameValue = 1179,
        kStartValue = 1180,
        kEndValue = 1181,
        kOverlay = 1182,
    };
    // Views of the map manager.
    static constexpr int kGuideView = 1;
    static constexpr int kMapView = 2;
    static constexpr int kStatusHoldMs = 10000;

    // The connector may be null (no network library); the pane then counts as offline.
    CMapFormView(wxWindow* parent, wxWindowID id, IMainDialogServices* services,
                 IConnector* connector);
    ~CMapFormView() override;

    void SetProviders(Cartela::Map::MapView::IMapManager* mapManager, ILogDataProvider* logProvider,
                      IContentProvider* contentProvider);
    // Hands the two fine-tune panels the model's monitors (the content manager's and the
    // log manager's side).
    void SetFinetuneMonitors(ITimeFinetuneMonitor* timeMonitor,
                             ITimeZoneFinetuneMonitor* zoneMonitor);
    bool CreateMapWindow(const std::wstring& mapPage, const std::wstring& guidePage,
                         const std::wstring& reservedText, const std::wstring& pageTexts);
    // Requests the map page when the connection is up; otherwise reports the failure for
    // a while and shows the guide page. texts: the page path and the page command list.
    bool LoadMapPage(const std::wstring texts[2]);
    void SetPageState(MapPageState state) { pageState_ = state; }
    MapPageState GetPageState() const { return pageState_; }
    // Shows the text on the overlay until the next change; with show clear, hides the
    // overlay after delayMs.
    void ShowStatus(const wchar_t* text, bool show, int delayMs);
    // The pane and its two fine-tune panels.
    void EnableAll(bool enable);
    // The panels' placements in the main window's "WindowPlacement" key; the load is true
    // only when both were restored.
    bool LoadPanelPlacement(XpRegistry* key);
    void SavePanelPlacement(XpRegistry* key);
    // Opens a fine-tune panel as its correction menu item does (1159 time, 1160 zone).
    void OpenFinetunePanel(int menuItem);
    CDlgTimeFinetune* GetTimePanel() const { return timePanel_; }
    CDlgTimeZoneFinetune* GetTimeZonePanel() const { return zonePanel_; }
    bool HasEnabledNavControl() const;
    // Gives the focus to the pane's first stop (its page), or from the end to its last;
    // false when the pane has no stop (no page on show, every button off).
    bool FocusEntryControl(bool fromEnd);

    // Footer and buttons as the selected log dictates (UI thread).
    void UpdateLogButtons();
    void ClearLogInfo();
    void ShowLogInfo(ILogContent* log);
    // Footer name of a log: its name, or its file's name without folder and extension.
    static XpString LogDisplayName(const wchar_t* name, const wchar_t* path);

    CLayerWindow* GetOverlay() const { return overlay_; }
    wxWindow* GetMapFrame() const { return mapFrame_; }
    bool IsOverlayReserved() const { return !overlayHidden_; }
    int GetMatchedLogCount() const { return matchedLogs_; }

    // ILogContentEvent
    void OnLogSelected(const LogRef* log, bool flag) override;
    void OnLogMatched(const LogRef* log, bool matched) override;
    void OnLogDataChanged(const LogChange* change) override;
    void OnLogSetUpdate(const LogSetChange* change) override;
    void OnLogSetEmpty() override;
    void OnLogValidateCountChanged(int count) override;
    void OnLogMatchingEnd(int firstMatchedPosition, int matchedCount) override;
    // IMapViewEvent
    void OnLoadComplete(const void* sender, int32_t result) override;
    void OnConnectResult(const void*, int32_t) override {}
    void OnNavigate(const void*, int32_t) override {}
    void OnZoomChanged(const void*, int32_t) override {}
    void OnScopeChanged(const void*, int32_t, const GeoPosition*, const GeoPosition*) override {}
    // IContentEvent
    void OnContentSelected(int, bool) override {}
    void OnContentDataChanged(int, int) override {}
    void OnContentAddBegin() override {}
    void OnContentAdded(int, int) override {}
    void OnContentAddEnd(int resultBits) override;
    void OnContentSetEmpty() override;
    void OnContentRemoveBegin(int) override {}
    void OnContentRemoved(int) override {}
    void OnContentRemoveEnd(int kind) override;
    void OnContentMatchingEnd(int reason) override;
    // IConnectEvent
    void OnConnected(int32_t reserved) override;
    void OnDisconnected(int32_t reserved) override;

    // The map page's path: the template store's copy, else the one beside the program.
    static XpString BuildMapPagePath();

private:
    std::vector<wxWindow*> FocusStops() const;
    void CreateControls();
    void InitButtons();
    void CaptureLayout();
    void Layout(const wxSize& size);
    void LayoutHeader(int cx);
    void LayoutFooter(int cx, int cy);
    void LayoutMapFrame();
    void StepLog(bool next);
    void ShowMapIfLogs();
    void HideFinetunePanels();
    bool HasLog() const;
    int ValidLogCount() const;
    // Runs the work on the UI thread while the pane lives.
    void OnUi(std::function<void()> work);

    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnAppMessage(AppMessageEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnButton(wxCommandEvent& event);

    CDlgTimeFinetune* timePanel_ = nullptr;
    CDlgTimeZoneFinetune* zonePanel_ = nullptr;
    IMainDialogServices* services_;
    IConnector* connector_;
    Cartela::Map::MapView::IMapManager* mapManager_ = nullptr;
    ILogDataProvider* logProvider_ = nullptr;
    IContentProvider* contentProvider_ = nullptr;
    ITimeFinetuneMonitor* timeMonitor_ = nullptr;
    ITimeZoneFinetuneMonitor* zoneMonitor_ = nullptr;
    wxWindow* headerBar_ = nullptr;
    wxWindow* footerBar_ = nullptr;
    wxWindow* mapFrame_ = nullptr;
    CMenuButton* correction_ = nullptr;
    KfThemePixmapButton* nextLog_ = nullptr;
    KfThemePixmapButton* previousLog_ = nullptr;
    CStaticEx* labels_[3] = {};
    CStaticEx* values_[3] = {};
    CLayerWindow* overlay_ = nullptr;
    // The rest is touched on the UI thread only.
    int matchedLogs_ = 0;
    int lastLoadResult_ = 3;
    bool overlayHidden_ = false;
    bool online_ = false;
    bool beforeFirstLoad_ = true;
    bool mapLoaded_ = false;
    MapPageState pageState_ = kMapPageInitial;
    CWindowRegistration registration_{this};
};
