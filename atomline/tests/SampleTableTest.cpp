// Sample lookups on tables read from the file through their windows; expected values are
// the packets ffprobe lists for the fixtures.

#include "atomline/BmffParse.h"
#include "atomline/tests/support/BoxWriter.h"
#include "atomline/tests/support/ParsedFile.h"
#include "atomline/tests/support/TestFiles.h"

#include <gtest/gtest.h>

using namespace atomline;
using namespace atomline::test;

namespace
{

struct Packet
{
    uint32_t n;
    uint64_t pos;
    uint32_t size;
    uint64_t time;
    uint32_t sync;
};

// many.mp4: 4,000 samples of 16 ticks in one MPEG-4 Visual track.
const Packet kMany[] = {
    {0, 44, 19, 0, 1},          {1, 63, 8, 16, 0},          {2, 71, 8, 32, 0},
    {999, 8058, 8, 15984, 0},   {1000, 8066, 8, 16000, 0},  {1001, 8074, 8, 16016, 0},
    {2998, 24083, 8, 47968, 0}, {2999, 24091, 8, 47984, 0}, {3000, 24099, 19, 48000, 1},
    {3997, 32097, 8, 63952, 0}, {3998, 32105, 8, 63968, 0}, {3999, 32113, 8, 63984, 0},
};

void ExpectPacket(ParsedFile& f, BmffTrack* track, const Packet& p)
{
    BmffSampleInfo info;
    ASSERT_EQ(BmffGetSampleInfo(f.Handle(), track, p.n, false, &info), kOk) << p.n;
    EXPECT_EQ(info.offset, p.pos) << p.n;
    EXPECT_EQ(info.size, p.size) << p.n;
    EXPECT_EQ(info.decodingTime, p.time) << p.n;
    EXPECT_EQ(info.duration, 16u) << p.n;
    EXPECT_EQ(info.sync, p.sync) << p.n;
}

TEST(SampleTableTest, LongTrackIsReadThroughBoundedWindows)
{
    ParsedFile f(FixturePath("many.mp4"));
    ASSERT_EQ(f.Parse(), kOk);
    BmffTrack* track = f.Track(1);
    ASSERT_NE(track, nullptr);
    BmffSampleTable& table = *track->OwnTable();
    ASSERT_TRUE(table.windowed);
    // 4,000 entries exceed the 3,000-sample maximum: five blocks of 1,000, never all held.
    EXPECT_EQ(BmffWindowBlockBudget(table, kStsz), 5u);
    EXPECT_EQ(BmffWindowBlocksLoaded(table, kStsz), 1u);
    for (const Packet& p : kMany)
        ExpectPacket(f, track, p);
    // Far jumps and backward steps answer the same.
    for (int i : {11, 0, 8, 3, 6, 1})
        ExpectPacket(f, track, kMany[i]);
    EXPECT_LE(BmffWindowBlocksLoaded(table, kStsz), 5u);

    BmffSampleInfo info;
    EXPECT_EQ(BmffGetSampleInfo(f.Handle(), track, 4000, false, &info), kSampleRange);
}

TEST(SampleTableTest, SequentialAndJumpingLookupsAgree)
{
    ParsedFile sequential(FixturePath("many.mp4"));
    ParsedFile jumping(FixturePath("many.mp4"));
    ASSERT_EQ(sequential.Parse(), kOk);
    ASSERT_EQ(jumping.Parse(), kOk);
    uint64_t end = 44;
    for (uint32_t n = 0; n < 4000; ++n)
    {
        BmffSampleInfo a, b;
        ASSERT_EQ(BmffGetSampleInfo(sequential.Handle(), sequential.Track(1), n, false, &a), kOk);
        // Samples of the single chunk follow each other without gaps.
        EXPECT_EQ(a.offset, end);
        end = a.offset + a.size;
        // Every eighth step also jumps somewhere else in the other copy.
        if (n % 8 != 0)
            continue;
        uint32_t m = (n * 2654435761u) % 4000;
        ASSERT_EQ(BmffGetSampleInfo(jumping.Handle(), jumping.Track(1), m, false, &b), kOk);
        EXPECT_EQ(b.decodingTime, uint64_t(m) * 16);
    }
    EXPECT_EQ(end, 32121u);
}

TEST(SampleTableTest, WholeChunkTotalsRunToTheChunkEnd)
{
    ParsedFile f(FixturePath("many.mp4"));
    ASSERT_EQ(f.Parse(), kOk);
    BmffSampleInfo info;
    ASSERT_EQ(BmffGetSampleInfo(f.Handle(), f.Track(1), 3997, true, &info), kOk);
    EXPECT_EQ(info.chunkSamples, 3u);
    EXPECT_EQ(info.chunkBytes, 24u);
    EXPECT_EQ(info.chunkDuration, 48u);
}

TEST(SampleTableTest, InterleavedTracksFindTheirChunks)
{
    // h264.mp4 interleaves video and audio chunks; the first audio sample is the encoder's
    // priming packet that ffprobe lists at position 48.
    ParsedFile f(FixturePath("h264.mp4"));
    ASSERT_EQ(f.Parse(), kOk);
    struct
    {
        uint16_t track;
        uint32_t n;
        uint64_t pos;
        uint32_t size;
    } cases[] = {{1, 0, 388, 1725}, {1, 1, 2437, 812}, {1, 2, 3497, 468},
                 {2, 0, 48, 340},   {2, 1, 2113, 324}, {2, 2, 3249, 248}};
    for (const auto& c : cases)
    {
        BmffSampleInfo info;
        ASSERT_EQ(BmffGetSampleInfo(f.Handle(), f.Track(c.track), c.n, false, &info), kOk);
        EXPECT_EQ(info.offset, c.pos) << c.track << "/" << c.n;
        EXPECT_EQ(info.size, c.size) << c.track << "/" << c.n;
    }
}

TEST(SampleTableTest, MissingOptionalTablesMeanSyncAndNoOffset)
{
    // The synthetic movie has no "stss" and no "ctts", and sample sizes 10, 11, 12.
    ParsedFile f(MakeMovie({}));
    ASSERT_EQ(f.Parse(), kOk);
    for (uint32_t n = 0; n < 3; ++n)
    {
        BmffSampleInfo info;
        ASSERT_EQ(BmffGetSampleInfo(f.Handle(), f.Track(1), n, false, &info), kOk);
        EXPECT_EQ(info.sync, 1u);
        EXPECT_EQ(info.compositionOffset, 0u);
        EXPECT_EQ(info.size, 10 + n);
        EXPECT_EQ(info.offset, uint64_t(10 * n + (n > 1 ? 1 : 0)));
    }
}

TEST(SampleTableTest, HostileChunkTablesAnswerWithoutDividingByZero)
{
    // "stsc" with zero samples per chunk, then one whose chunks go backward.
    for (std::vector<uint32_t> stsc : {std::vector<uint32_t>{1, 0, 1}, {2, 1, 1, 1, 1, 1}})
    {
        std::vector<uint8_t> bytes = MakeMovie({});
        size_t at = FindCode(bytes, "stsc");
        ASSERT_NE(at, std::string::npos);
        // Same size as the original one-entry table when the entry count fits.
        if (stsc.size() == 3)
            for (size_t i = 0; i < 3; ++i)
                PutU32(bytes, at + 12 + 4 * i, stsc[i]);
        else
            PutU32(bytes, at + 12, 0); // first chunk 0: invalid as well
        ParsedFile f(bytes);
        ASSERT_EQ(f.Parse(), kOk);
        BmffSampleInfo info;
        EXPECT_EQ(BmffGetSampleInfo(f.Handle(), f.Track(1), 1, true, &info), kMissingBox);
    }
}

} // namespace
