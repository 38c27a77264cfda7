// Fragmented movies: the two passes of the full parse, and sample lookups that load the
// "moof" boxes on demand; expected values are the packets ffprobe lists.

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
    uint32_t size;
    uint64_t pos;
    uint32_t sync;
};

// frag-moov.mp4: the first ten samples in "moov", then two fragments of ten.
const std::vector<Packet> kFragMoov = {
    {630, 852, 1}, {10, 1482, 0}, {10, 1492, 0}, {10, 1502, 0}, {10, 1512, 0}, {10, 1522, 0},
    {10, 1532, 0}, {10, 1542, 0}, {10, 1552, 0}, {10, 1562, 0}, {33, 1732, 1}, {10, 1765, 0},
    {10, 1775, 0}, {10, 1785, 0}, {10, 1795, 0}, {10, 1805, 0}, {10, 1815, 0}, {10, 1825, 0},
    {10, 1835, 0}, {10, 1845, 0}, {33, 2015, 1}, {10, 2048, 0}, {10, 2058, 0}, {10, 2068, 0},
    {10, 2078, 0}, {10, 2088, 0}, {10, 2098, 0}, {10, 2108, 0}, {10, 2118, 0}, {10, 2128, 0}};

// frag-empty.mp4: an empty "moov", three fragments of ten.
const std::vector<Packet> kFragEmpty = {
    {630, 900, 1}, {10, 1530, 0}, {10, 1540, 0}, {10, 1550, 0}, {10, 1560, 0}, {10, 1570, 0},
    {10, 1580, 0}, {10, 1590, 0}, {10, 1600, 0}, {10, 1610, 0}, {33, 1780, 1}, {10, 1813, 0},
    {10, 1823, 0}, {10, 1833, 0}, {10, 1843, 0}, {10, 1853, 0}, {10, 1863, 0}, {10, 1873, 0},
    {10, 1883, 0}, {10, 1893, 0}, {33, 2063, 1}, {10, 2096, 0}, {10, 2106, 0}, {10, 2116, 0},
    {10, 2126, 0}, {10, 2136, 0}, {10, 2146, 0}, {10, 2156, 0}, {10, 2166, 0}, {10, 2176, 0}};

// frag-basemoof.mp4, audio track: its "traf" follows the video one in each "moof", with
// offsets counted from the "moof" ("default-base-is-moof").
const std::vector<Packet> kBaseMoofAudio = {
    {340, 2235, 1}, {324, 2575, 1}, {248, 2899, 1}, {238, 3147, 1}, {238, 3385, 1},
    {267, 3623, 1}, {253, 3890, 1}, {240, 4143, 1}, {260, 4383, 1}, {258, 5026, 1},
    {249, 5284, 1}, {257, 5533, 1}, {257, 5790, 1}, {272, 6047, 1}, {243, 6319, 1},
    {255, 6562, 1}, {259, 6817, 1}, {258, 7491, 1}, {245, 7749, 1}, {261, 7994, 1},
    {273, 8255, 1}, {236, 8528, 1}, {260, 8764, 1}, {309, 9024, 1}, {260, 9333, 1}};

struct FragmentCase
{
    const char* file;
    uint16_t track;
    const std::vector<Packet>* packets;
};

class FragmentLookups : public testing::TestWithParam<FragmentCase>
{
};

TEST_P(FragmentLookups, MatchFfprobeForwardAndBackward)
{
    const FragmentCase& c = GetParam();
    ParsedFile f(FixturePath(c.file));
    ASSERT_EQ(f.Parse(), kOk);
    EXPECT_EQ(f.ParseFlags() & (kResultFragments | kResultTrex), kResultFragments | kResultTrex);
    BmffTrack* track = f.Track(c.track);
    ASSERT_NE(track, nullptr);
    const auto& packets = *c.packets;
    auto check = [&](uint32_t n)
    {
        BmffSampleInfo info;
        ASSERT_EQ(BmffGetSampleInfo(f.Handle(), track, n, false, &info), kOk) << n;
        EXPECT_EQ(info.offset, packets[n].pos) << n;
        EXPECT_EQ(info.size, packets[n].size) << n;
        EXPECT_EQ(info.sync, packets[n].sync) << n;
    };
    for (uint32_t n = 0; n < packets.size(); ++n)
        check(n);
    // Past the last fragment the count is known; going back starts over.
    BmffSampleInfo info;
    EXPECT_EQ(BmffGetSampleInfo(f.Handle(), track, uint32_t(packets.size()), false, &info),
              kSampleRange);
    EXPECT_EQ(BmffGetSampleInfo(f.Handle(), track, uint32_t(packets.size()) + 5, false, &info),
              kSampleRange);
    check(1);
    check(uint32_t(packets.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FragmentLookups,
                         testing::Values(FragmentCase{"frag-moov.mp4", 1, &kFragMoov},
                                         FragmentCase{"frag-empty.mp4", 1, &kFragEmpty},
                                         FragmentCase{"frag-basemoof.mp4", 2, &kBaseMoofAudio}),
                         [](const auto& info)
                         {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(FragmentTest, AtMostTwoFragmentsStayLoaded)
{
    ParsedFile f(FixturePath("frag-moov.mp4"));
    ASSERT_EQ(f.Parse(), kOk);
    BmffTrack* track = f.Track(1);
    BmffSampleInfo info;
    ASSERT_EQ(BmffGetSampleInfo(f.Handle(), track, 25, false, &info), kOk);
    const BmffFragmentBuilder& builder = *track->current->builder;
    // The "moov" samples counted as the first fragment; loading the third evicted them.
    ASSERT_EQ(builder.loaded.size(), 2u);
    EXPECT_EQ(builder.loaded.front().firstSample, 10u);
    EXPECT_EQ(builder.fragmentReads, 2u);
    // Reading forward within what is loaded reads nothing more.
    for (uint32_t n = 10; n < 30; ++n)
        ASSERT_EQ(BmffGetSampleInfo(f.Handle(), track, n, false, &info), kOk);
    EXPECT_EQ(builder.fragmentReads, 2u);
}

TEST(FragmentTest, FirstPassStopsAtTheFirstFragment)
{
    // The moov-only samples (pass one's windowed tables) give way to whole tables in pass two.
    ParsedFile f(FixturePath("frag-moov.mp4"));
    ASSERT_EQ(f.Parse(), kOk);
    BmffSampleTable* own = f.Track(1)->OwnTable();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->windowed);
    EXPECT_EQ(own->tables[kStsz].count, 10u);
    EXPECT_NE(f.Track(1)->built, nullptr);
}

TEST(FragmentTest, MovieWithoutMvexGetsOneTrexPerTrack)
{
    std::vector<uint8_t> bytes = ReadAll(FixturePath("frag-moov.mp4"));
    size_t at = FindCode(bytes, "mvex");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'x'; // an unknown box now: tolerated
    ParsedFile f(bytes);
    ASSERT_EQ(f.Parse(), kOk);
    ASSERT_NE(f.Movie()->mvex, nullptr);
    ASSERT_EQ(f.Movie()->mvex->trex.size(), 1u);
    const BmffTrex& trex = f.Movie()->mvex->trex[0];
    EXPECT_EQ(trex.trackId, 1u);
    EXPECT_EQ(trex.sampleSize, 630u);      // from the first sample in "moov"
    EXPECT_EQ(trex.sampleFlags, 0x10000u); // the track has an "stss"
}

TEST(FragmentTest, FragmentedMovieWithMoreThan127TracksFails)
{
    for (uint32_t tracks : {127u, 128u})
    {
        MovieSpec spec;
        spec.tracks.clear();
        for (uint32_t id = 1; id <= tracks; ++id)
        {
            TrackSpec t;
            t.id = id;
            spec.tracks.push_back(t);
        }
        BoxWriter moof;
        moof.Begin("moof").BeginFull("mfhd", 0, 0).U32(1).End().End();
        spec.after = moof.Data();
        ParsedFile f(MakeMovie(spec));
        EXPECT_EQ(f.Parse(), tracks == 127 ? kOk : kMissingBox) << tracks;
        EXPECT_EQ(f.ParseFlags() & kResultTracksRemoved, tracks == 127 ? 0u : kResultTracksRemoved);
    }
}

TEST(FragmentTest, FragmentIndexIsReadOnRequest)
{
    std::vector<uint8_t> bytes = ReadAll(FixturePath("frag-moov.mp4"));
    std::vector<uint64_t> moofs;
    for (size_t at = FindCode(bytes, "moof"); at != std::string::npos;
         at = FindCode(bytes, "moof", at + 4))
        moofs.push_back(at - 4);
    ASSERT_EQ(moofs.size(), 2u);

    ParsedFile plain(bytes);
    ASSERT_EQ(plain.Parse(), kOk);
    EXPECT_EQ(plain.Movie()->index, nullptr);

    ParsedFile indexed(bytes, 1);
    ASSERT_EQ(indexed.Parse(), kOk);
    EXPECT_EQ(indexed.ParseFlags() & kResultIndexRead, kResultIndexRead);
    ASSERT_NE(indexed.Movie()->index, nullptr);
    ASSERT_EQ(indexed.Movie()->index->tfras.size(), 1u);
    BmffTfra& tfra = *indexed.Movie()->index->tfras[0];
    EXPECT_EQ(tfra.trackId, 1u);
    ASSERT_EQ(tfra.entries.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        BmffTfraEntry entry;
        ASSERT_EQ(tfra.entries.Get(i, &entry), kOk);
        EXPECT_EQ(entry.moofOffset, moofs[i]);
    }
    EXPECT_EQ(indexed.Movie()->index->mfro.mfraSize, bytes.size() - FindCode(bytes, "mfra") + 4);

    // A "tfra" of version 0 ends the index read: the index is dropped, the movie stays.
    bytes[FindCode(bytes, "tfra") + 4] = 0;
    ParsedFile version0(bytes, 1);
    ASSERT_EQ(version0.Parse(), kOk);
    EXPECT_EQ(version0.Movie()->index, nullptr);
}

} // namespace
