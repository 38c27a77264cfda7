#pragma once
// Single EXIF fields changed directly in a file: bytes are overwritten in place, never
// moved, and the file never grows. headerPos is the file position of the TIFF block's
// first byte; all offsets found in the block count from it.
//
// Results: 0; XP_E_IMAGE_ITEM_MISSING (0x8601) a needed entry is missing;
// XP_E_IMAGE_DATA (0x8602) the block is unusable or a value would lie outside the file;
// XP_E_OUT_OF_MEMORY; otherwise the error of the failing write.

#include <cstdint>

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"

class XpAbstractFile;

// Finds an entry of the IFD at ifdPos with the wanted tag, a count within
// [minCount, maxCount] and the type (or alternativeType when that is not 0). Unless
// noBoundsCheck is set the whole value, base + value field + its byte length, must lie
// inside the file. Returns base + value field (0 when not found); index receives the
// entry's number.
int64_t XpTiffInPlaceFindEntry(XpAbstractFile& file, int64_t ifdPos, bool bigEndian, int64_t base,
                               uint16_t tag, uint16_t type, uint16_t alternativeType,
                               uint32_t minCount, uint32_t maxCount, bool noBoundsCheck,
                               int* index);

// DateTime (306) of IFD0 and IFD1; the maker's copy follows when it matched before;
// with touchFile the file's modification time becomes the date.
XpError XpTiffInPlaceSetDateTime(XpAbstractFile& file, int64_t headerPos, const XpDateTime& time,
                                 bool touchFile);
XpError XpTiffInPlaceSetDateTimeOriginal(XpAbstractFile& file, int64_t headerPos,
                                         const XpDateTime& time);
XpError XpTiffInPlaceRotateOrientation(XpAbstractFile& file, int64_t headerPos, int quarterTurns);
// Removes every GPS IFD pointer of IFD0 and overwrites the GPS directory it pointed to,
// entries and values, with zeros, so no position stays in the file.
XpError XpTiffInPlaceRemoveGPSPointer(XpAbstractFile& file, int64_t headerPos);
// JPEG files whose TIFF block starts at file offset 12.
XpError XpTiffInPlaceSetMakerPreview(XpAbstractFile& file, uint32_t offset, uint32_t length);
XpError XpTiffInPlaceSetMakerNoteValue(XpAbstractFile& file, int64_t headerPos, uint32_t value,
                                       bool requireHeader);
XpError XpTiffInPlaceWriteMakerNoteDate(XpAbstractFile& file, int64_t headerPos,
                                        const XpDateTime& time);
// False when the maker's date entry cannot be found; matches tells whether it equals
// IFD0's DateTime.
bool XpTiffInPlaceCheckMakerNoteDate(XpAbstractFile& file, int64_t headerPos, bool* matches);
