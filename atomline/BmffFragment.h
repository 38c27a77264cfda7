#pragma once
// Movie fragments: the "mvex" defaults, the "moof" records read on demand, and the builder
// that extends a track's table fragment by fragment, holding at most two at a time.

#include "atomline/BmffContext.h"
#include "atomline/BmffSampleTable.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace atomline
{

struct BmffMovie;

struct BmffTrex
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0;
    uint32_t trackId = 0, descriptionIndex = 0, duration = 0, sampleSize = 0, sampleFlags = 0;
};

struct BmffMvex
{
    uint32_t size = 0, type = 0;
    struct
    {
        uint32_t size = 0, type = 0;
        uint8_t version = 0;
        uint32_t flags = 0, duration = 0;
    } mehd;
    std::vector<BmffTrex> trex; // at most 127
};

constexpr uint64_t kUndetermined = ~uint64_t(0);
constexpr size_t kMaxPerParent = 127;

struct BmffTrackRun
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0, sampleCount = 0;
    int32_t dataOffset = 0;
    uint32_t firstSampleFlags = 0;
    uint64_t start = kUndetermined;
    std::vector<uint32_t> rows; // per sample {duration, size, flags, composition offset}
    bool HasRows() const { return (flags & 0xF00) != 0; }
};

struct BmffTrackFragment
{
    uint32_t size = 0, type = 0;
    struct
    {
        uint32_t size = 0, type = 0;
        uint8_t version = 0;
        uint32_t flags = 0, trackId = 0;
        uint64_t baseDataOffset = 0;
        uint32_t descriptionIndex = 0, duration = 0, sampleSize = 0, sampleFlags = 0;
    } tfhd;
    std::vector<BmffTrackRun> runs;
    uint64_t sampleTotal = 0;
};

struct BmffFragment
{
    uint32_t size = 0, type = 0;
    struct
    {
        uint32_t size = 0, type = 0;
        uint8_t version = 0;
        uint32_t flags = 0, sequence = 0;
    } mfhd;
    std::vector<std::unique_ptr<BmffTrackFragment>> trafs; // at most 127
    uint64_t position = 0;
    uint64_t nextPosition = 0;
    bool used = false;
};

// A stretch of a built table: the "moov" samples of the track (no fragment), or the samples
// that one loaded "moof" holds for it.
struct BmffBuiltSegment
{
    uint32_t sequence = 0;
    uint32_t firstSample = 0;
    uint32_t count = 0;
    uint64_t firstTime = 0;
    uint64_t duration = 0;
    std::shared_ptr<BmffFragment> fragment;
    std::vector<const BmffTrackFragment*> trafs;
};

// Extends a track's table fragment by fragment. Samples are worked out from the runs when
// asked for, so a loaded fragment costs what its boxes cost, whatever its sample counts say.
struct BmffFragmentBuilder
{
    std::deque<BmffBuiltSegment> loaded; // at most the context's fragment window
    bool started = false;                // the "moov" samples have been taken
    uint64_t nextMoof = 0;               // position of the next "moof" to load
    uint32_t nextSample = 0;
    uint64_t nextTime = 0;
    bool wholeKnown = false;
    uint32_t totalCount = 0;
    uint64_t totalDuration = 0;
    uint32_t firstReadable = 0;
    uint64_t fragmentReads = 0; // test seam: fragments parsed for this table
};

int BmffParseMvex(BmffContext& ctx, BmffMvex& mvex, uint64_t R);
// Reads the next "moof" at or after position into the movie's fragment list.
int BmffParseFragments(BmffMovie& movie, BmffContext& ctx, uint64_t position,
                       std::shared_ptr<BmffFragment>* fragment, uint64_t* next);
int BmffNewMvexFromTracks(BmffContext& ctx, BmffMovie& movie);
int BmffBuildFragmentTracks(BmffContext& ctx, BmffMovie& movie);
// Sample lookup on a table built for fragments: loads fragments as needed.
int BmffLookupBuiltSample(BmffContext& ctx, BmffMovie& movie, BmffSampleTable& table, uint32_t n,
                          BmffSampleInfo& info);
const BmffTrex* BmffFindTrex(const BmffMovie& movie, uint32_t trackId);

} // namespace atomline
