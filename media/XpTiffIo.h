#pragma once
// Checked byte access for the TIFF code: every read either delivers all the bytes asked
// for or fails (memory files report a short read as success), every position is checked
// against the file's size in 64-bit arithmetic before it is used, and the byte order of
// a block is applied per number.

#include <cstdint>

#include "foundation/XpError.h"

class XpAbstractFile;

class XpTiffIo
{
public:
    // The file's size, or -1 when it cannot be told.
    static int64_t Size(XpAbstractFile& file);
    // True when [pos, pos + length) lies inside the file.
    static bool Fits(XpAbstractFile& file, int64_t pos, uint64_t length);
    // Reads exactly `length` bytes at `pos`; XP_E_END_OF_DATA for bytes beyond the end.
    static XpError ReadAt(XpAbstractFile& file, int64_t pos, void* buffer, uint64_t length);
    // Writes exactly `length` bytes at the current position.
    static XpError Write(XpAbstractFile& file, const void* buffer, uint64_t length);
    // Writes at `pos` only when the bytes lie wholly inside the file, so an edit in place
    // never extends it; flushes when asked.
    static XpError OverwriteAt(XpAbstractFile& file, int64_t pos, const void* buffer,
                               uint64_t length, bool flush);

    static uint16_t Get16(const uint8_t* bytes, bool bigEndian);
    static uint32_t Get32(const uint8_t* bytes, bool bigEndian);
    static void Put16(uint8_t* bytes, uint16_t value, bool bigEndian);
    static void Put32(uint8_t* bytes, uint32_t value, bool bigEndian);
    // Reverses the bytes of every `unit`-sized piece of the buffer.
    static void SwapUnits(uint8_t* bytes, uint64_t length, uint32_t unit);
};
