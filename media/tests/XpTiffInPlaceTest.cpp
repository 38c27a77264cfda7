// Single EXIF fields changed in place: nothing moves, the file never grows, values that
// would reach past the end are left alone, and a removed GPS directory leaves no
// position behind.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/XpFile.h"
#include "foundation/tests/support/XpTestFolder.h"
#include "media/TExifTag.h"
#include "media/XpTiffInPlace.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/TiffTestData.h"

namespace
{

// Builds EXIF blocks in memory, changes single fields through the in-place functions, then checks
// the result by parsing it again and by looking at the raw bytes. The blocks come from the full
// camera tree or are put together byte by byte where an offset, count or length has to be odd.
// LoadAt needs the position of the TIFF header: 0 for a bare block, 12 for one wrapped in a JPEG.
// Failure cases compare the whole file with its original, because an error code alone would not
// show a partial write.
const XpDateTime kNewDate(2010, 12, 24, 18, 30, 5);
// The same moment as EXIF text: 19 characters, which with the closing NUL fill the 20 bytes of a
// date entry.
const char kNewText[] = "2010:12:24 18:30:05";

std::vector<uint8_t> CameraBlock(bool big)
{
    XpTiffTagManager manager;
    BuildCameraTree(manager, big);
    return StoreTree(manager).bytes;
}

std::unique_ptr<XpTiffTagManager> LoadAt(XpMemoryFile& file, int64_t headerPos)
{
    auto manager = std::make_unique<XpTiffTagManager>();
    // Load starts at the current position, which the in-place call before it may have left
    // anywhere.
    file.Seek(headerPos, XP_SEEK_BEGIN);
    EXPECT_TRUE(manager->Load(file, XP_TIFF_LOAD_NORMAL));
    return manager;
}

bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle)
{
    // The search covers the whole file, so it also finds leftovers that no directory points at any
    // more.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// IFD0 with an Orientation entry, IFD1 with another.
std::vector<uint8_t> OrientationBlock(bool big, uint16_t value0, uint16_t value1)
{
    // The header takes 8 bytes and a directory with one entry 2 + 12 + 4 = 18, so IFD1 starts at
    // 26. A SHORT fills the first two bytes of its four-byte field in either byte order, hence the
    // two spellings of the value.
    TiffBytes b(big);
    b.Header().U16(1).InlineEntry(274, 3, 1,
                                  big ? std::vector<uint8_t>{0, uint8_t(value0)}
                                      : std::vector<uint8_t>{uint8_t(value0), 0});
    b.U32(26).U16(1).InlineEntry(274, 3, 1,
                                 big ? std::vector<uint8_t>{0, uint8_t(value1)}
                                     : std::vector<uint8_t>{uint8_t(value1), 0});
    return b.U32(0).Bytes();
}

TEST(XpTiffInPlace, RotateOrientation)
{
    struct Case
    {
        uint16_t before;
        int turns;
        uint16_t after;
    };
    // From 1, each positive turn steps through 8, 3 and 6 back to 1, so three turns from 1 give 6.
    // A negative count steps the other way, from 8 to 1, and four turns end where they began.
    const Case cases[] = {{6, 1, 1}, {1, 3, 6}, {5, 2, 3}, {8, -1, 1}, {3, 4, 3}, {1, 1, 8}};
    for (bool big : {false, true})
    {
        for (const Case& c : cases)
        {
            // Both directories start with the same value and must change together, so that the
            // thumbnail's orientation keeps agreeing with the picture's.
            TiffMemoryFile memory(OrientationBlock(big, c.before, c.before));
            ASSERT_EQ(XpTiffInPlaceRotateOrientation(memory.file, 0, c.turns), XP_S_OK);
            auto manager = LoadAt(memory.file, 0);
            EXPECT_EQ(TExifTag::FindShort(*manager->GetIFD(0), 274), c.after)
                << c.before << "+" << c.turns;
            EXPECT_EQ(TExifTag::FindShort(*manager->GetIFD(1), 274), c.after);
        }
    }
}

TEST(XpTiffInPlace, SetDateTimeInBothIfdsAndTheMakerCopy)
{
    for (bool big : {false, true})
    {
        TiffMemoryFile memory(ExifBlockInJpeg(CameraBlock(big)));
        const int64_t size = memory.file.GetSize();
        // IFD1 of the camera tree has no DateTime: not an error for the second IFD.
        ASSERT_EQ(XpTiffInPlaceSetDateTime(memory.file, 12, kNewDate, false), XP_S_OK);
        EXPECT_EQ(memory.file.GetSize(), size);
        auto manager = LoadAt(memory.file, 12);
        EXPECT_STREQ(TExifTag::FindAscii(*manager->GetIFD(0), 306).GetString(), kNewText);
        bool matches = false;
        ASSERT_TRUE(manager->CheckMakerNoteDate(&matches));
        EXPECT_TRUE(matches); // the maker's copy followed

        // The original date is tag 36867 in the Exif directory and has a call of its own; the call
        // above was for tag 306.
        ASSERT_EQ(XpTiffInPlaceSetDateTimeOriginal(memory.file, 12, kNewDate), XP_S_OK);
        // The first manager was loaded before this change, so the file has to be parsed again.
        manager = LoadAt(memory.file, 12);
        EXPECT_STREQ(TExifTag::FindAscii(*manager->GetExifIFD(), 36867).GetString(), kNewText);
    }
}

TEST(XpTiffInPlace, DateEntriesThatDoNotQualifyAreLeftAlone)
{
    TiffBytes onlyIfd1; // IFD0 without DateTime, IFD1 with one
    onlyIfd1.Header().U16(1).Entry(274, 3, 1, 1).U32(26);
    // IFD1 runs from 26 to 44, where its date text begins. The date there does not make up for the
    // one missing in IFD0.
    onlyIfd1.U16(1).Entry(306, 2, 20, 44).U32(0).Text("2000:01:01 00:00:00").U8(0);
    TiffBytes count19;
    // The entry announces 19 bytes instead of the 20 a date needs, so writing the new text would
    // go one byte beyond the value.
    count19.Header().U16(1).Entry(306, 2, 19, 26).U32(0).Text("2000:01:01 00:00:0").U8(0);
    TiffBytes pastTheEnd; // the value starts inside the file but would end outside it
    // The file ends at 26 + 10 = 36, while the announced value would reach 46; writing it would
    // make the file grow.
    pastTheEnd.Header().U16(1).Entry(306, 2, 20, 26).U32(0).Text("2000:01:01");
    for (const TiffBytes* block : {&onlyIfd1, &count19, &pastTheEnd})
    {
        TiffMemoryFile memory(block->Bytes());
        EXPECT_EQ(XpTiffInPlaceSetDateTime(memory.file, 0, kNewDate, false),
                  XP_E_IMAGE_ITEM_MISSING);
        EXPECT_EQ(TiffFileBytes(memory.file), block->Bytes());
    }
    TiffBytes bad;
    // The byte order mark is neither II nor MM. That is reported as bad image data, unlike the
    // missing item above, where the block itself could be read.
    bad.Text("XX").U16(42).U32(8).U32(0);
    TiffMemoryFile memory(bad.Bytes());
    EXPECT_EQ(XpTiffInPlaceSetDateTime(memory.file, 0, kNewDate, false), XP_E_IMAGE_DATA);
    EXPECT_EQ(XpTiffInPlaceRotateOrientation(memory.file, 0, 1), XP_E_IMAGE_DATA);
    EXPECT_EQ(XpTiffInPlaceRemoveGPSPointer(memory.file, 0), XP_E_IMAGE_DATA);
}

// Gives tests real files on disk, which the modification time needs.
class TempFolder : public ::testing::Test
{
protected:
    void SetUp() override { folder = temp.Native(); }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    static time_t ModificationTime(const std::string& path)
    {
        struct stat info
        {
        };
        stat(path.c_str(), &info);
        return info.st_mtime;
    }

    XpTestFolder temp;
    std::string folder;
};

TEST_F(TempFolder, TouchFileSetsTheModificationTimeOnlyAfterAWrite)
{
    const std::string with = WriteFile("with.jpg", ExifBlockInJpeg(CameraBlock(false)));
    TiffBytes noDate;
    noDate.Header().U16(1).Entry(274, 3, 1, 1).U32(0);
    const std::string without = WriteFile("without.tif", noDate.Bytes());
    // The time is taken after writing and before the failed call, so a touch by that call would
    // show: kNewDate lies in 2010.
    const time_t before = ModificationTime(without);
    {
        XpFile file(XpStringA(with.c_str()).ToWide());
        ASSERT_EQ(file.Open(XP_FILE_READ | XP_FILE_WRITE), XP_S_OK);
        ASSERT_EQ(XpTiffInPlaceSetDateTime(file, 12, kNewDate, true), XP_S_OK);
        // The file is closed before its time is read below, so anything closing does to that time
        // is part of the check.
        file.Close();
    }
    {
        XpFile file(XpStringA(without.c_str()).ToWide());
        ASSERT_EQ(file.Open(XP_FILE_READ | XP_FILE_WRITE), XP_S_OK);
        EXPECT_EQ(XpTiffInPlaceSetDateTime(file, 0, kNewDate, true), XP_E_IMAGE_ITEM_MISSING);
        file.Close();
    }
    EXPECT_EQ(ModificationTime(with), kNewDate.ToTime64());
    EXPECT_EQ(ModificationTime(without), before);
}

TEST(XpTiffInPlace, RemovingTheGpsPointerLeavesNoPosition)
{
    for (bool big : {false, true})
    {
        const std::vector<uint8_t> original = ExifBlockInJpeg(CameraBlock(big));
        const std::vector<uint8_t> datum = {'W', 'G', 'S', '-', '8', '4', 0};
        // The text must be there at first, or not finding it later would prove nothing.
        ASSERT_TRUE(Contains(original, datum));
        TiffMemoryFile memory(original);
        ASSERT_EQ(XpTiffInPlaceRemoveGPSPointer(memory.file, 12), XP_S_OK);
        const std::vector<uint8_t> after = TiffFileBytes(memory.file);
        ASSERT_EQ(after.size(), original.size());
        EXPECT_FALSE(Contains(after, datum));
        // The latitude's seconds (2916/100) are gone as well.
        const std::vector<uint8_t> seconds =
            big ? std::vector<uint8_t>{0, 0, 0x0B, 0x64, 0, 0, 0, 100}
                : std::vector<uint8_t>{0x64, 0x0B, 0, 0, 100, 0, 0, 0};
        // 2916 is 0x0B64; the eight bytes are numerator and denominator, each a 32-bit number in
        // the file's byte order.
        EXPECT_TRUE(Contains(original, seconds));
        EXPECT_FALSE(Contains(after, seconds));

        auto manager = LoadAt(memory.file, 12);
        EXPECT_TRUE(manager->IsComplete());
        EXPECT_EQ(manager->GetGPSIFD(), nullptr);
        EXPECT_FALSE(manager->GetIFD(0)->HasTag(XP_TAG_GPS_IFD, false));
        ASSERT_NE(manager->GetMakerNoteIFD(), nullptr); // everything else untouched
        EXPECT_STREQ(TExifTag::FindAscii(*manager->GetIFD(0), 272).GetString(), "Trailcam X100");
        EXPECT_EQ(TExifTag::FindShort(*manager->GetIFD(1), 259), 6);
        // IFD0 and IFD1 are both still there, so the link from the first directory to the second
        // survived the removal of an entry.
        EXPECT_EQ(manager->GetRootEntry()->GetChildCount(), 2u);
    }
}

TEST(XpTiffInPlace, RemovingGpsPointersEdgeCases)
{
    TiffBytes two; // two GPS pointers; the second GPS IFD offset points past the end
    two.Header()
        .U16(3)
        .Entry(XP_TAG_GPS_IFD, 4, 1, 50)
        .Entry(274, 3, 1, 1)
        .Entry(XP_TAG_GPS_IFD, 4, 1, 0x7FFFFF00);
    // Three entries end IFD0 at 8 + 2 + 36 + 4 = 50, where the first GPS directory begins.
    two.U32(0).U16(1).InlineEntry(1, 2, 2, {'N', 0}).U32(0);
    TiffMemoryFile memory(two.Bytes());
    // The pointer past the end does not make the call fail; its entry is removed like the other
    // one.
    ASSERT_EQ(XpTiffInPlaceRemoveGPSPointer(memory.file, 0), XP_S_OK);
    EXPECT_EQ(memory.file.GetSize(), int64_t(two.Size()));
    auto manager = LoadAt(memory.file, 0);
    ASSERT_EQ(manager->GetIFD(0)->GetEntryCount(), 1u);
    EXPECT_EQ(manager->GetIFD(0)->GetEntry(0)->GetTag(), 274);
    const std::vector<uint8_t> after = TiffFileBytes(memory.file);
    // From 50 on the file held only the GPS directory, and it must be zeros now, not merely out of
    // reach.
    EXPECT_TRUE(std::all_of(after.begin() + 50, after.end(), [](uint8_t b) { return b == 0; }));

    TiffBytes pointingAtIfd0; // a GPS pointer to IFD0 itself must not wipe IFD0
    pointingAtIfd0.Header().U16(2).Entry(XP_TAG_GPS_IFD, 4, 1, 8).Entry(274, 3, 1, 1).U32(0);
    TiffMemoryFile self(pointingAtIfd0.Bytes());
    ASSERT_EQ(XpTiffInPlaceRemoveGPSPointer(self.file, 0), XP_S_OK);
    // Only the pointer entry goes. The Orientation entry behind it must still be found in the same
    // directory.
    EXPECT_EQ(TExifTag::FindShort(*LoadAt(self.file, 0)->GetIFD(0), 274), 1);

    TiffBytes many;
    many.Header().U16(1001);
    for (int i = 0; i < 1001; ++i)
        many.Entry(uint16_t(1000 + i), 3, 1, 1);
    many.U32(0);
    TiffMemoryFile big(many.Bytes());
    // A directory of 1001 entries is refused as bad data, and the next check shows that nothing
    // was written before the refusal.
    EXPECT_EQ(XpTiffInPlaceRemoveGPSPointer(big.file, 0), XP_E_IMAGE_DATA);
    EXPECT_EQ(TiffFileBytes(big.file), many.Bytes());

    TiffBytes truncated; // 20 entries announced, the file ends after one
    truncated.Header().U16(20).Entry(XP_TAG_GPS_IFD, 4, 1, 50);
    TiffMemoryFile cut(truncated.Bytes());
    // The GPS entry is complete and comes first, yet the file must stay as it was: the directory
    // has to be readable to its end before anything is changed.
    EXPECT_EQ(XpTiffInPlaceRemoveGPSPointer(cut.file, 0), XP_E_END_OF_DATA);
    EXPECT_EQ(TiffFileBytes(cut.file), truncated.Bytes());
}

TEST(XpTiffInPlace, MakerNoteValues)
{
    XpTiffTagManager manager;
    BuildCameraTree(manager, false);
    static const uint8_t preview[4] = {};
    // The entry goes into the tree before it is stored, because the in-place calls change what a
    // file holds and do not make it grow.
    manager.GetMakerNoteIFD()->SetUndefined(8193, preview, 4);
    TiffMemoryFile memory(ExifBlockInJpeg(StoreTree(manager).bytes));

    ASSERT_EQ(XpTiffInPlaceSetMakerNoteValue(memory.file, 12, 0xCAFEF00D, true), XP_S_OK);
    // Unlike the other calls here, this one gets no header position. The value set before in tag
    // 8194 must survive it.
    ASSERT_EQ(XpTiffInPlaceSetMakerPreview(memory.file, 20, 30), XP_S_OK);
    auto loaded = LoadAt(memory.file, 12);
    ASSERT_NE(loaded->GetMakerNoteIFD(), nullptr);
    EXPECT_TRUE(loaded->IsComplete());
    EXPECT_EQ(TExifTag::FindLong(*loaded->GetMakerNoteIFD(), 8194), 0xCAFEF00Du);
    EXPECT_EQ(loaded->GetMakerPreviewOffset(), 20u);
    EXPECT_EQ(loaded->GetMakerPreviewLength(), 30u);

    bool matches = false;
    ASSERT_TRUE(XpTiffInPlaceCheckMakerNoteDate(memory.file, 12, &matches));
    EXPECT_TRUE(matches);
    // Only the maker's copy of the date changes; the picture's own dates stay in 2009. The check
    // then still returns true, since there is a date to compare, and reports the difference
    // through matches.
    ASSERT_EQ(XpTiffInPlaceWriteMakerNoteDate(memory.file, 12, kNewDate), XP_S_OK);
    ASSERT_TRUE(XpTiffInPlaceCheckMakerNoteDate(memory.file, 12, &matches));
    EXPECT_FALSE(matches);
}

TEST(XpTiffInPlace, ForeignMakerNotes)
{
    // Exif IFD at 26 with a MakerNote at 44: another maker's name, then an IFD with 8194.
    TiffBytes foreign;
    foreign.Header().U16(1).Entry(XP_TAG_EXIF_IFD, 4, 1, 26).U32(0);
    foreign.U16(1).Entry(XP_TAG_MAKER_NOTE, 7, 18, 44).U32(0);
    // The note's 18 bytes are one directory: count, one entry and next offset, from 44 to 62.
    foreign.U16(1).Entry(8194, 4, 1, 5).U32(0);
    TiffMemoryFile memory(foreign.Bytes());
    // The last argument decides whether the note must be the known maker's: true finds nothing to
    // change here, false accepts this note.
    EXPECT_EQ(XpTiffInPlaceSetMakerNoteValue(memory.file, 0, 9, true), XP_E_IMAGE_ITEM_MISSING);
    ASSERT_EQ(XpTiffInPlaceSetMakerNoteValue(memory.file, 0, 9, false), XP_S_OK);
    // The value field lies behind the count (2 bytes) and the tag, type and count of the entry (8
    // bytes), at offset 54; the low byte comes first.
    EXPECT_EQ(TiffFileBytes(memory.file)[44 + 2 + 8], 9);
    EXPECT_EQ(XpTiffInPlaceWriteMakerNoteDate(memory.file, 0, kNewDate), XP_E_IMAGE_ITEM_MISSING);
    // It starts as true so that the check below shows it is cleared even when the call returns
    // false.
    bool matches = true;
    EXPECT_FALSE(XpTiffInPlaceCheckMakerNoteDate(memory.file, 0, &matches));
    EXPECT_FALSE(matches);

    // The maker's letters with a positive byte 10: left alone.
    TiffBytes leftAlone;
    leftAlone.Header().U16(1).Entry(XP_TAG_EXIF_IFD, 4, 1, 26).U32(0);
    leftAlone.U16(1).Entry(XP_TAG_MAKER_NOTE, 7, 30, 44).U32(0);
    // The length is given because the text contains NUL bytes. The 12 bytes of name and the 18 of
    // the directory make up the announced 30.
    leftAlone.Text(std::string("VEMO DSC \0\1\0", 12)).U16(1).Entry(8194, 4, 1, 5).U32(0);
    TiffMemoryFile alone(leftAlone.Bytes());
    // The call reports success although it writes nothing, so a caller cannot tell from the result
    // that the value was set.
    EXPECT_EQ(XpTiffInPlaceSetMakerNoteValue(alone.file, 0, 9, true), XP_S_OK);
    EXPECT_EQ(TiffFileBytes(alone.file), leftAlone.Bytes());

    // A MakerNote of 5 bytes at the very end: its header is never read past the file.
    TiffBytes tiny;
    tiny.Header().U16(1).Entry(XP_TAG_EXIF_IFD, 4, 1, 26).U32(0);
    tiny.U16(1).Entry(XP_TAG_MAKER_NOTE, 7, 5, 44).U32(0).Text("VEMO ");
    TiffMemoryFile small(tiny.Bytes());
    // Any maker is accepted here, so it is the length of the note that makes the call find
    // nothing.
    EXPECT_EQ(XpTiffInPlaceSetMakerNoteValue(small.file, 0, 9, false), XP_E_IMAGE_ITEM_MISSING);
    EXPECT_EQ(TiffFileBytes(small.file), tiny.Bytes());
}

} // namespace
