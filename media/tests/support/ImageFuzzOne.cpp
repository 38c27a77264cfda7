/*
 * Runs the GIF and TIFF readers over arbitrary bytes and requires that any picture they return has
 * a plausible size. Each decoding call gets a fresh in-memory copy of the input, while one reader
 * object serves all calls of a run. The seed functions supply small valid files, so that fuzzing
 * starts from input with real structure.
 */
#include "media/tests/support/ImageFuzzOne.h"

#include <gif_lib.h>

#include <climits>
#include <memory>

#include "foundation/XpMemoryFile.h"
#include "foundation/tests/support/FuzzReplay.h"
#include "media/XpImageIoGIF.h"
#include "media/XpImageIoTiff.h"
#include "media/tests/support/TiffTestData.h"

namespace
{

// The reader must not keep the bytes: the memory file reads a copy.
struct FuzzFile
{
    FuzzFile(const uint8_t* data, size_t size)
        : copy(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size),
          file(copy.data(), copy.size(), false)
    {
    }
    // Must stay declared ahead of `file`: members are built in declaration order, and `file` is
    // given this buffer's address.
    std::vector<char> copy;
    XpMemoryFile file;
};

// Null passes, since refusing bad input is a valid outcome. The product is formed in 64 bits so it
// can't overflow before the comparison: 30000 x 30000 x 3 is 2.7 billion and fails.
void RequireSane(const XpPixmap24NoHandle* pixmap)
{
    if (pixmap != nullptr)
        fuzzreplay::Require(pixmap->GetWidth() > 0 && pixmap->GetHeight() > 0 &&
                                int64_t(pixmap->GetWidth()) * pixmap->GetHeight() * 3 <= INT32_MAX,
                            "a decoded picture has a size");
}

int CollectGif(GifFileType* gif, const GifByteType* bytes, int count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    // giflib takes any other number as a write error.
    return count;
}

// A 4 x 2 GIF with a four-colour map, written by the library itself, optionally
// interlaced and behind a graphic control block with a delay and a transparent index.
std::vector<uint8_t> SmallGif(bool interlaced, bool withControl)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, CollectGif, &error);
    if (gif == nullptr)
        return out;
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Selects GIF89a, the version that defines the graphic control block.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 2, 2, 0, map);
    if (withControl)
    {
        const uint8_t control[4] = {1, 10, 0, 2};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, 0, 0, 4, 2, interlaced, nullptr);
    // Two rows are stored in the same order with or without interlacing, so one loop serves both.
    GifPixelType rows[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    for (auto& row : rows)
        EGifPutLine(gif, row, 4);
    EGifCloseFile(gif, &error);
    // giflib keeps its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out;
}

// An uncompressed 2 x 2 RGB strip with the tags a reader needs.
std::vector<uint8_t> SmallTiff(bool bigEndian)
{
    TiffBytes tiff(bigEndian);
    // Ten entries put the end of the directory at 8 + 2 + 120 + 4 = 134, where the three bit
    // depths go; their six bytes put the strip at 140.
    tiff.Header().U16(10);
    // Entry takes the value field as one 32-bit number, but a short belongs in its first two
    // bytes. In big-endian order 2 << 16 gives 00 02 00 00.
    tiff.Entry(256, 3, 1, bigEndian ? 2u << 16 : 2).Entry(257, 3, 1, bigEndian ? 2u << 16 : 2);
    tiff.Entry(258, 3, 3, 134).Entry(259, 3, 1, bigEndian ? 1u << 16 : 1);
    tiff.Entry(262, 3, 1, bigEndian ? 2u << 16 : 2).Entry(273, 4, 1, 140);
    tiff.Entry(274, 3, 1, bigEndian ? 6u << 16 : 6).Entry(277, 3, 1, bigEndian ? 3u << 16 : 3);
    tiff.Entry(278, 3, 1, bigEndian ? 2u << 16 : 2).Entry(279, 4, 1, 12);
    tiff.U32(0).U16(8).U16(8).U16(8);
    tiff.Raw({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    return tiff.Bytes();
}

} // namespace

void GifFuzzOne(const uint8_t* data, size_t size)
{
    XpImageIoGIF reader;
    {
        FuzzFile in(data, size);
        int code = 0;
        std::unique_ptr<XpPixmap24NoHandle> pixmap(reader.Decode(in.file, 0, false, &code));
        RequireSane(pixmap.get());
    }
    {
        FuzzFile in(data, size);
        std::unique_ptr<XpPixmap24NoHandle> fitted(
            reader.LoadImageFitFromFile(in.file, 0, 7, 5, nullptr, false, false, nullptr));
        RequireSane(fitted.get());
    }
    // Type code and size are not checked; these calls only have to return.
    FuzzFile in(data, size);
    reader.GetTypeCodeFromFile(in.file);
    XpSize screen;
    reader.ReadSize(in.file, 0, &screen, false);
}

std::vector<std::vector<uint8_t>> GifFuzzSeeds()
{
    return {SmallGif(false, false), SmallGif(true, true)};
}

void TiffImageFuzzOne(const uint8_t* data, size_t size)
{
    XpImageIoTiff reader;
    for (int denominator : {1, 2})
    {
        FuzzFile in(data, size);
        int rotation = 0;
        std::unique_ptr<XpPixmap24NoHandle> pixmap(
            reader.LoadImageFromFile(in.file, 0, denominator, nullptr, false, true, &rotation));
        RequireSane(pixmap.get());
    }
    // ReadSize below shares this file, so it starts from whatever state the thumbnail call left.
    FuzzFile in(data, size);
    int rotation = 0;
    std::unique_ptr<XpPixmap24NoHandle> thumbnail(
        reader.LoadThumbnailFromFile(in.file, 0, &rotation));
    RequireSane(thumbnail.get());
    XpSize picture;
    reader.ReadSize(in.file, 0, &picture, false);
}

// The same picture in both byte orders, so both parsing paths have a valid start.
std::vector<std::vector<uint8_t>> TiffImageFuzzSeeds()
{
    return {SmallTiff(false), SmallTiff(true)};
}
