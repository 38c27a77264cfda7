// The GPS write: a complete new file with the GPS IFD, the same pixels, the other tags and
// segments kept, and the original never at risk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "foundation/XpFile.h"
#include "foundation/XpFileFault.h"
#include "foundation/XpFileSys.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpJpegTranscode.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/FarNoteTestData.h"
#include "support/JpegTestData.h"
#include "support/TiffTestData.h"

namespace
{

// Writes GPS data into JPEG files in a temporary folder and checks, from outside the writer, that
// nothing else changed. A test composes a source from a JpegSpec, an EXIF block and sometimes a
// trailer, stores it as a file, calls the writer, and then compares the result with the source
// through exiftool, a reference decode, the segment list or plain byte ranges. Facts about the
// source, such as its preview, its warnings and its maker-note tags, have to be gathered before
// the write, because the write replaces the file. Refused or failed writes must leave the source's
// bytes as they were and no additional file in the folder.
XpString Wide(const std::string& path)
{
    return XpFileSys::FromNative(path.c_str());
}

ExifSpec BigEndianExif(int orientation)
{
    ExifSpec spec = OrientedExif(orientation);
    spec.bigEndian = true;
    return spec;
}

// Padding makes the EXIF segment as large as a test wants, so that the few bytes of a GPS
// directory push it over the 64 KiB limit of a segment.
ExifSpec PaddedExif(size_t padding)
{
    ExifSpec spec;
    spec.padding = padding;
    return spec;
}

ExifSpec MakerExif()
{
    ExifSpec spec;
    spec.makerNote = true;
    return spec;
}

// The options make exiftool print the bare number. A missing tag prints nothing, which atof turns
// into 0, so it fails the comparisons instead of passing unnoticed. The path stands in single
// quotes for the shell and must not contain one itself.
double ExiftoolNumber(const std::string& path, const std::string& tag)
{
    return std::atof(RunExiftool("-n -s -s -s -" + tag + " '" + path + "'").c_str());
}

// Every test gets an empty folder of its own. That is what lets a test list the folder afterwards
// and take any unexpected name for a temporary file left behind.
class JpegWriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        // The position the expected values below are worked out from: 35 degrees 39' 29.16", 139
        // degrees 44' 28.86", and 42.5 metres below sea level.
        FillCameraGps(gps);
    }

    void TearDown() override
    {
        // The overload with an error code does not throw, so a failed removal cannot end the test
        // run or hide the result of the test itself.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes over a file of the same name, which is how the loops below start each case with a
    // fresh "pic.jpg" after the previous case changed it.
    std::string Put(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        WriteBytes(path, bytes);
        return path;
    }

    std::string folder;
    XpGPSInfo gps;
    // One object serves all the cases of a test, so a success is also checked after an earlier
    // refusal, and nothing may carry over from one file to the next.
    XpImageIoJpeg jpeg;
};

std::string ThumbnailJpeg()
{
    JpegSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.seed = 9;
    return EncodeJpeg(spec);
}

struct CorpusCase
{
    const char* name;
    JpegSpec spec;
};

// One picture for each structure the rewrite has to carry: segments in front of and behind the
// EXIF data, several scans, restart markers, either byte order and a single colour component. Two
// tests run over the whole list, so a picture added here is covered by both.
std::vector<CorpusCase> Corpus()
{
    const std::string exif = ExifSegment({});
    std::vector<CorpusCase> corpus;
    JpegSpec plain;
    plain.markers = {{0xE1, exif}};
    corpus.push_back({"plain", plain});

    JpegSpec thumb;
    ExifSpec withThumb;
    withThumb.thumbnail = ThumbnailJpeg();
    thumb.markers = {{0xE1, ExifSegment(withThumb)}};
    corpus.push_back({"thumbnail", thumb});

    // The JFIF segment stands in front of the EXIF segment here, so the rewrite changes the order:
    // the new EXIF goes first and JFIF follows it.
    JpegSpec jfif;
    jfif.jfif = true;
    jfif.markers = {{0xE1, exif}};
    corpus.push_back({"jfif first", jfif});

    JpegSpec rich;
    std::vector<std::string> icc = IccSegments(std::string(3000, 'c'), 2);
    // XMP shares the marker 0xE1 with EXIF, and ICC shares 0xE2 with the multi-picture index. A
    // rewrite that told segments apart by marker alone would drop or move the wrong ones.
    rich.markers = {{0xE1, exif},
                    {0xE1, XmpSegment()},
                    {0xE2, icc[0]},
                    {0xE2, icc[1]},
                    {0xED, PhotoshopSegment(ThumbnailJpeg())},
                    {0xFE, "a comment"}};
    corpus.push_back({"xmp icc photoshop comment", rich});

    JpegSpec progressive;
    progressive.progressive = true;
    progressive.markers = {{0xE1, exif}};
    corpus.push_back({"progressive", progressive});

    JpegSpec restart;
    restart.width = 200;
    restart.height = 120;
    // The interval is written in a segment of its own, outside the APPn and COM segments. If it
    // were lost, a decoder would take the restart markers in the scan for damage.
    restart.restartInterval = 3;
    restart.optimize = true;
    restart.markers = {{0xE1, ExifSegment(BigEndianExif(6))}};
    corpus.push_back({"restart big-endian optimised", restart});

    JpegSpec gray;
    gray.grayscale = true;
    gray.markers = {{0xE1, exif}};
    corpus.push_back({"grayscale", gray});
    return corpus;
}

// What the rewrite must give: the new EXIF first, MPF next, every other segment in the
// source's order, the old EXIF gone.
std::vector<std::pair<int, std::string>>
ExpectedOrder(const std::vector<std::pair<int, std::string>>& source)
{
    // The new EXIF segment is not part of the result, since its bytes cannot be predicted from the
    // source; callers compare from the second written segment on. Two passes over the source keep
    // its order within each group, with the MPF segments ahead of the rest.
    std::vector<std::pair<int, std::string>> out;
    for (const auto& s : source)
        if (s.first == 0xE2 && s.second.compare(0, 4, std::string("MPF", 4)) == 0)
            out.push_back(s);
    for (const auto& s : source)
    {
        // The signature is compared with an explicit length because it ends in two zero bytes. A
        // segment shorter than six bytes simply compares as different.
        const bool exif =
            s.first == 0xE1 && s.second.compare(0, 6, std::string("Exif\0\0", 6)) == 0;
        const bool mpf = s.first == 0xE2 && s.second.compare(0, 4, std::string("MPF", 4)) == 0;
        if (!exif && !mpf)
            out.push_back(s);
    }
    return out;
}

TEST_F(JpegWriteTest, WritesGpsLosslesslyAndKeepsEverythingElse)
{
    ASSERT_TRUE(HaveExiftool());
    for (const CorpusCase& c : Corpus())
    {
        SCOPED_TRACE(c.name);
        const std::string source = EncodeJpeg(c.spec);
        const std::string path = Put("pic.jpg", source);
        const std::string reference = Put("reference.jpg", source);
        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        const std::string written = ReadBytes(path);

        // 39 / 60 + 29.16 / 3600 is 0.6581, so the latitude is 35.6581 degrees. The tolerance of a
        // millionth of a degree is about 0.1 metre on the ground.
        EXPECT_NEAR(ExiftoolNumber(path, "GPSLatitude"), 35 + 39 / 60.0 + 29.16 / 3600, 1e-6);
        EXPECT_NEAR(ExiftoolNumber(path, "GPSLongitude"), 139 + 44 / 60.0 + 28.86 / 3600, 1e-6);
        EXPECT_NEAR(ExiftoolNumber(path, "GPSAltitude"), -42.5, 1e-6);
        // The untouched copy is read by the same tool, so a tag that is lost, added or changed
        // shows as a difference, apart from those the helper leaves out.
        EXPECT_EQ(ExiftoolTagsKeptByAGpsWrite(path), ExiftoolTagsKeptByAGpsWrite(reference));
        EXPECT_EQ(RunExiftool("-s -s -s -ExifVersion '" + path + "'"), "0230\n");

        const DecodedJpeg before = DecodeJpeg(source), after = DecodeJpeg(written);
        EXPECT_EQ(before.width, after.width);
        // The decoded bytes must be identical, not just close: a decode and a new encode of the
        // picture would already change some of them.
        EXPECT_TRUE(before.rgb == after.rgb);

        const auto segments = ListSegments(written);
        ASSERT_FALSE(segments.empty());
        EXPECT_EQ(segments[0].first, 0xE1);
        EXPECT_EQ(segments[0].second.compare(0, 6, std::string("Exif\0\0", 6)), 0);
        EXPECT_EQ(std::vector(segments.begin() + 1, segments.end()),
                  ExpectedOrder(ListSegments(source)));
        // Cases without restart markers expect 0, which also catches an interval the rewrite would
        // add.
        EXPECT_EQ(RestartIntervalOf(written), c.spec.restartInterval);

        XpGPSInfo back;
        ASSERT_EQ(jpeg.ReadGPSInfo(Wide(path), back), XP_S_OK);
        uint32_t num = 0, den = 0;
        ASSERT_TRUE(back.GPSAltitude.Get(&num, &den));
        // The altitude is stored as an unsigned fraction, 425 / 10, and its sign in a separate
        // reference tag. That is why the value is positive here while exiftool, which joins the
        // two, prints -42.5.
        EXPECT_EQ(num, 425u);
        EXPECT_EQ(den, 10u);
        // The listing would show a temporary file that was not renamed or removed.
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"pic.jpg", "reference.jpg"}));
    }
}

TEST_F(JpegWriteTest, ThumbnailIsCarriedAndRepointed)
{
    ExifSpec exif;
    exif.thumbnail = ThumbnailJpeg();
    exif.oddThumbnailTags = true; // the rewrite states what the thumbnail really is
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment(exif)}};
    const std::string path = Put("pic.jpg", EncodeJpeg(spec));
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
    EXPECT_EQ(RunExiftool("-b -ThumbnailImage '" + path + "'"), exif.thumbnail);
    // The expected lines are JPEG compression (6), 72 by 72 and inches (2). They replace the odd
    // values of the source, whereas the thumbnail's bytes are compared unchanged above.
    EXPECT_EQ(RunExiftool("-n -s -s -s -IFD1:Compression -IFD1:XResolution -IFD1:YResolution "
                          "-IFD1:ResolutionUnit '" +
                          path + "'"),
              "6\n72\n72\n2\n");
    // exiftool prints the offset as a position in the file, not as counted from the TIFF header,
    // so it can index the written bytes directly.
    const int offset =
        std::atoi(RunExiftool("-n -s -s -s -ThumbnailOffset '" + path + "'").c_str());
    const std::string written = ReadBytes(path);
    EXPECT_EQ(written.substr(size_t(offset), exif.thumbnail.size()), exif.thumbnail);
}

// Cameras put a comment, or the picture's own tables, in front of the EXIF segment. The
// tags are still read (the capture time with them), and the GPS write keeps the comment
// and every other segment.
TEST_F(JpegWriteTest, ExifBehindACommentOrTablesIsReadAndWritten)
{
    ASSERT_TRUE(HaveExiftool());
    JpegSpec commented;
    commented.markers = {{0xFE, "hello"}, {0xE1, ExifSegment({})}};
    JpegSpec plain;
    plain.markers = {{0xE1, ExifSegment({})}, {0xE1, XmpSegment()}};
    // The first quantisation table and the XMP segment moved in front of the EXIF segment.
    std::string tablesFirst = EncodeJpeg(plain);
    const size_t dqt = tablesFirst.find("\xFF\xDB");
    // A segment's length field counts itself but not the two marker bytes, hence the 2. The casts
    // to uint8_t are needed because a plain char may be signed, and a byte over 0x7F would then
    // spoil the sum.
    const size_t dqtLength =
        2 + (uint8_t(tablesFirst[dqt + 2]) << 8 | uint8_t(tablesFirst[dqt + 3]));
    const std::string table = tablesFirst.substr(dqt, dqtLength);
    tablesFirst.erase(dqt, dqtLength);
    // The EXIF segment starts at 2, right behind SOI, with its length at 4. It ends at 4 + length,
    // where the XMP segment begins, and that one reaches to `dqt`, the place the table was cut
    // from.
    const size_t xmp = 4 + (uint8_t(tablesFirst[4]) << 8 | uint8_t(tablesFirst[5]));
    const std::string xmpSegment = tablesFirst.substr(xmp, dqt - xmp);
    tablesFirst.erase(xmp, xmpSegment.size());
    // The order is now SOI, table, XMP, EXIF. Both pieces were removed before the insertion, so
    // the positions used for cutting did not have to be corrected for it.
    tablesFirst.insert(2, table + xmpSegment);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* comment;
    } cases[] = {
        {"comment first", EncodeJpeg(commented), "hello"},
        {"table and XMP first", tablesFirst, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Put("pic.jpg", c.bytes);
        const std::string reference = Put("reference.jpg", c.bytes);
        {
            // The inner block closes this file before the write replaces it.
            XpFile file(Wide(path));
            ASSERT_EQ(file.Open(XP_FILE_READ), XP_S_OK);
            XpSharedPtr<XpTiffTagManager> tree = jpeg.GetTagManagerFromFile(file, 0);
            ASSERT_NE(tree.Get(), nullptr);
            // The capture time lies in the Exif IFD below IFD0. Finding it from IFD0 takes the
            // search into sub-directories that the second argument asks for.
            EXPECT_NE(tree->GetIFD(0)->FindTag(36867, true), nullptr); // DateTimeOriginal
        }
        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        EXPECT_NEAR(ExiftoolNumber(path, "GPSLatitude"), 35 + 39 / 60.0 + 29.16 / 3600, 1e-6);
        EXPECT_EQ(ExiftoolTagsKeptByAGpsWrite(path), ExiftoolTagsKeptByAGpsWrite(reference));
        // An empty `comment` stands for a picture without one, for which exiftool prints nothing,
        // not even a line end.
        EXPECT_EQ(RunExiftool("-s -s -s -Comment '" + path + "'"),
                  *c.comment ? c.comment + std::string("\n") : "");
        EXPECT_TRUE(DecodeJpeg(ReadBytes(path)).rgb == DecodeJpeg(c.bytes).rgb);
    }
}

TEST_F(JpegWriteTest, EveryMultiPictureImageTravelsAndIsRepointed)
{
    JpegSpec primary;
    primary.width = 96;
    primary.markers = {{0xE1, ExifSegment({})}, {0xFE, "note"}};
    JpegSpec d1, d2;
    d1.seed = 5;
    d2.seed = 6;
    d2.width = 32;
    const std::string dep1 = EncodeJpeg(d1), dep2 = EncodeJpeg(d2);
    // A preview without the dependent flag, as cameras write it, and a flagged one.
    std::string source = BuildMpFile(primary, {dep1, dep2}, {0x00010001u, 0x40020002u});
    // These bytes belong to no image of the index. They check that a trailer the index doesn't
    // mention also comes along and stays last.
    source += "APPENDED";
    const std::string path = Put("mp.jpg", source);
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);

    const std::string written = ReadBytes(path);
    const auto entries = MpEntries(written);
    ASSERT_EQ(entries.size(), 3u);
    // The offsets in the index count from the multi-picture header inside its APP2 segment, not
    // from the start of the file. The new EXIF segment moves that header, so the test locates it
    // again in the written file.
    const int64_t header = MpHeaderPosition(written);
    const uint32_t primarySize = entries[0][1];
    // The first entry gives the length of the primary image, which grew with its EXIF segment. If
    // the length had been left at the old value, the two bytes in front of that place would not be
    // EOI.
    EXPECT_EQ(written.substr(primarySize - 2, 2), "\xFF\xD9");
    EXPECT_EQ(written.substr(size_t(header + entries[1][2]), entries[1][1]), dep1);
    EXPECT_EQ(written.substr(size_t(header + entries[2][2]), entries[2][1]), dep2);
    // "APPENDED" is eight bytes long, so this compares the very end of the file.
    EXPECT_EQ(written.substr(written.size() - 8), "APPENDED");
    EXPECT_TRUE(DecodeJpeg(written).rgb == DecodeJpeg(source).rgb);
}

TEST_F(JpegWriteTest, MakerPreviewFollowsFromTheSourcesRealTiffHeader)
{
    // A JFIF APP0 before the EXIF puts the source's TIFF header at 30, not 12.
    const std::string block = "PREVIEW-BLOCK-BYTES!";
    JpegSpec spec;
    spec.jfif = true;
    ExifSpec exif;
    exif.makerNote = true;
    exif.makerPreviewLength = uint32_t(block.size());
    spec.markers = {{0xE1, ExifSegment(exif)}};
    const std::string first = EncodeJpeg(spec);
    const size_t tiffHeader = first.find(std::string("Exif\0\0", 6)) + 6;
    // SOI takes 2 bytes, the JFIF segment 18, the APP1 marker and length 4, and the signature 6:
    // together 30. A writer that assumed 12 would look for the preview 18 bytes too early.
    ASSERT_EQ(tiffHeader, 30u);
    // The block goes behind the picture, at an even place; pointing at it changes no size.
    const size_t blockAt = (first.size() + 1) & ~size_t(1);
    // The block's place is known only once the picture has been encoded, so the file is built
    // twice: first for its size, then with the offset filled in. The field has a fixed width, and
    // the check below confirms that the size did not change.
    exif.makerPreviewOffset = uint32_t(blockAt - tiffHeader);
    spec.markers = {{0xE1, ExifSegment(exif)}};
    std::string rebuilt = EncodeJpeg(spec);
    ASSERT_EQ(rebuilt.size(), first.size());
    rebuilt.resize(blockAt, '\0');
    rebuilt += block;
    const std::string path = Put("maker.jpg", rebuilt);

    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
    XpFile file(Wide(path));
    ASSERT_EQ(file.Open(XP_FILE_READ), XP_S_OK);
    XpSharedPtr<XpTiffTagManager> tree = jpeg.GetTagManagerFromFile(file, 0);
    ASSERT_NE(tree.Get(), nullptr);
    const std::string written = ReadBytes(path);
    ASSERT_GT(tree->GetMakerPreviewLength(), 0u);
    // The written file has its EXIF segment first, so its TIFF header is at 2 + 4 + 6 = 12, and
    // the new offset counts from there.
    EXPECT_EQ(written.substr(12 + tree->GetMakerPreviewOffset(), tree->GetMakerPreviewLength()),
              block);
}

TEST_F(JpegWriteTest, ExifVersionIsRaisedButNeverLowered)
{
    const struct
    {
        const char* source; // empty: no ExifVersion
        const char* written;
    } cases[] = {{"", "0221"},     {"0210", "0221"}, {"0220", "0221"},
                 {"0221", "0221"}, {"0230", "0230"}, {"0300", "0300"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        ExifSpec exif;
        exif.exifVersion = c.source;
        JpegSpec spec;
        spec.markers = {{0xE1, ExifSegment(exif)}};
        const std::string path = Put("pic.jpg", EncodeJpeg(spec));
        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        // 0221 is the lowest version the write leaves behind. 0210 and 0220 are raised to it, 0230
        // and 0300 are kept, since lowering them would disown tags that came with those versions.
        EXPECT_EQ(RunExiftool("-s -s -s -ExifVersion '" + path + "'"),
                  std::string(c.written) + "\n");
    }
}

// A file without ExifVersion gets the version its tags were first named in, never an
// earlier one that would make readers call them out of place.
TEST_F(JpegWriteTest, AnAddedExifVersionIsNoEarlierThanTheTagsItCarries)
{
    ASSERT_TRUE(HaveExiftool());
    const struct
    {
        const char* name;
        uint16_t tag, type;
        std::string value;
        const char* written;
    } cases[] = {
        {"time offset", 0x9010, 2, std::string("+02:00", 7), "0231"},
        {"lens model", 0xa434, 2, std::string("Zoom 1", 7), "0230"},
        {"composite image", 0xa460, 3, std::string("\2\0", 2), "0232"},
        {"tags of the writer's own version", 0x9003, 2, std::string("2009:03:07 14:05:09", 20),
         "0221"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiffBytes block;
        // The header takes 8 bytes and a directory of one entry 2 + 12 + 4 = 18, so the Exif IFD
        // begins at 26 and the bytes behind it at 44. Both numbers in this block follow from that
        // and change with any entry added.
        block.Header().U16(1).Entry(XP_TAG_EXIF_IFD, 4, 1, 26).U32(0);
        // A count is in units of the type, not in bytes: the two bytes of a SHORT are one value,
        // while a text counts each character and its closing zero.
        const uint32_t count = c.type == 3 ? 1 : uint32_t(c.value.size());
        // TIFF keeps a value of up to four bytes in the entry itself. A longer one goes behind the
        // directory, and the entry holds its offset.
        if (c.value.size() <= 4)
            block.U16(1).InlineEntry(c.tag, c.type, count, {c.value.begin(), c.value.end()}).U32(0);
        else
            block.U16(1).Entry(c.tag, c.type, count, 44).U32(0).Text(c.value);
        JpegSpec spec;
        spec.markers = {{0xE1, std::string("Exif\0\0", 6) +
                                   std::string(block.Bytes().begin(), block.Bytes().end())}};
        const std::string path = Put("pic.jpg", EncodeJpeg(spec));
        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        EXPECT_EQ(RunExiftool("-s -s -s -ExifVersion '" + path + "'"),
                  std::string(c.written) + "\n");
    }
}

// A camera block that leaves room before another maker's note, as some cameras do, so
// that the note lies far behind the directories: "Exif\0\0" and the block.
std::string ExifWithForeignNoteAt(uint32_t noteAt)
{
    // The note is built for its final place, because its own offsets count from the TIFF header.
    // The same bytes put anywhere else would point at the wrong values.
    const std::string note = ForeignMakerNote(noteAt, false);
    TiffBytes block;
    // IFD0 with two entries ends at 8 + 2 + 24 + 4 = 38, where the make of 6 bytes follows, and
    // the Exif IFD comes at 44. That one ends at 62, so `noteAt` must not be less.
    block.Header().U16(2).Entry(271, 2, 6, 38).Entry(XP_TAG_EXIF_IFD, 4, 1, 44).U32(0);
    block.Text(std::string("Canon", 6));
    block.U16(1).Entry(XP_TAG_MAKER_NOTE, 7, uint32_t(note.size()), noteAt).U32(0);
    block.PadTo(noteAt).Text(note);
    return std::string("Exif\0\0", 6) + std::string(block.Bytes().begin(), block.Bytes().end());
}

std::string MakerNoteTags(const std::string& path)
{
    // The -G1 option puts the group in front of each tag, which lets the caller check that
    // exiftool recognised the note's maker, and -a keeps tags that occur more than once.
    return RunExiftool("-a -s -G1 -MakerNotes:all '" + path + "'");
}

TEST_F(JpegWriteTest, AnotherMakersNoteStaysWhereItsOffsetsPoint)
{
    ASSERT_TRUE(HaveExiftool());
    JpegSpec d1, d2;
    d1.seed = 5;
    d2.seed = 6;
    const std::string dep1 = EncodeJpeg(d1), dep2 = EncodeJpeg(d2);
    const struct
    {
        const char* name;
        bool bigEndian;
        bool thumbnail;
        bool multiPicture;
        uint32_t farNote; // 0: the note where a plain layout puts it
    } cases[] = {
        {"little-endian", false, false, false, 0},
        {"big-endian", true, false, false, 0},
        {"little-endian with thumbnail", false, true, false, 0},
        {"big-endian with thumbnail and multi-picture images", true, true, true, 0},
        {"little-endian with multi-picture images", false, false, true, 0},
        {"little-endian, room before the note", false, false, false, 4000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExifSpec exif;
        exif.bigEndian = c.bigEndian;
        exif.foreignMakerNote = true;
        if (c.thumbnail)
            exif.thumbnail = ThumbnailJpeg();
        JpegSpec spec;
        spec.markers = {
            {0xE1, c.farNote != 0 ? ExifWithForeignNoteAt(c.farNote) : ExifSegment(exif)}};
        const std::string source = c.multiPicture
                                       ? BuildMpFile(spec, {dep1, dep2}, {0x00010001u, 0x40020002u})
                                       : EncodeJpeg(spec);
        const std::string path = Put("pic.jpg", source);
        const std::string reference = Put("reference.jpg", source);
        // Both source and written file have the EXIF segment right behind SOI, so 12 is the
        // position of the TIFF header in either. The note's offset can therefore be compared as it
        // stands.
        const uint32_t noteAt = ForeignMakerNoteOffset(source, 12);
        ASSERT_GT(noteAt, 0u);
        const auto values = MakerNoteValues(source, 12, noteAt, c.bigEndian);
        ASSERT_EQ(values.size(), 6u);
        const std::string tags = MakerNoteTags(path);
        // These checks on the source come before the write. If exiftool could not read the note,
        // the comparison afterwards would hold between two empty texts and prove nothing.
        ASSERT_NE(tags.find("[Canon]"), std::string::npos);
        ASSERT_NE(tags.find("Trail Tester"), std::string::npos);
        ASSERT_EQ(RunExiftool("-a -s -s -s -Warning '" + path + "'"), "");

        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        const std::string written = ReadBytes(path);
        // The note's inner offsets are not adjusted, so the note has to stay at the same distance
        // from the TIFF header. What grows must go into free room or behind it.
        EXPECT_EQ(ForeignMakerNoteOffset(written, 12), noteAt);
        EXPECT_EQ(MakerNoteValues(written, 12, noteAt, c.bigEndian), values);
        EXPECT_EQ(MakerNoteTags(path), tags);
        EXPECT_EQ(RunExiftool("-a -s -s -s -Warning '" + path + "'"), "");
        // The primary image's length and the other images' places change by design.
        const auto withoutMpIndex = [](std::map<std::string, std::string> tags)
        {
            // The groups of the multi-picture index begin with "MP" in exiftool's output, and the
            // bracket anchors the match to the group name. The images themselves are compared by
            // their bytes further down.
            std::erase_if(tags, [](const auto& tag) { return tag.first.rfind("[MP", 0) == 0; });
            return tags;
        };
        EXPECT_EQ(withoutMpIndex(ExiftoolTagsKeptByAGpsWrite(path)),
                  withoutMpIndex(ExiftoolTagsKeptByAGpsWrite(reference)));
        EXPECT_NEAR(ExiftoolNumber(path, "GPSLatitude"), 35 + 39 / 60.0 + 29.16 / 3600, 1e-6);
        if (c.thumbnail)
        {
            EXPECT_EQ(RunExiftool("-b -ThumbnailImage '" + path + "'"), exif.thumbnail);
        }
        if (c.multiPicture)
        {
            const auto entries = MpEntries(written);
            ASSERT_EQ(entries.size(), 3u);
            const int64_t header = MpHeaderPosition(written);
            // Entry 0 is the primary image, so the dependent ones are entries 1 and 2, with the
            // length in field 1 and the offset from the multi-picture header in field 2.
            EXPECT_EQ(written.substr(size_t(header + entries[1][2]), entries[1][1]), dep1);
            EXPECT_EQ(written.substr(size_t(header + entries[2][2]), entries[2][1]), dep2);
        }
    }
}

FarNoteSpec FarNoteOf(FarNote kind, bool bigEndian, uint32_t noteAt, bool jfif = false)
{
    FarNoteSpec spec;
    spec.kind = kind;
    spec.bigEndian = bigEndian;
    spec.noteAt = noteAt;
    spec.jfif = jfif;
    return spec;
}

// Cameras whose maker note reaches beyond its declared byte count, with offsets from the
// TIFF header: after the write every range the note's offsets reach holds the same bytes,
// and exiftool reads the same maker note and preview, with no new warning.
TEST_F(JpegWriteTest, AMakerNoteKeepsAllItReachesBeyondItsCount)
{
    const struct
    {
        const char* name;
        FarNote kind;
        uint32_t noteAt;
        const char* farTag; // a maker-note tag that lies behind the count (null: none read)
    } cases[] = {
        {"sub-directories behind the count", FarNote::SubIfdsBehind, 0, "SerialNumber"},
        {"sub-directories behind the count, room before", FarNote::SubIfdsBehind, 1200,
         "SerialNumber"},
        {"preview in the EXIF block behind the count", FarNote::PreviewBehind, 0,
         "PreviewImageLength"},
        {"directory at the note's end", FarNote::TrailingIfd, 0, "FilmType"},
        {"empty directory at the note's end", FarNote::EmptyIfdAtEnd, 0, "NEFBitDepth"},
        {"offsets from the note's first byte", FarNote::OffsetsFromNoteStart, 0, "SerialNumber"},
        {"a value before the note", FarNote::ValueBeforeNote, 0, "CreativeStyle"},
        {"a block whose offsets count from its start", FarNote::BlockRelativeValue, 0, nullptr},
        {"preview behind the picture", FarNote::PreviewAfterPicture, 1200, "CameraSettingsVersion"},
    };
    // exiftool is optional in this test: without it the byte ranges are still compared, and only
    // the reading of tags, warnings and previews is left out.
    const bool exiftool = HaveExiftool();
    for (const auto& c : cases)
    {
        for (const bool big : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (big ? ", big-endian" : ", little-endian"));
            const FarNoteFile source = BuildFarNoteFile(FarNoteOf(c.kind, big, c.noteAt));
            const std::string path = Put("pic.jpg", source.jpeg);
            const bool hasPreview =
                c.kind == FarNote::PreviewBehind || c.kind == FarNote::PreviewAfterPicture;
            std::string tags, warnings;
            if (exiftool)
            {
                tags = MakerNoteTags(path);
                // The warnings are kept for comparison instead of being required empty, as
                // exiftool may already complain about the source. The write must not add to them.
                warnings = RunExiftool("-a -s -s -s -Warning '" + path + "'");
                if (c.farTag != nullptr)
                {
                    ASSERT_NE(tags.find(c.farTag), std::string::npos);
                }
                if (hasPreview)
                {
                    ASSERT_EQ(RunExiftool("-b -PreviewImage '" + path + "'"), source.preview);
                }
            }

            ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
            const std::string written = ReadBytes(path);
            // Every range the builder lists must be found at the same offset from the TIFF header,
            // which is at 12 in the written file and at `tiffHeader` in the source. In the case of
            // the preview behind the picture this includes bytes outside the EXIF segment, so the
            // room in front of the note matters there.
            for (const auto& [name, range] : source.reached)
            {
                EXPECT_EQ(written.substr(size_t(12 + range.offset), size_t(range.length)),
                          source.jpeg.substr(size_t(source.tiffHeader + int64_t(range.offset)),
                                             size_t(range.length)))
                    << name;
            }
            if (exiftool)
            {
                EXPECT_EQ(MakerNoteTags(path), tags);
                EXPECT_EQ(RunExiftool("-a -s -s -s -Warning '" + path + "'"), warnings);
                if (hasPreview)
                {
                    EXPECT_EQ(RunExiftool("-b -PreviewImage '" + path + "'"), source.preview);
                }
                EXPECT_NEAR(ExiftoolNumber(path, "GPSLatitude"), 35 + 39 / 60.0 + 29.16 / 3600,
                            1e-6);
            }
        }
    }
}

// exiftool's reading of a maker note with the offsets that lead to its preview left out:
// a preview that had to move changes them by design.
std::string MakerNoteTagsWithoutOffsets(const std::string& path)
{
    std::istringstream lines(RunExiftool("-a -s -G1 -u -MakerNotes:all '" + path + "'"));
    std::string kept;
    // The space behind each word limits the match to names that end in it, as exiftool pads the
    // name before the colon. The -u option above also lists tags exiftool doesn't know, so a
    // change in those is noticed as well.
    for (std::string line; std::getline(lines, line);)
        if (line.find("Start ") == std::string::npos && line.find("Offset ") == std::string::npos)
            kept += line + "\n";
    return kept;
}

std::string Warnings(const std::string& path)
{
    return RunExiftool("-a -s -s -s -Warning '" + path + "'");
}

// What a note points at behind the picture cannot keep its place when the new picture
// ends later (or its TIFF header moves forward): it moves with the trailer and the note's
// offset to it is corrected, so a reader finds the same preview.
TEST_F(JpegWriteTest, WhatANoteReachesBehindThePictureMovesWithItsOffsetCorrected)
{
    ASSERT_TRUE(HaveExiftool());
    const struct
    {
        const char* name;
        FarNote kind;
        uint32_t noteAt;
        // With a JFIF segment the source has its TIFF header at 30 and the written file at 12. An
        // offset left unchanged would then miss by those 18 bytes, even for a picture that kept
        // its length.
        bool jfif;
    } cases[] = {
        {"preview behind the picture", FarNote::PreviewAfterPicture, 0, false},
        {"preview behind the picture, the TIFF header moves forward", FarNote::PreviewAfterPicture,
         1200, true},
        {"preview block in the multi-picture image", FarNote::PreviewInMultiPicture, 0, false},
    };
    for (const auto& c : cases)
    {
        for (const bool big : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (big ? ", big-endian" : ", little-endian"));
            const FarNoteFile source = BuildFarNoteFile(FarNoteOf(c.kind, big, c.noteAt, c.jfif));
            const std::string path = Put("pic.jpg", source.jpeg);
            const std::string tags = MakerNoteTagsWithoutOffsets(path);
            const std::string warnings = Warnings(path);
            const std::string preview = RunExiftool("-b -PreviewImage '" + path + "'");
            // An empty preview before the write would equal an empty one after it, so the test
            // first makes sure that there is one, and that it is a run of bytes found in the
            // source file.
            ASSERT_NE(preview, "");
            ASSERT_NE(source.jpeg.find(preview), std::string::npos);

            testing::internal::CaptureStderr();
            ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
            // A corrected offset is an ordinary success, so the diagnostic output has to stay
            // silent; a message there would mean that the write went through with something left
            // behind.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(MakerNoteTagsWithoutOffsets(path), tags);
            EXPECT_EQ(Warnings(path), warnings);
            EXPECT_EQ(RunExiftool("-b -PreviewImage '" + path + "'"), preview);
            EXPECT_NEAR(ExiftoolNumber(path, "GPSLatitude"), 35 + 39 / 60.0 + 29.16 / 3600, 1e-6);
        }
    }
}

// Notes that point at a preview behind the picture in other ways than a directory's
// neighbouring start and length: at fixed places of a note that is no directory, its
// offset counted from the file's first byte ("STMN"), or at the maker's own tags, the
// preview's first byte 0x00 in place of 0xFF (Make "Minolta").
enum class PreviewWay
{
    FixedPlaces,
    MakersTags,
};

// A complete picture together with what is needed to follow its pointer by hand. The preview
// begins at `base` plus the 32-bit number stored at `pointerAt`.
struct PreviewBehind
{
    std::string jpeg;
    std::string preview;
    size_t pointerAt = 0; // file position of the note's offset to the preview
    int64_t base = 0;     // file position the offset counts from
};

PreviewBehind PictureWithPreviewBehind(PreviewWay way, bool big)
{
    PreviewBehind result;
    JpegSpec small;
    small.width = 32;
    small.height = 24;
    small.seed = 5;
    std::string preview = EncodeJpeg(small);
    const std::string make =
        way == PreviewWay::FixedPlaces ? "Samsung Techwin" : "Minolta Co., Ltd.";
    // The stored preview differs from a real JPEG in this one byte, so a search for FF D8 does not
    // find it. It can be reached only through the note's own offset and length.
    if (way == PreviewWay::MakersTags)
        preview[0] = '\0';
    // Builds the whole picture for a given preview position. It is called twice: with 0 just to
    // learn the length, then with the real place. In the first call `previewAt - tiffHeader` wraps
    // around as an unsigned number, which does no harm because only the size of that result is
    // used.
    const auto build = [&](uint32_t previewAt)
    {
        TiffBytes b(big);
        const uint32_t makeLength = uint32_t(make.size() + 1);
        // The Exif IFD needs an even offset. With a make of 15 characters and its zero, 16 bytes,
        // it starts at 38 + 16 = 54, and the note 18 bytes later at 72; a make of 17 characters
        // gives 56 and 74.
        const uint32_t exifAt = 38 + ((makeLength + 1) & ~1u);
        const uint32_t noteAt = exifAt + 18;
        const uint32_t tiffHeader = 12;
        TiffBytes note(big);
        // In the fixed form the number at byte 8 is a position in the file and the length is at
        // byte 12. In the directory form the number is an offset from the TIFF header, so 12 is
        // subtracted.
        if (way == PreviewWay::FixedPlaces)
            note.Text("STMN0100").U32(previewAt).U32(uint32_t(preview.size())).PadTo(32);
        else
            note.U16(3)
                .InlineEntry(0x0000, 7, 4, {'M', 'L', 'T', '0'})
                .Entry(0x0088, 4, 1, previewAt - tiffHeader)
                .Entry(0x0089, 4, 1, uint32_t(preview.size()))
                .U32(0);
        b.Header().U16(2).Entry(271, 2, makeLength, 38).Entry(XP_TAG_EXIF_IFD, 4, 1, exifAt).U32(0);
        b.Text(make).U8(0).PadTo(exifAt);
        b.U16(1)
            .Entry(XP_TAG_MAKER_NOTE, 7, uint32_t(note.Size()), noteAt)
            .U32(0)
            .Raw(note.Bytes());
        JpegSpec spec;
        spec.markers = {
            {0xE1, std::string("Exif\0\0", 6) + std::string(b.Bytes().begin(), b.Bytes().end())}};
        return EncodeJpeg(spec);
    };
    const std::string first = build(0);
    const uint32_t at = uint32_t((first.size() + 1) & ~size_t(1));
    const std::string picture = build(at);
    EXPECT_EQ(picture.size(), first.size());
    // At most one filler byte goes between picture and preview, to bring the preview to an even
    // position.
    result.jpeg = picture + std::string(at - picture.size(), '\xFF') + preview;
    result.preview = preview;
    // Repeats the layout of the lambda as a file position, with 12 for the TIFF header in front:
    // for the make of 15 characters 12 + 38 + 16 + 18 = 84. The two calculations have to be
    // changed together.
    const size_t noteAt = 12 + 38 + ((make.size() + 2) & ~size_t(1)) + 18;
    // In the fixed form the pointer is 8 bytes into the note. In the directory form it is the
    // value field of the second entry: 2 for the entry count, 12 for the first entry and 8 for the
    // tag, type and count of the second.
    result.pointerAt = way == PreviewWay::FixedPlaces ? noteAt + 8 : noteAt + 2 + 12 + 8;
    result.base = way == PreviewWay::FixedPlaces ? 0 : 12;
    return result;
}

// The preview the note's offset leads to in `file`.
std::string PreviewThroughTheNote(const std::string& file, const PreviewBehind& source, bool big)
{
    // The pointer is read at the same file position in both files. This works because the written
    // EXIF segment also begins at 2 and the note keeps its offset within it.
    const auto* p = reinterpret_cast<const uint8_t*>(file.data()) + source.pointerAt;
    // The top byte is widened to uint32_t before the shift, since a value of 0x80 or more moved up
    // by 24 would not fit in an int.
    const uint32_t offset = big ? uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                : uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    const size_t at = size_t(source.base) + offset;
    // A pointer past the end gives an empty string, so the comparison fails with a message, where
    // substr would throw.
    return at < file.size() ? file.substr(at, source.preview.size()) : std::string();
}

TEST_F(JpegWriteTest, APreviewBehindThePictureIsRepointedHoweverTheNoteGivesIt)
{
    ASSERT_TRUE(HaveExiftool());
    for (const PreviewWay way : {PreviewWay::FixedPlaces, PreviewWay::MakersTags})
    {
        for (const bool big : {false, true})
        {
            SCOPED_TRACE(
                std::string(way == PreviewWay::FixedPlaces ? "fixed places" : "maker's tags") +
                (big ? ", big-endian" : ", little-endian"));
            const PreviewBehind source = PictureWithPreviewBehind(way, big);
            const std::string path = Put("pic.jpg", source.jpeg);
            const std::string tags = MakerNoteTagsWithoutOffsets(path);
            const std::string warnings = Warnings(path);
            // Confirms the hand-built file first: the pointer must lead to the preview before the
            // write, or the check afterwards would tell nothing about the writer.
            ASSERT_EQ(PreviewThroughTheNote(source.jpeg, source, big), source.preview);
            ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
            const std::string written = ReadBytes(path);
            // The file must have grown, for then the preview has moved and an offset left alone
            // would be wrong.
            EXPECT_GT(written.size(), source.jpeg.size());
            EXPECT_EQ(PreviewThroughTheNote(written, source, big), source.preview);
            EXPECT_EQ(MakerNoteTagsWithoutOffsets(path), tags);
            EXPECT_EQ(Warnings(path), warnings);
        }
    }
}

// A note whose block of bytes lies behind the picture and counts the offsets inside it
// from its own first byte: when the picture grows the block moves, the note's offset to
// it is corrected, and the block's own offsets, which moved with it, stay as they are.
TEST_F(JpegWriteTest, ABlockBehindThePictureKeepsTheOffsetsCountedFromItself)
{
    for (const bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        TiffBytes block(big);
        // The directory takes 2 + 12 + 4 = 18 bytes, so the text lies at 18 counted from the
        // block's own start. That number remains right wherever the block goes.
        block.U16(1).Entry(0x0001, 2, 8, 18).U32(0).Text(std::string("SERIAL1", 8));
        const auto build = [&](uint32_t blockAt)
        {
            TiffBytes b(big);
            // The make of 22 bytes fills 38 to 60, the Exif IFD 60 to 78, and the note begins at
            // 78. Its 30 bytes are two entries: 2 + 24 + 4.
            b.Header().U16(2).Entry(271, 2, 22, 38).Entry(XP_TAG_EXIF_IFD, 4, 1, 60).U32(0);
            b.Text(std::string("EASTMAN KODAK COMPANY", 22));
            b.U16(1).Entry(XP_TAG_MAKER_NOTE, 7, 30, 78).U32(0);
            b.U16(2).InlineEntry(0x0001, 7, 4, {'0', '1', '0', '0'});
            // The note's offset to the block counts from the TIFF header, hence the 12 taken off
            // the file position. The offset inside the block has a different origin, and the
            // writer must treat the two differently.
            b.Entry(0xfc05, 7, uint32_t(block.Size()), blockAt - 12).U32(0);
            JpegSpec spec;
            spec.markers = {{0xE1, std::string("Exif\0\0", 6) +
                                       std::string(b.Bytes().begin(), b.Bytes().end())}};
            return EncodeJpeg(spec);
        };
        const std::string first = build(0);
        const uint32_t at = uint32_t((first.size() + 1) & ~size_t(1));
        const std::string picture = build(at);
        const std::string path =
            Put("pic.jpg", picture + std::string(at - picture.size(), '\xFF') +
                               std::string(block.Bytes().begin(), block.Bytes().end()));
        testing::internal::CaptureStderr();
        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Through the note's offset (in its second entry's field) to the block, and through
        // the block's offset to its text.
        const std::string written = ReadBytes(path);
        const auto get32 = [&](size_t p)
        {
            const auto* q = reinterpret_cast<const uint8_t*>(written.data()) + p;
            return big ? uint32_t(q[0]) << 24 | q[1] << 16 | q[2] << 8 | q[3]
                       : uint32_t(q[3]) << 24 | q[2] << 16 | q[1] << 8 | q[0];
        };
        // The field read is at 12 + 78 + 2 + 12 + 8 = 112: the TIFF header, the note, its entry
        // count, its first entry and the first 8 bytes of the second. The 12 in front turns the
        // offset found there back into a file position.
        const size_t blockAt = 12 + size_t(get32(12 + 78 + 2 + 12 + 8));
        // The block has to lie further back than before. Together with the comparison of its bytes
        // this shows that it moved and that nothing inside it was rewritten.
        ASSERT_GT(blockAt, size_t(at));
        ASSERT_LE(blockAt + block.Size(), written.size());
        EXPECT_EQ(written.substr(blockAt, block.Size()),
                  std::string(block.Bytes().begin(), block.Bytes().end()));
    }
}

// A segment nearly full: another maker's note, the thumbnail, and the note's preview
// behind the thumbnail, which keeps them all in place with the note. The thumbnail stays
// where it is, pointed at as before, instead of taking a second place the segment has no
// room for.
TEST_F(JpegWriteTest, AThumbnailAmongTheBytesANoteKeepsStaysInPlace)
{
    ASSERT_TRUE(HaveExiftool());
    const std::string thumbnail = ThumbnailJpeg();
    // The parts in front add up to 122: header and IFD0 to 38, the make to 44, the Exif IFD to 62,
    // the note to 92 and IFD1 to 122. The preview starts at the next even place, with one or two
    // bytes between it and the thumbnail.
    const uint32_t thumbAt = 122, previewAt = uint32_t(thumbAt + thumbnail.size() + 2) & ~1u;
    // The TIFF block ends at exactly 64000. A segment can hold 65535 - 2 - 6 = 65527 bytes of it,
    // so 1527 are left for the GPS directory and anything else that has to be written anew.
    const uint32_t previewLength = 64000 - previewAt;
    TiffBytes b;
    b.Header().U16(2).Entry(271, 2, 6, 38).Entry(XP_TAG_EXIF_IFD, 4, 1, 44).U32(92);
    b.Text(std::string("Canon", 6));
    b.U16(1).Entry(XP_TAG_MAKER_NOTE, 7, 30, 62).U32(0);
    b.U16(2).Entry(0x0201, 4, 1, previewAt).Entry(0x0202, 4, 1, previewLength).U32(0);
    b.U16(2).Entry(513, 4, 1, thumbAt).Entry(514, 4, 1, uint32_t(thumbnail.size())).U32(0);
    b.Text(thumbnail).PadTo(previewAt);
    // The two markers take 4 bytes and the filler the rest, so the preview is exactly
    // `previewLength` long and the block ends with it.
    b.Text(std::string("\xFF\xD8", 2) + std::string(previewLength - 4, 'p') + "\xFF\xD9");
    JpegSpec spec;
    spec.markers = {
        {0xE1, std::string("Exif\0\0", 6) + std::string(b.Bytes().begin(), b.Bytes().end())}};
    const std::string path = Put("pic.jpg", EncodeJpeg(spec));
    const std::string tags = MakerNoteTagsWithoutOffsets(path);
    ASSERT_EQ(RunExiftool("-b -ThumbnailImage '" + path + "'"), thumbnail);
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
    EXPECT_EQ(RunExiftool("-b -ThumbnailImage '" + path + "'"), thumbnail);
    EXPECT_EQ(MakerNoteTagsWithoutOffsets(path), tags);
    const std::string written = ReadBytes(path);
    // The preview is compared at its old offset from the TIFF header, so neither it nor the note's
    // pointer to it may have changed.
    EXPECT_EQ(written.substr(12 + previewAt, previewLength),
              std::string(b.Bytes().begin() + previewAt, b.Bytes().end()));
    EXPECT_NEAR(ExiftoolNumber(path, "GPSLatitude"), 35 + 39 / 60.0 + 29.16 / 3600, 1e-6);
}

// A trailer some programs append behind the picture ("AXS!" big-endian, "AXS*"
// little-endian) whose offsets count from the file's first byte: when the picture grows
// it moves, and its offsets move with it, so readers find its entries where they are.
TEST_F(JpegWriteTest, AnAppendedTrailerWithOffsetsFromTheFilesStartIsRepointed)
{
    ASSERT_TRUE(HaveExiftool());
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment({})}};
    const std::string picture = EncodeJpeg(spec);
    for (const bool big : {true, false})
    {
        SCOPED_TRACE(big ? "AXS!" : "AXS*");
        const std::string tag = big ? "AXS!" : "AXS*";
        const std::string text = "a caption behind the picture";
        // The trailer's offsets count from the first byte of the file, so the size of the picture
        // is also the trailer's starting position.
        const uint32_t start = uint32_t(picture.size());
        TiffBytes t(big);
        t.Text(tag).U16(1).U16(1).U32(0);                               // header, one entry
        // The text lies behind the header of 12 bytes and this entry of 12 bytes, at start + 24.
        // After the write both this number and the start repeated in the footer have to be larger
        // by the growth of the picture.
        t.Text("TEXT").U32(uint32_t(text.size())).U32(start + 12 + 12); // the entry
        t.Text(text).Text(tag).U32(start).U32(0);                       // its text, the footer
        const std::string path =
            Put("pic.jpg", picture + std::string(t.Bytes().begin(), t.Bytes().end()));
        // Makes sure exiftool finds the caption in the source, so a failure after the write can be
        // put down to the move.
        ASSERT_EQ(RunExiftool("-s -s -s -AFCP:Text '" + path + "'"), text + "\n");
        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        // The result is longer than picture and trailer were together, so the trailer did not stay
        // at its old position.
        EXPECT_GT(ReadBytes(path).size(), picture.size() + t.Size());
        EXPECT_EQ(RunExiftool("-s -s -s -AFCP:Text '" + path + "'"), text + "\n");
        EXPECT_EQ(Warnings(path), "");
    }
}

// A block a reader takes only as far as it goes: an old GPS IFD whose entry has an
// unknown type (the write puts a new GPS IFD in its place), an IFD after IFD1 that cannot
// be read (the write drops every IFD after IFD1), a thumbnail declared a few bytes longer
// than the EXIF segment holds (readers take the declared bytes, which follow in the file).
std::string ExifWithOddities(bool big, int oddity, const std::string& thumbnail, uint32_t overshoot)
{
    TiffBytes b(big);
    b.Header();
    // Three entries end at 8 + 2 + 36 = 46, where the offset of IFD1 follows. The positions in the
    // comments below are offsets in this block, and the PadTo calls keep the later ones fixed when
    // something in front changes.
    b.U16(3).Entry(271, 2, 6, 50).Entry(XP_TAG_EXIF_IFD, 4, 1, 56).Entry(XP_TAG_GPS_IFD, 4, 1, 74);
    b.U32(104).Text(std::string("Canon", 6));    // 46: next is IFD1, 50: make
    b.U16(1).Entry(36867, 2, 20, 200).U32(0);    // 56: Exif IFD
    b.U16(2).InlineEntry(0, 1, 4, {2, 3, 0, 0}); // 74: GPS IFD
    // Type 0x30 is none that TIFF defines, so a reader cannot tell how long the value is. In the
    // other cases the entry is an ordinary short text.
    b.Entry(1, oddity == 0 ? 0x30 : 2, 2, 0).U32(0);
    b.PadTo(104);
    // 104: IFD1 with the thumbnail, its next IFD unreadable where asked
    b.U16(2).Entry(513, 4, 1, 230).Entry(514, 4, 1, uint32_t(thumbnail.size()) + overshoot);
    // The offset lies far beyond the block, so following it fails; 0 ends the chain of directories
    // as usual.
    b.U32(oddity == 1 ? 0x7F000000u : 0);
    b.PadTo(200).Text("2009:03:07 14:05:09").U8(0);
    b.PadTo(230).Text(thumbnail);
    return std::string("Exif\0\0", 6) + std::string(b.Bytes().begin(), b.Bytes().end());
}

TEST_F(JpegWriteTest, WritesWhatItDropsOrReplacesWholeAndThumbnailsCutShort)
{
    ASSERT_TRUE(HaveExiftool());
    const std::string thumbnail = ThumbnailJpeg();
    const struct
    {
        const char* name;
        // Chooses the fault in the block: 0 for the GPS entry, 1 for the directory after IFD1.
        // With 2 neither applies, and the overshoot alone makes the difference.
        int oddity;
        uint32_t overshoot;
    } cases[] = {
        {"GPS entry of an unknown type", 0, 0},
        {"unreadable IFD after IFD1", 1, 0},
        {"thumbnail 13 bytes past the segment", 2, 13},
        {"thumbnail 31 bytes past the segment", 2, 31},
    };
    for (const auto& c : cases)
    {
        for (const bool big : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (big ? ", big-endian" : ", little-endian"));
            JpegSpec spec;
            spec.markers = {{0xE1, ExifWithOddities(big, c.oddity, thumbnail, c.overshoot)}};
            const std::string source = EncodeJpeg(spec);
            const std::string path = Put("pic.jpg", source);
            const std::string thumb = RunExiftool("-b -ThumbnailImage '" + path + "'");
            // Only the beginning is compared, because a thumbnail declared too long is read with
            // the 13 or 31 bytes that follow it in the file.
            ASSERT_EQ(thumb.substr(0, thumbnail.size()), thumbnail);

            testing::internal::CaptureStderr();
            ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            // The thumbnail must read back with the surplus bytes it had before, although other
            // data follows the EXIF segment's end now. The writer therefore has to carry the
            // declared length, not only what the segment held.
            EXPECT_EQ(RunExiftool("-b -ThumbnailImage '" + path + "'"), thumb);
            EXPECT_EQ(RunExiftool("-s -s -s -Make -DateTimeOriginal '" + path + "'"),
                      "Canon\n2009:03:07 14:05:09\n");
            EXPECT_NEAR(ExiftoolNumber(path, "GPSLatitude"), 35 + 39 / 60.0 + 29.16 / 3600, 1e-6);
        }
    }
}

// Real camera pictures small enough to keep: exiftool reads the same maker note, the same
// preview and no new warning after the write.
TEST_F(JpegWriteTest, RealCameraPicturesKeepTheirMakerNotes)
{
    ASSERT_TRUE(HaveExiftool());
    const std::string fixtures = std::string(TRAILMARK_SOURCE_DIR) + "/media/tests/fixtures/";
    for (const char* name : {"olympus-fe370.jpg", "nikon-p1.jpg"})
    {
        SCOPED_TRACE(name);
        const std::string path = Put(name, ReadBytes(fixtures + name));
        // Stops at a fixture that was not found or is empty, before the comparisons below could
        // run on nothing.
        ASSERT_GT(std::filesystem::file_size(path), 0u);
        const std::string tags = MakerNoteTagsWithoutOffsets(path);
        const std::string warnings = Warnings(path);
        const std::string preview = RunExiftool("-b -PreviewImage '" + path + "'");
        // The tags have to be there, while the preview may be empty: for a picture without one the
        // later comparison just confirms that none appeared.
        ASSERT_NE(tags, "");

        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        EXPECT_EQ(MakerNoteTagsWithoutOffsets(path), tags);
        EXPECT_EQ(Warnings(path), warnings);
        EXPECT_EQ(RunExiftool("-b -PreviewImage '" + path + "'"), preview);
    }
}

// Describes one system call to be made to fail: which call, with which errno value, on paths that
// contain `pathPart`, and after how many matching calls have been let through.
struct FaultCase
{
    const char* name;
    XpFileCall call;
    int error;
    const char* pathPart;
    int skip;
};

TEST_F(JpegWriteTest, AFailureAtAnyStepLeavesTheOriginalAndNoTemporaryFile)
{
    // Large enough for several output buffers, so a write can fail midway.
    JpegSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.quality = 98;
    spec.markers = {{0xE1, ExifSegment({})}};
    const std::string original = EncodeJpeg(spec);
    // More than three times 64 KiB, so that letting the first write through and failing the next
    // one leaves a temporary file that is partly written.
    ASSERT_GT(original.size(), 3u * 65536u);
    // The path part decides which side fails: "/.trailmark-" matches the temporary file and
    // "pic.jpg" the picture itself. The rename is the last step in the list at which the picture
    // could still be lost.
    const FaultCase cases[] = {
        {"disk full at once", XpFileCall::Write, ENOSPC, "/.trailmark-", 0},
        {"disk full later", XpFileCall::Write, ENOSPC, "/.trailmark-", 1},
        {"flush fails", XpFileCall::Sync, EIO, "/.trailmark-", 0},
        {"permission bits fail", XpFileCall::Chmod, EPERM, "/.trailmark-", 0},
        {"rename fails", XpFileCall::Rename, EXDEV, "pic.jpg", 0},
        {"temporary cannot be made", XpFileCall::Open, EACCES, "/.trailmark-", 0},
        {"source vanished", XpFileCall::Open, ENOENT, "pic.jpg", 0},
        {"source read fails", XpFileCall::Read, EIO, "pic.jpg", 0},
    };
    for (const FaultCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Put("pic.jpg", original);
        {
            // The fault ends with this inner block. It has to, because reading the picture back
            // afterwards opens and reads the same path and would run into it.
            XpFileFault fault(c.call, c.error, Wide(c.pathPart), c.skip);
            EXPECT_NE(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
            // Shows that the intended call was really reached. Otherwise a write that failed early
            // for some other reason would pass for the case.
            EXPECT_GT(fault.Hits(), 0);
        }
        EXPECT_TRUE(ReadBytes(path) == original);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
    }
}

TEST_F(JpegWriteTest, ReplacementKeepsPermissionBitsAndSkipsTakenNames)
{
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment({})}};
    const std::string path = Put("pic.jpg", EncodeJpeg(spec));
    // A neighbour with a name derived from the picture's. It must be neither used for the new file
    // nor removed with the temporary one.
    Put("pic.jpg-0", "someone else's file");
    // 0640 differs from the bits a new file usually gets, so finding it afterwards shows that the
    // replacement took over the old file's mode.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(folder + "/pic.jpg-0"), "someone else's file");
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"pic.jpg", "pic.jpg-0"}));
}

// Each case must return its own error, print its exact message, leave the bytes alone and add no
// file. The messages are part of what is checked, so a changed wording has to be changed here as
// well.
TEST_F(JpegWriteTest, RefusesWhatItMustNotWrite)
{
    JpegSpec withExif;
    withExif.markers = {{0xE1, ExifSegment({})}};
    const std::string good = EncodeJpeg(withExif);
    std::string noTable = good;
    noTable[noTable.find("\xFF\xC0") + 12] = 3; // the first component names an undefined table
    JpegSpec bigExif;
    // The padded block still fits in a segment, whose payload can be 65533 bytes, but the GPS
    // directory no longer fits beside it.
    bigExif.markers = {{0xE1, ExifSegment(PaddedExif(65200))}};
    // Moved, the note would leave room; where it must stay, what grows ends past 64 KiB.
    JpegSpec farNote;
    farNote.markers = {{0xE1, ExifWithForeignNoteAt(65200)}};
    // What the note reaches fills the segment, and the GPS directory must go behind it.
    FarNoteSpec fullSegment;
    fullSegment.kind = FarNote::PreviewBehind;
    // With 65152 bytes for the preview alone, and the note and directories in front of it, there
    // is no room behind it for a new directory.
    fullSegment.preview = std::string("\xFF\xD8", 2) + std::string(65150, 'p');
    std::string badIfd0 = good;
    const size_t tiffHeader = badIfd0.find(std::string("Exif\0\0", 6)) + 6;
    // The offset of IFD0 is 4 bytes into the TIFF header. Four equal bytes read as the same number
    // in either byte order.
    badIfd0.replace(tiffHeader + 4, 4, "\x7F\x7F\x7F\x7F"); // IFD0 far behind the segment
    std::string badExif = good; // IFD0 reads, its Exif IFD lies far behind the segment
    // The eight bytes searched for are the start of a little-endian entry: tag 0x8769, type 4,
    // count 1. The value behind them is the offset of the Exif IFD, so IFD0 itself remains
    // readable.
    badExif.replace(badExif.find(std::string("\x69\x87\x04\x00\x01\x00\x00\x00", 8)) + 8, 4,
                    "\x7F\x7F\x7F\x7F");
    // Two stray bytes behind the XMP segment that follows the EXIF segment.
    JpegSpec withXmp;
    withXmp.markers = {{0xE1, ExifSegment({})}, {0xE1, XmpSegment()}};
    std::string stray = EncodeJpeg(withXmp);
    // The walk starts behind SOI and steps over two segments, EXIF and XMP, each 2 marker bytes
    // plus its stated length. It ends where the next marker begins, and the expected message names
    // this same position.
    size_t strayAt = 2;
    for (int segment = 0; segment < 2; ++segment)
        strayAt += 2 + (uint8_t(stray[strayAt + 2]) << 8 | uint8_t(stray[strayAt + 3]));
    stray.insert(strayAt, std::string("\0\0", 2));
    // A second EXIF segment, behind the picture's tables, as files put together carry it.
    std::string twoExif = good;
    // A whole segment is its payload and 4 bytes for marker and length. It is copied from right
    // behind SOI and put in again just before the frame header.
    const std::string exifSegment = twoExif.substr(2, 4 + ExifSegment({}).size());
    twoExif.insert(twoExif.find("\xFF\xC0"), exifSegment);
    struct Case
    {
        const char* name;
        std::string bytes;
        mode_t mode;
        XpError expected;
        // An empty text means that nothing may be printed. The read-only picture is such a case
        // and is told by its return value alone.
        std::string diagnostic = {}; // what the refusal tells the diagnostic output after the path
        std::string beforePath = {}; // and before it
    } cases[] = {
        {"read-only picture", good, 0444, XP_E_ACCESS_DENIED},
        {"no EXIF", EncodeJpeg(JpegSpec{}), 0644, XP_E_IMAGE_ITEM_MISSING,
         " is not written: it has no EXIF tags that can be read (no EXIF segment, or one cut "
         "short or broken before its first directory)\n"},
        {"not a JPEG", "GIF89a and then some bytes", 0644, XP_E_IMAGE_DATA,
         " is not written: it does not begin as a JPEG file\n"},
        {"library refuses the picture", noTable, 0644, XP_E_IMAGE_DATA,
         " cannot be taken by the JPEG library (Quantization table 0x03 was not defined), so "
         "it is not written\n",
         "the picture data of "},
        {"cut inside the EXIF segment", good.substr(0, 40), 0644, XP_E_IMAGE_ITEM_MISSING,
         " is not written: it has no EXIF tags that can be read (no EXIF segment, or one cut "
         "short or broken before its first directory)\n"},
        {"IFD0 offset outside the EXIF segment", badIfd0, 0644, XP_E_IMAGE_ITEM_MISSING,
         " is not written: it has no EXIF tags that can be read (no EXIF segment, or one cut "
         "short or broken before its first directory)\n"},
        {"one byte", "\xFF", 0644, XP_E_IMAGE_DATA,
         " is not written: it does not begin as a JPEG file\n"},
        {"EXIF grows past 64 KiB", EncodeJpeg(bigExif), 0644, XP_E_IMAGE_FAILED,
         " is not written: the new EXIF segment would outgrow 64 KiB\n"},
        {"another maker's note would have to move", EncodeJpeg(farNote), 0644, XP_E_IMAGE_FAILED,
         " is not written: the new EXIF segment would outgrow 64 KiB around the maker note, "
         "which has to keep its place\n"},
        {"a note's reach leaves no room in the segment", BuildFarNoteFile(fullSegment).jpeg, 0644,
         XP_E_IMAGE_FAILED,
         " is not written: the new EXIF segment would outgrow 64 KiB around the maker note, "
         "which has to keep its place\n"},
        {"stray bytes behind a segment", stray, 0644, XP_E_IMAGE_DATA,
         " is not written: 2 stray bytes follow its APP1 segment (marker FFE1) at byte " +
             std::to_string(strayAt) + ", where the next marker should begin\n"},
        {"a second EXIF segment", twoExif, 0644, XP_E_IMAGE_FAILED,
         " is not written: it holds more than one EXIF segment, and the write would keep "
         "only the first\n"},
        {"tags that cannot be read whole", badExif, 0644, XP_E_IMAGE_DATA,
         " cannot be read whole, so it is not written: IFD0/Exif: the IFD lies beyond the "
         "block's end\n",
         "the tags of "},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Put("pic.jpg", c.bytes);
        // The mode matters for the read-only case. Replacing a file by renaming another over it
        // needs write permission only for the folder, so a writer that did not look at the file's
        // own bits would succeed.
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.diagnostic.empty() ? "" : "trailmark: " + c.beforePath + path + c.diagnostic);
        EXPECT_TRUE(ReadBytes(path) == c.bytes);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
        // Restores write permission, without which the next case's Put could not write over the
        // read-only file.
        chmod(path.c_str(), 0644);
    }
}

// A picture that ends inside its compressed data has no EOI to tell where the picture
// ends and what follows it: it is refused, stays as it was, and the diagnostic output says
// why.
TEST_F(JpegWriteTest, APictureWhoseDataCannotBeReadWholeIsRefused)
{
    JpegSpec baseline;
    baseline.width = 200;
    baseline.height = 120;
    baseline.markers = {{0xE1, ExifSegment({})}};
    JpegSpec progressive = baseline;
    progressive.progressive = true;
    const std::string good = EncodeJpeg(baseline);
    const std::string goodProgressive = EncodeJpeg(progressive);
    const struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut inside the scan", good.substr(0, good.size() - 200)},
        {"cut inside a later progressive scan",
         goodProgressive.substr(0, goodProgressive.size() - 200)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Put("pic.jpg", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_E_IMAGE_DATA);
        // The two cases give the same message, so a progressive picture that already has complete
        // earlier scans is treated no differently from a baseline one.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "trailmark: the picture data of " + path +
                      " ends inside its compressed data, so it is not written\n");
        EXPECT_TRUE(ReadBytes(path) == c.bytes);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
    }
}

// A picture's tables, frame and scans go into the new file byte for byte, also where a
// scan holds damage the library would read past or stop at: a stray marker (as a bad card
// or copy leaves), a flipped bit, a progressive picture whose scans stop early. The new
// picture decodes exactly as the old one, the bytes after the damage stay, and the damage
// can still be repaired from them. Nothing is refused for it.
TEST_F(JpegWriteTest, DamageInsideAScanIsCarriedOverAsItIs)
{
    JpegSpec baseline;
    baseline.width = 200;
    baseline.height = 120;
    baseline.markers = {{0xE1, ExifSegment({})}};
    JpegSpec progressive = baseline;
    progressive.progressive = true;
    JpegSpec optimised = baseline;
    optimised.optimize = true;
    const struct Case
    {
        std::string name;
        std::string bytes;
        bool decodes = true; // libjpeg stops at a reserved marker: no picture, before or after
    } cases[] = {
        {"TEM in a baseline scan", WithStrayMarker(EncodeJpeg(baseline), 0, 0x01)},
        {"reserved marker in a baseline scan", WithStrayMarker(EncodeJpeg(baseline), 0, 0x9F),
         false},
        {"APP5 in a baseline scan", WithStrayMarker(EncodeJpeg(baseline), 0, 0xE5)},
        {"a restart marker in a later progressive scan",
         WithStrayMarker(EncodeJpeg(progressive), 2, 0xD3)},
        {"APP5 in the first progressive scan", WithStrayMarker(EncodeJpeg(progressive), 0, 0xE5)},
        {"TEM in a scan with its own tables", WithStrayMarker(EncodeJpeg(optimised), 0, 0x01)},
        {"arithmetic-stray-marker.jpg", FixtureBytes("arithmetic-stray-marker.jpg")},
        {"extraneous-bytes.jpg", FixtureBytes("extraneous-bytes.jpg")},
        {"progressive-cut.jpg", FixtureBytes("progressive-cut.jpg")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        // Adds up the segments at the front, each with 4 bytes for marker and length, to find
        // where the tables and the frame begin. With no segments the result would be 2, right
        // behind SOI.
        size_t frame = 2; // behind SOI and the APPn and COM segments
        for (const auto& segment : ListSegments(c.bytes))
            frame += 4 + segment.second.size();
        const std::string frameAndScans = c.bytes.substr(frame);
        const std::string path = Put("pic.jpg", c.bytes);
        testing::internal::CaptureStderr();
        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const std::string written = ReadBytes(path);
        // Guards the subtraction below, which is unsigned and would wrap to a huge position if the
        // written file were shorter than the part it has to contain.
        ASSERT_GE(written.size(), frameAndScans.size());
        // The comparison runs from the end of the file because the front changes its length with
        // the new EXIF segment, while everything from the tables on must be the same bytes.
        EXPECT_TRUE(written.compare(written.size() - frameAndScans.size(), frameAndScans.size(),
                                    frameAndScans) == 0);
        const DecodedJpeg before = DecodeJpeg(c.bytes);
        // An empty pixel buffer means that the reference decode gave up. The case must say so in
        // advance, or two empty results would pass as equal pictures.
        EXPECT_EQ(before.rgb.empty(), !c.decodes);
        EXPECT_TRUE(DecodeJpeg(written).rgb == before.rgb);
        XpGPSInfo back;
        EXPECT_EQ(jpeg.ReadGPSInfo(Wide(path), back), XP_S_OK);
    }
}

// The written picture reads as the source's coefficients, whatever its tables: the
// fixture's AC tables hold symbols of sizes the standard tables lack (re-encoded with
// those, its scan would read back as other values), and its own tables go over with it.
TEST_F(JpegWriteTest, AWrittenPictureReadsBackAsTheSourcesCoefficients)
{
    const std::string oversize = FixtureBytes("oversize-ac-symbols.jpg");
    // The exact size ties the test to this one fixture, and the two checks below confirm that it
    // can be read without warnings before anything is written.
    ASSERT_EQ(oversize.size(), 1246u);
    ASSERT_FALSE(ReadJpegCoefficients(oversize).values.empty());
    ASSERT_EQ(ReadJpegCoefficients(oversize).warnings, 0);
    struct Source
    {
        std::string name;
        std::string bytes;
    };
    std::vector<Source> sources = {{"oversize-ac-symbols.jpg", oversize}};
    for (const CorpusCase& c : Corpus())
        sources.push_back({c.name, EncodeJpeg(c.spec)});
    for (const Source& source : sources)
    {
        SCOPED_TRACE(source.name);
        const std::string path = Put("pic.jpg", source.bytes);
        testing::internal::CaptureStderr();
        ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const JpegCoefficients written = ReadJpegCoefficients(ReadBytes(path));
        EXPECT_EQ(written.warnings, 0);
        // Coefficients are what the scan itself encodes, before any scaling or rounding to pixels,
        // so equality here is stricter than equal pictures. Zero warnings above rule out that a
        // damaged scan was patched up on the way.
        EXPECT_TRUE(written.values == ReadJpegCoefficients(source.bytes).values);
    }
}

TEST_F(JpegWriteTest, WriteAsNeverTouchesAnExistingTarget)
{
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment({})}};
    const std::string source = Put("src.jpg", EncodeJpeg(spec));
    const std::string existing = Put("dst.jpg", "keep me");
    // The target comes first and the source second. An existing target is an error even though the
    // source is fine, and its content must survive.
    EXPECT_EQ(jpeg.WriteGPSInfoAs(Wide(existing), Wide(source), gps, true), XP_E_ALREADY_EXISTS);
    EXPECT_EQ(ReadBytes(existing), "keep me");

    const std::string fresh = folder + "/new.jpg";
    ASSERT_EQ(jpeg.WriteGPSInfoAs(Wide(fresh), Wide(source), gps, true), XP_S_OK);
    XpGPSInfo back;
    EXPECT_EQ(jpeg.ReadGPSInfo(Wide(fresh), back), XP_S_OK);

    const std::string noExif = Put("plain.jpg", EncodeJpeg(JpegSpec{}));
    // A refused source must not leave an empty or partial target either: "out.jpg" is absent from
    // the listing below.
    EXPECT_EQ(jpeg.WriteGPSInfoAs(Wide(folder + "/out.jpg"), Wide(noExif), gps, true),
              XP_E_IMAGE_ITEM_MISSING);
    EXPECT_EQ(FolderNames(folder),
              (std::vector<std::string>{"dst.jpg", "new.jpg", "plain.jpg", "src.jpg"}));
}

TEST_F(JpegWriteTest, ALinkedPictureIsReplacedWhereItLives)
{
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment({})}};
    const std::string path = Put("pic.jpg", EncodeJpeg(spec));
    const std::string link = folder + "/link.jpg";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    // The write is given the link, and the GPS data is then looked for through the real path. A
    // rename onto the link's own name would put a regular file in its place and leave the picture
    // unchanged.
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(link), gps, true), XP_S_OK);
    struct stat info = {};
    // lstat looks at the link itself, where stat would follow it and report on the picture.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    XpGPSInfo back;
    EXPECT_EQ(jpeg.ReadGPSInfo(Wide(path), back), XP_S_OK);
}

TEST_F(JpegWriteTest, MakerNoteValueIsRewrittenThroughTheSameReplacement)
{
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment({})}};
    const std::string plain = Put("plain.jpg", EncodeJpeg(spec));
    // The first picture is already on disk, so the spec can be used again with a maker note in
    // place of the plain EXIF block.
    spec.markers = {{0xE1, ExifSegment(MakerExif())}};
    const std::string path = Put("pic.jpg", EncodeJpeg(spec));
    ASSERT_EQ(jpeg.SetMakerNoteValue(Wide(path), 0xCAFE), XP_S_OK);
    XpFile file(Wide(path));
    ASSERT_EQ(file.Open(XP_FILE_READ), XP_S_OK);
    XpSharedPtr<XpTiffTagManager> tree = jpeg.GetTagManagerFromFile(file, 0);
    ASSERT_NE(tree.Get(), nullptr);
    ASSERT_NE(tree->GetMakerNoteIFD(), nullptr);
    const XpTiffTagDataBase* value = tree->GetMakerNoteIFD()->FindTag(0x2002, false);
    ASSERT_NE(value, nullptr);
    // The cast relies on the tag being stored as a LONG, and the write must therefore keep the
    // entry's type as well as set its value.
    EXPECT_EQ(static_cast<const XpTiffTagLong*>(value)->Values()[0], 0xCAFEu);
    const std::string before = ReadBytes(plain);
    // Without a maker note there is nothing to set. The call reports the missing item and must not
    // add a note or rewrite the file.
    EXPECT_EQ(jpeg.SetMakerNoteValue(Wide(plain), 1), XP_E_IMAGE_ITEM_MISSING);
    EXPECT_TRUE(ReadBytes(plain) == before);
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"pic.jpg", "plain.jpg"}));
}

TEST_F(JpegWriteTest, RemovingGpsLeavesNoPositionAndKeepsTheLength)
{
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment({})}};
    const std::string path = Put("pic.jpg", EncodeJpeg(spec));
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
    // The length is taken after the GPS write, since that step makes the file longer. The removal
    // that follows must leave it unchanged, so later parts of the file keep their positions.
    const size_t length = ReadBytes(path).size();
    ASSERT_EQ(jpeg.RemoveGPSInfo(Wide(path)), XP_S_OK);
    XpGPSInfo back;
    // The removal is checked with two readers: the class itself must report the item as missing,
    // and exiftool must find no latitude either.
    EXPECT_EQ(jpeg.ReadGPSInfo(Wide(path), back), XP_E_IMAGE_ITEM_MISSING);
    EXPECT_EQ(ReadBytes(path).size(), length);
    EXPECT_EQ(RunExiftool("-s -s -s -GPSLatitude '" + path + "'"), "");
}

} // namespace
