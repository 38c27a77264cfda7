/*
 * Moves bytes between a file and plain buffers, and packs or unpacks 16- and 32-bit numbers in
 * either byte order. ReadAt and OverwriteAt ask Fits before they seek, then compare the
 * transferred byte count with the requested one, so a short transfer becomes an error. Write
 * starts at the current position without a range test and can therefore extend the file.
 */
#include "media/XpTiffIo.h"

#include <algorithm>

#include "foundation/XpAbstractFile.h"

int64_t XpTiffIo::Size(XpAbstractFile& file)
{
    return file.GetSize();
}

bool XpTiffIo::Fits(XpAbstractFile& file, int64_t pos, uint64_t length)
{
    const int64_t size = Size(file);
    if (pos < 0 || size < 0 || pos > size)
        return false;
    // Subtracting avoids the overflow that pos + length could cause. With size 100 and pos 96, a
    // length of 4 fits and 5 does not.
    return length <= uint64_t(size - pos);
}

XpError XpTiffIo::ReadAt(XpAbstractFile& file, int64_t pos, void* buffer, uint64_t length)
{
    if (!Fits(file, pos, length))
        return XP_E_END_OF_DATA;
    if (XpError error = file.Seek(pos, XP_SEEK_BEGIN); error != XP_S_OK)
        return error;
    if (length == 0)
        return XP_S_OK;
    uint64_t got = 0;
    if (XpError error = file.Read(buffer, length, &got); error != XP_S_OK)
        return error;
    return got == length ? XP_S_OK : XP_E_END_OF_DATA;
}

XpError XpTiffIo::Write(XpAbstractFile& file, const void* buffer, uint64_t length)
{
    if (length == 0)
        return XP_S_OK;
    uint64_t written = 0;
    if (XpError error = file.Write(buffer, length, &written); error != XP_S_OK)
        return error;
    return written == length ? XP_S_OK : XP_E_DISK_FULL;
}

XpError XpTiffIo::OverwriteAt(XpAbstractFile& file, int64_t pos, const void* buffer,
                              uint64_t length, bool flush)
{
    if (!Fits(file, pos, length))
        return XP_E_IMAGE_DATA;
    if (XpError error = file.Seek(pos, XP_SEEK_BEGIN); error != XP_S_OK)
        return error;
    uint64_t written = 0;
    XpError error =
        flush ? file.WriteAndFlush(buffer, length, &written) : file.Write(buffer, length, &written);
    if (error != XP_S_OK)
        return error;
    return written == length ? XP_S_OK : XP_E_DISK_FULL;
}

uint16_t XpTiffIo::Get16(const uint8_t* b, bool bigEndian)
{
    return bigEndian ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
}

uint32_t XpTiffIo::Get32(const uint8_t* b, bool bigEndian)
{
    // Each byte is widened before the shift, since a promoted int cannot hold 0x80 or more shifted
    // left by 24.
    if (bigEndian)
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

void XpTiffIo::Put16(uint8_t* b, uint16_t value, bool bigEndian)
{
    b[bigEndian ? 0 : 1] = uint8_t(value >> 8);
    b[bigEndian ? 1 : 0] = uint8_t(value);
}

void XpTiffIo::Put32(uint8_t* b, uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        b[bigEndian ? 3 - i : i] = uint8_t(value >> (8 * i));
}

void XpTiffIo::SwapUnits(uint8_t* bytes, uint64_t length, uint32_t unit)
{
    // A unit of 0 would never advance the loop below. For a rational the unit is 4, so its 8 bytes
    // become two separately reversed halves and the numerator stays first.
    if (unit < 2)
        return;
    for (uint64_t at = 0; at + unit <= length; at += unit)
        std::reverse(bytes + at, bytes + at + unit);
}
