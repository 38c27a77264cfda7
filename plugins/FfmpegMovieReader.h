#pragma once
// The property reader of the FFmpeg plug-in: opens a movie file, decodes frames by
// position and describes the movie. Only local files in the container formats the
// system knows are opened, so that no file name or playlist-like content can make the
// demuxers reach other files or the network.
#include <cstdint>
#include <optional>

#include "media/IMoviePropertyReader.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

class FfmpegMovieReader final : public IMoviePropertyReader
{
public:
    FfmpegMovieReader();
    void Release() override;
    int32_t Open(const wchar_t* path) override;
    bool SetOption(int32_t option, bool on) override;
    // position: 100-ns units from the start of the video stream; 0 is the first frame.
    bool DecodeFrame(int64_t position, uint32_t bufferSize, void* buffer) override;
    bool GetAspectRatio(uint32_t* numerator, uint32_t* denominator) override;
    bool GetDisplaySize(int32_t* width, int32_t* height) override;
    bool GetFrameSize(int32_t* width, int32_t* height) override;
    int32_t GetStreamCount() override;
    int32_t GetProperty(int32_t stream, int32_t property, int32_t sizeClass, void* value) override;
    void Close() override;

private:
    ~FfmpegMovieReader();
    FfmpegMovieReader(const FfmpegMovieReader&) = delete;
    FfmpegMovieReader& operator=(const FfmpegMovieReader&) = delete;

    int32_t OpenContainer(const char* path);
    int32_t OpenVideoDecoder();
    bool IsOpen() const { return codec_ != nullptr; }
    AVStream* VideoStream() const;
    AVStream* AudioStream() const;

    void SeekTo(int64_t target);
    void SeekToStart();
    // Decodes from the current read position to the first frame at or after the target
    // (the first frame at all with fast seeking); the last frame when the movie ends
    // before it.
    bool DecodeUntil(int64_t target);
    bool AcceptFrame(int64_t target) const;
    bool ConvertFrame(uint8_t* buffer, uint32_t stride);

    std::optional<uint32_t> WholeValue32(int32_t property) const;
    std::optional<uint32_t> VideoValue32(int32_t property) const;
    std::optional<uint32_t> AudioValue32(int32_t property) const;
    std::optional<uint64_t> Value64(int32_t stream, int32_t property) const;
    bool DisplayAspect(uint32_t* numerator, uint32_t* denominator) const;

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* candidate_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    bool fastSeek_ = false;
};
