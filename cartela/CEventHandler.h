#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "cartela/IEventHandler.h"
#include "cartela/MessageIds.h"
#include "foundation/XpMessageQueue.h"
#include "foundation/XpOwnedThread.h"
#include "foundation/XpThread.h"

namespace Cartela::Map
{

// The library's event thread: runs posted commands one at a time in posting order.
class CEventHandler : public IEventHandler
{
public:
    CEventHandler() = default;
    ~CEventHandler() override;

    CEventHandler(const CEventHandler&) = delete;
    CEventHandler& operator=(const CEventHandler&) = delete;

    // Starts the thread unless one runs; returns once it accepts posts. False when no
    // thread can be started.
    bool Start();
    bool Post(IFCommand* command, int32_t reserved) override;
    // Ends the thread and waits for it; commands still queued are deleted unrun.
    void Stop();

    bool IsRunning() const { return threadId_.load() != 0; }
    XpThreadId GetThreadId() const { return threadId_.load(); }
    bool IsStopping() const { return stopping_.load(); }

private:
    static int ThreadMain(void* argument);
    static void DiscardMessage(const XpMsg& msg);
    void RunMessageLoop();
    void RunCommand(IFCommand* command);

    std::mutex control_;
    XpOwnedThread thread_;
    std::atomic<XpThreadId> threadId_{0};
    std::atomic<bool> stopping_{false};
    // Start waits until the new thread has its queue, so no early post is lost.
    std::mutex readyLock_;
    std::condition_variable readySignal_;
    bool ready_ = false;
};

} // namespace Cartela::Map
