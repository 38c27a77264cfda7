#pragma once
// The bridge between the media library's pixmaps (plain memory, top-down BGR or BGRA)
// and the window library's images. The media library never sees wx; the controls convert
// at the moment they draw.
#include <wx/bitmap.h>
#include <wx/image.h>

#include "media/XpPixmap.h"

class KfWxPixmap
{
public:
    // An RGB image of the pixmap (with its alpha channel when it has one); an invalid
    // image for an empty pixmap.
    static wxImage ToImage(const XpPixmapBase& pixmap);
    static wxBitmap ToBitmap(const XpPixmapBase& pixmap);
    // The image's colours into a 24-bit pixmap of its size (alpha is dropped); false when
    // the image is invalid or the pixmap cannot be made.
    static bool FromImage(const wxImage& image, XpPixmapBase& pixmap);
};
