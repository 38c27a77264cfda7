// The tag tree of an unchanged picture is parsed once for all who ask; any change to the
// file, however quick, gives a fresh parse.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/XpFile.h"
#include "foundation/XpFileSys.h"
#include "media/XpFormatChecker.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpTagTreeMemo.h"
#include "media/XpTiffTagManager.h"
#include "support/JpegTestData.h"
#include "support/TiffTestData.h"

namespace
{

// Asks for the tag tree of a JPEG through different objects and entry points and compares the
// addresses or contents of what comes back. SetUp writes one picture whose Exif block has
// Orientation 6 and a thumbnail, and each test starts from that file in its own folder. An equal
// address shows that a parse was shared. After a change to the file the tests look for the GPS
// directory instead, since a stale tree would give the opposite answer.
class TagTreeMemoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        JpegSpec spec;
        spec.markers = {{0xE1, ExifSegment(OrientedExif(6, EncodeJpeg({})))}};
        picture = EncodeJpeg(spec);
        path = folder + "/pic.jpg";
        WriteBytes(path, picture);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw when the folder cannot be removed.
        std::filesystem::remove_all(folder, ignored);
    }
    XpString Wide() const { return XpFileSys::FromNative(path.c_str()); }

    std::string folder, picture, path;
    XpImageIoJpeg jpeg;
};

TEST_F(TagTreeMemoTest, DetectionRecordAndThumbnailShareOneParse)
{
    EXPECT_EQ(XpFormatChecker::Check(Wide()), XP_FORMAT_JPEG);
    const XpSharedPtr<XpTiffTagManager> tree = jpeg.GetSharedTagTree(Wide());
    ASSERT_NE(tree.Get(), nullptr);
    XpFile file(Wide());
    ASSERT_EQ(file.Open(XP_FILE_READ), XP_S_OK);
    // A second reader object asking through an open file gets the very same tree, so sharing
    // depends neither on the object nor on whether a path or a file is given.
    EXPECT_EQ(XpImageIoJpeg().GetSharedTagTree(file).Get(), tree.Get());
    int rotation = 0;
    std::unique_ptr<XpPixmap24NoHandle> thumb(jpeg.LoadThumbnailFromFile(file, 0, &rotation));
    ASSERT_NE(thumb, nullptr);
    // Orientation 6 is reported as a rotation of 3.
    EXPECT_EQ(rotation, 3);
}

TEST_F(TagTreeMemoTest, AnyChangeToTheFileGivesAFreshParse)
{
    const XpSharedPtr<XpTiffTagManager> before = jpeg.GetSharedTagTree(Wide());
    ASSERT_NE(before.Get(), nullptr);
    // The first tree must lack a GPS directory, or finding one after the write would prove
    // nothing.
    ASSERT_EQ(before->GetGPSIFD(), nullptr);
    // Replaced by a new file with a GPS record: another inode.
    XpGPSInfo gps;
    FillCameraGps(gps);
    ASSERT_EQ(jpeg.WriteGPSInfo(Wide(), gps, true), XP_S_OK);
    const XpSharedPtr<XpTiffTagManager> written = jpeg.GetSharedTagTree(Wide());
    ASSERT_NE(written.Get(), nullptr);
    EXPECT_NE(written->GetGPSIFD(), nullptr);
    // Changed in place, size kept, at once (within one tick of the file clock).
    ASSERT_EQ(jpeg.RemoveGPSInfo(Wide()), XP_S_OK);
    // The tree parsed just before has a GPS directory, so an answer from the memo would fail the
    // null check below.
    const XpSharedPtr<XpTiffTagManager> removed = jpeg.GetSharedTagTree(Wide());
    ASSERT_NE(removed.Get(), nullptr);
    EXPECT_EQ(removed->GetGPSIFD(), nullptr);
}

TEST_F(TagTreeMemoTest, WhatCannotBeParsedIsAnsweredWithItsError)
{
    WriteBytes(path, "not a picture at all");
    // The second ask must fail like the first, with null and an error set, whatever the first one
    // left in the memo.
    for (int ask = 0; ask < 2; ++ask)
    {
        EXPECT_EQ(jpeg.GetSharedTagTree(Wide()).Get(), nullptr);
        EXPECT_NE(jpeg.GetLastError(), XP_S_OK);
    }
    EXPECT_EQ(XpImageIoJpeg()
                  .GetSharedTagTree(XpFileSys::FromNative((folder + "/missing").c_str()))
                  .Get(),
              nullptr);
}

TEST_F(TagTreeMemoTest, OnlyTheLastFewTreesAreKept)
{
    // Holding this pointer to the end keeps the first tree alive, so a later parse cannot land at
    // the same address and be mistaken for it.
    const XpSharedPtr<XpTiffTagManager> first = jpeg.GetSharedTagTree(Wide());
    const void* firstTree = first.Get();
    // Together with the first picture this makes kCapacity + 1 files, one more than the memo
    // holds. The copies have the same bytes but count as files of their own, so they push the
    // first tree out.
    for (size_t i = 0; i < XpTagTreeMemo::kCapacity; ++i)
    {
        const std::string other = folder + "/other" + std::to_string(i) + ".jpg";
        WriteBytes(other, picture);
        ASSERT_NE(jpeg.GetSharedTagTree(XpFileSys::FromNative(other.c_str())).Get(), nullptr);
    }
    EXPECT_NE(jpeg.GetSharedTagTree(Wide()).Get(), firstTree);
}

} // namespace
