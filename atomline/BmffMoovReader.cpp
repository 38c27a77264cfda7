// Readers of every box below "moov" except the sample tables proper, "mvex" and "USMT".

#include "atomline/BmffBoxLoop.h"
#include "atomline/BmffHandle.h"
#include "atomline/BmffMovie.h"

#include <algorithm>
#include <cstring>

namespace atomline
{

namespace
{

// Counts from the start of the payload, not from the read position, so it gives the bytes left
// only while nothing of the payload has been read.
constexpr uint64_t Left(const BmffBox& box)
{
    return box.end - box.dataStart;
}

BmffStep ReadMvhd(BmffContext& ctx, BmffMovie& movie, const BmffBox& box)
{
    BmffStep step;
    // The 108 bytes are 12 for header, version and flags and 96 for the fields below. On null,
    // step already holds what to return to the box loop; the other full-box readers work the same
    // way.
    BmffMvhd* m = BmffOpenFullBoxOnce(ctx, movie.mvhd, box, 108, step);
    if (!m)
        return step;
    m->creationTime = ctx.ReadU32();
    m->modificationTime = ctx.ReadU32();
    m->timeScale = ctx.ReadU32();
    m->duration = ctx.ReadU32();
    m->rate = ctx.ReadU32();
    m->volume = ctx.ReadU16();
    m->reserved = ctx.ReadU16();
    ctx.ReadU32Array(m->reserved2, 2);
    ctx.ReadU32Array(m->matrix, 9);
    ctx.ReadU32Array(m->preDefined, 6);
    m->nextTrackId = ctx.ReadU32();
    return {};
}

BmffStep ReadTkhd(BmffContext& ctx, BmffTrack& track, const BmffBox& box)
{
    BmffStep step;
    // Twelve bytes of header, version and flags and 80 bytes of fields give 92.
    BmffTkhd* t = BmffOpenFullBoxOnce(ctx, track.tkhd, box, 92, step);
    if (!t)
        return step;
    t->creationTime = ctx.ReadU32();
    t->modificationTime = ctx.ReadU32();
    t->trackId = ctx.ReadU32();
    t->reserved = ctx.ReadU32();
    t->duration = ctx.ReadU32();
    ctx.ReadU32Array(t->reserved2, 2);
    t->layer = ctx.ReadU16();
    t->alternateGroup = ctx.ReadU16();
    t->volume = ctx.ReadU16();
    t->reserved3 = ctx.ReadU16();
    ctx.ReadU32Array(t->matrix, 9);
    t->width = ctx.ReadU32();
    t->height = ctx.ReadU32();
    return {};
}

BmffStep ReadElst(BmffContext& ctx, BmffEdts& edts, const BmffBox& box)
{
    BmffStep step;
    BmffElst* e = BmffOpenFullBoxOnce(ctx, edts.elst, box, 16, step);
    if (!e)
        return step;
    e->count = ctx.ReadU32();
    // A row takes 12 bytes after the 16 fixed ones, and the minimum of 16 keeps the subtraction
    // from wrapping. A 40-byte box has room for two rows, so a count of 5 is flagged and lowered
    // to 2 before memory is allocated.
    uint64_t room = (box.size - 16) / 12;
    if (e->count > room)
    {
        ctx.SetError(kFlagCount);
        e->count = uint32_t(room);
    }
    e->rows.resize(size_t(e->count) * 3);
    ctx.ReadU32Array(e->rows.data(), e->rows.size());
    return {};
}

BmffStep ReadEdts(BmffContext& ctx, BmffTrack& track, const BmffBox& box)
{
    // Null means there is nothing to fill, so the box is passed over and its siblings are still
    // read.
    BmffEdts* edts = BmffOpenBoxOnce(ctx, track.edts, box);
    if (!edts)
        return BmffSkip(ctx, box);
    uint64_t R = Left(box);
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& child, uint64_t&) -> BmffStep
                        {
                            if (child.type == FourCC("elst"))
                                return ReadElst(ctx, *edts, child);
                            return BmffSkip(ctx, child, kFlagUnsupported);
                        });
    return {r, false};
}

BmffStep ReadTref(BmffContext& ctx, BmffTrack& track, const BmffBox& box)
{
    BmffTref* tref = BmffOpenBoxOnce(ctx, track.tref, box);
    if (!tref)
        return BmffSkip(ctx, box);
    uint64_t R = Left(box);
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& child, uint64_t&) -> BmffStep
                        {
                            if (child.type != FourCC("sync"))
                                return BmffSkip(ctx, child, kFlagUnsupported);
                            uint64_t size = child.size;
                            // The payload is a list of 32-bit track ids, so odd bytes at the end
                            // are dropped. A size of 18 becomes 16, which after an 8-byte header
                            // leaves two ids.
                            if (size % 4 != 0)
                            {
                                ctx.SetError(kFlagCount);
                                size -= size % 4;
                            }
                            BmffSync* sync = BmffAllocOnce(ctx, tref->sync);
                            if (!sync)
                                return BmffSkip(ctx, child);
                            sync->size = uint32_t(size);
                            sync->type = child.type;
                            uint64_t count = (size - (child.dataStart - child.start)) / 4;
                            // The cap bounds the list at 65535 ids; sync->size keeps the uncapped
                            // size.
                            count = std::min<uint64_t>(count, 0xFFFF);
                            sync->trackIds.resize(size_t(count));
                            ctx.ReadU32Array(sync->trackIds.data(), sync->trackIds.size());
                            return {};
                        });
    return {r, false};
}

BmffStep ReadHdlr(BmffContext& ctx, BmffMdia& mdia, const BmffBox& box)
{
    BmffStep step;
    // The fixed part is 32 bytes, and asking for 33 guarantees one name byte, so the index
    // nameLength - 1 below stays valid.
    BmffHdlr* h = BmffOpenFullBoxOnce(ctx, mdia.hdlr, box, 33, step);
    if (!h)
        return step;
    h->preDefined = ctx.ReadU32();
    h->handlerType = ctx.ReadU32();
    ctx.ReadU32Array(h->reserved, 3);
    uint64_t nameLength = std::min<uint64_t>(box.size - 32, 64);
    // The stored size is made to match what is kept: 32 fixed bytes and 64 of the name.
    if (box.size - 32 > 64)
        h->size = 96;
    ctx.ReadBytes(h->name, size_t(nameLength));
    // The last byte read tells the two name forms apart. For a 37-byte box the name has 5 bytes;
    // if they are 4, V, i, d, e, the last is not zero, the text moves down by one and "Vide" with
    // a terminator remains.
    if (h->name[nameLength - 1] != 0)
    {
        // A counted name: drop the count byte and terminate.
        memmove(h->name, h->name + 1, size_t(nameLength - 1));
        h->name[nameLength - 1] = 0;
        h->nameForm = 0;
    }
    else
        h->nameForm = 1;
    // The name may go on past the 64 bytes read, so the rest of the box is passed over.
    return BmffSkip(ctx, box);
}

BmffStep ReadMdhd(BmffContext& ctx, BmffMdia& mdia, const BmffBox& box)
{
    BmffStep step;
    // The 32 bytes are 12 for header, version and flags, 16 for the four 32-bit fields and 4 for
    // the two 16-bit ones.
    BmffMdhd* m = BmffOpenFullBoxOnce(ctx, mdia.mdhd, box, 32, step);
    if (!m)
        return step;
    m->creationTime = ctx.ReadU32();
    m->modificationTime = ctx.ReadU32();
    m->timeScale = ctx.ReadU32();
    m->duration = ctx.ReadU32();
    m->language = ctx.ReadU16();
    m->preDefined = ctx.ReadU16();
    return {};
}

// Shared by the media header boxes, which differ in their number of 16-bit values. minimum must
// equal 12 + 2 * values, or the loop could read past a short box: 20 goes with 4, 16 with 2 and 12
// with none.
BmffStep ReadMediaHeader(BmffContext& ctx, std::unique_ptr<BmffMediaHeader>& slot,
                         const BmffBox& box, uint64_t minimum, int values)
{
    BmffStep step;
    BmffMediaHeader* m = BmffOpenFullBoxOnce(ctx, slot, box, minimum, step);
    if (!m)
        return step;
    for (int i = 0; i < values; ++i)
        m->values[i] = ctx.ReadU16();
    return {};
}

BmffStep ReadUrl(BmffContext& ctx, BmffDref& dref, const BmffBox& box)
{
    BmffStep step;
    uint8_t version;
    uint32_t flags;
    // A data reference may hold several of these boxes, so the header is opened without a slot
    // that allows just one.
    if (!BmffOpenFullBox(ctx, box, 12, version, flags, step))
        return step;
    BmffUrl url;
    url.size = box.Size32();
    url.type = box.type;
    url.version = version;
    url.flags = flags;
    // With nonzero flags no location is read, and hasLocation stays unset.
    if (flags == 0 && box.size > 12)
    {
        url.location.resize(size_t(box.size - 12));
        ctx.ReadBytes(url.location.data(), url.location.size());
        // The text ends at its first zero byte. strnlen is bounded by the buffer, so a location
        // without a terminator is kept whole.
        url.location.resize(strnlen(url.location.c_str(), url.location.size()));
        url.hasLocation = true;
    }
    // Numbers start at 1 and follow the order of the stored entries; ResolveDataReferences matches
    // sample descriptions against them.
    url.number = uint32_t(dref.entries.size() + 1);
    dref.entries.push_back(std::move(url));
    return BmffSkip(ctx, box);
}

BmffStep ReadDref(BmffContext& ctx, BmffDinf& dinf, const BmffBox& box)
{
    BmffStep step;
    BmffDref* d = BmffOpenFullBoxOnce(ctx, dinf.dref, box, 16, step);
    if (!d)
        return step;
    d->count = ctx.ReadU32();
    // The smallest "url " box is 12 bytes, which limits how many entries can really follow. A
    // 40-byte box has room for two.
    uint64_t room = (box.size - 16) / 12;
    if (d->count > room)
    {
        ctx.SetError(kFlagCount);
        d->count = uint32_t(room);
    }
    // The entry count has been read already, so the remaining bytes are taken from the read
    // position; Left would include the fixed fields.
    uint64_t R = box.end - ctx.Tell();
    bool overrun = false;
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& child, uint64_t&) -> BmffStep
                        {
                            // A child beyond the announced count ends the walk. It is flagged but
                            // not fatal, and the entries already read stay.
                            if (d->entries.size() >= d->count)
                            {
                                ctx.SetError(kFlagCount | kFlagStructure);
                                overrun = true;
                                return {kOk, true};
                            }
                            if (child.type != FourCC("url "))
                                return BmffSkip(ctx, child, kFlagUnsupported);
                            return ReadUrl(ctx, *d, child);
                        });
    if (r == kFatalParse)
        return {r, true};
    // Children of another type are skipped and not stored, so fewer entries than announced can
    // result. The count is lowered to match the list: 3 announced with two stored becomes 2.
    if (!overrun && d->entries.size() < d->count)
    {
        d->count = uint32_t(d->entries.size());
        ctx.SetError(kFlagCount);
    }
    return BmffSkip(ctx, box);
}

BmffStep ReadStbl(BmffContext& ctx, BmffTrack& track, BmffMinf& minf, const BmffBox& box)
{
    // The session decides here, before a table box is read, whether the sample tables are held
    // windowed.
    bool windowed = BmffSessionWantsWindows(ctx.session);
    BmffSampleTable* table = BmffOpenBoxOnce(ctx, minf.stbl, box);
    if (!table)
        return BmffSkip(ctx, box);
    table->windowed = windowed;
    // The owner is set before the child boxes are read, so the table readers can already reach the
    // track.
    table->track = &track;
    // Taken once when the box opens, so a handler box that comes later in the track does not
    // change how "stsd" is read.
    uint32_t handler = track.HandlerType();
    uint64_t R = Left(box);
    int r = BmffBoxLoop(
        ctx, R, {},
        [&](const BmffBox& child, uint64_t&) -> BmffStep
        {
            switch (child.type)
            {
            case FourCC("stsd"):
                // The sample descriptions go into their own slot, while the six table boxes share
                // one reader that is told by a constant which table to fill.
                return {BmffParseStsd(ctx, table->stsd, child.Size32(), child.end, handler), false};
            case FourCC("stts"):
                return {
                    BmffReadTableBox(ctx, *table, kStts, child.Size32(), child.type, child.end)};
            case FourCC("ctts"):
                return {
                    BmffReadTableBox(ctx, *table, kCtts, child.Size32(), child.type, child.end)};
            case FourCC("stss"):
                return {
                    BmffReadTableBox(ctx, *table, kStss, child.Size32(), child.type, child.end)};
            case FourCC("stsc"):
                return {
                    BmffReadTableBox(ctx, *table, kStsc, child.Size32(), child.type, child.end)};
            case FourCC("stsz"):
                return {
                    BmffReadTableBox(ctx, *table, kStsz, child.Size32(), child.type, child.end)};
            case FourCC("stco"):
                return {
                    BmffReadTableBox(ctx, *table, kStco, child.Size32(), child.type, child.end)};
            default:
                return BmffSkip(ctx, child, kFlagUnsupported);
            }
        });
    // After a fatal error the finishing step is left out, since the tables may be incomplete.
    if (r == kFatalParse)
        return {r, true};
    // Runs once the last child is done, because the table boxes can come in any order.
    return {BmffFinishTableRead(ctx, *table), false};
}

BmffStep ReadMinf(BmffContext& ctx, BmffTrack& track, BmffMdia& mdia, const BmffBox& box)
{
    BmffMinf* minf = BmffOpenBoxOnce(ctx, mdia.minf, box);
    if (!minf)
        return BmffSkip(ctx, box);
    uint64_t R = Left(box);
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& child, uint64_t&) -> BmffStep
                        {
                            switch (child.type)
                            {
                            case FourCC("vmhd"):
                                // The last two arguments are the least box size and the number of
                                // 16-bit values, which must agree.
                                return ReadMediaHeader(ctx, minf->vmhd, child, 20, 4);
                            case FourCC("smhd"):
                                return ReadMediaHeader(ctx, minf->smhd, child, 16, 2);
                            case FourCC("nmhd"):
                                return ReadMediaHeader(ctx, minf->nmhd, child, 12, 0);
                            case FourCC("dinf"):
                            {
                                BmffDinf* dinf = BmffOpenBoxOnce(ctx, minf->dinf, child);
                                if (!dinf)
                                    return BmffSkip(ctx, child);
                                // The child has just been opened and its payload is unread, which
                                // is what Left requires.
                                return {BmffParseDinf(ctx, *dinf, Left(child)), false};
                            }
                            case FourCC("stbl"):
                                return ReadStbl(ctx, track, *minf, child);
                            default:
                                return BmffSkip(ctx, child, kFlagUnsupported);
                            }
                        });
    return {r, false};
}

BmffStep ReadMdia(BmffContext& ctx, BmffTrack& track, const BmffBox& box)
{
    BmffMdia* mdia = BmffOpenBoxOnce(ctx, track.mdia, box);
    if (!mdia)
        return BmffSkip(ctx, box);
    uint64_t R = Left(box);
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& child, uint64_t&) -> BmffStep
                        {
                            switch (child.type)
                            {
                            case FourCC("hdlr"):
                                return ReadHdlr(ctx, *mdia, child);
                            case FourCC("mdhd"):
                                return ReadMdhd(ctx, *mdia, child);
                            case FourCC("minf"):
                                // The track is handed down next to the media box because the
                                // sample table needs both its handler and a pointer back to it.
                                return ReadMinf(ctx, track, *mdia, child);
                            default:
                                return BmffSkip(ctx, child, kFlagUnsupported);
                            }
                        });
    return {r, false};
}

// Serves the movie and the tracks alike; the slot decides where the user metadata ends up, so the
// movie and a track can each hold one.
BmffStep ReadUuidChild(BmffContext& ctx, std::unique_ptr<BmffUserMeta>& slot, const BmffBox& box)
{
    // The header and the 16-byte extended type need 24 bytes. A shorter box is flagged and
    // skipped, not fatal.
    if (box.size < 24)
    {
        ctx.SetError(kFlagStructure);
        return BmffSkip(ctx, box);
    }
    uint32_t extended[4];
    for (uint32_t& word : extended)
        word = ctx.ReadU32();
    if (ctx.Fatal())
        return {kFatalParse, true};
    // The first word gives the box name and the other three must be the maker's suffix.
    if (BmffIsMakerSuffix(extended) && extended[0] == FourCC("USMT"))
    {
        // The test has to come before the parse, because BmffParseUserMeta overwrites the slot.
        if (slot)
            return BmffSkip(ctx, box, kFlagDuplicate);
        return {BmffParseUserMeta(ctx, slot, box.Size32(), box.end), false};
    }
    return BmffSkip(ctx, box, kFlagUnsupported);
}

// Ties each description to the "url " entry its data reference index names.
void ResolveDataReferences(BmffContext& ctx, BmffTrack& track)
{
    // Runs after the whole track is read, since "dinf" may come after "stbl". A track without a
    // sample table or descriptions has nothing to tie.
    BmffSampleTable* table = track.OwnTable();
    if (!table || !table->stsd)
        return;
    // Any link of this chain may be missing; dref is then null and the descriptions below are
    // flagged as unresolved.
    const BmffDref* dref = track.mdia && track.mdia->minf && track.mdia->minf->dinf
                               ? track.mdia->minf->dinf->dref.get()
                               : nullptr;
    for (auto& entry : table->stsd->entries)
    {
        // The result is a plain pointer into dref->entries, so adding to that list later would
        // leave it dangling.
        entry->dataReference = nullptr;
        if (dref)
            for (const BmffUrl& url : dref->entries)
                if (url.number == entry->dataReferenceIndex)
                    entry->dataReference = &url;
        // An index without a matching entry is flagged and the pointer stays null. With one entry,
        // numbered 1, the indexes 0 and 2 both end here.
        if (!entry->dataReference)
            ctx.SetError(kFlagReference);
    }
}

BmffStep ReadTrak(BmffContext& ctx, BmffMovie& movie, const BmffBox& box)
{
    auto track = std::make_unique<BmffTrack>();
    track->size = box.Size32();
    track->type = box.type;
    track->movie = &movie;
    // The reference stays valid while the track sits on the heap, and lets the code below use it
    // without going through the pointer.
    BmffTrack& t = *track;
    uint64_t R = Left(box);
    int r = BmffBoxLoop(ctx, R, {},
                        [&](const BmffBox& child, uint64_t&) -> BmffStep
                        {
                            switch (child.type)
                            {
                            case FourCC("tkhd"):
                                return ReadTkhd(ctx, t, child);
                            case FourCC("edts"):
                                return ReadEdts(ctx, t, child);
                            case FourCC("mdia"):
                                return ReadMdia(ctx, t, child);
                            case FourCC("tref"):
                                return ReadTref(ctx, t, child);
                            case FourCC("uuid"):
                                return ReadUuidChild(ctx, t.usmt, child);
                            default:
                                return BmffSkip(ctx, child, kFlagUnsupported);
                            }
                        });
    // Skipped after a fatal error, when the data references may be only partly read.
    if (r != kFatalParse)
        ResolveDataReferences(ctx, t);
    if (BmffSampleTable* table = t.OwnTable())
        table->track = &t;
    // The track is handed over even when its boxes failed to parse, so a movie can hold a partly
    // read track. Ownership passes here, so neither track nor t should be used afterwards.
    int added = BmffAddTrack(movie, std::move(track));
    // A failure to add sets a flag, with kFlagLimit kept for an index out of range. The step
    // returned below still carries the result of the box loop alone.
    if (added == kIndexRange)
        ctx.SetError(kFlagLimit);
    else if (added != kOk)
        ctx.SetError(kFlagBadSize);
    return {r, false};
}

} // namespace

// Outside the unnamed namespace because MTSM in the maker's user metadata holds the same box. R is
// the payload size in bytes, with the read position at the payload's start.
int BmffParseDinf(BmffContext& ctx, BmffDinf& dinf, uint64_t R)
{
    return BmffBoxLoop(ctx, R, {},
                       [&](const BmffBox& child, uint64_t&) -> BmffStep
                       {
                           if (child.type == FourCC("dref"))
                               return ReadDref(ctx, dinf, child);
                           return BmffSkip(ctx, child, kFlagUnsupported);
                       });
}

// The read position must be at the first child and R must be the bytes left in the box. Tracks may
// repeat and are added in file order, while the movie header and "mvex" have one slot each.
int BmffParseMoov(BmffContext& ctx, BmffMovie& movie, uint64_t R)
{
    return BmffBoxLoop(ctx, R, {},
                       [&](const BmffBox& child, uint64_t&) -> BmffStep
                       {
                           switch (child.type)
                           {
                           case FourCC("mvhd"):
                               return ReadMvhd(ctx, movie, child);
                           case FourCC("trak"):
                               return ReadTrak(ctx, movie, child);
                           case FourCC("mvex"):
                           {
                               BmffMvex* mvex = BmffOpenBoxOnce(ctx, movie.mvex, child);
                               if (!mvex)
                                   return BmffSkip(ctx, child);
                               return {BmffParseMvex(ctx, *mvex, Left(child)), false};
                           }
                           case FourCC("uuid"):
                               // The same reader as in ReadTrak, but filling the movie's own slot.
                               return ReadUuidChild(ctx, movie.usmt, child);
                           default:
                               return BmffSkip(ctx, child, kFlagUnsupported);
                           }
                       });
}

} // namespace atomline
