#include "cartela/CRelationSet.h"

#include <new>

namespace Cartela::Map::MachingRelation
{

CRelationship* CRelationSet::Find(int32_t trackId)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_live.find(trackId);
    return found == m_live.end() ? nullptr : found->second;
}

CRelationship* CRelationSet::GetOrCreate(int32_t trackId)
{
    if (trackId == -1)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (CRelationship* live = Find(trackId))
        return live;
    std::unique_ptr<CRelationship> made(new (std::nothrow) CRelationship(trackId, m_markerManager));
    if (!made)
        return nullptr;
    m_made.push_back(std::move(made));
    m_live[trackId] = m_made.back().get();
    return m_made.back().get();
}

void CRelationSet::Remove(int32_t trackId)
{
    CRelationship* relation = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        auto found = m_live.find(trackId);
        if (found == m_live.end())
            return;
        relation = found->second;
        m_live.erase(found);
    }
    relation->Retire();
}

} // namespace Cartela::Map::MachingRelation
