/*
 * Admits memory-heavy work by a byte count kept under one mutex: Take blocks until the request
 * fits, and the Share it returns gives the bytes back on destruction or when assigned over.
 */
#include "media/XpJpegTranscodeBudget.h"

XpJpegTranscodeBudget::XpJpegTranscodeBudget(uint64_t limit) : limit_(limit) {}

XpJpegTranscodeBudget& XpJpegTranscodeBudget::Process()
{
    static XpJpegTranscodeBudget budget(kXpJpegTranscodeBudget);
    return budget;
}

XpJpegTranscodeBudget::Share XpJpegTranscodeBudget::Take(uint64_t bytes)
{
    std::unique_lock<std::mutex> hold(lock_);
    ++waiting_;
    // With a limit of 100 and 60 held, a request for 50 waits, as 110 is too much; with no holders
    // even 150 passes.
    freed_.wait(hold, [this, bytes] { return holders_ == 0 || held_ + bytes <= limit_; });
    --waiting_;
    held_ += bytes;
    ++holders_;
    return Share(this, bytes);
}

uint64_t XpJpegTranscodeBudget::Held() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return held_;
}

int XpJpegTranscodeBudget::Waiting() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return waiting_;
}

void XpJpegTranscodeBudget::Give(uint64_t bytes)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        held_ -= bytes;
        --holders_;
    }
    // Waiters ask for different sizes, so waking just one could pick a request that still does not
    // fit while another would.
    freed_.notify_all();
}

XpJpegTranscodeBudget::Share::Share(Share&& other) noexcept
    : budget_(other.budget_), bytes_(other.bytes_)
{
    // Emptied so that the source's destructor does not give the same bytes back again.
    other.budget_ = nullptr;
    other.bytes_ = 0;
}

XpJpegTranscodeBudget::Share& XpJpegTranscodeBudget::Share::operator=(Share&& other) noexcept
{
    if (this != &other)
    {
        Release();
        budget_ = other.budget_;
        bytes_ = other.bytes_;
        other.budget_ = nullptr;
        other.bytes_ = 0;
    }
    return *this;
}

XpJpegTranscodeBudget::Share::~Share()
{
    Release();
}

void XpJpegTranscodeBudget::Share::Release()
{
    if (budget_ != nullptr)
        budget_->Give(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}
