#include "foundation/XpTemporaryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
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
    // Seeded again in a child process, which would otherwise pick the very names its
    // parent picks next.
    thread_local pid_t seededFor = 0;
    thread_local std::mt19937_64 engine;
    if (seededFor != getpid())
    {
        seededFor = getpid();
        engine.seed(std::random_device{}() ^ (uint64_t(seededFor) << 32));
    }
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

// The parked name's record of the picture: four hexadecimal numbers after the dash.
constexpr char kRecordFormat[] = "-%" PRIx64 "-%" PRIx64 "-%" PRIx64 "-%" PRIx64;

// True when the open file is the picture a parked name records, unchanged.
bool MatchesRecord(const struct stat& info, const struct stat& record)
{
    return info.st_ino == record.st_ino && info.st_size == record.st_size &&
           info.st_mtim.tv_sec == record.st_mtim.tv_sec &&
           info.st_mtim.tv_nsec == record.st_mtim.tv_nsec;
}

// The files of a folder under their own names (not temporary or parked ones), looked at
// once, when a sweep first needs them.
class FolderPictures
{
public:
    FolderPictures(const std::string& folder, const std::vector<std::string>& names)
        : folder_(folder), names_(names)
    {
    }
    // True when one of them is, unchanged, the picture `record` describes (on `device`).
    bool Holds(const struct stat& record, dev_t device)
    {
        if (!looked_)
            Look();
        for (const struct stat& info : files_)
        {
            if (info.st_dev == device && MatchesRecord(info, record))
                return true;
        }
        return false;
    }

private:
    void Look()
    {
        looked_ = true;
        for (const std::string& name : names_)
        {
            struct stat record = {};
            if (XpIsTemporaryName(name) || XpIsParkedName(name, &record))
                continue;
            struct stat info = {};
            if (::lstat((folder_ + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
                files_.push_back(info);
        }
    }

    const std::string& folder_;
    const std::vector<std::string>& names_;
    bool looked_ = false;
    std::vector<struct stat> files_;
};

} // namespace

std::string XpParkedPath(const std::string& temporaryPath, const struct stat& original)
{
    char record[4 * 17 + 1];
    std::snprintf(record, sizeof record, kRecordFormat, uint64_t(original.st_ino),
                  uint64_t(original.st_size), uint64_t(original.st_mtim.tv_sec),
                  uint64_t(original.st_mtim.tv_nsec));
    return temporaryPath + record;
}

bool XpIsParkedName(const std::string& name, struct stat* original)
{
    const size_t base = sizeof kXpTemporaryPrefix - 1 + kRandomLength;
    if (name.size() <= base || !XpIsTemporaryName(name.substr(0, base)))
        return false;
    uint64_t inode = 0, size = 0, seconds = 0, nanoseconds = 0;
    int used = 0;
    const std::string record = name.substr(base);
    if (std::sscanf(record.c_str(), "-%" SCNx64 "-%" SCNx64 "-%" SCNx64 "-%" SCNx64 "%n", &inode,
                    &size, &seconds, &nanoseconds, &used) != 4 ||
        size_t(used) != record.size())
        return false;
    // Only the exact form it was written in: no signs, blanks or leading zeros.
    char again[4 * 17 + 1];
    std::snprintf(again, sizeof again, kRecordFormat, inode, size, seconds, nanoseconds);
    if (record != again)
        return false;
    *original = {};
    original->st_ino = ino_t(inode);
    original->st_size = off_t(size);
    original->st_mtim.tv_sec = time_t(seconds);
    original->st_mtim.tv_nsec = long(nanoseconds);
    return true;
}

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

XpError XpTemporaryFile::MoveTo(const std::string& path)
{
    if (const int failure = XpFileSys::Rename(path_, path))
        return XpFileSys::ErrorOf(failure, path);
    path_ = path;
    return XP_S_OK;
}

void XpTemporaryFile::Keep()
{
    path_.clear();
}

// Shared, so that it never waits for or shuts out another reader of the picture.
XpSweepShield::XpSweepShield(int fd) : fd_(fd), held_(fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0)
{
}

XpSweepShield::~XpSweepShield()
{
    if (held_)
        (void)flock(fd_, LOCK_UN);
}

void XpRemoveStaleTemporaries(const std::string& folder)
{
    std::vector<std::string> names;
    if (XpFileSys::ListNames(folder, &names) != 0)
        return;
    FolderPictures pictures(folder, names);
    for (const std::string& name : names)
    {
        struct stat record = {};
        const bool parked = XpIsParkedName(name, &record);
        if (!parked && !XpIsTemporaryName(name))
            continue;
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info
        {
        };
        // Only a regular file that no writer holds, and still under this name. Under a
        // parked name: the picture it records, unchanged; or the new file of a write killed
        // before the names traded, which it is while the recorded picture, unchanged, is
        // still there under its own name. Anything else there may hold what another
        // program wrote (the old picture changed after the trade, or the new file written
        // to while it held the picture's name, and the old picture changed since).
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            (!parked || MatchesRecord(info, record) ||
             (info.st_ino != record.st_ino && pictures.Holds(record, info.st_dev))) &&
            TryLock(fd, false) && StillNamed(fd, path))
            (void)XpFileSys::Unlink(path);
        ::close(fd);
    }
}
