#pragma once
// A trailer some programs append behind a JPEG picture (tagged "AXS!" big-endian or
// "AXS*" little-endian): a 12-byte header and a table of 12-byte entries (name, size,
// offset), closed by a 12-byte footer at the file's end whose second number is where the
// header lies. Its offsets count from the file's first byte, so a trailer that moves with
// the picture's growth must have them corrected.

#include <cstdint>

#include "foundation/XpError.h"

class XpAbstractFile;

// Corrects, in `target`, the offsets of such a trailer copied from `source`, where every
// byte from `sourceFrom` to the source's end moved by `shift` bytes; offsets that led
// into those bytes move with them, others stay. A source without such a trailer there
// changes nothing.
XpError XpAfcpRepoint(XpAbstractFile& source, XpAbstractFile& target, int64_t sourceFrom,
                      int64_t shift);
