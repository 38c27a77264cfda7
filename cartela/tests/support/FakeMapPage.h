/*
 * Lets the managers run against a map page without a browser. A test picks the loaded state,
 * passes the object on as an IInternalMapManager, and afterwards reads the recorded requests. The
 * state can be switched between steps, and ClearCalls separates the requests of one step from
 * those of the next without changing either flag.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "cartela/IInternalMapManager.h"

namespace CartelaTest
{

// A map page that records every request the managers make of it, as text such as
// "AddMarker 65536 current=0". Loaded or not as the test says.
class FakeMapPage : public Cartela::Map::MapView::IInternalMapManager
{
public:
    // The loaded state has no default, so each test has to choose one.
    explicit FakeMapPage(bool loaded) : loaded_(loaded) {}

    std::vector<std::string> Calls();
    void ClearCalls();
    bool Called(const std::string& call);
    void SetLoaded(bool loaded);
    // Changes only what IsOutsideScope answers; nothing is recorded for it.
    void SetOutsideScope(bool outside);

    void NotifyZoom(const void* sender, int32_t zoom) override;
    void NotifyScopeChanged(const void* sender, int32_t level, const GeoPosition* northWest,
                            const GeoPosition* southEast) override;
    int32_t AdjustScope(int32_t reserved, const GeoPosition* northWest,
                        const GeoPosition* southEast) override;
    void NotifyLoadComplete(int32_t result) override;
    void NotifyLoadError(int32_t result) override;
    int32_t NotifyConnectResult(int32_t result) override;
    // The text holds the marker's id, its position and the current flag; placed is left out.
    int32_t AddMarker(Cartela::Map::Marker::IMarker* marker, int32_t placed, bool current) override;
    int32_t ShowMarker(Cartela::Map::Marker::IMarker* marker, bool show) override;
    int32_t RemoveMarker(Cartela::Map::Marker::IMarker* marker, int32_t id, bool current) override;
    int32_t AddLogTrack(Cartela::Map::LogTrack::ILogTrack* track, int32_t reserved) override;
    int32_t ShowLogTrack(Cartela::Map::LogTrack::ILogTrack* track, bool show) override;
    int32_t RemoveLogTrack(Cartela::Map::LogTrack::ILogTrack* track) override;
    int32_t ChangeMarkerStatus(int32_t id, int32_t status) override;
    int32_t MoveMarker(int32_t id, const GeoPosition* position) override;
    int32_t NotifyNavigate(const void* sender, int32_t value) override;
    bool IsOutsideScope(const GeoPosition* northWest, const GeoPosition* southEast) override;
    bool IsPageLoaded() override;
    int32_t SetScope(const GeoPosition* northWest, const GeoPosition* southEast) override;

private:
    // Takes lock_, which is not recursive, so a caller must not hold it already.
    void Record(const std::string& call);

    // Guards calls_ and both flags, so a test may read or switch them while managers call in from
    // another thread.
    std::mutex lock_;
    std::vector<std::string> calls_;
    bool loaded_;
    bool outside_ = false;
};

} // namespace CartelaTest
