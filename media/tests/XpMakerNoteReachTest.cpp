// Where another maker's note reaches: what a note points at beyond its count is found,
// and notes whose offsets cannot be taken from the TIFF header, or that point nowhere
// sensible, reach their declared bytes only.

#include <gtest/gtest.h>

#include "media/XpMakerNoteReach.h"
#include "support/TiffTestData.h"

namespace
{

constexpr uint32_t kNoteAt = 100;

struct ReachCase
{
    const char* name;
    // Lays out the note at kNoteAt of `b` and gives its declared length.
    uint32_t (*build)(TiffBytes& b);
    std::vector<XpByteRange> expected;
};

// A directory of one LONG entry pointing at a sub-directory behind the count, whose ASCII
// value lies behind it.
uint32_t SubDirectoryBehind(TiffBytes& b)
{
    b.U16(1).Entry(0x2010, 4, 1, kNoteAt + 18).U32(0); // 18 declared bytes
    b.U16(1).Entry(0x0101, 2, 8, kNoteAt + 36).U32(0);
    b.Text("SERIAL1");
    b.U8(0);
    return 18;
}

// A value behind the count whose offset counts from the note's own start (as some makers
// do): taken from the TIFF header it points before the note.
uint32_t OffsetsFromTheNote(TiffBytes& b)
{
    b.U16(1).Entry(0x0101, 2, 8, 18).U32(0);
    b.Text("SERIAL1");
    b.U8(0);
    return 18;
}

// A value said to lie far behind the end of the file.
uint32_t ValueOutsideTheFile(TiffBytes& b)
{
    b.U16(1).Entry(0x0101, 2, 8, 1000000).U32(0);
    return 18;
}

// Directories that point at each other and at themselves end.
uint32_t DirectoriesInALoop(TiffBytes& b)
{
    b.U16(1).Entry(0x2010, 13, 1, kNoteAt + 18).U32(kNoteAt);
    b.U16(1).Entry(0x2020, 13, 1, kNoteAt).U32(kNoteAt + 18);
    return 18;
}

// A LONG pair of neighbouring tags giving a JPEG's start and length: a preview; the same
// pair pointing at other bytes is a pair of numbers.
uint32_t PreviewPairs(TiffBytes& b)
{
    b.U16(4)
        .Entry(0x0088, 4, 1, kNoteAt + 54)
        .Entry(0x0089, 4, 1, 6)
        .Entry(0x0100, 4, 1, kNoteAt + 60)
        .Entry(0x0101, 4, 1, 4)
        .U32(0); // 54 declared bytes
    b.Text(std::string("\xFF\xD8\xFF\xD9\0\0", 6)).Text("data");
    return 54;
}

// The note's own TIFF header after a signature: its offsets count from that header.
uint32_t OwnTiffHeader(TiffBytes& b)
{
    b.Text(std::string("Maker\0\2\x10\0\0", 10)).Text("II").U16(42).U32(8);
    b.U16(1).Entry(0x0e22, 3, 4, 8 + 18).U32(0); // 10 + 8 + 18 declared bytes
    b.U16(8).U16(8).U16(8).U16(0);
    return 36;
}

TEST(XpMakerNoteReach, FindsWhatTheNoteReaches)
{
    const ReachCase cases[] = {
        {"sub-directory behind the count",
         SubDirectoryBehind,
         {{kNoteAt, 18}, {kNoteAt, 18}, {kNoteAt + 18, 18}, {kNoteAt + 36, 8}}},
        {"offsets from the note's start", OffsetsFromTheNote, {{kNoteAt, 18}}},
        {"value outside the file", ValueOutsideTheFile, {{kNoteAt, 18}}},
        {"directories in a loop",
         DirectoriesInALoop,
         {{kNoteAt, 18}, {kNoteAt, 18}, {kNoteAt + 18, 18}}},
        {"preview pair", PreviewPairs, {{kNoteAt, 54}, {kNoteAt, 54}, {kNoteAt + 54, 6}}},
        {"own TIFF header", OwnTiffHeader, {{kNoteAt, 36}, {kNoteAt + 18, 18}, {kNoteAt + 36, 8}}},
    };
    for (const ReachCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiffBytes b;
        b.Header().PadTo(kNoteAt);
        const uint32_t declared = c.build(b);
        b.Text("tail");
        TiffMemoryFile memory(b.Bytes());
        EXPECT_EQ(XpMakerNoteReach::Find(memory.file, 0, false, kNoteAt, declared), c.expected);
    }
}

} // namespace
