/*
 * Holds the contents of the maker's boxes in memory and declares the functions that fill them from
 * a BmffContext. Profile, LICI and MTSD data hang on the movie, while user metadata goes into a
 * slot the caller supplies, on the movie or on a track. Parts held by value carry a has flag and
 * parts held by pointer are null until read; the parsers test these to detect a repeated box.
 */
#pragma once
// The maker's own "uuid" boxes: "PROF" profiles, "LICI" payloads, "MTSD" position and the
// "USMT" user metadata.

#include "atomline/BmffContext.h"
#include "atomline/BmffSampleEntry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace atomline
{

struct BmffDinf;

struct BmffProfileEntry
{
    // The size may have been cut to the bytes left in the box, so it can differ from the one in
    // the file.
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0;
    uint32_t fields[10] = {}; // FPRF 2, APRF 8, VPRF 10 used
};

struct BmffProfileBox
{
    uint32_t size = 0, type = 0, name = 0;
    uint32_t suffix[3] = {};
    uint8_t version = 0;
    uint32_t flags = 0;
    bool hasFprf = false;
    BmffProfileEntry fprf;
    std::vector<BmffProfileEntry> aprf;
    std::vector<BmffProfileEntry> vprf;
};

struct BmffLici
{
    uint32_t size = 0, type = 0;
    // The two payloads without their 8-byte inner headers.
    std::vector<uint8_t> first, second;
    bool present = false;
};

struct BmffMtsd
{
    uint64_t position = 0, size = 0;
    bool present = false;
};

struct BmffMtdfEntry
{
    uint16_t size = 0;
    uint32_t tag = 0;
    uint16_t value1 = 0, value2 = 0;
    // The last byte stays zero, so at most 31 characters are kept.
    char text[32] = {};
};

struct BmffMtsm;

struct BmffMtdtEntry
{
    uint16_t size = 0;
    uint32_t tag = 0;
    uint16_t value = 0, encoding = 0;
    // The table members are filled when encoding is 0x0101; otherwise the bytes after the fixed
    // fields go to payload.
    uint32_t tableValues[2] = {};
    uint32_t rowCount = 0;
    std::vector<uint32_t> rows; // three words per row
    std::vector<uint8_t> payload;
};

struct BmffMtsm
{
    uint32_t size = 0, type = 0;
    struct
    {
        uint32_t size = 0, type = 0;
        uint8_t version = 0;
        uint32_t flags = 0, fields[5] = {};
    } mthd;
    bool hasMthd = false;
    std::unique_ptr<BmffDinf> dinf;
    std::unique_ptr<BmffStsd> stsd;
    struct
    {
        uint32_t size = 0, type = 0;
        uint8_t version = 0;
        uint32_t flags = 0, count = 0;
        std::vector<uint32_t> entries; // five words each
    } mdst;
    bool hasMdst = false;
    // Declared here and defined in the source file because BmffDinf is incomplete at this point.
    ~BmffMtsm();
};

struct BmffUserMeta
{
    uint32_t size = 0, type = 0, name = 0;
    uint32_t suffix[3] = {};
    struct
    {
        uint32_t size = 0, type = 0;
        std::vector<BmffMtdfEntry> entries;
    } mtdf;
    bool hasMtdf = false;
    struct
    {
        uint32_t size = 0, type = 0;
        std::vector<BmffMtdtEntry> entries;
    } mtdt;
    bool hasMtdt = false;
    std::unique_ptr<BmffMtsm> mtsm;
};

struct BmffMovie;

bool BmffIsMakerSuffix(const uint32_t extended[4]);
// "PROF" at the top level; fullParse decides how an unsupported version is reported.
int BmffParseProfile(BmffContext& ctx, BmffMovie& movie, uint32_t size, bool fullParse,
                     uint64_t end);
int BmffParseLici(BmffContext& ctx, BmffMovie& movie, uint32_t size, uint64_t end);
void BmffNoteMtsd(BmffContext& ctx, BmffMovie& movie, uint64_t start, uint64_t size);
int BmffParseUserMeta(BmffContext& ctx, std::unique_ptr<BmffUserMeta>& slot, uint32_t size,
                      uint64_t end);
uint32_t BmffProfileSize(const BmffProfileBox& prof);
uint32_t BmffUserMetaSize(BmffUserMeta& meta);

} // namespace atomline
