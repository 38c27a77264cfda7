// Sample descriptions: "stsd", its entries by handler, and their child boxes.

#include "atomline/BmffSampleEntry.h"

#include "atomline/BmffBoxLoop.h"
#include "atomline/BmffMovie.h"

#include <cstdlib>

namespace atomline
{

// The arrays hold plain records and know nothing of the blocks these point to, so each block is
// freed here, before the arrays themselves go.
BmffAvcConfig::~BmffAvcConfig()
{
    for (BmffArray* list : {&sequenceSets, &pictureSets})
        for (uint32_t i = 0; i < list->Count(); ++i)
        {
            BmffParameterSet set{};
            // Matches the malloc in ReadParameterSets; an empty set has a null pointer, which free
            // accepts.
            if (list->Get(i, &set) == kOk)
                free(set.bytes);
        }
}

namespace
{

// Reads 70 bytes in file order. With the 16 bytes before them this makes the 86 that ReadEntry
// demands first.
void ReadVisual(BmffContext& ctx, BmffVisualFields& v)
{
    v.preDefined = ctx.ReadU16();
    v.reserved = ctx.ReadU16();
    ctx.ReadU32Array(v.preDefined2, 3);
    v.width = ctx.ReadU16();
    v.height = ctx.ReadU16();
    v.horizontalResolution = ctx.ReadU32();
    v.verticalResolution = ctx.ReadU32();
    v.reserved2 = ctx.ReadU32();
    v.frameCount = ctx.ReadU16();
    ctx.ReadBytes(v.compressorName, 32);
    v.depth = ctx.ReadU16();
    v.preDefined3 = ctx.ReadU16();
}

// The caller has already read the 2-byte version. This reads 18 bytes more, or 34 when extended,
// which explains the minimum box sizes of 36 and 52 in ReadEntry.
void ReadAudio(BmffContext& ctx, BmffAudioFields& a, bool extended)
{
    a.revision = ctx.ReadU16();
    a.vendor = ctx.ReadU32();
    a.channelCount = ctx.ReadU16();
    a.sampleSize = ctx.ReadU16();
    a.compressionId = ctx.ReadU16();
    a.packetSize = ctx.ReadU16();
    a.sampleRate = ctx.ReadU32();
    if (extended)
    {
        a.samplesPerPacket = ctx.ReadU32();
        a.bytesPerPacket = ctx.ReadU32();
        a.bytesPerFrame = ctx.ReadU32();
        a.bytesPerSample = ctx.ReadU32();
    }
}

void ReadGrap(BmffContext& ctx, BmffGrapFields& g)
{
    g.first = ctx.ReadU16();
    // Read and dropped to keep the following fields in place.
    ctx.ReadU16();
    g.second = ctx.ReadU16();
    g.third = ctx.ReadU16();
    g.fourth = ctx.ReadU32();
    g.fifth = ctx.ReadU32();
    g.sixth = ctx.ReadU16();
    g.seventh = ctx.ReadU16();
    // Keeps the top byte of the word: 0x12345678 gives 0x12. All four bytes are consumed.
    g.last = uint8_t(ctx.ReadU32() >> 24);
}

// Reads a list of parameter sets; false when the box ran short.
bool ReadParameterSets(BmffContext& ctx, BmffArray& list, uint8_t& count, uint64_t end)
{
    if (list.Create(sizeof(BmffParameterSet), 5) != kOk)
        return false;
    for (uint8_t i = 0; i < count; ++i)
    {
        uint64_t left = end > ctx.Tell() ? end - ctx.Tell() : 0;
        // The length is read only if its two bytes lie inside the box; the next test rejects both
        // a missing length and one that is too long. With 10 bytes left, a length of 9 fails
        // because only 8 remain.
        uint16_t length = left >= 2 ? ctx.ReadU16() : 0;
        if (left < 2 || left - 2 < length)
        {
            ctx.SetError(kFlagBadSize);
            // Each failure cuts the count to the sets already stored, so it matches the list: if
            // the third of five fails, it becomes 2.
            count = i;
            return false;
        }
        // A set of length 0 is still listed, with a null pointer, so positions agree with the
        // file.
        BmffParameterSet set{length, nullptr};
        if (length)
        {
            set.bytes = static_cast<uint8_t*>(malloc(length));
            if (!set.bytes)
            {
                ctx.SetError(kFlagNoMemory);
                count = i;
                return false;
            }
            ctx.ReadBytes(set.bytes, length);
        }
        if (list.Append(&set) != kOk)
        {
            // The list owns the block only after a successful append; until then it must be freed
            // here.
            free(set.bytes);
            ctx.SetError(kFlagNoMemory);
            count = i;
            return false;
        }
    }
    return true;
}

BmffStep ReadAvcC(BmffContext& ctx, BmffSampleEntry& entry, const BmffBox& box)
{
    // The smallest box has 15 bytes: 8 of header, 6 before the sequence sets and 1 for the picture
    // count.
    if (box.size <= 14)
        return BmffTooSmall(ctx);
    uint8_t version = ctx.ReadU8();
    if (version != 1)
        return BmffSkip(ctx, box, kFlagUnsupported);
    BmffAvcConfig* c = BmffOpenBoxOnce(ctx, entry.avcC, box);
    // Without a record to fill, the box is stepped over and parsing continues.
    if (!c)
        return BmffSkip(ctx, box);
    c->configurationVersion = version;
    c->profile = ctx.ReadU8();
    c->profileCompatibility = ctx.ReadU8();
    c->level = ctx.ReadU8();
    uint8_t b = ctx.ReadU8();
    // One byte holds two fields: 0xFF splits into reserved 0x3F and 3, which means 4-byte lengths.
    c->reserved6 = b >> 2;
    c->lengthSizeMinusOne = b & 3;
    b = ctx.ReadU8();
    c->reserved3 = b >> 5;
    // The low five bits hold the count, so at most 31 sets: 0xE1 gives reserved 7 and count 1.
    c->sequenceCount = b & 0x1F;
    if (!ReadParameterSets(ctx, c->sequenceSets, c->sequenceCount, box.end))
        return {kFatalParse, true};
    // The sequence sets may fill the box to its end, which leaves no byte for the picture count.
    if (ctx.Tell() >= box.end)
        return BmffTooSmall(ctx);
    c->pictureCount = ctx.ReadU8();
    if (!ReadParameterSets(ctx, c->pictureSets, c->pictureCount, box.end))
        return {kFatalParse, true};
    // High-profile configurations carry chroma and bit-depth fields after the picture
    // sets; they are not kept, but the next box starts after them.
    return BmffSkip(ctx, box);
}

BmffStep KeepOther(BmffContext& ctx, BmffSampleEntry& entry, const BmffBox& box)
{
    // Set even when the box is kept, because its content is stored without being interpreted.
    ctx.SetError(kFlagUnsupported);
    // Takes the first free of three slots. A fourth unknown box is skipped and adds the count
    // flag.
    for (auto& slot : entry.others)
    {
        if (slot)
            continue;
        slot = std::make_unique<BmffRawBox>();
        slot->size = box.Size32();
        slot->type = box.type;
        slot->bytes.resize(size_t(box.end - box.dataStart));
        ctx.ReadBytes(slot->bytes.data(), slot->bytes.size());
        return {};
    }
    return BmffSkip(ctx, box, kFlagCount);
}

BmffStep ReadEsds(BmffContext& ctx, BmffSampleEntry& entry, const BmffBox& box)
{
    BmffStep step;
    // The minimum of 12 covers the 8-byte header plus version and flags; when null comes back,
    // step holds what to return.
    BmffRawBox* esds = BmffOpenFullBoxOnce(ctx, entry.esds, box, 12, step);
    if (!esds)
        return step;
    // Measured from the current position, so the version and flags already read are not part of
    // the stored bytes.
    esds->bytes.resize(size_t(box.end - ctx.Tell()));
    ctx.ReadBytes(esds->bytes.data(), esds->bytes.size());
    return {};
}

// Choice follows the handler, not the entry's kind: a "PNG " entry under kHandlerMaker is visual,
// yet its avcC or esds would go to KeepOther.
int ReadCodecConfig(BmffContext& ctx, BmffSampleEntry& entry, uint64_t R)
{
    bool visual = entry.handler == FourCC("vide");
    bool audio = entry.handler == FourCC("soun");
    return BmffBoxLoop(ctx, R, {},
                       [&](const BmffBox& box, uint64_t&) -> BmffStep
                       {
                           if (box.type == FourCC("avcC") && visual)
                               return ReadAvcC(ctx, entry, box);
                           if (box.type == FourCC("esds") && (visual || audio))
                               return ReadEsds(ctx, entry, box);
                           return KeepOther(ctx, entry, box);
                       });
}

int ReadChildren(BmffContext& ctx, BmffSampleEntry& entry, uint64_t end)
{
    uint64_t left = end > ctx.Tell() ? end - ctx.Tell() : 0;
    // Fewer than 8 bytes cannot hold a box header, so such a tail is ignored without a flag.
    if (left < 8)
        return kOk;
    return ReadCodecConfig(ctx, entry, left);
}

// One description; the step tells the list loop whether to go on.
BmffStep ReadEntry(BmffContext& ctx, BmffStsd& stsd, const BmffBox& box, uint32_t handler)
{
    // 8 bytes of header, 6 reserved and 2 for the data reference index.
    if (box.size < 16)
        return BmffTooSmall(ctx);
    auto entry = std::make_unique<BmffSampleEntry>();
    BmffSampleEntry& e = *entry;
    e.size = box.Size32();
    e.type = box.type;
    e.handler = handler;
    e.stsd = &stsd;
    ctx.ReadBytes(e.reserved, 6);
    e.dataReferenceIndex = ctx.ReadU16();
    // Listed before the checks below, so an entry whose coding fields turn out too short stays in
    // the list with kind None. The reference e remains valid, as only the pointer moves.
    stsd.entries.push_back(std::move(entry));
    // Taken after the push, so numbers start at 1.
    e.number = uint32_t(stsd.entries.size());
    bool visual =
        handler == FourCC("vide") || (handler == kHandlerMaker && box.type == FourCC("PNG "));
    int r = kOk;
    if (visual)
    {
        if (box.size < 86)
            return BmffTooSmall(ctx);
        e.kind = BmffCodingKind::Visual;
        ReadVisual(ctx, e.visual);
        r = ReadChildren(ctx, e, box.end);
    }
    else if (handler == FourCC("soun"))
    {
        if (box.size <= 35)
            return BmffTooSmall(ctx);
        e.kind = BmffCodingKind::Audio;
        e.audio.version = ctx.ReadU16();
        bool extended = e.audio.version != 0;
        if (extended && box.size <= 51)
            return BmffTooSmall(ctx);
        ReadAudio(ctx, e.audio, extended);
        r = ReadChildren(ctx, e, box.end);
    }
    else if (handler == FourCC("GRAP"))
    {
        if (box.size < 40)
            return BmffTooSmall(ctx);
        e.kind = BmffCodingKind::Grap;
        ReadGrap(ctx, e.grap);
    }
    else
    {
        ctx.SetError(kFlagUnsupported);
        e.kind = BmffCodingKind::Raw;
        // Leaves out the 8 bytes already read, the reserved ones and the index.
        e.raw.resize(size_t(box.end - box.dataStart - 8));
        ctx.ReadBytes(e.raw.data(), e.raw.size());
    }
    // Passes on the result of the children; the false lets the list loop go on to the next entry.
    return {r, false};
}

} // namespace

int BmffParseStsd(BmffContext& ctx, std::unique_ptr<BmffStsd>& slot, uint32_t size, uint64_t end,
                  uint32_t handler)
{
    if (size <= 11)
    {
        ctx.SetError(kFlagBadSize);
        return kFatalParse;
    }
    uint8_t version;
    uint32_t flags;
    BmffReadFullHeader(ctx, version, flags);
    if (version != 0)
    {
        ctx.SetError(kFlagUnsupported);
        // An unknown version is passed over whole, and the caller goes on with the next box.
        ctx.SeekFailed(end);
        return kOk;
    }
    if (size < 16)
    {
        ctx.SetError(kFlagBadSize);
        return kFatalParse;
    }
    BmffStsd* stsd = BmffAllocOnce(ctx, slot);
    if (!stsd)
    {
        ctx.SeekFailed(end);
        return kOk;
    }
    stsd->size = size;
    stsd->type = FourCC("stsd");
    stsd->version = version;
    stsd->flags = flags;
    stsd->count = ctx.ReadU32();
    // An entry takes at least 16 bytes, and so do the header and count before the list. A size of
    // 48 has room for 2, so a stored count of 5 is cut to 2 and flagged.
    uint32_t room = (size - 16) / 16;
    if (stsd->count > room)
    {
        ctx.SetError(kFlagCount);
        stsd->count = room;
    }
    uint64_t R = end > ctx.Tell() ? end - ctx.Tell() : 0;
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& box, uint64_t&) -> BmffStep
                        {
                            // Boxes beyond the count end the loop with a flag instead of being
                            // read.
                            if (stsd->entries.size() >= stsd->count)
                            {
                                ctx.SetError(kFlagCount);
                                return {kOk, true};
                            }
                            return ReadEntry(ctx, *stsd, box, handler);
                        });
    // A fatal result alone goes up to the caller; other trouble remains as flags.
    if (r == kFatalParse)
        return r;
    // Fewer entries than announced are flagged, but those that were read are kept.
    if (stsd->entries.size() < stsd->count)
        ctx.SetError(kFlagCount);
    // Entries may stop short of the box end, and the next box must start exactly there.
    ctx.SeekFailed(end);
    return kOk;
}

} // namespace atomline
