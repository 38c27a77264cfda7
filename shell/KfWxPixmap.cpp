/*
 * Copies pixels one by one between the two layouts, swapping the first and third byte because
 * pixmaps hold blue first and wxImage red first. Rows of a pixmap are fetched through GetRowAt, so
 * its row spacing is not assumed, while wxImage data is indexed as tightly packed.
 */
#include "shell/KfWxPixmap.h"

#include <cstring>

wxImage KfWxPixmap::ToImage(const XpPixmapBase& pixmap)
{
    if (pixmap.IsEmpty())
        return wxImage();
    const int width = pixmap.GetWidth();
    const int height = pixmap.GetHeight();
    const int bytes = pixmap.GetPixelBytes();
    // The pixels are not cleared, because the loop writes each of them.
    wxImage image(width, height, false);
    // Must come before GetAlpha, which returns null for an image without alpha; the loop uses that
    // null to skip the alpha copy.
    if (bytes == 4)
        image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* row = pixmap.GetRowAt(y);
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* pixel = row + x * bytes;
            // The 64-bit product keeps the offset from overflowing int in very large images.
            unsigned char* out = rgb + (int64_t(y) * width + x) * 3;
            out[0] = pixel[2];
            out[1] = pixel[1];
            out[2] = pixel[0];
            if (alpha != nullptr)
                alpha[int64_t(y) * width + x] = pixel[3];
        }
    }
    return image;
}

wxBitmap KfWxPixmap::ToBitmap(const XpPixmapBase& pixmap)
{
    const wxImage image = ToImage(pixmap);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

bool KfWxPixmap::FromImage(const wxImage& image, XpPixmapBase& pixmap)
{
    if (!image.IsOk() || pixmap.Create(image.GetWidth(), image.GetHeight()) != XP_S_OK)
        return false;
    const int width = image.GetWidth();
    const int bytes = pixmap.GetPixelBytes();
    const unsigned char* rgb = image.GetData();
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = pixmap.GetRowAt(y);
        for (int x = 0; x < width; ++x)
        {
            const unsigned char* in = rgb + (int64_t(y) * width + x) * 3;
            uint8_t* pixel = row + x * bytes;
            pixel[0] = in[2];
            pixel[1] = in[1];
            pixel[2] = in[0];
            // A four-byte pixmap becomes fully opaque, whatever alpha the image had.
            if (bytes == 4)
                pixel[3] = 255;
        }
    }
    return true;
}
