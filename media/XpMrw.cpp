/*
 * Finds named blocks in a raw picture's header area, reads the picture size from one and TIFF tags
 * from another, and builds images from the JPEG thumbnail those tags lead to. FindBlock is the
 * base for both lookups; LoadTiffBlock and ReadThumbnailBytes then supply XpMrwLoadThumbnail, on
 * which the three other loaders rest. Those loaders therefore give a scaled or turned thumbnail,
 * not decoded sensor data. A pixmap passes to the caller, who deletes it; a null return goes with
 * an error set on the reader. File positions count from the `offset` passed in, except the
 * thumbnail's, which counts from the TIFF block.
 */
#include "media/XpMrw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/XpFile.h"
#include "foundation/XpMemoryFile.h"
#include "media/XpImageIo.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpPixmapScale.h"
#include "media/XpRect.h"
#include "media/XpTiffIo.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

namespace
{

constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kBlockHeaderBytes = 8;
// The size fields end at byte 16 of the block, but a block shorter than this is refused as
// damaged.
constexpr uint32_t kPictureBlockMinimum = 24;
constexpr uint16_t kTagOrientation = 274;
// These four are looked up in the maker note, not in IFD 0. The offset and length pair is tried
// first; the two data tags, which hold the JPEG bytes themselves, are the fallback.
constexpr uint16_t kTagThumbOffset = 136;
constexpr uint16_t kTagThumbLength = 137;
constexpr uint16_t kTagThumbData = 2;
constexpr uint16_t kTagThumbDataOld = 128;
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;

// A dataPos of 0 means the block was not found. With an offset of 0 or more, a real block's data
// starts at 16 or later, after the file header and its own header.
struct Block
{
    int64_t dataPos = 0;
    uint32_t length = 0;
};

// Finds the named block inside the header area: 0 and the block, 0 with a zero length
// position when the area ends without it, or the error.
XpError FindBlock(XpAbstractFile& file, int64_t offset, const char name[4], Block* found)
{
    uint32_t area = 0;
    bool bigEndian = false;
    XpError error = XpMrwReadHeader(file, offset, &area, &bigEndian);
    if (error != XP_S_OK)
        return error;
    if (area == 0)
        return XP_E_IMAGE_ITEM_MISSING;
    // The area length does not count the 8 header bytes. Sums are in 64 bits, so a 32-bit length
    // near its maximum cannot wrap past the checks against `end`. Fewer than 8 bytes left at the
    // end are ignored.
    const int64_t end = offset + kHeaderBytes + int64_t(area);
    for (int64_t pos = offset + kHeaderBytes; pos + kBlockHeaderBytes <= end;)
    {
        uint8_t head[kBlockHeaderBytes];
        error = XpTiffIo::ReadAt(file, pos, head, sizeof head);
        if (error != XP_S_OK)
            return XP_E_IMAGE_DATA;
        const uint32_t length = XpTiffIo::Get32(head + 4, bigEndian);
        const int64_t dataPos = pos + kBlockHeaderBytes;
        if (dataPos + int64_t(length) > end)
            return XP_E_IMAGE_DATA;
        // Names begin with a zero byte, so they are compared as four raw bytes; a string
        // comparison would stop at once and match wrongly.
        if (std::memcmp(head, name, 4) == 0)
        {
            *found = {dataPos, length};
            return XP_S_OK;
        }
        // The step includes the block's header, so even a block of length 0 moves the search on
        // and the loop ends.
        pos = dataPos + length;
    }
    *found = {};
    return XP_S_OK;
}

// Returns the tags with IFD 0 known to exist, which Ifd0Orientation relies on, or null for any
// failure. *tiffPos is the file position of the TIFF header, needed later to turn the thumbnail's
// offset into a file position.
std::unique_ptr<XpTiffTagManager> LoadTiffBlock(XpAbstractFile& file, int64_t offset,
                                                int64_t* tiffPos)
{
    if (XpMrwSeekTiff(file, offset) != XP_S_OK)
        return nullptr;
    *tiffPos = file.Tell();
    auto tree = std::make_unique<XpTiffTagManager>();
    // The thumbnail's tags live in the maker note, so it is read as an IFD.
    if (!tree->Load(file, XP_TIFF_LOAD_ANY_MAKER) || tree->GetIFD(0) == nullptr)
        return nullptr;
    return tree;
}

// Gives 0 when the tag is missing, empty or not a SHORT; the type has to be checked before the
// cast. Callers treat 0 as not turned.
int Ifd0Orientation(const XpTiffTagManager& tree)
{
    const XpTiffTagDataBase* entry = tree.GetIFD(0)->FindTag(kTagOrientation, false);
    if (entry == nullptr || entry->GetType() != XP_TIFF_SHORT || entry->GetCount() == 0)
        return 0;
    return static_cast<const XpTiffTagShort*>(entry)->Values()[0];
}

uint32_t FirstLong(const XpTiffTagIFD& ifd, uint16_t tag, bool* found)
{
    uint32_t value = 0;
    *found = XpImageIoReadTagShortOrLong(ifd, tag, &value) == XP_S_OK;
    return value;
}

// The thumbnail JPEG's bytes, its first byte made a marker byte again (the container
// stores something else there).
XpError ReadThumbnailBytes(XpAbstractFile& file, const XpTiffTagManager& tree, int64_t tiffPos,
                           std::vector<uint8_t>* bytes)
{
    const XpTiffTagIFD* maker = tree.GetMakerNoteIFD();
    if (maker == nullptr)
        return XP_E_IMAGE_ITEM_MISSING;
    bool hasOffset = false, hasLength = false;
    const uint32_t offset = FirstLong(*maker, kTagThumbOffset, &hasOffset);
    const uint32_t length = FirstLong(*maker, kTagThumbLength, &hasLength);
    // Both tags and a length above 0 are needed here, otherwise the data tags are tried. A pair
    // that points outside the file is an error and does not fall back.
    if (hasOffset && hasLength && length > 0)
    {
        // Checked before the resize, so a damaged length cannot ask for gigabytes of memory. With
        // the TIFF header at 48 and an offset of 1000, the JPEG is read from 1048.
        if (!XpTiffIo::Fits(file, tiffPos + offset, length))
            return XP_E_IMAGE_DATA;
        bytes->resize(length);
        const XpError error = XpTiffIo::ReadAt(file, tiffPos + offset, bytes->data(), length);
        if (error != XP_S_OK)
            return error;
    }
    else
    {
        const XpTiffTagDataBase* entry = maker->FindTag(kTagThumbData, false);
        if (entry == nullptr)
            entry = maker->FindTag(kTagThumbDataOld, false);
        if (entry == nullptr || entry->GetBytes() == nullptr || entry->GetDataSize() == 0)
            return XP_E_IMAGE_ITEM_MISSING;
        bytes->assign(entry->GetBytes(), entry->GetBytes() + entry->GetDataSize());
    }
    (*bytes)[0] = 0xFF;
    return XP_S_OK;
}

// Orientations 5 to 8 are the ones that swap width and height.
bool IsQuarterTurned(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Crops to the picture's shape, keeping the middle.
XpError CropToShape(XpPixmap24NoHandle& pixmap, const XpSize& shape)
{
    // Shapes are compared by cross-multiplying in 64 bits, which avoids rounding. A 160x120 pixmap
    // and a 3000x2000 picture give 320000 against 360000, so the height is cut: 160 * 2000 / 3000
    // = 106, with top 7 and bottom 113. An empty shape leaves the pixmap as it is.
    const int64_t w = pixmap.GetWidth(), h = pixmap.GetHeight();
    if (shape.width <= 0 || shape.height <= 0 || w * shape.height == h * shape.width)
        return XP_S_OK;
    XpRect rect{0, 0, int(w), int(h)};
    if (w * shape.height > h * shape.width)
    {
        const int64_t width = std::max<int64_t>(h * shape.width / shape.height, 1);
        rect.left = int((w - width) / 2);
        rect.right = rect.left + int(width);
    }
    else
    {
        const int64_t height = std::max<int64_t>(w * shape.height / shape.width, 1);
        rect.top = int((h - height) / 2);
        rect.bottom = rect.top + int(height);
    }
    return XpPixmapCrop(pixmap, rect);
}

// The rotation is reported even when `rotate` is false, so the caller can turn the picture itself.
// Callers must go on with the returned pointer, which may be null.
XpPixmap24NoHandle* Upright(XpImageIo& reader, XpPixmap24NoHandle* pixmap, int orientation,
                            bool rotate, int* rotation)
{
    if (rotation != nullptr)
        *rotation = XpImageIoExifOrientationToRotation(orientation);
    return rotate ? XpImageIoRotateByOrientation(orientation, pixmap, &reader) : pixmap;
}

// Takes over the pixmap: it comes back resized in place, or is deleted and the error is set on the
// reader.
XpPixmap24NoHandle* Resized(XpImageIo& reader, XpPixmap24NoHandle* pixmap, int width, int height)
{
    const XpError error = XpPixmapResize(*pixmap, width, height);
    if (error == XP_S_OK)
        return pixmap;
    delete pixmap;
    reader.SetLastError(error);
    return nullptr;
}

} // namespace

// The fourth byte selects the byte order of the area length and of the block fields: 'M' is
// big-endian, 'I' little-endian. The outputs are written only on success.
XpError XpMrwReadHeader(XpAbstractFile& file, int64_t offset, uint32_t* areaLength, bool* bigEndian)
{
    uint8_t header[kHeaderBytes];
    if (XpTiffIo::ReadAt(file, offset, header, sizeof header) != XP_S_OK)
        return XP_E_IMAGE_DATA;
    if (header[0] != 0 || header[1] != 'M' || header[2] != 'R' ||
        (header[3] != 'I' && header[3] != 'M'))
        return XP_E_IMAGE_DATA;
    *bigEndian = header[3] == 'M';
    *areaLength = XpTiffIo::Get32(header + 4, *bigEndian);
    return XP_S_OK;
}

XpError XpMrwReadPictureSize(XpAbstractFile& file, int64_t offset, XpSize* size)
{
    Block block;
    XpError error = FindBlock(file, offset, "\0PRD", &block);
    // When the block is absent this returns XP_S_OK and leaves *size untouched, so success alone
    // does not prove that a size was read.
    if (error != XP_S_OK || block.dataPos == 0)
        return error;
    if (block.length < kPictureBlockMinimum)
        return XP_E_IMAGE_DATA;
    // Read again just for the byte order; FindBlock has already accepted this same header.
    uint32_t area = 0;
    bool bigEndian = false;
    (void)XpMrwReadHeader(file, offset, &area, &bigEndian);
    uint8_t data[kPictureBlockMinimum];
    error = XpTiffIo::ReadAt(file, block.dataPos, data, sizeof data);
    if (error != XP_S_OK)
        return XP_E_IMAGE_DATA;
    // Height is stored before width: big-endian bytes 07 80 0A 00 from byte 12 give height 1920
    // and width 2560.
    size->height = XpTiffIo::Get16(data + 12, bigEndian);
    size->width = XpTiffIo::Get16(data + 14, bigEndian);
    return XP_S_OK;
}

XpError XpMrwSeekTiff(XpAbstractFile& file, int64_t offset)
{
    Block block;
    const XpError error = FindBlock(file, offset, "\0TTW", &block);
    if (error != XP_S_OK)
        return error;
    // FindBlock reports an absent block as success, so it is turned into an error here. On success
    // the file stands at the TIFF header, where LoadTiffBlock reads its position.
    if (block.dataPos == 0)
        return XP_E_IMAGE_ITEM_MISSING;
    return file.Seek(block.dataPos, XP_SEEK_BEGIN);
}

XpError XpMrwReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored)
{
    XpSize picture;
    XpError error = XpMrwReadPictureSize(file, offset, &picture);
    if (error != XP_S_OK)
        return error;
    if (picture.width == 0 || picture.height == 0)
        return XP_E_IMAGE_DATA;
    *size = picture;
    if (asStored)
        return XP_S_OK;
    // Tags that cannot be loaded are no error here: the stored size is then returned unturned.
    int64_t tiffPos = 0;
    std::unique_ptr<XpTiffTagManager> tree = LoadTiffBlock(file, offset, &tiffPos);
    if (tree && IsQuarterTurned(Ifd0Orientation(*tree)))
        std::swap(size->width, size->height);
    return XP_S_OK;
}

XpError XpMrwGetThumbnailSize(const XpString& path, XpSize* size)
{
    XpFile file;
    XpError error = file.OpenPath(path, XP_FILE_READ);
    if (error != XP_S_OK)
        return error;
    int64_t tiffPos = 0;
    std::unique_ptr<XpTiffTagManager> tree = LoadTiffBlock(file, 0, &tiffPos);
    if (!tree)
        return XP_E_IMAGE_ITEM_MISSING;
    std::vector<uint8_t> bytes;
    error = ReadThumbnailBytes(file, *tree, tiffPos, &bytes);
    if (error != XP_S_OK)
        return error;
    XpMemoryFile memory(reinterpret_cast<char*>(bytes.data()), bytes.size(), false);
    XpImageIoJpeg jpeg;
    XpSize stored;
    // This is the JPEG's own size, before the crop that XpMrwLoadThumbnail makes.
    error = jpeg.GetStoredImageSizeFromFile(memory, 0, &stored);
    if (error != XP_S_OK)
        return error;
    *size = IsQuarterTurned(Ifd0Orientation(*tree)) ? XpSize{stored.height, stored.width} : stored;
    return XP_S_OK;
}

// Returns the thumbnail cropped but not yet turned, and gives the orientation so that callers can
// turn it. *orientation stays 0 when the tags cannot be loaded.
XpPixmap24NoHandle* XpMrwLoadThumbnail(XpImageIo& reader, XpAbstractFile& file, int64_t offset,
                                       int* orientation, bool convertColour)
{
    *orientation = 0;
    int64_t tiffPos = 0;
    std::unique_ptr<XpTiffTagManager> tree = LoadTiffBlock(file, offset, &tiffPos);
    if (!tree)
    {
        reader.SetLastError(XP_E_IMAGE_ITEM_MISSING);
        return nullptr;
    }
    *orientation = Ifd0Orientation(*tree);
    std::vector<uint8_t> bytes;
    XpError error = ReadThumbnailBytes(file, *tree, tiffPos, &bytes);
    if (error != XP_S_OK)
    {
        reader.SetLastError(error);
        return nullptr;
    }
    XpMemoryFile memory(reinterpret_cast<char*>(bytes.data()), bytes.size(), false);
    XpImageIoJpeg jpeg;
    XpPixmap24NoHandle* pixmap = jpeg.LoadImageFromFile(memory, 0, 1, nullptr, true, true, nullptr);
    if (pixmap == nullptr)
    {
        // The JPEG reader keeps its own error, so it is copied to the caller's reader; the
        // fallback code keeps a null result from being paired with XP_S_OK.
        reader.SetLastError(jpeg.GetLastError() != XP_S_OK ? jpeg.GetLastError() : XP_E_IMAGE_DATA);
        return nullptr;
    }
    if (convertColour && tree->IsAdobeRGB())
        XpImageIoAdobeRgbToSrgb(*pixmap);
    // The picture size is in stored orientation, as the thumbnail still is, so the crop has to
    // come before any turning.
    XpSize shape;
    error = XpMrwReadPictureSize(file, offset, &shape);
    if (error == XP_S_OK)
        error = CropToShape(*pixmap, shape);
    reader.SetLastError(error);
    if (error != XP_S_OK)
    {
        delete pixmap;
        return nullptr;
    }
    return pixmap;
}

XpPixmap24NoHandle* XpMrwLoadImage(XpImageIo& reader, XpAbstractFile& file, int64_t offset,
                                   int denominator, bool convertColour, bool rotate, int* rotation)
{
    if (denominator <= 0)
    {
        reader.SetLastError(XP_E_IMAGE_REQUEST);
        return nullptr;
    }
    int orientation = 0;
    XpPixmap24NoHandle* pixmap =
        XpMrwLoadThumbnail(reader, file, offset, &orientation, convertColour);
    if (pixmap == nullptr)
        return nullptr;
    pixmap = Upright(reader, pixmap, orientation, rotate, rotation);
    if (pixmap == nullptr || denominator == 1)
        return pixmap;
    // Division rounds down: 160x120 with denominator 8 gives 20x15. If a side would reach 0, as
    // with denominator 200, the pixmap is returned unscaled.
    const int width = pixmap->GetWidth() / denominator, height = pixmap->GetHeight() / denominator;
    if (width <= 0 || height <= 0)
        return pixmap;
    return Resized(reader, pixmap, width, height);
}

XpPixmap24NoHandle* XpMrwLoadImageFit(XpImageIo& reader, XpAbstractFile& file, int64_t offset,
                                      int maxWidth, int maxHeight, bool convertColour, bool rotate,
                                      int* rotation)
{
    if (maxWidth <= 0 || maxHeight <= 0)
    {
        reader.SetLastError(XP_E_IMAGE_REQUEST);
        return nullptr;
    }
    int orientation = 0;
    XpPixmap24NoHandle* pixmap =
        XpMrwLoadThumbnail(reader, file, offset, &orientation, convertColour);
    if (pixmap == nullptr)
        return nullptr;
    // Turned first, so that the limits apply to the picture as it will be shown. A picture already
    // inside them is not enlarged.
    pixmap = Upright(reader, pixmap, orientation, rotate, rotation);
    if (pixmap == nullptr || (pixmap->GetWidth() <= maxWidth && pixmap->GetHeight() <= maxHeight))
        return pixmap;
    const int64_t w = pixmap->GetWidth(), h = pixmap->GetHeight();
    int64_t width = maxWidth, height = maxHeight;
    // The side that limits the scale takes its maximum and the other follows. 640x480 into 300x300
    // compares 192000 with 144000, so the width is 300 and the height 480 * 300 / 640 = 225.
    if (w * maxHeight < h * maxWidth)
        width = w * maxHeight / h;
    else
        height = h * maxWidth / w;
    // A very narrow picture can round to 0: 1000x2 into 100x100 gives height 0, raised to 1.
    return Resized(reader, pixmap, int(std::max<int64_t>(width, 1)),
                   int(std::max<int64_t>(height, 1)));
}

XpPixmap24NoHandle* XpMrwLoadThumbnail160(XpImageIo& reader, XpAbstractFile& file, int64_t offset,
                                          int* rotation)
{
    int orientation = 0;
    XpPixmap24NoHandle* pixmap = XpMrwLoadThumbnail(reader, file, offset, &orientation, true);
    if (pixmap == nullptr)
        return nullptr;
    // The limits apply before turning, so a quarter-turned 160x120 thumbnail comes out as 120x160.
    // One side over its limit is enough to resize to exactly 160x120; smaller thumbnails keep
    // their size.
    if (pixmap->GetWidth() > kThumbWidth || pixmap->GetHeight() > kThumbHeight)
    {
        pixmap = Resized(reader, pixmap, kThumbWidth, kThumbHeight);
        if (pixmap == nullptr)
            return nullptr;
    }
    return Upright(reader, pixmap, orientation, true, rotation);
}
