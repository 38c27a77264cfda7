#include "cartela/CRelationSet.h"

#include <new>

namespace Cartela::Map::MachingRelation
{

CRelationship* CRelationSet::Find(int32_t trackId)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_relations.find(trackId);
    return found == m_relations.end() ? nullptr : found->second.get();
}

CRelationship* CRelationSet::GetOrCreate(int32_t trackId)
{
    if (trackId == -1)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::unique_ptr<CRelationship>& slot = m_relations[trackId];
    if (!slot)
        slot.reset(new (std::nothrow) CRelationship(trackId, m_markerManager));
    return slot.get();
}

void CRelationSet::Remove(int32_t trackId)
{
    CRelationship* relation = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        auto found = m_relations.find(trackId);
        if (found == m_relations.end())
            return;
        relation = found->second.get();
        m_retired.push_back(std::move(found->second));
        m_relations.erase(found);
    }
    relation->Retire();
}

} // namespace Cartela::Map::MachingRelation
