/*
 * Keeps two independent stores, each under its own lock: the set of failed log ids and the queue
 * of messages. Queueing does not consult the set; AddFailedLog's result tells a caller whether the
 * failure is new. Messages leave the queue either through ShowAll, which displays them, or through
 * TakeFirst, which hands them over.
 */
#include "model/PendingMessageList.h"

#include "foundation/XpPath.h"
#include "model/ILogContent.h"
#include "model/ILogDataProvider.h"
#include "model/IShellMessages.h"
#include "model/LogHeader.h"
#include "model/ShellMessages.h"

bool PendingMessageList::AddFailedLog(int logId)
{
    std::lock_guard<std::mutex> lock(failedLock_);
    return failedLogs_.insert(logId).second;
}

bool PendingMessageList::ContainsFailedLog(int logId)
{
    std::lock_guard<std::mutex> lock(failedLock_);
    return failedLogs_.count(logId) != 0;
}

void PendingMessageList::RemoveFailedLog(int logId)
{
    std::lock_guard<std::mutex> lock(failedLock_);
    failedLogs_.erase(logId);
}

void PendingMessageList::ClearFailedLogs()
{
    std::lock_guard<std::mutex> lock(failedLock_);
    failedLogs_.clear();
}

void PendingMessageList::QueueLogFailure(int logId, int kind)
{
    // Loaded once, so the null check and the later calls use the same provider even if
    // SetLogProvider runs meanwhile.
    ILogDataProvider* provider = provider_.load();
    if (provider == nullptr || provider->GetCount() < 1)
    {
        return;
    }
    // The file name is taken while the log is still listed; the log list's own lock
    // comes after this one, never the other way round.
    std::lock_guard<std::mutex> lock(messagesLock_);
    ILogContent* log = provider->GetLog(logId, nullptr, false, nullptr);
    // The log may have left the list since the count was checked, and the lookup then finds
    // nothing to name.
    if (log == nullptr || log->GetHeader() == nullptr)
    {
        return;
    }
    messages_.push_back({kind, XpPathGetFileName(log->GetHeader()->GetPath())});
}

int PendingMessageList::GetQueuedCount()
{
    std::lock_guard<std::mutex> lock(messagesLock_);
    return static_cast<int>(messages_.size());
}

bool PendingMessageList::PeekFirst(Message* message)
{
    std::lock_guard<std::mutex> lock(messagesLock_);
    if (messages_.empty())
    {
        return false;
    }
    *message = messages_.front();
    return true;
}

void PendingMessageList::PopFirst()
{
    std::lock_guard<std::mutex> lock(messagesLock_);
    // The lock was released after the peek, so the queue may have been emptied in between.
    if (!messages_.empty())
    {
        messages_.pop_front();
    }
}

// Reading and removing happen under one lock, so two callers of this method cannot receive the
// same queued entry.
bool PendingMessageList::TakeFirst(Message* message)
{
    std::lock_guard<std::mutex> lock(messagesLock_);
    if (messages_.empty())
    {
        return false;
    }
    *message = messages_.front();
    messages_.pop_front();
    return true;
}

void PendingMessageList::ShowAll()
{
    // A call made while another is showing returns at once, which keeps boxes from stacking. The
    // running loop peeks again after each box and so also shows messages queued in the meantime.
    if (showing_.exchange(true))
    {
        return;
    }
    Message message;
    // PeekFirst copies the message and releases the lock, so other threads can queue failures
    // while the box is open. The entry stays counted by GetQueuedCount until it is popped after
    // the box.
    while (PeekFirst(&message))
    {
        SetMessageQueueBusy(true);
        // Any kind other than 1 is shown as a broken file.
        const int code = message.kind == 1 ? IShellMessages::kErrorLogFileMissing
                                           : IShellMessages::kErrorLogFileBroken;
        ShowErrorMessage(code, message.fileName, nullptr);
        SetMessageQueueBusy(false);
        ShowQueuedMessages();
        PopFirst();
    }
    showing_.store(false);
}
