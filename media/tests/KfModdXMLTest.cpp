// The movie metadata document: loading checks, the capture time, the position
// dictionary and saving over what is already there.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "foundation/XpFileFault.h"
#include "foundation/XpIniElement.h"
#include "media/KfModdXML.h"
#include "media/tests/support/JpegTestData.h"

namespace
{

// Exercises KfModdXML against real files: which documents Load accepts, how the capture time and
// the Geolocation dictionary are changed, and what SaveFile leaves on disk. The fixture gives each
// test a folder, Plist and kMinimal supply the document text, and Write stores it and hands back
// the path for Load. A document must be loaded or created successfully before its metadata can be
// used, and the tests check both sides of that rule. Save tests read the result through a second
// object or as raw bytes, so they judge the file and not the tree in memory.
XpString Wide(const std::string& text)
{
    return XpStringA(text.c_str()).ToWide();
}

// The body is put into the root dictionary as it is, without escaping, so callers pass ready-made
// key and value elements.
std::string Plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

// Holds just the parts that the refusal cases below spoil or leave out: the type text, and a
// metadata list with one dictionary in it. That dictionary may be empty.
const char kMinimal[] = "<key>XMLFileType</key><string>ModdXML</string>"
                        "<key>MetaDataList</key><array><dict/></array>";

// Googletest builds a new fixture object for each test, so folder_ is made anew every time and a
// test may check the complete list of names in it.
class KfModdXMLTest : public testing::Test
{
protected:
    // Returns the full path in the form Load takes, so a call can stand directly in Load's
    // argument.
    XpString Write(const std::string& name, const std::string& bytes)
    {
        WriteBytes(folder_ + "/" + name, bytes);
        return Wide(folder_ + "/" + name);
    }
    std::string folder_ = MakeTempFolder();
};

TEST_F(KfModdXMLTest, LoadRefusesDocumentsOfAnotherForm)
{
    struct Case
    {
        const char* what;
        // A std::string because Plist assembles most of these texts at run time.
        std::string text;
        XpError expected;
    };
    // Two kinds of refusal are kept apart: text that cannot be read as a plist gives
    // XP_E_PLIST_LOAD, while a readable plist with a wrong type or no usable metadata list gives
    // XP_E_GENERIC. The type is compared with regard to letter case, so "moddxml" fails.
    const Case cases[] = {
        {"type in other letter case",
         Plist("<key>XMLFileType</key><string>moddxml</string>"
               "<key>MetaDataList</key><array><dict/></array>"),
         XP_E_GENERIC},
        {"type not a text",
         Plist("<key>XMLFileType</key><integer>1</integer>"
               "<key>MetaDataList</key><array><dict/></array>"),
         XP_E_GENERIC},
        {"no type", Plist("<key>MetaDataList</key><array><dict/></array>"), XP_E_GENERIC},
        {"no metadata list", Plist("<key>XMLFileType</key><string>ModdXML</string>"), XP_E_GENERIC},
        {"empty metadata list",
         Plist("<key>XMLFileType</key><string>ModdXML</string>"
               "<key>MetaDataList</key><array/>"),
         XP_E_GENERIC},
        {"not XML", "MOFF\x01\x02", XP_E_PLIST_LOAD},
        {"well formed", Plist(kMinimal), XP_S_OK},
    };
    for (const Case& c : cases)
    {
        // A new document for each case, so metadata from an earlier load cannot hide a wrong
        // result.
        KfModdXML doc;
        EXPECT_EQ(doc.Load(Write("doc.modd", c.text)), c.expected) << c.what;
        EXPECT_EQ(doc.GetMetaData() != nullptr, c.expected == XP_S_OK) << c.what;
        // Without a metadata dictionary every operation refuses alike.
        if (c.expected != XP_S_OK)
        {
            GpsTagValues values;
            EXPECT_EQ(doc.SetDateTimeOriginal(XpDateTime(39569.5), true), XP_E_GENERIC) << c.what;
            EXPECT_EQ(doc.SetGeolocation(values), XP_E_GENERIC) << c.what;
            // XP_E_GENERIC here means there is no metadata dictionary. When the dictionary exists
            // but has no position, the answer is XP_E_IMAGE_ITEM_MISSING, as the geolocation test
            // shows.
            EXPECT_EQ(doc.GetGeolocation(&values), XP_E_GENERIC) << c.what;
            EXPECT_EQ(doc.RemoveGeolocation(), XP_E_GENERIC) << c.what;
        }
    }
}

TEST_F(KfModdXMLTest, LoadingAnEmptyPathDoesNotTouchTheDisk)
{
    KfModdXML doc;
    {
        // Both faults live only in this block. They count calls as well as failing them, so a hit
        // total of 0 proves that no open or stat was even tried.
        XpFileFault anyOpen(XpFileCall::Open, EIO);
        XpFileFault anyStat(XpFileCall::Stat, EIO);
        EXPECT_EQ(doc.Load(XpString()), XP_E_PATH_NOT_FOUND);
        EXPECT_EQ(anyOpen.Hits() + anyStat.Hits(), 0);
    }
    // Outside the block, because this answer must come from the real disk. A missing file has a
    // code of its own, different from that of an empty path.
    EXPECT_EQ(doc.Load(Wide(folder_ + "/missing.modd")), XP_E_FILE_NOT_FOUND);
}

TEST_F(KfModdXMLTest, LoadingAnotherDocumentForgetsTheEarlierMetaData)
{
    KfModdXML doc;
    ASSERT_EQ(doc.Load(Write("good.modd", Plist(kMinimal))), XP_S_OK);
    // The refused load must also drop what the first load found. If the old metadata pointer
    // stayed, the SetDateTimeOriginal below would appear to work on a document that is no longer
    // loaded.
    EXPECT_EQ(doc.Load(Write("bad.modd", Plist("<key>XMLFileType</key><string>Other</string>"))),
              XP_E_GENERIC);
    EXPECT_EQ(doc.GetMetaData(), nullptr);
    EXPECT_EQ(doc.SetDateTimeOriginal(XpDateTime(1.0), true), XP_E_GENERIC);
}

TEST_F(KfModdXMLTest, CreateNewMakesTheStructureOnce)
{
    KfModdXML doc;
    ASSERT_EQ(doc.CreateNew(), XP_S_OK);
    XpString type;
    // Stops the test on null, since the next line dereferences the same element.
    ASSERT_NE(doc.GetElement(L"XMLFileType"), nullptr);
    doc.GetElement(L"XMLFileType")->GetString(&type);
    EXPECT_EQ(type, XpString(L"ModdXML"));
    EXPECT_EQ(doc.GetElement(L"MetaDataList")->GetCount(), 1);
    EXPECT_EQ(doc.GetMetaData()->GetKind(), XP_INI_DICT);
    // A second call is refused and leaves the list at one dictionary; appending another would go
    // unnoticed without the count below.
    EXPECT_EQ(doc.CreateNew(), XP_E_VALUE_EXISTS);
    EXPECT_EQ(doc.GetElement(L"MetaDataList")->GetCount(), 1);
}

TEST_F(KfModdXMLTest, CaptureTimeIsOnlyReplacedWhenAsked)
{
    KfModdXML doc;
    ASSERT_EQ(doc.CreateNew(), XP_S_OK);
    // Times are stored as days: 1 May 2008 is day 39569 counted from 30 December 1899, and noon
    // adds 0.5, giving 39569.5. Fractions of a half and a quarter are exact in a double, so plain
    // equality works.
    const XpDateTime first(2008, 5, 1, 12, 0, 0);
    // Without permission to overwrite the call still succeeds, because no capture time is there
    // yet.
    ASSERT_EQ(doc.SetDateTimeOriginal(first, false), XP_S_OK);
    double days = 0;
    doc.GetMetaData()->GetElement(L"DateTimeOriginal")->GetReal(&days);
    EXPECT_EQ(days, 39569.5);

    // A different value is offered, so the re-read below can tell a refusal from a silent
    // replacement.
    EXPECT_EQ(doc.SetDateTimeOriginal(XpDateTime(40000.25), false), XP_E_VALUE_EXISTS);
    doc.GetMetaData()->GetElement(L"DateTimeOriginal")->GetReal(&days);
    EXPECT_EQ(days, 39569.5);

    EXPECT_EQ(doc.SetDateTimeOriginal(XpDateTime(40000.25), true), XP_S_OK);
    doc.GetMetaData()->GetElement(L"DateTimeOriginal")->GetReal(&days);
    EXPECT_EQ(days, 40000.25);
}

TEST_F(KfModdXMLTest, GeolocationHoldsExactlyTheSetFields)
{
    KfModdXML doc;
    ASSERT_EQ(doc.CreateNew(), XP_S_OK);
    // Fills fields that the next call leaves unset, so that anything surviving from this round
    // shows up in the count of 3 below.
    GpsTagValues full;
    full.altitude = 12.5;
    full.speed = 3.0;
    full.satellites = L"07";
    ASSERT_EQ(doc.SetGeolocation(full), XP_S_OK);
    ASSERT_NE(doc.GetMetaData()->GetElement(L"Geolocation/Altitude"), nullptr);

    GpsTagValues position;
    position.latitude = 35.5;
    position.longitude = -139.25;
    // 0 is a real value and has to be stored; it must not be taken for "not set".
    position.differential = 0;
    ASSERT_EQ(doc.SetGeolocation(position), XP_S_OK);
    // The cast gives access to the keys by position, which the test needs to prove that no other
    // key is present.
    auto* geo = static_cast<XpIniDict*>(doc.GetMetaData()->GetElement(L"Geolocation"));
    ASSERT_EQ(geo->GetCount(), 3);
    // The keys come back in alphabetical order, not in the order the fields were assigned above.
    EXPECT_EQ(geo->GetKeyAt(0), XpString(L"Differential"));
    EXPECT_EQ(geo->GetKeyAt(1), XpString(L"Latitude"));
    EXPECT_EQ(geo->GetKeyAt(2), XpString(L"Longitude"));

    // Values other than 0 and 1 are left out without an error, and the 0 stored by the earlier
    // call goes too. Both sides of the range are tried, -1 and 2.
    position.differential = -1;
    ASSERT_EQ(doc.SetGeolocation(position), XP_S_OK);
    EXPECT_EQ(doc.GetMetaData()->GetElement(L"Geolocation/Differential"), nullptr);
    position.differential = 2;
    ASSERT_EQ(doc.SetGeolocation(position), XP_S_OK);
    EXPECT_EQ(doc.GetMetaData()->GetElement(L"Geolocation/Differential"), nullptr);

    // Removing twice succeeds both times, so a caller need not check first whether a position is
    // there.
    EXPECT_EQ(doc.RemoveGeolocation(), XP_S_OK);
    EXPECT_EQ(doc.RemoveGeolocation(), XP_S_OK);
    GpsTagValues out;
    EXPECT_EQ(doc.GetGeolocation(&out), XP_E_IMAGE_ITEM_MISSING);
}

TEST_F(KfModdXMLTest, EveryFieldSurvivesASaveAndLoad)
{
    // Includes values that are easily lost on the way: negative numbers, a speed of 0.0 that must
    // count as set, a satellite text whose leading zero matters, and a letter outside ASCII.
    GpsTagValues in;
    in.latitude = -33.875;
    in.longitude = 151.25;
    in.altitude = -12.5;
    in.timeStamp = XpDateTime(2008, 5, 1, 3, 4, 5);
    in.satellites = L"08";
    in.status = L"A";
    in.measureMode = L"3";
    in.speedRef = L"K";
    in.speed = 0.0;
    in.trackRef = L"T";
    in.track = 359.5;
    in.imgDirectionRef = L"M";
    in.imgDirection = 90.0;
    in.mapDatum = L"WGS-84";
    in.destLatitude = 1.5;
    in.destLongitude = -2.5;
    in.destBearingRef = L"T";
    in.destBearing = 45.0;
    in.destDistanceRef = L"K";
    in.destDistance = 7.25;
    in.processingMethod = L"GPS";
    in.areaInformation = L"Zürich";
    in.differential = 1;

    KfModdXML doc;
    ASSERT_EQ(doc.CreateNew(), XP_S_OK);
    ASSERT_EQ(doc.SetGeolocation(in), XP_S_OK);
    const XpString path = Wide(folder_ + "/movie.modd");
    ASSERT_EQ(doc.SaveFile(path), XP_S_OK);

    KfModdXML loaded;
    ASSERT_EQ(loaded.Load(path), XP_S_OK);
    GpsTagValues out;
    ASSERT_EQ(loaded.GetGeolocation(&out), XP_S_OK);
    // The numbers are whole or end in halves, quarters or eighths, which a double holds exactly,
    // so they can be compared without a tolerance.
    EXPECT_EQ(out.latitude, in.latitude);
    EXPECT_EQ(out.longitude, in.longitude);
    EXPECT_EQ(out.altitude, in.altitude);
    EXPECT_TRUE(out.timeStamp.IsValid());
    // 03:04:05 is 11045/86400 of a day, which has no exact binary form. The tolerance of 1e-9 days
    // is about 0.09 milliseconds.
    EXPECT_NEAR(out.timeStamp.GetDays(), in.timeStamp.GetDays(), 1e-9);
    EXPECT_EQ(out.satellites, in.satellites);
    EXPECT_EQ(out.status, in.status);
    EXPECT_EQ(out.measureMode, in.measureMode);
    EXPECT_EQ(out.speedRef, in.speedRef);
    EXPECT_EQ(out.speed, in.speed);
    EXPECT_EQ(out.trackRef, in.trackRef);
    EXPECT_EQ(out.track, in.track);
    EXPECT_EQ(out.imgDirectionRef, in.imgDirectionRef);
    EXPECT_EQ(out.imgDirection, in.imgDirection);
    EXPECT_EQ(out.mapDatum, in.mapDatum);
    EXPECT_EQ(out.destLatitude, in.destLatitude);
    EXPECT_EQ(out.destLongitude, in.destLongitude);
    EXPECT_EQ(out.destBearingRef, in.destBearingRef);
    EXPECT_EQ(out.destBearing, in.destBearing);
    EXPECT_EQ(out.destDistanceRef, in.destDistanceRef);
    EXPECT_EQ(out.destDistance, in.destDistance);
    EXPECT_EQ(out.processingMethod, in.processingMethod);
    EXPECT_EQ(out.areaInformation, in.areaInformation);
    EXPECT_EQ(out.differential, in.differential);
}

TEST_F(KfModdXMLTest, ReadingKeepsFieldsWhoseKeyIsMissingOrOfAnotherKind)
{
    // Only Longitude has the kind its field needs. Latitude and Differential are texts, MapDatum
    // is a number, and there is no time stamp.
    const XpString path = Write("odd.modd", Plist("<key>XMLFileType</key><string>ModdXML</string>"
                                                  "<key>MetaDataList</key><array><dict>"
                                                  "<key>Geolocation</key><dict>"
                                                  "<key>Latitude</key><string>north</string>"
                                                  "<key>Longitude</key><real>8.5</real>"
                                                  "<key>MapDatum</key><real>1.0</real>"
                                                  "<key>Differential</key><string>1</string>"
                                                  "</dict></dict></array>"));
    KfModdXML doc;
    ASSERT_EQ(doc.Load(path), XP_S_OK);
    GpsTagValues out;
    const XpDateTime before(2001, 2, 3, 4, 5, 6);
    // Set beforehand so the test can see that a missing key and a key of the wrong kind both leave
    // the caller's value alone.
    out.timeStamp = before;
    out.mapDatum = L"kept";
    // One usable field among four is enough for success, so callers must look at each field for
    // its unset value.
    ASSERT_EQ(doc.GetGeolocation(&out), XP_S_OK);
    EXPECT_EQ(out.latitude, GpsTagValues::kUnsetCoordinate);
    EXPECT_EQ(out.longitude, 8.5);
    EXPECT_EQ(out.mapDatum, XpString(L"kept"));
    // The text "1" is not converted to the number 1.
    EXPECT_EQ(out.differential, GpsTagValues::kUnsetDifferential);
    EXPECT_EQ(out.timeStamp.GetDays(), before.GetDays());
}

TEST_F(KfModdXMLTest, SavingKeepsUnknownKeysAndReplacesAReadOnlyFile)
{
    const XpString path =
        Write("clip.modd", Plist("<key>XMLFileType</key><string>ModdXML</string>"
                                 "<key>Maker</key><string>Vemo</string>"
                                 "<key>MetaDataList</key><array>"
                                 "<dict><key>Duration</key><integer>42</integer></dict>"
                                 "<dict><key>Second</key><true/></dict></array>"));
    // With mode 0444 an ordinary user cannot open the file for writing, so SaveFile must manage
    // without writing into it as it stands.
    ASSERT_EQ(chmod((folder_ + "/clip.modd").c_str(), 0444), 0);
    KfModdXML doc;
    ASSERT_EQ(doc.Load(path), XP_S_OK);
    // Adds a key, so the reload below can tell the new file from the old one.
    ASSERT_EQ(doc.SetDateTimeOriginal(XpDateTime(39569.5), false), XP_S_OK);
    ASSERT_EQ(doc.SaveFile(path), XP_S_OK);

    KfModdXML again;
    ASSERT_EQ(again.Load(path), XP_S_OK);
    XpString maker;
    again.GetElement(L"Maker")->GetString(&maker);
    EXPECT_EQ(maker, XpString(L"Vemo"));
    int64_t duration = 0;
    again.GetMetaData()->GetElement(L"Duration")->GetInt64(&duration);
    EXPECT_EQ(duration, 42);
    // The 1 in the path is an index into the array, so this is the second dictionary. GetMetaData
    // works on the first, and saving must not drop the others.
    EXPECT_NE(again.GetElement(L"MetaDataList/1/Second"), nullptr);
    EXPECT_NE(again.GetMetaData()->GetElement(L"DateTimeOriginal"), nullptr);
}

TEST_F(KfModdXMLTest, AFailedSaveLeavesTheOldFileAndIsReported)
{
    const std::string original = Plist(kMinimal);
    const XpString path = Write("keep.modd", original);
    KfModdXML doc;
    ASSERT_EQ(doc.Load(path), XP_S_OK);
    ASSERT_EQ(doc.SetDateTimeOriginal(XpDateTime(39569.5), false), XP_S_OK);
    {
        // Limited to this block, so the fault is gone before the folder is examined.
        XpFileFault full(XpFileCall::Write, ENOSPC);
        EXPECT_NE(doc.SaveFile(path), XP_S_OK);
    }
    EXPECT_EQ(ReadBytes(folder_ + "/keep.modd"), original);
    // The lone name shows that no half-written helper file was left beside the original.
    EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{"keep.modd"});
}

} // namespace
