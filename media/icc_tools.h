#pragma once
// Common base of the ICC profile reader's classes, and the 4-character signatures.
// Profiles are big-endian throughout (ICC.1).

#include <cstdint>

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class XpAbstractFile;

class icc_tools
{
public:
    virtual ~icc_tools() = default;

protected:
    // Every number of a profile is read big-endian through the file's byte-order rule.
    static XpError ReadU32(XpAbstractFile& file, uint32_t* value);
    static XpError ReadU16(XpAbstractFile& file, uint16_t* value);
    // Exactly `count` bytes, or the end-of-data error.
    static XpError ReadBytes(XpAbstractFile& file, void* buffer, uint64_t count);
};

// "desc" -> 0x64657363; a text of another length gives -1 (0xFFFFFFFF).
uint32_t IccSignatureToInt(const XpStringA& text);
XpStringA IccIntToSignature(uint32_t signature);
