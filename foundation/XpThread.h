#pragma once

// Worker threads: a plain function with one argument on a thread of its own, whose
// result the starter collects with Join.
//
// The locale is process-wide on Linux and set once by each program's main, so a new
// thread does not set it again; nor does it change the floating-point rounding mode.

#include <cstdint>
#include <memory>
#include <thread>

#include "foundation/XpError.h"

// The kernel's id of a thread (never 0 for a running thread). Posts to a thread's
// message queue and the owner of a mutex are named by it.
using XpThreadId = uint32_t;

XpThreadId XpGetCurrentThreadId();

class XpThread
{
public:
    using ThreadFunction = int (*)(void* argument);

    XpThread();
    // A thread is joined by its owner (see XpOwnedThread). One not joined when its object
    // goes is its owner's fault: it is reported, and then waited for rather than left
    // running on memory its owner is about to free. Only a thread that deletes its own
    // object cannot wait for itself; that is reported and the thread ends by itself.
    virtual ~XpThread();

    XpThread(const XpThread&) = delete;
    XpThread& operator=(const XpThread&) = delete;

    // Starts function(argument) on a new thread; the thread id is known on return.
    // Null when no thread can be started.
    static XpThread* Create(ThreadFunction function, void* argument);

    // Waits for the thread to end, deletes the object and returns the function's result.
    // A null thread gives XP_E_INVALID_HANDLE; joining the calling thread itself gives
    // XP_E_WAIT_FOR_SELF at once and leaves the object alone.
    static XpError Join(XpThread* thread);

    // One step below the thread's current scheduling priority; XP_E_PRIORITY_NOT_CHANGED when
    // refused.
    XpError LowerPriority();

    XpThreadId GetThreadId() const { return threadId_; }
    static bool IsCurrentThread(const XpThread* thread);

    static void Sleep(unsigned int milliseconds);
    static void Yield();

private:
    struct StartRecord;
    struct ExitState;

    static void ThreadEntry(std::unique_ptr<StartRecord> record);

    std::thread thread_;
    XpThreadId threadId_ = 0;
    std::shared_ptr<ExitState> exit_;
};
