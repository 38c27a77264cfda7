// The exports of the FFmpeg movie plug-in. The main program loads the plug-in only to ask
// IsSupportedType while it builds its list of supported kinds, possibly from several
// threads: that answer is a table look-up and starts nothing.
#include <cstdint>

extern "C"
{
#include <libavutil/log.h>
}

#include "plugins/FfmpegMovieReader.h"

namespace
{

// The movie kinds the system types by content, and the ids it gives by extension alone
// (sent for movies that were typed no further).
constexpr int32_t kSupportedIds[] = {
    0x20000301, // animated GIF
    0x20001202, // AVI with DV
    0x20001203, // AVI with Motion JPEG
    0x20001301, // Windows Media
    0x20011101, // MPEG-1 system stream
    0x20021101, // MPEG-2 program stream
    0x20021102, // MPEG-2 transport stream ("TSHV")
    0x20021103, // ".mmv"
    0x20021104, // MPEG-2 transport stream ("HDMV")
    0x20031101, // MP4 with MPEG-4 Visual
    0x20031102, // MP4 with AVC
    0x20001100, // MPEG by extension
    0x20021100, // MPEG-2 by extension
    0x20031100, // MP4 by extension
    0x20001200, // AVI by extension
};

constexpr int32_t kMerit = 100;

} // namespace

extern "C"
{

    __attribute__((visibility("default"))) bool IsSupportedType(int32_t formatId)
    {
        for (int32_t id : kSupportedIds)
            if (id == formatId)
                return true;
        return false;
    }

    __attribute__((visibility("default"))) int32_t GetMeritValue()
    {
        return kMerit;
    }

    __attribute__((visibility("default"))) bool IsAnalyzableType(int32_t formatId)
    {
        return IsSupportedType(formatId);
    }

    __attribute__((visibility("default"))) IMoviePropertyReader* CreatePropertyReaderInstance()
    {
        // Only errors reach the child's standard error; a damaged movie would otherwise
        // flood it with warnings.
        av_log_set_level(AV_LOG_ERROR);
        return new FfmpegMovieReader;
    }
}
