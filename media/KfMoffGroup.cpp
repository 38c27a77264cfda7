/*
 * Passes picture requests on to the store with the group's kind, and gives null once the store has
 * detached the handle.
 */
#include "media/KfMoffGroup.h"

#include "media/KfMoffStore.h"

KfMoffGroup::KfMoffGroup(KfMoffStore* store, int position, uint32_t kind,
                         const std::array<uint32_t, 4>& values)
    : store_(store), position_(position), kind_(kind), values_(values)
{
}

XpPixmap24NoHandle* KfMoffGroup::LoadThumbnail(int which)
{
    if (!store_)
        return nullptr;
    return store_->LoadPicture(kind_, which);
}
