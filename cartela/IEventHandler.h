#pragma once

#include <cstdint>

namespace Cartela::Map
{

class IFCommand;

// Where the library's notifications go to reach the listeners on the event thread.
class IEventHandler
{
public:
    virtual ~IEventHandler() = default;
    // Takes the command in every case: false when no event thread runs, and the command
    // is then deleted at once rather than left with a caller that never frees it. A null
    // command is refused.
    virtual bool Post(IFCommand* command, int32_t reserved) = 0;
};

} // namespace Cartela::Map
