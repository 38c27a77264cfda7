/*
 * Fills the maker's box structures from a BmffContext, reading forward through the file. A size
 * too small for the fixed fields, or for most of the data it announces, ends the parse with
 * kFatalParse; repeated boxes and unknown types set an error flag, are passed over and leave the
 * result at kOk. BmffParseUserMeta walks its child boxes and hands them to the MTDF, MTDT and MTSM
 * readers, and MTSM walks one level further down. The readers expect the box header to be consumed
 * already, and they set the presence flag before the contents, so a failed read can leave a partly
 * filled structure behind.
 */
#include "atomline/BmffMakerBoxes.h"

#include "atomline/BmffBoxLoop.h"
#include "atomline/BmffMovie.h"

#include <algorithm>
#include <cstring>

namespace atomline
{

// Defined here because the header only forward-declares BmffDinf, and the unique_ptr needs the
// complete type to delete it.
BmffMtsm::~BmffMtsm() = default;

// The first word is not compared: it names the box, such as "USMT", and the caller tests it
// separately.
bool BmffIsMakerSuffix(const uint32_t extended[4])
{
    return extended[1] == kMakerSuffix[0] && extended[2] == kMakerSuffix[1] &&
           extended[3] == kMakerSuffix[2];
}

namespace
{

int Fatal(BmffContext& ctx)
{
    ctx.SetError(kFlagBadSize);
    return kFatalParse;
}

// One "APRF", "VPRF" or "FPRF" entry of a "PROF" box, its size and type already read.
int ReadProfileEntry(BmffContext& ctx, BmffProfileBox& prof, uint32_t size, uint32_t type,
                     uint64_t end)
{
    // An unknown type costs a flag but no failure, and the caller still counts it as one of the
    // announced entries.
    bool known = type == FourCC("APRF") || type == FourCC("VPRF") || type == FourCC("FPRF");
    if (!known)
    {
        ctx.SetError(kFlagUnsupported);
        ctx.SeekFailed(end);
        return kOk;
    }
    // Twelve bytes hold the size, the type, and the version with its flags.
    if (size <= 11)
        return Fatal(ctx);
    BmffProfileEntry entry;
    entry.size = size;
    entry.type = type;
    BmffReadFullHeader(ctx, entry.version, entry.flags);
    if (entry.version != 0)
    {
        ctx.SetError(kFlagUnsupported);
        ctx.SeekFailed(end);
        return kOk;
    }
    // Number of 32-bit fields; with the 12 fixed bytes this gives a least size of 44 for APRF, 52
    // for VPRF and 20 for FPRF.
    int fields = type == FourCC("APRF") ? 8 : type == FourCC("VPRF") ? 10 : 2;
    if (size < uint32_t(12 + 4 * fields))
        return Fatal(ctx);
    // There is one FPRF slot and the first entry keeps it. The size test above runs first, so a
    // second one that is too short is fatal rather than a duplicate.
    if (type == FourCC("FPRF") && prof.hasFprf)
    {
        ctx.SetError(kFlagCount | kFlagStructure);
        ctx.SeekFailed(end);
        return kOk;
    }
    ctx.ReadU32Array(entry.fields, size_t(fields));
    if (type == FourCC("APRF"))
        prof.aprf.push_back(entry);
    else if (type == FourCC("VPRF"))
        prof.vprf.push_back(entry);
    else
    {
        prof.fprf = entry;
        prof.hasFprf = true;
    }
    return kOk;
}

// R is the number of bytes left for entries; the walk ends when the announced count or the bytes
// run out, whichever is first.
int ReadProfileEntries(BmffContext& ctx, BmffProfileBox& prof, uint32_t count, uint64_t R)
{
    uint32_t read = 0;
    while (read < count && R >= 8)
    {
        uint64_t start = ctx.Tell();
        uint64_t size = ctx.ReadU32();
        uint32_t type = ctx.ReadU32();
        if (ctx.Fatal())
            return kFatalParse;
        // Such a size cannot cover the eight bytes just read. The walk ends here and the entries
        // stored so far stay.
        if (size < 8)
        {
            ctx.SetError(kFlagStructure);
            return kOk;
        }
        // The clamp keeps the subtraction from R below from wrapping. With R at 40, an APRF entry
        // of size 60 becomes 40, which is then fatal because APRF needs 44.
        if (size > R)
        {
            ctx.SetError(kFlagStructure);
            size = R;
        }
        uint64_t end = start + size;
        if (ReadProfileEntry(ctx, prof, uint32_t(size), type, end) == kFatalParse || ctx.Fatal())
            return kFatalParse;
        // An entry longer than its known fields is flagged, and the seek puts the next read at the
        // next entry.
        if (ctx.Tell() < end)
        {
            ctx.SetError(kFlagStructure);
            ctx.SeekFailed(end);
        }
        R -= size;
        ++read;
    }
    // Count and bytes must run out together. A count of 3 with room for two entries keeps those
    // two and sets the flag.
    if ((read == count && R > 0) || read < count)
        ctx.SetError(kFlagStructure);
    return kOk;
}

int ReadMtdf(BmffContext& ctx, BmffUserMeta& meta, const BmffBox& box)
{
    // The smallest box is the 8-byte header and the 16-bit entry count.
    if (box.size <= 9)
        return Fatal(ctx);
    if (meta.hasMtdf)
    {
        ctx.SetError(kFlagDuplicate);
        ctx.SeekFailed(box.end);
        return kOk;
    }
    meta.hasMtdf = true;
    meta.mtdf.size = box.Size32();
    meta.mtdf.type = box.type;
    uint16_t count = ctx.ReadU16();
    for (uint16_t i = 0; i < count; ++i)
    {
        // The read position may lie past the box end, so the difference is held at zero instead of
        // wrapping. A count that promises more entries than the box holds therefore ends in the
        // fatal return below.
        uint64_t left = box.end > ctx.Tell() ? box.end - ctx.Tell() : 0;
        if (left < 10)
            return Fatal(ctx);
        BmffMtdfEntry entry;
        entry.size = ctx.ReadU16();
        if (entry.size < 10)
        {
            ctx.SetError(kFlagStructure);
            return kOk;
        }
        if (entry.size > 42)
        {
            ctx.SetError(kFlagStructure);
            entry.size = 42;
        }
        entry.tag = ctx.ReadU32();
        entry.value1 = ctx.ReadU16();
        entry.value2 = ctx.ReadU16();
        // The entry size is between 10 and 42 here, so the text takes 0 to 32 bytes and fits the
        // local buffer.
        size_t text = entry.size - 10u;
        if (left - 10 < text)
            return Fatal(ctx);
        char bytes[32] = {};
        ctx.ReadBytes(bytes, text);
        // At most 31 bytes are copied, so the last byte of entry.text keeps its zero and the text
        // is terminated even when 32 bytes were read.
        memcpy(entry.text, bytes, std::min<size_t>(text, 31));
        meta.mtdf.entries.push_back(entry);
    }
    return ctx.Fatal() ? kFatalParse : kOk;
}

// entryLeft is what the entry holds after its ten fixed bytes. A table that does not fit gives
// kMissingBox, which BmffParseUserMeta treats as a reason to stop, not as a fatal parse.
int ReadMtdtTable(BmffContext& ctx, BmffMtdtEntry& entry, uint64_t entryLeft)
{
    if (entryLeft < 12)
        return kMissingBox;
    entry.tableValues[0] = ctx.ReadU32();
    entry.tableValues[1] = ctx.ReadU32();
    entry.rowCount = ctx.ReadU32();
    // The product is taken in 64 bits and tested before the resize, so a huge row count can
    // neither wrap nor allocate. An entryLeft of 36 leaves 24 bytes, enough for two rows.
    if (uint64_t(entry.rowCount) * 12 > entryLeft - 12)
        return kMissingBox;
    entry.rows.resize(size_t(entry.rowCount) * 3);
    ctx.ReadU32Array(entry.rows.data(), entry.rows.size());
    return kOk;
}

int ReadMtdt(BmffContext& ctx, BmffUserMeta& meta, const BmffBox& box)
{
    if (box.size <= 9)
        return Fatal(ctx);
    if (meta.hasMtdt)
    {
        ctx.SetError(kFlagDuplicate);
        ctx.SeekFailed(box.end);
        return kOk;
    }
    meta.hasMtdt = true;
    meta.mtdt.size = box.Size32();
    meta.mtdt.type = box.type;
    uint16_t count = ctx.ReadU16();
    for (uint16_t i = 0; i < count; ++i)
    {
        uint64_t left = box.end > ctx.Tell() ? box.end - ctx.Tell() : 0;
        if (left < 10)
            return Fatal(ctx);
        BmffMtdtEntry entry;
        uint64_t size = ctx.ReadU16();
        entry.tag = ctx.ReadU32();
        entry.value = ctx.ReadU16();
        entry.encoding = ctx.ReadU16();
        // This keeps the later subtraction of 10 from wrapping.
        if (size <= 9)
            return Fatal(ctx);
        // left is at least 10 here, so the clamped size still covers the fixed fields.
        if (size > left)
        {
            ctx.SetError(kFlagStructure);
            size = left;
        }
        entry.size = uint16_t(size);
        uint64_t entryLeft = size - 10;
        // The fixed fields have been read, so the entry ends entryLeft bytes from the current
        // position.
        uint64_t entryEnd = ctx.Tell() + entryLeft;
        if (entry.encoding == 0x0101)
        {
            int r = ReadMtdtTable(ctx, entry, entryLeft);
            // The failed entry is not stored, while earlier entries and hasMtdt stay as they are.
            if (r != kOk)
                return r;
        }
        else
        {
            entry.payload.resize(size_t(entryLeft));
            ctx.ReadBytes(entry.payload.data(), entry.payload.size());
        }
        if (ctx.Fatal())
            return kFatalParse;
        // A table may be shorter than its entry. An entry of 40 bytes has 30 after the fixed
        // fields, one row uses 24 of them, and the seek passes the other 6.
        ctx.SeekFailed(entryEnd);
        meta.mtdt.entries.push_back(std::move(entry));
    }
    return kOk;
}

int ReadMdst(BmffContext& ctx, BmffMtsm& mtsm, const BmffBox& box)
{
    if (box.size <= 15)
        return Fatal(ctx);
    if (mtsm.hasMdst)
    {
        ctx.SetError(kFlagDuplicate);
        ctx.SeekFailed(box.end);
        return kOk;
    }
    mtsm.hasMdst = true;
    auto& m = mtsm.mdst;
    m.size = box.Size32();
    m.type = box.type;
    BmffReadFullHeader(ctx, m.version, m.flags);
    m.count = ctx.ReadU32();
    // A coarse test against the whole box; the next one counts only the bytes after the fixed
    // fields. In a 70-byte box with an 8-byte header, three entries need 60 bytes and pass here,
    // but 54 are left and the next test fails.
    if (uint64_t(m.count) * 20 > box.size)
        return Fatal(ctx);
    if (uint64_t(m.count) * 20 > box.end - ctx.Tell())
        return Fatal(ctx);
    m.entries.resize(size_t(m.count) * 5);
    ctx.ReadU32Array(m.entries.data(), m.entries.size());
    return kOk;
}

int ReadMthd(BmffContext& ctx, BmffMtsm& mtsm, const BmffBox& box)
{
    // The header takes 8 bytes, version and flags 4, and the five fields 20.
    if (box.size < 32)
        return Fatal(ctx);
    if (mtsm.hasMthd)
    {
        ctx.SetError(kFlagDuplicate);
        ctx.SeekFailed(box.end);
        return kOk;
    }
    mtsm.hasMthd = true;
    mtsm.mthd.size = box.Size32();
    mtsm.mthd.type = box.type;
    BmffReadFullHeader(ctx, mtsm.mthd.version, mtsm.mthd.flags);
    ctx.ReadU32Array(mtsm.mthd.fields, 5);
    return kOk;
}

int ReadMtsm(BmffContext& ctx, BmffUserMeta& meta, const BmffBox& box)
{
    if (box.size <= 7)
        return Fatal(ctx);
    BmffMtsm* mtsm = BmffOpenBoxOnce(ctx, meta.mtsm, box);
    if (!mtsm)
    {
        ctx.SeekFailed(box.end);
        return kOk;
    }
    uint64_t R = box.end - box.dataStart;
    return BmffBoxLoop(
        ctx, R, {},
        [&](const BmffBox& child, uint64_t&) -> BmffStep
        {
            switch (child.type)
            {
            case FourCC("MDST"):
                return {ReadMdst(ctx, *mtsm, child), false};
            case FourCC("MTHD"):
                return {ReadMthd(ctx, *mtsm, child), false};
            case FourCC("dinf"):
            {
                BmffDinf* dinf = BmffOpenBoxOnce(ctx, mtsm->dinf, child);
                if (!dinf)
                    return BmffSkip(ctx, child);
                return {BmffParseDinf(ctx, *dinf, child.end - child.dataStart), false};
            }
            case FourCC("stsd"):
                if (child.size < 16)
                    return {Fatal(ctx), true};
                // No track handler applies inside MTSM, so the fixed kHandlerMaker is passed in
                // its place.
                return {BmffParseStsd(ctx, mtsm->stsd, child.Size32(), child.end, kHandlerMaker),
                        false};
            default:
                return BmffSkip(ctx, child, kFlagUnsupported);
            }
        });
}

} // namespace

// The caller must have read the 8-byte header and the 16-byte extended type, which size includes.
int BmffParseProfile(BmffContext& ctx, BmffMovie& movie, uint32_t size, bool fullParse,
                     uint64_t end)
{
    if (size < 12)
        return Fatal(ctx);
    uint8_t version;
    uint32_t flags;
    BmffReadFullHeader(ctx, version, flags);
    // The version is tested before the 32-byte minimum, so a short box of another version is
    // passed over instead of being fatal.
    if (version != 0)
    {
        if (fullParse)
            ctx.SetError(kFlagUnsupported);
        ctx.SeekFailed(end);
        return kOk;
    }
    // Header 8, extended type 16, version with flags 4 and entry count 4; the rest of the box
    // belongs to the entries.
    if (size < 32)
        return Fatal(ctx);
    if (movie.prof)
    {
        ctx.SetError(kFlagDuplicate);
        ctx.SeekFailed(end);
        return kOk;
    }
    movie.prof = std::make_unique<BmffProfileBox>();
    BmffProfileBox& prof = *movie.prof;
    prof.size = size;
    prof.type = FourCC("uuid");
    prof.name = FourCC("PROF");
    std::copy(kMakerSuffix, kMakerSuffix + 3, prof.suffix);
    prof.version = version;
    prof.flags = flags;
    uint32_t count = ctx.ReadU32();
    return ReadProfileEntries(ctx, prof, count, uint64_t(size) - 32);
}

int BmffParseLici(BmffContext& ctx, BmffMovie& movie, uint32_t size, uint64_t end)
{
    if (movie.lici)
    {
        ctx.SetError(kFlagDuplicate);
        ctx.SeekFailed(end);
        return kOk;
    }
    movie.lici = std::make_unique<BmffLici>();
    BmffLici& lici = *movie.lici;
    lici.size = size;
    lici.type = FourCC("LICI");
    lici.present = true;
    // The outer header and extended type take 24 bytes, and the first inner header needs 8 more.
    if (size < 32)
        return Fatal(ctx);
    // The sums are taken in 64 bits: a payload size near 2^32 must not wrap past the check.
    uint64_t s1 = ctx.ReadU32();
    ctx.ReadU32();
    // s1 counts its own 8-byte header. A size of 60 with s1 = 20 and s2 = 16 fits exactly, as 20 +
    // 16 + 24 = 60, and yields payloads of 12 and 8 bytes.
    if (s1 < 8 || uint64_t(size) < s1 + 24)
        return Fatal(ctx);
    lici.first.resize(size_t(s1 - 8));
    ctx.ReadBytes(lici.first.data(), lici.first.size());
    uint64_t s2 = ctx.ReadU32();
    ctx.ReadU32();
    if (s2 < 8 || uint64_t(size) < s1 + s2 + 24)
        return Fatal(ctx);
    lici.second.resize(size_t(s2 - 8));
    ctx.ReadBytes(lici.second.data(), lici.second.size());
    // Bytes after the second payload are passed over without a flag.
    ctx.SeekFailed(end);
    return ctx.Fatal() ? kFatalParse : kOk;
}

// Records where the box lies without reading its contents or moving the read position.
void BmffNoteMtsd(BmffContext& ctx, BmffMovie& movie, uint64_t start, uint64_t size)
{
    if (movie.mtsd)
    {
        ctx.SetError(kFlagDuplicate);
        return;
    }
    movie.mtsd = std::make_unique<BmffMtsd>();
    movie.mtsd->position = start;
    movie.mtsd->size = size;
    movie.mtsd->present = true;
}

// Replaces whatever slot holds, so the caller must reject a duplicate first, as ReadUuidChild
// does. The read position must be just past the extended type, since the child bytes are counted
// from there to end.
int BmffParseUserMeta(BmffContext& ctx, std::unique_ptr<BmffUserMeta>& slot, uint32_t size,
                      uint64_t end)
{
    slot = std::make_unique<BmffUserMeta>();
    BmffUserMeta& meta = *slot;
    meta.size = size;
    meta.type = FourCC("uuid");
    meta.name = FourCC("USMT");
    std::copy(kMakerSuffix, kMakerSuffix + 3, meta.suffix);
    uint64_t R = end - ctx.Tell();
    int stopped = kOk;
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& child, uint64_t&) -> BmffStep
                        {
                            int result;
                            switch (child.type)
                            {
                            case FourCC("MTDF"):
                                result = ReadMtdf(ctx, meta, child);
                                break;
                            case FourCC("MTDT"):
                                result = ReadMtdt(ctx, meta, child);
                                break;
                            case FourCC("MTSM"):
                                result = ReadMtsm(ctx, meta, child);
                                break;
                            default:
                                return BmffSkip(ctx, child, kFlagUnsupported);
                            }
                            // The code is kept in stopped as well, so it reaches the caller even
                            // when the loop itself reports kOk.
                            if (result == kMissingBox)
                            {
                                stopped = result;
                                return {result, true};
                            }
                            return {result, false};
                        });
    return r != kOk ? r : stopped;
}

// Adds up the entries held now and does not use prof.size; unknown entries were not stored and so
// are not counted. One FPRF of 20, one APRF of 44 and one VPRF of 52 give 32 + 116 = 148.
uint32_t BmffProfileSize(const BmffProfileBox& prof)
{
    uint64_t size = 32;
    if (prof.hasFprf)
        size += prof.fprf.size;
    for (const auto& e : prof.aprf)
        size += e.size;
    for (const auto& e : prof.vprf)
        size += e.size;
    return uint32_t(size);
}

} // namespace atomline
