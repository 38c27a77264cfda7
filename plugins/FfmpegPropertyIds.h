#pragma once
// The property numbers of the FFmpeg movie plug-in ("MPffmpeg.so"), as GetProperty
// answers them. The host gives a meaning only to the frame width and height; the rest
// is this plug-in's own description of a movie.
#include <cstdint>

namespace ffmpeg_plugin
{

// Stream -1, the movie as a whole.
constexpr int32_t kContainerKind = 0x10000; // int32, one of ContainerKind
constexpr int32_t kDuration = 0x10002;      // uint64, 100-ns units
// Streams 0 (video) and 1 (first audio stream).
constexpr int32_t kCodecId = 0x20001; // int32, FFmpeg's codec id
constexpr int32_t kBitRate = 0x20003; // uint32, bits per second
// Stream 0.
constexpr int32_t kFrameWidth = 0x30000;   // uint32
constexpr int32_t kFrameHeight = 0x30001;  // uint32
constexpr int32_t kFrameRateNum = 0x30002; // uint32
constexpr int32_t kFrameRateDen = 0x30003; // uint32
constexpr int32_t kAspectNum = 0x30004;    // uint32, display aspect
constexpr int32_t kAspectDen = 0x30005;    // uint32
constexpr int32_t kFrameCount = 0x30006;   // uint64
constexpr int32_t kInterlaced = 0x30007;   // uint32, 0 progressive, 1 interlaced
// Stream 1.
constexpr int32_t kSampleFormat = 0x40000;    // int32, FFmpeg's sample format
constexpr int32_t kChannels = 0x40001;        // uint32
constexpr int32_t kSampleRate = 0x40002;      // uint32
constexpr int32_t kBitsPerSample = 0x40003;   // uint32
constexpr int32_t kSamplesPerFrame = 0x40004; // uint32

enum ContainerKind : int32_t
{
    kContainerOther = 0,
    kContainerMp4 = 1,
    kContainerAvi = 2,
    kContainerMpegProgram = 3,
    kContainerMpegTransport = 4,
    kContainerAsf = 5,
    kContainerGif = 6,
    kContainerDv = 7,
    kContainerMpegVideo = 8,
};

// GetProperty's results besides 0.
constexpr int32_t kPropertyUnknown = 1; // this movie does not tell the value
constexpr int32_t kPropertyNoSuch = 2;  // no such property, size class or stream
constexpr int32_t kPropertyNotOpen = 3; // no movie is open

} // namespace ffmpeg_plugin
