/*
 * Ties a template update run to the map page: it listens to the connection and to the run, and
 * turns their codes into status texts, the guide view and the page's loading or offline state.
 * Start checks the connection and reports whether there is one; StartTemplateUpdate is a separate
 * call that begins the run. The callbacks hand their page work to OnUi, and OnUpdateEnd decides
 * whether the map page is loaded. connectState_ and reportPending_ steer which text a code gets,
 * and are read when the posted status work runs.
 */
#include "app/CTemplateUpdate.h"

#include <cstdint>
#include <memory>

#include "app/CMapFormView.h"
#include "app/MessageIds.h"
#include "cartela/IMapManager.h"
#include "foundation/XpPath.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSpecialFolder.h"
#include "freshet/IFreshet.h"
#include "freshet/UpdateCodes.h"
#include "shell/AppMessageEvent.h"
#include "shell/CWindowRegistry.h"
#include "shell/XfRegistryAccess.h"
#include "shell/XfStrings.h"
#include "wirelane/IConnector.h"

namespace
{
constexpr int kStartupBadServer = 4;

// Lets a unique_ptr release the key on every return path.
struct RegistryCloser
{
    void operator()(XpRegistry* key) const { XpRegistry::Release(key); }
};

// The text goes into the page inside a JSON string; quotes and backslashes of a
// translation must not end that string early.
std::wstring JsonEscaped(const std::wstring& text)
{
    std::wstring out;
    for (const wchar_t ch : text)
    {
        if (ch == L'"' || ch == L'\\')
        {
            out += L'\\';
            out += ch;
        }
        else if (ch < 0x20)
        {
            wchar_t code[8];
            swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(ch));
            out += code;
        }
        else
        {
            out += ch;
        }
    }
    return out;
}
} // namespace

// Maps a code to an action without side effects. The numbered codes get their text whatever the
// connection. kServerFailed counts as a server failure when connected or when a report is pending;
// otherwise it drops to the connection check, so the same code while disconnected gives the
// no-network text. An unlisted code while connected gives an empty action, which shows nothing.
CTemplateUpdate::StatusAction CTemplateUpdate::DecideStatus(int code, int connectState,
                                                            bool reportPending)
{
    StatusAction action;
    switch (code)
    {
    case 16:
    case 17:
    case 20:
        action.textKey = L"Strings/NetworkStatus/019TemplateUpdating";
        return action;
    case 18:
    case 19:
        action.textKey = L"Strings/NetworkStatus/016GetDataFromServer";
        return action;
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
        action.textKey = L"Strings/Update/FailedUpdatingTemplate";
        action.hold = true;
        return action;
    case kServerFailed:
        if (connectState == CONNECT_STATE_CONNECTED || reportPending)
        {
            action.textKey = L"Strings/NetworkStatus/013ServerCommunicationFailure";
            action.hold = true;
            action.showGuide = true;
            action.clearReportPending = true;
            return action;
        }
        break;
    default:
        break;
    }
    if (!reportPending &&
        (connectState == CONNECT_STATE_DISCONNECTED || connectState == CONNECT_STATE_UNKNOWN))
    {
        action.textKey = L"Strings/NetworkStatus/012NotConnectNetwork";
        action.hold = true;
    }
    return action;
}

CTemplateUpdate::CTemplateUpdate(wxWindow* dialog, CMapFormView* mapPane, Services services)
    : dialog_(dialog), mapPane_(mapPane), services_(std::move(services))
{
}

// Only the connector is detached here. The listener on the update run is removed in Stop, so Stop
// has to come first once a run was started.
CTemplateUpdate::~CTemplateUpdate()
{
    if (listening_ && services_.connector != nullptr)
        services_.connector->RemoveListener(this);
}

bool CTemplateUpdate::Start()
{
    IConnector* connector = services_.connector;
    if (connector != nullptr)
    {
        connector->AddListener(this);
        listening_ = true;
        connectState_ = connector->CheckConnection();
        connector->StartMonitor(kMonitorPeriodMs);
    }
    // Only a known connection counts: an unknown state, like a lost one, puts the page offline and
    // brings up the guide.
    if (connectState_ == CONNECT_STATE_CONNECTED)
        return true;
    if (mapPane_ != nullptr)
        mapPane_->SetPageState(kMapPageOffline);
    PostGuidePage();
    PostStatus(kNoConnection);
    return false;
}

void CTemplateUpdate::Stop()
{
    IFreshet* freshet = services_.freshet ? services_.freshet() : nullptr;
    if (freshet != nullptr)
    {
        // Detached before the cancel, so that the cancelled run no longer has this object to
        // report to.
        freshet->RemoveListener(this);
        freshet->Cancel();
    }
    // The exchange yields true once, so neither a repeated Stop nor the destructor removes the
    // listener again.
    if (listening_.exchange(false) && services_.connector != nullptr)
        services_.connector->RemoveListener(this);
}

void CTemplateUpdate::OnContentsAddedOffline()
{
    if (connectState_ != CONNECT_STATE_DISCONNECTED)
        return;
    // Set before the post: it makes DecideStatus answer kServerFailed with the server failure text
    // and the guide view instead of the no-network text. ShowStatusCode clears it afterwards.
    reportPending_ = true;
    PostStatus(kServerFailed);
}

XpString CTemplateUpdate::GetUpdateServerUrl()
{
    std::unique_ptr<XpRegistry, RegistryCloser> key(XfOpenMachineRegistryKey(true, L"Trailmark"));
    if (!key)
        return XpString();
    XpString address = key->GetString(L"URL_UPDATE", XpString());
    // An empty address must stay empty, without a slash, because StartTemplateUpdate reads it as
    // updates switched off.
    if (!address.IsEmpty() && address.View().back() != L'/')
        address += L"/";
    return address;
}

int32_t CTemplateUpdate::GetUpdateTimeLimit()
{
    std::unique_ptr<XpRegistry, RegistryCloser> key(XfOpenMachineRegistryKey(true, L"Trailmark"));
    if (!key)
        return 0;
    const uint32_t seconds = key->GetDword(L"UPDATE_TIME_LIMIT", 0);
    // The stored value is unsigned; 3000000000 does not fit an int32_t and is capped at
    // 2147483647.
    return seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
}

std::wstring CTemplateUpdate::BuildGuidePagePath()
{
    const XpString folder = XpPathGetFolder(XpGetSpecialFolderPath(false, XP_FOLDER_PROGRAM_PATH));
    return std::wstring(XpPathCombine(XpPathCombine(folder, L"Guide_HTML"), L"Guide.html").View());
}

// Builds a JSON object with one member, the translated text; OnUpdateEnd passes it to the map page
// as the second text.
std::wstring CTemplateUpdate::BuildCommandList()
{
    const XpString text = XfGetString(L"Strings/Cartela/CommandList/ReturnFormerPosition");
    return L"{\"ReturnFormerPosition\":\"" + JsonEscaped(std::wstring(text.View())) + L"\"}";
}

void CTemplateUpdate::StartTemplateUpdate()
{
    const XpString address = GetUpdateServerUrl();
    // No update server is set up: updates are switched off, and the templates at hand
    // (the store's, else those shipped with the program) are as good as up to date.
    if (address.IsEmpty())
    {
        OnUpdateEnd(kUpToDate);
        return;
    }
    IFreshet* freshet = services_.freshet ? services_.freshet() : nullptr;
    if (freshet == nullptr)
        return;
    // The listener and the time limit are in place before the run starts, so its first callbacks
    // arrive here.
    freshet->AddListener(this);
    freshet->SetTimeLimit(GetUpdateTimeLimit());
    freshet->StartUpdate(std::wstring(address.View()), services_.connector);
}

void CTemplateUpdate::OnUpdateStart(bool*)
{
    OnUi(
        [this]
        {
            if (mapPane_ != nullptr)
                mapPane_->ShowStatus(
                    XfGetString(L"Strings/NetworkStatus/019TemplateUpdating").GetString(), true, 0);
        });
}

// A run that failed after reaching the server leaves the earlier templates in place (a
// refused or unreadable set, a download cut off, a replace that was rolled back), so the
// map loads from them as when nothing was new; leaving it blank until the connection
// changes would hide a working map. No connection, a bad address or a store that could not
// be restored keep the page offline.
bool CTemplateUpdate::TemplatesAtHand(int32_t result) const
{
    switch (result)
    {
    case UPDATE_RESULT_UPDATED:
    case UPDATE_RESULT_UP_TO_DATE:
        return true;
    case UPDATE_RESULT_DOWNLOAD_FAILED:
    case UPDATE_RESULT_LIST_UNREADABLE:
    case UPDATE_RESULT_BACKUP_FAILED:
    case UPDATE_RESULT_REPLACE_FAILED:
        return connectState_ != CONNECT_STATE_DISCONNECTED;
    default:
        return false;
    }
}

void CTemplateUpdate::OnUpdateEnd(int32_t result)
{
    if (result == kBadServerAddress && dialog_ != nullptr)
        CWindowRegistry::Post(dialog_, kMsgStartupReport, kStartupBadServer, 0);
    // Judged now and not in the posted work, so a connection change in between does not alter the
    // outcome of this run.
    const bool atHand = TemplatesAtHand(result);
    OnUi(
        [this, atHand]
        {
            if (mapPane_ == nullptr)
                return;
            if (!atHand)
            {
                mapPane_->SetPageState(kMapPageOffline);
                return;
            }
            mapPane_->SetPageState(kMapPageLoading);
            mapPane_->ShowStatus(nullptr, false, 0);
            const std::wstring texts[2] = {std::wstring(CMapFormView::BuildMapPagePath().View()),
                                           BuildCommandList()};
            mapPane_->LoadMapPage(texts);
        });
}

void CTemplateUpdate::OnUpdateProgress(int32_t phase, int32_t, bool*)
{
    // Phases go through the same code table as errors.
    PostStatus(phase);
}

void CTemplateUpdate::OnUpdateError(int32_t category)
{
    if (category == kNoConnection)
    {
        // Changed before the posts, since the status work reads it when it runs. It also makes
        // TemplatesAtHand turn down a failed run and keeps a following OnDisconnected silent.
        connectState_ = CONNECT_STATE_DISCONNECTED;
        PostGuidePage();
    }
    PostStatus(category);
}

// Only records the state; no update or page load starts from here.
void CTemplateUpdate::OnConnected(int32_t)
{
    connectState_ = CONNECT_STATE_CONNECTED;
}

void CTemplateUpdate::OnDisconnected(int32_t)
{
    // Test and change are one atomic step, so of several notices about one loss only the first is
    // reported.
    int expected = CONNECT_STATE_CONNECTED;
    // Only a known connection that is lost is news; unknown stays silent.
    if (!connectState_.compare_exchange_strong(expected, CONNECT_STATE_DISCONNECTED))
        return;
    PostStatus(kNoConnection);
    OnUi(
        [this]
        {
            if (mapPane_ != nullptr)
                mapPane_->ShowStatus(nullptr, false, kStatusHoldMs);
        });
}

void CTemplateUpdate::ShowStatusCode(int code)
{
    const StatusAction action = DecideStatus(code, connectState_, reportPending_);
    if (action.textKey == nullptr || mapPane_ == nullptr)
        return;
    mapPane_->ShowStatus(XfGetString(action.textKey).GetString(), true, 0);
    if (action.showGuide)
        ShowGuidePage();
    // Cleared only after its text was shown; without a map pane the early return leaves the report
    // pending.
    if (action.clearReportPending)
        reportPending_ = false;
    if (action.hold)
        mapPane_->ShowStatus(nullptr, false, kStatusHoldMs);
}

void CTemplateUpdate::ShowGuidePage()
{
    if (services_.mapManager != nullptr)
        services_.mapManager->ShowView(CMapFormView::kGuideView);
}

void CTemplateUpdate::PostStatus(int code)
{
    OnUi([this, code] { ShowStatusCode(code); });
}

void CTemplateUpdate::PostGuidePage()
{
    OnUi([this] { ShowGuidePage(); });
}

void CTemplateUpdate::OnUi(std::function<void()> work)
{
    CWindowRegistry::RunOnUi(this, std::move(work));
}
