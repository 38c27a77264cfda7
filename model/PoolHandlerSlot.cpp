/*
 * Connects a pool worker to the idle flag beside it.
 */
#include "model/PoolHandlerSlot.h"

PoolHandlerSlot::PoolHandlerSlot()
{
    // Both members are already constructed here, the flag set to true.
    handler_.SetIdleFlag(&idle_);
}

PoolHandlerSlot::~PoolHandlerSlot() = default;
