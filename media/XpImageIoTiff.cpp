/*
 * Decodes the first picture of a TIFF into a 24-bit pixmap with libtiff, and reads or changes
 * single tags through a separate tag tree. LoadImageFromFile takes the colour space from the tree,
 * lets XpTiffReadImage decode and thin out the rows, then narrows the width, converts the colours
 * and turns the picture. The decode starts at the file's current position, so the file must be
 * placed on the TIFF header first. Size and ICC profile come from the tree without decoding; a
 * maker-note value is changed in place or by appending a new IFD0.
 */
#include "media/XpImageIoTiff.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/XpFileOperation.h"
#include "foundation/XpMemoryFile.h"
#include "media/XpPixmapScale.h"
#include "media/XpTiffInPlace.h"
#include "media/XpTiffIo.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "media/icc_profile.h"

namespace
{

constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagColorSpace = 40961;
constexpr uint16_t kTagIccProfile = 34675;
constexpr uint16_t kMakerValueTag = 0x2002;
constexpr uint16_t kColorSpaceUncalibrated = 0xFFFF;
constexpr int kProgressRows = 256;

// What libtiff's client I/O reads through: the file and where the TIFF data start.
struct ClientHandle
{
    XpAbstractFile* file;
    int64_t start;
};

ClientHandle& Handle(thandle_t handle)
{
    return *static_cast<ClientHandle*>(handle);
}

// Reaching the end of the file is no failure: libtiff gets the short count and judges it itself.
// Other errors become -1.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    if (size <= 0)
        return 0;
    uint64_t delivered = 0;
    const XpError error = Handle(handle).file->Read(buffer, uint64_t(size), &delivered);
    if (error != XP_S_OK && error != XP_E_END_OF_DATA)
        return -1;
    return tmsize_t(delivered);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

// Translates between libtiff's offsets, which begin at the TIFF header, and positions in the file.
// With the TIFF at 12, an absolute offset of 8 seeks to 20, and 8 is returned.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    ClientHandle& h = Handle(handle);
    const int64_t delta = static_cast<int64_t>(offset);
    XpError error = XP_S_OK;
    if (whence == SEEK_CUR)
        error = h.file->Seek(delta, XP_SEEK_CURRENT);
    else if (whence == SEEK_END)
        error = h.file->Seek(delta, XP_SEEK_END);
    else
        error = h.file->Seek(h.start + delta, XP_SEEK_BEGIN);
    if (error != XP_S_OK)
        return toff_t(-1);
    return toff_t(h.file->Tell() - h.start);
}

int CloseProc(thandle_t)
{
    return 0;
}

// The length libtiff sees runs from the TIFF's start to the end of the file, and is 0 when the
// start lies beyond that.
toff_t SizeProc(thandle_t handle)
{
    ClientHandle& h = Handle(handle);
    return toff_t(std::max<int64_t>(h.file->GetSize() - h.start, 0));
}

// Returning 0 says that the file cannot be mapped, so libtiff falls back on ReadProc and SeekProc.
int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's complaints would go to stderr; the result codes say what went wrong.
int Silence(TIFF*, void*, const char*, const char*, va_list)
{
    // A nonzero result tells libtiff that the message is dealt with, which keeps its global
    // handler from being called.
    return 1;
}

// Closes the handle and frees the raster however the decode ends.
struct TiffSession
{
    TIFF* tiff = nullptr;
    uint32_t* raster = nullptr;
    ~TiffSession()
    {
        if (raster != nullptr)
            _TIFFfree(raster);
        if (tiff != nullptr)
            TIFFClose(tiff);
    }
};

// The handlers are set through open options so that they already apply during the open, and to
// this TIFF only. libtiff keeps the address of `handle`, which must therefore outlive the returned
// TIFF.
TIFF* OpenClient(ClientHandle& handle)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silence, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silence, nullptr);
    TIFF* tiff = TIFFClientOpenExt("tmp", "r", &handle, ReadProc, WriteProc, SeekProc, CloseProc,
                                   SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// The raster origin asked of libtiff. It can only flip, so 1 to 4 come upright; 5 and 7
// are flipped into the layout of 6 (a clockwise quarter turn away from upright), 6 and 8
// come as stored.
uint16_t RequestedOrientation(int orientation)
{
    // When it works out the flips, libtiff treats 5 like 1, 6 like 2, 7 like 3 and 8 like 4.
    // Asking for 4 thus flips 5 top to bottom and 7 left to right but leaves 8 alone; asking for 2
    // leaves 6 alone.
    switch (orientation)
    {
    case ORIENTATION_LEFTTOP:
    case ORIENTATION_RIGHTBOT:
        return ORIENTATION_BOTLEFT;
    case ORIENTATION_RIGHTTOP:
        return ORIENTATION_TOPRIGHT;
    case ORIENTATION_LEFTBOT:
        return ORIENTATION_BOTLEFT;
    default:
        return ORIENTATION_TOPLEFT;
    }
}

// What the raster still needs, in EXIF terms: 6 for a clockwise turn, 8 for a
// counter-clockwise one, 1 for none.
int RemainingTurn(int orientation)
{
    // 5 and 7 count as 6 here because RequestedOrientation has already undone their mirroring; the
    // two functions must change together.
    if (orientation >= 5 && orientation <= 7)
        return 6;
    return orientation == 8 ? 8 : 1;
}

struct DotRange
{
    bool present = false;
    int low = 0, high = 255;
};

// Stretches a sample so that 255 - low becomes 255 and 255 - high becomes 0, since a dot range is
// given in ink and the raster in light. With low 20 and high 220, 235 gives 255, 35 gives 0, and
// 135 gives -100 * 255 / 200 + 255 = 128. XpTiffReadImage sets `present` only when high differs
// from low, because their difference is the divisor.
uint8_t ApplyDotRange(int c, const DotRange& range)
{
    if (!range.present)
        return uint8_t(c);
    const int v = (c + range.low - 255) * 255 / (range.high - range.low) + 255;
    return uint8_t(std::clamp(v, 0, 255));
}

// Copies every rowStep-th raster row, from the last, into the pixmap as blue, green, red.
XpError CopyRows(const uint32_t* raster, uint32_t width, uint32_t height, int rowStep,
                 const DotRange& range, XpImageIoProgress* progress, XpPixmap24NoHandle& pixmap)
{
    int written = 0;
    // Going up from the last row and dividing by the step fills each pixmap row once: 10 rows at
    // step 4 put rows 9, 5 and 1 into 2, 1 and 0. That fits the height XpTiffReadImage gives the
    // pixmap, 10 / 4 rounded up.
    for (int64_t r = int64_t(height) - 1; r >= 0; r -= rowStep)
    {
        // A nonzero answer from OnProgress cancels. With 1000 rows it is asked at 0, 25, 51 and 76
        // percent, and once more at 100 after the copy.
        if (progress != nullptr && written % kProgressRows == 0 &&
            progress->OnProgress(int(int64_t(written) * 100 / pixmap.GetHeight())))
            return XP_E_IMAGE_CANCELLED;
        const uint32_t* in = raster + size_t(r) * width;
        uint8_t* out = pixmap.GetRowAt(int(r / rowStep));
        for (uint32_t x = 0; x < width; ++x, out += 3)
        {
            const uint32_t abgr = in[x];
            out[0] = ApplyDotRange(int(TIFFGetB(abgr)), range);
            out[1] = ApplyDotRange(int(TIFFGetG(abgr)), range);
            out[2] = ApplyDotRange(int(TIFFGetR(abgr)), range);
        }
        ++written;
    }
    if (progress != nullptr && progress->OnProgress(100))
        return XP_E_IMAGE_CANCELLED;
    return XP_S_OK;
}

const XpTiffTagIFD* Ifd0(const XpSharedPtr<XpTiffTagManager>& tree)
{
    return tree ? tree->GetIFD(0) : nullptr;
}

// 0 also stands for a tag that is absent, empty or not of type SHORT. Neither the colour-space
// test nor the orientation test matches 0, so the callers need no separate check.
int FirstShort(const XpTiffTagIFD& ifd, uint16_t tag)
{
    const XpTiffTagDataBase* entry = ifd.FindTag(tag, true);
    if (entry == nullptr || entry->GetType() != XP_TIFF_SHORT || entry->GetCount() == 0)
        return 0;
    return static_cast<const XpTiffTagShort*>(entry)->Values()[0];
}

// The most a codec can make of one byte of strip data, in the unit of ExpansionOf:
// bits of samples, or pixels for JPEG. 0 where the format sets no limit (fax codings that
// give a whole row for one bit, and the arithmetic and range coders).
struct Expansion
{
    uint64_t perByte = 0;
    bool inPixels = false;
};

Expansion ExpansionOf(uint16_t compression)
{
    switch (compression)
    {
    case COMPRESSION_NONE:
        return {8, false};
    case COMPRESSION_PACKBITS: // a run of 128 bytes takes two
        return {8 * 64, false};
    case COMPRESSION_LZW: // a code of nine bits or more stands for at most 4096 bytes
        return {8 * 4096, false};
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: // zlib: at best 258 bytes for two bits
        return {8 * 1032, false};
    case COMPRESSION_ZSTD: // a block gives at most 128 KiB and takes four bytes or more
        return {8 * 32768, false};
    case COMPRESSION_JPEG: // each block of at most 32 x 32 pixels takes a bit or more
        return {8 * 32 * 32, true};
    default:
        return {};
    }
}

// Whether the strips (or tiles) can fill a picture of `pixels` at all: their bytes that
// lie in the file, at the codec's best, must give at least one sample for each pixel.
// A few bytes claiming a picture of gigabytes are refused before its raster is made.
bool StripsCanFill(TIFF* tiff, uint64_t fileBytes, uint64_t pixels)
{
    // Both tags are optional; these are the values TIFF assumes without them.
    uint16_t compression = COMPRESSION_NONE, bitsPerSample = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    const Expansion expansion = ExpansionOf(compression);
    if (expansion.perByte == 0)
        return true;
    const uint64_t needed =
        expansion.inPixels ? pixels : pixels * std::max<uint16_t>(bitsPerSample, 1);
    // Rounded up. A 1000 x 1000 picture of 8-bit samples needs 8000000 / 8256 in Deflate, so 969
    // bytes; as JPEG it needs 1000000 / 8192, so 123.
    const uint64_t neededBytes = (needed + expansion.perByte - 1) / expansion.perByte;
    uint64_t present = 0;
    const uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t strile = 0; strile < count && present < neededBytes; ++strile)
    {
        const uint64_t offset = TIFFGetStrileOffset(tiff, strile);
        // A strip that runs past the end counts only for its part inside the file, and one that
        // starts beyond the end counts for nothing.
        if (offset < fileBytes)
            present += std::min(TIFFGetStrileByteCount(tiff, strile), fileBytes - offset);
    }
    return present >= neededBytes;
}

} // namespace

// Returns a pixmap that the caller owns, or null with the reader's last error set. Only the height
// is divided by rowStep; the width stays full. *orientation receives the stored tag value, from
// which LoadImageFromFile works out the turn still to be made.
XpPixmap24NoHandle* XpTiffReadImage(XpImageIo& reader, XpAbstractFile& file, int rowStep,
                                    XpImageIoProgress* progress, int* orientation)
{
    *orientation = ORIENTATION_TOPLEFT;
    // Declared before the session, so it still exists when the session's destructor closes the
    // TIFF.
    ClientHandle handle{&file, file.Tell()};
    TiffSession session;
    session.tiff = OpenClient(handle);
    if (session.tiff == nullptr)
    {
        reader.SetLastError(XP_E_IMAGE_FAILED);
        return nullptr;
    }
    uint32_t width = 0, height = 0;
    uint16_t stored = ORIENTATION_TOPLEFT, compression = COMPRESSION_NONE;
    TIFFGetField(session.tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(session.tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(session.tiff, TIFFTAG_ORIENTATION, &stored);
    TIFFGetFieldDefaulted(session.tiff, TIFFTAG_COMPRESSION, &compression);
    *orientation = stored;
    DotRange range;
    uint16_t low = 0, high = 0;
    if (TIFFGetField(session.tiff, TIFFTAG_DOTRANGE, &low, &high) == 1 && high != low)
        range = {true, low, high};

    char message[1024] = {};
    if (compression == COMPRESSION_OJPEG || !TIFFRGBAImageOK(session.tiff, message))
    {
        reader.SetLastError(XP_E_IMAGE_FORM);
        return nullptr;
    }
    // Sizes come from the file: the raster of four bytes a pixel must stay addressable.
    if (width == 0 || height == 0 || uint64_t(width) * height * 4 > uint64_t(INT32_MAX))
    {
        reader.SetLastError(width == 0 || height == 0 ? XP_E_IMAGE_DATA : XP_E_OUT_OF_MEMORY);
        return nullptr;
    }
    if (!StripsCanFill(session.tiff, SizeProc(&handle), uint64_t(width) * height))
    {
        reader.SetLastError(XP_E_IMAGE_FAILED);
        return nullptr;
    }
    session.raster = static_cast<uint32_t*>(_TIFFmalloc(tmsize_t(uint64_t(width) * height * 4)));
    if (session.raster == nullptr)
    {
        reader.SetLastError(XP_E_OUT_OF_MEMORY);
        return nullptr;
    }
    // The final 1 makes libtiff stop at the first read error, so a damaged picture fails instead
    // of coming back partly filled.
    if (!TIFFReadRGBAImageOriented(session.tiff, width, height, session.raster,
                                   RequestedOrientation(stored), 1))
    {
        reader.SetLastError(XP_E_IMAGE_FAILED);
        return nullptr;
    }
    auto pixmap = std::make_unique<XpPixmap24NoHandle>();
    XpError error = pixmap->Create(int(width), int((uint64_t(height) + rowStep - 1) / rowStep));
    if (error == XP_S_OK)
        error = CopyRows(session.raster, width, height, rowStep, range, progress, *pixmap);
    reader.SetLastError(error);
    return error == XP_S_OK ? pixmap.release() : nullptr;
}

XpError XpImageIoTiff::SeekTiffHeader(XpAbstractFile& file, int64_t offset)
{
    return SeekBareTiffHeader(file, offset);
}

// The tree supplies the colour space and shows that there is an IFD0; the pixels come from
// libtiff. *rotation gets the turn left over after libtiff's flips, whether or not `rotate` then
// has it made.
XpPixmap24NoHandle* XpImageIoTiff::LoadImageFromFile(XpAbstractFile& file, int64_t offset,
                                                     int denominator, XpImageIoProgress* progress,
                                                     bool convertColour, bool rotate, int* rotation)
{
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(file, offset);
    const XpTiffTagIFD* ifd0 = Ifd0(tree);
    if (ifd0 == nullptr)
        return nullptr;
    const bool adobeRgb = FirstShort(*ifd0, kTagColorSpace) == kColorSpaceUncalibrated;
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8 &&
        denominator != 16 && denominator != 32)
    {
        lastError = XP_E_IMAGE_REQUEST;
        return nullptr;
    }
    lastError = file.Seek(offset, XP_SEEK_BEGIN);
    if (lastError != XP_S_OK)
        return nullptr;
    int orientation = 1;
    XpPixmap24NoHandle* pixmap = XpTiffReadImage(*this, file, denominator, progress, &orientation);
    if (pixmap == nullptr)
        return nullptr;
    // The rows were already thinned out during the decode, so only the width shrinks here, rounded
    // down but at least 1. A 1001 x 1001 picture at 4 arrives as 1001 x 251 and becomes 250 x 251.
    if (denominator > 1)
    {
        lastError = XpPixmapResize(*pixmap, std::max(pixmap->GetWidth() / denominator, 1),
                                   pixmap->GetHeight());
        if (lastError != XP_S_OK)
        {
            delete pixmap;
            return nullptr;
        }
    }
    if (convertColour && adobeRgb)
        XpImageIoAdobeRgbToSrgb(*pixmap);
    const int turn = RemainingTurn(orientation);
    if (rotation != nullptr)
        *rotation = XpImageIoExifOrientationToRotation(turn);
    if (rotate)
        pixmap = XpImageIoRotateByOrientation(turn, pixmap, this);
    return pixmap;
}

XpPixmap24NoHandle* XpImageIoTiff::LoadThumbnailFromFile(XpAbstractFile&, int64_t, int*)
{
    lastError = XP_E_IMAGE_NOT_READY;
    return nullptr;
}

// Uses the tags alone. Orientations 5 to 8 lie on their side, so 4000 x 3000 with orientation 6 is
// given as 3000 x 4000 unless the stored size is asked for.
XpError XpImageIoTiff::ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored)
{
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(file, offset);
    const XpTiffTagIFD* ifd0 = Ifd0(tree);
    if (ifd0 == nullptr)
        return XP_E_IMAGE_DATA;
    uint32_t width = 0, height = 0;
    if (XpImageIoReadTagShortOrLong(*ifd0, kTagImageWidth, &width) != XP_S_OK ||
        XpImageIoReadTagShortOrLong(*ifd0, kTagImageLength, &height) != XP_S_OK)
        return XP_E_IMAGE_ITEM_MISSING;
    if (width > INT32_MAX || height > INT32_MAX)
        return XP_E_IMAGE_DATA;
    size->width = int(width);
    size->height = int(height);
    const int orientation = FirstShort(*ifd0, kTagOrientation);
    if (!asStored && orientation >= 5 && orientation <= 8)
        std::swap(size->width, size->height);
    return XP_S_OK;
}

// The profile returned is newly made and belongs to the caller.
icc_profile* XpImageIoTiff::GetIccProfileFromFile(XpAbstractFile& file, int64_t offset)
{
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(file, offset);
    const XpTiffTagIFD* ifd0 = Ifd0(tree);
    if (ifd0 == nullptr)
    {
        lastError = XP_E_IMAGE_DATA;
        return nullptr;
    }
    const XpTiffTagDataBase* entry = ifd0->FindTag(kTagIccProfile, false);
    if (entry == nullptr || entry->GetBytes() == nullptr)
    {
        lastError = XP_E_IMAGE_ITEM_MISSING;
        return nullptr;
    }
    XpMemoryFile memory;
    lastError = memory.Write(entry->GetBytes(), entry->GetDataSize());
    // Writing left the position behind the data, and the profile has to be read from its first
    // byte.
    if (lastError == XP_S_OK)
        lastError = memory.Seek(0, XP_SEEK_BEGIN);
    if (lastError != XP_S_OK)
        return nullptr;
    auto* profile = new (std::nothrow) icc_profile;
    if (profile == nullptr)
    {
        lastError = XP_E_OUT_OF_MEMORY;
        return nullptr;
    }
    lastError = profile->Read(memory);
    if (lastError != XP_S_OK)
    {
        delete profile;
        return nullptr;
    }
    return profile;
}

XpError XpImageIoTiff::SetMakerNoteValue(XpString path, uint32_t value)
{
    bool isFolder = false;
    if (!XpFileOperation::FindFile(path, &isFolder) || isFolder)
        return XP_E_FILE_NOT_FOUND;
    XpFile file;
    XpError error = file.OpenPath(path, XP_FILE_READ | XP_FILE_WRITE);
    if (error != XP_S_OK)
        return error;
    error = SetMakerNoteValueInFile(file, value);
    XpImageIoStampCurrentDateTime(file, error, 0);
    return error;
}

// An existing tag is changed in place. Otherwise the tag is added to the tree, IFD0 is written
// anew at the end of the file, and the header is then pointed at it; the old IFD0's bytes stay
// where they are.
XpError XpImageIoTiff::SetMakerNoteValueInFile(XpAbstractFile& file, uint32_t value)
{
    XpSharedPtr<XpTiffTagManager> tree = GetTagManagerFromFile(file, 0);
    XpTiffTagIFD* ifd0 = tree ? tree->GetIFD(0) : nullptr;
    if (ifd0 == nullptr)
        return lastError;
    XpTiffTagIFD* maker = tree->GetMakerNoteIFD();
    if (maker == nullptr)
        return XP_E_IMAGE_ITEM_MISSING;
    if (maker->FindTag(kMakerValueTag, false) != nullptr)
        return XpTiffInPlaceSetMakerNoteValue(file, 0, value, true);

    // Rewriting a tree that was not read whole would drop what could not be read.
    XpError error = tree->CanStore();
    if (error != XP_S_OK)
    {
        XpReportTagFault(file.GetPath(), tree->GetFault());
        return error;
    }
    const bool bigEndian = tree->IsBigEndian();
    uint8_t header[8];
    error = XpTiffIo::ReadAt(file, 0, header, sizeof header);
    if (error != XP_S_OK)
        return error;
    // The old IFD0's link to IFD1 is kept, so the thumbnail stays reachable.
    const int64_t oldIfd0 = XpTiffIo::Get32(header + 4, bigEndian);
    uint8_t countBytes[2];
    error = XpTiffIo::ReadAt(file, oldIfd0, countBytes, 2);
    uint8_t nextBytes[4];
    // An IFD is a 2-byte count, 12 bytes for each entry, then the 4-byte link: with IFD0 at 8 and
    // 10 entries, the link lies at 8 + 2 + 120 = 130.
    if (error == XP_S_OK)
        error = XpTiffIo::ReadAt(
            file, oldIfd0 + 2 + 12 * int64_t(XpTiffIo::Get16(countBytes, bigEndian)), nextBytes, 4);
    if (error != XP_S_OK)
        return error;
    const uint32_t next = XpTiffIo::Get32(nextBytes, bigEndian);

    maker->SetLong(kMakerValueTag, value);
    int64_t position = file.GetSize();
    if (position < 0)
        return XP_E_IMAGE_DATA;
    // Offsets in the file are 32 bits wide, so the new data must end within that range; the + 1
    // allows for the pad byte.
    if (position + int64_t(ifd0->GetSize64(true)) + 1 > int64_t(UINT32_MAX))
        return XP_E_IMAGE_DATA;
    error = file.Seek(position, XP_SEEK_BEGIN);
    // TIFF wants an IFD to begin at an even offset.
    if (error == XP_S_OK && position % 2 != 0)
    {
        const uint8_t pad = 0;
        error = XpTiffIo::Write(file, &pad, 1);
        ++position;
    }
    if (error != XP_S_OK)
        return error;
    const uint32_t written = tree->WriteIFD(file, *ifd0, uint32_t(position), next);
    // The header still points at the old IFD0 here, so a short write leaves the old tags in force.
    if (written < ifd0->GetSize(true))
        return XP_E_DISK_FULL;
    // This comes last: only now does the file refer to the new IFD0. Bytes 4 to 7 of the header
    // hold its offset, in the file's own byte order.
    XpTiffIo::Put32(header + 4, uint32_t(position), bigEndian);
    return XpTiffIo::OverwriteAt(file, 4, header + 4, 4, true);
}
