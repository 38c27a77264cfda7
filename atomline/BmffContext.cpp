/*
 * Gives the parser buffered big-endian reads at a position it keeps itself. A seek only sets that
 * position; Read then serves bytes from the buffer, refilled by Fill, or straight from the file
 * for large requests. The typed readers go through ReadBytes, which records a short read in the
 * error flags.
 */
#include "atomline/BmffContext.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace atomline
{

namespace
{
constexpr uint64_t kMaxOffset = uint64_t(INT64_MAX);
}

bool BmffContext::SeekFailed(uint64_t offset)
{
    // No system call is made, so a target past the end of the file succeeds here and shows up only
    // as a short read later.
    if (currentFd < 0 || offset > kMaxOffset)
        return true;
    position_ = offset;
    return false;
}

uint64_t BmffContext::FileSize()
{
    struct stat st;
    if (currentFd < 0 || fstat(currentFd, &st) != 0 || st.st_size < 0)
        return 0;
    return uint64_t(st.st_size);
}

bool BmffContext::Fill()
{
    if (currentFd < 0 || position_ > kMaxOffset)
        return false;
    bufferFd_ = currentFd;
    bufferStart_ = position_;
    // Emptied before the read, so that a failed fill leaves no old bytes that could be taken for
    // those at the new position.
    bufferLength_ = 0;
    for (;;)
    {
        ++systemReads_;
        ssize_t got = pread(currentFd, buffer_, kBufferSize, off_t(position_));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bufferLength_ = size_t(got);
        return true;
    }
}

size_t BmffContext::Read(void* buffer, size_t n)
{
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < n)
    {
        // The descriptor is compared as well, because currentFd is public and may change while the
        // buffer holds another file's bytes.
        bool inBuffer = bufferFd_ == currentFd && position_ >= bufferStart_ &&
                        position_ < bufferStart_ + bufferLength_;
        if (!inBuffer)
        {
            // Large reads bypass the buffer; small ones refill it.
            if (n - done >= kBufferSize)
            {
                if (currentFd < 0 || position_ > kMaxOffset)
                    break;
                ++systemReads_;
                ssize_t got = pread(currentFd, out + done, n - done, off_t(position_));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                done += size_t(got);
                position_ += uint64_t(got);
                continue;
            }
            if (!Fill())
                break;
        }
        size_t offset = size_t(position_ - bufferStart_);
        size_t take = bufferLength_ - offset;
        if (take > n - done)
            take = n - done;
        memcpy(out + done, buffer_ + offset, take);
        done += take;
        position_ += take;
    }
    return done;
}

bool BmffContext::ReadBytes(void* buffer, size_t n)
{
    if (Read(buffer, n) != n)
    {
        SetError(kFlagShortRead);
        return false;
    }
    return true;
}

uint8_t BmffContext::ReadU8()
{
    unsigned char b = 0;
    // Returns 0 on failure, as the wider readers do; only the error flag tells it from a stored 0.
    return ReadBytes(&b, 1) ? b : 0;
}

uint16_t BmffContext::ReadU16()
{
    unsigned char b[2];
    if (!ReadBytes(b, 2))
        return 0;
    return uint16_t(b[0] << 8 | b[1]);
}

uint32_t BmffContext::ReadU32()
{
    unsigned char b[4];
    if (!ReadBytes(b, 4))
        return 0;
    // The first byte is the highest: 00 00 01 2C gives 300.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint64_t BmffContext::ReadU64()
{
    uint64_t high = ReadU32();
    return high << 32 | ReadU32();
}

bool BmffContext::ReadU32Array(uint32_t* out, size_t count)
{
    if (!ReadBytes(out, count * 4))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        // Each word is rebuilt in place from its own four bytes, whatever the machine's byte
        // order.
        auto* b = reinterpret_cast<unsigned char*>(&out[i]);
        out[i] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }
    return true;
}

} // namespace atomline
