/*
 * Implements a disk file on top of a POSIX descriptor, with a read buffer for files opened only
 * for reading and direct calls for the rest. Open checks permissions, creates the file if the
 * flags ask for it, then hands over to OpenDescriptor, which fills the cached position, size and
 * opening state. Reading, writing, seeking and resizing keep those caches in step, and -1 marks a
 * value that must be asked again. While the buffer holds data, the descriptor stands at the
 * buffer's end, so the caller's position is the descriptor's minus the unread bytes. Close
 * releases the descriptor before it writes postponed times through the path.
 */
#include "foundation/XpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpWin32Error.h"

namespace
{

// Both the buffer's capacity and the threshold in ReadBuffered: a request with at least this much
// still to fetch skips the buffer.
constexpr uint64_t kReadBufferSize = 64 * 1024;

// Changes made through any file object of the process, for GetIdentity.
std::atomic<uint64_t> g_changes{0};

// The pointer refers into the optional itself, so it holds only while that optional keeps its
// value.
const XpDateTime* OrNull(const std::optional<XpDateTime>& time)
{
    return time ? &*time : nullptr;
}

// The open failure of the system: a vague result says whether reading or writing failed.
XpError OpenFailure(XpError mapped, bool writing)
{
    if (mapped == XP_E_GENERIC || mapped == XP_E_FILE_OTHER)
        return writing ? XP_E_CANNOT_WRITE : XP_E_CANNOT_READ;
    return mapped;
}

} // namespace

XpFile::XpFile(const XpString& path)
{
    XpAbstractFSObj::SetPath(path);
}

XpFile::~XpFile()
{
    // A result from Close is lost here. Callers that must know whether closing or writing the
    // times failed have to call Close themselves.
    if (IsOpen())
        Close();
}

XpString XpFile::GetName() const
{
    return XpPathGetFileTitle(path_);
}

XpError XpFile::CreateIfMissing(const XpString& path)
{
    int fd = -1;
    // Without O_EXCL or O_TRUNC an existing file opens unchanged. The mode 0666 is narrowed by the
    // process's umask and matters only for a new file.
    const int failure = XpFileSys::Open(XpFileSys::Native(path), O_RDWR | O_CREAT, 0666, &fd);
    if (failure != 0)
        return XpErrnoValueToXpError(failure);
    XpFileSys::Close(fd);
    return XP_S_OK;
}

XpError XpFile::Open(int flags)
{
    if (IsOpen())
        return XP_E_ALREADY_OPEN;
    openFlags_ = flags;
    const bool reading = (flags & XP_FILE_READ) != 0;
    const bool writing = (flags & XP_FILE_WRITE) != 0;
    if (!reading && !writing)
        return XP_E_INVALID_ARG;
    const std::string native = XpFileSys::Native(path_);
    struct stat info
    {
    };
    // Tested before anything is created or truncated, because the system lets root write in spite
    // of the mode bits. A missing file passes on to the creation below.
    if (writing && XpFileSys::Stat(native, &info) == 0 && S_ISREG(info.st_mode) &&
        XpFileSys::IsReadOnlyMode(info.st_mode))
        return XP_E_ACCESS_DENIED;
    if (reading && writing)
    {
        const XpError created = CreateIfMissing(path_);
        if (created != XP_S_OK)
            return created;
    }
    else if (writing)
    {
        // An existing file is no failure here: O_TRUNC in OpenDescriptor empties it afterwards.
        // Any other creation error ends the open.
        const XpError created = XpCreateNewFile(path_);
        if (created != XP_S_OK && created != XP_E_ALREADY_EXISTS)
            return created;
    }
    return OpenDescriptor(flags);
}

XpError XpFile::OpenDescriptor(int flags)
{
    const bool reading = (flags & XP_FILE_READ) != 0;
    const bool writing = (flags & XP_FILE_WRITE) != 0;
    // O_TRUNC goes with write only; opening for both keeps the content. Creation has already
    // happened in Open, so O_CREAT is not needed.
    int mode = reading && writing ? O_RDWR : (writing ? O_WRONLY | O_TRUNC : O_RDONLY);
    // Non-blocking first, so that a pipe does not hang the open; refused below.
    mode |= O_NONBLOCK;
    openPath_ = XpFileSys::Native(path_);
    const std::string& native = openPath_;
    int fd = -1;
    const int failure = XpFileSys::Open(native, mode, 0666, &fd);
    if (failure != 0)
        return OpenFailure(XpFileSys::ErrorOf(failure, native), writing);
    // CheckOpened works on fd_, so it is set before the check and put back to -1 on refusal;
    // otherwise IsOpen would report a closed descriptor as open.
    fd_ = fd;
    const XpError checked = CheckOpened();
    if (checked != XP_S_OK)
    {
        XpFileSys::Close(fd_);
        fd_ = -1;
        return checked;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    // Writable files get no buffer, so for them the descriptor's position is the caller's position
    // and Write needs no correction for unread bytes.
    if (!writing)
        readBuffer_ = std::make_unique<char[]>(kReadBufferSize);
    // The advice is only a hint to the kernel's caching, so its result is ignored. Sequential wins
    // when both flags are given.
    if (flags & XP_FILE_SEQUENTIAL)
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    else if (flags & XP_FILE_RANDOM)
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
    return XP_S_OK;
}

// Only regular files are files here: a folder opens on this system but not as a file.
XpError XpFile::CheckOpened()
{
    struct stat info
    {
    };
    const int failure = XpFileSys::FStat(fd_, openPath_, &info);
    if (failure != 0)
        return XpFileSys::ErrorOf(failure, openPath_);
    // A freshly opened descriptor starts at offset 0, so the position is known without a system
    // call.
    descriptorPos_ = 0;
    // Taken after the open, so a file opened for writing only shows its size after truncation.
    size_ = info.st_size;
    opened_ = info;
    return S_ISREG(info.st_mode) ? XP_S_OK : XP_E_ACCESS_DENIED;
}

XpError XpFile::Close()
{
    if (!IsOpen())
        return XP_E_FILE_NOT_OPEN;
    const int result = ::close(fd_);
    // errno is saved at once, before the cleanup below can change it.
    const int failure = result == 0 ? 0 : errno;
    fd_ = -1;
    DropBuffer();
    readBuffer_.reset();
    descriptorPos_ = size_ = -1;
    // On Linux the descriptor is released even when close reports EINTR, so that is not treated as
    // a failure, and a retry could close a descriptor another thread has just received. A real
    // failure returns before the postponed times are written.
    if (failure != 0 && failure != EINTR)
        return XpFileSys::ErrorOf(failure, openPath_);
    // Written last, because earlier writes to the file would have moved its modification time
    // again.
    if (pendingCreation_ || pendingModification_ || pendingAccess_)
        return WriteTimes(OrNull(pendingCreation_), OrNull(pendingModification_),
                          OrNull(pendingAccess_));
    return XP_S_OK;
}

XpError XpFile::Read(void* buffer, uint64_t count, uint64_t* countRead)
{
    // Cleared first, so that each error return below reports zero bytes, including a read that
    // failed partway.
    if (countRead != nullptr)
        *countRead = 0;
    if (buffer == nullptr || count == 0)
        return XP_E_INVALID_ARG;
    if (!IsOpen())
        return XP_E_INVALID_STATE;
    uint64_t done = 0;
    if (IsBuffered())
    {
        const XpError result = ReadBuffered(static_cast<char*>(buffer), count, &done);
        if (result != XP_S_OK)
            return result;
    }
    else
    {
        const int failure = ReadDescriptor(buffer, count, &done);
        if (failure != 0)
            return XpFileSys::ErrorOf(failure, openPath_);
    }
    if (countRead != nullptr)
        *countRead = done;
    // The helpers report the end of the file as success with a short count; here it becomes
    // XP_E_END_OF_DATA. Asking for 100 bytes with 40 left gives 40 bytes and that code.
    return done < count ? XP_E_END_OF_DATA : XP_S_OK;
}

// Serves what the buffer holds, then reads large requests directly and small ones
// through a refilled buffer.
XpError XpFile::ReadBuffered(char* buffer, uint64_t count, uint64_t* done)
{
    const std::string& native = openPath_;
    *done = 0;
    while (*done < count)
    {
        // With 100 bytes unread and 70000 wanted, the first pass copies 100; the remaining 69900
        // exceed 65536 and are read directly. For 65600 wanted, 65500 remain and the buffer is
        // refilled instead.
        if (Unread() > 0)
        {
            const uint64_t take = std::min(Unread(), count - *done);
            std::memcpy(buffer + *done, readBuffer_.get() + bufferPos_, take);
            bufferPos_ += take;
            *done += take;
            continue;
        }
        uint64_t got = 0;
        if (count - *done >= kReadBufferSize)
        {
            // Read past the buffer: it no longer holds the bytes before the descriptor's
            // position, so a seek must not be served from it.
            DropBuffer();
            const int failure = ReadDescriptor(buffer + *done, count - *done, &got);
            if (failure != 0)
                return XpFileSys::ErrorOf(failure, native);
            *done += got;
            return XP_S_OK;
        }
        const int failure = ReadDescriptor(readBuffer_.get(), kReadBufferSize, &got);
        if (failure != 0)
            return XpFileSys::ErrorOf(failure, native);
        // End of file: the old buffer stays as it was and still ends at the descriptor's position,
        // so a step back can be served from it.
        if (got == 0)
            return XP_S_OK;
        bufferPos_ = 0;
        bufferEnd_ = got;
    }
    return XP_S_OK;
}

void XpFile::DropBuffer()
{
    bufferPos_ = bufferEnd_ = 0;
}

int XpFile::ReadDescriptor(void* buffer, uint64_t count, uint64_t* done)
{
    const int failure = XpFileSys::ReadFully(fd_, openPath_, buffer, count, done);
    // After a failure it is unclear how far the descriptor moved, so the position becomes unknown
    // and DescriptorPosition asks the system next time. An already unknown position stays unknown
    // after a successful read.
    if (failure != 0)
        descriptorPos_ = -1;
    else if (descriptorPos_ >= 0)
        descriptorPos_ += static_cast<int64_t>(*done);
    return failure;
}

int XpFile::SeekDescriptor(int64_t offset, int whence)
{
    // Saves the system call when the descriptor already stands at the requested offset.
    if (whence == SEEK_SET && offset == descriptorPos_)
        return 0;
    int64_t position = -1;
    const int failure = XpFileSys::Seek(fd_, offset, whence, &position);
    descriptorPos_ = failure == 0 ? position : -1;
    return failure;
}

int64_t XpFile::DescriptorPosition()
{
    // A query with offset 0 from the current place moves nothing; the answer is kept for later
    // calls.
    if (descriptorPos_ < 0 && XpFileSys::Seek(fd_, 0, SEEK_CUR, &descriptorPos_) != 0)
        descriptorPos_ = -1;
    return descriptorPos_;
}

XpError XpFile::Write(const void* buffer, uint64_t count, uint64_t* countWritten)
{
    if (countWritten != nullptr)
        *countWritten = 0;
    if (buffer == nullptr || count == 0)
        return XP_E_INVALID_ARG;
    if (!IsOpen())
        return XP_E_INVALID_STATE;
    uint64_t done = 0;
    const std::string& native = openPath_;
    // Counted before the write, so that even a partial or failed one changes what GetIdentity
    // returns.
    ++g_changes;
    const int failure = XpFileSys::WriteFully(fd_, native, buffer, count, &done);
    // Set before the failure is examined: unlike Read, a failed write still tells how many bytes
    // WriteFully reported.
    if (countWritten != nullptr)
        *countWritten = done;
    // Without a known position the new end of the file cannot be worked out, so both caches are
    // given up.
    if (failure != 0 || descriptorPos_ < 0)
        descriptorPos_ = size_ = -1;
    else
    {
        descriptorPos_ += static_cast<int64_t>(done);
        // In a 100-byte file, 10 bytes written at 95 give position and size 105; written at 20
        // they leave the size at 100.
        if (size_ >= 0)
            size_ = std::max(size_, descriptorPos_);
    }
    return failure == 0 ? XP_S_OK : XpFileSys::ErrorOf(failure, native);
}

XpError XpFile::Flush()
{
    // Write keeps no data in this object, so a closed file has nothing left to flush and counts as
    // success.
    if (!IsOpen())
        return XP_S_OK;
    const std::string& native = openPath_;
    const int failure = XpFileSys::Sync(fd_, native);
    return failure == 0 ? XP_S_OK : XpFileSys::ErrorOf(failure, native);
}

XpError XpFile::Seek(int64_t offset, int origin)
{
    if (!IsOpen())
        return XP_E_INVALID_STATE;
    // An origin other than the current place or the end is taken as the start of the file.
    const int whence =
        origin == XP_SEEK_CURRENT ? SEEK_CUR : (origin == XP_SEEK_END ? SEEK_END : SEEK_SET);
    if (IsBuffered() && whence == SEEK_CUR)
    {
        // Small steps (the text layer stepping back over a character) stay in the buffer.
        const auto target = static_cast<int64_t>(bufferPos_) + offset;
        // The upper bound is inclusive: a target equal to bufferEnd_ leaves nothing unread, and
        // the next read continues at the descriptor.
        if (target >= 0 && target <= static_cast<int64_t>(bufferEnd_))
        {
            bufferPos_ = static_cast<uint64_t>(target);
            return XP_S_OK;
        }
    }
    if (IsBuffered() && whence == SEEK_SET && bufferEnd_ > 0)
    {
        // Readers of tag trees jump back and forth within a few bytes: a place the buffer
        // holds is served from it rather than read again.
        const int64_t end = DescriptorPosition();
        if (end >= 0)
        {
            // With the descriptor at 131072 and 65536 bytes buffered, the buffer covers the file
            // from 65536. A seek to 70000 then only sets bufferPos_ to 4464.
            const int64_t start = end - static_cast<int64_t>(bufferEnd_);
            if (offset >= start && offset <= end)
            {
                bufferPos_ = static_cast<uint64_t>(offset - start);
                return XP_S_OK;
            }
        }
    }
    // A relative seek also depends on this step: with 1000 bytes unread, moving on by 70000 must
    // count from the caller's place, so the descriptor first goes back 1000. A non-negative
    // absolute seek does not need it.
    if (IsBuffered() && Unread() > 0 && (whence != SEEK_SET || offset < 0))
    {
        // The descriptor stands behind the buffered bytes; bring it back to the reader's
        // position first, so a refused seek leaves that position as it was.
        SeekDescriptor(-static_cast<int64_t>(Unread()), SEEK_CUR);
    }
    DropBuffer();
    const int failure = SeekDescriptor(offset, whence);
    return failure == 0 ? XP_S_OK : XpWin32ErrorToXpError(XpPosixToWin32(failure, false, true));
}

int64_t XpFile::Tell()
{
    if (!IsOpen())
        return -1;
    const int64_t position = DescriptorPosition();
    if (position < 0)
        return -1;
    // After 10 bytes read from the start of a large file, the descriptor stands at 65536 with
    // 65526 unread, which gives 10.
    return position - static_cast<int64_t>(Unread());
}

XpError XpFile::SetSize(int64_t size)
{
    if (!IsOpen())
        return XP_E_INVALID_STATE;
    if (size < 0)
        return XP_E_INVALID_ARG;
    // Tell needs the unread count, so the caller's position is taken before the buffer is dropped.
    const int64_t remembered = Tell();
    DropBuffer();
    ++g_changes;
    const std::string& native = openPath_;
    const int failure = XpFileSys::Truncate(fd_, native, size);
    if (failure != 0)
    {
        size_ = -1;
        return XpFileSys::ErrorOf(failure, native);
    }
    size_ = size;
    // Marked unknown so that SeekDescriptor makes a real seek rather than trusting the cached
    // position.
    descriptorPos_ = -1;
    // Truncation does not move a descriptor. From position 500, a cut to 200 bytes puts it at 200,
    // the new end; from position 100 it stays at 100. An unknown position also goes to the end.
    SeekDescriptor(remembered >= 0 && remembered < size ? remembered : size, SEEK_SET);
    return XP_S_OK;
}

XpError XpFile::GetStat(XpDateTime* creation, XpDateTime* modification, XpDateTime* access,
                        int64_t* size)
{
    const std::string native = XpFileSys::Native(path_);
    struct stat info
    {
    };
    // An open file is asked through its descriptor, which still refers to the same file after a
    // rename; a closed one is looked up by path.
    const int failure =
        IsOpen() ? XpFileSys::FStat(fd_, native, &info) : XpFileSys::Stat(native, &info);
    if (failure != 0)
    {
        if (size != nullptr)
            *size = -1;
        return XpFileSys::ErrorOf(failure, native);
    }
    // A folder cannot be opened as a file, so it has no file size or times either.
    if (S_ISDIR(info.st_mode))
    {
        if (size != nullptr)
            *size = -1;
        return XP_E_ACCESS_DENIED;
    }
    if (size != nullptr)
        *size = info.st_size;
    if (creation != nullptr)
    {
        // Starts as the modification time, which stands as the creation time unless BirthTime
        // replaces it.
        struct timespec birth = info.st_mtim;
        XpFileSys::BirthTime(native, fd_, &birth);
        FileTimeToDateTime(&birth, creation);
    }
    if (modification != nullptr)
        FileTimeToDateTime(&info.st_mtim, modification);
    if (access != nullptr)
        FileTimeToDateTime(&info.st_atim, access);
    return XP_S_OK;
}

int64_t XpFile::GetSize()
{
    // A closed file has no cached size and is asked by path each time; an open one only after a
    // failed write or resize made the size unknown.
    if (IsOpen() && size_ >= 0)
        return size_;
    int64_t size = -1;
    if (GetStat(nullptr, nullptr, nullptr, &size) != XP_S_OK)
        return -1;
    if (IsOpen())
        size_ = size;
    return size;
}

bool XpFile::GetOpenedState(struct stat* info) const
{
    if (!IsOpen())
        return false;
    *info = opened_;
    return true;
}

std::string XpFile::GetIdentity()
{
    struct stat info = {};
    if (!IsOpen() || XpFileSys::FStat(fd_, openPath_, &info) != 0)
        return {};
    // Six fields of at most 20 or 30 characters plus separators come to about 145, so the text
    // fits without being cut.
    char text[200];
    // The last number is shared by the whole process, so a write through another XpFile changes
    // this text as well. Equal texts speak for an unchanged file; different ones do not prove a
    // change to this one.
    std::snprintf(text, sizeof text, "%llu:%llu:%lld:%lld.%09ld:%lld.%09ld:%llu",
                  static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino),
                  static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
                  info.st_mtim.tv_nsec, static_cast<long long>(info.st_ctim.tv_sec),
                  info.st_ctim.tv_nsec, static_cast<unsigned long long>(g_changes.load()));
    return text;
}

XpError XpFile::GetTimes(XpDateTime* creation, XpDateTime* modification, XpDateTime* access)
{
    return GetStat(creation, modification, access, nullptr);
}

XpError XpFile::SetTimes(const XpDateTime* creation, const XpDateTime* modification,
                         const XpDateTime* access)
{
    if (!IsOpen())
        return WriteTimes(creation, modification, access);
    // Only the times given replace pending ones, so a call with a modification time and a later
    // one with an access time leave both waiting for Close.
    if (creation != nullptr)
        pendingCreation_ = *creation;
    if (modification != nullptr)
        pendingModification_ = *modification;
    if (access != nullptr)
        pendingAccess_ = *access;
    return XP_S_OK;
}

XpError XpFile::WriteTimes(const XpDateTime*, const XpDateTime* modification,
                           const XpDateTime* access)
{
    const std::string native = XpFileSys::Native(path_);
    struct stat info
    {
    };
    const int failure = XpFileSys::Stat(native, &info);
    if (failure != 0)
        return XpFileSys::ErrorOf(failure, native);
    // Changing a file's times is a write to it: a folder or a read-only file refuses it.
    if (S_ISDIR(info.st_mode) || XpFileSys::IsReadOnlyMode(info.st_mode))
        return XP_E_ACCESS_DENIED;
    struct timespec times[2];
    // UTIME_OMIT tells the system to leave that time alone. It is set again below when a
    // conversion fails, since the conversion may already have touched the entry.
    times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = times[1].tv_sec = 0;
    if (access == nullptr || !access->ToFileTimeUtc(&times[0]))
        times[0].tv_nsec = UTIME_OMIT;
    if (modification == nullptr || !modification->ToFileTimeUtc(&times[1]))
        times[1].tv_nsec = UTIME_OMIT;
    // The times are a courtesy: a file system that refuses them leaves the file itself
    // complete, so the failure is not reported.
    XpFileSys::SetTimes(native, times);
    return XP_S_OK;
}

XpError XpFile::FileTimeToDateTime(const struct timespec* fileTime, XpDateTime* dateTime)
{
    if (fileTime == nullptr || dateTime == nullptr)
        return XP_E_INVALID_ARG;
    *dateTime = XpDateTime::FromTime64(fileTime->tv_sec);
    // The nanoseconds are dropped: 12.9 seconds becomes 12. An invalid date is still stored in the
    // output, so the result code has to be checked.
    return dateTime->IsValid() ? XP_S_OK : XP_E_INVALID_FILE_OR_DATE;
}

bool XpFile::IsReadOnly()
{
    struct stat info
    {
    };
    // A file that cannot be examined, such as a missing one, answers false, so false does not
    // prove that it can be written.
    return XpFileSys::Stat(XpFileSys::Native(path_), &info) == 0 &&
           XpFileSys::IsReadOnlyMode(info.st_mode);
}

bool XpFile::IsHidden()
{
    const XpString name = XpPathGetFileName(path_);
    // The empty test comes first because a path may yield no file name, and then there is no first
    // character to look at.
    return !name.IsEmpty() && name[0] == L'.';
}

XpError XpFile::OpenPath(const XpString& path, int flags)
{
    SetFilePath(path);
    return Open(flags);
}

XpError XpFile::SetFilePath(const XpString& path)
{
    // The order matters: Close writes postponed times through path_, so it must run while path_
    // still names the old file.
    if (IsOpen())
        Close();
    return XpAbstractFSObj::SetPath(path);
}

XpString XpFile::GetFilePath() const
{
    return GetPath();
}
