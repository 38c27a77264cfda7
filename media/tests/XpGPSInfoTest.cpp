// The GPS record: all 31 values through a GPS IFD and a stored block, and the reading
// rules for short, mistyped and missing entries.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/XpGPSInfo.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/TiffTestData.h"

namespace
{

// Sets all 31 members, one per GPS tag 0 to 30. The stored-block test counts on that number, and
// the other tests use the record either as full input or as old content that a read must replace.
void FillAll(XpGPSInfo& gps)
{
    gps.GPSVersionID.Set(2, 2, 0, 0);
    gps.GPSLatitudeRef.Set('S');
    // Degrees, minutes and seconds go in as numerator and denominator pairs: 33/1, 51/1 and
    // 3542/100, which is 35.42 seconds.
    gps.GPSLatitude.Set(33, 1, 51, 1, 3542, 100);
    gps.GPSLongitudeRef.Set('W');
    gps.GPSLongitude.Set(70, 1, 39, 1, 5800, 100);
    gps.GPSAltitudeRef.Set(0);
    gps.GPSAltitude.Set(6962, 1);
    gps.GPSTimeStamp.Set(23, 1, 59, 1, 5999, 100);
    // Eight characters; with the closing zero the entry counts 9, as the table of written forms
    // expects for tag 8.
    gps.GPSSatellites.Set("07 09 12");
    gps.GPSStatus.Set('A');
    gps.GPSMeasureMode.Set('3');
    gps.GPSDOP.Set(18, 10);
    gps.GPSSpeedRef.Set('K');
    gps.GPSSpeed.Set(355, 10);
    gps.GPSTrackRef.Set('T');
    gps.GPSTrack.Set(2705, 10);
    gps.GPSImgDirectionRef.Set('M');
    gps.GPSImgDirection.Set(90, 1);
    // Set from wide text but stored as ASCII: six characters and the closing zero make the count
    // of 7 expected for tag 18.
    gps.GPSMapDatum.SetW(L"WGS-84");
    gps.GPSDestLatitudeRef.Set('N');
    gps.GPSDestLatitude.Set(1, 1, 2, 1, 3, 1);
    gps.GPSDestLongitudeRef.Set('E');
    gps.GPSDestLongitude.Set(4, 1, 5, 1, 6, 1);
    gps.GPSDestBearingRef.Set('T');
    gps.GPSDestBearing.Set(45, 1);
    gps.GPSDestDistanceRef.Set('N');
    gps.GPSDestDistance.Set(12, 1);
    // An eight-byte character code, here ASCII padded with three zeros, and then the text. The
    // length has to be passed along, since the zeros inside would end a C string after five bytes.
    static const uint8_t method[] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'G', 'P', 'S'};
    gps.GPSProcessingMethod.SetBytes(method, sizeof method);
    // Eight bytes of code and two 2-byte characters, 12 bytes in all. The zero in the high byte of
    // each character must survive the trip too.
    static const uint8_t area[] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 'C', 0, 'h', 0};
    gps.GPSAreaInformation.SetBytes(area, sizeof area);
    gps.GPSDateStamp.Set("2009:03:07");
    gps.GPSDifferential.Set(1);
}

// Every value compared through the public getters.
void ExpectSame(const XpGPSInfo& a, const XpGPSInfo& b)
{
    // Each group compares the results of Get first, so a value set on one side only is reported,
    // and one unset on both sides counts as equal because the buffers start out alike. A failed
    // ASSERT leaves just this helper; the calling test goes on.
    uint8_t va[4] = {}, vb[4] = {};
    ASSERT_EQ(a.GPSVersionID.Get(va), b.GPSVersionID.Get(vb));
    EXPECT_EQ(std::memcmp(va, vb, 4), 0);
    // Members of one type are visited through member pointers, so one loop serves all twelve
    // references. A reference added to the record has to be added here by hand, or a difference in
    // it goes unnoticed.
    const XpGPSRef XpGPSInfo::*refs[] = {
        &XpGPSInfo::GPSLatitudeRef,     &XpGPSInfo::GPSLongitudeRef,
        &XpGPSInfo::GPSAltitudeRef,     &XpGPSInfo::GPSStatus,
        &XpGPSInfo::GPSMeasureMode,     &XpGPSInfo::GPSSpeedRef,
        &XpGPSInfo::GPSTrackRef,        &XpGPSInfo::GPSImgDirectionRef,
        &XpGPSInfo::GPSDestLatitudeRef, &XpGPSInfo::GPSDestLongitudeRef,
        &XpGPSInfo::GPSDestBearingRef,  &XpGPSInfo::GPSDestDistanceRef};
    for (auto member : refs)
    {
        uint16_t x = 0xFFFF, y = 0xFFFF;
        ASSERT_EQ((a.*member).Get(&x), (b.*member).Get(&y));
        EXPECT_EQ(x, y);
    }
    const XpGPSRational XpGPSInfo::*rationals[] = {
        &XpGPSInfo::GPSAltitude,    &XpGPSInfo::GPSDOP,          &XpGPSInfo::GPSSpeed,
        &XpGPSInfo::GPSTrack,       &XpGPSInfo::GPSImgDirection, &XpGPSInfo::GPSDestBearing,
        &XpGPSInfo::GPSDestDistance};
    for (auto member : rationals)
    {
        uint32_t n1 = 0, d1 = 0, n2 = 0, d2 = 0;
        ASSERT_EQ((a.*member).Get(&n1, &d1), (b.*member).Get(&n2, &d2));
        EXPECT_EQ(n1, n2);
        EXPECT_EQ(d1, d2);
    }
    const XpGPSRational3 XpGPSInfo::*triples[] = {
        &XpGPSInfo::GPSLatitude, &XpGPSInfo::GPSLongitude, &XpGPSInfo::GPSTimeStamp,
        &XpGPSInfo::GPSDestLatitude, &XpGPSInfo::GPSDestLongitude};
    for (auto member : triples)
    {
        uint32_t x[6] = {}, y[6] = {};
        // The outputs alternate numerator and denominator, so x[4] and x[5] are the seconds. The
        // fractions are compared as stored, not by value: 2/2 would not equal 1/1.
        ASSERT_EQ((a.*member).Get(&x[0], &x[1], &x[2], &x[3], &x[4], &x[5]),
                  (b.*member).Get(&y[0], &y[1], &y[2], &y[3], &y[4], &y[5]));
        EXPECT_EQ(std::memcmp(x, y, sizeof x), 0);
    }
    XpString sa, sb;
    ASSERT_EQ(a.GPSSatellites.Get(&sa), b.GPSSatellites.Get(&sb));
    EXPECT_EQ(sa, sb);
    ASSERT_EQ(a.GPSMapDatum.Get(&sa), b.GPSMapDatum.Get(&sb));
    EXPECT_EQ(sa, sb);
    ASSERT_EQ(a.GPSDateStamp.Get(&sa), b.GPSDateStamp.Get(&sb));
    EXPECT_EQ(sa, sb);
    for (auto member : {&XpGPSInfo::GPSProcessingMethod, &XpGPSInfo::GPSAreaInformation})
    {
        ASSERT_EQ((a.*member).IsSet(), (b.*member).IsSet());
        ASSERT_EQ((a.*member).GetByteCount(), (b.*member).GetByteCount());
        // An empty value may have no buffer behind it, and memcmp must not be given a null pointer
        // even for zero bytes.
        if ((a.*member).GetByteCount() > 0)
        {
            EXPECT_EQ(std::memcmp((a.*member).GetBytes(), (b.*member).GetBytes(),
                                  (a.*member).GetByteCount()),
                      0);
        }
    }
    uint16_t x = 0, y = 0;
    ASSERT_EQ(a.GPSDifferential.Get(&x), b.GPSDifferential.Get(&y));
    EXPECT_EQ(x, y);
}

TEST(XpGPSInfo, AllValuesRoundTripThroughAStoredBlock)
{
    // Both byte orders are run, because shorts and rationals are laid out differently in the block
    // while the values read back must be the same.
    for (bool big : {false, true})
    {
        XpGPSInfo written;
        FillAll(written);
        XpTiffTagManager manager;
        manager.Create();
        manager.SetBigEndian(big);
        auto* ifd0 = new XpTiffTagIFD;
        manager.GetRootEntry()->AddChild(ifd0);
        // The GPS directory is not a direct child of the root: it hangs below a pointer entry in
        // the first directory, and GetGPSIFD has to find it there again after the load.
        auto* pointer = new XpTiffTagDataIFD(XP_TAG_GPS_IFD);
        auto* gpsIfd = new XpTiffTagIFD;
        pointer->AddChild(gpsIfd);
        ifd0->InsertOrReplace(pointer);
        ASSERT_EQ(written.WriteToIFD(*gpsIfd), XP_S_OK);
        // One entry per member: a member that WriteToIFD forgot, or two that share a tag, would
        // make the count fall below 31.
        EXPECT_EQ(gpsIfd->GetEntryCount(), 31u);

        const StoredBlock stored = StoreTree(manager);
        TiffMemoryFile memory(stored.bytes);
        XpTiffTagManager loaded;
        ASSERT_TRUE(loaded.Load(memory.file, XP_TIFF_LOAD_NORMAL));
        // Asserted, not merely expected, because the pointer is dereferenced two lines further on.
        ASSERT_NE(loaded.GetGPSIFD(), nullptr);
        XpGPSInfo read;
        read.ReadFromIFD(*loaded.GetGPSIFD());
        ExpectSame(written, read);
    }
}

TEST(XpGPSInfo, WrittenFormsFollowTheTable)
{
    XpGPSInfo gps;
    FillAll(gps);
    XpTiffTagIFD ifd;
    ASSERT_EQ(gps.WriteToIFD(ifd), XP_S_OK);
    // The type is the TIFF type number: 1 is BYTE, 2 ASCII, 3 SHORT, 5 RATIONAL and 7 UNDEFINED.
    struct Form
    {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
    };
    // Counts are in values, not bytes: a coordinate is 3 rationals although it fills 24 bytes.
    // ASCII counts include the closing zero, so the ten characters of the date give 11 for tag 29
    // and a single letter gives 2 for tag 1. UNDEFINED has no terminator, so tag 27 is exactly the
    // 11 bytes that were set.
    const Form forms[] = {{0, 1, 4},  {1, 2, 2},   {2, 5, 3},   {5, 1, 1},   {6, 5, 1},
                          {7, 5, 3},  {8, 2, 9},   {9, 2, 2},   {11, 5, 1},  {18, 2, 7},
                          {22, 5, 3}, {27, 7, 11}, {28, 7, 12}, {29, 2, 11}, {30, 3, 1}};
    for (const Form& f : forms)
    {
        const XpTiffTagDataBase* entry = ifd.FindTag(f.tag, false);
        ASSERT_NE(entry, nullptr) << f.tag;
        EXPECT_EQ(entry->GetType(), f.type) << f.tag;
        EXPECT_EQ(entry->GetCount(), f.count) << f.tag;
    }
    // Two bytes are compared, so the terminator behind the letter is checked as well.
    EXPECT_EQ(std::memcmp(ifd.FindTag(1, false)->GetBytes(), "S\0", 2), 0);
    // The altitude reference is the number 0 in a BYTE entry, not the character '0' that a letter
    // reference would hold.
    EXPECT_EQ(ifd.FindTag(5, false)->GetBytes()[0], 0);
}

TEST(XpGPSInfo, ProcessingMethodCodeAndData)
{
    // Here bytes is the raw entry, code the text expected from its first eight bytes without the
    // zero padding, and data whatever follows them.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const wchar_t* code;
        std::vector<uint8_t> data;
    };
    // An entry shorter than eight bytes is all code and no data: "GP" reads as code GP. Eight
    // zeros give an empty code, yet the value still counts as set. Data are handed over
    // unconverted, so 0x82 0xA0 comes back as the same two bytes.
    const Case cases[] = {
        {"ascii code",
         {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'G', 'P', 'S'},
         L"ASCII",
         {'G', 'P', 'S'}},
        {"unicode code",
         {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 'G', 0, 'P', 0},
         L"UNICODE",
         {'G', 0, 'P', 0}},
        {"undefined code", {0, 0, 0, 0, 0, 0, 0, 0, 'x'}, L"", {'x'}},
        {"code without data", {'A', 'S', 'C', 'I', 'I', 0, 0, 0}, L"ASCII", {}},
        {"shorter than a code", {'G', 'P'}, L"GP", {}},
        {"camera text, not UTF-8",
         {'J', 'I', 'S', 0, 0, 0, 0, 0, 0x82, 0xA0},
         L"JIS",
         {0x82, 0xA0}},
    };
    for (const Case& c : cases)
    {
        XpTiffTagIFD ifd;
        ifd.SetUndefined(27, c.bytes.data(), uint32_t(c.bytes.size()));
        XpGPSInfo gps;
        gps.ReadFromIFD(ifd);
        XpString code;
        XpMemoryFile data;
        // Get must replace what the caller's file already holds; appended or left-over bytes would
        // show in the comparison. The file must also be rewound, which the Tell check covers.
        data.Write("stale bytes", 11);
        ASSERT_TRUE(gps.GPSProcessingMethod.Get(&code, &data)) << c.name;
        EXPECT_STREQ(code.GetString(), c.code) << c.name;
        EXPECT_EQ(TiffFileBytes(data), c.data) << c.name;
        EXPECT_EQ(data.Tell(), 0) << c.name;

        // Writing back must give the original bytes, not a block put together from code and data:
        // the two bytes of "GP" stay two and are not padded to eight.
        XpTiffTagIFD written;
        ASSERT_EQ(gps.WriteToIFD(written), XP_S_OK);
        const XpTiffTagDataBase* entry = written.FindTag(27, false);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->GetType(), XP_TIFF_UNDEFINED) << c.name;
        ASSERT_EQ(entry->GetCount(), c.bytes.size()) << c.name;
        EXPECT_EQ(std::memcmp(entry->GetBytes(), c.bytes.data(), c.bytes.size()), 0) << c.name;
    }
}

TEST(XpGPSInfo, ReadingShortAndMistypedEntries)
{
    XpTiffTagIFD ifd;
    // The arguments are the tag and the number of values, so this is tag 2 with two rationals
    // where a coordinate needs three.
    auto* latitude = new XpTiffTagRational(2, 2); // two values are not enough
    ifd.InsertOrReplace(latitude);
    auto* longitude = new XpTiffTagRational(4, 3);
    longitude->Values()[0] = {139, 1};
    longitude->Values()[1] = {44, 1};
    longitude->Values()[2] = {2886, 100};
    ifd.InsertOrReplace(longitude);
    ifd.SetShort(5, 1);                      // altitude reference as SHORT reads 0
    auto* version = new XpTiffTagByte(0, 2); // shorter than 4 bytes: the rest reads 0
    version->Values()[0] = 2;
    version->Values()[1] = 3;
    ifd.InsertOrReplace(version);
    // Of this text only the ten characters of a date are kept, so "2009:03:07" is what Get
    // returns.
    ifd.SetAscii(29, "2009:03:07 and more");
    ifd.SetAscii(1, "", 0); // count 0: not set
    ifd.SetByte(30, 1);     // a 1-byte entry: the second byte reads 0

    XpGPSInfo gps;
    // The record is filled before the read, so a member that ReadFromIFD neither sets nor clears
    // would still hold its old value. The latitude, for example, must end up unset although it was
    // set here.
    FillAll(gps);
    gps.ReadFromIFD(ifd);
    uint32_t v[6] = {};
    EXPECT_FALSE(gps.GPSLatitude.IsSet());
    ASSERT_TRUE(gps.GPSLongitude.Get(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]));
    EXPECT_EQ(v[4], 2886u);
    EXPECT_EQ(v[5], 100u);
    uint16_t ref = 99;
    ASSERT_TRUE(gps.GPSAltitudeRef.Get(&ref));
    EXPECT_EQ(ref, 0);
    // Starting from nines shows that Get fills all four bytes: two come from the entry and two are
    // the zeros that stand in for the missing ones.
    uint8_t bytes[4] = {9, 9, 9, 9};
    ASSERT_TRUE(gps.GPSVersionID.Get(bytes));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{2, 3, 0, 0}));
    XpString date;
    ASSERT_TRUE(gps.GPSDateStamp.Get(&date));
    EXPECT_STREQ(date.GetString(), L"2009:03:07");
    EXPECT_FALSE(gps.GPSLatitudeRef.IsSet());
    uint16_t differential = 0;
    ASSERT_TRUE(gps.GPSDifferential.Get(&differential));
    EXPECT_EQ(differential, 1);
    EXPECT_FALSE(gps.GPSSatellites.IsSet()); // values the IFD lacks are cleared
    EXPECT_FALSE(gps.GPSProcessingMethod.IsSet());
    EXPECT_FALSE(gps.GPSDestBearing.IsSet());

    // Reading an empty directory clears the whole record, and writing an unset record succeeds
    // without adding an entry.
    XpTiffTagIFD empty;
    gps.ReadFromIFD(empty);
    XpTiffTagIFD nothingWritten;
    ASSERT_EQ(gps.WriteToIFD(nothingWritten), XP_S_OK);
    EXPECT_EQ(nothingWritten.GetEntryCount(), 0u);
}

TEST(XpGPSInfo, WritingReplacesOnlyWhatIsSet)
{
    XpTiffTagIFD ifd;
    // The old latitude has one value. A count of 3 afterwards shows that the entry was replaced,
    // not kept or doubled.
    ifd.SetRational(2, 1, 1);
    // The record has no altitude, so this entry must come through the write untouched as 100/1.
    ifd.SetRational(6, 100, 1);
    XpGPSInfo gps;
    gps.GPSLatitudeRef.Set('N');
    gps.GPSLatitude.Set(35, 1, 39, 1, 2916, 100);
    gps.GPSLongitudeRef.Set('E');
    gps.GPSLongitude.Set(139, 1, 44, 1, 2886, 100);
    ASSERT_EQ(gps.WriteToIFD(ifd), XP_S_OK);
    // Tags 2 and 6 were there before; the write replaces 2 and adds 1, 3 and 4, which makes five.
    EXPECT_EQ(ifd.GetEntryCount(), 5u);
    EXPECT_EQ(ifd.FindTag(2, false)->GetCount(), 3u);
    EXPECT_STREQ(ifd.FindTag(6, false)->ToString(0).GetString(), L"100/1");

    XpTiffTagIFD fresh;
    ASSERT_EQ(gps.WriteToIFD(fresh), XP_S_OK);
    ASSERT_EQ(fresh.GetEntryCount(), 4u);
    // Insertion order: references first, then the coordinates.
    EXPECT_EQ(fresh.GetEntry(0)->GetTag(), 1);
    EXPECT_EQ(fresh.GetEntry(1)->GetTag(), 3);
    EXPECT_EQ(fresh.GetEntry(2)->GetTag(), 2);
    EXPECT_EQ(fresh.GetEntry(3)->GetTag(), 4);
}

} // namespace
