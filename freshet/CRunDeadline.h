#pragma once
// The time limit of one update run. A server that sends a byte now and then never
// stalls long enough for a transfer to give up, and would hold the run for ever; at the
// limit the expiry runs once, on the watch's own thread. The watch stops and joins that
// thread when it goes, whether or not the limit was reached.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CRunDeadline
{
public:
    CRunDeadline(std::chrono::milliseconds limit, std::function<void()> expiry);
    ~CRunDeadline();
    CRunDeadline(const CRunDeadline&) = delete;
    CRunDeadline& operator=(const CRunDeadline&) = delete;

private:
    void Watch(std::chrono::steady_clock::time_point end);

    std::function<void()> expiry_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool over_ = false;
    std::thread thread_;
};
