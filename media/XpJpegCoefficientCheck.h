#pragma once
// The check a re-encoded picture must pass before it may replace the source: read back by
// the library, its frame and the DCT coefficients of every component must be the ones the
// library read from the source. The library's encoder writes any coefficient with the
// standard Huffman tables, also one those tables hold no code for (a size above 10, which
// the source's own tables may hold), and then writes a scan that reads back as other
// values or not at all.
#include <cstdint>
#include <string>

#include "foundation/XpError.h"
#include "media/XpJpegLibrary.h"

class XpAbstractFile;

// `source` still holds `coefficients` (read with jpeg_read_coefficients and not yet
// finished); the new picture starts at `targetStart` in `target`. Compares block row by
// block row, so besides the two pictures' coefficients nothing as large is held. 0 when
// all is the same; XP_E_IMAGE_DATA with `*difference` naming the first place that is not
// (or the new picture cannot be read); or the target's read error. The target is left
// positioned where it was.
XpError XpJpegCompareCoefficients(jpeg_decompress_struct* source, jvirt_barray_ptr* coefficients,
                                  XpAbstractFile& target, int64_t targetStart,
                                  std::string* difference);
