/*
 * Fills a fragment index from the children of an "mfra" box. The box loop hands each child to a
 * reader chosen by type, and types without a reader are skipped with a flag. Random access entries
 * are gathered per track, so several tables for one track end up in one list. Errors met here are
 * collected apart from the context's own flags.
 */
#include "atomline/BmffFragmentIndex.h"

#include "atomline/BmffBoxLoop.h"

#include <algorithm>

namespace atomline
{

namespace
{

// Reads a big-endian number whose length code is its byte count minus one, hence the inclusive
// loop. Code 1 with bytes 01 02 gives 258; code 3 fills all 32 bits.
uint32_t ReadNumber(BmffContext& ctx, uint8_t lengthCode)
{
    uint32_t value = 0;
    for (int i = 0; i <= lengthCode; ++i)
        value = value << 8 | ctx.ReadU8();
    return value;
}

BmffStep ReadMfro(BmffContext& ctx, BmffFragmentIndex& index, const BmffBox& box)
{
    if (box.size - (box.dataStart - box.start) < 4)
        return BmffTooSmall(ctx);
    // A nonzero size marks the record as already read, so the first one wins.
    if (index.mfro.size != 0)
        return BmffSkip(ctx, box, kFlagDuplicate);
    index.mfro.size = box.Size32();
    index.mfro.type = box.type;
    BmffReadFullHeader(ctx, index.mfro.version, index.mfro.flags);
    if (index.mfro.version != 0 || index.mfro.flags != 0)
        ctx.SetError(kFlagUnsupported);
    index.mfro.mfraSize = ctx.ReadU32();
    return {};
}

BmffTfra* TfraFor(BmffFragmentIndex& index, uint32_t trackId)
{
    for (auto& tfra : index.tfras)
        if (tfra->trackId == trackId)
            return tfra.get();
    return nullptr;
}

BmffStep ReadTfra(BmffContext& ctx, BmffFragmentIndex& index, const BmffBox& box)
{
    if (box.end - box.dataStart < 16)
        return BmffTooSmall(ctx);
    uint8_t version;
    uint32_t flags;
    BmffReadFullHeader(ctx, version, flags);
    // The entry loop reads 64-bit times and offsets, the version 1 layout, so other versions leave
    // before the index changes.
    if (version != 1)
        return {kMissingBox, true};
    if (flags != 0)
        ctx.SetError(kFlagUnsupported);
    uint32_t trackId = ctx.ReadU32();
    uint32_t lengths = ctx.ReadU32();
    uint32_t count = ctx.ReadU32();
    // Two bits per code: lengths 0x1B gives traf 1, trun 2 and sample 3. An entry then takes 19 +
    // 6 = 25 bytes, where 19 is two 8-byte fields plus three numbers of at least one byte.
    uint8_t traf = (lengths >> 4) & 3, trun = (lengths >> 2) & 3, sample = lengths & 3;
    uint64_t entrySize = 19u + traf + trun + sample;
    uint64_t room = (box.end - ctx.Tell()) / entrySize;
    // The count comes from the file, so it is cut to the entries that fit: 100 bytes left at 25
    // each allow 4.
    if (count > room)
    {
        ctx.SetError(kFlagCount);
        count = uint32_t(room);
    }
    BmffTfra* tfra = TfraFor(index, trackId);
    if (!tfra)
    {
        index.tfras.push_back(std::make_unique<BmffTfra>());
        tfra = index.tfras.back().get();
        tfra->size = box.Size32();
        tfra->type = box.type;
        tfra->version = version;
        tfra->flags = flags;
        tfra->trackId = trackId;
        if (tfra->entries.Create(sizeof(BmffTfraEntry), 100) != kOk)
        {
            ctx.SetError(kFlagNoMemory);
            return {kFatalParse, true};
        }
    }
    // The track keeps the widest codes seen, while the entries below are decoded with this box's
    // own codes.
    tfra->trafLength = std::max(tfra->trafLength, traf);
    tfra->trunLength = std::max(tfra->trunLength, trun);
    tfra->sampleLength = std::max(tfra->sampleLength, sample);
    for (uint32_t i = 0; i < count && !ctx.Fatal(); ++i)
    {
        BmffTfraEntry entry;
        entry.time = ctx.ReadU64();
        entry.moofOffset = ctx.ReadU64();
        entry.trafNumber = ReadNumber(ctx, traf);
        entry.trunNumber = ReadNumber(ctx, trun);
        entry.sampleNumber = ReadNumber(ctx, sample);
        if (tfra->entries.Append(&entry) != kOk)
        {
            ctx.SetError(kFlagNoMemory);
            return {kFatalParse, true};
        }
        ++tfra->count;
    }
    return {};
}

} // namespace

int BmffReadFragmentIndex(BmffContext& ctx, BmffFragmentIndex& index, uint64_t R,
                          uint32_t& indexFlags)
{
    uint32_t saved = ctx.errorFlags;
    ctx.errorFlags = 0;
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& box, uint64_t&) -> BmffStep
                        {
                            if (box.type == FourCC("mfro"))
                                return ReadMfro(ctx, index, box);
                            if (box.type == FourCC("tfra"))
                                return ReadTfra(ctx, index, box);
                            return BmffSkip(ctx, box, kFlagUnsupported);
                        });
    // The caller's flags come back whatever the loop returned.
    indexFlags = ctx.errorFlags;
    ctx.errorFlags = saved;
    return r;
}

} // namespace atomline
