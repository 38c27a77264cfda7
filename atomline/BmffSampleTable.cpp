/*
 * Reads a track's sample tables and answers, for one sample number, where its bytes lie, how large
 * it is, when it decodes and whether it is a sync sample. BmffReadTableBox fills one BmffTableBox
 * per kind, either copying the rows or attaching a window. BmffFinishTableRead then loads the
 * windows' first blocks, and a windowed table also needs BmffSetWindowState before
 * BmffLookupSample will answer. The lookup helpers reach entries through Row, which hides the two
 * forms. FindChunk and FindRun keep their place in the table's cursors, so a lookup changes the
 * table and rising sample numbers avoid a fresh walk.
 */
#include "atomline/BmffSampleTable.h"

#include "atomline/BmffBoxLoop.h"
#include "atomline/BmffTableWindow.h"

#include <algorithm>

namespace atomline
{

namespace
{

unsigned Columns(BmffTableKind kind)
{
    switch (kind)
    {
    case kStts:
    case kCtts:
        return 2;
    case kStsc:
        return 3;
    default:
        return 1;
    }
}

uint64_t HeaderSize(BmffTableKind kind)
{
    return kind == kStsz ? 20 : 16;
}

// Blocks the window may hold: enough for the whole table, rounded up, while count is within
// windowMaximum, and a flat 5 beyond that. With 256 entries a block, 600 rows get (600 + 255) /
// 256 = 3 blocks.
size_t BlockBudget(const BmffContext& ctx, uint32_t count)
{
    if (count == 0)
        return 0;
    uint64_t E = uint64_t(ctx.blockEntries);
    if (count <= uint64_t(ctx.windowMaximum))
        return size_t((count + E - 1) / E);
    return 5;
}

// A nonzero constant size in stsz means that count has no rows behind it, so none may be read or
// reserved.
bool HasRows(const BmffTableBox& box, BmffTableKind kind)
{
    return !(kind == kStsz && box.constantSize != 0);
}

int ReadWhole(BmffContext& ctx, BmffTableBox& box)
{
    box.rows.resize(size_t(box.count) * box.columns);
    if (!ctx.ReadU32Array(box.rows.data(), box.rows.size()))
        return kFatalParse;
    return kOk;
}

// Records where the entries start but reads none of them, then moves to end. Entries that do not
// fill the box exactly raise kFlagStructure, but the table is still kept.
int ReadWindowed(BmffContext& ctx, BmffTableBox& box, BmffTableKind kind, uint64_t end)
{
    box.firstEntry = ctx.Tell();
    uint64_t entries = HasRows(box, kind) ? uint64_t(box.count) * box.columns * 4 : 0;
    if (box.firstEntry + entries != end)
        ctx.SetError(kFlagStructure);
    if (HasRows(box, kind) && box.count > 0)
        box.window = std::make_unique<BmffTableWindow>(BlockBudget(ctx, box.count),
                                                       uint32_t(ctx.blockEntries));
    if (ctx.SeekFailed(end))
        ctx.SetError(kFlagShortRead);
    return kOk;
}

// The entry's columns, from memory or through the window.
int Row(BmffContext& ctx, BmffTableBox& box, uint32_t index, const uint32_t** row)
{
    if (index >= box.count)
        return kMissingBox;
    if (box.window)
        return box.window->Entry(ctx, box, index, row);
    if (size_t(index + 1) * box.columns > box.rows.size())
        return kMissingBox;
    *row = box.rows.data() + size_t(index) * box.columns;
    return kOk;
}

struct ChunkPlace
{
    uint64_t chunk = 0;       // 0-based
    uint64_t firstSample = 0; // of the chunk
    uint32_t perChunk = 0;
    uint32_t description = 0;
};

// Walks the runs of stsc, each covering the chunks from its first chunk up to the next entry's, or
// up to the chunk count for the last. With rows (1,3,1), (3,2,1) and 4 chunks, sample 7 passes the
// 6 samples of the first run and lands in the second: chunk 2 counted from 0, whose first sample
// is 6.
int FindChunk(BmffContext& ctx, BmffSampleTable& t, uint64_t n, ChunkPlace& place)
{
    BmffTableBox& stsc = t.tables[kStsc];
    BmffCursor& cursor = t.cursors[kStsc];
    uint64_t chunkCount = t.tables[kStco].count;
    // The cursor only moves forward, so a sample before it needs a restart from the first entry.
    if (cursor.entry >= stsc.count || n < cursor.firstSample)
        cursor = {};
    for (;;)
    {
        const uint32_t* row;
        int r = Row(ctx, stsc, cursor.entry, &row);
        if (r != kOk)
            return r;
        // Copied out before the next Row call, which may refill the block that row points into.
        uint64_t firstChunk = row[0], perChunk = row[1];
        uint32_t description = row[2];
        uint64_t nextChunk = chunkCount + 1;
        if (cursor.entry + 1 < stsc.count)
        {
            const uint32_t* next;
            if ((r = Row(ctx, stsc, cursor.entry + 1, &next)) != kOk)
                return r;
            nextChunk = next[0];
        }
        // A hostile table whose chunks do not ascend, or with empty chunks, answers nothing.
        if (firstChunk == 0 || perChunk == 0 || nextChunk <= firstChunk)
            return kMissingBox;
        uint64_t samples = (nextChunk - firstChunk) * perChunk;
        if (n < cursor.firstSample + samples)
        {
            uint64_t within = (n - cursor.firstSample) / perChunk;
            place.chunk = firstChunk - 1 + within;
            place.firstSample = cursor.firstSample + within * perChunk;
            place.perChunk = uint32_t(perChunk);
            place.description = description;
            return kOk;
        }
        if (cursor.entry + 1 >= stsc.count)
            return kMissingBox;
        cursor.firstSample += samples;
        ++cursor.entry;
    }
}

// Time and duration of sample n from a run-length table ("stts"), or the value ("ctts").
int FindRun(BmffContext& ctx, BmffSampleTable& t, BmffTableKind kind, uint64_t n, uint64_t& time,
            uint32_t& value)
{
    BmffTableBox& box = t.tables[kind];
    BmffCursor& cursor = t.cursors[kind];
    if (cursor.entry >= box.count || n < cursor.firstSample)
        cursor = {};
    for (;;)
    {
        const uint32_t* row;
        int r = Row(ctx, box, cursor.entry, &row);
        if (r != kOk)
            return r;
        // With runs (3,100) and (2,50), sample 4 skips the first run, leaving firstSample 3 and
        // time 300, and gets time 300 + 50 * 1 = 350 and value 50. Past the last run, Row ends the
        // loop with kMissingBox.
        if (n < cursor.firstSample + row[0])
        {
            time = cursor.time + uint64_t(row[1]) * (n - cursor.firstSample);
            value = row[1];
            return kOk;
        }
        cursor.firstSample += row[0];
        cursor.time += uint64_t(row[0]) * row[1];
        ++cursor.entry;
    }
}

int SampleSize(BmffContext& ctx, BmffSampleTable& t, uint64_t n, uint32_t& size)
{
    BmffTableBox& stsz = t.tables[kStsz];
    if (n >= stsz.count)
        return kSampleRange;
    if (stsz.constantSize != 0)
    {
        size = stsz.constantSize;
        return kOk;
    }
    const uint32_t* row;
    int r = Row(ctx, stsz, uint32_t(n), &row);
    if (r == kOk)
        size = row[0];
    return r;
}

// Adds the sizes of samples [from, to), with to excluded; an empty range gives 0. A constant size
// needs one multiplication instead of a walk.
int SumSizes(BmffContext& ctx, BmffSampleTable& t, uint64_t from, uint64_t to, uint64_t& sum)
{
    sum = 0;
    if (t.tables[kStsz].constantSize != 0)
    {
        sum = (to > from ? to - from : 0) * t.tables[kStsz].constantSize;
        return kOk;
    }
    for (uint64_t i = from; i < to; ++i)
    {
        uint32_t size;
        int r = SampleSize(ctx, t, i, size);
        if (r != kOk)
            return r;
        sum += size;
    }
    return kOk;
}

// Sum of the durations of samples [from, to], run by run.
int SumDurations(BmffContext& ctx, BmffSampleTable& t, uint64_t from, uint64_t to, uint64_t& sum)
{
    uint64_t time;
    uint32_t delta;
    int r = FindRun(ctx, t, kStts, from, time, delta);
    if (r != kOk)
        return r;
    BmffTableBox& stts = t.tables[kStts];
    // A copy, so that walking to the end of the range leaves the shared cursor at the run of from,
    // where FindRun put it.
    BmffCursor cursor = t.cursors[kStts];
    sum = 0;
    uint64_t at = from;
    while (at <= to)
    {
        const uint32_t* row;
        if ((r = Row(ctx, stts, cursor.entry, &row)) != kOk)
            return r;
        uint64_t runEnd = cursor.firstSample + row[0]; // first sample after the run
        uint64_t stop = std::min(runEnd, to + 1);
        // Runs (3,100) and (2,50) for samples 1 to 3 give 2 * 100 + 1 * 50 = 250. An empty run
        // adds nothing and at stays put.
        if (stop > at)
        {
            sum += (stop - at) * row[1];
            at = stop;
        }
        cursor.firstSample = runEnd;
        ++cursor.entry;
    }
    return kOk;
}

// Without stss each sample counts as sync; a table that is present but empty makes none of them
// sync. Entries number samples from 1, hence the comparison with n + 1.
int IsSync(BmffContext& ctx, BmffSampleTable& t, uint64_t n, uint32_t& sync)
{
    BmffTableBox& stss = t.tables[kStss];
    if (!stss.Present())
    {
        sync = 1;
        return kOk;
    }
    // The entries ascend: a binary search touches few blocks.
    uint32_t lo = 0, hi = stss.count;
    while (lo < hi)
    {
        uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t* row;
        int r = Row(ctx, stss, mid, &row);
        if (r != kOk)
            return r;
        if (row[0] == n + 1)
        {
            sync = 1;
            return kOk;
        }
        if (row[0] < n + 1)
            lo = mid + 1;
        else
            hi = mid;
    }
    sync = 0;
    return kOk;
}

} // namespace

int BmffReadTableBox(BmffContext& ctx, BmffSampleTable& table, BmffTableKind kind, uint32_t size,
                     uint32_t type, uint64_t end)
{
    uint64_t header = HeaderSize(kind);
    if (size < header)
    {
        ctx.SetError(kFlagBadSize);
        return kFatalParse;
    }
    uint8_t version;
    uint32_t flags;
    BmffReadFullHeader(ctx, version, flags);
    BmffTableBox& box = table.tables[kind];
    // A repeated box or a version other than 0 is flagged and stepped over with kOk, so the first
    // accepted table of a kind stays in place.
    if (version != 0 || box.Present())
    {
        ctx.SetError(version != 0 ? kFlagUnsupported : kFlagDuplicate);
        ctx.SeekFailed(end);
        return kOk;
    }
    box.size = size;
    box.type = type;
    box.version = version;
    box.flags = flags;
    box.columns = Columns(kind);
    if (kind == kStsz)
        box.constantSize = ctx.ReadU32();
    box.count = ctx.ReadU32();
    if (HasRows(box, kind))
    {
        // Limits count to what the box can hold before memory is sized by it: a stsc box of 40
        // bytes has room for (40 - 16) / 12 = 2 rows.
        uint64_t room = (size - header) / (uint64_t(box.columns) * 4);
        if (box.count > room)
        {
            ctx.SetError(kFlagCount);
            box.count = uint32_t(room);
        }
    }
    if (ctx.Fatal())
        return kFatalParse;
    if (!table.windowed)
        return HasRows(box, kind) ? ReadWhole(ctx, box) : kOk;
    return ReadWindowed(ctx, box, kind, end);
}

int BmffFinishTableRead(BmffContext& ctx, BmffSampleTable& table)
{
    if (!table.windowed)
        return kOk;
    // The first block of every table covers the first samples: load it now, so that a
    // table whose entries cannot be read fails the parse rather than a later lookup.
    for (BmffTableBox& box : table.tables)
    {
        if (!box.window)
            continue;
        const uint32_t* row;
        // Load restores the error flags when a read fails, so the flag has to be set here.
        if (box.window->Entry(ctx, box, 0, &row) != kOk)
        {
            ctx.SetError(kFlagShortRead);
            return kFatalParse;
        }
    }
    return kOk;
}

void BmffSetWindowState(BmffSampleTable& table, uint32_t sampleCount, uint32_t duration,
                        uint32_t chunkCount)
{
    table.state.known = true;
    table.state.sampleCount = sampleCount;
    table.state.mediaDuration = duration;
    table.state.chunkCount = chunkCount;
}

uint32_t BmffTableSampleCount(const BmffSampleTable& table)
{
    return table.tables[kStsz].count;
}

size_t BmffWindowBlockBudget(const BmffSampleTable& table, BmffTableKind kind)
{
    const auto& window = table.tables[kind].window;
    return window ? window->Budget() : 0;
}

size_t BmffWindowBlocksLoaded(const BmffSampleTable& table, BmffTableKind kind)
{
    const auto& window = table.tables[kind].window;
    return window ? window->Loaded() : 0;
}

int BmffLookupSample(BmffContext& ctx, BmffSampleTable& t, uint32_t n, bool wholeChunk,
                     BmffSampleInfo& info)
{
    // stss and ctts may be absent: the sample is then sync, or its composition offset stays 0.
    for (BmffTableKind kind : {kStts, kStsc, kStsz, kStco})
        if (!t.tables[kind].Present())
            return kMissingBox;
    if (t.windowed && !t.state.known)
        return kNoReader;
    uint32_t count = t.windowed ? t.state.sampleCount : t.tables[kStsz].count;
    if (n >= count || n >= t.tables[kStsz].count)
        return kSampleRange;
    info = {};
    ChunkPlace place;
    int r = FindChunk(ctx, t, n, place);
    if (r != kOk)
        return r;
    // The chunk number comes from stsc, whose entries may name chunks past the end of stco.
    if (place.chunk >= t.tables[kStco].count)
        return kChunkRange;
    const uint32_t* chunkRow;
    if ((r = Row(ctx, t.tables[kStco], uint32_t(place.chunk), &chunkRow)) != kOk)
        return r;
    // Samples lie back to back within a chunk, so the offset is the chunk's own plus the sizes of
    // the samples before n in it.
    uint64_t before;
    if ((r = SumSizes(ctx, t, place.firstSample, n, before)) != kOk)
        return r;
    info.offset = uint64_t(chunkRow[0]) + before;
    if ((r = SampleSize(ctx, t, n, info.size)) != kOk)
        return r;
    if ((r = FindRun(ctx, t, kStts, n, info.decodingTime, info.duration)) != kOk)
        return r;
    if ((r = IsSync(ctx, t, n, info.sync)) != kOk)
        return r;
    if (t.tables[kCtts].Present())
    {
        uint64_t unused;
        if ((r = FindRun(ctx, t, kCtts, n, unused, info.compositionOffset)) != kOk)
            return r;
    }
    info.descriptionIndex = place.description;
    if (wholeChunk)
    {
        // These totals run from n to the chunk's end, not from its start. A last chunk holding
        // fewer samples than stsc says is cut at count: first sample 6, 4 per chunk and count 9
        // give last = 8, so n = 7 yields 2 samples.
        uint64_t last = std::min<uint64_t>(place.firstSample + place.perChunk, count) - 1;
        if ((r = SumSizes(ctx, t, n, last + 1, info.chunkBytes)) != kOk ||
            (r = SumDurations(ctx, t, n, last, info.chunkDuration)) != kOk)
            return r;
        info.chunkSamples = uint32_t(last - n + 1);
    }
    return kOk;
}

} // namespace atomline
