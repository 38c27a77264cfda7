#pragma once
// A one-shot hand-over between a worker and the UI thread: Set releases one Wait and
// the event resets itself. Abandon releases every present and later Wait for good, so a
// worker never waits for a window that has gone.
#include <condition_variable>
#include <mutex>

class AutoResetEvent
{
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
        changed_.notify_one();
    }
    void Abandon()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }
    // False when the event was abandoned instead of set.
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return signalled_ || abandoned_; });
        if (abandoned_)
            return false;
        signalled_ = false;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
    bool abandoned_ = false;
};
