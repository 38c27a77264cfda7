/*
 * Copies between file objects in blocks of 4096 bytes and puts a mark behind the copy; a separate
 * helper appends to a file through its path with plain POSIX calls.
 */
#include "PictureReplaceKit.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/XpAbstractFile.h"
#include "foundation/XpFileSys.h"

XpString Wide(const std::string& path)
{
    return XpFileSys::FromNative(path.c_str());
}

XpError CopyWithMark(XpAbstractFile& source, XpAbstractFile& target)
{
    char buffer[4096];
    for (;;)
    {
        uint64_t got = 0;
        const XpError error = source.Read(buffer, sizeof buffer, &got);
        // Bytes that arrive together with an end-of-data result are written before that result
        // ends the loop.
        if (got > 0)
        {
            uint64_t put = 0;
            if (target.Write(buffer, got, &put) != XP_S_OK || put != got)
                return XP_E_CANNOT_WRITE;
        }
        if (error == XP_E_END_OF_DATA || got < sizeof buffer)
            break;
        if (error != XP_S_OK)
            return error;
    }
    uint64_t put = 0;
    return target.Write("+GPS", 4, &put);
}

void AppendByName(const std::string& path, const std::string& bytes)
{
    // Without O_CREAT a missing file stays missing, and the call then does nothing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}
