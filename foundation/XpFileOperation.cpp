/*
 * Copies, moves, deletes, renames and queries files by path, creates folders and starts programs.
 * Paths are turned into native strings, handed to the XpFileSys wrappers, and the errno that comes
 * back is mapped to an XpError. A copy is written to a temporary file beside the destination and
 * renamed onto it at the end; a move tries a plain rename first and copies only across file
 * systems. The list and shell forms loop over the single-path functions and stop at the first
 * failure. An optional observer gets progress and can cancel while bytes are copied.
 */
#include "foundation/XpFileOperation.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "foundation/XpFile.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpSpawnSetup.h"
#include "foundation/XpWin32Error.h"

extern char** environ;

namespace
{

// 1 MiB, the size of one read and write and so the distance between two progress reports and two
// chances to cancel.
constexpr uint64_t kCopyChunk = 1 << 20;
// Counts the attempts after the first one: at most 11 attempts with 10 pauses of 300 ms, so a
// rename that stays refused gives up after about 3 seconds.
constexpr int kRenameRetries = 10;
constexpr auto kRenamePause = std::chrono::milliseconds(300);
// RunProgram refuses a joined length equal to this, so 499 characters is the longest it accepts.
constexpr int kCommandLineLimit = 500;

using XpFileSys::Native;

// ---- results -------------------------------------------------------------------------

XpError DeleteResult(XpError mapped)
{
    // Only the two unspecific codes become the delete failure; a more precise one reaches the
    // caller unchanged.
    return mapped == XP_E_GENERIC || mapped == XP_E_FILE_OTHER ? XP_E_DELETE_FAILED : mapped;
}

// The result of a failed copy or move: a drive that went away reads as "not found".
XpError TransferResult(int errnoValue, const std::string& path)
{
    // ENOENT alone does not tell a missing file from a missing folder, so the parent is looked up
    // to pick the right Win32 number.
    const bool parentMissing = errnoValue == ENOENT && !XpFileSys::ParentFolderExists(path);
    const uint32_t win32 = XpPosixToWin32(errnoValue, parentMissing);
    if (win32 == ERROR_NOT_READY)
        return XP_E_FILE_NOT_FOUND;
    return XpWin32ErrorToXpError(win32);
}

// ---- progress ------------------------------------------------------------------------

// Reports one step; true when the observer asked to cancel.
bool ReportProgress(IXpFileOpProgressObserver* observer, uint64_t done, uint64_t total)
{
    // A total of 0 would divide by zero below. Empty files therefore report nothing here, and
    // TransferWithProgress sends their 0 and 100 itself.
    if (observer == nullptr || total == 0)
        return false;
    // With 1 MiB of 4 MiB done this gives 25.0.
    observer->percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
    observer->cancelFlag = observer->OnProgress(observer->percent) ? 1 : 0;
    return observer->cancelFlag != 0;
}

// Reports a fixed percentage and ignores the observer's answer, so these steps cannot be cancelled
// and cancelFlag keeps its value.
void ReportEdge(IXpFileOpProgressObserver* observer, double percent)
{
    if (observer == nullptr)
        return;
    observer->percent = percent;
    observer->OnProgress(percent);
}

// ---- copying -------------------------------------------------------------------------

// A descriptor that closes itself.
struct Descriptor
{
    int fd = -1;
    ~Descriptor() { XpFileSys::Close(fd); }
};

// The copy under way: a hidden temporary file beside the destination, removed unless it
// was renamed onto the destination.
class TemporaryCopy
{
public:
    // Only remembers the destination; Create must succeed before fd, path or Commit is used.
    explicit TemporaryCopy(const std::string& destination) : destination_(destination) {}
    ~TemporaryCopy()
    {
        XpFileSys::Close(fd_);
        if (!path_.empty() && !committed_)
            ::unlink(path_.c_str());
    }

    // Returns 0 or an errno. The temporary file goes into the destination's own folder, so that
    // Commit can put it in place with a rename inside one file system.
    int Create()
    {
        const size_t slash = destination_.find_last_of('/');
        // The folder keeps its slash: "/a/b.txt" gives "/a/", the name "b.txt" and the pattern
        // "/a/.b.txt.XXXXXX". Without a slash the folder is empty and the file lands in the
        // current directory.
        const std::string folder =
            slash == std::string::npos ? std::string() : destination_.substr(0, slash + 1);
        const std::string name =
            slash == std::string::npos ? destination_ : destination_.substr(slash + 1);
        std::string pattern = folder + "." + name + ".XXXXXX";
        // The fault is matched against the destination, since the random name cannot be known
        // beforehand.
        if (int injected = XpFileFaultCheck(XpFileCall::Open, destination_.c_str()))
            return injected;
        // mkostemp writes the random part over the six X in place and creates the file
        // exclusively; O_CLOEXEC keeps the descriptor out of started programs.
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0)
            return errno;
        // Set only once the file exists, because the destructor unlinks a non-empty path_ that was
        // not committed.
        path_ = pattern;
        // Held while the copy is under way, so a sweep for leftovers passes it by.
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
        return 0;
    }

    // Gives the copy the source's permissions and times, forces it to the disk and puts
    // it in place.
    int Commit(const struct stat& source)
    {
        ::fchmod(fd_, source.st_mode & 07777);
        // Access time first, then modification time, as futimens expects. They are set after the
        // last write, which would otherwise move the modification time again.
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        ::futimens(fd_, times);
        // The bytes must be on the disk before the rename, or a crash could leave the
        // destination's name on incomplete content.
        if (int failure = XpFileSys::Sync(fd_, destination_))
            return failure;
        // fd_ is cleared before the result is examined, so the destructor cannot close the same
        // number twice. EINTR is no failure here: Linux has released the descriptor by then, and
        // Sync has already reported write errors.
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0 && errno != EINTR)
            return errno;
        if (int failure = XpFileSys::Rename(path_, destination_))
            return failure;
        committed_ = true;
        return 0;
    }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    std::string destination_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

// The name a copy onto `name` is written under while it is under way: a dot, the name, a
// dot and six letters or digits (mkostemp's random part).
bool IsCopyTemporaryOf(const std::string& temporary, std::string* name)
{
    // The shortest accepted name has 9 characters: dot, one letter, dot, six random ones. In
    // ".a.jpg.Ab12Cd" (13 characters) the second dot is expected at index 6, and substr(1, 5)
    // yields "a.jpg".
    constexpr size_t kRandom = 6;
    if (temporary.size() < 1 + 1 + 1 + kRandom || temporary[0] != '.' ||
        temporary[temporary.size() - kRandom - 1] != '.')
        return false;
    for (size_t i = temporary.size() - kRandom; i < temporary.size(); ++i)
    {
        // The cast keeps bytes above 127 from reaching isalnum as negative values, which it does
        // not accept.
        if (!std::isalnum(static_cast<unsigned char>(temporary[i])))
            return false;
    }
    *name = temporary.substr(1, temporary.size() - kRandom - 2);
    return !name->empty();
}

// True when every byte of the file open at `fd` is at the start of the file at `path`:
// the file holds nothing that is not kept there.
bool ContainedAtStart(int fd, const std::string& path)
{
    Descriptor kept;
    // O_NOFOLLOW refuses a link under the final name, so the comparison is made with a file that
    // really lies there.
    if (XpFileSys::Open(path, O_RDONLY | O_NOFOLLOW, 0, &kept.fd) != 0)
        return false;
    std::unique_ptr<char[]> mine(new char[kCopyChunk]);
    std::unique_ptr<char[]> theirs(new char[kCopyChunk]);
    for (;;)
    {
        // Reading starts at the current offset of fd, so the caller must pass a descriptor that
        // has not been read from yet.
        uint64_t got = 0;
        if (XpFileSys::ReadFully(fd, path, mine.get(), kCopyChunk, &got) != 0)
            return false;
        // An empty file ends here in the first round and counts as contained, as long as the other
        // file could be opened.
        if (got == 0)
            return true;
        uint64_t other = 0;
        // Exactly as many bytes are requested as fd gave. The kept file may be longer, but a
        // shorter one gives other < got and fails.
        if (XpFileSys::ReadFully(kept.fd, path, theirs.get(), got, &other) != 0 || other != got ||
            std::memcmp(mine.get(), theirs.get(), got) != 0)
            return false;
        // A chunk that is not full is taken as the end of the file, which saves another read.
        if (got < kCopyChunk)
            return true;
    }
}

// A copy never replaces a read-only file or a folder: both are refused as access denied.
int CheckDestination(const std::string& destination)
{
    struct stat info
    {
    };
    // lstat judges a link itself and not its target, so a link passes and is replaced by the
    // rename. When lstat fails for whatever reason, 0 is returned and the open or rename that
    // follows reports the error.
    if (::lstat(destination.c_str(), &info) != 0)
        return 0;
    // Needed because rename asks for write access to the folder, not to the file it replaces, and
    // would overwrite a read-only file without complaint.
    if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && XpFileSys::IsReadOnlyMode(info.st_mode)))
        return EACCES;
    return 0;
}

// Copies the bytes, reporting progress before the first chunk and after each one.
XpError CopyBytes(int from, const std::string& source, TemporaryCopy& copy, uint64_t total,
                  IXpFileOpProgressObserver* observer)
{
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    uint64_t done = 0;
    // A cancel here comes before any byte is written; the caller's TemporaryCopy then removes the
    // empty file.
    if (ReportProgress(observer, done, total))
        return XP_E_CANCELLED;
    // A file of 2.5 MiB takes three rounds and stops on the short third chunk. One of exactly 2
    // MiB fills two chunks and stops in the third round, which reads 0 bytes.
    for (;;)
    {
        uint64_t got = 0;
        if (int failure = XpFileSys::ReadFully(from, source, buffer.get(), kCopyChunk, &got))
            return TransferResult(failure, source);
        if (got == 0)
            return XP_S_OK;
        uint64_t put = 0;
        if (int failure = XpFileSys::WriteFully(copy.fd(), copy.path(), buffer.get(), got, &put))
            return TransferResult(failure, copy.path());
        done += got;
        if (ReportProgress(observer, done, total))
            return XP_E_CANCELLED;
        if (got < kCopyChunk)
            return XP_S_OK;
    }
}

// Checks source and destination before creating anything. Each return before Commit has succeeded
// leaves the cleanup to the destructors: the temporary file goes, and a file already at the
// destination keeps its old content.
XpError CopyThroughTemporary(const std::string& source, const std::string& destination,
                             IXpFileOpProgressObserver* observer)
{
    Descriptor from;
    if (int failure = XpFileSys::Open(source, O_RDONLY, 0, &from.fd))
        return TransferResult(failure, source);
    struct stat info
    {
    };
    // Asking the open descriptor describes the very file that will be read, even if its path is
    // renamed meanwhile. The size becomes the progress total, and Commit takes the mode and times
    // from it.
    if (int failure = XpFileSys::FStat(from.fd, source, &info))
        return TransferResult(failure, source);
    // A folder can be opened for reading on Linux, so it is caught here and not by the open;
    // devices and pipes are refused the same way.
    if (!S_ISREG(info.st_mode))
        return XP_E_ACCESS_DENIED;
    if (int failure = CheckDestination(destination))
        return TransferResult(failure, destination);
    TemporaryCopy copy(destination);
    if (int failure = copy.Create())
        return TransferResult(failure, destination);
    const XpError copied =
        CopyBytes(from.fd, source, copy, static_cast<uint64_t>(info.st_size), observer);
    if (copied != XP_S_OK)
        return copied;
    if (int failure = copy.Commit(info))
        return TransferResult(failure, destination);
    return XP_S_OK;
}

// A move to another file system: the complete copy first, then the source goes. When
// the source cannot be removed, the copy goes again, so exactly one file remains.
XpError MoveAcrossFileSystems(const std::string& source, const std::string& destination,
                              IXpFileOpProgressObserver* observer)
{
    const XpError copied = CopyThroughTemporary(source, destination, observer);
    if (copied != XP_S_OK)
        return copied;
    // The source goes only after Commit has synced and renamed the copy, so an interruption in
    // between leaves two files and not none.
    if (int failure = XpFileSys::Unlink(source))
    {
        ::unlink(destination.c_str());
        return TransferResult(failure, source);
    }
    return XP_S_OK;
}

XpError MoveByRename(const std::string& source, const std::string& destination,
                     IXpFileOpProgressObserver* observer)
{
    if (int failure = CheckDestination(destination))
        return TransferResult(failure, destination);
    const int failure = XpFileSys::Rename(source, destination);
    // rename cannot cross file systems and says so with EXDEV, before anything has changed. Only
    // this way reports progress by bytes; a plain rename reports none from here.
    if (failure == EXDEV)
        return MoveAcrossFileSystems(source, destination, observer);
    return failure == 0 ? XP_S_OK : TransferResult(failure, source);
}

// ---- deleting ------------------------------------------------------------------------

XpError TrashFile(const std::string& path)
{
    // The injected errno itself is not passed on: this function has a single failure code,
    // whatever the reason.
    if (XpFileFaultCheck(XpFileCall::Trash, path.c_str()) != 0)
        return XP_E_DELETE_FAILED;
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const gboolean trashed = g_file_trash(file, nullptr, &error);
    // GLib sets the error only on failure and leaves freeing it to the caller, as it does with the
    // GFile reference.
    if (error != nullptr)
        g_error_free(error);
    g_object_unref(file);
    return trashed ? XP_S_OK : XP_E_DELETE_FAILED;
}

// ---- folders -------------------------------------------------------------------------

bool NameMatchesTitle(const XpString& name, const XpString& title)
{
    // The title "photo" matches "photo", "Photo.jpg" and "photo.tar.gz", but not "photo2.jpg",
    // where no dot follows. The length test below comes first so that the index stays inside the
    // name.
    if (name.CompareNoCase(title.GetString()) == 0)
        return true;
    return name.GetLength() > title.GetLength() && name[title.GetLength()] == L'.' &&
           name.Left(title.GetLength()).CompareNoCase(title.GetString()) == 0;
}

bool HasWildcard(const XpString& text)
{
    return text.Find(L'*') >= 0 || text.Find(L'?') >= 0;
}

bool StatPath(const std::string& path, struct stat* info)
{
    // The second look does not follow links, so a link whose target is gone still counts as
    // existing.
    return XpFileSys::Stat(path, info) == 0 || XpFileSys::StatNoFollow(path, info) == 0;
}

bool FindByPattern(const XpString& path, bool* isFolder)
{
    const XpString folder = XpPathGetFolder(path);
    const std::string pattern = Native(XpPathGetFileName(path));
    std::vector<std::string> names;
    // Without a folder part the current directory is searched. A folder that cannot be listed
    // counts as no match.
    if (XpFileSys::ListNames(folder.IsEmpty() ? "." : Native(folder), &names) != 0)
        return false;
    for (const std::string& name : names)
    {
        // Case is ignored, so "*.JPG" finds "photo.jpg". FNM_PERIOD is not given, so "*" also
        // matches names that begin with a dot.
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        struct stat info
        {
        };
        // The first match in listing order decides. An entry that vanished since the listing still
        // counts as found, but not as a folder.
        const bool known =
            StatPath(Native(XpPathCombine(folder, XpFileSys::FromNative(name.c_str()))), &info);
        if (isFolder != nullptr)
            *isFolder = known && S_ISDIR(info.st_mode);
        return true;
    }
    return false;
}

// ---- programs ------------------------------------------------------------------------

int JoinedLength(const XpString& program, const std::vector<XpString>& arguments)
{
    // Each argument counts one character more than its length: a program of 10 with arguments of 3
    // and 4 gives 10 + 4 + 5 = 19.
    int length = program.GetLength();
    for (const XpString& argument : arguments)
        length += argument.GetLength() + 1;
    return length;
}

// The program as the child will find it after changing into the program's folder.
std::string ProgramPath(const XpString& program)
{
    const std::string native = Native(program);
    // A relative path with a slash would be looked up from the wrong place once the child has
    // changed folder: "tools/run" started in "/work" becomes "/work/tools/run". A bare name stays
    // as it is for the PATH search.
    if (native.empty() || native[0] == '/' || native.find('/') == std::string::npos)
        return native;
    // With these arguments getcwd allocates the buffer, which must be freed. On failure it returns
    // null, the path stays relative, and free accepts the null.
    char* current = ::getcwd(nullptr, 0);
    const std::string absolute = current != nullptr ? std::string(current) + "/" + native : native;
    std::free(current);
    return absolute;
}

// The child starts with default signals, in the program's folder.
void PrepareSpawn(XpSpawnSetup& setup, const std::string& folder)
{
    setup.ResetSignals();
    // The change of folder happens in the child only, so the working directory shared by this
    // process's threads stays put. A program named without a folder inherits it.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
}

} // namespace

// ---- queries -------------------------------------------------------------------------

bool XpFileOperation::IsDirectory(const XpString& path)
{
    struct stat info
    {
    };
    return XpFileSys::Stat(Native(path), &info) == 0 && S_ISDIR(info.st_mode);
}

bool XpFileOperation::FindFile(const XpString& path, bool* isFolder)
{
    // Set first, so the caller finds a defined value when nothing is found either.
    if (isFolder != nullptr)
        *isFolder = false;
    // Only the last part of the path may be a pattern; a "*" in a folder name is taken literally.
    if (HasWildcard(XpPathGetFileName(path)))
        return FindByPattern(path, isFolder);
    struct stat info
    {
    };
    if (!StatPath(Native(path), &info))
        return false;
    if (isFolder != nullptr)
        *isFolder = S_ISDIR(info.st_mode);
    return true;
}

bool XpFileOperation::FileExists(const XpString& path)
{
    bool isFolder = false;
    // A pattern is accepted here too, and the answer then rests on the first match.
    return FindFile(path, &isFolder) && !isFolder;
}

bool XpFileOperation::IsReadOnly(const XpString& path)
{
    struct stat info
    {
    };
    // A path that cannot be examined reads as not read-only.
    return XpFileSys::Stat(Native(path), &info) == 0 && XpFileSys::IsReadOnlyMode(info.st_mode);
}

bool XpFileOperation::IsHidden(const XpString& path)
{
    const XpString name = XpPathGetFileName(path);
    // Decided by the name alone; the file need not exist.
    return !name.IsEmpty() && name[0] == L'.';
}

XpError XpFileOperation::ClearReadOnly(const XpString& path)
{
    const std::string native = Native(path);
    struct stat info
    {
    };
    if (int failure = XpFileSys::Stat(native, &info))
        return XpFileSys::ErrorOf(failure, native);
    // The mask drops the file type bits that st_mode also carries. Only the owner gains write
    // access: 0444 becomes 0644.
    if (int failure = XpFileSys::Chmod(native, (info.st_mode & 07777) | S_IWUSR))
        return XpFileSys::ErrorOf(failure, native);
    return XP_S_OK;
}

XpError XpFileOperation::SetHidden(const XpString& path)
{
    struct stat info
    {
    };
    if (XpFileSys::Stat(Native(path), &info) != 0)
        return XP_E_FILE_NOT_FOUND;
    // Hiding depends on the leading dot, so nothing is changed here: a dot file is hidden already,
    // and another would need a new name.
    return IsHidden(path) ? XP_S_OK : XP_E_NOT_SUPPORTED;
}

bool XpFileOperation::AnyExtensionExists(const XpString& path)
{
    const XpString folder = XpPathGetFolder(path);
    const XpString title = XpPathGetFileTitle(path);
    std::vector<std::string> names;
    if (XpFileSys::ListNames(folder.IsEmpty() ? "." : Native(folder), &names) != 0)
        return false;
    for (const std::string& name : names)
    {
        if (NameMatchesTitle(XpFileSys::FromNative(name.c_str()), title))
            return true;
    }
    return false;
}

int64_t XpGetFileSize(const XpString& path)
{
    // -1 keeps an empty path apart from an empty file, whose size of 0 TransferWithProgress tests
    // for.
    if (path.IsEmpty())
        return -1;
    XpFile file(path);
    return file.GetSize();
}

bool XpIsFileWritable(const XpString& path)
{
    struct stat info
    {
    };
    if (XpFileSys::Stat(Native(path), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    // The mode is asked before opening because root may open a read-only file for writing.
    if (XpFileSys::IsReadOnlyMode(info.st_mode))
        return false;
    XpFile file(path);
    // The open finds what the mode cannot show, such as a file system mounted read-only. It does
    // not create or shorten the file unless the flags say so, and these ask only for reading and
    // writing.
    if (file.Open(XP_FILE_READ | XP_FILE_WRITE) != XP_S_OK)
        return false;
    return file.Close() == XP_S_OK;
}

int XpFindBackslash(const XpString& path, int start)
{
    // A start at the very end is answered with -1, which ends the loop in XpMakeDirectoryTree
    // after a trailing separator.
    if (start < 0 || start >= path.GetLength())
        return -1;
    return path.Find(XP_PATH_SEPARATOR, start);
}

// ---- single-path changes -------------------------------------------------------------

XpError XpFileOperation::DeleteFile(const XpString& path)
{
    const std::string native = Native(path);
    struct stat info
    {
    };
    // Looks at a link itself, since unlink removes the link and not its target.
    if (int failure = XpFileSys::StatNoFollow(native, &info))
        return DeleteResult(XpFileSys::ErrorOf(failure, native));
    // True only when the mode was really changed, so a failed deletion restores it just in that
    // case. Links and other special files are left alone.
    const bool madeWritable = S_ISREG(info.st_mode) && XpFileSys::IsReadOnlyMode(info.st_mode) &&
                              XpFileSys::Chmod(native, (info.st_mode & 07777) | S_IWUSR) == 0;
    const int failure = XpFileSys::Unlink(native);
    if (failure == 0)
        return XP_S_OK;
    if (madeWritable)
        ::chmod(native.c_str(), info.st_mode & 07777);
    return DeleteResult(XpFileSys::ErrorOf(failure, native));
}

XpError XpFileOperation::DeleteToRecycleBin(const XpString& path)
{
    return TrashFile(Native(path));
}

XpError XpDeletePath(const XpString& path, bool toRecycleBin)
{
    return toRecycleBin ? XpFileOperation::DeleteToRecycleBin(path)
                        : XpFileOperation::DeleteFile(path);
}

// Unlike MoveFile, this stays with rename and does not fall back to a copy across file systems. It
// blocks the calling thread during the pauses.
XpError XpFileOperation::RenameFile(const XpString& source, const XpString& destination)
{
    const std::string from = Native(source);
    const std::string to = Native(destination);
    int failure = 0;
    for (int attempt = 0; attempt <= kRenameRetries; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(kRenamePause);
        // Checked anew in each attempt, since the destination may have changed during the pause.
        failure = CheckDestination(to);
        if (failure == 0)
            failure = XpFileSys::Rename(from, to);
        if (failure == 0)
            return XP_S_OK;
        const bool parentMissing = failure == ENOENT && !XpFileSys::ParentFolderExists(from);
        // Only access denied is worth waiting for; another error ends the loop at once. A folder
        // or read-only file at the destination counts as access denied too and is retried to the
        // end.
        if (XpPosixToWin32(failure, parentMissing) != ERROR_ACCESS_DENIED)
            break;
    }
    return XpFileSys::ErrorOf(failure, from);
}

XpError XpFileOperation::CopyFile(const XpString& source, const XpString& destination,
                                  IXpFileOpProgressObserver* observer)
{
    return TransferWithProgress(source, destination, observer, false);
}

XpError XpFileOperation::MoveFile(const XpString& source, const XpString& destination,
                                  IXpFileOpProgressObserver* observer)
{
    return TransferWithProgress(source, destination, observer, true);
}

XpError XpFileOperation::TransferWithProgress(const XpString& source, const XpString& destination,
                                              IXpFileOpProgressObserver* observer, bool move)
{
    // An answer left from an earlier item must not cancel this one.
    if (observer != nullptr)
        observer->cancelFlag = 0;
    // Measured before the transfer, because a move takes the source away. Empty files have no
    // bytes to report, so their two reports are sent around the transfer.
    const bool empty = XpGetFileSize(source) == 0;
    if (empty)
        ReportEdge(observer, 0.0);
    const std::string from = Native(source);
    const std::string to = Native(destination);
    const XpError result =
        move ? MoveByRename(from, to, observer) : CopyThroughTemporary(from, to, observer);
    // Sent after a failed transfer as well; only the result tells success from failure.
    if (empty)
        ReportEdge(observer, 100.0);
    return result;
}

XpError XpCreateNewFile(const XpString& path)
{
    int fd = -1;
    // O_EXCL makes the test for an existing file and the creation one step, so an existing file is
    // never opened or changed. The umask narrows 0666.
    if (int failure = XpFileSys::Open(Native(path), O_WRONLY | O_CREAT | O_EXCL, 0666, &fd))
        return XpCreateNewFileErrnoToXpError(failure);
    XpFileSys::Close(fd);
    return XP_S_OK;
}

XpError XpMakeDirectory(const XpString& path)
{
    const int failure = XpFileSys::MakeDir(Native(path), 0777);
    if (failure == 0)
        return XP_S_OK;
    // The errno alone does not say whether the parent folder is the trouble, so that is looked up
    // and passed to the mapping.
    return XpMakeDirectoryErrnoToXpError(failure,
                                         XpFileOperation::IsDirectory(XpPathGetFolder(path)));
}

XpError XpMakeDirectoryTree(const XpString& path)
{
    if (path.IsEmpty() || path[0] != XP_PATH_SEPARATOR)
        return XP_E_CANNOT_CREATE_FOLDER;
    // Starting at 1 skips the root: for "/a/b/c" the loop makes "/a" and "/a/b", and the call
    // after it makes "/a/b/c". Parents that exist already are passed over.
    for (int index = XpFindBackslash(path, 1); index >= 0; index = XpFindBackslash(path, index + 1))
    {
        const XpError result = XpMakeDirectory(path.Left(index));
        if (result != XP_S_OK && result != XP_E_ALREADY_EXISTS)
            return result;
    }
    // The last folder's result is returned as it is, so an existing one is not turned into success
    // here.
    return XpMakeDirectory(path);
}

// ---- progress and list forms ---------------------------------------------------------

XpError XpDeletePathWithProgress(const XpString& path, bool toRecycleBin, bool asList,
                                 IXpFileOpProgressObserver* observer)
{
    // The list form runs without the observer, which gets no reports and no counts.
    if (asList)
        return XpDeletePathsWithProgress(XpPathList{path}, toRecycleBin, true, nullptr);
    if (observer != nullptr)
        observer->sourcePath = path;
    // A deletion has no steps in between, so only 0 and 100 are reported, and the item is counted
    // even when it failed.
    ReportEdge(observer, 0.0);
    const XpError result = XpDeletePath(path, toRecycleBin);
    ReportEdge(observer, 100.0);
    if (observer != nullptr)
        ++observer->completedItems;
    return result;
}

XpError XpDeletePathsWithProgress(const XpPathList& paths, bool toRecycleBin, bool asList,
                                  IXpFileOpProgressObserver* observer)
{
    if (asList)
        return XpFileOperation::DeleteFiles(paths, toRecycleBin);
    if (observer != nullptr)
        observer->totalItems = paths.size();
    for (const XpString& path : paths)
    {
        // Passing false for asList keeps this from calling back into the list form.
        const XpError result = XpDeletePathWithProgress(path, toRecycleBin, false, observer);
        if (result != XP_S_OK)
            return result;
    }
    return XP_S_OK;
}

XpError XpFileOperation::DeleteFiles(const XpPathList& paths, bool toRecycleBin)
{
    // An empty list is an error only for the recycle bin; deleting nothing for good succeeds.
    if (toRecycleBin && paths.empty())
        return XP_E_OUT_OF_MEMORY;
    for (const XpString& path : paths)
    {
        const XpError result = toRecycleBin ? DeleteToRecycleBin(path)
                                            : XpDeletePathWithProgress(path, false, false, nullptr);
        // The first failure ends the loop, and paths handled before it stay deleted. The recycle
        // bin has one code for each failure, while plain deletion passes on the precise one.
        if (result != XP_S_OK)
            return toRecycleBin ? XP_E_DELETE_FAILED : result;
    }
    return XP_S_OK;
}

XpError XpFileOperation::ShellCopyMove(const XpPathList& paths, int operation,
                                       const XpString& folder)
{
    // An operation other than XP_FO_COPY is carried out as a move.
    const XpError failed = operation == XP_FO_COPY ? XP_E_COPY_FAILED : XP_E_MOVE_FAILED;
    if (paths.empty())
        return XP_E_OUT_OF_MEMORY;
    for (const XpString& path : paths)
    {
        const XpString destination = XpPathCombine(folder, XpPathGetFileName(path));
        struct stat existing
        {
        };
        // CopyFile and MoveFile would replace an ordinary file at the destination, so this form
        // refuses beforehand whatever has that name, even a dangling link. Files transferred
        // before the refusal stay where they are.
        if (StatPath(Native(destination), &existing))
            return failed;
        const XpError result =
            operation == XP_FO_COPY ? CopyFile(path, destination) : MoveFile(path, destination);
        if (result != XP_S_OK)
            return failed;
    }
    return XP_S_OK;
}

XpError XpFileOperation::ShellCopyFiles(const XpPathList& paths, const XpString& folder)
{
    return ShellCopyMove(paths, XP_FO_COPY, folder);
}

XpError XpFileOperation::ShellMoveFiles(const XpPathList& paths, const XpString& folder)
{
    return ShellCopyMove(paths, XP_FO_MOVE, folder);
}

std::wstring XpFileOperation::MakeFileList(const XpPathList& paths)
{
    std::wstring list;
    for (const XpString& path : paths)
    {
        // Each path is closed by a null and the list by one more: "a" and "bc" give a, null, b, c,
        // null, null. An empty list stays an empty string without a closing null.
        list.append(path.GetString(), static_cast<size_t>(path.GetLength()));
        list.push_back(L'\0');
    }
    if (!list.empty())
        list.push_back(L'\0');
    return list;
}

XpError XpCopyPathsWithProgress(const XpPathList& paths, const XpString& folder, bool throughShell,
                                IXpFileOpProgressObserver* observer)
{
    if (throughShell)
        return XpFileOperation::ShellCopyMove(paths, XP_FO_COPY, folder);
    if (observer != nullptr)
    {
        observer->totalItems = paths.size();
        observer->completedItems = 0;
    }
    for (const XpString& path : paths)
    {
        const XpString destination = XpPathCombine(folder, XpPathGetFileName(path));
        if (observer != nullptr)
        {
            observer->sourcePath = path;
            observer->destinationPath = destination;
        }
        // Passing false for throughShell leads straight to CopyFile; true would come back here
        // through the shell branch.
        const XpError result = XpCopyPath(path, destination, false, observer);
        if (observer != nullptr)
            ++observer->completedItems;
        if (result != XP_S_OK)
            return result;
    }
    return XP_S_OK;
}

XpError XpShellMovePaths(const XpPathList& paths, const XpString& folder)
{
    return XpFileOperation::ShellCopyMove(paths, XP_FO_MOVE, folder);
}

XpError XpCopyPath(const XpString& source, const XpString& destination, bool throughShell,
                   IXpFileOpProgressObserver* observer)
{
    if (!throughShell)
        return XpFileOperation::CopyFile(source, destination, observer);
    // The shell form takes only a folder, so the file arrives under its source name and is renamed
    // afterwards: copying "/a/x.jpg" to "/b/y.jpg" makes "/b/x.jpg" first. If that name is taken,
    // the copy fails even when "y.jpg" is free.
    const XpString folder = XpPathGetFolder(destination);
    XpError result = XpCopyPathsWithProgress(XpPathList{source}, folder, true, observer);
    const XpString sourceName = XpPathGetFileName(source);
    if (result != XP_S_OK || sourceName == XpPathGetFileName(destination))
        return result;
    const XpString copied = XpPathCombine(folder, sourceName);
    result = XpFileOperation::MoveFile(copied, destination);
    // The source still exists, so the copy under the wrong name can go to the recycle bin. The
    // caller gets the error of the rename, whatever becomes of this cleanup.
    if (result != XP_S_OK)
        XpFileOperation::DeleteToRecycleBin(copied);
    return result;
}

XpError XpMovePath(const XpString& source, const XpString& destination, bool throughShell,
                   IXpFileOpProgressObserver* observer)
{
    if (!throughShell)
        return XpFileOperation::MoveFile(source, destination, observer);
    const XpString folder = XpPathGetFolder(destination);
    XpError result = XpShellMovePaths(XpPathList{source}, folder);
    const XpString sourceName = XpPathGetFileName(source);
    if (result != XP_S_OK || sourceName == XpPathGetFileName(destination))
        return result;
    const XpString moved = XpPathCombine(folder, sourceName);
    result = XpFileOperation::MoveFile(moved, destination);
    // Here the moved file is the only one left, so it is moved back and not discarded; the error
    // returned is still that of the failed rename.
    if (result != XP_S_OK)
        XpFileOperation::MoveFile(moved, source);
    return result;
}

// ---- programs ------------------------------------------------------------------------

XpError XpFileOperation::RunProgram(const XpString& program, const std::vector<XpString>& arguments,
                                    int* exitCode, pid_t* process)
{
    if (JoinedLength(program, arguments) >= kCommandLineLimit)
        return XP_E_INVALID_ARG;
    const std::string path = ProgramPath(program);
    if (XpFileFaultCheck(XpFileCall::Spawn, path.c_str()) != 0)
        return XP_E_GENERIC;
    // These strings own the bytes that argv points into. The list must be complete before the
    // first pointer is taken, since growing it could move them, and it must live until the spawn
    // returns.
    std::vector<std::string> texts{path};
    for (const XpString& argument : arguments)
        texts.push_back(Native(argument));
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    XpSpawnSetup setup;
    PrepareSpawn(setup, Native(XpPathGetFolder(program)));
    pid_t child = -1;
    // Only a bare name is searched in PATH. ProgramPath has made other relative paths absolute, as
    // long as the current directory could be read.
    const bool searchPath = path.find('/') == std::string::npos;
    const int failure = searchPath ? ::posix_spawnp(&child, path.c_str(), &setup.actions,
                                                    &setup.attributes, argv.data(), environ)
                                   : ::posix_spawn(&child, path.c_str(), &setup.actions,
                                                   &setup.attributes, argv.data(), environ);
    if (failure != 0)
        return XP_E_GENERIC;
    // This blocks until the program ends and collects it, so a process id handed out below then
    // names a program that is already over.
    if (exitCode != nullptr)
        WaitForProgram(child, exitCode);
    // An ended child stays a zombie until someone waits for it. The wait above does that when an
    // exit code is wanted, and the caller must when it takes only the process id; otherwise a
    // detached thread does it.
    if (process != nullptr)
        *process = child;
    else if (exitCode == nullptr)
        std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return XP_S_OK;
}

XpError XpFileOperation::WaitForProgram(pid_t process, int* exitCode)
{
    int status = 0;
    pid_t result;
    do
    {
        // A signal handler can interrupt the wait while the child still runs, so EINTR starts it
        // again.
        result = ::waitpid(process, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return XP_E_GENERIC;
    // A program that exits with 3 gives 3; one ended by signal 9 gives 128 + 9 = 137, as shells
    // report it.
    if (exitCode != nullptr)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return XP_S_OK;
}

void XpRemoveLeftoverCopies(const XpString& folder, const std::string& extension)
{
    const std::string native = XpFileSys::Native(folder);
    std::vector<std::string> names;
    if (XpFileSys::ListNames(native, &names) != 0)
        return;
    for (const std::string& leftover : names)
    {
        std::string name;
        // The name must be longer than the extension, which also keeps the pointer arithmetic
        // inside the string. With ".jpg", ".a.JPG.Ab12Cd" qualifies because case is ignored, but a
        // copy of a file named just ".jpg" does not.
        if (!IsCopyTemporaryOf(leftover, &name) || name.size() <= extension.size() ||
            strcasecmp(name.c_str() + name.size() - extension.size(), extension.c_str()) != 0)
            continue;
        const std::string path = native + "/" + leftover;
        Descriptor file;
        // O_NONBLOCK keeps the open from hanging on a pipe that happens to have such a name, and
        // O_NOFOLLOW refuses a link.
        if (XpFileSys::Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, &file.fd) != 0)
            continue;
        // info describes the opened file, named whatever has its name after the comparison.
        // Comparing device and inode last catches a name that was given to another file while the
        // bytes were being read. The lock taken in between is released when file closes.
        struct stat info
        {
        }, named{};
        // A regular file no copy under way holds, still under this name, whose bytes the
        // file of its name begins with: removing it loses nothing.
        if (::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(file.fd, LOCK_EX | LOCK_NB) == 0 &&
            ContainedAtStart(file.fd, native + "/" + name) && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == info.st_dev && named.st_ino == info.st_ino)
            (void)XpFileSys::Unlink(path);
    }
}
