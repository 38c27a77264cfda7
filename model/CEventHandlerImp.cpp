/*
 * Runs one thread that takes commands from its own message queue and hands each to OnMessage,
 * which a derived class can pass on to Execute. Start publishes the thread id only when the thread
 * is ready, and Post, Stop and the destructor of a derived class all read that id to tell whether
 * there is a thread to talk to. Stop raises stopping_, posts the quit message and waits for
 * ended_. The ready_ and ended_ flags change under lifeMutex_, while the id and stopping_ are
 * atomics that are read without it.
 */
#include "model/CEventHandlerImp.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "foundation/XpReportSwallowed.h"

CEventHandlerImp::CEventHandlerImp() = default;

CEventHandlerImp::~CEventHandlerImp() = default;

bool CEventHandlerImp::Post(IFCommand* command, bool toPool)
{
    XpThreadId thread = threadId_.load();
    if (thread == 0 || stopping_.load())
    {
        return false;
    }
    // A false result from the queue leaves the command with the caller as well.
    return XpMessageQueue::Post(thread, kMsgRunCommand, reinterpret_cast<uintptr_t>(command),
                                toPool ? 1 : 0);
}

void CEventHandlerImp::Start()
{
    // Stop leaves stopping_ set, so a stopped handler never gets past this check.
    if (thread_.IsStarted() || stopping_.load())
    {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(lifeMutex_);
        ready_ = false;
        ended_ = false;
    }
    if (!thread_.Start(&CEventHandlerImp::ThreadProc, this))
    {
        // The id is still 0 here, so Post refuses commands and Stop returns at once.
        return;
    }
    WaitUntilReady();
    // Published after the wait, because by then the new thread has created its queue; until then
    // Post refuses.
    threadId_.store(thread_.GetThreadId());
}

void CEventHandlerImp::Stop()
{
    XpThreadId thread = threadId_.load();
    if (thread == 0)
    {
        return;
    }
    // Set before the quit message is posted: commands queued ahead of it still reach Execute,
    // which now deletes them instead of running them.
    stopping_.store(true);
    XpMessageQueue::Post(thread, XP_WM_QUIT, 0, 0);
    WaitUntilEnded();
    OnThreadEnd();
    thread_.Join();
    // Makes a second Stop, such as the one from a destructor, return at once.
    threadId_.store(0);
}

void CEventHandlerImp::SetCallerPump(CallerPump pump, int waitMs)
{
    callerPump_ = pump;
    // The lower bound keeps Stop from spinning without a pause: 0 becomes 1 ms, and 60000 becomes
    // 5000.
    callerWaitMs_ = std::clamp(waitMs, 1, kLongestStopWaitMs);
}

void CEventHandlerImp::LowerPriority(int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        thread_.LowerPriority();
    }
}

void CEventHandlerImp::Execute(IFCommand* command)
{
    // Takes ownership first, so the early return and a throwing command both delete it.
    std::unique_ptr<IFCommand> owned(command);
    if (!owned || stopping_.load())
    {
        return;
    }
    // A failing command must not take the handler thread with it.
    try
    {
        owned->Execute();
    }
    catch (...)
    {
        XpReportSwallowed("event handler: command");
    }
}

int CEventHandlerImp::ThreadProc(void* self)
{
    auto* handler = static_cast<CEventHandlerImp*>(self);
    // The queue has to exist before ready_ is announced, since Start then lets other threads post
    // to it.
    XpMessageQueue::Create();
    // Commands that reach the queue behind the quit message are never taken out by the
    // loop; the queue hands them back here as the thread ends.
    XpMessageQueue::SetDiscardHandler(&CEventHandlerImp::DeleteLeftCommand);
    // Announced after OnThreadStart, so that a started dispatcher has its workers too.
    handler->OnThreadStart();
    handler->Announce(&handler->ready_);
    handler->RunMessageLoop();
    handler->OnThreadEnd();
    handler->Announce(&handler->ended_);
    return 0;
}

void CEventHandlerImp::DeleteLeftCommand(const XpMsg& msg)
{
    // Only this message carries a command pointer in wParam, so no other may be deleted through
    // it.
    if (msg.message == kMsgRunCommand)
    {
        delete reinterpret_cast<IFCommand*>(msg.wParam);
    }
}

void CEventHandlerImp::RunMessageLoop()
{
    XpMsg msg;
    while (XpMessageQueue::Get(&msg))
    {
        if (msg.message == kMsgRunCommand)
        {
            HandleCommandMessage(msg);
        }
    }
}

void CEventHandlerImp::HandleCommandMessage(const XpMsg& msg)
{
    if (idle_ != nullptr)
    {
        idle_->store(false);
    }
    try
    {
        OnMessage(msg);
    }
    catch (...)
    {
        XpReportSwallowed("event handler: message");
    }
    if (idle_ != nullptr)
    {
        // Reached after a throw too, since the catch above swallows it; otherwise the handler
        // would look busy for good.
        idle_->store(true);
    }
}

void CEventHandlerImp::WaitUntilEnded()
{
    // Each timeout gives the caller's pump one turn; with callerWaitMs_ at 50, that is about every
    // 50 ms.
    while (!WaitForEnd(callerWaitMs_))
    {
        ServeCaller();
    }
}

void CEventHandlerImp::ServeCaller()
{
    if (callerPump_ == nullptr)
    {
        return;
    }
    // Whatever a caller's message does, the handler is only stopped once its thread has
    // ended, so the wait goes on.
    try
    {
        callerPump_();
    }
    catch (...)
    {
        XpReportSwallowed("event handler: caller's message");
    }
}

bool CEventHandlerImp::WaitForEnd(int waitMs)
{
    std::unique_lock<std::mutex> lock(lifeMutex_);
    return lifeChanged_.wait_for(lock, std::chrono::milliseconds(waitMs),
                                 [this] { return ended_; });
}

void CEventHandlerImp::Announce(bool* flag)
{
    // Holding the mutex keeps the change from slipping in between a waiter's test of the flag and
    // its sleep, which would lose the wakeup.
    std::lock_guard<std::mutex> lock(lifeMutex_);
    *flag = true;
    lifeChanged_.notify_all();
}

void CEventHandlerImp::WaitUntilReady()
{
    std::unique_lock<std::mutex> lock(lifeMutex_);
    lifeChanged_.wait(lock, [this] { return ready_; });
}
