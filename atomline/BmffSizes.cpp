// Size bookkeeping: every kept size field is recomputed from what was kept, as if the tree
// were written back. Sums are taken in 64 bits and stored clamped to 32.

#include "atomline/BmffMovie.h"

#include <algorithm>
#include <cstring>

namespace atomline
{

namespace
{

// Where a helper below returns uint64_t, the parent adds that value and not the clamped field, so
// an oversized child still counts in full.
uint32_t Clamp(uint64_t size)
{
    return uint32_t(std::min<uint64_t>(size, UINT32_MAX));
}

// Starts from 15 bytes and adds each parameter set's length plus 2; sets of 20 and 4 bytes give 15
// + 22 + 6 = 43. A set that Get cannot return is left out.
uint64_t AvcSize(BmffAvcConfig& c)
{
    uint64_t size = 15;
    for (BmffArray* list : {&c.sequenceSets, &c.pictureSets})
        for (uint32_t i = 0; i < list->Count(); ++i)
        {
            BmffParameterSet set{};
            if (list->Get(i, &set) == kOk)
                size += uint64_t(set.length) + 2;
        }
    c.size = Clamp(size);
    return size;
}

// avcC is recomputed here, while esds and the other child boxes count with the size they already
// carry.
uint64_t EntrySize(BmffSampleEntry& e)
{
    uint64_t size;
    switch (e.kind)
    {
    case BmffCodingKind::Visual:
        size = 86;
        break;
    case BmffCodingKind::Audio:
        size = e.audio.version == 0 ? 36 : 52;
        break;
    case BmffCodingKind::Grap:
        size = 40;
        break;
    default:
        size = 16 + e.raw.size();
        break;
    }
    if (e.avcC)
        size += AvcSize(*e.avcC);
    if (e.esds)
        size += e.esds->size;
    for (auto& other : e.others)
        if (other)
            size += other->size;
    e.size = Clamp(size);
    return size;
}

uint64_t StsdSize(BmffStsd& stsd)
{
    uint64_t size = 16;
    for (auto& entry : stsd.entries)
        size += EntrySize(*entry);
    stsd.size = Clamp(size);
    return size;
}

// An entry without a location takes 12 bytes, one with a location 13 plus its length, so 10
// characters give 23.
uint64_t DrefSize(BmffDref& dref)
{
    uint64_t size = 16;
    for (BmffUrl& url : dref.entries)
    {
        url.size = url.hasLocation ? Clamp(13 + url.location.size()) : 12;
        size += url.size;
    }
    dref.size = Clamp(size);
    return size;
}

uint64_t DinfSize(BmffDinf& dinf)
{
    uint64_t size = 8 + (dinf.dref ? DrefSize(*dinf.dref) : 0);
    dinf.size = Clamp(size);
    return size;
}

// An absent table adds nothing and keeps size 0, which is what Present() tests. The others are
// sized from count, which BmffReadTableBox may have lowered: 3 stts rows give 16 + 24 = 40 bytes.
// A constant-size stsz is 20 bytes whatever its count.
uint64_t TableSize(BmffTableBox& box, BmffTableKind kind)
{
    if (!box.Present())
        return 0;
    uint64_t size;
    switch (kind)
    {
    case kStts:
    case kCtts:
        size = 16 + 8ull * box.count;
        break;
    case kStsc:
        size = 16 + 12ull * box.count;
        break;
    case kStsz:
        size = box.constantSize ? 20 : 20 + 4ull * box.count;
        break;
    default:
        size = 16 + 4ull * box.count;
        break;
    }
    box.size = Clamp(size);
    return size;
}

// Only a description box that the table owns is counted; one reached through sharedStsd adds
// nothing.
uint64_t StblSize(BmffSampleTable& table)
{
    uint64_t size = 8 + (table.stsd ? StsdSize(*table.stsd) : 0);
    for (int kind = 0; kind < kTableKinds; ++kind)
        size += TableSize(table.tables[kind], BmffTableKind(kind));
    table.size = Clamp(size);
    return size;
}

uint64_t MinfSize(BmffMinf& minf)
{
    uint64_t size = 8;
    // The assignment sets the child's size field first, and the assigned value is what gets added.
    if (minf.vmhd)
        size += minf.vmhd->size = 20;
    if (minf.smhd)
        size += minf.smhd->size = 16;
    if (minf.nmhd)
        size += minf.nmhd->size = 12;
    if (minf.dinf)
        size += DinfSize(*minf.dinf);
    if (minf.stbl)
        size += StblSize(*minf.stbl);
    minf.size = Clamp(size);
    return size;
}

uint64_t MdiaSize(BmffMdia& mdia)
{
    uint64_t size = 8;
    if (mdia.mdhd)
        size += mdia.mdhd->size = 32;
    // strnlen stops at the end of the array, so a name that fills it without a terminator is still
    // measured within bounds.
    if (mdia.hdlr)
        size += mdia.hdlr->size = Clamp(33 + strnlen(mdia.hdlr->name, sizeof mdia.hdlr->name));
    if (mdia.minf)
        size += MinfSize(*mdia.minf);
    mdia.size = Clamp(size);
    return size;
}

uint64_t TrackSize(BmffTrack& track)
{
    uint64_t size = 8;
    if (track.tkhd)
        size += track.tkhd->size = 92;
    if (track.edts)
    {
        // The inner box is sized first, since the outer one is 8 bytes more: 2 edits give elst 40
        // and edts 48. Without elst, edts is just 8.
        uint64_t elst = track.edts->elst ? 16 + 12ull * track.edts->elst->count : 0;
        if (track.edts->elst)
            track.edts->elst->size = Clamp(elst);
        track.edts->size = Clamp(8 + elst);
        size += 8 + elst;
    }
    if (track.tref)
    {
        uint64_t sync = track.tref->sync ? 8 + 4ull * track.tref->sync->trackIds.size() : 0;
        if (track.tref->sync)
            track.tref->sync->size = Clamp(sync);
        track.tref->size = Clamp(8 + sync);
        size += 8 + sync;
    }
    if (track.mdia)
        size += MdiaSize(*track.mdia);
    if (track.usmt)
        size += BmffUserMetaSize(*track.usmt);
    track.size = Clamp(size);
    return size;
}

} // namespace

// Serves both a track's and the movie's own usmt. Starts from 24 bytes and adds the parts that are
// present, storing each part's size on the way. The return value is the clamped field, unlike in
// the 64-bit helpers.
uint32_t BmffUserMetaSize(BmffUserMeta& meta)
{
    uint64_t size = 24;
    if (meta.hasMtdf)
    {
        uint64_t mtdf = 10;
        for (const auto& e : meta.mtdf.entries)
            mtdf += e.size;
        meta.mtdf.size = Clamp(mtdf);
        size += mtdf;
    }
    if (meta.hasMtdt)
    {
        uint64_t mtdt = 10;
        // Entries with encoding 0x0101 are measured by their rows, 3 of them giving 22 + 36 = 58;
        // the others use their stored size.
        for (const auto& e : meta.mtdt.entries)
            mtdt += e.encoding == 0x0101 ? 22 + 12ull * e.rowCount : e.size;
        meta.mtdt.size = Clamp(mtdt);
        size += mtdt;
    }
    if (meta.mtsm)
    {
        BmffMtsm& m = *meta.mtsm;
        uint64_t mtsm = 40;
        if (m.dinf)
            mtsm += DinfSize(*m.dinf);
        if (m.stsd)
            mtsm += StsdSize(*m.stsd);
        if (m.hasMdst)
        {
            m.mdst.size = Clamp(16 + 20ull * m.mdst.count);
            mtsm += m.mdst.size;
        }
        m.size = Clamp(mtsm);
        size += mtsm;
    }
    meta.size = Clamp(size);
    return meta.size;
}

void BmffRecomputeSizes(BmffMovie& movie)
{
    if (movie.ftyp && movie.ftyp->size != 0 && movie.ftyp->size < 16)
        movie.ftyp->size = 16;
    if (movie.prof)
        movie.prof->size = BmffProfileSize(*movie.prof);
    // moovSize is set when a moov is met, so 0 means there is no tree to measure.
    if (movie.moovSize == 0)
        return;
    uint64_t moov = 8;
    if (movie.mvhd)
        moov += movie.mvhd->size = 108;
    for (auto& track : movie.tracks)
        moov += TrackSize(*track);
    if (movie.mvex)
    {
        // A nonzero size marks mehd as present and brings 16 bytes: two trex entries give 24 + 64
        // = 88 with it and 72 without.
        uint64_t trex = 32ull * movie.mvex->trex.size();
        uint64_t mvex = movie.mvex->mehd.size ? 24 + trex : 8 + trex;
        if (movie.mvex->mehd.size)
            movie.mvex->mehd.size = 16;
        movie.mvex->size = Clamp(mvex);
        moov += mvex;
    }
    if (movie.usmt)
        moov += BmffUserMetaSize(*movie.usmt);
    movie.moovSize = Clamp(moov);
}

} // namespace atomline
