#pragma once
// The temporary files the program writes beside a file it replaces (pictures, settings,
// lists). All are named ".trailmark-" and eight random characters: short enough for any
// name limit, hidden in listings, and recognisable, so one killed in the middle of a write
// can be found and removed later. While a writer works on one it holds an advisory lock
// on it; a file with exactly that form of name that no one holds is a leftover.
//
// A picture replaced by trading names with its new file passes through a second form,
// the parked name: the temporary name, a dash and what the picture was when it was read
// (inode, size, modification time; XpParkedPath). The file under a parked name may be
// another program's (the old picture, which it may still write to), so a sweep removes
// it only when it is still exactly the picture that was read, or when it is the writer's
// own new file that never took the picture's place (the recorded picture is still there,
// unchanged, under its own name), and keeps anything else.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "foundation/XpError.h"

inline constexpr char kXpTemporaryPrefix[] = ".trailmark-";

// True for a name of the form the temporary files take: the prefix and eight characters
// of the random part's alphabet. A user's ".trailmark-notes.txt" is not one of ours.
bool XpIsTemporaryName(const std::string& name);

// The parked name for the temporary file at `temporaryPath`, recording `original`.
std::string XpParkedPath(const std::string& temporaryPath, const struct stat& original);
// True for a parked name; `original` receives the inode, size and modification time it
// records.
bool XpIsParkedName(const std::string& name, struct stat* original);

class XpTemporaryFile
{
public:
    XpTemporaryFile() = default;
    // Removes a file that was never handed over with Keep.
    ~XpTemporaryFile();
    XpTemporaryFile(const XpTemporaryFile&) = delete;
    XpTemporaryFile& operator=(const XpTemporaryFile&) = delete;

    // Creates a new empty file in `folder` (its permission bits `mode`, less the umask)
    // and locks it.
    XpError Create(const std::string& folder, mode_t mode);
    const std::string& Path() const { return path_; }
    // Open for reading and writing until the end of this object.
    int Fd() const { return lockFd_; }
    // Renames the file (to its parked name); it stays ours, locked and open.
    XpError MoveTo(const std::string& path);
    // The file was renamed into its place: it is no longer ours to remove. The lock stays
    // until this object ends, so that no sweep takes the file while its writer still
    // decides what becomes of it.
    void Keep();

private:
    std::string path_;
    int lockFd_ = -1;
};

// Keeps sweeps (of this process or another) off the file open at `fd` while it lives: a
// sweep passes by any file someone holds locked, and a lock another program holds on the
// file keeps them off as well.
class XpSweepShield
{
public:
    explicit XpSweepShield(int fd);
    ~XpSweepShield();
    XpSweepShield(const XpSweepShield&) = delete;
    XpSweepShield& operator=(const XpSweepShield&) = delete;

private:
    int fd_;
    bool held_;
};

// Removes the files named as temporary files in `folder` that no writer holds, in this process
// or another, and those under a parked name that are still the picture they record or the
// unfinished new file of that picture.
// Failures are ignored: a leftover costs only space.
void XpRemoveStaleTemporaries(const std::string& folder);
// The folder part of a path ("." for a bare name).
std::string XpFolderOf(const std::string& nativePath);
