/*
 * Collects error messages, a busy flag and a count of queued shows under one mutex, so one thread
 * can report while another reads. The three are independent: setting the flag or counting a show
 * leaves the error list alone, and Clear resets them together.
 */
#include "model/ShellMessageRecorder.h"

void ShellMessageRecorder::SetMessageQueueBusy(bool busy)
{
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = busy;
}

void ShellMessageRecorder::ShowErrorMessage(int errorCode, const XpString& argument, void* owner)
{
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(ErrorMessage{errorCode, argument, owner});
}

void ShellMessageRecorder::ShowQueuedMessages()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++queuedShows_;
}

std::vector<ShellMessageRecorder::ErrorMessage> ShellMessageRecorder::GetErrorMessages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made before the lock is released, so later errors or a Clear do not touch the
    // caller's list.
    return errors_;
}

bool ShellMessageRecorder::IsMessageQueueBusy() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_;
}

int ShellMessageRecorder::GetQueuedShowCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queuedShows_;
}

void ShellMessageRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.clear();
    busy_ = false;
    queuedShows_ = 0;
}
