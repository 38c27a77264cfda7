#pragma once
// Where another maker's note reaches. Cameras often declare only the note's own
// directory as its byte count, while its entries point further: sub-directories right
// behind it, a trailing directory, a preview picture elsewhere in the EXIF block or
// behind the end of the picture. Such a note can only be kept by keeping every byte it
// reaches where it was, so the writer has to know all of them.

#include <cstdint>
#include <vector>

class XpAbstractFile;

// A run of bytes counted from the TIFF header.
struct XpByteRange
{
    uint64_t offset = 0;
    uint64_t length = 0;
    uint64_t End() const { return offset + length; }
    bool operator==(const XpByteRange&) const = default;
};

class XpMakerNoteReach
{
public:
    // The ranges the note at `noteOffset` (from the TIFF header at `tiffHeader`, with
    // `noteLength` declared bytes) reaches, its declared bytes first. A note whose
    // directory cannot be found, or whose entries point before the note or outside the
    // file, is taken to reach its declared bytes only: its offsets count from some other
    // place (many notes count from their own start), and a guess would pin bytes that
    // are not the note's.
    static std::vector<XpByteRange> Find(XpAbstractFile& file, int64_t tiffHeader, bool bigEndian,
                                         uint32_t noteOffset, uint32_t noteLength);
};
