/*
 * Runs the two browser panes, guide and map, and stands between the page and the marker and track
 * managers. Requests become commands that Issue sends to the view thread; reports from the page go
 * to listeners, some directly and some through the event handler. Create makes the views, Navigate
 * loads the map page, and NotifyLoadComplete attaches the script and places what was waiting.
 * Separate locks guard the view's readiness, the last scope request and the ids counted as being
 * on the page.
 */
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
#include "cartela/CCommand_RetryTiles.h"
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
// In arc-minutes, the unit of the boxes it is applied to.
constexpr double kScopeTolerance = 0.000001;

} // namespace

CMapManager::CMapManager()
{
    // The view sink keeps the page scope for this manager, so it hears every report.
    listeners_.Add(&viewSink_);
    trackSink_.SetTrackGone(&CMapManager::ForgetTrack, this);
    // No view thread is known yet; Create repeats this with the real thread id.
    InitSinks(0);
}

CMapManager::~CMapManager()
{
    Teardown();
}

void CMapManager::SetManagers(Marker::IInternalMarkerManager* markers,
                              LogTrack::IInternalLogTrackManager* tracks)
{
    markers_ = markers;
    tracks_ = tracks;
    mapView_.SetManagers(markers, tracks, this);
    guideView_.SetManagers(markers, tracks, this);
}

void CMapManager::SetPaneFactory(WebPaneFactory factory)
{
    mapView_.SetPaneFactory(factory);
    guideView_.SetPaneFactory(factory);
}

void CMapManager::Teardown()
{
    // The script must let go of the pane before the window that holds it is destroyed.
    script_.Attach(nullptr);
    guideView_.DestroyWindow();
    mapView_.DestroyWindow();
}

void CMapManager::InitSinks(XpThreadId viewThread)
{
    viewSink_.Init(&script_, mapView_.Sender());
    markerSink_.Init(&script_, &mapView_, viewThread);
    trackSink_.Init(&script_, &mapView_, viewThread);
}

int32_t CMapManager::Issue(ICommandImp* command)
{
    return mapView_.RunOnViewThread(command, viewThreadId_.load());
}

void CMapManager::PostEvent(IFCommand* event)
{
    if (event == nullptr)
        return;
    // With no handler to take the event over, it is deleted here.
    if (events_ == nullptr)
    {
        delete event;
        return;
    }
    events_->Post(event, 0);
}

// ---- IMapManager

// The UI thread is the view thread: the map view is made here, at once, rather than by
// a second thread that this caller would have to wait for.
int32_t CMapManager::Create(const MapViewParams* params)
{
    if (params == nullptr)
        return kMapNotFound;
    // OnThreadInit reads the window, rectangle and owner from this copy, so it has to be made
    // first.
    params_ = *params;
    viewThreadId_.store(XpGetCurrentThreadId());
    InitSinks(viewThreadId_.load());
    OnThreadInit();
    if (params_.parent == nullptr)
        return kMapOk;
    guideView_.Create(params_.parent, params_.rectangle, params_.owner);
    // Both views start hidden; ShowView picks the one to be seen.
    guideView_.Show(false);
    return guideView_.Navigate(params_.guidePage);
}

void CMapManager::OnThreadInit()
{
    viewThreadId_.store(XpGetCurrentThreadId());
    InitSinks(viewThreadId_.load());
    if (mapView_.Create(params_.parent, params_.rectangle, params_.owner) == kMapOk)
        mapView_.Show(false);
    std::lock_guard<std::mutex> lock(readyLock_);
    // Set even when the pane could not be made: waiters must wake, and their Navigate then fails
    // for want of a window.
    viewReady_ = true;
    created_ = true;
    readySignal_.notify_all();
}

bool CMapManager::WaitForViewReady()
{
    std::unique_lock<std::mutex> lock(readyLock_);
    // Before Create there is no view to wait for: waiting would never end.
    if (!created_)
        return false;
    readySignal_.wait(lock, [this] { return viewReady_; });
    return true;
}

int32_t CMapManager::Navigate(const std::wstring pages[2], int32_t kind)
{
    if (kind == 1)
        return kMapOk;
    if (kind != 2 || pages == nullptr)
        return kMapFail;
    // A loaded map page is kept: a further call succeeds without loading again.
    if (mapView_.IsLoaded())
        return kMapOk;
    if (!WaitForViewReady())
        return kMapFail;
    const int32_t result = mapView_.Navigate(pages[0]);
    if (result == kMapOk)
        secondPage_ = pages[1];
    return result;
}

int32_t CMapManager::ShowView(int32_t view)
{
    if (!mapView_.HasWindow() || !guideView_.HasWindow())
        return kMapFail;
    // The view asked for is shown before the other is hidden, so the switch has no moment with
    // neither. Asking for the one already shown, or for another number, does nothing and succeeds.
    if (view == kGuideView && !guideView_.IsShown())
    {
        guideView_.Show(true);
        mapView_.Show(false);
    }
    else if (view == kMapView && !mapView_.IsShown())
    {
        mapView_.Show(true);
        guideView_.Show(false);
    }
    return kMapOk;
}

int32_t CMapManager::ShowMessage(const wchar_t* text, bool show)
{
    return Issue(CCommand_ShowMessage::Create(script_, text != nullptr ? text : L"", show));
}

int32_t CMapManager::Move(const MapRect* rect)
{
    if (rect == nullptr)
        return kMapNotFound;
    mapView_.Move(*rect);
    // The page is told a size 2 larger each way: a rectangle from 10 to 810 across and 20 to 620
    // down gives 802 by 602.
    if (mapView_.IsLoaded())
        Issue(CCommand_OnSize::Create(script_, rect->right - rect->left + 2,
                                      rect->bottom - rect->top + 2));
    guideView_.Move(*rect);
    return Redraw();
}

int32_t CMapManager::Redraw()
{
    if (mapView_.IsShown())
    {
        mapView_.Refresh();
        // Drawn again whole: tiles that could not be fetched before (the network came
        // late or went for a while) are asked for again.
        if (mapView_.IsLoaded())
            Issue(CCommand_RetryTiles::Create(script_));
    }
    else
        guideView_.Refresh();
    return kMapOk;
}

int32_t CMapManager::GetVisibleView(int32_t* view)
{
    if (view == nullptr)
        return kMapNotFound;
    if (guideView_.IsShown())
        *view = kGuideView;
    else if (mapView_.IsShown())
        *view = kMapView;
    else
        *view = 0;
    return kMapOk;
}

int32_t CMapManager::AddListener(IMapViewEvent* listener)
{
    if (listener == nullptr)
        return kMapNotFound;
    listeners_.Add(listener);
    return kMapOk;
}

int32_t CMapManager::RemoveListener(IMapViewEvent* listener)
{
    if (listener == nullptr)
        return kMapNotFound;
    listeners_.Remove(listener);
    return kMapOk;
}

int32_t CMapManager::GetItemCounts(int32_t* markers, int32_t* logTracks)
{
    std::lock_guard<std::mutex> lock(countLock_);
    if (markers != nullptr)
        *markers = static_cast<int32_t>(markersOnPage_.size());
    if (logTracks != nullptr)
        *logTracks = static_cast<int32_t>(tracksOnPage_.size());
    return kMapOk;
}

// ---- IInternalMapManager: reports from the page

void CMapManager::NotifyZoom(const void* sender, int32_t zoom)
{
    // Listeners are called at once on the reporting thread, not through the event queue.
    listeners_.Fire([&](IMapViewEvent* listener) { listener->OnZoomChanged(sender, zoom); });
}

// A new area answers the last request, so the same request may be made again.
void CMapManager::NotifyScopeChanged(const void* sender, int32_t level,
                                     const GeoPosition* northWest, const GeoPosition* southEast)
{
    {
        // The lock is gone before listeners run, so one of them may ask for a new scope through
        // AdjustScope without blocking.
        std::lock_guard<std::mutex> lock(requestLock_);
        hasRequest_ = false;
    }
    listeners_.Fire([&](IMapViewEvent* listener)
                    { listener->OnScopeChanged(sender, level, northWest, southEast); });
}

void CMapManager::NotifyLoadComplete(int32_t result)
{
    // Comes first because a track's PlaceOnPage asks IsPageLoaded and would refuse while the flag
    // is false.
    mapView_.SetLoaded(true);
    // A request made before the page could run it never moved the view: the same area
    // must be asked for again once the page is there.
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        hasRequest_ = false;
    }
    IWebPane* pane = mapView_.Pane();
    if (pane == nullptr)
        return;
    // The commands issued by the placing below work through script_, so it needs its pane and
    // texts before them.
    script_.Attach(pane);
    script_.SetLanguage(params_.pageTexts);
    // Markers and tracks placed while the page was loading were left off it (pictures
    // still being matched, or listed only after the program's own refresh has run).
    if (tracks_ != nullptr)
        tracks_->PlaceWaitingTracks();
    if (markers_ != nullptr)
        markers_->PlaceWaitingMarkers();
    // Posted last, so listeners learn of the loaded page after the waiting items have been asked
    // for.
    PostEvent(
        CEvent_MapViewLoadComplete::Create(listeners_, static_cast<IMapManager*>(this), result));
}

void CMapManager::NotifyLoadError(int32_t /*result*/) {}

int32_t CMapManager::NotifyConnectResult(int32_t result)
{
    IFCommand* event =
        CEvent_GoogleMapConnect::Create(listeners_, static_cast<IMapManager*>(this), result);
    // PostEvent is not used here since the caller has to learn whether the event was queued.
    if (event == nullptr || events_ == nullptr)
    {
        delete event;
        return kMapFail;
    }
    return events_->Post(event, 0) ? kMapOk : kMapFail;
}

int32_t CMapManager::NotifyNavigate(const void* sender, int32_t value)
{
    PostEvent(CEvent_MapViewNavigate::Create(listeners_, sender, value));
    return kMapOk;
}

// ---- IInternalMapManager: requests of markers and tracks

int32_t CMapManager::AdjustScope(int32_t /*reserved*/, const GeoPosition* northWest,
                                 const GeoPosition* southEast)
{
    if (northWest == nullptr || southEast == nullptr)
        return kMapNotFound;
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        // While a request is unanswered, an equal one is dropped and reported as done. Asking
        // twice for the same box sends one command; with a NotifyScopeChanged in between, the
        // second is sent too.
        if (hasRequest_ && requestNorthWest_ == *northWest && requestSouthEast_ == *southEast)
            return kMapOk;
        hasRequest_ = true;
        requestNorthWest_ = *northWest;
        requestSouthEast_ = *southEast;
    }
    // Issued without requestLock_, which is not re-entrant: the page's report of the new area
    // takes it as well.
    return Issue(CCommand_AdjustScope::Create(script_, *northWest, *southEast));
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
    // A marker without a valid position has no place on the map; it is neither sent nor counted,
    // and this is no error.
    if (!position.IsValid())
        return kMapOk;
    // Only the coordinates are replaced; whatever else filePosition carries stays.
    static_cast<GeoPosition&>(info.filePosition) = position;
    const int32_t result =
        Issue(CCommand_AddMarker::Create(script_, info, static_cast<uint8_t>(placed), current));
    // Markers added as current are left out of the counts. The set holds ids, so adding one twice
    // counts once.
    if (!current)
    {
        std::lock_guard<std::mutex> lock(countLock_);
        markersOnPage_.insert(info.id);
    }
    return result;
}

int32_t CMapManager::ShowMarker(Marker::IMarker* marker, bool show)
{
    if (marker == nullptr)
        return kMapFail;
    int32_t id = -1;
    marker->GetId(&id);
    return Issue(CCommand_ShowMarker::Create(script_, id, show));
}

int32_t CMapManager::RemoveMarker(Marker::IMarker* /*marker*/, int32_t id, bool current)
{
    const int32_t result = Issue(CCommand_RemoveMarker::Create(script_, id));
    if (!current)
    {
        std::lock_guard<std::mutex> lock(countLock_);
        markersOnPage_.erase(id);
    }
    return result;
}

int32_t CMapManager::AddLogTrack(LogTrack::ILogTrack* track, int32_t /*reserved*/)
{
    if (track == nullptr)
        return kMapFail;
    LogTrackInfo info;
    // GetInfo takes the track manager's state lock, which a caller may already hold on this
    // thread; that works because the lock is re-entrant.
    track->GetInfo(&info);
    const int32_t result = Issue(CCommand_CreateLogTrack::Create(script_, info));
    std::lock_guard<std::mutex> lock(countLock_);
    tracksOnPage_.insert(info.id);
    return result;
}

// The track manager compares with the track's visible flag before it asks.
int32_t CMapManager::ShowLogTrack(LogTrack::ILogTrack* track, bool show)
{
    if (track == nullptr)
        return kMapFail;
    int32_t id = -1;
    track->GetId(&id);
    return Issue(CCommand_ShowLogTrack::Create(script_, id, show));
}

int32_t CMapManager::RemoveLogTrack(LogTrack::ILogTrack* track)
{
    if (track == nullptr)
        return kMapFail;
    int32_t id = -1;
    track->GetId(&id);
    ForgetTrack(this, id);
    return Issue(CCommand_RemoveLogTrack::Create(script_, id));
}

// Static with a context pointer, so that the track sink can call it through its TrackGone pointer.
// Erasing an id that is not there changes nothing, so being told twice does no harm.
void CMapManager::ForgetTrack(void* self, int32_t id)
{
    auto* manager = static_cast<CMapManager*>(self);
    std::lock_guard<std::mutex> lock(manager->countLock_);
    manager->tracksOnPage_.erase(id);
}

int32_t CMapManager::ChangeMarkerStatus(int32_t id, int32_t status)
{
    return Issue(CCommand_ChangeStatus::Create(script_, id, status));
}

int32_t CMapManager::MoveMarker(int32_t id, const GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    return Issue(CCommand_MoveMarker::Create(script_, id, *position));
}

// The box is in arc-minutes, the page scope in degrees. Before any report the scope is
// the invalid position, so every valid box lies outside it.
bool CMapManager::IsOutsideScope(const GeoPosition* northWest, const GeoPosition* southEast)
{
    // A missing corner counts as outside.
    if (northWest == nullptr || southEast == nullptr)
        return true;
    GeoPosition scopeNorthWest;
    GeoPosition scopeSouthEast;
    viewSink_.GetScope(&scopeNorthWest, &scopeSouthEast, nullptr);
    // One edge outside is enough. A north edge of 36 degrees is 36 * 60 = 2160, so a box reaching
    // 2170 lies outside, while one ending at 2160 does not.
    return northWest->latitude > scopeNorthWest.latitude * 60 ||
           northWest->longitude < scopeNorthWest.longitude * 60 ||
           southEast->latitude < scopeSouthEast.latitude * 60 ||
           southEast->longitude > scopeSouthEast.longitude * 60;
}

bool CMapManager::IsPageLoaded()
{
    return mapView_.IsLoaded();
}

int32_t CMapManager::SetScope(const GeoPosition* northWest, const GeoPosition* southEast)
{
    if (northWest == nullptr || southEast == nullptr)
        return kMapNotFound;
    GeoPosition scopeNorthWest;
    GeoPosition scopeSouthEast;
    viewSink_.GetScope(&scopeNorthWest, &scopeSouthEast, nullptr);
    // The multiplication can leave rounding noise, so equality is not tested exactly: 35.5 degrees
    // is 2130, a box at 2130 matches it, and one at 2130.1 differs.
    const auto differs = [](double box, double scopeDegrees)
    { return std::fabs(box - scopeDegrees * 60) > kScopeTolerance; };
    if (differs(northWest->latitude, scopeNorthWest.latitude) ||
        differs(northWest->longitude, scopeNorthWest.longitude) ||
        differs(southEast->latitude, scopeSouthEast.latitude) ||
        differs(southEast->longitude, scopeSouthEast.longitude))
    {
        // A view that already shows the box is neither moved nor saved. Otherwise the save is
        // issued after the move, and even when AdjustScope drops a repeated request.
        AdjustScope(0, northWest, southEast);
        Issue(CCommand_SaveMapViewScope::Create(script_));
    }
    return kMapOk;
}

} // namespace Cartela::Map::MapView
