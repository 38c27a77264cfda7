/*
 * Builds big-endian boxes in one growing byte vector and assembles a small movie from them, shaped
 * by the spec structs. Begin pushes the box's start offset on a stack and writes a zero size; End
 * pops the innermost offset and patches the real size, so each Begin needs its End in nesting
 * order. MakeMovie emits the file type box, then "moov" holding the tracks, then "mdat". MakeTrack
 * leaves the sample tables to WriteStbl, which gets the coding entry from WriteEntry.
 */
#include "atomline/tests/support/BoxWriter.h"

#include <cstring>

namespace atomline::test
{

BoxWriter& BoxWriter::Begin(const char* type)
{
    open_.push_back(bytes_.size());
    U32(0);
    return Code(type);
}

BoxWriter& BoxWriter::BeginFull(const char* type, uint8_t version, uint32_t flags)
{
    Begin(type);
    // The version fills the top byte and the flags the low 24 bits: version 1 with flags 3 gives
    // 0x01000003. The mask keeps stray high flag bits out of the version.
    return U32(uint32_t(version) << 24 | (flags & 0xFFFFFF));
}

BoxWriter& BoxWriter::BeginUuid(const char* makerName)
{
    Begin("uuid");
    Code(makerName);
    return U32(0x21D24FCE).U32(0xBB88695C).U32(0xFAC9C740);
}

BoxWriter& BoxWriter::End()
{
    size_t start = open_.back();
    open_.pop_back();
    // The size includes its own four bytes and the type, so a box with no content gets 8. At least
    // one box must be open here.
    uint32_t size = uint32_t(bytes_.size() - start);
    for (int i = 0; i < 4; ++i)
        bytes_[start + i] = uint8_t(size >> (24 - 8 * i));
    return *this;
}

BoxWriter& BoxWriter::U8(uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

BoxWriter& BoxWriter::U16(uint16_t v)
{
    return U8(uint8_t(v >> 8)).U8(uint8_t(v));
}

BoxWriter& BoxWriter::U32(uint32_t v)
{
    return U16(uint16_t(v >> 16)).U16(uint16_t(v));
}

BoxWriter& BoxWriter::U64(uint64_t v)
{
    return U32(uint32_t(v >> 32)).U32(uint32_t(v));
}

BoxWriter& BoxWriter::Code(const char* fourcc)
{
    // Exactly four characters are read, with no check for a terminator, so a shorter string must
    // not be passed.
    for (int i = 0; i < 4; ++i)
        U8(uint8_t(fourcc[i]));
    return *this;
}

BoxWriter& BoxWriter::Zeros(size_t n)
{
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
}

BoxWriter& BoxWriter::Bytes(const std::vector<uint8_t>& b)
{
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
}

BoxWriter MakeFtyp(const MovieSpec& spec)
{
    BoxWriter w;
    w.Begin("ftyp").Code(spec.major.c_str()).U32(spec.minor);
    for (const auto& brand : spec.brands)
        w.Code(brand.c_str());
    return w.End();
}

namespace
{

void WriteEntry(BoxWriter& w, const TrackSpec& t)
{
    w.Begin(t.coding).Zeros(6).U16(t.dataReferenceIndex);
    // A handler other than these two gets only the six zero bytes and the data reference index.
    if (strcmp(t.handler, "vide") == 0)
    {
        w.U16(0)
            .U16(0)
            .Zeros(12)
            .U16(t.width)
            .U16(t.height)
            .U32(0x00480000)
            .U32(0x00480000)
            .U32(0)
            .U16(1)
            .Zeros(32)
            .U16(24)
            .U16(0xFFFF);
        if (strcmp(t.coding, "avc1") == 0)
        {
            // Each parameter set follows its 16-bit length: 2 covers 0x67 and the profile byte, 1
            // covers 0x68. Change a length together with its bytes.
            w.Begin("avcC")
                .U8(1)
                .U8(t.avcHighProfile ? 100 : 66)
                .U8(0)
                .U8(10)
                .U8(0xFF)
                .U8(0xE1)
                .U16(2)
                .U8(0x67)
                .U8(t.avcHighProfile ? 100 : 0x42)
                .U8(1)
                .U16(1)
                .U8(0x68);
            // chroma format, luma and chroma bit depths, no extended sequence sets
            if (t.avcHighProfile)
                w.U8(0xFD).U8(0xF8).U8(0xF8).U8(0);
            w.End();
        }
    }
    else if (strcmp(t.handler, "soun") == 0)
        w.U16(0).U16(0).U32(0).U16(1).U16(16).U16(0).U16(0).U32(8000u << 16);
    w.Zeros(t.entryPadding);
    for (int i = 0; i < t.unknownEntryChildren; ++i)
        w.Begin("zzz0").U32(uint32_t(i)).End();
    w.End();
}

void WriteStbl(BoxWriter& w, const TrackSpec& t)
{
    w.Begin("stbl");
    // The count is written as the spec gives it, while exactly one entry follows, so a test can
    // make the two disagree.
    w.BeginFull("stsd", 0, 0).U32(t.stsdCount);
    WriteEntry(w, t);
    w.End();
    // One run gives every sample 100 units; the default three samples add up to the fixed duration
    // of 300 in "mdhd".
    w.BeginFull("stts", 0, 0).U32(1).U32(t.samples).U32(100).End();
    if (t.withStss)
        w.BeginFull("stss", 0, 0).U32(1).U32(1).End();
    w.BeginFull("stsc", 0, 0).U32(1).U32(1).U32(t.samples).U32(1).End();
    // A common size of zero means a size per sample follows: three samples get 10, 11 and 12.
    w.BeginFull("stsz", 0, 0).U32(0).U32(t.samples);
    for (uint32_t i = 0; i < t.samples; ++i)
        w.U32(10 + i);
    w.End();
    // The slack lies inside the box and enlarges its size, but the entry count stays 1.
    w.BeginFull("stco", 0, 0).U32(1).U32(0).Zeros(t.stcoSlack).End();
    w.End();
}

} // namespace

BoxWriter MakeTrack(const TrackSpec& t)
{
    BoxWriter w;
    w.Begin("trak");
    // Width and height are 16.16 fixed point, so 64 is written as 0x00400000.
    if (t.withTkhd)
        w.BeginFull("tkhd", 0, 3)
            .U32(0)
            .U32(0)
            .U32(t.id)
            .U32(0)
            .U32(1000)
            .Zeros(8)
            .U16(0)
            .U16(0)
            .U16(0)
            .U16(0)
            .Zeros(36)
            .U32(uint32_t(t.width) << 16)
            .U32(uint32_t(t.height) << 16)
            .End();
    w.Begin("mdia");
    w.BeginFull("mdhd", 0, 0).U32(0).U32(0).U32(1000).U32(300).U16(0x55C4).U16(0).End();
    if (t.withHdlr)
    {
        w.BeginFull("hdlr", 0, 0).U32(0).Code(t.handler).Zeros(12);
        for (char c : t.hdlrName)
            w.U8(uint8_t(c));
        if (t.hdlrNameTerminated)
            w.U8(0);
        w.End();
    }
    w.Begin("minf");
    if (strcmp(t.handler, "vide") == 0)
        w.BeginFull("vmhd", 0, 1).U16(0).U16(0).U16(0).U16(0).End();
    // Flag 1 on "url " says the media is in this same file, so no location string follows.
    w.Begin("dinf").BeginFull("dref", 0, 0).U32(1).BeginFull("url ", 0, 1).End().End().End();
    WriteStbl(w, t);
    w.End().End().End();
    return w;
}

std::vector<uint8_t> MakeMovie(const MovieSpec& spec)
{
    BoxWriter w = MakeFtyp(spec);
    w.Bytes(spec.before);
    w.Begin("moov");
    w.BeginFull("mvhd", spec.mvhdVersion, 0);
    // Version 1 widens the times and the duration to 64 bits, but not the timescale. Any other
    // version gets the 32-bit layout.
    if (spec.mvhdVersion == 1)
        w.U64(spec.creation).U64(0).U32(1000).U64(300);
    else
        w.U32(spec.creation).U32(0).U32(1000).U32(300);
    w.U32(0x00010000)
        .U16(0x0100)
        .Zeros(10)
        .Zeros(36)
        .Zeros(24)
        .U32(uint32_t(spec.tracks.size() + 1))
        .End();
    // Append copies bytes but not the stack of open boxes, so each track arrives already closed.
    for (const TrackSpec& t : spec.tracks)
        w.Append(MakeTrack(t));
    w.Bytes(spec.moovExtra);
    w.End();
    w.Begin("mdat").Zeros(64).End();
    w.Bytes(spec.after);
    return w.Data();
}

} // namespace atomline::test
