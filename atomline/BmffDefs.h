#pragma once
// Error flags, result codes and box names shared by every reader of the parser.

#include <cstdint>

namespace atomline
{

constexpr uint32_t FourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// Error flags accumulated in the context while boxes are read.
enum BmffFlag : uint32_t
{
    kFlagStructure = 0x00000001,
    kFlagCount = 0x00000002,
    kFlagUnsupported = 0x00000004,
    kFlagDuplicate = 0x00000008,
    kFlagLimit = 0x00000010,
    kFlagReference = 0x00000020,
    kFlagBadSize = 0x20000000,
    kFlagNoMemory = 0x40000000,
    kFlagShortRead = 0x80000000,
};
constexpr uint32_t kFatalFlags = 0x20000000; // any flag at or above this one stops every loop

inline bool IsFatal(uint32_t flags)
{
    return flags >= kFatalFlags;
}

// Result flags that only the full parse reports.
constexpr uint32_t kResultTracksRemoved = 0x10;
constexpr uint32_t kResultFragments = 0x10000;
constexpr uint32_t kResultTrex = 0x40000;
constexpr uint32_t kResultIndexRead = 0x80000;

// Internal result codes.
enum BmffResult : int
{
    kOk = 0,
    kNoMemory = 1,
    kIoFailure = 2,
    kNullRecord = 4,
    kBadCopy = 6,
    kNoReader = 7,
    kInconsistent = 10,
    kIndexRange = 12,
    kWrongState = 17,
    kBadSizeEnd = 8193,
    kNoEntry = 8194,
    kMissingBox = 8195,
    kSampleRange = 8201,
    kTrackIndex = 8203,
    kFragmentSample = 4109,
    kChunkRange = 4110,
    kNoDataPosition = 4120,
    kTimeOverflow = 4121,
    kFragmentCopy = 4122,
    kSampleOverflow = 4123,
    kFatalParse = 20481,
    kLowFlags = 20485,
    kUnderflow = 20493,
    kOverflow = 20494,
    kNullArgument = 20495,
    kNoMoreFragments = 20496,
};

// The maker's "uuid" boxes carry a four-character name followed by these 12 bytes.
constexpr uint32_t kMakerSuffix[3] = {0x21D24FCE, 0xBB88695C, 0xFAC9C740};

constexpr uint32_t kHandlerMaker = 0xFFFFFFFE; // descriptions inside the maker's "MTSM"

} // namespace atomline
