#pragma once

#include <array>

#include "model/CEventHandler.h"
#include "model/CEventHandlerImp.h"
#include "model/PoolHandlerSlot.h"

// The model's dispatcher: a handler thread of its own that hands every posted command
// on to the serial handler (toPool false: one at a time, in posting order) or to one of
// the pool handlers (toPool true: side by side). A pool command goes to the first idle
// pool handler, else to the next one in turn.
class CEventHandlerManager final : public CEventHandlerImp
{
public:
    static constexpr int kPoolSize = 3;

    CEventHandlerManager();
    // Stops the dispatcher and its workers when the owner has not done so.
    ~CEventHandlerManager() override;

    const CEventHandler& GetSerialHandler() const { return serial_; }
    const PoolHandlerSlot& GetPoolSlot(int index) const
    {
        return pool_.at(static_cast<size_t>(index));
    }

protected:
    // Starts the workers.
    void OnThreadStart() override;
    // Forwards one command.
    void OnMessage(const XpMsg& msg) override;
    // Stops the workers; each lets its running command finish and deletes the rest.
    void OnThreadEnd() override;

private:
    int ChoosePoolHandler() const;
    static void Forward(CEventHandlerImp& target, IFCommand* command);

    CEventHandler serial_;
    std::array<PoolHandlerSlot, kPoolSize> pool_;
};
