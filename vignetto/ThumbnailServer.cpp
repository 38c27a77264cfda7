/*
 * Answers a sequential request stream: each six-byte tag selects a handler, which reads any body
 * and writes any reply through the pipe. An open request gets no reply of its own; its result is
 * kept in lastOpenResult_ and shapes the answer to later frame or property requests. The current
 * reader_ is shared by the handlers and replaced by each open. A handler returns false only when
 * the conversation cannot go on, while a media problem is answered with a failure tag and the loop
 * continues.
 */
#include "vignetto/ThumbnailServer.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/XpUtf16.h"
#include "media/XpPixmap.h"
#include "media/XpPixmapScale.h"
#include "media/_XpMoviePluginManager_Win.h"

namespace
{

constexpr size_t kTagBytes = 6;

// Least significant byte first, whatever the host order: 01 02 00 00 gives 1 + 2 * 256 = 513.
uint32_t ReadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

int64_t ReadI64(const uint8_t* bytes)
{
    // The halves are joined unsigned and converted last, so no signed value is shifted; eight FF
    // bytes give -1.
    return int64_t(uint64_t(ReadU32(bytes)) | uint64_t(ReadU32(bytes + 4)) << 32);
}

void PutU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

// The tag's letter, or 0 when the six bytes are not '<', a letter, '>'.
wchar_t TagLetter(const uint8_t* tag)
{
    // The tag is three 16-bit units, low byte first: 3C 00 4F 00 3E 00 yields 'O'.
    const uint32_t open = tag[0] | tag[1] << 8, letter = tag[2] | tag[3] << 8,
                   close = tag[4] | tag[5] << 8;
    if (open != u'<' || close != u'>')
        return 0;
    return static_cast<wchar_t>(letter);
}

// The 19 property calls of the block: where the status and the value go, and what is
// asked (stream, property, size class).
struct BlockEntry
{
    size_t statusOffset;
    size_t valueOffset;
    int32_t stream;
    int32_t property;
    int32_t sizeClass;
};
// Offsets are bytes from the start of the block, whose first four hold the stream count. Rows of
// size class 4 leave eight bytes for the value: the second row fills 16 to 23 and the next status
// starts at 24. Bytes 84 to 87 belong to no row and stay zero.
constexpr BlockEntry kBlockEntries[] = {
    {4, 8, -1, 0x10000, 1},    {12, 16, -1, 0x10002, 4},  {24, 28, 0, 0x20001, 1},
    {32, 36, 0, 0x30000, 2},   {40, 44, 0, 0x30001, 2},   {48, 52, 0, 0x30002, 2},
    {56, 60, 0, 0x30003, 2},   {64, 68, 0, 0x30004, 2},   {72, 76, 0, 0x30005, 2},
    {80, 88, 0, 0x30006, 4},   {96, 100, 0, 0x20003, 2},  {104, 108, 0, 0x30007, 2},
    {112, 116, 1, 0x20001, 1}, {120, 124, 1, 0x40000, 1}, {128, 132, 1, 0x40001, 2},
    {136, 140, 1, 0x40002, 2}, {144, 148, 1, 0x40003, 2}, {152, 156, 1, 0x40004, 2},
    {160, 164, 1, 0x20003, 2},
};

// The delivered size for a requested one: a requested box is narrowed to the display
// aspect; without a request the plug-in's display size (or the frame size) is taken,
// its width derived from the aspect when asked to keep it. Products are taken in 64
// bits, so large requests cannot wrap into a wrong size.
struct TargetSize
{
    uint64_t width;
    uint64_t height;
};

// Cross-multiplying compares the shapes without fractions. For 4:3, a request of 800 x 300
// compares 2400 with 1200 and narrows to 400 x 300; 640 x 640 compares 1920 with 2560 and lowers
// to 640 x 480. Divisions round down, and the caller must rule out a zero num or den.
TargetSize FitRequested(uint32_t width, uint32_t height, uint32_t num, uint32_t den)
{
    uint64_t tw = width, th = height;
    const uint64_t across = tw * den, down = th * num;
    if (across > down)
        tw = th * num / den;
    else if (across < down)
        th = tw * den / num;
    return {tw, th};
}

TargetSize DefaultSize(IMoviePropertyReader* reader, int32_t frameWidth, int32_t frameHeight,
                       bool keepAspect, uint32_t num, uint32_t den)
{
    int32_t displayWidth = 0, displayHeight = 0;
    uint64_t tw = uint32_t(frameWidth), th = uint32_t(frameHeight);
    if (reader->GetDisplaySize(&displayWidth, &displayHeight) && displayWidth > 0 &&
        displayHeight > 0)
    {
        tw = uint32_t(displayWidth);
        th = uint32_t(displayHeight);
    }
    // Only the width changes: a height of 576 at 16:9 gives 576 * 16 / 9 = 1024.
    if (keepAspect)
        tw = th * num / den;
    return {tw, th};
}

void ReverseRows(XpPixmapBase& pixmap)
{
    const int height = pixmap.GetHeight();
    const size_t rowBytes = size_t(pixmap.GetRowBytes());
    std::vector<uint8_t> spare(rowBytes);
    // Swaps in place from both ends; with an odd height the middle row stays put.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        std::memcpy(spare.data(), pixmap.GetRowAt(top), rowBytes);
        std::memcpy(pixmap.GetRowAt(top), pixmap.GetRowAt(bottom), rowBytes);
        std::memcpy(pixmap.GetRowAt(bottom), spare.data(), rowBytes);
    }
}

} // namespace

ThumbnailServer::ThumbnailServer(const XpString& pluginFolder, int input, int output)
    : pipe_(input, output), plugins_(std::make_unique<_XpMoviePluginManager_Win>(pluginFolder))
{
}

ThumbnailServer::~ThumbnailServer()
{
    // The reader came from the plug-in manager, so it is closed before the manager goes away.
    CloseReader();
    plugins_.reset();
    pipe_.Close();
}

// Returns true only for the quit tag. A failed transfer or an unknown tag ends the loop with
// false, because the length of an unknown request's body cannot be known and the next tag could
// not be found.
bool ThumbnailServer::Run()
{
    for (;;)
    {
        uint8_t tag[kTagBytes];
        if (!pipe_.ReadExact(tag, sizeof tag))
            return false;
        bool carryOn = false;
        switch (TagLetter(tag))
        {
        case L'C':
            CloseReader();
            carryOn = true;
            break;
        case L'O':
            carryOn = HandleOpen();
            break;
        case L'L':
            carryOn = HandleFrame();
            break;
        case L'P':
            carryOn = HandleProperties();
            break;
        case L'Q':
            return true;
        default:
            return false;
        }
        if (!carryOn)
            return false;
    }
}

void ThumbnailServer::CloseReader()
{
    if (reader_ != nullptr)
        reader_->Close();
    // The reader is closed but not deleted here; clearing the pointer makes a second call do
    // nothing.
    reader_ = nullptr;
}

bool ThumbnailServer::HandleOpen()
{
    CloseReader();
    uint8_t body[8];
    if (!pipe_.ReadExact(body, sizeof body))
        return false;
    const int32_t typeCode = int32_t(ReadU32(body));
    const uint32_t pathUnits = ReadU32(body + 4);
    // This check must come before the path is read, as it keeps the read within the fixed buffer
    // below.
    if (pathUnits > kMaxPathUnits)
        return false;
    uint8_t pathBytes[kMaxPathUnits * 2];
    if (!pipe_.ReadExact(pathBytes, size_t(pathUnits) * 2))
        return false;
    const std::wstring path = XpUtf16::DecodeLE(pathBytes, size_t(pathUnits) * 2);
    IMoviePropertyReader* reader = nullptr;
    lastOpenResult_ = plugins_->Open(XpString(path.c_str(), int(path.size())), typeCode, &reader);
    // A failed open still returns true, since the request was read completely and the stream is in
    // step.
    reader_ = lastOpenResult_ == 0 ? reader : nullptr;
    return true;
}

bool ThumbnailServer::HandleFrame()
{
    uint8_t body[kFrameRequestBytes];
    if (!pipe_.ReadExact(body, sizeof body))
        return false;
    FrameRequest request;
    request.position = ReadI64(body);
    request.width = int32_t(ReadU32(body + 8));
    request.height = int32_t(ReadU32(body + 12));
    request.keepAspect = body[16] != 0;
    request.readerOption = body[17] != 0;
    // Tested only after the body has been read, so the next tag is found in the right place even
    // when no reader is open.
    if (reader_ == nullptr)
        return WriteFailure();
    const bool optionSet = reader_->SetOption(XP_MOVIE_OPTION_FAST_SEEK, request.readerOption);
    // A refusal matters only when the option was asked for; failing to switch it off is ignored.
    if (request.readerOption && !optionSet)
        return WriteTag(L'E');
    return WriteThumbnail(request);
}

bool ThumbnailServer::HandleProperties()
{
    if (reader_ == nullptr)
        return WriteFailure();
    return WriteProperties();
}

bool ThumbnailServer::WriteTag(wchar_t letter)
{
    const uint8_t tag[kTagBytes] = {'<', 0, uint8_t(letter), 0, '>', 0};
    return pipe_.WriteAll(tag, sizeof tag);
}

bool ThumbnailServer::WriteFailure()
{
    // Closing a reader does not reset lastOpenResult_, so requests after a close are still judged
    // by the latest open.
    const bool refused =
        lastOpenResult_ == XP_MOVIE_OPEN_PROTECTED || lastOpenResult_ == XP_MOVIE_OPEN_UNDECODABLE;
    return WriteTag(refused ? L'B' : L'E');
}

bool ThumbnailServer::WriteThumbnail(const FrameRequest& request)
{
    int32_t width = 0, height = 0;
    if (!reader_->GetFrameSize(&width, &height) || width <= 0 || height <= 0)
        return WriteTag(L'E');
    XpPixmap24NoHandle frame;
    if (frame.Create(width, height) != XP_S_OK ||
        !reader_->DecodeFrame(request.position, uint32_t(frame.GetDataSize()), frame.GetBits()))
        return WriteTag(L'E');
    uint32_t num = 4, den = 3;
    if (!reader_->GetAspectRatio(&num, &den) || num == 0 || den == 0)
        return WriteTag(L'E');
    // The plug-ins deliver the bottom row first; the reply carries the top row first.
    ReverseRows(frame);

    // One non-zero side is enough to count as a request, and keepAspect is then not consulted.
    const TargetSize target =
        request.width != 0 || request.height != 0
            ? FitRequested(uint32_t(request.width), uint32_t(request.height), num, den)
            : DefaultSize(reader_, width, height, request.keepAspect, num, den);
    if (target.width != uint64_t(width) || target.height != uint64_t(height))
    {
        // The range check precedes the conversion to int, which could otherwise change the size.
        if (target.width > INT_MAX || target.height > INT_MAX ||
            XpPixmapResize(frame, int(target.width), int(target.height)) != XP_S_OK)
            return WriteTag(L'E');
    }

    uint8_t header[kFrameHeaderBytes];
    PutU32(header, uint32_t(frame.GetWidth()));
    PutU32(header + 4, uint32_t(frame.GetHeight()));
    PutU32(header + 8, uint32_t(frame.GetDataSize()));
    PutU32(header + 12, num);
    PutU32(header + 16, den);
    // Every media failure has been answered by now: once 'L' is sent, the header and pixels must
    // follow. The header describes the frame after any resizing.
    return WriteTag(L'L') && pipe_.WriteAll(header, sizeof header) &&
           pipe_.WriteAll(frame.GetBits(), size_t(frame.GetDataSize()));
}

bool ThumbnailServer::WriteProperties()
{
    uint8_t block[kInfoBlockBytes] = {};
    PutU32(block, uint32_t(reader_->GetStreamCount()));
    for (const BlockEntry& entry : kBlockEntries)
    {
        // The plug-in writes into a value of its own, so a plug-in that writes more than
        // the size class cannot reach the neighbouring entries.
        uint8_t value[8] = {};
        // A failing property does not end the loop; its status goes into the block beside whatever
        // value was written, zero if none.
        const int32_t status =
            reader_->GetProperty(entry.stream, entry.property, entry.sizeClass, value);
        PutU32(block + entry.statusOffset, uint32_t(status));
        std::memcpy(block + entry.valueOffset, value,
                    entry.sizeClass == XP_MOVIE_VALUE_UINT64 ? 8 : 4);
    }
    return WriteTag(L'P') && pipe_.WriteAll(block, sizeof block);
}
