#pragma once
// Thins the offsets a dragged slider or a held spin button produces: a change passes
// after 100 ms without changes or as every 15th change; the others are held back. Final
// changes (the user let go) always pass. The clock is a seam for tests.

#include <cstdint>
#include <functional>

class FinetuneThrottle
{
public:
    using Clock = std::function<uint32_t()>;

    // Milliseconds of a monotonic clock; wraps like a tick count.
    static uint32_t TickCount();

    explicit FinetuneThrottle(Clock clock = TickCount) : clock_(std::move(clock)) {}

    // True when the change is to be passed on.
    bool Pass(bool final);

private:
    static constexpr uint16_t kEvery = 15;
    static constexpr uint32_t kQuietMs = 100;

    Clock clock_;
    uint16_t counter_ = 0;
    uint32_t lastTick_ = 0;
};
