#pragma once
// The raw container of the second kind: a zero byte and "MR", the byte order ("II" or
// "MM" style letter), the length of the header area, then named blocks (a zero byte and
// three letters, a 4-byte length, the data). "PRD" holds the picture size, "TTW" the TIFF
// structure whose maker note carries the camera's thumbnail JPEG. Offsets inside "TTW"
// count from that block's data. The reader given to each function receives the last
// error of its decodes.
#include <cstdint>

#include "foundation/XpError.h"
#include "foundation/XpString.h"
#include "media/XpPixmap.h"
#include "media/XpSize.h"

class XpAbstractFile;
class XpImageIo;

// The header area's length and byte order; XP_E_IMAGE_DATA for a wrong magic or order.
XpError XpMrwReadHeader(XpAbstractFile& file, int64_t offset, uint32_t* areaLength,
                        bool* bigEndian);
// The "PRD" size; 0 with the size untouched when the area has no such block,
// XP_E_IMAGE_ITEM_MISSING for an empty area, XP_E_IMAGE_DATA for a damaged block.
XpError XpMrwReadPictureSize(XpAbstractFile& file, int64_t offset, XpSize* size);
// Positions the file at the "TTW" data.
XpError XpMrwSeekTiff(XpAbstractFile& file, int64_t offset);
// The picture size, swapped for orientations 5 to 8 unless asStored.
XpError XpMrwReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored);
XpError XpMrwGetThumbnailSize(const XpString& path, XpSize* size);
// The thumbnail cropped centred to the picture's shape; orientation receives IFD0's.
XpPixmap24NoHandle* XpMrwLoadThumbnail(XpImageIo& reader, XpAbstractFile& file, int64_t offset,
                                       int* orientation, bool convertColour);
// The thumbnail turned upright when asked and scaled to 1/denominator.
XpPixmap24NoHandle* XpMrwLoadImage(XpImageIo& reader, XpAbstractFile& file, int64_t offset,
                                   int denominator, bool convertColour, bool rotate, int* rotation);
// The thumbnail turned upright when asked and shrunk into the box (never enlarged).
XpPixmap24NoHandle* XpMrwLoadImageFit(XpImageIo& reader, XpAbstractFile& file, int64_t offset,
                                      int maxWidth, int maxHeight, bool convertColour, bool rotate,
                                      int* rotation);
// The thumbnail squeezed to exactly 160 x 120 when larger, then turned upright.
XpPixmap24NoHandle* XpMrwLoadThumbnail160(XpImageIo& reader, XpAbstractFile& file, int64_t offset,
                                          int* rotation);
