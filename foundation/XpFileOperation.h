#pragma once
// Whole-file operations on paths: copy, move, rename, delete (directly or to the
// recycle bin), attributes, folder creation, exclusive file creation, file size by path
// and starting another program. All results are XpError codes; nothing throws.
//
// Safety rules that hold for every operation here:
// - A copy is written to a temporary file beside its destination, flushed to the disk
//   and then renamed onto the destination, so a failed or cancelled copy leaves neither
//   a partial file nor a damaged earlier destination.
// - A move within one file system is a rename. Across file systems it is a copy as
//   above followed by the removal of the source; the source is removed only after the
//   copy is complete, and when it cannot be removed the copy is removed again. A move
//   that fails or is cancelled never deletes the only copy.
// - The recycle bin is the desktop's trash (GIO). Where the medium has no trash the
//   delete fails (XP_E_DELETE_FAILED) and the file stays: it is never deleted for good
//   in its place.
// - Programs are started with an argument vector, never with one command line that a
//   file name could split or extend.
// Tests make the system calls below fail at will through XpFileFault.h.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/IXpFileOpProgressObserver.h"
#include "foundation/XpError.h"
#include "foundation/XpString.h"

using XpPathList = std::vector<XpString>;

// Operation codes of XpFileOperation::ShellCopyMove.
constexpr int XP_FO_MOVE = 1;
constexpr int XP_FO_COPY = 2;

class XpFileOperation
{
public:
    static bool IsDirectory(const XpString& path);
    // Whether the path names an entry; wildcards ('*', '?') in its last level match
    // names without regard to case, and the first match answers.
    static bool FindFile(const XpString& path, bool* isFolder = nullptr);
    // Found and not a folder.
    static bool FileExists(const XpString& path);
    // The owner write bit is clear.
    static bool IsReadOnly(const XpString& path);
    // The name starts with '.'.
    static bool IsHidden(const XpString& path);
    static XpError ClearReadOnly(const XpString& path);
    // Names starting with '.' are hidden already; others cannot be hidden here
    // (XP_E_NOT_SUPPORTED).
    static XpError SetHidden(const XpString& path);
    // Whether the folder holds an entry named like the path's title with any extension
    // (or with none), compared without regard to case.
    static bool AnyExtensionExists(const XpString& path);

    // Deletes a file, read-only or not; on failure its attributes are restored.
    static XpError DeleteFile(const XpString& path);
    static XpError DeleteToRecycleBin(const XpString& path);
    // Renames, replacing an existing destination; access-denied failures are retried
    // ten times with 300 ms pauses (another program may hold the file briefly).
    static XpError RenameFile(const XpString& source, const XpString& destination);
    static XpError CopyFile(const XpString& source, const XpString& destination,
                            IXpFileOpProgressObserver* observer = nullptr);
    static XpError MoveFile(const XpString& source, const XpString& destination,
                            IXpFileOpProgressObserver* observer = nullptr);
    static XpError TransferWithProgress(const XpString& source, const XpString& destination,
                                        IXpFileOpProgressObserver* observer, bool move);

    // Every path to the recycle bin, or deleted directly, until the first failure.
    static XpError DeleteFiles(const XpPathList& paths, bool toRecycleBin);
    // Copies or moves every path into the folder under its own name; an existing name
    // there, or any other failure, gives XP_E_COPY_FAILED / XP_E_MOVE_FAILED.
    static XpError ShellCopyMove(const XpPathList& paths, int operation, const XpString& folder);
    static XpError ShellCopyFiles(const XpPathList& paths, const XpString& folder);
    static XpError ShellMoveFiles(const XpPathList& paths, const XpString& folder);
    // Every path followed by a zero character, then one more; empty for an empty list.
    static std::wstring MakeFileList(const XpPathList& paths);

    // Starts a program with its own arguments (each one reaches the program as it is),
    // in the program's folder. XP_E_INVALID_ARG when the program path and the arguments
    // (joined by blanks) reach 500 characters; XP_E_GENERIC when it cannot start. With
    // exitCode the call waits for the program to end. With process the caller gets the
    // process id and must reap it (WaitForProgram); without it the child is reaped in
    // the background.
    static XpError RunProgram(const XpString& program, const std::vector<XpString>& arguments,
                              int* exitCode = nullptr, pid_t* process = nullptr);
    // Waits for a program started by RunProgram; its exit code, or 128 + the signal
    // that ended it.
    static XpError WaitForProgram(pid_t process, int* exitCode);
};

// Bytes of the file, -1 for an empty path or when the size cannot be read.
int64_t XpGetFileSize(const XpString& path);
// An existing file that is not read-only and opens for reading and writing.
bool XpIsFileWritable(const XpString& path);
// Index of the first '/' at or after start; -1 when none or start is out of range.
int XpFindBackslash(const XpString& path, int start);
XpError XpDeletePath(const XpString& path, bool toRecycleBin);
// Creates an empty file that must not exist yet (XP_E_ALREADY_EXISTS when it does).
XpError XpCreateNewFile(const XpString& path);
// One folder; XP_E_PATH_NOT_FOUND when its parent is missing.
XpError XpMakeDirectory(const XpString& path);
// A folder with all missing levels; XP_E_ALREADY_EXISTS when it existed (callers treat
// that as success); XP_E_CANNOT_CREATE_FOLDER for a relative path.
XpError XpMakeDirectoryTree(const XpString& path);

XpError XpDeletePathWithProgress(const XpString& path, bool toRecycleBin, bool asList,
                                 IXpFileOpProgressObserver* observer);
XpError XpDeletePathsWithProgress(const XpPathList& paths, bool toRecycleBin, bool asList,
                                  IXpFileOpProgressObserver* observer);
XpError XpCopyPathsWithProgress(const XpPathList& paths, const XpString& folder, bool throughShell,
                                IXpFileOpProgressObserver* observer);
XpError XpShellMovePaths(const XpPathList& paths, const XpString& folder);
XpError XpCopyPath(const XpString& source, const XpString& destination, bool throughShell,
                   IXpFileOpProgressObserver* observer);
XpError XpMovePath(const XpString& source, const XpString& destination, bool throughShell,
                   IXpFileOpProgressObserver* observer);
// A copy is written beside its destination under a hidden temporary name (".NAME.XXXXXX")
// and renamed onto it once complete; one killed before the rename leaves that file. This
// removes such leftovers in `folder` for names ending in `extension` (".log"), but only
// those whose bytes the file of their name already begins with (the same log, or the one
// the logger went on writing since): anything else stays, as a file whose bytes are kept
// nowhere else might be the only copy of them. A copy under way is never touched.
void XpRemoveLeftoverCopies(const XpString& folder, const std::string& extension);
