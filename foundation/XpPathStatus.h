#pragma once
// What a path names on disk, asked under exactly that name: '*' and '?' are ordinary
// characters here, since names read from files or typed by users may hold them. The
// layers above ask this instead of the system, so every path reaches the disk through
// the native conversion (a name that is not valid UTF-8 is looked up as its own bytes)
// and through the file fault seam.

#include <cstdint>

#include "foundation/XpString.h"

struct XpPathStatus
{
    enum class Kind
    {
        Missing,
        Folder,
        File,
        Other
    };
    // Why a path reads as Missing: nothing is there (NotFound), the path or one of its
    // names is longer than the system takes (NameTooLong), or anything else kept the
    // status from being read (Refused) - something may be there all the same.
    enum class Failure
    {
        None,
        NotFound,
        NameTooLong,
        Refused
    };

    Kind kind = Kind::Missing;
    Failure failure = Failure::NotFound;
    // Bytes of a file; 0 for anything else.
    int64_t size = 0;
    // The file's identity: two paths with the same device and inode name one file.
    uint64_t device = 0;
    uint64_t inode = 0;

    bool Exists() const { return kind != Kind::Missing; }
    bool IsFolder() const { return kind == Kind::Folder; }
    // A regular file (devices, pipes and sockets are Other).
    bool IsFile() const { return kind == Kind::File; }
};

// Links are followed unless followLinks is false; an empty path is Missing.
XpPathStatus XpGetPathStatus(const XpString& path, bool followLinks = true);

// Whether two paths reach one file (links followed); false when either is missing.
bool XpIsSameFile(const XpString& a, const XpString& b);
