#include "media/XpImageIoGIF.h"

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "media/XpFormatChecker.h"
#include "media/XpPixmapScale.h"

namespace
{

constexpr int kNoTransparency = -1;

// giflib pulls its bytes through this; a short read at the end of the file still hands
// on what arrived, any other failure delivers nothing so the library stops.
int ReadFromFile(GifFileType* gif, GifByteType* buffer, int count)
{
    if (count <= 0)
        return 0;
    auto* file = static_cast<XpAbstractFile*>(gif->UserData);
    uint64_t delivered = 0;
    const XpError error = file->Read(buffer, uint64_t(count), &delivered);
    if (error != XP_S_OK && error != XP_E_END_OF_DATA)
        return 0;
    return static_cast<int>(delivered);
}

// One open GIF handle, closed however the decode ends.
class GifHandle
{
public:
    GifHandle(XpAbstractFile& file, int64_t offset)
    {
        if (file.Seek(offset, XP_SEEK_BEGIN) != XP_S_OK)
            return;
        int error = 0;
        gif = DGifOpen(&file, ReadFromFile, &error);
    }
    GifHandle(const GifHandle&) = delete;
    GifHandle& operator=(const GifHandle&) = delete;
    ~GifHandle()
    {
        if (gif != nullptr)
        {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
    GifFileType* get() const { return gif; }

private:
    GifFileType* gif = nullptr;
};

// The most pixels a canvas may have: what a pixmap can hold at all.
constexpr int64_t kMaxPixels = INT32_MAX / 3;
// Screen area that no image data covers: shown as background, allowed up to this much
// beyond the first image's own pixels before the canvas is cut to the image's extent.
constexpr int64_t kBackgroundOnlyPixels = 16 * 1024 * 1024;

// What the record walk has learnt so far.
struct GifWalk
{
    bool wantPixmap = false;              // false in information mode
    XpPixmap24NoHandle* pixmap = nullptr; // made once the first image's data are in
    int transparent = kNoTransparency;
    int images = 0;
    bool delayed = false;
    bool firstComplete = false;
    XpError error = XP_E_IMAGE_DATA;
};

// The colour indexes of the first image, one line after another in the file's row order.
// They grow only as the data decode, so a file cannot make the reader reserve more than
// its data cover.
struct GifLines
{
    std::vector<GifPixelType> indexes;
    std::vector<int> rows;
};

void FillBackground(XpPixmap24NoHandle& pixmap, const GifFileType& gif)
{
    uint8_t blue = 0, green = 0, red = 0;
    const ColorMapObject* map = gif.SColorMap;
    // A background index past the map's end has no colour: black, as without a map.
    if (map != nullptr && gif.SBackGroundColor >= 0 && gif.SBackGroundColor < map->ColorCount)
    {
        const GifColorType& c = map->Colors[gif.SBackGroundColor];
        blue = c.Blue;
        green = c.Green;
        red = c.Red;
    }
    for (int y = 0; y < pixmap.GetHeight(); ++y)
    {
        uint8_t* p = pixmap.GetRowAt(y);
        for (int x = 0; x < pixmap.GetWidth(); ++x, p += 3)
        {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

// Parts of the image rectangle outside the logical screen are dropped; indexes the
// colour map does not hold leave the pixel as it was.
void WriteLine(XpPixmap24NoHandle& pixmap, const ColorMapObject* map, const GifImageDesc& image,
               int row, const GifPixelType* line, int transparent)
{
    const int64_t y = int64_t(image.Top) + row;
    if (map == nullptr || y < 0 || y >= pixmap.GetHeight())
        return;
    uint8_t* out = pixmap.GetRowAt(static_cast<int>(y));
    for (int x = 0; x < image.Width; ++x)
    {
        const int64_t column = int64_t(image.Left) + x;
        if (column >= pixmap.GetWidth())
            break;
        const int index = line[x];
        if (column < 0 || index == transparent || index >= map->ColorCount)
            continue;
        const GifColorType& c = map->Colors[index];
        uint8_t* p = out + column * 3;
        p[0] = c.Blue;
        p[1] = c.Green;
        p[2] = c.Red;
    }
}

// Reads every line of the current image in the file's row order; false when the data
// end or break before the last line.
bool ReadImageLines(GifFileType& gif, GifWalk& walk, GifLines& lines)
{
    const GifImageDesc& image = gif.Image;
    if (image.Width <= 0 || image.Height <= 0)
        return true;
    if (walk.wantPixmap && int64_t(image.Width) * image.Height > kMaxPixels)
        return false;
    std::vector<GifPixelType> line(size_t(image.Width));
    static const int kPassStart[] = {0, 4, 2, 1};
    static const int kPassStep[] = {8, 8, 4, 2};
    const int passes = image.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        const int start = image.Interlace ? kPassStart[pass] : 0;
        const int step = image.Interlace ? kPassStep[pass] : 1;
        for (int row = start; row < image.Height; row += step)
        {
            if (DGifGetLine(&gif, line.data(), image.Width) == GIF_ERROR)
                return false;
            if (walk.wantPixmap)
            {
                lines.indexes.insert(lines.indexes.end(), line.begin(), line.end());
                lines.rows.push_back(row);
            }
        }
    }
    return true;
}

// The graphic control block: byte 0 its length, byte 1 the flags (bit 0 transparency),
// bytes 2 and 3 the delay, byte 4 the transparent index.
bool ReadExtension(GifFileType& gif, GifWalk& walk)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(&gif, &code, &block) == GIF_ERROR)
        return false;
    while (block != nullptr)
    {
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4)
        {
            if (block[2] != 0 || block[3] != 0)
                walk.delayed = true;
            if (block[1] & 1)
                walk.transparent = block[4];
        }
        if (DGifGetExtensionNext(&gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// The canvas is the logical screen, unless the screen holds far more background than
// image: then it is cut to the image's right and bottom edges, since nothing but the
// file's two size fields asked for the rest.
bool CanvasSize(const GifFileType& gif, int64_t* width, int64_t* height)
{
    const GifImageDesc& image = gif.Image;
    const int64_t imagePixels = int64_t(std::max(image.Width, 0)) * std::max(image.Height, 0);
    const int64_t allowed = std::min(kMaxPixels, imagePixels + kBackgroundOnlyPixels);
    *width = gif.SWidth;
    *height = gif.SHeight;
    if (*width * *height > allowed)
    {
        *width = std::min<int64_t>(*width, int64_t(image.Left) + image.Width);
        *height = std::min<int64_t>(*height, int64_t(image.Top) + image.Height);
    }
    return *width > 0 && *height > 0 && *width * *height <= allowed;
}

// Makes the canvas, fills the background and draws the first image's lines on it.
bool PaintCanvas(const GifFileType& gif, GifWalk& walk, const GifLines& lines)
{
    int64_t width = 0, height = 0;
    if (!CanvasSize(gif, &width, &height))
        return false;
    auto* pixmap = new XpPixmap24NoHandle;
    walk.error = pixmap->Create(int(width), int(height));
    if (walk.error != XP_S_OK)
    {
        delete pixmap;
        return false;
    }
    FillBackground(*pixmap, gif);
    const GifImageDesc& image = gif.Image;
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif.SColorMap;
    for (size_t i = 0; i < lines.rows.size(); ++i)
        WriteLine(*pixmap, map, image, lines.rows[i],
                  lines.indexes.data() + i * size_t(image.Width), walk.transparent);
    walk.pixmap = pixmap;
    return true;
}

// Walks the records until the end, an error or the second picture.
void WalkRecords(GifFileType& gif, GifWalk& walk)
{
    for (;;)
    {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(&gif, &type) == GIF_ERROR)
            return;
        if (type == IMAGE_DESC_RECORD_TYPE)
        {
            if (++walk.images > 1 || DGifGetImageDesc(&gif) == GIF_ERROR)
                return;
            GifLines lines;
            walk.firstComplete = ReadImageLines(gif, walk, lines);
            if (walk.firstComplete && walk.wantPixmap)
                walk.firstComplete = PaintCanvas(gif, walk, lines);
            walk.transparent = kNoTransparency;
            if (!walk.firstComplete)
                return;
        }
        else if (type == EXTENSION_RECORD_TYPE)
        {
            if (!ReadExtension(gif, walk))
                return;
        }
        else
        {
            return;
        }
    }
}

} // namespace

XpPixmap24NoHandle* XpImageIoGIF::Decode(XpAbstractFile& file, int64_t offset, bool informationOnly,
                                         int* formatCode)
{
    *formatCode = XP_FORMAT_ANY_MOVIE;
    GifHandle handle(file, offset);
    if (handle.get() == nullptr)
    {
        lastError = XP_E_IMAGE_DATA;
        return nullptr;
    }
    GifFileType& gif = *handle.get();
    *formatCode = XP_FORMAT_GIF;
    GifWalk walk;
    if (!informationOnly)
    {
        if (gif.SWidth <= 0 || gif.SHeight <= 0)
        {
            lastError = XP_E_IMAGE_DATA;
            return nullptr;
        }
        walk.wantPixmap = true;
    }
    WalkRecords(gif, walk);
    if (walk.delayed && walk.images != 1)
        *formatCode = XP_FORMAT_GIF_ANIMATED;
    if (informationOnly)
        return nullptr;
    // A picture cut short would show the background where its data are missing.
    if (!walk.firstComplete || walk.pixmap == nullptr)
    {
        delete walk.pixmap;
        lastError = walk.error == XP_S_OK ? XP_E_IMAGE_DATA : walk.error;
        return nullptr;
    }
    lastError = XP_S_OK;
    return walk.pixmap;
}

XpPixmap24NoHandle* XpImageIoGIF::LoadImageFromFile(XpAbstractFile& file, int64_t offset, int,
                                                    XpImageIoProgress*, bool, bool, int* rotation)
{
    return LoadImageFitFromFile(file, offset, 0, 0, nullptr, false, false, rotation);
}

XpPixmap24NoHandle* XpImageIoGIF::LoadImageFitFromFile(XpAbstractFile& file, int64_t offset,
                                                       int maxWidth, int maxHeight,
                                                       XpImageIoProgress*, bool, bool,
                                                       int* rotation)
{
    if (rotation != nullptr)
        *rotation = 0;
    int code = 0;
    XpPixmap24NoHandle* pixmap = Decode(file, offset, false, &code);
    if (pixmap == nullptr || maxWidth <= 0 || maxHeight <= 0)
        return pixmap;
    const int64_t w = pixmap->GetWidth(), h = pixmap->GetHeight();
    int64_t targetWidth = maxWidth, targetHeight = maxHeight;
    if (w * maxHeight < h * maxWidth)
        targetWidth = w * maxHeight / h;
    else
        targetHeight = h * maxWidth / w;
    targetWidth = std::max<int64_t>(targetWidth, 1);
    targetHeight = std::max<int64_t>(targetHeight, 1);
    lastError = XpPixmapResize(*pixmap, int(targetWidth), int(targetHeight));
    if (lastError != XP_S_OK)
    {
        delete pixmap;
        return nullptr;
    }
    return pixmap;
}

XpPixmap24NoHandle* XpImageIoGIF::LoadThumbnailFromFile(XpAbstractFile&, int64_t, int*)
{
    lastError = XP_E_IMAGE_NOT_READY;
    return nullptr;
}

XpError XpImageIoGIF::ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool)
{
    GifHandle handle(file, offset);
    if (handle.get() == nullptr)
        return XP_E_IMAGE_DATA;
    size->width = handle.get()->SWidth;
    size->height = handle.get()->SHeight;
    return XP_S_OK;
}

int XpImageIoGIF::GetTypeCode(XpString path)
{
    XpFile file;
    lastError = file.OpenPath(path, XP_FILE_READ);
    if (lastError != XP_S_OK)
        return XP_FORMAT_ANY_MOVIE;
    return GetTypeCodeFromFile(file);
}

int XpImageIoGIF::GetTypeCodeFromFile(XpAbstractFile& file)
{
    int code = XP_FORMAT_ANY_MOVIE;
    Decode(file, 0, true, &code);
    return code;
}
