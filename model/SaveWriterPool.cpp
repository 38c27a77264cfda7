#include "model/SaveWriterPool.h"

#include <algorithm>
#include <system_error>

#include "foundation/XpAbstractFile.h"
#include "foundation/XpCommitGate.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpReportSwallowed.h"

struct SaveWriterPool::Job
{
    enum State
    {
        kQueued,
        kRunning,
        kEnded
    };
    enum Go
    {
        kHeld,
        kLetThrough,
        kDropped
    };
    Write write;
    State state = kQueued;
    Go go = kHeld;
    XpError result = XP_S_OK;
    XpString written;
    // Its new file has taken the picture's name; only the watch of the old one is left.
    bool traded = false;
    // The walk has come to report it: it may end. Withdrawn: the walk stopped before it,
    // the old picture takes its name back.
    bool reached = false;
    bool withdrawn = false;
    // Its old picture has been watched long enough: only the walk's reach is missing.
    bool watched = false;
    // Another write was at work beside this one at some moment.
    bool overlapped = false;
    // The picture the write replaced, closed after the job ended (only its thread uses it).
    std::unique_ptr<XpAbstractFile> replaced;
};

class SaveWriterPool::Gate : public IXpCommitGate
{
public:
    Gate(SaveWriterPool* pool, Job* job) : pool_(pool), job_(job) {}
    // The complete file is flushed before the wait, so its disk wait overlaps the others.
    XpError AwaitCommit(XpAbstractFile& target) override
    {
        const XpError flushed = target.Flush();
        if (flushed != XP_S_OK)
            return flushed;
        return pool_->WaitForGo(job_) ? XP_S_OK : XP_E_CANCELLED;
    }
    bool ClaimLeftoverSweep(const std::string& folder) override
    {
        std::lock_guard<std::mutex> lock(pool_->mutex_);
        return pool_->swept_.insert(folder).second;
    }
    void ReleaseReplaced(std::unique_ptr<XpAbstractFile> replaced) override
    {
        job_->replaced = std::move(replaced);
    }
    bool DeferFolderFlush(const std::string& folder) override
    {
        std::lock_guard<std::mutex> lock(pool_->mutex_);
        pool_->unflushed_.insert(folder);
        return true;
    }
    void NamesTraded() override { pool_->NamesTraded(job_); }
    Standing AwaitReached(std::chrono::microseconds upTo) override
    {
        return pool_->AwaitReached(job_, upTo);
    }

private:
    SaveWriterPool* pool_;
    Job* job_;
};

namespace
{
// Threads beyond the writers, for the writes whose old pictures are still watched.
constexpr int kWatchThreads = 8;
} // namespace

SaveWriterPool::SaveWriterPool(int threads)
{
    const int count = std::max(1, threads);
    threads_.reserve(static_cast<size_t>(count + kWatchThreads));
    for (int i = 0; i < count + kWatchThreads; ++i)
    {
        try
        {
            threads_.emplace_back([this] { Work(); });
        }
        catch (const std::system_error&)
        {
            // The threads that started carry the save; with none, FinishOldest writes.
            break;
        }
    }
    writers_ = std::min(count, static_cast<int>(threads_.size()));
}

SaveWriterPool::~SaveWriterPool()
{
    DropPending();
    // Whoever ran the save reports failures; here the names are only made durable.
    (void)FlushFolders();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

int SaveWriterPool::Pending()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(jobs_.size());
}

void SaveWriterPool::Submit(Write write)
{
    auto job = std::make_shared<Job>();
    job->write = std::move(write);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Behind a write that already took the picture's place it may take effect too.
        if (!jobs_.empty() && jobs_.back()->go == Job::kLetThrough && jobs_.back()->traded)
            job->go = Job::kLetThrough;
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

int SaveWriterPool::AtWork(bool started) const
{
    return static_cast<int>(std::count_if(jobs_.begin(), jobs_.end(),
                                          [started](const std::shared_ptr<Job>& job)
                                          {
                                              return (job->state == Job::kQueued && !started) ||
                                                     (job->state == Job::kRunning && !job->traded);
                                          }));
}

bool SaveWriterPool::WaitForRoom()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (threads_.empty() || jobs_.empty())
        return false;
    const std::shared_ptr<Job> oldest = jobs_.front();
    // An oldest write that ended, or whose old picture has been watched long enough, is
    // reported first: it waits only for the walk.
    const auto ready = [&oldest] { return oldest->state == Job::kEnded || oldest->watched; };
    if (ready())
        return false;
    if (AtWork(false) < writers_)
        return true;
    // Every writer is busy: the oldest goes through now, as the walk would let it through
    // next anyway. Room comes once its names traded, or it ends.
    if (oldest->go == Job::kHeld)
        oldest->go = Job::kLetThrough;
    changed_.notify_all();
    // A write that traded names waits for the walk to reach it; the walk waits for room
    // meanwhile, as long as a write let through is at work on its way to its trade (which
    // gives room and lets the next one through). Writes waiting to be reached hold their
    // threads, so one let through may find none free: the walk reaches the oldest then.
    bool room = false;
    changed_.wait(lock,
                  [this, &oldest, &room, &ready]
                  {
                      room = AtWork(false) < writers_;
                      return room || ready() || (oldest->traded && !TradeUnderWay());
                  });
    return room && !ready();
}

bool SaveWriterPool::TradeUnderWay() const
{
    return std::any_of(jobs_.begin(), jobs_.end(),
                       [](const std::shared_ptr<Job>& job) {
                           return job->go == Job::kLetThrough && !job->traded &&
                                  job->state == Job::kRunning;
                       });
}

IXpCommitGate::Standing SaveWriterPool::AwaitReached(Job* job, std::chrono::microseconds upTo)
{
    using Standing = IXpCommitGate::Standing;
    std::unique_lock<std::mutex> lock(mutex_);
    if (upTo.count() > 0 && !job->watched)
    {
        // The watch is over: the walk may come for it.
        job->watched = true;
        changed_.notify_all();
    }
    changed_.wait_for(lock, upTo, [job] { return job->reached || job->withdrawn; });
    return job->withdrawn ? Standing::kWithdrawn
                          : (job->reached ? Standing::kFinal : Standing::kOpen);
}

void SaveWriterPool::NamesTraded(Job* job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job->traded = true;
        auto at =
            std::find_if(jobs_.begin(), jobs_.end(),
                         [job](const std::shared_ptr<Job>& each) { return each.get() == job; });
        if (at != jobs_.end() && job->go == Job::kLetThrough && ++at != jobs_.end() &&
            (*at)->go == Job::kHeld)
            (*at)->go = Job::kLetThrough;
    }
    changed_.notify_all();
}

XpError SaveWriterPool::FinishOldest(XpString* written, bool* overlapped)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (jobs_.empty())
        return XP_E_INVALID_STATE;
    std::shared_ptr<Job> job = jobs_.front();
    job->go = Job::kLetThrough;
    job->reached = true;
    if (threads_.empty())
    {
        // Without a writer thread the walk writes itself, one file after the other.
        job->state = Job::kRunning;
        lock.unlock();
        Run(*job);
        lock.lock();
    }
    changed_.notify_all();
    changed_.wait(lock, [&job] { return job->state == Job::kEnded; });
    jobs_.pop_front();
    if (written != nullptr)
        *written = job->written;
    if (overlapped != nullptr)
        *overlapped = job->overlapped;
    return job->result;
}

void SaveWriterPool::DropPending()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (const std::shared_ptr<Job>& job : jobs_)
    {
        if (job->go == Job::kHeld)
            job->go = Job::kDropped;
        // One let through behind a write that took its picture's place, which the walk
        // has not reached: its picture takes its old file back.
        else if (!job->reached)
            job->withdrawn = true;
        // One that never started ends here; the threads pass it over.
        if (job->state == Job::kQueued)
            job->state = Job::kEnded;
    }
    changed_.notify_all();
    changed_.wait(lock,
                  [this]
                  {
                      return std::all_of(jobs_.begin(), jobs_.end(),
                                         [](const std::shared_ptr<Job>& job)
                                         { return job->state == Job::kEnded; });
                  });
    jobs_.clear();
}

std::vector<SaveWriterPool::FolderFailure> SaveWriterPool::FlushFolders()
{
    std::set<std::string> folders;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folders.swap(unflushed_);
    }
    std::vector<FolderFailure> failures;
    for (const std::string& folder : folders)
    {
        if (const int failure = XpFileSys::SyncFolder(folder))
            failures.push_back(
                {XpFileSys::ErrorOf(failure, folder), XpFileSys::FromNative(folder.c_str())});
    }
    return failures;
}

bool SaveWriterPool::WaitForGo(Job* job)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [job] { return job->go != Job::kHeld; });
    return job->go == Job::kLetThrough;
}

void SaveWriterPool::Work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;)
    {
        auto next = jobs_.end();
        // A write starts when a writer is free: those whose old pictures are watched
        // leave their place to the next.
        changed_.wait(lock,
                      [this, &next]
                      {
                          next = std::find_if(jobs_.begin(), jobs_.end(),
                                              [](const std::shared_ptr<Job>& job)
                                              { return job->state == Job::kQueued; });
                          if (next != jobs_.end() && AtWork(true) >= writers_)
                              next = jobs_.end();
                          return closing_ || next != jobs_.end();
                      });
        if (next == jobs_.end())
            return;
        std::shared_ptr<Job> job = *next;
        job->state = Job::kRunning;
        for (const std::shared_ptr<Job>& other : jobs_)
        {
            if (other != job && other->state == Job::kRunning)
                other->overlapped = job->overlapped = true;
        }
        lock.unlock();
        Run(*job);
        lock.lock();
        changed_.notify_all();
    }
}

// Runs a job's write and ends the job (the caller holds no lock and notifies).
void SaveWriterPool::Run(Job& job)
{
    XpString written;
    XpError result = XP_S_OK;
    {
        Gate gate(this, &job);
        try
        {
            result = job.write(gate, &written);
        }
        catch (...)
        {
            // A write that could not even be tried is that file's failure, not the save's.
            XpReportSwallowed("save writer");
            result = XP_E_GENERIC;
        }
    }
    std::unique_ptr<XpAbstractFile> replaced = std::move(job.replaced);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job.written = written;
        job.result = result;
        job.state = Job::kEnded;
    }
    // The walk goes on while the old picture's space is freed.
    changed_.notify_all();
    replaced.reset();
}
