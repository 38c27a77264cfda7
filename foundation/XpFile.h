#pragma once
// A file on disk as an XpAbstractFile. Every descriptor is close-on-exec. A file whose
// owner write bit is clear is read-only, also for root: opening it for writing fails
// with XP_E_ACCESS_DENIED, so a file its owner protected is never written. Folders and
// special files (pipes, devices) are refused by Open.
//
// Flush forces the written data to the disk (fsync), so "write a temporary file, flush,
// rename it over the target" is a safe save.
//
// A file opened for reading only is read through a buffer of its own, so that the
// text layer, which takes one byte at a time, does not cost one system call per byte.
// While the file is open, its size and the descriptor's position are kept as this object
// changed them (tag readers ask for both around every entry): a change made through
// another descriptor of the same file is not seen until it is opened again.
//
// Times given to SetTimes while the file is open are written when it closes; the file
// system keeps no settable creation time here, so only modification and access change.

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/XpAbstractFile.h"

class XpFile : public XpAbstractFile
{
public:
    XpFile() = default;
    explicit XpFile(const XpString& path);
    ~XpFile() override;

    XpString GetName() const override;
    int64_t GetSize() override;
    XpError GetTimes(XpDateTime* creation, XpDateTime* modification, XpDateTime* access) override;
    XpError SetTimes(const XpDateTime* creation, const XpDateTime* modification,
                     const XpDateTime* access) override;
    bool IsReadOnly() override;
    // Files whose name starts with '.' are the hidden ones here.
    bool IsHidden() override;
    XpError GetStat(XpDateTime* creation, XpDateTime* modification, XpDateTime* access,
                    int64_t* size) override;

    // Read and write keeps the content (creating a missing file); write only empties the
    // file (creating it); read only needs an existing file.
    XpError Open(int flags) override;
    XpError Close() override;
    // A read that reaches the end early gives XP_E_END_OF_DATA with the bytes that came.
    XpError Read(void* buffer, uint64_t count, uint64_t* countRead = nullptr) override;
    XpError Write(const void* buffer, uint64_t count, uint64_t* countWritten = nullptr) override;
    XpError Flush() override;
    XpError Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    XpError SetSize(int64_t size) override;

    virtual XpError OpenPath(const XpString& path, int flags);
    virtual XpError SetFilePath(const XpString& path);
    virtual XpString GetFilePath() const;
    // Writes the given times (each optional) to the file at once.
    virtual XpError WriteTimes(const XpDateTime* creation, const XpDateTime* modification,
                               const XpDateTime* access);
    // A UTC file time as a local date-time (seconds only); XP_E_INVALID_FILE_OR_DATE when
    // it gives no valid date.
    virtual XpError FileTimeToDateTime(const struct timespec* fileTime, XpDateTime* dateTime);

    // Creates the file when it is missing; an existing file keeps its content.
    static XpError CreateIfMissing(const XpString& path);

    bool IsOpen() const { return fd_ >= 0; }
    // The open descriptor (-1 when closed), for a lock or a state check of this very file.
    int Fd() const { return fd_; }

    // What tells this open file from any other, and from itself after a change: device,
    // inode, size, modification and change times, and the count of changes made through
    // file objects of this process (which a change within one tick of the clock would
    // leave the times the same for). Empty when the file is not open or cannot be asked.
    std::string GetIdentity();
    // What the file was when it opened, from the open descriptor itself: identity, size
    // and times. The size is the one reads and GetSize go by, so a writer that copies the
    // file to that size has read exactly this. False when the file is not open.
    bool GetOpenedState(struct stat* info) const;

private:
    XpError OpenDescriptor(int flags);
    XpError CheckOpened();
    bool IsBuffered() const { return readBuffer_ != nullptr; }
    uint64_t Unread() const { return bufferEnd_ - bufferPos_; }
    XpError ReadBuffered(char* buffer, uint64_t count, uint64_t* done);
    void DropBuffer();
    // Reads or writes at the descriptor, keeping its position and the size known.
    int ReadDescriptor(void* buffer, uint64_t count, uint64_t* done);
    int SeekDescriptor(int64_t offset, int whence);
    int64_t DescriptorPosition();

    int fd_ = -1;
    std::string openPath_; // the path as the system took it when the file was opened
    std::unique_ptr<char[]> readBuffer_;
    uint64_t bufferPos_ = 0;
    uint64_t bufferEnd_ = 0;
    int64_t descriptorPos_ = -1; // -1: not known, ask the system
    int64_t size_ = -1;          // -1: not known
    struct stat opened_ = {};    // the descriptor's state when it opened
    std::optional<XpDateTime> pendingCreation_;
    std::optional<XpDateTime> pendingModification_;
    std::optional<XpDateTime> pendingAccess_;
};
