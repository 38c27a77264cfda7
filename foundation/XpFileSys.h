#pragma once
// The system calls of the file layer in one place. Each wrapper asks the failure seam
// (XpFileFault.h) first, opens every descriptor close-on-exec, retries calls that a
// signal interrupted, and moves whole buffers even when the kernel takes them in parts.
// Each returns 0 or the errno of the failure, so callers map it once (ErrorOf).

// The flags and modes Open, MakeDir and Chmod take are the system's own.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/XpError.h"
#include "foundation/XpFileFault.h"
#include "foundation/XpString.h"

namespace XpFileSys
{

// A path as the system takes it: UTF-8, with escaped bytes restored.
std::string Native(const XpString& path);
XpString FromNative(const char* path);

// The result code of a failed call on `path`. ENOENT tells "file not found" from "path
// not found" by whether the path's folder exists, so that the error says which is gone.
XpError ErrorOf(int errnoValue, const std::string& path);
bool ParentFolderExists(const std::string& path);

// open(2) with O_CLOEXEC added; the descriptor comes back in *fd.
int Open(const std::string& path, int flags, mode_t mode, int* fd);
void Close(int fd);
// Reads until `count` bytes arrived or the file ends; *done tells how many arrived.
int ReadFully(int fd, const std::string& path, void* buffer, uint64_t count, uint64_t* done);
int WriteFully(int fd, const std::string& path, const void* buffer, uint64_t count, uint64_t* done);
int Sync(int fd, const std::string& path);
int Truncate(int fd, const std::string& path, int64_t size);
int Seek(int fd, int64_t offset, int whence, int64_t* position);

int Stat(const std::string& path, struct stat* info);
int StatNoFollow(const std::string& path, struct stat* info);
int FStat(int fd, const std::string& path, struct stat* info);
// The birth time where the file system keeps one, else the modification time.
int BirthTime(const std::string& path, int fd, struct timespec* birth);
int SetTimes(const std::string& path, const struct timespec times[2]);
int Chmod(const std::string& path, mode_t mode);
int Rename(const std::string& from, const std::string& to);
int Unlink(const std::string& path);
// Removes an empty folder (the seam treats it as a deletion).
int RemoveDir(const std::string& path);
// Swaps two existing entries in one step, so neither name is ever missing (the seam
// treats it as a rename of both). EINVAL where the file system cannot swap.
int RenameExchange(const std::string& first, const std::string& second);
// Renames onto a name that must still be free: EEXIST, and nothing changed, when a file
// appeared there meanwhile (the seam treats it as a rename of both).
int RenameNoReplace(const std::string& from, const std::string& to);
int MakeDir(const std::string& path, mode_t mode);
int OpenDir(const std::string& path, int* fd);
// The names in a folder, without "." and "..".
int ListNames(const std::string& path, std::vector<std::string>* names);

// Read-only here means the owner's write bit is clear, whoever asks (also root).
bool IsReadOnlyMode(mode_t mode);

// The path with every link and "." or ".." resolved.
int RealPath(const std::string& path, std::string* real);
int Chown(const std::string& path, uid_t owner, gid_t group);
// Gives the file open at `toFd` the user's extended attributes of the file at `from`
// (tags, comments: the "user." names) and its access list. A file system that keeps none
// on either side is no failure (0). The seam sees a read of `from` (Stat) and a change
// of `to` (Chmod).
int CopyExtendedAttributes(const std::string& from, int toFd, const std::string& to);
// Starts writing the file's dirty pages to the disk without waiting for them, so that a
// later Sync finds most of its work done (asks the seam as a flush).
int StartWriteBack(int fd, const std::string& path);
// Makes the names in a folder durable: a rename into it survives a crash only after this.
// Asks the seam as a flush of that folder. 0 also where the folder cannot be flushed at
// all (no right to open it, a file system without folder flushes).
int SyncFolder(const std::string& path);

} // namespace XpFileSys
