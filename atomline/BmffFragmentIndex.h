#pragma once
// The optional "mfra" fragment index, read only when the handle's option bit 0 asks for it.

#include "atomline/BmffArray.h"
#include "atomline/BmffContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace atomline
{

struct BmffTfraEntry
{
    uint64_t time;
    uint64_t moofOffset;
    uint32_t trafNumber, trunNumber, sampleNumber;
};

struct BmffTfra
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0, trackId = 0;
    uint8_t trafLength = 0, trunLength = 0, sampleLength = 0; // length codes: bytes - 1
    uint32_t count = 0;
    BmffArray entries; // BmffTfraEntry, 100 per chunk
};

struct BmffFragmentIndex
{
    uint32_t size = 0, type = 0;
    struct
    {
        uint32_t size = 0, type = 0;
        uint8_t version = 0;
        uint32_t flags = 0, mfraSize = 0;
    } mfro;
    std::vector<std::unique_ptr<BmffTfra>> tfras;
};

// Reads the children of "mfra"; the index's own flags come back through indexFlags.
int BmffReadFragmentIndex(BmffContext& ctx, BmffFragmentIndex& index, uint64_t R,
                          uint32_t& indexFlags);

} // namespace atomline
