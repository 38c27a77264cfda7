/*
 * Makes, finds and retires the relation of each track. Removal ends only the lookup: the object
 * stays in made_, and a later GetOrCreate for the same track makes a new one.
 */
#include "cartela/CRelationSet.h"

#include <new>

namespace Cartela::Map::MachingRelation
{

CRelationship* CRelationSet::Find(int32_t trackId)
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    auto found = live_.find(trackId);
    return found == live_.end() ? nullptr : found->second;
}

CRelationship* CRelationSet::GetOrCreate(int32_t trackId)
{
    if (trackId == -1)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // Find takes the same lock again, which the recursive mutex allows.
    if (CRelationship* live = Find(trackId))
        return live;
    std::unique_ptr<CRelationship> made(new (std::nothrow) CRelationship(trackId, markerManager_));
    if (!made)
        return nullptr;
    made_.push_back(std::move(made));
    live_[trackId] = made_.back().get();
    return made_.back().get();
}

void CRelationSet::Remove(int32_t trackId)
{
    CRelationship* relation = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(lock_);
        auto found = live_.find(trackId);
        if (found == live_.end())
            return;
        relation = found->second;
        live_.erase(found);
    }
    // Called after the lock is released, since Retire may wait for a listener call in progress;
    // the erase above lets only one caller get here per relation.
    relation->Retire();
}

} // namespace Cartela::Map::MachingRelation
