/*
 * Create hands a start record to the new thread, where ThreadEntry sends back its kernel id
 * through a promise and then runs the function. Create waits for that id, so the self checks in
 * Join and the destructor have a real id to compare. The result travels in an exit state that both
 * sides own, and Join reads it only after the thread has ended.
 */
#include "foundation/XpThread.h"

#include <cerrno>
#include <future>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "foundation/XpError.h"
#include "foundation/XpReportSwallowed.h"

XpThreadId XpGetCurrentThreadId()
{
    thread_local const XpThreadId id = static_cast<XpThreadId>(gettid());
    return id;
}

// Shared by the object and its thread, so that a thread whose object was deleted
// without a join still has somewhere to leave its result.
struct XpThread::ExitState
{
    int exitCode = 0;
};

struct XpThread::StartRecord
{
    ThreadFunction function = nullptr;
    void* argument = nullptr;
    std::shared_ptr<ExitState> exit;
    std::promise<XpThreadId> started;
};

XpThread::XpThread() = default;

XpThread::~XpThread()
{
    // Destroying a std::thread that is still joinable terminates the program, so both ways on from
    // here detach or join it.
    if (!thread_.joinable())
        return;
    if (IsCurrentThread(this))
    {
        XpReportFault("thread", "deleted by its own thread before a join");
        thread_.detach();
        return;
    }
    XpReportFault("thread", "its owner ended without joining it; waiting for it");
    thread_.join();
}

void XpThread::ThreadEntry(std::unique_ptr<StartRecord> record)
{
    record->started.set_value(XpGetCurrentThreadId());
    const int exitCode = record->function(record->argument);
    // The object may be gone by now; the record's own reference keeps the exit state alive.
    record->exit->exitCode = exitCode;
}

XpThread* XpThread::Create(ThreadFunction function, void* argument)
{
    auto thread = std::make_unique<XpThread>();
    auto record = std::make_unique<StartRecord>();
    record->function = function;
    record->argument = argument;
    record->exit = std::make_shared<ExitState>();
    thread->exit_ = record->exit;
    // The future must be taken before the record moves into the thread, which leaves this pointer
    // null.
    std::future<XpThreadId> started = record->started.get_future();
    try
    {
        thread->thread_ = std::thread(&XpThread::ThreadEntry, std::move(record));
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
    thread->threadId_ = started.get();
    return thread.release();
}

XpError XpThread::Join(XpThread* thread)
{
    if (thread == nullptr)
        return XP_E_INVALID_HANDLE;
    if (IsCurrentThread(thread))
        return XP_E_WAIT_FOR_SELF;
    if (thread->thread_.joinable())
        thread->thread_.join();
    // Function results and error codes share one return type, so the function should avoid the
    // values of Join's own errors.
    const int exitCode = thread->exit_ ? thread->exit_->exitCode : 0;
    delete thread;
    return exitCode;
}

XpError XpThread::LowerPriority()
{
    // Linux keeps a nice value per thread; one step lower priority is one nice step up.
    errno = 0;
    // -1 is also a valid nice value; only errno, cleared beforehand, tells a failure from it.
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId_));
    if (current == -1 && errno != 0)
        return XP_E_PRIORITY_NOT_CHANGED;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(threadId_), current + 1) != 0)
        return XP_E_PRIORITY_NOT_CHANGED;
    return XP_S_OK;
}

bool XpThread::IsCurrentThread(const XpThread* thread)
{
    return thread != nullptr && thread->threadId_ == XpGetCurrentThreadId();
}

void XpThread::Sleep(unsigned int milliseconds)
{
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal leaves the unslept rest in `remaining`, so the loop completes the full time.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

void XpThread::Yield()
{
    std::this_thread::yield();
}
