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
#include "support/JpegTestData.h"
#include "support/TiffTestData.h"

namespace
{

XpString Wide(const std::string& path)
{
    return XpFileSys::FromNative(path.c_str());
}

// exiftool's view of a file, "[group] tag" -> value, without what a rewrite changes by
// design (file facts, DateTime, ExifVersion, the GPS IFD, the thumbnail's place).
std::map<std::string, std::string> TagsOf(const std::string& path)
{
    std::map<std::string, std::string> tags;
    std::istringstream lines(RunExiftool("-a -s -G1 -n '" + path + "'"));
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t colon = line.find(" : ");
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(' ') + 1);
        static const char* const skipped[] = {"[System]",    "[File]",         "[ExifTool]",
                                              "[Composite]", "[GPS]",          "ModifyDate",
                                              "ExifVersion", "ThumbnailOffset"};
        bool skip = false;
        for (const char* s : skipped)
            skip |= key.find(s) != std::string::npos;
        if (!skip)
            tags[key] = line.substr(colon + 3);
    }
    return tags;
}

ExifSpec BigEndianExif(int orientation)
{
    ExifSpec spec = OrientedExif(orientation);
    spec.bigEndian = true;
    return spec;
}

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

double ExiftoolNumber(const std::string& path, const std::string& tag)
{
    return std::atof(RunExiftool("-n -s -s -s -" + tag + " '" + path + "'").c_str());
}

class JpegWriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        FillCameraGps(gps);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string Put(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        WriteBytes(path, bytes);
        return path;
    }

    std::string folder;
    XpGPSInfo gps;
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

    JpegSpec jfif;
    jfif.jfif = true;
    jfif.markers = {{0xE1, exif}};
    corpus.push_back({"jfif first", jfif});

    JpegSpec rich;
    std::vector<std::string> icc = IccSegments(std::string(3000, 'c'), 2);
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
    std::vector<std::pair<int, std::string>> out;
    for (const auto& s : source)
        if (s.first == 0xE2 && s.second.compare(0, 4, std::string("MPF", 4)) == 0)
            out.push_back(s);
    for (const auto& s : source)
    {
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

        EXPECT_NEAR(ExiftoolNumber(path, "GPSLatitude"), 35 + 39 / 60.0 + 29.16 / 3600, 1e-6);
        EXPECT_NEAR(ExiftoolNumber(path, "GPSLongitude"), 139 + 44 / 60.0 + 28.86 / 3600, 1e-6);
        EXPECT_NEAR(ExiftoolNumber(path, "GPSAltitude"), -42.5, 1e-6);
        EXPECT_EQ(TagsOf(path), TagsOf(reference));
        EXPECT_EQ(RunExiftool("-s -s -s -ExifVersion '" + path + "'"), "0221\n");

        const DecodedJpeg before = DecodeJpeg(source), after = DecodeJpeg(written);
        EXPECT_EQ(before.width, after.width);
        EXPECT_TRUE(before.rgb == after.rgb);

        const auto segments = ListSegments(written);
        ASSERT_FALSE(segments.empty());
        EXPECT_EQ(segments[0].first, 0xE1);
        EXPECT_EQ(segments[0].second.compare(0, 6, std::string("Exif\0\0", 6)), 0);
        EXPECT_EQ(std::vector(segments.begin() + 1, segments.end()),
                  ExpectedOrder(ListSegments(source)));
        EXPECT_EQ(RestartIntervalOf(written), c.spec.restartInterval);

        XpGPSInfo back;
        ASSERT_EQ(jpeg.ReadGPSInfo(Wide(path), back), XP_S_OK);
        uint32_t num = 0, den = 0;
        ASSERT_TRUE(back.GPSAltitude.Get(&num, &den));
        EXPECT_EQ(num, 425u);
        EXPECT_EQ(den, 10u);
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"pic.jpg", "reference.jpg"}));
    }
}

TEST_F(JpegWriteTest, ThumbnailIsCarriedAndRepointed)
{
    ExifSpec exif;
    exif.thumbnail = ThumbnailJpeg();
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment(exif)}};
    const std::string path = Put("pic.jpg", EncodeJpeg(spec));
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
    EXPECT_EQ(RunExiftool("-b -ThumbnailImage '" + path + "'"), exif.thumbnail);
    EXPECT_EQ(RunExiftool("-n -s -s -s -IFD1:Compression -IFD1:XResolution -IFD1:ResolutionUnit '" +
                          path + "'"),
              "6\n72\n2\n");
    const int offset =
        std::atoi(RunExiftool("-n -s -s -s -ThumbnailOffset '" + path + "'").c_str());
    const std::string written = ReadBytes(path);
    EXPECT_EQ(written.substr(size_t(offset), exif.thumbnail.size()), exif.thumbnail);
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
    source += "APPENDED";
    const std::string path = Put("mp.jpg", source);
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);

    const std::string written = ReadBytes(path);
    const auto entries = MpEntries(written);
    ASSERT_EQ(entries.size(), 3u);
    const int64_t header = MpHeaderPosition(written);
    const uint32_t primarySize = entries[0][1];
    EXPECT_EQ(written.substr(primarySize - 2, 2), "\xFF\xD9");
    EXPECT_EQ(written.substr(size_t(header + entries[1][2]), entries[1][1]), dep1);
    EXPECT_EQ(written.substr(size_t(header + entries[2][2]), entries[2][1]), dep2);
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
    ASSERT_EQ(tiffHeader, 30u);
    // The block goes behind the picture, at an even place; pointing at it changes no size.
    const size_t blockAt = (first.size() + 1) & ~size_t(1);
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
    EXPECT_EQ(written.substr(12 + tree->GetMakerPreviewOffset(), tree->GetMakerPreviewLength()),
              block);
}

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
    ASSERT_GT(original.size(), 3u * 65536u);
    const FaultCase cases[] = {
        {"disk full at once", XpFileCall::Write, ENOSPC, "/.trailmark-", 0},
        {"disk full later", XpFileCall::Write, ENOSPC, "/.trailmark-", 2},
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
            XpFileFault fault(c.call, c.error, Wide(c.pathPart), c.skip);
            EXPECT_NE(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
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
    Put("pic.jpg-0", "someone else's file");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(folder + "/pic.jpg-0"), "someone else's file");
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"pic.jpg", "pic.jpg-0"}));
}

TEST_F(JpegWriteTest, RefusesWhatItMustNotWrite)
{
    JpegSpec withExif;
    withExif.markers = {{0xE1, ExifSegment({})}};
    const std::string good = EncodeJpeg(withExif);
    std::string noTable = good;
    noTable[noTable.find("\xFF\xC0") + 12] = 3; // the first component names an undefined table
    JpegSpec bigExif;
    bigExif.markers = {{0xE1, ExifSegment(PaddedExif(65200))}};
    struct Case
    {
        const char* name;
        std::string bytes;
        mode_t mode;
        XpError expected;
    } cases[] = {
        {"read-only picture", good, 0444, XP_E_ACCESS_DENIED},
        {"no EXIF", EncodeJpeg(JpegSpec{}), 0644, XP_E_IMAGE_ITEM_MISSING},
        {"not a JPEG", "GIF89a and then some bytes", 0644, XP_E_IMAGE_DATA},
        {"cut inside the scan", good.substr(0, good.size() - 200), 0644, XP_E_IMAGE_DATA},
        {"library refuses the picture", noTable, 0644, XP_E_IMAGE_DATA},
        {"cut inside a segment", good.substr(0, 40), 0644, XP_E_END_OF_DATA},
        {"EXIF grows past 64 KiB", EncodeJpeg(bigExif), 0644, XP_E_IMAGE_FAILED},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Put("pic.jpg", c.bytes);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), c.expected);
        EXPECT_TRUE(ReadBytes(path) == c.bytes);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
        chmod(path.c_str(), 0644);
    }
}

TEST_F(JpegWriteTest, WriteAsNeverTouchesAnExistingTarget)
{
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment({})}};
    const std::string source = Put("src.jpg", EncodeJpeg(spec));
    const std::string existing = Put("dst.jpg", "keep me");
    EXPECT_EQ(jpeg.WriteGPSInfoAs(Wide(existing), Wide(source), gps, true), XP_E_ALREADY_EXISTS);
    EXPECT_EQ(ReadBytes(existing), "keep me");

    const std::string fresh = folder + "/new.jpg";
    ASSERT_EQ(jpeg.WriteGPSInfoAs(Wide(fresh), Wide(source), gps, true), XP_S_OK);
    XpGPSInfo back;
    EXPECT_EQ(jpeg.ReadGPSInfo(Wide(fresh), back), XP_S_OK);

    const std::string noExif = Put("plain.jpg", EncodeJpeg(JpegSpec{}));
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
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(link), gps, true), XP_S_OK);
    struct stat info = {};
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
    EXPECT_EQ(static_cast<const XpTiffTagLong*>(value)->Values()[0], 0xCAFEu);
    const std::string before = ReadBytes(plain);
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
    const size_t length = ReadBytes(path).size();
    ASSERT_EQ(jpeg.RemoveGPSInfo(Wide(path)), XP_S_OK);
    XpGPSInfo back;
    EXPECT_EQ(jpeg.ReadGPSInfo(Wide(path), back), XP_E_IMAGE_ITEM_MISSING);
    EXPECT_EQ(ReadBytes(path).size(), length);
    EXPECT_EQ(RunExiftool("-s -s -s -GPSLatitude '" + path + "'"), "");
}

} // namespace
