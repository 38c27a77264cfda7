/*
 * Walks the boxes at the top of a file in two ways, both through BmffBoxLoop with a callback that
 * handles one box at a time and says whether to stop. BmffParseTopLevel fills the movie from ftyp,
 * moov, mfra and the maker's uuid boxes, and jumps over the fragments once it meets a moof.
 * BmffScanTopLevel is the short pass: it parses only ftyp and the PROF box, notes MTSD on the way,
 * and stops once it has both. The loop's byte count is passed by reference as parentR, so that a
 * handler can correct it.
 */
#include "atomline/BmffTopLevel.h"

#include "atomline/BmffBoxLoop.h"
#include "atomline/BmffHandle.h"
#include "atomline/BmffMovie.h"

#include <algorithm>

namespace atomline
{

// size has to be at least 16, as both callers check, or size - 16 would wrap. A size that is no
// multiple of 4 is flagged and cut, and parentR gives up the same bytes: 30 becomes 28, which
// leaves (28 - 16) / 4 = 3 brands.
int BmffParseFtyp(BmffContext& ctx, uint32_t size, uint64_t& parentR, BmffFtyp& ftyp)
{
    if (size % 4 != 0)
    {
        ctx.SetError(kFlagStructure);
        uint32_t excess = size % 4;
        size -= excess;
        parentR = parentR > excess ? parentR - excess : 0;
    }
    ftyp.size = size;
    ftyp.type = FourCC("ftyp");
    ftyp.majorBrand = ctx.ReadU32();
    ftyp.minorVersion = ctx.ReadU32();
    uint32_t count = (size - 16) / 4;
    ftyp.count = uint16_t(count);
    // Room is rounded up to a multiple of 5, so 3 brands get 5 slots and 6 get 10; slots past
    // count stay 0.
    ftyp.capacity = uint16_t((ftyp.count + 4) / 5 * 5);
    if (ftyp.capacity != 0)
        ftyp.brands.assign(ftyp.capacity, 0);
    for (uint16_t i = 0; i < ftyp.count && !ctx.Fatal(); ++i)
        ftyp.brands[i] = ctx.ReadU32();
    return ctx.Fatal() ? kFatalParse : kOk;
}

namespace
{

void ReadExtendedType(BmffContext& ctx, uint32_t extended[4])
{
    for (int i = 0; i < 4; ++i)
        extended[i] = ctx.ReadU32();
}

// Keyed by file position, so meeting the same box again adds no second entry.
void NoteForeignUuid(BmffMovie& movie, const BmffBox& box, const uint32_t extended[4])
{
    for (const auto& entry : movie.foreignUuids)
        if (entry.position == box.start)
            return;
    BmffForeignUuid entry;
    entry.position = box.start;
    entry.size = box.size;
    std::copy(extended, extended + 4, entry.extended);
    movie.foreignUuids.push_back(entry);
}

// After the "moov": the time scale goes into every track, the tables in use become the
// tracks' own.
void FinishMoov(BmffMovie& movie, uint64_t fileSize, const BmffBox& box)
{
    uint32_t scale = movie.mvhd ? movie.mvhd->timeScale : 0;
    for (auto& track : movie.tracks)
    {
        track->movieTimeScale = scale;
        track->current = track->OwnTable();
    }
    // The end of the file stands for no fragment found; the first moof met later puts its own
    // start here.
    movie.firstMoof = fileSize;
    movie.moovStart = box.start;
    movie.moovRead = true;
}

// A "moof" in the second pass: jump to the fragment index when the file ends with one,
// otherwise to the end of the file; fragments are read later, on demand.
void JumpPastFragments(BmffContext& ctx, uint64_t fileSize, const BmffBox& box, uint64_t& R)
{
    // The file's last 16 bytes hold the mfro box if there is one, its type 12 bytes and the index
    // size 4 bytes before the end. In a file of 10000 bytes with an index size of 200, mfra must
    // start at 9800.
    uint32_t marker = 0;
    if (fileSize >= 16 && !ctx.SeekFailed(fileSize - 12))
        marker = ctx.ReadU32();
    if (marker == FourCC("mfro"))
    {
        ctx.SeekFailed(fileSize - 4);
        uint64_t m = ctx.ReadU32();
        // An index size beyond the file, or one that would lead back before this box,
        // cannot be an index of these fragments.
        if (m >= 8 && m <= fileSize && fileSize - m >= box.end && !ctx.Fatal())
        {
            ctx.SeekFailed(fileSize - m + 4);
            if (ctx.ReadU32() == FourCC("mfra") && !ctx.Fatal())
            {
                ctx.SeekFailed(fileSize - m);
                // R counts the m bytes from here to the end plus this moof's own size, although
                // the position is already past it; at the end of the file only box.size is left to
                // count.
                R = m + box.size;
                return;
            }
        }
    }
    if (ctx.Fatal())
        return;
    ctx.SeekFailed(fileSize);
    R = box.size;
}

// The fragment index is kept only when the handle's options ask for it.
BmffStep ReadFragmentIndex(BmffContext& ctx, BmffMovie& movie, const BmffBox& box)
{
    if (!(movie.options & 1))
        return BmffSkip(ctx, box, kFlagUnsupported);
    if (box.size <= 7)
    {
        ctx.SetError(kFlagBadSize);
        return BmffSkip(ctx, box);
    }
    if (movie.index)
        return BmffSkip(ctx, box, kFlagDuplicate);
    movie.index = std::make_unique<BmffFragmentIndex>();
    movie.index->size = box.Size32();
    movie.index->type = box.type;
    uint32_t indexFlags = 0;
    // Errors are collected apart, so that a fatal flag can be told to come from the index. In that
    // case, or on a failed result, the index is dropped and indexRead is not set.
    int r = BmffReadFragmentIndex(ctx, *movie.index, box.end - box.dataStart, indexFlags);
    ctx.SetError(indexFlags);
    if (r != kOk || IsFatal(indexFlags))
        movie.index.reset();
    else
        movie.indexRead = true;
    return BmffSkip(ctx, box);
}

// A uuid box needs 24 bytes, 8 of header and 16 of extended type. Types without the maker's suffix
// are noted and stepped over without an error; with it, the first word picks the handling, and an
// unknown one is flagged as unsupported.
BmffStep ReadTopUuid(BmffContext& ctx, BmffMovie& movie, const BmffBox& box)
{
    if (box.size < 24)
        return BmffTooSmall(ctx);
    uint32_t extended[4];
    ReadExtendedType(ctx, extended);
    if (ctx.Fatal())
        return {kFatalParse, true};
    if (!BmffIsMakerSuffix(extended))
    {
        NoteForeignUuid(movie, box, extended);
        return BmffSkip(ctx, box);
    }
    if (extended[0] == FourCC("LICI"))
        return {BmffParseLici(ctx, movie, box.Size32(), box.end), false};
    if (extended[0] == FourCC("MTSD"))
    {
        BmffNoteMtsd(ctx, movie, box.start, box.size);
        return BmffSkip(ctx, box);
    }
    if (extended[0] == FourCC("PROF"))
    {
        int r = BmffParseProfile(ctx, movie, box.Size32(), true, box.end);
        return {r, r == kFatalParse};
    }
    return BmffSkip(ctx, box, kFlagUnsupported);
}

} // namespace

int BmffParseTopLevel(BmffContext& ctx, BmffMovie& movie, uint64_t R)
{
    // A length of 1 to 7 cannot hold a box header, so it is flagged without starting the loop, yet
    // the result is kOk.
    if (R != 0 && R < 8)
    {
        ctx.SetError(kFlagStructure);
        return kOk;
    }
    uint64_t fileSize = movie.fileSize;
    bool fragmentsSeen = false;
    BmffLoopOptions options;
    options.topLevel = true;
    return BmffBoxLoop(ctx, R, options,
                       [&](const BmffBox& box, uint64_t& parentR) -> BmffStep
                       {
                           switch (box.type)
                           {
                           case FourCC("free"):
                           case FourCC("mdat"):
                               return BmffSkip(ctx, box);
                           case FourCC("ftyp"):
                           {
                               if (box.size <= 15)
                                   return BmffTooSmall(ctx);
                               BmffFtyp* ftyp = BmffAllocOnce(ctx, movie.ftyp);
                               if (!ftyp)
                                   return BmffSkip(ctx, box);
                               return {BmffParseFtyp(ctx, box.Size32(), parentR, *ftyp), false};
                           }
                           case FourCC("moov"):
                           {
                               if (movie.moovSize != 0)
                                   return BmffSkip(ctx, box, kFlagDuplicate);
                               // Set before the parse, since a nonzero moovSize is also what marks
                               // a later moov as a duplicate.
                               movie.moovSize = box.Size32();
                               movie.moovType = box.type;
                               // The parser gets the payload length: the box size less the header
                               // bytes between start and dataStart.
                               int r = BmffParseMoov(ctx, movie,
                                                     box.size - (box.dataStart - box.start));
                               if (r == kFatalParse)
                                   return {kFatalParse, true};
                               FinishMoov(movie, fileSize, box);
                               return {};
                           }
                           case FourCC("moof"):
                           {
                               // Only the first moof sets firstMoof, and a session whose pending
                               // is 2 stops there, before the jump.
                               if (!fragmentsSeen)
                               {
                                   fragmentsSeen = true;
                                   movie.firstMoof = box.start;
                                   ctx.fragmentsFound = 1;
                                   if (ctx.session && ctx.session->pending == 2)
                                       return {kOk, true};
                               }
                               JumpPastFragments(ctx, fileSize, box, parentR);
                               return {};
                           }
                           // JumpPastFragments leads here when the file ends with an index.
                           case FourCC("mfra"):
                               return ReadFragmentIndex(ctx, movie, box);
                           case FourCC("uuid"):
                               return ReadTopUuid(ctx, movie, box);
                           default:
                               return BmffSkip(ctx, box, kFlagUnsupported);
                           }
                       });
}

// Stops as soon as an ftyp and a PROF box have both been read; while either is missing, the walk
// goes on through the file. Boxes of other types are skipped without being flagged.
int BmffScanTopLevel(BmffContext& ctx, BmffMovie& movie)
{
    uint64_t R = movie.fileSize;
    if (R != 0 && R < 8)
    {
        ctx.SetError(kFlagStructure);
        return kOk;
    }
    bool wantFtyp = true;
    bool wantProf = true;
    BmffLoopOptions options;
    options.topLevel = true;
    return BmffBoxLoop(
        ctx, R, options,
        [&](const BmffBox& box, uint64_t& parentR) -> BmffStep
        {
            BmffStep step;
            if (box.type == FourCC("ftyp"))
            {
                if (!wantFtyp)
                    return BmffSkip(ctx, box, kFlagDuplicate);
                if (box.size <= 15)
                    return BmffTooSmall(ctx);
                movie.ftyp = std::make_unique<BmffFtyp>();
                step.result = BmffParseFtyp(ctx, box.Size32(), parentR, *movie.ftyp);
                wantFtyp = false;
            }
            else if (box.type == FourCC("uuid"))
            {
                if (box.size < 24)
                    return BmffTooSmall(ctx);
                uint32_t extended[4];
                ReadExtendedType(ctx, extended);
                if (ctx.Fatal())
                    return {kFatalParse, true};
                if (BmffIsMakerSuffix(extended) && extended[0] == FourCC("PROF"))
                {
                    if (!wantProf)
                        return BmffSkip(ctx, box, kFlagDuplicate);
                    step.result = BmffParseProfile(ctx, movie, box.Size32(), false, box.end);
                    if (step.result == kFatalParse || ctx.Fatal())
                        return {kFatalParse, true};
                    // Only what makes the scan fail survives; unsupported entries are dropped here.
                    ctx.errorFlags &= 0xE0000000u | kFlagStructure | kFlagCount | kFlagDuplicate;
                    // A PROF box that left no profile does not count, so a later one still gets
                    // its turn.
                    if (movie.prof)
                        wantProf = false;
                }
                else if (BmffIsMakerSuffix(extended) && extended[0] == FourCC("MTSD"))
                {
                    BmffNoteMtsd(ctx, movie, box.start, box.size);
                    step = BmffSkip(ctx, box);
                }
                else
                    step = BmffSkip(ctx, box);
            }
            else
                step = BmffSkip(ctx, box);
            if (!wantFtyp && !wantProf && step.result == kOk)
            {
                // The walk ends with this box, so bytes its parser left unread are flagged and the
                // position is moved to the box's end.
                if (ctx.Tell() < box.end)
                {
                    ctx.SetError(kFlagStructure);
                    ctx.SeekFailed(box.end);
                }
                step.stop = true;
            }
            return step;
        });
}

// Only the compatible list is searched, so a brand that appears just as majorBrand is not found.
// found is left untouched on kNullRecord and kMissingBox. The loop ends at count because the
// padding slots after it are 0 and would match brand 0.
int BmffHasCompatibleBrand(const BmffHandle* handle, int* found, uint32_t brand)
{
    if (!handle || !handle->movie || !found)
        return kNullRecord;
    const BmffFtyp* ftyp = handle->movie->ftyp.get();
    if (!ftyp)
        return kMissingBox;
    *found = 0;
    for (uint16_t i = 0; i < ftyp->count; ++i)
        if (ftyp->brands[i] == brand)
            *found = 1;
    return kOk;
}

} // namespace atomline
