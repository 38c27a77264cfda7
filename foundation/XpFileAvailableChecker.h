#pragma once
// Runs a test on a path (is the file there, can it be opened) on worker threads, so that
// a slow or hanging volume does not hold up the caller. Of all the workers started, only
// the first one's answer counts: a later check may finish sooner, but the caller waits
// for the answer to the question it asked first.
//
// The test must not destroy its own checker: the worker goes on using it afterwards.

#include <deque>
#include <functional>

#include "foundation/XpCriticalSection.h"
#include "foundation/XpManualEvent.h"
#include "foundation/XpOwnedThread.h"
#include "foundation/XpString.h"

class XpFileAvailableChecker
{
public:
    using Test = std::function<bool(const XpString& path)>;

    XpFileAvailableChecker() = default;
    // Waits for every worker still running.
    virtual ~XpFileAvailableChecker();
    XpFileAvailableChecker(const XpFileAvailableChecker&) = delete;
    XpFileAvailableChecker& operator=(const XpFileAvailableChecker&) = delete;

    // Runs test(path) on a new worker. XP_E_OUT_OF_MEMORY when no thread can be started.
    XpError Start(const XpString& path, Test test);
    // Waits up to `seconds` (-1: no limit) for the first worker's answer; XP_E_TIMEOUT
    // when it has not come by then.
    XpError WaitAnswer(int seconds, bool* answer);

private:
    struct StartRecord;
    static int WorkerThread(void* startRecord);

    XpCriticalSection lock_;       // the worker list, against starts and the destructor
    XpCriticalSection answerLock_; // the answer, and which worker may give it
    std::deque<XpOwnedThread> workers_;
    XpManualEvent answered_;
    bool answer_ = false;
};
