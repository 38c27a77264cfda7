#pragma once
// The parse context: the descriptor all reads use, the accumulated error flags and the
// sample-table window settings. Reads go through a small buffer with pread, so the many
// small big-endian fields of a movie header cost few system calls.

#include "atomline/BmffDefs.h"

#include <cstddef>
#include <cstdint>

namespace atomline
{

struct BmffSession;

class BmffContext
{
public:
    int currentFd = -1;
    uint32_t errorFlags = 0;
    int fragmentWindow = 0;
    int blockEntries = 1000;
    int initialWindow = 1000;
    int windowStep = 1000;
    int windowMaximum = 3000;
    int fragmentsFound = 0;
    int attachedFd = -1;
    int attached = 0;
    BmffSession* session = nullptr;

    void SetError(uint32_t flag) { errorFlags |= flag; }
    bool Fatal() const { return IsFatal(errorFlags); }

    // Positions are unsigned 64-bit; a seek fails only for a target the file API cannot take.
    uint64_t Tell() const { return position_; }
    bool SeekFailed(uint64_t offset); // true on failure, as the callers test it
    int SeekTo(uint64_t offset) { return SeekFailed(offset) ? kIoFailure : kOk; }
    uint64_t FileSize();

    size_t Read(void* buffer, size_t n); // bytes read; short only at the end or on error
    uint32_t ReadU32();
    uint16_t ReadU16();
    uint8_t ReadU8();
    uint64_t ReadU64();
    bool ReadBytes(void* buffer, size_t n);         // short read sets the read flag
    bool ReadU32Array(uint32_t* out, size_t count); // big-endian words to native
    bool Skip(uint64_t n) { return !SeekFailed(position_ + n); }

    void DropBuffer() { bufferLength_ = 0; }
    // Test seam: counts the system reads, so tests can show that skipped boxes are not read.
    uint64_t SystemReads() const { return systemReads_; }

private:
    bool Fill();

    static constexpr size_t kBufferSize = 4096;
    uint64_t position_ = 0;
    uint64_t bufferStart_ = 0;
    size_t bufferLength_ = 0;
    int bufferFd_ = -1;
    uint64_t systemReads_ = 0;
    unsigned char buffer_[kBufferSize];
};

} // namespace atomline
