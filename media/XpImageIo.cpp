#include "media/XpImageIo.h"

#include <array>
#include <cmath>
#include <new>
#include <typeinfo>

#include "foundation/XpFileOperation.h"
#include "media/XpFormatChecker.h"
#include "media/XpPixelOps.h"
#include "media/XpPixmapScale.h"
#include "media/XpTagTreeMemo.h"
#include "media/XpTiffInPlace.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "media/icc_profile.h"

namespace
{

constexpr int kFirstRawFormat = 0x10010401;

} // namespace

XpError XpImageIo::OpenForReading(const XpString& path, XpFile& file)
{
    return file.OpenPath(path, XP_FILE_READ);
}

XpError XpImageIo::OpenForEdit(const XpString& path, XpFile& file)
{
    bool isFolder = false;
    if (!XpFileOperation::FindFile(path, &isFolder) || isFolder)
        return XP_E_FILE_NOT_FOUND;
    return file.OpenPath(path, XP_FILE_READ | XP_FILE_WRITE);
}

XpPixmap24NoHandle* XpImageIo::LoadImageFit(XpString path, int maxWidth, int maxHeight,
                                            XpImageIoProgress* progress, bool convertColour,
                                            bool rotate, int* rotation)
{
    XpFile file;
    lastError = OpenForReading(path, file);
    if (lastError != XP_S_OK)
        return nullptr;
    return LoadImageFitFromFile(file, 0, maxWidth, maxHeight, progress, convertColour, rotate,
                                rotation);
}

XpPixmap24NoHandle* XpImageIo::LoadImage(XpString path, int denominator,
                                         XpImageIoProgress* progress, bool convertColour,
                                         bool rotate, int* rotation)
{
    XpFile file;
    lastError = OpenForReading(path, file);
    if (lastError != XP_S_OK)
        return nullptr;
    return LoadImageFromFile(file, 0, denominator, progress, convertColour, rotate, rotation);
}

XpPixmap24NoHandle* XpImageIo::LoadImageFromFile(XpAbstractFile&, int64_t, int, XpImageIoProgress*,
                                                 bool, bool, int*)
{
    lastError = XP_E_IMAGE_NOT_READY;
    return nullptr;
}

XpPixmap24NoHandle* XpImageIo::LoadImageFitFromFile(XpAbstractFile& file, int64_t offset,
                                                    int maxWidth, int maxHeight,
                                                    XpImageIoProgress* progress, bool convertColour,
                                                    bool rotate, int* rotation)
{
    // The ratio divides by the box; a box without area is a bad request, not a crash.
    if (maxWidth <= 0 || maxHeight <= 0)
    {
        lastError = XP_E_IMAGE_REQUEST;
        return nullptr;
    }
    XpSize size;
    lastError = GetImageSizeFromFile(file, offset, &size);
    if (lastError != XP_S_OK)
        return nullptr;
    const int ratio = std::max(size.width / maxWidth, size.height / maxHeight);
    const int denominator = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    XpPixmap24NoHandle* pixmap =
        LoadImageFromFile(file, offset, denominator, progress, convertColour, rotate, rotation);
    if (pixmap == nullptr)
        return nullptr;
    int targetWidth = 0, targetHeight = 0;
    XpFitSizeKeepAspect(pixmap->GetWidth(), pixmap->GetHeight(), maxWidth, maxHeight, &targetWidth,
                        &targetHeight);
    if (targetWidth == pixmap->GetWidth() && targetHeight == pixmap->GetHeight())
        return pixmap;
    lastError = XpPixmapResize(*pixmap, targetWidth, targetHeight);
    if (lastError != XP_S_OK)
    {
        delete pixmap;
        return nullptr;
    }
    return pixmap;
}

XpPixmap24NoHandle* XpImageIo::LoadThumbnail(XpString path, int* rotation)
{
    XpFile file;
    lastError = OpenForReading(path, file);
    if (lastError != XP_S_OK)
        return nullptr;
    return LoadThumbnailFromFile(file, 0, rotation);
}

XpError XpImageIo::GetImageSize(XpString path, XpSize* size)
{
    XpFile file;
    const XpError error = OpenForReading(path, file);
    return error != XP_S_OK ? error : GetImageSizeFromFile(file, 0, size);
}

XpError XpImageIo::GetImageSizeFromFile(XpAbstractFile& file, int64_t offset, XpSize* size)
{
    return ReadSize(file, offset, size, false);
}

XpError XpImageIo::GetStoredImageSize(XpString path, XpSize* size)
{
    XpFile file;
    const XpError error = OpenForReading(path, file);
    return error != XP_S_OK ? error : GetStoredImageSizeFromFile(file, 0, size);
}

XpError XpImageIo::GetStoredImageSizeFromFile(XpAbstractFile& file, int64_t offset, XpSize* size)
{
    return ReadSize(file, offset, size, true);
}

XpError XpImageIo::GetPreviewSize(XpString path, XpSize* size)
{
    return GetImageSize(path, size);
}

XpSharedPtr<XpTiffTagManager> XpImageIo::GetTagManager(XpString path)
{
    XpFile file;
    lastError = OpenForReading(path, file);
    if (lastError != XP_S_OK)
        return XpSharedPtr<XpTiffTagManager>();
    return GetTagManagerFromFile(file, 0);
}

XpSharedPtr<XpTiffTagManager> XpImageIo::GetTagManagerFromFile(XpAbstractFile& file, int64_t offset)
{
    lastError = SeekTiffHeader(file, offset);
    if (lastError != XP_S_OK)
        return XpSharedPtr<XpTiffTagManager>();
    auto* manager = new (std::nothrow) XpTiffTagManager;
    if (manager == nullptr)
    {
        lastError = XP_E_OUT_OF_MEMORY;
        return XpSharedPtr<XpTiffTagManager>();
    }
    XpSharedPtr<XpTiffTagManager> tree(manager);
    if (!manager->Load(file, GetTagLoadMode()))
    {
        lastError = XP_E_IMAGE_DATA;
        return XpSharedPtr<XpTiffTagManager>();
    }
    lastError = XP_S_OK;
    return tree;
}

XpSharedPtr<XpTiffTagManager> XpImageIo::GetSharedTagTree(XpFile& file)
{
    const std::string identity = file.GetIdentity();
    const std::string key = identity.empty() ? identity : typeid(*this).name() + (":" + identity);
    return XpTagTreeMemo::Get(
        key,
        [this, &file](XpError* error)
        {
            XpSharedPtr<XpTiffTagManager> tree = XpImageIo::GetTagManagerFromFile(file, 0);
            *error = lastError;
            return tree;
        },
        &lastError);
}

XpSharedPtr<XpTiffTagManager> XpImageIo::GetSharedTagTree(const XpString& path)
{
    XpFile file;
    lastError = OpenForReading(path, file);
    if (lastError != XP_S_OK)
        return XpSharedPtr<XpTiffTagManager>();
    return GetSharedTagTree(file);
}

icc_profile* XpImageIo::GetIccProfileFromFile(XpAbstractFile&, int64_t)
{
    lastError = XP_E_IMAGE_NOT_READY;
    return nullptr;
}

icc_profile* XpImageIo::GetIccProfile(XpString path)
{
    XpFile file;
    lastError = OpenForReading(path, file);
    if (lastError != XP_S_OK)
        return nullptr;
    return GetIccProfileFromFile(file, 0);
}

XpError XpImageIo::RotateOrientation(XpString path, int quarterTurns)
{
    XpFile file;
    const XpError error = OpenForEdit(path, file);
    return error != XP_S_OK ? error : RotateOrientationInFile(file, 0, quarterTurns);
}

XpError XpImageIo::RotateOrientationInFile(XpAbstractFile& file, int64_t offset, int quarterTurns)
{
    XpError error = SeekTiffHeader(file, offset);
    if (error != XP_S_OK)
        return error;
    const int64_t headerPos = file.Tell();
    error = XpTiffInPlaceRotateOrientation(file, headerPos, quarterTurns);
    XpImageIoStampCurrentDateTime(file, error, headerPos);
    return error;
}

XpError XpImageIo::SetDateTime(XpString path, const XpDateTime& time, bool touchFile)
{
    XpFile file;
    const XpError error = OpenForEdit(path, file);
    return error != XP_S_OK ? error : SetDateTimeInFile(file, 0, time, touchFile);
}

XpError XpImageIo::SetDateTimeInFile(XpAbstractFile& file, int64_t offset, const XpDateTime& time,
                                     bool touchFile)
{
    const XpError error = SeekTiffHeader(file, offset);
    if (error != XP_S_OK)
        return error;
    return XpTiffInPlaceSetDateTime(file, file.Tell(), time, touchFile);
}

XpError XpImageIo::SetDateTimeOriginal(XpString path, const XpDateTime& time)
{
    XpFile file;
    const XpError error = OpenForEdit(path, file);
    return error != XP_S_OK ? error : SetDateTimeOriginalInFile(file, 0, time);
}

XpError XpImageIo::SetDateTimeOriginalInFile(XpAbstractFile& file, int64_t offset,
                                             const XpDateTime& time)
{
    XpError error = SeekTiffHeader(file, offset);
    if (error != XP_S_OK)
        return error;
    const int64_t headerPos = file.Tell();
    error = XpTiffInPlaceSetDateTimeOriginal(file, headerPos, time);
    XpImageIoStampCurrentDateTime(file, error, headerPos);
    return error;
}

XpError XpImageIo::SetMakerNoteValue(XpString path, uint32_t value)
{
    int format = 0;
    if (!XpFileOperation::IsDirectory(path))
        format = XpFormatChecker::GetTypeByExtension(path);
    if (format == kFirstRawFormat)
        return XP_E_IMAGE_ITEM_MISSING;
    XpFile file;
    XpError error = file.OpenPath(path, XP_FILE_READ | XP_FILE_WRITE);
    if (error != XP_S_OK)
        return error;
    error = SeekTiffHeader(file, 0);
    if (error != XP_S_OK)
        return error;
    const int kind = (format >> 8) & 0xFF;
    return XpTiffInPlaceSetMakerNoteValue(file, file.Tell(), value, kind == 1 || kind == 2);
}

int XpImageIo::GetTagLoadMode()
{
    return XP_TIFF_LOAD_NORMAL;
}

XpError XpImageIo::SeekTiffHeader(XpAbstractFile&, int64_t)
{
    return XP_E_IMAGE_DATA;
}

XpError XpImageIo::SeekBareTiffHeader(XpAbstractFile& file, int64_t offset)
{
    XpError error = file.Seek(offset, XP_SEEK_BEGIN);
    if (error != XP_S_OK)
        return error;
    char mark[2] = {};
    uint64_t count = 0;
    error = file.Read(mark, 2, &count);
    if (error != XP_S_OK && error != XP_E_END_OF_DATA)
        return error;
    if (count != 2 || mark[0] != mark[1] || (mark[0] != 'M' && mark[0] != 'I'))
        return XP_E_IMAGE_DATA;
    return file.Seek(offset, XP_SEEK_BEGIN);
}

XpError XpImageIo::ReadSize(XpAbstractFile&, int64_t, XpSize*, bool)
{
    return XP_E_IMAGE_NOT_READY;
}

int XpImageIoExifOrientationToRotation(int orientation)
{
    switch (orientation)
    {
    case 3:
        return 2;
    case 6:
        return 3;
    case 8:
        return 1;
    default:
        return 0;
    }
}

XpPixmap24NoHandle* XpImageIoRotateByOrientation(int orientation, XpPixmap24NoHandle* pixmap,
                                                 XpImageIo* reader)
{
    XpPixmap24NoHandle* turned = nullptr;
    switch (orientation)
    {
    case 3:
        turned = XpPixmapRotate180(*pixmap);
        break;
    case 6:
        turned = XpPixmapRotateClockwise(*pixmap);
        break;
    case 8:
        turned = XpPixmapRotateCounterClockwise(*pixmap);
        break;
    default:
        return pixmap;
    }
    delete pixmap;
    if (turned == nullptr && reader != nullptr)
        reader->SetLastError(XP_E_OUT_OF_MEMORY);
    return turned;
}

namespace
{

struct ColourTables
{
    std::array<uint16_t, 65536> adobe; // Adobe RGB (1998) encoded -> linear
    std::array<uint16_t, 65536> srgb;  // linear -> sRGB encoded
};

const ColourTables& Tables()
{
    static const ColourTables* tables = []
    {
        auto* t = new ColourTables;
        for (int v = 0; v < 65536; ++v)
        {
            const double x = v / 65535.0;
            t->adobe[size_t(v)] =
                static_cast<uint16_t>(std::floor(65535.0 * std::pow(x, 563.0 / 256.0)));
            const double s = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
            t->srgb[size_t(v)] = static_cast<uint16_t>(std::floor(65535.0 * s));
        }
        return t;
    }();
    return *tables;
}

inline uint8_t Encode(const ColourTables& t, int linear)
{
    if (linear < 0)
        linear = 0;
    if (linear > 65535)
        linear = 65535;
    return static_cast<uint8_t>(t.srgb[size_t(linear)] >> 8);
}

} // namespace

void XpImageIoAdobeRgbToSrgb(XpPixmapBase& pixmap)
{
    const ColourTables& t = Tables();
    const int step = pixmap.GetPixelBytes();
    for (int y = 0; y < pixmap.GetHeight(); ++y)
    {
        uint8_t* p = pixmap.GetRowAt(y);
        for (int x = 0; x < pixmap.GetWidth(); ++x, p += step)
        {
            const int r = t.adobe[size_t(p[2]) * 257];
            const int g = t.adobe[size_t(p[1]) * 257];
            const int b = t.adobe[size_t(p[0]) * 257];
            p[2] = Encode(t, (1432 * r - 408 * g) >> 10);
            p[1] = Encode(t, g);
            p[0] = Encode(t, (1068 * b - 44 * g) >> 10);
        }
    }
}

void XpImageIoStampCurrentDateTime(XpAbstractFile& file, XpError editResult, int64_t tiffHeaderPos)
{
    if (editResult != XP_S_OK)
        return;
    (void)XpTiffInPlaceSetDateTime(file, tiffHeaderPos, XpDateTime::Now(), true);
}

XpError XpImageIoReadTagShortOrLong(const XpTiffTagIFD& ifd, uint16_t tag, uint32_t* value)
{
    const XpTiffTagDataBase* entry = ifd.FindTag(tag, false);
    if (entry == nullptr || entry->GetCount() == 0 || entry->GetData() == nullptr)
        return XP_E_IMAGE_ITEM_MISSING;
    if (entry->GetType() == XP_TIFF_SHORT)
    {
        *value = static_cast<const XpTiffTagShort*>(entry)->Values()[0];
        return XP_S_OK;
    }
    if (entry->GetType() == XP_TIFF_LONG)
    {
        *value = static_cast<const XpTiffTagLong*>(entry)->Values()[0];
        return XP_S_OK;
    }
    return XP_E_IMAGE_ITEM_MISSING;
}

XpError XpImageIoReadTagLong(uint16_t tag, const XpTiffTagIFD& ifd, uint32_t* value)
{
    const XpTiffTagDataBase* entry = ifd.FindTag(tag, false);
    if (entry == nullptr || entry->GetType() != XP_TIFF_LONG)
        return XP_E_IMAGE_ITEM_MISSING;
    const auto* values = static_cast<const XpTiffTagLong*>(entry)->Values();
    *value = entry->GetCount() > 0 && values != nullptr ? values[0] : 0;
    return XP_S_OK;
}
