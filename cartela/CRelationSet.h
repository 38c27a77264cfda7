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
        markerManager_ = markerManager;
    }

    // The live relation of the track, or null.
    CRelationship* Find(int32_t trackId);
    // Null for -1 or when no relation can be made.
    CRelationship* GetOrCreate(int32_t trackId);
    // Retires the track's relation (see CRelationship::Retire).
    void Remove(int32_t trackId);

private:
    Marker::IInternalMarkerManager* markerManager_ = nullptr;
    std::recursive_mutex lock_;
    // Every relation made, owned here until the set goes: a relation outlives its track,
    // since events already queued may still call it as a listener.
    std::vector<std::unique_ptr<CRelationship>> made_;
    // The live relation of each track, pointing into made_.
    std::map<int32_t, CRelationship*> live_;
};

} // namespace Cartela::Map::MachingRelation
