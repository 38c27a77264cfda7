#include "foundation/XpTemporaryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <random>
#include <string_view>
#include <vector>

#include "foundation/XpFileSys.h"

namespace
{

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLength = 8;

std::string RandomPart()
{
    thread_local std::mt19937_64 engine{std::random_device{}() ^ (uint64_t(getpid()) << 32)};
    std::string part(kRandomLength, 'x');
    for (char& ch : part)
        ch = kLetters[engine() % (sizeof kLetters - 1)];
    return part;
}

bool TryLock(int fd, bool wait)
{
    for (;;)
    {
        if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// True while `path` still names the file open at `fd`: a cleaner may have removed the
// name between its creation and its lock.
bool StillNamed(int fd, const std::string& path)
{
    struct stat open
    {
    }, named{};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

bool XpIsTemporaryName(const std::string& name)
{
    const std::string_view prefix(kXpTemporaryPrefix);
    if (name.size() != prefix.size() + kRandomLength || !name.starts_with(prefix))
        return false;
    const std::string_view letters(kLetters, sizeof kLetters - 1);
    return name.find_first_not_of(letters, prefix.size()) == std::string::npos;
}

std::string XpFolderOf(const std::string& nativePath)
{
    const size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
}

XpTemporaryFile::~XpTemporaryFile()
{
    if (!path_.empty())
        (void)XpFileSys::Unlink(path_);
    if (lockFd_ >= 0)
        XpFileSys::Close(lockFd_);
}

XpError XpTemporaryFile::Create(const std::string& folder, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string candidate = folder + "/" + kXpTemporaryPrefix + RandomPart();
        int fd = -1;
        const int failure = XpFileSys::Open(candidate, O_RDWR | O_CREAT | O_EXCL, mode, &fd);
        if (failure == EEXIST)
            continue;
        if (failure != 0)
            return XpFileSys::ErrorOf(failure, candidate);
        if (TryLock(fd, true) && StillNamed(fd, candidate))
        {
            path_ = candidate;
            lockFd_ = fd;
            return XP_S_OK;
        }
        XpFileSys::Close(fd);
    }
    return XP_E_ALREADY_EXISTS;
}

void XpTemporaryFile::Keep()
{
    path_.clear();
    if (lockFd_ >= 0)
        XpFileSys::Close(lockFd_);
    lockFd_ = -1;
}

void XpRemoveStaleTemporaries(const std::string& folder)
{
    std::vector<std::string> names;
    if (XpFileSys::ListNames(folder, &names) != 0)
        return;
    for (const std::string& name : names)
    {
        if (!XpIsTemporaryName(name))
            continue;
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info
        {
        };
        // Only a regular file that no writer holds, and still under this name.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && TryLock(fd, false) &&
            StillNamed(fd, path))
            (void)XpFileSys::Unlink(path);
        ::close(fd);
    }
}
