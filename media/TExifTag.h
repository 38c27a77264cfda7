#pragma once
// Typed look-ups of single values in one IFD. A missing entry, another type or an index
// out of range gives 0 or an empty text; these never fail otherwise.

#include <cstdint>

#include "foundation/XpString.h"

class XpTiffTagIFD;

namespace TExifTag
{

uint8_t FindByte(const XpTiffTagIFD& ifd, uint16_t tag, uint32_t index = 0);
uint16_t FindShort(const XpTiffTagIFD& ifd, uint16_t tag, bool recursive = false);
// IFD-pointer entries never match.
uint32_t FindLong(const XpTiffTagIFD& ifd, uint16_t tag, uint32_t index = 0);
// The text up to its first NUL of an ASCII (or EXIF 3.0 UTF-8) entry.
XpStringA FindAscii(const XpTiffTagIFD& ifd, uint16_t tag, bool recursive = false);
XpString FindAsciiString(const XpTiffTagIFD& ifd, uint16_t tag, bool recursive = false);

} // namespace TExifTag
