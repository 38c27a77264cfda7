#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "cartela/CGuideView.h"
#include "cartela/CLogTrackEventSink.h"
#include "cartela/CMapView.h"
#include "cartela/CMapViewEventSink.h"
#include "cartela/CMarkerEventSink.h"
#include "cartela/IInternalMapManager.h"
#include "cartela/IMapManager.h"
#include "cartela/IThreadMonitor.h"
#include "cartela/ListenerSet.h"
#include "cartela/MapViewParams.h"
#include "cartela/PageScript.h"

namespace Cartela::Map
{
class IEventHandler;
}

namespace Cartela::Map::MapView
{

// The map library's views: the map page and the guide page, the page protocol both
// ways, and the map-view listeners.
//
// The views live on the UI thread, the only thread the toolkit draws on: it creates the
// map view when Create is called there, and page commands from other threads wait in the
// map view's queue until the UI thread runs them.
class CMapManager : public IMapManager, public IInternalMapManager, public IThreadMonitor
{
public:
    CMapManager();
    ~CMapManager() override;

    CMapManager(const CMapManager&) = delete;
    CMapManager& operator=(const CMapManager&) = delete;

    // Wiring by the engine, before any use.
    void SetManagers(Marker::IInternalMarkerManager* markers,
                     LogTrack::IInternalLogTrackManager* tracks);
    void SetEventHandler(IEventHandler* events) { events_ = events; }
    // Tests put panes of their own in place of the browser; before Create.
    void SetPaneFactory(WebPaneFactory factory);

    CMapViewEventSink& ViewSink() { return viewSink_; }
    CMarkerEventSink& MarkerSink() { return markerSink_; }
    CLogTrackEventSink& TrackSink() { return trackSink_; }
    CMapView& MapView() { return mapView_; }
    CGuideView& GuideView() { return guideView_; }
    XpThreadId ViewThreadId() const { return viewThreadId_.load(); }

    // Takes the views down; on the UI thread, before the engine's managers go.
    void Teardown();

    // IMapManager
    int32_t Create(const MapViewParams* params) override;
    int32_t Navigate(const std::wstring pages[2], int32_t kind) override;
    int32_t ShowView(int32_t view) override;
    int32_t ShowMessage(const wchar_t* text, bool show) override;
    int32_t Move(const MapRect* rect) override;
    int32_t Redraw() override;
    int32_t GetVisibleView(int32_t* view) override;
    int32_t AddListener(IMapViewEvent* listener) override;
    int32_t RemoveListener(IMapViewEvent* listener) override;
    int32_t GetItemCounts(int32_t* markers, int32_t* logTracks) override;

    // IInternalMapManager
    void NotifyZoom(const void* sender, int32_t zoom) override;
    void NotifyScopeChanged(const void* sender, int32_t level, const GeoPosition* northWest,
                            const GeoPosition* southEast) override;
    int32_t AdjustScope(int32_t reserved, const GeoPosition* northWest,
                        const GeoPosition* southEast) override;
    void NotifyLoadComplete(int32_t result) override;
    void NotifyLoadError(int32_t result) override;
    int32_t NotifyConnectResult(int32_t result) override;
    int32_t AddMarker(Marker::IMarker* marker, int32_t placed, bool current) override;
    int32_t ShowMarker(Marker::IMarker* marker, bool show) override;
    int32_t RemoveMarker(Marker::IMarker* marker, int32_t id, bool current) override;
    int32_t AddLogTrack(LogTrack::ILogTrack* track, int32_t reserved) override;
    int32_t ShowLogTrack(LogTrack::ILogTrack* track, bool show) override;
    int32_t RemoveLogTrack(LogTrack::ILogTrack* track) override;
    int32_t ChangeMarkerStatus(int32_t id, int32_t status) override;
    int32_t MoveMarker(int32_t id, const GeoPosition* position) override;
    int32_t NotifyNavigate(const void* sender, int32_t value) override;
    bool IsOutsideScope(const GeoPosition* northWest, const GeoPosition* southEast) override;
    bool IsPageLoaded() override;
    int32_t SetScope(const GeoPosition* northWest, const GeoPosition* southEast) override;

    // IThreadMonitor
    void OnThreadInit() override;

private:
    static void ForgetTrack(void* self, int32_t id);
    int32_t Issue(ICommandImp* command);
    void InitSinks(XpThreadId viewThread);
    void PostEvent(IFCommand* event);
    bool WaitForViewReady();

    Marker::IInternalMarkerManager* markers_ = nullptr;
    LogTrack::IInternalLogTrackManager* tracks_ = nullptr;
    IEventHandler* events_ = nullptr;

    PageScript script_;
    CMapView mapView_;
    CGuideView guideView_;
    CMapViewEventSink viewSink_;
    CMarkerEventSink markerSink_;
    CLogTrackEventSink trackSink_;
    ListenerSet<IMapViewEvent> listeners_;

    MapViewParams params_;
    std::wstring secondPage_;
    std::atomic<XpThreadId> viewThreadId_{0};

    // What is on the page: counted by the objects placed and taken off, so a removal of
    // something never placed cannot make the counts drift.
    std::mutex countLock_;
    std::set<int32_t> markersOnPage_;
    std::set<int32_t> tracksOnPage_;

    // The last area asked of the page, kept apart from the area the page reports (the
    // two are in different units), so that a repeated request is sent once.
    std::mutex requestLock_;
    bool hasRequest_ = false;
    GeoPosition requestNorthWest_;
    GeoPosition requestSouthEast_;

    std::mutex readyLock_;
    std::condition_variable readySignal_;
    bool viewReady_ = false;
    bool created_ = false;
};

} // namespace Cartela::Map::MapView
