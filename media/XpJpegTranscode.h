#pragma once
// The lossless rewrite of a JPEG file with a new EXIF segment: the coefficients are
// copied by the JPEG library (never decoded to pixels), the other APPn and COM segments
// are carried over, and whatever follows the picture (multi-picture images, a maker's
// preview block, appended data) is copied unchanged with its pointers corrected. A scan
// the library re-encodes is read back and must hold the source's coefficients; a source
// whose compressed data the library cannot read whole is refused (XP_E_IMAGE_DATA, the
// reason on the diagnostic output).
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
    Auto,        // copy the scan's own bytes where the library would write the same
    LibraryOnly, // always let the library decode and encode the coefficients
};

// Writes the target from the source with `segment` (the new EXIF APP1 data, may be
// empty) in place of the source's EXIF segments. `tree` is the source's tag tree (for
// the maker's out-of-segment preview block); `sourceTiffHeader` the file position of the
// source's TIFF header (-1 when it has none).
XpError XpJpegTranscode(XpAbstractFile& source, XpAbstractFile& target, std::string_view segment,
                        const XpTiffTagManager* tree, int64_t sourceTiffHeader,
                        XpJpegTranscodeMode mode = XpJpegTranscodeMode::Auto,
                        bool* usedFastPath = nullptr);
