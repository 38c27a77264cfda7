#pragma once
// The worker half of an add of many files to the content list: its own copy of the list,
// the thread that adds them (format detection, reading, matching), and the progress the
// model reports. The window that shows the progress polls it, may cancel it, and is told
// of the last file before the model reports the end of the add.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/XpOwnedThread.h"
#include "foundation/XpString.h"
#include "model/IContentAddMonitor.h"

class IContentProvider;

class ContentAddJob : public IContentAddMonitor
{
public:
    ContentAddJob(IContentProvider* provider, std::vector<XpString> files)
        : provider_(provider), files_(std::move(files))
    {
    }
    ~ContentAddJob() override;
    ContentAddJob(const ContentAddJob&) = delete;
    ContentAddJob& operator=(const ContentAddJob&) = delete;

    // Starts the worker; false when it cannot be created.
    bool Start();
    // Waits up to the time for the add to end; true when it has.
    bool WaitFor(int milliseconds);
    bool IsFinished();
    // Joins the worker (waiting without limit).
    void Join();
    // The handler runs on the worker once the last file has been read or the add was
    // stopped, before the model lists its last run and reports the end, so what it posts
    // to the window comes before those reports. False, and nothing is kept, when that
    // moment has passed already.
    bool SetLastFileHandler(std::function<void()> handler);
    // The progress dialog is gone (UI thread); WaitForDialogClosed waits for that, up to
    // the time (worker).
    void SetDialogClosed();
    void WaitForDialogClosed(int milliseconds);
    void Cancel() { cancel_.store(true); }
    bool IsCancelled() const { return cancel_.load(); }
    int GetDone() const { return done_.load(); }
    int GetTotal() const { return static_cast<int>(files_.size()); }

    // IContentAddMonitor, on the worker.
    bool OnContentFileDone(int done, int total) override;

    static int ThreadProc(void* argument);

private:
    IContentProvider* provider_;
    std::vector<XpString> files_;
    XpOwnedThread thread_;
    std::atomic<int> done_{0};
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    bool lastFileReported_ = false;
    bool dialogClosed_ = false;
    std::function<void()> onLastFile_;
};
