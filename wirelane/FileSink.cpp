/*
 * Writes a file so that its target name shows either the old content or the complete new one. Open
 * creates a hidden temporary file in the target's folder, Write appends to it, and then either
 * Commit renames it or Abort deletes it. An open descriptor and a non-empty temporary name mark
 * unfinished work, which the destructor and a second Open clean up through Abort.
 */
#include "wirelane/FileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace
{

constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

// "/a/b" gives "/a", "/a" gives "/", and a bare name gives an empty string, meaning the current
// folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

FileSink::~FileSink()
{
    Abort();
}

bool FileSink::MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat info;
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::string parent = FolderOf(folder);
    // The root is its own parent, so the comparison ends the recursion there.
    if (!parent.empty() && parent != folder && !MakeFolders(parent))
        return false;
    // EEXIST is accepted because another process may create the folder after the stat above.
    return mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

bool FileSink::Open(const std::string& target)
{
    Abort();
    const std::string name = NameOf(target);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string folder = FolderOf(target);
    if (!MakeFolders(folder))
        return false;
    // For "/d/map.js" this is "/d/.map.js.part-XXXXXX". Staying in the same folder keeps the later
    // rename within one file system, where it replaces the target in one step.
    std::string pattern = (folder.empty() ? std::string() : (folder == "/" ? "/" : folder + "/")) +
                          "." + name + ".part-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp creates the file readable by its owner only, and the rename would keep that mode.
    fchmod(fd, kFileMode);
    fd_ = fd;
    target_ = target;
    temporary_.assign(buffer.data());
    written_ = 0;
    return true;
}

bool FileSink::Write(const char* data, size_t size)
{
    while (size > 0)
    {
        // write may take only part of the block, so the loop continues with the rest.
        const ssize_t done = write(fd_, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
        written_ += done;
    }
    return true;
}

bool FileSink::Commit()
{
    if (fd_ < 0)
        return false;
    // Synced before the rename, so that the target name does not come to stand for data still
    // missing from the disk.
    const bool synced = fsync(fd_) == 0;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || rename(temporary_.c_str(), target_.c_str()) != 0)
    {
        unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void FileSink::Abort()
{
    if (fd_ >= 0)
    {
        close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty())
    {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}
