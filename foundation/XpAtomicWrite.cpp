#include "foundation/XpAtomicWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/XpFileSys.h"
#include "foundation/XpTemporaryFile.h"

namespace
{

int WriteAndSync(int fd, const std::string& path, std::string_view bytes)
{
    uint64_t done = 0;
    int err = XpFileSys::WriteFully(fd, path, bytes.data(), bytes.size(), &done);
    if (err == 0 && done != bytes.size())
        err = EIO;
    if (err == 0)
        err = XpFileSys::Sync(fd, path);
    return err;
}

} // namespace

XpError XpWriteFileAtomically(const std::string& nativePath, std::string_view bytes,
                              mode_t newFileMode)
{
    struct stat existing
    {
    };
    mode_t mode = newFileMode;
    bool keepMode = XpFileSys::Stat(nativePath, &existing) == 0;
    if (keepMode)
        mode = existing.st_mode & 07777;

    // A write killed earlier left its temporary file; no one holds it any more.
    const std::string folder = XpFolderOf(nativePath);
    XpRemoveStaleTemporaries(folder);
    XpTemporaryFile temporary;
    if (const XpError created = temporary.Create(folder, mode); created != XP_S_OK)
        return created;
    int err = WriteAndSync(temporary.Fd(), temporary.Path(), bytes);
    // open() applied the umask; an existing file's bits are restored exactly.
    if (err == 0 && keepMode)
        err = XpFileSys::Chmod(temporary.Path(), mode);
    if (err == 0)
        err = XpFileSys::Rename(temporary.Path(), nativePath);
    if (err != 0)
        return XpFileSys::ErrorOf(err, nativePath);
    temporary.Keep();
    return XP_S_OK;
}
