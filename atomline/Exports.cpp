// The four exported calls. Each stands alone: open, parse, answer, release.

#include "atomline/Atomline.h"

#include "atomline/BmffHandle.h"
#include "atomline/BmffMovie.h"
#include "atomline/BmffParse.h"
#include "atomline/BmffTopLevel.h"
#include "atomline/WidePath.h"
#include "foundation/XpError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace atomline;

namespace
{

// GetFormatInfo answers failure with one of these three codes: a null argument, a path that cannot
// be opened, and everything that goes wrong after that.
constexpr int kXpBadArgument = XP_E_INVALID_ARG;
constexpr int kXpOpenFailed = XP_E_CANNOT_READ;
constexpr int kXpParseFailed = XP_E_MP4_PARSE;

// Only regular files are opened: a folder is no movie, and a pipe or device named like one
// must not block the caller.
int OpenRegularFile(const wchar_t* path)
{
    // A path that cannot be converted and an empty one end the same way as a file that does not
    // open, so the caller sees a single failure value, -1.
    std::string name;
    if (!WidePathToNarrow(path, name) || name.empty())
        return -1;
    // O_NONBLOCK lets the open of a pipe return without waiting for a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. A signal can interrupt the open, so EINTR tries
    // again.
    int fd;
    do
        fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // The type is asked of the open descriptor and not of the path, so the file that was checked
    // is the file that gets read, even if the name is replaced meanwhile.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return -1;
    }
    return fd;
}

// GetFormatInfo reports NotOpened and NoHandle with different codes; the other three calls treat
// both as plain failure.
enum class OpenState
{
    Ready,
    NotOpened,
    NoHandle
};

// The descriptor and the parser handle of one call, released on every path.
class MovieCall
{
public:
    // Construction reports failure through State() alone, so callers must see Ready before they
    // use the handle.
    explicit MovieCall(const wchar_t* path)
    {
        fd_ = OpenRegularFile(path);
        if (fd_ < 0)
        {
            state_ = OpenState::NotOpened;
            return;
        }
        if (BmffCreateHandle(&handle_) != kOk || BmffAttachFile(handle_, fd_) != kOk)
            state_ = OpenState::NoHandle;
    }
    ~MovieCall()
    {
        // The handle goes first, while the descriptor attached to it is still open. Both tests are
        // needed because construction can stop after either step.
        if (handle_)
            BmffDestroyHandle(handle_);
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would destroy the handle and close the descriptor twice.
    MovieCall(const MovieCall&) = delete;
    MovieCall& operator=(const MovieCall&) = delete;

    OpenState State() const { return state_; }
    BmffHandle* Handle() const { return handle_; }

    bool ScanHeaders()
    {
        uint32_t flags = 0;
        return BmffParseFileType(handle_, &flags) == kOk;
    }
    int ParseMovie()
    {
        uint32_t flags = 0;
        return BmffParseMovie(handle_, &flags);
    }
    // A query that fails counts as a missing brand.
    bool HasBrand(uint32_t brand)
    {
        int found = 0;
        return BmffHasCompatibleBrand(handle_, &found, brand) == kOk && found;
    }

private:
    // -1 marks no descriptor, since 0 is a valid one.
    int fd_ = -1;
    BmffHandle* handle_ = nullptr;
    OpenState state_ = OpenState::Ready;
};

bool HasMp4Brand(MovieCall& call)
{
    return call.HasBrand(FourCC("mp42")) || call.HasBrand(FourCC("mp41"));
}

int VideoCodecClass(MovieCall& call)
{
    // The parse result is not looked at here; whether there is a movie to walk is decided by the
    // track count query.
    call.ParseMovie();
    uint16_t count = 0;
    if (BmffGetTrackCount(call.Handle(), &count) != kOk)
        return 0;
    int result = 0;
    for (uint16_t i = 1; i <= count; ++i)
    {
        BmffTrack* track = nullptr;
        uint32_t handler = 0;
        const BmffSampleEntry* entry = nullptr;
        BmffVisualInfo visual;
        if (BmffGetTrack(call.Handle(), &track, i) != kOk ||
            BmffGetHandlerType(track, &handler) != kOk || handler != FourCC("vide") ||
            BmffGetFirstSampleEntry(track, &entry) != kOk ||
            BmffGetVisualSampleEntry(entry, &visual) != kOk)
            continue;
        // The last video track with a known coding decides, and other codings leave the result
        // alone: "avc1" then "mp4v" gives 1, "avc1" then "s263" stays 2.
        if (visual.codingName == FourCC("avc1"))
            result = 2;
        else if (visual.codingName == FourCC("mp4v"))
            result = 1;
    }
    return result;
}

int FormatType(const wchar_t* path)
{
    if (!path)
        return 0;
    MovieCall call(path);
    // The order counts: the handle must be ready before the scan, and the scan reads the brands
    // that the brand test looks up.
    if (call.State() != OpenState::Ready || !call.ScanHeaders() || !HasMp4Brand(call))
        return 0;
    return VideoCodecClass(call);
}

// Word 10 from the last video track; the result of the last track decides.
int FillFrameSize(MovieCall& call, BmffFormatInfo* info)
{
    call.ParseMovie();
    uint16_t count = 0;
    int result = BmffGetTrackCount(call.Handle(), &count);
    if (result != kOk)
        return result;
    for (uint16_t i = 1; i <= count; ++i)
    {
        BmffTrack* track = nullptr;
        uint32_t handler = 0;
        const BmffSampleEntry* entry = nullptr;
        BmffVisualInfo visual;
        result = BmffGetTrack(call.Handle(), &track, i);
        if (result == kOk)
            result = BmffGetHandlerType(track, &handler);
        // A track of another kind leaves kOk behind, so a movie that ends with an audio track
        // still succeeds. A failure is overwritten by the next track and lasts only if it comes
        // from the last one.
        if (result != kOk || handler != FourCC("vide"))
            continue;
        result = BmffGetFirstSampleEntry(track, &entry);
        if (result == kOk)
            result = BmffGetVisualSampleEntry(entry, &visual);
        // Width fills the upper 16 bits and height the lower: 64 by 48 gives 0x00400030.
        if (result == kOk)
            info->words[10] = uint32_t(visual.width) << 16 | visual.height;
    }
    return result;
}

int FormatInfo(const wchar_t* path, BmffFormatInfo* info)
{
    if (!path || !info)
        return kXpBadArgument;
    // Cleared before the file is opened, so words that no later step fills read as zero, on
    // failure too.
    memset(info, 0, sizeof *info);
    MovieCall call(path);
    if (call.State() == OpenState::NotOpened)
        return kXpOpenFailed;
    if (call.State() == OpenState::NoHandle)
        return kXpParseFailed;
    // A failed scan does not end the call: words 0 and 1 stay zero and the result comes from the
    // branch below.
    if (call.ScanHeaders())
        BmffGetFileType(call.Handle(), &info->words[0], &info->words[1]);
    int result;
    if (call.HasBrand(FourCC("MSNV")))
    {
        // This branch runs no full parse. The video profile's result is dropped and the audio
        // profile's decides, so a file with this brand but no profile box fails.
        BmffGetVideoProfile(call.Handle(), &info->words[2]);
        result = BmffGetAudioProfile(call.Handle(), &info->words[12]);
    }
    else
        result = FillFrameSize(call, info);
    return result == kOk ? 0 : kXpParseFailed;
}

// The six fields are written only on success and keep the caller's values otherwise. The pointers
// are not tested, so all six must be valid.
uint8_t OriginalDateTime(const wchar_t* path, uint16_t* year, uint16_t* month, uint16_t* day,
                         uint16_t* hour, uint16_t* minute, uint16_t* second)
{
    if (!path)
        return 0;
    MovieCall call(path);
    BmffDateTime creation, modification;
    // Unlike the type and size calls, this one insists on a successful full parse before it asks
    // for the times.
    if (call.State() != OpenState::Ready || !call.ScanHeaders() || call.ParseMovie() != kOk ||
        BmffGetCreationTimes(call.Handle(), &creation, &modification) != kOk)
        return 0;
    *year = creation.year;
    *month = creation.month;
    *day = creation.day;
    *hour = creation.hour;
    *minute = creation.minute;
    *second = creation.second;
    return 1;
}

uint8_t MsnvBrand(const wchar_t* path)
{
    if (!path)
        return 0;
    MovieCall call(path);
    // The brands come with the header scan, so no full parse is needed.
    return call.State() == OpenState::Ready && call.ScanHeaders() && call.HasBrand(FourCC("MSNV"));
}

} // namespace

// Nothing may leave the library as an exception: every call answers its failure result.
extern "C" ATOMLINE_EXPORT int GetFormatType(const wchar_t* path)
{
    try
    {
        return FormatType(path);
    }
    catch (...)
    {
        return 0;
    }
}

extern "C" ATOMLINE_EXPORT int GetFormatInfo(const wchar_t* path, BmffFormatInfo* info)
{
    try
    {
        return FormatInfo(path, info);
    }
    catch (...)
    {
        // An exception gives the parse code wherever it arose, even before the file was opened.
        return kXpParseFailed;
    }
}

extern "C" ATOMLINE_EXPORT uint8_t GetOriginalDateTime(const wchar_t* path, uint16_t* year,
                                                       uint16_t* month, uint16_t* day,
                                                       uint16_t* hour, uint16_t* minute,
                                                       uint16_t* second)
{
    try
    {
        return OriginalDateTime(path, year, month, day, hour, minute, second);
    }
    catch (...)
    {
        return 0;
    }
}

extern "C" ATOMLINE_EXPORT uint8_t IsMSNVCompatibleBrand(const wchar_t* path)
{
    try
    {
        return MsnvBrand(path);
    }
    catch (...)
    {
        return 0;
    }
}
