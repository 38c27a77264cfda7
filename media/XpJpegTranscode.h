#pragma once
// The lossless rewrite of a JPEG file with a new EXIF segment: the picture's compressed
// data is never decoded to pixels, the other APPn and COM segments are carried over, and
// whatever follows the picture (multi-picture images, a maker's preview block, appended
// data) is copied unchanged with its pointers corrected.
//
// The picture's own tables, frame and scans go over byte for byte wherever their layout
// can be followed to the EOI: whatever the tables, progressive or arithmetic-coded, and
// with any damage inside a scan kept as it was. Only where it cannot be followed (an EXIF
// or MPF segment inside the frame, a marker that belongs nowhere between segments) does
// the JPEG library read and write the coefficients; then the new scan is read back and
// must hold the source's coefficients, a source the library cannot read whole and clean
// (or a progressive one whose scans stop early) is refused, and the process-wide
// XpJpegTranscodeBudget bounds what such rewrites hold at once. A refusal is
// XP_E_IMAGE_DATA with the reason on the diagnostic output.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/XpError.h"

class XpAbstractFile;
class XpTiffTagIFD;
class XpTiffTagManager;

// One image of a multi-picture (MPF) index: the table entry's place, relative to the MP
// header, and what it says.
struct XpJpegMpEntry
{
    uint32_t entryOffset = 0; // of the 16-byte entry, from the MP header
    uint32_t attribute = 0;
    uint32_t size = 0;
    uint32_t offset = 0; // of the image, from the MP header (0 for the primary)
    bool IsPrimary() const { return (attribute & 0xFFFFFF) == 0x030000; }
};

struct XpJpegMpIndex
{
    bool littleEndian = false;
    std::vector<XpJpegMpEntry> entries;
    bool HasPrimary() const;
};

// Parses the MP index of an APP2 "MPF" segment's data (identifier included); every read
// stays inside the data. False when it holds no usable index.
bool XpJpegParseMpIndex(const uint8_t* data, size_t length, XpJpegMpIndex* index);
// Positions the file at the MP header (just after "MPF" and its zero) of the first APP2
// "MPF" segment; XP_E_IMAGE_ITEM_MISSING when there is none.
XpError XpJpegSeekMpf(XpAbstractFile& file);

// Prepares a tag tree just loaded from the source for writing: DateTime := now, ExifVersion
// "0221" unless the file claims a later version, the maker's preview entry emptied, IFDs
// after IFD1 dropped. Returns IFD0.
XpTiffTagIFD* XpJpegPrepareExifForWrite(XpTiffTagManager& tree);

enum class XpJpegTranscodeMode
{
    Auto,        // carry the frame and scans as they stand where their layout allows it
    LibraryOnly, // always let the library read and write the coefficients
};

// Writes the target from the source with `segment` (the new EXIF APP1 data, may be
// empty) in place of the source's EXIF segments. `tree` is the source's tag tree (for
// the maker's out-of-segment preview block); `sourceTiffHeader` the file position of the
// source's TIFF header (-1 when it has none).
XpError XpJpegTranscode(XpAbstractFile& source, XpAbstractFile& target, std::string_view segment,
                        const XpTiffTagManager* tree, int64_t sourceTiffHeader,
                        XpJpegTranscodeMode mode = XpJpegTranscodeMode::Auto,
                        bool* carried = nullptr);
