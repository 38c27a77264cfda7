#pragma once
// Adds a list of files to the content list (format detection, reading, matching) on a
// worker thread and returns once the add has ended. A short add only waits, with the
// busy cursor; one that is still running after a moment shows a progress dialog
// ("done / total" and a bar) with a Cancel button, and the window keeps painting the
// rows as they are listed. Cancel stops the add after the file being read; what was
// listed stays.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/XpOwnedThread.h"
#include "foundation/XpString.h"
#include "model/IContentAddMonitor.h"

class IContentProvider;
class wxWindow;

class DlgProgressCalc
{
public:
    // How long an add may run before its progress dialog is shown.
    static constexpr int kShowDelayMs = 300;

    explicit DlgProgressCalc(wxWindow* parent) : parent_(parent) {}

    void SetFiles(IContentProvider* provider, const std::vector<XpString>& files);
    // Returns once the add has ended (every file added and matched, unless cancelled);
    // false (nothing added) when no provider is set or the worker cannot start.
    bool Run();

private:
    wxWindow* parent_;
    IContentProvider* provider_ = nullptr;
    std::vector<XpString> files_;
};

// The worker's state: its own copy of the list, and the progress the model reports.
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
