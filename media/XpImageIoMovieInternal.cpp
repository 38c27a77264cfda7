/*
 * Turns calls for movie frames and properties into tagged messages to a child process, and its
 * replies back into pixmaps, property sets and error codes. A request opens the movie, sends frame
 * requests or one property request, reads each reply's tag and then the body that belongs to it,
 * and closes the movie. Only their order ties replies to requests, so a body has to be read whole
 * before the next tag. Reply reads go through ReadReply, which kills the child when one breaks
 * off. Requests send nothing until Start has succeeded, which running_ records.
 */
#include "media/XpImageIoMovieInternal.h"

#include <algorithm>
#include <cstring>

#include "foundation/XpAbstractFile.h"
#include "foundation/XpPathStatus.h"
#include "foundation/XpUtf16.h"
#include "media/IXpMovieFrameObserver.h"
#include "media/XpFormatChecker.h"
#include "media/XpMovieProperties.h"

namespace
{

constexpr size_t kTagBytes = 6;
// Position 8 bytes, width and height 4 each, two option bytes: 18 in use and 6 spare, not counting
// the tag.
constexpr size_t kFrameRequestBytes = 24;
constexpr size_t kFrameHeaderBytes = 20;
constexpr size_t kMaxWritePiece = 0x8000;

// Property kinds of the block, as XpMovieProperties keeps them.
enum BlockKind
{
    kInt32 = 1,
    kUInt32 = 2,
    kUInt64 = 4
};

// Where each property of the 168-byte block lies.
struct BlockEntry
{
    size_t statusOffset;
    size_t valueOffset;
    // -1 stands for the movie as a whole, 0 for its video, 1 for its audio.
    int stream;
    int id;
    BlockKind kind;
};
// Bytes 0 to 3 hold the stream count, so the entries begin at 4. A value follows its status word
// directly, except that 64-bit values start on a multiple of 8: after the status at 80 come four
// bytes that no entry covers, then the value at 88. The last value ends at 164 + 4 = 168, the size
// of the block.
constexpr BlockEntry kBlockEntries[] = {
    {4, 8, -1, 0x10000, kInt32},     {12, 16, -1, 0x10002, kUInt64},
    {24, 28, 0, 0x20001, kInt32},    {32, 36, 0, 0x30000, kUInt32},
    {40, 44, 0, 0x30001, kUInt32},   {48, 52, 0, 0x30002, kUInt32},
    {56, 60, 0, 0x30003, kUInt32},   {64, 68, 0, 0x30004, kUInt32},
    {72, 76, 0, 0x30005, kUInt32},   {80, 88, 0, 0x30006, kUInt64},
    {96, 100, 0, 0x20003, kUInt32},  {104, 108, 0, 0x30007, kUInt32},
    {112, 116, 1, 0x20001, kInt32},  {120, 124, 1, 0x40000, kInt32},
    {128, 132, 1, 0x40001, kUInt32}, {136, 140, 1, 0x40002, kUInt32},
    {144, 148, 1, 0x40003, kUInt32}, {152, 156, 1, 0x40004, kUInt32},
    {160, 164, 1, 0x20003, kUInt32},
};
// The stream-0 frame width and height.
constexpr size_t kWidthStatus = 32, kWidthValue = 36, kHeightStatus = 40, kHeightValue = 44;
// The property that says what a stream is: 1 the movie, 2 its video, 3 its audio.
constexpr int kStreamKindId = 0x20000;

// Built byte by byte, so neither the host's byte order nor the alignment of the pointer matters.
uint32_t GetU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

uint64_t GetU64(const uint8_t* bytes)
{
    return uint64_t(GetU32(bytes)) | uint64_t(GetU32(bytes + 4)) << 32;
}

// Appends the low `bytes` bytes of the value, lowest first. Callers cast signed numbers to the
// unsigned type of the field's width, so -1 in four bytes goes out as FF FF FF FF.
void PutLE(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> TagBytes(wchar_t letter)
{
    return {'<', 0, uint8_t(letter), uint8_t(uint32_t(letter) >> 8), '>', 0};
}

// A path the child can be given: shorter than 260 UTF-16 units, naming something that
// exists and is not a folder.
bool IsSendablePath(const XpString& path)
{
    if (path.IsEmpty() || XpUtf16::UnitCount(path.View()) > XpImageIoMovieInternal::kMaxPathUnits)
        return false;
    const XpPathStatus status = XpGetPathStatus(path);
    return status.Exists() && !status.IsFolder();
}

// The byte count a width x height frame has in the pixmap layout (rows padded to 4
// bytes); 0 for a size no pixmap can take.
int64_t FrameBytes(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Three bytes a pixel, rounded up to a multiple of 4: a width of 5 gives 15, then 16, so a 5 x
    // 2 frame has 32 bytes.
    const int64_t rowBytes = (int64_t(width) * 3 + 3) & ~int64_t(3);
    const int64_t total = rowBytes * height;
    return total > INT32_MAX ? 0 : total;
}

void StoreEntry(XpMovieProperties& properties, const BlockEntry& entry, const uint8_t* block)
{
    // A nonzero status leaves the property unset instead of storing whatever the value bytes hold.
    if (GetU32(block + entry.statusOffset) != 0)
        return;
    const uint8_t* value = block + entry.valueOffset;
    switch (entry.kind)
    {
    case kInt32:
        properties.SetInt32(entry.stream, entry.id, int32_t(GetU32(value)));
        break;
    case kUInt32:
        properties.SetUInt32(entry.stream, entry.id, GetU32(value));
        break;
    case kUInt64:
        properties.SetUInt64(entry.stream, entry.id, GetU64(value));
        break;
    }
}

} // namespace

bool XpPipeWrite(size_t count, const void* data, XpChildProcess& child)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < count)
    {
        size_t written = 0;
        if (child.WriteSome(bytes + done, std::min(count - done, kMaxWritePiece), &written) !=
            XP_S_OK)
            return false;
        done += written;
    }
    return true;
}

bool XpPipeRead(void* buffer, size_t count, XpChildProcess& child, int timeoutMs)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        size_t got = 0;
        // The time-out is handed to each read afresh, so it limits the silence between two pieces,
        // not the time of the whole reply. On failure the buffer may hold the pieces that did
        // arrive.
        if (child.ReadSome(bytes + done, count - done, &got, timeoutMs) != XP_S_OK)
            return false;
        done += got;
    }
    return true;
}

XpImageIoMovieInternal::~XpImageIoMovieInternal()
{
    if (!running_)
        return;
    if (child_.IsRunning())
        SendTag(L'Q');
    // Closing the request pipe also ends a child that missed the quit.
    child_.CloseInput();
    child_.WaitOrKill(kQuitWaitMs);
}

bool XpImageIoMovieInternal::Start(const XpString& program, bool lowPriority,
                                   const XpString& pluginFolder)
{
    std::vector<XpString> arguments{L"/extract"};
    if (lowPriority)
        arguments.push_back(L"/lowpri");
    if (!pluginFolder.IsEmpty())
        arguments.push_back(pluginFolder);
    // Tells only that a start succeeded. It stays true after the child has ended, which is why
    // IsAlive also asks the child.
    running_ = child_.Start(program, arguments) == XP_S_OK;
    return running_;
}

bool XpImageIoMovieInternal::IsAlive()
{
    return running_ && child_.IsRunning();
}

bool XpImageIoMovieInternal::SendTag(wchar_t letter)
{
    const std::vector<uint8_t> tag = TagBytes(letter);
    return XpPipeWrite(tag.size(), tag.data(), child_);
}

bool XpImageIoMovieInternal::SendOpen(const XpString& path, int formatId)
{
    const std::vector<uint8_t> units = XpUtf16::EncodeLE(path.View());
    std::vector<uint8_t> message = TagBytes(L'O');
    PutLE(message, uint32_t(formatId), 4);
    // The count is in UTF-16 units, half the encoded bytes: the path "ab" sends 2 and then 4
    // bytes, 18 bytes in all with tag and format id.
    PutLE(message, units.size() / 2, 4);
    message.insert(message.end(), units.begin(), units.end());
    return XpPipeWrite(message.size(), message.data(), child_);
}

bool XpImageIoMovieInternal::SendFrameRequest(int64_t position, int width, int height,
                                              uint8_t keepAspect, uint8_t readerOption)
{
    std::vector<uint8_t> message = TagBytes(L'L');
    PutLE(message, uint64_t(position), 8);
    PutLE(message, uint32_t(width), 4);
    PutLE(message, uint32_t(height), 4);
    message.push_back(keepAspect);
    message.push_back(readerOption);
    // The spare bytes carry no meaning; zeros, so nothing of this process leaks out.
    message.resize(kTagBytes + kFrameRequestBytes, 0);
    return XpPipeWrite(message.size(), message.data(), child_);
}

bool XpImageIoMovieInternal::ReadReply(void* buffer, size_t count)
{
    if (XpPipeRead(buffer, count, child_, replyTimeoutMs_))
        return true;
    // Whatever the child still sends would be read as the next reply: never talk to it
    // again. A child that is gone is reaped here; one that hangs is ended.
    child_.Kill();
    return false;
}

// Reads the tag alone; for Frame and Properties the caller must go on to read the body. Missing
// means that the six bytes did not arrive, and ReadReply has killed the child by then. Unexpected
// means that they arrived but form no known tag.
XpImageIoMovieInternal::ReplyTag XpImageIoMovieInternal::ReadTag()
{
    uint8_t tag[kTagBytes];
    if (!ReadReply(tag, sizeof tag))
        return ReplyTag::Missing;
    if (tag[0] != '<' || tag[1] != 0 || tag[3] != 0 || tag[4] != '>' || tag[5] != 0)
        return ReplyTag::Unexpected;
    switch (tag[2])
    {
    case 'L':
        return ReplyTag::Frame;
    case 'P':
        return ReplyTag::Properties;
    case 'B':
        return ReplyTag::Refused;
    case 'E':
        return ReplyTag::Failed;
    default:
        return ReplyTag::Unexpected;
    }
}

// Checks the header against the pixmap layout before reading the pixels. Callers tell two cases
// apart by the error: XP_E_IMAGE_NOT_READY when the reply broke off, XP_E_THUMB_CHILD_REPLY when
// the header's numbers disagree or no matching pixmap could be made.
XpPixmap24NoHandle* XpImageIoMovieInternal::ReadFrameBody(int32_t* aspect, XpError* error)
{
    uint8_t header[kFrameHeaderBytes];
    if (!ReadReply(header, sizeof header))
    {
        *error = XP_E_IMAGE_NOT_READY;
        return nullptr;
    }
    const int32_t width = int32_t(GetU32(header));
    const int32_t height = int32_t(GetU32(header + 4));
    const int32_t byteCount = int32_t(GetU32(header + 8));
    // Filled in before the size check, so a caller may find aspect numbers here although no frame
    // comes back.
    if (aspect != nullptr)
    {
        aspect[0] = int32_t(GetU32(header + 12));
        aspect[1] = int32_t(GetU32(header + 16));
    }
    // The pixels go straight into the pixmap: their count must be the pixmap's size.
    const int64_t expected = FrameBytes(width, height);
    // For 640 x 480 a row has 1920 bytes, and the only count accepted is 921600.
    if (expected == 0 || byteCount != expected)
    {
        *error = XP_E_THUMB_CHILD_REPLY;
        return nullptr;
    }
    auto* frame = new XpPixmap24NoHandle;
    // The pixmap's own size is compared as well, since the read below puts byteCount bytes into
    // its buffer.
    if (frame->Create(width, height) != XP_S_OK || frame->GetDataSize() != byteCount)
    {
        delete frame;
        *error = XP_E_THUMB_CHILD_REPLY;
        return nullptr;
    }
    if (!ReadReply(frame->GetBits(), size_t(byteCount)))
    {
        delete frame;
        *error = XP_E_IMAGE_NOT_READY;
        return nullptr;
    }
    *error = XP_S_OK;
    return frame;
}

// Opens the movie for a single frame. A refusal, a failure or a broken-off reply still goes on to
// the closing tag; a reply that breaks the protocol returns at once.
XpPixmap24NoHandle* XpImageIoMovieInternal::RequestFrame(const XpString& path, int formatId,
                                                         int64_t position, uint8_t keepAspect,
                                                         int32_t* aspect, uint8_t readerOption,
                                                         int width, int height)
{
    lastError_ = XP_S_OK;
    if (!running_ || !IsSendablePath(path))
    {
        lastError_ = XP_E_IMAGE_NOT_READY;
        return nullptr;
    }
    if (!SendOpen(path, formatId) ||
        !SendFrameRequest(position, width, height, keepAspect, readerOption))
    {
        lastError_ = XP_E_THUMB_CHILD_REPLY;
        return nullptr;
    }
    XpPixmap24NoHandle* frame = nullptr;
    switch (ReadTag())
    {
    case ReplyTag::Frame:
        frame = ReadFrameBody(aspect, &lastError_);
        if (lastError_ == XP_E_THUMB_CHILD_REPLY)
            return nullptr;
        break;
    case ReplyTag::Refused:
        lastError_ = XP_E_IMAGE_DATA;
        break;
    case ReplyTag::Failed:
    case ReplyTag::Missing:
        lastError_ = XP_E_IMAGE_NOT_READY;
        break;
    case ReplyTag::Properties:
    case ReplyTag::Unexpected:
        lastError_ = XP_E_THUMB_CHILD_REPLY;
        return nullptr;
    }
    SendTag(L'C');
    return frame;
}

// Opens the movie once for all positions and stops early only on a failed send, a protocol error
// or a cancel by the observer. A position the child cannot deliver still adds an empty frame, so
// the entries added stay in step with `positions`. With no positions the movie is just opened and
// closed.
XpError XpImageIoMovieInternal::RequestFrames(const XpString& path, int formatId,
                                              const std::vector<int64_t>& positions, int width,
                                              int height, IXpMovieFrameObserver* observer,
                                              std::vector<XpSharedPtr<XpPixmap24NoHandle>>* frames)
{
    if (!running_)
        return lastError_ = XP_E_IMAGE_NOT_READY;
    if (!IsSendablePath(path))
        return lastError_ = XP_E_IMAGE_REQUEST;
    if (!SendOpen(path, formatId))
        return lastError_ = XP_E_THUMB_CHILD_REPLY;
    XpError result = XP_S_OK;
    const int count = int(positions.size());
    for (int index = 1; index <= count && result == XP_S_OK; ++index)
    {
        if (!SendFrameRequest(positions[size_t(index) - 1], width, height, 1, 0))
        {
            result = XP_E_THUMB_CHILD_REPLY;
            break;
        }
        XpSharedPtr<XpPixmap24NoHandle> frame;
        switch (ReadTag())
        {
        case ReplyTag::Frame:
        {
            XpError bodyError = XP_S_OK;
            frame.Reset(ReadFrameBody(nullptr, &bodyError));
            // A body that merely broke off leaves this frame empty and does not by itself fail the
            // whole request.
            if (bodyError == XP_E_THUMB_CHILD_REPLY)
                result = bodyError;
            break;
        }
        case ReplyTag::Refused:
        case ReplyTag::Failed:
        case ReplyTag::Missing:
            break;
        case ReplyTag::Properties:
        case ReplyTag::Unexpected:
            result = XP_E_THUMB_CHILD_REPLY;
            break;
        }
        if (result != XP_S_OK)
            break;
        // Stored before the observer is asked, so after a cancel the list includes the frame it
        // was shown last.
        if (frames != nullptr)
            frames->push_back(frame);
        if (observer != nullptr && observer->OnFrame(index, count, frame) != 0)
            result = XP_E_IMAGE_CANCELLED;
    }
    SendTag(L'C');
    return lastError_ = result;
}

// Leaves lastError_ alone; GetProperties and GetFrameSize store the result there. Check the result
// before decoding the block: in a zeroed block each status word is 0, which would read as a
// reported value of 0.
XpError XpImageIoMovieInternal::RequestProperties(const XpString& path,
                                                  uint8_t (&block)[kInfoBlockBytes])
{
    std::memset(block, 0, sizeof block);
    if (!running_ || !IsSendablePath(path))
        return XP_E_IMAGE_NOT_READY;
    if (!SendOpen(path, XpFormatChecker::GetTypeOfPath(path)) || !SendTag(L'P'))
        return XP_E_THUMB_CHILD_REPLY;
    XpError result = XP_E_IMAGE_NOT_READY;
    switch (ReadTag())
    {
    case ReplyTag::Properties:
        // A read that breaks off may have filled part of the block, so it is cleared again.
        if (ReadReply(block, sizeof block))
            result = XP_S_OK;
        else
            std::memset(block, 0, sizeof block);
        break;
    case ReplyTag::Refused:
    case ReplyTag::Failed:
    case ReplyTag::Missing:
        break;
    case ReplyTag::Frame:
    case ReplyTag::Unexpected:
        result = XP_E_THUMB_CHILD_REPLY;
        break;
    }
    SendTag(L'C');
    return result;
}

XpSharedPtr<XpMovieProperties> XpImageIoMovieInternal::GetProperties(const XpString& path)
{
    uint8_t block[kInfoBlockBytes];
    lastError_ = RequestProperties(path, block);
    if (lastError_ != XP_S_OK)
        return XpSharedPtr<XpMovieProperties>();
    XpSharedPtr<XpMovieProperties> properties(new XpMovieProperties);
    const int32_t streamCount = int32_t(GetU32(block));
    properties->SetBlockValue(streamCount);
    properties->SetInt32(-1, kStreamKindId, 1);
    properties->SetInt32(0, kStreamKindId, 2);
    // Movie and video entries are taken whatever the stream count says; the audio entries below
    // need a second stream.
    for (const BlockEntry& entry : kBlockEntries)
    {
        if (entry.stream < 1)
            StoreEntry(*properties, entry, block);
    }
    if (streamCount > 1)
    {
        properties->SetInt32(1, kStreamKindId, 3);
        for (const BlockEntry& entry : kBlockEntries)
        {
            if (entry.stream == 1)
                StoreEntry(*properties, entry, block);
        }
    }
    return properties;
}

XpError XpImageIoMovieInternal::GetFrameSize(XpAbstractFile& file, XpSize* size)
{
    uint8_t block[kInfoBlockBytes];
    lastError_ = RequestProperties(file.GetPath(), block);
    if (lastError_ != XP_S_OK)
        return lastError_;
    const uint32_t width = GetU32(block + kWidthValue);
    const uint32_t height = GetU32(block + kHeightValue);
    // Both status words must be 0 and both numbers within 1 to INT32_MAX; otherwise *size keeps
    // its old contents.
    const bool reported = GetU32(block + kWidthStatus) == 0 && GetU32(block + kHeightStatus) == 0;
    if (!reported || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        return lastError_ = XP_E_IMAGE_NOT_READY;
    size->width = int(width);
    size->height = int(height);
    return lastError_;
}
