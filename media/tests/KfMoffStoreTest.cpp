// The movie group store: opening beside the right movie, finding groups and decoding
// their pictures, handles that outlive the store, and the temporary names of a save.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>

#include "foundation/XpFileFault.h"
#include "media/KfMoffStore.h"
#include "media/tests/support/JpegTestData.h"
#include "media/tests/support/MoffTestData.h"

namespace
{

// Tests the movie group store on group files built byte by byte with a movie of chosen size beside
// them. Prepare writes the pair, Open checks one against the other, GetGroup hands out shared
// handles, and LoadThumbnail on a handle decodes a picture whose width and height identify it.
// Handles depend on the store being open, which is why closing, reopening and destroying it are
// tested in turn. The last tests cover the temporary names that Save needs and the folder's state
// after a save fails.
XpString Wide(const std::string& text)
{
    return XpStringA(text.c_str()).ToWide();
}

// Width and height are those before turning. Orientation 0 writes no Exif segment at all; other
// values go into one placed in marker 0xE1, the APP1 segment where JPEG files carry Exif.
std::string Jpeg(int width, int height, int orientation = 0)
{
    JpegSpec picture;
    picture.width = width;
    picture.height = height;
    if (orientation != 0)
    {
        ExifSpec exif;
        exif.orientation = orientation;
        picture.markers.push_back({0xE1, ExifSegment(exif)});
    }
    return EncodeJpeg(picture);
}

class KfMoffStoreTest : public testing::Test
{
protected:
    // Writes "clip.moff" and, unless movieBytes is negative, the movie "clip.MPG".
    XpString Prepare(const MoffLayout& layout, long movieBytes = 1000,
                     const std::string& movieName = "clip.MPG")
    {
        WriteBytes(folder_ + "/clip.moff", BuildMoffFile(layout));
        // The default of 1000 bytes agrees with the size in a default layout: the table below
        // opens with 1000 and is refused with 999. A size of 0 would still write a movie, an empty
        // one.
        if (movieBytes >= 0)
            WriteBytes(folder_ + "/" + movieName, std::string(size_t(movieBytes), 'm'));
        return Wide(folder_ + "/clip.moff");
    }

    // Size of a decoded picture, or 0x0 for none.
    static std::pair<int, int> SizeOf(XpPixmap24NoHandle* pixmap)
    {
        // Takes over the pixmap, so callers can pass the result of LoadThumbnail straight in
        // without leaking it.
        std::unique_ptr<XpPixmap24NoHandle> owned(pixmap);
        return owned ? std::make_pair(owned->GetWidth(), owned->GetHeight()) : std::make_pair(0, 0);
    }

    std::string folder_ = MakeTempFolder();
};

TEST_F(KfMoffStoreTest, OpensOnlyBesideTheMovieItBelongsTo)
{
    struct Case
    {
        const char* what;
        // Only the extension of this name counts. The movie is looked for under the group file's
        // own base name, so a stored MOV001.MPG leads to clip.MPG.
        std::u16string storedName;
        long movieBytes;
        std::string movieName;
        XpError expected;
    };
    // For "D:\DCIM\100.VEMO\MOV001" the last level has no dot, so the movie is plain "clip" and
    // .VEMO is ignored. A name ending in a separator has an empty last level and also gives
    // "clip". The folders of the climbing name are dropped, leaving clip.MPG beside the group
    // file.
    const Case cases[] = {
        {"same size", u"MOV001.MPG", 1000, "clip.MPG", XP_S_OK},
        {"one byte short", u"MOV001.MPG", 999, "clip.MPG", XP_E_FILE_NOT_FOUND},
        {"movie missing", u"MOV001.MPG", -1, "", XP_E_FILE_NOT_FOUND},
        {"other extension on disk", u"MOV001.MPG", 1000, "clip.mts", XP_E_FILE_NOT_FOUND},
        {"extension in other case", u"MOV001.MPG", 1000, "clip.mpg", XP_S_OK},
        // Only the last level of a name written elsewhere gives the extension.
        {"folders with dots", u"D:\\DCIM\\100.VEMO\\MOV001", 1000, "clip", XP_S_OK},
        {"climbing name", u"../../etc/x.MPG", 1000, "clip.MPG", XP_S_OK},
        {"name ending in a separator", u"D:\\DCIM.X\\", 1000, "clip", XP_S_OK},
    };
    for (const Case& c : cases)
    {
        const std::string sub = folder_;
        // Each case gets its own folder, as a movie left by an earlier case could otherwise
        // satisfy a later one. Prepare writes to folder_, so the member itself is swapped and then
        // put back.
        folder_ = MakeTempFolder();
        MoffLayout layout;
        layout.movieName = c.storedName;
        const XpString path = Prepare(layout, c.movieBytes, c.movieName);
        KfMoffStore store;
        EXPECT_EQ(store.Open(path), c.expected) << c.what;
        EXPECT_EQ(store.GetState(),
                  c.expected == XP_S_OK ? KfMoffStore::kOpen : KfMoffStore::kClosed)
            << c.what;
        if (c.expected == XP_S_OK)
        {
            // The path carries the spelling found on disk: clip.mpg is reported as such although
            // the stored name ends in MPG.
            EXPECT_EQ(store.GetMoviePath(), Wide(folder_ + "/" + c.movieName)) << c.what;
            EXPECT_EQ(store.GetGroupFilePath(), path) << c.what;
        }
        folder_ = sub;
    }
}

TEST_F(KfMoffStoreTest, AFolderInPlaceOfTheMovieOrADamagedFileIsRefused)
{
    MoffLayout layout;
    const XpString path = Prepare(layout, -1);
    // The name fits, but a folder is not a movie, so this must give the same answer as no movie at
    // all.
    ASSERT_EQ(mkdir((folder_ + "/clip.MPG").c_str(), 0700), 0);
    KfMoffStore store;
    EXPECT_EQ(store.Open(path), XP_E_FILE_NOT_FOUND);

    // Replaces just the first four bytes. The movie is still a folder here, yet the answer is
    // about the form of the file, so the contents are judged before the movie is looked for.
    WriteBytes(folder_ + "/clip.moff", "MOFX" + BuildMoffFile(layout).substr(4));
    EXPECT_EQ(store.Open(path), XP_E_BAD_FILE_FORM);
    // Cuts the file after 830 bytes, in the middle of its data; running out of data has a
    // different code from a wrong signature.
    WriteBytes(folder_ + "/clip.moff", BuildMoffFile(layout).substr(0, 830));
    EXPECT_EQ(store.Open(path), XP_E_END_OF_DATA);
    EXPECT_EQ(store.Open(Wide(folder_ + "/none.moff")), XP_E_FILE_NOT_FOUND);
    EXPECT_EQ(store.GetState(), KfMoffStore::kClosed);
}

TEST_F(KfMoffStoreTest, TheFirstGroupIsDescribedButTheLastOneDecoded)
{
    MoffLayout layout;
    // Both groups have the id 3. The values 1 and 2 and the swapped picture sides, 32x16 against
    // 16x32, tell which of them answered.
    MoffGroupLayout first{3, {1, 1, 1, 1}, {{0, true, "JPEG", Jpeg(32, 16)}}};
    MoffGroupLayout second{3, {2, 2, 2, 2}, {{0, true, "JPEG", Jpeg(16, 32)}}};
    layout.groups = {first, second};
    KfMoffStore store;
    ASSERT_EQ(store.Open(Prepare(layout)), XP_S_OK);
    XpSharedPtr<KfMoffGroup> group = store.GetGroup(3);
    ASSERT_TRUE(group);
    // Position and values come from the first group, but the picture two lines down is 16x32 and
    // so comes from the second.
    EXPECT_EQ(group->GetPosition(), 0);
    EXPECT_EQ(group->GetValues()[0], 1u);
    EXPECT_EQ(SizeOf(group->LoadThumbnail(0)), std::make_pair(16, 32));
    EXPECT_FALSE(store.GetGroup(4));
}

TEST_F(KfMoffStoreTest, PicturesAreFoundByPositionOrByIdAndTurnedUpright)
{
    MoffLayout layout;
    // The entries of this group all have 0 as their id, and their pictures are reached by
    // position; those of the next group have the ids 5 and 9 and are reached by these.
    MoffGroupLayout byPosition{
        3, {}, {{0, true, "JPEG", Jpeg(24, 8)}, {0, true, "JPEG", Jpeg(40, 16, 6)}}};
    MoffGroupLayout byId{6, {}, {{5, true, "JPEG", Jpeg(8, 8)}, {9, true, "JPEG", Jpeg(48, 16)}}};
    layout.groups = {byPosition, byId};
    KfMoffStore store;
    ASSERT_EQ(store.Open(Prepare(layout)), XP_S_OK);
    XpSharedPtr<KfMoffGroup> pictures = store.GetGroup(3);
    EXPECT_EQ(SizeOf(pictures->LoadThumbnail(0)), std::make_pair(24, 8));
    // Orientation 6 asks for a quarter turn, so the 40x16 picture comes out as 16x40.
    EXPECT_EQ(SizeOf(pictures->LoadThumbnail(1)), std::make_pair(16, 40));
    EXPECT_EQ(SizeOf(pictures->LoadThumbnail(2)), std::make_pair(0, 0));
    EXPECT_EQ(SizeOf(pictures->LoadThumbnail(-1)), std::make_pair(0, 0));
    XpSharedPtr<KfMoffGroup> ids = store.GetGroup(6);
    EXPECT_EQ(SizeOf(ids->LoadThumbnail(9)), std::make_pair(48, 16));
    // There is a second entry in this group, but none with the id 1, so position must not be used
    // as a fallback.
    EXPECT_EQ(SizeOf(ids->LoadThumbnail(1)), std::make_pair(0, 0));
}

TEST_F(KfMoffStoreTest, BodiesThatAreNoPictureGiveNothing)
{
    MoffLayout layout;
    std::string broken = Jpeg(16, 16);
    broken.resize(broken.size() / 3);
    // The first entry has a sound JPEG body under another type tag, so it is the tag alone that
    // rules it out. The second is cut to a third of its length.
    MoffGroupLayout group{3,
                          {},
                          {{0, true, "PNG ", Jpeg(16, 16)},
                           {0, true, "JPEG", broken},
                           {0, true, "JPEG", "not a picture"},
                           {0, true, "JPEG", Jpeg(16, 16)}}};
    layout.groups = {group};
    // Kept in a string because one field is changed before writing, which Prepare does not allow.
    // The offset below adds up to 932, where 3 * 16 steps over the first three entries.
    std::string file = BuildMoffFile(layout);
    // The last entry's body offset points far past the end of the file.
    MoffPut32(file, 824 + 16 + 28 + 16 + 3 * 16, 0x7FFFFFF0);
    WriteBytes(folder_ + "/clip.moff", file);
    WriteBytes(folder_ + "/clip.MPG", std::string(1000, 'm'));
    KfMoffStore store;
    // Opening succeeds in spite of the bad offset; a damaged body matters only when that picture
    // is asked for.
    ASSERT_EQ(store.Open(Wide(folder_ + "/clip.moff")), XP_S_OK);
    XpSharedPtr<KfMoffGroup> handle = store.GetGroup(3);
    for (int which = 0; which < 4; ++which)
        EXPECT_EQ(SizeOf(handle->LoadThumbnail(which)), std::make_pair(0, 0)) << which;
}

TEST_F(KfMoffStoreTest, HandlesOutliveTheirStoreSafely)
{
    MoffLayout layout;
    layout.groups = {MoffGroupLayout{3, {}, {{0, true, "JPEG", Jpeg(16, 8)}}}};
    const XpString path = Prepare(layout);
    // Declared outside the block so that it outlives the store.
    XpSharedPtr<KfMoffGroup> kept;
    {
        KfMoffStore store;
        ASSERT_EQ(store.Open(path), XP_S_OK);
        kept = store.GetGroup(3);
        ASSERT_EQ(SizeOf(kept->LoadThumbnail(0)), std::make_pair(16, 8));
        EXPECT_EQ(store.Close(), XP_S_OK);
        EXPECT_EQ(store.GetState(), KfMoffStore::kClosed);
        EXPECT_TRUE(store.GetMoviePath().IsEmpty());
        EXPECT_EQ(SizeOf(kept->LoadThumbnail(0)), std::make_pair(0, 0));
        // Closing is not the same as detaching: the store object still exists, so the handle stays
        // tied to it and merely has no picture to give.
        EXPECT_FALSE(kept->IsDetached());
        // Opened again so that the store is destroyed while open, without a Close first.
        ASSERT_EQ(store.Open(path), XP_S_OK);
    }
    EXPECT_TRUE(kept->IsDetached());
    EXPECT_EQ(SizeOf(kept->LoadThumbnail(0)), std::make_pair(0, 0));
}

TEST_F(KfMoffStoreTest, TemporaryNamesSkipThoseTaken)
{
    const XpString group = Wide(folder_ + "/clip.moff");
    // The last letter of the extension is replaced, first by b and then by digits from 0. The test
    // makes no files between the calls, so each call itself leaves its name taken.
    EXPECT_EQ(KfMoffStore::MakeTempPath(group), Wide(folder_ + "/clip.mofb"));
    EXPECT_EQ(KfMoffStore::MakeTempPath(group), Wide(folder_ + "/clip.mof0"));
    EXPECT_EQ(KfMoffStore::MakeTempPath(group), Wide(folder_ + "/clip.mof1"));
    EXPECT_EQ(KfMoffStore::MakeTempPath(XpString()), XpString());
    // The folder "gone" does not exist, so no name can be had and the result is empty, as for an
    // empty path.
    EXPECT_EQ(KfMoffStore::MakeTempPath(Wide(folder_ + "/gone/clip.moff")), XpString());
}

TEST_F(KfMoffStoreTest, AFailedSaveLeavesTheGroupFileAndNoTemporaryFile)
{
    MoffLayout layout;
    layout.groups = {MoffGroupLayout{3, {}, {{0, true, "JPEG", Jpeg(16, 8)}}}};
    const XpString path = Prepare(layout);
    const std::string before = ReadBytes(folder_ + "/clip.moff");
    KfMoffStore store;
    EXPECT_EQ(store.Save(), XP_E_CANNOT_READ); // closed: no temporary name
    ASSERT_EQ(store.Open(path), XP_S_OK);
    {
        // When the rename fails the new contents are already in the temporary file, so Save has to
        // remove that file itself. The second fault strikes earlier, while the data is being
        // written.
        XpFileFault renameFails(XpFileCall::Rename, EIO);
        EXPECT_NE(store.Save(), XP_S_OK);
    }
    {
        XpFileFault diskFull(XpFileCall::Write, ENOSPC);
        EXPECT_NE(store.Save(), XP_S_OK);
    }
    EXPECT_EQ(ReadBytes(folder_ + "/clip.moff"), before);
    // Checks the complete folder, so a leftover temporary file of any name would fail the test.
    EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{"clip.MPG", "clip.moff"}));
}

} // namespace
