/*
 * Runs the header scan or the full parse on a handle and answers queries from the resulting tree.
 * Guarded checks the pointers, runs the chosen pass and turns exceptions into result codes.
 * Problems collect as bits in the context's errorFlags, from which the run functions choose a
 * result and decide whether the movie is kept. A full parse that meets fragments discards its
 * first tree, reads the file again and then builds the fragment tracks. The queries need a kept
 * movie and answer kNullRecord without one.
 */
#include "atomline/BmffParse.h"

#include "atomline/BmffHandle.h"
#include "atomline/BmffMovie.h"
#include "atomline/BmffTopLevel.h"

#include <cstring>
#include <new>

namespace atomline
{

namespace
{

// Any of these flags makes a header scan fail; other non-fatal flags are merely reported.
constexpr uint32_t kLowCountFlags = kFlagStructure | kFlagCount | kFlagDuplicate;
// Bits a full parse may end with and still succeed. Any bit outside this mask drops the movie, so
// a new informational bit has to be added here too.
constexpr uint32_t kToleratedResult =
    kFlagUnsupported | kResultFragments | 0x20000 | kResultTrex | kResultIndexRead;
constexpr size_t kMaxFragmentTracks = 127;

// The result that fatal flags give: read failure, memory, bad size.
int FatalResult(uint32_t flags)
{
    // Several fatal bits can be set together; the order of these tests lets a short read win over
    // memory, and memory over a bad size.
    if (flags & kFlagShortRead)
        return kIoFailure;
    if (flags & kFlagNoMemory)
        return kNoMemory;
    return kBadSizeEnd;
}

bool NewMovie(BmffHandle* handle)
{
    // Frees the old tree before allocating, so two trees are never held at once and a failed
    // allocation leaves the handle without a movie.
    handle->movie.reset();
    handle->movie.reset(new (std::nothrow) BmffMovie);
    if (!handle->movie)
        return false;
    handle->movie->handle = handle;
    handle->movie->options = handle->options;
    handle->movie->fileSize = handle->context->FileSize();
    // The second pass would otherwise start where the first one stopped reading.
    handle->context->SeekFailed(0);
    return true;
}

int RunPass(BmffHandle* handle)
{
    BmffContext& ctx = *handle->context;
    // Both fields live in the context and outlast a pass; without the reset the second pass would
    // inherit the findings of the first.
    ctx.fragmentsFound = 0;
    ctx.errorFlags = 0;
    BmffParseTopLevel(ctx, *handle->movie, handle->movie->fileSize);
    if (ctx.Fatal())
        return kFatalParse;
    BmffRecomputeSizes(*handle->movie);
    // Only the low eight bits count as low flags: 0x20000 alone still gives kOk, while any bit
    // within 0xFF gives kLowFlags.
    return (ctx.errorFlags & 0xFF) ? kLowFlags : kOk;
}

void GiveReadersTheirCounts(BmffMovie& movie)
{
    for (auto& track : movie.tracks)
    {
        BmffSampleTable* table = track->OwnTable();
        // Tables that are not windowed need no reader state.
        if (!table || !table->windowed)
            continue;
        uint32_t duration = track->mdia && track->mdia->mdhd ? track->mdia->mdhd->duration : 0;
        BmffSetWindowState(*table, table->tables[kStsz].count, duration,
                           table->tables[kStco].count);
    }
}

void FinishTracks(BmffHandle* handle, uint32_t& resultFlags)
{
    BmffContext& ctx = *handle->context;
    BmffMovie& movie = *handle->movie;
    int pending = handle->session->pending;
    // RunParse turns 2 into 3 before a second pass, so 2 here belongs to a file read in one pass.
    if (pending == 2)
        GiveReadersTheirCounts(movie);
    if (pending == 3)
        ctx.fragmentWindow = 2;
    if (ctx.fragmentsFound)
    {
        // The per-track work below holds at most 126 tracks; the removal fails the parse.
        if (movie.tracks.size() > kMaxFragmentTracks)
        {
            movie.tracks.resize(kMaxFragmentTracks - 1);
            resultFlags |= kResultTracksRemoved;
        }
        BmffBuildFragmentTracks(ctx, movie);
    }
}

int RunParse(BmffHandle* handle, uint32_t* flags)
{
    BmffContext& ctx = *handle->context;
    if (BmffRewind(&ctx) != kOk)
        return kIoFailure;
    if (!NewMovie(handle))
        return kNoMemory;
    int pass = RunPass(handle);
    // Compares for equality, not with a mask: an unsupported box alone permits the second pass,
    // but together with another low flag it does not.
    bool again = (pass == kOk || ctx.errorFlags == kFlagUnsupported) && ctx.fragmentsFound;
    if (again)
    {
        // The first "moof" stopped pass one: read the "moov" again, now holding its tables
        // whole for the fragment builder.
        if (!NewMovie(handle))
            return kNoMemory;
        if (handle->session->pending == 2)
            handle->session->pending = 3;
        pass = RunPass(handle);
    }
    // After a second pass these are its flags alone, since RunPass cleared the earlier ones.
    uint32_t result = ctx.errorFlags;
    if (IsFatal(result))
    {
        handle->movie.reset();
        *flags = result;
        return FatalResult(result);
    }
    // With other low flags the tracks are left unfinished, because the tree may be incomplete.
    if (pass == kOk || result == kFlagUnsupported)
        FinishTracks(handle, result);
    // This bit and the next two describe the file rather than report errors, and the tolerated
    // mask includes them.
    if (handle->movie->mvex && !handle->movie->mvex->trex.empty())
        result |= kResultTrex;
    if (ctx.fragmentsFound)
        result |= kResultFragments;
    if (handle->movie->indexRead)
        result |= kResultIndexRead;
    *flags = result;
    // The flags are already stored for the caller, so the cause stays readable after the movie is
    // gone.
    if (result & ~kToleratedResult)
    {
        handle->movie.reset();
        return kMissingBox;
    }
    return kOk;
}

int RunScan(BmffHandle* handle, uint32_t* flags)
{
    BmffContext& ctx = *handle->context;
    if (BmffRewind(&ctx) != kOk)
        return kIoFailure;
    if (!NewMovie(handle))
        return kNoMemory;
    ctx.fragmentsFound = 0;
    ctx.errorFlags = 0;
    BmffScanTopLevel(ctx, *handle->movie);
    // After a fatal error the tree is about to be dropped, so its sizes are not worked out.
    if (!ctx.Fatal())
        BmffRecomputeSizes(*handle->movie);
    *flags = ctx.errorFlags;
    if (ctx.Fatal())
    {
        handle->movie.reset();
        return FatalResult(ctx.errorFlags);
    }
    if (ctx.errorFlags & kLowCountFlags)
    {
        handle->movie.reset();
        return kMissingBox;
    }
    return kOk;
}

// Memory runs out inside the standard containers as an exception; here it becomes the
// memory flag, and the handle is left without a movie.
template <class Run> int Guarded(BmffHandle* handle, uint32_t* flags, Run run)
{
    // Checked before the try block because the handlers below use these pointers themselves.
    if (!handle || !handle->context || !handle->session || !flags)
        return kNullRecord;
    try
    {
        return run(handle, flags);
    }
    catch (const std::bad_alloc&)
    {
        // Set before the flags are copied out, so the caller sees the memory bit along with
        // whatever the pass had already recorded.
        handle->context->SetError(kFlagNoMemory);
        *flags = handle->context->errorFlags;
        handle->movie.reset();
        return kNoMemory;
    }
    catch (...)
    {
        handle->movie.reset();
        return kFatalParse;
    }
}

} // namespace

int BmffScanFileHeaders(BmffHandle* handle, uint32_t* flags)
{
    return Guarded(handle, flags, RunScan);
}

// Success can come with nonzero flags, such as the bits for fragments or an index, so callers
// should test the result code and not the flags.
int BmffParseFile(BmffHandle* handle, uint32_t* flags)
{
    return Guarded(handle, flags, RunParse);
}

int BmffGetFileType(const BmffHandle* handle, uint32_t* majorBrand, uint32_t* minorVersion)
{
    // A handle that holds no movie gives the same code as a null argument.
    if (!handle || !handle->movie || !majorBrand || !minorVersion)
        return kNullRecord;
    const BmffFtyp* ftyp = handle->movie->ftyp.get();
    if (!ftyp)
        return kMissingBox;
    *majorBrand = ftyp->majorBrand;
    *minorVersion = ftyp->minorVersion;
    return kOk;
}

int BmffGetCreationTimes(const BmffHandle* handle, BmffDateTime* creation,
                         BmffDateTime* modification)
{
    if (!handle || !handle->movie || !creation || !modification)
        return kNullRecord;
    const BmffMvhd* mvhd = handle->movie->mvhd.get();
    if (!mvhd)
        return kMissingBox;
    BmffSecondsToDate(mvhd->creationTime, creation);
    BmffSecondsToDate(mvhd->modificationTime, modification);
    return kOk;
}

int BmffGetTrackCount(const BmffHandle* handle, uint16_t* count)
{
    if (!handle || !handle->movie || !count)
        return kNullRecord;
    if (handle->movie->moovSize == 0)
        return kMissingBox;
    *count = uint16_t(handle->movie->TrackCount());
    return kOk;
}

int BmffGetTrack(const BmffHandle* handle, BmffTrack** track, uint16_t index)
{
    if (!handle || !handle->movie || !track)
        return kNullRecord;
    return BmffFindTrack(*handle->movie, index, track);
}

int BmffGetHandlerType(const BmffTrack* track, uint32_t* handlerType)
{
    if (!track || !handlerType)
        return kNullRecord;
    if (!track->mdia || !track->mdia->hdlr)
        return kMissingBox;
    *handlerType = track->mdia->hdlr->handlerType;
    return kOk;
}

// The entry stays owned by the movie and is valid only as long as that movie.
int BmffGetFirstSampleEntry(const BmffTrack* track, const BmffSampleEntry** entry)
{
    if (!track || !entry)
        return kNullRecord;
    // Descriptions come from the track's own table even when sample lookups use another one.
    const BmffSampleTable* own = track->OwnTable();
    if (!own || !own->stsd)
        return kMissingBox;
    const BmffSampleEntry* first = own->stsd->First();
    if (!first)
        return kNoEntry;
    *entry = first;
    return kOk;
}

int BmffGetVisualSampleEntry(const BmffSampleEntry* entry, BmffVisualInfo* info)
{
    // An entry of another kind is refused because its visual fields were never filled.
    if (!entry || !info || entry->kind != BmffCodingKind::Visual)
        return kNullRecord;
    info->codingName = entry->type;
    info->dataReferenceIndex = entry->dataReferenceIndex;
    info->width = entry->visual.width;
    info->height = entry->visual.height;
    info->horizontalResolution = entry->visual.horizontalResolution;
    info->verticalResolution = entry->visual.verticalResolution;
    return kOk;
}

namespace
{
int CopyProfile(const BmffHandle* handle, uint32_t* words, bool video)
{
    if (!handle || !handle->movie || !words)
        return kNullRecord;
    const BmffProfileBox* prof = handle->movie->prof.get();
    if (!prof)
        return kMissingBox;
    const auto& list = video ? prof->vprf : prof->aprf;
    if (list.empty())
        return kNoEntry;
    // Copies the first profile only. The caller's array must hold 10 words (40 bytes) for video or
    // 8 words (32 bytes) for audio.
    memcpy(words, list.front().fields, (video ? 10 : 8) * sizeof(uint32_t));
    return kOk;
}
} // namespace

int BmffGetVideoProfile(const BmffHandle* handle, uint32_t words[10])
{
    return CopyProfile(handle, words, true);
}

int BmffGetAudioProfile(const BmffHandle* handle, uint32_t words[8])
{
    return CopyProfile(handle, words, false);
}

int BmffGetSampleInfo(BmffHandle* handle, BmffTrack* track, uint32_t n, bool wholeChunk,
                      BmffSampleInfo* info)
{
    if (!handle || !handle->movie || !track || !info)
        return kNullRecord;
    try
    {
        // The table chosen for lookups wins; the track's own is the fallback.
        BmffSampleTable* table = track->current ? track->current : track->OwnTable();
        if (!table)
            return kMissingBox;
        // A table with a builder goes through the lookup that also needs the movie, and wholeChunk
        // has no effect there.
        if (table->builder)
            return BmffLookupBuiltSample(*handle->context, *handle->movie, *table, n, *info);
        return BmffLookupSample(*handle->context, *table, n, wholeChunk, *info);
    }
    catch (const std::bad_alloc&)
    {
        return kNoMemory;
    }
}

// Takes off whole years from 1904, then whole months; the rest gives day and time. For 5097600 (59
// days), January takes 31 days and the 28 left are fewer than the 29 of February 1904, so the
// result is 29 February.
void BmffSecondsToDate(uint32_t value, BmffDateTime* out)
{
    static constexpr uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint64_t seconds = value;
    uint32_t year = 1904;
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    auto leap = [](uint32_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); };
    for (;;)
    {
        uint64_t length = (leap(year) ? 366u : 365u) * 86400ull;
        // Strictly less, so a value of exactly one year's length moves on: 31622400 becomes 1
        // January 1905.
        if (seconds < length)
            break;
        seconds -= length;
        ++year;
    }
    uint32_t month = 0;
    // Stops at index 11, so December takes whatever remains without a test.
    for (; month < 11; ++month)
    {
        uint64_t days = kMonthDays[month] + (month == 1 && leap(year) ? 1 : 0);
        if (seconds < days * 86400)
            break;
        seconds -= days * 86400;
    }
    out->year = uint16_t(year);
    out->month = uint16_t(month + 1);
    // Days and months count from 1, so a value of 0 gives 1 January 1904, 00:00:00.
    out->day = uint16_t(seconds / 86400 + 1);
    out->hour = uint16_t(seconds % 86400 / 3600);
    out->minute = uint16_t(seconds % 3600 / 60);
    out->second = uint16_t(seconds % 60);
}

} // namespace atomline
