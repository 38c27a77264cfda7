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
    if (threadId_.load() == XpGetCurrentThreadId())
        return true;
    std::lock_guard<std::mutex> control(control_);
    if (thread_.IsStarted())
        return true;
    stopping_ = false;
    {
        std::lock_guard<std::mutex> ready(readyLock_);
        ready_ = false;
    }
    if (!thread_.Start(&CEventHandler::ThreadMain, this))
        return false;
    {
        std::unique_lock<std::mutex> ready(readyLock_);
        readySignal_.wait(ready, [this] { return ready_; });
    }
    threadId_ = thread_.GetThreadId();
    return true;
}

bool CEventHandler::Post(IFCommand* command, int32_t /*reserved*/)
{
    if (command == nullptr)
        return false;
    const XpThreadId thread = threadId_.load();
    if (thread != 0 &&
        XpMessageQueue::Post(thread, kMsgRunCommand, reinterpret_cast<uintptr_t>(command), 0))
        return true;
    delete command;
    return false;
}

void CEventHandler::Stop()
{
    std::lock_guard<std::mutex> control(control_);
    if (!thread_.IsStarted())
        return;
    stopping_ = true;
    XpMessageQueue::Post(thread_.GetThreadId(), XP_WM_QUIT, 0, 0);
    // A listener that stops the library from the event thread itself cannot wait for
    // its own end; the thread leaves its loop and a later Stop collects it.
    if (thread_.IsCurrentThread())
        return;
    thread_.Join();
    threadId_ = 0;
}

int CEventHandler::ThreadMain(void* argument)
{
    auto* handler = static_cast<CEventHandler*>(argument);
    // Commands left in the queue when the thread ends are owned pointers: delete them.
    XpMessageQueue::SetDiscardHandler(&CEventHandler::DiscardMessage);
    {
        std::lock_guard<std::mutex> ready(handler->readyLock_);
        handler->ready_ = true;
    }
    handler->readySignal_.notify_all();
    handler->RunMessageLoop();
    return 0;
}

void CEventHandler::DiscardMessage(const XpMsg& msg)
{
    if (msg.message == kMsgRunCommand)
        delete reinterpret_cast<IFCommand*>(msg.wParam);
}

void CEventHandler::RunMessageLoop()
{
    XpMsg msg;
    while (XpMessageQueue::Get(&msg))
    {
        if (msg.message != kMsgRunCommand)
            continue;
        auto* command = reinterpret_cast<IFCommand*>(msg.wParam);
        if (!stopping_.load())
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
