/*
 * Wraps the Linux file calls in free functions that report failure as a returned errno value, with
 * 0 for success, and hand results back through pointers. Most of them first ask XpFileFaultCheck
 * about the path, and a nonzero answer is returned as if the system had failed, before the real
 * call is made. Where a function takes both a descriptor and a path to read, write, flush or
 * resize a file, the work goes to the descriptor and the path serves that check. ErrorOf turns
 * such a code into an XpError. No state is kept between calls, so whoever opens a descriptor must
 * also close it.
 */
#include "foundation/XpFileSys.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace XpFileSys
{

namespace
{

// The kernel moves at most this much per call; larger transfers loop.
constexpr uint64_t kMaxChunk = 0x7ffff000;

// Works on the text alone, without asking the disk: "/a/b" gives "/a", "/a" gives "/" and "a"
// gives ".".
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // Cutting at index 0 would leave an empty string, which names no folder.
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

// Any failure of stat counts as missing, including a lack of permission on the way. A link to a
// folder counts as a folder.
bool ParentFolderExists(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(ParentOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT has two causes: for "/a/b/c" either c or the folder "/a/b" may be missing. The parent is
// looked up just for that code, and the caller's errno arrives as a value because this lookup may
// overwrite the global one.
XpError ErrorOf(int errnoValue, const std::string& path)
{
    const bool parentMissing = errnoValue == ENOENT && !ParentFolderExists(path);
    return XpErrorFromErrno(errnoValue, parentMissing);
}

// On failure *fd stays -1, which Close ignores, so a caller may close it without testing.
int Open(const std::string& path, int flags, mode_t mode, int* fd)
{
    *fd = -1;
    if (int injected = XpFileFaultCheck(XpFileCall::Open, path.c_str()))
        return injected;
    int result;
    do
    {
        // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
        result = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return errno;
    *fd = result;
    return 0;
}

void Close(int fd)
{
    // A close interrupted by a signal is not repeated: Linux has already released the number, and
    // another thread may have been given it since.
    if (fd >= 0)
        ::close(fd);
}

// The end of the file is a success, so callers must compare *done with count. Asking for 100 bytes
// of a 60-byte file reads 60, then 0, and returns 0 with *done at 60. After an error *done still
// tells how many bytes arrived before it.
int ReadFully(int fd, const std::string& path, void* buffer, uint64_t count, uint64_t* done)
{
    *done = 0;
    if (int injected = XpFileFaultCheck(XpFileCall::Read, path.c_str()))
        return injected;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (*done < count)
    {
        // A request of 5 GiB (5368709120 bytes) takes at least three rounds: 2147479552 twice,
        // then 1073750016.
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

// Unlike ReadFully, a return of 0 means that all count bytes were accepted. They may still sit in
// the system's cache until Sync.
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
        // A write that takes nothing yet reports no error would keep this loop turning forever, so
        // it is treated as a full disk.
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

// position may be null when the caller only wants to move; it is left untouched on failure.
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

// Describes a link itself, where Stat describes its target. A link whose target is gone therefore
// succeeds here and gives ENOENT there.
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

// A descriptor of 0 or more takes precedence; path is used only when fd is negative. The
// modification time stands in where no birth time is recorded.
int BirthTime(const std::string& path, int fd, struct timespec* birth)
{
    struct statx info
    {
    };
    // With AT_EMPTY_PATH the empty name makes statx describe the descriptor itself.
    const int result = fd >= 0
                           ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &info)
                           : ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info);
    if (result != 0)
        return errno;
    // The call can succeed without a birth time, so the mask must be asked which fields were
    // filled in.
    const struct statx_timestamp& stamp =
        (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    birth->tv_sec = stamp.tv_sec;
    birth->tv_nsec = stamp.tv_nsec;
    return 0;
}

// times[0] is the access time and times[1] the modification time.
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

// An existing destination is replaced in one step. Both names are checked for faults, so a test
// can aim at either end. Across file systems the call fails with EXDEV.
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

// Shares the Unlink fault kind with file removal. A folder that still holds entries is refused.
int RemoveDir(const std::string& path)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Unlink, path.c_str()))
        return injected;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

// Swaps two existing entries in one step, so neither name is missing at any moment. A file system
// that cannot do this reports an error, and there is no fallback here.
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

int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Rename, from.c_str()))
        return injected;
    if (int injected = XpFileFaultCheck(XpFileCall::Rename, to.c_str()))
        return injected;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two codes mean that the flag or the call is not supported. Others, such as EEXIST for
    // a taken name, are final answers.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse in the rename itself: a second name that link
    // refuses when taken, then the first name goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

int MakeDir(const std::string& path, mode_t mode)
{
    if (int injected = XpFileFaultCheck(XpFileCall::MakeDir, path.c_str()))
        return injected;
    return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno;
}

// O_DIRECTORY makes a path that is no folder fail with ENOTDIR.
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

// Names come without their folder and in the order the system yields them, unsorted.
int ListNames(const std::string& path, std::vector<std::string>* names)
{
    names->clear();
    int fd = -1;
    const int failure = OpenDir(path, &fd);
    if (failure != 0)
        return failure;
    // On success the stream owns fd and closedir closes it. On failure fd is still ours, and errno
    // is saved first because close may change it.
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

// Only the owner's bit counts: 0444 is read-only, 0644 is not, whoever is asking.
bool IsReadOnlyMode(mode_t mode)
{
    return (mode & S_IWUSR) == 0;
}

// The path must exist. realpath allocates the result itself, hence the free after copying it.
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

// Shares the Chmod fault kind.
int Chown(const std::string& path, uid_t owner, gid_t group)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Chmod, path.c_str()))
        return injected;
    return ::chown(path.c_str(), owner, group) == 0 ? 0 : errno;
}

namespace
{

bool NoAttributesHere(int failure)
{
    return failure == ENOTSUP || failure == EOPNOTSUPP;
}

// The attributes that belong to the file's content and its owner's wishes. Security
// labels and trusted names are the system's own: it gives a new file its label itself.
bool IsCopiedAttribute(const std::string& name)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return name.rfind("user.", 0) == 0 || name == "system.posix_acl_access";
}

// The list of names, NUL-separated; an attribute may be added between the two calls.
int ListAttributes(const std::string& path, std::vector<char>* names)
{
    for (;;)
    {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        names->resize(static_cast<size_t>(size));
        if (size == 0)
            return 0;
        const ssize_t got = ::listxattr(path.c_str(), names->data(), names->size());
        if (got >= 0)
        {
            // The list may have shrunk since its size was asked; trimming keeps unused bytes from
            // being walked as names.
            names->resize(static_cast<size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

// 0 with the value; ENODATA when it went away meanwhile.
int ReadAttribute(const std::string& path, const char* name, std::vector<char>* value)
{
    for (;;)
    {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            return errno;
        value->resize(static_cast<size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), name, value->data(), value->size());
        if (got >= 0)
        {
            value->resize(static_cast<size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

} // namespace

// Reads by path and writes through the open descriptor. The first real failure ends the copy,
// leaving the attributes already set in place.
int CopyExtendedAttributes(const std::string& from, int toFd, const std::string& to)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Stat, from.c_str()))
        return injected;
    std::vector<char> names;
    int failure = ListAttributes(from, &names);
    if (failure != 0)
        return NoAttributesHere(failure) ? 0 : failure;
    std::vector<char> value;
    // Each step skips a name and its zero: for "user.a" and "user.bc" the list has 15 bytes and at
    // goes 0, 7, 15.
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1)
    {
        const char* name = names.data() + at;
        if (!IsCopiedAttribute(name))
            continue;
        failure = ReadAttribute(from, name, &value);
        if (failure == ENODATA)
            continue;
        if (failure == 0)
            failure = XpFileFaultCheck(XpFileCall::Chmod, to.c_str());
        if (failure == 0 && ::fsetxattr(toFd, name, value.data(), value.size(), 0) != 0)
            failure = errno;
        // The new file may lie where attributes are not kept (nor access lists): nothing
        // can be kept there, and the save goes on as any copy there would.
        if (failure != 0 && !NoAttributesHere(failure))
            return failure;
    }
    return 0;
}

// Only starts writing the changed pages and does not make them durable; Sync is still needed for
// that.
int StartWriteBack(int fd, const std::string& path)
{
    if (int injected = XpFileFaultCheck(XpFileCall::Sync, path.c_str()))
        return injected;
    int result;
    do
    {
        // Offset 0 with length 0 covers the whole file.
        result = ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// A new or renamed entry is recorded in its folder, so flushing the file alone does not guarantee
// that its name survives a power loss.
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
