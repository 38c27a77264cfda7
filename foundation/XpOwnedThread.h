#pragma once

// The one owner of a worker thread, held by the object whose memory the thread works on.
// That object stops its thread (with whatever signal the thread's loop heeds) and joins
// it here before it ends; a handle that still holds a thread at its end reports the
// fault and waits for the thread (see ~XpThread), so a thread never outlives its owner.

#include <memory>

#include "foundation/XpError.h"
#include "foundation/XpThread.h"

class XpOwnedThread
{
public:
    XpOwnedThread() = default;
    XpOwnedThread(XpOwnedThread&&) noexcept = default;
    XpOwnedThread& operator=(XpOwnedThread&&) = delete;
    XpOwnedThread(const XpOwnedThread&) = delete;
    XpOwnedThread& operator=(const XpOwnedThread&) = delete;
    ~XpOwnedThread() = default;

    // Starts function(argument) on a new thread. False when no thread can be started, or
    // while this handle still holds one (which stays as it is).
    bool Start(XpThread::ThreadFunction function, void* argument);

    // Waits for the thread, empties the handle and returns the function's result, as
    // XpThread::Join does: XP_E_INVALID_HANDLE for an empty handle, and
    // XP_E_WAIT_FOR_SELF from the thread itself, which leaves the handle as it is.
    XpError Join();

    bool IsStarted() const { return thread_ != nullptr; }
    // 0 while empty.
    XpThreadId GetThreadId() const { return thread_ ? thread_->GetThreadId() : 0; }
    bool IsCurrentThread() const { return XpThread::IsCurrentThread(thread_.get()); }
    // XP_E_INVALID_HANDLE while empty.
    XpError LowerPriority();

private:
    std::unique_ptr<XpThread> thread_;
};
