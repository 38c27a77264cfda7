#pragma once
// The reader of GIF files: the first picture on its logical screen as a 24-bit pixmap,
// the screen size, and whether the file is a still picture or an animation (format
// detection gives the two different ids). GIF files carry no EXIF data, so thumbnails,
// tag trees and edits are not supported.
#include <cstdint>

#include "media/XpImageIo.h"

class XpImageIoGIF : public XpImageIo
{
public:
    XpImageIoGIF() = default;
    ~XpImageIoGIF() override = default;

    // The picture at full size; denominator, progress, colour and rotation have no effect.
    XpPixmap24NoHandle* LoadImageFromFile(XpAbstractFile& file, int64_t offset, int denominator,
                                          XpImageIoProgress* progress, bool convertColour,
                                          bool rotate, int* rotation) override;
    // A box of 0 x 0 gives the full size; otherwise the picture is scaled, up or down, to
    // the largest size of its own shape inside the box.
    XpPixmap24NoHandle* LoadImageFitFromFile(XpAbstractFile& file, int64_t offset, int maxWidth,
                                             int maxHeight, XpImageIoProgress* progress,
                                             bool convertColour, bool rotate,
                                             int* rotation) override;
    XpPixmap24NoHandle* LoadThumbnailFromFile(XpAbstractFile& file, int64_t offset,
                                              int* rotation) override;
    // The logical screen size; XP_E_IMAGE_DATA when the data is not a GIF.
    XpError ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored) override;

    // XP_FORMAT_GIF, XP_FORMAT_GIF_ANIMATED, or XP_FORMAT_ANY_MOVIE when the file is not
    // readable as a GIF.
    int GetTypeCode(XpString path);
    int GetTypeCodeFromFile(XpAbstractFile& file);

    // Reads the records up to the second picture. With informationOnly no pixmap is made
    // and only the format id is worked out. A picture whose data end early is not
    // returned: the last error is then XP_E_IMAGE_DATA.
    XpPixmap24NoHandle* Decode(XpAbstractFile& file, int64_t offset, bool informationOnly,
                               int* formatCode);
};
