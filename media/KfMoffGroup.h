#pragma once
// A handle on one group of an open movie group file, handed out by
// KfMoffStore::GetGroup. A handle may outlive its store: the store's destructor detaches
// it, and from then on it gives nothing.

#include <array>
#include <cstdint>

#include "media/XpPixmap.h"

class KfMoffStore;

class KfMoffGroup
{
public:
    KfMoffGroup(KfMoffStore* store, int position, uint32_t kind,
                const std::array<uint32_t, 4>& values);

    // A new upright picture of the group, or null: for a group of kind 6 `which` is an
    // entry id, for other kinds the entry's place in the group. The caller deletes it.
    XpPixmap24NoHandle* LoadThumbnail(int which);

    int GetPosition() const { return position_; }
    uint32_t GetKind() const { return kind_; }
    const std::array<uint32_t, 4>& GetValues() const { return values_; }
    bool IsDetached() const { return store_ == nullptr; }

private:
    friend class KfMoffStore;
    void Detach() { store_ = nullptr; }

    KfMoffStore* store_;
    int position_;
    uint32_t kind_;
    std::array<uint32_t, 4> values_;
};
