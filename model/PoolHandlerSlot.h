#pragma once

#include <atomic>

#include "model/CEventHandler.h"

// One pool worker and the flag that tells the dispatcher it sits idle between two
// commands. The flag starts set: a worker that has not run anything yet is idle.
class PoolHandlerSlot
{
public:
    PoolHandlerSlot();
    ~PoolHandlerSlot();

    PoolHandlerSlot(const PoolHandlerSlot&) = delete;
    PoolHandlerSlot& operator=(const PoolHandlerSlot&) = delete;

    CEventHandler& GetHandler() { return handler_; }
    const CEventHandler& GetHandler() const { return handler_; }
    bool IsIdle() const { return idle_.load(); }

private:
    // Declared before the handler, which points at it until the handler is gone.
    std::atomic<bool> idle_{true};
    CEventHandler handler_;
};
