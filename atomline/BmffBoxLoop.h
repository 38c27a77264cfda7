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

// A box too small for the fields its kind must hold: the fields after it cannot be found,
// so the whole parse fails.
inline BmffStep BmffTooSmall(BmffContext& ctx)
{
    ctx.SetError(kFlagBadSize);
    return {kFatalParse, true};
}

// Allocates a record that may occur once and gives it the box's size and type; null for a
// second box of the kind (flagged as a duplicate, the caller skips it).
template <class T>
T* BmffOpenBoxOnce(BmffContext& ctx, std::unique_ptr<T>& slot, const BmffBox& box)
{
    T* record = BmffAllocOnce(ctx, slot);
    if (record)
    {
        record->size = box.Size32();
        record->type = box.type;
    }
    return record;
}

// The opening of a full box read only in version 0: room for version and flags, the
// version, then room for the fixed fields (`minimum` bytes, header included). False means
// the reader returns `step` at once: too small fails the parse, another version is skipped
// as unsupported.
inline bool BmffOpenFullBox(BmffContext& ctx, const BmffBox& box, uint64_t minimum,
                            uint8_t& version, uint32_t& flags, BmffStep& step)
{
    if (box.size < 12)
    {
        step = BmffTooSmall(ctx);
        return false;
    }
    BmffReadFullHeader(ctx, version, flags);
    if (version != 0)
    {
        step = BmffSkip(ctx, box, kFlagUnsupported);
        return false;
    }
    if (box.size < minimum)
    {
        step = BmffTooSmall(ctx);
        return false;
    }
    return true;
}

// Claims the record of a box that may occur once: an allocated one, or one held in place
// in its parent (present once its size is set). Null for a duplicate, flagged as such.
template <class T> T* BmffClaimOnce(BmffContext& ctx, std::unique_ptr<T>& slot)
{
    return BmffAllocOnce(ctx, slot);
}

template <class T> T* BmffClaimOnce(BmffContext& ctx, T& record)
{
    if (record.size != 0)
    {
        ctx.SetError(kFlagDuplicate);
        return nullptr;
    }
    return &record;
}

// Opens a version-0 full box kept in a record that may occur once and fills the record's
// header fields. Null means the reader returns `step` at once (a duplicate is skipped).
template <class Slot>
auto* BmffOpenFullBoxOnce(BmffContext& ctx, Slot& slot, const BmffBox& box, uint64_t minimum,
                          BmffStep& step)
{
    uint8_t version;
    uint32_t flags;
    decltype(BmffClaimOnce(ctx, slot)) record = nullptr;
    if (!BmffOpenFullBox(ctx, box, minimum, version, flags, step))
        return record;
    record = BmffClaimOnce(ctx, slot);
    if (!record)
    {
        step = BmffSkip(ctx, box);
        return record;
    }
    record->size = box.Size32();
    record->type = box.type;
    record->version = version;
    record->flags = flags;
    return record;
}

} // namespace atomline
