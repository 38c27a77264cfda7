// One IFD: search rules, the size the writer will produce, ordering, replacing and
// cloning, and the create-and-insert operations with the typed finders.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "media/TExifTag.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"

namespace
{

// Hangs a new pointer entry with one empty child IFD under `parent` and returns the child, which
// the caller may fill but must not delete. An entry already in `parent` under the same tag is
// replaced, so a pointer kept from an earlier call with that tag must not be used again.
XpTiffTagIFD* AddChildIfd(XpTiffTagIFD& parent, uint16_t tag)
{
    auto* pointer = new XpTiffTagDataIFD(tag);
    auto* child = new XpTiffTagIFD;
    pointer->AddChild(child);
    parent.InsertOrReplace(pointer);
    return child;
}

TEST(XpTiffTagIFD, RecursiveSearchSkipsMakerNotes)
{
    XpTiffTagIFD ifd0;
    ifd0.SetShort(274, 1);
    AddChildIfd(ifd0, XP_TAG_EXIF_IFD)->SetShort(34855, 100);
    XpTiffTagIFD* exif =
        static_cast<XpTiffTagDataIFD*>(ifd0.FindTag(XP_TAG_EXIF_IFD, false))->GetChild(0);
    XpTiffTagIFD* maker = AddChildIfd(*exif, XP_TAG_MAKER_NOTE);
    maker->SetShort(4000, 1);
    AddChildIfd(*maker, XP_TAG_MAKER_SUB_IFD)->SetShort(4001, 1);
    // This maker sub-IFD hangs directly under IFD0, yet 4002 must stay hidden as well. The search
    // therefore skips by the pointer's tag and not only because a maker note lies above it.
    AddChildIfd(ifd0, XP_TAG_MAKER_SUB_IFD)->SetShort(4002, 1);

    EXPECT_NE(ifd0.FindTag(34855, true), nullptr);
    EXPECT_EQ(ifd0.FindTag(34855, false), nullptr);
    EXPECT_FALSE(ifd0.HasTag(4000, true));
    EXPECT_FALSE(ifd0.HasTag(4001, true));
    EXPECT_FALSE(ifd0.HasTag(4002, true));
    EXPECT_TRUE(maker->HasTag(4000, false));
}

TEST(XpTiffTagIFD, SizesFollowTheWriterLayout)
{
    XpTiffTagIFD plain;
    plain.SetShort(274, 1);
    plain.SetAscii(271, "ABCD");
    EXPECT_EQ(plain.GetSize(false), 36u); // 2 + 24 + 4 + 6 (5 bytes padded)

    XpTiffTagIFD maker;
    maker.hasMakerHeader = true;
    maker.SetLong(8194, 1);
    // The maker header adds 12 bytes in front of the IFD: 12 + 2 + 12 + 4 = 30. The LONG fits its
    // entry and adds nothing.
    EXPECT_EQ(maker.GetSize(false), 30u);

    XpTiffTagIFD parent;
    parent.SetShort(274, 1);
    XpTiffTagIFD* child = AddChildIfd(parent, XP_TAG_EXIF_IFD);
    child->SetAscii(36867, "2009:03:07 14:05:09");
    EXPECT_EQ(parent.GetSize(false), 30u);
    // The child adds 2 + 12 + 4 = 18 bytes for its IFD and 20 for the date, which is 19 characters
    // and a terminator. Without recursion the pointer costs only its own entry.
    EXPECT_EQ(parent.GetSize(true), 30u + 18u + 20u);
}

TEST(XpTiffTagIFD, InsertOrReplaceKeepsPlaceAndCount)
{
    XpTiffTagIFD ifd;
    ifd.SetAscii(306, "first");
    ifd.SetShort(274, 1);
    EXPECT_EQ(ifd.SetAscii(306, "second"), 1);
    ASSERT_EQ(ifd.GetEntryCount(), 2u);
    // 306 stays in front of 274, so inserting and replacing don't sort; ascending order comes only
    // with Normalize.
    EXPECT_EQ(ifd.GetEntry(0)->GetTag(), 306);
    EXPECT_STREQ(TExifTag::FindAscii(ifd, 306).GetString(), "second");
    EXPECT_EQ(ifd.InsertOrReplace(nullptr), -1);
}

TEST(XpTiffTagIFD, NormalizeSortsAndSyncsPointerCounts)
{
    XpTiffTagIFD ifd;
    AddChildIfd(ifd, XP_TAG_GPS_IFD);
    ifd.SetShort(272, 1);
    auto* exif = new XpTiffTagDataIFD(XP_TAG_EXIF_IFD, 3); // as parsed: 3 offsets, 1 child
    exif->Values()[0] = 1234;
    exif->AddChild(new XpTiffTagIFD);
    ifd.InsertOrReplace(exif);
    ifd.Normalize();
    ASSERT_EQ(ifd.GetEntryCount(), 3u);
    EXPECT_EQ(ifd.GetEntry(0)->GetTag(), 272);
    EXPECT_EQ(ifd.GetEntry(1)->GetTag(), XP_TAG_EXIF_IFD);
    EXPECT_EQ(ifd.GetEntry(2)->GetTag(), XP_TAG_GPS_IFD);
    EXPECT_EQ(exif->GetCount(), 1u);
    // The parsed offset 1234 no longer means anything once the tree is edited, so Normalize zeroes
    // it and cuts the count from 3 to the one child there is.
    EXPECT_EQ(exif->Values()[0], 0u);
}

TEST(XpTiffTagIFD, CloneSharesNothing)
{
    XpTiffTagIFD ifd;
    ifd.hasMakerHeader = true;
    ifd.makerHeaderKind = 1;
    AddChildIfd(ifd, XP_TAG_EXIF_IFD)->SetShort(34855, 100);
    std::unique_ptr<XpTiffTagIFD> copy(ifd.Clone());
    EXPECT_TRUE(copy->hasMakerHeader);
    EXPECT_EQ(copy->makerHeaderKind, 1);
    auto* original = static_cast<XpTiffTagDataIFD*>(ifd.FindTag(XP_TAG_EXIF_IFD, false));
    auto* cloned = static_cast<XpTiffTagDataIFD*>(copy->FindTag(XP_TAG_EXIF_IFD, false));
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, original);
    ASSERT_EQ(cloned->GetChildCount(), 1u);
    EXPECT_NE(cloned->GetChild(0), original->GetChild(0));
    // Changed after cloning: a child shared by both trees would make the copy's lookup return 400.
    original->GetChild(0)->SetShort(34855, 400);
    EXPECT_EQ(TExifTag::FindShort(*copy, 34855, true), 100);
}

TEST(XpTiffTagIFD, SetAsciiCountsAndTerminates)
{
    XpTiffTagIFD ifd;
    // The third argument counts the terminator. "N" with 2 is stored whole, "TOOLONG" with 4 is
    // cut to three characters and a zero, and without the argument "WGS-84" takes 6 + 1 = 7 bytes.
    ifd.SetAscii(1, "N", 2);
    ifd.SetAscii(18, "WGS-84");
    ifd.SetAscii(19, "TOOLONG", 4);
    const XpTiffTagDataBase* ref = ifd.FindTag(1, false);
    ASSERT_EQ(ref->GetCount(), 2u);
    EXPECT_EQ(std::memcmp(ref->GetBytes(), "N\0", 2), 0);
    EXPECT_EQ(ifd.FindTag(18, false)->GetCount(), 7u);
    EXPECT_EQ(std::memcmp(ifd.FindTag(19, false)->GetBytes(), "TOO\0", 4), 0);
}

TEST(XpTiffTagIFD, FindersCheckTypeCountAndIndex)
{
    XpTiffTagIFD ifd;
    static const uint8_t version[] = {2, 3, 0, 0};
    auto* bytes = new XpTiffTagByte(0, 4);
    std::memcpy(bytes->Values(), version, 4);
    ifd.InsertOrReplace(bytes);
    ifd.SetShort(274, 6);
    ifd.SetLong(513, 4000);
    ifd.SetAscii(271, "VEMO");
    AddChildIfd(ifd, XP_TAG_EXIF_IFD);

    EXPECT_EQ(TExifTag::FindByte(ifd, 0, 1), 3);
    // Index 4 is one past the last of the four values; the finder answers 0 instead of reading on.
    EXPECT_EQ(TExifTag::FindByte(ifd, 0, 4), 0);
    EXPECT_EQ(TExifTag::FindShort(ifd, 274), 6);
    EXPECT_EQ(TExifTag::FindShort(ifd, 513), 0); // a LONG is not a SHORT
    EXPECT_EQ(TExifTag::FindLong(ifd, 513, 0), 4000u);
    EXPECT_EQ(TExifTag::FindLong(ifd, 513, 1), 0u);
    EXPECT_EQ(TExifTag::FindLong(ifd, XP_TAG_EXIF_IFD, 0), 0u); // pointers never match
    EXPECT_STREQ(TExifTag::FindAsciiString(ifd, 271).GetString(), L"VEMO");
    // A type mismatch gives an empty string and no null pointer, so callers can use the result
    // directly.
    EXPECT_STREQ(TExifTag::FindAscii(ifd, 274).GetString(), "");
}

} // namespace
