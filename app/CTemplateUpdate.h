#pragma once
// The main window's template update and network status: refreshes the map templates when
// the program starts with a working connection, loads the map page once the update ends
// well (else the guide page), and reports update phases and connection changes on the
// map pane's status overlay.
//
// The main dialog owns one, created after the map pane with the dialog, the pane and the
// model's services; it hands the object to CCommand_UpdateTemplate::Create (it is the
// ITemplateUpdate the command runs), calls Start from its initialisation, calls
// OnContentsAddedOffline from its IContentEvent::OnContentAddBegin and its
// ILogContentEvent::OnLogSetUpdate (kind 1), and calls Stop before it goes. Bad server
// address ends in WM_APP+1 (wParam 4) posted to the dialog. Update and connection events
// arrive on pool and network threads; their effects run on the UI thread. Delete it only
// after Stop and after the model's dispatcher has stopped (no update run is left).
#include <atomic>
#include <functional>
#include <string>

#include <wx/event.h>

#include "foundation/XpString.h"
#include "freshet/IUpdateEvent.h"
#include "model/ITemplateUpdate.h"
#include "shell/CWindowRegistration.h"
#include "wirelane/IConnectEvent.h"

class CMapFormView;
class IConnector;
class IFreshet;
namespace Cartela::Map::MapView
{
class IMapManager;
}

class CTemplateUpdate : public wxEvtHandler,
                        public ITemplateUpdate,
                        public IUpdateEvent,
                        public IConnectEvent
{
public:
    struct Services
    {
        IConnector* connector = nullptr;
        // The update engine, made on first request; may give null.
        std::function<IFreshet*()> freshet;
        Cartela::Map::MapView::IMapManager* mapManager = nullptr;
    };
    // Update results and status codes.
    static constexpr int kUpdated = 32;
    static constexpr int kUpToDate = 33;
    static constexpr int kBadServerAddress = 35;
    static constexpr int kServerFailed = 38;
    static constexpr int kNoConnection = 50;
    static constexpr int kStatusHoldMs = 10000;
    static constexpr int kMonitorPeriodMs = 3000;

    // What the status message of a code shows.
    struct StatusAction
    {
        const wchar_t* textKey = nullptr; // null: nothing shown
        bool hold = false;                // hide again after 10 s
        bool showGuide = false;
        bool clearReportPending = false;
    };
    static StatusAction DecideStatus(int code, int connectState, bool reportPending);

    CTemplateUpdate(wxWindow* dialog, CMapFormView* mapPane, Services services);
    ~CTemplateUpdate() override;

    // The start of the program: true when the caller should post the update command now
    // (the connection is up); otherwise the guide page and the offline status are shown.
    bool Start();
    // Detaches from the engine and the connector and cancels a running update.
    void Stop();
    void OnContentsAddedOffline();
    int GetConnectState() const { return connectState_; }

    // The update server address from the machine settings, ending with '/' when not empty.
    static XpString GetUpdateServerUrl();
    // The longest an update may take, in seconds ("UPDATE_TIME_LIMIT" beside the address);
    // 0 when not set, which leaves the engine's own limit.
    static int32_t GetUpdateTimeLimit();
    static std::wstring BuildGuidePagePath();
    static std::wstring BuildCommandList();

    // ITemplateUpdate (pool handler thread)
    void StartTemplateUpdate() override;
    // IUpdateEvent
    void OnUpdateStart(bool* cancelFlag) override;
    void OnUpdateEnd(int32_t result) override;
    void OnUpdateProgress(int32_t phase, int32_t value, bool* cancelFlag) override;
    void OnDownloadComplete() override {}
    void OnUpdateError(int32_t category) override;
    // IConnectEvent
    void OnConnected(int32_t reserved) override;
    void OnDisconnected(int32_t reserved) override;

    // The two window messages of the status, carried out on the UI thread.
    void ShowStatusCode(int code);
    void ShowGuidePage();

private:
    bool TemplatesAtHand(int32_t result) const;
    void PostStatus(int code);
    void PostGuidePage();
    void OnUi(std::function<void()> work);

    wxWindow* dialog_;
    CMapFormView* mapPane_;
    Services services_;
    // Written from the network and pool threads, read on the UI thread.
    std::atomic<int> connectState_{48};
    std::atomic<bool> reportPending_{false};
    std::atomic<bool> listening_{false};
    CWindowRegistration registration_{this};
};
