/*
 * Reads movie fragments, the "moof" boxes that carry samples beyond those of "moov", and looks
 * samples up across both as one numbered sequence. BmffParseFragments reads one fragment and
 * PlaceRuns works out where its bytes lie. BmffBuildFragmentTracks must run first to give each
 * track a builder; BmffLookupBuiltSample then has LoadNext add segments until the wanted sample is
 * held. Parsed fragments sit in a list of the movie that the tracks' builders share. A builder
 * only walks forward, so going back past its loaded segments starts it over.
 */
#include "atomline/BmffFragment.h"

#include "atomline/BmffBoxLoop.h"
#include "atomline/BmffMovie.h"

#include <algorithm>

namespace atomline
{

namespace
{

// The first five "tfhd" bits each announce an optional field, 8 bytes for the base offset and 4
// for the others. kTfhdBaseIsMoof adds no field and only changes where offsets count from.
constexpr uint32_t kTfhdBaseOffset = 0x01;
constexpr uint32_t kTfhdDescription = 0x02;
constexpr uint32_t kTfhdDuration = 0x08;
constexpr uint32_t kTfhdSize = 0x10;
constexpr uint32_t kTfhdFlags = 0x20;
constexpr uint32_t kTfhdBaseIsMoof = 0x020000;
constexpr uint32_t kTrunDataOffset = 0x01;
constexpr uint32_t kTrunFirstFlags = 0x04;
constexpr uint32_t kTrunDuration = 0x100;
constexpr uint32_t kTrunSize = 0x200;
constexpr uint32_t kTrunFlags = 0x400;
constexpr uint32_t kTrunComposition = 0x800;
constexpr uint32_t kNonSync = 0x10000;

BmffStep ReadTrex(BmffContext& ctx, BmffMvex& mvex, const BmffBox& box)
{
    if (box.size < 32)
        return BmffTooSmall(ctx);
    if (mvex.trex.size() >= kMaxPerParent)
        return BmffSkip(ctx, box, kFlagLimit);
    BmffTrex t;
    t.size = box.Size32();
    t.type = box.type;
    BmffReadFullHeader(ctx, t.version, t.flags);
    t.trackId = ctx.ReadU32();
    t.descriptionIndex = ctx.ReadU32();
    t.duration = ctx.ReadU32();
    t.sampleSize = ctx.ReadU32();
    t.sampleFlags = ctx.ReadU32();
    mvex.trex.push_back(t);
    return {};
}

BmffStep ReadMehd(BmffContext& ctx, BmffMvex& mvex, const BmffBox& box)
{
    BmffStep step;
    auto* mehd = BmffOpenFullBoxOnce(ctx, mvex.mehd, box, 12, step);
    if (!mehd)
        return step;
    mehd->duration = ctx.ReadU32();
    return {};
}

BmffStep ReadTfhd(BmffContext& ctx, BmffTrackFragment& traf, const BmffBox& box)
{
    BmffStep step;
    auto* tfhd = BmffOpenFullBoxOnce(ctx, traf.tfhd, box, 16, step);
    if (!tfhd)
        return step;
    auto& t = *tfhd;
    uint32_t flags = t.flags;
    t.trackId = ctx.ReadU32();
    // The room needed is added up before any optional field is read: flags 0x09, base offset and
    // duration, need 16 + 8 + 4 = 28 bytes. The reads below must keep their order, since a field's
    // place depends on which ones precede it.
    uint64_t need = 16;
    need += (flags & kTfhdBaseOffset) ? 8 : 0;
    for (uint32_t bit : {kTfhdDescription, kTfhdDuration, kTfhdSize, kTfhdFlags})
        need += (flags & bit) ? 4 : 0;
    if (need > box.size)
        return BmffTooSmall(ctx);
    if (flags & kTfhdBaseOffset)
        t.baseDataOffset = ctx.ReadU64();
    if (flags & kTfhdDescription)
        t.descriptionIndex = ctx.ReadU32();
    if (flags & kTfhdDuration)
        t.duration = ctx.ReadU32();
    if (flags & kTfhdSize)
        t.sampleSize = ctx.ReadU32();
    if (flags & kTfhdFlags)
        t.sampleFlags = ctx.ReadU32();
    return {};
}

BmffStep ReadTrun(BmffContext& ctx, BmffTrackFragment& traf, const BmffBox& box)
{
    BmffStep step;
    BmffTrackRun run;
    if (!BmffOpenFullBox(ctx, box, 16, run.version, run.flags, step))
        return step;
    run.size = box.Size32();
    run.type = box.type;
    run.sampleCount = ctx.ReadU32();
    uint64_t need =
        16 + ((run.flags & kTrunDataOffset) ? 4 : 0) + ((run.flags & kTrunFirstFlags) ? 4 : 0);
    if (need > box.size)
        return BmffTooSmall(ctx);
    if (run.flags & kTrunDataOffset)
        run.dataOffset = int32_t(ctx.ReadU32());
    if (run.flags & kTrunFirstFlags)
        run.firstSampleFlags = ctx.ReadU32();
    if (run.HasRows())
    {
        uint32_t mask[4] = {kTrunDuration, kTrunSize, kTrunFlags, kTrunComposition};
        uint64_t perSample = 0;
        for (uint32_t bit : mask)
            perSample += (run.flags & bit) ? 4 : 0;
        uint32_t read = 0;
        while (read < run.sampleCount)
        {
            // The declared count can exceed what the box holds. With 8 bytes per sample, 20 bytes
            // left and a count of 3, two samples are read, the last 4 bytes are skipped and the
            // count becomes 2.
            if (box.end - ctx.Tell() < perSample)
            {
                ctx.SetError(kFlagStructure);
                ctx.SeekFailed(box.end);
                break;
            }
            // Four values are stored per sample, with 0 for an absent field, so sample k starts at
            // rows[k * 4]: duration, size, flags, composition offset. Test the run's flag before
            // using a value, because a filled-in 0 looks like a real one.
            for (uint32_t bit : mask)
                run.rows.push_back((run.flags & bit) ? ctx.ReadU32() : 0);
            ++read;
        }
        run.sampleCount = read;
    }
    traf.sampleTotal += run.sampleCount;
    traf.runs.push_back(std::move(run));
    return {};
}

int ReadTraf(BmffContext& ctx, BmffTrackFragment& traf, uint64_t R)
{
    return BmffBoxLoop(ctx, R, {},
                       [&](const BmffBox& box, uint64_t&) -> BmffStep
                       {
                           if (box.type == FourCC("tfhd"))
                               return ReadTfhd(ctx, traf, box);
                           if (box.type == FourCC("trun"))
                               return ReadTrun(ctx, traf, box);
                           return BmffSkip(ctx, box, kFlagUnsupported);
                       });
}

int ReadMoof(BmffContext& ctx, BmffFragment& fragment, uint64_t R)
{
    // A "traf" joins the fragment only after it has been read to its end; one with a fatal error
    // is dropped and ends the loop.
    return BmffBoxLoop(ctx, R, {},
                       [&](const BmffBox& box, uint64_t&) -> BmffStep
                       {
                           if (box.type == FourCC("mfhd"))
                           {
                               BmffStep step;
                               auto* mfhd = BmffOpenFullBoxOnce(ctx, fragment.mfhd, box, 16, step);
                               if (!mfhd)
                                   return step;
                               mfhd->sequence = ctx.ReadU32();
                               return {};
                           }
                           if (box.type == FourCC("traf"))
                           {
                               if (fragment.trafs.size() >= kMaxPerParent)
                                   return BmffSkip(ctx, box, kFlagLimit);
                               auto traf = std::make_unique<BmffTrackFragment>();
                               traf->size = box.Size32();
                               traf->type = box.type;
                               int r = ReadTraf(ctx, *traf, box.end - box.dataStart);
                               if (r == kFatalParse)
                                   return {r, true};
                               fragment.trafs.push_back(std::move(traf));
                               return {};
                           }
                           return BmffSkip(ctx, box, kFlagUnsupported);
                       });
}

// Size of sample k of a run by the preference order rows, "tfhd", "trex"; false when unknown.
bool SampleSize(const BmffTrackRun& run, const BmffTrackFragment& traf, const BmffTrex* trex,
                uint32_t k, uint32_t& size)
{
    // Chosen by flag and not by value, so a size of 0 in a row counts as given. Sample 3 has its
    // size at rows[13].
    if (run.flags & kTrunSize)
        size = run.rows[size_t(k) * 4 + 1];
    else if (traf.tfhd.flags & kTfhdSize)
        size = traf.tfhd.sampleSize;
    else if (trex)
        size = trex->sampleSize;
    else
        return false;
    return true;
}

bool SampleDuration(const BmffTrackRun& run, const BmffTrackFragment& traf, const BmffTrex* trex,
                    uint32_t k, uint32_t& duration)
{
    if (run.flags & kTrunDuration)
        duration = run.rows[size_t(k) * 4];
    else if (traf.tfhd.flags & kTfhdDuration)
        duration = traf.tfhd.duration;
    else if (trex)
        duration = trex->duration;
    else
        return false;
    return true;
}

bool SampleFlags(const BmffTrackRun& run, const BmffTrackFragment& traf, const BmffTrex* trex,
                 uint32_t k, uint32_t& flags)
{
    // The first-sample flags win over the rows, but for sample 0 alone. A run can thus mark its
    // first sample as sync and leave the rest to a shared default.
    if (k == 0 && (run.flags & kTrunFirstFlags))
        flags = run.firstSampleFlags;
    else if (run.flags & kTrunFlags)
        flags = run.rows[size_t(k) * 4 + 2];
    else if (traf.tfhd.flags & kTfhdFlags)
        flags = traf.tfhd.sampleFlags;
    else if (trex)
        flags = trex->sampleFlags;
    else
        return false;
    return true;
}

// Bytes of samples [0, k) of a run; false when a size is unknown or the sum overflows.
bool RunBytes(const BmffTrackRun& run, const BmffTrackFragment& traf, const BmffTrex* trex,
              uint64_t k, uint64_t& bytes)
{
    bytes = 0;
    if (!run.HasRows() || !(run.flags & kTrunSize))
    {
        uint32_t size;
        if (!SampleSize(run, traf, trex, 0, size))
            return false;
        bytes = k * size; // k < 2^32 and size < 2^32: no overflow in 64 bits
        return true;
    }
    for (uint64_t i = 0; i < k; ++i)
        bytes += run.rows[size_t(i) * 4 + 1];
    return true;
}

bool RunDuration(const BmffTrackRun& run, const BmffTrackFragment& traf, const BmffTrex* trex,
                 uint64_t k, uint64_t& duration)
{
    // Works in the same two ways as RunBytes. With k as a sample's index it gives that sample's
    // time within the run, with k as the sample count the length of the whole run.
    duration = 0;
    if (!(run.flags & kTrunDuration))
    {
        uint32_t d;
        if (!SampleDuration(run, traf, trex, 0, d))
            return false;
        duration = k * d;
        return true;
    }
    for (uint64_t i = 0; i < k; ++i)
        duration += run.rows[size_t(i) * 4];
    return true;
}

uint64_t AddOffset(uint64_t base, int64_t offset)
{
    // An unknown base stays unknown, and a sum that would be negative or reach kUndetermined
    // becomes unknown too. From base 100, an offset of -40 gives 60 and -200 gives kUndetermined.
    if (base == kUndetermined)
        return kUndetermined;
    if (offset < 0)
        return uint64_t(-offset) > base ? kUndetermined : base - uint64_t(-offset);
    if (base > kUndetermined - 1 - uint64_t(offset))
        return kUndetermined;
    return base + uint64_t(offset);
}

void PlaceRuns(const BmffMovie& movie, BmffFragment& fragment)
{
    // Placement needs the whole fragment to be read, because sizes may come from "tfhd" or "trex".
    // The furthest end in one "traf" is the base of the next one that names no base; it is unknown
    // if no run could be placed.
    uint64_t previousEnd = kUndetermined;
    for (size_t i = 0; i < fragment.trafs.size(); ++i)
    {
        BmffTrackFragment& traf = *fragment.trafs[i];
        const BmffTrex* trex = BmffFindTrex(movie, traf.tfhd.trackId);
        uint64_t base;
        if (traf.tfhd.flags & kTfhdBaseOffset)
            base = traf.tfhd.baseDataOffset;
        else if (traf.tfhd.flags & kTfhdBaseIsMoof)
            base = fragment.position; // ISO "default-base-is-moof"
        else if (i > 0)
            base = previousEnd;
        else
            base = fragment.position;
        uint64_t largestEnd = kUndetermined;
        // A run without its own offset follows the one before: a run at 1000 with three samples of
        // 200 bytes puts the next at 1600. After a run that cannot be placed, only a run with its
        // own offset can get a position again.
        uint64_t next = base;
        for (BmffTrackRun& run : traf.runs)
        {
            run.start = (run.flags & kTrunDataOffset) ? AddOffset(base, run.dataOffset) : next;
            uint64_t bytes;
            if (run.start != kUndetermined && RunBytes(run, traf, trex, run.sampleCount, bytes) &&
                bytes <= kUndetermined - 1 - run.start)
            {
                next = run.start + bytes;
                if (largestEnd == kUndetermined || next > largestEnd)
                    largestEnd = next;
            }
            else
                next = kUndetermined;
        }
        previousEnd = largestEnd;
    }
}

// Frees what the movie's list holds beyond one fragment: the used ones first, then the oldest.
void TrimFragmentList(BmffMovie& movie)
{
    // A lone fragment stays, used or not. BmffParseFragments adds the new one afterwards, which
    // leaves at most two. A fragment dropped here lives on while a loaded segment shares it.
    if (movie.fragments.size() <= 1)
        return;
    std::erase_if(movie.fragments, [](const std::shared_ptr<BmffFragment>& f) { return f->used; });
    while (movie.fragments.size() > 1)
        movie.fragments.pop_front();
}

} // namespace

int BmffParseMvex(BmffContext& ctx, BmffMvex& mvex, uint64_t R)
{
    return BmffBoxLoop(ctx, R, {},
                       [&](const BmffBox& box, uint64_t&) -> BmffStep
                       {
                           if (box.type == FourCC("mehd"))
                               return ReadMehd(ctx, mvex, box);
                           if (box.type == FourCC("trex"))
                               return ReadTrex(ctx, mvex, box);
                           return BmffSkip(ctx, box, kFlagUnsupported);
                       });
}

const BmffTrex* BmffFindTrex(const BmffMovie& movie, uint32_t trackId)
{
    // The first match wins if an id occurs twice. Null means the track has no defaults, so its
    // fragments must carry the values themselves. The pointer goes into the movie's own list and
    // must not be kept across a change to it.
    if (!movie.mvex)
        return nullptr;
    for (const BmffTrex& t : movie.mvex->trex)
        if (t.trackId == trackId)
            return &t;
    return nullptr;
}

int BmffParseFragments(BmffMovie& movie, BmffContext& ctx, uint64_t position,
                       std::shared_ptr<BmffFragment>* out, uint64_t* next)
{
    // Finds the first "moof" from position on, reads it, then walks on over known top-level boxes
    // only to locate the next one. The results out and next are written only with kOk.
    uint64_t fileSize = ctx.FileSize();
    if (position > fileSize)
        return kIoFailure;
    if (position == fileSize)
        return kNoMoreFragments;
    if (ctx.SeekFailed(position))
        return kIoFailure;
    // The flags decide the result at the end, so one left from earlier parsing would fail a good
    // fragment.
    ctx.errorFlags = 0;
    std::shared_ptr<BmffFragment> fragment;
    uint64_t at = position;
    while (fileSize - at >= 8)
    {
        ctx.SeekFailed(at);
        uint64_t size = ctx.ReadU32();
        uint32_t type = ctx.ReadU32();
        uint64_t header = 8;
        if (size == 1)
        {
            size = ctx.ReadU64();
            header = 16;
        }
        // A size of 0, which marks a last box running to the end of the file, also stops the walk
        // here; a fragment already found is still returned.
        if (ctx.Fatal() || size < header)
            break;
        // Keeps at from passing fileSize, which would wrap the unsigned difference in the loop
        // condition.
        size = std::min(size, fileSize - at);
        if (type == FourCC("moof"))
        {
            if (fragment)
            {
                fragment->nextPosition = at;
                break;
            }
            TrimFragmentList(movie);
            fragment = std::make_shared<BmffFragment>();
            fragment->size = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
            fragment->type = type;
            fragment->position = at;
            // Stands unless another "moof" is reached; a call from the end of the file then gives
            // kNoMoreFragments.
            fragment->nextPosition = fileSize;
            // A half-read fragment loses its runs, and the fatal flag makes the call fail below.
            if (ReadMoof(ctx, *fragment, size - header) == kFatalParse)
                fragment->trafs.clear();
            movie.fragments.push_back(fragment);
            PlaceRuns(movie, *fragment);
            if (ctx.Fatal())
                break;
        }
        else if (type != FourCC("free") && type != FourCC("ftyp") && type != FourCC("mfra") &&
                 type != FourCC("mdat") && type != FourCC("moov"))
            break;
        at += size;
    }
    if (ctx.errorFlags & kFlagShortRead)
        return kIoFailure;
    if (ctx.errorFlags & kFlagNoMemory)
        return kNoMemory;
    // kFlagUnsupported is left out: boxes of unknown type or version were skipped, and the
    // fragment still counts as good.
    if (ctx.errorFlags &
        (kFlagStructure | kFlagCount | kFlagDuplicate | kFlagLimit | kFlagReference | kFlagBadSize))
        return kMissingBox;
    if (!fragment)
        return kNoMoreFragments;
    if (out)
        *out = fragment;
    if (next)
        *next = fragment->nextPosition;
    return kOk;
}

int BmffNewMvexFromTracks(BmffContext& ctx, BmffMovie& movie)
{
    // Takes the place of a missing "mvex": each track, up to kMaxPerParent, gets defaults copied
    // from the first sample of its "moov" table.
    movie.mvex = std::make_unique<BmffMvex>();
    movie.mvex->type = FourCC("mvex");
    for (auto& track : movie.tracks)
    {
        if (movie.mvex->trex.size() >= kMaxPerParent)
            break;
        BmffTrex trex;
        trex.size = 32;
        trex.type = FourCC("trex");
        trex.trackId = track->Id();
        trex.descriptionIndex = 1;
        BmffSampleTable* own = track->OwnTable();
        BmffSampleInfo info;
        if (own && BmffLookupSample(ctx, *own, 0, false, info) == kOk)
        {
            trex.duration = info.duration;
            trex.sampleSize = info.size;
        }
        // "stss" lists the sync samples, so its presence means that other samples are not sync by
        // default. Without it every sample is sync.
        trex.sampleFlags = own && own->tables[kStss].Present() ? kNonSync : 0;
        movie.mvex->trex.push_back(trex);
    }
    return kOk;
}

int BmffBuildFragmentTracks(BmffContext& ctx, BmffMovie& movie)
{
    if (!movie.mvex)
        BmffNewMvexFromTracks(ctx, movie);
    // With two segments loaded, stepping back just over a segment border does not start the walk
    // over.
    ctx.fragmentWindow = 2;
    for (auto& track : movie.tracks)
    {
        // Each call gives every track a new table with a new builder, so lookups begin again at
        // the "moov" samples.
        auto table = std::make_unique<BmffSampleTable>();
        table->type = FourCC("stbl");
        table->track = track.get();
        BmffSampleTable* own = track->OwnTable();
        table->sharedStsd = own ? own->Descriptions() : nullptr;
        table->builder = std::make_unique<BmffFragmentBuilder>();
        track->built = std::move(table);
        track->current = track->built.get();
    }
    return kOk;
}

namespace
{

// The "moov" samples of the track start every built table.
int TakeMoovSamples(BmffMovie& movie, BmffTrack& track, BmffFragmentBuilder& b)
{
    // The segment's fragment pointer stays empty, which tells LookupInSegment to ask the track's
    // own table. A track without "moov" samples gets no segment, and its fragments then count from
    // 0.
    BmffSampleTable* own = track.OwnTable();
    uint32_t count = own ? BmffTableSampleCount(*own) : 0;
    BmffBuiltSegment segment;
    segment.firstSample = 0;
    segment.count = count;
    if (own && count > 0 && own->tables[kStts].Present())
    {
        // The duration of the "moov" samples: the "stts" rows up to the sample count.
        uint64_t samples = 0;
        const BmffTableBox& stts = own->tables[kStts];
        for (uint32_t i = 0; i < stts.count && samples < count; ++i)
        {
            // The last row is cut to the samples left. For 10 samples and rows (4, 100) and (20,
            // 50) the duration is 4 * 100 + 6 * 50 = 700.
            uint64_t n = std::min<uint64_t>(stts.rows[size_t(i) * 2], count - samples);
            segment.duration += n * stts.rows[size_t(i) * 2 + 1];
            samples += n;
        }
    }
    b.started = true;
    b.nextMoof = movie.firstMoof;
    b.nextSample = count;
    b.nextTime = segment.duration;
    if (count > 0)
        b.loaded.push_back(std::move(segment));
    return kOk;
}

void Reset(BmffFragmentBuilder& b)
{
    // wholeKnown and the totals are kept, since they describe the whole file and not the place
    // reached in it.
    b.loaded.clear();
    b.started = false;
    b.nextMoof = 0;
    b.nextSample = 0;
    b.nextTime = 0;
}

int LoadNext(BmffContext& ctx, BmffMovie& movie, BmffTrack& track, BmffFragmentBuilder& b)
{
    // Each call goes one step: first the "moov" samples, then one fragment at nextMoof. kOk does
    // not promise a new segment, so the caller repeats until Holds is true.
    if (!ctx.fragmentsFound)
        return kNoMoreFragments;
    if (!b.started)
        return TakeMoovSamples(movie, track, b);
    std::shared_ptr<BmffFragment> fragment;
    // Another track's builder may have parsed this fragment already; finding it here saves a
    // second read.
    for (const auto& f : movie.fragments)
        if (f->position == b.nextMoof)
            fragment = f;
    if (!fragment)
    {
        uint64_t next = 0;
        int r = BmffParseFragments(movie, ctx, b.nextMoof, &fragment, &next);
        ++b.fragmentReads;
        if (r == kNoMoreFragments)
        {
            // At the end of the walk the running number and time are the totals, so later lookups
            // can refuse a number past the end at once.
            b.wholeKnown = true;
            b.totalCount = b.nextSample;
            b.totalDuration = b.nextTime;
        }
        if (r != kOk)
            return r;
    }
    BmffBuiltSegment segment;
    segment.sequence = fragment->mfhd.sequence;
    segment.firstSample = b.nextSample;
    segment.firstTime = b.nextTime;
    // Must be kept beside the raw "traf" pointers collected below, because TrimFragmentList may
    // drop the fragment from the movie's list while this segment is still loaded.
    segment.fragment = fragment;
    uint64_t count = 0;
    uint64_t duration = 0;
    const BmffTrex* trex = BmffFindTrex(movie, track.Id());
    for (const auto& traf : fragment->trafs)
    {
        if (traf->tfhd.size == 0 || traf->tfhd.trackId != track.Id())
            continue;
        segment.trafs.push_back(traf.get());
        for (const BmffTrackRun& run : traf->runs)
        {
            uint64_t d = 0;
            if (run.sampleCount > 0 && !RunDuration(run, *traf, trex, run.sampleCount, d))
                return kMissingBox;
            // Sample numbers and decoding times are 32-bit: checked run by run, so that
            // the sums themselves cannot wrap.
            count += run.sampleCount;
            duration += d;
            if (uint64_t(b.nextSample) + count > UINT32_MAX)
                return kSampleOverflow;
            if (b.nextTime + duration > UINT32_MAX)
                return kTimeOverflow;
        }
    }
    // Moved on before the early return; otherwise a fragment with nothing of this track would be
    // loaded again without end.
    b.nextMoof = fragment->nextPosition;
    if (count == 0)
        return kOk; // nothing of this track here: passed over, not counted
    // Room is made before adding. With a window of 2, the second fragment that has samples pushes
    // out the "moov" segment.
    while (b.loaded.size() >= size_t(std::max(ctx.fragmentWindow, 1)))
        b.loaded.pop_front();
    segment.count = uint32_t(count);
    segment.duration = duration;
    b.nextSample += segment.count;
    b.nextTime += duration;
    b.loaded.push_back(std::move(segment));
    return kOk;
}

bool Holds(const BmffFragmentBuilder& b, uint32_t n)
{
    // Segments follow one another without gaps, so the front's first sample and nextSample bound
    // everything loaded.
    return !b.loaded.empty() && n >= b.loaded.front().firstSample && n < b.nextSample;
}

int LookupInSegment(BmffContext& ctx, BmffMovie& movie, BmffTrack& track,
                    const BmffBuiltSegment& segment, uint32_t n, BmffSampleInfo& info)
{
    if (!segment.fragment)
    {
        BmffSampleTable* own = track.OwnTable();
        if (!own)
            return kFragmentSample;
        return BmffLookupSample(ctx, *own, n, true, info);
    }
    const BmffTrex* trex = BmffFindTrex(movie, track.Id());
    // Counts down to the index within a run. In a segment starting at sample 100 with runs of 30
    // and 50, sample 145 gives 45, then 15 in the second run, and time grows by the first run's
    // duration.
    uint64_t k = n - segment.firstSample;
    uint64_t time = segment.firstTime;
    for (const BmffTrackFragment* traf : segment.trafs)
        for (const BmffTrackRun& run : traf->runs)
        {
            uint64_t runDuration;
            if (k >= run.sampleCount)
            {
                if (!RunDuration(run, *traf, trex, run.sampleCount, runDuration))
                    return kMissingBox;
                time += runDuration;
                k -= run.sampleCount;
                continue;
            }
            uint32_t index = uint32_t(k);
            uint64_t before, through, timeBefore, timeThrough;
            uint32_t flags;
            if (!SampleSize(run, *traf, trex, index, info.size) ||
                !SampleDuration(run, *traf, trex, index, info.duration) ||
                !SampleFlags(run, *traf, trex, index, flags) ||
                !RunBytes(run, *traf, trex, index, before) ||
                !RunBytes(run, *traf, trex, run.sampleCount, through) ||
                !RunDuration(run, *traf, trex, index, timeBefore) ||
                !RunDuration(run, *traf, trex, run.sampleCount, timeThrough))
                return kMissingBox;
            if (run.start == kUndetermined || before > kUndetermined - 1 - run.start)
                return kNoDataPosition;
            info.offset = run.start + before;
            info.sync = (flags & kNonSync) ? 0 : 1;
            info.compositionOffset =
                (run.flags & kTrunComposition) ? run.rows[size_t(index) * 4 + 3] : 0;
            info.descriptionIndex = (traf->tfhd.flags & kTfhdDescription)
                                        ? traf->tfhd.descriptionIndex
                                    : trex ? trex->descriptionIndex
                                           : 0;
            info.decodingTime = time + timeBefore;
            // A run is one chunk of the built table.
            info.chunkSamples = run.sampleCount - index;
            // Like the sample count, bytes and duration run from this sample to the end of the
            // run: at index 15 of 50, they cover 35 samples.
            info.chunkBytes = through - before;
            info.chunkDuration = timeThrough - timeBefore;
            return kOk;
        }
    return kFragmentSample;
}

} // namespace

int BmffLookupBuiltSample(BmffContext& ctx, BmffMovie& movie, BmffSampleTable& table, uint32_t n,
                          BmffSampleInfo& info)
{
    if (!table.builder || !table.track)
        return kNoReader;
    BmffFragmentBuilder& b = *table.builder;
    // totalCount has a meaning only once wholeKnown is set. Until then a number past the end is
    // found out by walking to the end of the file.
    if (n < b.firstReadable || (b.wholeKnown && n >= b.totalCount))
        return kSampleRange;
    if (b.started && !b.loaded.empty() && n < b.loaded.front().firstSample)
        Reset(b); // reading backward starts over from the "moov" samples
    // Ends because each successful LoadNext moves the builder forward, until the sample is held or
    // no fragment is left.
    while (!Holds(b, n))
    {
        int r = LoadNext(ctx, movie, *table.track, b);
        if (r == kNoMoreFragments)
            return kSampleRange;
        if (r != kOk)
            return r;
    }
    info = {};
    for (const BmffBuiltSegment& segment : b.loaded)
        if (n >= segment.firstSample && n - segment.firstSample < segment.count)
            return LookupInSegment(ctx, movie, *table.track, segment, n, info);
    return kInconsistent;
}

} // namespace atomline
