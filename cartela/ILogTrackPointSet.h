#pragma once

#include <cstdint>

#include "cartela/CartelaApi.h"
#include "cartela/GeoPosition.h"

namespace Cartela::Map::LogTrack
{

// The stored points of one log track. A point with a time already stored replaces that
// point's position; notify tells the track that its points changed (the model sets it on
// the last point of a log only).
class CARTELA_API ILogTrackPointSet
{
public:
    virtual ~ILogTrackPointSet() = default;
    virtual int32_t AddPoint(double time, const GeoPosition* position, bool notify) = 0;
};

} // namespace Cartela::Map::LogTrack
