#pragma once
// The lookups the marker and the track manager share over their entries by id: finding
// one, the lowest one no removal has claimed yet (removing all goes from there, so two
// removals running at once never both go on with one entry), and the claim a removal
// takes on an entry. The caller holds its manager's state lock.

#include <cstdint>
#include <map>

#include "cartela/CRefPtr.h"

namespace Cartela::Map
{

template <class T> using IdRegistry = std::map<int32_t, CRefPtr<T>>;

template <class T> T* FindRegistered(const IdRegistry<T>& entries, int32_t id)
{
    auto found = entries.find(id);
    return found == entries.end() ? nullptr : found->second.Get();
}

template <class T> bool LowestUnclaimedIdIn(const IdRegistry<T>& entries, int32_t* id)
{
    for (const auto& [entryId, entry] : entries)
    {
        if (!entry->IsBeingRemoved())
        {
            *id = entryId;
            return true;
        }
    }
    return false;
}

// The entry for its removal, or null when there is none or another removal claimed it
// first; a claimed entry is no longer the selected one.
template <class T>
CRefPtr<T> ClaimRegistered(const IdRegistry<T>& entries, int32_t id, CRefPtr<T>* selected)
{
    T* entry = FindRegistered(entries, id);
    if (entry == nullptr || !entry->ClaimRemoval())
        return nullptr;
    if (*selected == entry)
        selected->Reset();
    return entry;
}

} // namespace Cartela::Map
