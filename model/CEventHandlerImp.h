#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "foundation/XpMessageQueue.h"
#include "foundation/XpOwnedThread.h"
#include "foundation/XpThread.h"
#include "model/IEventHandler.h"
#include "model/IFCommand.h"
#include "model/MessageIds.h"

// One handler thread with a message loop over its own thread message queue. A command
// travels as the message kMsgRunCommand with the command in wParam and the pool flag
// in lParam.
//
// Owner's order: construct, Start, any number of Posts, Stop, destroy. A handler is
// started once; after Stop it takes no commands again.
//
// Ownership of a command is handed over exactly once: Post either queues it (the
// handler side deletes it, after it ran, after it threw, or unrun when stopping, also
// when it is still queued as the thread ends) or refuses it (the caller keeps it).
class CEventHandlerImp : public IEventHandler
{
public:
    // The longest single wait of Stop, so that a caller that serves its own messages
    // between waits never goes unserved for longer.
    static constexpr int kLongestStopWaitMs = 5000;

    // Serves one pending message of the calling thread, so that an owner on the UI thread
    // can keep its windows working while it waits for the handler to stop.
    using CallerPump = void (*)();

    CEventHandlerImp();
    // Does not stop the thread: the owner calls Stop first (a thread left running is
    // reported and waited for).
    ~CEventHandlerImp() override;

    CEventHandlerImp(const CEventHandlerImp&) = delete;
    CEventHandlerImp& operator=(const CEventHandlerImp&) = delete;

    // False, leaving the command with the caller, while no thread runs or once the
    // handler is stopping.
    bool Post(IFCommand* command, bool toPool) override;
    using IEventHandler::Post;
    // Returns once the new thread takes posts and OnThreadStart has run. Does nothing while a
    // thread is held, or for a handler that has been stopped.
    virtual void Start();
    // Ends the thread and waits until it has ended; returns at once when no thread runs.
    // Commands still queued are deleted unrun.
    virtual void Stop();

    // Sets the pump that this handler's Stop calls between its waits on the thread that
    // calls Stop (null: the default, which just waits), and how long each of those waits
    // lasts (at most kLongestStopWaitMs). Set by the owner before it calls Stop.
    void SetCallerPump(CallerPump pump, int waitMs);

    // 0 while no thread runs.
    XpThreadId GetThreadId() const { return threadId_.load(); }
    bool IsStopping() const { return stopping_.load(); }

    // Lowers the scheduling priority of the running thread by this many steps.
    void LowerPriority(int steps);

    // Pool handlers only, before Start: the flag that says the handler sits between two
    // commands. It is cleared while a command message is handled.
    void SetIdleFlag(std::atomic<bool>* idle) { idle_ = idle; }

protected:
    // On the new thread, before its message loop.
    virtual void OnThreadStart() = 0;
    // One command message.
    virtual void OnMessage(const XpMsg& msg) = 0;
    // After the loop on the handler thread, and once more on the thread that called Stop.
    virtual void OnThreadEnd() = 0;
    // Runs the command unless the handler is stopping, and deletes it in every case.
    virtual void Execute(IFCommand* command);

private:
    static int ThreadProc(void* self);
    static void DeleteLeftCommand(const XpMsg& msg);

    void RunMessageLoop();
    void HandleCommandMessage(const XpMsg& msg);
    void WaitUntilEnded();
    void ServeCaller();
    bool WaitForEnd(int waitMs);
    void Announce(bool* flag);
    void WaitUntilReady();

    XpOwnedThread thread_;
    std::atomic<XpThreadId> threadId_{0};
    std::atomic<bool>* idle_ = nullptr;
    std::atomic<bool> stopping_{false};
    CallerPump callerPump_ = nullptr;
    int callerWaitMs_ = kLongestStopWaitMs;

    // The thread's start and end, as the starter and the stopper wait for them.
    std::mutex lifeMutex_;
    std::condition_variable lifeChanged_;
    bool ready_ = false;
    bool ended_ = false;
};
