/*
 * Serves file reads, writes and seeks from one block of memory. Write and SetSize turn to Grow for
 * room, and after a successful Grow the block is owned, even if it began as the caller's. size_
 * stays within capacity_, while position_ may lie beyond size_ until a write fills the gap. No
 * lock is taken here, so threads that share a file must take turns.
 */
#include "foundation/XpMemoryFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace
{

constexpr uint64_t kCapacityStep = 65536;

} // namespace

XpMemoryFile::XpMemoryFile()
{
    TouchAll();
}

XpMemoryFile::XpMemoryFile(char* buffer, uint64_t size, bool takeOwnership)
    : size_(size), capacity_(size), data_(buffer), ownership_(takeOwnership ? kOwned : kBorrowed)
{
    TouchAll();
}

XpMemoryFile::~XpMemoryFile()
{
    if (ownership_ == kOwned)
        std::free(data_);
    Reset();
}

XpString XpMemoryFile::GetName() const
{
    // The name carries the buffer's address, so it changes when Grow moves the content. The text
    // takes 12 + 32 + 1 = 45 characters and fits with its terminator.
    wchar_t text[64];
    std::swprintf(text, 64, L"Memory File(%32p)", static_cast<const void*>(data_));
    return XpString(text);
}

XpError XpMemoryFile::GetTimes(XpDateTime* creationOut, XpDateTime* modificationOut,
                               XpDateTime* accessOut)
{
    if (creationOut != nullptr)
        *creationOut = creation;
    if (modificationOut != nullptr)
        *modificationOut = modification;
    if (accessOut != nullptr)
        *accessOut = access;
    return XP_S_OK;
}

XpError XpMemoryFile::Open(int flags)
{
    openFlags_ = flags;
    TouchAll();
    // Without the write bit position_ stays where it was; with it, SetSize also rewinds a file
    // that has a buffer. Without a buffer SetSize fails, yet Open still succeeds.
    if (flags & XP_FILE_WRITE)
        SetSize(0);
    return XP_S_OK;
}

XpError XpMemoryFile::Close()
{
    TouchAccessTime();
    return XP_S_OK;
}

XpError XpMemoryFile::Read(void* buffer, uint64_t count, uint64_t* countRead)
{
    if (countRead != nullptr)
        *countRead = 0;
    if (position_ >= size_)
        return XP_E_END_OF_DATA;
    const uint64_t n = std::min(count, size_ - position_);
    if (n > 0 && buffer == nullptr)
        return XP_E_INVALID_ARG;
    std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    TouchAccessTime();
    if (countRead != nullptr)
        *countRead = n;
    return XP_S_OK;
}

bool XpMemoryFile::Grow(uint64_t need)
{
    const uint64_t capacity = RoundCapacity(need);
    char* grown = nullptr;
    if (ownership_ == kOwned)
    {
        // realloc leaves the old block alone when it fails, so data_ must not be overwritten
        // before grown has been checked.
        grown = static_cast<char*>(std::realloc(data_, capacity));
    }
    else
    {
        // A borrowed buffer is not ours to reallocate: its content moves into a new,
        // owned one.
        grown = static_cast<char*>(std::malloc(capacity));
        if (grown != nullptr && data_ != nullptr)
            std::memcpy(grown, data_, size_);
    }
    if (grown == nullptr)
        return false;
    data_ = grown;
    capacity_ = capacity;
    ownership_ = kOwned;
    return true;
}

XpError XpMemoryFile::Write(const void* buffer, uint64_t count, uint64_t* countWritten)
{
    if (countWritten != nullptr)
        *countWritten = 0;
    if (count == 0)
        return XP_S_OK;
    if (buffer == nullptr)
        return XP_E_INVALID_ARG;
    // The first test keeps the subtraction in the second from wrapping; together they leave
    // RoundCapacity room to add a whole step.
    if (count > UINT64_MAX - kCapacityStep || position_ > UINT64_MAX - kCapacityStep - count)
        return XP_E_DISK_FULL;
    // With size 10, position 20 and count 5, end is 25: bytes 10 to 19 become zero and bytes 20 to
    // 24 take the data.
    const uint64_t end = position_ + count;
    if (end > capacity_ && !Grow(end))
        return XP_E_DISK_FULL;
    // Old heap bytes must never end up in a written file.
    if (position_ > size_)
        std::memset(data_ + size_, 0, position_ - size_);
    std::memmove(data_ + position_, buffer, count);
    position_ = end;
    if (position_ > size_)
        size_ = position_;
    modification = access = XpDateTime::Now();
    if (countWritten != nullptr)
        *countWritten = count;
    return XP_S_OK;
}

XpError XpMemoryFile::Seek(int64_t offset, int origin)
{
    int64_t base = 0;
    if (origin == XP_SEEK_END)
        base = static_cast<int64_t>(size_);
    else if (origin != XP_SEEK_BEGIN)
        base = static_cast<int64_t>(position_);
    // Each sign has its own test, so that the sum cannot overflow: from position 100, offset -100
    // gives 0 and -101 is refused.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        return XP_E_INVALID_ARG;
    position_ = static_cast<uint64_t>(base + offset);
    TouchAccessTime();
    return XP_S_OK;
}

XpError XpMemoryFile::SetSize(int64_t size)
{
    if (data_ == nullptr)
        return XP_E_INVALID_STATE;
    if (size < 0 || static_cast<uint64_t>(size) > UINT64_MAX - kCapacityStep)
        return XP_E_INVALID_ARG;
    const auto newSize = static_cast<uint64_t>(size);
    // An owned buffer goes through Grow even to shrink, which gives memory back: cutting 200000
    // bytes to 10 leaves a capacity of 65536.
    if (ownership_ == kOwned || newSize > capacity_)
    {
        const uint64_t oldSize = size_;
        if (!Grow(newSize))
            return XP_E_OUT_OF_MEMORY;
        if (newSize > oldSize)
            std::memset(data_ + oldSize, 0, newSize - oldSize);
    }
    size_ = newSize;
    if (position_ > size_)
        position_ = size_;
    modification = access = XpDateTime::Now();
    return XP_S_OK;
}

XpError XpMemoryFile::Attach(char* buffer, uint64_t size, bool takeOwnership)
{
    data_ = buffer;
    size_ = capacity_ = size;
    ownership_ = takeOwnership ? kOwned : kBorrowed;
    return XP_S_OK;
}

char* XpMemoryFile::Detach()
{
    char* handedBack = nullptr;
    if (ownership_ == kOwned)
        std::free(data_);
    else
        handedBack = data_;
    Reset();
    return handedBack;
}

void XpMemoryFile::Reset()
{
    data_ = nullptr;
    size_ = capacity_ = position_ = 0;
    ownership_ = kNoBuffer;
    TouchAll();
}

uint64_t XpMemoryFile::RoundCapacity(uint64_t need) const
{
    // A need of 1 gives 65536, and 65536 gives 131072. Even 0 gives a full step, so Grow never
    // asks for zero bytes.
    return need - (need % kCapacityStep) + kCapacityStep;
}
