/*
 * Manages the block that string handles share: the object comes from new, its characters from
 * realloc, and both are freed when the last reference is released. Create relies on Reserve for
 * the allocation; Reserve itself leaves the length and terminator alone.
 */
#include "foundation/XpStringBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{

constexpr int64_t kStep = 64;
constexpr int64_t kShrinkFloor = 128;

int64_t TargetCapacity(int32_t n)
{
    // The extra step leaves room for the terminator: 63 characters give 64, but 64 give 128.
    return (static_cast<int64_t>(n) / kStep + 1) * kStep;
}

} // namespace

template <typename T> XpStringBuffer<T>* XpStringBuffer<T>::Create(const T* text, int32_t length)
{
    auto* buffer = new XpStringBuffer<T>();
    buffer->length = length < 0 ? 0 : length;
    try
    {
        buffer->Reserve(buffer->length);
    }
    catch (...)
    {
        delete buffer;
        throw;
    }
    if (buffer->length > 0)
        std::memcpy(buffer->chars, text, sizeof(T) * static_cast<size_t>(buffer->length));
    buffer->chars[buffer->length] = T(0);
    return buffer;
}

template <typename T> void XpStringBuffer<T>::Reserve(int32_t n)
{
    const int64_t target = TargetCapacity(n < 0 ? 0 : n);
    if (target > std::numeric_limits<int32_t>::max())
        throw std::bad_alloc();
    const bool grow = capacity < target;
    // At capacity 256, 63 characters give target 64 and shrink; 64 give 128, not below half, so
    // nothing moves.
    const bool shrink = capacity > kShrinkFloor && target < capacity / 2;
    if (!grow && !shrink)
        return;
    void* moved = std::realloc(chars, sizeof(T) * static_cast<size_t>(target));
    if (moved == nullptr)
        throw std::bad_alloc();
    // Stored only after success, because a failed realloc leaves the old allocation valid and
    // still owned here.
    chars = static_cast<T*>(moved);
    capacity = static_cast<int32_t>(target);
}

template <typename T> void XpStringBuffer<T>::AddRef() noexcept
{
    referenceCount.fetch_add(1, std::memory_order_relaxed);
}

template <typename T> void XpStringBuffer<T>::Release() noexcept
{
    // acq_rel: the thread that frees must see every write made before the other releases.
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

template <typename T> bool XpStringBuffer<T>::IsShared() const noexcept
{
    // Acquire pairs with the release in Release, so a count of 1 also shows what former holders
    // wrote.
    return referenceCount.load(std::memory_order_acquire) != 1;
}

template <typename T> XpStringBuffer<T>::~XpStringBuffer()
{
    std::free(chars);
}

template struct XpStringBuffer<char>;
template struct XpStringBuffer<wchar_t>;
