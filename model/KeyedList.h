#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The ordered, id-keyed list behind the log list and the content list. Positions are
// what the panes show; ids are the map track and marker ids, stable while an entry
// lives. Every entry is reachable both ways, so the two maps and the id vector must
// always agree: positions_[ids_[i]] == i for every i. Lookups by id are hashed, and a
// removal renumbers only the entries behind it, so lists of many thousand pictures stay
// cheap to change.
//
// What the list holds decides what it owns: by default each object alone (a
// std::unique_ptr), with std::shared_ptr a share that others may hold too, and with a
// plain T* nothing (a view of objects owned elsewhere). An entry removed, cleared or left
// at the list's end goes as its holder says.
//
// The list has no lock; its manager guards it with the manager's own list lock.
template <class T, class Holder = std::unique_ptr<T>> class KeyedList
{
public:
    static constexpr int kNone = -1;

    KeyedList() = default;
    KeyedList(const KeyedList&) = delete;
    KeyedList& operator=(const KeyedList&) = delete;

    int GetCount() const { return static_cast<int>(ids_.size()); }

    int GetIdAt(int position) const
    {
        if (!IsPosition(position))
        {
            return kNone;
        }
        return ids_[static_cast<std::size_t>(position)];
    }

    int GetIndex(int id) const
    {
        if (id == kNone)
        {
            return kNone;
        }
        auto found = positions_.find(id);
        return found == positions_.end() ? kNone : found->second;
    }

    bool GetAt(int position, T** object) const { return Get(GetIdAt(position), object); }

    bool Get(int id, T** object) const
    {
        if (id == kNone)
        {
            return false;
        }
        auto found = objects_.find(id);
        if (found == objects_.end())
        {
            return false;
        }
        if (object != nullptr)
        {
            *object = Raw(found->second);
        }
        return true;
    }

    // The listed holder of the id (to take a share of a shared object), or null.
    const Holder* Find(int id) const
    {
        auto found = objects_.find(id);
        return found == objects_.end() ? nullptr : &found->second;
    }

    // Inserts at a position from 0 to the count and moves the later entries one down.
    // Refused (false, the object stays with the caller: nothing is moved from it) for a
    // position outside that range, the id -1 or an id already listed, any of which
    // would break the index.
    bool InsertAt(int position, int id, Holder&& object)
    {
        if (position < 0 || position > GetCount() || !CanTake(id))
        {
            return false;
        }
        ids_.insert(ids_.begin() + position, id);
        objects_[id] = std::move(object);
        RenumberFrom(position);
        return true;
    }

    // Puts the entry before the first existing object e for which comesBefore(object, e)
    // holds, or at the end; with a "strictly later" predicate, equal keys keep their
    // insertion order. Returns the new position, or -1 when the id is refused as in
    // InsertAt.
    template <class Predicate> int InsertSorted(int id, Holder&& object, Predicate comesBefore)
    {
        if (!CanTake(id))
        {
            return kNone;
        }
        int position = GetCount();
        for (int i = 0; i < GetCount(); ++i)
        {
            if (comesBefore(Raw(object), Raw(objects_.at(ids_[static_cast<std::size_t>(i)]))))
            {
                position = i;
                break;
            }
        }
        InsertAt(position, id, std::move(object));
        return position;
    }

    // Inserts a run of new entries, given in the order they were added, in one pass: the
    // run is sorted (stably, so equal keys keep their order of adding) and merged into
    // the list, which must already be in the predicate's order. The result is the same
    // as one InsertSorted per entry in the run's order, at the cost of one renumbering.
    // For each entry of the run, the out gets the position that such a one-by-one insert
    // would have reported at its turn (so listeners that replay the inserts in that order
    // build the same list), or -1 for an id refused as in InsertAt. The list takes the
    // holders of the entries it lists; a refused entry stays in the run.
    template <class Predicate>
    void InsertRun(std::vector<std::pair<int, Holder>>& run, Predicate comesBefore,
                   std::vector<int>* insertPositions)
    {
        insertPositions->assign(run.size(), kNone);
        std::vector<std::size_t> order;
        std::unordered_set<int> taken;
        for (std::size_t i = 0; i < run.size(); ++i)
        {
            if (run[i].second != nullptr && CanTake(run[i].first) &&
                taken.insert(run[i].first).second)
            {
                order.push_back(i);
            }
        }
        if (order.empty())
        {
            return;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b)
                         { return comesBefore(Raw(run[a].second), Raw(run[b].second)); });
        // Merge: an old entry stays ahead of every new one that does not come before it.
        std::vector<int> merged;
        merged.reserve(ids_.size() + order.size());
        std::vector<int> finalPosition(run.size(), kNone);
        std::size_t next = 0;
        for (int id : ids_)
        {
            T* listed = Raw(objects_.at(id));
            while (next < order.size() && comesBefore(Raw(run[order[next]].second), listed))
            {
                finalPosition[order[next]] = static_cast<int>(merged.size());
                merged.push_back(run[order[next]].first);
                ++next;
            }
            merged.push_back(id);
        }
        for (; next < order.size(); ++next)
        {
            finalPosition[order[next]] = static_cast<int>(merged.size());
            merged.push_back(run[order[next]].first);
        }
        const int firstChanged = finalPosition[order.front()];
        for (std::size_t i : order)
        {
            objects_[run[i].first] = std::move(run[i].second);
        }
        ids_ = std::move(merged);
        RenumberFrom(firstChanged);
        ReplayPositions(order, finalPosition, insertPositions);
    }

    // Removes the entry of the id (an unknown id changes nothing); the object goes as
    // its holder says, once the list agrees with itself again.
    void Remove(int id)
    {
        auto found = objects_.find(id);
        if (found == objects_.end())
        {
            return;
        }
        [[maybe_unused]] Holder leaving = std::move(found->second);
        const int position = positions_.at(id);
        objects_.erase(found);
        positions_.erase(id);
        ids_.erase(ids_.begin() + position);
        RenumberFrom(position);
    }

    void RebuildIndex() { RenumberFrom(0); }

    // Forgets every entry; each object goes as its holder says.
    void Clear()
    {
        ids_.clear();
        objects_.clear();
        positions_.clear();
    }

    const std::vector<int>& GetIds() const { return ids_; }

    // Gives the list a new order. Only a rearrangement of the listed ids is accepted,
    // so a reorder can neither lose nor invent an entry.
    bool SetOrder(std::vector<int> ids)
    {
        if (!IsRearrangement(ids))
        {
            return false;
        }
        ids_ = std::move(ids);
        RebuildIndex();
        return true;
    }

private:
    bool IsPosition(int position) const { return position >= 0 && position < GetCount(); }

    bool CanTake(int id) const { return id != kNone && objects_.find(id) == objects_.end(); }

    void RenumberFrom(int position)
    {
        for (int i = position; i < GetCount(); ++i)
        {
            positions_[ids_[static_cast<std::size_t>(i)]] = i;
        }
    }

    bool IsRearrangement(const std::vector<int>& ids) const
    {
        if (ids.size() != ids_.size())
        {
            return false;
        }
        std::unordered_set<int> seen;
        for (int id : ids)
        {
            if (objects_.find(id) == objects_.end() || !seen.insert(id).second)
            {
                return false;
            }
        }
        return true;
    }

    // The position an entry of the run had at its turn of a one-by-one insert: its final
    // position, less the entries of the run that come before it in the final order but
    // were added after it (counted with a Fenwick tree over the run's sorted ranks).
    static void ReplayPositions(const std::vector<std::size_t>& order,
                                const std::vector<int>& finalPosition,
                                std::vector<int>* insertPositions)
    {
        std::vector<int> rank(finalPosition.size(), kNone);
        for (std::size_t r = 0; r < order.size(); ++r)
        {
            rank[order[r]] = static_cast<int>(r);
        }
        std::vector<int> tree(order.size() + 1, 0);
        for (std::size_t i = 0; i < finalPosition.size(); ++i)
        {
            if (rank[i] == kNone)
            {
                continue;
            }
            int earlierBefore = 0;
            for (int k = rank[i]; k > 0; k -= k & -k)
            {
                earlierBefore += tree[static_cast<std::size_t>(k)];
            }
            (*insertPositions)[i] = finalPosition[i] - rank[i] + earlierBefore;
            for (int k = rank[i] + 1; k <= static_cast<int>(order.size()); k += k & -k)
            {
                ++tree[static_cast<std::size_t>(k)];
            }
        }
    }

    static T* Raw(T* object) { return object; }
    template <class Pointer> static T* Raw(const Pointer& object) { return object.get(); }

    std::vector<int> ids_;
    std::unordered_map<int, Holder> objects_;
    std::unordered_map<int, int> positions_;
};
