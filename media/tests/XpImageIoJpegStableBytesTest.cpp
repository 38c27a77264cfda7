// The GPS write gives the very same bytes whatever way it reads and writes the files: the
// new files of a set of varied pictures are compared with digests recorded from a writer
// known to be right. The time of the write ("now", stamped as DateTime) is masked first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/XpDateTime.h"
#include "foundation/XpFileSys.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpTiffTagManager.h"
#include "support/JpegTestData.h"
#include "support/TiffTestData.h"

namespace
{

// 64-bit FNV-1a: each byte is xored in first and the product taken afterwards. The product wraps
// modulo 2^64, which is well defined for unsigned numbers. The result is always 16 lower-case hex
// digits, leading zeros included, so it can be compared with the digest strings.
std::string Fnv1a(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes)
    {
        // Without the cast a byte such as 0xFF could be sign-extended where char is signed, and
        // change the upper bits of the hash too.
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Every date text of a second between `from` and `to` (and one either side) replaced by a
// fixed one: those are the stamps of the write's own time.
void MaskStamps(std::string* bytes, const XpDateTime& from, const XpDateTime& to)
{
    // Dates are counted in days, so one second is 1/86400.
    const double second = 1.0 / 86400;
    // Steps of half a second make sure that rounding in the day fraction cannot skip a whole
    // second.
    for (double day = from.GetDays() - 2 * second; day <= to.GetDays() + 2 * second;
         day += second / 2)
    {
        const XpStringA text = XpTiffFormatDateTime(XpDateTime(day));
        const std::string stamp(text.GetString(), size_t(text.GetLength()));
        // An empty text would be found at every position, and the loop below would never end.
        if (stamp.empty())
            continue;
        // The search resumes at the place just replaced; the mask holds no digits, so it cannot be
        // taken for a stamp again.
        for (size_t at = bytes->find(stamp); at != std::string::npos; at = bytes->find(stamp, at))
            bytes->replace(at, stamp.size(), "NOW:NO:NO NO:NO:NO");
    }
}

std::string Thumbnail()
{
    return EncodeJpeg({.width = 160, .height = 120, .seed = 9, .markers = {}});
}

// Encodes twice, because the preview's offset depends on the size of the picture that carries it.
// The first pass only measures. This works as long as writing the offset does not change the
// length of the Exif segment.
std::string WithMakerPreviewBehind()
{
    const std::string block = "PREVIEW-BLOCK-BYTES!";
    JpegSpec spec;
    ExifSpec exif;
    exif.makerNote = true;
    exif.makerPreviewLength = uint32_t(block.size());
    spec.markers = {{0xE1, ExifSegment(exif)}};
    const std::string first = EncodeJpeg(spec);
    // Rounds up to an even position: 1001 becomes 1002, and 1000 stays.
    const size_t blockAt = (first.size() + 1) & ~size_t(1);
    // Exif offsets count from the TIFF header. That lies 12 bytes into the file when the Exif
    // segment comes first: 2 for the start marker, 4 for the segment's marker and length, and 6
    // for the Exif signature.
    exif.makerPreviewOffset = uint32_t(blockAt - 12);
    spec.markers = {{0xE1, ExifSegment(exif)}};
    std::string rebuilt = EncodeJpeg(spec);
    // Fills the gap of at most one byte with a zero, so the block starts exactly where the offset
    // says.
    rebuilt.resize(blockAt, '\0');
    return rebuilt + block;
}

// The digest belongs to the file after the write and the masking, not to the input bytes.
struct Fixture
{
    const char* name;
    std::string bytes;
    bool withCaptureTime;
    const char* digest;
};

std::vector<Fixture> Fixtures()
{
    ExifSpec thumbExif;
    thumbExif.thumbnail = Thumbnail();
    thumbExif.oddThumbnailTags = true;
    ExifSpec bigThumb = OrientedExif(6, Thumbnail());
    bigThumb.bigEndian = true;
    ExifSpec maker;
    maker.makerNote = true;

    JpegSpec little;
    little.width = 320;
    little.height = 240;
    little.markers = {{0xE1, ExifSegment(thumbExif)},
                      {0xE1, XmpSegment()},
                      {0xE2, IccSegments(std::string(900, 'c'), 2)[0]},
                      {0xED, PhotoshopSegment(Thumbnail())},
                      {0xFE, "a comment"}};
    // Size and seed carry over from little and only the markers are replaced. The progressive and
    // restart variants are copies of little too, and the optimised one copies big, so changing
    // little or big alters several digests at once.
    JpegSpec big = little;
    big.markers = {{0xE1, ExifSegment(bigThumb)}, {0xFE, "odd"}};
    big.lumaSampling = 21;
    JpegSpec jfif;
    jfif.jfif = true;
    jfif.markers = {{0xE1, ExifSegment(maker)}};
    JpegSpec progressive = little;
    progressive.progressive = true;
    JpegSpec optimised = big;
    optimised.optimize = true;
    optimised.restartInterval = 2;
    JpegSpec restart = little;
    restart.restartInterval = 5;
    JpegSpec gray;
    gray.grayscale = true;
    gray.markers = {{0xE1, ExifSegment({})}};
    JpegSpec mpPrimary;
    mpPrimary.width = 96;
    mpPrimary.markers = {{0xE1, ExifSegment(thumbExif)}, {0xFE, "note"}};
    JpegSpec dependent;
    dependent.seed = 5;

    // Each digest depends on the fixture's input, the GPS values and the capture time as much as
    // on the writer. Changing any of these means recording the digest again.
    return {
        {"little-endian, thumbnail, xmp, icc, photoshop, comment", EncodeJpeg(little), true,
         "e8a2d985ae500de7"},
        {"the same without a capture time", EncodeJpeg(little), false, "30e050775d72097f"},
        {"big-endian, thumbnail, 4:2:2", EncodeJpeg(big), true, "dad0d5d845d2fde0"},
        {"jfif first, own maker note", EncodeJpeg(jfif), true, "f4673055fe7dad49"},
        {"trailing data", EncodeJpeg(big) + "TRAILING-DATA", true, "bf2698a43a690798"},
        {"odd trailing data", EncodeJpeg(little) + "ODD", false, "2a4b510a2856a96d"},
        {"restart markers", EncodeJpeg(restart), true, "bdcf767dd9edfd07"},
        {"progressive (its own scans)", EncodeJpeg(progressive), true, "77e5e3b0c702c9d9"},
        {"optimised tables (its own tables)", EncodeJpeg(optimised), true, "283ed453412b6062"},
        {"grayscale", EncodeJpeg(gray), true, "4725f0222298ef14"},
        {"multi-picture with appended data",
         BuildMpFile(mpPrimary, {EncodeJpeg(dependent)}, {0x00010001u}) + "APPENDED", true,
         "d5dbcf7e737310ba"},
        {"maker preview behind the picture", WithMakerPreviewBehind(), true, "5ffa50fe567cc345"},
    };
}

TEST(JpegStableBytesTest, NewFilesAreTheBytesTheWriterAlwaysMade)
{
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    XpGPSInfo gps;
    FillCameraGps(gps);
    // A fixed time, far from the moment of the write, so its stamp is not masked and counts in the
    // digest.
    const XpDateTime captureTime(2010, 1, 2, 3, 4, 5);
    for (const Fixture& fixture : Fixtures())
    {
        SCOPED_TRACE(fixture.name);
        const std::string path = folder + "/pic.jpg";
        WriteBytes(path, fixture.bytes);
        // Taken directly before and after the write: whatever second the writer stamps lies
        // between the two, and MaskStamps searches just that span.
        const XpDateTime before = XpDateTime::Now();
        XpImageIoJpeg jpeg;
        // A null capture time is a case of its own, and its digest differs from that of the same
        // picture written with one.
        ASSERT_EQ(jpeg.WriteGPSInfo(XpFileSys::FromNative(path.c_str()), gps, true,
                                    fixture.withCaptureTime ? &captureTime : nullptr),
                  XP_S_OK);
        const XpDateTime after = XpDateTime::Now();
        std::string written = ReadBytes(path);
        MaskStamps(&written, before, after);
        EXPECT_EQ(Fnv1a(written), fixture.digest);
    }
    std::error_code ignored;
    // The error_code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
