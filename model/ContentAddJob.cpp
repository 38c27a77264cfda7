/*
 * Runs one add of many files on its own thread while another thread follows it. Start launches
 * ThreadProc, which hands the files to the provider with this job as monitor; calls to
 * OnContentFileDone bring progress in and carry a cancel back out. The progress count and cancel
 * flag are atomic, while the other flags and the handler are guarded by one mutex.
 */
#include "model/ContentAddJob.h"

#include <chrono>

#include "model/IContentProvider.h"

// Joins first, because the worker uses the members until it returns.
ContentAddJob::~ContentAddJob()
{
    Join();
}

bool ContentAddJob::Start()
{
    return thread_.Start(&ContentAddJob::ThreadProc, this);
}

bool ContentAddJob::WaitFor(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is needed because a closed dialog signals the same variable; on a timeout the
    // result is the flag's current value.
    return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return finished_; });
}

bool ContentAddJob::IsFinished()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

void ContentAddJob::Join()
{
    thread_.Join();
}

void ContentAddJob::SetDialogClosed()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dialogClosed_ = true;
    }
    ended_.notify_all();
}

void ContentAddJob::WaitForDialogClosed(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                    [this] { return dialogClosed_; });
}

bool ContentAddJob::SetLastFileHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (lastFileReported_)
        return false;
    onLastFile_ = std::move(handler);
    return true;
}

bool ContentAddJob::OnContentFileDone(int done, int total)
{
    done_.store(done);
    const bool goOn = !cancel_.load();
    if (done >= total || !goOn)
    {
        std::function<void()> handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Done 5 of 5, or a cancel seen at 2 of 5, both lead here; the flag lets only the
            // first take the handler.
            if (!lastFileReported_)
            {
                lastFileReported_ = true;
                handler = std::move(onLastFile_);
            }
        }
        // Called with the mutex released, so the handler may use methods of this job that lock it.
        if (handler)
            handler();
    }
    return goOn;
}

int ContentAddJob::ThreadProc(void* argument)
{
    auto* job = static_cast<ContentAddJob*>(argument);
    job->provider_->AddFilesWithMonitor(job->files_, job);
    {
        std::lock_guard<std::mutex> lock(job->mutex_);
        job->finished_ = true;
    }
    job->ended_.notify_all();
    return 0;
}
