#pragma once

#include <cstdint>

#include "cartela/CartelaApi.h"

namespace Cartela::Map
{

// The library's one engine. The caller gives it back through Release, never deletes it.
class CARTELA_API IMapEngine
{
public:
    static constexpr int32_t kMapManager = 0;
    static constexpr int32_t kMarkerManager = 1;
    static constexpr int32_t kLogTrackManager = 2;

    virtual ~IMapEngine() = default;
    // Destroys the engine and every object it made; all pointers from it go stale.
    virtual void Release() = 0;
    // Stops the event thread; events still queued are dropped unrun. Harmless twice.
    virtual void Shutdown() = 0;
    // kind 0 IMapManager*, 1 IMarkerManager*, 2 ILogTrackManager*; starts the event
    // thread. kMapFail (and *out null) for a null out or an unknown kind.
    virtual int32_t GetManager(int32_t kind, void** out) = 0;
};

} // namespace Cartela::Map
