#pragma once
// The reader object a movie plug-in hands out: one per plug-in, kept for the life of the
// plug-in table and reused for every movie the plug-in opens. The slot order is the
// contract between the host and the plug-ins (both sides are built by this project's
// compiler), so slots are never reordered and the unused ones keep their places.
//
// There is no virtual destructor on purpose: slot 0 is Release, which the plug-in
// implements by deleting its own object, and a virtual destructor would take two slots.
#include <cstdint>

// Open results the host tells apart.
constexpr int32_t XP_MOVIE_OPEN_OK = 0;
// Refusals that the thumbnail client is told apart ("<B>"): the movie is protected, or
// its container is understood but it holds nothing the plug-in can decode.
constexpr int32_t XP_MOVIE_OPEN_PROTECTED = 4096;
constexpr int32_t XP_MOVIE_OPEN_UNDECODABLE = 4097;
// This plug-in does not handle the file: the next plug-in is asked.
constexpr int32_t XP_MOVIE_OPEN_NOT_SUPPORTED = 4098;

// SetOption's one option; the host sends it before every frame request.
constexpr int32_t XP_MOVIE_OPTION_FAST_SEEK = 512;

// GetProperty's size classes: the width of the value written.
constexpr int32_t XP_MOVIE_VALUE_INT32 = 1;
constexpr int32_t XP_MOVIE_VALUE_UINT32 = 2;
constexpr int32_t XP_MOVIE_VALUE_UINT64 = 4;

// Stream numbers of GetProperty: the movie as a whole, its first and its second stream.
constexpr int32_t XP_MOVIE_STREAM_WHOLE = -1;

class IMoviePropertyReader
{
public:
    // 0: destroys the reader.
    virtual void Release() = 0;
    // 1: unused by the host.
    virtual int32_t ReservedSlot1() { return 0; }
    // 2: opens a movie (terminated path); one of the XP_MOVIE_OPEN_ codes, or any other
    // value for a failure. Whatever was open before is closed first.
    virtual int32_t Open(const wchar_t* path) = 0;
    // 3: unused by the host.
    virtual int32_t ReservedSlot3() { return 0; }
    // 4: switches an option; false when the option is not available.
    virtual bool SetOption(int32_t option, bool on) = 0;
    // 5: unused by the host.
    virtual int32_t ReservedSlot5() { return 0; }
    // 6: writes the frame at the position as 24-bit BGR rows of the frame size, each row
    // padded to a multiple of 4 bytes, bottom row first; false when the buffer is smaller
    // than that or the frame cannot be had.
    virtual bool DecodeFrame(int64_t position, uint32_t bufferSize, void* buffer) = 0;
    // 7: the display aspect; the caller presets 4 and 3.
    virtual bool GetAspectRatio(uint32_t* numerator, uint32_t* denominator) = 0;
    // 8: the preferred display size; the caller presets 0 and 0.
    virtual bool GetDisplaySize(int32_t* width, int32_t* height) = 0;
    // 9: the size of the frames DecodeFrame writes.
    virtual bool GetFrameSize(int32_t* width, int32_t* height) = 0;
    // 10: the number of streams (GetProperty's streams 0 and up).
    virtual int32_t GetStreamCount() = 0;
    // 11: 0 when the value was written; the property numbers belong to the plug-in.
    virtual int32_t GetProperty(int32_t stream, int32_t property, int32_t sizeClass,
                                void* value) = 0;
    // 12: ends the use of the open movie; the reader stays for later opens.
    virtual void Close() = 0;

protected:
    IMoviePropertyReader() = default;
    ~IMoviePropertyReader() = default;
    IMoviePropertyReader(const IMoviePropertyReader&) = default;
    IMoviePropertyReader& operator=(const IMoviePropertyReader&) = default;
};
