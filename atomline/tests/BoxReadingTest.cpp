// The box-loop rules, the two top-level readers and the readers below "moov", over small
// synthetic files.

#include "atomline/BmffParse.h"
#include "atomline/BmffTopLevel.h"
#include "atomline/tests/support/BoxWriter.h"
#include "atomline/tests/support/ParsedFile.h"

#include <gtest/gtest.h>

using namespace atomline;
using namespace atomline::test;

namespace
{

std::vector<uint8_t> Bytes(const BoxWriter& w)
{
    return w.Data();
}

// The two readers have separate results because they can disagree: a second "moov" passes the scan
// but fails the full parse.
struct TopLevelCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    int scanResult;
    int parseResult;
    uint32_t parseFlags; // exact error flags of the full parse
};

class TopLevel : public testing::TestWithParam<TopLevelCase>
{
};

TEST_P(TopLevel, FollowsTheBoxLoopRules)
{
    const TopLevelCase& c = GetParam();
    {
        // Each reader gets its own ParsedFile, so flags and state left by the scan cannot reach
        // the exact flag check of the full parse.
        ParsedFile scanned(c.bytes);
        EXPECT_EQ(scanned.Scan(), c.scanResult);
    }
    ParsedFile parsed(c.bytes);
    EXPECT_EQ(parsed.Parse(), c.parseResult);
    EXPECT_EQ(parsed.ParseFlags(), c.parseFlags);
}

// The movie is taken by value and the box goes behind it, so the reader meets a complete movie
// first and the odd box last.
std::vector<uint8_t> WithTopBox(std::vector<uint8_t> movie, const BoxWriter& box)
{
    movie.insert(movie.end(), box.Data().begin(), box.Data().end());
    return movie;
}

// The sizes are chosen to miss a limit. A 64-bit size of 8 is less than its own 16-byte header;
// the "uuid" box has 20 bytes where header and identifier need 24; the "free" box claims 100 bytes
// in a file of 16; three trailing bytes cannot hold an 8-byte header.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopLevel,
    testing::Values(
        // A first box of size 0 runs to the end of the file: an empty movie, no flags.
        TopLevelCase{"SizeZeroFirst", Bytes(BoxWriter().U32(0).Code("free").Zeros(20)), 0, 0, 0},
        TopLevelCase{"FiveByteFile", {0, 0, 0, 5, 'f'}, kMissingBox, kMissingBox, kFlagStructure},
        // A 64-bit size smaller than its own header is no box.
        TopLevelCase{"LargeSizeTooSmall", Bytes(BoxWriter().U32(1).Code("free").U64(8)),
                     kMissingBox, kMissingBox, kFlagStructure},
        TopLevelCase{"ShortUuid", Bytes(BoxWriter().Begin("uuid").Zeros(12).End()), kBadSizeEnd,
                     kBadSizeEnd, kFlagBadSize},
        TopLevelCase{"UnknownBoxTolerated",
                     WithTopBox(MakeMovie({}), BoxWriter().Begin("junk").End()), 0, 0,
                     kFlagUnsupported},
        TopLevelCase{"SecondMoov", WithTopBox(MakeMovie({}), BoxWriter().Begin("moov").End()), 0,
                     kMissingBox, kFlagDuplicate},
        // A second "ftyp" after the "moov": the scan walks on to it when no "PROF" came first.
        TopLevelCase{"SecondFtyp", WithTopBox(MakeMovie({}), MakeFtyp({})), kMissingBox,
                     kMissingBox, kFlagDuplicate},
        TopLevelCase{"BoxLongerThanFile", Bytes(BoxWriter().U32(100).Code("free").Zeros(8)),
                     kMissingBox, kMissingBox, kFlagStructure},
        TopLevelCase{"TrailingBytes", WithTopBox(MakeMovie({}), BoxWriter().U8(0).U8(0).U8(0)),
                     kMissingBox, kMissingBox, kFlagStructure}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxReadingTest, FtypBrandArrayGrowsInStepsOfFive)
{
    // Size, type, major brand and minor version take 16 bytes, and each brand 4. So 36 holds 5
    // brands, 40 holds 6 and grows the capacity to 10, and 18 leaves 2 bytes that are no brand and
    // raise the structure flag.
    struct
    {
        uint32_t size;
        uint16_t count, capacity;
        uint32_t flags;
    } cases[] = {{18, 0, 0, kFlagStructure}, {36, 5, 5, 0}, {40, 6, 10, 0}};
    for (const auto& c : cases)
    {
        BoxWriter w;
        w.U32(c.size).Code("ftyp").Code("isom").U32(0).Zeros(c.size - 16);
        // The scan itself fails on the structural flag and drops its movie: read the
        // record through the top-level reader.
        ParsedFile f(w.Data());
        // The movie belongs to the test, so the record can be inspected even when the reader has
        // raised a flag.
        BmffMovie movie;
        movie.fileSize = w.Size();
        BmffContext& ctx = *f.Handle()->context;
        BmffScanTopLevel(ctx, movie);
        EXPECT_EQ(ctx.errorFlags, c.flags) << c.size;
        ASSERT_NE(movie.ftyp, nullptr);
        const BmffFtyp& ftyp = *movie.ftyp;
        EXPECT_EQ(ftyp.count, c.count) << c.size;
        EXPECT_EQ(ftyp.capacity, c.capacity) << c.size;
        EXPECT_EQ(ftyp.brands.size(), c.capacity) << c.size;
        // The two stray bytes are not counted in the recorded size: 18 in the file becomes 16 in
        // the record.
        if (c.flags)
        {
            EXPECT_EQ(ftyp.size, 16u);
        }
    }
}

TEST(BoxReadingTest, MovieParseIsAllowedOnce)
{
    ParsedFile f(MakeMovie({}));
    // A scan may come before the parse, but once the parse has run both calls answer kWrongState.
    EXPECT_EQ(f.Scan(), kOk);
    EXPECT_EQ(f.Parse(), kOk);
    EXPECT_EQ(f.Parse(), kWrongState);
    EXPECT_EQ(f.Scan(), kWrongState);
}

TEST(BoxReadingTest, TrackIndexIsOneBased)
{
    ParsedFile f(MakeMovie({}));
    ASSERT_EQ(f.Parse(), kOk);
    BmffTrack* track = nullptr;
    EXPECT_EQ(BmffGetTrack(f.Handle(), &track, 0), kTrackIndex);
    // The default movie has one track, so 2 is the first index past the end.
    EXPECT_EQ(BmffGetTrack(f.Handle(), &track, 2), kTrackIndex);
    EXPECT_EQ(BmffGetTrack(f.Handle(), &track, 1), kOk);
}

TEST(BoxReadingTest, TrackIdentifiersStayUnique)
{
    // A zero or repeated identifier is replaced by the smallest free one, and the next identifier
    // is the smallest still free after that. In {1, 3, 0} the 0 becomes 2 and the next is 4; in
    // {5, 0} the 0 becomes 1 and the next is 2, not 6.
    struct
    {
        std::vector<uint32_t> ids;
        std::vector<uint32_t> expected;
        uint32_t next;
    } cases[] = {{{1, 1}, {1, 2}, 3}, {{1, 3, 0}, {1, 3, 2}, 4}, {{5, 0}, {5, 1}, 2}};
    for (const auto& c : cases)
    {
        MovieSpec spec;
        // A new MovieSpec already holds one track, which would shift the identifiers under test.
        spec.tracks.clear();
        for (uint32_t id : c.ids)
        {
            TrackSpec t;
            t.id = id;
            spec.tracks.push_back(t);
        }
        ParsedFile f(MakeMovie(spec));
        ASSERT_EQ(f.Parse(), kOk);
        // Tracks must also stay in file order, as they are compared by position.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(f.Movie()->tracks[i]->Id(), c.expected[i]);
        EXPECT_EQ(f.Movie()->mvhd->nextTrackId, c.next);
    }
}

TEST(BoxReadingTest, CountedHandlerNameLosesItsCountByte)
{
    MovieSpec spec;
    // The first byte, 69, equals the number of characters after it, which marks the name as
    // counted. The count is dropped and the name is cut to 63 characters; with the terminator and
    // the 32 bytes before the name that makes the recorded size of 96.
    spec.tracks[0].hdlrName = std::string(70, 'n');
    spec.tracks[0].hdlrName[0] = 69;
    spec.tracks[0].hdlrNameTerminated = false;
    ParsedFile f(MakeMovie(spec));
    ASSERT_EQ(f.Parse(), kOk);
    const BmffHdlr& hdlr = *f.Movie()->tracks[0]->mdia->hdlr;
    EXPECT_EQ(std::string(hdlr.name), std::string(63, 'n'));
    EXPECT_EQ(hdlr.nameForm, 0);
    EXPECT_EQ(hdlr.size, 96u);
}

struct TrackCase
{
    const char* name;
    TrackSpec track;
    int parseResult;
    uint32_t flag; // the flag the case is about
};

class TrackBoxes : public testing::TestWithParam<TrackCase>
{
};

TEST_P(TrackBoxes, SetTheirFlag)
{
    const TrackCase& c = GetParam();
    MovieSpec spec;
    spec.tracks = {c.track};
    ParsedFile f(MakeMovie(spec));
    EXPECT_EQ(f.Parse(), c.parseResult);
    // Only the flag in question is tested, so other flags may be set beside it. A case with flag 0
    // rests on its parse result alone.
    EXPECT_EQ(f.ParseFlags() & c.flag, c.flag);
}

// Starts from the default track, so each case states only what differs. The parameter is a plain
// function pointer, which means the lambdas passed in cannot capture.
TrackSpec With(void (*change)(TrackSpec&))
{
    TrackSpec t;
    change(t);
    return t;
}

// The failing cases all answer kMissingBox, so the flag is what tells their causes apart. An
// unsupported child alone is not fatal: three are kept and the parse succeeds, while a fourth
// exceeds the room for them and raises the count flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackBoxes,
    testing::Values(
        // 90 bytes: 4 left after the visual fields, too few for a child box.
        TrackCase{"VisualEntryWithSlack", With([](TrackSpec& t) { t.entryPadding = 4; }),
                  kMissingBox, kFlagStructure},
        TrackCase{"ThreeUnknownChildrenKept",
                  With([](TrackSpec& t) { t.unknownEntryChildren = 3; }), kOk, kFlagUnsupported},
        TrackCase{"FourthUnknownChild", With([](TrackSpec& t) { t.unknownEntryChildren = 4; }),
                  kMissingBox, kFlagCount},
        TrackCase{"DataReferenceNamesNoEntry", With([](TrackSpec& t) { t.dataReferenceIndex = 2; }),
                  kMissingBox, kFlagReference},
        TrackCase{"StsdCountBeyondBox", With([](TrackSpec& t) { t.stsdCount = 9; }), kMissingBox,
                  kFlagCount},
        TrackCase{"StcoSlack", With([](TrackSpec& t) { t.stcoSlack = 4; }), kMissingBox,
                  kFlagStructure},
        // An audio track's description is read with the audio fields, its "esds" kept.
        TrackCase{"AudioTrack",
                  With(
                      [](TrackSpec& t)
                      {
                          // Handler and coding change together, so that the track and its sample
                          // description agree on being audio.
                          t.handler = "soun";
                          t.coding = "mp4a";
                      }),
                  kOk, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Encoders write High-profile configurations with fields after the picture sets; the
// description must still parse and type as AVC.
TEST(BoxReadingTest, HighProfileAvcConfigurationParses)
{
    MovieSpec spec;
    spec.tracks[0].avcHighProfile = true;
    ParsedFile f(MakeMovie(spec));
    ASSERT_EQ(f.Parse(), kOk);
    const BmffSampleEntry* entry = nullptr;
    ASSERT_EQ(BmffGetFirstSampleEntry(f.Track(1), &entry), kOk);
    ASSERT_NE(entry->avcC, nullptr);
    // 100 is the profile number of High in H.264. The picture count shows that the sets were still
    // read correctly with further fields behind them.
    EXPECT_EQ(entry->avcC->profile, 100);
    EXPECT_EQ(entry->avcC->pictureCount, 1);
}

TEST(BoxReadingTest, ThreeUnknownChildrenAreKept)
{
    MovieSpec spec;
    spec.tracks[0].unknownEntryChildren = 3;
    // Without an "avcC" the three unknown boxes are the entry's only special children.
    spec.tracks[0].coding = "avc2"; // no "avcC" is written for it
    ParsedFile f(MakeMovie(spec));
    EXPECT_EQ(f.Parse(), kOk);
    const BmffSampleEntry* entry = nullptr;
    ASSERT_EQ(BmffGetFirstSampleEntry(f.Track(1), &entry), kOk);
    // Every slot must be filled, so a later child may not take the place of an earlier one.
    for (const auto& other : entry->others)
        EXPECT_NE(other, nullptr);
}

TEST(BoxReadingTest, StsdCountBeyondItsBoxPassesTheScanOnly)
{
    MovieSpec spec;
    spec.tracks[0].stsdCount = 9;
    ParsedFile f(MakeMovie(spec));
    // The scan does not read the sample descriptions, so the bad count shows up only in the full
    // parse.
    EXPECT_EQ(f.Scan(), kOk);
    EXPECT_EQ(f.Parse(), kMissingBox);
    // A failed parse leaves no movie behind, so no query can work on a half-read one.
    EXPECT_EQ(f.Movie(), nullptr);
}

} // namespace
