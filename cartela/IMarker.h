#pragma once

#include <cstdint>

#include "cartela/CartelaApi.h"
#include "cartela/GeoPosition.h"
#include "cartela/MarkerCreateInfo.h"

namespace Cartela::Map::Marker
{

class IMarkerEvent;

// One map marker, made and owned by the marker manager. Results: 0 success, 1 for a null
// argument.
class CARTELA_API IMarker
{
public:
    virtual ~IMarker() = default;
    virtual int32_t AddListener(IMarkerEvent* listener) = 0;
    virtual int32_t RemoveListener(IMarkerEvent* listener) = 0;
    virtual int32_t GetId(int32_t* id) = 0;
    // previous: the status before the last SetStatus.
    virtual int32_t GetStatus(int32_t* status, bool previous) = 0;
    virtual int32_t SetStatus(int32_t status) = 0;
    // The marker's own (file) position.
    virtual int32_t GetPosition(GeoPosition* position) = 0;
    virtual int32_t GetLastPosition(GeoPosition* position) = 0;
    // The matched position given at creation or by SetPosition.
    virtual int32_t GetAssignedPosition(GeoPosition* position) = 0;
    virtual int32_t SetPosition(const GeoPosition* position) = 0;
    virtual int32_t GetInfo(MarkerCreateInfo* info) = 0;
    // source 0 the file position, 1 the assigned position.
    virtual int32_t RevertPosition(int32_t source) = 0;
    // The position last set or reverted to becomes the marker's own position.
    virtual int32_t CommitPosition() = 0;
};

} // namespace Cartela::Map::Marker
