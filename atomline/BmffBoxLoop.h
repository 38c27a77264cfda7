#pragma once
// The rules every box loop follows: sizes checked against the parent, readers handed each
// child, fatal flags stopping at once, readers that stop short corrected to the box end.

#include "atomline/BmffContext.h"

#include <cstdint>
#include <memory>

namespace atomline
{

struct BmffBox
{
    uint64_t start = 0;
    uint64_t size = 0; // header included
    uint32_t type = 0;
    uint64_t dataStart = 0;
    uint64_t end = 0;
    uint32_t Size32() const { return size > UINT32_MAX ? UINT32_MAX : uint32_t(size); }
};

struct BmffLoopOptions
{
    bool topLevel = false; // a size of 0 ends the loop without a flag
};

// What a reader tells the loop after one child.
struct BmffStep
{
    int result = kOk; // kFatalParse ends the loop with that result
    bool stop = false;
};

template <class Reader>
int BmffBoxLoop(BmffContext& ctx, uint64_t& R, BmffLoopOptions options, Reader&& reader)
{
    while (R >= 8)
    {
        BmffBox box;
        box.start = ctx.Tell();
        uint32_t size32 = ctx.ReadU32();
        box.type = ctx.ReadU32();
        if (ctx.Fatal())
            return kFatalParse;
        uint64_t header = 8;
        if (size32 == 0 && options.topLevel)
            return kOk; // the box runs to the end of the file: nothing follows it
        box.size = size32;
        if (size32 == 1)
        {
            // A 64-bit size follows the type (ISO base media "largesize").
            if (R < 16)
            {
                ctx.SetError(kFlagStructure);
                break;
            }
            box.size = ctx.ReadU64();
            header = 16;
            if (ctx.Fatal())
                return kFatalParse;
            if (box.size < 16)
            {
                ctx.SetError(kFlagStructure);
                return kOk;
            }
        }
        else if (size32 < 8)
        {
            ctx.SetError(kFlagStructure);
            return kOk;
        }
        if (box.size > R)
        {
            ctx.SetError(kFlagStructure);
            box.size = R;
        }
        box.dataStart = box.start + header;
        box.end = box.start + box.size;
        BmffStep step = reader(box, R);
        if (ctx.Fatal() || step.result == kFatalParse)
            return kFatalParse;
        if (step.stop)
            return step.result;
        if (ctx.Tell() < box.end)
        {
            ctx.SetError(kFlagStructure);
            if (ctx.SeekFailed(box.end))
            {
                ctx.SetError(kFlagShortRead);
                return kFatalParse;
            }
        }
        R = box.size > R ? 0 : R - box.size;
    }
    if (R > 0)
        ctx.SetError(kFlagStructure);
    return kOk;
}

// Skips a box by a seek to its end.
inline BmffStep BmffSkip(BmffContext& ctx, const BmffBox& box, uint32_t flag = 0)
{
    if (flag)
        ctx.SetError(flag);
    if (ctx.SeekFailed(box.end))
        ctx.SetError(kFlagShortRead);
    return {};
}

// Allocates a record that may occur once; a second box of the kind gets the duplicate flag.
template <class T> T* BmffAllocOnce(BmffContext& ctx, std::unique_ptr<T>& slot)
{
    if (slot)
    {
        ctx.SetError(kFlagDuplicate);
        return nullptr;
    }
    slot = std::make_unique<T>();
    return slot.get();
}

// Reads version and flags of a full box.
inline void BmffReadFullHeader(BmffContext& ctx, uint8_t& version, uint32_t& flags)
{
    uint32_t word = ctx.ReadU32();
    version = uint8_t(word >> 24);
    flags = word & 0xFFFFFF;
}

} // namespace atomline
