#include "cartela/CMapManager.h"

#include <cmath>

#include "cartela/CCommand_AddMarker.h"
#include "cartela/CCommand_AdjustScope.h"
#include "cartela/CCommand_ChangeStatus.h"
#include "cartela/CCommand_CreateLogTrack.h"
#include "cartela/CCommand_MoveMarker.h"
#include "cartela/CCommand_OnSize.h"
#include "cartela/CCommand_RemoveLogTrack.h"
#include "cartela/CCommand_RemoveMarker.h"
#include "cartela/CCommand_SaveMapViewScope.h"
#include "cartela/CCommand_ShowLogTrack.h"
#include "cartela/CCommand_ShowMarker.h"
#include "cartela/CCommand_ShowMessage.h"
#include "cartela/CEvent_GoogleMapConnect.h"
#include "cartela/CEvent_MapViewLoadComplete.h"
#include "cartela/CEvent_MapViewNavigate.h"
#include "cartela/IEventHandler.h"
#include "cartela/IInternalLogTrackManager.h"
#include "cartela/IInternalMarkerManager.h"
#include "cartela/ILogTrack.h"
#include "cartela/IMarker.h"
#include "cartela/MapResult.h"

namespace Cartela::Map::MapView
{

namespace
{

constexpr int32_t kGuideView = 1;
constexpr int32_t kMapView = 2;
constexpr double kScopeTolerance = 0.000001;

} // namespace

CMapManager::CMapManager()
{
    // The view sink keeps the page scope for this manager, so it hears every report.
    m_listeners.Add(&m_viewSink);
    m_trackSink.SetTrackGone(&CMapManager::ForgetTrack, this);
    InitSinks(0);
}

CMapManager::~CMapManager()
{
    Teardown();
}

void CMapManager::SetManagers(Marker::IInternalMarkerManager* markers,
                              LogTrack::IInternalLogTrackManager* tracks)
{
    m_markers = markers;
    m_tracks = tracks;
    m_mapView.SetManagers(markers, tracks, this);
    m_guideView.SetManagers(markers, tracks, this);
}

void CMapManager::SetPaneFactory(WebPaneFactory factory)
{
    m_mapView.SetPaneFactory(factory);
    m_guideView.SetPaneFactory(factory);
}

void CMapManager::Teardown()
{
    m_script.Attach(nullptr);
    m_guideView.DestroyWindow();
    m_mapView.DestroyWindow();
}

void CMapManager::InitSinks(XpThreadId viewThread)
{
    m_viewSink.Init(&m_script, m_mapView.Sender());
    m_markerSink.Init(&m_script, &m_mapView, viewThread);
    m_trackSink.Init(&m_script, &m_mapView, viewThread);
}

int32_t CMapManager::Issue(ICommandImp* command)
{
    return m_mapView.RunOnViewThread(command, m_viewThreadId.load());
}

void CMapManager::PostEvent(IFCommand* event)
{
    if (event == nullptr)
        return;
    if (m_events == nullptr)
    {
        delete event;
        return;
    }
    m_events->Post(event, 0);
}

// ---- IMapManager

// The UI thread is the view thread: the map view is made here, at once, rather than by
// a second thread that this caller would have to wait for.
int32_t CMapManager::Create(const MapViewParams* params)
{
    if (params == nullptr)
        return kMapNotFound;
    m_params = *params;
    m_viewThreadId.store(XpGetCurrentThreadId());
    InitSinks(m_viewThreadId.load());
    OnThreadInit();
    if (m_params.parent == nullptr)
        return kMapOk;
    m_guideView.Create(m_params.parent, m_params.rectangle, m_params.owner);
    m_guideView.Show(false);
    return m_guideView.Navigate(m_params.guidePage);
}

void CMapManager::OnThreadInit()
{
    m_viewThreadId.store(XpGetCurrentThreadId());
    InitSinks(m_viewThreadId.load());
    if (m_mapView.Create(m_params.parent, m_params.rectangle, m_params.owner) == kMapOk)
        m_mapView.Show(false);
    std::lock_guard<std::mutex> lock(m_readyLock);
    m_viewReady = true;
    m_created = true;
    m_readySignal.notify_all();
}

bool CMapManager::WaitForViewReady()
{
    std::unique_lock<std::mutex> lock(m_readyLock);
    // Before Create there is no view to wait for: waiting would never end.
    if (!m_created)
        return false;
    m_readySignal.wait(lock, [this] { return m_viewReady; });
    return true;
}

int32_t CMapManager::Navigate(const std::wstring pages[2], int32_t kind)
{
    if (kind == 1)
        return kMapOk;
    if (kind != 2 || pages == nullptr)
        return kMapFail;
    if (m_mapView.IsLoaded())
        return kMapOk;
    if (!WaitForViewReady())
        return kMapFail;
    const int32_t result = m_mapView.Navigate(pages[0]);
    if (result == kMapOk)
        m_secondPage = pages[1];
    return result;
}

int32_t CMapManager::ShowView(int32_t view)
{
    if (!m_mapView.HasWindow() || !m_guideView.HasWindow())
        return kMapFail;
    if (view == kGuideView && !m_guideView.IsShown())
    {
        m_guideView.Show(true);
        m_mapView.Show(false);
    }
    else if (view == kMapView && !m_mapView.IsShown())
    {
        m_mapView.Show(true);
        m_guideView.Show(false);
    }
    return kMapOk;
}

int32_t CMapManager::ShowMessage(const wchar_t* text, bool show)
{
    return Issue(CCommand_ShowMessage::Create(m_script, text != nullptr ? text : L"", show));
}

int32_t CMapManager::Move(const MapRect* rect)
{
    if (rect == nullptr)
        return kMapNotFound;
    m_mapView.Move(*rect);
    if (m_mapView.IsLoaded())
        Issue(CCommand_OnSize::Create(m_script, rect->right - rect->left + 2,
                                      rect->bottom - rect->top + 2));
    m_guideView.Move(*rect);
    return Redraw();
}

int32_t CMapManager::Redraw()
{
    if (m_mapView.IsShown())
        m_mapView.Refresh();
    else
        m_guideView.Refresh();
    return kMapOk;
}

int32_t CMapManager::GetVisibleView(int32_t* view)
{
    if (view == nullptr)
        return kMapNotFound;
    if (m_guideView.IsShown())
        *view = kGuideView;
    else if (m_mapView.IsShown())
        *view = kMapView;
    else
        *view = 0;
    return kMapOk;
}

int32_t CMapManager::AddListener(IMapViewEvent* listener)
{
    if (listener == nullptr)
        return kMapNotFound;
    m_listeners.Add(listener);
    return kMapOk;
}

int32_t CMapManager::RemoveListener(IMapViewEvent* listener)
{
    if (listener == nullptr)
        return kMapNotFound;
    m_listeners.Remove(listener);
    return kMapOk;
}

int32_t CMapManager::GetItemCounts(int32_t* markers, int32_t* logTracks)
{
    std::lock_guard<std::mutex> lock(m_countLock);
    if (markers != nullptr)
        *markers = static_cast<int32_t>(m_markersOnPage.size());
    if (logTracks != nullptr)
        *logTracks = static_cast<int32_t>(m_tracksOnPage.size());
    return kMapOk;
}

// ---- IInternalMapManager: reports from the page

void CMapManager::NotifyZoom(const void* sender, int32_t zoom)
{
    m_listeners.Fire([&](IMapViewEvent* listener) { listener->OnZoomChanged(sender, zoom); });
}

// A new area answers the last request, so the same request may be made again.
void CMapManager::NotifyScopeChanged(const void* sender, int32_t level,
                                     const GeoPosition* northWest, const GeoPosition* southEast)
{
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_hasRequest = false;
    }
    m_listeners.Fire([&](IMapViewEvent* listener)
                     { listener->OnScopeChanged(sender, level, northWest, southEast); });
}

void CMapManager::NotifyLoadComplete(int32_t result)
{
    m_mapView.SetLoaded(true);
    // A request made before the page could run it never moved the view: the same area
    // must be asked for again once the page is there.
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_hasRequest = false;
    }
    IWebPane* pane = m_mapView.Pane();
    if (pane == nullptr)
        return;
    m_script.Attach(pane);
    m_script.SetLanguage(m_params.pageTexts);
    // Markers and tracks placed while the page was loading were left off it (pictures
    // still being matched, or listed only after the program's own refresh has run).
    if (m_tracks != nullptr)
        m_tracks->PlaceWaitingTracks();
    if (m_markers != nullptr)
        m_markers->PlaceWaitingMarkers();
    PostEvent(
        CEvent_MapViewLoadComplete::Create(m_listeners, static_cast<IMapManager*>(this), result));
}

void CMapManager::NotifyLoadError(int32_t /*result*/) {}

int32_t CMapManager::NotifyConnectResult(int32_t result)
{
    IFCommand* event =
        CEvent_GoogleMapConnect::Create(m_listeners, static_cast<IMapManager*>(this), result);
    if (event == nullptr || m_events == nullptr)
    {
        delete event;
        return kMapFail;
    }
    return m_events->Post(event, 0) ? kMapOk : kMapFail;
}

int32_t CMapManager::NotifyNavigate(const void* sender, int32_t value)
{
    PostEvent(CEvent_MapViewNavigate::Create(m_listeners, sender, value));
    return kMapOk;
}

// ---- IInternalMapManager: requests of markers and tracks

int32_t CMapManager::AdjustScope(int32_t /*reserved*/, const GeoPosition* northWest,
                                 const GeoPosition* southEast)
{
    if (northWest == nullptr || southEast == nullptr)
        return kMapNotFound;
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        if (m_hasRequest && m_requestNorthWest == *northWest && m_requestSouthEast == *southEast)
            return kMapOk;
        m_hasRequest = true;
        m_requestNorthWest = *northWest;
        m_requestSouthEast = *southEast;
    }
    return Issue(CCommand_AdjustScope::Create(m_script, *northWest, *southEast));
}

int32_t CMapManager::AddMarker(Marker::IMarker* marker, int32_t placed, bool current)
{
    if (marker == nullptr)
        return kMapFail;
    MarkerCreateInfo info;
    marker->GetInfo(&info);
    GeoPosition position;
    if (current)
        marker->GetPosition(&position);
    else
        marker->GetAssignedPosition(&position);
    if (!position.IsValid())
        return kMapOk;
    static_cast<GeoPosition&>(info.filePosition) = position;
    const int32_t result =
        Issue(CCommand_AddMarker::Create(m_script, info, static_cast<uint8_t>(placed), current));
    if (!current)
    {
        std::lock_guard<std::mutex> lock(m_countLock);
        m_markersOnPage.insert(info.id);
    }
    return result;
}

int32_t CMapManager::ShowMarker(Marker::IMarker* marker, bool show)
{
    if (marker == nullptr)
        return kMapFail;
    int32_t id = -1;
    marker->GetId(&id);
    return Issue(CCommand_ShowMarker::Create(m_script, id, show));
}

int32_t CMapManager::RemoveMarker(Marker::IMarker* /*marker*/, int32_t id, bool current)
{
    const int32_t result = Issue(CCommand_RemoveMarker::Create(m_script, id));
    if (!current)
    {
        std::lock_guard<std::mutex> lock(m_countLock);
        m_markersOnPage.erase(id);
    }
    return result;
}

int32_t CMapManager::AddLogTrack(LogTrack::ILogTrack* track, int32_t /*reserved*/)
{
    if (track == nullptr)
        return kMapFail;
    LogTrackInfo info;
    track->GetInfo(&info);
    const int32_t result = Issue(CCommand_CreateLogTrack::Create(m_script, info));
    std::lock_guard<std::mutex> lock(m_countLock);
    m_tracksOnPage.insert(info.id);
    return result;
}

// The track manager compares with the track's visible flag before it asks.
int32_t CMapManager::ShowLogTrack(LogTrack::ILogTrack* track, bool show)
{
    if (track == nullptr)
        return kMapFail;
    int32_t id = -1;
    track->GetId(&id);
    return Issue(CCommand_ShowLogTrack::Create(m_script, id, show));
}

int32_t CMapManager::RemoveLogTrack(LogTrack::ILogTrack* track)
{
    if (track == nullptr)
        return kMapFail;
    int32_t id = -1;
    track->GetId(&id);
    ForgetTrack(this, id);
    return Issue(CCommand_RemoveLogTrack::Create(m_script, id));
}

void CMapManager::ForgetTrack(void* self, int32_t id)
{
    auto* manager = static_cast<CMapManager*>(self);
    std::lock_guard<std::mutex> lock(manager->m_countLock);
    manager->m_tracksOnPage.erase(id);
}

int32_t CMapManager::ChangeMarkerStatus(int32_t id, int32_t status)
{
    return Issue(CCommand_ChangeStatus::Create(m_script, id, status));
}

int32_t CMapManager::MoveMarker(int32_t id, const GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    return Issue(CCommand_MoveMarker::Create(m_script, id, *position));
}

// The box is in arc-minutes, the page scope in degrees. Before any report the scope is
// the invalid position, so every valid box lies outside it.
bool CMapManager::IsOutsideScope(const GeoPosition* northWest, const GeoPosition* southEast)
{
    if (northWest == nullptr || southEast == nullptr)
        return true;
    GeoPosition scopeNorthWest;
    GeoPosition scopeSouthEast;
    m_viewSink.GetScope(&scopeNorthWest, &scopeSouthEast, nullptr);
    return northWest->latitude > scopeNorthWest.latitude * 60 ||
           northWest->longitude < scopeNorthWest.longitude * 60 ||
           southEast->latitude < scopeSouthEast.latitude * 60 ||
           southEast->longitude > scopeSouthEast.longitude * 60;
}

bool CMapManager::IsPageLoaded()
{
    return m_mapView.IsLoaded();
}

int32_t CMapManager::SetScope(const GeoPosition* northWest, const GeoPosition* southEast)
{
    if (northWest == nullptr || southEast == nullptr)
        return kMapNotFound;
    GeoPosition scopeNorthWest;
    GeoPosition scopeSouthEast;
    m_viewSink.GetScope(&scopeNorthWest, &scopeSouthEast, nullptr);
    const auto differs = [](double box, double scopeDegrees)
    { return std::fabs(box - scopeDegrees * 60) > kScopeTolerance; };
    if (differs(northWest->latitude, scopeNorthWest.latitude) ||
        differs(northWest->longitude, scopeNorthWest.longitude) ||
        differs(southEast->latitude, scopeSouthEast.latitude) ||
        differs(southEast->longitude, scopeSouthEast.longitude))
    {
        AdjustScope(0, northWest, southEast);
        Issue(CCommand_SaveMapViewScope::Create(m_script));
    }
    return kMapOk;
}

} // namespace Cartela::Map::MapView
