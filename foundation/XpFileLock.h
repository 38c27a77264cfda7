#pragma once
// An advisory lock on "<file>.lock", held for one read-change-save of a file that several
// processes share (registry hives, the log database), so no writer saves over a change
// it has not read. The folders leading to the file are made first; a lock file that
// cannot be made leaves the caller unlocked, as before locks existed.

#include <string>

class XpFileLock
{
public:
    explicit XpFileLock(const std::string& nativePath);
    ~XpFileLock();
    XpFileLock(const XpFileLock&) = delete;
    XpFileLock& operator=(const XpFileLock&) = delete;

private:
    int fd_ = -1;
};
