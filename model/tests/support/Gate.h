#pragma once

#include <condition_variable>
#include <mutex>

// A one-way door between test threads: Wait blocks until Open. Lets a test hold a
// handler thread inside a command for exactly as long as it needs, without sleeps.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

    // Waits for Open, for the given time at most (a limit that only ends a hung test);
    // true when the gate was opened.
    template <typename Duration> bool WaitFor(Duration limit)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return open_; });
    }

    bool IsOpen()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};
