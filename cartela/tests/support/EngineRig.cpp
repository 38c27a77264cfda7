/*
 * Builds a complete engine on top of a recording page and gives tests short ways to create markers
 * and tracks. The constructor puts the page in place, then asks for the managers through untyped
 * pointers. Work posted to the event thread runs later, so a test calls Flush before it looks at
 * events. The destructor shuts the engine down before the page member goes away.
 */
#include "EngineRig.h"

#include <future>

#include "cartela/IFCommand.h"
#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackPointSet.h"

namespace CartelaTest
{

namespace
{

// A command that signals the waiting thread once the event thread reaches it. It holds the promise
// by reference, so the promise must live until Execute has run.
class Barrier : public Cartela::Map::IFCommand
{
public:
    explicit Barrier(std::promise<void>& done) : done_(done) {}
    int32_t Execute() override
    {
        done_.set_value();
        return 0;
    }

private:
    std::promise<void>& done_;
};

} // namespace

// GetManager returns its result as void*, so each cast must name exactly the interface that
// belongs to the requested number; a wrong pair would compile and misbehave.
EngineManagers AskManagers(Cartela::Map::CMapEngine& engine)
{
    using Cartela::Map::IMapEngine;
    EngineManagers managers;
    void* out = nullptr;
    engine.GetManager(IMapEngine::kMapManager, &out);
    managers.map = static_cast<Cartela::Map::MapView::IMapManager*>(out);
    engine.GetManager(IMapEngine::kMarkerManager, &out);
    managers.markers = static_cast<Cartela::Map::Marker::IMarkerManager*>(out);
    engine.GetManager(IMapEngine::kLogTrackManager, &out);
    managers.tracks = static_cast<Cartela::Map::LogTrack::ILogTrackManager*>(out);
    return managers;
}

EngineRig::EngineRig(bool pageLoaded) : page_(pageLoaded), engine_(new Cartela::Map::CMapEngine())
{
    // Must come before the first GetManager, which starts the event thread, so that the engine has
    // its page by then.
    engine_->SetMapManager(&page_);
    void* out = nullptr;
    engine_->GetManager(1, &out);
    markers_ = static_cast<Cartela::Map::Marker::IMarkerManager*>(out);
    engine_->GetManager(2, &out);
    tracks_ = static_cast<Cartela::Map::LogTrack::ILogTrackManager*>(out);
}

EngineRig::~EngineRig()
{
    // Shutdown comes first while the page still exists; Release then gives up the rig's hold on
    // the engine, which is not deleted directly.
    engine_->Shutdown();
    engine_->Release();
}

// Two rounds: events that running events post (a relation deselecting its marker) are
// queued before the first barrier has run, so the second barrier comes after them.
void EngineRig::Flush()
{
    for (int round = 0; round < 2; ++round)
    {
        // A promise can be set only once, so each round needs its own.
        std::promise<void> done;
        // Waits only if the post was accepted; a refused barrier would never run and the wait
        // would not end.
        if (engine_->GetEventHandler().Post(new Barrier(done), 0))
            done.get_future().wait();
    }
}

Cartela::Map::Marker::IMarker* EngineRig::CreateMarker(const GeoPosition& position, int32_t status,
                                                       int32_t trackId)
{
    MarkerCreateInfo info;
    info.status = status;
    Cartela::Map::Marker::IMarker* marker = nullptr;
    markers_->CreateMarker(&marker, &info, &position, trackId);
    return marker;
}

// Points on a short line north-east from (8340, 2130), notify on the last one.
Cartela::Map::LogTrack::ILogTrack* EngineRig::CreateTrack(int points)
{
    Cartela::Map::LogTrack::ILogTrack* track = nullptr;
    int reserved = 0;
    const std::wstring name = L"log";
    tracks_->CreateLogTrack(&track, &reserved, 0, &name);
    for (int i = 0; i < points; ++i)
    {
        const GeoPosition position(8340.0 + i, 2130.0 + i);
        // The times are in days, so i / 86400 places the points one second apart. With three
        // points the last flag is true for i = 2 only; with none the loop is skipped and nothing
        // is notified.
        track->GetPointSet()->AddPoint(45000.0 + i / 86400.0, &position, i == points - 1);
    }
    return track;
}

} // namespace CartelaTest
