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
    bool bigEndian = false; // of the block
    uint64_t limit = 0;     // where the block the note was read from ends
    const char* make = "";  // the picture's Make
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

// A type-2 note of that kind: its signature names its byte order, its directory follows,
// and a value and a sub-directory lie behind the count.
uint32_t OwnStartOffsetsBehind(TiffBytes& b, bool bigEndian)
{
    TiffBytes note(bigEndian);
    note.Text(bigEndian ? std::string("OLYMPUS\0MM\0\3", 12) : std::string("OLYMPUS\0II\3\0", 12));
    note.U16(2).Entry(0x0200, 4, 3, 42).Entry(0x2010, 13, 1, 54).U32(0); // 42 declared bytes
    note.U32(0).U32(1).U32(0);
    note.U16(1).Entry(0x0101, 2, 8, 72).U32(0);
    note.Text(std::string("SERIAL1", 8));
    b.Raw(note.Bytes());
    return 42;
}
uint32_t OwnStartOffsetsLittleEndian(TiffBytes& b)
{
    return OwnStartOffsetsBehind(b, false);
}
uint32_t OwnStartOffsetsBigEndian(TiffBytes& b)
{
    return OwnStartOffsetsBehind(b, true);
}

// Offsets from the TIFF header where counting from the note's first byte would still land
// inside the file: there the sub-directory does not read.
uint32_t TiffHeaderOffsetsThoughTheStartWouldFit(TiffBytes& b)
{
    SubDirectoryBehind(b);
    b.Text("tail").PadTo(kNoteAt + 400);
    return 18;
}

// An empty directory right behind the count, pointed at as cameras point at a scan
// directory; the value before it runs behind the count too.
uint32_t EmptyDirectoryAtTheEnd(TiffBytes& b)
{
    b.U16(2).Entry(0x0e10, 4, 1, kNoteAt + 38).Entry(0x0e22, 3, 4, kNoteAt + 30).U32(0);
    b.U16(8).U16(8).U16(8).U16(0);
    b.U16(0).U32(0);
    return 30;
}

// A directory offset right behind the count at bytes whose count no EXIF segment can
// hold (a reader's "bad directory"): the count stays where it is read.
uint32_t UnreadableDirectoryAtTheEnd(TiffBytes& b)
{
    b.U16(1).Entry(0x0011, 4, 1, kNoteAt + 22).U32(0);
    b.Text("ASCII\0\0\0    ");
    return 18;
}

// A number that happens to point at zeros inside the note is no directory.
uint32_t ZerosInsideTheNote(TiffBytes& b)
{
    b.U16(1).Entry(0x0089, 4, 1, kNoteAt + 20).U32(0);
    b.U32(0).U32(0).U32(0);
    return 30;
}

// A preview whose start-of-image marker begins with 0x02, as some cameras write it.
uint32_t PreviewWithTheCamerasFirstByte(TiffBytes& b)
{
    b.U16(2).Entry(0x0088, 4, 1, kNoteAt + 30).Entry(0x0089, 4, 1, 4).U32(0);
    b.Text(std::string("\x02\xD8\xFF\xD9", 4));
    return 30;
}

// A value before the note, counted from the TIFF header, as some cameras write it.
uint32_t ValueBeforeTheNote(TiffBytes& b)
{
    b.Patch32(60, 0x49524553); // "SERI" in the little-endian block
    b.Patch32(64, 0x00314C41); // "AL1\0"
    b.U16(1).Entry(0x0101, 2, 8, 60).U32(0);
    return 18;
}

// A directory without the next-directory offset, its value starting in that place.
uint32_t NoNextDirectoryOffset(TiffBytes& b)
{
    b.U16(1).Entry(0x0101, 2, 8, kNoteAt + 14);
    b.Text(std::string("SERIAL1", 8));
    return 22;
}

// A sub-directory in a block of bytes whose offsets count from the block's first byte;
// its value runs four bytes past the note's declared count.
uint32_t BlockWithOffsetsOfItsOwn(TiffBytes& b)
{
    b.U16(1).Entry(0xfc05, 7, 18, kNoteAt + 18).U32(0);
    b.U16(1).Entry(0x0001, 2, 8, 18).U32(0);
    b.Text(std::string("SERIAL1", 8));
    return 40;
}

// An entry pointing into the TIFF header, as some cameras write one, beside a
// sub-directory behind the count.
uint32_t EntryIntoTheTiffHeader(TiffBytes& b)
{
    b.U16(2).Entry(0x0003, 4, 4, 3).Entry(0x2010, 4, 1, kNoteAt + 30).U32(0); // 30 declared
    b.U16(1).Entry(0x0101, 2, 8, kNoteAt + 48).U32(0);
    b.Text("SERIAL1");
    b.U8(0);
    return 30;
}

// A block of the note that begins with its name in text, its directory behind the name;
// that directory's value starts inside the note's declared bytes and runs past them.
uint32_t DirectoryBehindABlocksName(TiffBytes& b)
{
    b.U16(1).Entry(0x2001, 7, 30, kNoteAt + 18).U32(0);
    b.Text("[Maker Info]").U16(1).Entry(0x0010, 7, 8, kNoteAt + 48).U32(0);
    b.Text("VALUE-8!");
    return 52;
}

// A preview given as length, then start, as some makers order the pair; the flag before
// them is no length.
uint32_t PreviewLengthThenStart(TiffBytes& b)
{
    b.U16(3).Entry(0x0002, 4, 1, 1).Entry(0x0003, 4, 1, 6).Entry(0x0004, 4, 1, kNoteAt + 42);
    b.U32(0).Text(std::string("\xFF\xD8\xFF\xD9\0\0", 6));
    return 42;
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

// A preview at the maker's own start and length tags whose first byte is 0x00 in place
// of the 0xFF of its start-of-image marker, as some cameras write it.
uint32_t PreviewBeginningWithZero(TiffBytes& b)
{
    b.U16(2).Entry(0x0088, 4, 1, kNoteAt + 30).Entry(0x0089, 4, 1, 4).U32(0);
    b.Text(std::string("\x00\xD8\xFF\xD9", 4));
    return 30;
}

// The maker's length (0x0003) and start (0x0004) of a preview, followed by the camera's
// model id (0x0005), a number that is no length though it neighbours the start.
uint32_t PreviewStartBeforeTheModelId(TiffBytes& b)
{
    b.U16(3).Entry(0x0003, 4, 1, 6).Entry(0x0004, 4, 1, kNoteAt + 42).Entry(0x0005, 4, 1, 8);
    b.U32(0).Text(std::string("\xFF\xD8\xFF\xD9\0\0", 6));
    return 42;
}

// The same behind the signature of that maker's layout, in another maker's camera.
uint32_t PreviewStartBeforeTheModelIdBehindASignature(TiffBytes& b)
{
    b.Text(std::string("AOC\0MM", 6)).U16(3).Entry(0x0003, 4, 1, 6);
    b.Entry(0x0004, 4, 1, kNoteAt + 48).Entry(0x0005, 4, 1, 8);
    b.U32(0).Text(std::string("\xFF\xD8\xFF\xD9\0\0", 6));
    return 48;
}

// A note that is no directory: "STMN" and three digits, then the preview's offset (from
// the file's first byte) and length at fixed places.
uint32_t FixedPlacePreview(TiffBytes& b)
{
    b.Text("STMN0100").U32(kNoteAt + 40).U32(4).PadTo(kNoteAt + 40);
    b.Text(std::string("\xFF\xD8\xFF\xD9", 4));
    return 40;
}

// A sub-directory behind a byte-order mark of the other order than the block's, its
// offsets counting from the mark; its value runs past the note's declared count.
uint32_t SubDirectoryBehindAByteOrderMark(TiffBytes& b, bool blockBigEndian)
{
    b.U16(1).Entry(0xfc05, 4, 1, kNoteAt + 18).U32(0);
    TiffBytes sub(!blockBigEndian);
    sub.Text(blockBigEndian ? "II" : "MM").U16(1).Entry(0x0047, 8, 4, 20).U32(0);
    sub.U16(0xFFFF).U16(0xFFFE).U16(0xFFFD).U16(0xFFFE);
    b.Raw(sub.Bytes());
    return 18;
}
uint32_t LittleEndianSubDirectoryBehindAMark(TiffBytes& b)
{
    return SubDirectoryBehindAByteOrderMark(b, true);
}
uint32_t BigEndianSubDirectoryBehindAMark(TiffBytes& b)
{
    return SubDirectoryBehindAByteOrderMark(b, false);
}

// A note of unknown layout that is no directory, though a few of its bytes read as one
// whose value lies beyond the block the note was read from, where the picture goes on.
uint32_t NoDirectoryThoughItReadsAsOne(TiffBytes& b)
{
    b.Text("htcI").U16(1).Entry(0x0001, 7, 64, kNoteAt + 60).U32(0).PadTo(kNoteAt + 40);
    b.PadTo(kNoteAt + 130);
    return 40;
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
        {"offsets from the note's start",
         OffsetsFromTheNote,
         {{kNoteAt, 18}, {kNoteAt, 18}, {kNoteAt + 18, 8}}},
        {"type 2, offsets from the note's start, little-endian note in a big-endian block",
         OwnStartOffsetsLittleEndian,
         {{kNoteAt, 42},
          {kNoteAt + 12, 30},
          {kNoteAt + 42, 12},
          {kNoteAt + 54, 18},
          {kNoteAt + 72, 8}},
         true},
        {"type 2, offsets from the note's start, big-endian note in a little-endian block",
         OwnStartOffsetsBigEndian,
         {{kNoteAt, 42},
          {kNoteAt + 12, 30},
          {kNoteAt + 42, 12},
          {kNoteAt + 54, 18},
          {kNoteAt + 72, 8}}},
        {"offsets from the TIFF header though the note's start would fit",
         TiffHeaderOffsetsThoughTheStartWouldFit,
         {{kNoteAt, 18}, {kNoteAt, 18}, {kNoteAt + 18, 18}, {kNoteAt + 36, 8}}},
        {"empty directory at the end",
         EmptyDirectoryAtTheEnd,
         {{kNoteAt, 30}, {kNoteAt, 30}, {kNoteAt + 30, 8}, {kNoteAt + 38, 6}}},
        {"unreadable directory at the end",
         UnreadableDirectoryAtTheEnd,
         {{kNoteAt, 18}, {kNoteAt, 18}, {kNoteAt + 22, 2}}},
        {"unreadable directory behind the block's end",
         UnreadableDirectoryAtTheEnd,
         {{kNoteAt, 18}, {kNoteAt, 18}},
         false,
         kNoteAt + 22},
        {"preview pair of length and start",
         PreviewLengthThenStart,
         {{kNoteAt, 42}, {kNoteAt, 42}, {kNoteAt + 42, 6}}},
        {"zeros inside the note", ZerosInsideTheNote, {{kNoteAt, 30}, {kNoteAt, 18}}},
        {"a value before the note", ValueBeforeTheNote, {{kNoteAt, 18}, {kNoteAt, 18}, {60, 8}}},
        {"a block with offsets of its own",
         BlockWithOffsetsOfItsOwn,
         {{kNoteAt, 40}, {kNoteAt, 18}, {kNoteAt + 18, 18}, {kNoteAt + 18, 18}, {kNoteAt + 36, 8}}},
        {"an entry pointing into the TIFF header",
         EntryIntoTheTiffHeader,
         {{kNoteAt, 30}, {kNoteAt, 30}, {kNoteAt + 30, 18}, {kNoteAt + 48, 8}},
         true},
        {"a directory behind a block's name",
         DirectoryBehindABlocksName,
         {{kNoteAt, 52}, {kNoteAt, 18}, {kNoteAt + 18, 30}, {kNoteAt + 18, 30}, {kNoteAt + 48, 8}},
         true},
        {"no next-directory offset",
         NoNextDirectoryOffset,
         {{kNoteAt, 22}, {kNoteAt, 18}, {kNoteAt + 14, 8}}},
        {"preview with the camera's first byte",
         PreviewWithTheCamerasFirstByte,
         {{kNoteAt, 30}, {kNoteAt, 30}, {kNoteAt + 30, 4}}},
        {"value outside the file", ValueOutsideTheFile, {{kNoteAt, 18}}},
        {"directories in a loop",
         DirectoriesInALoop,
         {{kNoteAt, 18}, {kNoteAt, 18}, {kNoteAt + 18, 18}}},
        {"preview pair", PreviewPairs, {{kNoteAt, 54}, {kNoteAt, 54}, {kNoteAt + 54, 6}}},
        {"own TIFF header", OwnTiffHeader, {{kNoteAt, 36}, {kNoteAt + 18, 18}, {kNoteAt + 36, 8}}},
        {"preview beginning 0x00 at the maker's tags",
         PreviewBeginningWithZero,
         {{kNoteAt, 30}, {kNoteAt, 30}, {kNoteAt + 30, 4}},
         false,
         0,
         "Minolta Co., Ltd."},
        {"preview start followed by the model id",
         PreviewStartBeforeTheModelId,
         {{kNoteAt, 42}, {kNoteAt, 42}, {kNoteAt + 42, 6}},
         true,
         0,
         "PENTAX Corporation"},
        {"preview start followed by the model id, behind the layout's signature",
         PreviewStartBeforeTheModelIdBehindASignature,
         {{kNoteAt, 48}, {kNoteAt + 6, 42}, {kNoteAt + 48, 6}},
         true,
         0,
         "SAMSUNG TECHWIN"},
        {"preview at fixed places of a note that is no directory",
         FixedPlacePreview,
         {{kNoteAt, 40}, {kNoteAt + 40, 4}}},
        {"preview at fixed places, big-endian",
         FixedPlacePreview,
         {{kNoteAt, 40}, {kNoteAt + 40, 4}},
         true},
        {"little-endian sub-directory behind a mark in a big-endian block",
         LittleEndianSubDirectoryBehindAMark,
         {{kNoteAt, 18}, {kNoteAt, 18}, {kNoteAt + 18, 20}, {kNoteAt + 38, 8}},
         true},
        {"big-endian sub-directory behind a mark in a little-endian block",
         BigEndianSubDirectoryBehindAMark,
         {{kNoteAt, 18}, {kNoteAt, 18}, {kNoteAt + 18, 20}, {kNoteAt + 38, 8}}},
        {"unknown note that is no directory",
         NoDirectoryThoughItReadsAsOne,
         {{kNoteAt, 40}},
         false,
         kNoteAt + 50},
    };
    for (const ReachCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiffBytes b(c.bigEndian);
        b.Header().PadTo(kNoteAt);
        const uint32_t declared = c.build(b);
        b.Text("tail");
        TiffMemoryFile memory(b.Bytes());
        EXPECT_EQ(
            XpMakerNoteReach::Walk(memory.file, 0, c.bigEndian, kNoteAt, declared, c.limit, c.make)
                .Ranges(),
            c.expected);
    }
}

// The writer corrects the offsets that lead to what moves, so each value names where
// the offset to it lies, with the way the note counts.
TEST(XpMakerNoteReach, NamesTheOffsetThatLeadsToEachValue)
{
    TiffBytes b(true);
    b.Header().PadTo(kNoteAt);
    const uint32_t declared = OwnStartOffsetsBehind(b, true);
    TiffMemoryFile memory(b.Bytes());
    const XpNoteWalk walk = XpMakerNoteReach::Walk(memory.file, 0, false, kNoteAt, declared);
    EXPECT_EQ(walk.base, kNoteAt);
    EXPECT_TRUE(walk.bigEndian);
    EXPECT_EQ(walk.directory, kNoteAt + 12);
    const std::vector<XpNoteValue> expected = {
        {{kNoteAt + 12, 30}, -1, kNoteAt},
        {{kNoteAt + 42, 12}, kNoteAt + 12 + 2 + 8, kNoteAt},
        {{kNoteAt + 54, 18}, kNoteAt + 12 + 2 + 12 + 8, kNoteAt},
        {{kNoteAt + 72, 8}, kNoteAt + 54 + 2 + 8, kNoteAt},
    };
    EXPECT_EQ(walk.values, expected);
}

// A value that moves is re-pointed by as far as it moved from where its offset counts
// from, so each value names that place too: the note's base, a block of the note that
// counts from its own start, or the file's first byte (12 bytes before the TIFF header
// here).
TEST(XpMakerNoteReach, NamesWhereEachOffsetCountsFrom)
{
    constexpr int64_t kHeader = 12;
    const struct
    {
        const char* name;
        uint32_t (*build)(TiffBytes& b);
        std::vector<XpNoteValue> expected;
    } cases[] = {
        {"a block counting from its own start",
         BlockWithOffsetsOfItsOwn,
         {{{kNoteAt, 18}, -1, 0},
          {{kNoteAt + 18, 18}, kNoteAt + 10, 0},
          {{kNoteAt + 18, 18}, kNoteAt + 10, 0},
          {{kNoteAt + 36, 8}, kNoteAt + 28, kNoteAt + 18}}},
        {"a preview counted from the file's first byte",
         [](TiffBytes& b)
         {
             const uint32_t declared = FixedPlacePreview(b);
             b.Patch32(kNoteAt + 8, uint32_t(kHeader + kNoteAt + 40));
             return declared;
         },
         {{{kNoteAt + 40, 4}, kNoteAt + 8, -kHeader}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiffBytes b;
        b.Header().PadTo(kNoteAt);
        const uint32_t declared = c.build(b);
        b.Text("tail");
        std::vector<uint8_t> file = b.Bytes();
        file.insert(file.begin(), size_t(kHeader), 0xEE);
        TiffMemoryFile memory(file);
        EXPECT_EQ(XpMakerNoteReach::Walk(memory.file, kHeader, false, kNoteAt, declared).values,
                  c.expected);
    }
}

} // namespace
