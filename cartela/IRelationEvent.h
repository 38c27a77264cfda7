#pragma once

#include <cstdint>

namespace Cartela::Map::MachingRelation
{

// Told by a relation when markers join or leave it; the count is the new one.
class IRelationEvent
{
public:
    virtual ~IRelationEvent() = default;
    virtual void OnMarkerLinked(int32_t count) = 0;
    virtual void OnMarkerUnlinked(int32_t count) = 0;
};

} // namespace Cartela::Map::MachingRelation
