#pragma once
// The writer threads of the save walk. Each write runs whole on one thread, several
// writes run at once, and their disk waits overlap. Each write is handed the pool's
// commit gate: a picture writer holds its complete, flushed new file there until the walk
// lets it through; the walk lets the oldest write through only when it is ready to report
// it, so pictures change in the order of the list, and a write the walk never reaches (it
// stopped) takes no effect.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class IXpCommitGate;

class SaveWriterPool
{
public:
    // Writes the content through the pool's gate (the write's context, which holds the
    // new file until the walk lets it through); `written` receives the path it reports
    // the result for.
    using Write = std::function<XpError(IXpCommitGate& gate, XpString* written)>;

    explicit SaveWriterPool(int threads);
    // Drops what was not let through and waits for the threads.
    ~SaveWriterPool();
    SaveWriterPool(const SaveWriterPool&) = delete;
    SaveWriterPool& operator=(const SaveWriterPool&) = delete;

    int Threads() const { return static_cast<int>(threads_.size()); }
    // Writes submitted and not yet finished.
    int Pending();
    void Submit(Write write);
    // Lets the oldest pending write take effect and returns its result once it ended.
    // `overlapped` tells whether another write was at work (or held its new file) at any
    // moment while this one worked.
    XpError FinishOldest(XpString* written, bool* overlapped = nullptr);
    // Every pending write not yet let through ends without taking effect; returns when
    // none is running any more.
    void DropPending();
    // A folder the writes renamed new files into, and the failure of its flush.
    struct FolderFailure
    {
        XpError result;
        XpString folder;
    };
    // Flushes, once each, the folders the writes renamed new files into since the last
    // call, so that their new names survive a crash; returns the folders that failed.
    // Called with no write running.
    std::vector<FolderFailure> FlushFolders();

private:
    struct Job;
    class Gate;
    void Work();
    void Run(Job& job);
    bool WaitForGo(Job* job);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> jobs_;
    // Folders whose leftovers were removed in this save, and those still to be flushed.
    std::set<std::string> swept_;
    std::set<std::string> unflushed_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};
