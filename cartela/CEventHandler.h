#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "cartela/IEventHandler.h"
#include "foundation/XpMessageQueue.h"
#include "foundation/XpOwnedThread.h"
#include "foundation/XpThread.h"

namespace Cartela::Map
{

// The library's event thread: runs posted commands one at a time in posting order.
class CEventHandler : public IEventHandler
{
public:
    static constexpr unsigned int kCommandMessage = XP_WM_USER + 100;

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

    bool IsRunning() const { return m_threadId.load() != 0; }
    XpThreadId GetThreadId() const { return m_threadId.load(); }
    bool IsStopping() const { return m_stopping.load(); }

private:
    static int ThreadMain(void* argument);
    static void DiscardMessage(const XpMsg& msg);
    void RunMessageLoop();
    void RunCommand(IFCommand* command);

    std::mutex m_control;
    XpOwnedThread m_thread;
    std::atomic<XpThreadId> m_threadId{0};
    std::atomic<bool> m_stopping{false};
    // Start waits until the new thread has its queue, so no early post is lost.
    std::mutex m_readyLock;
    std::condition_variable m_readySignal;
    bool m_ready = false;
};

} // namespace Cartela::Map
