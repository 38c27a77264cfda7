#include "cartela/CMapView.h"

#include "cartela/MapResult.h"

namespace Cartela::Map::MapView
{

CMapView::~CMapView()
{
    // The pane goes first, so no wake-up can reach a view half torn down.
    DestroyWindow();
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.clear();
}

int32_t CMapView::PostPageCommand(ICommandImp* command)
{
    std::unique_ptr<ICommandImp> owned(command);
    if (!owned || !HasWindow())
        return kMapOk;
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.push_back(std::move(owned));
    }
    if (IWebPane* pane = Pane())
        pane->RequestWake();
    return kMapOk;
}

int32_t CMapView::RunOnViewThread(ICommandImp* command, XpThreadId viewThread)
{
    if (command == nullptr)
        return kMapOk;
    if (viewThread != 0 && XpGetCurrentThreadId() == viewThread)
    {
        std::unique_ptr<ICommandImp> owned(command);
        return owned->Execute();
    }
    return PostPageCommand(command);
}

// One command at a time leaves the queue, so commands that a running one posts (through
// listeners) come after it, in order.
void CMapView::RunQueuedCommands()
{
    for (;;)
    {
        std::unique_ptr<ICommandImp> command;
        {
            std::lock_guard<std::mutex> lock(queueLock_);
            if (queue_.empty())
                return;
            command = std::move(queue_.front());
            queue_.pop_front();
        }
        if (IsLoaded())
            command->Execute();
    }
}

} // namespace Cartela::Map::MapView
