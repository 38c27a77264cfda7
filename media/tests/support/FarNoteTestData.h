#pragma once
// JPEG files whose maker note reaches beyond its declared byte count, laid out the way
// real cameras do it, with every byte range the note's offsets reach named, so a test
// can check that each still reads the same after a write.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "media/XpMakerNoteReach.h"

enum class FarNote
{
    // An "OLYMP" note declaring only its directory; its values and its Equipment and
    // CameraSettings sub-directories follow right behind the count.
    SubIfdsBehind,
    // A "Nikon" note with its own TIFF header whose PreviewIFD and preview picture lie in
    // the EXIF block behind the count.
    PreviewBehind,
    // A "Nikon" note whose NEFBitDepth value and scan directory sit at its end, behind
    // the count.
    TrailingIfd,
    // An "OLYMP" note whose CameraSettings point at a preview picture appended behind the
    // picture's end.
    PreviewAfterPicture,
    // An "OLYMPUS\0II\3\0" note (type 2) whose offsets count from its own first byte, its
    // values and sub-directories behind the count.
    OffsetsFromNoteStart,
    // A "Nikon" note whose scan directory at its end is empty.
    EmptyIfdAtEnd,
    // A "SONY DSC " note whose entry 0x2001 holds a preview block inside the multi-picture
    // image that follows the primary picture.
    PreviewInMultiPicture,
    // A "SONY DSC " note one of whose values lies before it, in the Exif IFD's values.
    ValueBeforeNote,
    // A note without a header whose sub-directory sits in a block of bytes counting its
    // offsets from the block's first byte; its value runs 4 bytes past the declared count.
    BlockRelativeValue,
};

struct FarNoteSpec
{
    FarNote kind = FarNote::SubIfdsBehind;
    bool bigEndian = false;
    // The note starts no earlier than this offset from the TIFF header: room the camera
    // left before it (0: right behind the Exif IFD's values).
    uint32_t noteAt = 0;
    std::string preview; // the preview picture; a small JPEG when empty
    bool jfif = false;   // a JFIF APP0 before the EXIF segment
};

struct FarNoteFile
{
    std::string jpeg;
    int64_t tiffHeader = 0; // file position of the TIFF header
    std::string preview;
    // Each byte range the note's offsets reach, from the TIFF header, the note first. A
    // range behind the picture may move with it.
    std::vector<std::pair<std::string, XpByteRange>> reached;
    // The block that entry 0x2001 points at (PreviewInMultiPicture).
    std::string makerBlock;
};

FarNoteFile BuildFarNoteFile(const FarNoteSpec& spec);
