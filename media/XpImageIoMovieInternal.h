#pragma once
// The client side of the thumbnail child's pipe protocol: starts the child, sends the
// requests, reads the replies and ends the child. One child serves one request at a time;
// each request opens the movie ("<O>") and closes it again ("<C>").
//
// Messages start with a tag of three UTF-16LE units '<', a capital letter, '>'; integers
// are 32-bit little-endian unless said otherwise. Requests: "<O>" {format id, path length
// in UTF-16 units} and the path; "<L>" a 24-byte frame request; "<P>"; "<C>"; "<Q>".
// Replies: "<L>" with a 20-byte header and the pixel rows, "<P>" with the 168-byte
// property block, "<B>" (a plug-in refused the movie) or "<E>" (any other failure).
//
// Everything the child says is checked before it is used: a frame header whose byte count
// is not exactly the size of its width x height pixmap is a protocol error, never a
// buffer size. A reply that breaks off (the child ended, or said nothing for the reply
// time-out) leaves the channel unusable: the child is killed and reaped at once, so the
// owner's next request starts a new one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/XpChildProcess.h"
#include "foundation/XpError.h"
#include "foundation/XpSharedPtr.h"
#include "foundation/XpString.h"
#include "media/XpPixmap.h"
#include "media/XpSize.h"

class IXpMovieFrameObserver;
class XpAbstractFile;
class XpMovieProperties;

class XpImageIoMovieInternal
{
public:
    static constexpr size_t kInfoBlockBytes = 168;
    // Paths are sent only when shorter than 260 UTF-16 units.
    static constexpr size_t kMaxPathUnits = 259;
    // How long the child may take to end after "<Q>" before it is killed.
    static constexpr int kQuitWaitMs = 5000;
    // How long a reply may stay silent before the child counts as hung. Frames of
    // ordinary movies arrive well within a second; a plug-in stuck on a hostile file must
    // not hold the caller's thread for ever.
    static constexpr int kDefaultReplyTimeoutMs = 60000;

    XpImageIoMovieInternal() = default;
    // When running: "<Q>", then up to kQuitWaitMs for the child to end; it is killed when
    // it has not. The child is reaped in every case.
    virtual ~XpImageIoMovieInternal();
    XpImageIoMovieInternal(const XpImageIoMovieInternal&) = delete;
    XpImageIoMovieInternal& operator=(const XpImageIoMovieInternal&) = delete;

    // Starts the program (an absolute path) with "/extract", then "/lowpri" when asked,
    // then the plug-in folder when it is not empty. True when it runs.
    bool Start(const XpString& program, bool lowPriority, const XpString& pluginFolder);
    // False once the child has ended or its channel broke off.
    bool IsAlive();

    // A frame (new, owned by the caller) or null; the last error says why not.
    // `aspect`, when given, receives the display-aspect numerator and denominator as soon
    // as the reply's header has arrived.
    XpPixmap24NoHandle* RequestFrame(const XpString& path, int formatId, int64_t position,
                                     uint8_t keepAspect, int32_t* aspect, uint8_t readerOption,
                                     int width, int height);
    // One frame per position, in order; an empty frame where none arrived.
    XpError RequestFrames(const XpString& path, int formatId, const std::vector<int64_t>& positions,
                          int width, int height, IXpMovieFrameObserver* observer,
                          std::vector<XpSharedPtr<XpPixmap24NoHandle>>* frames);
    // The raw property block, zeroed first.
    XpError RequestProperties(const XpString& path, uint8_t (&block)[kInfoBlockBytes]);
    // The block as properties; empty on failure (the last error says why).
    XpSharedPtr<XpMovieProperties> GetProperties(const XpString& path);
    // The frame size that the properties report for the file's path.
    XpError GetFrameSize(XpAbstractFile& file, XpSize* size);

    XpError GetLastError() const { return lastError_; }
    void SetReplyTimeout(int milliseconds) { replyTimeoutMs_ = milliseconds; }

private:
    enum class ReplyTag
    {
        Frame,
        Properties,
        Refused,
        Failed,
        Unexpected,
        Missing
    };

    bool SendOpen(const XpString& path, int formatId);
    bool SendFrameRequest(int64_t position, int width, int height, uint8_t keepAspect,
                          uint8_t readerOption);
    bool SendTag(wchar_t letter);
    // Reads exactly `count` bytes of a reply; on failure the child is put down.
    bool ReadReply(void* buffer, size_t count);
    ReplyTag ReadTag();
    // The "<L>" reply's header and pixels. Null with *error set when none arrived.
    XpPixmap24NoHandle* ReadFrameBody(int32_t* aspect, XpError* error);

    XpChildProcess child_;
    bool running_ = false;
    XpError lastError_ = XP_S_OK;
    int replyTimeoutMs_ = kDefaultReplyTimeoutMs;
};

// Writes every byte in pieces of at most 0x8000 bytes; true only when all were written.
bool XpPipeWrite(size_t count, const void* data, XpChildProcess& child);
// Reads until `count` bytes have arrived; false as soon as a read fails, when the child
// closed its output (a read of no bytes: it is gone) or when nothing came for timeoutMs.
bool XpPipeRead(void* buffer, size_t count, XpChildProcess& child, int timeoutMs);
