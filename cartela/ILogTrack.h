#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cartela/CartelaApi.h"
#include "cartela/LogTrackInfo.h"

namespace Cartela::Map::Marker
{
class IMarker;
}

namespace Cartela::Map::LogTrack
{

class ILogTrackEvent;
class ILogTrackPointSet;

// One log track, made and owned by the log-track manager.
class CARTELA_API ILogTrack
{
public:
    virtual ~ILogTrack() = default;
    virtual int32_t AddListener(ILogTrackEvent* listener) = 0;
    virtual int32_t RemoveListener(ILogTrackEvent* listener) = 0;
    // Owned by the track.
    virtual ILogTrackPointSet* GetPointSet() = 0;
    // Listeners hear (old, new) before the new value is stored.
    virtual int32_t SetTimeOffset(int32_t offset) = 0;
    virtual int32_t GetTimeOffset() = 0;
    // kMapFail for a null argument.
    virtual int32_t GetId(int32_t* id) = 0;
    virtual int32_t SetName(const std::wstring* name) = 0;
    virtual int32_t GetInfo(LogTrackInfo* info) = 0;
    // Appends the linked markers in ascending id.
    virtual int32_t GetMarkers(std::vector<Marker::IMarker*>& markers) = 0;
    virtual bool HasMarkers() = 0;
};

} // namespace Cartela::Map::LogTrack
