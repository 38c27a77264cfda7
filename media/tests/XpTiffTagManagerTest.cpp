// Whole TIFF blocks: loading hand-laid blocks, storing trees with exact sizes, the
// camera-like layout round trip, maker notes, and damaged blocks that must load without
// harm and refuse to be written back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "foundation/XpFile.h"
#include "foundation/XpFileFault.h"
#include "media/TExifTag.h"
#include "media/XpGPSInfo.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/IccTestData.h"
#include "support/JpegTestData.h"
#include "support/TiffTestData.h"

namespace
{

// Reads two bytes in the given order: 01 12 is 0x0112 (274) big-endian and 0x1201 little-endian.
// Nothing checks the range, so `at + 1` must lie inside `b`.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at, bool big)
{
    return big ? uint16_t(b[at] << 8 | b[at + 1]) : uint16_t(b[at + 1] << 8 | b[at]);
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at, bool big)
{
    // Each half is widened to 32 bits before the shift. A uint16_t would otherwise be promoted to
    // int, and a half of 0x8000 or more would overflow it.
    return big ? uint32_t(Get16(b, at, true)) << 16 | Get16(b, at + 2, true)
               : uint32_t(Get16(b, at + 2, false)) << 16 | Get16(b, at, false);
}

// The raw entry of `tag` in the IFD at `ifd` of stored bytes: {type, count, field}.
struct RawEntry
{
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t field = 0;
    bool found = false;
};
// Walks the stored entries without the loader, so that the writer is checked independently of the
// reader. The first match wins, and a missing tag gives `found` false with zeros. `field` is read
// as one 32-bit number, which suits offsets and LONGs; a big-endian SHORT of 6 would show up as
// 0x00060000.
RawEntry FindRaw(const std::vector<uint8_t>& b, uint32_t ifd, uint16_t tag, bool big)
{
    const uint16_t n = Get16(b, ifd, big);
    for (uint16_t i = 0; i < n; ++i)
    {
        // Entries follow the 2-byte count and take 12 bytes each: tag, type, count and value field
        // at 0, 2, 4 and 8.
        const size_t at = ifd + 2 + 12 * i;
        if (Get16(b, at, big) == tag)
            return {Get16(b, at + 2, big), Get32(b, at + 4, big), Get32(b, at + 8, big), true};
    }
    return {};
}

// Loads a block from memory and hands back the manager whether or not loading succeeded, so tests
// can also inspect what a failed load leaves. The memory file ends with this function; a test that
// needs the file after loading has to keep a TiffMemoryFile of its own.
std::unique_ptr<XpTiffTagManager> LoadBytes(const std::vector<uint8_t>& bytes,
                                            int mode = XP_TIFF_LOAD_NORMAL, bool* loaded = nullptr)
{
    TiffMemoryFile memory(bytes);
    auto manager = std::make_unique<XpTiffTagManager>();
    const bool ok = manager->Load(memory.file, mode);
    if (loaded)
        *loaded = ok;
    return manager;
}

TEST(XpTiffTagManager, BigEndianBlockRoundTripsByteForByte)
{
    // One IFD at 8 with a single entry: tag 0x0112 (274), type 3, count 1. The SHORT 6 sits in the
    // first two bytes of its 4-byte field, as big-endian order wants, and the next-IFD offset is
    // 0. That makes 8 + 2 + 12 + 4 = 26 bytes.
    const std::vector<uint8_t> block = {'M', 'M', 0, 0x2A, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0,
                                        3,   0,   0, 0,    1, 0, 6, 0, 0, 0, 0,    0,    0};
    bool loaded = false;
    auto manager = LoadBytes(block, XP_TIFF_LOAD_NORMAL, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(manager->IsBigEndian());
    EXPECT_TRUE(manager->IsComplete());
    EXPECT_EQ(TExifTag::FindShort(*manager->GetIFD(0), 274), 6);
    const StoredBlock stored = StoreTree(*manager);
    EXPECT_EQ(stored.bytes, block);
    EXPECT_EQ(stored.reported, block.size());
}

TEST(XpTiffTagManager, EmptyTreeStoresOnlyTheHeader)
{
    // A manager without a tree differs from one with an empty tree: the first refuses to store,
    // the second writes a bare header once Create has run.
    XpTiffTagManager manager;
    EXPECT_EQ(StoreTree(manager).reported, 0u); // no tree: nothing written
    EXPECT_EQ(manager.CanStore(), XP_E_IMAGE_ITEM_MISSING);
    ASSERT_TRUE(manager.Create());
    const StoredBlock stored = StoreTree(manager);
    EXPECT_EQ(stored.bytes, (std::vector<uint8_t>{'I', 'I', 0x2A, 0, 8, 0, 0, 0}));
    EXPECT_FALSE(manager.HasIFD());
}

TEST(XpTiffTagManager, UnusableHeadersFailToLoad)
{
    const std::vector<std::vector<uint8_t>> blocks = {
        {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0},          // magic 43
        {'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0},          // mixed signature
        {'I', 'I', 42, 0, 8, 0},                      // shorter than the header
        {'I', 'I', 42, 0, 0x40, 0, 0, 0, 0, 0, 0, 0}, // IFD0 beyond the file
        {},
    };
    for (const auto& block : blocks)
    {
        // Starts as true so that the check below proves the load reported failure and didn't
        // merely leave the flag alone.
        bool loaded = true;
        auto manager = LoadBytes(block, XP_TIFF_LOAD_NORMAL, &loaded);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(manager->HasIFD());
        EXPECT_EQ(manager->GetIFD(0), nullptr);
    }
}

// The parameter is the byte order, true for big-endian, so every expectation below has to hold for
// both.
class CameraTree : public ::testing::TestWithParam<bool>
{
};

TEST_P(CameraTree, StoresWithExactSizesAndReadsBack)
{
    const bool big = GetParam();
    XpTiffTagManager manager;
    BuildCameraTree(manager, big);
    const StoredBlock first = StoreTree(manager);
    const XpTiffTagIFD& ifd0 = *manager.GetIFD(0);
    const uint32_t ifd0Size = ifd0.GetSize(true);
    EXPECT_EQ(first.reported, first.bytes.size());
    // The 8 header bytes and the full sizes of the two IFDs account for the whole block; a stray
    // or missing padding byte anywhere breaks the sum.
    EXPECT_EQ(first.bytes.size(), 8u + ifd0Size + manager.GetIFD(1)->GetSize(true));

    // IFD0 sorted; the Exif IFD right after IFD0's own out-of-line values; IFD1 after
    // all of IFD0's sub-IFDs.
    const std::vector<uint8_t>& b = first.bytes;
    // The comparison is strict, so a duplicate tag fails as well as a wrong order.
    uint16_t previous = 0;
    for (uint16_t i = 0; i < Get16(b, 8, big); ++i)
    {
        const uint16_t tag = Get16(b, 8 + 2 + 12 * i, big);
        EXPECT_LT(previous, tag);
        previous = tag;
    }
    const RawEntry exifPointer = FindRaw(b, 8, XP_TAG_EXIF_IFD, big);
    ASSERT_TRUE(exifPointer.found);
    EXPECT_EQ(exifPointer.type, XP_TIFF_LONG);
    EXPECT_EQ(exifPointer.field, 8u + ifd0.GetSize(false));
    // The offset of the next IFD lies right behind the last 12-byte entry, so its place depends on
    // the entry count just stored.
    const uint32_t ifd1Offset = Get32(b, 8 + 2 + 12 * Get16(b, 8, big), big);
    EXPECT_EQ(ifd1Offset, 8u + ifd0Size);
    const RawEntry makerNote = FindRaw(b, exifPointer.field, XP_TAG_MAKER_NOTE, big);
    ASSERT_TRUE(makerNote.found);
    EXPECT_EQ(makerNote.type, XP_TIFF_UNDEFINED);
    // The count covers the maker header, the maker IFD and its sub-IFD together, so the note
    // appears to other readers as one opaque run of bytes.
    EXPECT_EQ(makerNote.count, manager.GetMakerNoteIFD()->GetSize(true));
    // Compared as raw memory because the 12-byte header ends in zeros, at which a string
    // comparison would stop.
    EXPECT_EQ(std::memcmp(b.data() + makerNote.field, "VEMO DSC \0\0\0", 12), 0);

    // Loaded again: complete, the same lookups, and the same bytes when stored.
    auto loaded = LoadBytes(b);
    ASSERT_TRUE(loaded->IsComplete());
    EXPECT_EQ(loaded->IsBigEndian(), big);
    ASSERT_NE(loaded->GetExifIFD(), nullptr);
    ASSERT_NE(loaded->GetGPSIFD(), nullptr);
    ASSERT_NE(loaded->GetMakerNoteIFD(), nullptr);
    ASSERT_NE(loaded->GetMakerSubIFD(), nullptr);
    EXPECT_EQ(loaded->GetMakerNoteIFD()->makerHeaderKind, 0);
    EXPECT_TRUE(loaded->IsMakerTag4096Set());
    bool matches = false;
    EXPECT_TRUE(loaded->CheckMakerNoteDate(&matches));
    EXPECT_TRUE(matches);
    EXPECT_STREQ(TExifTag::FindAscii(*loaded->GetIFD(0), 272).GetString(), "Trailcam X100");
    EXPECT_STREQ(TExifTag::FindAscii(*loaded->GetIFD(0), 1, true).GetString(),
                 "R98"); // interoperability IFD
    EXPECT_STREQ(TExifTag::FindAscii(*loaded->GetMakerSubIFD(), 2).GetString(), "serial 0042");
    // A signed rational: the minus sign shows that the numerator was kept as signed through
    // storing and loading.
    EXPECT_STREQ(loaded->GetExifIFD()->FindTag(37380, false)->ToString(0).GetString(), L"-1/3");
    EXPECT_EQ(TExifTag::FindShort(*loaded->GetIFD(1), 259), 6);
    XpGPSInfo gps;
    gps.ReadFromIFD(*loaded->GetGPSIFD());
    uint32_t n1 = 0, d1 = 0, n2 = 0, d2 = 0, n3 = 0, d3 = 0;
    ASSERT_TRUE(gps.GPSLongitude.Get(&n1, &d1, &n2, &d2, &n3, &d3));
    EXPECT_EQ(n3, 2886u);
    // Storing what was just loaded must give the same bytes, so repeated load and store cycles
    // cannot make a block drift.
    const StoredBlock second = StoreTree(*loaded);
    EXPECT_EQ(second.bytes, b);

    // A clone is a tree of its own that stores the same bytes.
    std::unique_ptr<XpTiffTagManager> clone(loaded->Clone());
    // The original is changed after cloning but before the clone is stored, so a value shared
    // between the two trees would show up in the clone's bytes.
    loaded->GetIFD(0)->SetAscii(272, "changed afterwards");
    EXPECT_EQ(StoreTree(*clone).bytes, b);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CameraTree, ::testing::Values(false, true));

TEST(XpTiffTagManager, OutOfLineValuesArePaddedToEvenOffsets)
{
    XpTiffTagManager manager;
    manager.Create();
    auto* ifd0 = new XpTiffTagIFD;
    manager.GetRootEntry()->AddChild(ifd0);
    ifd0->SetAscii(270, "SIXCHR"); // 7 bytes
    ifd0->SetAscii(271, "VEMO!");  // 6 bytes
    const StoredBlock stored = StoreTree(manager);
    const RawEntry a = FindRaw(stored.bytes, 8, 270, false);
    const RawEntry b = FindRaw(stored.bytes, 8, 271, false);
    // Out-of-line values begin behind the header and the IFD: 8 + 2 + 24 + 4 = 38.
    EXPECT_EQ(a.field, 8u + 2 + 24 + 4);
    // The 7-byte text at 38 ends at 45 and gets one padding byte, so the next value starts at 46.
    // That one is 6 bytes long, needs no padding and ends the block at 52.
    EXPECT_EQ(b.field, a.field + 8);
    EXPECT_EQ(stored.bytes.size(), 8u + 30 + 8 + 6);
}

TEST(XpTiffTagManager, IfdChainsThatLoopEnd)
{
    // IFD0 at 8 points at itself; in the second block IFD0 -> IFD1 -> IFD0.
    TiffBytes self;
    // The IFD takes bytes 8 to 26, and its next-IFD offset leads back to 8. A loop in this chain
    // merely ends it, and the block still counts as complete; a sub-IFD pointer to an IFD already
    // read is a fault, as the damaged cases show.
    self.Header().U16(1).Entry(274, 3, 1, 1).U32(8);
    auto manager = LoadBytes(self.Bytes());
    EXPECT_EQ(manager->GetRootEntry()->GetChildCount(), 1u);
    EXPECT_TRUE(manager->IsComplete());

    TiffBytes loop;
    // IFD0 is 18 bytes long and starts at 8, so IFD1 begins at 26 and then points back to 8. Both
    // are kept, each once.
    loop.Header().U16(1).Entry(274, 3, 1, 1).U32(26);
    loop.U16(1).Entry(259, 3, 1, 6).U32(8);
    manager = LoadBytes(loop.Bytes());
    EXPECT_EQ(manager->GetRootEntry()->GetChildCount(), 2u);
    EXPECT_EQ(TExifTag::FindShort(*manager->GetIFD(1), 259), 6);
}

// Where a damaged block stopped being read: the IFD by the way to it, the entry (-1 for
// the IFD itself) and its tag (-1 when its head lies beyond the end), and why.
struct FaultAt
{
    std::string ifd;
    int entry;
    int tag;
    XpTiffTagFaultKind kind;
};

// One damaged block with what must survive of it and the fault that must be recorded.
struct DamagedCase
{
    const char* name;
    TiffBytes block;
    size_t ifd0Entries; // entries IFD0 keeps
    FaultAt fault;
};

// The fields are compared one by one so that a failure names the field that differs; callers add
// the case with SCOPED_TRACE.
void ExpectFault(const XpTiffTagFault& fault, const FaultAt& expected)
{
    EXPECT_EQ(fault.ifd, expected.ifd);
    EXPECT_EQ(fault.entry, expected.entry);
    EXPECT_EQ(fault.tag, expected.tag);
    EXPECT_EQ(fault.kind, expected.kind);
}

// Builds a sound IFD0 with two entries and lays an Exif IFD right behind it at 38. `exifOffset` is
// only what the pointer claims and `exifCount` only what the IFD declares, so both may disagree
// with the bytes really laid. Each inner list is tag, type, count and value field.
TiffBytes WithExifAt(uint32_t exifOffset, uint16_t exifCount,
                     std::initializer_list<std::vector<uint32_t>> entries)
{
    TiffBytes b;
    b.Header().U16(2).Entry(274, 3, 1, 1).Entry(XP_TAG_EXIF_IFD, 4, 1, exifOffset).U32(0);
    b.U16(exifCount);
    for (const auto& e : entries)
        b.Entry(uint16_t(e[0]), uint16_t(e[1]), e[2], e[3]);
    return b.U32(0);
}

TEST(XpTiffTagManager, DamagedBlocksLoadPartlyAndRefuseStoring)
{
    // 38, the place where WithExifAt really lays the Exif IFD; cases that pass it have a good
    // pointer, and their damage lies inside that IFD.
    const uint32_t exif = 8 + 2 + 24 + 4;
    TiffBytes truncatedIfd0;
    // Declares five entries, lays two and then ends at byte 34. The head of entry 2 is the first
    // thing missing, so the fault has an entry number but no tag.
    truncatedIfd0.Header().U16(5).Entry(274, 3, 1, 1).Entry(296, 3, 1, 2);
    TiffBytes deep;
    // IFD0 occupies bytes 8 to 26, so the first nested IFD begins at 26.
    deep.Header().U16(1).Entry(XP_TAG_EXIF_IFD, 4, 1, 8 + 18);
    deep.U32(0);
    for (int level = 0; level < 40; ++level)
    {
        // Each IFD (18 bytes) points at the one right after it; the offset is taken
        // before the IFD's first byte is laid.
        const uint32_t next = uint32_t(deep.Size() + 18);
        deep.U16(1).Entry(XP_TAG_EXIF_IFD, 4, 1, next).U32(0);
    }
    // An empty IFD for the last pointer to land on. Every offset in the chain is thus valid, and
    // the depth alone can cause the fault.
    deep.U16(0).U32(0);
    TiffBytes fanOut; // SubIFDs with 2000 offsets to one IFD
    // IFD0 ends at 26, the table of 2000 offsets fills the next 8000 bytes, and the shared IFD
    // lies at 8026. That IFD has a pointer to itself, which is met while the first offset is being
    // followed; hence the fault lies below SubIFD[0] and not at SubIFD[1].
    fanOut.Header().U16(1).Entry(XP_TAG_SUB_IFDS, 4, 2000, 8 + 18).U32(0);
    for (int i = 0; i < 2000; ++i)
        fanOut.U32(8 + 18 + 8000);
    fanOut.U16(1).Entry(XP_TAG_SUB_IFDS, 4, 1, 8 + 18 + 8000).U32(0);

    std::string deepest = "IFD0";
    for (int level = 0; level < 17; ++level) // IFD0 is depth 0; depth 17 is one too deep
        deepest += "/Exif";
    using Kind = XpTiffTagFaultKind;
    const int none = XpTiffTagFault::kNoEntry;

    // The wrapping case takes 8-byte values: 8 * 0x20000001 is 0x100000008, which cut to 32 bits
    // would be 8 and seem to fit at offset 8. Only a wider product shows that the value runs out
    // of the block. In the case with 30 declared entries just one is laid, so entry 1 is the first
    // whose head is cut off.
    DamagedCase cases[] = {
        {"unknown type in the Exif IFD",
         WithExifAt(exif, 2, {{33434, 5, 1, 60}, {9999, 0, 1, 0}}),
         2,
         {"IFD0/Exif", 1, 9999, Kind::UnknownType}},
        {"Exif entries cut off by the end",
         WithExifAt(exif, 30, {{33434, 3, 1, 1}}),
         2,
         {"IFD0/Exif", 1, XpTiffTagFault::kNoTag, Kind::Outside}},
        {"Exif pointer out of range",
         WithExifAt(0x7FFFFFF0, 0, {}),
         2,
         {"IFD0/Exif", none, XpTiffTagFault::kNoTag, Kind::Outside}},
        {"Exif IFD pointing at IFD0",
         WithExifAt(8, 0, {}),
         2,
         {"IFD0/Exif", none, XpTiffTagFault::kNoTag, Kind::Revisited}},
        {"huge count",
         WithExifAt(exif, 1, {{270, 2, 0xFFFFFFF0, 8}}),
         2,
         {"IFD0/Exif", 0, 270, Kind::Outside}},
        {"count times size wraps",
         WithExifAt(exif, 1, {{270, 12, 0x20000001, 8}}),
         2,
         {"IFD0/Exif", 0, 270, Kind::Outside}},
        {"value offset beyond the end",
         WithExifAt(exif, 2, {{271, 2, 6, 8}, {272, 2, 6, 0x1000}}),
         2,
         {"IFD0/Exif", 1, 272, Kind::Outside}},
        {"IFD0 cut off", truncatedIfd0, 2, {"IFD0", 2, XpTiffTagFault::kNoTag, Kind::Outside}},
        {"nesting without end", deep, 1, {deepest, none, XpTiffTagFault::kNoTag, Kind::Limit}},
        {"one IFD reached from many offsets",
         fanOut,
         1,
         {"IFD0/SubIFD[0]/SubIFD", none, XpTiffTagFault::kNoTag, Kind::Revisited}},
    };
    for (DamagedCase& c : cases)
    {
        bool loaded = false;
        auto manager = LoadBytes(c.block.Bytes(), XP_TIFF_LOAD_NORMAL, &loaded);
        // Damage behind a usable header doesn't make Load fail. What could be read stays
        // available, and only IsComplete, CanStore and GetFault tell that something was lost.
        EXPECT_TRUE(loaded) << c.name;
        ASSERT_NE(manager->GetIFD(0), nullptr) << c.name;
        // IFD0 keeps its pointer entry even when the IFD behind it could not be read.
        EXPECT_EQ(manager->GetIFD(0)->GetEntryCount(), c.ifd0Entries) << c.name;
        EXPECT_FALSE(manager->IsComplete()) << c.name;
        EXPECT_EQ(manager->CanStore(), XP_E_IMAGE_DATA) << c.name;
        const StoredBlock stored = StoreTree(*manager);
        EXPECT_EQ(stored.reported, 0u) << c.name;
        EXPECT_TRUE(stored.bytes.empty()) << c.name;
        // The fault travels with a clone; otherwise cloning would turn a partly read tree into one
        // that may be written over the full data.
        std::unique_ptr<XpTiffTagManager> clone(manager->Clone());
        EXPECT_EQ(clone->CanStore(), XP_E_IMAGE_DATA) << c.name;
        SCOPED_TRACE(c.name);
        ExpectFault(manager->GetFault(), c.fault);
        ExpectFault(clone->GetFault(), c.fault);
    }
}

// A file that fails while its tags are read is told apart from a broken block, at the
// place the read was for. The block is read in order: the header, IFD0's entry count,
// then each entry's head and its value.
TEST(XpTiffTagManager, ReadErrorNamesThePlaceItStoppedAt)
{
    const std::string path = MakeTempFolder() + "/tags.tif";
    {
        TiffBytes block;
        block.Header().U16(2).Entry(274, 3, 1, 1).Entry(296, 3, 1, 2).U32(0);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(block.Bytes().data()),
                   std::streamsize(block.Size()));
    }
    const struct
    {
        // The number of reads that succeed before the failing one. With 1 the header is read and
        // the entry count fails. With 3 the head of entry 0 is in as well, so its tag 274 is known
        // when its value fails. With 4 the head of entry 1 fails, and its tag stays unknown.
        int readsBefore;
        FaultAt fault;
    } cases[] = {
        {1,
         {"IFD0", XpTiffTagFault::kNoEntry, XpTiffTagFault::kNoTag,
          XpTiffTagFaultKind::ReadFailure}},
        {3, {"IFD0", 0, 274, XpTiffTagFaultKind::ReadFailure}},
        {4, {"IFD0", 1, XpTiffTagFault::kNoTag, XpTiffTagFaultKind::ReadFailure}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.readsBefore);
        XpFile file;
        // Opened for writing too, as the edits in place open it: every read then reaches
        // the file, none is served from a read-ahead buffer.
        ASSERT_EQ(file.OpenPath(XpStringA(path.c_str()).ToWide(), XP_FILE_READ | XP_FILE_WRITE),
                  XP_S_OK);
        // Set up only after the file is open and gone at the end of each pass, so every case
        // counts its reads from the start of loading.
        XpFileFault failing(XpFileCall::Read, EIO, L"tags.tif", c.readsBefore);
        XpTiffTagManager manager;
        // A read error still lets Load return true, like damage in the block, so callers must
        // check IsComplete before they rely on the tree.
        EXPECT_TRUE(manager.Load(file, XP_TIFF_LOAD_NORMAL));
        EXPECT_EQ(failing.Hits(), 1);
        EXPECT_FALSE(manager.IsComplete());
        EXPECT_EQ(manager.CanStore(), XP_E_IMAGE_DATA);
        ExpectFault(manager.GetFault(), c.fault);
    }
}

TEST(XpTiffTagFault, DescribeNamesIfdEntryAndTag)
{
    const struct
    {
        // The text leaves out whatever is unknown: no tag for kNoTag, no entry for kNoEntry. Entry
        // 0 is a real entry and is printed. Outside is worded for the entry when there is one and
        // for the IFD itself otherwise.
        XpTiffTagFault fault;
        const char* text;
    } cases[] = {
        {{XpTiffTagFaultKind::UnknownType, "IFD0/Exif", 3, 0x927C},
         "IFD0/Exif, entry 3 (tag 0x927C): the entry's type is unknown"},
        {{XpTiffTagFaultKind::Outside, "IFD1", 0, XpTiffTagFault::kNoTag},
         "IFD1, entry 0: the entry or its value lies beyond the block's end"},
        {{XpTiffTagFaultKind::Outside, "IFD0/GPS", XpTiffTagFault::kNoEntry,
          XpTiffTagFault::kNoTag},
         "IFD0/GPS: the IFD lies beyond the block's end"},
        {{XpTiffTagFaultKind::ReadFailure, "IFD0", XpTiffTagFault::kNoEntry,
          XpTiffTagFault::kNoTag},
         "IFD0: a read error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fault.Describe(), c.text);
}

TEST(XpTiffTagManager, Utf8EntriesAreKeptLikeAscii)
{
    TiffBytes b;
    // The value starts at 26, behind the header and one 18-byte IFD. Its 7 bytes are three
    // letters, two bytes for the accented one, the exclamation mark and the terminator.
    b.Header().U16(1).Entry(270, XP_TIFF_UTF8, 7, 26).U32(0).Text("Caf\xC3\xA9!").U8(0);
    auto manager = LoadBytes(b.Bytes());
    ASSERT_TRUE(manager->IsComplete());
    // The bytes C3 A9 must come out as one wide character, so the text is decoded as UTF-8 and not
    // widened byte by byte.
    EXPECT_STREQ(TExifTag::FindAsciiString(*manager->GetIFD(0), 270).GetString(), L"Caf\u00e9!");
    const StoredBlock stored = StoreTree(*manager);
    std::vector<uint8_t> expected = b.Bytes();
    expected.push_back(0); // the 7-byte value is padded to 8
    EXPECT_EQ(stored.bytes, expected);
}

// An Exif IFD holding only a MakerNote whose bytes follow at offset 52.
TiffBytes MakerBlock(const std::vector<uint8_t>& note)
{
    TiffBytes b;
    // IFD0 fills 8 to 26 and the Exif IFD 26 to 44, so the note's bytes start at 44, the offset
    // given in its entry. A note of four bytes or fewer would belong inside the entry, which this
    // layout doesn't do.
    b.Header().U16(1).Entry(XP_TAG_EXIF_IFD, 4, 1, 26).U32(0);
    b.U16(1).Entry(XP_TAG_MAKER_NOTE, 7, uint32_t(note.size()), 44).U32(0);
    return b.Raw(note);
}

// A maker note whose IFD holds only values that fit their entries.
std::vector<uint8_t> MakerNoteBytes(const char* header)
{
    TiffBytes note;
    // The length is given because the header contains zeros; built from the bare pointer, the
    // string would end at the first one.
    note.Text(std::string(header, 12));
    note.U16(2).InlineEntry(4096, 7, 4, {1, 0, 0, 0}).Entry(8194, 4, 1, 77).U32(0);
    return note.Bytes();
}

TEST(XpTiffTagManager, MakerNotes)
{
    const std::vector<uint8_t> own = MakerNoteBytes("VEMO DSC \0\0\0");
    const std::vector<uint8_t> cam = MakerNoteBytes("VEMO CAM \0\0\0");
    const std::vector<uint8_t> other = MakerNoteBytes("OTHERMAKER\0\0");
    // Differs from the known header only in its last byte, so a match on the readable part alone
    // is not enough to be recognised.
    const std::vector<uint8_t> nearly = MakerNoteBytes("VEMO DSC \0\0\1");

    { // recognised: parsed as an IFD 12 bytes on, written back as one UNDEFINED block
        auto manager = LoadBytes(MakerBlock(own).Bytes());
        ASSERT_NE(manager->GetMakerNoteIFD(), nullptr);
        EXPECT_TRUE(manager->IsMakerTag4096Set());
        EXPECT_EQ(TExifTag::FindLong(*manager->GetMakerNoteIFD(), 8194), 77u);
        const StoredBlock stored = StoreTree(*manager);
        const RawEntry note = FindRaw(stored.bytes, 26, XP_TAG_MAKER_NOTE, false);
        EXPECT_EQ(note.type, XP_TIFF_UNDEFINED);
        // 42 bytes: the 12 of the header, then an IFD with two entries and the next-IFD offset.
        // Both values fit their entries and add nothing.
        EXPECT_EQ(note.count, 12u + 2 + 24 + 4);
        EXPECT_EQ(stored.bytes, MakerBlock(own).Bytes());
    }
    {
        auto manager = LoadBytes(MakerBlock(cam).Bytes());
        ASSERT_NE(manager->GetMakerNoteIFD(), nullptr);
        // The header kind is remembered because the writer has to put the same header back; the
        // other known header gives kind 0.
        EXPECT_EQ(manager->GetMakerNoteIFD()->makerHeaderKind, 1);
        EXPECT_EQ(StoreTree(*manager).bytes, MakerBlock(cam).Bytes());
    }
    for (const auto* bytes : {&other, &nearly})
    { // unrecognised: copied unchanged
        auto manager = LoadBytes(MakerBlock(*bytes).Bytes());
        EXPECT_EQ(manager->GetMakerNoteIFD(), nullptr);
        const XpTiffTagDataBase* entry = manager->GetExifIFD()->FindTag(XP_TAG_MAKER_NOTE, false);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetType(), XP_TIFF_UNDEFINED);
        EXPECT_EQ(StoreTree(*manager).bytes, MakerBlock(*bytes).Bytes());
    }
    { // mode 1 keeps even the maker's own note as bytes
        auto manager = LoadBytes(MakerBlock(own).Bytes(), XP_TIFF_LOAD_KEEP_MAKER);
        EXPECT_EQ(manager->GetMakerNoteIFD(), nullptr);
        EXPECT_EQ(manager->GetExifIFD()->FindTag(XP_TAG_MAKER_NOTE, false)->GetType(),
                  XP_TIFF_UNDEFINED);
    }
    { // mode 2 parses any note as an IFD at its offset; a failed parse leaves no child
        TiffBytes bare;
        // No header here: the entry count is the note's very first field, which is where this mode
        // starts to parse.
        bare.U16(1).Entry(8194, 4, 1, 5).U32(0);
        auto manager = LoadBytes(MakerBlock(bare.Bytes()).Bytes(), XP_TIFF_LOAD_ANY_MAKER);
        ASSERT_NE(manager->GetMakerNoteIFD(), nullptr);
        EXPECT_EQ(TExifTag::FindLong(*manager->GetMakerNoteIFD(), 8194), 5u);
        // Read as an IFD, the letters "OT" give a count of 0x544F, or 21583 entries, far more than
        // the block can hold. The failed attempt is dropped and the block marked incomplete.
        auto failed = LoadBytes(MakerBlock(other).Bytes(), XP_TIFF_LOAD_ANY_MAKER);
        EXPECT_EQ(failed->GetMakerNoteIFD(), nullptr);
        EXPECT_FALSE(failed->IsComplete());
    }
    { // a MakerNote of count 0 disappears
        // An empty note is dropped during loading and is no fault, so the block can still be
        // stored.
        auto manager = LoadBytes(MakerBlock({}).Bytes());
        EXPECT_FALSE(manager->GetExifIFD()->HasTag(XP_TAG_MAKER_NOTE, false));
        EXPECT_TRUE(manager->IsComplete());
    }
}

// Another maker's note at 200 whose two values lie inside it, found by offsets from the
// block's first byte; the camera left room before it and put a UserComment behind it.
constexpr uint32_t kForeignNoteAt = 200;

std::vector<uint8_t> ForeignNote(bool big)
{
    // The IFD takes 2 + 24 + 4 = 30 bytes, so the 12-byte text lies at 230 and the four SHORTs at
    // 242, ending at 250. Both offsets are counted from the block's start, so the note can be read
    // only while it stays at 200.
    TiffBytes note(big);
    note.U16(2).Entry(1, 2, 12, kForeignNoteAt + 30).Entry(2, 3, 4, kForeignNoteAt + 42).U32(0);
    note.Text("note value A").U16(1).U16(2).U16(3).U16(4);
    return note.Bytes();
}

TiffBytes ForeignNoteBlock(bool big, uint32_t noteAt = kForeignNoteAt)
{
    const std::vector<uint8_t> note = ForeignNote(big);
    TiffBytes b(big);
    // IFD0 ends at 38, its date fills 38 to 58 and the Exif IFD 58 to 88. Padding runs up to the
    // note at 200, and the 16-byte comment follows at 250. `noteAt` alters only the offset in the
    // entry; the note's bytes are laid at 200 regardless.
    b.Header().U16(2).Entry(306, 2, 20, 38).Entry(XP_TAG_EXIF_IFD, 4, 1, 58).U32(0);
    b.Text(std::string("2009:03:07 14:05:09", 20));
    b.U16(2)
        .Entry(XP_TAG_MAKER_NOTE, 7, uint32_t(note.size()), noteAt)
        .Entry(37510, 7, 16, 250)
        .U32(0);
    return b.PadTo(kForeignNoteAt).Raw(note).Text("comment behind!!");
}

TEST(XpTiffTagManager, AnotherMakersNoteKeepsItsOffsetWhateverChangesAroundIt)
{
    const struct
    {
        const char* name;
        void (*edit)(XpTiffTagManager&);
    } edits[] = {
        {"unchanged", [](XpTiffTagManager&) {}},
        {"grown before the note",
         [](XpTiffTagManager& m)
         {
             // The room in front of the note is 200 - 88 = 112 bytes, so 300 more cannot all go
             // there, and the writer has to place something behind the note without moving it.
             const std::string big(300, 'b');
             m.GetIFD(0)->SetUndefined(50000, big.data(), uint32_t(big.size()));
             auto* gps = new XpTiffTagDataIFD(XP_TAG_GPS_IFD);
             m.GetIFD(0)->InsertOrReplace(gps);
             gps->AddChild(new XpTiffTagIFD);
             gps->GetChild(0)->SetAscii(18, "WGS-84");
         }},
        {"shrunk before the note", [](XpTiffTagManager& m) { m.GetIFD(0)->RemoveEntryAt(0); }},
    };
    for (const bool big : {false, true})
    {
        const std::vector<uint8_t> source = ForeignNoteBlock(big).Bytes();
        const std::vector<uint8_t> note = ForeignNote(big);
        for (const auto& e : edits)
        {
            SCOPED_TRACE(std::string(e.name) + (big ? " big-endian" : " little-endian"));
            auto manager = LoadBytes(source);
            ASSERT_EQ(manager->GetForeignMakerNoteOffset(), kForeignNoteAt);
            e.edit(*manager);
            // Asked before storing, so the size is a prediction; the stored bytes and the reported
            // count must both agree with it.
            const uint64_t planned = manager->GetStoreSize();
            const StoredBlock stored = StoreTree(*manager);
            ASSERT_EQ(stored.bytes.size(), planned);
            EXPECT_EQ(stored.reported, planned);
            // Stops the test when the block is too short, as the iterators below would otherwise
            // run past its end.
            ASSERT_GE(stored.bytes.size(), kForeignNoteAt + note.size());
            EXPECT_TRUE(
                std::equal(note.begin(), note.end(), stored.bytes.begin() + kForeignNoteAt));
            // Looks the text up as a foreign reader would: 230 is the offset written in the note's
            // own entry.
            EXPECT_EQ(std::string(stored.bytes.begin() + 230, stored.bytes.begin() + 242),
                      "note value A");
            if (std::string(e.name) == "unchanged")
            {
                EXPECT_EQ(stored.bytes, source);
            }
            // Everything else reads back as it was stored, and stores to the same bytes.
            auto reloaded = LoadBytes(stored.bytes);
            ASSERT_TRUE(reloaded->IsComplete());
            EXPECT_EQ(reloaded->GetForeignMakerNoteOffset(), kForeignNoteAt);
            EXPECT_EQ(StoreTree(*reloaded).bytes, stored.bytes);
            const XpTiffTagDataBase* comment = reloaded->GetExifIFD()->FindTag(37510, false);
            ASSERT_NE(comment, nullptr);
            EXPECT_EQ(std::memcmp(comment->GetBytes(), "comment behind!!", 16), 0);
            EXPECT_EQ(reloaded->GetIFD(0)->GetEntryCount(), manager->GetIFD(0)->GetEntryCount());
            // Only the grown edit adds this tag; in the other cases the lookup gives null and the
            // check is skipped.
            if (const XpTiffTagDataBase* grown = reloaded->GetIFD(0)->FindTag(50000, false))
            {
                EXPECT_EQ(grown->GetDataSize(), 300u);
            }
        }
    }
    // A note laid over the block's header cannot go back there: nothing is written.
    auto manager = LoadBytes(ForeignNoteBlock(false, 4).Bytes());
    EXPECT_EQ(manager->CanStore(), XP_E_IMAGE_DATA);
    EXPECT_EQ(StoreTree(*manager).bytes.size(), 0u);
}

// FNV-1a over the stored bytes: a fingerprint of a layout.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Skips the six identifier bytes, "Exif" and two zeros, that precede the TIFF block in the
// segment. The segment must be at least that long.
std::vector<uint8_t> TiffOfSegment(const std::string& segment)
{
    return std::vector<uint8_t>(segment.begin() + 6, segment.end());
}

std::vector<uint8_t> CameraBlock(bool big)
{
    XpTiffTagManager manager;
    BuildCameraTree(manager, big);
    return StoreTree(manager).bytes;
}

// Blocks whose maker note reaches nothing beyond its own bytes are laid out exactly as
// before notes could reach further: the fingerprints are those of that writer's output
// for these blocks with a GPS IFD added.
TEST(XpTiffTagManager, BlocksWithoutAFarReachingNoteKeepTheirLayout)
{
    ExifSpec plain, big, own, foreign, foreignBig;
    big.bigEndian = foreignBig.bigEndian = true;
    own.makerNote = true;
    foreign.foreignMakerNote = foreignBig.foreignMakerNote = true;
    // The fingerprint is taken after the GPS IFD is added and not from the block as listed. A
    // mismatch tells that the layout changed but not where; comparing the stored bytes themselves
    // shows that.
    const struct
    {
        const char* name;
        std::vector<uint8_t> block;
        uint64_t fingerprint;
    } cases[] = {
        {"plain", TiffOfSegment(ExifSegment(plain)), 0x5ae66faa23f1c3e9ull},
        {"plain big-endian", TiffOfSegment(ExifSegment(big)), 0x151597cb8e658ebbull},
        {"own maker note", TiffOfSegment(ExifSegment(own)), 0x7671f915246baf89ull},
        {"foreign note", TiffOfSegment(ExifSegment(foreign)), 0x1befd2cf69b88732ull},
        {"foreign note big-endian", TiffOfSegment(ExifSegment(foreignBig)), 0xef807b2348893f6cull},
        {"foreign note with room before it", ForeignNoteBlock(false).Bytes(),
         0x09eedf1bdce4990cull},
        {"foreign note with room before it, big-endian", ForeignNoteBlock(true).Bytes(),
         0xe2641ca9bf3965f2ull},
        {"camera tree", CameraBlock(false), 0x3ae1d6b330f43dd8ull},
        {"camera tree big-endian", CameraBlock(true), 0xf535ceb6b5eb5ab4ull},
    };
    XpGPSInfo gps;
    FillCameraGps(gps);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Kept open here instead of using LoadBytes, because the extent of the note is read from
        // the same file after loading.
        TiffMemoryFile memory(c.block);
        auto manager = std::make_unique<XpTiffTagManager>();
        ASSERT_TRUE(manager->Load(memory.file, XP_TIFF_LOAD_NORMAL));
        ASSERT_EQ(manager->HoldForeignNoteExtent(memory.file, 0, c.block.size()), XP_S_OK);
        auto* pointer = new XpTiffTagDataIFD(XP_TAG_GPS_IFD);
        // The camera tree already has a GPS IFD. It is replaced and not doubled, so each block
        // ends up with exactly one.
        manager->GetIFD(0)->InsertOrReplace(pointer);
        pointer->AddChild(new XpTiffTagIFD);
        ASSERT_EQ(gps.WriteToIFD(*pointer->GetChild(0)), XP_S_OK);
        const StoredBlock stored = StoreTree(*manager);
        // An empty result would have a fingerprint as well; stopping here shows a refused store
        // for what it is.
        ASSERT_FALSE(stored.bytes.empty());
        EXPECT_EQ(Fingerprint(stored.bytes), c.fingerprint);
    }
}

// Another maker's note at 44 that declares its directory only; the sub-directory it points
// at (62) and that one's value (80) follow behind the count, up to the block's end at 88.
TEST(XpTiffTagManager, ANoteKeepsWhatItReachesInsideTheBlockAndHandsOnWhatLiesBehind)
{
    for (const bool big : {false, true})
    {
        // IFD0 lies at 8, the Exif IFD at 26, the note's directory at 44, its sub-directory at 62
        // and the 8-byte text at 80. The declared count of 18 covers bytes 44 to 62 only.
        TiffBytes b(big);
        b.Header().U16(1).Entry(XP_TAG_EXIF_IFD, 4, 1, 26).U32(0);
        b.U16(1).Entry(XP_TAG_MAKER_NOTE, 7, 18, 44).U32(0);
        b.U16(1).Entry(0x2010, 4, 1, 62).U32(0);
        b.U16(1).Entry(0x0101, 2, 8, 80).U32(0).Text(std::string("SERIAL1", 8));
        const std::vector<uint8_t> source = b.Bytes();
        const struct
        {
            // Where the block is said to end, although the file always holds all 88 bytes. At 88
            // all that the note reaches lies inside. At 70 the sub-directory (62 to 80) straddles
            // the end, which is refused. At 62 both pieces lie wholly behind and are handed back
            // as offset and length.
            uint64_t blockLength;
            XpError result;
            std::vector<XpByteRange> behind;
        } cases[] = {
            {88, XP_S_OK, {}},
            {70, XP_E_IMAGE_FAILED, {}}, // the sub-directory runs over the block's end
            {62, XP_S_OK, {{62, 18}, {80, 8}}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (big ? "big-endian, " : "") << c.blockLength);
            TiffMemoryFile memory(source);
            XpTiffTagManager manager;
            ASSERT_TRUE(manager.Load(memory.file, XP_TIFF_LOAD_NORMAL));
            EXPECT_EQ(manager.HoldForeignNoteExtent(memory.file, 0, c.blockLength), c.result);
            EXPECT_EQ(manager.GetForeignNoteTrailer(), c.behind);
            // Only the full-length case has its reached data inside the block, so only there can
            // storing be checked for keeping it in place.
            if (c.blockLength != 88)
                continue;
            auto* gps = new XpTiffTagDataIFD(XP_TAG_GPS_IFD);
            // The new entry makes IFD0 end at 38 instead of 26. The 18-byte Exif IFD then no
            // longer fits in front of the note at 44 and has to go elsewhere.
            manager.GetIFD(0)->InsertOrReplace(gps);
            gps->AddChild(new XpTiffTagIFD);
            gps->GetChild(0)->SetAscii(18, "WGS-84");
            const StoredBlock stored = StoreTree(manager);
            ASSERT_GE(stored.bytes.size(), source.size());
            // Compares everything from 44 to 88, so the sub-directory and its text must stay put
            // along with the declared part of the note.
            EXPECT_TRUE(std::equal(source.begin() + 44, source.end(), stored.bytes.begin() + 44));
        }
    }
}

TEST(XpTiffTagManager, MakerPreviewEntryIsRemembered)
{
    TiffBytes note;
    // The preview's offset 1234 is counted from the start of the block and not from the note, as
    // are its length of 5000 bytes in the entry's count.
    note.Text(std::string("VEMO DSC \0\0\0", 12)).U16(1).Entry(8193, 7, 5000, 1234).U32(0);
    TiffBytes block = MakerBlock(note.Bytes());
    // Without this padding the value would lie beyond the end and the entry would count as
    // damaged.
    block.PadTo(1234 + 5000); // the preview lies inside the file
    auto manager = LoadBytes(block.Bytes());
    ASSERT_NE(manager->GetMakerNoteIFD(), nullptr);
    EXPECT_EQ(manager->GetMakerPreviewOffset(), 1234u);
    EXPECT_EQ(manager->GetMakerPreviewLength(), 5000u);
}

TEST(XpTiffTagManager, MakerDateEntryTooShortMatchesNothing)
{
    XpTiffTagManager manager;
    BuildCameraTree(manager, false);
    static const uint8_t shortDate[] = {1, 2, 3};
    // Replaces the date entry of the camera tree with only three bytes, too few for a date to
    // compare.
    manager.GetMakerNoteIFD()->SetUndefined(12288, shortDate, sizeof shortDate);
    // Starts as true so that the check proves the call cleared it. The return value only says that
    // there was a date entry to look at; whether it matches comes through the pointer.
    bool matches = true;
    EXPECT_TRUE(manager.CheckMakerNoteDate(&matches));
    EXPECT_FALSE(matches);
    manager.GetMakerNoteIFD()->RemoveEntryAt(0);
    XpTiffTagManager empty;
    // Without a maker note there is nothing to compare, and the call itself returns false.
    EXPECT_FALSE(empty.CheckMakerNoteDate(&matches));
    EXPECT_FALSE(empty.IsMakerTag4096Set());
}

TEST(XpTiffTagManager, AdobeRgbDecision)
{
    // The colour space value decides first: 1 is never Adobe RGB here. With 0xFFFF a missing
    // profile counts as yes, and a profile that is there decides by its description, which is
    // accepted in lower case too.
    struct Case
    {
        const char* name;
        uint16_t colorSpace;
        bool withProfile;
        std::string description;
        bool expected;
    };
    const Case cases[] = {
        {"sRGB", 1, false, "", false},
        {"uncalibrated, no profile", 0xFFFF, false, "", true},
        {"uncalibrated, the Adobe profile", 0xFFFF, true, "adobe rgb 1998 (VEMO Corporation)",
         true},
        {"uncalibrated, another profile", 0xFFFF, true, "sRGB IEC61966-2.1", false},
    };
    for (const Case& c : cases)
    {
        XpTiffTagManager manager;
        BuildCameraTree(manager, false);
        manager.GetExifIFD()->SetShort(40961, c.colorSpace);
        const std::vector<uint8_t> profile =
            c.withProfile ? MakeIccProfile({c.description}) : std::vector<uint8_t>();
        // A profile given from elsewhere (the picture's ICC segments) decides as IFD0's.
        EXPECT_EQ(manager.IsAdobeRGB(c.withProfile ? profile.data() : nullptr, profile.size()),
                  c.expected)
            << c.name;
        // Added only after the first check, so that one depends on the profile passed in and the
        // next on the profile found in IFD0.
        if (c.withProfile)
            manager.GetIFD(0)->SetUndefined(34675, profile.data(), uint32_t(profile.size()));
        EXPECT_EQ(manager.IsAdobeRGB(), c.expected) << c.name;
    }
}

TEST(XpTiffTagManager, ExifDateText)
{
    // Month, day, hour, minute and second are padded to two digits, which fixes the length at 19
    // characters; with its terminator the text fills the 20 bytes that date entries hold.
    EXPECT_STREQ(XpTiffFormatDateTime(XpDateTime(2009, 3, 7, 14, 5, 9)).GetString(),
                 "2009:03:07 14:05:09");
    EXPECT_EQ(XpTiffCurrentDateTime().GetLength(), 19);
}

} // namespace
