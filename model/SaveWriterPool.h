#pragma once
// The writer threads of the save walk. Each write runs whole on one thread, several
// writes run at once, and their disk waits overlap. Each write is handed the pool's
// commit gate: a picture writer holds its complete, flushed new file there until it is
// let through, so pictures change in the order of the list, and a write the walk never
// reaches (it stopped) takes no effect.
//
// The walk lets the oldest write through when it is ready to report it. A write whose new
// file has taken the picture's name lets the next one through at once: all that is left
// of it is the short watch of its old picture (IXpCommitGate::NamesTraded), which can
// still give the picture back. Such a write no longer counts among the writers, so the
// watches overlap each other and the writing of the next pictures, and the save pays
// their time once, not once per picture. A write ends only once the walk has reached it;
// one the walk never reaches gives its picture the old file back.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XpCommitGate.h"
#include "foundation/XpError.h"
#include "foundation/XpString.h"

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

    // How many writes may be at work at once (the old pictures being watched aside).
    int Threads() const { return writers_; }
    // Writes submitted and not yet finished.
    int Pending();
    // Room for another write (fewer writes at work than writers): true at once when there
    // is; otherwise lets the oldest write through and waits until there is (true) or the
    // oldest has traded names or ended (false: it is to be finished). Always false
    // without writer threads.
    bool WaitForRoom();
    void Submit(Write write);
    // Lets the oldest pending write take effect and returns its result once it ended.
    // `overlapped` tells whether another write was at work (or held its new file) at any
    // moment while this one worked.
    XpError FinishOldest(XpString* written, bool* overlapped = nullptr);
    // Every pending write not yet let through ends without taking effect, and one let
    // through that the walk has not reached gives its picture the old file back; returns
    // when none is running any more.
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
    void NamesTraded(Job* job);
    IXpCommitGate::Standing AwaitReached(Job* job, std::chrono::microseconds upTo);
    // Writes not past their trade of names, of those `started` only or all submitted
    // (the caller holds the lock).
    int AtWork(bool started) const;
    // A write let through is at work on its way to its trade (the caller holds the lock).
    bool TradeUnderWay() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> jobs_;
    // Folders whose leftovers were removed in this save, and those still to be flushed.
    std::set<std::string> swept_;
    std::set<std::string> unflushed_;
    bool closing_ = false;
    int writers_ = 0;
    std::vector<std::thread> threads_;
};
