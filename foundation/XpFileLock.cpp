#include "foundation/XpFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/XpFileSys.h"

namespace
{

// Creates the folders that lead to a file, so a first write can succeed.
void MakeParentFolders(const std::string& file)
{
    for (size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1))
        XpFileSys::MakeDir(file.substr(0, slash), 0700);
}

} // namespace

XpFileLock::XpFileLock(const std::string& nativePath)
{
    MakeParentFolders(nativePath);
    fd_ = ::open((nativePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR)
        {
        }
}

XpFileLock::~XpFileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
