#include "foundation/XpFileSys.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace XpFileSys
{

namespace
{

// The kernel moves at most this much per call; larger transfers loop.
constexpr uint64_t kMaxChunk = 0x7ffff000;

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

std::string Native(const XpString& path)
{
    const XpStringA narrow = path.ToNarrow();
    return std::string(narrow.GetString(), static_cast<size_t>(narrow.GetLength()));
}

XpString FromNative(const char* path)
{
    return XpStringA(path).ToWide();
}

bool ParentFolderExists(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(ParentOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

XpError ErrorOf(int errnoValue, const std::string& path)
{
    const bool parentMissing = errnoValue == ENOENT && !ParentFolderExists(path);
    return XpErrorFromErrno(errnoValue, parentMissing);
}

int Open(const std::string& path, int flags, mode_t mode, int* fd)
{
    *fd = -1;
    if (int injected = XpFileFaultCheck(XpFileCall::Open, path.c_str()))
        return injected;
    int result;
    do
    {
        result = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return errno;
    *fd = result;
    return 0;
}

void Close(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

int ReadFully(int fd, const std::string& path, void* buffer, uint64_t count, uint64_t* done)
{
    *done = 0;
    if (int injected = XpFileFaultCheck(XpFileCall::Read, path.c_str()))
        return injected;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (*done < count)
    {
        const uint64_t want = std::min<uint64_t>(count - *done, kMaxChunk);
        const ssize_t got = ::read(fd, bytes + *done, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        *done += static_cast<uint64_t>(got);
    }
    return 0;
}

int WriteFully(int fd, const std::string& path, const void* buffer, uint64_t count, uint64_t* done)
{
    *done = 0;
    if (int injected = XpFileFaultCheck(XpFileCall::Write, path.c_str()))
        return injected;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (*done < count)
    {
        const uint64_t want = std::min<uint64_t>(count - *done, kMaxChunk);
        const ssize_t put = ::write(fd, bytes + *done, want);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return ENOSPC;
        *done += static_cast<uint64_t>(put);
    }
    return 0;
}

int Sync(int fd, const std::string& path)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Sync, path.c_str()))
        return injected;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int Truncate(int fd, const std::string& path, int64_t size)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Truncate, path.c_str()))
        return injected;
    int result;
    do
    {
        result = ::ftruncate(fd, size);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int Seek(int fd, int64_t offset, int whence, int64_t* position)
{
    const off_t result = ::lseek(fd, offset, whence);
    if (result < 0)
        return errno;
    if (position != nullptr)
        *position = result;
    return 0;
}

int Stat(const std::string& path, struct stat* info)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Stat, path.c_str()))
        return injected;
    return ::stat(path.c_str(), info) == 0 ? 0 : errno;
}

int StatNoFollow(const std::string& path, struct stat* info)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Stat, path.c_str()))
        return injected;
    return ::lstat(path.c_str(), info) == 0 ? 0 : errno;
}

int FStat(int fd, const std::string& path, struct stat* info)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Stat, path.c_str()))
        return injected;
    return ::fstat(fd, info) == 0 ? 0 : errno;
}

int BirthTime(const std::string& path, int fd, struct timespec* birth)
{
    struct statx info
    {
    };
    const int result = fd >= 0
                           ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &info)
                           : ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info);
    if (result != 0)
        return errno;
    const struct statx_timestamp& stamp =
        (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    birth->tv_sec = stamp.tv_sec;
    birth->tv_nsec = stamp.tv_nsec;
    return 0;
}

int SetTimes(const std::string& path, const struct timespec times[2])
{
    if (int injected = XpFileFaultCheck(XpFileCall::SetTimes, path.c_str()))
        return injected;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

int Chmod(const std::string& path, mode_t mode)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Chmod, path.c_str()))
        return injected;
    return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

int Rename(const std::string& from, const std::string& to)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Rename, from.c_str()))
        return injected;
    if (int injected = XpFileFaultCheck(XpFileCall::Rename, to.c_str()))
        return injected;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Unlink(const std::string& path)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Unlink, path.c_str()))
        return injected;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int RemoveDir(const std::string& path)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Unlink, path.c_str()))
        return injected;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int RenameExchange(const std::string& first, const std::string& second)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Rename, first.c_str()))
        return injected;
    if (int injected = XpFileFaultCheck(XpFileCall::Rename, second.c_str()))
        return injected;
    const int result =
        ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
    return result == 0 ? 0 : errno;
}

int MakeDir(const std::string& path, mode_t mode)
{
    if (int injected = XpFileFaultCheck(XpFileCall::MakeDir, path.c_str()))
        return injected;
    return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno;
}

int OpenDir(const std::string& path, int* fd)
{
    *fd = -1;
    if (int injected = XpFileFaultCheck(XpFileCall::OpenDir, path.c_str()))
        return injected;
    int result;
    do
    {
        result = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return errno;
    *fd = result;
    return 0;
}

int ListNames(const std::string& path, std::vector<std::string>* names)
{
    names->clear();
    int fd = -1;
    const int failure = OpenDir(path, &fd);
    if (failure != 0)
        return failure;
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr)
    {
        const int error = errno;
        ::close(fd);
        return error;
    }
    while (const struct dirent* entry = ::readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names->push_back(name);
    }
    ::closedir(folder);
    return 0;
}

bool IsReadOnlyMode(mode_t mode)
{
    return (mode & S_IWUSR) == 0;
}

int RealPath(const std::string& path, std::string* real)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Stat, path.c_str()))
        return injected;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return errno;
    *real = resolved;
    std::free(resolved);
    return 0;
}

int Chown(const std::string& path, uid_t owner, gid_t group)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Chmod, path.c_str()))
        return injected;
    return ::chown(path.c_str(), owner, group) == 0 ? 0 : errno;
}

int StartWriteBack(int fd, const std::string& path)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Sync, path.c_str()))
        return injected;
    int result;
    do
    {
        result = ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int SyncFolder(const std::string& path)
{
    int fd = -1;
    int failure = OpenDir(path, &fd);
    // A folder one may write but not list cannot be opened to flush it.
    if (failure == EACCES || failure == EPERM)
        return 0;
    if (failure != 0)
        return failure;
    failure = Sync(fd, path);
    ::close(fd);
    // File systems that keep no flushable folders say so; nothing is lost there.
    return failure == EINVAL || failure == ENOTSUP || failure == EOPNOTSUPP ? 0 : failure;
}

} // namespace XpFileSys
