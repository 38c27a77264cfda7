/*
 * Recognises a trailer by the last 12 bytes of the source, checks that footer and header agree,
 * and then patches offsets in the target. Offsets are read from the source, where they still have
 * their old values, and written to the target at the old position plus the shift. A trailer that
 * is not recognised is no error: the function returns success before it has written anything.
 */
#include "media/XpAfcpTrailer.h"

#include <cstring>
#include <vector>

#include "foundation/XpAbstractFile.h"
#include "media/XpTiffIo.h"

namespace
{

constexpr size_t kPart = 12; // header, footer and each entry
constexpr uint32_t kMaxEntries = 4096;

// The byte order a header or footer names; false when the bytes are neither.
bool OrderOf(const uint8_t* bytes, bool* bigEndian)
{
    if (std::memcmp(bytes, "AXS", 3) != 0 || (bytes[3] != '!' && bytes[3] != '*'))
        return false;
    *bigEndian = bytes[3] == '!';
    return true;
}

XpError Overwrite32(XpAbstractFile& file, int64_t at, uint32_t value, bool bigEndian)
{
    uint8_t bytes[4];
    XpTiffIo::Put32(bytes, value, bigEndian);
    return XpTiffIo::OverwriteAt(file, at, bytes, 4, false);
}

} // namespace

XpError XpAfcpRepoint(XpAbstractFile& source, XpAbstractFile& target, int64_t sourceFrom,
                      int64_t shift)
{
    const int64_t sourceSize = XpTiffIo::Size(source);
    const int64_t targetSize = XpTiffIo::Size(target);
    // Header and footer alone need 24 bytes behind `sourceFrom`.
    if (shift == 0 || sourceSize < sourceFrom + int64_t(2 * kPart) || targetSize < 0)
        return XP_S_OK;
    const int64_t end = target.Tell();
    uint8_t footer[kPart];
    bool bigEndian = false;
    if (XpTiffIo::ReadAt(source, sourceSize - int64_t(kPart), footer, kPart) != XP_S_OK ||
        !OrderOf(footer, &bigEndian))
        return XP_S_OK;
    const int64_t start = XpTiffIo::Get32(footer + 4, bigEndian);
    uint8_t header[kPart];
    bool headerOrder = false;
    // Only a trailer wholly in the bytes that moved, its header where the footer says.
    if (start < sourceFrom || start + int64_t(2 * kPart) > sourceSize ||
        XpTiffIo::ReadAt(source, start, header, kPart) != XP_S_OK ||
        !OrderOf(header, &headerOrder) || headerOrder != bigEndian)
        return XP_S_OK;
    const uint32_t count = XpTiffIo::Get16(header + 6, bigEndian);
    // The table must end before the footer begins: with 3 entries, header and table take 12 * 4 =
    // 48 bytes from `start`.
    if (count > kMaxEntries || start + int64_t(kPart) * (1 + count) > sourceSize - int64_t(kPart))
        return XP_S_OK;
    std::vector<uint8_t> table(kPart * count);
    XpError error = XpTiffIo::ReadAt(source, start + int64_t(kPart), table.data(), table.size());
    if (error != XP_S_OK)
        return error;
    const auto moved = [shift](int64_t offset) { return uint32_t(offset + shift); };
    if (start + shift < 0 || start + shift > int64_t(UINT32_MAX))
        return XP_E_IMAGE_DATA;
    // The footer keeps its distance from the file's end, and its second number sits at byte 4.
    error = Overwrite32(target, sourceSize - int64_t(kPart) + shift + 4, moved(start), bigEndian);
    for (uint32_t i = 0; i < count && error == XP_S_OK; ++i)
    {
        // With `sourceFrom` 1000 and a shift of 50, an offset of 1200 becomes 1250 while one of
        // 400 stays.
        const int64_t offset = XpTiffIo::Get32(&table[kPart * i + 8], bigEndian);
        if (offset < sourceFrom || offset >= sourceSize)
            continue;
        if (offset + shift > int64_t(UINT32_MAX))
            return XP_E_IMAGE_DATA;
        // Entry 0 follows the header, so its offset field lies 12 + 8 = 20 bytes behind the moved
        // header.
        error = Overwrite32(target, start + shift + int64_t(kPart * (i + 1)) + 8, moved(offset),
                            bigEndian);
    }
    if (error == XP_S_OK)
        error = target.Seek(end, XP_SEEK_BEGIN);
    return error;
}
