#include "cartela/CEventHandler.h"

#include "cartela/IFCommand.h"
#include "foundation/XpReportSwallowed.h"

namespace Cartela::Map
{

CEventHandler::~CEventHandler()
{
    Stop();
}

bool CEventHandler::Start()
{
    // A listener asking for a manager runs on the event thread, which may be the very
    // thread a concurrent Stop waits for while holding the control lock.
    if (m_threadId.load() == XpGetCurrentThreadId())
        return true;
    std::lock_guard<std::mutex> control(m_control);
    if (m_thread.IsStarted())
        return true;
    m_stopping = false;
    {
        std::lock_guard<std::mutex> ready(m_readyLock);
        m_ready = false;
    }
    if (!m_thread.Start(&CEventHandler::ThreadMain, this))
        return false;
    {
        std::unique_lock<std::mutex> ready(m_readyLock);
        m_readySignal.wait(ready, [this] { return m_ready; });
    }
    m_threadId = m_thread.GetThreadId();
    return true;
}

bool CEventHandler::Post(IFCommand* command, int32_t /*reserved*/)
{
    if (command == nullptr)
        return false;
    const XpThreadId thread = m_threadId.load();
    if (thread != 0 &&
        XpMessageQueue::Post(thread, kCommandMessage, reinterpret_cast<uintptr_t>(command), 0))
        return true;
    delete command;
    return false;
}

void CEventHandler::Stop()
{
    std::lock_guard<std::mutex> control(m_control);
    if (!m_thread.IsStarted())
        return;
    m_stopping = true;
    XpMessageQueue::Post(m_thread.GetThreadId(), XP_WM_QUIT, 0, 0);
    // A listener that stops the library from the event thread itself cannot wait for
    // its own end; the thread leaves its loop and a later Stop collects it.
    if (m_thread.IsCurrentThread())
        return;
    m_thread.Join();
    m_threadId = 0;
}

int CEventHandler::ThreadMain(void* argument)
{
    auto* handler = static_cast<CEventHandler*>(argument);
    // Commands left in the queue when the thread ends are owned pointers: delete them.
    XpMessageQueue::SetDiscardHandler(&CEventHandler::DiscardMessage);
    {
        std::lock_guard<std::mutex> ready(handler->m_readyLock);
        handler->m_ready = true;
    }
    handler->m_readySignal.notify_all();
    handler->RunMessageLoop();
    return 0;
}

void CEventHandler::DiscardMessage(const XpMsg& msg)
{
    if (msg.message == kCommandMessage)
        delete reinterpret_cast<IFCommand*>(msg.wParam);
}

void CEventHandler::RunMessageLoop()
{
    XpMsg msg;
    while (XpMessageQueue::Get(&msg))
    {
        if (msg.message != kCommandMessage)
            continue;
        auto* command = reinterpret_cast<IFCommand*>(msg.wParam);
        if (!m_stopping.load())
            RunCommand(command);
        delete command;
    }
}

void CEventHandler::RunCommand(IFCommand* command)
{
    // A listener that throws must not end the delivery of every later event.
    try
    {
        command->Execute();
    }
    catch (...)
    {
        XpReportSwallowed("map event handler: command");
    }
}

} // namespace Cartela::Map
