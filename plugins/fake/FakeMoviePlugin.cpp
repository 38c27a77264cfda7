// A movie plug-in for tests: its merit, supported ids, open result, frame and display
// sizes, aspect and properties come from its settings file (FakePluginConfig.h). Its
// frames are top half red and bottom half blue, delivered bottom row first as the host
// expects; its properties are values derived from their keys.
#include <cstring>
#include <string>

#include "media/IMoviePropertyReader.h"
#include "plugins/fake/FakePluginConfig.h"

namespace
{

using fake_plugin::ConfigNumber;
using fake_plugin::Log;

// Keeps no state between calls: every setting is read from the file again when it is needed, so a
// test can change an answer on a living reader.
class FakeReader final : public IMoviePropertyReader
{
public:
    // Ends the object that CreatePropertyReaderInstance made with new; the pointer must not be
    // used afterwards.
    void Release() override
    {
        Log("Release");
        delete this;
    }
    int32_t Open(const wchar_t* path) override
    {
        // Only the length goes into the log, so the path has to be a terminated string and not
        // null.
        Log("Open " + std::to_string(std::wcslen(path)));
        return static_cast<int32_t>(ConfigNumber("open", 0));
    }
    bool SetOption(int32_t option, bool on) override
    {
        Log("SetOption " + std::to_string(option) + " " + std::to_string(on));
        return ConfigNumber("setoption", 1) != 0;
    }
    bool DecodeFrame(int64_t position, uint32_t bufferSize, void* buffer) override
    {
        Log("DecodeFrame " + std::to_string(position));
        int32_t width = 0, height = 0;
        if (ConfigNumber("decode", 1) == 0 || !GetFrameSize(&width, &height))
            return false;
        // Three bytes a pixel, rounded up to a multiple of four: width 8 gives 24, width 6 gives
        // 18 and is padded to 20.
        const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
        // The default 8 x 6 frame needs 24 * 6 = 144 bytes; a smaller buffer is refused before
        // anything is written.
        if (bufferSize < stride * uint32_t(height))
            return false;
        auto* bytes = static_cast<uint8_t*>(buffer);
        // The middle row of an odd height counts as lower: with height 5, rows 0 to 2 are blue, 3
        // and 4 red.
        for (int32_t row = 0; row < height; ++row)
        {
            // Bottom row first: the first half of the buffer is the lower, blue half.
            const bool lowerHalf = row < height - height / 2;
            uint8_t* line = bytes + size_t(row) * stride;
            // Clears the green bytes and the padding too, so that the whole line has known
            // contents.
            std::memset(line, 0, stride);
            for (int32_t x = 0; x < width; ++x)
            {
                // Blue is byte 0 of a pixel and red is byte 2.
                line[x * 3 + 0] = lowerHalf ? 255 : 0;
                line[x * 3 + 2] = lowerHalf ? 0 : 255;
            }
        }
        return true;
    }
    bool GetAspectRatio(uint32_t* numerator, uint32_t* denominator) override
    {
        if (ConfigNumber("aspect_ok", 1) == 0)
            return false;
        const long num = ConfigNumber("aspect_num", -1), den = ConfigNumber("aspect_den", -1);
        // A number that is not set stays -1 and leaves the caller's variable as it was, while the
        // call still succeeds.
        if (num >= 0)
            *numerator = uint32_t(num);
        if (den >= 0)
            *denominator = uint32_t(den);
        return true;
    }
    bool GetDisplaySize(int32_t* width, int32_t* height) override
    {
        const long w = ConfigNumber("display_w", -1), h = ConfigNumber("display_h", -1);
        // Both sizes must be set; otherwise neither output is touched.
        if (w < 0 || h < 0)
            return false;
        *width = int32_t(w);
        *height = int32_t(h);
        return true;
    }
    bool GetFrameSize(int32_t* width, int32_t* height) override
    {
        *width = int32_t(ConfigNumber("frame_w", 8));
        *height = int32_t(ConfigNumber("frame_h", 6));
        // The sizes are written even when the answer is false, so callers must go by the result.
        return ConfigNumber("framesize_ok", 1) != 0;
    }
    int32_t GetStreamCount() override { return int32_t(ConfigNumber("streams", 2)); }
    int32_t GetProperty(int32_t stream, int32_t property, int32_t sizeClass, void* value) override
    {
        // Streams the movie does not have report status 7 and write nothing.
        if (stream >= GetStreamCount())
            return 7;
        // Adding 2 keeps the top byte nonzero even for stream -1. Stream 0 with property 0x30000
        // gives 0x02030000.
        const uint32_t small = uint32_t(stream + 2) * 0x1000000u + uint32_t(property);
        if (sizeClass == XP_MOVIE_VALUE_UINT64)
        {
            // The stream sits above bit 32, so a value cut to four bytes shows up: stream 0 with
            // property 0x30006 gives 0x20000030006.
            const uint64_t big = (uint64_t(stream + 2) << 40) | uint32_t(property);
            std::memcpy(value, &big, sizeof big);
        }
        else
        {
            std::memcpy(value, &small, sizeof small);
        }
        return 0;
    }
    void Close() override { Log("Close"); }
};

// Runs while the library is being loaded, so the log shows a load even if no export is called.
__attribute__((constructor)) void OnLoad()
{
    Log("Load");
}

} // namespace

extern "C"
{

    __attribute__((visibility("default"))) bool IsSupportedType(int32_t formatId)
    {
        Log("IsSupportedType " + std::to_string(formatId));
        // With "supports" set, only that one id is accepted; without it, "supported" answers for
        // all ids alike. Hexadecimal ids work, since the number is parsed with base 0.
        const long only = ConfigNumber("supports", -1);
        if (only == -1)
            return ConfigNumber("supported", 1) != 0;
        return formatId == only;
    }

    __attribute__((visibility("default"))) int32_t GetMeritValue()
    {
        return int32_t(ConfigNumber("merit", 0));
    }

    __attribute__((visibility("default"))) bool IsAnalyzableType(int32_t)
    {
        return false;
    }

    __attribute__((visibility("default"))) IMoviePropertyReader* CreatePropertyReaderInstance()
    {
        Log("CreatePropertyReaderInstance");
        // The call is already logged here, so a test sees the request even when it is answered
        // with null.
        if (ConfigNumber("reader", 1) == 0)
            return nullptr;
        return new FakeReader;
    }
}
