// The raw still reader: the embedded preview (IFD0's or IFD1's), its scaled, fitted and
// thumbnail forms, the raw size rules, the preview copy, the in-place edits allowed per
// raw type and the format version. Raw files are laid out here with an embedded JPEG
// made by the JPEG library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/XpFile.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpMemoryFile.h"
#include "media/TExifTag.h"
#include "media/XpImageIoVRF.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/JpegTestData.h"
#include "support/TiffTestData.h"

namespace
{

// Describes one raw file for BuildRaw. The defaults give an upright 3008 x 2000 raw whose preview
// is named in IFD0; a test changes only what it is about. Zero or an empty list leaves the
// matching entries out.
struct RawSpec
{
    int width = 3008, height = 2000; // IFD0's raw size; 0 leaves the tags out
    int orientation = 1;             // 0: no Orientation entry
    bool previewInIfd1 = false;
    std::string preview;                   // the embedded JPEG
    int subIfdWidth = 0, subIfdHeight = 0; // a single sub-IFD when non-zero
    // Height comes first: {2992, 4016} stands for a raw 4016 wide and 2992 high.
    std::vector<uint32_t> makerRawSize;    // maker note 45099 (height, width)
    std::vector<uint8_t> makerVersion;     // maker note 0xB000
    bool bigEndian = false;
    // When false, the preview entries are left out and the bytes in preview are not appended
    // either.
    bool previewTags = true;
};

// Hangs a new, empty directory below parent and returns it for filling. The parent takes over the
// pointer entry and that entry the child, so the caller must not delete the result. It can serve
// as a parent in turn, as the maker note below EXIF does.
XpTiffTagIFD* AddPointer(XpTiffTagIFD& parent, uint16_t tag)
{
    auto* pointer = new XpTiffTagDataIFD(tag);
    auto* child = new XpTiffTagIFD;
    pointer->AddChild(child);
    parent.InsertOrReplace(pointer);
    return child;
}

// The TIFF structure first, the preview right behind it.
std::string BuildRaw(const RawSpec& spec)
{
    XpTiffTagManager tree;
    tree.Create();
    tree.SetBigEndian(spec.bigEndian);
    auto* ifd0 = new XpTiffTagIFD;
    tree.GetRootEntry()->AddChild(ifd0);
    ifd0->SetAscii(271, "VEMO");
    ifd0->SetAscii(272, "Trailcam R1");
    // Width goes in as a LONG and height as a SHORT, so the reader has to accept both types. The
    // height must therefore fit in 16 bits.
    if (spec.width != 0)
        ifd0->SetLong(256, uint32_t(spec.width));
    if (spec.height != 0)
        ifd0->SetShort(257, uint16_t(spec.height));
    if (spec.orientation != 0)
        ifd0->SetShort(274, uint16_t(spec.orientation));
    ifd0->SetAscii(306, "2010:01:02 03:04:05");
    // The width alone decides whether there is a sub-IFD; the height is written along with it.
    if (spec.subIfdWidth != 0)
    {
        XpTiffTagIFD* sub = AddPointer(*ifd0, XP_TAG_SUB_IFDS);
        sub->SetLong(256, uint32_t(spec.subIfdWidth));
        sub->SetLong(257, uint32_t(spec.subIfdHeight));
    }
    XpTiffTagIFD* exif = AddPointer(*ifd0, XP_TAG_EXIF_IFD);
    exif->SetAscii(36867, "2010:01:02 03:04:05");
    XpTiffTagIFD* maker = AddPointer(*exif, XP_TAG_MAKER_NOTE);
    maker->SetShort(1, 1);
    if (!spec.makerRawSize.empty())
    {
        // The entry is made with its full count first and then filled by index, so the list's
        // length becomes the entry's count.
        auto* entry = new XpTiffTagLong(45099, uint32_t(spec.makerRawSize.size()));
        for (size_t i = 0; i < spec.makerRawSize.size(); ++i)
            entry->Values()[i] = spec.makerRawSize[i];
        maker->InsertOrReplace(entry);
    }
    if (!spec.makerVersion.empty())
    {
        auto* entry = new XpTiffTagByte(0xB000, uint32_t(spec.makerVersion.size()));
        for (size_t i = 0; i < spec.makerVersion.size(); ++i)
            entry->Values()[i] = spec.makerVersion[i];
        maker->InsertOrReplace(entry);
    }
    // This leaves before either preview entry is made, so the file has no preview at all rather
    // than one of zero length.
    if (!spec.previewTags)
    {
        const std::vector<uint8_t> block = StoreTree(tree).bytes;
        return std::string(block.begin(), block.end());
    }
    XpTiffTagIFD* previewIfd = ifd0;
    if (spec.previewInIfd1)
    {
        previewIfd = new XpTiffTagIFD;
        // Added after ifd0, the new directory becomes the second child of the root, which makes it
        // IFD1.
        tree.GetRootEntry()->AddChild(previewIfd);
        previewIfd->SetShort(259, 6);
    }
    // The entry has to exist before the measuring, even with a dummy offset, or adding it later
    // would lengthen the block.
    previewIfd->SetLong(513, 0);
    previewIfd->SetLong(514, uint32_t(spec.preview.size()));
    const size_t blockSize = StoreTree(tree).bytes.size();
    // A LONG keeps its four bytes whatever its value, so the length holds. If the block came to
    // 600 bytes, the preview would start at offset 600.
    previewIfd->SetLong(513, uint32_t(blockSize));
    const std::vector<uint8_t> block = StoreTree(tree).bytes;
    EXPECT_EQ(block.size(), blockSize);
    return std::string(block.begin(), block.end()) + spec.preview;
}

std::string Preview(int width, int height, unsigned seed = 3)
{
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seed = seed;
    return EncodeJpeg(spec);
}

// Writes the bytes under the given name. The name matters, because the reader tells the raw types
// apart by the extension. path is made from native and so must be declared after it.
struct RawFile
{
    RawFile(const std::string& name, const std::string& bytes)
        : native(MakeTempFolder() + "/" + name), path(XpFileSys::FromNative(native.c_str()))
    {
        WriteBytes(native, bytes);
    }
    std::string native;
    XpString path;
};

// Compares without tolerance although JPEG is lossy, because both sides decode the same bytes. The
// reference is in red, green, blue order and the pixmap in the reverse, hence the crossed indices.
bool SameAsReference(const XpPixmapBase& pixmap, const DecodedJpeg& reference)
{
    if (pixmap.GetWidth() != reference.width || pixmap.GetHeight() != reference.height)
        return false;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x)
        {
            const uint8_t* p = pixmap.GetRowAt(y) + x * 3;
            const uint8_t* r =
                reference.rgb.data() + (size_t(y) * size_t(reference.width) + size_t(x)) * 3;
            if (p[0] != r[2] || p[1] != r[1] || p[2] != r[0])
                return false;
        }
    return true;
}

TEST(XpImageIoVRFTest, DecodesThePreviewOfIfd0OrIfd1)
{
    const std::string preview = Preview(64, 40);
    for (bool inIfd1 : {false, true})
    {
        SCOPED_TRACE(inIfd1 ? "IFD1" : "IFD0");
        RawSpec spec;
        spec.preview = preview;
        spec.previewInIfd1 = inIfd1;
        // Tied to the directory, so two runs cover both places and both byte orders.
        spec.bigEndian = inIfd1;
        RawFile raw("a.vrf", BuildRaw(spec));
        XpImageIoVRF reader;
        int rotation = -1;
        std::unique_ptr<XpPixmap24NoHandle> pixmap(
            reader.LoadImage(raw.path, 1, nullptr, true, true, &rotation));
        ASSERT_TRUE(pixmap) << std::hex << reader.GetLastError();
        EXPECT_TRUE(SameAsReference(*pixmap, DecodeJpeg(preview)));
        EXPECT_EQ(rotation, 0);
        XpSize size;
        EXPECT_EQ(reader.GetPreviewSize(raw.path, &size), XP_S_OK);
        EXPECT_EQ(size.width, 64);
        EXPECT_EQ(size.height, 40);
    }
}

TEST(XpImageIoVRFTest, TurnsScalesAndFitsThePreview)
{
    RawSpec spec;
    spec.preview = Preview(64, 40);
    spec.orientation = 6;
    RawFile raw("turned.vrf", BuildRaw(spec));
    struct Case
    {
        const char* name;
        int denominator, boxWidth, boxHeight; // a fit decode when the box is set
        bool rotate;
        int width, height;
    };
    // Orientation 6 makes the stored 64 x 40 upright at 40 x 64. A third of that is 13 x 21,
    // rounded down. The box of 20 scales by 20 / 64, and 40 * 0.3125 = 12.5 becomes 12.
    const Case cases[] = {
        {"as stored", 1, 0, 0, false, 64, 40},
        {"upright", 1, 0, 0, true, 40, 64},
        {"upright at 1/4", 4, 0, 0, true, 10, 16},
        {"upright at 1/3", 3, 0, 0, true, 13, 21},
        {"fit shrinks", 1, 20, 20, true, 12, 20},
        {"fit never enlarges", 1, 500, 500, true, 40, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XpImageIoVRF reader;
        int rotation = -1;
        std::unique_ptr<XpPixmap24NoHandle> pixmap(
            c.boxWidth
                ? reader.LoadImageFit(raw.path, c.boxWidth, c.boxHeight, nullptr, true, c.rotate,
                                      &rotation)
                : reader.LoadImage(raw.path, c.denominator, nullptr, true, c.rotate, &rotation));
        ASSERT_TRUE(pixmap) << std::hex << reader.GetLastError();
        EXPECT_EQ(pixmap->GetWidth(), c.width);
        EXPECT_EQ(pixmap->GetHeight(), c.height);
        // The code stays 3 whether or not the pixmap was turned, so a caller that asked for
        // turning must not turn it again.
        EXPECT_EQ(rotation, 3);
    }
    XpImageIoVRF reader;
    EXPECT_EQ(reader.LoadImage(raw.path, 0, nullptr, true, true, nullptr), nullptr);
    EXPECT_EQ(reader.GetLastError(), XP_E_IMAGE_REQUEST);
    XpSize size;
    EXPECT_EQ(reader.GetPreviewSize(raw.path, &size), XP_S_OK);
    // The preview's size is given upright, so the width is the stored height.
    EXPECT_EQ(size.width, 40);
}

TEST(XpImageIoVRFTest, ThumbnailFitsTheBoxBothWays)
{
    struct Case
    {
        int width, height, orientation, thumbWidth, thumbHeight, rotation;
    };
    // The first case shrinks: 1080 * 160 / 1616 = 106.9, cut to 106. The second grows by 4 / 3,
    // which a fit load would not do. In the third the long side still gets 160 pixels; an upright
    // picture held to a height of 120 would be only 80 wide.
    for (const Case& c : {Case{1616, 1080, 1, 160, 106, 0}, Case{120, 90, 1, 160, 120, 0},
                          Case{1616, 1080, 8, 106, 160, 1}})
    {
        SCOPED_TRACE(c.width);
        RawSpec spec;
        spec.preview = Preview(c.width, c.height);
        spec.orientation = c.orientation;
        RawFile raw("thumb.vrf", BuildRaw(spec));
        XpImageIoVRF reader;
        int rotation = -1;
        std::unique_ptr<XpPixmap24NoHandle> thumb(reader.LoadThumbnail(raw.path, &rotation));
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->GetWidth(), c.thumbWidth);
        EXPECT_EQ(thumb->GetHeight(), c.thumbHeight);
        EXPECT_EQ(rotation, c.rotation);
    }
}

TEST(XpImageIoVRFTest, RawSizeFollowsIfd0TheSubIfdAndTheMakerNote)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        RawSpec spec;
        bool asStored;
        XpError result;
        int width, height;
    };
    RawSpec plain;
    RawSpec turned;
    turned.orientation = 8;
    RawSpec fromSub;
    // Leaving out the width is enough to make IFD0's size incomplete and send the reader on to the
    // sub-IFD, though the height of 2000 is still there.
    fromSub.width = 0;
    fromSub.subIfdWidth = 4000;
    fromSub.subIfdHeight = 3000;
    // A copy of fromSub, so two sizes are on offer and the result shows which source wins.
    RawSpec fromMaker = fromSub;
    fromMaker.makerRawSize = {2992, 4016};
    RawSpec none;
    none.width = 0;
    const Case cases[] = {
        {"IFD0", "a.vrf", plain, false, XP_S_OK, 3008, 2000},
        {"turned", "a.vrf", turned, false, XP_S_OK, 2000, 3008},
        {"turned as stored", "a.vrf", turned, true, XP_S_OK, 3008, 2000},
        {"sub-IFD", "a.vrf", fromSub, false, XP_S_OK, 4000, 3000},
        // The maker note is an IFD only for the second raw variant.
        {"maker note unread in .vrf", "a.vrf", fromMaker, false, XP_S_OK, 4000, 3000},
        {"maker note in .vr2", "a.vr2", fromMaker, false, XP_S_OK, 4016, 2992},
        {"maker note in .qrw", "a.QRW", fromMaker, false, XP_S_OK, 4016, 2992},
        {"no size", "a.vrf", none, false, XP_E_IMAGE_DATA, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases are const, so the preview is put into a copy. It measures 16 x 16, unlike any
        // expected size, so a reader that took the preview's size would fail.
        RawSpec spec = c.spec;
        spec.preview = Preview(16, 16);
        RawFile raw(c.fileName, BuildRaw(spec));
        XpImageIoVRF reader;
        XpSize size;
        const XpError result = c.asStored ? reader.GetStoredImageSize(raw.path, &size)
                                          : reader.GetImageSize(raw.path, &size);
        EXPECT_EQ(result, c.result);
        if (result == XP_S_OK)
        {
            EXPECT_EQ(size.width, c.width);
            EXPECT_EQ(size.height, c.height);
        }
    }
    XpImageIoVRF reader;
    XpMemoryFile text;
    text.Write("plain text", 10);
    XpSize size;
    EXPECT_EQ(reader.ReadSize(text, 0, &size, false), XP_E_IMAGE_DATA);
}

TEST(XpImageIoVRFTest, SavesThePreviewByteForByteAndChecksItsLength)
{
    RawSpec spec;
    spec.preview = Preview(48, 32);
    spec.previewInIfd1 = true;
    const std::string bytes = BuildRaw(spec);
    RawFile raw("copy.vrf", bytes);
    XpImageIoVRF reader;
    XpFile source;
    ASSERT_EQ(source.OpenPath(raw.path, XP_FILE_READ), XP_S_OK);
    const std::string target = raw.native + ".jpg";
    EXPECT_EQ(reader.SavePreviewJpeg(&source, 0, XpFileSys::FromNative(target.c_str())), XP_S_OK);
    // Equal bytes mean that the preview was copied as it is, not decoded and encoded again.
    EXPECT_EQ(ReadBytes(target), spec.preview);
    XpMemoryFile out;
    EXPECT_EQ(reader.SavePreviewJpegToFile(nullptr, 0, &out), XP_E_IMAGE_REQUEST);
    EXPECT_EQ(reader.SavePreviewJpeg(&source, 0, XpString()), XP_E_IMAGE_REQUEST);

    // A preview said to reach past the end of the file is refused before any copying.
    RawFile cut("cut.vrf", bytes.substr(0, bytes.size() - 10));
    XpFile cutSource;
    ASSERT_EQ(cutSource.OpenPath(cut.path, XP_FILE_READ), XP_S_OK);
    EXPECT_EQ(reader.SavePreviewJpegToFile(&cutSource, 0, &out), XP_E_IMAGE_DATA);
    // The same output served the call with a null source, so this shows that neither refusal wrote
    // anything.
    EXPECT_EQ(out.GetSize(), 0);
    RawSpec withoutPreview;
    withoutPreview.previewTags = false;
    RawFile bare("bare.vrf", BuildRaw(withoutPreview));
    XpFile bareSource;
    ASSERT_EQ(bareSource.OpenPath(bare.path, XP_FILE_READ), XP_S_OK);
    // No preview entries gives a different error from entries that do not fit the file, so a
    // caller can tell the two apart.
    EXPECT_EQ(reader.SavePreviewJpegToFile(&bareSource, 0, &out), XP_E_IMAGE_ITEM_MISSING);
    EXPECT_EQ(reader.LoadThumbnail(bare.path, nullptr), nullptr);
    EXPECT_EQ(reader.GetLastError(), XP_E_IMAGE_ITEM_MISSING);
}

int OrientationOf(const XpString& path)
{
    XpImageIoVRF reader;
    XpSharedPtr<XpTiffTagManager> tree = reader.GetTagManager(path);
    // -1 stands for a file without a readable tree, which no valid orientation can be mistaken
    // for.
    return tree ? int(TExifTag::FindShort(*tree->GetIFD(0), 274)) : -1;
}

TEST(XpImageIoVRFTest, EditsOnlyTheRawTypesThatAllowThem)
{
    RawSpec spec;
    spec.preview = Preview(16, 16);
    const std::string bytes = BuildRaw(spec);
    struct Case
    {
        const char* name;
        XpError result;
    };
    // The four files hold the same bytes, so only the extension can make the difference.
    for (const Case& c : {Case{"a.vrf", XP_E_IMAGE_NOT_READY}, Case{"a.vr2", XP_S_OK},
                          Case{"a.qrw", XP_S_OK}, Case{"a.jpg", XP_E_IMAGE_NOT_READY}})
    {
        SCOPED_TRACE(c.name);
        RawFile raw(c.name, bytes);
        XpImageIoVRF reader;
        EXPECT_EQ(reader.RotateOrientation(raw.path, 1), c.result);
        // One step from orientation 1 gives 8, the orientation for which the readers report
        // rotation code 1. A refused edit has to leave the 1 in the file.
        EXPECT_EQ(OrientationOf(raw.path), c.result == XP_S_OK ? 8 : 1);
        const XpDateTime when(2011, 5, 6, 7, 8, 9);
        EXPECT_EQ(reader.SetDateTimeOriginal(raw.path, when), c.result);
        XpSharedPtr<XpTiffTagManager> tree = reader.GetTagManager(raw.path);
        ASSERT_TRUE(tree);
        // Both sides are yes or no: the new date must be there when the edit was allowed and
        // absent when it was refused. Old and new text have the same length, so the new one fits
        // over the old.
        EXPECT_EQ(TExifTag::FindAscii(*tree->GetExifIFD(), 36867) == "2011:05:06 07:08:09",
                  c.result == XP_S_OK);
    }
    XpImageIoVRF reader;
    // The extension is one that allows edits; with another, the refusal by type could hide the
    // missing file.
    const std::string missing = MakeTempFolder() + "/missing.vr2";
    EXPECT_EQ(reader.RotateOrientation(XpFileSys::FromNative(missing.c_str()), 1),
              XP_E_FILE_NOT_FOUND);
    XpMemoryFile memory;
    EXPECT_EQ(reader.RotateOrientationInFile(memory, 0, 1), XP_E_IMAGE_NOT_READY);
}

TEST(XpImageIoVRFTest, FormatVersionComesFromTheMakerNote)
{
    struct Case
    {
        std::vector<uint8_t> version;
        int expected;
    };
    // The first two bytes form the version, high byte first: {3, 1} gives 3 * 256 + 1 = 0x301. A
    // third byte is ignored, and a single byte is too few and gives 0. An empty list leaves the
    // entry out, which gives 0 as well.
    for (const Case& c : {Case{{3, 1}, 0x301}, Case{{3, 0, 9}, 0x300}, Case{{3}, 0}, Case{{}, 0}})
    {
        RawSpec spec;
        spec.preview = Preview(16, 16);
        spec.makerVersion = c.version;
        RawFile raw("v.qrw", BuildRaw(spec));
        EXPECT_EQ(XpImageIoVRFGetFormatVersion(raw.path), c.expected);
    }
    const std::string missing = MakeTempFolder() + "/missing.qrw";
    // A missing file also gives 0, so the result alone does not tell a caller why there is no
    // version.
    EXPECT_EQ(XpImageIoVRFGetFormatVersion(XpFileSys::FromNative(missing.c_str())), 0);
}

} // namespace
