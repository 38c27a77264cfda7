#include "model/CEventHandlerManager.h"

#include <cstdint>

namespace
{

// Serial work matters more to the user than background pool work (thumbnails, matching
// passes), and the dispatcher itself stays at the normal priority so that it always
// hands work on promptly.
constexpr int kSerialPrioritySteps = 1;
constexpr int kPoolPrioritySteps = 2;

// Which pool handler got the last command while all were busy. Process-wide: a new
// dispatcher carries on where the last one stopped.
std::atomic<uint8_t> g_roundRobin{0};

} // namespace

CEventHandlerManager::CEventHandlerManager() = default;

CEventHandlerManager::~CEventHandlerManager()
{
    Stop();
}

void CEventHandlerManager::OnThreadStart()
{
    serial_.Start();
    serial_.LowerPriority(kSerialPrioritySteps);
    for (PoolHandlerSlot& slot : pool_)
    {
        slot.GetHandler().Start();
        slot.GetHandler().LowerPriority(kPoolPrioritySteps);
    }
}

void CEventHandlerManager::OnMessage(const XpMsg& msg)
{
    auto* command = reinterpret_cast<IFCommand*>(msg.wParam);
    if (msg.lParam == 0)
    {
        Forward(serial_, command);
        return;
    }
    Forward(pool_[static_cast<size_t>(ChoosePoolHandler())].GetHandler(), command);
}

void CEventHandlerManager::OnThreadEnd()
{
    serial_.Stop();
    for (PoolHandlerSlot& slot : pool_)
    {
        slot.GetHandler().Stop();
    }
}

int CEventHandlerManager::ChoosePoolHandler() const
{
    for (int i = 0; i < kPoolSize; ++i)
    {
        if (pool_[static_cast<size_t>(i)].IsIdle())
        {
            return i;
        }
    }
    uint8_t next = static_cast<uint8_t>((g_roundRobin.load() + 1) % kPoolSize);
    g_roundRobin.store(next);
    return next;
}

void CEventHandlerManager::Forward(CEventHandlerImp& target, IFCommand* command)
{
    // The dispatcher took the command out of its own queue, so a worker that refuses it
    // (already stopping) leaves it to the dispatcher to delete.
    target.Post(std::unique_ptr<IFCommand>(command), false);
}
