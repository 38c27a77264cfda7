#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

// The ordered, id-keyed list behind the log list and the content list. Positions are
// what the panes show; ids are the map track and marker ids, stable while an entry
// lives. Every entry is reachable both ways, so the two maps and the id vector must
// always agree: positions_[ids_[i]] == i for every i.
//
// The list has no lock; its manager guards it with the manager's own list lock.
template <class T>
class KeyedList {
public:
    static constexpr int kNone = -1;

    explicit KeyedList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
    KeyedList(const KeyedList&) = delete;
    KeyedList& operator=(const KeyedList&) = delete;

    // An owning list that is destroyed takes its objects with it: nothing else holds
    // them once the manager that made the list is gone.
    ~KeyedList() { DeleteOwnedObjects(); }

    bool OwnsObjects() const { return ownsObjects_; }

    int GetCount() const { return static_cast<int>(ids_.size()); }

    int GetIdAt(int position) const
    {
        if (!IsPosition(position)) {
            return kNone;
        }
        return ids_[static_cast<std::size_t>(position)];
    }

    int GetIndex(int id) const
    {
        if (id == kNone) {
            return kNone;
        }
        auto found = positions_.find(id);
        return found == positions_.end() ? kNone : found->second;
    }

    bool GetAt(int position, T** object) const { return Get(GetIdAt(position), object); }

    bool Get(int id, T** object) const
    {
        if (id == kNone) {
            return false;
        }
        auto found = objects_.find(id);
        if (found == objects_.end()) {
            return false;
        }
        if (object != nullptr) {
            *object = found->second;
        }
        return true;
    }

    // Inserts at a position from 0 to the count and moves the later entries one down.
    // Refused (false, the object stays with the caller) for a position outside that
    // range, the id -1 or an id already listed, any of which would break the index.
    bool InsertAt(int position, int id, T* object)
    {
        if (position < 0 || position > GetCount() || !CanTake(id)) {
            return false;
        }
        ids_.insert(ids_.begin() + position, id);
        objects_[id] = object;
        RenumberFrom(position);
        return true;
    }

    // Puts the entry before the first existing object e for which comesBefore(object, e)
    // holds, or at the end; with a "strictly later" predicate, equal keys keep their
    // insertion order. Returns the new position, or -1 when the id is refused as in
    // InsertAt.
    template <class Predicate>
    int InsertSorted(int id, T* object, Predicate comesBefore)
    {
        if (!CanTake(id)) {
            return kNone;
        }
        int position = GetCount();
        for (int i = 0; i < GetCount(); ++i) {
            if (comesBefore(object, objects_.at(ids_[static_cast<std::size_t>(i)]))) {
                position = i;
                break;
            }
        }
        InsertAt(position, id, object);
        return position;
    }

    // Removes the entry of the id (an unknown id changes nothing); an owning list
    // deletes the object.
    void Remove(int id)
    {
        auto found = objects_.find(id);
        if (found == objects_.end()) {
            return;
        }
        T* object = found->second;
        objects_.erase(found);
        positions_.erase(id);
        std::erase(ids_, id);
        RebuildIndex();
        if (ownsObjects_) {
            delete object;
        }
    }

    void RebuildIndex() { RenumberFrom(0); }

    // Forgets every entry without deleting anything: the caller has taken the objects.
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
        if (!IsRearrangement(ids)) {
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
        for (int i = position; i < GetCount(); ++i) {
            positions_[ids_[static_cast<std::size_t>(i)]] = i;
        }
    }

    bool IsRearrangement(const std::vector<int>& ids) const
    {
        if (ids.size() != ids_.size()) {
            return false;
        }
        std::map<int, bool> seen;
        for (int id : ids) {
            if (objects_.find(id) == objects_.end() || !seen.emplace(id, true).second) {
                return false;
            }
        }
        return true;
    }

    void DeleteOwnedObjects()
    {
        if (!ownsObjects_) {
            return;
        }
        for (auto& entry : objects_) {
            delete entry.second;
        }
        objects_.clear();
    }

    std::vector<int> ids_;
    std::map<int, T*> objects_;
    std::map<int, int> positions_;
    bool ownsObjects_;
};
