#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "cartela/CRelationship.h"

namespace Cartela::Map::MachingRelation
{

// The relations of the engine, by track id. Only track creation makes relations.
class CRelationSet
{
public:
    CRelationSet() = default;
    CRelationSet(const CRelationSet&) = delete;
    CRelationSet& operator=(const CRelationSet&) = delete;

    void SetMarkerManager(Marker::IInternalMarkerManager* markerManager)
    {
        m_markerManager = markerManager;
    }

    // The live relation of the track, or null.
    CRelationship* Find(int32_t trackId);
    // Null for -1 or when no relation can be made.
    CRelationship* GetOrCreate(int32_t trackId);
    // Retires the track's relation (see CRelationship::Retire).
    void Remove(int32_t trackId);

private:
    Marker::IInternalMarkerManager* m_markerManager = nullptr;
    std::recursive_mutex m_lock;
    // Every relation made, owned here until the set goes: a relation outlives its track,
    // since events already queued may still call it as a listener.
    std::vector<std::unique_ptr<CRelationship>> m_made;
    // The live relation of each track, pointing into m_made.
    std::map<int32_t, CRelationship*> m_live;
};

} // namespace Cartela::Map::MachingRelation
