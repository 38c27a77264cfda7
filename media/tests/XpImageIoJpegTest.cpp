// The JPEG reader: decoded pixels, scaled and fitted decodes, sizes and rotation codes for
// every orientation, thumbnails, the tag tree with ICC and XMP, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/XpFileSys.h"
#include "foundation/XpMemoryFile.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/JpegTestData.h"
#include "support/MemoryBound.h"

namespace
{

// Builds small JPEG files in memory, gives them to the reader under test and checks the pixels,
// sizes, rotation codes and error codes that come back. The usual path is a JpegSpec encoded to
// bytes, wrapped in a Memory and loaded into a pixmap the test owns, with the expected pixels
// taken from a separate reference decode of the same bytes. Files with broken or untrue headers
// must give a null result and, where the test asks, one particular error. The orientation and path
// tests use real files in a temporary folder instead.
XpString Wide(const std::string& path)
{
    return XpFileSys::FromNative(path.c_str());
}

// The file reads from the buffer of `copy`, so `copy` is declared first: members are built in that
// order, and the other way round the file would take the address of a string not yet constructed.
// Each read in these tests gets a Memory of its own and so starts on a fresh file.
struct Memory
{
    explicit Memory(const std::string& bytes) : copy(bytes), file(copy.data(), copy.size(), false)
    {
    }
    std::string copy;
    XpMemoryFile file;
};

// The pixmap holds blue, green, red; the reference decode red, green, blue.
bool SameAsReference(const XpPixmapBase& pixmap, const DecodedJpeg& reference)
{
    // The sizes are compared first because the loops below index both pictures by the reference's
    // width and height.
    if (pixmap.GetWidth() != reference.width || pixmap.GetHeight() != reference.height)
        return false;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x)
        {
            const uint8_t* p = pixmap.GetRowAt(y) + x * 3;
            // The reference is packed without row padding, so a pixel is found by count: at width
            // 101, x 5, y 2 it starts at (2 * 101 + 5) * 3 = 621. The pixmap goes through
            // GetRowAt, so its row padding doesn't matter.
            const uint8_t* r =
                reference.rgb.data() + (size_t(y) * size_t(reference.width) + size_t(x)) * 3;
            if (p[0] != r[2] || p[1] != r[1] || p[2] != r[0])
                return false;
        }
    return true;
}

JpegSpec WithExif(int width, int height, const ExifSpec& exif)
{
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.markers = {{0xE1, ExifSegment(exif)}};
    return spec;
}

// Returning true asks the reader to stop. The value is recorded before the comparison, so `seen`
// also holds the percentage that stopped the decode.
class StopAt : public XpImageIoProgress
{
public:
    explicit StopAt(int percent) : stop(percent) {}
    bool OnProgress(int percent) override
    {
        seen.push_back(percent);
        return percent >= stop;
    }
    int stop;
    std::vector<int> seen;
};

TEST(XpImageIoJpegTest, DecodesStraightToBgrAtEveryScale)
{
    const std::string bytes = EncodeJpeg(WithExif(101, 67, {}));
    for (int denominator : {1, 2, 4, 8})
    {
        SCOPED_TRACE(denominator);
        Memory m(bytes);
        XpImageIoJpeg jpeg;
        std::unique_ptr<XpPixmap24NoHandle> p(
            jpeg.LoadImageFromFile(m.file, 0, denominator, nullptr, false, false, nullptr));
        ASSERT_NE(p, nullptr);
        // Scaled sizes round up, and 101 divides by none of 2, 4 and 8: the widths are 101, 51, 26
        // and 13. Rounding down would give 50, 25 and 12 and lose the last column.
        EXPECT_EQ(p->GetWidth(), (101 + denominator - 1) / denominator);
        EXPECT_TRUE(SameAsReference(*p, DecodeJpeg(bytes, denominator)));
    }
    Memory m(bytes);
    XpImageIoJpeg jpeg;
    EXPECT_EQ(jpeg.LoadImageFromFile(m.file, 0, 3, nullptr, false, false, nullptr), nullptr);
    EXPECT_EQ(jpeg.GetLastError(), XP_E_IMAGE_REQUEST);
}

TEST(XpImageIoJpegTest, SizesAndRotationForAllEightOrientations)
{
    // Indexed by the EXIF orientation, which starts at 1, so entry 0 is a filler. Orientations 3,
    // 6 and 8 are pure turns with codes 2, 3 and 1; the mirrored ones (2, 4, 5, 7) get 0, because
    // a turn alone cannot express them.
    const int codes[] = {0, 0, 0, 2, 0, 0, 3, 0, 1};
    for (int orientation = 1; orientation <= 8; ++orientation)
    {
        SCOPED_TRACE(orientation);
        const std::string bytes = EncodeJpeg(WithExif(40, 24, OrientedExif(orientation)));
        const bool swapped = orientation >= 5;
        XpImageIoJpeg jpeg;
        XpSize shown, stored;
        Memory a(bytes), b(bytes), c(bytes);
        ASSERT_EQ(jpeg.GetImageSizeFromFile(a.file, 0, &shown), XP_S_OK);
        ASSERT_EQ(jpeg.GetStoredImageSizeFromFile(b.file, 0, &stored), XP_S_OK);
        EXPECT_EQ(stored, (XpSize{40, 24}));
        EXPECT_EQ(shown, (swapped ? XpSize{24, 40} : XpSize{40, 24}));
        int rotation = -1;
        std::unique_ptr<XpPixmap24NoHandle> p(
            jpeg.LoadImageFromFile(c.file, 0, 1, nullptr, false, true, &rotation));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(rotation, codes[orientation]);
        // The pixels follow the rotation code, not the orientation. Orientations 5 and 7 report a
        // shown size of 24 x 40, yet their code is 0 and the decoded pixmap stays 40 wide.
        const bool turned = rotation == 1 || rotation == 3;
        EXPECT_EQ(p->GetWidth(), turned ? 24 : 40);
        EXPECT_EQ(jpeg.GetOrientation(), orientation);
    }
}

TEST(XpImageIoJpegTest, ExifThumbnailIsCroppedToTheMainShapeAndTurned)
{
    JpegSpec thumbSpec;
    thumbSpec.width = 160;
    thumbSpec.height = 120;
    const std::string thumb = EncodeJpeg(thumbSpec);
    const DecodedJpeg reference = DecodeJpeg(thumb);
    const struct
    {
        int width, height, orientation;
        XpSize expected;
        int rotation;
    } cases[] = {
        {300, 200, 1, {160, 106}, 0}, // 3:2 -> rows 7 to 112
        {160, 120, 1, {160, 120}, 0},
        {300, 200, 6, {106, 160}, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " o" << c.orientation);
        Memory m(EncodeJpeg(WithExif(c.width, c.height, OrientedExif(c.orientation, thumb))));
        XpImageIoJpeg jpeg;
        int rotation = -1;
        std::unique_ptr<XpPixmap24NoHandle> p(jpeg.LoadThumbnailFromFile(m.file, 0, &rotation));
        ASSERT_NE(p, nullptr) << jpeg.GetLastError();
        EXPECT_EQ((XpSize{p->GetWidth(), p->GetHeight()}), c.expected);
        EXPECT_EQ(rotation, c.rotation);
        if (c.orientation == 1 && c.expected.height == 106)
        {
            const uint8_t* px = p->GetRowAt(0);
            // A 3:2 picture fills 160 * 200 / 300 = 106 of the thumbnail's 120 rows, and half of
            // the 14 spare rows goes from the top, so the first row kept is row 7 of the
            // reference.
            const uint8_t* ref = reference.rgb.data() + size_t(7) * 160 * 3;
            EXPECT_EQ(px[0], ref[2]);
            EXPECT_EQ(px[2], ref[0]);
        }
    }
}

// The widths tell which thumbnail was used: 20 for the Photoshop resource, 30 for the EXIF one.
// Both are wider in shape than the 300 x 200 picture, and their full width is expected back.
TEST(XpImageIoJpegTest, PhotoshopThumbnailWinsAndHostileResourcesAreSkipped)
{
    JpegSpec small;
    small.width = 20;
    small.height = 10;
    const std::string psThumb = EncodeJpeg(small);
    small.width = 30;
    const std::string exifThumb = EncodeJpeg(small);
    JpegSpec spec = WithExif(300, 200, OrientedExif(1, exifThumb));
    spec.markers.push_back({0xED, PhotoshopSegment(psThumb)});
    Memory m(EncodeJpeg(spec));
    XpImageIoJpeg jpeg;
    std::unique_ptr<XpPixmap24NoHandle> p(jpeg.LoadThumbnailFromFile(m.file, 0, nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetWidth(), 20);

    // Resources whose sizes run past the segment, or that are shorter than their header.
    std::string hostile("Photoshop 3.0", 14);
    // The name length byte claims 255 characters where three follow. The explicit string lengths
    // here and below are needed because the data holds zero bytes, at which a plain literal would
    // end.
    hostile += std::string("8BIM\x04\x0C\xFF", 7) + std::string(3, 'n') +
               std::string("\x7F\xFF\xFF\xFF", 4);
    std::string tiny("Photoshop 3.0", 14);
    tiny += std::string("8BIM\x04\x0C\0\0\0\0\0\x04", 12) + "abcd";
    std::string runaway("Photoshop 3.0", 14);
    // The size field says 0xFFFFFFF0 with 40 bytes behind it. Added to a position in 32 bits it
    // would wrap and step back by 16, so a bounds check has to hold against that too.
    runaway += std::string("8BIM\x04\x0C\0\0\xFF\xFF\xFF\xF0", 12) + std::string(40, '\0');
    for (const std::string& segment : {hostile, tiny, runaway})
    {
        JpegSpec bad = WithExif(300, 200, OrientedExif(1, exifThumb));
        bad.markers.push_back({0xED, segment});
        Memory b(EncodeJpeg(bad));
        std::unique_ptr<XpPixmap24NoHandle> t(jpeg.LoadThumbnailFromFile(b.file, 0, nullptr));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetWidth(), 30);
    }
}

TEST(XpImageIoJpegTest, TagTreeCarriesTheJoinedIccChunksAndXmp)
{
    std::string profile;
    for (int i = 0; i < 900; ++i)
        profile.push_back(char(i * 7));
    JpegSpec spec = WithExif(16, 16, {});
    for (const std::string& chunk : IccSegments(profile, 3))
        spec.markers.push_back({0xE2, chunk});
    spec.markers.push_back({0xE1, XmpSegment()});
    Memory m(EncodeJpeg(spec));
    XpImageIoJpeg jpeg;
    XpSharedPtr<XpTiffTagManager> tree = jpeg.GetTagManagerFromFile(m.file, 0);
    ASSERT_NE(tree.Get(), nullptr);
    const XpTiffTagDataBase* icc = tree->GetIFD(0)->FindTag(34675, false);
    ASSERT_NE(icc, nullptr);
    // The count must be exactly 900 bytes: the headers that number the chunks inside their
    // segments are not part of the joined profile.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icc->GetBytes()), icc->GetCount()),
              profile);
    EXPECT_EQ(
        std::string(tree->GetXmpData().GetBufferConst(), size_t(tree->GetXmpData().GetSize())),
        XmpSegment());
}

TEST(XpImageIoJpegTest, FitDecodePicksTheDenominatorThenResizes)
{
    const std::string bytes = EncodeJpeg(WithExif(800, 600, {}));
    const struct
    {
        // The side with the larger ratio decides. For the 1000 x 500 box that is 600 / 500 = 1.2,
        // too little for a 1/2 decode, which would have only 300 rows; the width becomes 800 * 500
        // / 600 = 666, rounded down.
        int boxW, boxH;
        XpSize expected;
        XpError error;
    } cases[] = {
        {20, 20, {20, 15}, XP_S_OK},   // ratio 40: 1/8 gives 100 x 75, then 20 x 15
        {100, 75, {100, 75}, XP_S_OK}, // the 1/8 decode is already the size
        {1000, 500, {666, 500}, XP_S_OK},
        {0, 10, {}, XP_E_IMAGE_REQUEST}, // no box, no division
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.boxW << "x" << c.boxH);
        Memory m(bytes);
        XpImageIoJpeg jpeg;
        std::unique_ptr<XpPixmap24NoHandle> p(
            jpeg.LoadImageFitFromFile(m.file, 0, c.boxW, c.boxH, nullptr, false, false, nullptr));
        EXPECT_EQ(jpeg.GetLastError(), c.error);
        if (c.error != XP_S_OK)
        {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((XpSize{p->GetWidth(), p->GetHeight()}), c.expected);
    }
}

TEST(XpImageIoJpegTest, ProgressCanStopTheDecode)
{
    Memory m(EncodeJpeg(WithExif(64, 600, {})));
    XpImageIoJpeg jpeg;
    StopAt stop(40);
    EXPECT_EQ(jpeg.LoadImageFromFile(m.file, 0, 1, &stop, false, false, nullptr), nullptr);
    EXPECT_EQ(jpeg.GetLastError(), XP_E_IMAGE_CANCELLED);
    // The reader reports in steps, not for each percent: after 0 the next value is 42, which is
    // what 256 of the 600 rows come to, and being at least 40 it ends the decode.
    EXPECT_EQ(stop.seen, (std::vector<int>{0, 42}));
}

TEST(XpImageIoJpegTest, DamagedAndHostileFiles)
{
    const std::string good = EncodeJpeg(WithExif(64, 48, {}));
    std::string hugeFrame = good;
    const size_t sof = hugeFrame.find("\xFF\xC0");
    // Behind the two marker bytes come the length (2), the precision (1), the height (at 5) and
    // the width (at 7), high byte first. 0xFFDC is 65500 for each side, so the pixmap would need
    // 65500 * 65500 * 3 = 12,870,750,000 bytes, beyond what 32 bits can count.
    hugeFrame[sof + 5] = hugeFrame[sof + 7] = char(0xFF); // 65 thousand by 65 thousand
    hugeFrame[sof + 6] = hugeFrame[sof + 8] = char(0xDC);
    std::string noTable = good;
    noTable[noTable.find("\xFF\xC0") + 12] = 3; // the first component names an undefined table
    const struct
    {
        const char* name;
        std::string bytes;
        XpError error;
    } cases[] = {
        {"not a JPEG", "PNG and more bytes", XP_E_IMAGE_DATA},
        {"library error inside the decode", noTable, XP_E_IMAGE_DATA},
        {"broken segment chain", std::string("\xFF\xD8\x00\x10", 4) + std::string(20, 'x'),
         XP_E_IMAGE_DATA},
        {"cut in the header", good.substr(0, 30), XP_E_END_OF_DATA},
        {"huge frame", hugeFrame, XP_E_OUT_OF_MEMORY},
        {"empty", "", XP_E_END_OF_DATA},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        XpImageIoJpeg jpeg;
        Memory a(c.bytes), b(c.bytes);
        EXPECT_EQ(jpeg.LoadImageFromFile(a.file, 0, 1, nullptr, false, false, nullptr), nullptr);
        EXPECT_EQ(jpeg.GetLastError(), c.error);
        EXPECT_EQ(jpeg.LoadThumbnailFromFile(b.file, 0, nullptr), nullptr);
    }
    // Cut inside the scan: the library completes the picture.
    XpImageIoJpeg jpeg;
    Memory cut(good.substr(0, good.size() * 2 / 3));
    std::unique_ptr<XpPixmap24NoHandle> p(
        jpeg.LoadImageFromFile(cut.file, 0, 1, nullptr, false, false, nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetHeight(), 48);
}

// A frame of 26000 x 26000 (a pixmap just under 2 GB) over the data of a small picture:
// the library would fill in the missing blocks, so the reader refuses it before the
// pixmap is made, in little memory.
TEST(XpImageIoJpegTest, DataThatCannotFillTheFrameIsRefusedBeforeAllocating)
{
    JpegSpec spec;
    spec.width = spec.height = 16;
    spec.grayscale = true;
    std::string claims = EncodeJpeg(spec);
    const size_t sof = claims.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    claims[sof + 5] = claims[sof + 7] = char(26000 >> 8);
    claims[sof + 6] = claims[sof + 8] = char(26000 & 0xFF);
    // The pixmap would take 2,028,000,000 bytes, far over the 256 MB allowed here. The error code
    // is checked as well as the null, since a reader that tried the allocation and failed would
    // also return null, but not with XP_E_IMAGE_DATA.
    EXPECT_TRUE(RunsWithinAddressSpace(256 << 20,
                                       [&claims]
                                       {
                                           XpImageIoJpeg jpeg;
                                           Memory file(claims);
                                           return jpeg.LoadImageFromFile(file.file, 0, 1, nullptr,
                                                                         false, false,
                                                                         nullptr) == nullptr &&
                                                  jpeg.GetLastError() == XP_E_IMAGE_DATA;
                                       }));
}

TEST(XpImageIoJpegTest, OrientationEditsTurnFurtherInPlace)
{
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/a.jpg";
    WriteBytes(path, EncodeJpeg(WithExif(64, 48, OrientedExif(1))));
    const size_t length = ReadBytes(path).size();
    XpImageIoJpeg jpeg;
    XpSize size;
    // Turns add up: code 1 on orientation 1 gives 8, and code 1 again gives code 2, which is
    // orientation 3. The unchanged file length at the end shows that the tag's value was
    // overwritten where it stood.
    ASSERT_EQ(jpeg.RotateOrientation(Wide(path), 1), XP_S_OK);
    ASSERT_EQ(jpeg.GetImageSize(Wide(path), &size), XP_S_OK);
    EXPECT_EQ(size, (XpSize{48, 64})); // orientation 8
    ASSERT_EQ(jpeg.RotateOrientation(Wide(path), 1), XP_S_OK);
    ASSERT_EQ(jpeg.GetImageSize(Wide(path), &size), XP_S_OK);
    EXPECT_EQ(size, (XpSize{64, 48})); // orientation 3
    int rotation = -1;
    std::unique_ptr<XpPixmap24NoHandle> p(
        jpeg.LoadImage(Wide(path), 1, nullptr, false, false, &rotation));
    EXPECT_EQ(rotation, 2);
    EXPECT_EQ(ReadBytes(path).size(), length);
    std::filesystem::remove_all(folder);
}

TEST(XpImageIoJpegTest, AdobeRgbConversionKeepsTheEndsAndTheGreys)
{
    XpPixmap24NoHandle p;
    ASSERT_EQ(p.Create(4, 1), XP_S_OK);
    const uint8_t pixels[4][3] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}, {128, 128, 128}}; // BGR
    for (int x = 0; x < 4; ++x)
        std::memcpy(p.GetRowAt(0) + x * 3, pixels[x], 3);
    XpImageIoAdobeRgbToSrgb(p);
    const uint8_t* out = p.GetRowAt(0);
    // Red stays at 255 because the two colour spaces share the red primary, and Adobe's full red
    // exceeds the sRGB range and is clipped. Black and white map onto themselves.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 9),
              (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 0, 0, 255}));
    EXPECT_EQ(out[9], out[10]);
    EXPECT_EQ(out[10], out[11]);
    // Worked through: (128 / 255) ^ 2.2 is about 0.2195 in linear light, and sRGB's curve turns
    // that into 0.5059, which is 129 of 255.
    EXPECT_NEAR(out[10], 129, 1); // Adobe's 2.2 gamma against sRGB's curve
}

TEST(XpImageIoJpegTest, PathFormsAndGpsRead)
{
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/a.jpg";
    WriteBytes(path, EncodeJpeg(WithExif(64, 48, OrientedExif(8))));
    XpImageIoJpeg jpeg;
    XpSize size;
    EXPECT_EQ(jpeg.GetImageSize(Wide(path), &size), XP_S_OK);
    EXPECT_EQ(size, (XpSize{48, 64}));
    EXPECT_NE(jpeg.GetImageSize(Wide(folder + "/missing.jpg"), &size), XP_S_OK);
    EXPECT_EQ(jpeg.RotateOrientation(Wide(folder + "/missing.jpg"), 1), XP_E_FILE_NOT_FOUND);
    // A folder exists at this path but is no file to edit, so it gets the same error as a missing
    // file.
    EXPECT_EQ(jpeg.RotateOrientation(Wide(folder), 1), XP_E_FILE_NOT_FOUND);
    XpGPSInfo gps;
    EXPECT_EQ(jpeg.ReadGPSInfo(Wide(path), gps), XP_E_IMAGE_ITEM_MISSING);
    EXPECT_EQ(XpImageIoExifOrientationToRotation(2), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
