#pragma once
// Logs whose points failed to load during a match, and the messages about them that
// wait until the windowed part asks for them. A log is reported once while it stays in
// the failed set, however many contents try it.

#include <atomic>
#include <deque>
#include <mutex>
#include <set>

#include "foundation/XpString.h"

class ILogDataProvider;

class PendingMessageList
{
public:
    struct Message
    {
        int kind = 0; // the load failure: 1 file cannot be opened, 2 not a readable log
        XpString fileName;
    };

    void SetLogProvider(ILogDataProvider* provider) { provider_.store(provider); }

    // True when the log was not in the set before.
    bool AddFailedLog(int logId);
    bool ContainsFailedLog(int logId);
    void RemoveFailedLog(int logId);
    void ClearFailedLogs();

    // Queues a message naming the log's file; nothing for an id that names no log.
    void QueueLogFailure(int logId, int kind);
    // On the UI thread: shows every queued message, one box at a time.
    void ShowAll();

    int GetQueuedCount();
    bool TakeFirst(Message* message);

private:
    bool PeekFirst(Message* message);
    void PopFirst();

    std::set<int> failedLogs_;
    std::mutex failedLock_;
    std::deque<Message> messages_;
    std::mutex messagesLock_;
    std::atomic<bool> showing_{false};
    std::atomic<ILogDataProvider*> provider_{nullptr};
};
