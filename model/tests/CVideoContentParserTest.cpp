/*
 * Checks how the movie parser fills a ContentData record from a movie and its .modd companion, and
 * how it writes a record back. The fixture prepares a folder with a small movie file; a .modd
 * exists only when a test writes one. Reading tests build the companion through KfModdXML and then
 * call ReadInfo. Writing tests call WritePosition and inspect the saved document, so both
 * directions have to agree on units, signs and the time scale.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "foundation/XpFile.h"
#include "foundation/tests/support/XpTestFolder.h"
#include "media/KfModdXML.h"
#include "media/XpGPSInfo.h"
#include "model/CVideoContentParser.h"
#include "model/ContentData.h"

namespace
{

class VideoParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = temp_.Native();
        movie_ = folder_ + "/clip.mp4";
        modd_ = folder_ + "/clip.modd";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a test uses the file.
        std::ofstream(movie_) << "movie bytes";
    }

    static XpString Wide(const std::string& path) { return XpString(XpStringA(path.c_str())); }

    // Builds the companion in memory and saves it to modd_. A captureTime of 0.0 leaves the
    // original date out. The ASSERT macros return from this helper only, so the calling test runs
    // on after a failure here.
    void WriteModd(const GpsTagValues& values, double captureTime)
    {
        KfModdXML document;
        ASSERT_EQ(document.CreateNew(), 0);
        ASSERT_EQ(document.SetGeolocation(values), 0);
        if (captureTime != 0.0)
        {
            ASSERT_EQ(document.SetDateTimeOriginal(XpDateTime(captureTime), true), 0);
        }
        ASSERT_EQ(document.SaveFile(Wide(modd_)), 0);
    }

    XpTestFolder temp_;
    std::string folder_;
    std::string movie_;
    std::string modd_;
    CVideoContentParser parser_;
};

} // namespace

TEST_F(VideoParserTest, WithoutModdTheFileTimeIsTheCaptureTime)
{
    XpFile file(Wide(movie_));
    const XpDateTime stamp(2023, 1, 2, 3, 4, 5);
    ASSERT_EQ(file.WriteTimes(nullptr, &stamp, nullptr), 0);
    ContentData data;
    ASSERT_EQ(parser_.ReadInfo(&data, Wide(movie_), Wide(modd_)), 0);
    EXPECT_EQ(data.writingNotGuaranteed, 0);
    EXPECT_EQ(data.fileGpsInfo, nullptr);
    // Times are counted in days, so 1e-6 allows about 0.09 seconds of rounding in the file time.
    EXPECT_NEAR(data.captureTime, stamp.GetDays(), 1e-6);
    EXPECT_EQ(data.GetPath(), Wide(movie_));
}

TEST_F(VideoParserTest, ModdGivesCaptureTimeAndPosition)
{
    GpsTagValues values;
    values.latitude = 12.5;
    values.longitude = -0.5;
    const double captureTime = XpDateTime(2022, 8, 9, 10, 11, 12).GetDays();
    WriteModd(values, captureTime);

    ContentData data;
    ASSERT_EQ(parser_.ReadInfo(&data, Wide(movie_), Wide(modd_)), 0);
    EXPECT_DOUBLE_EQ(data.captureTime, captureTime);
    ASSERT_NE(data.fileGpsInfo, nullptr);
    uint16_t ref = 0;
    ASSERT_TRUE(data.fileGpsInfo->GPSLongitudeRef.Get(&ref));
    // The sign moves into the reference: a longitude of -0.5 is reported as west.
    EXPECT_EQ(ref, 'W');
    EXPECT_TRUE(data.fileGpsInfo->GPSVersionID.IsSet());
    EXPECT_TRUE(parser_.IsOldExifVersion());
    EXPECT_FALSE(parser_.HasForeignMakerNote());
}

TEST_F(VideoParserTest, GeolocationWithoutLatitudeGivesNoLatitude)
{
    GpsTagValues values;
    values.longitude = 3.0;
    WriteModd(values, XpDateTime(2022, 8, 9, 10, 11, 12).GetDays());
    ContentData data;
    ASSERT_EQ(parser_.ReadInfo(&data, Wide(movie_), Wide(modd_)), 0);
    // Longitude alone still yields a fileGpsInfo, but without a latitude the version tag stays
    // unset too.
    ASSERT_NE(data.fileGpsInfo, nullptr);
    EXPECT_FALSE(data.fileGpsInfo->GPSLatitude.IsSet());
    EXPECT_FALSE(data.fileGpsInfo->GPSVersionID.IsSet());
    EXPECT_TRUE(data.fileGpsInfo->GPSLongitude.IsSet());
}

TEST_F(VideoParserTest, WriteCreatesModdWithDegreesAndTime)
{
    ContentData data;
    data.captureTime = XpDateTime(2024, 5, 6, 8, 18, 9).GetDays();
    data.status = ContentData::kExactPoint;
    GPSLogPoint& point = *data.matchedPoint;
    point.kind = GPSLogPoint::kExact;
    point.position.south = 1;
    // Log positions are in minutes with a separate hemisphere flag: 2130.5 / 60 = 35.508333,
    // negative in the .modd because south is 1, and 600 / 60 = 10 degrees.
    point.position.latitude = 2130.5;
    point.position.longitude = 600.0;
    point.fixMode = GPSLogPoint::kFix3D;
    point.altitude = 5.0;

    ASSERT_EQ(parser_.WritePosition(Wide(modd_), Wide(folder_ + "/ignored"), true, &data), 0);
    KfModdXML document;
    ASSERT_EQ(document.Load(Wide(modd_)), 0);
    GpsTagValues values;
    ASSERT_EQ(document.GetGeolocation(&values), 0);
    EXPECT_NEAR(values.latitude, -35.508333, 1e-6);
    EXPECT_NEAR(values.longitude, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(values.altitude, 5.0);

    ContentData back;
    ASSERT_EQ(parser_.ReadInfo(&back, Wide(movie_), Wide(modd_)), 0);
    EXPECT_NEAR(back.captureTime, data.captureTime, 1e-9);
    // The target path given to WritePosition is not used for a movie: nothing was created there.
    EXPECT_EQ(access((folder_ + "/ignored").c_str(), F_OK), -1);
}

TEST_F(VideoParserTest, WriteKeepsOtherKeysOfAnExistingModd)
{
    KfModdXML document;
    ASSERT_EQ(document.CreateNew(), 0);
    // A key unrelated to position or time; it survives only if WritePosition updates the existing
    // document instead of starting a new one.
    ASSERT_EQ(document.GetMetaData()->AddElement(L"Title", XP_INI_STRING), 0);
    ASSERT_EQ(document.GetMetaData()->GetElement(L"Title")->SetString(L"Holiday"), 0);
    ASSERT_EQ(document.SaveFile(Wide(modd_)), 0);

    ContentData data;
    data.captureTime = XpDateTime(2024, 5, 6, 8, 18, 9).GetDays();
    data.status = ContentData::kExactPoint;
    ASSERT_EQ(parser_.WritePosition(Wide(modd_), XpString(), false, &data), 0);
    KfModdXML reloaded;
    ASSERT_EQ(reloaded.Load(Wide(modd_)), 0);
    XpString title;
    ASSERT_NE(reloaded.GetMetaData()->GetElement(L"Title"), nullptr);
    ASSERT_EQ(reloaded.GetMetaData()->GetElement(L"Title")->GetString(&title), 0);
    EXPECT_EQ(title, XpString(L"Holiday"));
}

TEST_F(VideoParserTest, FailedSaveLeavesNoCompanionBehind)
{
    ContentData data;
    data.captureTime = 45000.0;
    // The parent folder does not exist, so the save has to fail and the error has to reach the
    // caller.
    const std::string missingFolder = folder_ + "/gone/clip.modd";
    EXPECT_NE(parser_.WritePosition(Wide(missingFolder), XpString(), false, &data), 0);
    EXPECT_EQ(access(missingFolder.c_str(), F_OK), -1);
}
