#include "media/XpMovieProbes.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/XpFile.h"
#include "media/XpFormatChecker.h"

namespace
{

// ---- AVI ----------------------------------------------------------------------------------

bool Is(const uint8_t* bytes, const char* code)
{
    return std::memcmp(bytes, code, 4) == 0;
}

uint32_t Le32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

bool ReadExactly(XpFile& file, void* buffer, uint64_t count)
{
    uint64_t got = 0;
    return file.Read(buffer, count, &got) == XP_S_OK && got == count;
}

// Walks RIFF chunks from the file's position while the position stays below `limit`:
// true with the file just after the header of the first chunk with that id. A chunk of
// size 0 ends the search, since stepping over it would never move on.
bool FindChunk(XpFile& file, const char* id, int64_t limit, uint32_t* size)
{
    do
    {
        uint8_t header[8];
        if (!ReadExactly(file, header, sizeof header))
            return false;
        *size = Le32(header + 4);
        if (Is(header, id))
            return true;
        if (*size == 0)
            return false;
        const int64_t body =
            Is(header, "LIST") ? int64_t(*size) : (int64_t(*size) + 1) & ~int64_t(1);
        if (file.Seek(body, XP_SEEK_CURRENT) != XP_S_OK)
            return false;
    } while (file.Tell() < limit);
    return false;
}

// Finds the next list of that type before `limit`; true with the file just after the
// list's type, *end where the list ends.
bool FindList(XpFile& file, const char* type, int64_t limit, int64_t* end)
{
    uint32_t size = 0;
    while (FindChunk(file, "LIST", limit, &size))
    {
        const int64_t start = file.Tell();
        uint8_t listType[4];
        if (!ReadExactly(file, listType, sizeof listType))
            return false;
        *end = start + int64_t(size);
        if (Is(listType, type))
            return true;
        // A list too short for its own type ends where its type does.
        if (size > 4 && file.Seek(*end, XP_SEEK_BEGIN) != XP_S_OK)
            return false;
        if (file.Tell() >= limit)
            return false;
    }
    return false;
}

// The handler of the first video stream header inside the "hdrl" list; false without one.
bool FindVideoHandler(XpFile& file, int64_t hdrlEnd, uint8_t (&handler)[4])
{
    int64_t strlEnd = 0;
    while (file.Tell() < hdrlEnd && FindList(file, "strl", hdrlEnd, &strlEnd))
    {
        uint32_t size = 0;
        if (FindChunk(file, "strh", strlEnd, &size))
        {
            uint8_t codes[8];
            if (!ReadExactly(file, codes, sizeof codes))
                return false;
            if (Is(codes, "vids") || Is(codes, "iavs"))
            {
                std::memcpy(handler, codes + 4, 4);
                return true;
            }
        }
        if (file.Seek(strlEnd, XP_SEEK_BEGIN) != XP_S_OK)
            return false;
    }
    return false;
}

// ---- transport streams --------------------------------------------------------------------

constexpr int kMaxAttempts = 5;
constexpr size_t kSyncWindow = 960;
constexpr size_t kSyncPositions = 576;
constexpr int64_t kScanLimit = 400 * 1024;
constexpr uint8_t kSyncByte = 0x47;

// The packet size (188 or 192) at the first offset in the window where three packets in a
// row start with the sync byte; 0 when there is none.
int FindSync(const uint8_t* window, size_t* offset)
{
    for (size_t i = 0; i < kSyncPositions; ++i)
    {
        if (window[i] != kSyncByte)
            continue;
        *offset = i;
        if (window[i + 188] == kSyncByte && window[i + 376] == kSyncByte)
            return 188;
        if (window[i + 192] == kSyncByte && window[i + 384] == kSyncByte)
            return 192;
    }
    return 0;
}

// The registration descriptor's id in a packet of the program map table, or
// XP_FORMAT_ANY_MOVIE. Every index is checked against the packet before it is read: the
// adaptation field and the pointer field are lengths from the file.
int ExaminePacket(const uint8_t* packet, size_t size)
{
    if (packet[0] != kSyncByte || (packet[1] & 0x40) == 0)
        return XP_FORMAT_ANY_MOVIE;
    const int pid = (packet[1] & 0x1F) << 8 | packet[2];
    const int control = (packet[3] >> 4) & 3;
    if ((pid != 0x81 && pid != 0x100) || (control != 1 && control != 3))
        return XP_FORMAT_ANY_MOVIE;
    const size_t payload = control == 1 ? 4 : 5 + size_t(packet[4]);
    if (payload >= size)
        return XP_FORMAT_ANY_MOVIE;
    const size_t section = payload + 1 + packet[payload];
    if (section + 12 > size || packet[section] != 2)
        return XP_FORMAT_ANY_MOVIE;
    const size_t infoLength = size_t(packet[section + 10] & 0x0F) << 8 | packet[section + 11];
    const size_t end = section + 12 + infoLength;
    for (size_t at = section + 12; at < end && at + 6 <= size; at += size_t(packet[at + 1]) + 2)
    {
        const uint8_t tag = packet[at], length = packet[at + 1];
        if (tag == 5 && length == 11 && Is(packet + at + 2, "TSHV"))
            return XP_FORMAT_MPEG2_TS_TSHV;
        if (tag == 5 && length == 4 && Is(packet + at + 2, "HDMV"))
            return XP_FORMAT_MPEG2_TS_HDMV;
    }
    return XP_FORMAT_ANY_MOVIE;
}

// Reads packets from the sync offset until one cannot be read whole or the reads reach
// 400 KiB into the file.
int ScanPackets(XpFile& file, int64_t sync, int packetSize)
{
    if (file.Seek(sync, XP_SEEK_BEGIN) != XP_S_OK)
        return XP_FORMAT_ANY_MOVIE;
    uint8_t packet[192];
    while (ReadExactly(file, packet, uint64_t(packetSize)) && file.Tell() < kScanLimit)
    {
        const int id = ExaminePacket(packet, size_t(packetSize));
        if (id != XP_FORMAT_ANY_MOVIE)
            return id;
    }
    return XP_FORMAT_ANY_MOVIE;
}

} // namespace

int XpAviGetType(const XpString& path)
{
    XpFile file;
    if (file.OpenPath(path, XP_FILE_READ) != XP_S_OK)
        return XP_FORMAT_ANY_MOVIE;
    uint8_t riff[12];
    if (!ReadExactly(file, riff, sizeof riff) || !Is(riff, "RIFF") || !Is(riff + 8, "AVI "))
        return XP_FORMAT_ANY_MOVIE;
    const int64_t size = file.GetSize();
    const int64_t limit = size < 0 ? std::numeric_limits<int64_t>::max() : size - file.Tell();
    int64_t hdrlEnd = 0;
    uint8_t handler[4];
    if (!FindList(file, "hdrl", limit, &hdrlEnd) || !FindVideoHandler(file, hdrlEnd, handler))
        return XP_FORMAT_ANY_MOVIE;
    if (Is(handler, "dvsd"))
        return XP_FORMAT_AVI_DV;
    if (Is(handler, "MJPG") || Is(handler, "mjpg"))
        return XP_FORMAT_AVI_MJPEG;
    return XP_FORMAT_ANY_MOVIE;
}

int XpMpegPackGetType(const XpString& path)
{
    XpFile file;
    uint8_t start[5];
    if (file.OpenPath(path, XP_FILE_READ) != XP_S_OK || !ReadExactly(file, start, sizeof start))
        return XP_FORMAT_ANY_MOVIE;
    static const uint8_t kPackStart[4] = {0x00, 0x00, 0x01, 0xBA};
    if (std::memcmp(start, kPackStart, 4) != 0)
        return XP_FORMAT_ANY_MOVIE;
    if ((start[4] & 0xF0) == 0x20)
        return XP_FORMAT_MPEG1_SYSTEM;
    if ((start[4] & 0xC0) == 0x40)
        return XP_FORMAT_MPEG2_PROGRAM;
    return XP_FORMAT_ANY_MOVIE;
}

int XpTransportStreamGetType(const XpString& path)
{
    XpFile file;
    if (file.OpenPath(path, XP_FILE_READ) != XP_S_OK)
        return XP_FORMAT_ANY_MOVIE;
    int64_t start = 0;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt)
    {
        uint8_t window[kSyncWindow];
        if (file.Seek(start, XP_SEEK_BEGIN) != XP_S_OK || !ReadExactly(file, window, sizeof window))
            return XP_FORMAT_ANY_MOVIE;
        size_t offset = 0;
        const int packetSize = FindSync(window, &offset);
        if (packetSize == 0)
            return XP_FORMAT_ANY_MOVIE;
        const int64_t sync = start + int64_t(offset);
        const int id = ScanPackets(file, sync, packetSize);
        if (id != XP_FORMAT_ANY_MOVIE)
            return id;
        start = sync + 1;
    }
    return XP_FORMAT_ANY_MOVIE;
}
