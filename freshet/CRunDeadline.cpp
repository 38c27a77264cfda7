/*
 * Waits on its own thread until the limit passes or the destructor sets over_, and calls the
 * expiry only in the first case.
 */
#include "freshet/CRunDeadline.h"

CRunDeadline::CRunDeadline(std::chrono::milliseconds limit, std::function<void()> expiry)
    : expiry_(std::move(expiry))
{
    thread_ = std::thread(&CRunDeadline::Watch, this, std::chrono::steady_clock::now() + limit);
}

CRunDeadline::~CRunDeadline()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        over_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CRunDeadline::Watch(std::chrono::steady_clock::time_point end)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (changed_.wait_until(lock, end, [this] { return over_; }))
            return;
    }
    // Runs without mutex_, but the destructor's join waits for it, so the owner must not destroy
    // the watch while holding a lock the expiry takes.
    expiry_();
}
