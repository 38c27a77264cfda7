#pragma once
// The shared, reference-counted character block behind XpStringT. A block whose count
// is not 1 is never written: the handle that wants to change it takes a private copy.

#include <atomic>
#include <cstdint>

template <typename T> struct XpStringBuffer
{
    T* chars = nullptr;   // zero-terminated, from the C heap
    int32_t length = 0;   // characters before the terminator
    int32_t capacity = 0; // characters the allocation holds, terminator included
    std::atomic<int32_t> referenceCount{1};

    // A new block holding a copy of `length` characters of text (text may be null when
    // length is 0), with one reference.
    static XpStringBuffer* Create(const T* text, int32_t length);

    // Capacity rule: room for n characters in steps of 64, the terminator always
    // included; shrinks only when above 128 and the target is below half the capacity.
    void Reserve(int32_t n);

    void AddRef() noexcept;
    // Drops one reference and frees the block when it was the last.
    void Release() noexcept;
    bool IsShared() const noexcept;

    ~XpStringBuffer();
};
