#pragma once

// Thin wrappers over atomic counters; both return the new value. Increments only need
// to be atomic; decrements also publish the owner's writes to whoever sees 0.

#include <atomic>
#include <cstdint>

inline int32_t XpInterlockedIncrement(std::atomic<int32_t>& value)
{
    return value.fetch_add(1, std::memory_order_relaxed) + 1;
}

inline int32_t XpInterlockedDecrement(std::atomic<int32_t>& value)
{
    return value.fetch_sub(1, std::memory_order_acq_rel) - 1;
}
