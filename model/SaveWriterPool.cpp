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

private:
    SaveWriterPool* pool_;
    Job* job_;
};

SaveWriterPool::SaveWriterPool(int threads)
{
    const int count = std::max(1, threads);
    threads_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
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
        jobs_.push_back(std::move(job));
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
        changed_.wait(lock,
                      [this, &next]
                      {
                          next = std::find_if(jobs_.begin(), jobs_.end(),
                                              [](const std::shared_ptr<Job>& job)
                                              { return job->state == Job::kQueued; });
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
