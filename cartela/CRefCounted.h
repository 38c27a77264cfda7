#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/XpInterlocked.h"

namespace Cartela::Map
{

// Markers and log tracks are removed synchronously on the caller's thread while events
// about them may still wait on the event thread; every holder keeps a reference, so the
// object goes only when the last of them lets go.
class CRefCounted
{
public:
    void AddRef() const { XpInterlockedIncrement(references_); }
    void ReleaseRef() const
    {
        if (XpInterlockedDecrement(references_) == 0)
            delete this;
    }

protected:
    CRefCounted() = default;
    virtual ~CRefCounted() = default;

    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

private:
    mutable std::atomic<int32_t> references_{0};
};

} // namespace Cartela::Map
