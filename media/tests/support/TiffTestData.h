#pragma once
// Test helpers for TIFF blocks: a byte builder that lays out blocks by hand (so tests do
// not check the writer against itself), a tree of a camera-like layout, and memory
// files over byte vectors.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XpMemoryFile.h"

class XpTiffTagIFD;
class XpTiffTagManager;

// Builds a block byte by byte in one byte order; offsets are block offsets.
class TiffBytes
{
public:
    explicit TiffBytes(bool bigEndian = false) : bigEndian(bigEndian) {}

    TiffBytes& Header(uint32_t ifd0Offset = 8, uint16_t magic = 42);
    TiffBytes& U8(uint8_t value);
    TiffBytes& U16(uint16_t value);
    TiffBytes& U32(uint32_t value);
    TiffBytes& Text(const std::string& text);
    TiffBytes& Raw(const std::vector<uint8_t>& bytes);
    // One 12-byte entry; `value` is the raw 4-byte field as a number in block order.
    TiffBytes& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
    // An entry whose value field holds up to four bytes, left-justified.
    TiffBytes& InlineEntry(uint16_t tag, uint16_t type, uint32_t count,
                           const std::vector<uint8_t>& bytes);
    TiffBytes& PadTo(size_t size);
    void Patch32(size_t at, uint32_t value);

    size_t Size() const { return bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes; }

private:
    bool bigEndian;
    std::vector<uint8_t> bytes;
};

// A memory file holding its own copy of the bytes, positioned at `position`.
struct TiffMemoryFile
{
    explicit TiffMemoryFile(const std::vector<uint8_t>& bytes, int64_t position = 0);
    XpMemoryFile file;
};

std::vector<uint8_t> TiffFileBytes(XpMemoryFile& file);

// What StoreTree gives back: the bytes and what Store reported.
struct StoredBlock
{
    std::vector<uint8_t> bytes;
    uint32_t reported = 0;
};
StoredBlock StoreTree(XpTiffTagManager& manager);

// A camera-like tree: IFD0 (make, model, orientation, resolution, date, Exif and GPS
// pointers), an Exif IFD with an interoperability IFD and the maker's MakerNote (an IFD
// with a sub-IFD), a GPS IFD, and IFD1 describing a JPEG thumbnail.
void BuildCameraTree(XpTiffTagManager& manager, bool bigEndian);

// A minimal JPEG holding the block in its Exif segment (the TIFF header at offset 12).
std::vector<uint8_t> ExifBlockInJpeg(const std::vector<uint8_t>& block);
// The GPS values the camera tree carries: 35 deg 39' 29.16" N, 139 deg 44' 28.86" E,
// 42.5 m below sea level, WGS-84, 2009:03:07 05:04:03, processing method "GPS".
void FillCameraGps(class XpGPSInfo& gps);
