/*
 * Checks reading and writing of capture time and position for raw picture files, whose new data
 * goes into a .rodd document beside them while the raw file's bytes stay as they are. Each test
 * builds its raw files and documents in a temporary folder with WriteRaw and WriteRodd, runs the
 * parser, and then compares bytes or loads the document again. On reading, a document with a
 * capture time comes before the raw file's own EXIF data.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/XpIniElement.h"
#include "media/KfModdXML.h"
#include "media/XpGPSInfo.h"
#include "media/tests/support/JpegTestData.h"
#include "model/CRawContentParser.h"
#include "model/ContentData.h"
#include "support/ContentExifBuilder.h"

namespace
{

XpString Wide(const std::string& path)
{
    return XpString(XpStringA(path.c_str()));
}

class RawParserTest : public ::testing::Test
{
protected:
    void SetUp() override { folder_ = MakeTempFolder(); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // A TIFF-structured raw file carrying only the EXIF tags.
    void WriteRaw(const std::string& name, const ContentExifSpec& exif)
    {
        // The builder's result starts with the six-byte Exif identifier of a JPEG APP1 segment;
        // without it the data begins at the TIFF header, as a raw file does.
        WriteBytes(Path(name), BuildContentExif(exif).substr(6));
    }

    // A captureTime of 0 leaves the time out and null values leave the position out. An ASSERT
    // that fails here ends this helper but not the calling test.
    void WriteRodd(const std::string& name, double captureTime, const GpsTagValues* values)
    {
        KfModdXML document;
        ASSERT_EQ(document.CreateNew(), 0);
        // Has no part in matching; it is the element by which a test can tell that a document was
        // carried over and not made afresh.
        ASSERT_EQ(document.GetMetaData()->AddElement(L"Rating", XP_INI_INT), 0);
        if (captureTime != 0.0)
        {
            ASSERT_EQ(document.SetDateTimeOriginal(XpDateTime(captureTime), true), 0);
        }
        if (values != nullptr)
        {
            ASSERT_EQ(document.SetGeolocation(*values), 0);
        }
        ASSERT_EQ(document.SaveFile(Wide(Path(name))), 0);
    }

    // Expects ContentData to come with a matchedPoint already in place. South 2130.5 minutes is
    // -2130.5 / 60 = -35.508333 degrees, the value the write tests look for.
    static void Match(ContentData* data)
    {
        data->captureTime = XpDateTime(2024, 5, 6, 8, 18, 9).GetDays();
        data->status = ContentData::kExactPoint;
        GPSLogPoint& point = *data->matchedPoint;
        point.kind = GPSLogPoint::kExact;
        point.position.south = 1;
        point.position.latitude = 2130.5;
        point.position.longitude = 600.0;
    }

    // The caller supplies the document so that it can look at further elements after the position
    // has been read.
    static bool LoadRodd(const std::string& path, GpsTagValues* values, KfModdXML* document)
    {
        return document->Load(Wide(path)) == 0 && document->GetGeolocation(values) == 0;
    }

    std::string folder_;
    CRawContentParser parser_;
};

} // namespace

TEST_F(RawParserTest, CaptureTimeFromRoddElseFromTheRawFile)
{
    WriteRaw("a.vrf", ContentExifSpec());
    // Differs from the 2024 time in the raw file, so the result shows which source was used.
    const double roddTime = XpDateTime(2021, 2, 3, 4, 5, 6).GetDays();
    GpsTagValues values;
    values.latitude = 10.0;
    values.longitude = 20.0;
    WriteRodd("a.rodd", roddTime, &values);

    ContentData fromRodd;
    ASSERT_EQ(parser_.ReadInfo(&fromRodd, Wide(Path("a.vrf")), Wide(Path("a.rodd"))), 0);
    EXPECT_DOUBLE_EQ(fromRodd.captureTime, roddTime);
    ASSERT_NE(fromRodd.fileGpsInfo, nullptr);
    EXPECT_TRUE(fromRodd.fileGpsInfo->GPSLatitude.IsSet());
    EXPECT_EQ(fromRodd.writingNotGuaranteed, 0);

    ContentData fromFile;
    ASSERT_EQ(parser_.ReadInfo(&fromFile, Wide(Path("a.vrf")), Wide(Path("none.rodd"))), 0);
    EXPECT_DOUBLE_EQ(fromFile.captureTime, XpDateTime(2024, 5, 6, 7, 8, 9).GetDays());
    EXPECT_EQ(fromFile.fileGpsInfo, nullptr);
}

// Code 2 means the raw file was read but has no capture time, code 8 that it could not be read or
// is missing.
TEST_F(RawParserTest, ReadFailures)
{
    ContentExifSpec noDate;
    noDate.dateTimeOriginal.clear();
    WriteRaw("nodate.vrf", noDate);
    WriteBytes(Path("junk.vrf"), "not a tiff file");
    WriteRodd("zero.rodd", 0.0, nullptr);
    struct Case
    {
        const char* raw;
        const char* rodd;
        int result;
    };
    const Case cases[] = {
        {"nodate.vrf", "none.rodd", 2},
        {"junk.vrf", "none.rodd", 8},
        {"junk.vrf", "zero.rodd", 8}, // a document without capture time falls through
        {"missing.vrf", "none.rodd", 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.raw);
        ContentData data;
        EXPECT_EQ(parser_.ReadInfo(&data, Wide(Path(c.raw)), Wide(Path(c.rodd))), c.result);
    }
}

TEST_F(RawParserTest, WriteToAnotherFolderCopiesRawAndRodd)
{
    WriteRaw("r.vrf", ContentExifSpec());
    WriteRodd("r.rodd", XpDateTime(2021, 2, 3, 4, 5, 6).GetDays(), nullptr);
    // Kept to show that the source's document is read for the copy but not changed.
    const std::string roddBefore = ReadBytes(Path("r.rodd"));
    // The target folder is made before the call, so the test does not depend on the parser
    // creating it.
    ASSERT_EQ(mkdir(Path("out").c_str(), 0755), 0);
    ContentData data;
    Match(&data);

    ASSERT_EQ(parser_.WritePosition(Wide(Path("r.vrf")), Wide(Path("out/r.vrf")), true, &data), 0);
    EXPECT_EQ(ReadBytes(Path("out/r.vrf")), ReadBytes(Path("r.vrf")));
    EXPECT_EQ(ReadBytes(Path("r.rodd")), roddBefore);
    GpsTagValues values;
    KfModdXML copy;
    ASSERT_TRUE(LoadRodd(Path("out/r.rodd"), &values, &copy));
    EXPECT_NEAR(values.latitude, -35.508333, 1e-6);
    // The copied document keeps what the source's document held.
    EXPECT_NE(copy.GetMetaData()->GetElement(L"Rating"), nullptr);
}

TEST_F(RawParserTest, WriteInPlaceMakesRodd)
{
    WriteRaw("r.vrf", ContentExifSpec());
    ContentData data;
    Match(&data);
    // An empty target path means the source is its own target. No document exists yet, so the
    // parser has to create r.rodd.
    ASSERT_EQ(parser_.WritePosition(Wide(Path("r.vrf")), XpString(), false, &data), 0);
    GpsTagValues values;
    KfModdXML document;
    ASSERT_TRUE(LoadRodd(Path("r.rodd"), &values, &document));
    EXPECT_NEAR(values.latitude, -35.508333, 1e-6);

    ContentData back;
    ASSERT_EQ(parser_.ReadInfo(&back, Wide(Path("r.vrf")), Wide(Path("r.rodd"))), 0);
    // The raw file still says 07:08:09, so getting 08:18:09 back proves the time came from the new
    // document. The tolerance of 1e-9 days is about 0.09 ms.
    EXPECT_NEAR(back.captureTime, data.captureTime, 1e-9);
}

// Both targets name the source in another spelling, one through "./" and one by leaving the folder
// and entering it again, as in /tmp/t/../t/r.vrf. Comparing the path texts would miss both.
TEST_F(RawParserTest, CopyOntoItselfIsRefused)
{
    WriteRaw("r.vrf", ContentExifSpec());
    const std::string before = ReadBytes(Path("r.vrf"));
    ContentData data;
    Match(&data);
    EXPECT_NE(parser_.WritePosition(Wide(Path("r.vrf")), Wide(Path("./r.vrf")), true, &data), 0);
    EXPECT_NE(parser_.WritePosition(
                  Wide(Path("r.vrf")),
                  Wide(folder_ + "/../" + folder_.substr(folder_.rfind('/') + 1) + "/r.vrf"), true,
                  &data),
              0);
    EXPECT_EQ(ReadBytes(Path("r.vrf")), before);
}

// An existing document is returned with the spelling it has on disk; with none there, the path
// gets a lower-case .rodd extension.
TEST_F(RawParserTest, RoddFoundWithoutRegardToCase)
{
    WriteRodd("R.RODD", 0.0, nullptr);
    EXPECT_EQ(CRawContentParser::MakeRoddPath(Wide(Path("R.vrf"))), Wide(Path("R.RODD")));
    EXPECT_EQ(CRawContentParser::MakeRoddPath(Wide(Path("x.vrf"))), Wide(Path("x.rodd")));
}
