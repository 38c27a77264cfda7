#include "foundation/XpAtomicWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "foundation/XpFileSys.h"

namespace {

// A name beside the target that no other writer of this process or another one picks.
std::string TemporaryNameFor(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

int WriteAndSync(const std::string& path, std::string_view bytes, mode_t mode)
{
    int fd = -1;
    int err = XpFileSys::Open(path, O_WRONLY | O_CREAT | O_EXCL, mode, &fd);
    if (err != 0)
        return err;
    uint64_t done = 0;
    err = XpFileSys::WriteFully(fd, path, bytes.data(), bytes.size(), &done);
    if (err == 0 && done != bytes.size())
        err = EIO;
    if (err == 0)
        err = XpFileSys::Sync(fd, path);
    XpFileSys::Close(fd);
    return err;
}

} // namespace

XpError XpWriteFileAtomically(const std::string& nativePath, std::string_view bytes, mode_t newFileMode)
{
    struct stat existing {};
    mode_t mode = newFileMode;
    bool keepMode = XpFileSys::Stat(nativePath, &existing) == 0;
    if (keepMode)
        mode = existing.st_mode & 07777;

    const std::string temporary = TemporaryNameFor(nativePath);
    int err = WriteAndSync(temporary, bytes, mode);
    // open() applied the umask; an existing file's bits are restored exactly.
    if (err == 0 && keepMode)
        err = XpFileSys::Chmod(temporary, mode);
    if (err == 0)
        err = XpFileSys::Rename(temporary, nativePath);
    if (err != 0) {
        ::unlink(temporary.c_str());
        return XpFileSys::ErrorOf(err, nativePath);
    }
    return XP_S_OK;
}
