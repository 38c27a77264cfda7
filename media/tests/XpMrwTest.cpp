// The "\0MR" raw container: header and block walk, the picture size, the thumbnail found
// three ways in the maker note, cropped to the picture's shape, scaled and turned, and
// damaged containers. Containers are laid out here around a JPEG made by the library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/XpFileSys.h"
#include "foundation/XpMemoryFile.h"
#include "media/XpImageIoVRF.h"
#include "media/XpMrw.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/JpegTestData.h"
#include "support/TiffTestData.h"

namespace
{

enum class ThumbPlace
{
    OffsetTags, // maker-note tags 136 and 137
    Tag2,
    Tag128,
};

struct MrwSpec
{
    int width = 3000, height = 2000; // "PRD"
    int orientation = 1;
    std::string thumbnail;
    ThumbPlace place = ThumbPlace::OffsetTags;
    bool bigEndian = true;
    // BuildMrw writes the picture size only from a length of 16 on; 24 is the length the reader
    // accepts, and the damage test uses 20 to be refused.
    uint32_t prdLength = 24;
};

// The cast to char keeps the low eight bits of each shift: 24 becomes 00 00 00 18 in big-endian
// order and 18 00 00 00 in the other.
void Put32(std::string& out, uint32_t v, bool big)
{
    for (int i = 0; i < 4; ++i)
        out += char(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

// Overwrites two bytes that must already exist; it does not make the string longer.
void Put16At(std::string& out, size_t at, uint16_t v, bool big)
{
    out[at] = char(big ? v >> 8 : v);
    out[at + 1] = char(big ? v : v >> 8);
}

// Returns the child still empty, so that the caller can fill it or hang a further pointer below
// it.
XpTiffTagIFD* AddPointer(XpTiffTagIFD& parent, uint16_t tag)
{
    auto* pointer = new XpTiffTagDataIFD(tag);
    auto* child = new XpTiffTagIFD;
    pointer->AddChild(child);
    parent.InsertOrReplace(pointer);
    return child;
}

std::string TiffBlock(const MrwSpec& spec)
{
    // The container stores something else than the marker byte first.
    std::string thumb = spec.thumbnail;
    thumb[0] = 0;
    XpTiffTagManager tree;
    tree.Create();
    tree.SetBigEndian(spec.bigEndian);
    auto* ifd0 = new XpTiffTagIFD;
    tree.GetRootEntry()->AddChild(ifd0);
    ifd0->SetShort(274, uint16_t(spec.orientation));
    // The inner call runs first: the Exif directory goes under the first directory, and the maker
    // note under the Exif directory.
    XpTiffTagIFD* maker = AddPointer(*AddPointer(*ifd0, XP_TAG_EXIF_IFD), XP_TAG_MAKER_NOTE);
    maker->SetShort(1, 1);
    if (spec.place != ThumbPlace::OffsetTags)
    {
        // Here the thumbnail is the tag's own value and so part of the stored tree; nothing is
        // appended after the block.
        maker->SetUndefined(spec.place == ThumbPlace::Tag2 ? 2 : 128, thumb.data(),
                            uint32_t(thumb.size()));
        const std::vector<uint8_t> block = StoreTree(tree).bytes;
        return std::string(block.begin(), block.end());
    }
    // The offset depends on the size of the block that contains it. A zero holds its place, both
    // tags are then present when the tree is stored once to measure it, and putting in the real
    // number leaves the size alone. If the block takes 300 bytes, tag 136 becomes 300 and the
    // thumbnail, appended right behind, starts at byte 300 of the block.
    maker->SetLong(136, 0);
    maker->SetLong(137, uint32_t(thumb.size()));
    maker->SetLong(136, uint32_t(StoreTree(tree).bytes.size()));
    const std::vector<uint8_t> block = StoreTree(tree).bytes;
    return std::string(block.begin(), block.end()) + thumb;
}

std::string BuildMrw(const MrwSpec& spec)
{
    const bool big = spec.bigEndian;
    std::string blocks;
    // A block is a four-byte name, a four-byte length and its content. This one comes first so
    // that the reader has to step over a block to reach "PRD". The names start with a zero byte,
    // hence the explicit lengths.
    blocks += std::string("\0WBG", 4);
    Put32(blocks, 4, big);
    blocks += "abcd";
    blocks += std::string("\0PRD", 4);
    Put32(blocks, spec.prdLength, big);
    std::string prd(spec.prdLength, '\0');
    // Height and width take bytes 12 to 15, so a shorter block has no room for them.
    if (spec.prdLength >= 16)
    {
        Put16At(prd, 12, uint16_t(spec.height), big);
        Put16At(prd, 14, uint16_t(spec.width), big);
    }
    blocks += prd;
    const std::string tiff = TiffBlock(spec);
    blocks += std::string("\0TTW", 4);
    Put32(blocks, uint32_t(tiff.size()), big);
    blocks += tiff;
    std::string out("\0MR", 3);
    out += big ? 'M' : 'I';
    // The length counts the blocks alone, without the eight bytes of the header.
    Put32(out, uint32_t(blocks.size()), big);
    return out + blocks;
}

std::string Thumbnail(int width, int height)
{
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    return EncodeJpeg(spec);
}

struct Memory
{
    explicit Memory(const std::string& bytes) : copy(bytes), file(copy.data(), copy.size(), false)
    {
    }
    // Must stay declared before `file`: members are initialised in this order, and `file` is built
    // on this string's buffer.
    std::string copy;
    XpMemoryFile file;
};

TEST(XpMrwTest, FindsTheThumbnailEveryWayAndCropsItToThePictureShape)
{
    struct Case
    {
        const char* name;
        ThumbPlace place;
        bool bigEndian;
    };
    for (const Case& c :
         {Case{"offset tags", ThumbPlace::OffsetTags, true}, Case{"tag 2", ThumbPlace::Tag2, false},
          Case{"tag 128", ThumbPlace::Tag128, true}})
    {
        SCOPED_TRACE(c.name);
        MrwSpec spec;
        // The thumbnail is 4:3 and the picture 3:2. At full width 64 the matching height is 64 *
        // 2000 / 3000 = 42.67, cut down to 42, so six of the 48 rows go.
        spec.thumbnail = Thumbnail(64, 48);
        spec.place = c.place;
        spec.bigEndian = c.bigEndian;
        Memory m(BuildMrw(spec));
        XpImageIoVRF reader;
        int orientation = -1;
        std::unique_ptr<XpPixmap24NoHandle> thumb(
            XpMrwLoadThumbnail(reader, m.file, 0, &orientation, true));
        ASSERT_TRUE(thumb) << std::hex << reader.GetLastError();
        EXPECT_EQ(thumb->GetWidth(), 64);
        EXPECT_EQ(thumb->GetHeight(), 42); // 3:2 like the picture
        EXPECT_EQ(orientation, 1);
    }
}

TEST(XpMrwTest, SizesScalesAndTurns)
{
    MrwSpec spec;
    // 200x150 has the same 4:3 shape as the 4000x3000 picture, so nothing is cropped and the sizes
    // below come from scaling and turning alone.
    spec.thumbnail = Thumbnail(200, 150);
    spec.width = 4000;
    spec.height = 3000;
    // Orientation 8 is a quarter turn, which swaps width and height.
    spec.orientation = 8;
    const std::string bytes = BuildMrw(spec);
    Memory m(bytes);
    XpSize size;
    // With false the size is that of the turned picture; with true, below, it is the size as
    // stored.
    EXPECT_EQ(XpMrwReadSize(m.file, 0, &size, false), XP_S_OK);
    EXPECT_EQ(size.width, 3000);
    EXPECT_EQ(size.height, 4000);
    EXPECT_EQ(XpMrwReadSize(m.file, 0, &size, true), XP_S_OK);
    EXPECT_EQ(size.width, 4000);

    const std::string native = MakeTempFolder() + "/a.mrw";
    WriteBytes(native, bytes);
    EXPECT_EQ(XpMrwGetThumbnailSize(XpFileSys::FromNative(native.c_str()), &size), XP_S_OK);
    EXPECT_EQ(size.width, 150);
    EXPECT_EQ(size.height, 200);

    XpImageIoVRF reader;
    int rotation = -1;
    // Turned, the thumbnail is 150x200; bringing the longer side to 160 scales by 0.8 and gives
    // 120x160. The rotation comes back as 1 because no turn is left to do.
    std::unique_ptr<XpPixmap24NoHandle> small(XpMrwLoadThumbnail160(reader, m.file, 0, &rotation));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetWidth(), 120);
    EXPECT_EQ(small->GetHeight(), 160);
    EXPECT_EQ(rotation, 1);
    // Divides by 2 and turns: 200x150 becomes 100x75, then 75x100.
    std::unique_ptr<XpPixmap24NoHandle> half(
        XpMrwLoadImage(reader, m.file, 0, 2, true, true, &rotation));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->GetWidth(), 75);
    EXPECT_EQ(half->GetHeight(), 100);
    // The false leaves the picture unturned: 200x150 fits into 60x60 at a scale of 0.3, so 60x45
    // and not 45x60.
    std::unique_ptr<XpPixmap24NoHandle> fitted(
        XpMrwLoadImageFit(reader, m.file, 0, 60, 60, true, false, &rotation));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->GetWidth(), 60);
    EXPECT_EQ(fitted->GetHeight(), 45);
}

TEST(XpMrwTest, DamagedContainersGiveClearErrors)
{
    MrwSpec spec;
    spec.thumbnail = Thumbnail(32, 24);
    const std::string good = BuildMrw(spec);
    std::string badMagic = good;
    badMagic[1] = 'X';
    std::string emptyArea = good;
    // Bytes 4 to 7 hold the length of the block area. Zero is a well-formed container without
    // blocks, so the error is a missing item rather than bad data.
    emptyArea.replace(4, 4, std::string(4, '\0'));
    std::string overrun = good;
    // Ten bytes, in the big-endian order `good` is built with; the first block needs twelve, eight
    // for name and length and four of content.
    overrun.replace(4, 4, std::string("\0\0\0\x0a", 4)); // the area ends inside the first block
    MrwSpec shortPrd = spec;
    // At 20 bytes the height and width are still written, so the refusal comes from the block's
    // length and not from missing numbers.
    shortPrd.prdLength = 20;
    struct Case
    {
        const char* name;
        std::string bytes;
        XpError error;
    };
    const Case cases[] = {
        {"wrong magic", badMagic, XP_E_IMAGE_DATA},
        {"empty header area", emptyArea, XP_E_IMAGE_ITEM_MISSING},
        {"block beyond the area", overrun, XP_E_IMAGE_DATA},
        {"short PRD", BuildMrw(shortPrd), XP_E_IMAGE_DATA},
        {"cut file", good.substr(0, 6), XP_E_IMAGE_DATA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Memory m(c.bytes);
        XpSize size{7, 7};
        EXPECT_EQ(XpMrwReadPictureSize(m.file, 0, &size), c.error);
        XpImageIoVRF reader;
        int orientation = 0;
        EXPECT_EQ(XpMrwLoadThumbnail(reader, m.file, 0, &orientation, true), nullptr);
    }
    // A thumbnail said to lie past the end of the file is not read.
    Memory cut(good.substr(0, good.size() - 10));
    // The thumbnail is the last thing in the last block, so the cut takes ten bytes from it and
    // leaves header, picture size and tags whole.
    XpImageIoVRF reader;
    int orientation = 0;
    EXPECT_EQ(XpMrwLoadThumbnail(reader, cut.file, 0, &orientation, true), nullptr);
    EXPECT_NE(reader.GetLastError(), XP_S_OK);
}

} // namespace
