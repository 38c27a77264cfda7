/*
 * Opens a local movie with FFmpeg, delivers single frames as bottom-up 24-bit BGR pictures and
 * answers property queries by stream number. Open sets up the demuxer and then the video decoder,
 * and undoes everything through Close if either step fails, so a set codec_ means that a movie is
 * open. DecodeFrame seeks, decodes into candidate_ and converts that frame to the size in the
 * stream parameters. The read position, the decoder and both frames are shared state without a
 * lock, so calls on one reader must not overlap.
 */
#include "plugins/FfmpegMovieReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include "foundation/XpError.h"
#include "foundation/XpUtf8.h"
#include "plugins/FfmpegPropertyIds.h"

using namespace ffmpeg_plugin;

namespace
{

// Open failures that are neither refusals nor "not mine": the file cannot be read.
constexpr int32_t kOpenFailed = XP_E_CANNOT_READ;

// Only the demuxers of the movie kinds the system handles, and only the file protocol.
constexpr const char kFormatWhitelist[] = "avi,mpeg,mpegts,mov,asf,gif,dv,mpegvideo";
// Bounds on the probing of a movie's streams, so a hostile file cannot make the opening
// read without end.
constexpr const char kProbeSize[] = "10000000";
// FFmpeg counts this option in microseconds, so the value stands for ten seconds of stream.
constexpr const char kAnalyzeDuration[] = "10000000";

// The unit of positions and durations at the interface: one second is 10,000,000.
constexpr AVRational kHundredNanoseconds{1, 10000000};

// Tells which property exists on which stream (-1 the whole movie, 0 video, 1 audio) and how wide
// its value is. GetProperty refuses whatever has no row here, so a new property needs a row as
// well as a case in the matching value method. 0 means that there is no such property.
int32_t SizeClassOf(int32_t stream, int32_t property)
{
    struct Row
    {
        int32_t stream;
        int32_t property;
        int32_t sizeClass;
    };
    static constexpr Row kTable[] = {
        {-1, kContainerKind, XP_MOVIE_VALUE_INT32},   {-1, kDuration, XP_MOVIE_VALUE_UINT64},
        {0, kCodecId, XP_MOVIE_VALUE_INT32},          {0, kBitRate, XP_MOVIE_VALUE_UINT32},
        {0, kFrameWidth, XP_MOVIE_VALUE_UINT32},      {0, kFrameHeight, XP_MOVIE_VALUE_UINT32},
        {0, kFrameRateNum, XP_MOVIE_VALUE_UINT32},    {0, kFrameRateDen, XP_MOVIE_VALUE_UINT32},
        {0, kAspectNum, XP_MOVIE_VALUE_UINT32},       {0, kAspectDen, XP_MOVIE_VALUE_UINT32},
        {0, kFrameCount, XP_MOVIE_VALUE_UINT64},      {0, kInterlaced, XP_MOVIE_VALUE_UINT32},
        {1, kCodecId, XP_MOVIE_VALUE_INT32},          {1, kBitRate, XP_MOVIE_VALUE_UINT32},
        {1, kSampleFormat, XP_MOVIE_VALUE_INT32},     {1, kChannels, XP_MOVIE_VALUE_UINT32},
        {1, kSampleRate, XP_MOVIE_VALUE_UINT32},      {1, kBitsPerSample, XP_MOVIE_VALUE_UINT32},
        {1, kSamplesPerFrame, XP_MOVIE_VALUE_UINT32},
    };
    for (const Row& row : kTable)
        if (row.stream == stream && row.property == property)
            return row.sizeClass;
    return 0;
}

int32_t ContainerKindOf(const char* name)
{
    const std::string text = name ? name : "";
    // FFmpeg gives this demuxer a comma-separated list of names that begins with "mov", so only
    // the start is compared; the others have a single name.
    if (text.rfind("mov", 0) == 0)
        return kContainerMp4;
    if (text == "avi")
        return kContainerAvi;
    if (text == "mpeg")
        return kContainerMpegProgram;
    if (text == "mpegts")
        return kContainerMpegTransport;
    if (text == "asf")
        return kContainerAsf;
    if (text == "gif")
        return kContainerGif;
    if (text == "dv")
        return kContainerDv;
    if (text == "mpegvideo")
        return kContainerMpegVideo;
    return kContainerOther;
}

// FFmpeg leaves such fields at 0 when it does not know them, so 0 and below become "no value".
// Larger values are capped: 5,000,000,000 becomes 4,294,967,295.
std::optional<uint32_t> Positive32(int64_t value)
{
    if (value <= 0)
        return std::nullopt;
    return static_cast<uint32_t>(std::min<int64_t>(value, UINT32_MAX));
}

} // namespace

FfmpegMovieReader::FfmpegMovieReader() = default;

FfmpegMovieReader::~FfmpegMovieReader()
{
    Close();
}

void FfmpegMovieReader::Release()
{
    // The destructor is private, so callers end the reader here and must not touch it afterwards.
    delete this;
}

int32_t FfmpegMovieReader::Open(const wchar_t* path)
{
    // Lets one reader open several movies in turn. The earlier movie is gone even if this opening
    // fails.
    Close();
    if (path == nullptr)
        return kOpenFailed;
    const std::string native = XpUtf8::Encode(path);
    // Anything but a regular file (a FIFO above all) could block the opening.
    struct stat info
    {
    };
    if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return kOpenFailed;
    int32_t result = OpenContainer(native.c_str());
    if (result == XP_MOVIE_OPEN_OK)
        result = OpenVideoDecoder();
    // Frees whatever the failed step had already allocated, and makes IsOpen false again if codec_
    // was set.
    if (result != XP_MOVIE_OPEN_OK)
        Close();
    return result;
}

int32_t FfmpegMovieReader::OpenContainer(const char* path)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set(&options, "probesize", kProbeSize, 0);
    av_dict_set(&options, "analyzeduration", kAnalyzeDuration, 0);
    // The "file:" prefix keeps a name such as "concat:..." or "http:..." a file name.
    const std::string url = std::string("file:") + path;
    const int opened = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    // The call replaces the dictionary with the options nobody took, so it has to be freed on
    // success and on failure.
    av_dict_free(&options);
    if (opened < 0)
    {
        format_ = nullptr;
        // Content that no demuxer recognises, or a format off the whitelist, counts as not
        // supported. Other errors, such as missing read permission, mean that the file could not
        // be read.
        return opened == AVERROR_INVALIDDATA || opened == AVERROR(EINVAL)
                   ? XP_MOVIE_OPEN_NOT_SUPPORTED
                   : kOpenFailed;
    }
    if (avformat_find_stream_info(format_, nullptr) < 0)
        return kOpenFailed;
    return XP_MOVIE_OPEN_OK;
}

int32_t FfmpegMovieReader::OpenVideoDecoder()
{
    // A file whose index is missing (a movie cut short) shows no stream at all: it is
    // damaged, not a movie this plug-in declines to decode.
    if (format_->nb_streams == 0)
        return kOpenFailed;
    const AVCodec* decoder = nullptr;
    // Picks the stream together with a decoder for it. The result is also negative when there is
    // video but no decoder, so both cases end as undecodable.
    videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (videoIndex_ < 0 || decoder == nullptr)
    {
        // Replaces FFmpeg's error code with the one value that means "no stream" here.
        videoIndex_ = -1;
        return XP_MOVIE_OPEN_UNDECODABLE;
    }
    AVStream* stream = VideoStream();
    // Streams that carry encryption set-up data are reported as protected before any decoder is
    // created.
    if (av_stream_get_side_data(stream, AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr) != nullptr)
        return XP_MOVIE_OPEN_PROTECTED;
    const AVCodecParameters* parameters = stream->codecpar;
    // Refuses zero and oversized pictures before the decoder is set up. A negative size becomes a
    // huge unsigned one and is refused as well.
    if (av_image_check_size(unsigned(parameters->width), unsigned(parameters->height), 0, nullptr) <
        0)
        return XP_MOVIE_OPEN_UNDECODABLE;
    codec_ = avcodec_alloc_context3(decoder);
    if (codec_ == nullptr || avcodec_parameters_to_context(codec_, parameters) < 0)
        return kOpenFailed;
    // One thread: a child serves one request at a time, and a frame is all it needs.
    codec_->thread_count = 1;
    // Broken frames at the start of an open group of pictures are skipped, not shown.
    codec_->flags &= ~AV_CODEC_FLAG_OUTPUT_CORRUPT;
    if (avcodec_open2(codec_, decoder, nullptr) < 0)
        return XP_MOVIE_OPEN_UNDECODABLE;
    // Two frames are needed because receiving clears the target frame first: frame_ takes the new
    // picture while candidate_ keeps the last good one.
    frame_ = av_frame_alloc();
    candidate_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (frame_ == nullptr || candidate_ == nullptr || packet_ == nullptr)
        return kOpenFailed;
    // Prefers audio that belongs with the chosen video stream. No decoder is asked for, since only
    // the parameters are read, and a movie without sound still opens.
    const int audio = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    audioIndex_ = audio >= 0 ? audio : -1;
    return XP_MOVIE_OPEN_OK;
}

// Can run at any time, also twice or after a half-finished Open: the FFmpeg calls accept null, and
// all but sws_freeContext reset the pointer themselves, which is why scaler_ is cleared by hand.
void FfmpegMovieReader::Close()
{
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    av_frame_free(&candidate_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    videoIndex_ = -1;
    audioIndex_ = -1;
    // Open runs through here too, so fast seeking has to be switched on after opening, for each
    // movie anew.
    fastSeek_ = false;
}

bool FfmpegMovieReader::SetOption(int32_t option, bool on)
{
    // Option 512 takes the key frame at or before the position instead of decoding on
    // to the exact frame: quicker, and enough for a thumbnail.
    if (option != XP_MOVIE_OPTION_FAST_SEEK)
        return false;
    fastSeek_ = on;
    return true;
}

AVStream* FfmpegMovieReader::VideoStream() const
{
    return videoIndex_ >= 0 ? format_->streams[videoIndex_] : nullptr;
}

AVStream* FfmpegMovieReader::AudioStream() const
{
    // Can be null in an open movie, so callers check audioIndex_ first.
    return audioIndex_ >= 0 ? format_->streams[audioIndex_] : nullptr;
}

bool FfmpegMovieReader::DecodeFrame(int64_t position, uint32_t bufferSize, void* buffer)
{
    int32_t width = 0, height = 0;
    if (buffer == nullptr || position < 0 || !GetFrameSize(&width, &height))
        return false;
    // Rows are padded to a multiple of four bytes: a width of 641 needs 1923 bytes and gets 1924.
    // The 64-bit arithmetic keeps the size check below from wrapping, and once that check has
    // passed, the stride fits into 32 bits.
    const uint64_t stride = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
    if (uint64_t(bufferSize) < stride * uint64_t(height))
        return false;
    const AVStream* stream = VideoStream();
    // Converts to the stream's own time base: one second, 10,000,000 units, becomes 90,000 at
    // 1/90000. The start time is added because a stream's time stamps need not begin at 0.
    int64_t target = av_rescale_q(position, kHundredNanoseconds, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE)
        target += stream->start_time;
    SeekTo(target);
    // A seek can land behind the only key frame (transport streams seek by guessing from
    // time stamps); then nothing decodes, and the movie is read again from its start.
    if (!DecodeUntil(target))
    {
        SeekToStart();
        if (!DecodeUntil(target))
            return false;
    }
    return ConvertFrame(static_cast<uint8_t*>(buffer), uint32_t(stride));
}

void FfmpegMovieReader::SeekTo(int64_t target)
{
    // A movie that cannot seek by time is decoded forward from its start.
    if (av_seek_frame(format_, videoIndex_, target, AVSEEK_FLAG_BACKWARD) < 0)
    {
        SeekToStart();
        return;
    }
    // Drops pictures from before the jump. It also ends the drained state that DecodeUntil leaves
    // at the end of a movie, in which the decoder would take no more packets.
    avcodec_flush_buffers(codec_);
}

void FfmpegMovieReader::SeekToStart()
{
    // Goes to the first byte where the format allows seeking by bytes, and otherwise to the
    // earliest time stamp.
    if (av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) < 0)
        avformat_seek_file(format_, -1, INT64_MIN, INT64_MIN, INT64_MIN, 0);
    avcodec_flush_buffers(codec_);
}

bool FfmpegMovieReader::AcceptFrame(int64_t target) const
{
    if (fastSeek_)
        return true;
    const int64_t pts = candidate_->best_effort_timestamp;
    // A frame without a time stamp cannot be compared and is taken as it is. With a target of
    // 90,000, a frame at 86,400 is passed over and one at 90,000 is taken.
    return pts == AV_NOPTS_VALUE || pts >= target;
}

bool FfmpegMovieReader::DecodeUntil(int64_t target)
{
    // Drops the picture of an earlier request, so it cannot be mistaken for the result of this
    // one.
    av_frame_unref(candidate_);
    bool haveFrame = false;
    auto receive = [&]()
    {
        // One packet may yield no frame or several, so the loop runs until the decoder has nothing
        // more to give. Frames left over after a match are dropped by the flush of the next seek.
        while (avcodec_receive_frame(codec_, frame_) == 0)
        {
            av_frame_unref(candidate_);
            av_frame_move_ref(candidate_, frame_);
            haveFrame = true;
            if (AcceptFrame(target))
                return true;
        }
        return false;
    };
    // A read error ends the loop just as the end of the file does.
    while (av_read_frame(format_, packet_) >= 0)
    {
        const bool isVideo = packet_->stream_index == videoIndex_;
        // A packet the decoder refuses is skipped; the next key frame recovers.
        const int sent = isVideo ? avcodec_send_packet(codec_, packet_) : -1;
        // The packet must be released before the next read; the decoder holds its own reference to
        // the data it needs.
        av_packet_unref(packet_);
        if (sent >= 0 && receive())
            return true;
    }
    // The null packet makes the decoder hand out the frames it was still holding back for
    // reordering. If none of them reaches the target either, candidate_ holds the last frame
    // decoded.
    avcodec_send_packet(codec_, nullptr);
    return receive() || haveFrame;
}

bool FfmpegMovieReader::ConvertFrame(uint8_t* buffer, uint32_t stride)
{
    int32_t width = 0, height = 0;
    GetFrameSize(&width, &height);
    const AVFrame* frame = candidate_;
    // The source size and format come from the frame, as they can change within a stream. The
    // output size comes from the stream parameters, the same ones DecodeFrame checked the buffer
    // against.
    if (frame->width <= 0 || frame->height <= 0 || frame->format < 0)
        return false;
    // Reuses the scaler while sizes and formats stay the same; otherwise it frees the old one and
    // returns another, so the result must replace scaler_.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height,
                                   AVPixelFormat(frame->format), width, height, AV_PIX_FMT_BGR24,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr)
        return false;
    // The scaler may write past the end of a row, so it writes into padded rows of its own.
    uint8_t* scaled[4] = {};
    int scaledStride[4] = {};
    if (av_image_alloc(scaled, scaledStride, width, height, AV_PIX_FMT_BGR24, 64) < 0)
        return false;
    const bool done = sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, scaled,
                                scaledStride) > 0;
    if (done)
    {
        const size_t rowBytes = size_t(width) * 3;
        // Turns the picture upside down: with a height of 3, row 0 goes to offset 2 * stride and
        // row 2 to offset 0.
        for (int32_t row = 0; row < height; ++row)
        {
            // Bottom row first.
            uint8_t* target = buffer + size_t(height - 1 - row) * stride;
            std::memcpy(target, scaled[0] + size_t(row) * size_t(scaledStride[0]), rowBytes);
            // Clears the padding, at most three bytes a row, so no old buffer content remains in
            // it.
            std::memset(target + rowBytes, 0, stride - rowBytes);
        }
    }
    // All rows lie in one block that starts at the first pointer, so this frees everything, also
    // after a failed conversion.
    av_freep(&scaled[0]);
    return done;
}

bool FfmpegMovieReader::DisplayAspect(uint32_t* numerator, uint32_t* denominator) const
{
    int32_t width = 0, height = 0;
    // The cast is needed because the interface declares GetFrameSize without const; the method
    // changes nothing in the reader.
    if (!const_cast<FfmpegMovieReader*>(this)->GetFrameSize(&width, &height))
        return false;
    // A container's own aspect wins over the stream's, except a plain 1:1, which some
    // muxers write whatever the stream says (AVI holding DV, whose frames carry 4:3 or
    // 16:9 themselves).
    const AVStream* stream = VideoStream();
    AVRational sample = stream->sample_aspect_ratio;
    const AVRational coded = stream->codecpar->sample_aspect_ratio;
    const bool containerTells = sample.num > 0 && sample.den > 0 && sample.num != sample.den;
    if (!containerTells)
        sample = coded.num > 0 && coded.den > 0 ? coded : AVRational{1, 1};
    int num = 0, den = 0;
    // Picture shape times pixel shape, reduced: 720x576 with 16:15 pixels gives 11520:8640, which
    // is 4:3.
    av_reduce(&num, &den, int64_t(width) * sample.num, int64_t(height) * sample.den, INT32_MAX);
    if (num <= 0 || den <= 0)
        return false;
    *numerator = uint32_t(num);
    *denominator = uint32_t(den);
    return true;
}

bool FfmpegMovieReader::GetAspectRatio(uint32_t* numerator, uint32_t* denominator)
{
    return IsOpen() && numerator != nullptr && denominator != nullptr &&
           DisplayAspect(numerator, denominator);
}

bool FfmpegMovieReader::GetDisplaySize(int32_t* width, int32_t* height)
{
    uint32_t num = 0, den = 0;
    int32_t frameWidth = 0, frameHeight = 0;
    if (width == nullptr || height == nullptr || !GetFrameSize(&frameWidth, &frameHeight) ||
        !DisplayAspect(&num, &den))
        return false;
    // The height stays and the width follows from the aspect: 576 lines at 4:3 give a width of
    // 768.
    const int64_t displayWidth = av_rescale(frameHeight, num, den);
    if (displayWidth <= 0 || displayWidth > INT32_MAX)
        return false;
    *width = int32_t(displayWidth);
    *height = frameHeight;
    return true;
}

bool FfmpegMovieReader::GetFrameSize(int32_t* width, int32_t* height)
{
    if (!IsOpen() || width == nullptr || height == nullptr)
        return false;
    // The video stream exists whenever the reader is open, because videoIndex_ is set before
    // codec_ and Close resets both.
    const AVCodecParameters* parameters = VideoStream()->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0)
        return false;
    *width = parameters->width;
    *height = parameters->height;
    return true;
}

int32_t FfmpegMovieReader::GetStreamCount()
{
    if (!IsOpen())
        return 0;
    // Counts only the chosen video and audio streams, however many the file holds. These are
    // streams 0 and 1 of GetProperty, not FFmpeg's own indexes.
    return audioIndex_ >= 0 ? 2 : 1;
}

int32_t FfmpegMovieReader::GetProperty(int32_t stream, int32_t property, int32_t sizeClass,
                                       void* value)
{
    if (!IsOpen())
        return kPropertyNotOpen;
    const int32_t expected = SizeClassOf(stream, property);
    // The caller's size class says how much room value has, eight bytes for XP_MOVIE_VALUE_UINT64
    // and four for the rest, so a mismatch is refused before anything is written.
    if (value == nullptr || expected == 0 || expected != sizeClass ||
        (stream == 1 && audioIndex_ < 0))
        return kPropertyNoSuch;
    if (sizeClass == XP_MOVIE_VALUE_UINT64)
    {
        const std::optional<uint64_t> wide = Value64(stream, property);
        if (!wide)
            return kPropertyUnknown;
        // Copying bytes makes no demand on the alignment of the caller's pointer. When the value
        // is unknown, the caller's memory stays untouched.
        std::memcpy(value, &*wide, sizeof(uint64_t));
        return 0;
    }
    // The table lookup has already refused every stream but -1, 0 and 1.
    const std::optional<uint32_t> narrow = stream < 0    ? WholeValue32(property)
                                           : stream == 0 ? VideoValue32(property)
                                                         : AudioValue32(property);
    if (!narrow)
        return kPropertyUnknown;
    // Signed values travel in the same four bytes.
    std::memcpy(value, &*narrow, sizeof(uint32_t));
    return 0;
}

std::optional<uint32_t> FfmpegMovieReader::WholeValue32(int32_t property) const
{
    if (property == kContainerKind)
        return uint32_t(ContainerKindOf(format_->iformat->name));
    return std::nullopt;
}

std::optional<uint32_t> FfmpegMovieReader::VideoValue32(int32_t property) const
{
    const AVStream* stream = VideoStream();
    const AVCodecParameters* parameters = stream->codecpar;
    AVRational rate = stream->avg_frame_rate;
    // Without a usable average rate, FFmpeg's estimate of the base rate is used. Numerator and
    // denominator always come from the same fraction, so two queries fit together, as in 30000 and
    // 1001.
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    uint32_t aspectNum = 0, aspectDen = 0;
    switch (property)
    {
    case kCodecId:
        return uint32_t(parameters->codec_id);
    case kBitRate:
        return Positive32(parameters->bit_rate);
    case kFrameWidth:
        return Positive32(parameters->width);
    case kFrameHeight:
        return Positive32(parameters->height);
    case kFrameRateNum:
        return rate.num > 0 && rate.den > 0 ? std::optional<uint32_t>(uint32_t(rate.num))
                                            : std::nullopt;
    case kFrameRateDen:
        return rate.num > 0 && rate.den > 0 ? std::optional<uint32_t>(uint32_t(rate.den))
                                            : std::nullopt;
    case kAspectNum:
        return DisplayAspect(&aspectNum, &aspectDen) ? std::optional<uint32_t>(aspectNum)
                                                     : std::nullopt;
    case kAspectDen:
        return DisplayAspect(&aspectNum, &aspectDen) ? std::optional<uint32_t>(aspectDen)
                                                     : std::nullopt;
    case kInterlaced:
        // An unknown field order is reported as unknown, not as progressive.
        if (parameters->field_order == AV_FIELD_UNKNOWN)
            return std::nullopt;
        return parameters->field_order == AV_FIELD_PROGRESSIVE ? 0u : 1u;
    default:
        return std::nullopt;
    }
}

std::optional<uint32_t> FfmpegMovieReader::AudioValue32(int32_t property) const
{
    const AVCodecParameters* parameters = AudioStream()->codecpar;
    switch (property)
    {
    case kCodecId:
        return uint32_t(parameters->codec_id);
    case kBitRate:
        return Positive32(parameters->bit_rate);
    case kSampleFormat:
        // 0 is a real sample format, so only negative values mean unknown; Positive32 would lose
        // it.
        return parameters->format >= 0 ? std::optional<uint32_t>(uint32_t(parameters->format))
                                       : std::nullopt;
    case kChannels:
        return Positive32(parameters->ch_layout.nb_channels);
    case kSampleRate:
        return Positive32(parameters->sample_rate);
    case kBitsPerSample:
        // Compressed audio often states no coded width; then the width of the decoded samples is
        // given, 32 for a four-byte float. An invalid format yields 0 bytes and so no value.
        if (parameters->bits_per_coded_sample > 0)
            return uint32_t(parameters->bits_per_coded_sample);
        return Positive32(int64_t(av_get_bytes_per_sample(AVSampleFormat(parameters->format))) * 8);
    case kSamplesPerFrame:
        return Positive32(parameters->frame_size);
    default:
        return std::nullopt;
    }
}

std::optional<uint64_t> FfmpegMovieReader::Value64(int32_t stream, int32_t property) const
{
    if (stream < 0 && property == kDuration)
    {
        if (format_->duration == AV_NOPTS_VALUE || format_->duration < 0)
            return std::nullopt;
        // FFmpeg gives this duration in microseconds: 2,500,000 becomes 25,000,000 units.
        return uint64_t(av_rescale_q(format_->duration, AV_TIME_BASE_Q, kHundredNanoseconds));
    }
    if (stream == 0 && property == kFrameCount)
    {
        // This is the count stored by the container. It is 0 when the container has none, and no
        // frames are decoded to find out.
        const int64_t frames = VideoStream()->nb_frames;
        return frames > 0 ? std::optional<uint64_t>(uint64_t(frames)) : std::nullopt;
    }
    return std::nullopt;
}
