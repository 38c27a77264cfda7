// Files written by the tag code, read back by an independent reader (exiftool): the GPS
// values written and the camera's other tags must come out as they went in.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "foundation/tests/support/XpTestFolder.h"
#include "media/XpTiffInPlace.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/TiffTestData.h"

namespace
{

// A tiny baseline JPEG stand-in for the thumbnail: exiftool only copies its bytes.
const std::vector<uint8_t> kThumbnail = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x06,
                                         'T',  'H',  'U',  'M',  0xFF, 0xD9};

// SOI, the Exif APP1 segment holding the block and the thumbnail behind it, EOI.
std::vector<uint8_t> CameraJpeg(bool big)
{
    XpTiffTagManager manager;
    BuildCameraTree(manager, big);
    // The thumbnail follows directly behind the block, so its offset is the block's size, which is
    // known only after storing the tree once. The tree is then stored again with the real numbers.
    const size_t blockSize = StoreTree(manager).bytes.size();
    // Tags 513 and 514 are the thumbnail's offset, counted from the TIFF header, and its length in
    // bytes.
    manager.GetIFD(1)->SetLong(513, uint32_t(blockSize));
    manager.GetIFD(1)->SetLong(514, uint32_t(kThumbnail.size()));
    std::vector<uint8_t> block = StoreTree(manager).bytes;
    // Filling in the two numbers must not change the size, or the offset just written would miss
    // the thumbnail.
    EXPECT_EQ(block.size(), blockSize);
    block.insert(block.end(), kThumbnail.begin(), kThumbnail.end());
    return ExifBlockInJpeg(block);
}

// Runs each test once per byte order: the parameter is true for big-endian blocks. A test writes a
// JPEG with Write, has exiftool list it with Read, and looks values up in the resulting map.
class Exiftool : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so a missing tool shows up as
        // this one message.
        ASSERT_EQ(std::system("exiftool -ver > /dev/null 2>&1"), 0)
            << "exiftool is missing: run scripts/setup.sh";
        folder = temp.Native();
    }

    std::string Write(const std::vector<uint8_t>& bytes)
    {
        // The name is fixed, so a second Write in the same test replaces the first file. The
        // temporary stream closes at the end of its statement, before exiftool opens the file.
        const std::string path = folder + "/camera.jpg";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    // "Group:Tag" -> value, numbers unformatted.
    static std::map<std::string, std::string> Read(const std::string& path)
    {
        std::map<std::string, std::string> tags;
        // With -args each tag is printed as -Group:Tag=value, and -G1 supplies the group, such as
        // IFD0 or GPS. Repeated tags are listed because of -a; the map keeps the last one.
        FILE* pipe = popen(("exiftool -n -args -G1 -a '" + path + "' 2>&1").c_str(), "r");
        if (!pipe)
            return tags;
        char line[4096];
        while (fgets(line, sizeof line, pipe))
        {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            // The first equals sign ends the name, so a value may contain more of them:
            // "-IFD0:Make=VEMO" becomes the key "IFD0:Make" and the value "VEMO". Lines without a
            // leading dash are dropped.
            const size_t equals = text.find('=');
            if (text.rfind("-", 0) == 0 && equals != std::string::npos)
                tags[text.substr(1, equals - 1)] = text.substr(equals + 1);
        }
        pclose(pipe);
        return tags;
    }

    static void ExpectUntouched(std::map<std::string, std::string>& tags)
    {
        // Looking up a missing tag adds an empty string to the map, which then fails the
        // comparison; this is why the map is not const.
        EXPECT_EQ(tags["IFD0:Make"], "VEMO");
        EXPECT_EQ(tags["IFD0:Model"], "Trailcam X100");
        EXPECT_EQ(tags["IFD0:Orientation"], "6");
        EXPECT_EQ(tags["IFD0:ModifyDate"], "2009:03:07 14:05:09");
        EXPECT_EQ(tags["ExifIFD:DateTimeOriginal"], "2009:03:07 14:05:09");
        EXPECT_EQ(tags["ExifIFD:ExposureTime"], "0.004");
        EXPECT_EQ(tags["ExifIFD:FNumber"], "2.8");
        EXPECT_EQ(tags["ExifIFD:ISO"], "200");
        // The value is -1/3, so only its leading digits are compared.
        EXPECT_EQ(tags["ExifIFD:ExposureCompensation"].substr(0, 7), "-0.3333");
        EXPECT_EQ(tags["InteropIFD:InteropIndex"], "R98");
        EXPECT_EQ(tags["IFD1:Compression"], "6");
        EXPECT_EQ(tags["IFD1:ThumbnailLength"], std::to_string(kThumbnail.size()));
        // The container holds no image data, which exiftool notes; nothing else may be
        // wrong with the file.
        if (tags.count("ExifTool:Warning") != 0)
        {
            EXPECT_EQ(tags["ExifTool:Warning"], "JPEG format error");
        }
        EXPECT_EQ(tags.count("ExifTool:Error"), 0u) << tags["ExifTool:Error"];
    }

    XpTestFolder temp;
    std::string folder;
};

TEST_P(Exiftool, ReadsTheGpsValuesAndTheCameraTags)
{
    const std::string path = Write(CameraJpeg(GetParam()));
    auto tags = Read(path);
    ExpectUntouched(tags);
    EXPECT_EQ(tags["GPS:GPSVersionID"], "2 3 0 0");
    EXPECT_EQ(tags["GPS:GPSLatitudeRef"], "N");
    // exiftool works the degrees out from three fractions: 35 + 39/60 + 29.16/3600 = 35.6581.
    // Comparing a prefix leaves the further decimals open.
    EXPECT_EQ(tags["GPS:GPSLatitude"].substr(0, 7), "35.6581");
    EXPECT_EQ(tags["GPS:GPSLongitudeRef"], "E");
    EXPECT_EQ(tags["GPS:GPSLongitude"].substr(0, 8), "139.7413");
    EXPECT_EQ(tags["GPS:GPSAltitudeRef"], "1");
    EXPECT_EQ(tags["GPS:GPSAltitude"], "42.5");
    EXPECT_EQ(tags["GPS:GPSTimeStamp"], "05:04:03");
    EXPECT_EQ(tags["GPS:GPSMapDatum"], "WGS-84");
    EXPECT_EQ(tags["GPS:GPSDateStamp"], "2009:03:07");
    EXPECT_EQ(tags["GPS:GPSProcessingMethod"], "GPS");
}

TEST_P(Exiftool, GpsRemovedInPlaceIsGoneAndTheRestStays)
{
    const std::string path = Write(CameraJpeg(GetParam()));
    {
        TiffMemoryFile memory(CameraJpeg(GetParam()));
        // The TIFF header sits at 12: two bytes SOI, two for the APP1 marker, two for its length
        // and six for the Exif signature.
        ASSERT_EQ(XpTiffInPlaceRemoveGPSPointer(memory.file, 12), XP_S_OK);
        // This overwrites the file at path, so Read below sees the changed picture.
        Write(TiffFileBytes(memory.file));
    }
    auto tags = Read(path);
    ExpectUntouched(tags);
    for (const auto& [name, value] : tags)
        EXPECT_NE(name.rfind("GPS:", 0), 0u) << name << "=" << value;
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Exiftool, ::testing::Values(false, true));

} // namespace
