#include "media/XpImageIoJpeg.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "foundation/XpCommitGate.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpMemoryFile.h"
#include "media/XpGPSInfo.h"
#include "media/XpJpegLibrary.h"
#include "media/XpJpegTranscode.h"
#include "media/XpPictureReplace.h"
#include "media/XpPixmapScale.h"
#include "media/XpTiffInPlace.h"
#include "media/XpTiffIo.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "media/icc_profile.h"

namespace
{

constexpr char kExifId[] = "Exif\0"; // 6 bytes with the second zero
constexpr size_t kExifIdLength = 6;
constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/"; // with its zero: 29 bytes
constexpr size_t kXmpIdLength = sizeof kXmpId;
constexpr char kIccId[] = "ICC_PROFILE"; // with its zero: 12 bytes, then 2 chunk bytes
constexpr size_t kIccHeaderLength = 14;
constexpr char kPhotoshopId[] = "Photoshop 3.0"; // with its zero: 14 bytes
constexpr size_t kPhotoshopIdLength = sizeof kPhotoshopId;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagInterColorProfile = 34675;
constexpr uint16_t kTagThumbnailOffset = 513;
constexpr uint16_t kPhotoshopThumbnail = 0x040C;
constexpr size_t kPhotoshopThumbHeader = 28;

uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The JPEG stream of the first Photoshop thumbnail resource in an APP13 segment, every
// step bounded by the segment.
bool FindPhotoshopThumbnail(const uint8_t* data, size_t length, const uint8_t** thumb,
                            size_t* thumbLength)
{
    if (length < kPhotoshopIdLength || std::memcmp(data, kPhotoshopId, kPhotoshopIdLength) != 0)
        return false;
    uint64_t pos = kPhotoshopIdLength;
    while (pos + 7 <= length)
    {
        if (std::memcmp(data + pos, "8BIM", 4) != 0)
            return false;
        const uint16_t id = uint16_t(data[pos + 4] << 8 | data[pos + 5]);
        const uint64_t nameTotal = (1 + uint64_t(data[pos + 6]) + 1) & ~uint64_t(1);
        const uint64_t sizePos = pos + 6 + nameTotal;
        if (sizePos + 4 > length)
            return false;
        uint64_t size = Be32(data + sizePos);
        const uint64_t start = sizePos + 4;
        const uint64_t available = length - start;
        const uint64_t held = std::min(size, available);
        if (id == kPhotoshopThumbnail && held >= kPhotoshopThumbHeader + 2)
        {
            const uint8_t* header = data + start;
            const uint8_t* stream = header + kPhotoshopThumbHeader;
            if (header[2] == 0 && header[3] == 1 && stream[0] == 0xFF && stream[1] == 0xD8)
            {
                *thumb = stream;
                *thumbLength = size_t(held - kPhotoshopThumbHeader);
                return true;
            }
        }
        pos = start + ((size + 1) & ~uint64_t(1));
    }
    return false;
}

// First SHORT Orientation of IFD0 or its sub-IFDs with a value, else 0.
short OrientationOf(const XpTiffTagIFD& ifd0)
{
    const XpTiffTagDataBase* entry = ifd0.FindTag(kTagOrientation, true);
    if (entry == nullptr || entry->GetType() != XP_TIFF_SHORT || entry->GetCount() == 0 ||
        entry->GetData() == nullptr)
        return 0;
    return static_cast<short>(static_cast<const XpTiffTagShort*>(entry)->Values()[0]);
}

// Appends the profile part of an APP2 segment's data when the segment is an ICC chunk.
bool AppendIccChunk(const void* data, size_t length, std::string* profile)
{
    if (length < kIccHeaderLength || std::memcmp(data, kIccId, sizeof kIccId) != 0)
        return false;
    profile->append(static_cast<const char*>(data) + kIccHeaderLength, length - kIccHeaderLength);
    return true;
}

// The ICC profile of the APP2 segments the library saved, in file order; empty without one.
std::string IccOf(const jpeg_decompress_struct& info)
{
    std::string profile;
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next)
        if (m->marker == JPEG_APP0 + 2)
            AppendIccChunk(m->data, m->data_length, &profile);
    return profile;
}

jpeg_saved_marker_ptr FindExifMarker(jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next)
        if (XpJpegMarkerIs(m, JPEG_APP0 + 1, kExifId, kExifIdLength))
            return m;
    return nullptr;
}

// Whether the compressed data can fill the picture at all. With Huffman coding every
// block takes at least one bit, and no block stands for more than 32 x 32 pixels (the
// largest sampling factors); so a few hundred bytes cannot make a picture of gigabytes,
// however the library would fill in the missing data. Arithmetic coding sets no such
// limit.
bool DataCanFill(const jpeg_decompress_struct& info, int64_t dataBytes)
{
    constexpr uint64_t kPixelsPerByte = 8 * 32 * 32;
    if (info.arith_code)
        return true;
    const uint64_t pixels = uint64_t(info.image_width) * info.image_height;
    return dataBytes > 0 && pixels / kPixelsPerByte < uint64_t(dataBytes);
}

} // namespace

XpError XpImageIoJpeg::CollectSegments(XpAbstractFile& file, int64_t offset, int marker,
                                       std::vector<XpJpegSegment>* out)
{
    XpError error = file.Seek(offset, 0);
    if (error != XP_S_OK)
        return error;
    XpJpegDecoder decoder;
    error = XpJpegCreateDecompress(file, &decoder);
    if (error != XP_S_OK)
        return error;
    jpeg_decompress_struct* info = &decoder.info;
    int result = 0;
    if (!XpJpegGuarded(decoder.error,
                       [info, marker, &result]
                       {
                           jpeg_save_markers(info, marker, 0xFFFF);
                           result = jpeg_read_header(info, TRUE);
                       }) ||
        result != JPEG_HEADER_OK)
        return XP_E_IMAGE_DATA;
    for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next)
        if (m->marker == marker)
            out->push_back(
                {m->marker, std::string(reinterpret_cast<const char*>(m->data), m->data_length)});
    return XP_S_OK;
}

// The EXIF segment need not come first: comments, tables and other segments may stand
// in front of it, as long as the frame has not begun.
XpError XpImageIoJpeg::SeekTiffHeader(XpAbstractFile& file, int64_t offset)
{
    XpError error = file.Seek(offset, 0);
    if (error != XP_S_OK)
        return error;
    error = XpJpegCheckMarkers(file);
    if (error != XP_S_OK)
        return error;
    // "Exif" and its two padding bytes, whatever the second of them holds.
    if ((error = XpJpegSeekSegment(file, offset, 0xE1, kExifId, 4)) != XP_S_OK)
        return error;
    return file.Seek(kExifIdLength - 4, XP_SEEK_CURRENT);
}

XpError XpImageIoJpeg::ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored)
{
    XpError error = file.Seek(offset, 0);
    if (error != XP_S_OK)
        return error;
    XpJpegDecoder decoder;
    if ((error = XpJpegCreateDecompress(file, &decoder)) != XP_S_OK)
        return error;
    jpeg_decompress_struct* info = &decoder.info;
    int result = 0;
    if (!XpJpegGuarded(decoder.error,
                       [info, &result]
                       {
                           jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
                           result = jpeg_read_header(info, TRUE);
                       }) ||
        result != JPEG_HEADER_OK)
        return XP_E_IMAGE_DATA;
    size->width = int(info->image_width);
    size->height = int(info->image_height);
    if (asStored)
        return XP_S_OK;
    jpeg_saved_marker_ptr exif = FindExifMarker(*info);
    if (exif == nullptr)
        return XP_S_OK;
    XpMemoryFile data(reinterpret_cast<char*>(exif->data + kExifIdLength),
                      exif->data_length - kExifIdLength, false);
    XpTiffTagManager tree;
    if (!tree.Load(data, XP_TIFF_LOAD_NORMAL) || tree.GetIFD(0) == nullptr)
        return XP_S_OK;
    const XpTiffTagDataBase* entry = tree.GetIFD(0)->FindTag(kTagOrientation, false);
    if (entry != nullptr && entry->GetType() == XP_TIFF_SHORT && entry->GetCount() > 0)
    {
        const int value = static_cast<const XpTiffTagShort*>(entry)->Values()[0];
        if (value >= 5 && value <= 8)
            std::swap(size->width, size->height);
    }
    return XP_S_OK;
}

XpError XpImageIoJpeg::GatherIcc(XpAbstractFile& file, int64_t offset, XpMemoryFile& out)
{
    std::vector<XpJpegSegment> segments;
    const XpError error = CollectSegments(file, offset, JPEG_APP0 + 2, &segments);
    if (error != XP_S_OK)
        return error;
    bool found = false;
    std::string profile;
    for (const XpJpegSegment& s : segments)
        found |= AppendIccChunk(s.data.data(), s.data.size(), &profile);
    if (!found)
        return XP_E_IMAGE_ITEM_MISSING;
    return profile.empty() ? XP_S_OK : out.Write(profile.data(), profile.size());
}

XpSharedPtr<XpTiffTagManager> XpImageIoJpeg::GetTagManagerFromFile(XpAbstractFile& file,
                                                                   int64_t offset)
{
    XpSharedPtr<XpTiffTagManager> tree = XpImageIo::GetTagManagerFromFile(file, offset);
    if (tree.Get() == nullptr)
        return tree;
    XpMemoryFile icc;
    lastError = GatherIcc(file, offset, icc);
    XpTiffTagIFD* ifd0 = tree->GetIFD(0);
    if (lastError == XP_S_OK && icc.GetSize() > 0 && ifd0 != nullptr)
        ifd0->SetUndefined(kTagInterColorProfile, icc.GetBuffer(), uint32_t(icc.GetSize()));
    std::vector<XpJpegSegment> app1;
    lastError = CollectSegments(file, offset, JPEG_APP0 + 1, &app1);
    if (lastError != XP_S_OK)
        return tree;
    lastError = XP_E_IMAGE_ITEM_MISSING;
    for (const XpJpegSegment& s : app1)
    {
        if (s.data.size() >= kXmpIdLength && std::memcmp(s.data.data(), kXmpId, kXmpIdLength) == 0)
        {
            tree->GetXmpData().Write(s.data.data(), s.data.size());
            lastError = XP_S_OK;
        }
    }
    return tree;
}

icc_profile* XpImageIoJpeg::GetIccProfileFromFile(XpAbstractFile& file, int64_t offset)
{
    XpMemoryFile data;
    lastError = GatherIcc(file, offset, data);
    if (lastError != XP_S_OK)
        return nullptr;
    auto* profile = new (std::nothrow) icc_profile;
    if (profile == nullptr)
    {
        lastError = XP_E_OUT_OF_MEMORY;
        return nullptr;
    }
    data.Seek(0, 0);
    lastError = profile->Read(data);
    if (lastError != XP_S_OK)
    {
        delete profile;
        return nullptr;
    }
    return profile;
}

XpPixmap24NoHandle* XpImageIoJpeg::LoadImageFromFile(XpAbstractFile& file, int64_t offset,
                                                     int denominator, XpImageIoProgress* progress,
                                                     bool convertColour, bool rotate, int* rotation)
{
    orientation = 0;
    adobeRgb = false;
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
    {
        lastError = XP_E_IMAGE_REQUEST;
        return nullptr;
    }
    lastError = file.Seek(offset, 0);
    if (lastError != XP_S_OK)
        return nullptr;
    XpPixmap24NoHandle* pixmap = Decode(file, false, denominator, progress, false);
    if (pixmap == nullptr)
        return nullptr;
    if (convertColour && adobeRgb)
        XpImageIoAdobeRgbToSrgb(*pixmap);
    if (rotate)
        pixmap = XpImageIoRotateByOrientation(orientation, pixmap, this);
    if (rotation != nullptr)
        *rotation = XpImageIoExifOrientationToRotation(orientation);
    return pixmap;
}

XpPixmap24NoHandle* XpImageIoJpeg::DecodeEmbedded(const uint8_t* bytes, size_t length)
{
    XpMemoryFile memory(const_cast<char*>(reinterpret_cast<const char*>(bytes)), length, false);
    return Decode(memory, false, 1, nullptr, true);
}

XpPixmap24NoHandle* XpImageIoJpeg::Decode(XpAbstractFile& file, bool thumbnailMode, int denominator,
                                          XpImageIoProgress* progress, bool nested)
{
    // The tag tree of a picture on disk is shared with the detection and the record read
    // that came before; a picture in memory (an embedded one) is parsed here.
    const int64_t start = file.Tell();
    auto* onDisk = start == 0 ? dynamic_cast<XpFile*>(&file) : nullptr;
    XpSharedPtr<XpTiffTagManager> tree = onDisk != nullptr
                                             ? GetSharedTagTree(*onDisk)
                                             : XpImageIo::GetTagManagerFromFile(file, start);
    file.Seek(start, 0);

    XpJpegDecoder decoder;
    lastError = XpJpegCreateDecompress(file, &decoder);
    if (lastError != XP_S_OK)
        return nullptr;
    jpeg_decompress_struct* info = &decoder.info;
    int result = 0;
    if (!XpJpegGuarded(decoder.error,
                       [info, thumbnailMode, &result]
                       {
                           jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
                           jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
                           if (thumbnailMode)
                               jpeg_save_markers(info, JPEG_APP0 + 13, 0xFFFF);
                           result = jpeg_read_header(info, TRUE);
                       }))
    {
        lastError = XP_E_IMAGE_DATA;
        return nullptr;
    }
    if (result != JPEG_HEADER_OK)
        return nullptr;
    info->out_color_space = JCS_EXT_BGR;
    info->dct_method = JDCT_ISLOW;
    if (!thumbnailMode && denominator >= 2)
    {
        info->scale_num = 1;
        info->scale_denom = unsigned(denominator);
        info->do_fancy_upsampling = FALSE;
        info->do_block_smoothing = FALSE;
        info->quantize_colors = FALSE;
        info->dither_mode = JDITHER_NONE;
    }
    if (!XpJpegGuarded(decoder.error, [info] { jpeg_calc_output_dimensions(info); }))
    {
        lastError = XP_E_IMAGE_DATA;
        return nullptr;
    }

    jpeg_saved_marker_ptr exif = FindExifMarker(*info);
    const XpTiffTagIFD* ifd0 = tree.Get() != nullptr ? tree->GetIFD(0) : nullptr;
    if (ifd0 != nullptr && !nested)
    {
        mainWidth = int(info->image_width);
        mainHeight = int(info->image_height);
        orientation = OrientationOf(*ifd0);
        // The ICC segments' profile stands in for IFD0's own, as the full tag tree has it.
        const std::string icc = IccOf(*info);
        adobeRgb = icc.empty()
                       ? tree->IsAdobeRGB()
                       : tree->IsAdobeRGB(reinterpret_cast<const uint8_t*>(icc.data()), icc.size());
    }

    if (thumbnailMode)
    {
        for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next)
        {
            const uint8_t* thumb = nullptr;
            size_t thumbLength = 0;
            if (m->marker == JPEG_APP0 + 13 &&
                FindPhotoshopThumbnail(m->data, m->data_length, &thumb, &thumbLength))
                return DecodeEmbedded(thumb, thumbLength);
        }
        const XpTiffTagIFD* ifd1 = tree.Get() != nullptr ? tree->GetIFD(1) : nullptr;
        if (ifd1 == nullptr || exif == nullptr)
        {
            lastError = XP_E_IMAGE_ITEM_MISSING;
            return nullptr;
        }
        uint32_t thumbOffset = 0;
        if (XpImageIoReadTagLong(kTagThumbnailOffset, *ifd1, &thumbOffset) != XP_S_OK)
        {
            lastError = XP_E_IMAGE_ITEM_MISSING;
            return nullptr;
        }
        if (uint64_t(thumbOffset) + kExifIdLength >= exif->data_length)
        {
            lastError = XP_E_IMAGE_ITEM_MISSING;
            return nullptr;
        }
        const size_t begin = kExifIdLength + thumbOffset;
        return DecodeEmbedded(exif->data + begin, exif->data_length - begin);
    }

    // Sizes come from the file: Create refuses blocks beyond 2^31 - 1 bytes, and a picture
    // within that which the data cannot fill is not made at all.
    const bool beyondPixmap =
        uint64_t(info->output_width) * info->output_height * 3 > uint64_t(INT32_MAX);
    if (!beyondPixmap && !DataCanFill(*info, file.GetSize() - start))
    {
        lastError = XP_E_IMAGE_DATA;
        return nullptr;
    }
    auto* pixmap = new (std::nothrow) XpPixmap24NoHandle;
    if (pixmap == nullptr)
    {
        lastError = XP_E_OUT_OF_MEMORY;
        return nullptr;
    }
    lastError = pixmap->Create(int(info->output_width), int(info->output_height));
    if (lastError == XP_S_OK &&
        !XpJpegGuarded(decoder.error, [info] { jpeg_start_decompress(info); }))
        lastError = XP_E_IMAGE_DATA;
    const int height = pixmap->GetHeight();
    bool finish = true;
    for (int row = 0; lastError == XP_S_OK && row < height; ++row)
    {
        if (row % 256 == 0 && progress != nullptr && progress->OnProgress(row * 100 / height))
        {
            lastError = XP_E_IMAGE_CANCELLED;
            finish = false;
            break;
        }
        JSAMPROW target = pixmap->GetRowAt(row);
        JDIMENSION got = 0;
        if (!XpJpegGuarded(decoder.error, [info, &target, &got]
                           { got = jpeg_read_scanlines(info, &target, 1); }) ||
            got != 1)
            lastError = XP_E_IMAGE_DATA;
    }
    if (lastError == XP_S_OK && progress != nullptr && progress->OnProgress(100))
    {
        lastError = XP_E_IMAGE_CANCELLED;
        finish = false;
    }
    if (lastError == XP_S_OK && finish &&
        !XpJpegGuarded(decoder.error, [info] { jpeg_finish_decompress(info); }))
        lastError = XP_E_IMAGE_DATA;
    if (lastError != XP_S_OK)
    {
        delete pixmap;
        return nullptr;
    }
    return pixmap;
}

XpPixmap24NoHandle* XpImageIoJpeg::LoadThumbnailFromFile(XpAbstractFile& file, int64_t offset,
                                                         int* rotation)
{
    orientation = 0;
    mainWidth = 0;
    mainHeight = 0;
    adobeRgb = false;
    lastError = file.Seek(offset, 0);
    if (lastError != XP_S_OK)
        return nullptr;
    XpPixmap24NoHandle* thumb = Decode(file, true, 1, nullptr, false);
    if (thumb == nullptr)
        return nullptr;
    if (mainWidth > 0 && mainHeight > 0 && thumb->GetWidth() == 160 && thumb->GetHeight() == 120)
    {
        int fitWidth = 0, fitHeight = 0;
        if (int64_t(mainWidth) * 120 < int64_t(160) * mainHeight)
        {
            fitWidth = int(int64_t(mainWidth) * 120 / mainHeight);
            fitHeight = 120;
        }
        else
        {
            fitWidth = 160;
            fitHeight = int(int64_t(160) * mainHeight / mainWidth);
        }
        if (fitWidth > 0 && fitHeight > 0 && (fitWidth < 160 || fitHeight < 120))
        {
            const int left = (160 - fitWidth) / 2, top = (120 - fitHeight) / 2;
            const XpError error =
                XpPixmapCrop(*thumb, {left, top, left + fitWidth, top + fitHeight});
            if (error != XP_S_OK)
            {
                delete thumb;
                lastError = error;
                return nullptr;
            }
        }
    }
    if (orientation == 3 || orientation == 6 || orientation == 8)
    {
        thumb = XpImageIoRotateByOrientation(orientation, thumb, this);
        if (thumb == nullptr)
            return nullptr;
    }
    if (rotation != nullptr)
        *rotation = XpImageIoExifOrientationToRotation(orientation);
    if (adobeRgb)
        XpImageIoAdobeRgbToSrgb(*thumb);
    return thumb;
}

XpError XpImageIoJpeg::ReadGPSInfo(XpString path, XpGPSInfo& info)
{
    XpFile file;
    const XpError error = file.OpenPath(path, XP_FILE_READ);
    if (error != XP_S_OK)
        return error;
    return ReadGPSInfoFromFile(file, info);
}

XpError XpImageIoJpeg::ReadGPSInfoFromFile(XpAbstractFile& file, XpGPSInfo& info)
{
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(file, 0);
    const XpTiffTagIFD* gps = tree.Get() != nullptr ? tree->GetGPSIFD() : nullptr;
    if (gps == nullptr)
        return XP_E_IMAGE_ITEM_MISSING;
    info.ReadFromIFD(*gps);
    return XP_S_OK;
}

// ---- Writing -------------------------------------------------------------------------

namespace
{

constexpr uint16_t kTagThumbnailLength = 514;
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTagResolutionUnit = 296;
constexpr uint16_t kTagMakerValue = 0x2002;
constexpr int64_t kMaxSegmentData = 65536;

// The thumbnail that follows the TIFF data in the new segment, read from the source.
struct Thumbnail
{
    uint32_t offset = 0;
    uint32_t length = 0;
    bool inPlace = false; // among the bytes another maker's note keeps where they were
};

// Re-points IFD1 at a thumbnail right behind the TIFF data, or drops IFD1 when the
// source has no thumbnail. A thumbnail among the bytes another maker's note keeps in
// place (cameras put it between the note and the note's preview) stays there, pointed at
// as before, and takes no second place in the segment. Returns the TIFF data's expected
// size (0 when the tree cannot be written).
uint64_t PrepareThumbnail(XpTiffTagManager& tree, Thumbnail* thumb)
{
    XpTiffTagIFD* ifd1 = tree.GetIFD(1);
    if (ifd1 != nullptr)
    {
        XpImageIoReadTagLong(kTagThumbnailLength, *ifd1, &thumb->length);
        XpImageIoReadTagLong(kTagThumbnailOffset, *ifd1, &thumb->offset);
        if (thumb->length == 0 || thumb->offset == 0)
        {
            *thumb = Thumbnail{};
            tree.GetRootEntry()->RemoveChildAt(1);
            ifd1 = nullptr;
        }
    }
    if (ifd1 != nullptr)
    {
        ifd1->SetShort(kTagCompression, 6);
        ifd1->SetRational(kTagXResolution, 72, 1);
        ifd1->SetRational(kTagYResolution, 72, 1);
        ifd1->SetShort(kTagResolutionUnit, 2);
        ifd1->SetLong(kTagThumbnailLength, thumb->length);
        ifd1->SetLong(kTagThumbnailOffset, 0);
    }
    const XpByteRange held = tree.GetForeignNoteHeld();
    thumb->inPlace = ifd1 != nullptr && held.length > 0 && thumb->offset >= held.offset &&
                     uint64_t(thumb->offset) + thumb->length <= held.End();
    // The offset is a value inside IFD1: setting it changes no size.
    const uint64_t size = tree.GetStoreSize();
    if (ifd1 != nullptr)
        ifd1->SetLong(kTagThumbnailOffset, thumb->inPlace ? thumb->offset : uint32_t(size));
    return size;
}

// End of the source's EXIF segment data, from the length in front of its identifier.
XpError ExifSegmentEnd(XpAbstractFile& source, int64_t tiffHeader, int64_t* end)
{
    uint16_t length = 0;
    XpError error = source.Seek(tiffHeader - 8, XP_SEEK_BEGIN);
    if (error == XP_S_OK)
        error = source.ReadUInt16(&length, XP_ORDER_BIG);
    *end = tiffHeader - 8 + length;
    return error;
}

// Another maker's note keeps, with its own bytes, all it reaches inside the EXIF segment.
XpError HoldForeignNote(XpAbstractFile& source, XpTiffTagManager& tree, int64_t tiffHeader)
{
    int64_t segmentEnd = 0;
    XpError error = ExifSegmentEnd(source, tiffHeader, &segmentEnd);
    if (error != XP_S_OK)
        return error;
    std::string why;
    error = tree.HoldForeignNoteExtent(
        source, tiffHeader, uint64_t(std::max<int64_t>(segmentEnd - tiffHeader, 0)), &why);
    if (!why.empty())
        XpReportWriteRefusal(source.GetPath(), why);
    return error;
}

// The new EXIF segment would not fit the 64 KiB a segment holds.
XpError RefuseSegmentSize(XpAbstractFile& source, bool pinnedNote)
{
    XpReportWriteRefusal(source.GetPath(),
                         pinnedNote ? "the new EXIF segment would outgrow 64 KiB around the "
                                      "maker note, which has to keep its place"
                                    : "the new EXIF segment would outgrow 64 KiB");
    return XP_E_IMAGE_FAILED;
}

// What could not be read in the IFDs the write drops (all after IFD1) or puts anew (the
// GPS IFD) stops nothing: none of it is written.
void ForgetWhatTheWriteReplaces(XpTiffTagManager& tree, bool replacesGps)
{
    for (size_t k = 2; tree.GetRootEntry() != nullptr && k < tree.GetRootEntry()->GetChildCount();
         ++k)
        tree.ForgetFaultsUnder("IFD" + std::to_string(k));
    if (replacesGps)
        tree.ForgetFaultsUnder("IFD0/GPS");
}

// "Exif\0\0", the stored tree and the thumbnail copied from the source.
XpError AssembleSegment(XpAbstractFile& source, XpTiffTagManager& tree, int64_t tiffHeader,
                        const Thumbnail& thumb, uint64_t expectedTiffSize, XpMemoryFile* segment)
{
    XpError error = segment->Write("Exif\0\0", 6);
    if (error != XP_S_OK)
        return error;
    if (tree.Store(*segment) != expectedTiffSize)
        return XP_E_IMAGE_DATA;
    if (thumb.length == 0 || thumb.inPlace)
        return XP_S_OK;
    int64_t segmentEnd = 0;
    if ((error = ExifSegmentEnd(source, tiffHeader, &segmentEnd)) != XP_S_OK)
        return error;
    // The thumbnail must start inside the EXIF segment it belongs to. Cameras declare some
    // a few bytes longer than the segment holds; readers take the declared bytes, so the
    // same bytes are copied, the following ones of the file included.
    const int64_t from = tiffHeader + thumb.offset;
    if (from >= segmentEnd || !XpTiffIo::Fits(source, from, thumb.length))
    {
        XpReportWriteRefusal(source.GetPath(), "the thumbnail lies outside the EXIF segment");
        return XP_E_IMAGE_DATA;
    }
    if (uint64_t(segment->GetSize()) + thumb.length >= uint64_t(kMaxSegmentData))
        return RefuseSegmentSize(source, tree.GetForeignMakerNoteOffset() != 0);
    std::string bytes(thumb.length, '\0');
    uint64_t got = 0;
    if ((error = source.Seek(from, XP_SEEK_BEGIN)) != XP_S_OK ||
        (error = source.Read(bytes.data(), thumb.length, &got)) != XP_S_OK)
        return error;
    return segment->Write(bytes.data(), bytes.size());
}

// The capture time is stamped into the new segment before it is written, as an edit of
// the finished file would stamp it (with that edit's own DateTime): the picture is then
// written once, straight from the source, without a copy of it in memory.
XpError StampCaptureTime(XpMemoryFile& segment, const XpDateTime& time)
{
    const XpError error = XpTiffInPlaceSetDateTimeOriginal(segment, kExifIdLength, time);
    XpImageIoStampCurrentDateTime(segment, error, kExifIdLength);
    return error;
}

// The new file must read back as a JPEG of the source's frame size with a usable tree.
XpError VerifyWritten(XpAbstractFile& source, XpAbstractFile& target)
{
    XpImageIoJpeg checker;
    XpSize before, after;
    XpError error = checker.ReadSize(source, 0, &before, true);
    if (error == XP_S_OK)
        error = checker.ReadSize(target, 0, &after, true);
    if (error != XP_S_OK || !(before == after))
        return XP_E_IMAGE_DATA;
    if (checker.SeekTiffHeader(target, 0) != XP_S_OK)
        return XP_E_IMAGE_DATA;
    XpTiffTagManager tree;
    if (!tree.Load(target, XP_TIFF_LOAD_NORMAL) || tree.CanStore() != XP_S_OK)
        return XP_E_IMAGE_DATA;
    return target.Seek(0, XP_SEEK_END);
}

// What keeps the segments in front of the picture's frame from being read one after the
// other: bytes where the next marker should begin, or a length that cannot be. Empty when
// they read (or the file ends among them: then the EXIF segment was cut short).
std::string SegmentFault(XpAbstractFile& file)
{
    const auto hex = [](unsigned value)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", value);
        return std::string(text);
    };
    int64_t at = 2;
    std::string after = "the start-of-image marker";
    for (;;)
    {
        uint8_t marker[4];
        if (XpTiffIo::ReadAt(file, at, marker, 2) != XP_S_OK)
            return {};
        if (marker[0] != 0xFF)
        {
            // Count the stray bytes up to the next 0xFF, as far as a segment reaches.
            int64_t stray = 0;
            uint8_t byte = marker[0];
            while (byte != 0xFF && stray < 0xFFFF &&
                   XpTiffIo::ReadAt(file, at + stray, &byte, 1) == XP_S_OK && byte != 0xFF)
                ++stray;
            return std::to_string(stray) + " stray byte" + (stray == 1 ? "" : "s") + " follow " +
                   after + " at byte " + std::to_string(at) +
                   ", where the next marker should begin";
        }
        if (marker[1] == 0xFF)
        {
            ++at;
            continue;
        }
        if (!XpJpegIsSegmentBeforeFrame(marker[1]))
            return {};
        if (XpTiffIo::ReadAt(file, at + 2, marker + 2, 2) != XP_S_OK)
            return {};
        const unsigned length = unsigned(marker[2]) << 8 | marker[3];
        const uint8_t code = marker[1];
        const std::string name = code >= 0xE0 && code <= 0xEF
                                     ? "APP" + std::to_string(code - 0xE0) + " "
                                 : code == 0xFE                                 ? "comment "
                                 : code == 0xDB || code == 0xC4 || code == 0xCC ? "table "
                                                                                : "";
        if (length < 2)
            return "its " + name + "segment at byte " + std::to_string(at) +
                   " gives the impossible length " + std::to_string(length);
        after = "its " + name + "segment (marker FF" + hex(code) + ")";
        at += 2 + int64_t(length);
    }
}

// The GPS write found no tag tree it can read. A JPEG (no EXIF, cut inside its EXIF
// segment, a broken IFD0) has no tags to put a position beside: XP_E_IMAGE_ITEM_MISSING. A file
// that does not even start like a JPEG is not one: XP_E_IMAGE_DATA.
XpError GpsWriteWithoutTree(XpAbstractFile& source)
{
    uint8_t soi[2] = {};
    uint64_t got = 0;
    XpError error = source.Seek(0, XP_SEEK_BEGIN);
    if (error == XP_S_OK)
        error = source.Read(soi, 2, &got);
    if (error != XP_S_OK && error != XP_E_END_OF_DATA)
        return error;
    if (got < 2 || soi[0] != 0xFF || soi[1] != 0xD8)
    {
        XpReportWriteRefusal(source.GetPath(), "it does not begin as a JPEG file");
        return XP_E_IMAGE_DATA;
    }
    if (const std::string fault = SegmentFault(source); !fault.empty())
    {
        XpReportWriteRefusal(source.GetPath(), fault);
        return XP_E_IMAGE_DATA;
    }
    XpReportWriteRefusal(source.GetPath(),
                         "it has no EXIF tags that can be read (no EXIF segment, or one cut "
                         "short or broken before its first directory)");
    return XP_E_IMAGE_ITEM_MISSING;
}

} // namespace

template <typename Prepare>
XpError XpImageIoJpeg::RewriteWith(XpAbstractFile& source, XpAbstractFile& target, Prepare prepare,
                                   bool gpsWrite, const XpDateTime* captureTime, bool replacesGps)
{
    // The plain EXIF tree: the ICC profile and XMP that this reader adds for its callers
    // stay in their own segments and must not be written into the new EXIF segment.
    XpSharedPtr<XpTiffTagManager> tree = XpImageIo::GetTagManagerFromFile(source, 0);
    if (tree.Get() == nullptr && gpsWrite)
        return GpsWriteWithoutTree(source);
    if (tree.Get() == nullptr)
        return lastError != XP_S_OK ? lastError : XP_E_IMAGE_ITEM_MISSING;
    // The new EXIF segment takes the place of every old one; a second one (files put
    // together from several pictures carry them) holds tags the first does not, and
    // would be lost.
    // (What the library cannot read in front of the frame is told later, where it is met.)
    std::vector<XpJpegSegment> app1;
    if (CollectSegments(source, 0, JPEG_APP0 + 1, &app1) == XP_S_OK &&
        std::count_if(app1.begin(), app1.end(),
                      [](const XpJpegSegment& s)
                      {
                          return s.data.size() >= kExifIdLength &&
                                 std::memcmp(s.data.data(), kExifId, kExifIdLength) == 0;
                      }) > 1)
    {
        XpReportWriteRefusal(source.GetPath(),
                             "it holds more than one EXIF segment, and the write would keep "
                             "only the first");
        return XP_E_IMAGE_FAILED;
    }
    ForgetWhatTheWriteReplaces(*tree, replacesGps);
    XpError error = tree->CanStore();
    if (error != XP_S_OK)
    {
        if (tree->GetFault().kind != XpTiffTagFaultKind::None)
            XpReportTagFault(source.GetPath(), tree->GetFault());
        else
            XpReportWriteRefusal(source.GetPath(),
                                 "another maker's note lies over the TIFF header, where it "
                                 "cannot stay");
        return error;
    }
    if ((error = SeekTiffHeader(source, 0)) != XP_S_OK)
        return error;
    const int64_t tiffHeader = source.Tell();
    if ((error = HoldForeignNote(source, *tree, tiffHeader)) != XP_S_OK)
        return error;
    if (XpJpegPrepareExifForWrite(*tree) == nullptr)
        return XP_E_IMAGE_ITEM_MISSING;
    if ((error = prepare(*tree)) != XP_S_OK)
        return error;
    Thumbnail thumb;
    const uint64_t tiffSize = PrepareThumbnail(*tree, &thumb);
    // Also where another maker's note, which must keep its place, ends too far out.
    if (tiffSize == 0 || tiffSize + 6 >= uint64_t(kMaxSegmentData))
        return RefuseSegmentSize(source, tree->GetForeignMakerNoteOffset() != 0);
    XpMemoryFile segment;
    if ((error = AssembleSegment(source, *tree, tiffHeader, thumb, tiffSize, &segment)) != XP_S_OK)
        return error;
    if (captureTime != nullptr && (error = StampCaptureTime(segment, *captureTime)) != XP_S_OK)
        return error;
    if (segment.GetSize() >= kMaxSegmentData)
        return RefuseSegmentSize(source, tree->GetForeignMakerNoteOffset() != 0);
    return XpJpegTranscode(source, target,
                           std::string_view(segment.GetBufferConst(), size_t(segment.GetSize())),
                           tree.Get(), tiffHeader);
}

XpError XpImageIoJpeg::BuildExifSegment(XpAbstractFile& source, XpAbstractFile& target,
                                        const XpGPSInfo& info, bool newGPSIFD,
                                        const XpDateTime* captureTime)
{
    return RewriteWith(
        source, target,
        [&info, newGPSIFD](XpTiffTagManager& tree) -> XpError
        {
            XpTiffTagIFD* ifd0 = tree.GetIFD(0);
            XpTiffTagDataBase* existing =
                newGPSIFD ? nullptr : ifd0->FindTag(XP_TAG_GPS_IFD, false);
            XpTiffTagDataIFD* pointer =
                existing != nullptr && existing->GetType() == XP_TIFF_IFD_POINTER
                    ? static_cast<XpTiffTagDataIFD*>(existing)
                    : nullptr;
            if (pointer == nullptr)
            {
                pointer = new (std::nothrow) XpTiffTagDataIFD(XP_TAG_GPS_IFD);
                if (pointer == nullptr)
                    return XP_E_OUT_OF_MEMORY;
                ifd0->InsertOrReplace(pointer);
            }
            if (pointer->GetChildCount() == 0)
            {
                auto* gps = new (std::nothrow) XpTiffTagIFD;
                if (gps == nullptr)
                    return XP_E_OUT_OF_MEMORY;
                pointer->AddChild(gps);
            }
            return info.WriteToIFD(*pointer->GetChild(0));
        },
        true, captureTime, newGPSIFD);
}

XpError XpImageIoJpeg::RewriteMakerNoteValue(XpAbstractFile& source, XpAbstractFile& target,
                                             uint32_t value)
{
    return RewriteWith(
        source, target,
        [value](XpTiffTagManager& tree) -> XpError
        {
            XpTiffTagIFD* maker = tree.GetMakerNoteIFD();
            if (maker == nullptr)
                return XP_E_IMAGE_ITEM_MISSING;
            maker->SetLong(kTagMakerValue, value);
            return XP_S_OK;
        },
        false);
}

// The new file, complete: the GPS record, the capture time where one is given, then the
// check of what was written, and last the wait for the go of a save that writes several.
XpError XpImageIoJpeg::WriteNewWithGPS(XpAbstractFile& source, XpAbstractFile& target,
                                       const XpGPSInfo& info, bool newGPSIFD,
                                       const XpDateTime* captureTime, IXpCommitGate& gate)
{
    XpError error = BuildExifSegment(source, target, info, newGPSIFD, captureTime);
    if (error == XP_S_OK)
        error = VerifyWritten(source, target);
    return error != XP_S_OK ? error : gate.AwaitCommit(target);
}

XpError XpImageIoJpeg::WriteGPSInfo(XpString path, const XpGPSInfo& info, bool newGPSIFD,
                                    const XpDateTime* captureTime)
{
    return WriteGPSInfo(path, info, newGPSIFD, captureTime, XpOpenCommitGate());
}

XpError XpImageIoJpeg::WriteGPSInfo(XpString path, const XpGPSInfo& info, bool newGPSIFD,
                                    const XpDateTime* captureTime, IXpCommitGate& gate)
{
    return XpPictureReplace(
        path,
        [this, &info, newGPSIFD, captureTime, &gate](XpAbstractFile& source, XpAbstractFile& target)
        { return WriteNewWithGPS(source, target, info, newGPSIFD, captureTime, gate); },
        gate);
}

XpError XpImageIoJpeg::WriteGPSInfoAs(XpString target, XpString source, const XpGPSInfo& info,
                                      bool newGPSIFD, const XpDateTime* captureTime)
{
    return WriteGPSInfoAs(target, source, info, newGPSIFD, captureTime, XpOpenCommitGate());
}

XpError XpImageIoJpeg::WriteGPSInfoAs(XpString target, XpString source, const XpGPSInfo& info,
                                      bool newGPSIFD, const XpDateTime* captureTime,
                                      IXpCommitGate& gate)
{
    return XpPictureWriteNew(
        target, source,
        [this, &info, newGPSIFD, captureTime, &gate](XpAbstractFile& from, XpAbstractFile& to)
        { return WriteNewWithGPS(from, to, info, newGPSIFD, captureTime, gate); },
        gate);
}

XpError XpImageIoJpeg::SetMakerNoteValue(XpString path, uint32_t value)
{
    return XpPictureReplace(path,
                            [this, value](XpAbstractFile& source, XpAbstractFile& target)
                            {
                                XpError error = RewriteMakerNoteValue(source, target, value);
                                return error != XP_S_OK ? error : VerifyWritten(source, target);
                            });
}

XpError XpImageIoJpeg::RewriteMakerNoteValueAs(XpString source, XpString target, uint32_t value)
{
    return XpPictureWriteNew(target, source,
                             [this, value](XpAbstractFile& from, XpAbstractFile& to)
                             { return RewriteMakerNoteValue(from, to, value); });
}

XpError XpImageIoJpeg::RemoveGPSInfo(XpString path)
{
    bool isFolder = false;
    if (!XpFileOperation::FindFile(path, &isFolder) || isFolder)
        return XP_E_FILE_NOT_FOUND;
    XpFile file;
    XpError error = file.OpenPath(path, XP_FILE_READ | XP_FILE_WRITE);
    if (error != XP_S_OK)
        return error;
    if ((error = SeekTiffHeader(file, 0)) != XP_S_OK)
        return error;
    const int64_t headerPos = file.Tell();
    error = XpTiffInPlaceRemoveGPSPointer(file, headerPos);
    XpImageIoStampCurrentDateTime(file, error, headerPos);
    return error;
}
