/*
 * Holds what is kept from the sample descriptions. BmffStsd owns its entries, and each entry
 * carries room for every coding layout, of which kind names the one that was filled. Child boxes
 * hang off the entry, either decoded as BmffAvcConfig or kept as plain bytes. Entries point back
 * to their list without owning it.
 */
#pragma once
// Sample descriptions ("stsd" and its entries) with their coding fields and child boxes.

#include "atomline/BmffArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace atomline
{

struct BmffUrl;
struct BmffStsd;

struct BmffVisualFields
{
    uint16_t preDefined = 0, reserved = 0;
    uint32_t preDefined2[3] = {};
    uint16_t width = 0, height = 0;
    uint32_t horizontalResolution = 0, verticalResolution = 0, reserved2 = 0;
    uint16_t frameCount = 0;
    uint8_t compressorName[32] = {};
    uint16_t depth = 0, preDefined3 = 0;
};

struct BmffAudioFields
{
    uint16_t version = 0, revision = 0;
    uint32_t vendor = 0;
    uint16_t channelCount = 0, sampleSize = 0, compressionId = 0, packetSize = 0;
    uint32_t sampleRate = 0;
    uint32_t samplesPerPacket = 0, bytesPerPacket = 0, bytesPerFrame = 0, bytesPerSample = 0;
};

struct BmffGrapFields
{
    uint16_t first = 0, second = 0, third = 0;
    uint32_t fourth = 0, fifth = 0;
    uint16_t sixth = 0, seventh = 0;
    uint8_t last = 0;
};

enum class BmffCodingKind
{
    // Remains when an entry was too short for its layout, so the coding fields must not be used.
    None,
    Visual,
    Audio,
    Grap,
    Raw
};

// A plain record that BmffArray stores by size, without constructors or destructors.
struct BmffParameterSet
{
    uint16_t length;
    uint8_t* bytes; // owned by the avcC record
};

struct BmffAvcConfig
{
    uint32_t size = 0, type = 0;
    uint8_t configurationVersion = 0, profile = 0, profileCompatibility = 0, level = 0;
    uint8_t reserved6 = 0, lengthSizeMinusOne = 0, reserved3 = 0, sequenceCount = 0;
    uint8_t pictureCount = 0;
    BmffArray sequenceSets; // BmffParameterSet, 5 per chunk
    BmffArray pictureSets;
    // Needed because the arrays do not free the blocks behind their records.
    ~BmffAvcConfig();
};

struct BmffRawBox
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0;
    std::vector<uint8_t> bytes;
};

struct BmffSampleEntry
{
    uint32_t size = 0, type = 0;
    uint8_t reserved[6] = {};
    uint16_t dataReferenceIndex = 0;
    uint32_t handler = 0;
    const BmffUrl* dataReference = nullptr;
    // Position in the list, counted from 1.
    uint32_t number = 0;
    BmffStsd* stsd = nullptr;
    BmffCodingKind kind = BmffCodingKind::None;
    BmffVisualFields visual;
    BmffAudioFields audio;
    BmffGrapFields grap;
    // Filled for kind Raw alone, with the bytes after the data reference index.
    std::vector<uint8_t> raw;
    std::unique_ptr<BmffRawBox> esds;
    std::unique_ptr<BmffAvcConfig> avcC;
    // Filled in file order; null marks a free slot.
    std::unique_ptr<BmffRawBox> others[3];
};

struct BmffStsd
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0, count = 0;
    std::vector<std::unique_ptr<BmffSampleEntry>> entries;
    // Null for an empty list, so callers must check.
    BmffSampleEntry* First() const { return entries.empty() ? nullptr : entries.front().get(); }
};

} // namespace atomline
