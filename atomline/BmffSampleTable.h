#pragma once
// Sample tables of a track ("stts", "stss", "stsc", "stsz", "stco", "ctts"), held either
// whole in memory (fragmented movies) or in the file behind a bounded window of blocks
// (every other movie), and the per-sample lookup that works on both.

#include "atomline/BmffContext.h"
#include "atomline/BmffSampleEntry.h"
#include "atomline/BmffTableWindow.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace atomline
{

struct BmffTrack;
struct BmffFragmentBuilder;

enum BmffTableKind
{
    kStts,
    kStss,
    kStsc,
    kStsz,
    kStco,
    kCtts,
    kTableKinds
};

struct BmffTableBox
{
    uint32_t size = 0, type = 0; // size 0: absent
    uint8_t version = 0;
    uint32_t flags = 0;
    uint32_t constantSize = 0; // "stsz" only
    uint32_t count = 0;
    unsigned columns = 1;
    uint64_t firstEntry = 0;                 // file position of the first entry
    std::vector<uint32_t> rows;              // whole form: count × columns
    std::unique_ptr<BmffTableWindow> window; // windowed form
    bool Present() const { return size != 0; }
};

// A lookup cursor: an entry and the first sample (and time, or chunk) it covers.
struct BmffCursor
{
    uint32_t entry = 0;
    uint64_t firstSample = 0;
    uint64_t time = 0;
};

struct BmffSampleInfo
{
    uint32_t size = 0;
    uint64_t offset = 0;
    uint32_t duration = 0;
    uint32_t sync = 0;
    uint32_t compositionOffset = 0;
    uint64_t chunkBytes = 0;
    uint64_t chunkDuration = 0;
    uint32_t chunkSamples = 0;
    uint32_t descriptionIndex = 0;
    uint64_t decodingTime = 0;
};

// What the windowed form knows of its track once the movie parse has finished.
struct BmffWindowState
{
    bool known = false;
    uint32_t sampleCount = 0;
    uint32_t mediaDuration = 0;
    uint32_t chunkCount = 0;
};

struct BmffSampleTable
{
    uint32_t size = 0, type = 0;
    std::unique_ptr<BmffStsd> stsd;
    const BmffStsd* sharedStsd = nullptr; // a built table describes its samples by the track's
    BmffTableBox tables[kTableKinds];
    BmffCursor cursors[kTableKinds];
    bool windowed = false;
    BmffWindowState state;
    BmffTrack* track = nullptr;
    std::unique_ptr<BmffFragmentBuilder> builder; // tables built for fragments

    const BmffStsd* Descriptions() const { return stsd ? stsd.get() : sharedStsd; }
    BmffTableBox& Table(BmffTableKind k) { return tables[k]; }
};

// Reads one table box ("stts" ... "ctts") of "stbl" in the form the operation state asks for.
int BmffReadTableBox(BmffContext& ctx, BmffSampleTable& table, BmffTableKind kind, uint32_t size,
                     uint32_t type, uint64_t end);
// Runs once every child of "stbl" has been read: finishes the windowed form's first load.
int BmffFinishTableRead(BmffContext& ctx, BmffSampleTable& table);
// Tells the windowed form its track's sample count, media duration and chunk count.
void BmffSetWindowState(BmffSampleTable& table, uint32_t sampleCount, uint32_t duration,
                        uint32_t chunkCount);
// Looks up sample n (0-based) of a table read from the file.
int BmffLookupSample(BmffContext& ctx, BmffSampleTable& table, uint32_t n, bool wholeChunk,
                     BmffSampleInfo& info);
// Number of samples a table describes ("stsz" count).
uint32_t BmffTableSampleCount(const BmffSampleTable& table);
// Count of blocks the windowed form may hold for one table (test seam).
size_t BmffWindowBlockBudget(const BmffSampleTable& table, BmffTableKind kind);
size_t BmffWindowBlocksLoaded(const BmffSampleTable& table, BmffTableKind kind);

} // namespace atomline
