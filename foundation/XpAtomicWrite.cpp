/*
 * Replaces a file by building its successor beside it and renaming that into place, so a reader
 * opening the path finds either the old bytes or the new. XpWriteFileAtomically first resolves
 * links to the real target, then creates the temporary file in the target's folder, since a rename
 * works only within one file system. Writing, syncing, restoring the mode and renaming run in that
 * order, and the first errno skips the rest. XpKeepAside stores its copies through the same path.
 */
#include "foundation/XpAtomicWrite.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include "foundation/XpFileSys.h"
#include "foundation/XpTemporaryFile.h"

namespace
{

int WriteAndSync(int fd, const std::string& path, std::string_view bytes)
{
    uint64_t done = 0;
    int err = XpFileSys::WriteFully(fd, path, bytes.data(), bytes.size(), &done);
    // A short write without an errno still counts as a failure, or a truncated file would be
    // renamed over the good one.
    if (err == 0 && done != bytes.size())
        err = EIO;
    if (err == 0)
        err = XpFileSys::Sync(fd, path);
    return err;
}

} // namespace

int XpFollowLinks(const std::string& path, std::string* target)
{
    *target = path;
    // The system's own limit on links followed in one lookup; a loop ends there too.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info
        {
        };
        const int err = XpFileSys::StatNoFollow(*target, &info);
        // A missing name ends the walk successfully, which lets a dangling link's target be
        // created.
        if (err == ENOENT || (err == 0 && !S_ISLNK(info.st_mode)))
            return 0;
        if (err != 0)
            return err;
        char next[PATH_MAX];
        const ssize_t length = ::readlink(target->c_str(), next, sizeof next);
        if (length < 0)
            return errno;
        // readlink cuts long targets silently, so a completely filled buffer may hold only part of
        // the path.
        if (size_t(length) >= sizeof next)
            return ENAMETOOLONG;
        // A relative link counts from the folder of the link itself: "conf/b" found at /home/a
        // becomes /home/conf/b.
        const std::string link(next, size_t(length));
        *target = link.starts_with('/') ? link : XpFolderOf(*target) + "/" + link;
    }
    return ELOOP;
}

XpError XpWriteFileAtomically(const std::string& linkOrPath, std::string_view bytes,
                              mode_t newFileMode)
{
    // A rename over a link would put a plain file in its place.
    std::string nativePath;
    if (const int err = XpFollowLinks(linkOrPath, &nativePath); err != 0)
        return XpFileSys::ErrorOf(err, linkOrPath);
    struct stat existing
    {
    };
    mode_t mode = newFileMode;
    bool keepMode = XpFileSys::Stat(nativePath, &existing) == 0;
    // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the
    // file type.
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
    // Content and mode are final before this step, so the target name never shows a half-prepared
    // file.
    if (err == 0)
        err = XpFileSys::Rename(temporary.Path(), nativePath);
    if (err != 0)
        return XpFileSys::ErrorOf(err, nativePath);
    temporary.Keep();
    return XP_S_OK;
}

XpError XpKeepAside(const std::string& nativePath, std::string_view bytes)
{
    // Tries ".bad", then ".bad-2" up to ".bad-999", and gives up when all are taken.
    for (int n = 1; n < 1000; ++n)
    {
        const std::string aside =
            nativePath + ".bad" + (n == 1 ? std::string() : "-" + std::to_string(n));
        struct stat info
        {
        };
        // Links are not followed, so even a dangling link counts as a taken name. Any stat error
        // ends the search, and the write then reports what is wrong.
        if (XpFileSys::StatNoFollow(aside, &info) == 0)
            continue;
        return XpWriteFileAtomically(aside, bytes, 0600);
    }
    return XP_E_ALREADY_EXISTS;
}
