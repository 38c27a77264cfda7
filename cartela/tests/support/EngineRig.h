#pragma once

#include <memory>

#include "FakeMapPage.h"
#include "cartela/CMapEngine.h"
#include "cartela/ILogTrackManager.h"
#include "cartela/IMapManager.h"
#include "cartela/IMarkerManager.h"

namespace CartelaTest
{

// The three managers of an engine, asked for as the program asks for them; the first ask
// starts the engine's event thread.
struct EngineManagers
{
    Cartela::Map::MapView::IMapManager* map = nullptr;
    Cartela::Map::Marker::IMarkerManager* markers = nullptr;
    Cartela::Map::LogTrack::ILogTrackManager* tracks = nullptr;
};
EngineManagers AskManagers(Cartela::Map::CMapEngine& engine);

// A whole engine whose page requests go to a recording page, with its event thread
// running and a way to wait until every event posted so far has run.
class EngineRig
{
public:
    explicit EngineRig(bool pageLoaded = true);
    ~EngineRig();

    Cartela::Map::Marker::IMarkerManager& Markers() { return *markers_; }
    Cartela::Map::LogTrack::ILogTrackManager& Tracks() { return *tracks_; }
    Cartela::Map::CMapEngine& Engine() { return *engine_; }
    FakeMapPage& Page() { return page_; }

    // Returns once the event thread has run every event posted before the call.
    void Flush();

    // Conveniences.
    Cartela::Map::Marker::IMarker* CreateMarker(const GeoPosition& position, int32_t status = 2,
                                                int32_t trackId = -1);
    Cartela::Map::LogTrack::ILogTrack* CreateTrack(int points = 0);

private:
    FakeMapPage page_;
    Cartela::Map::CMapEngine* engine_ = nullptr;
    Cartela::Map::Marker::IMarkerManager* markers_ = nullptr;
    Cartela::Map::LogTrack::ILogTrackManager* tracks_ = nullptr;
};

} // namespace CartelaTest
