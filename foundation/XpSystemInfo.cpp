/*
 * Answers questions about the system and the running program from the clock, the kernel's random
 * source, the /proc link to the executable and the bytes of program files. A version query turns
 * the path into its native form, opens the file and scans it for the marker that this code also
 * embeds in its own binary. Failures to find a path or version come back as an empty string, not
 * as an error code.
 */
#include "foundation/XpSystemInfo.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/XpFileSys.h"

#ifndef TRAILMARK_FILE_VERSION
#define TRAILMARK_FILE_VERSION "0.0.0.0"
#endif

namespace
{

// Every binary that links the foundation carries its version behind this marker, which
// is what the file-version query looks for (there are no version resources here).
// The prefix is taken from the marker itself, so the text appears once in a binary.
__attribute__((used)) const char kVersionMarker[] =
    "\x01TRAILMARK-FILE-VERSION=" TRAILMARK_FILE_VERSION;

// Version files are programs and libraries: scanning more than this is pointless.
constexpr size_t kMaxScanBytes = size_t(256) << 20;

std::string FindVersionIn(int fd, const std::string& path)
{
    // The prefix runs up to and including the first '=', so the version text starts right after
    // it.
    const std::string_view prefix(
        kVersionMarker, static_cast<size_t>(strchr(kVersionMarker, '=') - kVersionMarker) + 1);
    std::string window;
    char chunk[1 << 16];
    size_t scanned = 0;
    for (;;)
    {
        uint64_t got = 0;
        if (XpFileSys::ReadFully(fd, path, chunk, sizeof chunk, &got) != 0 || got == 0)
            return std::string();
        scanned += got;
        window.append(chunk, got);
        size_t at = window.find(prefix);
        if (at != std::string::npos)
        {
            // The version ends at the zero byte. If that is not in the window yet, the next chunk
            // is appended, unless more than 64 bytes already follow the marker's start.
            size_t end = window.find('\0', at);
            if (end != std::string::npos)
                return window.substr(at + prefix.size(), end - at - prefix.size());
            if (window.size() - at > 64)
                return std::string();
        }
        else if (window.size() > prefix.size())
        {
            // Keeps a tail as long as the prefix, so a marker split across two chunks is still
            // found while the window stays small.
            window.erase(0, window.size() - prefix.size());
        }
        if (scanned > kMaxScanBytes)
            return std::string();
    }
}

} // namespace

XpError XpGetOSVersion(int* platformId, int* majorVersion, int* minorVersion)
{
    if (platformId)
        *platformId = 0;
    if (majorVersion)
        *majorVersion = 0;
    if (minorVersion)
        *minorVersion = 0;
    // Only platformId is required; without it the call fails, with the other outputs already
    // zeroed.
    if (!platformId)
        return XP_E_GENERIC;
    *platformId = 2;
    if (majorVersion)
        *majorVersion = 10;
    if (minorVersion)
        *minorVersion = 0;
    return XP_S_OK;
}

int64_t XpGetTime64()
{
    return static_cast<int64_t>(::time(nullptr));
}

XpString XpCreateGuidString()
{
    uint8_t b[16] = {};
    size_t got = 0;
    while (got < sizeof b)
    {
        // getrandom may deliver fewer bytes than asked, so each pass continues after those already
        // received.
        ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // Only the top bits are replaced: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in the next
    // line.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80); // variant 1
    // Holds the 38 characters and the terminator.
    wchar_t text[40];
    swprintf(text, 40, L"{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
             b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
             b[14], b[15]);
    return XpString(text);
}

XpString XpGetModulePath()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return XpString();
    // readlink adds no terminator, which is why one byte of the buffer was held back.
    exe[n] = '\0';
    return XpFileSys::FromNative(exe);
}

XpString XpGetModuleFolder()
{
    XpString path = XpGetModulePath();
    int slash = path.ReverseFind(L'/');
    // For "/opt/app/run" the slash is at 8, and Left(9) gives "/opt/app/".
    return slash < 0 ? XpString() : path.Left(slash + 1);
}

XpString XpGetFileVersionString(const XpString& path)
{
    const std::string native = XpFileSys::Native(path);
    int fd = -1;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    if (XpFileSys::Open(native, O_RDONLY | O_NONBLOCK, 0, &fd) != 0)
        return XpString();
    std::string version = FindVersionIn(fd, native);
    XpFileSys::Close(fd);
    return XpFileSys::FromNative(version.c_str());
}

XpString XpGetModuleFileVersion(const XpString* path)
{
    return XpGetFileVersionString(path ? *path : XpGetModulePath());
}
