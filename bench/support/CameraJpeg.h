/*
 * Builds test pictures in memory with libjpeg; no file is involved. ExifWithThumbnail wraps an
 * already encoded small picture as the data of one segment, and Encode writes such segments ahead
 * of the pixels of the full picture, so the thumbnail has to be encoded first. The pixel noise is
 * computed from the seed alone, so a picture can be made again from the same arguments.
 */
#pragma once
// Camera-like JPEGs as the benchmarks generate them: a noisy baseline picture (quality 92,
// standard Huffman tables, no JFIF) with the segments a camera writes (EXIF with the
// capture time and a 160 x 120 thumbnail behind IFD1, XMP, ICC profile, comment).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "foundation/XpMemoryFile.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

namespace bench
{

// A marker (JPEG_APP0 + n, JPEG_COM) and its data.
using Segment = std::pair<int, std::string>;

inline std::string Encode(int width, int height, unsigned seed,
                          const std::vector<Segment>& segments)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler must be set before jpeg_create_compress, which can already report errors.
    // The standard handler ends the process, so a libjpeg failure does not return to the caller.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    info.write_JFIF_header = FALSE;
    jpeg_start_compress(&info, TRUE);
    // Markers must follow jpeg_start_compress and precede the first scanline. One segment holds at
    // most 65533 bytes of data, because its two-byte length also counts itself.
    for (const Segment& segment : segments)
        jpeg_write_marker(&info, segment.first,
                          reinterpret_cast<const JOCTET*>(segment.second.data()),
                          unsigned(segment.second.size()));
    std::vector<uint8_t> row(size_t(width) * 3);
    unsigned noise = seed * 2654435761u;
    while (info.next_scanline < info.image_height)
    {
        const int y = int(info.next_scanline);
        for (int x = 0; x < width; ++x)
        {
            noise = noise * 1103515245u + 12345u;
            // n runs from 0 to 8. With x = 14, y = 10, seed = 1 and n = 3, the first channel is 2
            // + 2 + 40 + 3 = 47.
            const int n = int((noise >> 16) % 9);
            row[size_t(x) * 3] = uint8_t((x / 7 + y / 5 + int(seed) * 40 + n) & 0xFF);
            row[size_t(x) * 3 + 1] = uint8_t(((x ^ y) / 3 + n) & 0xFF);
            row[size_t(x) * 3 + 2] = uint8_t((y / 11 + (x * y >> 12) + n) & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing sets the final buffer and size, so the copy must come after it. Destroying the
    // compressor leaves the buffer, which libjpeg got from malloc, to be freed here.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return bytes;
}

// A camera-like EXIF segment with the capture time ("YYYY:MM:DD hh:mm:ss") and a thumbnail
// behind IFD1.
inline std::string ExifWithThumbnail(const std::string& thumbnail,
                                     const char* captureTime = "2009:03:07 14:05:09")
{
    XpTiffTagManager tree;
    tree.Create();
    auto* ifd0 = new XpTiffTagIFD;
    tree.GetRootEntry()->AddChild(ifd0);
    ifd0->SetAscii(271, "VEMO");
    ifd0->SetAscii(272, "Trailcam X100");
    ifd0->SetShort(274, 1);
    ifd0->SetRational(282, 72, 1);
    ifd0->SetRational(283, 72, 1);
    ifd0->SetShort(296, 2);
    ifd0->SetAscii(306, captureTime);
    auto* exifPointer = new XpTiffTagDataIFD(XP_TAG_EXIF_IFD);
    ifd0->InsertOrReplace(exifPointer);
    auto* exif = new XpTiffTagIFD;
    exifPointer->AddChild(exif);
    exif->SetRational(33434, 1, 250);
    exif->SetShort(34855, 200);
    exif->SetUndefined(36864, "0230", 4);
    exif->SetAscii(36867, captureTime);
    exif->SetAscii(36868, captureTime);
    auto* ifd1 = new XpTiffTagIFD;
    tree.GetRootEntry()->AddChild(ifd1);
    ifd1->SetShort(259, 6);
    ifd1->SetRational(282, 72, 1);
    ifd1->SetRational(283, 72, 1);
    ifd1->SetShort(296, 2);
    // A placeholder, so the sizing pass stores the same entries as the final one and only this
    // value differs.
    ifd1->SetLong(513, 0);
    ifd1->SetLong(514, uint32_t(thumbnail.size()));
    XpMemoryFile sizing;
    // The offset leaves out the six bytes written before the tree: if Store returns 400, the
    // thumbnail starts at byte 406 of the segment.
    ifd1->SetLong(513, tree.Store(sizing));
    XpMemoryFile out;
    out.Write("Exif\0\0", 6);
    tree.Store(out);
    return std::string(out.GetBufferConst(), size_t(out.GetSize())) + thumbnail;
}

} // namespace bench
