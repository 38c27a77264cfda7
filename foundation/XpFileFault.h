#pragma once
// Failure injection for the file layer. Tests run as root, where permission bits do not
// stop anything, and cannot fill a disk or cross a file system at will; so the file
// layer (XpFile, XpDir, XpFileOperation, the system folders) asks this seam before each
// system call that changes or reads the disk, and a test makes chosen calls fail with a
// chosen errno. The failure then travels the same road as a real one: errno, the Win32
// number, the result code.
//
// Use from a test (any library built on the foundation may do the same):
//
//     XpFileFault diskFull(XpFileCall::Write, ENOSPC);            // every write fails
//     XpFileFault denied(XpFileCall::Rename, EACCES, "pic.jpg");  // only paths holding "pic.jpg"
//     XpFileFault late(XpFileCall::Write, ENOSPC, "", 2);         // the third write on fails
//
// Code that needs a system call the file classes do not offer goes through the wrappers
// of XpFileSys.h, which ask this seam the same way.
//
// A rule is active from its construction to its destruction; several may be active at
// once, and the oldest matching one answers. Rules are process-wide and guarded by a
// lock, so calls on other threads see them too; nothing is checked (beyond one atomic
// load) while no rule is installed.

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/XpString.h"

// The guarded calls. For calls on an open descriptor the path is the one it was opened
// with; for calls with two paths (rename, copy) both are offered, source first.
enum class XpFileCall
{
    Open,     // opening or creating a file (XpFile::Open, XpCreateNewFile, copies)
    Read,     // reading from an open file
    Write,    // writing to an open file
    Sync,     // flushing a file to the disk (fsync)
    Truncate, // changing a file's size
    Stat,     // reading a file's or folder's attributes, size and times
    SetTimes, // changing a file's times
    Chmod,    // changing the read-only bit
    Rename,   // renaming or moving within one file system
    Unlink,   // deleting a file
    MakeDir,  // creating one folder
    OpenDir,  // enumerating a folder
    Trash,    // moving a file to the recycle bin
    Spawn,    // starting a program
};

// The hook a test installs; XpFileFault below is the ready-made one.
class IXpFileFaultHook
{
public:
    virtual ~IXpFileFaultHook() = default;
    // The errno the call on this path (UTF-8, as given to the system) must fail with,
    // or 0 to let it run.
    virtual int ErrnoFor(XpFileCall call, const char* path) = 0;
};

// Installs and removes hooks; a hook must stay alive while it is installed.
void XpInstallFileFaultHook(IXpFileFaultHook* hook);
void XpRemoveFileFaultHook(IXpFileFaultHook* hook);

// Asked by the file layer before a call: 0, or the errno to fail with (also stored in
// errno, so the caller can take its ordinary failure path).
int XpFileFaultCheck(XpFileCall call, const char* path);

// One rule: `call` on a path that contains `pathPart` (any path when empty) fails with
// `errnoValue`, after `skip` matching calls have been let through.
class XpFileFault : public IXpFileFaultHook
{
public:
    XpFileFault(XpFileCall call, int errnoValue, const XpString& pathPart = XpString(),
                int skip = 0);
    ~XpFileFault() override;
    XpFileFault(const XpFileFault&) = delete;
    XpFileFault& operator=(const XpFileFault&) = delete;

    int ErrnoFor(XpFileCall call, const char* path) override;
    // How many calls this rule has failed so far.
    int Hits() const { return hits_.load(); }

private:
    XpFileCall call_;
    int errno_;
    std::string pathPart_;
    std::atomic<int> skip_;
    std::atomic<int> hits_{0};
};
