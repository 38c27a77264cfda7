#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cartela/CartelaApi.h"

namespace Cartela::Map::LogTrack
{

class ILogTrack;
class ILogTrackManagerEvent;

// The map's log tracks, one per GPS log. Track ids are 2 << 16 | n and never repeat
// within a run. Results: 0 success, 1 for a null argument or an unknown id, kMapFail
// where noted.
class CARTELA_API ILogTrackManager
{
public:
    virtual ~ILogTrackManager() = default;
    virtual int32_t AddListener(ILogTrackManagerEvent* listener) = 0;
    virtual int32_t RemoveListener(ILogTrackManagerEvent* listener) = 0;
    // 1 when track or reserved is null, or no track can be made (also once every id of
    // the kind has been handed out).
    virtual int32_t CreateLogTrack(ILogTrack** track, void* reserved, int32_t timeOffset,
                                   const std::wstring* name) = 0;
    virtual int32_t RemoveAllLogTracks() = 0;
    virtual int32_t RemoveLogTrack(ILogTrack* track) = 0;
    virtual int32_t RemoveLogTrackById(int32_t id) = 0;
    virtual int32_t SelectLogTrack(int32_t id) = 0;
    // kMapFail while the map page is not loaded.
    virtual int32_t ShowLogTracks(const std::vector<int32_t>& ids, bool show, bool adjustScope) = 0;
    virtual int32_t GetCount(int32_t* count) = 0;
    // Ascending id order.
    virtual int32_t GetAt(uint32_t index, ILogTrack** track) = 0;
    virtual int32_t Find(int32_t id, ILogTrack** track) = 0;
    virtual int32_t FitScopeToTracks() = 0;
};

} // namespace Cartela::Map::LogTrack
