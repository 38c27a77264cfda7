#include "foundation/XpFileAvailableChecker.h"

#include <memory>
#include <new>

#include "foundation/XpSingleLock.h"

struct XpFileAvailableChecker::StartRecord
{
    XpString path;
    Test test;
    XpFileAvailableChecker* checker;
};

XpFileAvailableChecker::~XpFileAvailableChecker()
{
    XpSingleLock lock(&lock_);
    // Workers still running look at the list under the answer lock; they find it empty
    // now and give no answer any more.
    std::deque<XpOwnedThread> workers;
    {
        XpSingleLock listed(&answerLock_);
        workers.swap(workers_);
    }
    for (XpOwnedThread& worker : workers)
    {
        // A worker that destroys its own checker cannot wait for itself; it is left to end
        // by itself (see the class comment).
        if (worker.IsStarted() && !worker.IsCurrentThread())
            worker.Join();
    }
}

XpError XpFileAvailableChecker::Start(const XpString& path, Test test)
{
    std::unique_ptr<StartRecord> record(new (std::nothrow)
                                            StartRecord{path, std::move(test), this});
    if (!record)
        return XP_E_OUT_OF_MEMORY;
    XpSingleLock lock(&lock_);
    // The worker looks for itself at the head of the list under the answer lock, so it
    // must not look before it is listed.
    XpSingleLock listed(&answerLock_);
    XpOwnedThread worker;
    if (!worker.Start(&XpFileAvailableChecker::WorkerThread, record.get()))
        return XP_E_OUT_OF_MEMORY;
    record.release(); // the worker frees it
    workers_.push_back(std::move(worker));
    return XP_S_OK;
}

XpError XpFileAvailableChecker::WaitAnswer(int seconds, bool* answer)
{
    const XpError waited = answered_.TimedLock(seconds);
    if (waited != XP_S_OK)
        return waited;
    XpSingleLock lock(&answerLock_);
    if (answer != nullptr)
        *answer = answer_;
    return XP_S_OK;
}

int XpFileAvailableChecker::WorkerThread(void* startRecord)
{
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(startRecord));
    const bool available = record->test ? record->test(record->path) : false;
    XpFileAvailableChecker& checker = *record->checker;
    XpSingleLock lock(&checker.answerLock_);
    if (!checker.workers_.empty() && checker.workers_.front().IsCurrentThread())
    {
        checker.answer_ = available;
        checker.answered_.SetState(true);
    }
    return XP_S_OK;
}
