/*
 * Serves raw stills through their tag tree: pictures come from the embedded JPEG, sizes from TIFF
 * and maker-note tags. The loading methods go through LoadPreview, which finds the JPEG with
 * FindPreview and has XpImageIoJpeg decode it; TurnUpright and ResizeOrDrop then finish the
 * pixmap, each taking it over and handing back the pointer to go on with. rawVariant is the tree's
 * load mode, set by the path methods that call SetVariantFromPath and kept for later calls on the
 * same object. Edits by path must pass CheckEditAllowed before the file is opened for writing.
 * Most failures of loading and preview saving are also left in lastError.
 */
#include "media/XpImageIoVRF.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "media/TExifTag.h"
#include "media/XpFormatChecker.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpPixmapScale.h"
#include "media/XpTiffInPlace.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

namespace
{

constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagModel = 272;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagSoftware = 305;
constexpr uint16_t kTagPreviewOffset = 513;
constexpr uint16_t kTagPreviewLength = 514;
constexpr uint16_t kTagMakerModelId = 45057;
constexpr uint16_t kTagMakerVersion = 0xB000;
// Two LONGs with the height first, the reverse of the usual order; ReadSubIfdSize swaps them.
constexpr uint16_t kTagMakerRawSize = 45099;
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;
// Typed uint64_t like the remaining byte count, because std::min needs both arguments of one type.
constexpr uint64_t kCopyChunk = 64 * 1024;

// Cameras whose raw size cannot be read from the file. No camera handled here needs a
// fixed size yet; entries go into these tables when one does.
struct ModelSize
{
    // Compared whole with IFD0's Model text, so a prefix or a different case does not match.
    const char* model;
    int width, height;
};
struct ModelIdSize
{
    // Compared with the first SHORT of the maker note's tag 45057, and only when IFD0 lacks a
    // width or height and there is exactly one sub-IFD.
    uint16_t id;
    int width, height;
};
constexpr std::array<ModelSize, 0> kSizeByModel{};
constexpr std::array<ModelIdSize, 0> kSizeByModelId{};
// Firmware whose ".qrw" files have version 0x100 and must not be edited in place. None is
// known yet: an empty prefix matches no file.
constexpr const char kOldFirmwarePrefix[] = "";

// Lets callers test one pointer for both a tree that did not load and an IFD that is not there.
// The IFD belongs to the tree, so the caller must keep its shared pointer while using the result.
XpTiffTagIFD* Ifd(const XpSharedPtr<XpTiffTagManager>& tree, size_t index)
{
    return tree ? tree->GetIFD(index) : nullptr;
}

// The first value of IFD0's Orientation when it is a SHORT, else 0.
int Ifd0Orientation(const XpTiffTagIFD& ifd0)
{
    const XpTiffTagDataBase* entry = ifd0.FindTag(kTagOrientation, false);
    // The type test must come before the cast, since the entry is only known as its base class;
    // the count test keeps Values()[0] inside the data.
    if (entry == nullptr || entry->GetType() != XP_TIFF_SHORT || entry->GetCount() == 0)
        return 0;
    return static_cast<const XpTiffTagShort*>(entry)->Values()[0];
}

// The first Orientation SHORT of IFD0 or of its sub-IFDs.
int AnyOrientation(const XpTiffTagIFD& ifd0)
{
    // Unlike Ifd0Orientation this also searches below IFD0. ReadSize uses it for the raw picture,
    // while the preview methods go by IFD0 alone.
    const XpTiffTagDataBase* entry = ifd0.FindTag(kTagOrientation, true);
    if (entry == nullptr || entry->GetType() != XP_TIFF_SHORT || entry->GetCount() == 0)
        return 0;
    return static_cast<const XpTiffTagShort*>(entry)->Values()[0];
}

// These four EXIF values exchange width and height; 1 to 4 only mirror or turn by 180 degrees, and
// 0 stands for no orientation.
bool IsQuarterTurned(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The preview's place: IFD0's JPEGInterchangeFormat, else IFD1's; the length is the one
// of the same IFD.
XpError FindPreview(const XpSharedPtr<XpTiffTagManager>& tree, uint32_t* position, uint32_t* length)
{
    // IFD1 is tried only when IFD0 has no readable offset. Once an offset is found the search ends
    // there: a missing length gives that IFD's error, because a length from the other IFD would
    // belong to a different picture.
    for (size_t index : {size_t(0), size_t(1)})
    {
        const XpTiffTagIFD* ifd = Ifd(tree, index);
        if (ifd == nullptr || XpImageIoReadTagLong(kTagPreviewOffset, *ifd, position) != XP_S_OK)
            continue;
        // Callers that only decode pass null, so a preview without a length entry can still be
        // shown. An offset of 0 counts as found here; LoadPreview and GetPreviewSize reject it
        // themselves.
        if (length == nullptr)
            return XP_S_OK;
        return XpImageIoReadTagLong(kTagPreviewLength, *ifd, length);
    }
    return XP_E_IMAGE_ITEM_MISSING;
}

bool HasOldFirmware(const XpTiffTagIFD& ifd0)
{
    const size_t prefixLength = std::strlen(kOldFirmwarePrefix);
    // strncmp over zero characters reports equality for any text, so without this test an empty
    // prefix would match all files.
    if (prefixLength == 0)
        return false;
    const XpStringA software = TExifTag::FindAscii(ifd0, kTagSoftware, false);
    return std::strncmp(software.GetString(), kOldFirmwarePrefix, prefixLength) == 0;
}

// Loads the tag tree of a raw file at its start, in the given mode.
std::unique_ptr<XpTiffTagManager> LoadTree(const XpString& path, int mode)
{
    XpFile file;
    if (file.OpenPath(path, XP_FILE_READ) != XP_S_OK)
        return nullptr;
    auto tree = std::make_unique<XpTiffTagManager>();
    // A tree without IFD0 counts as unreadable, which lets the callers dereference GetIFD(0) after
    // testing only the returned pointer.
    if (!tree->Load(file, mode) || tree->GetIFD(0) == nullptr)
        return nullptr;
    return tree;
}

// The largest size of the picture's shape inside the box, never below 1 x 1.
void FitInto(int width, int height, int boxWidth, int boxHeight, int* outWidth, int* outHeight)
{
    // The products are formed in 64 bits, as two large int sides could overflow. Cross-multiplying
    // compares the shapes without fractions: 6000 x 4000 in 160 x 120 gives 720000 against 640000,
    // so the width fills the box and the height is 4000 * 160 / 6000 = 106. Upright, 4000 x 6000
    // gives 480000 against 960000, so the height fills it and the width is 80. A 10000 x 10 strip
    // would get height 0, which the lower bound raises to 1.
    const int64_t w = width, h = height;
    int64_t tw = boxWidth, th = boxHeight;
    if (w * boxHeight < h * boxWidth)
        tw = w * boxHeight / h;
    else
        th = h * boxWidth / w;
    *outWidth = int(std::max<int64_t>(tw, 1));
    *outHeight = int(std::max<int64_t>(th, 1));
}

// Resizes in place; on failure the pixmap is deleted and null returned with the cause.
XpPixmap24NoHandle* ResizeOrDrop(XpPixmap24NoHandle* pixmap, int width, int height,
                                 XpImageIo& reader)
{
    // Takes over the pixmap: after the call only the returned pointer may be used, as the old one
    // is deleted on failure.
    const XpError error = XpPixmapResize(*pixmap, width, height);
    if (error == XP_S_OK)
        return pixmap;
    delete pixmap;
    reader.SetLastError(error);
    return nullptr;
}

// A size for a few cameras that the file does not give properly.
void ApplyModelSize(const XpTiffTagIFD& ifd0, uint32_t* width, uint32_t* height)
{
    // Runs only when IFD0 gave both sides; a model in the table replaces them, any other leaves
    // them as read.
    const XpStringA model = TExifTag::FindAscii(ifd0, kTagModel, false);
    for (const ModelSize& entry : kSizeByModel)
        if (std::strcmp(model.GetString(), entry.model) == 0)
        {
            *width = uint32_t(entry.width);
            *height = uint32_t(entry.height);
        }
}

// Width and height from the single sub-IFD and the maker note when IFD0 lacks them.
void ReadSubIfdSize(const XpTiffTagManager& tree, const XpTiffTagIFD& ifd0, uint32_t* width,
                    uint32_t* height)
{
    const XpTiffTagDataBase* entry = ifd0.FindTag(XP_TAG_SUB_IFDS, false);
    if (entry == nullptr)
        return;
    const XpTiffTagIFD* maker = tree.GetMakerNoteIFD();
    if (entry->GetType() == XP_TIFF_IFD_POINTER)
    {
        const auto* pointer = static_cast<const XpTiffTagDataIFD*>(entry);
        // With several sub-IFDs nothing here tells which one holds the raw picture, so none is
        // used and only the maker note can still supply a size.
        if (pointer->GetChildCount() == 1)
        {
            const XpTiffTagIFD& sub = *pointer->GetChild(0);
            (void)XpImageIoReadTagShortOrLong(sub, kTagImageWidth, width);
            (void)XpImageIoReadTagShortOrLong(sub, kTagImageLength, height);
            const XpTiffTagDataBase* id = maker ? maker->FindTag(kTagMakerModelId, false) : nullptr;
            if (id != nullptr && id->GetType() == XP_TIFF_SHORT && id->GetCount() > 0)
                for (const ModelIdSize& known : kSizeByModelId)
                    if (static_cast<const XpTiffTagShort*>(id)->Values()[0] == known.id)
                    {
                        *width = uint32_t(known.width);
                        *height = uint32_t(known.height);
                    }
        }
    }
    // Comes last on purpose of order: a usable pair here overrides both the sub-IFD's size and the
    // fixed one. Both values must be non-zero, so a half-filled entry does not spoil a size
    // already found.
    const XpTiffTagDataBase* size = maker ? maker->FindTag(kTagMakerRawSize, false) : nullptr;
    if (size != nullptr && size->GetType() == XP_TIFF_LONG && size->GetCount() >= 2)
    {
        const uint32_t* values = static_cast<const XpTiffTagLong*>(size)->Values();
        if (values[0] > 0 && values[1] > 0)
        {
            *width = values[1];
            *height = values[0];
        }
    }
}

} // namespace

void XpImageIoVRF::SetVariantFromPath(const XpString& path)
{
    const int format = XpFormatChecker::GetTypeOfPath(path);
    // Must run before the base class loads a tree, since GetTagLoadMode returns this value.
    // Methods that take an open file do not set it and work with what the last path call left, or
    // 1 on a new object.
    rawVariant = format == XP_FORMAT_VR2 || format == XP_FORMAT_QRW_BY_EXTENSION ? 2 : 1;
}

XpError XpImageIoVRF::SeekTiffHeader(XpAbstractFile& file, int64_t offset)
{
    return SeekBareTiffHeader(file, offset);
}

XpPixmap24NoHandle* XpImageIoVRF::LoadPreview(XpAbstractFile& file, int64_t offset,
                                              int* orientation, bool convertColour)
{
    *orientation = 0;
    // The shared pointer must live to the end of the method, because ifd0 points into the tree.
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(file, offset);
    const XpTiffTagIFD* ifd0 = Ifd(tree, 0);
    if (ifd0 == nullptr)
    {
        lastError = XP_E_IMAGE_ITEM_MISSING;
        return nullptr;
    }
    // This flag comes from the raw file's tags. convertColour governs only the conversion based on
    // it; the JPEG reader is always told to convert by the preview's own data.
    const bool adobeRgb = tree->IsAdobeRGB();
    *orientation = Ifd0Orientation(*ifd0);
    uint32_t position = 0;
    lastError = FindPreview(tree, &position, nullptr);
    if (lastError != XP_S_OK)
        return nullptr;
    if (position == 0)
    {
        lastError = XP_E_IMAGE_ITEM_MISSING;
        return nullptr;
    }
    // The preview's own EXIF data (colour space, orientation) are honoured by the JPEG
    // reader; the raw file's orientation is applied by the callers.
    XpImageIoJpeg jpeg;
    XpPixmap24NoHandle* pixmap =
        jpeg.LoadImageFromFile(file, offset + position, 1, nullptr, true, true, nullptr);
    lastError = jpeg.GetLastError();
    if (pixmap == nullptr)
    {
        // Guarantees that a null result comes with a cause, even if the JPEG reader reported none.
        if (lastError == XP_S_OK)
            lastError = XP_E_IMAGE_DATA;
        return nullptr;
    }
    if (convertColour && adobeRgb)
        XpImageIoAdobeRgbToSrgb(*pixmap);
    return pixmap;
}

XpPixmap24NoHandle* XpImageIoVRF::TurnUpright(XpPixmap24NoHandle* pixmap, int orientation,
                                              bool rotate, int* rotation)
{
    // The code describes the file's orientation and is reported whether or not the pixels are
    // turned here, so a caller that asked for turning must not apply it again.
    if (rotation != nullptr)
        *rotation = XpImageIoExifOrientationToRotation(orientation);
    if (!rotate || orientation == 0 || orientation == 1)
        return pixmap;
    // The pixmap is handed over; callers go on with the returned pointer alone and treat null as
    // failure.
    return XpImageIoRotateByOrientation(orientation, pixmap, this);
}

XpPixmap24NoHandle* XpImageIoVRF::LoadImageFromFile(XpAbstractFile& file, int64_t offset,
                                                    int denominator, XpImageIoProgress*,
                                                    bool convertColour, bool rotate, int* rotation)
{
    if (denominator <= 0)
    {
        lastError = XP_E_IMAGE_REQUEST;
        return nullptr;
    }
    int orientation = 0;
    XpPixmap24NoHandle* pixmap = LoadPreview(file, offset, &orientation, convertColour);
    if (pixmap == nullptr)
        return nullptr;
    pixmap = TurnUpright(pixmap, orientation, rotate, rotation);
    if (pixmap == nullptr || denominator == 1)
        return pixmap;
    const int width = pixmap->GetWidth() / denominator;
    const int height = pixmap->GetHeight() / denominator;
    // A side that would shrink to nothing leaves the picture at full size: 160 x 120 with
    // denominator 200 gives 0 x 0 and comes back as 160 x 120.
    if (width <= 0 || height <= 0)
        return pixmap;
    return ResizeOrDrop(pixmap, width, height, *this);
}

XpPixmap24NoHandle* XpImageIoVRF::LoadImageFitFromFile(XpAbstractFile& file, int64_t offset,
                                                       int maxWidth, int maxHeight,
                                                       XpImageIoProgress*, bool convertColour,
                                                       bool rotate, int* rotation)
{
    if (maxWidth <= 0 || maxHeight <= 0)
    {
        lastError = XP_E_IMAGE_REQUEST;
        return nullptr;
    }
    int orientation = 0;
    XpPixmap24NoHandle* pixmap = LoadPreview(file, offset, &orientation, convertColour);
    if (pixmap == nullptr)
        return nullptr;
    // Turning comes before fitting, so the box applies to the picture as the caller receives it.
    // Without rotate it applies to the unturned one.
    pixmap = TurnUpright(pixmap, orientation, rotate, rotation);
    if (pixmap == nullptr)
        return nullptr;
    if (pixmap->GetWidth() <= maxWidth && pixmap->GetHeight() <= maxHeight)
        return pixmap;
    int width = 0, height = 0;
    FitInto(pixmap->GetWidth(), pixmap->GetHeight(), maxWidth, maxHeight, &width, &height);
    return ResizeOrDrop(pixmap, width, height, *this);
}

XpPixmap24NoHandle* XpImageIoVRF::LoadThumbnailFromFile(XpAbstractFile& file, int64_t offset,
                                                        int* rotation)
{
    int orientation = 0;
    XpPixmap24NoHandle* pixmap = LoadPreview(file, offset, &orientation, true);
    if (pixmap == nullptr)
        return nullptr;
    int width = 0, height = 0;
    FitInto(pixmap->GetWidth(), pixmap->GetHeight(), kThumbnailWidth, kThumbnailHeight, &width,
            &height);
    // Shrinking first means fewer pixels to turn, but the box then applies to the unturned
    // picture: 6000 x 4000 with orientation 6 is fitted to 160 x 106 and comes out as 106 x 160.
    pixmap = ResizeOrDrop(pixmap, width, height, *this);
    if (pixmap == nullptr)
        return nullptr;
    return TurnUpright(pixmap, orientation, true, rotation);
}

XpError XpImageIoVRF::GetImageSize(XpString path, XpSize* size)
{
    SetVariantFromPath(path);
    return XpImageIo::GetImageSize(path, size);
}

XpError XpImageIoVRF::GetStoredImageSize(XpString path, XpSize* size)
{
    SetVariantFromPath(path);
    return XpImageIo::GetStoredImageSize(path, size);
}

XpSharedPtr<XpTiffTagManager> XpImageIoVRF::GetTagManager(XpString path)
{
    SetVariantFromPath(path);
    return XpImageIo::GetTagManager(path);
}

// Reads only the JPEG's stored size and decodes no pixels. It leaves rawVariant as it is, and the
// path is opened here, so the TIFF header is taken to be at offset 0.
XpError XpImageIoVRF::GetPreviewSize(XpString path, XpSize* size)
{
    XpFile file;
    lastError = file.OpenPath(path, XP_FILE_READ);
    if (lastError != XP_S_OK)
        return lastError;
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(file, 0);
    const XpTiffTagIFD* ifd0 = Ifd(tree, 0);
    if (ifd0 == nullptr)
        return lastError = XP_E_IMAGE_ITEM_MISSING;
    const int orientation = Ifd0Orientation(*ifd0);
    uint32_t position = 0;
    lastError = FindPreview(tree, &position, nullptr);
    if (lastError != XP_S_OK)
        return lastError;
    if (position == 0)
        return lastError = XP_E_IMAGE_ITEM_MISSING;
    XpImageIoJpeg jpeg;
    XpSize stored;
    lastError = jpeg.GetStoredImageSizeFromFile(file, position, &stored);
    if (lastError != XP_S_OK)
        return lastError;
    *size = IsQuarterTurned(orientation) ? XpSize{stored.height, stored.width} : stored;
    return lastError;
}

XpError XpImageIoVRF::ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored)
{
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(file, offset);
    const XpTiffTagIFD* ifd0 = Ifd(tree, 0);
    if (ifd0 == nullptr)
        return XP_E_IMAGE_DATA;
    uint32_t width = 0, height = 0;
    (void)XpImageIoReadTagShortOrLong(*ifd0, kTagImageWidth, &width);
    (void)XpImageIoReadTagShortOrLong(*ifd0, kTagImageLength, &height);
    // One missing side is enough to go to the sub-IFD, which may then replace the side IFD0 did
    // give.
    if (width != 0 && height != 0)
        ApplyModelSize(*ifd0, &width, &height);
    else
        ReadSubIfdSize(*tree, *ifd0, &width, &height);
    // XpSize holds ints: a size from the file beyond that range is no usable size.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        return XP_E_IMAGE_DATA;
    size->width = int(width);
    size->height = int(height);
    // asStored keeps the sides as the file has them; otherwise a 6000 x 4000 picture with
    // orientation 8 is reported as 4000 x 6000.
    if (!asStored && IsQuarterTurned(AnyOrientation(*ifd0)))
        std::swap(size->width, size->height);
    return XP_S_OK;
}

// Judges by the extension, and looks into the file only for ".qrw". A tree that does not load is
// no refusal: for a missing file the callers' own check then gives XP_E_FILE_NOT_FOUND.
XpError XpImageIoVRF::CheckEditAllowed(const XpString& path)
{
    const int format = XpFormatChecker::GetTypeByExtension(path);
    if (format == XP_FORMAT_VR2)
        return XP_S_OK;
    if (format != XP_FORMAT_QRW_BY_EXTENSION)
        return XP_E_IMAGE_NOT_READY;
    std::unique_ptr<XpTiffTagManager> tree = LoadTree(path, XP_TIFF_LOAD_KEEP_MAKER);
    if (tree && HasOldFirmware(*tree->GetIFD(0)))
        return XP_E_IMAGE_NOT_READY;
    return XP_S_OK;
}

XpError XpImageIoVRF::RotateOrientation(XpString path, int quarterTurns)
{
    XpError error = CheckEditAllowed(path);
    if (error != XP_S_OK)
        return error;
    bool isFolder = false;
    // FindFile also finds folders, which cannot be edited and are reported like a missing file.
    if (!XpFileOperation::FindFile(path, &isFolder) || isFolder)
        return XP_E_FILE_NOT_FOUND;
    XpFile file;
    error = file.OpenPath(path, XP_FILE_READ | XP_FILE_WRITE);
    if (error != XP_S_OK)
        return error;
    return XpTiffInPlaceRotateOrientation(file, 0, quarterTurns);
}

XpError XpImageIoVRF::SetDateTimeOriginal(XpString path, const XpDateTime& time)
{
    XpError error = CheckEditAllowed(path);
    if (error != XP_S_OK)
        return error;
    bool isFolder = false;
    if (!XpFileOperation::FindFile(path, &isFolder) || isFolder)
        return XP_E_FILE_NOT_FOUND;
    XpFile file;
    error = file.OpenPath(path, XP_FILE_READ | XP_FILE_WRITE);
    if (error != XP_S_OK)
        return error;
    error = XpTiffInPlaceSetDateTimeOriginal(file, 0, time);
    // Called with the edit's result even after a failure, and while the file is still open for
    // writing.
    XpImageIoStampCurrentDateTime(file, error, 0);
    return error;
}

XpError XpImageIoVRF::RotateOrientationInFile(XpAbstractFile&, int64_t, int)
{
    // CheckEditAllowed needs a path to judge the layout and an open file offers none, so the edit
    // is refused and the file left untouched. SetDateTimeOriginalInFile does the same.
    return XP_E_IMAGE_NOT_READY;
}

XpError XpImageIoVRF::SetDateTimeOriginalInFile(XpAbstractFile&, int64_t, const XpDateTime&)
{
    return XP_E_IMAGE_NOT_READY;
}

XpError XpImageIoVRF::SavePreviewJpegToFile(XpAbstractFile* source, int64_t offset,
                                            XpAbstractFile* target)
{
    if (source == nullptr || target == nullptr)
        return lastError = XP_E_IMAGE_REQUEST;
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(*source, offset);
    if (Ifd(tree, 0) == nullptr)
        return lastError = XP_E_IMAGE_ITEM_MISSING;
    uint32_t position = 0, length = 0;
    lastError = FindPreview(tree, &position, &length);
    if (lastError != XP_S_OK)
        return lastError;
    // The length comes from the file: it must lie inside it before anything is copied.
    const int64_t start = offset + int64_t(position);
    // Added in 64 bits: position 0xFFFFFFF0 and length 0x20 give 0x100000010, where 32 bits would
    // wrap to 0x10 and pass the test.
    if (start + int64_t(length) > source->GetSize())
        return lastError = XP_E_IMAGE_DATA;
    lastError = source->Seek(start, XP_SEEK_BEGIN);
    if (lastError != XP_S_OK)
        return lastError;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyChunk]);
    if (!buffer)
        return lastError = XP_E_OUT_OF_MEMORY;
    // Copies in pieces so that memory use does not depend on the length in the file: 150000 bytes
    // go as 65536, 65536 and 18928. A length of 0 writes nothing and succeeds.
    for (uint64_t left = length; left > 0;)
    {
        const uint64_t want = std::min(left, kCopyChunk);
        uint64_t got = 0;
        const XpError error = source->Read(buffer.get(), want, &got);
        // A read that reached the end with every byte delivered is still a whole copy.
        if (got != want)
            return lastError = error != XP_S_OK ? error : XP_E_END_OF_DATA;
        lastError = target->Write(buffer.get(), want);
        if (lastError != XP_S_OK)
            return lastError;
        left -= want;
    }
    return lastError = XP_S_OK;
}

XpError XpImageIoVRF::SavePreviewJpeg(XpAbstractFile* source, int64_t offset,
                                      const XpString& target)
{
    if (source == nullptr || target.IsEmpty())
        return lastError = XP_E_IMAGE_REQUEST;
    XpFile file;
    XpError error = file.OpenPath(target, XP_FILE_WRITE);
    if (error != XP_S_OK)
        return lastError = error;
    error = SavePreviewJpegToFile(source, offset, &file);
    // Closed explicitly because data may fail to reach the disk only at this point. An error from
    // the copy goes first, being the earlier cause.
    const XpError closed = file.Close();
    return lastError = error != XP_S_OK ? error : closed;
}

int XpImageIoVRFGetFormatVersion(XpString path)
{
    std::unique_ptr<XpTiffTagManager> tree = LoadTree(path, XP_TIFF_LOAD_ANY_MAKER);
    if (!tree)
        return 0;
    if (HasOldFirmware(*tree->GetIFD(0)))
        return 0x100;
    const XpTiffTagIFD* maker = tree->GetMakerNoteIFD();
    const XpTiffTagDataBase* entry = maker ? maker->FindTag(kTagMakerVersion, false) : nullptr;
    if (entry == nullptr || entry->GetType() != XP_TIFF_BYTE || entry->GetCount() < 2)
        return 0;
    // The first byte is the high one: 3 and 1 give 3 * 256 + 1 = 769, which is 0x301.
    return entry->GetBytes()[0] * 256 + entry->GetBytes()[1];
}
