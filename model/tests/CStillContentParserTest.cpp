/*
 * Checks how JPEG pictures, and movies through their .THM thumbnail, are read for capture time and
 * GPS data, and how a matched position is written back into a JPEG. Each test builds its pictures
 * from an EXIF description in a temporary folder, calls the parser and compares its result code.
 * The write tests then read the picture again or compare bytes and folder contents, so that a
 * failed or redirected write can be seen to leave the source untouched.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "media/XpGPSInfo.h"
#include "media/tests/support/JpegTestData.h"
#include "model/CStillContentParser.h"
#include "model/ContentData.h"
#include "support/ContentExifBuilder.h"

namespace
{

class StillParserTest : public ::testing::Test
{
protected:
    void SetUp() override { folder_ = MakeTempFolder(); }

    // A small JPEG carrying exactly the EXIF tags of the case.
    std::string MakeJpeg(const std::string& name, const ContentExifSpec& exif)
    {
        JpegSpec spec;
        // 0xE1 is the APP1 marker, the segment in which JPEG files carry EXIF.
        spec.markers.push_back({0xE1, BuildContentExif(exif)});
        const std::string path = folder_ + "/" + name;
        WriteBytes(path, EncodeJpeg(spec));
        return path;
    }

    static XpString Wide(const std::string& path) { return XpString(XpStringA(path.c_str())); }

    // The EXIF data is read from companion, while file is the path stored in data. For a picture
    // both are the same; for a movie the companion is its thumbnail.
    int Read(const std::string& file, const std::string& companion, ContentData* data)
    {
        return parser_.ReadInfo(data, Wide(file), Wide(companion));
    }

    std::string folder_;
    CStillContentParser parser_;
};

} // namespace

// For pictures, 8 stands for an EXIF version that is old or absent and 2 for a missing or unusable
// capture time; through a thumbnail either problem becomes 32. When both apply to a picture the
// missing time wins, so no version and no date gives 2, not 8.
TEST_F(StillParserTest, ReadResultsByExifContent)
{
    struct Case
    {
        const char* name;
        ContentExifSpec exif;
        bool throughThm;
        int result;
    };
    ContentExifSpec good;
    ContentExifSpec oldVersion;
    oldVersion.exifVersion = "0200";
    ContentExifSpec noVersion;
    noVersion.exifVersion.clear();
    ContentExifSpec noDate;
    noDate.dateTimeOriginal.clear();
    ContentExifSpec badDate;
    // Present and of the right length, but with month 13, day 45 and hour 99; it has to count the
    // same as no date.
    badDate.dateTimeOriginal = "2024:13:45 99:00:00";
    ContentExifSpec noExifIfd;
    noExifIfd.withExifIfd = false;
    ContentExifSpec noVersionNoDate;
    noVersionNoDate.exifVersion.clear();
    noVersionNoDate.dateTimeOriginal.clear();
    const Case cases[] = {
        {"usable picture", good, false, 0},
        {"usable movie thumbnail", good, true, 0},
        {"old EXIF version", oldVersion, false, 8},
        {"old EXIF version in a movie thumbnail", oldVersion, true, 32},
        {"no EXIF version counts as old", noVersion, false, 8},
        {"no capture time", noDate, false, 2},
        {"no capture time in a movie thumbnail", noDate, true, 32},
        {"impossible capture time", badDate, false, 2},
        {"no Exif IFD has no capture time", noExifIfd, false, 2},
        {"no EXIF version and no capture time", noVersionNoDate, false, 2},
        {"no Exif IFD in a movie thumbnail", noExifIfd, true, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string jpeg = MakeJpeg(c.throughThm ? "m.THM" : "p.jpg", c.exif);
        // The movie itself is not created: a usable thumbnail is enough for reading to succeed.
        const std::string file = c.throughThm ? folder_ + "/m.mp4" : jpeg;
        ContentData data;
        EXPECT_EQ(Read(file, jpeg, &data), c.result);
        if (c.result == 0)
        {
            // The stored path must be the movie's, not that of the thumbnail the data came from.
            EXPECT_EQ(data.GetPath(), Wide(file));
        }
    }
}

// A JPEG straight from an editor that drops all metadata is a picture without a capture
// time, not a format the program cannot read.
TEST_F(StillParserTest, JpegWithoutAnyExifHasNoCaptureTime)
{
    const std::string path = folder_ + "/bare.jpg";
    WriteBytes(path, EncodeJpeg(JpegSpec()));
    ContentData data;
    EXPECT_EQ(Read(path, path, &data), 2);
}

TEST_F(StillParserTest, ReadsCaptureTimeAndExistingGps)
{
    ContentExifSpec exif;
    exif.gps = true;
    const std::string jpeg = MakeJpeg("gps.jpg", exif);
    ContentData data;
    ASSERT_EQ(Read(jpeg, jpeg, &data), 0);
    EXPECT_DOUBLE_EQ(data.captureTime, XpDateTime(2024, 5, 6, 7, 8, 9).GetDays());
    ASSERT_NE(data.fileGpsInfo, nullptr);
    // EXIF keeps a latitude as degrees, minutes and seconds, each a numerator and a denominator,
    // hence six numbers.
    uint32_t v[6] = {};
    ASSERT_TRUE(data.fileGpsInfo->GPSLatitude.Get(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]));
    EXPECT_EQ(v[0], 35u);

    const std::string plain = MakeJpeg("plain.jpg", ContentExifSpec());
    ContentData none;
    ASSERT_EQ(Read(plain, plain, &none), 0);
    EXPECT_EQ(none.fileGpsInfo, nullptr);
    EXPECT_TRUE(JpegHasGpsInfo(Wide(jpeg)));
    EXPECT_FALSE(JpegHasGpsInfo(Wide(plain)));
}

// A maker note counts as foreign unless the make is the known one, which is accepted in either
// case and with more text after it. An empty make with a note is foreign too; without a note the
// make does not matter.
TEST_F(StillParserTest, WritingGuaranteedOnlyWithoutForeignMakerNote)
{
    struct Case
    {
        const char* make;
        bool makerNote;
        uint8_t notGuaranteed;
    };
    const Case cases[] = {
        {"VEMO CORP", true, 0}, {"vemo", true, 0},         {"OTHER MAKER", true, 1},
        {"", true, 1},          {"OTHER MAKER", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.make);
        ContentExifSpec exif;
        exif.make = c.make;
        exif.makerNote = c.makerNote;
        const std::string jpeg = MakeJpeg("m.jpg", exif);
        ContentData data;
        ASSERT_EQ(Read(jpeg, jpeg, &data), 0);
        EXPECT_EQ(data.writingNotGuaranteed, c.notGuaranteed);
    }
}

TEST_F(StillParserTest, BrokenOrMissingFilesAreRefused)
{
    // Starts as a proper JPEG but breaks off after 40 bytes, so recognising the opening bytes is
    // not enough to accept it.
    WriteBytes(folder_ + "/cut.jpg", EncodeJpeg(JpegSpec()).substr(0, 40));
    WriteBytes(folder_ + "/text.jpg", "not a picture at all");
    for (const char* name : {"cut.jpg", "text.jpg", "missing.jpg"})
    {
        SCOPED_TRACE(name);
        const std::string path = folder_ + "/" + name;
        ContentData data;
        EXPECT_EQ(Read(path, path, &data), 8);
    }
}

// The companion is a good picture, so the refusal can come from the path alone. The name has
// kPathCapacity characters even before the folder and extension are added.
TEST_F(StillParserTest, TooLongPathIsRefusedNotCut)
{
    const std::string jpeg = MakeJpeg("p.jpg", ContentExifSpec());
    const std::string longName =
        folder_ + "/" + std::string(ContentData::kPathCapacity, 'x') + ".mp4";
    ContentData data;
    EXPECT_EQ(Read(longName, jpeg, &data), 2);
    // No shortened path may stay behind, since it could name a different file.
    EXPECT_EQ(data.path[0], L'\0');
}

// The missing date makes the difference visible: 2 is the answer for a picture, 32 would mean that
// ".THM" in the folder name was taken for the file's extension.
TEST_F(StillParserTest, THMFolderDoesNotMakeAPictureAMovie)
{
    ASSERT_EQ(mkdir((folder_ + "/Trip.THM").c_str(), 0755), 0);
    ContentExifSpec noDate;
    noDate.dateTimeOriginal.clear();
    const std::string jpeg = MakeJpeg("Trip.THM/p.jpg", noDate);
    ContentData data;
    EXPECT_EQ(Read(jpeg, jpeg, &data), 2);
}

namespace
{

// Fills in what a finished match would leave in data, whose matchedPoint must already exist. The
// capture time is separate from the point's time, so a test can shift the one without the other.
void MatchSouthPoint(ContentData* data, double captureTime)
{
    data->captureTime = captureTime;
    data->status = ContentData::kExactPoint;
    GPSLogPoint& point = *data->matchedPoint;
    point.kind = GPSLogPoint::kExact;
    point.position.south = 1;
    point.position.latitude = 2130.5;
    point.position.longitude = 8364.25;
    point.position.time = XpDateTime(2024, 5, 6, 7, 8, 9).GetDays();
    point.fixMode = GPSLogPoint::kFix3D;
    point.altitude = 42.0;
}

} // namespace

TEST_F(StillParserTest, WriteInPlaceStoresPositionAndShiftedTime)
{
    const std::string jpeg = MakeJpeg("w.jpg", ContentExifSpec());
    ContentData data;
    ASSERT_EQ(Read(jpeg, jpeg, &data), 0);
    // 1 h 10 min later than the 07:08:09 in the picture, so the write has to change the date as
    // well as add the position.
    MatchSouthPoint(&data, XpDateTime(2024, 5, 6, 8, 18, 9).GetDays());

    ASSERT_EQ(parser_.WritePosition(Wide(jpeg), XpString(), false, &data), 0);
    // Also shows that no temporary file is left in the folder.
    EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{"w.jpg"});

    ContentData back;
    ASSERT_EQ(Read(jpeg, jpeg, &back), 0);
    EXPECT_DOUBLE_EQ(back.captureTime, data.captureTime);
    ASSERT_NE(back.fileGpsInfo, nullptr);
    // An independent reading of the tags, skipped where exiftool is not installed. With -n and -s3
    // it prints bare numbers, one value to a line; -35.5083 is 2130.5 / 60 with the sign of the
    // south reference.
    if (HaveExiftool())
    {
        const std::string out = RunExiftool("-n -s3 -GPSLatitude -GPSLatitudeRef -GPSAltitude "
                                            "-DateTimeOriginal " +
                                            jpeg);
        EXPECT_EQ(out, "-35.5083333333333\nS\n42\n2024:05:06 08:18:09\n");
    }
}

TEST_F(StillParserTest, WriteToAnotherFileLeavesSourceAlone)
{
    const std::string jpeg = MakeJpeg("src.jpg", ContentExifSpec());
    const std::string before = ReadBytes(jpeg);
    ContentData data;
    ASSERT_EQ(Read(jpeg, jpeg, &data), 0);
    // Keeps the picture's own time, so the position is the one thing that has to be added.
    MatchSouthPoint(&data, data.captureTime);
    const std::string target = folder_ + "/copy.jpg";

    ASSERT_EQ(parser_.WritePosition(Wide(jpeg), Wide(target), true, &data), 0);
    EXPECT_EQ(ReadBytes(jpeg), before);
    EXPECT_TRUE(JpegHasGpsInfo(Wide(target)));

    // An existing target is not overwritten.
    const std::string copyBefore = ReadBytes(target);
    EXPECT_NE(parser_.WritePosition(Wide(jpeg), Wide(target), true, &data), 0);
    EXPECT_EQ(ReadBytes(target), copyBefore);
}

TEST_F(StillParserTest, FailedWriteLeavesPictureAndTimeUntouched)
{
    const std::string jpeg = MakeJpeg("ro.jpg", ContentExifSpec());
    ContentData data;
    ASSERT_EQ(Read(jpeg, jpeg, &data), 0);
    // A day is added so that a write which got as far as the date would show up in the byte
    // comparison.
    MatchSouthPoint(&data, data.captureTime + 1.0);
    // Read-only applies to the picture and not to its folder, where a new file could still be put
    // in its place; the write must fail all the same.
    ASSERT_EQ(chmod(jpeg.c_str(), 0444), 0);
    const std::string before = ReadBytes(jpeg);

    EXPECT_NE(parser_.WritePosition(Wide(jpeg), XpString(), false, &data), 0);
    EXPECT_EQ(ReadBytes(jpeg), before);
    EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{"ro.jpg"});
    chmod(jpeg.c_str(), 0644);
}

TEST_F(StillParserTest, RemoveGpsInfo)
{
    ContentExifSpec exif;
    exif.gps = true;
    const std::string jpeg = MakeJpeg("rm.jpg", exif);
    // Without this check the last line would also pass for a picture that had no GPS data to begin
    // with.
    ASSERT_TRUE(JpegHasGpsInfo(Wide(jpeg)));
    EXPECT_EQ(JpegRemoveGpsInfo(Wide(jpeg)), 0);
    EXPECT_FALSE(JpegHasGpsInfo(Wide(jpeg)));
}
