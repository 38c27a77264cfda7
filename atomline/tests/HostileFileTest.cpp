// Damaged and crafted movies: truncated at many points, box sizes and entry counts patched
// to hostile values. Every call must answer with its failure result (or a sound answer),
// never crash, hang or run away with memory; ASan and UBSan watch the same runs.

#include "atomline/Atomline.h"
#include "atomline/BmffParse.h"
#include "atomline/tests/support/ParsedFile.h"
#include "atomline/tests/support/TestFiles.h"
#include "foundation/XpError.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace atomline;
using namespace atomline::test;

namespace
{

// Puts altered copies of the fixture movies through Exercise, which writes each copy to a
// temporary file, makes the format calls on it and, if the parse succeeds, looks up samples in its
// tracks. One test shortens the movies, one overwrites size fields at the offsets WalkBoxes
// collects, and one overwrites fields found by searching for box codes. Every altered copy is made
// afresh from the whole fixture, so a failure points to a single change.
const char* const kFixtures[] = {"h264.mp4",       "mpeg4.mp4",         "frag-moov.mp4",
                                 "frag-empty.mp4", "frag-basemoof.mp4", "avc-s263.3gp",
                                 "hevc.mp4"};

// Runs the four calls and the parser's lookups; returns GetFormatType's answer.
int Exercise(const std::vector<uint8_t>& bytes)
{
    std::string file = WriteTemp(bytes);
    std::wstring path = Wide(file);
    struct Remove
    {
        std::string file;
        // Runs on every way out of Exercise. It is declared before the ParsedFile, so that object
        // is destroyed first and the file is deleted last.
        ~Remove() { RemoveTemp(file); }
    } remove{file};
    int type = GetFormatType(path.c_str());
    BmffFormatInfo info;
    int result = GetFormatInfo(path.c_str(), &info);
    EXPECT_TRUE(result == 0 || result == XP_E_MP4_PARSE) << result;
    uint16_t v[6];
    GetOriginalDateTime(path.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    IsMSNVCompatibleBrand(path.c_str());
    ParsedFile parsed(file);
    if (parsed.Parse() == kOk)
    {
        uint16_t count = 0;
        BmffGetTrackCount(parsed.Handle(), &count);
        // Tracks are numbered from 1. The sample numbers step back from 25 to 9 and end at the
        // largest 32-bit value; the results are ignored because a damaged movie may rightly give
        // any of them.
        for (uint16_t t = 1; t <= count; ++t)
            for (uint32_t n : {0u, 1u, 25u, 9u, 100000u, 0xFFFFFFFFu})
            {
                BmffSampleInfo sample;
                BmffGetSampleInfo(parsed.Handle(), parsed.Track(t), n, true, &sample);
            }
    }
    return type;
}

TEST(HostileFileTest, TruncatedMoviesFailCleanly)
{
    for (const char* name : kFixtures)
    {
        std::vector<uint8_t> whole = ReadAll(FixturePath(name));
        int expected = GetFormatType(Wide(FixturePath(name)).c_str());
        // Gives roughly 400 cuts per movie: 4,000 bytes give a step of 10. The minimum of 1
        // matters below 400 bytes, where a step of 0 would never end the loop.
        size_t step = std::max<size_t>(1, whole.size() / 400);
        for (size_t length = 0; length < whole.size(); length += step)
        {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(length));
            int type = Exercise(cut);
            // A cut movie is typed as the whole one or not at all.
            EXPECT_TRUE(type == 0 || type == expected) << name << " cut at " << length;
        }
    }
}

// Offsets of every box header in the tree, following the containers this parser reads.
void WalkBoxes(const std::vector<uint8_t>& b, size_t from, size_t to, std::vector<size_t>& out)
{
    static const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "dinf",
                                              "edts", "mvex", "moof", "traf", "mfra", "udta"};
    size_t at = from;
    while (at + 8 <= to)
    {
        uint32_t size = GetU32(b, at);
        // Sizes 0 and 1 have special meanings in the format and are not followed here. Stopping
        // below 8 also guarantees that each step moves past a whole header.
        if (size < 8 || at + size > to)
            return;
        out.push_back(at);
        for (const char* c : kContainers)
            if (memcmp(&b[at + 4], c, 4) == 0)
                WalkBoxes(b, at + 8, at + size, out);
        // The children of "stsd" start after the 8-byte header, 4 bytes of version and flags and a
        // 4-byte entry count, hence 16 instead of 8.
        if (memcmp(&b[at + 4], "stsd", 4) == 0 && size >= 16)
            WalkBoxes(b, at + 16, at + size, out);
        at += size;
    }
}

TEST(HostileFileTest, PatchedBoxSizesFailCleanly)
{
    // 7 is one short of a header, 8 is an empty box and 9 leaves one byte of content. The loop
    // adds the true size minus and plus one, which shifts where the next box seems to start.
    const uint32_t kSizes[] = {0, 1, 7, 8, 9, 0x7FFFFFFF, 0xFFFFFFFF};
    for (const char* name : {"h264.mp4", "frag-moov.mp4", "frag-basemoof.mp4"})
    {
        std::vector<uint8_t> whole = ReadAll(FixturePath(name));
        std::vector<size_t> boxes;
        WalkBoxes(whole, 0, whole.size(), boxes);
        // Guards against a walk that stops early, which would let the test pass after patching
        // almost nothing.
        ASSERT_GT(boxes.size(), 20u) << name;
        for (size_t at : boxes)
        {
            uint32_t original = GetU32(whole, at);
            for (uint32_t size : {kSizes[0], kSizes[1], kSizes[2], kSizes[3], kSizes[4], kSizes[5],
                                  kSizes[6], original - 1, original + 1})
            {
                std::vector<uint8_t> patched = whole;
                PutU32(patched, at, size);
                Exercise(patched);
            }
        }
    }
}

TEST(HostileFileTest, PatchedCountsFailCleanly)
{
    // Each entry: the box and the offset of its count from the box start.
    const struct
    {
        // Not every field is a count: offset 12 is the default sample size in "stsz", the track ID
        // in "tfhd" and "trex", and the stored size in "mfro".
        const char* box;
        size_t countAt;
    } kCounts[] = {{"stsd", 12}, {"stts", 12}, {"stss", 12}, {"stsc", 12}, {"stsz", 16},
                   {"stsz", 12}, {"stco", 12}, {"ctts", 12}, {"elst", 12}, {"dref", 12},
                   {"trun", 12}, {"tfhd", 12}, {"avcC", 13}, {"trex", 12}, {"mfro", 12}};
    // 0x40000000 entries of four bytes make 2^32 bytes, which is 0 in 32-bit arithmetic.
    const uint32_t kValues[] = {0, 1, 2, 0x10000, 0x40000000, 0x7FFFFFFF, 0xFFFFFFFF};
    for (const char* name : {"h264.mp4", "frag-moov.mp4", "frag-basemoof.mp4", "many.mp4"})
    {
        std::vector<uint8_t> whole = ReadAll(FixturePath(name));
        for (const auto& c : kCounts)
            for (size_t at = FindCode(whole, c.box); at != std::string::npos;
                 at = FindCode(whole, c.box, at + 4))
                for (uint32_t value : kValues)
                {
                    std::vector<uint8_t> patched = whole;
                    // FindCode returns the position of the type code, four bytes into the box. A
                    // "stsz" code at 1004 means a box at 1000 and, with countAt 16, a field at
                    // 1016.
                    size_t field = at - 4 + c.countAt;
                    if (field + 4 > patched.size())
                        continue;
                    PutU32(patched, field, value);
                    Exercise(patched);
                }
    }
}

} // namespace
