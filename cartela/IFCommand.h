#pragma once

#include <cstdint>

namespace Cartela::Map
{

// A unit of work handed to another thread. Whoever receives it owns it: the thread that
// runs it deletes it afterwards, or deletes it unrun when it is stopping.
class IFCommand
{
public:
    virtual ~IFCommand() = default;
    virtual int32_t Execute() = 0;
};

} // namespace Cartela::Map
