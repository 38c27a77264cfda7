/*
 * Decides from a change count and the time since the previous change, held back or not, whether a
 * change is passed on; unsigned subtraction keeps that gap right when the clock wraps.
 */
#include "ui/FinetuneThrottle.h"

#include <chrono>

uint32_t FinetuneThrottle::TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool FinetuneThrottle::Pass(bool final)
{
    const uint32_t now = clock_();
    if (!final)
    {
        ++counter_;
        if (counter_ < kEvery && now - lastTick_ < kQuietMs)
        {
            lastTick_ = now;
            return false;
        }
    }
    counter_ = 0;
    lastTick_ = now;
    return true;
}
