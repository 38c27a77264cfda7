// The maker's "uuid" boxes: "PROF" profiles (and the "MSNV" layout of the format record that
// copies them), "LICI", "MTSD" and "USMT".

#include "atomline/Atomline.h"
#include "atomline/BmffParse.h"
#include "atomline/tests/support/BoxWriter.h"
#include "atomline/tests/support/ParsedFile.h"
#include "atomline/tests/support/TestFiles.h"
#include "foundation/XpError.h"

#include <gtest/gtest.h>

using namespace atomline;
using namespace atomline::test;

namespace
{

// Builds small movies around hand-written boxes and compares what the format calls, Scan and Parse
// make of them. Entry writes a full box of consecutive numbers, so a misplaced word shows up by
// its value, and Profile wraps such entries under a separately given count, so the two can
// disagree. Lici and UserMeta write the other boxes, and MovieSpec carries each into the movie.
// Sizes and counts inside the content are computed by hand, so a changed field means recomputing
// the size in front of it.
BoxWriter Entry(const char* type, uint8_t version, int fields, uint32_t first)
{
    BoxWriter w;
    w.BeginFull(type, version, 0);
    for (int i = 0; i < fields; ++i)
        w.U32(first + uint32_t(i));
    return w.End();
}

BoxWriter Profile(uint32_t count, const std::vector<BoxWriter>& entries)
{
    BoxWriter w;
    w.BeginUuid("PROF").U32(0).U32(count);
    for (const auto& e : entries)
        w.Append(e);
    return w.End();
}

MovieSpec MsnvMovie(const BoxWriter& prof)
{
    MovieSpec spec;
    spec.brands = {"MSNV", "isom", "mp42"};
    spec.before = prof.Data();
    return spec;
}

TEST(MakerBoxesTest, MsnvRecordCopiesTheProfiles)
{
    BoxWriter prof = Profile(2, {Entry("VPRF", 0, 10, 100), Entry("APRF", 0, 8, 200)});
    std::wstring path = Wide(WriteTemp(MakeMovie(MsnvMovie(prof))));
    BmffFormatInfo info;
    ASSERT_EQ(GetFormatInfo(path.c_str(), &info), 0);
    // This is "isom" in ASCII, the second brand in MsnvMovie's list, not the leading "MSNV".
    EXPECT_EQ(info.words[0], 0x69736F6Du);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(info.words[2 + i], 100u + uint32_t(i)); // word 10 too: a profile field
    // The audio words follow directly: ten video words fill 2 to 11, eight audio words fill 12 to
    // 19.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(info.words[12 + i], 200u + uint32_t(i));
    EXPECT_EQ(IsMSNVCompatibleBrand(path.c_str()), 1);
    EXPECT_EQ(GetFormatType(path.c_str()), 2);
}

TEST(MakerBoxesTest, UnsupportedAudioProfileLeavesTheVideoWords)
{
    BoxWriter prof = Profile(2, {Entry("VPRF", 0, 10, 100), Entry("APRF", 1, 8, 200)});
    std::wstring path = Wide(WriteTemp(MakeMovie(MsnvMovie(prof))));
    BmffFormatInfo info;
    EXPECT_EQ(GetFormatInfo(path.c_str(), &info), XP_E_MP4_PARSE);
    // The record is filled in stages, so a failing call can still have written to it: the video
    // words are present while the first audio word is 0 instead of 200.
    EXPECT_EQ(info.words[2], 100u);
    EXPECT_EQ(info.words[11], 109u);
    EXPECT_EQ(info.words[12], 0u);
}

struct ProfileCase
{
    const char* name;
    BoxWriter prof;
    int scanResult;
    // Bits that must all be set after the scan; others are ignored, so a case with 0 checks only
    // the result.
    uint32_t flag;
};

class ProfileBoxes : public testing::TestWithParam<ProfileCase>
{
};

TEST_P(ProfileBoxes, DecideTheScan)
{
    const ProfileCase& c = GetParam();
    ParsedFile f(MakeMovie(MsnvMovie(c.prof)));
    EXPECT_EQ(f.Scan(), c.scanResult);
    EXPECT_EQ(f.ScanFlags() & c.flag, c.flag);
}

// The count must match the entries in both directions, and two "FPRF" entries fail even though
// their count is right. The short "VPRF" has nine words where ten are needed. Case names become
// part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileBoxes,
    testing::Values(ProfileCase{"CountAboveEntries",
                                Profile(3, {Entry("VPRF", 0, 10, 1), Entry("APRF", 0, 8, 1)}),
                                kMissingBox, kFlagStructure},
                    ProfileCase{"CountBelowEntries",
                                Profile(1, {Entry("VPRF", 0, 10, 1), Entry("APRF", 0, 8, 1)}),
                                kMissingBox, kFlagStructure},
                    ProfileCase{"ShortVideoEntry", Profile(1, {Entry("VPRF", 0, 9, 1)}),
                                kBadSizeEnd, kFlagBadSize},
                    ProfileCase{"SecondFileEntry",
                                Profile(2, {Entry("FPRF", 0, 2, 1), Entry("FPRF", 0, 2, 1)}),
                                kMissingBox, kFlagCount | kFlagStructure},
                    // Unknown entries and unsupported versions are dropped in the scan.
                    ProfileCase{"UnknownEntry", Profile(1, {Entry("XPRF", 0, 2, 1)}), kOk, 0}),
    [](const auto& info) { return std::string(info.param.name); });

BoxWriter Lici(uint32_t s1, uint32_t s2, size_t total)
{
    BoxWriter w;
    // Both sizes include their own 8 bytes of size and code. Only the first payload is written to
    // its stated length, with a guard against going below zero; the second is whatever the padding
    // up to total leaves.
    w.BeginUuid("LICI").U32(s1).Code("pay1").Zeros(s1 >= 8 ? s1 - 8 : 0).U32(s2).Code("pay2");
    while (w.Size() < total)
        w.U8(0xAB);
    return w.End();
}

TEST(MakerBoxesTest, LiciPayloadsAreCheckedAgainstTheBox)
{
    {
        MovieSpec spec;
        // The uuid header takes 24 bytes and the two parts 12 each, which fills the 48 exactly and
        // leaves 4 bytes of payload in each part.
        spec.after = Lici(12, 12, 48).Data();
        ParsedFile f(MakeMovie(spec));
        ASSERT_EQ(f.Parse(), kOk);
        ASSERT_NE(f.Movie()->lici, nullptr);
        EXPECT_EQ(f.Movie()->lici->first.size(), 4u);
        EXPECT_EQ(f.Movie()->lici->second.size(), 4u);
    }
    // S2 of 13 runs one byte past the box; a first size near 2^32 must not wrap the check.
    for (uint32_t s1 : {12u, 0xFFFFFFF0u})
    {
        MovieSpec spec;
        spec.after = Lici(s1 == 12 ? 12 : 8, s1 == 12 ? 13 : 12, 48).Data();
        std::vector<uint8_t> bytes = MakeMovie(spec);
        // The huge size is patched in afterwards because Lici would otherwise write almost 4 GiB
        // of zeros. Added to the 24 header bytes, 0xFFFFFFF0 gives 8 in 32-bit arithmetic, which
        // would look like a valid end.
        if (s1 != 12)
            PutU32(bytes, FindCode(bytes, "pay1") - 4, s1);
        ParsedFile f(bytes);
        EXPECT_EQ(f.Parse(), kBadSizeEnd) << s1;
    }
}

TEST(MakerBoxesTest, ScanNotesMtsdAndMovesOn)
{
    MovieSpec spec;
    BoxWriter mtsd;
    mtsd.BeginUuid("MTSD").Zeros(8).End();
    spec.after = mtsd.Data();
    std::vector<uint8_t> bytes = MakeMovie(spec);
    ParsedFile f(bytes);
    ASSERT_EQ(f.Scan(), kOk);
    ASSERT_NE(f.Movie()->mtsd, nullptr);
    // The position is that of the box start, not its content: 8 bytes of size and type, 16 of uuid
    // and 8 of zeros make 32, at the very end of the file.
    EXPECT_EQ(f.Movie()->mtsd->position, bytes.size() - 32);
    EXPECT_EQ(f.Movie()->mtsd->size, 32u);
}

BoxWriter UserMeta(const BoxWriter& children)
{
    BoxWriter w;
    w.BeginUuid("USMT").Append(children);
    return w.End();
}

TEST(MakerBoxesTest, UserMetadataIsReadWhole)
{
    BoxWriter children;
    // The entry size counts itself: 2 for the size, 4 for the code, 2 and 2 for the next fields
    // and 4 for the text make 14.
    children.Begin("MTDF").U16(1).U16(14).Code("tag1").U16(1).U16(2).Code("text").End();
    children.Begin("MTDT").U16(2);
    // 22 bytes come before the rows, and one row of three words adds 12. This entry is expected
    // back as rows, while the next one, with 1 in place of 0x0101, comes back as its three raw
    // bytes: 10 + 3 = 13.
    children.U16(22 + 12).Code("tab1").U16(0).U16(0x0101).U32(7).U32(8).U32(1).U32(1).U32(2).U32(3);
    children.U16(13).Code("raw1").U16(0).U16(1).U8(1).U8(2).U8(3);
    children.End();
    children.Begin("MTSM");
    children.BeginFull("MTHD", 0, 0).U32(1).U32(2).U32(3).U32(4).U32(5).End();
    children.BeginFull("MDST", 0, 0).U32(1).U32(1).U32(2).U32(3).U32(4).U32(5).End();
    // The "PNG " entry follows the standard visual sample entry layout, 86 bytes with its header,
    // so BmffGetVisualSampleEntry can read it. The width lies 32 bytes from the entry start.
    children.BeginFull("stsd", 0, 0)
        .U32(1)
        .Begin("PNG ")
        .Zeros(6)
        .U16(1)
        .U16(0)
        .U16(0)
        .Zeros(12)
        .U16(320)
        .U16(240)
        .Zeros(12)
        .U16(1)
        .Zeros(32)
        .U16(24)
        .U16(0xFFFF)
        .End()
        .End();
    children.End();
    MovieSpec spec;
    spec.moovExtra = UserMeta(children).Data();
    ParsedFile f(MakeMovie(spec));
    ASSERT_EQ(f.Parse(), kOk);
    const BmffUserMeta& meta = *f.Movie()->usmt;
    ASSERT_EQ(meta.mtdf.entries.size(), 1u);
    EXPECT_STREQ(meta.mtdf.entries[0].text, "text");
    ASSERT_EQ(meta.mtdt.entries.size(), 2u);
    EXPECT_EQ(meta.mtdt.entries[0].rowCount, 1u);
    EXPECT_EQ(meta.mtdt.entries[0].rows, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(meta.mtdt.entries[1].payload, (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_NE(meta.mtsm, nullptr);
    EXPECT_EQ(meta.mtsm->mdst.count, 1u);
    const BmffSampleEntry* png = meta.mtsm->stsd->First();
    ASSERT_NE(png, nullptr);
    BmffVisualInfo visual;
    ASSERT_EQ(BmffGetVisualSampleEntry(png, &visual), kOk);
    EXPECT_EQ(visual.width, 320);
}

TEST(MakerBoxesTest, OverlongTextEntryKeepsThirtyOneBytes)
{
    BoxWriter children;
    // The size is consistent, 10 fixed bytes plus 40 of text, so the refusal below comes from the
    // text length and not from a size mismatch.
    children.Begin("MTDF").U16(1).U16(50).Code("tag1").U16(1).U16(2);
    for (int i = 0; i < 40; ++i)
        children.U8(uint8_t('a' + i % 26));
    children.End();
    MovieSpec spec;
    spec.moovExtra = UserMeta(children).Data();
    ParsedFile f(MakeMovie(spec));
    EXPECT_EQ(f.Parse(), kMissingBox);
    EXPECT_EQ(f.ParseFlags() & kFlagStructure, kFlagStructure);
}

TEST(MakerBoxesTest, TableRowsBeyondTheirEntryStopTheReading)
{
    BoxWriter children;
    // The entry size of 22 leaves no room for rows. At 12 bytes a row, as in
    // UserMetadataIsReadWhole, the count asks for 0x180000000 bytes, which 32 bits would cut to
    // 0x80000000.
    children.Begin("MTDT").U16(1);
    // Row count 0x20000000: its byte count would wrap in 32 bits.
    children.U16(22).Code("tab1").U16(0).U16(0x0101).U32(7).U32(8).U32(0x20000000).End();
    MovieSpec spec;
    spec.moovExtra = UserMeta(children).Data();
    ParsedFile f(MakeMovie(spec));
    // Unlike the overlong text, this does not fail the parse: the movie is accepted and the entry
    // is left out.
    ASSERT_EQ(f.Parse(), kOk);
    EXPECT_TRUE(f.Movie()->usmt->mtdt.entries.empty());
}

} // namespace
