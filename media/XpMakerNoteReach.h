#pragma once
// Where another maker's note reaches. Cameras often declare only the note's own
// directory as its byte count, while its entries point further: sub-directories right
// behind it, a trailing directory, a preview picture elsewhere in the EXIF block or
// behind the end of the picture. Such a note can only be kept by keeping every byte it
// reaches, so the writer has to know all of them, and where each is pointed at from.

#include <cstdint>
#include <string_view>
#include <utility>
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

// One directory or value the note reaches, and the 4-byte offset inside the note that
// leads to it (from the TIFF header; -1 for the note's first directory, which nothing
// inside the note points at), with the place that offset counts from (from the TIFF
// header: the header itself, the note's first byte, a block of the note that counts from
// its own start, or the file's first byte, before the header). A writer that moves the
// value corrects the offset only by as far as the value moved away from that place.
struct XpNoteValue
{
    XpByteRange range;
    int64_t pointerAt = -1;
    int64_t base = 0;
    bool operator==(const XpNoteValue&) const = default;
};

// How a note is laid out: directories, or (for makers whose notes are no directory) a
// preview whose offset and length sit at fixed places in the note.
enum class XpNoteLayout
{
    Directories,
    FixedPreview,
};

// How a note was read and all it reaches. Offsets from the TIFF header.
struct XpNoteWalk
{
    XpByteRange declared;
    // Where the note's offsets count from (the TIFF header, the note's first byte, or
    // the note's own TIFF header) and in which byte order its numbers are written.
    int64_t base = 0;
    bool bigEndian = false;
    XpNoteLayout layout = XpNoteLayout::Directories;
    // The maker's tags of a preview's start and length, in that order.
    std::vector<std::pair<uint16_t, uint16_t>> previewTags;
    uint64_t directory = 0; // the note's first directory
    // Where the bytes the note was read from end (its EXIF block; 0: the file's end).
    // An empty or unreadable directory right behind the note is only believed before it.
    uint64_t limit = 0;
    // Empty when no directory of the note could be found: then it reaches its declared
    // bytes only, as far as anyone can tell.
    std::vector<XpNoteValue> values;

    bool Walked() const { return !values.empty(); }
    // The declared bytes first, then every directory and value.
    std::vector<XpByteRange> Ranges() const;
};

class XpMakerNoteReach
{
public:
    // Reads the note at `noteOffset` (from the TIFF header at file position `tiffHeader`,
    // `noteLength` declared bytes, the block in byte order `bigEndian`). Where its offsets
    // count from is decided by its header and checked against its own entries: every
    // value lies in the file, behind the directory's entry table and not before the note.
    // A note that fits no way of counting is taken to reach its declared bytes only.
    // `make` (the picture's Make) names where that maker keeps its preview's start and
    // length, which are followed wherever they sit in a directory.
    static XpNoteWalk Walk(XpAbstractFile& file, int64_t tiffHeader, bool bigEndian,
                           uint32_t noteOffset, uint32_t noteLength, uint64_t limit = 0,
                           std::string_view make = {});
    // The same note read again in `file` (a copy written from the source), counting its
    // offsets the way `source` found (and within its limit); no values when it no longer
    // reads as that note.
    static XpNoteWalk Rewalk(XpAbstractFile& file, int64_t tiffHeader, const XpNoteWalk& source);
    // Whether two walks read the same note: the same declared bytes, and as many values,
    // each as long and holding the same bytes, offsets inside the note aside (the values
    // they lead to are compared).
    static bool SameValues(XpAbstractFile& a, int64_t headerA, const XpNoteWalk& walkA,
                           XpAbstractFile& b, int64_t headerB, const XpNoteWalk& walkB);
};
