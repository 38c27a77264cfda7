#include "EngineRig.h"

#include <future>

#include "cartela/IFCommand.h"
#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackPointSet.h"

namespace CartelaTest
{

namespace
{

class Barrier : public Cartela::Map::IFCommand
{
public:
    explicit Barrier(std::promise<void>& done) : m_done(done) {}
    int32_t Execute() override
    {
        m_done.set_value();
        return 0;
    }

private:
    std::promise<void>& m_done;
};

} // namespace

EngineRig::EngineRig(bool pageLoaded) : m_page(pageLoaded), m_engine(new Cartela::Map::CMapEngine())
{
    m_engine->SetMapManager(&m_page);
    void* out = nullptr;
    m_engine->GetManager(1, &out);
    m_markers = static_cast<Cartela::Map::Marker::IMarkerManager*>(out);
    m_engine->GetManager(2, &out);
    m_tracks = static_cast<Cartela::Map::LogTrack::ILogTrackManager*>(out);
}

EngineRig::~EngineRig()
{
    m_engine->Shutdown();
    m_engine->Release();
}

// Two rounds: events that running events post (a relation deselecting its marker) are
// queued before the first barrier has run, so the second barrier comes after them.
void EngineRig::Flush()
{
    for (int round = 0; round < 2; ++round)
    {
        std::promise<void> done;
        if (m_engine->GetEventHandler().Post(new Barrier(done), 0))
            done.get_future().wait();
    }
}

Cartela::Map::Marker::IMarker* EngineRig::CreateMarker(const GeoPosition& position, int32_t status,
                                                       int32_t trackId)
{
    MarkerCreateInfo info;
    info.status = status;
    Cartela::Map::Marker::IMarker* marker = nullptr;
    m_markers->CreateMarker(&marker, &info, &position, trackId);
    return marker;
}

// Points on a short line north-east from (8340, 2130), notify on the last one.
Cartela::Map::LogTrack::ILogTrack* EngineRig::CreateTrack(int points)
{
    Cartela::Map::LogTrack::ILogTrack* track = nullptr;
    int reserved = 0;
    const std::wstring name = L"log";
    m_tracks->CreateLogTrack(&track, &reserved, 0, &name);
    for (int i = 0; i < points; ++i)
    {
        const GeoPosition position(8340.0 + i, 2130.0 + i);
        track->GetPointSet()->AddPoint(45000.0 + i / 86400.0, &position, i == points - 1);
    }
    return track;
}

} // namespace CartelaTest
